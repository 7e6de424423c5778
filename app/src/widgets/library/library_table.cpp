/*
 * Supplies the measured and drawn building blocks of the library table, from colours, glyphs and
 * the selection box to the header row. Zoom travels down the widget tree: setFactor stores the new
 * factor, then sends LibraryScaleChangeEvent to the descendants, which read it back with
 * LibraryScale::of. Sizes are multiplied by that zoom first and turned into window pixels by lx
 * afterwards. The header uses libraryShownColumns both to paint its captions and to work out the
 * room left for the name, so the two have to walk the columns in the same way.
 */
#include "widgets/library/library_table.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace library_ink {
QColor strong() { return ClientColors::isLight() ? QColor(0x14, 0x14, 0x14) : QColor(0xF5, 0xF5, 0xF5); }
QColor secondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(0xFF, 0xFF, 0xFF, 0x8C); }
QColor faint() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0xFF, 0xFF, 0xFF, 0x55); }
}  // namespace library_ink

namespace library_table_detail {

// Applies the window scale but not the table zoom, so callers multiply by z themselves, as in
// lx(17 * z).
double lx(double logical) { return logical * WindowMetrics::scale(); }

// Replaces the alpha instead of multiplying it: a colour that is already translucent ends up at
// exactly a.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QFont kitFont(double size, int weight, bool tabular = false) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(lx(size)))));
    f.setWeight(QFont::Weight(weight));
    Q_UNUSED(tabular);  // Qt 6.4 sets no OpenType features; Inter's figures are close to tabular
    return f;
}

// Folder and open-folder outlines, the dumbbell: small drawings of our own.
}  // namespace library_table_detail

// The outline is laid out in fractions of box, starting 15 % down and spanning 70 % of the height.
// The pen follows the width but keeps a minimum: a box 22 wide gets 2 px, one 11 wide would get 1
// and is raised to 1.2.
void paintLibraryFolderGlyph(QPainter& p, const QRectF& box, const QColor& color, bool open) {
    using library_table_detail::withAlpha;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.2, box.width() / 11));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(withAlpha(color, 0.18));
    const double w = box.width(), h = box.height();
    const double x = box.left(), y = box.top() + h * 0.15;
    QPainterPath path;
    path.moveTo(x, y + h * 0.7);
    path.lineTo(x, y);
    path.lineTo(x + w * 0.38, y);
    path.lineTo(x + w * 0.48, y + h * 0.12);
    path.lineTo(x + w, y + h * 0.12);
    path.lineTo(x + w, y + h * 0.7);
    path.closeSubpath();
    // When open, the back loses its fill and only the slanted front flap is filled, so that the
    // two shapes stay distinct. The flap reaches 2 % of the width past the right side of box.
    if (open) {
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(withAlpha(color, 0.3));
        QPainterPath flap;
        flap.moveTo(x, y + h * 0.7);
        flap.lineTo(x + w * 0.16, y + h * 0.3);
        flap.lineTo(x + w * 1.02, y + h * 0.3);
        flap.lineTo(x + w * 0.86, y + h * 0.7);
        flap.closeSubpath();
        p.drawPath(flap);
    } else {
        p.drawPath(path);
    }
    p.restore();
}

namespace library_table_detail {

void paintDumbbell(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double w = box.width(), h = box.height(), cy = box.center().y();
    p.drawRoundedRect(QRectF(box.left() + w * 0.2, cy - h * 0.06, w * 0.6, h * 0.12), 1, 1);
    // The two ends mirror each other, with the tall plate on the inside. For a box 100 wide from
    // 0, the left end has its short plate at 0 to 10 and the tall one at 10 to 24; the right end
    // has the tall one at 76 to 90 and the short one at 90 to 100.
    for (double side : {0.0, 1.0}) {
        const double x = side == 0 ? box.left() : box.right() - w * 0.24;
        p.drawRoundedRect(QRectF(x + (side == 0 ? w * 0.1 : 0), cy - h * 0.32, w * 0.14, h * 0.64), w * 0.05, w * 0.05);
        p.drawRoundedRect(QRectF(x + (side == 0 ? 0 : w * 0.14), cy - h * 0.2, w * 0.1, h * 0.4), w * 0.04, w * 0.04);
    }
    p.restore();
}

// The inline rename field.
class InlineRename : public QLineEdit {
public:
    InlineRename(const QString& initial, const QFont& font, std::function<void(QString)> onSubmit, std::function<void()> onCancel,
                 QWidget* parent)
        : QLineEdit(initial, parent), m_initial(initial), m_onSubmit(std::move(onSubmit)), m_onCancel(std::move(onCancel)) {
        setObjectName(QStringLiteral("libraryRenameField"));
        setFont(font);
        setFrame(false);
        const QColor accent = AppColors::primary();
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 3px 4px; background: transparent;"
                                     " color: %2; selection-background-color: %3; }")
                          .arg(accent.name(), library_ink::strong().name(QColor::HexArgb), withAlpha(accent, 0.3).name(QColor::HexArgb)));
        selectAll();
        QObject::connect(this, &QLineEdit::returnPressed, this, [this] { finish(); });
        // Focus waits for the next turn of the event loop because the field is still hidden while
        // it is being constructed. With this as the context, the call is dropped if the field is
        // destroyed first.
        core::Clock::instance().singleShot(0, this, [this] {
            if (isVisible()) setFocus(Qt::OtherFocusReason);
        });
    }
    // Runs on Enter and again on focus loss. m_done is set before the callback because the
    // callback may hide the field, which takes its focus away and leads back here. With the
    // initial name "Legs", typing " Legs " trims to the same name and counts as a cancel, as does
    // an empty text.
    void finish() {
        if (m_done) return;
        m_done = true;
        const QString trimmed = text().trimmed();
        if (!trimmed.isEmpty() && trimmed != m_initial) {
            if (m_onSubmit) m_onSubmit(trimmed);
        } else if (m_onCancel) {
            m_onCancel();
        }
    }
    void cancel() {
        if (m_done) return;
        m_done = true;
        if (m_onCancel) m_onCancel();
    }

protected:
    // Escape is accepted here so that it does not travel on to the parent widgets. Since cancel
    // sets m_done, the focus loss that follows does not submit the text.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            cancel();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        finish();
    }

private:
    QString m_initial;
    std::function<void(QString)> m_onSubmit;
    std::function<void()> m_onCancel;
    bool m_done = false;
};

}  // namespace library_table_detail

namespace ltd = library_table_detail;

// ---- LibraryScale -------------------------------------------------------------

QEvent::Type LibraryScaleChangeEvent::eventType() {
    // Kept in a static because registerEventType hands out a new number on each call; sender and
    // receivers have to compare the same one.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

LibraryScale::LibraryScale(QWidget* child, double factor, QWidget* parent) : QWidget(parent), m_factor(factor) {
    setObjectName(QStringLiteral("libraryScale"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    setChild(child);
}

// Takes ownership of child, as adding it to the layout makes this widget its parent. The previous
// child is deleted later, not at once, so the call may come from one of its own handlers. Null
// leaves the scale empty.
void LibraryScale::setChild(QWidget* child) {
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) m_box->addWidget(child);
}

// The factor is stored before the events go out, since receivers read it with of() while handling
// them. sendEvent is synchronous, which is why one event on the stack can serve the whole loop,
// and findChildren also reaches nested descendants.
void LibraryScale::setFactor(double factor) {
    if (factor == m_factor) return;
    m_factor = factor;
    LibraryScaleChangeEvent event;
    for (QWidget* w : findChildren<QWidget*>()) QCoreApplication::sendEvent(w, &event);
}

// The search starts at the parent, so a LibraryScale asked about itself gets the factor of one
// further up. The nearest factor wins; nested factors are not multiplied together.
double LibraryScale::of(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scale = qobject_cast<const LibraryScale*>(w)) return scale->m_factor;
    return 1.0;
}

// ---- columns and cells ------------------------------------------------------

QList<int> libraryShownColumns(const QList<LibraryColumn>& columns, double availableWidth) {
    // Returns indexes into columns, not positions on screen. The small tolerance keeps a column
    // visible when rounding puts the width just under its minimum, for instance 599.9999999
    // against 600.
    QList<int> out;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].minTableWidth <= 0 || columns[i].minTableWidth <= availableWidth + 1e-6) out.append(i);
    return out;
}

// Uses the first and the last word and drops those between: "Anna Maria Rossi" becomes "Anna R.".
// Runs of white space count as one separator.
QString LibraryAssignedCell::shortName(const QString& fullName) {
    const QString trimmed = fullName.trimmed();
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 2) return trimmed;
    return words.first() + QLatin1Char(' ') + words.last().left(1) + QLatin1Char('.');
}

// count is the total number of people and may exceed names, which need not be complete. One name
// with a count of 3 gives the short name and " +2".
QString LibraryAssignedCell::label(const QStringList& names, int count) {
    if (count < 1 || names.isEmpty()) return QString();
    QString out = shortName(names.first());
    if (count > 1) out += QStringLiteral(" +") + QString::number(count - 1);
    return out;
}

// The last line covers people counted but not named: two names with a count of 5 give two lines
// and then "+3". When names already covers count, that line is left out.
QString LibraryAssignedCell::tooltipText(const QStringList& names, int count) {
    if (count <= 1) return QString();
    QStringList lines = names;
    const int others = count - int(names.size());
    if (others > 0) lines << QStringLiteral("+") + QString::number(others);
    return lines.join(QLatin1Char('\n'));
}

namespace library_paint {

double lx(double logical) { return ltd::lx(logical); }
QFont font(double size, int weight) { return ltd::kitFont(size, weight); }
void dumbbell(QPainter& p, const QRectF& box, const QColor& color) { ltd::paintDumbbell(p, box, color); }

// Heights are derived from the width as well, so the drawing expects a square box; a taller one
// leaves space at the bottom.
void calendar(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    QPen pen(color, std::max(1.2, w / 11));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF body(box.left() + w * 0.08, box.top() + w * 0.18, w * 0.84, w * 0.74);
    p.drawRoundedRect(body, w * 0.14, w * 0.14);
    p.drawLine(QPointF(body.left(), body.top() + w * 0.24), QPointF(body.right(), body.top() + w * 0.24));
    p.drawLine(QPointF(box.left() + w * 0.32, box.top() + w * 0.08), QPointF(box.left() + w * 0.32, box.top() + w * 0.28));
    p.drawLine(QPointF(box.left() + w * 0.68, box.top() + w * 0.08), QPointF(box.left() + w * 0.68, box.top() + w * 0.28));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(body.left() + w * (0.2 + 0.22 * i), body.top() + w * 0.48), w * 0.05, w * 0.05);
    p.restore();
}

QLineEdit* renameField(const QString& initial, const QFont& font, std::function<void(QString)> onSubmit,
                       std::function<void()> onCancel, QWidget* parent) {
    return new ltd::InlineRename(initial, font, std::move(onSubmit), std::move(onCancel), parent);
}

// The box is centred in slot, which may be larger, as the row slots are. Mind the two tests:
// !state asks whether there is a value at all (the empty outline), while *state picks the tick for
// true and the dash for false.
void check(QPainter& p, const QRectF& slot, LibraryTriState state, double z) {
    const double side = ltd::lx(17 * z);
    const QRectF box(slot.center().x() - side / 2, slot.center().y() - side / 2, side, side);
    const QColor accent = AppColors::primary();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!state) {
        p.setPen(QPen(library_ink::faint(), std::max(1.0, side / 11)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), side * 0.22, side * 0.22);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(box, side * 0.22, side * 0.22);
        QPen mark(Qt::white, std::max(1.4, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        if (*state) {
            QPainterPath tick;
            tick.moveTo(box.left() + side * 0.26, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.68);
            tick.lineTo(box.left() + side * 0.75, box.top() + side * 0.34);
            p.drawPath(tick);
        } else {
            p.drawLine(QPointF(box.left() + side * 0.28, box.center().y()), QPointF(box.right() - side * 0.28, box.center().y()));
        }
    }
    p.restore();
}

}  // namespace library_paint

// ---- header -------------------------------------------------------------------

LibraryHeaderRow::LibraryHeaderRow(const QString& nameLabel, const QList<LibraryColumn>& columns, QWidget* parent)
    : QWidget(parent), m_nameLabel(nameLabel), m_columns(columns) {
    setObjectName(QStringLiteral("libraryHeaderRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A first height only, as the header may not be below its LibraryScale yet; event() sets it
    // again on show.
    setFixedHeight(sizeHint().height());
}

QFont LibraryHeaderRow::labelFont(double zoom) {
    QFont f = ltd::kitFont(10.5 * zoom, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, ltd::lx(0.6));
    return f;
}

QColor LibraryHeaderRow::labelColor() { return library_ink::faint(); }

QSize LibraryHeaderRow::sizeHint() const {
    return QSize(int(ltd::lx(320)), int(std::lround(ltd::lx(30 * LibraryScale::of(this)))));
}

QList<int> LibraryHeaderRow::shownColumns() const { return libraryShownColumns(m_columns, width()); }

// Handles Show besides the zoom change because a header placed under a LibraryScale after
// construction gets no change event for a factor that was already set.
bool LibraryHeaderRow::event(QEvent* e) {
    if (e->type() == LibraryScaleChangeEvent::eventType() || e->type() == QEvent::Show) {
        setFixedHeight(sizeHint().height());
        update();
    }
    return QWidget::event(e);
}

void LibraryHeaderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double z = LibraryScale::of(this);
    const QFont font = labelFont(z);
    p.setFont(font);
    p.setPen(labelColor());
    const QFontMetrics fm(font);
    const QList<int> shown = shownColumns();
    // Columns are placed from the right edge inwards, and hidden ones take no room. At scale and
    // zoom 1 and a width of 600, right starts at 592; a last column 80 wide covers 512 to 592, and
    // the next one ends at 500 after the gap of 12.
    double right = width() - ltd::lx(8);
    for (int i = int(m_columns.size()) - 1; i >= 0; --i) {
        if (!shown.contains(i)) continue;
        const double w = ltd::lx(m_columns[i].width * z);
        const QRectF box(right - w, 0, w, height());
        p.drawText(box, int(m_columns[i].align | Qt::AlignVCenter), fm.elidedText(m_columns[i].label.toUpper(), Qt::ElideRight, int(w)));
        right = box.left() - ltd::lx(12 * z);
    }
    p.drawText(nameBox(), Qt::AlignLeft | Qt::AlignVCenter, shownNameLabel());
}

// Repeats the column walk of paintEvent, so margins and gaps must change in both. At zoom 1 the
// left edge of 38 matches where a top-level row starts its title: 8 of margin, 22 of check slot
// and 8 of gap. The width is held at zero when the columns use up the row.
QRectF LibraryHeaderRow::nameBox() const {
    const double z = LibraryScale::of(this);
    const QList<int> shown = shownColumns();
    double right = width() - ltd::lx(8);
    for (int i = int(m_columns.size()) - 1; i >= 0; --i)
        if (shown.contains(i)) right -= ltd::lx(m_columns[i].width * z) + ltd::lx(12 * z);
    const double left = ltd::lx(38 * z);
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

// Upper case comes before the measuring, because capitals are wider and the cut has to fit what is
// painted.
QString LibraryHeaderRow::shownNameLabel() const {
    const QFontMetrics fm(labelFont(LibraryScale::of(this)));
    return fm.elidedText(m_nameLabel.toUpper(), Qt::ElideRight, int(nameBox().width()));
}

// Works for either order of the two ends. In a, b, c, d, e the pair d and b gives from = 1 and a
// length of 3 - 1 + 1 = 3, hence b, c, d. Equal ids give that single id.
QStringList libraryRangeBetween(const QStringList& orderedIds, const QString& a, const QString& b) {
    const qsizetype ia = orderedIds.indexOf(a);
    const qsizetype ib = orderedIds.indexOf(b);
    if (ia < 0 || ib < 0) return {};
    const qsizetype from = std::min(ia, ib);
    return orderedIds.mid(from, std::max(ia, ib) - from + 1);
}

/*
 * Draws and lays out a library table at an adjustable zoom: a header, item rows with column cells,
 * folder rows that can be selected and renamed in place, and the indented block of an open folder.
 * Sizes are logical units turned into pixels by lx(), usually after multiplying by the factor of
 * the nearest LibraryScale ancestor. A new factor reaches the descendants as a
 * LibraryScaleChangeEvent, and rows also read the zoom on show or reparenting, because they may be
 * built before they sit below a scale. Header and rows filter columns with the same function and
 * place them right to left with the same margins, which keeps headings over cells. User actions
 * leave through callbacks, and the owner hands the resulting state back through the setters.
 */
#include "widgets/library_table.h"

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
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace library_ink {
// The inks are functions rather than constants because they depend on the current light or dark
// mode; reading them at paint time lets a repaint pick up a change of mode.
QColor strong() { return ClientColors::isLight() ? QColor(0x14, 0x14, 0x14) : QColor(0xF5, 0xF5, 0xF5); }
// Alpha sets the strength: 153 of 255 is 60 % black in light mode, 0x8C (140) about 55 % white in
// dark mode.
QColor secondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(0xFF, 0xFF, 0xFF, 0x8C); }
QColor faint() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0xFF, 0xFF, 0xFF, 0x55); }
}  // namespace library_ink

namespace library_table_detail {

// Converts logical units to pixels with the window scale only. Callers multiply by the table zoom
// themselves, so a size passed without it, such as the row's corner radius, stays the same at
// every zoom.
double lx(double logical) { return logical * WindowMetrics::scale(); }

// Replaces the colour's alpha instead of multiplying it, so a colour that is already translucent
// ends up at exactly `a` (0 to 1).
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QFont kitFont(double size, int weight, bool tabular = false) {
    QFont f = QApplication::font();
    // Fonts get whole pixel sizes: at scale 1, 13.5 becomes 14 and 12.5 becomes 13. The floor of 1
    // matters because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(lx(size)))));
    f.setWeight(QFont::Weight(weight));
    Q_UNUSED(tabular);  // Qt 6.4 sets no OpenType features; Inter's figures are close to tabular
    return f;
}

// Folder and open-folder outlines, the dumbbell: small drawings of our own.
}  // namespace library_table_detail

void paintLibraryFolderGlyph(QPainter& p, const QRectF& box, const QColor& color, bool open) {
    using library_table_detail::withAlpha;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the glyph but never drops below 1.2: a 17 pixel box gives about 1.5, a
    // 12 pixel box would give 1.09 and gets 1.2.
    QPen pen(color, std::max(1.2, box.width() / 11));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(withAlpha(color, 0.18));
    const double w = box.width(), h = box.height();
    // The outline is 70 % of the box high and starts 15 % down, which leaves 15 % below and
    // centres it vertically.
    const double x = box.left(), y = box.top() + h * 0.15;
    QPainterPath path;
    path.moveTo(x, y + h * 0.7);
    path.lineTo(x, y);
    // The tab covers the left 38 % at full height, then slopes down to the body's top edge at 48
    // %.
    path.lineTo(x + w * 0.38, y);
    path.lineTo(x + w * 0.48, y + h * 0.12);
    path.lineTo(x + w, y + h * 0.12);
    path.lineTo(x + w, y + h * 0.7);
    path.closeSubpath();
    if (open) {
        // An open folder has an unfilled back, so that only the slanted flap drawn over it carries
        // the tint; the flap leans 2 % past the right edge.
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
    // The two ends mirror each other within 24 % of the width: the short plate takes the outer 10
    // %, the tall one the inner 14 %. That is why the offsets swap with the side.
    for (double side : {0.0, 1.0}) {
        const double x = side == 0 ? box.left() : box.right() - w * 0.24;
        p.drawRoundedRect(QRectF(x + (side == 0 ? w * 0.1 : 0), cy - h * 0.32, w * 0.14, h * 0.64), w * 0.05, w * 0.05);
        p.drawRoundedRect(QRectF(x + (side == 0 ? 0 : w * 0.14), cy - h * 0.2, w * 0.1, h * 0.4), w * 0.04, w * 0.04);
    }
    p.restore();
}

// The default leading glyph of item rows.
class DumbbellGlyph : public QWidget {
public:
    DumbbellGlyph() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The largest square that fits, centred, keeps the drawing's proportions when the widget
        // is not square.
        const double s = std::min(width(), height());
        paintDumbbell(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), library_ink::secondary());
    }
};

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
        // The translucent colours are written as #AARRGGBB, since the plain name() form would drop
        // their alpha.
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 3px 4px; background: transparent;"
                                     " color: %2; selection-background-color: %3; }")
                          .arg(accent.name(), library_ink::strong().name(QColor::HexArgb), withAlpha(accent, 0.3).name(QColor::HexArgb)));
        // With the whole name selected, the first key typed replaces it.
        selectAll();
        QObject::connect(this, &QLineEdit::returnPressed, this, [this] { finish(); });
        // Focus is requested through a zero-delay timer, after the code that builds, places and
        // shows the field has run. By then the field may already be hidden again, hence the check.
        core::Clock::instance().singleShot(0, this, [this] {
            if (isVisible()) setFocus(Qt::OtherFocusReason);
        });
    }
    // Ends the edit from Enter or from loss of focus. A name that is empty after trimming, or
    // equal to the initial one, counts as a cancel, so onSubmit only ever receives a real change.
    void finish() {
        if (m_done) return;
        // Set before the callback runs: the callback may hide the field, which takes its focus and
        // leads back here through focusOutEvent(). The flag limits each field to one outcome.
        m_done = true;
        const QString trimmed = text().trimmed();
        if (!trimmed.isEmpty() && trimmed != m_initial) {
            if (m_onSubmit) m_onSubmit(trimmed);
        } else if (m_onCancel) {
            m_onCancel();
        }
    }
    // Marks the edit as done first, so the focus loss that follows Escape cannot submit the text
    // the user has just abandoned.
    void cancel() {
        if (m_done) return;
        m_done = true;
        if (m_onCancel) m_onCancel();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            // Accepting the key keeps Escape from travelling on to a parent, where it could for
            // instance close a dialog.
            e->accept();
            cancel();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // The base class handles the focus change first, because finish() calls out to the owner,
        // which may take the field down.
        QLineEdit::focusOutEvent(e);
        finish();
    }

private:
    QString m_initial;
    std::function<void(QString)> m_onSubmit;
    std::function<void()> m_onCancel;
    bool m_done = false;
};

// The indented block of an open folder.
class Cascade : public QWidget {
public:
    explicit Cascade(const QList<QWidget*>& rows) {
        setObjectName(QStringLiteral("libraryCascade"));
        m_box = new QVBoxLayout(this);
        m_box->setSpacing(0);
        // Adding the rows to the layout makes them children of this block, which from then on owns
        // them.
        for (QWidget* row : rows) m_box->addWidget(row);
        applyMargins();
    }

protected:
    bool event(QEvent* e) override {
        // The block is built before it has a parent, so the margins set in the constructor use
        // zoom 1. The show event corrects them once the real scale can be found.
        if (e->type() == LibraryScaleChangeEvent::eventType() || e->type() == QEvent::Show) applyMargins();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double z = LibraryScale::of(this);
        // The guide line stands 18 units in, is one pixel wide at any zoom, and stops 3 units
        // short of the bottom to match the bottom margin.
        p.fillRect(QRectF(lx(18 * z), 0, 1, height() - lx(3)), ClientColors::fg(0.12));
    }

private:
    void applyMargins() {
        const double z = LibraryScale::of(this);
        // The left margin is the line's offset, its single pixel and a gap of 6: 18 + 1 + 6 = 25
        // pixels at scale and zoom 1. Item rows in a folder add the 24 zoomed units back when
        // choosing columns, so change both together.
        m_box->setContentsMargins(int(std::lround(lx(18 * z) + 1 + lx(6 * z))), 0, 0, int(std::lround(lx(3))));
    }
    QVBoxLayout* m_box;
};

}  // namespace library_table_detail

namespace ltd = library_table_detail;

// ---- LibraryScale -------------------------------------------------------------

QEvent::Type LibraryScaleChangeEvent::eventType() {
    // Each call of registerEventType() hands out a new number, so the first is kept in a static;
    // otherwise sender and receivers would compare different types.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

LibraryScale::LibraryScale(QWidget* child, double factor, QWidget* parent) : QWidget(parent), m_factor(factor) {
    setObjectName(QStringLiteral("libraryScale"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    setChild(child);
}

void LibraryScale::setChild(QWidget* child) {
    // The old child is deleted from the event loop rather than here, so it survives until its own
    // handler returns if the replacement was started from there.
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) m_box->addWidget(child);
}

// Stores the factor before telling anyone, since the receivers answer the event by calling of(),
// which must already find the new value.
void LibraryScale::setFactor(double factor) {
    if (factor == m_factor) return;
    m_factor = factor;
    LibraryScaleChangeEvent event;
    // The search covers descendants at every depth, and sendEvent() delivers at once, so their
    // handlers have run when this returns. Widgets added later miss the event and have to read the
    // factor when shown.
    for (QWidget* w : findChildren<QWidget*>()) QCoreApplication::sendEvent(w, &event);
}

// Walks up from the parent, so a LibraryScale asked about itself reports the one around it. The
// nearest scale wins and nested factors are not multiplied. A null widget, or one with no scale
// above it, gets 1.0.
double LibraryScale::of(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scale = qobject_cast<const LibraryScale*>(w)) return scale->m_factor;
    return 1.0;
}

// ---- columns and cells ------------------------------------------------------

QList<int> libraryShownColumns(const QList<LibraryColumn>& columns, double availableWidth) {
    QList<int> out;
    // Returns indexes in column order. A minimum of zero or less means the column is always shown.
    // The tiny tolerance keeps a column whose minimum equals the width when scaling leaves the
    // width a rounding error short, such as 599.9999999 against 600.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].minTableWidth <= 0 || columns[i].minTableWidth <= availableWidth + 1e-6) out.append(i);
    return out;
}

LibraryCell::LibraryCell(const QString& text, Qt::Alignment align, QWidget* parent) : QWidget(parent), m_text(text), m_align(align) {
    setObjectName(QStringLiteral("libraryCell"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize LibraryCell::sizeHint() const {
    const double z = LibraryScale::of(this);
    // Measures with the same font that paintEvent() uses. layoutColumns() relies on this width to
    // shrink cells that are centred or right-aligned, so the two fonts must stay the same or the
    // text would be cut.
    return QSize(QFontMetrics(ltd::kitFont(12.5 * z, 400, true)).horizontalAdvance(m_text), int(ltd::lx(18 * z)));
}

bool LibraryCell::event(QEvent* e) {
    if (e->type() == LibraryScaleChangeEvent::eventType()) update();
    return QWidget::event(e);
}

void LibraryCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = ltd::kitFont(12.5 * LibraryScale::of(this), 400, true);
    p.setFont(font);
    p.setPen(library_ink::secondary());
    p.drawText(rect(), int(m_align | Qt::AlignVCenter), QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width()));
}

LibraryDash::LibraryDash(QWidget* parent) : LibraryCell(QStringLiteral("—"), Qt::AlignLeft, parent) {
    setObjectName(QStringLiteral("libraryDash"));
}

void LibraryDash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(ltd::kitFont(12.5 * LibraryScale::of(this), 400));
    p.setPen(ClientColors::fg(0.25));
    // layoutColumns() leaves the column's alignment in this property, which lets a dash that fills
    // an empty column line up with its neighbours. Without the property, as for the dash inside a
    // LibraryAssignedCell, the value is 0 and the dash goes left.
    const Qt::Alignment align = parentWidget() ? Qt::Alignment(property("libraryAlign").toInt()) : Qt::AlignLeft;
    p.drawText(rect(), int((align ? align : Qt::AlignLeft) | Qt::AlignVCenter), text());
}

LibraryLevelCell::LibraryLevelCell(const QString& label, const QColor& color, QWidget* parent)
    : QWidget(parent), m_label(label), m_color(color) {
    setObjectName(QStringLiteral("libraryLevelCell"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool LibraryLevelCell::event(QEvent* e) {
    if (e->type() == LibraryScaleChangeEvent::eventType()) update();
    return QWidget::event(e);
}

void LibraryLevelCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double z = LibraryScale::of(this);
    const double dot = ltd::lx(7 * z);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(0, (height() - dot) / 2, dot, dot));
    const QFont font = ltd::kitFont(12.5 * z, 400, true);
    p.setFont(font);
    p.setPen(library_ink::secondary());
    // The text starts at twice the dot's width, so the gap equals the dot: at scale and zoom 1 the
    // dot covers 0 to 7 and the text begins at 14.
    const QRectF textBox(dot * 2, 0, width() - dot * 2, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(textBox.width())));
}

// Keeps the first word and the initial of the last, dropping those between: "one two three"
// becomes "one t.". A single word is returned trimmed and without a full stop.
QString LibraryAssignedCell::shortName(const QString& fullName) {
    const QString trimmed = fullName.trimmed();
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 2) return trimmed;
    return words.first() + QLatin1Char(' ') + words.last().left(1) + QLatin1Char('.');
}

// `count` is the full number and may exceed the names given. With "one two" first and a count of 3
// the result is "one t. +2". No names, or a count below 1, gives an empty text, which the
// constructor turns into a dash.
QString LibraryAssignedCell::label(const QStringList& names, int count) {
    if (count < 1 || names.isEmpty()) return QString();
    QString out = shortName(names.first());
    if (count > 1) out += QStringLiteral(" +") + QString::number(count - 1);
    return out;
}

// Lists the names in full, one per line, then how many are not named: two names with a count of 5
// end in "+3". A count of 1 or less has no tooltip.
QString LibraryAssignedCell::tooltipText(const QStringList& names, int count) {
    if (count <= 1) return QString();
    QStringList lines = names;
    const int others = count - int(names.size());
    if (others > 0) lines << QStringLiteral("+") + QString::number(others);
    return lines.join(QLatin1Char('\n'));
}

LibraryAssignedCell::LibraryAssignedCell(const QStringList& names, int count, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("libraryAssignedCell"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    const QString text = label(names, count);
    if (text.isEmpty()) {
        m_cell = new LibraryDash(this);
    } else {
        m_cell = new LibraryCell(text, Qt::AlignLeft, this);
        const QString tip = tooltipText(names, count);
        if (!tip.isEmpty()) {
            // The cell itself ignores the pointer; the tooltip belongs to this wrapper.
            setToolTip(tip);
            // With -1 Qt works out the display time from the length of the text, which suits long
            // lists of names.
            setToolTipDuration(-1);
        }
    }
    box->addWidget(m_cell);
}

// ---- rows ---------------------------------------------------------------------

LibraryRowBase::LibraryRowBase(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers moves without a pressed button. WA_Hover makes Qt repaint the row on
    // enter and leave.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double LibraryRowBase::zoom() const { return LibraryScale::of(this); }

QSize LibraryRowBase::sizeHint() const { return QSize(int(ltd::lx(320)), int(std::lround(ltd::lx(40 * zoom())))); }
// A minimum width of 0 lets the table become narrower than the preferred 320 units; the text is
// elided instead of forcing the width.
QSize LibraryRowBase::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

bool LibraryRowBase::event(QEvent* e) {
    // A row built before it was put below its scale reads the zoom when shown.
    if (e->type() == LibraryScaleChangeEvent::eventType() || e->type() == QEvent::Show || e->type() == QEvent::ParentChange) {
        updateGeometry();
        // The height is fixed by hand, so it has to be computed again from the new zoom before
        // relayout() centres children in it.
        setFixedHeight(sizeHint().height());
        relayout();
        update();
    }
    return QWidget::event(e);
}

void LibraryRowBase::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    // Hovering can swap the leading glyph for the check, and the glyph is a child widget whose
    // visibility is set in relayout(); a repaint alone would leave both on show.
    relayout();
    update();
    QWidget::enterEvent(e);
}

void LibraryRowBase::leaveEvent(QEvent* e) {
    m_hovered = false;
    relayout();
    update();
    QWidget::leaveEvent(e);
}

QRectF LibraryRowBase::leadingSlot() const {
    const double z = zoom();
    // The left margin of 8 is not zoomed but the slot's width is: at scale 1 it spans 8 to 30 at
    // zoom 1 and 8 to 52 at zoom 2. Painting, hit testing and the title's start all derive from
    // it.
    return QRectF(ltd::lx(8), 0, ltd::lx(22 * z), height());
}

void LibraryRowBase::paintBackground(QPainter& p, const QColor& fill) const {
    // Qt::transparent arrives here as "no background" and needs no drawing.
    if (fill.alpha() == 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), ltd::lx(8), ltd::lx(8));
}

void LibraryRowBase::paintCheck(QPainter& p, const QRectF& slot, LibraryTriState state) const {
    library_paint::check(p, slot, state, zoom());
}

namespace library_paint {

double lx(double logical) { return ltd::lx(logical); }
QFont font(double size, int weight) { return ltd::kitFont(size, weight); }
void dumbbell(QPainter& p, const QRectF& box, const QColor& color) { ltd::paintDumbbell(p, box, color); }

void calendar(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    QPen pen(color, std::max(1.2, w / 11));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The proportions are all taken from the width, so the drawing expects a square box.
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

// A state without a value draws an empty outline, true a filled box with a tick, and false a
// filled box with a dash. False is therefore not the same as unselected.
void check(QPainter& p, const QRectF& slot, LibraryTriState state, double z) {
    const double side = ltd::lx(17 * z);
    const QRectF box(slot.center().x() - side / 2, slot.center().y() - side / 2, side, side);
    const QColor accent = AppColors::primary();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!state) {
        p.setPen(QPen(library_ink::faint(), std::max(1.0, side / 11)));
        p.setBrush(Qt::NoBrush);
        // The outline is inset by one pixel so that its stroke, which straddles the path, stays
        // inside the box that the filled form covers.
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

// Places cells from the right edge inwards and leaves the rest to the title. At scale and zoom 1,
// a 400 wide row with columns of 100 and 60 puts the last at 332 to 392 and the first at 220 to
// 320, and the title ends at 208. `effectiveWidth` only decides which columns show; positions use
// the real width.
void LibraryRowBase::layoutColumns(const QList<LibraryColumn>& columns, const QList<QWidget*>& cells, double effectiveWidth) {
    const double z = zoom();
    const QList<int> shown = libraryShownColumns(columns, effectiveWidth);
    double right = width() - ltd::lx(8);
    for (int i = int(columns.size()) - 1; i >= 0; --i) {
        QWidget* cell = i < cells.size() ? cells[i] : nullptr;
        if (!cell) continue;
        if (!shown.contains(i)) {
            cell->hide();
            // A hidden column takes neither width nor gap, so the columns to its left move right
            // and the title gains the room.
            continue;
        }
        const double w = ltd::lx(columns[i].width * z);
        const QRectF box(right - w, 0, w, height());
        const QSize hint = cell->sizeHint();
        // Left-aligned cells fill the column. Others shrink to their hint plus 2 pixels and are
        // then moved: in a 100 wide column a hint of 40 gives a 42 pixel cell, set against the
        // right edge or around the centre.
        const double cw = columns[i].align & Qt::AlignLeft ? w : std::min(w, double(hint.width() + 2));
        double x = box.left();
        if (columns[i].align & Qt::AlignRight) x = box.right() - cw;
        else if (columns[i].align & Qt::AlignHCenter) x = box.center().x() - cw / 2;
        cell->setGeometry(QRectF(x, 0, cw, height()).toAlignedRect());
        cell->setProperty("libraryAlign", int(columns[i].align));
        cell->show();
        right = box.left() - ltd::lx(12 * z);
    }
    m_titleRight = right;
}

// ---- item row -----------------------------------------------------------------

LibraryItemRow::LibraryItemRow(QWidget* parent) : LibraryRowBase(parent) {
    setObjectName(QStringLiteral("libraryItemRow"));
    setLeading(new ltd::DumbbellGlyph);
    // Gives the row a height from the start; event() sets it again when the row is reparented,
    // shown or zoomed.
    setFixedHeight(sizeHint().height());
}

// The row takes ownership of the glyph and drops the previous one. Null leaves the slot empty
// except for the check.
void LibraryItemRow::setLeading(QWidget* glyph) {
    if (m_leading) m_leading->deleteLater();
    m_leading = glyph;
    if (glyph) {
        glyph->setParent(this);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    relayout();
}

void LibraryItemRow::setTitle(const QString& title) {
    m_title = title;
    update();
}

void LibraryItemRow::setColumns(const QList<LibraryColumn>& columns, const QList<QWidget*>& cells) {
    // The old cells are deleted at once, so a cell the row already holds must not be passed in
    // again.
    for (QWidget* old : m_cells) delete old;
    m_columns = columns;
    m_cells.clear();
    for (int i = 0; i < columns.size(); ++i) {
        QWidget* cell = i < cells.size() ? cells[i] : nullptr;
        // A missing or null cell becomes a dash, which keeps m_cells as long as m_columns and free
        // of nulls.
        if (!cell) cell = new LibraryDash;
        cell->setParent(this);
        // Cells let the mouse through to the row, except LibraryAssignedCell, which must receive
        // it to show its tooltip.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents, !qobject_cast<LibraryAssignedCell*>(cell));
        m_cells.append(cell);
    }
    // The row owns whatever it was given, so cells beyond the last column are deleted here instead
    // of leaking: with 3 columns and 4 cells the fourth goes.
    for (int i = int(columns.size()); i < cells.size(); ++i) delete cells[i];
    relayout();
}

void LibraryItemRow::setInFolder(bool inFolder) {
    m_inFolder = inFolder;
    relayout();
}
void LibraryItemRow::setBackground(const QColor& color) {
    m_background = color;
    update();
}
void LibraryItemRow::setSelectMode(bool on) {
    m_selectMode = on;
    relayout();
    update();
}
void LibraryItemRow::setSelected(bool selected) {
    m_selected = selected;
    update();
}
void LibraryItemRow::setOnToggleSelect(std::function<void()> fn) {
    m_onToggleSelect = std::move(fn);
    relayout();
    update();
}

// The check needs a toggle callback as well as select mode or hover; a row without one keeps its
// glyph. Each setter that changes an input of this test calls relayout(), which updates the
// glyph's visibility.
bool LibraryItemRow::showsCheck() const { return bool(m_onToggleSelect) && (m_selectMode || m_hovered); }

QList<int> LibraryItemRow::shownColumns() const {
    // A row in a folder is narrower by the cascade's indent. Adding 24 zoomed units back makes it
    // choose columns like the rows outside, so its cells stay in line with the header. relayout()
    // must use the same sum.
    return libraryShownColumns(m_columns, width() + (m_inFolder ? ltd::lx(24 * zoom()) : 0));
}

QColor LibraryItemRow::shownBackground() const {
    return m_selected ? ltd::withAlpha(AppColors::primary(), 0.10) : m_background;
}

void LibraryItemRow::relayout() {
    const QRectF slot = leadingSlot();
    if (m_leading) {
        const double s = ltd::lx(17 * zoom());
        m_leading->setGeometry(QRectF(slot.center().x() - s / 2, slot.center().y() - s / 2, s, s).toAlignedRect());
        m_leading->setVisible(!showsCheck());
    }
    layoutColumns(m_columns, m_cells, width() + (m_inFolder ? ltd::lx(24 * zoom()) : 0));
}

void LibraryItemRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void LibraryItemRow::mousePressEvent(QMouseEvent* e) {
    // The whole slot reacts, not just the drawn box, and only while the check is visible.
    if (e->button() == Qt::LeftButton && showsCheck() && leadingSlot().contains(e->position())) {
        e->accept();
        if (m_onToggleSelect) m_onToggleSelect();
        return;
    }
    QWidget::mousePressEvent(e);  // the library's own gestures around the row
}

void LibraryItemRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p, shownBackground());
    const QRectF slot = leadingSlot();
    if (showsCheck()) paintCheck(p, slot, checkState());
    const double z = zoom();
    const double x = slot.right() + ltd::lx(8 * z);
    const QFont font = ltd::kitFont(13.5 * z, 600);
    p.setFont(font);
    p.setPen(library_ink::strong());
    const QRectF box(x, 0, std::max(0.0, titleRight() - x), height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(m_title, Qt::ElideRight, int(box.width())));
}

// ---- folder row ---------------------------------------------------------------

LibraryFolderRow::LibraryFolderRow(QWidget* parent) : LibraryRowBase(parent) {
    setObjectName(QStringLiteral("libraryFolderRow"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(sizeHint().height());
    m_accent = AppColors::primary();
    m_longPress = core::Clock::instance().createTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // Fires once if the button is held without a drag. m_longPressed then tells the release
    // handler that this press is used up, so a long press does not also open the folder.
    connect(m_longPress, &core::ClockTimer::timeout, this, [this] {
        if (!m_pressed) return;
        m_longPressed = true;
        if (m_onLongPress) m_onLongPress();
    });
}

void LibraryFolderRow::setName(const QString& name) {
    m_name = name;
    update();
}
void LibraryFolderRow::setCount(int count) {
    m_count = count;
    update();
}
void LibraryFolderRow::setExpanded(bool expanded) {
    m_expanded = expanded;
    update();
}
void LibraryFolderRow::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}
void LibraryFolderRow::setDropHover(bool hover) {
    m_dropHover = hover;
    update();
}
void LibraryFolderRow::setSelectMode(bool on) {
    m_selectMode = on;
    update();
}
void LibraryFolderRow::setSelection(LibraryTriState selection) {
    m_selection = selection;
    update();
}

QLineEdit* LibraryFolderRow::renameField() const { return static_cast<QLineEdit*>(m_rename); }

void LibraryFolderRow::setRenaming(bool renaming) {
    if (renaming == isRenaming()) return;
    // Ending a rename usually starts inside the field's own callback, so the field is hidden now
    // and deleted later; deleting it here would destroy an object whose method is still running.
    if (!renaming) {
        m_rename->hide();
        m_rename->deleteLater();
        m_rename = nullptr;
        update();
        return;
    }
    // The callbacks hold a guarded pointer, so they do nothing if the row has gone. They only
    // report: the owner has to call setName() with the new name and setRenaming(false) to close
    // the field.
    QPointer<LibraryFolderRow> self(this);
    m_rename = new ltd::InlineRename(
        m_name, ltd::kitFont(13.5 * zoom(), 700),
        [self](QString name) {
            if (self && self->m_onRename) self->m_onRename(std::move(name));
        },
        [self] {
            if (self && self->m_onRenameCancel) self->m_onRenameCancel();
        },
        this);
    relayout();
    m_rename->show();
    update();
}

bool LibraryFolderRow::showsCheck() const { return m_selectMode || m_hovered; }

// The first match wins: a drop target, then a full selection, then hover. A selection state of
// false shows its dash but gets no tint.
QColor LibraryFolderRow::shownBackground() const {
    if (m_dropHover) return ltd::withAlpha(m_accent, 0.10);
    if (m_selection == LibraryTriState(true)) return ltd::withAlpha(AppColors::primary(), 0.10);
    if (m_hovered) return ClientColors::fg(0.03);
    return Qt::transparent;
}

void LibraryFolderRow::relayout() {
    if (!m_rename) return;
    const double z = zoom();
    const double x = leadingSlot().right() + ltd::lx(8 * z);
    const double h = std::min(double(height()) - 4, ltd::lx(26 * z));
    // The field takes half the row but at least 80 units: at scale 1 a 300 wide row gives 150 and
    // a 120 wide one gives 80. Its height stays 4 pixels below the row's.
    m_rename->setGeometry(QRectF(x, (height() - h) / 2, std::max(ltd::lx(80), width() * 0.5), h).toAlignedRect());
}

void LibraryFolderRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void LibraryFolderRow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();
        // The callback gets the global position, which suits opening a menu. A right press leaves
        // the tap and long-press state alone.
        if (m_onSecondaryTapDown) m_onSecondaryTapDown(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    // A left press resets the gesture and starts the timer. It then ends in one of three ways: a
    // move past the drag distance, a long press, or a release that counts as a tap.
    m_pressed = true;
    m_longPressed = false;
    m_pressAt = e->position().toPoint();
    if (m_onTapDown) m_onTapDown(e->globalPosition().toPoint());
    m_longPress->start();
}

void LibraryFolderRow::mouseMoveEvent(QMouseEvent* e) {
    // Manhattan length adds both axes: with a drag distance of 10, moving 6 across and 5 down
    // gives 11 and ends the tap and the pending long press. The event still goes on to the base
    // class.
    if (m_pressed && (e->position().toPoint() - m_pressAt).manhattanLength() > QApplication::startDragDistance()) {
        m_pressed = false;
        m_longPress->stop();
    }
    QWidget::mouseMoveEvent(e);
}

void LibraryFolderRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Worked out before the fields are reset below. Releasing outside the row, after a drag or
    // after a long press is not a tap.
    const bool wasTap = m_pressed && !m_longPressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    m_longPress->stop();
    e->accept();
    if (!wasTap) return;
    // In select mode, or with Shift held, a tap toggles the selection instead of opening the
    // folder. Shift counts whether the event or the application's keyboard state reports it.
    const bool toggle = m_selectMode || (e->modifiers() & Qt::ShiftModifier) || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    if (toggle) {
        if (m_onToggleSelect) m_onToggleSelect();
    } else if (m_onOpen) {
        m_onOpen();
    }
}

void LibraryFolderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p, shownBackground());
    const double z = zoom();
    const QRectF slot = leadingSlot();
    if (showsCheck()) {
        paintCheck(p, slot, m_selection);
    } else {
        const double s = ltd::lx(17 * z);
        paintLibraryFolderGlyph(p, QRectF(slot.center().x() - s / 2, slot.center().y() - s / 2, s, s), m_accent, m_expanded);
    }
    // While renaming, the field takes the place of the text, so neither name nor count is drawn.
    if (m_rename) return;
    const double x = slot.right() + ltd::lx(8 * z);
    const QFont countFont = ltd::kitFont(12 * z, 600, true);
    const QString count = QString::number(m_count);
    const double countW = QFontMetricsF(countFont).horizontalAdvance(count);
    // What is left for the name after the right margin, the gap before the count and the count
    // itself, so a long name cannot push the count out of the row.
    const double room = width() - ltd::lx(8) - x - ltd::lx(8 * z) - countW;
    // The name shrinks to fit (down to 70 %) before it is cut.
    QFont nameFont = ltd::kitFont(13.5 * z, 700);
    double nameW = QFontMetricsF(nameFont).horizontalAdvance(m_name);
    if (nameW > room && room > 0) {
        // With room for 100, a 120 wide name is scaled by 0.83 and fits, while a 200 wide one
        // stops at 0.7 and is elided below. The width is measured again because font sizes round
        // to whole pixels.
        const double factor = std::max(0.7, room / nameW);
        nameFont = ltd::kitFont(13.5 * z * factor, 700);
        nameW = QFontMetricsF(nameFont).horizontalAdvance(m_name);
    }
    const QString shown = QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(std::max(0.0, room)));
    // The count follows directly after the name instead of sitting at the right edge, so the width
    // is capped at the room available even when the text was elided.
    nameW = std::min(nameW, std::max(0.0, room));
    p.setFont(nameFont);
    p.setPen(library_ink::strong());
    p.drawText(QRectF(x, 0, nameW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setFont(countFont);
    p.setPen(library_ink::faint());
    p.drawText(QRectF(x + nameW + ltd::lx(8 * z), 0, countW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, count);
}

// ---- header -------------------------------------------------------------------

LibraryHeaderRow::LibraryHeaderRow(const QString& nameLabel, const QList<LibraryColumn>& columns, QWidget* parent)
    : QWidget(parent), m_nameLabel(nameLabel), m_columns(columns) {
    setObjectName(QStringLiteral("libraryHeaderRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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

bool LibraryHeaderRow::event(QEvent* e) {
    // The header has no column cells to lay out, so a new height and a repaint are enough;
    // paintEvent() works out the columns each time.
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
    // Repeats the walk of layoutColumns(), with the same right margin, widths and gap. A change to
    // one must be made in the other, or headings drift away from their cells.
    double right = width() - ltd::lx(8);
    for (int i = int(m_columns.size()) - 1; i >= 0; --i) {
        if (!shown.contains(i)) continue;
        const double w = ltd::lx(m_columns[i].width * z);
        const QRectF box(right - w, 0, w, height());
        p.drawText(box, int(m_columns[i].align | Qt::AlignVCenter), fm.elidedText(m_columns[i].label.toUpper(), Qt::ElideRight, int(w)));
        right = box.left() - ltd::lx(12 * z);
    }
    // At zoom 1 this is the rows' margin of 8, slot of 22 and gap of 8, the point where their
    // titles begin.
    const double left = ltd::lx(38 * z);
    p.drawText(QRectF(left, 0, std::max(0.0, right - left), height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_nameLabel.toUpper(), Qt::ElideRight, int(std::max(0.0, right - left))));
}

QWidget* libraryCascade(const QList<QWidget*>& rows) { return new ltd::Cascade(rows); }

// Returns the ids from one to the other, both included and in list order, whichever is given
// first. In a, b, c, d the pair d and b starts at index 1 with length 3 - 1 + 1 = 3, giving b, c,
// d. Equal ids give that single id; if either is not in the list the result is empty.
QStringList libraryRangeBetween(const QStringList& orderedIds, const QString& a, const QString& b) {
    const qsizetype ia = orderedIds.indexOf(a);
    const qsizetype ib = orderedIds.indexOf(b);
    if (ia < 0 || ib < 0) return {};
    const qsizetype from = std::min(ia, ib);
    return orderedIds.mid(from, std::max(ia, ib) - from + 1);
}

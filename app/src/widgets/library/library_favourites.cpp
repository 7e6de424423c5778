/*
 * Stores the favourite folder ids and the zoom in the preferences, and provides the zoom slider
 * and the favourites rail. Neither widget reads or writes the preferences; both report to their
 * owner through callbacks. The slider turns mouse and key input into m_value, reports it, and
 * snaps it near 1.0 when the gesture ends. The rail builds its rows once from its config, and a
 * drop passes through foldersOf and draggedFolders before the folder ids go out. m_dropHover links
 * the drag handlers to the rail's painting.
 */
#include "widgets/library/library_favourites.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/library/library_table.h"

#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// ---- store --------------------------------------------------------------------

QString LibraryFavourites::_key(const QString& scope) { return QStringLiteral("library_favourite_folders_") + scope; }

// A missing key, broken JSON or a value that is not an array all give an empty list. Numeric ids
// are turned into text, other types and empty ids are skipped, and repeats keep their first place:
// ["a", 42, "a", null] loads as "a", "42".
QStringList LibraryFavourites::load(const core::Prefs& prefs, const QString& scope) {
    const std::optional<QString> stored = prefs.getString(_key(scope));
    QStringList out;
    if (!stored) return out;
    for (const QJsonValue& v : QJsonDocument::fromJson(stored->toUtf8()).array()) {
        // Fifteen significant digits keep whole numbers of up to 15 digits in plain form, so 42
        // becomes "42" and not "42.0".
        const QString id = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : QString();
        if (!id.isEmpty() && !out.contains(id)) out.append(id);
    }
    return out;
}

// Writes the ids in the given order and as strings, without removing repeats; load does that. Ids
// once stored as numbers therefore become strings at the next save.
void LibraryFavourites::save(core::Prefs& prefs, const QString& scope, const QStringList& ids) {
    prefs.setString(_key(scope), QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
}

double LibraryFavourites::loadZoom(const core::Prefs& prefs) {
    const std::optional<double> zoom = prefs.getDouble(zoomKey);
    // Missing, infinite, NaN, zero and negative values fall back to 1.0. The slider's range is not
    // applied here, so a larger or smaller positive zoom comes back unchanged and shownValue
    // limits it for display.
    return zoom && std::isfinite(*zoom) && *zoom > 0 ? *zoom : 1.0;
}

void LibraryFavourites::saveZoom(core::Prefs& prefs, double zoom) { prefs.setDouble(zoomKey, zoom); }

// ---- zoom slider ----------------------------------------------------------------

namespace library_favourites_detail {

QFont railFont(double size, int weight) {
    QFont f;
    // At least one pixel, because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// One entry of the rail: a folder, opened by a tap, Return, Enter, Space or
// a screen reader's press (a push button named by the folder).
class RailRow : public QWidget {
    Q_OBJECT
public:
    // An empty onRemove makes a row that cannot be removed: showsRemove stays false, so the cross
    // is neither drawn nor clickable.
    RailRow(bool folderOpenGlyph, QColor glyphColor, QString label, bool active, std::function<void()> onTap,
            std::function<void()> onRemove)
        : m_open(folderOpenGlyph), m_glyphColor(glyphColor), m_label(std::move(label)), m_active(active),
          m_onTap(std::move(onTap)), m_onRemove(std::move(onRemove)) {
        setObjectName(QStringLiteral("libraryRailRow"));
        setFixedHeight(px(32));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Focus comes by Tab only, so a mouse click on a row does not take it from the widget that
        // has it.
        setFocusPolicy(Qt::TabFocus);
        setProperty("railLabel", m_label);
        kit_accessible::markPressable(this, m_label);
    }
    // Invokable by name through Qt's meta-object system, with the same effect as a tap.
    Q_INVOKABLE void activate() {
        if (m_onTap) m_onTap();
    }
    bool hovered() const { return m_hovered; }
    // Painting and hit testing both go through this and removeBox, which keeps the drawn cross and
    // its clickable area together. In a row 150 wide and 32 high at scale 1 the box starts at x
    // 126, y 8.
    bool showsRemove() const { return m_onRemove && m_hovered; }
    QRectF removeBox() const { return QRectF(width() - px(8) - px(16), (height() - px(16)) / 2.0, px(16), px(16)); }

protected:
    void enterEvent(QEnterEvent*) override {
        m_hovered = true;
        setToolTip(QString());
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hovered = false;
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // "Togli dai preferiti" only over the remove button.
        const bool overRemove = showsRemove() && removeBox().contains(e->position());
        setToolTip(overRemove ? QStringLiteral("Togli dai preferiti") : QString());
        QWidget::mouseMoveEvent(e);
    }
    // Accepting the left press makes this row receive the matching release; other buttons are left
    // to the parent, for example for a context menu.
    void mousePressEvent(QMouseEvent* e) override { e->setAccepted(e->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the row cancels the tap.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        // Tested before the tap, so that removing a favourite does not also open its folder.
        if (showsRemove() && removeBox().contains(e->position())) {
            m_onRemove();
            return;
        }
        if (m_onTap) m_onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Without a tap callback the key goes on to the base class instead of being swallowed.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        // The ring is meant for keyboard users, so focus gained in another way, such as by window
        // activation, does not show it.
        m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
        update();
    }
    void focusOutEvent(QFocusEvent*) override {
        m_keyboardFocus = false;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor bg = m_active ? ClientColors::fg(0.08) : m_hovered ? ClientColors::fg(0.04) : QColor(Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()), px(7), px(7));
        const double g = px(15);
        const double x = px(8);
        paintLibraryFolderGlyph(p, QRectF(x, (height() - g) / 2.0, g, g), m_glyphColor, m_open);
        const double textX = x + g + px(8);
        // The label gives way to the cross while that is shown. In a row 150 wide at scale 1 the
        // text starts at 31 and has 111 pixels, or 91 with the cross, and the elision uses the
        // same width.
        const double right = showsRemove() ? removeBox().left() - px(4) : width() - px(8);
        const QFont font = railFont(13, m_active ? 700 : 600);
        p.setFont(font);
        p.setPen(library_ink::strong());
        p.drawText(QRectF(textX, 0, right - textX, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(right - textX)));
        if (showsRemove()) {
            const QRectF b = removeBox().adjusted(px(3), px(3), -px(3), -px(3));
            p.setPen(QPen(library_ink::faint(), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(b.topLeft(), b.bottomRight());
            p.drawLine(b.topRight(), b.bottomLeft());
        }
        if (m_keyboardFocus) focus_ring::paint(p, QRectF(rect()), px(7));
    }

private:
    bool m_open;
    QColor m_glyphColor;
    QString m_label;
    bool m_active;
    std::function<void()> m_onTap, m_onRemove;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

}  // namespace library_favourites_detail

namespace lfd = library_favourites_detail;

LibraryZoomSlider::LibraryZoomSlider(double value, std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("libraryZoomSlider"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The 6 above and the 24 of the letter band put the centre line at 18, which trackRect
    // repeats; the total of 38 is also in sizeHint. Change the three together.
    setFixedHeight(px(6 + 24 + 8));
}

QSize LibraryZoomSlider::sizeHint() const { return QSize(px(188), px(38)); }

// Stores the value as given and does not call onChanged, so an owner can pass back a reported
// value without starting a loop.
void LibraryZoomSlider::setValue(double value) {
    m_value = value;
    update();
}

// m_value can lie outside the range after construction or setValue. Drawing and key steps start
// from this limited value, while the stored one stays untouched until the user moves the slider.
double LibraryZoomSlider::shownValue() const { return std::clamp(m_value, kMin, kMax); }

QRectF LibraryZoomSlider::trackRect() const {
    const double smallA = QFontMetricsF(lfd::railFont(10, 700)).horizontalAdvance(QLatin1Char('A'));
    const double largeA = QFontMetricsF(lfd::railFont(16, 700)).horizontalAdvance(QLatin1Char('A'));
    // The last px(6) on each side is the thumb's radius, which reaches past the track at both
    // ends.
    const double left = px(8) + smallA + px(6) + px(6);
    const double right = width() - px(8) - largeA - px(6) - px(6);
    const double cy = px(6) + px(12);
    // The width is at least 1 even in a very narrow widget, because moveTo divides by it.
    return QRectF(left, cy - 1, std::max(1.0, right - left), 2);
}

// Maps a position linearly to the range: with the track at 30 and 100 wide, x 80 gives t 0.5 and
// the middle of the range, and x 10 gives kMin. Each move is reported at once and unsnapped, so
// the owner can follow the drag live.
void LibraryZoomSlider::moveTo(double x) {
    const QRectF track = trackRect();
    const double t = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
    m_value = kMin + t * (kMax - kMin);
    update();
    if (m_onChanged) m_onChanged(m_value);
}

void LibraryZoomSlider::endDrag() {
    m_dragging = false;
    update();
    // Snapping waits for the end of the gesture, so the thumb does not stick while it is dragged
    // past 1.0. The owner first gets the raw value and then, if it lies closer than kSnap, a
    // second call with exactly 1.0.
    if (std::abs(m_value - 1.0) < kSnap) {
        m_value = 1.0;
        update();
        if (m_onChanged) m_onChanged(1.0);
    }
}

void LibraryZoomSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_dragging = true;
    moveTo(e->position().x());
}

void LibraryZoomSlider::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging) moveTo(e->position().x());
}

void LibraryZoomSlider::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing another button during a drag does not end it.
    if (e->button() == Qt::LeftButton && m_dragging) endDrag();
}

void LibraryZoomSlider::keyPressEvent(QKeyEvent* e) {
    // Seventeen steps cross the whole range. A step has to stay larger than kSnap, since endDrag
    // runs after each press and would otherwise pull the value back to 1.0.
    const double step = (kMax - kMin) / 17;
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // Starts from the limited value, so with a stored zoom above kMax the first press of Left
        // gives kMax minus one step.
        m_value = std::clamp(shownValue() + (e->key() == Qt::Key_Right ? step : -step), kMin, kMax);
        update();
        if (m_onChanged) m_onChanged(m_value);
        endDrag();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LibraryZoomSlider::focusInEvent(QFocusEvent* e) {
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void LibraryZoomSlider::focusOutEvent(QFocusEvent*) {
    m_keyboardFocus = false;
    update();
}

void LibraryZoomSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    p.setPen(library_ink::faint());
    p.setFont(lfd::railFont(10, 700));
    p.drawText(QRectF(px(8), track.center().y() - px(12), track.left() - px(8), px(24)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("A"));
    p.setFont(lfd::railFont(16, 700));
    p.drawText(QRectF(track.right() + px(6), track.center().y() - px(12), width() - track.right() - px(6), px(24)),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("A"));
    // The inverse of the mapping in moveTo; the two must agree, or the thumb would not sit under
    // the pointer.
    const double t = (shownValue() - kMin) / (kMax - kMin);
    const double thumbX = track.left() + t * track.width();
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.14));
    p.drawRoundedRect(track, 1, 1);
    p.setBrush(AppColors::primary());
    p.drawRoundedRect(QRectF(track.left(), track.top(), thumbX - track.left(), track.height()), 1, 1);
    // The halo is drawn before the thumb, so the solid thumb covers its centre.
    if (m_dragging) {
        p.setBrush(lfd::alpha(AppColors::primary(), 0.12));
        p.drawEllipse(QPointF(thumbX, track.center().y()), px(12), px(12));
    }
    p.setBrush(AppColors::primary());
    p.drawEllipse(QPointF(thumbX, track.center().y()), px(6), px(6));
    if (m_keyboardFocus) focus_ring::paint(p, QRectF(thumbX - px(9), track.center().y() - px(9), px(18), px(18)), px(9));
}

// ---- rail -------------------------------------------------------------------------

LibraryFavouritesRail::LibraryFavouritesRail(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("libraryFavouritesRail"));
    setFixedWidth(px(kWidth));
    // Without a drop callback the rail accepts no drops, and Qt sends it no drag events.
    setAcceptDrops(bool(m_config.onDropFolders));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(6), 0, px(6), 0);
    column->setSpacing(px(2));
    auto* caption = new QLabel(QStringLiteral("PREFERITI"));
    caption->setObjectName(QStringLiteral("libraryRailCaption"));
    caption->setFont(LibraryHeaderRow::labelFont());
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(LibraryHeaderRow::labelColor().name(QColor::HexArgb)));
    caption->setContentsMargins(px(8), px(10), px(8), px(6));
    column->addWidget(caption);
    // The callbacks are copied into the row lambdas, which therefore do not depend on the rail's
    // own members.
    const auto select = m_config.onSelectFolder;
    // The row for all folders is active when no folder is, reports an empty id, and has no remove
    // callback.
    column->addWidget(new lfd::RailRow(true, library_ink::secondary(), m_config.allLabel, !m_config.activeFolderId,
                                       [select] {
                                           if (select) select(std::nullopt);
                                       },
                                       {}));
    const auto toggle = m_config.onToggleFavourite;
    for (const LibraryFavouriteFolder& f : m_config.favourites) {
        // The id is copied because the lambdas run long after the loop's reference has ended.
        const QString id = f.id;
        column->addWidget(new lfd::RailRow(false, f.accent, f.name, m_config.activeFolderId == id,
                                           [select, id] {
                                               if (select) select(id);
                                           },
                                           [toggle, id] {
                                               if (toggle) toggle(id);
                                           }));
    }
    if (m_config.favourites.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("Tasto destro su una cartella → \"Aggiungi ai preferiti\""));
        hint->setObjectName(QStringLiteral("libraryRailHint"));
        hint->setWordWrap(true);
        hint->setFont(lfd::railFont(11.5, 400));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(library_ink::faint().name(QColor::HexArgb)));
        hint->setContentsMargins(px(8), px(8), px(8), 0);
        column->addWidget(hint);
    }
    column->addStretch(1);
    // Adding the footer to the layout makes it a child of the rail, which then deletes it. The
    // stretch before it keeps it at the bottom.
    if (m_config.footer) column->addWidget(m_config.footer);
}

QSize LibraryFavouritesRail::sizeHint() const { return QSize(px(kWidth), px(320)); }

// Takes the ids from a folder payload; another type gives an empty list. A filled folderIds array
// wins over the single id, and an empty one falls back to it: type "folder", folderIds [] and id 7
// give "7".
QStringList LibraryFavouritesRail::draggedFolders(const QJsonObject& payload) {
    if (payload.value(QLatin1String("type")).toString() != QLatin1String("folder")) return {};
    const QJsonValue many = payload.value(QLatin1String("folderIds"));
    QStringList out;
    if (many.isArray() && !many.toArray().isEmpty()) {
        // An id that is not a string is written as its JSON text. QJsonDocument holds only arrays
        // and objects, so the value is wrapped in an array and the brackets are cut off: 42
        // becomes "[42]" and then "42".
        for (const QJsonValue& v : many.toArray())
            out << (v.isString() ? v.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
        return out;
    }
    const QJsonValue id = payload.value(QLatin1String("id"));
    if (!id.isUndefined() && !id.isNull())
        out << (id.isString() ? id.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    return out;
}

// Data that is not valid JSON becomes an empty object, has no type, and so ends as an empty list
// like a foreign drag.
QStringList LibraryFavouritesRail::foldersOf(const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(QLatin1String(kLibraryDragMime))) return {};
    return draggedFolders(QJsonDocument::fromJson(mime->data(QLatin1String(kLibraryDragMime))).object());
}

void LibraryFavouritesRail::dragEnterEvent(QDragEnterEvent* e) {
    if (!m_config.onDropFolders || foldersOf(e->mimeData()).isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // Records that the payload was accepted, so the move handler need not parse it again for each
    // pointer movement.
    m_dropHover = true;
    update();
}

void LibraryFavouritesRail::dragMoveEvent(QDragMoveEvent* e) {
    if (m_dropHover) e->acceptProposedAction();
}

void LibraryFavouritesRail::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropHover = false;
    update();
}

void LibraryFavouritesRail::dropEvent(QDropEvent* e) {
    const QStringList ids = foldersOf(e->mimeData());
    // Cleared before the early return, so the highlight also goes away when the drop brings
    // nothing usable.
    m_dropHover = false;
    update();
    if (ids.isEmpty() || !m_config.onDropFolders) return;
    e->acceptProposedAction();
    m_config.onDropFolders(ids);
}

void LibraryFavouritesRail::paintEvent(QPaintEvent*) {
    if (!m_dropHover) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lfd::alpha(AppColors::primary(), 0.5), 1));
    p.setBrush(lfd::alpha(AppColors::primary(), 0.07));
    // The half pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(10), px(10));
}

#include "library_favourites.moc"

/*
 * Draws and wires the small widgets for staff roles and rights, and holds two rules about role
 * data. Nothing here switches a role or a level by itself: a chip or a picker calls the callback
 * it was given, and the owner answers with new data, such as a new level through setLevel. The
 * words for the levels come from one function that the summary and the picker share. The box and
 * the picker paint their look into a pixmap stored under a key, and copy it until that key
 * changes.
 */
#include "widgets/staff_roles_kit.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "utils/reply_details.h"
#include "widgets/layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <array>

namespace {

// Takes the colour by value, so the caller's own is untouched. The given alpha (0..1) replaces the
// one the colour had; the two are not multiplied.
QColor staffKitAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// sizeHint and paintEvent both take their style from here, so the width measured is that of the
// text drawn. The weight is 600 in both states, so a selected chip is as wide as an unselected
// one.
ui::TextStyle roleChipStyle(bool selected) {
    return ui::TextStyle::of(13, 600, selected ? ClientColors::textPrimary() : ClientColors::textTertiary());
}

// Left-to-right order of the segments. Painting, hit testing and the accessible items all turn an
// index into a level through this array, and their arithmetic counts on exactly three entries.
constexpr std::array<StaffLevel, 3> kPickerOrder{StaffLevel::none, StaffLevel::view, StaffLevel::edit};

}  // namespace

// --- StaffRoleChip ---------------------------------------------------------------------

StaffRoleChip::StaffRoleChip(const QString& name, const QColor& color, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_name(name), m_color(color), m_selected(selected), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("staffRoleChip"));
    setProperty("name", name);
    setProperty("selected", selected);
    // Layouts keep the chip at its sizeHint in both directions and never stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

// From the left: margin 11, dot 8, gap 7, the name, margin 11, and one spare pixel. A name 50 px
// wide at scale 1 gives 11 + 8 + 7 + 50 + 11 + 1 = 88. paintEvent places the dot and the name with
// the same numbers, so change both together.
QSize StaffRoleChip::sizeHint() const {
    const QFontMetrics fm(roleChipStyle(m_selected).font());
    return QSize(px(11) + px(8) + px(7) + fm.horizontalAdvance(m_name) + px(11) + 1, px(30));
}

void StaffRoleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At least one pixel at any scale. The rectangle is then drawn in by half the border, because
    // a pen is centred on its path and the outer half would be cut off at the widget's edge.
    const double border = std::max(1.0, 2 * AppBorder::width() * WindowMetrics::scale());
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(m_selected ? staffKitAlpha(m_color, 0.55) : AppBorder::controlColor(), border));
    p.setBrush(m_selected ? QBrush(staffKitAlpha(m_color, 0.14)) : QBrush(Qt::transparent));
    const double radius = std::min(r.height() / 2, double(px(15)));
    p.drawRoundedRect(r, radius, radius);
    const double dot = px(8);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? m_color : staffKitAlpha(m_color, 0.45));
    p.drawEllipse(QRectF(px(11), (height() - dot) / 2, dot, dot));
    const ui::TextStyle style = roleChipStyle(m_selected);
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(QRectF(px(11) + dot + px(7), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

// A tap counts on release, with the pointer still inside, so dragging off the chip cancels it.
void StaffRoleChip::mouseReleaseEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
    QWidget::mouseReleaseEvent(event);
}

// --- StaffPermissionSummary -------------------------------------------------------------

QString StaffPermissionSummary::areaLabel(const QString& key) {
    for (const StaffArea& a : staffAreas())
        if (a.key == key) return a.title;
    return key;
}

QString StaffPermissionSummary::levelLabel(StaffLevel level) {
    switch (level) {
    case StaffLevel::edit: return QStringLiteral("Modifica");
    case StaffLevel::view: return QStringLiteral("Vede");
    // none shares the return after the switch, which also gives a word to a value outside the
    // three.
    case StaffLevel::none: break;
    }
    return QStringLiteral("Non vede");
}

// Goes through the levels from most to least rights and gathers the areas that sit exactly at
// each. Two areas at edit and the rest at none give two lines. The map is read here and not kept,
// so other levels need a new widget.
StaffPermissionSummary::StaffPermissionSummary(const StaffLevelMap& levels, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffPermissionSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    for (StaffLevel level : {StaffLevel::edit, StaffLevel::view, StaffLevel::none}) {
        QStringList areas;
        for (const StaffArea& a : staffAreas())
            if (levels.level(a.key) == level) areas << a.title;
        // Leaving before anything is created or noted keeps m_lines and the visible rows in step,
        // one entry for each row.
        if (areas.isEmpty()) continue;
        const QString title = levelLabel(level);
        m_lines << title + QStringLiteral(": ") + areas.join(QStringLiteral(", "));
        const QColor titleColor = level == StaffLevel::edit   ? AppColors::primary()
                                  : level == StaffLevel::view ? ClientColors::textPrimary()
                                                              : ClientColors::textTertiary();
        const QColor areaColor = level == StaffLevel::none ? ClientColors::textTertiary() : ClientColors::textSecondary();
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("staffPermissionLine"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, px(2), 0, px(2));
        h->setSpacing(0);
        QLabel* head = ui::text(title, ui::TextStyle::of(12.5, 600, titleColor));
        // The same width in each row lines up the lists of areas; the top alignment keeps the word
        // beside the first line when a list wraps.
        head->setFixedWidth(px(72));
        head->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        h->addWidget(head, 0, Qt::AlignTop);
        QLabel* list = ui::text(areas.join(QStringLiteral(", ")), ui::TextStyle::of(12.5, 400, areaColor));
        list->setObjectName(QStringLiteral("staffPermissionAreas"));
        list->setWordWrap(true);
        h->addWidget(list, 1);
        column->addWidget(line);
    }
}

// --- StaffRoleDot, StaffSectionLabel, StaffBox -----------------------------------------

StaffRoleDot::StaffRoleDot(const QColor& color, double size, QWidget* parent) : QWidget(parent), m_color(color) {
    setObjectName(QStringLiteral("staffRoleDot"));
    setFixedSize(px(size), px(size));
}

void StaffRoleDot::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void StaffRoleDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

StaffSectionLabel::StaffSectionLabel(const QString& label, QWidget* trailing, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffSectionLabel"));
    setProperty("label", label);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, px(8));
    h->setSpacing(px(8));
    QLabel* text = ui::text(label, ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("staffSectionTitle"));
    // The title takes the stretch and so pushes the trailing view to the right edge. The layout
    // makes that view a child of this widget, which then owns it.
    h->addWidget(text, 1);
    if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter);
}

// Each child gets a cell of its own that carries the insets, while the hairlines go straight into
// the outer layout and so span the full width. The layouts reparent the children, so they are
// deleted with the box.
StaffBox::StaffBox(const QList<QWidget*>& children, QMargins insets, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffBox"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    bool first = true;
    for (QWidget* child : children) {
        // A null child is allowed and leaves no trace: {A, null, B} gives A, a hairline, B. Since
        // first is cleared by a real child only, a leading null puts no hairline at the top.
        if (!child) continue;
        if (!first) v->addWidget(ui::hairline(QStringLiteral("staffBoxDivider")));
        first = false;
        auto* cell = new QWidget(this);
        auto* cv = new QVBoxLayout(cell);
        cv->setContentsMargins(px(insets.left()), px(insets.top()), px(insets.right()), px(insets.bottom()));
        cv->addWidget(child);
        v->addWidget(cell);
    }
}

void StaffBox::paintEvent(QPaintEvent*) {
    // The rounded box is drawn again only when its size or look changed: a
    // redraw of the screen copies it.
    const double dpr = devicePixelRatioF();
    const double w = std::max(1.0, AppBorder::width() * WindowMetrics::scale());
    // Size, pixel ratio, both colours and line width tell one look from another. Anything new that
    // changes the drawing must join the key, or the old copy stays on screen.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(AppBorder::color().rgba())
                            .arg(ClientColors::fg(0.025).rgba())
                            .arg(w);
    if (key != m_lookKey || m_look.isNull()) {
        m_lookKey = key;
        // The pixmap is sized in device pixels but painted in logical ones: a box of 200 × 100 at
        // ratio 1.5 needs 300 × 150. Without the ratio set on it, the copy would be drawn 300
        // wide.
        m_look = QPixmap((QSizeF(size()) * dpr).toSize());
        m_look.setDevicePixelRatio(dpr);
        // A new pixmap starts with undefined content, which would show outside the rounded
        // corners.
        m_look.fill(Qt::transparent);
        QPainter p(&m_look);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppBorder::color(), w));
        p.setBrush(ClientColors::fg(0.025));
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), px(14), px(14));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_look);
}

// --- StaffLevelPicker -----------------------------------------------------------------------

StaffLevelPicker::StaffLevelPicker(StaffLevel level, std::function<void(StaffLevel)> onChanged, QWidget* parent)
    : QWidget(parent), m_level(level), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("staffLevelPicker"));
    setProperty("level", staffLevelName(level));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

QString StaffLevelPicker::pickerLabel(StaffLevel level) {
    return level == StaffLevel::none ? QStringLiteral("No") : StaffPermissionSummary::levelLabel(level);
}

// At scale 1 this is 78 * 3 + 2 = 236 by 32.
QSize StaffLevelPicker::sizeHint() const { return QSize(px(78) * 3 + 2, px(32)); }

// Reports the level and leaves m_level alone: the picker shows the new one once the owner calls
// setLevel, so a refused change needs no undo here. Mouse and screen reader both come through this
// method.
void StaffLevelPicker::tapSegment(StaffLevel level) {
    if (level == m_level) return;
    if (m_onChanged) m_onChanged(level);
}

void StaffLevelPicker::paintEvent(QPaintEvent*) {
    // The three looks of a picker of a size are the same for every area:
    // drawn once, then copied.
    const double dpr = devicePixelRatioF();
    // QPixmapCache is shared by the whole application, hence the prefix. Pickers alike in level,
    // size, ratio, colours and font share one pixmap.
    const QString key = QStringLiteral("staffLevelPicker:%1:%2x%3@%4:%5:%6:%7:%8:%9")
                            .arg(int(m_level))
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(AppColors::primary().rgba())
                            .arg(ClientColors::textPrimary().rgba())
                            .arg(AppBorder::controlColor().rgba())
                            .arg(ClientColors::textTertiary().rgba())
                            .arg(ui::TextStyle::of(13, 400).font().key());
    QPixmap look;
    // A miss can happen again later, as the cache drops entries when it is full. The local look is
    // drawn below whether or not the cache keeps it.
    if (!QPixmapCache::find(key, &look)) {
        look = QPixmap((QSizeF(size()) * dpr).toSize());
        look.setDevicePixelRatio(dpr);
        look.fill(Qt::transparent);
        QPainter p(&look);
        paintLook(p);
        // Painting has to end before the pixmap is copied into the cache and drawn.
        p.end();
        QPixmapCache::insert(key, look);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, look);
}

void StaffLevelPicker::paintLook(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.0, AppBorder::width() * WindowMetrics::scale());
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath clip;
    clip.addRoundedRect(box, px(10), px(10));
    // The segments are filled as plain rectangles; the clip gives the outer two their rounded
    // corners.
    p.setClipPath(clip);
    const double seg = box.width() / 3;
    for (int i = 0; i < 3; ++i) {
        const StaffLevel level = kPickerOrder[size_t(i)];
        const QRectF r(box.left() + i * seg, box.top(), seg, box.height());
        const bool selected = level == m_level;
        QColor text = ClientColors::textTertiary();
        if (selected) {
            QColor fill;
            if (level == StaffLevel::edit) {
                fill = AppColors::primary();
                text = Qt::white;
            } else if (level == StaffLevel::view) {
                fill = staffKitAlpha(AppColors::primary(), 0.18);
                text = AppColors::primary();
            } else {
                fill = ClientColors::fg(0.12);
                text = ClientColors::textPrimary();
            }
            p.fillRect(r, fill);
        }
        // Painted after the segment's own fill, which would otherwise cover it. The first segment
        // needs none, as the outline runs there.
        if (i > 0) p.fillRect(QRectF(r.left(), r.top(), line, r.height()), AppBorder::controlColor());
        p.setPen(text);
        p.setFont(ui::TextStyle::of(13, selected ? 600 : 400).font());
        p.drawText(r, Qt::AlignCenter, pickerLabel(level));
    }
    // The outline comes last and unclipped: the clip follows the middle of its stroke and would
    // cut away the outer half.
    p.setClipping(false);
    p.setPen(QPen(AppBorder::controlColor(), line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, px(10), px(10));
}

void StaffLevelPicker::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

kit_accessible::PaintedItems::Item StaffLevelPicker::accessibleItem(int index) const {
    const StaffLevel level = kPickerOrder[size_t(std::clamp(index, 0, 2))];
    // The name of the area comes from a neighbouring widget's text; when there is none, the
    // level's word stands alone.
    const QString area = kit_accessible::siblingText(this);
    Item item;
    item.name = area.isEmpty() ? pickerLabel(level) : area + QStringLiteral(": ") + pickerLabel(level);
    // The last segment takes what the integer division leaves: at width 236 the first two are 78
    // wide and the third is 236 - 156 = 80.
    const int seg = width() / 3;
    item.rect = QRect(index * seg, 0, index == 2 ? width() - 2 * seg : seg, height());
    item.role = QAccessible::RadioButton;
    item.pressable = isEnabled();
    item.checked = level == m_level;
    return item;
}

// An index out of range is ignored here, not clamped, so it never changes a level.
void StaffLevelPicker::pressAccessibleItem(int index) {
    if (index >= 0 && index < 3) tapSegment(kPickerOrder[size_t(index)]);
}

void StaffLevelPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // At width 236 a release at x = 100 gives 300 / 236 = 1.27, so index 1, the view level.
        // The max avoids a division by zero and the clamp keeps the index inside the array.
        const int i = std::clamp(int(event->position().x() * 3 / std::max(1, width())), 0, 2);
        tapSegment(kPickerOrder[size_t(i)]);
    }
    QWidget::mouseReleaseEvent(event);
}

// --- shared rules -----------------------------------------------------------------------------

std::optional<QStringList> staffRolesAfterToggle(const StaffRolesData& bundle, const StaffRoleMember& member,
                                                 const QString& roleId) {
    // Works on a copy: the member keeps its roles until the caller applies the answer.
    QStringList ids = member.roleIds;
    if (!ids.contains(roleId)) {
        ids.append(roleId);
        return ids;
    }
    // Removes repeated ids too, so a list holding the same role twice counts as having only that
    // role.
    ids.removeAll(roleId);
    if (!ids.isEmpty()) return ids;
    const std::optional<StaffRole> fallback = bundle.defaultRole();
    // With roles [a] and a switched off, a default role d gives [d]. When a is itself the default,
    // or the bundle has none, the answer is nullopt and the caller must leave the roles as they
    // are.
    if (fallback && fallback->id != roleId) return QStringList{fallback->id};
    return std::nullopt;
}

QString staffRoleError(std::exception_ptr error, const QString& fallback) {
    // Anything thrown while the reply is read ends in the fallback, so a caller already handling
    // one failure does not get a second. A usable detail is returned as it came; the trim serves
    // the test only.
    try {
        // An empty "detail" explains nothing: the fallback says more.
        if (const std::optional<QString> detail = replyDetailOf(error); detail && !detail->trimmed().isEmpty()) return *detail;
    } catch (...) {
    }
    return fallback;
}

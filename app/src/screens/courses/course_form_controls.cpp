/*
 * Lays out and paints the small controls a course form is built from: pills, a number stepper, a
 * time field, an icon grid, cards and exercise chips. Layout sizes go through px(), while most
 * paint handlers call beginLogical first and then draw in unscaled numbers inside the box it
 * returns. Taps leave through callbacks given by the owner. The stepper and the icon grid only
 * report the wanted value and wait for the owner to set it back, whereas the time field stores its
 * new text before reporting it. CourseFitRow is the layout behind the card headers and moves its
 * second part under the first when the width runs out.
 */
#include "screens/courses/course_form_controls.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "screens/courses/course_form_model.h"
#include "widgets/calendar_paint.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/time_picker.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

namespace cp = calendar_paint;

// This QColor constructor ignores the alpha byte and gives an opaque colour, so the translucent
// uses further down go through withAlpha.
const QColor kSuccess = QColor(0xFF22C55E);

// A function and not a constant, so each paint asks ClientColors again for the current foreground.
QColor courseHairline() { return ClientColors::fg(0.12); }

void paintIconName(QPainter& p, const QRectF& box, const QString& name, const QColor& color) {
    IconLibrary::paintTinted(p, box, IconLibrary::setIconPath(name), color);
}

// A tiny pressable that paints a glyph centred (the stepper's minus and plus,
// the chips' remove buttons).
class GlyphPress : public KitPressable {
public:
    GlyphPress(QString iconName, double size, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_icon(std::move(iconName)), m_size(size) {
        setOnPressed(std::move(onTap));
        setFixedSize(px(size), px(size));
    }
    // The cursor is refreshed along with the painting because isActive() depends on this flag.
    void setActive(bool active) {
        m_active = active;
        updateCursor();
        update();
    }
    // Needs both the flag and a press action, so a button built with an empty callback is drawn
    // dimmed even while m_active is true.
    bool isActive() const override { return m_active && hasPressAction(); }
    void setIconSize(double s) {
        m_iconSize = s;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = cp::beginLogical(p, *this);
        if (isHovered() && isActive()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.06));
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
        const QColor c = isActive() ? ClientColors::textPrimary() : ClientColors::fg(0.25);
        // m_iconSize is the glyph alone, centred in the box; changing it leaves the pressable area
        // as it was.
        paintIconName(p, QRectF(box.center() - QPointF(m_iconSize / 2, m_iconSize / 2), QSizeF(m_iconSize, m_iconSize)), m_icon, c);
    }

private:
    QString m_icon;
    double m_size;
    double m_iconSize = 14;
    bool m_active = true;
};

}  // namespace

// --- CourseFitRow --------------------------------------------------------------------

CourseFitRow::CourseFitRow(double gap) : m_gap(px(gap)) { setContentsMargins(0, 0, 0, 0); }

// QLayout does not delete the items a subclass stores, so the row has to. Deleting a QWidgetItem
// leaves its widget alive, since that belongs to the parent widget.
CourseFitRow::~CourseFitRow() {
    delete m_lead;
    delete m_trail;
}

// The slots fill in order of arrival, so the lead has to be set before the trail. addChildLayout
// gives the nested layout its parent, which addItem does not do.
void CourseFitRow::setLead(QLayout* lead) {
    addChildLayout(lead);
    addItem(lead);
}

void CourseFitRow::setLead(QWidget* lead) {
    addChildWidget(lead);
    addItem(new QWidgetItem(lead));
}

void CourseFitRow::setTrail(QWidget* trail) {
    // Without a lead, the trail's item would land in the lead slot. An empty box layout takes that
    // slot instead; it counts as empty, so it adds neither width nor gap.
    if (!m_lead) setLead(new QHBoxLayout);
    addChildWidget(trail);
    addItem(new QWidgetItem(trail));
}

// Takes ownership of the item: the first becomes the lead, the second the trail, and a further one
// is deleted at once.
void CourseFitRow::addItem(QLayoutItem* item) {
    if (!m_lead) {
        m_lead = item;
    } else if (!m_trail) {
        m_trail = item;
    } else {
        delete item;  // two parts only
        return;
    }
    invalidate();
}

// Counts hidden parts too, because the layout still holds them; only the measuring code leaves
// them out.
int CourseFitRow::count() const { return (m_lead ? 1 : 0) + (m_trail ? 1 : 0); }

// Indices stay without holes, as Qt expects when it walks a layout: once the lead is taken, the
// trail answers at index 0 and index 1 gives null.
QLayoutItem* CourseFitRow::itemAt(int index) const {
    if (index == 0) return m_lead ? m_lead : m_trail;
    if (index == 1 && m_lead) return m_trail;
    return nullptr;
}

// Ownership passes to the caller. Repeated takeAt(0) empties the row, first the lead and then the
// trail, and ends with null.
QLayoutItem* CourseFitRow::takeAt(int index) {
    QLayoutItem* taken = itemAt(index);
    if (taken == m_lead) m_lead = nullptr;
    else if (taken == m_trail) m_trail = nullptr;
    if (taken) invalidate();
    return taken;
}

namespace {

// An item counted only when it is there and shown.
bool fitRowShows(QLayoutItem* item) { return item && !item->isEmpty(); }

int fitRowLeadHeight(QLayoutItem* lead, int width) {
    if (!fitRowShows(lead)) return 0;
    // A lead that wraps has to be asked for the real width, as its size hint knows only its
    // preferred shape.
    return lead->hasHeightForWidth() ? lead->heightForWidth(width) : lead->sizeHint().height();
}

}  // namespace

// Expects the full width including margins and subtracts them itself. With no margins, a lead of
// 120, a gap of 8 and a trail of 90 need 218, so a width of 220 keeps one line and 210 breaks it.
// With one part absent or hidden there is nothing to break, hence true.
bool CourseFitRow::fitsOnOneLine(int width) const {
    if (!fitRowShows(m_trail) || !fitRowShows(m_lead)) return true;
    const QMargins m = contentsMargins();
    return m_lead->sizeHint().width() + m_gap + m_trail->sizeHint().width() <= width - m.left() - m.right();
}

// Always describes the one-line shape. A missing part stays an invalid QSize of -1 by -1, which is
// why its sides are raised to 0 before they are added.
QSize CourseFitRow::sizeHint() const {
    const QSize lead = fitRowShows(m_lead) ? m_lead->sizeHint() : QSize();
    const QSize trail = fitRowShows(m_trail) ? m_trail->sizeHint() : QSize();
    const int gap = lead.isValid() && trail.isValid() ? m_gap : 0;
    const QMargins m = contentsMargins();
    return QSize(std::max(0, lead.width()) + gap + std::max(0, trail.width()) + m.left() + m.right(),
                 std::max({0, lead.height(), trail.height()}) + m.top() + m.bottom());
}

// The wider part alone sets the minimum width, since the two may be stacked; adding them up would
// stop a parent from ever making the row narrow enough to break. The trail counts with its full
// hint because setGeometry never squeezes it. The extra height of the stacked shape comes from
// heightForWidth.
QSize CourseFitRow::minimumSize() const {
    const QMargins m = contentsMargins();
    const int lead = fitRowShows(m_lead) ? m_lead->minimumSize().width() : 0;
    const int trail = fitRowShows(m_trail) ? m_trail->sizeHint().width() : 0;
    return QSize(std::max(lead, trail) + m.left() + m.right(), sizeHint().height());
}

// Has to choose the same shape as setGeometry, or the parent reserves the wrong height. Take a
// lead of 120x20, a trail of 90x26, a gap of 8 and no margins: at width 300 the lead gets 202 and
// the height is max(20, 26) = 26; at width 200 the parts stack to 20 + 8 + 26 = 54.
int CourseFitRow::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    const int trail = fitRowShows(m_trail) ? m_trail->sizeHint().height() : 0;
    if (fitsOnOneLine(width)) {
        const int leadWidth = inner - (trail > 0 ? m_trail->sizeHint().width() + m_gap : 0);
        return std::max(fitRowLeadHeight(m_lead, leadWidth), trail) + m.top() + m.bottom();
    }
    return fitRowLeadHeight(m_lead, inner) + m_gap + trail + m.top() + m.bottom();
}

void CourseFitRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect r = rect.marginsRemoved(contentsMargins());
    const QSize trail = fitRowShows(m_trail) ? m_trail->sizeHint() : QSize(0, 0);
    // Passes the outer width, not r.width(), because fitsOnOneLine takes the margins off itself;
    // the reduced width would subtract them twice.
    if (fitsOnOneLine(rect.width())) {
        const int leadWidth = r.width() - (trail.width() > 0 ? trail.width() + m_gap : 0);
        if (m_lead) m_lead->setGeometry(QRect(r.left(), r.top(), leadWidth, r.height()));
        // QRect::right() is the last pixel inside, so 1 is added before the width is taken off. In
        // a row from 0 with width 300, right() is 299 and a trail of 90 starts at 210. It keeps
        // its own height and is centred vertically.
        if (fitRowShows(m_trail))
            m_trail->setGeometry(QRect(r.right() + 1 - trail.width(), r.top() + (r.height() - trail.height()) / 2, trail.width(), trail.height()));
        return;
    }
    // Stacked shape: the lead gets the whole width and the trail goes below it, still against the
    // right edge, with the horizontal gap reused as the vertical one.
    const int leadHeight = fitRowLeadHeight(m_lead, r.width());
    if (m_lead) m_lead->setGeometry(QRect(r.left(), r.top(), r.width(), leadHeight));
    if (fitRowShows(m_trail))
        m_trail->setGeometry(QRect(r.right() + 1 - trail.width(), r.top() + leadHeight + m_gap, trail.width(), trail.height()));
}

void paintCourseBox(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border, double borderWidth) {
    const bool outlined = border.alpha() > 0;
    // The key tells cached shapes apart, so it must hold every value the lambda draws with. A new
    // drawing parameter left out of it could bring back a shape cached for another look.
    QByteArray look("courseBox");
    // An invisible border counts as 0 whatever its colour parts are, so they do not split the
    // cache.
    const QRgb fillRgba = fill.rgba(), borderRgba = outlined ? border.rgba() : 0;
    look.append(reinterpret_cast<const char*>(&radius), sizeof radius);
    look.append(reinterpret_cast<const char*>(&fillRgba), sizeof fillRgba);
    look.append(reinterpret_cast<const char*>(&borderRgba), sizeof borderRgba);
    look.append(reinterpret_cast<const char*>(&borderWidth), sizeof borderWidth);
    cp::drawCachedShape(p, box, look, [&](QPainter& g, const QRectF& at) {
        g.setPen(outlined ? QPen(border, borderWidth) : QPen(Qt::NoPen));
        g.setBrush(fill);
        g.drawRoundedRect(at, radius, radius);
    });
}

// --- CourseTypeIcon ------------------------------------------------------------------

CourseTypeIcon::CourseTypeIcon(CourseType type, double size, QColor color, QWidget* parent)
    : QWidget(parent), m_type(std::move(type)), m_size(size), m_color(std::move(color)) {
    setFixedSize(px(size), px(size));
    // Lets clicks through to the widget beneath, so an icon placed on a pressable does not swallow
    // the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CourseTypeIcon::setType(const CourseType& type) {
    m_type = type;
    update();
}

void CourseTypeIcon::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize CourseTypeIcon::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void CourseTypeIcon::paintType(QPainter& p, const QRectF& box, const CourseType& type, const QColor& color) {
    // The named icon wins over the SVG asset when both are set; with neither, nothing is painted.
    if (type.iconName) paintIconName(p, box, *type.iconName, color);
    else if (type.svgAsset) AppSvgIcon::paintAsset(p, box, *type.svgAsset, color);
}

void CourseTypeIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    cp::beginLogical(p, *this);
    paintType(p, QRectF(0, 0, m_size, m_size), m_type, m_color);
}

// --- CoursePill ----------------------------------------------------------------------

CoursePill::CoursePill(const QString& label, bool selected, std::function<void()> onTap, Look look, QWidget* parent)
    : KitPressable(parent), m_label(label), m_selected(selected), m_look(look), m_tint(AppColors::primary()) {
    setOnPressed(std::move(onTap));
    setAccessibleName(label);
    // Only the select look may be resized by its layout in width; the others stay at their hint.
    setSizePolicy(look == Look::select ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CoursePill::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    refreshLook();
}

void CoursePill::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void CoursePill::setType(std::optional<CourseType> type) {
    m_type = std::move(type);
    refreshLook();
}

void CoursePill::setTint(const QColor& color) {
    // The tint does not enter sizeHint, so a repaint is enough. It shows only in the action look,
    // and only while the pill is not muted.
    m_tint = color;
    update();
}

// Counts only for the select look; sizeHint gives the other two a height of 26 regardless.
void CoursePill::setFixedPillHeight(double height) {
    m_height = height;
    refreshLook();
}

void CoursePill::setMuted(bool muted) {
    m_muted = muted;
    update();
}

void CoursePill::setAction(std::function<void()> onTap) {
    setOnPressed(std::move(onTap));
    refreshLook();
}

QSize CoursePill::sizeHint() const {
    const double fontSize = m_look == Look::select ? 13 : 12;
    // Measured with the weight it is painted in, and a pixel to spare, so the label never elides.
    const double weight = m_look == Look::select ? 700 : 800;
    // The type adds 20, a 14 wide icon and a gap of 6, and the look adds 28 or 20 of side padding.
    // A label measuring 60.3 in a select pill with a type gives 61 + 1 + 20 + 28 = 110.
    const double w = std::ceil(cp::textWidth(m_label, cp::font(fontSize, weight))) + 1 + (m_type ? 20 : 0) + (m_look == Look::select ? 28 : 20);
    return QSize(px(w), px(m_look == Look::select ? m_height : 26));
}

// A select pill may be squeezed down to 40 by a tight row, with its label cut to the space left;
// the other looks refuse to go below their hint.
QSize CoursePill::minimumSizeHint() const { return m_look == Look::select ? QSize(px(40), sizeHint().height()) : sizeHint(); }

void CoursePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    const double radius = box.height() / 2;
    QColor fill, border, content;
    switch (m_look) {
    case Look::select:
        fill = m_selected ? AppColors::primary() : (isHovered() ? ClientColors::fg(0.06) : ClientColors::surface());
        border = m_selected ? AppColors::primary() : courseHairline();
        content = m_selected ? QColor(Qt::white) : ClientColors::textSecondary();
        break;
    case Look::toggle:
        fill = m_selected ? colors::withAlpha(kSuccess, 0.15) : ClientColors::surface();
        border = m_selected ? colors::withAlpha(kSuccess, 0.30) : courseHairline();
        content = m_selected ? kSuccess : ClientColors::textSecondary();
        break;
    case Look::action: {
        const QColor c = m_muted ? ClientColors::textSecondary() : m_tint;
        // The stronger hover tint needs an active pill, so one without an action does not look
        // pressable.
        fill = colors::withAlpha(c, isHovered() && isActive() ? 0.22 : 0.15);
        // Zero alpha makes paintCourseBox draw without a pen.
        border = Qt::transparent;
        content = c;
        break;
    }
    }
    paintCourseBox(p, box, radius, fill, border);
    const QFont f = cp::font(m_look == Look::select ? 13 : 12, m_look == Look::select ? 700 : 800);
    // Caps the text so that icon and label stay inside a squeezed pill. For a 110 wide pill with a
    // type the cap is 76, so a label of 60.3 keeps its width; the content is then 80.3 wide and
    // starts at 55 - 40.15 = 14.85, with the text 20 further on.
    const double textW = std::min(cp::textWidth(m_label, f), box.width() - (m_type ? 34 : 16));
    const double contentW = textW + (m_type ? 20 : 0);
    double x = box.center().x() - contentW / 2;
    if (m_type) {
        CourseTypeIcon::paintType(p, QRectF(x, box.center().y() - 7, 14, 14), *m_type, content);
        x += 20;
    }
    cp::drawLine(p, QRectF(x, box.top(), textW + 1, box.height()), m_label, f, content, Qt::AlignLeft | Qt::AlignVCenter);
}

// --- CourseNumberStepper ------------------------------------------------------------

CourseNumberStepper::CourseNumberStepper(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    const double button = m_config.compact ? 28 : 36;
    m_minus = new GlyphPress(QStringLiteral("dash-lg"), button, [this] { pressMinus(); }, this);
    m_minus->setObjectName(QStringLiteral("stepperMinus"));
    m_minus->setAccessibleName(QStringLiteral("-"));
    m_plus = new GlyphPress(QStringLiteral("plus-lg"), button, [this] { pressPlus(); }, this);
    m_plus->setObjectName(QStringLiteral("stepperPlus"));
    m_plus->setAccessibleName(QStringLiteral("+"));
    setFixedHeight(px(m_config.compact ? 32 : 44));
    setSizePolicy(m_config.compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last because setValue reaches into both buttons, which must exist by then.
    setValue(m_config.value);
}

// Stores the value as given, without limiting it to min and max, and does not call onChange, so an
// owner can call it from inside its own onChange handler without a loop.
void CourseNumberStepper::setValue(int value) {
    m_config.value = value;
    // The casts hold because the constructor fills both members with GlyphPress objects; a button
    // of another class here would break them.
    static_cast<GlyphPress*>(m_minus)->setActive(minusActive());
    static_cast<GlyphPress*>(m_plus)->setActive(plusActive());
    setAccessibleName(shownText());
    update();
}

QString CourseNumberStepper::shownText() const {
    return m_config.format ? m_config.format(m_config.value) : QString::number(m_config.value);
}

void CourseNumberStepper::pressMinus() {
    // Checked again here, so that a direct call obeys the same limit as the button.
    if (!minusActive()) return;
    // Reports the stepped value but leaves m_config.value alone. Until the owner answers with
    // setValue, the field shows the old number and a second press reports the same result again.
    if (m_config.onChange) m_config.onChange(course_form::stepped(m_config.value, -m_config.step, m_config.min, m_config.max));
}

void CourseNumberStepper::pressPlus() {
    if (!plusActive()) return;
    if (m_config.onChange) m_config.onChange(course_form::stepped(m_config.value, m_config.step, m_config.min, m_config.max));
}

QSize CourseNumberStepper::sizeHint() const { return QSize(px(m_config.compact ? 110 : 180), px(m_config.compact ? 32 : 44)); }

void CourseNumberStepper::resizeEvent(QResizeEvent*) {
    // One y serves both buttons because they are built the same size. In the tall form that is (44
    // - 36) / 2 = 4, before scaling.
    const int y = (height() - m_minus->height()) / 2;
    m_minus->move(px(2), y);
    m_plus->move(width() - m_plus->width() - px(2), y);
}

void CourseNumberStepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    paintCourseBox(p, box, 10, ClientColors::fg(0.03), courseHairline());
    cp::drawLine(p, box, shownText(), cp::font(m_config.compact ? 13 : 14, 800), ClientColors::textPrimary(), Qt::AlignCenter);
}

// --- CourseTimeField -----------------------------------------------------------------

CourseTimeField::CourseTimeField(QString text, std::function<void(const QString&)> onChanged, QWidget* parent)
    : KitPressable(parent), m_text(std::move(text)), m_onChanged(std::move(onChanged)) {
    // The returned task is dropped on purpose of no further use here: a QCoro task starts at once
    // and runs on without its handle.
    setOnPressed([this] { pick(); });
    setFixedHeight(px(44));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(shownText());
}

void CourseTimeField::setText(const QString& text) {
    m_text = text;
    setAccessibleName(shownText());
    update();
}

// The dashes are for display only; m_text stays empty, and that is what pick() hands to
// pickerStart.
QString CourseTimeField::shownText() const { return m_text.isEmpty() ? QStringLiteral("--:--") : m_text; }

QSize CourseTimeField::sizeHint() const { return QSize(px(140), px(44)); }

QCoro::Task<void> CourseTimeField::pick() {
    // The field can be destroyed while the picker is open, so no member may be touched after the
    // co_await before this pointer is checked.
    QPointer<CourseTimeField> self(this);
    const std::optional<QTime> picked = co_await showAppTimePicker(this, course_form::pickerStart(m_text));
    // Closing the picker without a time leaves the text as it was and calls nothing.
    if (!self || !picked) co_return;
    // The field is updated first, so the callback already finds the new text in place.
    setText(course_form::timeText(*picked));
    if (m_onChanged) m_onChanged(m_text);
}

void CourseTimeField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    paintCourseBox(p, box, 10, ClientColors::fg(0.03), isHovered() ? colors::withAlpha(AppColors::primary(), 0.5) : courseHairline());
    paintIconName(p, QRectF(box.left() + 12, box.center().y() - 8, 16, 16), QStringLiteral("clock"), ClientColors::textSecondary());
    cp::drawLine(p, box.adjusted(38, 0, -8, 0), shownText(), cp::font(15, 800), ClientColors::textPrimary(),
                 Qt::AlignLeft | Qt::AlignVCenter);
}

// --- CourseIconGrid ------------------------------------------------------------------

namespace {

class CourseIconTile : public KitPressable {
public:
    CourseIconTile(const CourseCustomIcon& icon, std::function<void()> onTap, QWidget* parent) : KitPressable(parent), m_icon(icon) {
        setOnPressed(std::move(onTap));
        setFixedSize(px(44), px(44));
        setObjectName(QStringLiteral("customIcon_") + icon.key);
        // Translated once, at construction; the accessible name below takes over the same text.
        setToolTip(AppLang::t(icon.label));
        setAccessibleName(toolTip());
    }
    void setChosen(bool chosen) {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = cp::beginLogical(p, *this);
        const QColor accent = AppColors::primary();
        paintCourseBox(p, box, 10, m_chosen ? colors::withAlpha(accent, 0.16) : (isHovered() ? ClientColors::fg(0.06) : ClientColors::surface()),
                       m_chosen ? accent : courseHairline(), m_chosen ? 1.5 : 1);
        paintIconName(p, QRectF(box.center() - QPointF(11, 11), QSizeF(22, 22)), m_icon.iconName,
                      m_chosen ? accent : ClientColors::textSecondary());
    }

private:
    CourseCustomIcon m_icon;
    bool m_chosen = false;
};

}  // namespace

CourseIconGrid::CourseIconGrid(QString selectedKey, std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent), m_selected(std::move(selectedKey)), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("customIconGrid"));
    auto* wrap = new WrapLayout(px(8), px(8), this);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const CourseCustomIcon& icon : CourseCustomIcons::entries()) {
        // The lambda keeps its own copy of the key, since it outlives the loop.
        const QString key = icon.key;
        auto* tile = new CourseIconTile(icon, [this, key] {
            // A tap only reports the key. The highlight moves when the owner calls setSelectedKey.
            if (m_onSelect) m_onSelect(key);
        }, this);
        tile->setChosen(key == m_selected);
        wrap->addWidget(tile);
        // Tiles are kept in the order of entries(). setSelectedKey and tileOf match tile and icon
        // by index alone, so skipping or sorting entries here would make them pick the wrong tile.
        m_tiles.append(tile);
    }
}

void CourseIconGrid::setSelectedKey(const QString& key) {
    m_selected = key;
    const QList<CourseCustomIcon>& icons = CourseCustomIcons::entries();
    // Goes through every tile, so the former choice is cleared in the same pass, and a key that
    // matches no entry leaves none chosen. m_onSelect is not called.
    for (int i = 0; i < m_tiles.size(); ++i) static_cast<CourseIconTile*>(m_tiles.at(i))->setChosen(icons.at(i).key == key);
}

KitPressable* CourseIconGrid::tileOf(const QString& key) const {
    const QList<CourseCustomIcon>& icons = CourseCustomIcons::entries();
    for (int i = 0; i < m_tiles.size(); ++i)
        if (icons.at(i).key == key) return m_tiles.at(i);
    return nullptr;
}

// --- CourseRightCard -----------------------------------------------------------------

CourseRightCard::CourseRightCard(const QString& title, AppGlyph icon, QColor color, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 14, 12, 14, 14);
    ui::spacing(column, 10);
    auto* glyph = new AppGlyphIcon(icon, 15, color, this);
    // The title is upper-cased as text, not by its style, so title() returns the capitals and not
    // the string passed in.
    m_title = ui::keptText(title.toUpper(), ui::TextStyle::of(11.5, 800, color), this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    // The trailing buttons go under the title when the card is too narrow for both.
    auto* header = new CourseFitRow(8);
    // The stretch takes up spare width, keeping glyph and title together on the left.
    header->setLead(ui::hbox({glyph, ui::gap(8), m_title, ui::stretch()}));
    // Without trailing buttons the row holds just the lead and never breaks.
    if (trailing) header->setTrail(trailing);
    column->addLayout(header);
    // A layout of its own for the content, so whatever is added later stays under the header.
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    ui::spacing(m_body, 10);
    column->addLayout(m_body);
}

void CourseRightCard::setTitle(const QString& title) { m_title->setText(title.toUpper()); }
QString CourseRightCard::title() const { return m_title->text(); }

void CourseRightCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    paintCourseBox(p, box, 14, ClientColors::fg(0.02), courseHairline());
}

// --- CourseExerciseChip --------------------------------------------------------------

namespace {

// The chip's position number on a rounded tint of the course colour (painted:
// a style sheet per chip would parse and polish forty times).
class CourseChipNumber : public QLabel {
public:
    CourseChipNumber(const QString& text, const QColor& color, QWidget* parent) : QLabel(parent), m_fill(colors::withAlpha(color, 0.15)) {
        ui::TextStyle::of(11.5, 900, color).apply(this);
        setText(text);
        setAlignment(Qt::AlignCenter);
        setFixedSize(px(22), px(22));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        {
            // The inner block ends this painter before QLabel::paintEvent opens its own on the
            // same widget; two active at once are not allowed. The order also keeps the number on
            // top of the tint.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_fill);
            // Scaled with px() because this painter does not go through beginLogical.
            p.drawRoundedRect(QRectF(rect()), px(6), px(6));
        }
        QLabel::paintEvent(e);
    }

private:
    QColor m_fill;
};

}  // namespace

CourseExerciseChip::CourseExerciseChip(int position, const QString& name, QColor color, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_name(name) {
    setObjectName(QStringLiteral("exerciseChip"));
    setFixedHeight(px(38));
    // The position becomes plain text here, so a chip does not follow later changes in the order
    // of the sequence.
    auto* badge = new CourseChipNumber(QString::number(position), color, this);
    auto* label = new ElidedLabel(name, this);
    ui::TextStyle::of(13, 700, ClientColors::textPrimary()).apply(label);
    label->setFullText(name);
    // Ignored keeps a long name from widening the chip: the label takes the room it gets and
    // elides, and the tooltip carries the whole name.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(name);
    // The button only runs the callback; the chip does not remove itself.
    auto* remove = new GlyphPress(QStringLiteral("x-lg"), 26, std::move(onRemove), this);
    remove->setObjectName(QStringLiteral("exerciseChipRemove"));
    remove->setIconSize(11);
    remove->setToolTip(QStringLiteral("×"));
    auto* row = ui::hbox({badge, ui::gap(10), label, ui::stretch(), remove});
    ui::padding(row, 8, 0, 4, 0);
    setLayout(row);
}

void CourseExerciseChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    paintCourseBox(p, box, 10, ClientColors::surface(), courseHairline());
}

// --- CourseOutlineButton --------------------------------------------------------------

CourseOutlineButton::CourseOutlineButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : KitPressable(parent), m_label(label) {
    setOnPressed(std::move(onTap));
    setAccessibleName(label);
    setFixedHeight(px(40));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CourseOutlineButton::sizeHint() const { return QSize(px(200), px(40)); }

void CourseOutlineButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    // Drawn directly because paintCourseBox knows only solid outlines.
    p.setPen(QPen(isHovered() ? colors::withAlpha(AppColors::primary(), 0.6) : ClientColors::fg(0.18), 1, Qt::DashLine));
    p.setBrush(isHovered() ? colors::withAlpha(AppColors::primary(), 0.06) : Qt::transparent);
    p.drawRoundedRect(box, 12, 12);
    const QFont f = cp::font(13, 800);
    // The 22 covers the 16 wide plus and a gap of 6, so icon and label are centred as one group. A
    // label of 120 in a 200 wide button gives 142: the icon starts at 29 and the text at 51,
    // ending at 171.
    const double w = cp::textWidth(m_label, f) + 22;
    const double x = box.center().x() - w / 2;
    paintIconName(p, QRectF(x, box.center().y() - 8, 16, 16), QStringLiteral("plus-lg"), AppColors::primary());
    cp::drawLine(p, QRectF(x + 22, box.top(), w, box.height()), m_label, f, AppColors::primary(), Qt::AlignLeft | Qt::AlignVCenter);
}

// --- captions ------------------------------------------------------------------------

QLabel* courseSectionLabel(const QString& text, QWidget* parent) {
    ui::TextStyle s = ui::TextStyle::of(12, 800, ClientColors::textSecondary());
    s.letterSpacing = 1.2;
    // Capitals are asked of the style here, so callers pass the text in its normal case.
    s.upperCase = true;
    return ui::keptText(text, s, parent);
}

QLabel* courseMicroLabel(const QString& text, QWidget* parent) {
    ui::TextStyle s = ui::TextStyle::of(10.5, 800, ClientColors::textSecondary());
    s.letterSpacing = 0.8;
    s.upperCase = true;
    return ui::keptText(text, s, parent);
}

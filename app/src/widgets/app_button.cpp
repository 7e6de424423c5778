/*
 * Draws and drives the app's push buttons: a shared base turns left clicks and Enter or Space into
 * one activation, and the subclasses add colours, sizes and painting. Input ends in activate(),
 * which asks the virtual isActive() before it signals and runs the stored callback. State changes
 * go through the virtual refreshLook(), which brings cursor, geometry and repaint into line, so a
 * setter has to store its value before calling it. The compact buttons also own a colour tween
 * that carries the fill between rest and hover. The drawing helpers at the top are shared, so
 * measured and painted rows use the same arithmetic.
 */
#include "widgets/app_button.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kButtonHoverMs = 100;

// `over` (with its own alpha) painted on top of an opaque `base`.
QColor kitBlendOver(const QColor& base, const QColor& over) {
    QColor top = over;
    top.setAlpha(255);
    // The alpha of `over` becomes the mixing weight, which is why `top` is made opaque first. The
    // result takes the alpha of `base`, so hovering does not change how see-through a fill is.
    QColor out = AppAnim::mix(base, top, over.alphaF());
    out.setAlpha(base.alpha());
    return out;
}

QColor kitDangerAt(double opacity) {
    QColor c = ClientColors::danger();
    c.setAlphaF(float(opacity));
    return c;
}

QFont kitLabelFont(double size, int weight) { return ui::TextStyle::of(size, weight).font(); }

void paintKitBox(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& border) {
    // A visible border is at least half a pixel wide, so it does not vanish at small scales; a
    // transparent border colour means no pen and no inset.
    const double bw = border.alpha() > 0 ? std::max(0.5, pxF(AppBorder::controlWidth())) : 0.0;
    // A pen is centred on its path, so the box shrinks by half the border width on each side to
    // keep the stroke inside `rect`.
    const QRectF box = rect.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The radius is capped at half the shorter side. A radius of 23 on a borderless box 34 high
    // becomes 17 at scale 1, which gives a full pill.
    const double r = std::min(pxF(radius), std::min(box.width(), box.height()) / 2);
    p.setPen(bw > 0 ? QPen(border, bw) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
}

double rowWidth(const std::optional<AppGlyph>& icon, double iconSize, double gap, const QString& label,
                const QFont& font) {
    // The label is measured in the given font as it stands, while icon size and gap are logical
    // and get scaled here. The gap counts only when there is an icon.
    double w = QFontMetricsF(font).horizontalAdvance(label);
    if (icon) w += pxF(iconSize) + pxF(gap);
    return w;
}

// Icon (optional), gap and label as one row centred in box.
void paintKitRow(QPainter& p, const QRectF& box, const std::optional<AppGlyph>& icon, double iconSize, double gap,
                 const QString& label, const QFont& font, const QColor& color) {
    const double w = rowWidth(icon, iconSize, gap, label, font);
    double x = box.center().x() - w / 2;
    if (icon) {
        const double s = pxF(iconSize);
        paintGlyph(p, QRectF(x, box.center().y() - s / 2, s, s), *icon, color);
        x += s + pxF(gap);
    }
    p.setFont(font);
    p.setPen(color);
    // The text rectangle begins where the icon and gap ended and runs to the right edge of the
    // box; the centring was already done through x, hence the left alignment.
    p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace

void paintKitSpinner(QPainter& p, const QRectF& box, const QColor& color, double stroke, double phase) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Half the stroke is taken off each side so the round line stays inside the box.
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Phase
    // 0 therefore starts at twelve o'clock, and the minus sign turns the arc clockwise: phase 0.25
    // gives -1440 + 1440 = 0, three o'clock.
    const int start = int(-phase * 360.0 * 16.0) + 90 * 16;
    p.drawArc(r, start, 270 * 16);
    p.restore();
}

// ---------------------------------------------------------------------------

KitPressable::KitPressable(QWidget* parent) : QWidget(parent) {
    kit_accessible::install();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

// Having a callback is part of being enabled, so setting or clearing it has to restyle the button
// too. An empty function makes the button inactive.
void KitPressable::setOnPressed(std::function<void()> onPressed) {
    m_onPressed = std::move(onPressed);
    refreshLook();
}

bool KitPressable::isActive() const { return hasPressAction(); }

// The signal goes out before the callback. The isActive() versions here all require a callback, so
// a listener connected to pressed() hears nothing from a button that has none. Since the button
// may be gone after either call, no member may be touched after the copy is taken and the signal
// sent.
void KitPressable::activate() {
    if (!isActive()) return;
    const auto action = m_onPressed;  // the action may delete this button
    Q_EMIT pressed();
    if (action) action();
}

void KitPressable::refreshLook() {
    updateCursor();
    updateGeometry();
    update();
}

void KitPressable::updateCursor() {
    // Both tests matter: a loading PrimaryButton is still painted at full opacity but is not
    // active, so it loses the hand cursor.
    if (shownOpacity() >= 1.0 && isActive()) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

bool KitPressable::event(QEvent* event) {
    // Pixel sizes are derived from the UI scale, so a scale change has to run the subclass's
    // restyling again, not just a repaint.
    if (event->type() == UiScaleChangeEvent::eventType()) refreshLook();
    if (event->type() == QEvent::Paint) {
        // The subclass paints the button; the keyboard focus ring goes on top.
        const bool handled = QWidget::event(event);
        if (!paintsOwnFocusRing() && focus_ring::visible(this)) {
            // This painter opens after the subclass's paintEvent has returned, because a widget
            // takes one active painter at a time. It also starts at full opacity, so the ring is
            // not dimmed with a half-transparent button.
            QPainter p(this);
            focus_ring::paint(p, QRectF(rect()), focusRingRadius());
        }
        return handled;
    }
    return QWidget::event(event);
}

void KitPressable::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void KitPressable::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

void KitPressable::enterEvent(QEnterEvent* event) {
    // The flag has to change before refreshLook(), which picks the hover colours from it.
    m_hovered = true;
    refreshLook();
    QWidget::enterEvent(event);
}

void KitPressable::leaveEvent(QEvent* event) {
    m_hovered = false;
    refreshLook();
    QWidget::leaveEvent(event);
}

void KitPressable::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_down = true;
        // Accepting the press keeps it from going on to the parent widget; Qt then delivers the
        // matching release here even if the pointer has left the button.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KitPressable::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDown = m_down;
    // Cleared before activate(), since the action may delete the button. The release of any mouse
    // button ends the press, and a left release outside the rectangle cancels it without running
    // the action.
    m_down = false;
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KitPressable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is left out so that holding the key down runs the action once and not over and
    // over.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

QString AppActionIconButton::accessibleLabel() const {
    if (!toolTip().isEmpty()) return toolTip();
    // An icon drawn from an asset, with neither tip nor glyph, has an empty name here.
    return m_glyph ? kit_accessible::glyphMeaning(*m_glyph) : QString();
}

// ---------------------------------------------------------------------------

AppActionButton::AppActionButton(const QString& label, std::function<void()> onPressed, AppActionVariant variant,
                                 QWidget* parent)
    : KitPressable(parent), m_label(label), m_variant(variant) {
    setObjectName(QStringLiteral("appActionButton"));
    m_onPressed = std::move(onPressed);
    // The tween has to exist before the refreshLook() at the end of the constructor, and it starts
    // on the resting fill so that the first paint does not animate.
    m_fill = new AppColorTween(this, kButtonHoverMs, shownColors(false).fill);
    connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] {
        // When the accent colour changes the fill jumps to its new value; refreshLook() alone
        // would fade it from the old accent as if the pointer had moved.
        m_fill->jumpTo(shownColors(m_hovered).fill);
        refreshLook();
    });
    refreshLook();
}

AppActionColors AppActionButton::colorsFor(AppActionVariant variant, bool hovered) {
    switch (variant) {
    case AppActionVariant::primary: {
        const AppColors::AccentFill accent = AppColors::primaryFill();
        return {hovered ? accent.hover : accent.rest, accent.ink, QColor(Qt::transparent)};
    }
    case AppActionVariant::danger:
        // The label keeps its contrast on the hovered (deeper) tint too, and
        // does not change shade as the pointer comes and goes.
        return {kitDangerAt(hovered ? 0.28 : 0.18), text_inks::badgeInk(ClientColors::danger(), 0.28), QColor(Qt::transparent)};
    case AppActionVariant::neutral:
        break;
    }
    // Neutral rests on a foreground tint of zero opacity and goes to 5 % on hover, so at rest it
    // is recognised by its border and label.
    return {ClientColors::fg(hovered ? 0.05 : 0.0), ClientColors::textPrimary(), AppBorder::controlColor()};
}

AppActionColors AppActionButton::colorsForTone(const QColor& tone, bool hovered, AppToneStyle style) {
    if (style != AppToneStyle::filled) {
        // At rest the wash keeps the tone's RGB with alpha 0, so the two ends of the hover fade
        // differ in alpha alone.
        QColor wash = tone.toRgb();
        wash.setAlphaF(hovered ? 0.12 : 0.0);
        return {wash, tone, style == AppToneStyle::outlined ? tone : QColor(Qt::transparent)};
    }
    const QColor c = tone.toRgb();
    // Weighted brightness from 0 to 1 picks the label colour. Pure yellow gives 0.299 + 0.587 =
    // 0.886, above 0.6, so the label is dark; pure red gives 0.299, so it is white.
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    const QColor content = luma > 0.6 ? QColor(0x1A, 0x1A, 0x1A) : QColor(Qt::white);
    return {hovered ? kitBlendOver(tone, ClientColors::fg(0.12)) : tone, content, QColor(Qt::transparent)};
}

AppActionColors AppActionButton::shownColors(bool hovered) const {
    // A tone, when set, wins over the variant; the variant stays stored and shows again once the
    // tone is cleared.
    return m_tone ? colorsForTone(*m_tone, hovered, m_toneStyle) : colorsFor(m_variant, hovered);
}

void AppActionButton::setTone(std::optional<QColor> tone, AppToneStyle style) {
    m_tone = tone;
    m_toneStyle = style;
    // Jumping first makes the new colours appear at once; the setTarget() in refreshLook() then
    // finds the fill already there.
    m_fill->jumpTo(shownColors(m_hovered).fill);
    refreshLook();
}

void AppActionButton::setLabel(const QString& label) {
    m_label = label;
    refreshLook();
}

void AppActionButton::setIcon(std::optional<AppGlyph> icon) {
    m_icon = icon;
    refreshLook();
}

void AppActionButton::setVariant(AppActionVariant variant) {
    m_variant = variant;
    m_fill->jumpTo(shownColors(m_hovered).fill);
    refreshLook();
}

void AppActionButton::setEnabledOverride(std::optional<bool> enabled) {
    m_enabledOverride = enabled;
    refreshLook();
}

void AppActionButton::setBusy(bool busy) {
    // A repeated call with the same value must not start the spinner again in the middle of a
    // turn.
    if (busy == m_busy) return;
    m_busy = busy;
    if (m_busy) {
        m_spin->start();
    } else {
        m_spin->stop();
    }
    refreshLook();
}

bool AppActionButton::isShownEnabled() const { return m_enabledOverride.value_or(hasPressAction()); }

// An override of true can make a button without a callback look enabled, but it still does not
// become active.
bool AppActionButton::isActive() const { return isShownEnabled() && !m_busy && hasPressAction(); }

QColor AppActionButton::shownFill() const { return m_fill->value(); }

void AppActionButton::refreshLook() {
    // Sets a target instead of jumping, which is what makes hover changes fade.
    if (m_fill) m_fill->setTarget(shownColors(m_hovered).fill);
    setFixedHeight(px(ControlMetrics::height));
    setMinimumWidth(px(ControlMetrics::minButtonWidth));
    if (isShownEnabled() && !m_busy) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    // An inactive button, including a busy one, does not take focus by Tab or click.
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    updateGeometry();
    update();
}

QSize AppActionButton::sizeHint() const {
    const QFont font = kitLabelFont(ControlMetrics::labelSize, ControlMetrics::labelWeight);
    // Icon size (label size plus 1.5, so 15) and gap 7 must match the paintKitRow() call in
    // paintEvent(), or the label no longer fits the measured width.
    const double content = rowWidth(m_icon, ControlMetrics::labelSize + 1.5, 7, m_label, font);
    // Rounded up so the label does not lose a fraction of a pixel. At scale 1 a 50 wide row needs
    // 50 + 32 = 82 and gets the minimum of 96; an 80 wide row gets 112.
    const int w = std::max(px(ControlMetrics::minButtonWidth), int(std::ceil(content + 2 * pxF(ControlMetrics::sidePadding))));
    return {w, px(ControlMetrics::height)};
}

QSize AppActionButton::minimumSizeHint() const { return {px(ControlMetrics::minButtonWidth), px(ControlMetrics::height)}; }

void AppActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    const AppActionColors c = shownColors(m_hovered);
    // The fill comes from the tween and may be halfway through a fade, while border and label
    // colours switch at once.
    paintKitBox(p, QRectF(rect()), ControlMetrics::radius, m_fill->value(), c.border);
    const QRectF inner = QRectF(rect()).adjusted(pxF(ControlMetrics::sidePadding), 0, -pxF(ControlMetrics::sidePadding), 0);
    if (m_busy) {
        const double s = pxF(16);
        paintKitSpinner(p, QRectF(inner.center().x() - s / 2, inner.center().y() - s / 2, s, s), c.content, pxF(2),
                        m_spin->phase());
        return;
    }
    paintKitRow(p, inner, m_icon, ControlMetrics::labelSize + 1.5, 7, m_label,
                kitLabelFont(ControlMetrics::labelSize, ControlMetrics::labelWeight), c.content);
}

// ---------------------------------------------------------------------------

AppActionIconButton::AppActionIconButton(std::optional<AppGlyph> glyph, std::function<void()> onPressed,
                                         AppIconButtonLook look, QWidget* parent)
    : KitPressable(parent), m_glyph(glyph), m_look(look) {
    setObjectName(QStringLiteral("appActionIconButton"));
    m_onPressed = std::move(onPressed);
    m_fill = new AppColorTween(this, kButtonHoverMs, colors().fill);
    connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] {
        m_fill->jumpTo(colors().fill);
        refreshLook();
    });
    refreshLook();
}

void AppActionIconButton::setAssetName(std::optional<QString> asset) {
    m_asset = std::move(asset);
    // The asset does not affect the button's size, so a repaint is enough.
    update();
}

void AppActionIconButton::setIconSize(double size) {
    m_iconSize = size;
    update();
}

void AppActionIconButton::setButtonSize(double size) {
    m_size = size;
    refreshLook();
}

void AppActionIconButton::setCornerRadius(double radius) {
    m_radius = radius;
    update();
}

void AppActionIconButton::setLook(AppIconButtonLook look) {
    m_look = look;
    m_fill->jumpTo(colors().fill);
    refreshLook();
}

void AppActionIconButton::setTip(const QString& tooltip) { setToolTip(tooltip); }

// The looks are tested in order of precedence: onDark, primary, danger, then ghost and plain. With
// onDark set, primary and ghost have no effect.
AppActionColors AppActionIconButton::colors() const {
    const QColor border = AppBorder::controlColor();
    const QColor none(Qt::transparent);
    const QColor quietInk = m_hovered ? ClientColors::textPrimary() : ClientColors::textSecondary();
    if (m_look.onDark) {
        const QColor white(Qt::white);
        if (m_look.danger) {
            const QColor danger = ClientColors::danger();
            // White at alpha 38 of 255 lightens the danger colour by about 15 % and leaves it as
            // opaque as before.
            return {m_hovered ? kitBlendOver(danger, QColor(255, 255, 255, 38)) : danger, white, none};
        }
        return {QColor(255, 255, 255, m_hovered ? 62 : 36), white, none};
    }
    if (m_look.primary) {
        const AppColors::AccentFill accent = AppColors::primaryFill();
        return {m_hovered ? accent.hover : accent.rest, accent.ink, none};
    }
    if (m_look.danger) {
        return {kitDangerAt(m_hovered ? 0.28 : 0.18), ClientColors::danger(), m_look.ghost ? none : border};
    }
    // An explicit ink stays the same on hover; without one the icon goes from the secondary to the
    // primary text colour.
    const QColor ink = m_look.ink.isValid() ? m_look.ink : quietInk;
    if (m_look.ghost) return {m_hovered ? ClientColors::fg(0.06) : none, ink, none};
    return {ClientColors::fg(m_hovered ? 0.05 : 0.0), ink, border};
}

void AppActionIconButton::refreshLook() {
    if (m_fill) m_fill->setTarget(colors().fill);
    // The widget is fixed to a square, so layouts cannot stretch it; a changed m_size takes effect
    // through this call.
    setFixedSize(px(m_size), px(m_size));
    updateCursor();
    update();
}

QSize AppActionIconButton::sizeHint() const { return {px(m_size), px(m_size)}; }

void AppActionIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    const AppActionColors c = colors();
    paintKitBox(p, QRectF(rect()), m_radius, m_fill->value(), c.border);
    const double s = pxF(m_iconSize);
    const QRectF box(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
    // The asset wins over the glyph, and clearing it brings the glyph back. With neither, only the
    // box is painted.
    if (m_asset) {
        AppSvgIcon::paintAsset(p, box, *m_asset, c.content);
    } else if (m_glyph) {
        paintGlyph(p, box, *m_glyph, c.content);
    }
}

AppCloseButton::AppCloseButton(std::function<void()> onPressed, const QString& tooltip, QWidget* parent)
    : AppActionIconButton(AppIcons::close, std::move(onPressed), {}, parent) {
    setObjectName(QStringLiteral("appCloseButton"));
    setIconSize(19);
    // An empty tooltip falls back to the translated default, so the button, which has no text,
    // still has a name for assistive technology.
    setToolTip(tooltip.isEmpty() ? AppLang::t(QStringLiteral("Chiudi")) : tooltip);
}

// ---------------------------------------------------------------------------

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : KitPressable(parent), m_label(label) {
    setObjectName(QStringLiteral("primaryButton"));
    m_onPressed = std::move(onPressed);
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook();
}

void PrimaryButton::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    if (m_loading) {
        m_spin->start();
    } else {
        m_spin->stop();
    }
    // Runs the base class version, which leaves the focus policy alone: a loading button can keep
    // the keyboard focus while isActive() turns presses away.
    refreshLook();
}

void PrimaryButton::setIcon(std::optional<AppGlyph> icon) {
    m_icon = icon;
    refreshLook();
}

void PrimaryButton::setFullWidth(bool fullWidth) {
    // Only the horizontal policy changes; the height stays at the size hint either way.
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook();
}

QSize PrimaryButton::sizeHint() const {
    const QFont font = kitLabelFont(16, 700);
    const double w = rowWidth(m_icon, 18, 8, m_label, font) + 2 * pxF(20);
    // The taller of text line and icon sets the height. At scale 1 a 19 high line beside an 18
    // icon gives 19 + 30 = 49.
    const double h = std::max(QFontMetricsF(font).height(), m_icon ? pxF(18) : 0.0) + 2 * pxF(15);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void PrimaryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors::AccentFill accent = AppColors::primaryFill();
    // The resting accent is used even under the pointer, so hovering changes the cursor but not
    // the fill. While loading, a faint foreground tint replaces the accent.
    const QColor fill = m_loading ? ClientColors::fg(0.06) : accent.rest;
    paintKitBox(p, QRectF(rect()), 16, fill, QColor(Qt::transparent));
    if (m_loading) {
        const double s = pxF(20);
        paintKitSpinner(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s),
                        ClientColors::softInk(QColor::fromRgba(0xFF757575)), pxF(2), m_spin->phase());
        return;
    }
    paintKitRow(p, QRectF(rect()), m_icon, 18, 8, m_label, kitLabelFont(16, 700), accent.ink);
}

SecondaryButton::SecondaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : KitPressable(parent), m_label(label) {
    setObjectName(QStringLiteral("secondaryButton"));
    m_onPressed = std::move(onPressed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook();
}

void SecondaryButton::setIcon(std::optional<AppGlyph> icon) {
    m_icon = icon;
    refreshLook();
}

QSize SecondaryButton::sizeHint() const {
    const QFont font = kitLabelFont(16, 700);
    // Font, icon, gap and padding are the same as in PrimaryButton, so the two have equal heights
    // side by side; change them together, and in paintEvent() too.
    const double w = rowWidth(m_icon, 18, 8, m_label, font) + 2 * pxF(20);
    const double h = std::max(QFontMetricsF(font).height(), m_icon ? pxF(18) : 0.0) + 2 * pxF(15);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void SecondaryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = ClientColors::darkOr(ClientColors::darkOr(QColor::fromRgba(0xFF252525)));
    paintKitBox(p, QRectF(rect()), 16, fill, QColor(Qt::transparent));
    paintKitRow(p, QRectF(rect()), m_icon, 18, 8, m_label, kitLabelFont(16, 700),
                ClientColors::softInk(QColor::fromRgba(0xFFE0E0E0)));
}

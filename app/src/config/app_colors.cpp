#include "config/app_colors.h"

#include "config/color_ops.h"
#include "config/text_inks.h"

#include <algorithm>
#include <cmath>


namespace {

struct AccentState {
    QColor basePrimary = QColor::fromRgba(AppColors::defaultPrimary);
    QColor basePrimaryHover = QColor::fromRgba(AppColors::defaultPrimaryHover);
    QColor primary = basePrimary;
    QColor primaryHover = basePrimaryHover;
};

AccentState& accentState() {
    static AccentState state;
    return state;
}

// How far (HSL lightness) an accent may be deepened for a white label; past
// it the colour no longer looks like the one chosen.
constexpr float kMaxDeepening = 0.10f;
// The lightness step from rest to hover, and from hover to pressed.
constexpr float kStateStep = 0.06f;
constexpr float kSearchStep = 0.0025f;
const QColor kDarkInk = QColor::fromRgb(0x1A, 0x1A, 0x1A);

float lightnessOf(const QColor& c) { return c.toHsl().lightnessF(); }

QColor atLightness(const QColor& c, float lightness) {
    const QColor hsl = c.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(lightness, 0.0f, 1.0f)).toRgb();
}

bool reads(const QColor& ink, const QColor& fill) { return colors::contrastRatio(ink, fill) >= text_inks::kTextContrast; }

// The accent moved in lightness (down when `deeper`) until `ink` reads on
// it; the accent itself when it already does. Pure black or white ends the
// search, and both read under one of the two inks.
QColor shadeUntilReadable(const QColor& accent, const QColor& ink, bool deeper) {
    float l = lightnessOf(accent);
    QColor c = accent;
    while (!reads(ink, c) && l > 0.0f && l < 1.0f) {
        l += deeper ? -kSearchStep : kSearchStep;
        c = atLightness(accent, l);
    }
    return c;
}

// `steps` state steps away from `rest`: deeper where the ink still reads
// there, else lighter.
QColor stateShade(const QColor& rest, const QColor& ink, int steps) {
    const float l = lightnessOf(rest);
    const QColor deeper = atLightness(rest, l - steps * kStateStep);
    if (reads(ink, deeper)) return deeper;
    return shadeUntilReadable(atLightness(rest, l + steps * kStateStep), ink, false);
}

}  // namespace

AppColors::AccentFill AppColors::fillFor(const QColor& accent) {
    QColor a = accent.toRgb();
    a.setAlpha(255);
    const QColor white(Qt::white);
    const QColor deepened = shadeUntilReadable(a, white, true);
    const bool keepsWhite = lightnessOf(a) - lightnessOf(deepened) <= kMaxDeepening || !reads(kDarkInk, a);
    const QColor ink = keepsWhite ? white : kDarkInk;
    const QColor rest = keepsWhite ? deepened : a;
    return {rest, stateShade(rest, ink, 1), stateShade(rest, ink, 2), ink};
}

AppColors::AccentFill AppColors::primaryFill() { return fillFor(primary()); }

QColor AppColors::basePrimary() { return accentState().basePrimary; }
QColor AppColors::basePrimaryHover() { return accentState().basePrimaryHover; }
QColor AppColors::primary() { return accentState().primary; }
QColor AppColors::primaryHover() { return accentState().primaryHover; }

void AppColors::applyBasePrimary(const QColor& color, const QColor& hover) {
    AccentState& s = accentState();
    if (s.basePrimary == color && s.basePrimaryHover == hover && s.primary == color && s.primaryHover == hover) return;
    s.basePrimary = color;
    s.basePrimaryHover = hover;
    s.primary = color;
    s.primaryHover = hover;
    bumpPrimaryTick();
}

void AppColors::applyPrimaryHue(std::optional<double> degrees) {
    AccentState& s = accentState();
    if (!degrees) {
        s.primary = s.basePrimary;
        s.primaryHover = s.basePrimaryHover;
    } else {
        double hue = std::fmod(*degrees, 360.0);
        if (hue < 0) hue += 360.0;
        s.primary = QColor::fromHslF(float(hue / 360.0), 1.0f, 0.50f).toRgb();
        s.primaryHover = QColor::fromHslF(float(hue / 360.0), 1.0f, 0.44f).toRgb();
    }
    bumpPrimaryTick();
}

core::Tick& AppColors::primaryTick() {
    static core::Tick tick;
    return tick;
}

void AppColors::bumpPrimaryTick() { primaryTick().increment(); }

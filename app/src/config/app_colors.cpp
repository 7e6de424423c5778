#include "config/app_colors.h"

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

}  // namespace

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

/*
 * Measures contrast by the WCAG formulas and searches for an ink or a tint that reaches a wanted
 * ratio. Both searches move in small steps and measure again after each. When no step is enough
 * they return an end value, so a caller gets a colour but no promise of the ratio.
 */
#include "config/color_ops.h"

#include <cmath>

namespace colors {

namespace {

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ratioOf(double la, double lb) {
    const double hi = std::max(la, lb), lo = std::min(la, lb);
    // The 0.05 keeps the division defined for black; white on black gives 1.05 / 0.05 = 21.
    return (hi + 0.05) / (lo + 0.05);
}

}  // namespace

double relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b) { return ratioOf(relativeLuminance(a), relativeLuminance(b)); }

QColor over(const QColor& top, const QColor& bottom) {
    const QColor t = top.toRgb(), b = bottom.toRgb();
    const int a = t.alpha();
    // Adding 127 rounds to the nearest: white at alpha 128 over black gives 32767 / 255, cut to
    // 128.
    auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
    return QColor(mix(t.red(), b.red()), mix(t.green(), b.green()), mix(t.blue(), b.blue()));
}

double worstContrastOverTint(const QColor& ink, const QColor& tint) {
    const double lo = relativeLuminance(over(tint, Qt::black));
    const double hi = relativeLuminance(over(tint, Qt::white));
    const double l = relativeLuminance(ink);
    // Black at alpha 128 spans luminances from 0 to about 0.21, so a white ink keeps 1.05 / 0.26,
    // about 4.
    if (l >= lo && l <= hi) return 1.0;
    return l < lo ? ratioOf(l, lo) : ratioOf(l, hi);
}

QColor legibleOn(const QColor& ink, const QColor& surface, double ratio) {
    QColor c = ink.toRgb();
    c.setAlpha(255);
    if (contrastRatio(c, surface) >= ratio) return c;
    // Near 0.18 black and white contrast about equally, some 4.6 each, so the ink moves toward the
    // end with more room.
    const bool darken = relativeLuminance(surface) > 0.18;
    float h = 0, s = 0, l = 0;
    c.toHsl().getHslF(&h, &s, &l);
    for (int step = 0; step < 400; ++step) {
        l = std::clamp(l + (darken ? -0.0025f : 0.0025f), 0.0f, 1.0f);
        const QColor next = QColor::fromHslF(h, s, l).toRgb();
        if (contrastRatio(next, surface) >= ratio || l <= 0.0f || l >= 1.0f) return next;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QColor legibleTint(const QColor& surface, const QList<QColor>& inks, double ratio) {
    QColor tint = surface.toRgb();
    // At alpha 0 the span is the full 0 to 1 and every ink scores 1. An empty ink list accepts
    // this first, transparent tint.
    for (int alpha = 0; alpha < 255; ++alpha) {
        tint.setAlpha(alpha);
        bool ok = true;
        for (const QColor& ink : inks) ok = ok && worstContrastOverTint(ink, tint) >= ratio;
        if (ok) return tint;
    }
    tint.setAlpha(255);
    return tint;
}

}  // namespace colors

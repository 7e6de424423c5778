#pragma once
// Small colour operations shared by painted widgets, and the legibility
// arithmetic of text over translucent surfaces.

#include <QColor>
#include <QList>
#include <algorithm>

namespace colors {

// The colour at an opacity (clamped to 0..1).
inline QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// The relative luminance of an sRGB colour (0 black .. 1 white; alpha ignored).
double relativeLuminance(const QColor& color);
// The contrast ratio of two opaque colours, 1 .. 21.
double contrastRatio(const QColor& a, const QColor& b);
// `top` with its alpha painted over an opaque `bottom` (8-bit channels, as the
// raster engine blends them).
QColor over(const QColor& top, const QColor& bottom);

// The lowest contrast an opaque ink keeps over a translucent `tint` laid on
// any opaque content. The luminance under the ink then spans the interval
// from the tint over black to the tint over white: an ink inside it can meet
// a background of its own luminance (ratio 1), an ink outside it is worst off
// at the nearer end.
double worstContrastOverTint(const QColor& ink, const QColor& tint);

// The ink with its hue kept, darkened on a light surface (lightened on a dark
// one) until it reaches `ratio` against the opaque surface; unchanged when it
// already does.
QColor legibleOn(const QColor& ink, const QColor& surface, double ratio);

// The least opaque tint of the opaque `surface` (alpha in steps of 1/255)
// over which every ink keeps `ratio` on any content; the surface itself when
// no translucent tint does.
QColor legibleTint(const QColor& surface, const QList<QColor>& inks, double ratio);

}  // namespace colors

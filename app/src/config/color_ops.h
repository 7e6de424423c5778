#pragma once
// Small colour operations shared by painted widgets.

#include <QColor>
#include <algorithm>

namespace colors {

// The colour at an opacity (clamped to 0..1).
inline QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

}  // namespace colors

/*
 * Holds the border overrides in one function-local static and works out each width, colour and
 * side from them at call time, so a change reaches only values fetched afterwards.
 */
#include "config/app_border.h"

#include "config/client_colors.h"

#include <algorithm>

namespace {

struct BorderTuning {
    std::optional<double> width;
    std::optional<double> opacity;
    std::optional<double> controlWidth;
};

BorderTuning& borderTuning() {
    static BorderTuning tuning;
    return tuning;
}

}  // namespace

// Both values are replaced together: passing none for one drops its earlier override and brings
// back the default.
void AppBorder::setTuned(std::optional<double> width, std::optional<double> opacity) {
    borderTuning().width = width;
    borderTuning().opacity = opacity;
}

void AppBorder::setControlWidth(std::optional<double> width) { borderTuning().controlWidth = width; }

double AppBorder::width() { return borderTuning().width.value_or(defaultWidth); }
double AppBorder::opacity() { return borderTuning().opacity.value_or(defaultOpacity); }
double AppBorder::controlWidth() { return borderTuning().controlWidth.value_or(defaultControlWidth); }

QColor AppBorder::color() { return ClientColors::fg(opacity()); }
// The default opacity 0.1 gives 0.2 here; from 0.5 up the clamp holds it at 1.
QColor AppBorder::controlColor() { return ClientColors::fg(std::clamp(2.0 * opacity(), 0.0, 1.0)); }
QColor AppBorder::strong() { return ClientColors::fg(std::clamp(1.75 * opacity(), 0.0, 1.0)); }

BorderSide AppBorder::side() { return BorderSide{color(), width(), true}; }

BoxBorder AppBorder::hairline() {
    const BorderSide s = side();
    return BoxBorder{s, s, s, s};
}

double AppBorder::emphasisWidth() { return width() * 1.25; }

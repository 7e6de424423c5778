/*
 * Holds one process-wide scale factor and converts lengths with it, multiplying for widget sizes
 * and dividing to get logical ones back.
 */
#include "config/window_metrics.h"

#include <QWidget>
#include <cmath>

namespace {
double g_scale = 1.0;
}  // namespace

double WindowMetrics::scale() { return g_scale; }

// NaN fails this comparison too, so the divisions below never meet zero or NaN.
void WindowMetrics::setScale(double scale) { g_scale = scale > 0 ? scale : 1.0; }

int WindowMetrics::px(double logical) { return int(std::lround(logical * scale())); }

double WindowMetrics::pxF(double logical) { return logical * scale(); }

int WindowMetrics::logicalWidth(const QWidget* widget) {
    if (!widget) return 0;
    return int(std::lround(widget->width() / scale()));
}

QSize WindowMetrics::logicalSize(const QWidget* widget) {
    if (!widget) return {};
    const double s = scale();
    return QSize(int(std::lround(widget->width() / s)), int(std::lround(widget->height() / s)));
}

QEvent::Type UiScaleChangeEvent::eventType() {
    // Registered once, on first use: a second registration would return a different number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

#pragma once
// The one place that knows the UI scale. Qt keeps the device-pixel ratio of
// a window fixed, so the scale is applied by hand: sizes set in code go
// through px(), the application style sheet and font are scaled by the
// theme, and layout decisions (breakpoints) read the logical size, which is
// the real size divided by the scale.

#include <QEvent>
#include <QSize>

class QWidget;

class WindowMetrics {
public:
    // The UI scale in use (1.0 unless the user chose another step).
    static double scale();
    // Set by the UI-scale preference whenever its value changes; anything
    // not above zero means 1.0.
    static void setScale(double scale);
    // A logical length in device-independent pixels, rounded (sizes of widgets).
    static int px(double logical);
    // The same without rounding (painting).
    static double pxF(double logical);
    // The width a page is laid out for: the widget's real width / scale.
    static int logicalWidth(const QWidget* widget);
    static QSize logicalSize(const QWidget* widget);
};

inline int px(double logical) { return WindowMetrics::px(logical); }
inline double pxF(double logical) { return WindowMetrics::pxF(logical); }

// Sent by the UI-scale wrapper to every widget below it after the scale
// changed, so that widgets re-apply the sizes they computed with px().
class UiScaleChangeEvent : public QEvent {
public:
    explicit UiScaleChangeEvent(double scale) : QEvent(eventType()), m_scale(scale) {}
    static QEvent::Type eventType();
    double scale() const { return m_scale; }

private:
    double m_scale;
};

#pragma once
// The compact pill drawn over an exercise video to change it: a video icon
// (or a spinner while busy) that shows its label while hovered or while its
// action runs. Its right edge stays put: it grows towards the left.

#include "widgets/app_button.h"

#include <functional>

#include <qcoro/qcorotask.h>

class AppTween;
class AppLoop;

class VideoOverlayButton : public KitPressable {
    Q_OBJECT
public:
    using TapAction = std::function<QCoro::Task<void>()>;
    // No tap action: the button is disabled (basic cursor, taps ignored).
    explicit VideoOverlayButton(const QString& label, TapAction onTap = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setOnTap(TapAction onTap);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // Hovered or an action running.
    bool isExpanded() const { return isHovered() || m_running > 0; }
    int runningCount() const { return m_running; }
    // The width of the pill now (moves over 200 ms).
    double shownWidth() const { return m_width; }
    double expandedWidth() const;
    bool isActive() const override { return bool(m_onTap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void refreshLook() override;
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override;

private:
    void runDetachedTap(bool counted);
    QCoro::Task<void> runTap(bool counted);
    void animateTo(double width);
    void applyWidth(double width);

    QString m_label;
    TapAction m_onTap;
    bool m_busy = false;
    int m_running = 0;
    double m_width = 0;
    double m_from = 0;
    double m_to = 0;
    bool m_expandedShown = false;
    AppTween* m_tween = nullptr;
    AppLoop* m_spin = nullptr;
};

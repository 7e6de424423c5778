#pragma once
// Which fraction of a widget is on screen: the part of its rectangle that
// lies inside every ancestor up to the window (scroll viewports, paged
// views and the window itself clip it), 0 while it or an ancestor is hidden.
// Reports each change (recomputed once per event-loop turn after a move,
// resize, show or hide of the widget or an ancestor).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class VisibilityDetector : public QObject {
    Q_OBJECT
public:
    VisibilityDetector(QWidget* target, std::function<void(double fraction)> onChange);

    // The fraction now (computed afresh).
    static double visibleFraction(const QWidget* widget);
    double lastFraction() const { return m_last; }
    // Recomputes now and reports a change.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void schedule();
    QPointer<QWidget> m_target;
    std::function<void(double)> m_onChange;
    QList<QPointer<QWidget>> m_watched;
    double m_last = -1;
    bool m_scheduled = false;
};

#pragma once
// Pull-to-refresh for a scrolling page on the desktop: wheel turns upwards
// while the page is at its top pull the indicator in; far enough, the
// refresh action runs and the indicator spins until the page says the
// refresh is over. A pull that stops short falls back after a moment
// without turns.
//
//   m_pull = new WheelPullRefresh(m_scroll, this, [this] { refresh(); });
//   m_pull->setRefreshing(true);   // … the sources answer …
//   m_pull->setRefreshing(false);
//
// Or, when the refresh is one task: the indicator spins until it ends.
//   WheelPullRefresh::whileRunning(m_scroll, this, [this] { return reload(); });

#include <QObject>
#include <QPointer>
#include <functional>

#include <qcoro/qcorotask.h>

class PullRefreshIndicator;
class QAbstractScrollArea;
class QTimer;
class QWidget;

class WheelPullRefresh : public QObject {
    Q_OBJECT
public:
    // Wheel turns (eighths of a degree) pulled past the top that refresh.
    static constexpr double kPullDistance = 360;

    // The indicator floats over `host` below its top bar inset.
    WheelPullRefresh(QAbstractScrollArea* scroll, QWidget* host, std::function<void()> onRefresh);

    // A pull runs `reload`, spinning until the task has ended; a pull while
    // it runs starts nothing.
    static WheelPullRefresh* whileRunning(QAbstractScrollArea* scroll, QWidget* host, std::function<QCoro::Task<void>()> reload);

    PullRefreshIndicator* indicator() const { return m_indicator; }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractScrollArea> m_scroll;
    QPointer<QWidget> m_viewport;
    QWidget* m_host;
    std::function<void()> m_onRefresh;
    PullRefreshIndicator* m_indicator;
    QTimer* m_decay;
    double m_pull = 0;
    bool m_refreshing = false;
};

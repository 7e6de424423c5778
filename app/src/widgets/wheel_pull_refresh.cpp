/*
 * Filters the viewport's wheel events and adds up the upward turns made at the top of the page.
 * Below the threshold the sum moves the indicator and restarts the decay timer; at the threshold
 * it is cleared and the refresh action runs. The action's owner reports start and end through
 * setRefreshing, which whileRunning does itself around its task.
 */
#include "widgets/wheel_pull_refresh.h"

#include "widgets/desktop_layout_pieces.h"
#include "widgets/pull_refresh_indicator.h"

#include <QPointer>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

WheelPullRefresh::WheelPullRefresh(QAbstractScrollArea* scroll, QWidget* host, std::function<void()> onRefresh)
    : QObject(host), m_scroll(scroll), m_host(host), m_onRefresh(std::move(onRefresh)) {
    m_indicator = new PullRefreshIndicator(host);
    m_decay = new QTimer(this);
    m_decay->setSingleShot(true);
    m_decay->setInterval(450);
    connect(m_decay, &QTimer::timeout, this, [this] {
        m_pull = 0;
        if (!m_refreshing) m_indicator->setPull(0);
    });
    m_viewport = scroll->viewport();
    m_viewport->installEventFilter(this);
}

WheelPullRefresh* WheelPullRefresh::whileRunning(QAbstractScrollArea* scroll, QWidget* host, std::function<QCoro::Task<void>()> reload) {
    // Built with an empty action, since the real one needs a guard on the object it belongs to.
    auto* pull = new WheelPullRefresh(scroll, host, {});
    QPointer<WheelPullRefresh> guard(pull);
    pull->m_onRefresh = [guard, reload = std::move(reload)] {
        // Guard and task function are passed as parameters because those are copied into the
        // coroutine's frame; captures would die with the temporary lambda at the first suspension.
        [](QPointer<WheelPullRefresh> g, std::function<QCoro::Task<void>()> run) -> QCoro::Task<void> {
            if (!g || g->isRefreshing()) co_return;
            g->setRefreshing(true);
            co_await run();
            // The object may have been destroyed during the wait, so the guard is tested again.
            if (g) g->setRefreshing(false);
        }(guard, reload);
    };
    return pull;
}

void WheelPullRefresh::setRefreshing(bool refreshing) {
    m_refreshing = refreshing;
    if (refreshing) {
        m_decay->stop();
        m_pull = 0;
        m_indicator->setTopInset(TopBarInset::of(m_host));
    }
    m_indicator->setRefreshing(refreshing);
}

bool WheelPullRefresh::eventFilter(QObject* watched, QEvent* event) {
    // The type first, and the viewport as it was: the filter also sees the
    // viewport's last events while the scroll area is being destroyed, when
    // it can no longer be asked for anything.
    if (event->type() == QEvent::Wheel && watched == m_viewport && m_scroll) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        const bool atTop = bar->value() == bar->minimum();
        if (atTop && wheel->angleDelta().y() > 0) {
            m_pull += wheel->angleDelta().y();
            // With turns of 120 the first two show 120 / 360 and 240 / 360 of the pull, and the
            // third reaches 360 and refreshes.
            if (m_pull >= kPullDistance && !m_refreshing) {
                m_pull = 0;
                if (m_onRefresh) m_onRefresh();
            } else if (!m_refreshing) {
                m_indicator->setTopInset(TopBarInset::of(m_host));
                m_indicator->setPull(m_pull / kPullDistance);
                m_decay->start();
            }
        } else {
            m_pull = 0;
            if (!m_refreshing) m_indicator->setPull(0);
        }
    }
    return QObject::eventFilter(watched, event);
}

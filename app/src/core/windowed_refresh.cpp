/*
 * Answers each change event with a reload at once or with a single trailing timer; both end in
 * fire(), which starts the next window.
 */
#include "core/windowed_refresh.h"

#include "core/clock.h"

#include <algorithm>

namespace core {

WindowedRefresh::WindowedRefresh(qint64 windowMs, std::function<void()> reload, QObject* parent)
    : QObject(parent), m_windowMs(windowMs), m_reload(std::move(reload)) {
    m_last = Clock::instance().monotonicMs();
    m_trailing = Clock::instance().createTimer(this);
    m_trailing->setSingleShot(true);
    connect(m_trailing, &ClockTimer::timeout, this, [this] { fire(); });
}

void WindowedRefresh::fire() {
    // Stamped before the reload, so an event raised during it already falls in the new window.
    m_last = Clock::instance().monotonicMs();
    if (m_reload) m_reload();
}

void WindowedRefresh::event() {
    const qint64 now = Clock::instance().monotonicMs();
    // With a 30000 ms window, 29999 ms gives 29 > 29 and waits; 30000 gives 30 and reloads.
    if ((now - m_last) / 1000 > (m_windowMs / 1000) - 1) {
        m_trailing->stop();
        fire();
        return;
    }
    if (!m_trailing->isActive()) m_trailing->start(std::max<qint64>(1, m_last + m_windowMs - now));
}

bool WindowedRefresh::trailingPending() const { return m_trailing->isActive(); }

}  // namespace core

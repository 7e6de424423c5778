#include "services/system_wake_watcher.h"

#include "core/clock.h"

SystemWakeWatcher& SystemWakeWatcher::instance() {
    // Its own system clock: a test that installs a virtual process clock and
    // later destroys it never leaves this long-lived timer on a dead clock.
    static core::SystemClock* clock = new core::SystemClock();
    static SystemWakeWatcher* watcher = new SystemWakeWatcher(*clock);
    return *watcher;
}

SystemWakeWatcher::SystemWakeWatcher(core::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

SystemWakeWatcher::~SystemWakeWatcher() = default;

void SystemWakeWatcher::start() {
    if (m_timer) return;
    m_lastTickMs = m_clock.nowMs();
    m_timer = m_clock.createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, &SystemWakeWatcher::checkNow);
    m_timer->start(kTickMs);
}

void SystemWakeWatcher::checkNow() {
    const qint64 now = m_clock.nowMs();
    const qint64 gap = m_lastTickMs ? now - *m_lastTickMs : 0;
    m_lastTickMs = now;
    if (gap > kWakeThresholdMs) Q_EMIT wakes(gap);
}

/*
 * A timer keeps its own state and asks its clock to wake it: start() calls the clock's arm(), and
 * when the time has come the clock calls fire(), which arms a repeating timer again and then emits
 * timeout(). The system clock does the waiting with a QTimer kept for each timer, the virtual one
 * with a list that advance() works through. The current date and time are read from whichever
 * clock is installed at that moment.
 */
#include "core/clock.h"

#include "core/result_slot.h"
#include "core/wall_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include <qcoro/qcorosignal.h>

namespace core {

namespace {
// Not owned. Null stands for the system clock, so clearing it is enough to go back to real time.
Clock* g_installed = nullptr;
SystemClock* systemClock() {
    static SystemClock* clock = new SystemClock();  // lives for the process
    return clock;
}
}  // namespace

// --- the program's date and time --------------------------------------------

QDateTime currentDateTime() { return Clock::instance().now(); }
QDateTime currentDateTimeUtc() { return Clock::instance().now().toUTC(); }
QDate currentDate() { return Clock::instance().now().date(); }

// --- ClockTimer -------------------------------------------------------------

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), m_clock(&clock) {}

ClockTimer::~ClockTimer() {
    if (m_active && m_clock) m_clock->disarm(this);
}

void ClockTimer::start(qint64 intervalMs) {
    if (!m_clock) {  // its clock is gone (a test's clock after the test)
        m_active = false;
        return;
    }
    if (m_active) m_clock->disarm(this);
    m_interval = std::max<qint64>(0, intervalMs);
    m_active = true;
    ++m_generation;
    m_clock->arm(this);
}

void ClockTimer::stop() {
    if (!m_active) return;
    m_active = false;
    ++m_generation;
    if (m_clock) m_clock->disarm(this);
}

void ClockTimer::fire() {
    if (!m_active) return;
    if (m_singleShot) {
        m_active = false;
        m_clock->disarm(this);
    } else {
        // Armed before timeout() goes out, so a slot that calls stop() or start() acts on the
        // period already scheduled and has the last word.
        m_clock->arm(this);  // next period
    }
    Q_EMIT timeout();
}

// --- Clock ------------------------------------------------------------------

Clock::~Clock() = default;

ClockTimer* Clock::createTimer(QObject* parent) { return new ClockTimer(*this, parent); }

void Clock::singleShot(qint64 ms, QObject* context, std::function<void()> fn) {
    auto* timer = createTimer(context);
    timer->setSingleShot(true);
    // The timer is a child of context, so the end of context takes fn with it. It is freed with
    // deleteLater() because this runs inside its own signal.
    connect(timer, &ClockTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

QCoro::Task<> Clock::sleep(qint64 ms) {
    auto* timer = createTimer(nullptr);
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer, &ClockTimer::timeout);
    timer->deleteLater();
}

QCoro::Task<bool> Clock::sleepFor(qint64 ms, QObject* owner) {
    const auto state = std::make_shared<ResultSlot::State>();
    // Held by the coroutine's frame and the context of every connection below, so they all end
    // with the wait.
    const std::unique_ptr<ClockTimer> timer(createTimer(nullptr));
    timer->setSingleShot(true);
    connect(timer.get(), &ClockTimer::timeout, timer.get(), [state] { state->complete(true); });
    connect(this, &QObject::destroyed, timer.get(), [state] { state->complete(false); });
    if (owner) connect(owner, &QObject::destroyed, timer.get(), [state] { state->complete(false); });
    timer->start(ms);
    // Nothing of this clock is touched after the wait: it may be gone.
    const std::optional<QVariant> outcome = co_await ResultSlot::waitOn(state);
    co_return outcome && outcome->toBool();
}

Clock& Clock::instance() { return g_installed ? *g_installed : *systemClock(); }

void Clock::setInstance(Clock* clock) { g_installed = clock; }

// --- SystemClock ------------------------------------------------------------

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicMs() const {
    // Counts from the first call, so only the difference between two readings means anything.
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

void SystemClock::arm(ClockTimer* timer) {
    auto* qt = qobject_cast<QTimer*>(timer->m_backend);
    if (!qt) {
        qt = new QTimer(timer);
        // Single shot even for a repeating timer, since fire() arms it again for each period.
        qt->setSingleShot(true);
        qt->setTimerType(Qt::PreciseTimer);
        timer->m_backend = qt;
        connect(qt, &QTimer::timeout, timer, [timer] { timer->fire(); });
    }
    qt->start(int(std::min<qint64>(timer->m_interval, std::numeric_limits<int>::max())));
}

void SystemClock::disarm(ClockTimer* timer) {
    if (auto* qt = qobject_cast<QTimer*>(timer->m_backend)) qt->stop();
}

// --- VirtualClock -----------------------------------------------------------

VirtualClock::VirtualClock(qint64 startMs) : m_now(startMs) {}

VirtualClock::~VirtualClock() {
    if (g_installed == this) g_installed = nullptr;
}

void VirtualClock::arm(ClockTimer* timer) {
    disarm(timer);
    m_pending.push_back({m_monotonic + timer->m_interval, ++m_seq, timer, timer->m_generation});
}

void VirtualClock::disarm(ClockTimer* timer) {
    std::erase_if(m_pending, [timer](const Pending& p) { return p.timer == timer || p.timer.isNull(); });
}

qint64 VirtualClock::nextDueIn() const {
    qint64 best = -1;
    for (const auto& p : m_pending)
        if (p.timer && (best < 0 || p.due < best)) best = p.due;
    return best < 0 ? -1 : best - m_monotonic;
}

// With a repeating 100 ms timer started at 0, advance(250) fires it at 100 and 200, then moves on
// to 250 and leaves the next one due at 300.
void VirtualClock::advance(qint64 ms) {
    const qint64 target = m_monotonic + std::max<qint64>(0, ms);
    // Lets events already queued start their timers from the present time, before any of it
    // passes.
    QCoreApplication::processEvents();
    for (;;) {
        // Timers due at the same moment fire in the order they were armed.
        auto it = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == m_pending.end() || it->due > target) break;
        const qint64 step = it->due - m_monotonic;
        m_monotonic = it->due;
        // Added, not set, so a jumpWallClock() made by a slot on the way is kept.
        m_now += step;
        QPointer<ClockTimer> timer = it->timer;
        const quint64 gen = it->generation;
        // Copied out and erased before firing, because fire() may arm timers and so move the
        // list's elements.
        m_pending.erase(it);
        if (timer && timer->m_generation == gen) {
            Q_EMIT fired(timer.data());
            if (timer) timer->fire();
        }
        QCoreApplication::processEvents();
    }
    m_now += target - m_monotonic;
    m_monotonic = target;
    QCoreApplication::processEvents();
}

}  // namespace core

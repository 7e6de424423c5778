#pragma once
// Injectable time source. Everything in the program that waits ("after 500 ms",
// "every 10 s", "75 s of silence") goes through a Clock so that tests can run
// virtual time instead of sleeping.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {

class Clock;

// A timer owned by a Clock: the same shape as QTimer (start, stop, timeout).
class ClockTimer : public QObject {
    Q_OBJECT
public:
    ~ClockTimer() override;

    void start(qint64 intervalMs);
    void start() { start(m_interval); }
    void stop();
    bool isActive() const { return m_active; }
    void setSingleShot(bool s) { m_singleShot = s; }
    bool isSingleShot() const { return m_singleShot; }
    void setInterval(qint64 ms) { m_interval = ms; }
    qint64 interval() const { return m_interval; }

Q_SIGNALS:
    void timeout();

protected:
    explicit ClockTimer(Clock& clock, QObject* parent);
    friend class Clock;
    friend class SystemClock;
    friend class VirtualClock;

    void fire();  // called by the clock when due

    QPointer<Clock> m_clock;  // none once the clock is gone (a timer then never fires)
    qint64 m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    quint64 m_generation = 0;  // bumps on every start/stop, so stale wake-ups are ignored
    QObject* m_backend = nullptr;  // SystemClock: the QTimer doing the work
};

class Clock : public QObject {
    Q_OBJECT
public:
    ~Clock() override;

    // Wall clock, milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    // The calendar day on this machine (local time, not UTC).
    QDate localToday() const { return now().toLocalTime().date(); }
    // Monotonic milliseconds (never jumps back).
    virtual qint64 monotonicMs() const = 0;

    // A new timer; its parent owns it.
    ClockTimer* createTimer(QObject* parent);
    // Runs fn once after ms unless context is gone first.
    void singleShot(qint64 ms, QObject* context, std::function<void()> fn);
    // Suspends the calling task for ms.
    QCoro::Task<> sleep(qint64 ms);
    // Suspends the calling task for ms, or until owner (when given) or this
    // clock goes first: true when the time passed. A wait that must end with
    // its owner (a widget's poll) or outlive a test's clock uses this one, so
    // that no task stays suspended on a timer that can no longer fire. The
    // task resumes from the event loop, never inside the destructor.
    QCoro::Task<bool> sleepFor(qint64 ms, QObject* owner = nullptr);

    // The clock of the process (a SystemClock unless a test installs another).
    static Clock& instance();
    // Installs a clock for the process; nullptr restores the system clock. The caller keeps ownership.
    static void setInstance(Clock* clock);

protected:
    friend class ClockTimer;
    virtual void arm(ClockTimer* timer) = 0;    // schedule timer->fire() after its interval
    virtual void disarm(ClockTimer* timer) = 0;  // forget it
};

class SystemClock final : public Clock {
    Q_OBJECT
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;

protected:
    void arm(ClockTimer* timer) override;
    void disarm(ClockTimer* timer) override;
};

// Test clock: time moves only when advance() is called; due timers fire in order.
class VirtualClock final : public Clock {
    Q_OBJECT
public:
    explicit VirtualClock(qint64 startMs = 1767225600000 /* 2026-01-01T00:00:00Z */);
    ~VirtualClock() override;

    qint64 nowMs() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonic; }

    // Moves time forward by ms, firing every timer that falls due on the way
    // (and processing posted events after each one).
    void advance(qint64 ms);
    // Moves the wall clock only (as a computer that slept or had its time set).
    void jumpWallClock(qint64 ms) { m_now += ms; }
    int pendingTimers() const { return int(m_pending.size()); }
    // Time until the earliest pending timer, or -1.
    qint64 nextDueIn() const;

Q_SIGNALS:
    // A timer falls due (just before it fires): what a stretch of time woke up.
    void fired(core::ClockTimer* timer);

protected:
    void arm(ClockTimer* timer) override;
    void disarm(ClockTimer* timer) override;

private:
    struct Pending {
        qint64 due;
        quint64 seq;
        QPointer<ClockTimer> timer;
        quint64 generation;
    };
    qint64 m_now;
    qint64 m_monotonic = 0;
    quint64 m_seq = 0;
    std::vector<Pending> m_pending;
};

}  // namespace core

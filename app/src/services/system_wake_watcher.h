#pragma once
// Notices that the computer woke from sleep: a 15 s tick compares the wall
// clock with the previous tick, and a gap longer than 90 s means the timer did
// not run meanwhile (a sleeping computer, or a clock set forward).

#include <QObject>
#include <optional>

namespace core {
class Clock;
class ClockTimer;
}  // namespace core

class SystemWakeWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 15000;
    static constexpr qint64 kWakeThresholdMs = 90000;

    // The process-wide watcher, on the program's system clock.
    static SystemWakeWatcher& instance();
    // A watcher on its own clock (tests use a virtual one).
    explicit SystemWakeWatcher(core::Clock& clock, QObject* parent = nullptr);
    ~SystemWakeWatcher() override;

    // Starts the periodic check once; later calls do nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    // One check: publishes the gap on `wakes` when it is longer than the threshold.
    void checkNow();

Q_SIGNALS:
    // The measured gap between two ticks, in milliseconds.
    void wakes(qint64 gapMs);

private:
    core::Clock& m_clock;
    core::ClockTimer* m_timer = nullptr;
    std::optional<qint64> m_lastTickMs;
};

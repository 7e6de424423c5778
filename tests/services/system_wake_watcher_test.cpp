/*
 * Runs a SystemWakeWatcher on a virtual clock and checks which gaps between two ticks it reports
 * as wakes. Gaps collects the reported gaps in order; the tests jump the wall clock, then advance
 * the clock so that the next tick sees the jump. No test waits for real time.
 */
#include "services/system_wake_watcher.h"

#include "core/clock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Gaps {
    explicit Gaps(SystemWakeWatcher& w) {
        // The context member is the receiver, so the connection ends when this object is
        // destroyed.
        QObject::connect(&w, &SystemWakeWatcher::wakes, &context, [this](qint64 gap) { seen.push_back(gap); });
    }
    QObject context;
    std::vector<qint64> seen;
};

TEST(SystemWakeWatcherTest, GapsAboveNinetySecondsAreWakes) {
    struct Case {
        const char* what;
        // The tick that follows adds its own kTickMs: a jump of 91000 - kTickMs is reported as
        // 91000.
        qint64 wallJumpMs;  // added to the wall clock before the next tick
        std::vector<qint64> expected;
    };
    const Case cases[] = {
        {"exactly 90 s is no wake", 90000 - SystemWakeWatcher::kTickMs, {}},
        {"91 s is a wake", 91000 - SystemWakeWatcher::kTickMs, {91000}},
        {"ten minutes asleep", 600000 - SystemWakeWatcher::kTickMs, {600000}},
        {"clock set back an hour", -3600000, {}},
        {"clock set forward two minutes", 120000, {120000 + SystemWakeWatcher::kTickMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::VirtualClock clock;
        SystemWakeWatcher watcher(clock);
        Gaps gaps(watcher);
        watcher.start();
        clock.advance(SystemWakeWatcher::kTickMs * 3);  // ordinary ticks
        EXPECT_TRUE(gaps.seen.empty());
        clock.jumpWallClock(c.wallJumpMs);
        clock.advance(SystemWakeWatcher::kTickMs);
        EXPECT_EQ(gaps.seen, c.expected);
        clock.advance(SystemWakeWatcher::kTickMs * 4);  // back to ordinary ticks: nothing more
        EXPECT_EQ(gaps.seen, c.expected);
    }
}

TEST(SystemWakeWatcherTest, StartsOnceAndChecksOnlyAfterStart) {
    core::VirtualClock clock;
    SystemWakeWatcher watcher(clock);
    Gaps gaps(watcher);
    watcher.checkNow();  // no previous tick: gap zero
    clock.jumpWallClock(200000);
    // The previous tick is first taken here, so the 200000 ms jump before it is not part of the
    // gap expected below.
    watcher.start();
    watcher.start();  // the second call keeps the first timer and previous tick
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.jumpWallClock(100000);
    clock.advance(SystemWakeWatcher::kTickMs);
    EXPECT_EQ(gaps.seen, std::vector<qint64>{100000 + SystemWakeWatcher::kTickMs});
}

}  // namespace

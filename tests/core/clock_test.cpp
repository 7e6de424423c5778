#include "core/clock.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

using core::VirtualClock;

TEST(VirtualClock, FiresDueTimersInOrderAndOnlyWhenDue) {
    VirtualClock clock;
    QObject ctx;
    QStringList fired;
    clock.singleShot(300, &ctx, [&] { fired << QStringLiteral("b300"); });
    clock.singleShot(100, &ctx, [&] { fired << QStringLiteral("a100"); });
    clock.singleShot(300, &ctx, [&] { fired << QStringLiteral("c300"); });
    const qint64 start = clock.nowMs();

    clock.advance(99);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(1);
    EXPECT_EQ(fired, QStringList{QStringLiteral("a100")});
    clock.advance(500);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("a100"), QStringLiteral("b300"), QStringLiteral("c300")}));
    EXPECT_EQ(clock.nowMs() - start, 600);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(VirtualClock, PeriodicTimerStopsAndRestarts) {
    VirtualClock clock;
    QObject ctx;
    auto* t = clock.createTimer(&ctx);
    int ticks = 0;
    QObject::connect(t, &core::ClockTimer::timeout, &ctx, [&] { ++ticks; });
    t->start(10'000);
    clock.advance(35'000);
    EXPECT_EQ(ticks, 3);
    t->stop();
    clock.advance(100'000);
    EXPECT_EQ(ticks, 3);
    // Restarting counts the interval from now, not from the old schedule.
    t->start(10'000);
    clock.advance(9'999);
    EXPECT_EQ(ticks, 3);
    clock.advance(1);
    EXPECT_EQ(ticks, 4);
}

TEST(VirtualClock, DestroyedContextCancelsItsTimers) {
    VirtualClock clock;
    bool fired = false;
    {
        QObject ctx;
        clock.singleShot(50, &ctx, [&] { fired = true; });
    }
    clock.advance(1000);
    EXPECT_FALSE(fired);
}

TEST(VirtualClock, SleepResumesTheTaskAfterTheVirtualDelay) {
    VirtualClock clock;
    bool resumed = false;
    auto task = [](VirtualClock& c, bool& flag) -> QCoro::Task<void> {
        co_await c.sleep(500);
        flag = true;
    };
    auto t = task(clock, resumed);
    clock.advance(499);
    EXPECT_FALSE(resumed);
    clock.advance(1);
    EXPECT_TRUE(resumed);
}

TEST(VirtualClock, TimerStartedFromACallbackFiresWithinTheSameAdvance) {
    VirtualClock clock;
    QObject ctx;
    QList<qint64> at;
    const qint64 t0 = clock.monotonicMs();
    clock.singleShot(100, &ctx, [&] {
        at << clock.monotonicMs() - t0;
        clock.singleShot(100, &ctx, [&] { at << clock.monotonicMs() - t0; });
    });
    clock.advance(250);
    EXPECT_EQ(at, (QList<qint64>{100, 200}));
}

TEST(Clock, InstanceIsReplaceableForTests) {
    VirtualClock clock(1'000);
    core::Clock::setInstance(&clock);
    EXPECT_EQ(core::Clock::instance().nowMs(), 1'000);
    core::Clock::setInstance(nullptr);
    EXPECT_GT(core::Clock::instance().nowMs(), 1'600'000'000'000);
}

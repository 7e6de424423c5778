/*
 * Drives core::VirtualClock by hand: a test sets up timers or sleeps, moves time with advance(),
 * and checks what ran, so no real waiting is involved. Timers fire inside advance(), in order of
 * due time, and each callback sees the time it was due. Contexts and owners tie a wait to an
 * object's life. The last test swaps the clock behind core::Clock::instance() and puts the real
 * one back.
 */
#include "core/clock.h"

#include "support/test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using core::VirtualClock;

// The timers are added out of order on purpose. Due times decide first, and the two due at 300
// fire in the order they were added. The jump from 100 to 600 still ends at 600, not at the last
// timer.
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
    // Ticks fall at 10, 20 and 30 seconds. The 5 seconds left over must be forgotten by the stop
    // below.
    EXPECT_EQ(ticks, 3);
    t->stop();
    clock.advance(100'000);
    EXPECT_EQ(ticks, 3);
    // Restarting counts the interval from now, not from the old schedule.
    t->start(10'000);
    // The restart happens at 135 seconds, so the next tick is due at 145. On the old schedule one
    // would come at 140, inside this step.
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
    // The clock and flag are parameters, not captures: captures live in the lambda object, which a
    // suspended coroutine does not keep alive.
    auto task = [](VirtualClock& c, bool& flag) -> QCoro::Task<void> {
        co_await c.sleep(500);
        flag = true;
    };
    // The task runs up to its co_await at once, so the sleep is already registered when time
    // moves.
    auto t = task(clock, resumed);
    clock.advance(499);
    EXPECT_FALSE(resumed);
    clock.advance(1);
    EXPECT_TRUE(resumed);
}

TEST(VirtualClock, SleepForEndsWhenTheTimePassesOrItsOwnerOrItsClockGoes) {
    // The result is true only if the full 500 ms passed, and false if the owner or the clock went
    // first.
    enum class End { time, owner, clock };
    const struct {
        const char* name;
        End end;
        bool slept;
    } cases[] = {{"the time passes", End::time, true}, {"the owner goes", End::owner, false}, {"the clock goes", End::clock, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_unique<VirtualClock>();
        auto owner = std::make_unique<QObject>();
        testsupport::Pending<bool> out;
        testsupport::start(clock->sleepFor(500, owner.get()), out);
        clock->advance(499);
        EXPECT_FALSE(out.done);
        if (c.end == End::time) clock->advance(1);
        if (c.end == End::owner) owner.reset();
        if (c.end == End::clock) clock.reset();
        // Resumed from the event loop, never inside the destructor that ended the wait.
        if (c.end != End::time) { EXPECT_FALSE(out.done); }
        // Delivers the result when the owner or the clock was destroyed, since that wake-up is
        // queued.
        QCoreApplication::processEvents();
        ASSERT_TRUE(out.done);
        EXPECT_EQ(out.value, c.slept);
        // In the last case the clock itself is gone and has no timers to count.
        if (clock) {
            clock->advance(1000);
            EXPECT_EQ(clock->pendingTimers(), 0) << "the sleep's timer is gone with it";
        }
    }
}

TEST(VirtualClock, TimerStartedFromACallbackFiresWithinTheSameAdvance) {
    VirtualClock clock;
    QObject ctx;
    QList<qint64> at;
    const qint64 t0 = clock.monotonicMs();
    clock.singleShot(100, &ctx, [&] {
        at << clock.monotonicMs() - t0;
        // Scheduled at virtual time 100, so due at 200, still within the advance to 250.
        clock.singleShot(100, &ctx, [&] { at << clock.monotonicMs() - t0; });
    });
    clock.advance(250);
    EXPECT_EQ(at, (QList<qint64>{100, 200}));
}

TEST(Clock, InstanceIsReplaceableForTests) {
    VirtualClock clock(1'000);
    core::Clock::setInstance(&clock);
    EXPECT_EQ(core::Clock::instance().nowMs(), 1'000);
    // Must come before `clock` leaves its scope, because the instance points at this local object.
    core::Clock::setInstance(nullptr);
    EXPECT_GT(core::Clock::instance().nowMs(), 1'600'000'000'000);
}

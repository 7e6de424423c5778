// The home's ambient motion (widgets/home_motion): woken by the pointer, it
// plays for its period and naps; a page held still keeps no timer for it.

#include "widgets/home_motion.h"

#include "core/clock.h"
#include "widgets/app_anim.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace home_motion_test {

class HomeAmbientTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        m_animated = AppAnim::enabled();
        AppAnim::setEnabled(true);
    }
    void TearDown() override {
        AppAnim::setEnabled(m_animated);
        core::Clock::setInstance(nullptr);
    }

    core::VirtualClock clock;

private:
    bool m_animated = false;
};

TEST_F(HomeAmbientTest, AHeldPageKeepsNoTimerAndItsPeriodStartsWholeOnceItMayMove) {
    QWidget host;
    HomeMotion motion(&host);
    const int before = clock.pendingTimers();
    {
        HomeAmbient ambient(&host, &motion, 8000);
        // Woken while held (under a tour): nothing plays and nothing waits on the clock.
        ambient.wake();
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before) << "a held page keeps a timer";
        clock.advance(20000);
        // Let go: it plays its whole period, then naps.
        ambient.setAllowed(true);
        EXPECT_TRUE(ambient.isRunning());
        clock.advance(7900);
        EXPECT_TRUE(ambient.isRunning());
        // Held again in the middle of the period: no timer; let go, a whole period again.
        ambient.setAllowed(false);
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before);
        ambient.setAllowed(true);
        clock.advance(7900);
        EXPECT_TRUE(ambient.isRunning());
        clock.advance(200);
        EXPECT_FALSE(ambient.isRunning());
        EXPECT_EQ(clock.pendingTimers(), before) << "the ambient still waits on the clock after its nap";
    }
}

}  // namespace home_motion_test

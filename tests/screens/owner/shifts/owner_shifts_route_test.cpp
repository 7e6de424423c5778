// Where the shift planner is reached in the real program: the "Turni" of the
// owner's and the desk's sidebars and the route with a member.

#include "screens/owner/shifts/owner_shifts_screen.h"

#include "screens/console_fixture.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/shell/sidebar_kit.h"

namespace {

class ShiftPlannerRouteTest : public testsupport::ConsoleTest {
protected:
    SidebarNavItem* sidebarEntry(const QString& label) {
        for (SidebarNavItem* item : allShown<SidebarNavItem>())
            if (item->label() == label) return item;
        return nullptr;
    }
};

TEST_F(ShiftPlannerRouteTest, TheSidebarsTurniAndTheRouteWithAMemberOpenThePlanner) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    SidebarNavItem* turni = sidebarEntry(QStringLiteral("Turni"));
    ASSERT_NE(turni, nullptr);
    turni->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<OwnerShiftsScreen>() != nullptr; }));
    EXPECT_EQ(router()->location(), QStringLiteral("/owner/shifts"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<OwnerShiftsScreen>()->shown() == OwnerShiftsScreen::Shown::page; }));
    EXPECT_FALSE(shown<OwnerShiftsScreen>()->canManage());
}

TEST_F(ShiftPlannerRouteTest, TheOwnersRouteNamesAMemberToFilterTo) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->push(QStringLiteral("/owner/shifts?member=g1-team-2"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        OwnerShiftsScreen* s = shown<OwnerShiftsScreen>();
        return s && s->shown() == OwnerShiftsScreen::Shown::page;
    }));
    OwnerShiftsScreen* s = shown<OwnerShiftsScreen>();
    EXPECT_TRUE(s->canManage());
    EXPECT_EQ(s->memberFilter(), std::optional<QString>("g1-team-2"));
    for (const CalendarPlacedEvent& e : s->weekGrid()->config().events) EXPECT_EQ(e.data.value("user_id"), QJsonValue("g1-team-2"));
}

}  // namespace

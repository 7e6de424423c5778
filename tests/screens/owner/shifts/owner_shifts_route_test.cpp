// Where the shift planner is reached in the real program: the "Turni" of the
// owner's and the desk's sidebars and the route with a member.

#include "screens/owner/shifts/owner_shifts_screen.h"

#include "screens/console_fixture.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"
#include "widgets/shell/sidebar_kit.h"

#include <QEvent>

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

// The week's first paint meets a pill image for every shift of the demo's
// week: each paint of the grid draws a share of them, the rest wait for the
// next turn, and in the end every pill is drawn.
TEST_F(ShiftPlannerRouteTest, TheWeeksNewPillsAreDrawnAShareAPaint) {
    // The pill images are kept for the whole process: those an earlier test
    // of the demo's week drew go, so this week's pills are new again.
    calendar_paint::releaseShapesNotDrawnSince(calendar_paint::markShapesDrawnFromNow());
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The images each paint of the grid drew: from its paint event to the
    // next paint event of any widget (or the end).
    struct PaintWatch : QObject {
        QList<int> byGridPaint;
        int gridPaints = 0;
        int gridPaintFrom = -1;
        void close() {
            if (gridPaintFrom >= 0) byGridPaint.append(calendar_paint::shapesDrawn() - gridPaintFrom);
            gridPaintFrom = -1;
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint) return false;
            close();
            if (watched->objectName() == QLatin1String("shiftsWeekGrid")) {
                ++gridPaints;
                gridPaintFrom = calendar_paint::shapesDrawn();
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    SidebarNavItem* turni = sidebarEntry(QStringLiteral("Turni"));
    ASSERT_NE(turni, nullptr);
    turni->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        OwnerShiftsScreen* s = shown<OwnerShiftsScreen>();
        return s && s->shown() == OwnerShiftsScreen::Shown::page && s->weekGrid();
    }));
    // The paints come by themselves: the clock stands still while they are waited for.
    WeekCalendarGrid* grid = shown<OwnerShiftsScreen>()->weekGrid();
    ASSERT_TRUE(testsupport::waitUntil([&] { return watch.gridPaints > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Every pill in view is drawn by then: the whole grid painted again draws no new image.
    watch.close();
    const int before = calendar_paint::shapesDrawn();
    grid->repaint();
    EXPECT_EQ(calendar_paint::shapesDrawn(), before) << "pills were left undrawn";
    qApp->removeEventFilter(&watch);
    int drawn = 0;
    for (int n : watch.byGridPaint) drawn += n;
    ASSERT_GT(drawn, WeekCalendarGrid::kNewShapesPerPaint) << "the demo's week has more pills than one paint's share";
    for (int n : watch.byGridPaint)
        EXPECT_LE(n, WeekCalendarGrid::kNewShapesPerPaint) << "images drawn by each paint of the grid: " << testing::PrintToString(watch.byGridPaint);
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

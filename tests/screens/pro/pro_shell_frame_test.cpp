// The side panel in each role's console of the real program: on a compact
// window (no sidebar, the bottom bar) the panel and its dim start at the
// window's left edge; on a wide one at the sidebar's right edge; and an
// open panel follows a resize across the width where the sidebar comes and goes.

#include "screens/console_fixture.h"

#include "config/desktop_layout.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"

#include <QCoreApplication>
#include <ostream>
#include <string>
#include <variant>

namespace pro_shell_frame_test {

using testsupport::ConsoleTest;

class ShellSidePanelTest : public ConsoleTest {
protected:
    // The left edge, in the window, of the panel and of its dim (-1 when no panel is open).
    int panelLeft() {
        SidePanelHostView* view = openSidePanelHost();
        return view ? view->panel()->mapTo(app.get(), QPoint(0, 0)).x() : -1;
    }
    int dimLeft() {
        SidePanelHostView* view = openSidePanelHost();
        return view ? view->scrim()->mapTo(app.get(), QPoint(0, 0)).x() : -1;
    }
    int dimRight() {
        SidePanelHostView* view = openSidePanelHost();
        return view ? view->scrim()->mapTo(app.get(), QPoint(view->scrim()->width(), 0)).x() : -1;
    }
    bool placedFrom(int left) {
        return until([&] {
            QCoreApplication::processEvents();
            return panelLeft() == left && dimLeft() == left && dimRight() == app->width();
        });
    }
};

struct RolePanel {
    const char* user;
    const char* home;
    SidePanel kind;
};
void PrintTo(const RolePanel& role, std::ostream* os) { *os << role.user; }

class ShellSidePanelRoleTest : public ShellSidePanelTest, public ::testing::WithParamInterface<RolePanel> {};

TEST_P(ShellSidePanelRoleTest, ThePanelAndItsDimLieFromTheWindowsLeftWithoutASidebarAndBesideItWithOne) {
    const RolePanel& tc = GetParam();
    startApp(QSize(1000, 700));
    ASSERT_TRUE(signInTo(QString::fromLatin1(tc.user), QString::fromLatin1(tc.home)));
    testsupport::Pending<std::monostate> closed;
    testsupport::start(showSidePanelHost(app.get(), session->container(), tc.kind), closed);
    ASSERT_TRUE(until([] { return openSidePanelHost() != nullptr; }));
    EXPECT_EQ(openSidePanelHost()->current(), tc.kind);
    EXPECT_TRUE(placedFrom(0)) << "compact: panel " << panelLeft() << ", dim " << dimLeft() << " to " << dimRight();

    // Open while the window widens past the breakpoint: the sidebar shows and the panel moves beside it
    // (the pros' sidebar, and the client's at its first width).
    app->resize(1440, 900);
    EXPECT_TRUE(placedFrom(int(kProSidebarWidth))) << "wide: panel " << panelLeft() << ", dim " << dimLeft() << " to "
                                                   << dimRight();
    // And back.
    app->resize(1000, 700);
    EXPECT_TRUE(placedFrom(0)) << "compact again: panel " << panelLeft() << ", dim " << dimLeft();

    openSidePanelHost()->close();
    EXPECT_TRUE(until([&] { return closed.done; }));
}

INSTANTIATE_TEST_SUITE_P(Roles, ShellSidePanelRoleTest,
                         ::testing::Values(RolePanel{"demo.trainer", "/trainer", SidePanel::veyla},
                                           RolePanel{"demo.nutri", "/nutritionist", SidePanel::richieste},
                                           RolePanel{"demo.owner", "/owner", SidePanel::messaggi},
                                           RolePanel{"demo.staff", "/staff/members", SidePanel::notifiche},
                                           RolePanel{"demo.client", "/home", SidePanel::veyla}),
                         [](const ::testing::TestParamInfo<RolePanel>& info) {
                             return std::string(info.param.user).substr(5);
                         });

TEST_F(ShellSidePanelTest, OpenedOnAWideWindowThePanelLiesBesideTheSidebar) {
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    testsupport::Pending<std::monostate> closed;
    testsupport::start(showSidePanelHost(app.get(), session->container(), SidePanel::notifiche), closed);
    ASSERT_TRUE(until([] { return openSidePanelHost() != nullptr; }));
    EXPECT_TRUE(placedFrom(int(kProSidebarWidth))) << "panel " << panelLeft() << ", dim " << dimLeft();
    app->resize(1000, 700);
    EXPECT_TRUE(placedFrom(0)) << "panel " << panelLeft() << ", dim " << dimLeft();
}

}  // namespace pro_shell_frame_test

// The side panel in each role's console of the real program: on a compact
// window (no sidebar, the bottom bar) the panel and its dim start at the
// window's left edge; on a wide one at the sidebar's right edge; and an
// open panel follows a resize across the width where the sidebar comes and goes.
// A focus in the sidebar or the bottom bar as it goes with a resize moves to
// the other's entry of the page shown, without the keyboard's ring.

#include "screens/console_fixture.h"

#include "config/desktop_layout.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "screens/pro/pro_shell_frame.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/focus_ring.h"
#include "widgets/glass.h"

#include <QApplication>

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

// The focus on the sidebar's entry (put there by a click) as the window
// narrows past the breakpoint: the sidebar goes, and the focus lands on the
// bottom bar's tab of the page shown as a click would have put it, with no
// keyboard ring (Qt would pass it on as if Tab were pressed); and back on
// the sidebar's entry when the window widens again. What the pill's picture
// of the window does after the switch changes none of it.
TEST_F(ShellSidePanelTest, AFocusInTheSidebarOrTheBottomBarAsItGoesMovesToTheOthersEntryWithoutARing) {
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    auto* frame = app->findChild<ProShellFrame*>();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(until([&] { return !frame->navItems().isEmpty() && frame->navItems().first()->isVisible(); }));
    SidebarNavItem* entry = frame->navItems().first();
    entry->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(until([&] { return entry->hasFocus(); }));
    const int pictures = GlassPill::backdropsTaken();
    app->resize(1000, 700);
    ASSERT_TRUE(until([&] { return !frame->tabs().isEmpty() && frame->tabs().first()->isVisible(); }));
    ASSERT_TRUE(until([&] { return GlassPill::backdropsTaken() > pictures; })) << "the bar's pill took no picture";
    ASSERT_TRUE(until([&] {
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == frame->tabs().first();
    })) << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_FALSE(focus_ring::visible(frame->tabs().first())) << "a keyboard ring on a tab after a resize";
    for (QWidget* w : app->findChildren<QWidget*>())
        EXPECT_FALSE(focus_ring::visible(w)) << w->metaObject()->className() << " shows a keyboard ring";

    app->resize(1440, 900);
    ASSERT_TRUE(until([&] {
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == entry;
    })) << "back on the wide window, the focus is not on the sidebar's entry";
    EXPECT_FALSE(focus_ring::visible(entry));
}

}  // namespace pro_shell_frame_test

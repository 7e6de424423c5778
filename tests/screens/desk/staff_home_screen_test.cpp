// The front desk's shell in the real program: the tabs the rights allow (and
// the move off a tab they hide), the rights' loading and failure states,
// the two layouts around 1024 px, the unread badges, "Crea" by right, the
// live notices of check-ins and refusals on the program clock, the back
// requests, and the credentials-link poll of compact windows.

#include "screens/desk/staff_home_screen.h"

#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "providers/unread_counters.h"
#include "screens/console_fixture.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "screens/shell/shell_parts.h"
#include "screens/desk/staff_credentials_poll.h"
#include "screens/desk/staff_enrolment_wizard.h"
#include "services/fiscal_auto_print_service.h"
#include "services/local_printer_service.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_card_payments.h"
#include "support/fake_desk_events.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_hosted_db.h"
#include "support/session_harness.h"
#include "widgets/app_toast.h"
#include "support/fake_gym.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/glass.h"
#include "widgets/external_links.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/overlay_host.h"

#include <cstdlib>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QClipboard>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace staff_home_screen_test {

// The rights read is named once here because the tests both script its reply and count how often
// it was asked for.
const QString kMine = QStringLiteral("/api/staff/my-permissions");
const QString kGet = QStringLiteral("GET");

// Builds the body of a rights reply from pairs of area and level. An area that is not named is
// left out of the map instead of being written as "none"; the table below shows that both hide the
// tab, since an empty list leaves just the settings. If an area is named twice the last level
// wins, as QJsonObject::insert replaces the value.
QJsonObject rights(std::initializer_list<std::pair<const char*, const char*>> levels) {
    QJsonObject map;
    for (const auto& [area, level] : levels) map.insert(QLatin1String(area), QLatin1String(level));
    return QJsonObject{{"permissions", map}, {"roles", QJsonArray()}};
}

// Checks the mapping from rights to tabs alone, without a window or a sign-in. The indexes are
// those of the shell's branches: 0 members, 1 documents, 2 courses, 3 community, 4 settings. The
// sidebar items and the bar tabs use the same numbers, so a change of order here has to be
// followed in the tests below.
TEST(StaffTabs, TheRightsDecideTheTabsInIndexOrder) {
    // Index 0 follows from either of two rights: the first row has clients at "none" and check-in
    // at "view" and still expects {0, 4}. The courses row therefore has to switch off both before
    // the members tab goes away.
    struct Case {
        const char* name;
        QJsonObject json;
        QList<int> tabs;
    } cases[] = {
        {"check-in only still has the members", rights({{"clients", "none"}, {"checkin", "view"}}), {0, 4}},
        {"clients only", rights({{"clients", "view"}}), {0, 4}},
        {"courses only", rights({{"clients", "none"}, {"checkin", "none"}, {"documents", "none"}, {"courses", "view"}}), {2, 4}},
        {"documents at edit", rights({{"documents", "edit"}}), {1, 4}},
        {"community seen", rights({{"community", "view"}}), {3, 4}},
        {"community at edit with the clients", rights({{"clients", "edit"}, {"community", "edit"}}), {0, 3, 4}},
        {"nothing: the settings only", rights({}), {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaffHomeScreen::visibleTabs(StaffPermissions::fromJson(c.json)), c.tabs);
    }
    // The two ends of the range: full rights give the five tabs in rising order, no rights leave
    // the settings, so the list is not empty even then.
    EXPECT_EQ(StaffHomeScreen::visibleTabs(StaffPermissions::all()), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(StaffHomeScreen::visibleTabs(StaffPermissions::none()), (QList<int>{4}));
}

// The helpers look the desk up again at each call and keep no pointer, so they go on working after
// a sign-out, a new sign-in or a second startApp(), which put another desk in place.
class StaffShellTest : public testsupport::ConsoleTest {
protected:
    StaffHomeScreen* desk() { return shown<StaffHomeScreen>(QStringLiteral("staffHomeScreen")); }
    // Null while no desk is on show. The two list helpers below use the result without a check, so
    // call them once landed() or a wait on desk() has succeeded.
    ProShellFrame* frame() { return desk() ? desk()->frame() : nullptr; }
    // Returns the indexes of the items that are not hidden themselves. isHidden() looks at the
    // item's own flag, whereas isVisible() would also be false when a parent is hidden, and a
    // hidden sidebar would then look like missing rights.
    QList<int> shownSidebarItems() {
        QList<int> out;
        const QList<SidebarNavItem*> items = frame()->navItems();
        for (int i = 0; i < items.size(); ++i)
            if (!items[i]->isHidden()) out << i;
        return out;
    }
    // The same for the bottom bar. Its list can hold index 4, the settings, which has no item in
    // the sidebar, so equal rights give {0, 2, 3, 4} here and {0, 2, 3} there.
    QList<int> shownBarTabs() {
        QList<int> out;
        const QList<BottomNavTab*> tabs = frame()->tabs();
        for (int i = 0; i < tabs.size(); ++i)
            if (!tabs[i]->isHidden()) out << i;
        return out;
    }
    // Moves the program clock on until the desk is there, its rights are known or have failed, and
    // the route is under /staff/. The desk is tested first because it is null right after the
    // sign-in. This does not tell which tab is open: the move off a hidden tab may still be to
    // come, so the tests wait for the exact location separately.
    bool landed() {
        return testsupport::waitUntilAdvancing(clock, [&] {
            return desk() && desk()->rights() != StaffHomeScreen::Rights::loading && router() &&
                   router()->location().startsWith(QStringLiteral("/staff/"));
        });
    }
    // The id under which the demo gym knows the desk's account; a live event is addressed to it
    // when a test sends one through the backend.
    QString staffId() { return backend.gym().account(QStringLiteral("demo.staff"))->userId; }
    // Runs the logout and waits for the login page, so that the next sign-in does not meet the old
    // desk. A failed ASSERT in a helper leaves just the helper, and the calling test goes on.
    void signOut() {
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
};

// Signs in four times in the same window, with different rights each time, and checks where the
// desk lands, what the sidebar shows and whether "Crea" is there. The last part opens a hidden tab
// through the router.
TEST_F(StaffShellTest, ATabTheRightsHideIsLeftForTheFirstAllowedOne) {
    startApp();
    struct Case {
        const char* name;
        QJsonObject json;
        const char* lands;
        QList<int> sidebar;
        bool compose;
    } cases[] = {
        {"check-in only", rights({{"clients", "none"}, {"checkin", "view"}}), "/staff/members", {0}, false},
        {"courses only", rights({{"clients", "none"}, {"checkin", "none"}, {"documents", "none"}, {"courses", "view"}}),
         "/staff/courses", {2}, false},
        {"community seen only", rights({{"community", "view"}}), "/staff/community", {3}, false},
        {"community editor", rights({{"clients", "edit"}, {"community", "edit"}}), "/staff/members", {0, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's script is dropped before the new one is set, otherwise its rights
        // could answer this sign-in.
        backend.clearScripts();
        backend.script(kGet, kMine, fake::Reply::json(c.json));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        ASSERT_TRUE(landed());
        // The wait is needed although landed() was true: that accepts any staff route, including a
        // tab that is about to be left.
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String(c.lands); }))
            << router()->location().toStdString();
        EXPECT_EQ(shownSidebarItems(), c.sidebar);
        // The shell's branch index is used directly as an index into the sidebar items. That holds
        // for branches 0 to 3; the settings, branch 4, would lie past the end of the list.
        EXPECT_TRUE(frame()->navItems()[frame()->shell()->currentIndex()]->isSelected());
        EXPECT_EQ(shown<SidebarNavItem>(QStringLiteral("proCompose")) != nullptr, c.compose) << "\"Crea\" by the community right";
        // Of the four rows just the one with the community at "view" ends on this page, so what is
        // checked here is that the banner composer is missing. The refresh button is awaited
        // first, because before the page is built the composer would be missing for any rights.
        if (router()->location() == QStringLiteral("/staff/community")) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("communityRefresh")) != nullptr; }));
            EXPECT_EQ(shown<QWidget>(QStringLiteral("communityBanner")) != nullptr, c.compose) << "the banner composer by the community right";
        }
        // The sidebar never lists the settings: the account card opens them.
        EXPECT_EQ(frame()->navItems().size(), 4);
        ASSERT_TRUE(shown<SidebarAccountCard>());
        signOut();
    }
    // A link to a hidden tab moves on as well.
    backend.clearScripts();
    // Documents at "view" give the tabs {1, 4}, so the first allowed tab is the documents. Going
    // to the members by route has to end there again, just like the landing after sign-in.
    backend.script(kGet, kMine, fake::Reply::json(rights({{"documents", "view"}})));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/staff/documents"); }));
    router()->go(QStringLiteral("/staff/members"));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/staff/documents"); }));
}

// The owner's role editor decides what the desk sees: Reception without the
// community and with the courses to view hides the Community tab and "Crea
// corso"; the owner's change (the role saved with both at edit) shows them
// at the desk's next sign-in.
TEST_F(StaffShellTest, TheOwnersRoleChangeTakesEffectAtTheDesksNextRightsLoad) {
    startApp();
    // One complete visit of the desk: sign in, compare the sidebar and "Crea", open the courses,
    // then the community, and sign out. Signing out at the end matters, since the rights are read
    // at sign-in and the next visit must read them afresh.
    const auto deskSees = [&](bool community, bool createCourse) {
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        ASSERT_TRUE(landed());
        EXPECT_EQ(shownSidebarItems(), community ? (QList<int>{0, 1, 2, 3}) : (QList<int>{0, 1, 2}));
        EXPECT_EQ(shown<SidebarNavItem>(QStringLiteral("proCompose")) != nullptr, community) << "\"Crea\" by the community right";
        router()->go(QStringLiteral("/staff/courses"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("coursesToolbarActions")) != nullptr; }));
        // The toolbar alone is not enough: a missing create button counts only when nothing is
        // still loading, otherwise the check for "no button" could pass too early.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(shown<QWidget>(QStringLiteral("coursesCreate")) != nullptr, createCourse);
        // Asks for the community by route in both visits. With the right the location stays;
        // without it the shell has moved on by the time things are quiet, and the location must be
        // a different one.
        router()->go(QStringLiteral("/staff/community"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(router()->location() == QStringLiteral("/staff/community"), community) << router()->location().toStdString();
        if (community) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("communityRefresh")) != nullptr; }));
            EXPECT_TRUE(shown<QWidget>(QStringLiteral("communityBanner"))) << "the banner composer of a community editor";
        }
        signOut();
    };
    {
        SCOPED_TRACE("Reception as the demo has it");
        deskSees(false, false);
    }
    // The change is made in the owner's own session and through the program's notifier, with no
    // scripted rights reply, so the desk's second visit sees what the demo backend makes of the
    // saved role.
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    core::ProviderContainer& c = session->container();
    const std::optional<StaffRole> reception = testsupport::run(c.future(staffRolesProvider)).role(QStringLiteral("r-1"));
    // The role's starting levels are checked before the change. If the demo data already had the
    // community at edit, the second visit would prove nothing.
    ASSERT_TRUE(reception);
    EXPECT_EQ(reception->levels.level(QStringLiteral("community")), StaffLevel::none);
    EXPECT_EQ(reception->levels.level(QStringLiteral("courses")), StaffLevel::view);
    StaffRolesNotifier::RoleChange change;
    // The change starts from a copy of the role's present levels and sets two areas. The second
    // visit still expects tabs 0 and 1, so the levels for the other areas have to go along
    // unchanged.
    StaffLevelMap levels = reception->levels;
    levels.set(QStringLiteral("community"), StaffLevel::edit);
    levels.set(QStringLiteral("courses"), StaffLevel::edit);
    change.levels = levels;
    testsupport::run(c.notifier(staffRolesProvider).updateRole(QStringLiteral("r-1"), change));
    signOut();
    {
        SCOPED_TRACE("Reception after the owner's change");
        deskSees(true, true);
    }
}

// Follows three reads of the rights: one held back, one that fails and one after "Riprova". The
// number of reads is compared at the end, so an extra read added to the shell shows up there.
TEST_F(StaffShellTest, WhileTheRightsLoadNoTabShowsAndAFailureLeavesCommunityAndSettings) {
    startApp();
    // The reply is held in the backend until releaseHeld(), which keeps the loading state in place
    // for as long as the test looks at it. The count of 1 limits the script to this one read.
    backend.script(kGet, kMine, fake::Reply::json(rights({{"clients", "edit"}, {"courses", "view"}, {"community", "view"}})).heldBack(), 1);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // Waiting for the held request proves that the desk has really asked and is now waiting, and
    // not that it has yet to begin. landed() cannot be used here, since it does not return true
    // while the rights are loading.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk() && backend.heldCount(kMine) == 1; }));
    EXPECT_EQ(desk()->rights(), StaffHomeScreen::Rights::loading);
    EXPECT_TRUE(shownSidebarItems().isEmpty()) << "no tab before the rights are known";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("staffRightsLoading"))) << "the spinner instead of the page";
    keepShot(QStringLiteral("staff-rights-loading.png"));
    backend.releaseHeld();
    ASSERT_TRUE(landed());
    // Clients, courses and community were granted and documents were not named, which leaves a gap
    // at index 1.
    EXPECT_EQ(shownSidebarItems(), (QList<int>{0, 2, 3}));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffRightsLoading")));
    signOut();

    // Reading them fails: only the community and the settings, a notice and "Riprova".
    backend.script(kGet, kMine, fake::Reply::detail(503, QStringLiteral("giù")), 1);
    // The failure is scripted for a single read, so "Riprova" further down reaches the demo's own
    // rights. landed() accepts this outcome too, as it waits just for the end of loading.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    EXPECT_EQ(desk()->rights(), StaffHomeScreen::Rights::unavailable);
    // The desk's own list has the settings, the sidebar has no item for them: {3, 4} here and {3}
    // in the next check describe the same state.
    EXPECT_EQ(desk()->shownTabs(), (QList<int>{3, 4}));
    EXPECT_EQ(shownSidebarItems(), (QList<int>{3}));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/staff/community"); }));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("staffRightsUnavailable")));
    keepShot(QStringLiteral("staff-rights-unavailable.png"));
    // "Riprova" reads them again; now they arrive.
    shown<AppActionButton>(QStringLiteral("staffRightsRetry"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk()->rights() == StaffHomeScreen::Rights::ready; }));
    // The demo desk's rights (its Reception role): no community.
    EXPECT_EQ(shownSidebarItems(), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffRightsUnavailable")));
    // The held read, the failed one and the retry make three. A fourth would mean that the shell
    // had asked again by itself.
    EXPECT_EQ(backend.count(kGet, kMine), 3);
}

// Checks both sides of the breakpoint with one pixel between them: 1024 shows the bottom bar, 1025
// the sidebar. The rights leave out the documents, so the bar has a hidden tab in the middle whose
// place must close up.
TEST_F(StaffShellTest, TheSidebarStartsAbove1024AndTheBarKeepsTheAllowedTabs) {
    startApp(QSize(1024, 760));
    backend.script(kGet, kMine, fake::Reply::json(rights({{"clients", "view"}, {"courses", "view"}, {"community", "view"}})));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->bottomBar() && frame()->bottomBar()->isVisible(); }));
    EXPECT_FALSE(frame()->isWide()) << "1024 is narrow";
    // Accepts a sidebar that was not built as well as one that is built but hidden; the narrow
    // layout may do either.
    EXPECT_FALSE(frame()->sidebar() && frame()->sidebar()->isVisible());
    EXPECT_EQ(shownBarTabs(), (QList<int>{0, 2, 3, 4}));
    // The tabs left stand evenly apart, where the hidden one was as well.
    {
        // Centres are measured in the bar's own coordinates. The first gap runs from tab 0 to tab
        // 2, across the hidden tab 1: if that tab kept its place, this gap would be about twice
        // the others and the comparison would fail. Two pixels are allowed for rounding.
        QList<int> centres;
        for (int i : shownBarTabs()) {
            BottomNavTab* tab = frame()->tabs()[i];
            centres << tab->mapTo(frame()->bottomBar(), tab->rect().center()).x();
        }
        // Must stop the test when the number is wrong, because the next lines read the second
        // centre and the last one.
        ASSERT_EQ(centres.size(), 4);
        const int first = centres[1] - centres[0];
        for (int i = 2; i < centres.size(); ++i)
            EXPECT_LE(std::abs(centres[i] - centres[i - 1] - first), 2) << "the gap before tab " << i << " of the bar";
        // The distance from the bar's left edge to the first centre against that from the last
        // centre to the right edge; unequal values would mean the remaining tabs are evenly spaced
        // but pushed to one side.
        const int left = centres.first() - 0;
        const int right = frame()->bottomBar()->width() - centres.last();
        EXPECT_LE(std::abs(left - right), 2) << "the bar's ends are alike";
    }
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("proComposeIcon"))) << "the narrow desk has no compose entry";
    // Notifications and messages float over the page.
    EXPECT_TRUE(shown<ShellFloatingIcon>(QStringLiteral("proNotificationsIcon")));
    EXPECT_TRUE(shown<ShellFloatingIcon>(QStringLiteral("proMessagesIcon")));
    // A tap on a tab goes there.
    frame()->tabs()[2]->activate();
    // Read straight after the tap, without a wait: the route changes during activate() itself. The
    // courses chosen here are also what the sidebar must show as selected after the resize.
    EXPECT_EQ(router()->location(), QStringLiteral("/staff/courses"));
    keepShot(QStringLiteral("staff-shell-1024.png"));

    app->resize(1025, 760);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->sidebar() && frame()->sidebar()->isVisible(); }));
    EXPECT_TRUE(frame()->isWide());
    EXPECT_FALSE(frame()->bottomBar()->isVisible());
    EXPECT_EQ(shownSidebarItems(), (QList<int>{0, 2, 3}));
    EXPECT_TRUE(frame()->navItems()[2]->isSelected()) << "the branch stays across the breakpoint";
}

// The raw count and the text on the badge are separate: count() keeps the real number and the text
// is capped. A count of 150 must arrive as 150 and read "99", without a plus sign, and 0 gives an
// empty text.
TEST_F(StaffShellTest, UnreadBadgesCountUpTo99) {
    startApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    // This pointer is kept through the whole loop, so the item has to survive a new count; it is
    // updated in place and not built again.
    auto* notices = shown<SidebarNavItem>(QStringLiteral("proNotifications"));
    ASSERT_TRUE(notices);
    struct Case {
        int count;
        const char* badge;
    } cases[] = {{0, ""}, {1, "1"}, {7, "7"}, {99, "99"}, {100, "99"}, {150, "99"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The order matters: the new reply is set before the provider is invalidated, since the
        // read that follows could otherwise fetch the previous number. The wait is on the count,
        // and the badge text is compared after it has changed.
        backend.clearScripts();
        backend.script(kGet, QStringLiteral("/api/notifications/unread-count"), fake::Reply::json(QJsonObject{{"unread_count", c.count}}));
        session->container().invalidate(unreadNotificationsProvider);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return notices->count() == c.count; }))
            << notices->count() << " " << backend.count(kGet, QStringLiteral("/api/notifications/unread-count"));
        EXPECT_EQ(notices->badgeText(), QString::fromLatin1(c.badge));
    }
    // The compact icons show the same rule.
    app->resize(900, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<ShellFloatingIcon>(QStringLiteral("proNotificationsIcon")); }));
    // No new count is scripted after the resize. The icon has to show the 150 of the last row,
    // which means that both layouts take it from the same source.
    auto* icon = shown<ShellFloatingIcon>(QStringLiteral("proNotificationsIcon"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return icon->count() == 150; }));
    EXPECT_EQ(sidebarBadgeText(icon->count()), QStringLiteral("99"));
}

// Times on the program clock, counted from the check-in notice: the refusal comes at about 2.0 s,
// the check-in must be gone at 5.1 s, the refusal is still there at 7.9 s, when it is 5.9 s old,
// and gone at 8.2 s, at an age of 6.2 s. Changing one of the steps shifts the later ones.
TEST_F(StaffShellTest, EachNoticeClosesOnItsOwnClockAndACheckInReloadsTodaysCheckIns) {
    startApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    // The live events come over the web socket. One sent before it is open would find no
    // connection to this desk.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
    // The desk's lists have been read once (the desk pages read them).
    auto& c = session->container();
    // Reading the providers makes them fetch, so there is a first read to compare with. Without
    // it, a later request could not be told from an ordinary first load.
    c.read(staffCheckinsProvider);
    c.read(staffMembersProvider);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int checkinsRead = backend.count(kGet, QStringLiteral("/api/staff/checkins/today"));
    ASSERT_GT(checkinsRead, 0);

    // A check-in arrives through the demo's desk-event route, as the turnstile sends it.
    fake::serveDemoDeskEvents(backend);
    // The event is posted with a network manager of the test's own, outside the signed-in session,
    // and reaches the desk through the backend just as one from another device would.
    QNetworkAccessManager net;
    QNetworkRequest post(QUrl(backend.baseUrl() + QStringLiteral("/dev/desk-event")));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* sent = net.post(post, QByteArrayLiteral("{\"type\":\"client_checkin\",\"name\":\"Sara Conti\",\"guest_of\":\"Luca Moretti\"}"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent->isFinished(); }));
    EXPECT_EQ(sent->error(), QNetworkReply::NoError);
    sent->deleteLater();
    // The notice carries the name from the posted body, and "guest_of" becomes the line "ospite da
    // ...". Both labels are compared with the values sent, so the two have to change together.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("checkinNotice")); }));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeName")), QStringLiteral("Sara Conti"));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeGuest")), QStringLiteral("ospite da Luca Moretti"));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeCaption")), QStringLiteral("Check-in"));
    // Today's check-ins were invalidated: the next look reads them again.
    // (The register's own line for the member: staff_desktop_merged_test.)
    c.read(staffCheckinsProvider);
    // An invalidated provider is fetched when somebody reads it, which the line above does. The
    // count only has to grow past the earlier one, whatever the exact number.
    EXPECT_TRUE(testsupport::waitUntil([&] { return backend.count(kGet, QStringLiteral("/api/staff/checkins/today")) > checkinsRead; }));
    keepShot(QStringLiteral("staff-checkin-notice.png"));

    // Two seconds later a refusal stacks over it.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2000));
    // This event goes over the socket to the staff account directly. The reason is a code,
    // "subscription_expired", and the notice must show the Italian wording for it.
    backend.sendFrameToUser(staffId(), QJsonObject{{"type", "client_denied"}, {"client_name", "Marco Russo"},
                                                   {"reason", "subscription_expired"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("denialNotice")); }));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeReason")), QStringLiteral("Abbonamento scaduto"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("checkinNotice")));
    keepShot(QStringLiteral("staff-denial-notice.png"));
    // The check-in closes 5 s after it was shown, the refusal stays.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 3100));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("checkinNotice")); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("denialNotice"))) << "each notice closes only itself";
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2800));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("denialNotice"))) << "a refusal stays 6 s";
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("denialNotice")); }));
}

// The registration wizard veils the whole desk: at 1440x900 the sidebar
// behind it comes out darker; at 1000x700 the round icons and the bottom bar
// are under the same veil, and the wizard stands above the bar, its "Avanti"
// the wizard's wherever a person points at it.
TEST_F(StaffShellTest, TheRegistrationWizardVeilsTheDeskTheIconsAndTheBarAndItsForwardStaysReachable) {
    // The test takes pictures of the bare desk at both sizes, opens the wizard at the large one,
    // and compares at the large and then the small size. After that it jumps to the plan step and
    // checks that the footer stays inside at both sizes.
    startApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    // Gives a widget's box in window coordinates. The grabbed images, the comparisons of position
    // and childAt() on the window all use that one system.
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); };
    // Averages the gray value over the box, with both edges included because QRect's bottom and
    // right are the last pixels inside. An empty box gives 0 and does not divide by zero.
    const auto meanGray = [](const QImage& image, const QRect& r) {
        double sum = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++n) sum += qGray(image.pixel(x, y));
        return n ? sum / n : 0.0;
    };
    // Veiled means at least a fifth darker on average: a box at 200 before has to come out under
    // 160. A plain "darker" would also accept small differences in drawing.
    const auto expectVeiled = [&](const QImage& bare, const QImage& veiled, const QList<QPair<const char*, QRect>>& boxes) {
        for (const auto& [what, box] : boxes) {
            const double before = meanGray(bare, box), after = meanGray(veiled, box);
            EXPECT_LT(after, before * 0.8) << what << ": " << before << " -> " << after;
        }
    };
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Makes sure the compact layout is really in place and has tabs and icons, as the next line
    // takes the first and the last of them.
    ASSERT_TRUE(frame() && !frame()->isWide() && !frame()->tabs().isEmpty() && !frame()->floatingIconList().isEmpty());
    // The boxes are kept as plain rectangles and used again when the window is back at 1000x700
    // with the wizard open. The comparison relies on the tab and the icon standing at the same
    // place at the same window size.
    const QRect tab = inWindow(frame()->tabs().constFirst()), icon = inWindow(frame()->floatingIconList().constLast());
    const QImage compactBare = app->grab().toImage();
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* sidebar = shown<QWidget>(QStringLiteral("proSidebar"));
    ASSERT_TRUE(sidebar);
    // Only the upper half of the sidebar is measured: a sidebar 900 px high is compared over its
    // top 450.
    const QRect side = inWindow(sidebar).adjusted(0, 0, 0, -inWindow(sidebar).height() / 2);
    const QImage wideBare = app->grab().toImage();
    ASSERT_TRUE(press(QStringLiteral("deskEnrol")));
    ASSERT_TRUE(until([&] { return shown<AppActionButton>(QStringLiteral("enrolForward")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    expectVeiled(wideBare, app->grab().toImage(), {{"the sidebar at 1440x900", side}});
    ASSERT_TRUE(OverlayHost::of(app.get()) && !OverlayHost::of(app.get())->entries().isEmpty());
    // The height at which the wizard opened in the tall window. The window is made small and tall
    // again later, and the wizard has to come back to this height instead of keeping the small
    // one.
    const int openedHeight = OverlayHost::of(app.get())->entries().constLast()->height();
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    expectVeiled(compactBare, app->grab().toImage(), {{"a bar tab at 1000x700", tab}, {"a round icon at 1000x700", icon}});
    QWidget* bar = shown<QWidget>(QStringLiteral("proBottomBar"));
    ASSERT_TRUE(bar);
    // The limit for the wizard is the glass pill that is drawn, not the bar widget around it,
    // whose box need not be the same.
    GlassPill* pill = bar->findChild<GlassPill*>();
    ASSERT_TRUE(pill);
    const QRect drawn = inWindow(pill);
    // The wizard stands above the bar, its "Avanti" the wizard's wherever a person points at it.
    AppActionButton* forward = shown<AppActionButton>(QStringLiteral("enrolForward"));
    ASSERT_TRUE(forward);
    ASSERT_TRUE(OverlayHost::of(app.get()) && !OverlayHost::of(app.get())->entries().isEmpty());
    // The last entry of the overlay host is taken to be the wizard; the check that it contains the
    // forward button confirms this before its box is used.
    QWidget* wizard = OverlayHost::of(app.get())->entries().constLast();
    ASSERT_TRUE(wizard->isAncestorOf(forward));
    EXPECT_LT(inWindow(wizard).bottom(), drawn.top()) << "the wizard ends at " << inWindow(wizard).bottom() << ", the bar starts at " << drawn.top();
    const QRect f = inWindow(forward);
    // Besides the centre, the two lower corners are tried, 4 px inside the edge, because the lower
    // side is the one nearest the bar. childAt() returns the innermost widget, so a child of the
    // button counts as a hit too.
    for (const QPoint& p : {f.center(), QPoint(f.left() + 4, f.bottom() - 4), QPoint(f.right() - 4, f.bottom() - 4)}) {
        QWidget* at = app->childAt(p);
        EXPECT_TRUE(at && (at == forward || forward->isAncestorOf(at)))
            << "at " << p.x() << "," << p.y() << ": " << (at ? at->objectName().toStdString() : "nothing");
    }
    // The plan step with every plan the gym sells: the tiles scroll, the
    // footer stays inside the wizard and the window, at both sizes.
    auto* enrol = app->findChild<ClientRegistrationWizard*>(QStringLiteral("enrolmentWizard"));
    ASSERT_TRUE(enrol);
    // The plans come from the backend after the wizard has opened; drawing the plan step earlier
    // would show no tiles.
    ASSERT_TRUE(until([&] { return !enrol->state().plans.isEmpty(); }));
    // Sets the step on the wizard's state and rebuilds it, which spares the test from filling in
    // the earlier steps. The rebuild is what brings the new step onto the screen.
    enrol->state().step = enrolment::kPlan;
    enrol->rebuild();
    // The small size comes first on purpose: the second round then grows the window back, and that
    // is where the height is compared with the one at opening.
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        ASSERT_EQ(allShown<QWidget>(QStringLiteral("enrolPlan")).size(), enrol->state().plans.size());
        // Looked up again in each round, since the rebuild may have replaced the button found
        // earlier.
        forward = shown<AppActionButton>(QStringLiteral("enrolForward"));
        ASSERT_TRUE(forward);
        const QRect box = inWindow(OverlayHost::of(app.get())->entries().constLast());
        const QRect button = inWindow(forward);
        EXPECT_TRUE(box.contains(button) && app->rect().contains(button))
            << size.width() << "x" << size.height() << ": Avanti at " << button.y() << "+" << button.height() << " in the wizard "
            << box.y() << "+" << box.height();
        QWidget* at = app->childAt(button.center());
        EXPECT_TRUE(at && (at == forward || forward->isAncestorOf(at))) << size.width() << "x" << size.height();
        if (size.height() == 700) {
            auto* steps = shown<QScrollArea>(QStringLiteral("enrolScroll"));
            ASSERT_TRUE(steps);
            // A maximum above 0 means that the content is taller than the visible part. Together
            // with the footer check this shows that the tiles scroll while "Avanti" keeps its
            // place.
            EXPECT_GT(steps->verticalScrollBar()->maximum(), 0) << "the plans take more than the room: they scroll";
        }
        if (size.height() == 900) {
            EXPECT_EQ(box.height(), openedHeight) << "back on the tall window, as tall as it opened";
        }
        keepShot(QStringLiteral("enrol-plan-step-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

// Takes back step by step: from another tab to the members, from there to the question, from the
// question back to the desk, and at last through the question to the quit action.
TEST_F(StaffShellTest, BackGoesToTheMembersAndThereAsksToCloseTheApp) {
    startApp();
    bool quit = false;
    // Replaces the real quit with a flag, so that confirming does not end the test program. The
    // function refers to a local variable and is therefore taken out again at the end of the test.
    setAppQuitAction([&] { quit = true; });
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    frame()->goTo(3);
    ASSERT_EQ(router()->location(), QStringLiteral("/staff/community"));
    // The mouse's back button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton, Qt::BackButton, Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the location can be compared in the
    // next line without waiting.
    QCoreApplication::sendEvent(desk()->backHandler(), &press);
    EXPECT_EQ(router()->location(), QStringLiteral("/staff/members"));
    // The return value true means that the request was dealt with. On the members tab that is done
    // by asking, not by leaving.
    EXPECT_TRUE(desk()->backHandler()->_onBack());
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Chiudi app?")); }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Vuoi uscire dall'app?")));
    // A second back closes the question first.
    EXPECT_TRUE(desk()->backHandler()->_onBack());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !anyLabelReads(QStringLiteral("Chiudi app?")); }));
    EXPECT_FALSE(quit);
    desk()->backHandler()->_onBack();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppActionButton>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    AppActionButton* yes = shown<AppActionButton>(QStringLiteral("appDialogConfirm"));
    EXPECT_EQ(yes->label(), QStringLiteral("Sì"));
    yes->activate();
    EXPECT_TRUE(testsupport::waitUntil([&] { return quit; }));
    setAppQuitAction({});
}

// --- the credentials-link poll ------------------------------------------------------------

QJsonObject credentialsNotification(const QString& id, QJsonValue data, bool read = false) {
    // The data is taken as any JSON value because the tests send it in several forms: an object,
    // an object packed into a string, and null.
    return QJsonObject{{"id", id}, {"type", "send_credentials_link"}, {"read", read}, {"data", data}};
}

// Checks the choice of the notification and the test of the link as plain functions, without a
// desk.
TEST(CredentialsLinkOffer, TheFirstUnreadItemWithALinkInTheListsOrder) {
    const QJsonObject sms{{"link", "sms:+393331112222?body=Ciao"}, {"method", "sms"}, {"client_name", "Sara Conti"}};
    // Each of the items before "n5" has one reason to be passed over: another type, already read,
    // an empty link, no data. "n5" carries its data as JSON text and must be understood all the
    // same. "n6" would do as well but comes later, and the last item is not an object at all.
    const QJsonArray list{
        QJsonObject{{"id", "n1"}, {"type", "friend_request"}, {"data", sms}},
        credentialsNotification("n2", sms, true),
        credentialsNotification("n3", QJsonObject{{"link", ""}, {"method", "sms"}}),
        credentialsNotification("n4", QJsonValue()),
        credentialsNotification("n5", QString::fromUtf8(QJsonDocument(QJsonObject{{"link", "https://wa.me/39333?text=x"},
                                                                                  {"method", "whatsapp"}})
                                                             .toJson(QJsonDocument::Compact))),
        credentialsNotification("n6", sms),
        QStringLiteral("not a map"),
    };
    const std::optional<CredentialsLinkOffer> offer = CredentialsLinkOffer::firstIn(list);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->notificationId, QStringLiteral("n5")) << "read, empty-link and data-less items are skipped";
    EXPECT_TRUE(offer->whatsApp());
    // "n5" has no client name, so the offer falls back to the word "cliente".
    EXPECT_EQ(offer->clientName, QStringLiteral("cliente"));
    EXPECT_FALSE(CredentialsLinkOffer::firstIn(QJsonArray{list[0], list[1], list[2]}));

    struct Link {
        const char* link;
        bool opens;
    } links[] = {{"https://wa.me/393331112222?text=Ciao", true},
                 {"sms:+393331112222?body=Ciao", true},
                 {"SMS:+393331112222", true},
                 {"http://wa.me/39333", false},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"https:///nohost", false},
                 {"whatsapp://send?phone=39333", false},
                 {"sms:", false}};
    for (const Link& l : links) EXPECT_EQ(isOpenableCredentialsLink(QUrl(QString::fromLatin1(l.link), QUrl::StrictMode)), l.opens) << l.link;
}

// Adds a small notification service to the desk: the handler serves the list and remembers what
// was marked as read, and the opener writes down the links instead of opening them. The tests
// steer both through the fields at the end.
class CredentialsPollTest : public StaffShellTest {
protected:
    void SetUp() override {
        StaffShellTest::SetUp();
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return openerWorks;
        });
        // Answers two routes and returns nullopt for the rest, which leaves those requests to the
        // demo backend, so sign-in and the desk's other reads work as usual.
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/notifications")) {
                // A raw body, when set, takes precedence over the list. That is how a test sends a
                // reply of the wrong shape.
                if (!notificationsReply.isEmpty()) return fake::Reply::text(notificationsReply, 200, "application/json");
                QJsonArray list;
                for (const QJsonValue& v : notifications) {
                    QJsonObject n = v.toObject();
                    // The read mark is put in when the list is served, not stored in it. A
                    // notification that was answered is thus skipped at the next poll, and the
                    // poll moves on to the following one.
                    if (readIds.contains(n.value("id").toString())) n.insert("read", true);
                    list.append(n);
                }
                return fake::Reply::json(list);
            }
            if (r.method == QLatin1String("POST") && r.path.startsWith(QLatin1String("/api/notifications/")) &&
                r.path.endsWith(QLatin1String("/read"))) {
                // Splitting "/api/notifications/n-11/read" at the slashes gives an empty part
                // first, then "api", "notifications", "n-11" and "read", so part 3 is the id.
                readIds << r.path.section(QLatin1Char('/'), 3, 3);
                return fake::Reply::json(QJsonObject{{"ok", true}});
            }
            return std::nullopt;
        });
    }
    void TearDown() override {
        // The opener refers to this fixture and has to go before the fixture does.
        setExternalUrlOpenerForTesting({});
        StaffShellTest::TearDown();
    }
    StaffCredentialsPoll* poll() { return desk() ? desk()->poll() : nullptr; }
    int polls() { return backend.count(kGet, QStringLiteral("/api/notifications")); }
    // Returns the text label of the dialog, not its box. Its address serves to tell one dialog
    // from the next.
    QWidget* dialog() { return shown<QLabel>(QStringLiteral("credentialsLinkText")); }
    // Presses a button of the dialog shown. A dialog's buttons show a turn of
    // the event loop after its text (a layout shows what it takes into a shown
    // box on the next turn): a look in between finds the text alone.
    void answer(const char* button) {
        AppActionButton* b = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (b = shown<AppActionButton>(QLatin1String(button))) != nullptr; })) << button;
        b->activate();
    }
    // Moves on until the next run's dialog shows.
    bool nextDialog() {
        return testsupport::waitUntilAdvancing(clock, [&] { return dialog() != nullptr; }, 250);
    }

    QJsonArray notifications;
    // Empty means that the list above is served.
    QByteArray notificationsReply;
    QSet<QString> readIds;
    QStringList opened;
    // Set to false, the opener reports failure, as when no application takes the link.
    bool openerWorks = true;
};

// The limit is on the window's shorter side and has nothing to do with the sidebar's breakpoint:
// 900x700 has the narrow layout but does not poll, while 1280x560 is wide and polls because 560 is
// below 600.
TEST_F(CredentialsPollTest, OnlyCompactWindowsPollEveryFiveSeconds) {
    startApp(QSize(900, 700));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    // Eleven seconds would hold two runs of a five-second poll, so a count of 0 is not just a
    // matter of looking too early.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 11000, 500));
    EXPECT_EQ(poll(), nullptr) << "900 × 700: the shorter side is not below 600";
    EXPECT_EQ(polls(), 0);
    signOut();
    app.reset();
    startApp(QSize(1280, 560));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return poll() != nullptr; }));
    testsupport::LogCapture log;
    // Other reads of the list may have happened by now, so the runs are counted from here: one
    // more after 5 s, two more after 10 s.
    const int before = polls();
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 5000, 500));
    EXPECT_EQ(polls(), before + 1);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 5000, 500));
    EXPECT_EQ(polls(), before + 2);
    EXPECT_FALSE(log.linesContaining(QStringLiteral("[StaffNotifPoll] Checking...")).isEmpty());
    // A reply that is not a list is logged and shows nothing.
    notificationsReply = "{\"items\": []}";
    // The body is valid JSON but an object where a list is expected; the run must end in the log
    // and leave the desk as it was.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 5000, 500));
    EXPECT_FALSE(log.linesContaining(QStringLiteral("[StaffNotifPoll] Error: ")).isEmpty());
    EXPECT_FALSE(dialog());
}

// Follows two waiting notifications through the ways a dialog can end: left alone, put off, and
// opened. Only the last two mark the notification as read.
TEST_F(CredentialsPollTest, OneOfferAtATimeMarkedReadOnlyWhenAnswered) {
    const QJsonObject whatsApp{{"link", "https://wa.me/393331112222?text=Credenziali"}, {"method", "whatsapp"},
                               {"client_name", "Sara Conti"}};
    // This one has no "method" and is still offered as an SMS, as the text further down shows.
    const QJsonObject sms{{"link", "sms:+393334445555?body=Credenziali"}, {"client_name", "Luca Moretti"}};
    notifications = {credentialsNotification("n-11", whatsApp), credentialsNotification("n-12", sms)};
    startApp(QSize(1280, 560));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(nextDialog());
    // A QPointer turns null when the label is deleted, so the later question whether this dialog
    // is gone holds for a deleted label as well as for a hidden one.
    const QPointer<QWidget> first = dialog();
    EXPECT_EQ(labelText(QStringLiteral("credentialsLinkText")),
              QStringLiteral("Apri WhatsApp per mandare le credenziali a Sara Conti."));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("credentialsOpen"))->label(), QStringLiteral("Apri WhatsApp"));
    EXPECT_TRUE(readIds.isEmpty()) << "not read before anyone answered";
    keepShot(QStringLiteral("staff-credentials-dialog.png"));
    // While the dialog is open the ticks pass without a request.
    const int during = polls();
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 10000, 500));
    EXPECT_EQ(polls(), during);
    // Ten seconds hold two ticks of five seconds. They are counted as skipped and not sent, which
    // is why the number of requests stays the same.
    EXPECT_GE(poll()->skippedTicks(), 2);
    // Nobody answers: the dialog closes after 15 s and the notification stays
    // unread. (A poll tick at the very moment it closes may offer it again at
    // once: that is the next dialog, not this one.)
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 5500, 500));
    // 10 s and 5.5 s have passed since the dialog came, a little more than its 15 s.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first || !first->isVisible(); }));
    EXPECT_TRUE(readIds.isEmpty());
    // Offered again; "Più tardi" marks it read and opens nothing.
    ASSERT_TRUE(nextDialog());
    // The text is the same as before, so the address is what shows that this is a new dialog.
    ASSERT_NE(dialog(), first.data()) << "a new dialog for the same notification";
    EXPECT_EQ(labelText(QStringLiteral("credentialsLinkText")),
              QStringLiteral("Apri WhatsApp per mandare le credenziali a Sara Conti."));
    answer("credentialsLater");
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/notifications/n-11/read")));
    EXPECT_TRUE(opened.isEmpty());
    // The next run offers the second one, by SMS; opening it marks it read and opens the link.
    ASSERT_TRUE(nextDialog());
    EXPECT_EQ(labelText(QStringLiteral("credentialsLinkText")), QStringLiteral("Apri SMS per mandare le credenziali a Luca Moretti."));
    answer("credentialsOpen");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("sms:+393334445555?body=Credenziali")});
    EXPECT_TRUE(readIds.contains(QStringLiteral("n-12")));
}

// Two ways in which opening fails: the program refuses the link itself, or the system has nothing
// to open it with. Only the second offers the link for copying.
TEST_F(CredentialsPollTest, AnUnsafeLinkIsRefusedAndWithoutAnAppTheLinkCanBeCopied) {
    notifications = {credentialsNotification("n-21", QJsonObject{{"link", "javascript:alert(1)"}, {"method", "whatsapp"}})};
    startApp(QSize(1280, 560));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(nextDialog());
    answer("credentialsOpen");
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Il link ricevuto non è valido: non lo apro.")); }));
    // The opener writes down each call, so an empty list means that it was not asked at all.
    EXPECT_TRUE(opened.isEmpty()) << "never handed to the system";

    // No SMS application on this computer: say so and offer the link to copy.
    openerWorks = false;
    // Replacing the list takes the first notification out of the service, and the next run can
    // find just this one.
    notifications = {credentialsNotification("n-22", QJsonObject{{"link", "sms:+393337778888?body=Credenziali"}})};
    ASSERT_TRUE(nextDialog());
    answer("credentialsOpen");
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QLabel>(QStringLiteral("credentialsNoApp")) != nullptr; }));
    // One call in total: the SMS link was handed over and the opener reported failure, while the
    // refused link before it left no trace.
    EXPECT_EQ(opened.size(), 1);
    keepShot(QStringLiteral("staff-credentials-copy.png"));
    answer("credentialsCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("sms:+393337778888?body=Credenziali"));
    // The link may carry a first password: it leaves the clipboard a minute later.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 60500, 500));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

}  // namespace staff_home_screen_test

namespace staff_home_screen_test {

// The desk prints the gym's pending fiscal receipts while the console is
// open: the demo gym prints on its Epson at 127.0.0.40 ("local_app").
TEST_F(StaffShellTest, TheOpenConsolePrintsPendingFiscalReceiptsAndToastsAFailure) {
    // No receipt of an earlier test (or of this one in an earlier pass) kept
    // as unclear on this computer: one kept for "pay-desk-3" is never printed again.
    QFile::remove(UnconfirmedFiscalReceipts::defaultPath());
    fake::FakeFiscalPrinter epson(fake::FiscalPrinterKind::epson);
    ASSERT_TRUE(epson.listen(QHostAddress(QStringLiteral("127.0.0.40"))));
    // Sends the driver for this printer model to the port of the fake printer. The setting is
    // outside the app window, so it is put back to 0 at the end of the test.
    rt_printer::setPort(epson.model(), epson.port());
    // This computer is the gym's printing desk; the backend has both payments waiting.
    ASSERT_TRUE(FiscalPrintingDesk().set(QStringLiteral("g1"), true));
    testsupport::LogCapture fiscalLogs;
    // The first two payments wait in the backend from the start; the third is set to waiting
    // further down, just before its row is delivered.
    for (const char* id : {"pay-desk-1", "pay-desk-2"})
        fake::setPaymentFiscalStatus(backend.gym(), QLatin1String(id), QStringLiteral("pending_local"), QStringLiteral("g1"));
    startApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(frame()->fiscalPrinting());
    testsupport::FakeHostedDbClient* db = session->hostedDb->fakeClient();
    // A row delivered before the channel is open would not reach the desk, so the test waits for
    // the subscription first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return db->openChannels().contains(QStringLiteral("fiscal-auto-print")); }))
        << fiscalLogs.joined().toStdString();
    // The amount is in euros and the printer counts in cents: 45.0 here has to appear as 4500 on
    // the roll.
    const QJsonObject row{{"id", "pay-desk-1"}, {"amount", 45.0}, {"description", "Abbonamento mensile"},
                          {"payment_method", "pos"}, {"fiscal_status", "pending_local"}, {"gym_id", "g1"}};
    db->deliver(QStringLiteral("fiscal-auto-print"), QStringLiteral("INSERT"), QStringLiteral("payments"), row);
    const QString confirm = QStringLiteral("/api/owner/payments/pay-desk-1/fiscal-confirm");
    // The confirmation is sent after printing and carries the number the printer gave, so waiting
    // for it also covers the print itself.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), confirm)) << fiscalLogs.joined().toStdString();
    ASSERT_EQ(epson.receiptsPrinted(), 1);
    EXPECT_EQ(epson.roll()[0].cents, 4500);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), confirm)[0].jsonObject().value("receipt_number").toString(),
              QStringLiteral("0012-0001"));

    epson.setFault(fake::PrinterFault::paperOut);
    // The later rows are copies of the first with another id, which keeps them printable in every
    // other respect.
    QJsonObject second = row;
    second.insert("id", "pay-desk-2");
    db->deliver(QStringLiteral("fiscal-auto-print"), QStringLiteral("INSERT"), QStringLiteral("payments"), second);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QWidget* toast = currentAppToast();
        auto* text = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text && text->text() == QStringLiteral("Stampa scontrino fallita: Errore stampante Epson (code=EPTR_REC_EMPTY, status=2)");
    }));
    // A print whose answer is lost says what to do, in one sentence.
    epson.setFault(fake::PrinterFault::printedThenLost);
    // Set before the row is delivered, so that the backend and the event agree that the payment is
    // waiting.
    fake::setPaymentFiscalStatus(backend.gym(), QStringLiteral("pay-desk-3"), QStringLiteral("pending_local"), QStringLiteral("g1"));
    QJsonObject third = row;
    third.insert("id", "pay-desk-3");
    db->deliver(QStringLiteral("fiscal-auto-print"), QStringLiteral("INSERT"), QStringLiteral("payments"), third);
    // The program clock moves on: the earlier toast goes, this one comes.
    QString seen;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QWidget* toast = currentAppToast();
        auto* text = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        if (text) seen = text->text();
        return text && text->text() == QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".");
    })) << seen.toStdString();
    // The first and the third receipt came out of the printer; the second met the empty roll. For
    // the third the printer printed and only its answer was lost, so a count of 3 would mean that
    // something was printed twice.
    EXPECT_EQ(epson.receiptsPrinted(), 2);
    // Closed with the console.
    signOut();
    EXPECT_FALSE(db->openChannels().contains(QStringLiteral("fiscal-auto-print")));
    rt_printer::setPort(epson.model(), 0);
    // The printing-desk mark and the file of unclear receipts are kept on the computer and outlive
    // this test. Left behind, the mark would make later desks print, and "pay-desk-3" would stay
    // on record as unclear.
    FiscalPrintingDesk().set(QStringLiteral("g1"), false);
    QFile::remove(UnconfirmedFiscalReceipts::defaultPath());
}

}  // namespace staff_home_screen_test

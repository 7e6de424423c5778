// The notifications list and the friends sheet in the real program's window
// against the demo backend: the client opens her notifications from the
// sidebar docked at 1440x900 and from the top bar as a page at 880x700,
// taps the friend request and accepts it in the friends sheet; the owner
// taps an entry of his second gym, the program switches gym through
// "/loading" and the tap is replayed once there. With MOVARA_SCREENSHOT_DIR
// set it keeps pictures (scripts/screenshot-social; MOVARA_SCREENSHOT_LOOK=light).

#include "screens/community/community_app_fixture.h"

#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "widgets/app_button.h"
#include "widgets/community/friends_sheet.h"
#include "widgets/community/member_profile_sheet.h"
#include "widgets/app_switch.h"
#include "widgets/community/notification_prefs_sheet.h"
#include "widgets/overlay_route.h"
#include "widgets/community/notifications_list.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_openers.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testsupport {

// The window's width decides which form of the lists a test meets: at 1440 they dock in the side
// panel, at 880 the notifications open as a page. The tests resize first and then wait for the
// control that belongs to that width.
class SocialAppTest : public CommunityAppTest {
protected:
    // The base runs first because the session, whose preferences are written below, has to exist.
    // The flags are set before any test signs in, so the home already finds them when it opens.
    void SetUp() override {
        CommunityAppTest::SetUp();
        // The home's guided tour would lie over the pictures.
        session->prefs->setBool(QStringLiteral("client_home_tour_v1"), true);
        session->prefs->setBool(QStringLiteral("welcome_seen"), true);
    }
    // Looked up on every call and not kept, because the docked list and the page are different
    // widgets that come and go during a test. Null when no list is showing.
    NotificationsContent* shownList() { return visible<NotificationsContent>(); }
    bool waitList() {
        return waitUntilAdvancing(clock, [&] { return shownList() && !shownList()->isLoading(); });
    }
    // A click on the list's row of an entry, as a person taps it.
    bool tapEntry(const QString& id) {
        NotificationsContent* list = shownList();
        if (!list) return false;
        // Row i of this list is taken to be row i of the view's model. The id is searched here and
        // the same index used in the view, so the two must keep the same order.
        const QList<QJsonObject>& rows = list->notifications();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).value("id").toString() != id) continue;
            QListView* view = list->listView();
            const QModelIndex index = view->model()->index(i, 0);
            // An entry below the fold has a rectangle outside the viewport, where a click would
            // miss it. The scroll has to settle before visualRect is read.
            view->scrollTo(index);
            settle();
            // visualRect is in viewport coordinates, so the click goes to the viewport and not to
            // the view. True means the click was sent; what it causes is for the caller to wait
            // for.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return true;
        }
        // Also the answer for an empty list or an id that isn't in it.
        return false;
    }
    // Settles before returning so that the layout for the new width is in place when the caller
    // looks for its widgets.
    void resizeTo(int w, int h) {
        app->resize(w, h);
        settle();
    }
    // Holds the outcome of a task begun with testsupport::start, which lets the test go on while
    // the task waits for the person's next step. It is a member so that it outlives the statement
    // that started the task.
    Pending<std::monostate> m_opened;
    // Goes into the names of the pictures, as in "friends-880x700-dark". An unset variable or any
    // value other than "light" gives "dark".
    QString look() const {
        return qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light") ? QStringLiteral("light")
                                                                                         : QStringLiteral("dark");
    }
};

TEST_F(SocialAppTest, TheClientReadsHerNotificationsDockedAndAsAPageAndAcceptsAFriend) {
    // Sized before signing in, so the home is built wide and has its sidebar.
    resizeTo(1440, 900);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    settle();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("clientSidebarNotifications")) != nullptr; }))
        << "the wide home has the sidebar's bell";
    auto* bell = visible<KitPressable>(QStringLiteral("clientSidebarNotifications"));
    bell->activate();
    ASSERT_TRUE(waitList());
    EXPECT_TRUE(shownList()->isDocked());
    ASSERT_NE(openSidePanelHost(), nullptr);
    EXPECT_EQ(openSidePanelHost()->current(), SidePanel::notifiche);
    keep(QStringLiteral("notifications-docked-1440x900-") + look());

    // Narrow: the panel goes, the top bar's bell pushes the page.
    if (std::optional<QCoro::Task<void>> closing = closeSidePanelHost()) testsupport::run(std::move(*closing));
    settle();
    resizeTo(880, 700);
    // The top bar's bell belongs to the narrow layout, so its appearance also shows that the
    // resize has taken effect.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QWidget>(QStringLiteral("homeTopNotifications")) != nullptr; }));
    auto* topBell = visible<QWidget>(QStringLiteral("homeTopNotifications"));
    QTest::mouseClick(topBell, Qt::LeftButton, {}, topBell->rect().center());
    ASSERT_TRUE(waitList());
    EXPECT_FALSE(shownList()->isDocked());
    keep(QStringLiteral("notifications-page-880x700-") + look());

    // The friend request opens the friends sheet; accepting makes a friend.
    backend.clearRequests();
    ASSERT_TRUE(tapEntry(QStringLiteral("n-301")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<FriendsContent>() && !visible<FriendsContent>()->friendsLoading(); }));
    // The requests were cleared just before the tap, so exactly one read mark must come from it.
    EXPECT_EQ(backend.count("POST", "/api/notifications/n-301/read"), 1);
    FriendsContent* friends = visible<FriendsContent>();
    // Tab 1 holds the requests and tab 0 the friends. The wait below needs both the end of loading
    // and one received request, as an empty list before the reply would prove nothing.
    friends->selectTab(1);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !friends->requestsLoading() && friends->received().size() == 1; }));
    keep(QStringLiteral("friends-requests-880x700-") + look());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("requestAccept")) != nullptr; }));
    auto* accept = visible<KitPressable>(QStringLiteral("requestAccept"));
    accept->activate();
    // The friends list is watched and not the button, because it grows once the accepted request
    // has been answered and the list brought up to date.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return friends->friends().size() == 4; }));
    EXPECT_EQ(backend.count("POST", "/api/friends/request/respond"), 1);
    friends->selectTab(0);
    keep(QStringLiteral("friends-880x700-") + look());
    closeOverlays();

    // Wide again: the friends tab of the side panel.
    resizeTo(1440, 900);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("clientSidebarFriends")) != nullptr; }));
    auto* friendsRow = visible<KitPressable>(QStringLiteral("clientSidebarFriends"));
    friendsRow->activate();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<FriendsContent>() && !visible<FriendsContent>()->friendsLoading(); }));
    // The same FriendsContent type is used in the sheet and in the panel, so the host's current
    // tab is what tells the docked form apart.
    EXPECT_EQ(openSidePanelHost()->current(), SidePanel::amici);
    keep(QStringLiteral("friends-docked-1440x900-") + look());
    // The task is there when a panel has something to close, so the optional is tested first. A
    // QCoro task can't be copied, hence the move.
    if (std::optional<QCoro::Task<void>> closing = closeSidePanelHost()) testsupport::run(std::move(*closing));
    settle();

    // A member of the leaderboard: a friend's progress, and a request to someone new.
    testsupport::run(showMemberProfileSheet(app.get(), c(), QStringLiteral("g1-m1")));
    // Progress is asked for with this member, who is a friend. The wait for g1-m6 further down
    // asks for the profile alone.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<MemberProfileContent>() && visible<MemberProfileContent>()->hasProgress(); }));
    keep(QStringLiteral("member-friend-1440x900-") + look());
    // The first profile has to go before the next opens, or the lookup by type could find the old
    // one.
    closeOverlays();
    testsupport::run(showMemberProfileSheet(app.get(), c(), QStringLiteral("g1-m6")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<MemberProfileContent>() != nullptr; }));
    MemberProfileContent* member = visible<MemberProfileContent>();
    // Started and not run to its end: friendAction opens a message form and waits for it, and the
    // lines below are what fill it in and send it.
    testsupport::start(member->friendAction(), m_opened);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QPlainTextEdit>(QStringLiteral("memberRequestMessage")) != nullptr; }));
    visible<QPlainTextEdit>(QStringLiteral("memberRequestMessage"))->setPlainText(QStringLiteral("Ti va un allenamento insieme?"));
    keep(QStringLiteral("member-request-1440x900-") + look());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("memberRequestSend")) != nullptr; }));
    auto* send = visible<KitPressable>(QStringLiteral("memberRequestSend"));
    send->activate();
    // The status turns to "pending_outgoing" on the profile under the form, so the pointer taken
    // before the form opened is still the one to watch.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return member->friendshipStatus() == QLatin1String("pending_outgoing"); }));
    EXPECT_EQ(lastBody(QStringLiteral("/api/friends/request")).value("to_user_id").toString(), "g1-m6");
    resizeTo(880, 700);
    keep(QStringLiteral("member-sent-880x700-") + look());
}

// From the wide home's sidebar: "Notifiche" docks the list in the side
// panel, its header button opens "Preferenze notifiche" for the client (her
// own text, no gym list asked), a switch saves at once, and closing the
// sheet reloads the list and its unread counter.
TEST_F(SocialAppTest, TheClientOpensHerNotificationPreferencesFromTheSidebar) {
    resizeTo(1440, 900);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    settle();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("clientSidebarNotifications")) != nullptr; }));
    visible<KitPressable>(QStringLiteral("clientSidebarNotifications"))->activate();
    ASSERT_TRUE(waitList());
    ASSERT_TRUE(shownList()->isDocked());
    // Cleared after the list has loaded, so the counts of 1 and 0 below concern the preferences
    // sheet and not the sign-in.
    backend.clearRequests();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("notificationsPrefs")) != nullptr; }));
    visible<KitPressable>(QStringLiteral("notificationsPrefs"))->activate();
    NotificationPrefsSheet* sheet = nullptr;
    // The lambda stores the sheet it finds in the outer pointer, so once the wait succeeds the
    // pointer is set and its loading is over.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        sheet = visible<NotificationPrefsSheet>(QStringLiteral("notificationPrefsSheet"));
        return sheet && !sheet->isLoading();
    }));
    EXPECT_FALSE(sheet->loadFailed());
    EXPECT_EQ(backend.count("GET", "/api/notifications/preferences"), 1);
    EXPECT_EQ(backend.count("GET", "/api/notifications/gyms"), 0) << "a client has no gyms to mute";
    auto* subtitle = visible<QLabel>(QStringLiteral("notificationPrefsGateSubtitle"));
    ASSERT_TRUE(subtitle);
    EXPECT_TRUE(subtitle->text().startsWith(QStringLiteral("Nessuna notifica quando un tornello rifiuta il tuo ingresso.")));
    keep(QStringLiteral("notification-prefs-sidebar-1440x900-") + look());

    AppSwitch* gate = nullptr;
    // More than one switch with this name may exist in the window, for example in a hidden copy of
    // the sheet, so the visible one is picked.
    for (AppSwitch* s : app->findChildren<AppSwitch*>(QStringLiteral("notificationPrefsGateSwitch")))
        if (s->isVisible()) gate = s;
    ASSERT_TRUE(gate);
    EXPECT_FALSE(gate->isOn());
    // The switch means "muted": it starts off, and turning it on sends muted true for gate_denied.
    // Reading it as "notifications on" would invert the check below.
    gate->toggle();
    // The backend records the PUT before the sheet has handled the reply, so the end of saving is
    // awaited too; gateMuted is read after it.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count("PUT", "/api/notifications/preferences") == 1 && !sheet->isSaving(); }));
    EXPECT_EQ(backend.requests("PUT", "/api/notifications/preferences").first().jsonObject(),
              (QJsonObject{{"key", "gate_denied"}, {"muted", true}}));
    EXPECT_TRUE(sheet->gateMuted());

    // Baselines taken with the sheet still open. The wait after closing asks for more than these,
    // not for an exact number, so extra reloads are fine.
    const int lists = backend.count("GET", "/api/notifications");
    const int counters = backend.count("GET", "/api/notifications/unread-count");
    OverlayRoute* route = OverlayRoute::of(sheet);
    ASSERT_TRUE(route);
    route->close();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        // Asks again by name whether a sheet is visible, because the pointer kept above may be
        // dangling once its route has closed.
        return !visible<NotificationPrefsSheet>(QStringLiteral("notificationPrefsSheet")) &&
               backend.count("GET", "/api/notifications") > lists && backend.count("GET", "/api/notifications/unread-count") > counters;
    })) << "the list and its counter reload when the sheet closes";
    EXPECT_TRUE(shownList() && shownList()->isDocked()) << "the docked list stays";
}

TEST_F(SocialAppTest, TheOwnersTapOnHisOtherGymSwitchesThereAndIsReplayedOnce) {
    resizeTo(1440, 900);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    settle();
    // Started without waiting for it to finish, since the sheet has to stay open while its entry
    // is tapped.
    testsupport::start(showNotificationsSheet(app.get(), c()), m_opened);
    ASSERT_TRUE(waitList());
    keep(QStringLiteral("notifications-owner-1440x900-") + look());
    backend.clearRequests();
    ASSERT_TRUE(tapEntry(QStringLiteral("n-701")));
    // The switch, then the replayed tap: a course to approve opens the courses.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        // The signed-in user's id becomes the gym's id after a switch, here "g2". Both conditions
        // are needed: the id shows that the switch is done, the location that the parked tap was
        // replayed afterwards.
        const std::optional<User> user = c().read(currentUserProvider);
        return user && user->id == QLatin1String("g2") && app->router()->location() == QLatin1String("/owner/courses");
    })) << app->router()->location().toStdString() << " user " << c().read(currentUserProvider)->id.toStdString()
        << " parked " << c().read(pendingNotificationTapProvider).has_value() << " list " << (shownList() != nullptr)
        << " switches " << backend.count("POST", "/api/owner/gyms/g2/switch");
    // The tap is parked in this provider while the program changes gym. It must be empty
    // afterwards, or the same tap could be replayed again.
    EXPECT_FALSE(c().read(pendingNotificationTapProvider).has_value());
    EXPECT_EQ(backend.count("POST", "/api/notifications/n-701/read"), 1) << "the replayed tap is not marked again";
    // One switch for the whole journey: the replay happens in the gym it belongs to, so it must
    // not ask for another.
    EXPECT_EQ(backend.count("POST", "/api/owner/gyms/g2/switch"), 1);
}

}  // namespace testsupport

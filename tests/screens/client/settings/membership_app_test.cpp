// Gym membership in the real program's window against the demo backend: a
// client of no gym reaches the gym discovery from the community feed's
// "Trova una palestra", at 1440x900 and 880x700, opens the join-by-code
// dialog and joins a gym from its card; the demo client invites a friend to
// a co-op workout from her workout card and he accepts in a program of his
// own. With MOVARA_SCREENSHOT_DIR set it keeps pictures
// (scripts/screenshot-membership; MOVARA_SCREENSHOT_LOOK=light).

#include "screens/community/community_app_fixture.h"

#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "screens/client/settings/gym_discovery_screen.h"
#include "services/websocket_service.h"
#include "support/fake_geolocation.h"
#include "support/session_harness.h"
#include "widgets/app_button.h"
#include "widgets/gym/coop_invite_sheet.h"
#include "widgets/home/home_workout_card.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace testsupport {

// Both tests drive one application window and look each page up again when they need it instead of
// keeping its pointer. A null answer therefore means that no such page is on screen, which is also
// how the first test sees the discovery page close.
class MembershipAppTest : public CommunityAppTest {
protected:
    // The base runs first because it provides the session whose preferences are written here. Both
    // flags are stored before a test signs in, so the home that opens finds them already set.
    void SetUp() override {
        CommunityAppTest::SetUp();
        session->prefs->setBool(QStringLiteral("client_home_tour_v1"), true);
        session->prefs->setBool(QStringLiteral("welcome_seen"), true);
    }
    // Settles after the resize, so lookups and pictures that follow see the layout of the new
    // size.
    void resizeTo(int w, int h) {
        app->resize(w, h);
        settle();
    }
    // Only the exact value "light" gives the light name; unset, empty or anything else gives
    // "dark". The result ends each picture's name, as in "discovery-880x700-dark", so runs in the
    // two looks keep separate pictures.
    QString look() const {
        return qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light") ? QStringLiteral("light")
                                                                                         : QStringLiteral("dark");
    }
    GymDiscoveryScreen* discovery() { return visible<GymDiscoveryScreen>(); }
    // The page is tested for null before it is asked about loading, so a page not yet built counts
    // as not ready, just like one still fetching its gyms.
    bool waitDiscovery() {
        return waitUntilAdvancing(clock, [&] { return discovery() && !discovery()->isLoading(); });
    }
};

TEST_F(MembershipAppTest, AClientOfNoGymFindsOneFromTheFeedAndJoinsIt) {
    // Granted before the page first opens: the checks further down expect a located page and a gym
    // request that carries "lat".
    session->geolocation->permission = platform::LocationPermission::whileInUse;
    // Starts from the route instead of the current page, so the same steps serve both sizes. The
    // feed has to show its "join" view before the button is looked up.
    const auto openFromFeed = [&] {
        app->router()->go(QStringLiteral("/community"));
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return feed() && feed()->shownView() == QLatin1String("join"); }));
        settle();
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("joinGymFind")) != nullptr; }));
        visible<KitPressable>(QStringLiteral("joinGymFind"))->activate();
        ASSERT_TRUE(waitDiscovery());
    };
    // Narrow: the page over the whole window, and the join-by-code dialog.
    resizeTo(880, 700);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.libero"), QStringLiteral("/home")));
    openFromFeed();
    keep(QStringLiteral("discovery-880x700-") + look());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("gymDiscoveryCode")) != nullptr; }));
    visible<KitPressable>(QStringLiteral("gymDiscoveryCode"))->activate();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QLineEdit>(QStringLiteral("joinGymCode")) != nullptr; }));
    // The code is typed for the picture only and never submitted: the dialog is closed next, and
    // the one join body checked below carries G1, not G4.
    visible<QLineEdit>(QStringLiteral("joinGymCode"))->setText(QStringLiteral("G4"));
    keep(QStringLiteral("join-code-880x700-") + look());
    closeOverlays();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<KitPressable>(QStringLiteral("gymDiscoveryBack")) != nullptr; }));
    visible<KitPressable>(QStringLiteral("gymDiscoveryBack"))->activate();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return discovery() == nullptr; })) << "the back arrow closes the page";

    // Wide: in place beside the sidebar.
    resizeTo(1440, 900);
    keep(QStringLiteral("feed-join-1440x900-") + look());
    openFromFeed();
    EXPECT_TRUE(discovery()->isLocated());
    EXPECT_EQ(discovery()->gyms().size(), 5);
    // The page was already opened once at the narrow size, so the latest request is the one
    // checked.
    EXPECT_TRUE(backend.requests("GET", "/api/public/gyms").last().queryValue("lat").has_value());
    keep(QStringLiteral("discovery-1440x900-") + look());

    // From the nearest gym's card.
    KitPressable* join = nullptr;
    // The cards share one object name and are told apart by their "gymCode" property. With no G1
    // card the pointer stays null and the assertion stops the test before the click.
    for (QWidget* card : discovery()->findChildren<QWidget*>(QStringLiteral("gymCard")))
        if (card->property("gymCode").toString() == QLatin1String("G1")) join = card->findChild<KitPressable*>("gymCardJoin");
    ASSERT_TRUE(join);
    join->activate();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return toastText() == QStringLiteral("Iscritto alla palestra!"); }));
    // The whole body is compared, so an additional field would fail here as well as a wrong code.
    EXPECT_EQ(lastBody(QStringLiteral("/api/client/join-gym")), (QJsonObject{{"gym_code", "G1"}}));
    // The code is still set after the success message: a finished join does not clear it on this
    // page.
    EXPECT_EQ(discovery()->joiningCode(), std::optional<QString>("G1"));
    keep(QStringLiteral("discovery-joined-1440x900-") + look());
}

// Two sessions share one backend and one clock: the client has the application window, while the
// trainer is a session without one, driven through his socket service.
TEST_F(MembershipAppTest, TheClientInvitesAFriendToCoopAndHeAcceptsInAProgramOfHisOwn) {
    resizeTo(1440, 900);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    std::shared_ptr<WebSocketService> myWs = c().read(websocketServiceProvider);
    SessionHarness trainer(backend, &clock);
    trainer.settled();
    ASSERT_TRUE(trainer.signIn(QStringLiteral("demo.trainer")));
    std::shared_ptr<WebSocketService> hisWs = trainer.container().read(websocketServiceProvider);
    // Both sockets must be open before anything is sent, since the invitation and its acceptance
    // travel over them.
    ASSERT_TRUE(waitUntil([&] { return myWs->isOpen() && hisWs->isOpen(); }));
    QStringList invitedBy;
    // The application is the connection's context object, so the connection ends with it at the
    // latest. Each invitation adds its sender's id, which the acceptance later needs.
    QObject::connect(hisWs.get(), &WebSocketService::coopInvites, app.get(),
                     [&](const QJsonObject& f) { invitedBy << f.value(QLatin1String("from_id")).toString(); });

    // The order of the sizes matters: the narrow sheet is closed after its picture, while the wide
    // one, coming last, stays open for the invitation sent from it below.
    for (const QSize size : {QSize(880, 700), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        resizeTo(size.width(), size.height());
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<HomeTappable>(QStringLiteral("homeWorkoutCoop")) != nullptr; }));
        visible<HomeTappable>(QStringLiteral("homeWorkoutCoop"))->activate();
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
            return visible<CoopModalContent>() && !visible<CoopModalContent>()->isLoading();
        }));
        keep(QStringLiteral("coop-sheet-%1x%2-").arg(size.width()).arg(size.height()) + look());
        if (size.width() == 880) closeOverlays();
    }
    // Read from his own session instead of being written out here. The same id picks his card in
    // the sheet and forms the expected route.
    const QString trainerId = trainer.container().read(currentUserProvider)->id;
    KitPressable* invite = nullptr;
    for (QWidget* card : visible<CoopModalContent>()->findChildren<QWidget*>("coopFriend"))
        if (card->property("friendId").toString() == trainerId) invite = card->findChild<KitPressable*>("coopInvite");
    ASSERT_TRUE(invite);
    invite->activate();
    ASSERT_TRUE(waitUntil([&] { return invitedBy.size() == 1; }));
    ASSERT_TRUE(visible<CoopModalContent>()->isWaiting());
    keep(QStringLiteral("coop-waiting-1440x900-") + look());
    // He answers with the id that arrived in the invitation, so the acceptance goes to whoever
    // really sent it.
    hisWs->sendCoopAccept(invitedBy.at(0));
    // Waits only for the start of the route and compares the whole afterwards, so a wrong partner
    // shows up as a readable difference and not as a timeout. The space in the name arrives
    // encoded as %20.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return app->router()->location().startsWith("/workouts?"); }));
    EXPECT_EQ(app->router()->location(), "/workouts?partner_id=" + trainerId + "&partner_name=Marco%20Bianchi");
    EXPECT_EQ(c().read(coopProvider).status, CoopStatus::active);
    keep(QStringLiteral("coop-accepted-1440x900-") + look());
    // Drops this test's share of the service before his session stops, so the local pointer does
    // not keep it alive beyond that.
    hisWs.reset();
    trainer.stop();
}

}  // namespace testsupport

// The role splash: the 1 s wait for a push intent, the prefetch by role, no
// navigation while an intent is pending (also one that arrives during the
// prefetch), a role outside the five dispatched like a client without the
// warm-up, a gym switch asked for while no switch is available, and a page
// destroyed while it waits (its tasks end with it and do nothing after).

#include "screens/auth/loading_splash_screen.h"

#include "config/api_config.h"
#include "core/provider_container.h"
#include "providers/client_data_providers.h"
#include "providers/gym_providers.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "services/storage_service.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <QTest>

namespace {

// Builds the splash directly on the session's container and reads the chosen route from
// dispatchedTo(). An empty route after finishing means that the page left the navigation to
// others.
class SplashTest : public testsupport::SessionTest {
protected:
    void TearDown() override {
        // The page works on the session's container, so it must go before the base class tears
        // down. Left to the member's destructor, it would outlive TearDown().
        splash.reset();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    void start() {
        // Drops the requests made by signing in, so later counts cover this visit only.
        backend.clearRequests();
        // When an earlier page is still held, the new one is constructed before the old one is
        // destroyed.
        splash = std::make_unique<LoadingSplashScreen>(c());
        splash->resize(400, 400);
        splash->show();
        QCoreApplication::processEvents();
        // A second pass handles what the first one queued. The clock does not move here, so the
        // page's timed wait has not advanced when start() returns.
        QCoreApplication::processEvents();
    }
    // Moves the test clock while waiting, so the page's one second wait needs no real second. A
    // false result means that the page never finished, hence the ASSERT_TRUE around each call.
    bool finish() {
        return testsupport::waitUntilAdvancing(clock, [&] { return splash->hasFinished(); });
    }
    int gets(const char* path) { return backend.count(QStringLiteral("GET"), QString::fromLatin1(path)); }
    std::unique_ptr<LoadingSplashScreen> splash;
};

TEST_F(SplashTest, AClientWithoutIntentWaitsOneSecondThenPrefetchesAndGoesHome) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    start();
    // One millisecond short of the full wait.
    clock.advance(999);
    // Lets any request sent too early arrive, so the zero count below means something.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(splash->hasFinished());
    EXPECT_EQ(gets("/api/client/data"), 0) << "nothing is prefetched during the wait";
    ASSERT_TRUE(finish());
    EXPECT_EQ(splash->dispatchedTo(), QStringLiteral("/home"));
    EXPECT_GE(gets("/api/client/data"), 1);
    // Waited for rather than counted at once, because the page may finish before these requests
    // reach the backend.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/messages/unread-count")));
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/notifications/unread-count")));
    EXPECT_TRUE(c().read(storageServiceProvider)->wasBiometricAsked()) << "the enrolment prompt was offered";
}

TEST_F(SplashTest, APendingIntentPrefetchesItsListAndLeavesTheNavigation) {
    // Each case sets one intent and names the list it should prefetch. For the client cases the
    // path that must stay unfetched is the role's own bundle, so an intent replaces the normal
    // prefetch. For the trainer the notifications intent loads the trainer bundle and not the
    // notification list.
    struct Case {
        const char* user;
        std::function<void(core::ProviderContainer&)> set;
        const char* prefetched;  // nullptr: no list
        const char* notFetched;
    } cases[] = {
        {"demo.client", [](core::ProviderContainer& c) { c.notifier(pendingOpenChatId).set(QStringLiteral("c-11")); },
         "/api/messages/conversations", "/api/client/data"},
        {"demo.client", [](core::ProviderContainer& c) { c.notifier(pendingOpenFriends).set(1); }, "/api/friends",
         "/api/client/data"},
        {"demo.client", [](core::ProviderContainer& c) { c.notifier(pendingOpenPostId).set(QStringLiteral("7")); },
         nullptr, "/api/client/data"},
        {"demo.trainer", [](core::ProviderContainer& c) { c.notifier(pendingOpenNotifications).set(1); },
         "/api/trainer/data", "/api/notifications"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user);
        ASSERT_TRUE(session->signIn(QString::fromLatin1(k.user)));
        // Set before the page exists, so the intent is already pending when the splash first
        // looks.
        k.set(c());
        start();
        ASSERT_TRUE(finish());
        EXPECT_TRUE(splash->dispatchedTo().isEmpty()) << "the push routing navigates";
        if (k.prefetched) { EXPECT_GE(gets(k.prefetched), 1); }
        EXPECT_EQ(gets(k.notFetched), 0);
        // The page goes first, so it cannot react to the intents being cleared. All four are
        // cleared whichever was set, and the next case starts with none pending.
        splash.reset();
        c().notifier(pendingOpenChatId).set(std::nullopt);
        c().notifier(pendingOpenFriends).set(0);
        c().notifier(pendingOpenPostId).set(std::nullopt);
        c().notifier(pendingOpenNotifications).set(0);
    }
}

TEST_F(SplashTest, AnIntentDuringTheWaitOrThePrefetchStopsTheNavigation) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    start();
    // Well inside the one second wait, so the intent arrives while the page is still waiting for
    // one.
    clock.advance(400);
    c().notifier(pendingOpenAppointments).set(1);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(splash->dispatchedTo().isEmpty());
    EXPECT_GE(gets("/api/client/appointments"), 1) << "it ended the wait at once";
    // Without this the second visit would start with an intent pending and never reach the role
    // prefetch.
    c().notifier(pendingOpenAppointments).set(0);

    // During the role prefetch (the bundle answers late).
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::json(QJsonObject{}).heldBack(), 1);
    // Discards the bundle from earlier, so that the second visit has to request it and meets the
    // held reply.
    session->container().invalidate(clientDataProvider);
    start();
    clock.advance(1000);
    // Proves that the prefetch is under way before the intent is set; setting it sooner would only
    // repeat the first half.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data")));
    c().notifier(pendingOpenLessonReconfirm).set(QJsonObject{{"lesson_id", 4}});
    // The reply is still held here, so the page finishes without waiting for the bundle.
    ASSERT_TRUE(finish());
    EXPECT_TRUE(splash->dispatchedTo().isEmpty());
    backend.releaseHeld();
}

TEST_F(SplashTest, ARoleOutsideTheFiveGoesHomeWithoutWarmUpOrPrompt) {
    // A copy of the client's account with a new id, name and role, so the role is the only
    // difference that matters to the splash.
    fake::GymAccount odd = *backend.gym().account(QStringLiteral("demo.client"));
    odd.userId = QStringLiteral("odd-1");
    odd.username = QStringLiteral("demo.coach");
    odd.role = QStringLiteral("coach");
    backend.gym().addAccount(odd);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.coach")));
    start();
    ASSERT_TRUE(finish());
    EXPECT_EQ(splash->dispatchedTo(), QStringLiteral("/home"));
    EXPECT_GE(gets("/api/client/data"), 1);
    // The warm-up could follow the dispatch, so the absence checks wait until nothing more is
    // under way.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gets("/api/messages/unread-count"), 0);
    EXPECT_FALSE(c().read(storageServiceProvider)->wasBiometricAsked());
}

TEST_F(SplashTest, ProfessionalsGoToTheirConsoles) {
    const QList<QPair<QString, QString>> cases{{"demo.owner", "/owner"},
                                               {"demo.trainer", "/trainer"},
                                               {"demo.nutri", "/nutritionist"},
                                               {"demo.staff", "/staff"}};
    for (const auto& [user, route] : cases) {
        SCOPED_TRACE(user.toStdString());
        ASSERT_TRUE(session->signIn(user));
        start();
        ASSERT_TRUE(finish());
        EXPECT_EQ(splash->dispatchedTo(), route);
    }
}

TEST_F(SplashTest, AGymSwitchRunsOnceBeforeTheDispatch) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    const QList<GymInfo> gyms = c().read(ownerGymsProvider);
    // The test switches to the second entry, so the list must hold at least two.
    ASSERT_GE(gyms.size(), 2);
    c().notifier(pendingGymSwitchProvider).set(gyms[1]);
    start();
    ASSERT_TRUE(finish());
    // The request is used up by the visit, so a later splash would not switch again.
    EXPECT_FALSE(c().read(pendingGymSwitchProvider).has_value());
    // The path carries the gym's id, so this checks the target as well as the single call.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), ApiConfig::ownerGymSwitch(gyms[1].id)), 1);
    EXPECT_EQ(splash->dispatchedTo(), QStringLiteral("/owner"));
}

TEST_F(SplashTest, APageGoneWhileItWaitsEndsItsTasksAndDoesNothingAfter) {
    // The first case stops 400 ms into the one second wait. The second does not advance the clock
    // at all, because there the page is destroyed before its switch has begun.
    struct Case {
        const char* name;
        const char* user;
        bool gymSwitch;  // destroyed during the wait for the previous page, before the switch
        qint64 advanceBefore;
    } cases[] = {
        {"the 1 s wait for an intent", "demo.client", false, 400},
        {"the frames before a gym switch", "demo.owner", true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(session->signIn(QString::fromLatin1(k.user)));
        // Kept outside the branch because the checks after the page is gone need the same gym's
        // id.
        std::optional<GymInfo> gym;
        if (k.gymSwitch) {
            const QList<GymInfo> gyms = c().read(ownerGymsProvider);
            ASSERT_GE(gyms.size(), 2);
            gym = gyms[1];
            c().notifier(pendingGymSwitchProvider).set(gym);
        }
        start();
        clock.advance(k.advanceBefore);
        // Guards the case itself: a page that had already finished would have no waiting task left
        // to end.
        ASSERT_FALSE(splash->hasFinished());
        // Taken while the page is alive, as the baseline for the comparison after it is destroyed.
        const int waiting = clock.pendingTimers();
        splash.reset();
        QCoreApplication::processEvents();
        // The page's own timer went with it: no task stays suspended on it.
        EXPECT_LT(clock.pendingTimers(), waiting);

        // An intent arriving later, and time passing, wake nothing of the page.
        backend.clearRequests();
        // The same intent makes a living splash fetch the conversations in the test above, so a
        // zero count below shows that nobody reacted to it.
        c().notifier(pendingOpenChatId).set(QStringLiteral("c-11"));
        // Three times the page's wait, so a timer left behind would have fired by now.
        clock.advance(3000);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(gets("/api/messages/conversations"), 0);
        EXPECT_EQ(gets("/api/client/data"), 0);
        EXPECT_EQ(gets("/api/owner/dashboard-bundle"), 0);
        if (gym) {
            EXPECT_EQ(backend.count(QStringLiteral("POST"), ApiConfig::ownerGymSwitch(gym->id)), 0)
                << "a switch not begun is not begun by a page that is gone";
            EXPECT_TRUE(c().read(pendingGymSwitchProvider).has_value()) << "it waits for the next visit";
            // No page consumed the switch, so it is cleared by hand and cannot leak into a
            // following case.
            c().notifier(pendingGymSwitchProvider).set(std::nullopt);
        }
        c().notifier(pendingOpenChatId).set(std::nullopt);
    }
}

}  // namespace

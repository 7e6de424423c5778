// Follow changes, the diet view's simplified mode, and the cross-screen
// intents and revision counters, in a program run against the demo backend.
#include "providers/follow_providers.h"
#include "providers/intent_providers.h"

#include "core/http_types.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using testsupport::run;

namespace {

// The request paths in the tests spell this id out, so a change here has to be made there as well.
const QString kLuca = QStringLiteral("g1-m2");

// Records the follow changes announced during a test, in order, so that a change shown and then
// taken back can be told from one that never showed.
class FollowAndIntentsTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function. Without this check the
        // code below would go on with a session that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        context = std::make_unique<QObject>();
        c().listen(followChangeProvider, context.get(),
                   [this](const std::optional<FollowChange>&, const std::optional<FollowChange>& next) {
                       // The provider holds an optional, and an empty value is not a change to
                       // record.
                       if (next) changes.append(*next);
                   });
    }
    void TearDown() override {
        // The listener is bound to this object and writes into `changes`, so it ends before the
        // session is taken down.
        context.reset();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }

    std::unique_ptr<QObject> context;
    QList<FollowChange> changes;
};

}  // namespace

TEST_F(FollowAndIntentsTest, AFollowShowsAtOnceAndTicksTheRevisionWhenConfirmed) {
    testsupport::Pending<bool> pending;
    // setFollowing gives no value to wait for, so a small coroutine turns its end into a bool. The
    // container is passed as a parameter, not captured: the lambda object is gone after this
    // statement, while parameters live on in the coroutine's frame.
    testsupport::start(
        [](core::ProviderContainer& c) -> QCoro::Task<bool> {
            co_await setFollowing(c, kLuca, true);
            co_return true;
        }(c()),
        pending);
    // Before the backend answers, the views already show the user followed.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first(), (FollowChange{kLuca, true}));
    // The change is announced at once, but the revision waits for the backend's answer, so whoever
    // reloads on a tick does not fetch the graph too early.
    EXPECT_EQ(c().read(followGraphRevisionProvider), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
    EXPECT_FALSE(pending.error);
    EXPECT_EQ(c().read(followGraphRevisionProvider), 1);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/users/g1-m2/follow")), 1);

    // Unfollowing counts as a change of the graph too, so the revision goes from 1 to 2 and not
    // back to 0.
    run(setFollowing(c(), kLuca, false));
    EXPECT_EQ(changes.last(), (FollowChange{kLuca, false}));
    EXPECT_EQ(c().read(followGraphRevisionProvider), 2);
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/users/g1-m2/follow")), 1);
}

TEST_F(FollowAndIntentsTest, AFailedFollowShowsTheReverseAndLeavesTheRevision) {
    struct Case {
        const char* name;
        fake::Reply reply;
    };
    for (const Case& cs : {Case{"offline", fake::Reply::dropped()},
                           Case{"refused", fake::Reply::detail(404, QStringLiteral("Utente non trovato"))}}) {
        SCOPED_TRACE(cs.name);
        // Both cases share one session, so the changes recorded in the first are dropped before
        // the second.
        changes.clear();
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/users/g1-m2/follow"), cs.reply, 1);
        // A lost connection and a 404 reach the caller as the same exception type, after the shown
        // change has been reversed.
        EXPECT_THROW(run(setFollowing(c(), kLuca, true)), http::HttpError);
        EXPECT_EQ(changes, (QList<FollowChange>{{kLuca, true}, {kLuca, false}}));
        EXPECT_EQ(c().read(followGraphRevisionProvider), 0);
        // The provider keeps the reversing change as its last value, so a view that reads it later
        // sees the user as not followed.
        EXPECT_EQ(c().read(followChangeProvider), (std::optional<FollowChange>(FollowChange{kLuca, false})));
    }
}

TEST_F(FollowAndIntentsTest, TheSimplifiedDietViewIsAPreferenceOfTheComputer) {
    EXPECT_FALSE(c().read(dietSimplifiedProvider));
    testsupport::Pending<bool> writing;
    testsupport::start(
        [](core::ProviderContainer& c) -> QCoro::Task<bool> {
            co_await c.notifier(dietSimplifiedProvider).set(true);
            co_return true;
        }(c()),
        writing);
    // Read before the event loop gets a turn, so the new value cannot depend on the write having
    // finished.
    EXPECT_TRUE(c().read(dietSimplifiedProvider));  // at once
    ASSERT_TRUE(testsupport::waitUntil([&] { return writing.done; }));
    EXPECT_EQ(session->prefs->getBool(QStringLiteral("diet_simplified_mode")), std::optional<bool>(true));

    // Another account, then a new run of the program: still simplified.
    run(session->notifier().logout());
    EXPECT_TRUE(c().read(dietSimplifiedProvider));
    // Dropped first, so that the listener set up for the old run does not reach into the restart.
    // TearDown() resets it again, which does nothing on an empty pointer.
    context.reset();
    session->restart();
    // Nobody has signed in since the restart, so the value comes from the computer's preferences
    // and not from an account.
    EXPECT_TRUE(session->container().read(dietSimplifiedProvider));
}

TEST_F(FollowAndIntentsTest, RequestTicksCountEveryRequestAndOneShotValuesAreTakenOnce) {
    // Two requests for a new post: the tick goes 0, 1, 2 and the page hears both.
    QList<int> heard;
    // The listener hears changes and not the value at the start, so the 0 is missing from the
    // expected list.
    c().listen(pendingCreatePostProvider, context.get(), [&heard](const int&, const int& next) { heard.append(next); });
    bumpTick(c(), pendingCreatePostProvider);
    bumpTick(c(), pendingCreatePostProvider);
    EXPECT_EQ(heard, (QList<int>{1, 2}));

    // The workout library acts once per request, not once per opening.
    EXPECT_FALSE(takeShowSplitsTabRequest(c()));
    bumpTick(c(), pendingShowSplitsTabProvider);
    EXPECT_TRUE(takeShowSplitsTabRequest(c()));
    EXPECT_FALSE(takeShowSplitsTabRequest(c()));  // opened again, no new request
    // Taking a request does not set the tick back. It stands at 2 after this second bump, and the
    // take answers true because the tick has moved since the last one.
    bumpTick(c(), pendingShowSplitsTabProvider);
    EXPECT_TRUE(takeShowSplitsTabRequest(c()));

    // A meal scan asked while the diet view is closed starts when it opens, once.
    c().notifier(pendingMealScanProvider).set(true);
    EXPECT_TRUE(takeMealScanRequest(c()));
    // Unlike a tick, this flag is cleared by the take itself, which is why the second take finds
    // nothing.
    EXPECT_FALSE(c().read(pendingMealScanProvider));
    EXPECT_FALSE(takeMealScanRequest(c()));

    c().notifier(pendingProfilePostsTabProvider).set(3);
    EXPECT_EQ(takeProfilePostsTabRequest(c()), std::optional<int>(3));
    EXPECT_EQ(takeProfilePostsTabRequest(c()), std::nullopt);

    // The account-change reset leaves ticks, counters and waiting one-shot values alone.
    bumpTick(c(), gymProfileRevisionProvider);
    bumpTick(c(), kioskDevicesRevisionProvider);
    bumpTick(c(), communityPostsRevisionProvider);
    // The earlier scan request was already taken, so a new one is set to have something waiting
    // across the account change.
    c().notifier(pendingMealScanProvider).set(true);
    c().notifier(composerActiveProvider).set(true);
    run(session->notifier().logout());
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // Lets outstanding provider updates run first, so a reset caused by the account change would
    // already show in the values read below.
    c().flush();
    EXPECT_EQ(c().read(pendingCreatePostProvider), 2);
    EXPECT_EQ(c().read(pendingShowSplitsTabProvider), 2);
    EXPECT_EQ(c().read(gymProfileRevisionProvider), 1);
    EXPECT_EQ(c().read(kioskDevicesRevisionProvider), 1);
    EXPECT_EQ(c().read(communityPostsRevisionProvider), 1);
    EXPECT_TRUE(c().read(pendingMealScanProvider));
    EXPECT_TRUE(c().read(composerActiveProvider));
}

// The community feeds against the fake backend and its demo community:
// the disk copy in the response cache (read again by a second program run),
// joined and forced first-page loads, the resume rule, rows announced on the
// hosted database's channel, and the optimistic likes, saves and event
// participation with their rollbacks, removals that reach the other scope's
// copy, new posts among the pinned ones and the stats patches other screens
// publish.

#include "providers/community_providers.h"

#include "core/box_store.h"
#include "core/provider_container.h"
#include "models/community_posts.h"
#include "providers/auth_notifier.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/intent_providers.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/swr.h"
#include "services/persistent_cache.h"
#include "services/sync_queue.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/provider_run_test.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "utils/reply_details.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// Both scopes share this path and differ only in the scope query value. A script or a hold set on
// kCfFeed names no scope, so a test with both feeds open has to know which one is loading while a
// scripted answer waits.
const QString kCfGet = QStringLiteral("GET");
const QString kCfPost = QStringLiteral("POST");
const QString kCfFeed = QStringLiteral("/api/community/feed");
const QString kCfLocal = QStringLiteral("local");
const QString kCfGlobal = QStringLiteral("global");
// The account id used in the disk keys. It has to belong to the account that SetUp signs in, since
// diskCopy looks under this id by default for what that account's feeds have written.
const QString kCfGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// Builds a post with five default fields. The extra fields go in last, and QJsonObject::insert
// replaces the value of a key already there: cfPost("five", {{"like_count", 5}}) ends with 5 likes
// and keeps the other defaults. Fields such as comment_count are absent unless a test adds them.
QJsonObject cfPost(const QString& id, std::initializer_list<QPair<QString, QJsonValue>> more = {}) {
    // The explicit QString gives QJsonValue a type it accepts even where Qt's string builder makes
    // operator+ return a proxy object.
    QJsonObject p{{"id", id}, {"post_type", "text"}, {"content", QString(QStringLiteral("Post ") + id)}, {"like_count", 0}, {"is_liked_by_me", false}};
    for (const auto& [k, v] : more) p.insert(k, v);
    return p;
}

// With the defaults this is a last page: next_cursor is JSON null and has_more is false. An empty
// list gives the valid answer of a feed without posts, which is not the same as a failed load.
QJsonObject cfPage(const QList<QJsonObject>& posts, const QJsonValue& cursor = QJsonValue(), bool more = false) {
    QJsonArray list;
    for (const QJsonObject& p : posts) list.append(p);
    return QJsonObject{{"posts", list}, {"next_cursor", cursor}, {"has_more", more}};
}

// Ids run from prefix + 0 to prefix + (n - 1), so 60 posts are n-0 to n-59. Different sizes and
// prefixes let a test tell a page read from disk from one that the backend answered.
QList<QJsonObject> cfNumbered(int n, const QString& prefix = QStringLiteral("n-")) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i) out.append(cfPost(prefix + QString::number(i)));
    return out;
}

// Tests steer both the answers and the time. A scripted reply decides what a request gets, a held
// one keeps a load unfinished while the state is inspected, and the virtual clock moves only when
// a test moves it or waits with waitUntilAdvancing. Feed subscriptions hang on context, so
// resetting it ends them.
class CommunityFeedTest : public testsupport::ProviderRunTest {
protected:
    void SetUp() override {
        ProviderRunTest::SetUp();
        // The base SetUp has to run first because it provides the harness. A failed ASSERT here
        // makes GoogleTest skip the test body, so no test runs without its session.
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave answers held. They are released before
        // the base class tears down, so that no request is still waiting for one at that point.
        backend.releaseHeld();
        backend.clearScripts();
        ProviderRunTest::TearDown();
    }
    int feedReads(const QString& scope) {
        int n = 0;
        // Each comparison adds 1 or 0, so reads of the other scope on the same path do not count.
        for (const fake::RecordedRequest& r : backend.requests(kCfGet, kCfFeed)) n += r.queryValue(QStringLiteral("scope")) == scope;
        return n;
    }
    // Keeps a scope's feed alive (as its tab does) and waits for its first page.
    CommunityFeedNotifier& open(const QString& scope, bool waitForPage = true) {
        // The callback is empty because only the subscription matters: it keeps the feed in use
        // until context goes. After restartProgram a test calls open again instead of keeping the
        // earlier reference.
        c().watch(communityFeedProvider(scope), context.get(), [](const CommunityFeedState&) {});
        // The wait ends when loading turns false, which is not proof that page 1 arrived: a disk
        // copy also ends loading while page 1 is still on its way. Tests that need to see that
        // moment pass waitForPage = false.
        if (waitForPage) { EXPECT_TRUE(waitUntilAdvancing(clock, [&] { return !state(scope).loading; })); }
        return c().notifier(communityFeedProvider(scope));
    }
    // Returns a snapshot by value. A change made after the call shows only in a new call, which is
    // why the tests ask again after each step.
    CommunityFeedState state(const QString& scope) { return c().read(communityFeedProvider(scope)); }
    std::optional<QJsonObject> postIn(const QString& scope, const QString& id) {
        // The range is a data member of the temporary state, so the temporary lives until the loop
        // ends. A getter returning a reference to the list would not extend its life in the same
        // way.
        for (const QJsonObject& p : state(scope).posts)
            if (posts::postId(p) == id) return p;
        return std::nullopt;
    }
    PersistentCache& cache() { return *c().read(persistentCacheProvider); }
    // Reads through the cache, so it also sees an entry that is still waiting to be committed. An
    // entry that is missing and one that is not a JSON object both give nullopt. Passing nullopt
    // as the user selects the anonymous copy.
    std::optional<QJsonObject> diskCopy(const QString& scope, const std::optional<QString>& user = kCfGiulia) {
        const std::optional<QJsonValue> v = testsupport::run(cache().read(CommunityFeedNotifier::diskKey(scope, user)));
        if (!v || !v->isObject()) return std::nullopt;
        return v->toObject();
    }
    testsupport::FakeHostedDbClient& realtime() { return *harness->hostedDb->fakeClient(); }
};

// --- the disk copy ---------------------------------------------------------------

TEST_F(CommunityFeedTest, TheDiskCopyHoldsTheFirst40PostsAndShowsAtOnceInTheNextRun) {
    // The page is larger than the copy may be, 60 posts against 40, so the two sizes checked below
    // show that only the stored copy is cut while the feed on screen keeps all 60.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(cfNumbered(60), QStringLiteral("o60"), true)), 1);
    open(kCfLocal);
    ASSERT_EQ(state(kCfLocal).posts.size(), 60);
    std::optional<QJsonObject> copy = diskCopy(kCfLocal);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value("posts").toArray().size(), 40) << "at most 40 posts are kept";
    EXPECT_EQ(copy->value("next_cursor").toString(), QStringLiteral("o60"));
    EXPECT_TRUE(copy->value("has_more").toBool());

    // A second run reads it before page 1 answers: the posts show, without the skeleton.
    context.reset();
    // The old context goes before the restart so that its watch does not outlive the run it
    // belongs to. A new one has to exist before open, which hands context.get() to the container.
    restartProgram();
    context = std::make_unique<QObject>();
    // Page 1 is held back so that the disk copy can be observed. Answered at once, the three fresh
    // posts could replace the 40 stored ones before the test looked.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(cfNumbered(3, QStringLiteral("fresh-")))).heldBack(), 1);
    open(kCfLocal, false);
    ASSERT_TRUE(waitUntil([&] { return state(kCfLocal).posts.size() == 40; }));
    EXPECT_FALSE(state(kCfLocal).loading);
    EXPECT_EQ(state(kCfLocal).pageCursor, std::optional<QString>(QStringLiteral("o60")));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCfFeed) == 1; }));
    backend.releaseHeld(kCfFeed);
    // Page 1 replaces the copy and is not merged into it: 3 posts, not 43. Its has_more of false
    // also takes the place of the stored true, as the last check shows.
    ASSERT_TRUE(waitUntil([&] { return state(kCfLocal).posts.size() == 3; }));
    EXPECT_EQ(state(kCfLocal).refreshGeneration, 0) << "the first load is not a forced one";
    EXPECT_FALSE(state(kCfLocal).morePages);
}

// The copy's commit and disk sync run on the cache's writer thread: with the
// disk slow, the copy answers from memory and is not yet in the box.
TEST_F(CommunityFeedTest, TheDiskCopyIsCommittedOffTheUiThreadAndReadAtOnce) {
    // This is the full key of the entry in the box: the cache's own scope combined with the feed's
    // disk key. The lambda below opens the box directly and so bypasses the cache's memory, which
    // would answer too early.
    const QString key = PersistentCache::entryKey(cache().scope(), CommunityFeedNotifier::diskKey(kCfLocal, kCfGiulia));
    const auto onDisk = [&] { return harness->boxes().open(PersistentCache::kBoxName)->getRaw(key).has_value(); };
    ASSERT_FALSE(onDisk());
    // The hold has to be in place before the feed opens, because the write it should catch is
    // started by the first page.
    cache().holdWrites(true);  // a slow disk
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(cfNumbered(5))), 1);
    open(kCfLocal);
    ASSERT_EQ(state(kCfLocal).posts.size(), 5);
    EXPECT_FALSE(onDisk()) << "not committed on the UI thread";
    const std::optional<QJsonObject> copy = diskCopy(kCfLocal);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value("posts").toArray().size(), 5);
    cache().holdWrites(false);
    // Lifting the hold only lets the writer thread continue. Without this wait the box could be
    // read before the commit and the last check would fail by chance.
    ASSERT_TRUE(cache().waitForWrites());
    EXPECT_TRUE(onDisk());
}

// A day is 86,400 s, so the 86,401 s used here lie one second past the limit. The clock moves
// after the restart and before the feed opens, since the copy's age is judged when the new run
// reads it.
TEST_F(CommunityFeedTest, ACopyOlderThanADayIsNotShownAndAFailedPage1KeepsWhatIsShown) {
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(cfNumbered(5))), 1);
    open(kCfLocal);
    context.reset();
    restartProgram();
    context = std::make_unique<QObject>();
    // 86 401 s later the copy is dropped: the skeleton shows until page 1 answers.
    clock.advance(86401LL * 1000);
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(cfNumbered(2, QStringLiteral("late-")))).heldBack(), 1);
    open(kCfLocal, false);
    // The held request shows that the feed has got as far as asking for page 1. Checked earlier,
    // an empty list could merely mean that the disk had not been read yet.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCfFeed) == 1; }));
    EXPECT_TRUE(state(kCfLocal).loading);
    EXPECT_TRUE(state(kCfLocal).posts.isEmpty());
    backend.releaseHeld(kCfFeed);
    ASSERT_TRUE(waitUntil([&] { return !state(kCfLocal).loading; }));
    EXPECT_EQ(state(kCfLocal).posts.size(), 2);
    // Page 1 fails while posts are shown: they stay, with the error.
    backend.script(kCfGet, kCfFeed, fake::Reply::detail(503, QStringLiteral("Manutenzione in corso")), 1);
    // A failed load does not throw: the call ends normally and the failure appears only in the
    // state, with the reply's detail text as the error. Callers have to look at the state to
    // notice it.
    testsupport::run(c().notifier(communityFeedProvider(kCfLocal)).loadFeed(true));
    EXPECT_EQ(state(kCfLocal).posts.size(), 2);
    EXPECT_FALSE(state(kCfLocal).loading);
    EXPECT_EQ(state(kCfLocal).error, std::optional<QString>(QStringLiteral("Manutenzione in corso")));
}

TEST_F(CommunityFeedTest, NobodySignedInReadsTheAnonymousCopy) {
    // The keys are compared with literal text because a later run has to find what an earlier one
    // wrote. A changed format would leave existing copies unread.
    EXPECT_EQ(CommunityFeedNotifier::diskKey(kCfGlobal, std::nullopt), QStringLiteral("community_feed:global:anon"));
    EXPECT_EQ(CommunityFeedNotifier::diskKey(kCfLocal, kCfGiulia), QStringLiteral("community_feed:local:") + kCfGiulia);
    testsupport::run(harness->notifier().logout());
    context = std::make_unique<QObject>();
    // The cache scope is read after the logout, so the entry lands where a feed without a user
    // will look for it.
    cache().writeNow(cache().scope(), CommunityFeedNotifier::diskKey(kCfGlobal, std::nullopt),
                    cfPage(cfNumbered(4, QStringLiteral("anon-"))));
    open(kCfGlobal, false);
    ASSERT_TRUE(waitUntil([&] { return state(kCfGlobal).posts.size() == 4; }));
    // Waiting for the error first gives the next check its meaning: only once page 1 has failed do
    // the 4 remaining posts show that the failure did not clear the copy.
    ASSERT_TRUE(waitUntil([&] { return state(kCfGlobal).error.has_value(); })) << "page 1 needs a session";
    EXPECT_EQ(state(kCfGlobal).posts.size(), 4) << "the copy stays";
}

// --- loads ---------------------------------------------------------------------

TEST_F(CommunityFeedTest, UnforcedLoadsJoinTheOneInFlightAForcedOneWaitsAndLoadsAgain) {
    CommunityFeedNotifier& feed = open(kCfLocal);
    const int before = feedReads(kCfLocal);
    const int generation = state(kCfLocal).refreshGeneration;
    // The hold covers the whole path and not just one reply, because the forced load's later
    // request has to be caught as well.
    backend.setAnswersHeld(true, kCfFeed);
    testsupport::Pending<std::monostate> first, joined, forced;
    testsupport::start(feed.loadFeed(false), first);
    testsupport::start(feed.loadFeed(false), joined);
    testsupport::start(feed.loadFeed(true), forced);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCfFeed) == 1; }));
    // Having one request held does not rule out a second about to be sent. Only once everything is
    // quiet does a count of before + 1 show that the other two calls sent nothing.
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(feedReads(kCfLocal), before + 1) << "one request for the three calls so far";
    // This frees what is held now, but the hold on the path stays on. The forced load's own
    // request is therefore held in turn, which lets the test see that forced is not done yet.
    backend.releaseHeld(kCfFeed);
    ASSERT_TRUE(waitUntil([&] { return first.done && joined.done; }));
    // The forced load starts afresh once the first ended.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCfFeed) == 1; }));
    EXPECT_EQ(feedReads(kCfLocal), before + 2);
    EXPECT_FALSE(forced.done);
    // The hold ends before the release, so nothing that follows can get stuck. In total three
    // calls made two requests and raised the generation by 1.
    backend.setAnswersHeld(false, kCfFeed);
    backend.releaseHeld(kCfFeed);
    ASSERT_TRUE(waitUntil([&] { return forced.done; }));
    EXPECT_EQ(state(kCfLocal).refreshGeneration, generation + 1) << "only the forced load raises it";
    EXPECT_EQ(state(kCfLocal).newPostCount, 0);
}

TEST_F(CommunityFeedTest, ComingBackAfterMoreThan300SecondsOrWithAnErrorReloads) {
    open(kCfLocal);
    auto& lifecycle = c().notifier(appLifecycleProvider);
    // Goes to the background, lets ms pass and comes back. Waiting for quiet gives a reload time
    // to reach the backend; without it, a check that nothing was read could pass merely because it
    // came too soon.
    const auto resumeAfter = [&](qint64 ms) {
        lifecycle.set(AppLifecycleState::paused);
        clock.advance(ms);
        lifecycle.set(AppLifecycleState::resumed);
        EXPECT_TRUE(testsupport::waitUntilQuiet());
    };
    // A load now, without virtual time passing after it.
    testsupport::run(c().notifier(communityFeedProvider(kCfLocal)).loadFeed(true));
    const int before = feedReads(kCfLocal);
    // The limit itself is not stale; only an age above it is. As this resume loads nothing, the
    // age keeps growing, and the next one after 1,000 ms meets a feed of 301 s, which reloads and
    // raises the generation as a forced load does.
    resumeAfter(300 * 1000);
    EXPECT_EQ(feedReads(kCfLocal), before) << "exactly 300 s is not stale";
    const int generation = state(kCfLocal).refreshGeneration;
    resumeAfter(1000);
    ASSERT_TRUE(waitUntil([&] { return feedReads(kCfLocal) == before + 1 && state(kCfLocal).refreshGeneration == generation + 1; }));
    // A feed with an error reloads on resume whatever its age.
    backend.script(kCfGet, kCfFeed, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    testsupport::run(c().notifier(communityFeedProvider(kCfLocal)).loadFeed(true));
    ASSERT_TRUE(state(kCfLocal).error.has_value());
    // The failed load is only 1 s old at the next resume, far below the 300 s limit, so the extra
    // read can come only from the error.
    const int withError = feedReads(kCfLocal);
    resumeAfter(1000);
    ASSERT_TRUE(waitUntil([&] { return feedReads(kCfLocal) == withError + 1 && !state(kCfLocal).error; }));
    // A manual refresh tick reloads too.
    bumpTick(c(), manualRefreshTickProvider);
    ASSERT_TRUE(waitUntil([&] { return feedReads(kCfLocal) == withError + 2; }));
}

// --- the channel -----------------------------------------------------------------

TEST_F(CommunityFeedTest, ChannelRowsCountNewPostsOfTheGymAndReloadItsShowcase) {
    // The showcase is watched so that a reload triggered by a row leads to a request that the test
    // can count.
    c().watch(pinnedShowcaseProvider(QString()), context.get(), [](const core::AsyncValue<QJsonObject>&) {});
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return c().read(pinnedShowcaseProvider(QString())).hasValue(); }));
    open(kCfLocal);
    open(kCfGlobal);
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 1000)) << "the showcase's first refresh is over";
    ASSERT_TRUE(realtime().openChannels().contains(QStringLiteral("feed-posts:local")));
    // The local channel has two bindings: the first takes inserted rows, the second is limited to
    // promotions by its filter. The checks rely on this order.
    const QList<platform::RealtimeBinding> bindings = realtime().bindingsOf(QStringLiteral("feed-posts:local"));
    ASSERT_EQ(bindings.size(), 2);
    EXPECT_EQ(bindings.at(0).event, QStringLiteral("INSERT"));
    EXPECT_EQ(bindings.at(1).filter, QStringLiteral("post_type=eq.promo"));
    // Taken from the loaded page, so that the second case delivers a row whose post is already on
    // screen.
    const QString existing = posts::postId(state(kCfLocal).posts.first());
    const auto insert = [&](const QString& scope, const QJsonObject& row) {
        realtime().deliver(QStringLiteral("feed-posts:") + scope, QStringLiteral("INSERT"), QStringLiteral("community_posts"), row);
    };
    const struct Case {
        const char* what;
        QString scope;
        QJsonObject row;
        // The counts are running totals after each case, not what the case adds, so the order of
        // the rows matters. The first case brings the local count to 1, and the next five leave it
        // there because none of their rows is counted.
        int localCount, globalCount;
        bool showcaseReload;
    } cases[] = {
        {"a new post of the gym", kCfLocal, QJsonObject{{"id", "new-1"}, {"post_type", "text"}, {"gym_id", "g1"}}, 1, 0, false},
        {"a post already shown", kCfLocal, QJsonObject{{"id", existing}, {"gym_id", "g1"}}, 1, 0, false},
        {"another gym's post while the gym is known", kCfLocal, QJsonObject{{"id", "new-2"}, {"gym_id", "g9"}}, 1, 0, false},
        {"a promo of the gym reloads the showcase", kCfLocal, QJsonObject{{"id", "new-3"}, {"post_type", "promo"}, {"gym_id", "g1"}}, 1, 0, true},
        {"a pinned post of another gym", kCfLocal, QJsonObject{{"id", "new-4"}, {"is_pinned", true}, {"gym_id", "g9"}}, 1, 0, false},
        {"the gym's pinned post in the global feed", kCfGlobal, QJsonObject{{"id", "new-5"}, {"is_pinned", true}, {"gym_id", "g1"}}, 1, 0, false},
        {"a new post in the global feed", kCfGlobal, QJsonObject{{"id", "new-6"}, {"gym_id", "g9"}}, 1, 1, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        const int pinnedReads = backend.count(kCfGet, QStringLiteral("/api/community/pinned"));
        insert(tc.scope, tc.row);
        // Long enough for a reloaded showcase to have asked again.
        EXPECT_TRUE(testsupport::advanceQuietly(clock, 1000));
        // Both scopes are checked after each row, so a row delivered on one feed's channel that
        // changed the other feed's count would show up here.
        EXPECT_EQ(state(kCfLocal).newPostCount, tc.localCount);
        EXPECT_EQ(state(kCfGlobal).newPostCount, tc.globalCount);
        // Compares whether there was any new read with whether one was expected. The number of
        // reads does not matter, only that a row which should not touch the showcase causes none.
        EXPECT_EQ(backend.count(kCfGet, QStringLiteral("/api/community/pinned")) > pinnedReads, tc.showcaseReload);
    }
    // An updated promotion of the gym reloads the showcase as well.
    const int pinnedReads = backend.count(kCfGet, QStringLiteral("/api/community/pinned"));
    realtime().deliver(QStringLiteral("feed-posts:local"), QStringLiteral("UPDATE"), QStringLiteral("community_posts"),
                       QJsonObject{{"id", "p-130"}, {"post_type", "promo"}, {"gym_id", "g1"}});
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kCfGet, QStringLiteral("/api/community/pinned")) > pinnedReads; }));
    // The pill's tap: the count goes at once and page 1 reloads (forced).
    const int generation = state(kCfLocal).refreshGeneration;
    testsupport::run(c().notifier(communityFeedProvider(kCfLocal)).consumeNewPosts());
    EXPECT_EQ(state(kCfLocal).newPostCount, 0);
    EXPECT_EQ(state(kCfLocal).refreshGeneration, generation + 1);
    // Nobody listens any more: the feeds go and close their channels.
    context.reset();
    context = std::make_unique<QObject>();
    // The channel's closing is waited for, as it need not be finished when context.reset()
    // returns.
    ASSERT_TRUE(waitUntil([&] { return !realtime().openChannels().contains(QStringLiteral("feed-posts:local")); }));
}

// --- likes ---------------------------------------------------------------------

TEST_F(CommunityFeedTest, LikesChangeAtOnceOneRequestAtATimeAndNeverBelowZero) {
    // The first post contradicts itself on purpose: liked, with a count of 0. Removing that like
    // would give -1 if the count had no lower bound.
    backend.script(kCfGet, kCfFeed,
                   fake::Reply::json(cfPage({cfPost("zero", {{"is_liked_by_me", true}, {"like_count", 0}}),
                                           cfPost("five", {{"like_count", 5}})})),
                   1);
    for (const char* id : {"zero", "five", "42"})
        backend.script(kCfPost, QStringLiteral("/api/community/posts/%1/like").arg(QLatin1String(id)),
                       fake::Reply::json(QJsonObject{{"liked", true}}));
    CommunityFeedNotifier& feed = open(kCfLocal);
    // Collects what the feed publishes for other screens. The values are compared with the post's
    // own, because both have to show the same count after a tap.
    std::vector<QJsonObject> patches;
    c().listen(postStatsPatchProvider, context.get(), [&](const std::optional<QJsonObject>& p) {
        if (p) patches.push_back(*p);
    });
    // Un-liking a liked post counted 0: 0, in the post and in the patch.
    testsupport::run(feed.toggleLike(QStringLiteral("zero")));
    // The scripted answer says liked: true even to this unlike, yet the post stays unliked. What
    // is shown follows the value that was asked for, not the one in the answer.
    EXPECT_FALSE(postIn(kCfLocal, "zero")->value("is_liked_by_me").toBool());
    EXPECT_EQ(postIn(kCfLocal, "zero")->value("like_count").toInt(), 0);
    ASSERT_FALSE(patches.empty());
    EXPECT_EQ(patches.back().value("like_count").toInt(), 0);
    // The patch carries the count under two names, like_count and likes_count, and both have to
    // hold the same bounded value.
    EXPECT_EQ(patches.back().value("likes_count").toInt(), 0);
    EXPECT_EQ(backend.requests(kCfPost, "/api/community/posts/zero/like").last().jsonObject(), (QJsonObject{{"liked", false}}));

    // Three quick taps: shown at once, one request on its way; the third asks what the first did, so nothing more is sent.
    backend.setAnswersHeld(true, QStringLiteral("/api/community/posts/five/like"));
    // The post starts unliked with 5 likes. The taps show liked with 6, unliked with 5, then liked
    // with 6 again, while only the first request, liked: true, is out. When it is answered, the
    // wanted value equals the one sent, so no second request follows.
    testsupport::Pending<std::monostate> firstTap, secondTap, thirdTap;
    testsupport::start(feed.toggleLike(QStringLiteral("five")), firstTap);
    testsupport::start(feed.toggleLike(QStringLiteral("five")), secondTap);
    ASSERT_TRUE(waitUntil([&] { return secondTap.done; })) << "a tap while the first is on its way does not wait";
    EXPECT_FALSE(postIn(kCfLocal, "five")->value("is_liked_by_me").toBool()) << "the second tap shows at once";
    EXPECT_EQ(postIn(kCfLocal, "five")->value("like_count").toInt(), 5);
    testsupport::start(feed.toggleLike(QStringLiteral("five")), thirdTap);
    ASSERT_TRUE(waitUntil([&] { return thirdTap.done; }));
    EXPECT_TRUE(postIn(kCfLocal, "five")->value("is_liked_by_me").toBool()) << "changed before the answer";
    EXPECT_EQ(postIn(kCfLocal, "five")->value("like_count").toInt(), 6) << "counted once";
    EXPECT_EQ(patches.back().value("like_count").toInt(), 6);
    // A first page landing meanwhile keeps the local value.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage({cfPost("five", {{"like_count", 5}})})), 1);
    testsupport::run(feed.loadFeed(true));
    // The page says 5 because it does not contain the like yet. Taking its value while the request
    // is out would undo the tap on screen, so the local 6 has to win until the answer is in.
    EXPECT_EQ(postIn(kCfLocal, "five")->value("like_count").toInt(), 6);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    backend.setAnswersHeld(false, QStringLiteral("/api/community/posts/five/like"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return firstTap.done; }));
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/five/like"), 1);
    // The post must leave this set once its request has ended, or it would go on counting as a
    // post with a like under way.
    EXPECT_TRUE(feed.likesInFlight().isEmpty());
    // A double tap: the second value goes out once the first answered, and the post ends as it began.
    backend.setAnswersHeld(true, QStringLiteral("/api/community/posts/five/like"));
    firstTap.reset();
    secondTap.reset();
    testsupport::start(feed.toggleLike(QStringLiteral("five")), firstTap);
    testsupport::start(feed.toggleLike(QStringLiteral("five")), secondTap);
    // The total includes the one request of the three taps, so 2 means that the unlike is out. The
    // second tap's like is not sent yet, as it waits for that answer.
    ASSERT_TRUE(backend.waitForRequests(kCfPost, "/api/community/posts/five/like", 2));
    backend.setAnswersHeld(false, QStringLiteral("/api/community/posts/five/like"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return firstTap.done; }));
    const QList<fake::RecordedRequest> likes = backend.requests(kCfPost, "/api/community/posts/five/like");
    // Index 0 is the request of the three taps, index 1 the unlike and index 2 the like that
    // followed it. The post is liked with 6 again, as before the double tap.
    ASSERT_EQ(likes.size(), 3);
    EXPECT_EQ(likes.at(1).jsonObject(), (QJsonObject{{"liked", false}}));
    EXPECT_EQ(likes.at(2).jsonObject(), (QJsonObject{{"liked", true}}));
    EXPECT_TRUE(postIn(kCfLocal, "five")->value("is_liked_by_me").toBool());
    EXPECT_EQ(postIn(kCfLocal, "five")->value("like_count").toInt(), 6);

    // A post that is not in this feed: with what the caller knows, sent and published; without, nothing.
    const size_t patchesBefore = patches.size();
    // The caller supplies what the feed does not know: not liked, 3 likes. From that the feed can
    // work out the new value and publishes 3 + 1 = 4 in a single patch.
    testsupport::run(feed.toggleLike(QStringLiteral("p-201"), false, 3));
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/p-201/like"), 1);
    ASSERT_EQ(patches.size(), patchesBefore + 1);
    EXPECT_EQ(patches.back().value("like_count").toInt(), 4);
    // Without a known value there is nothing to flip, so the call ends without sending a request
    // that might ask for the wrong state.
    testsupport::run(feed.toggleLike(QStringLiteral("p-202")));
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/p-202/like"), 0);
}

TEST_F(CommunityFeedTest, ALikeRetriedAfter429RefusedForAnUnverifiedEmailOrQueuedOffline) {
    CommunityFeedNotifier& feed = open(kCfLocal);
    const QString id = QStringLiteral("p-104");
    const QString path = QStringLiteral("/api/community/posts/p-104/like");
    const int count = postIn(kCfLocal, id)->value("like_count").toInt();
    // 429 twice: the mutation's own retry fails too, the feed's try 600 ms later goes through.
    backend.script(kCfPost, path, fake::Reply::detail(429, QStringLiteral("Troppe richieste")), 2);
    testsupport::Pending<std::monostate> like;
    testsupport::start(feed.toggleLike(id), like);
    // The later try waits on the virtual clock, so this wait has to move it. A plain waitUntil
    // would leave the time standing and the like would not finish.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return like.done; }));
    EXPECT_EQ(backend.count(kCfPost, path), 3);
    EXPECT_TRUE(postIn(kCfLocal, id)->value("is_liked_by_me").toBool());
    // Three requests went out but the count rose by 1: it changes with the tap, not with each try.
    EXPECT_EQ(postIn(kCfLocal, id)->value("like_count").toInt(), count + 1);
    // 429 every time: rolled back, and the caller learns it to say so.
    backend.script(kCfPost, path, fake::Reply::detail(429, QStringLiteral("Troppe richieste")), 4);
    // Four refusals are scripted: two for the first try and its retry, as above, and two for the
    // feed's later try. The post is liked by now, so this tap is an unlike, and its rollback
    // restores the like.
    like.reset();
    testsupport::start(feed.toggleLike(id), like);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return like.done; }));
    ASSERT_TRUE(like.error);
    EXPECT_EQ(replyStatusOf(like.error), std::optional<int>(429));
    EXPECT_TRUE(postIn(kCfLocal, id)->value("is_liked_by_me").toBool()) << "the unlike was put back";
    // An unverified e-mail: rolled back and told to the caller.
    backend.gym().account(QStringLiteral("demo.client"))->emailVerified = false;
    try {
        // The run passes the failure on as an exception. Getting past this call means that the
        // refusal was swallowed, which ADD_FAILURE reports.
        testsupport::run(feed.toggleLike(id));
        ADD_FAILURE() << "the refusal reaches the caller";
    } catch (...) {
        EXPECT_TRUE(isEmailNotVerifiedError(std::current_exception()));
    }
    EXPECT_TRUE(postIn(kCfLocal, id)->value("is_liked_by_me").toBool());
    // Verified again, so that the next tap is decided by the dropped connection alone and not by
    // the account.
    backend.gym().account(QStringLiteral("demo.client"))->emailVerified = true;
    // Offline: the like is queued and stays.
    backend.script(kCfPost, path, fake::Reply::dropped());
    SyncQueue& queue = *c().read(syncQueueProvider);
    // Compared as a difference, so entries already in the queue do not disturb the check.
    const int queued = queue.pendingCount();
    testsupport::run(feed.toggleLike(id));
    // The tap offline is an unlike: the post goes from liked with count + 1 to unliked with count.
    // Unlike the 429 case, nothing is rolled back, because the queue still holds the change.
    EXPECT_FALSE(postIn(kCfLocal, id)->value("is_liked_by_me").toBool());
    EXPECT_EQ(postIn(kCfLocal, id)->value("like_count").toInt(), count);
    EXPECT_EQ(queue.pendingCount(), queued + 1);
    backend.clearScripts();
}

// --- saves, participation -----------------------------------------------------------

TEST_F(CommunityFeedTest, ASaveReachesTheOtherFeedAndARefusalPutsItBackInBoth) {
    CommunityFeedNotifier& local = open(kCfLocal);
    open(kCfGlobal);
    const QString id = QStringLiteral("p-201");  // shown in the global feed only
    ASSERT_FALSE(postIn(kCfLocal, id));
    const QString mine = QStringLiteral("p-104");
    ASSERT_TRUE(postIn(kCfGlobal, mine)) << "a gym post is also in the global feed";
    EXPECT_TRUE(testsupport::run(local.toggleSave(mine)));
    EXPECT_TRUE(postIn(kCfLocal, mine)->value("is_saved_by_me").toBool());
    EXPECT_TRUE(postIn(kCfGlobal, mine)->value("is_saved_by_me").toBool());
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/p-104/save"), 1);
    // Unsaving fails: rolled back in both feeds, and the caller learns it did not hold.
    backend.script(QStringLiteral("DELETE"), "/api/community/posts/p-104/save", fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // The result tells whether the change held, not whether the post is saved. Here the unsave
    // fails and gives false although the post is still saved, while the successful unsave of p-201
    // below gives true.
    EXPECT_FALSE(testsupport::run(local.toggleSave(mine)));
    EXPECT_TRUE(postIn(kCfLocal, mine)->value("is_saved_by_me").toBool());
    EXPECT_TRUE(postIn(kCfGlobal, mine)->value("is_saved_by_me").toBool());
    // A post in neither feed is still saved on the server (the caller's value, else unsaved).
    backend.script(kCfPost, "/api/community/posts/p-999/save", fake::Reply::json(QJsonObject{{"saved", true}}), 1);
    // The second argument is the current saved state as the caller knows it, and it selects the
    // request: false leads to a POST that saves, true, as in the call for p-201, to a DELETE.
    EXPECT_TRUE(testsupport::run(local.toggleSave(QStringLiteral("p-999"), false)));
    EXPECT_EQ(backend.requests(kCfPost, "/api/community/posts/p-999/save").size(), 1);
    EXPECT_TRUE(testsupport::run(local.toggleSave(id, true)));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), "/api/community/posts/p-201/save"), 1);
}

TEST_F(CommunityFeedTest, AFullEventRefusesANewParticipantButLetsOneLeave) {
    CommunityFeedNotifier& feed = open(kCfLocal);
    const QString full = QStringLiteral("p-132");
    ASSERT_EQ(postIn(kCfLocal, full)->value("participant_count").toInt(), 12);
    // Unlike toggleSave, the result here is whether the user takes part afterwards. A refused join
    // gives false, a successful join true, and a successful leave further down gives false as
    // well.
    EXPECT_FALSE(testsupport::run(feed.toggleParticipation(full)));
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/p-132/participate"), 0) << "no request for a full event";
    // The open day: joined at once, one request with the flag.
    const QString openDay = QStringLiteral("p-106");
    const int before = postIn(kCfLocal, openDay)->value("participant_count").toInt();
    EXPECT_TRUE(testsupport::run(feed.toggleParticipation(openDay)));
    EXPECT_TRUE(postIn(kCfLocal, openDay)->value("is_participating").toBool());
    EXPECT_EQ(postIn(kCfLocal, openDay)->value("participant_count").toInt(), before + 1);
    EXPECT_EQ(backend.requests(kCfPost, "/api/community/posts/p-106/participate").last().jsonObject(),
              (QJsonObject{{"participating", true}}));
    // A full event the user is in: leaving works.
    backend.script(kCfGet, kCfFeed,
                   fake::Reply::json(cfPage({cfPost("f", {{"post_type", "event"}, {"is_participating", true},
                                                          {"participant_count", 10}, {"max_participants", 10}})})),
                   1);
    backend.script(kCfPost, "/api/community/posts/f/participate", fake::Reply::json(QJsonObject{{"participating", false}}), 1);
    testsupport::run(feed.loadFeed(true));
    // The limit applies to joining only. With 10 of 10 places taken and the user among them,
    // leaving is allowed and brings the count to 9.
    EXPECT_FALSE(testsupport::run(feed.toggleParticipation(QStringLiteral("f"))));
    EXPECT_FALSE(postIn(kCfLocal, "f")->value("is_participating").toBool());
    EXPECT_EQ(postIn(kCfLocal, "f")->value("participant_count").toInt(), 9);
    // A refusal puts the values back.
    backend.script(kCfPost, "/api/community/posts/f/participate", fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    EXPECT_FALSE(testsupport::run(feed.toggleParticipation(QStringLiteral("f"))));
    // The refused request was a join, so the shown values had gone to participating and 10 and
    // have to return to not participating and 9.
    EXPECT_FALSE(postIn(kCfLocal, "f")->value("is_participating").toBool());
    EXPECT_EQ(postIn(kCfLocal, "f")->value("participant_count").toInt(), 9);
}

// --- removal, new posts, counters, patches ---------------------------------------------

TEST_F(CommunityFeedTest, ARemovalReachesTheCopyOfAScopeThatWasNeverOpened) {
    // A global copy from an earlier run that holds the post.
    cache().writeNow(cache().scope(), CommunityFeedNotifier::diskKey(kCfGlobal, kCfGiulia),
                    cfPage({cfPost("p-104"), cfPost("keep")}));
    // Only the local feed is opened. No global notifier is running that could take the post out of
    // its list, so the removal has to change the stored global copy itself.
    CommunityFeedNotifier& local = open(kCfLocal);
    local.removePost(QStringLiteral("p-104"));
    EXPECT_FALSE(postIn(kCfLocal, "p-104"));
    const std::optional<QJsonObject> localCopy = diskCopy(kCfLocal);
    ASSERT_TRUE(localCopy);
    for (const QJsonValue& v : localCopy->value("posts").toArray()) EXPECT_NE(posts::postId(v.toObject()), QStringLiteral("p-104"));
    const std::optional<QJsonObject> globalCopy = diskCopy(kCfGlobal);
    ASSERT_TRUE(globalCopy);
    // The entry is edited and not thrown away: of its two posts only the removed one is gone.
    ASSERT_EQ(globalCopy->value("posts").toArray().size(), 1);
    EXPECT_EQ(posts::postId(globalCopy->value("posts").toArray().first().toObject()), QStringLiteral("keep"));
    // Opened later, the global feed does not show it from disk.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage({})).heldBack(), 1);
    // The held page 1 keeps the disk copy on screen long enough to be checked. Once released, its
    // empty list replaces the copy and the feed ends with no posts.
    open(kCfGlobal, false);
    ASSERT_TRUE(waitUntil([&] { return state(kCfGlobal).posts.size() == 1; }));
    EXPECT_EQ(posts::postId(state(kCfGlobal).posts.first()), QStringLiteral("keep"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCfFeed) == 1; }));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !state(kCfGlobal).loading && state(kCfGlobal).posts.isEmpty(); }));
    // Both open: a removal goes through the other notifier, which writes its own copy.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage({cfPost("both")})), 1);
    testsupport::run(c().notifier(communityFeedProvider(kCfGlobal)).loadFeed(true));
    // The post is now in both lists: loaded from page 1 in the global feed, added by hand in the
    // local one. The removal is called on the local notifier only.
    local.prependPost(cfPost("both"));
    local.removePost(QStringLiteral("both"));
    EXPECT_FALSE(postIn(kCfGlobal, "both"));
    // The copy still exists but holds an empty list, so a later run does not bring the post back
    // from disk.
    EXPECT_TRUE(diskCopy(kCfGlobal)->value("posts").toArray().isEmpty());
}

TEST_F(CommunityFeedTest, NewPostsGoBelowThePinnedOnesAndCountersStayInRange) {
    CommunityFeedNotifier& feed = open(kCfLocal);
    const struct Case {
        const char* what;
        QList<QJsonObject> feed;
        QJsonObject added;
        // The index where the new post is expected. In the second case the feed is a (pinned), b,
        // and the new post takes index 1, between them.
        int at;
    } cases[] = {
        {"a pinned post goes first", {cfPost("a", {{"is_pinned", true}}), cfPost("b")}, cfPost("new", {{"is_pinned", true}}), 0},
        {"a normal post goes below the pinned ones", {cfPost("a", {{"is_pinned", true}}), cfPost("b")}, cfPost("new"), 1},
        {"among only pinned posts it goes last", {cfPost("a", {{"is_pinned", true}}), cfPost("b", {{"is_pinned", true}})},
         cfPost("new"), 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage(tc.feed)), 1);
        // The forced load replaces the whole list, so the post added in the previous case is gone
        // before the next one starts.
        testsupport::run(feed.loadFeed(true));
        feed.prependPost(tc.added);
        ASSERT_EQ(state(kCfLocal).posts.size(), tc.feed.size() + 1);
        EXPECT_EQ(posts::postId(state(kCfLocal).posts.at(tc.at)), QStringLiteral("new"));
    }
    // A deleted comment on a post with none leaves 0.
    feed.incrementCommentCount(QStringLiteral("a"), -1);
    // cfPost sets no comment_count, and a missing one counts as 0, so -1 would result without the
    // lower bound. The increment that follows gives 1, which shows that no hidden -1 was kept.
    EXPECT_EQ(postIn(kCfLocal, "a")->value("comment_count").toInt(), 0);
    feed.incrementCommentCount(QStringLiteral("a"));
    EXPECT_EQ(postIn(kCfLocal, "a")->value("comment_count").toInt(), 1);
    // An ended pinned event goes back among the others by its time.
    backend.script(kCfGet, kCfFeed,
                   fake::Reply::json(cfPage({cfPost("ev", {{"is_pinned", true}, {"created_at", "2026-01-01T08:00:00"}}),
                                           cfPost("newer", {{"created_at", "2026-01-01T09:00:00"}}),
                                           cfPost("older", {{"created_at", "2026-01-01T07:00:00"}})})),
                   1);
    testsupport::run(feed.loadFeed(true));
    // The event is from 08:00, between the posts of 09:00 and 07:00, so without its pin it moves
    // from index 0 to index 1.
    feed.markPostUnpinned(QStringLiteral("ev"));
    ASSERT_EQ(state(kCfLocal).posts.size(), 3);
    EXPECT_EQ(posts::postId(state(kCfLocal).posts.at(1)), QStringLiteral("ev"));
    EXPECT_FALSE(state(kCfLocal).posts.at(1).value("is_pinned").toBool());
    // Another screen's patch (the id a number) reaches the post whose id is the same text.
    backend.script(kCfGet, kCfFeed, fake::Reply::json(cfPage({cfPost("42", {{"like_count", 1}})})), 1);
    testsupport::run(feed.loadFeed(true));
    publishPostStatsPatch(c(), QJsonObject{{"id", 42}, {"comment_count", 7}});
    EXPECT_EQ(postIn(kCfLocal, "42")->value("comment_count").toInt(), 7);
    // Ids are matched as text, but the post has to keep its own. If the patch's number 42 were
    // merged over the string "42", a later lookup by that text could miss the post, which the like
    // below would reveal.
    EXPECT_EQ(postIn(kCfLocal, "42")->value("id"), QJsonValue(QStringLiteral("42")));
    backend.script(kCfPost, "/api/community/posts/42/like", fake::Reply::json(QJsonObject{{"liked", true}}), 1);
    testsupport::run(feed.toggleLike(QStringLiteral("42")));
    EXPECT_EQ(backend.count(kCfPost, "/api/community/posts/42/like"), 1) << "later likes still find the post";
}

}  // namespace

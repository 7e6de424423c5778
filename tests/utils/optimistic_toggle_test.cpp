// The optimistic on/off against the fake backend: what shows at once, one
// request per item at a time however many taps, the newest tap winning, a
// refusal restoring the last value the backend took and said once with its
// reason, counts that change once per value, and an owner that goes first.

#include "utils/optimistic_toggle.h"

#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using testsupport::waitUntil;

namespace {

const QString kOtPost = QStringLiteral("POST");
const QString kOtPath = QStringLiteral("/api/community/posts/p-7/like");

// Connects a real ApiClient, with a token stored for it, to the fake backend, and records what the
// toggles paint and say.
class OptimisticToggleTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // looked for here before building on it.
        if (HasFatalFailure()) return;
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("toggle-prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        testsupport::run(storage->saveToken(QStringLiteral("tok")));
        api = std::make_unique<ApiClient>(*storage, &clock);
    }
    // Held answers are let go first, so a test that stopped halfway leaves no request waiting when
    // the client is destroyed.
    void TearDown() override {
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        api.reset();
        BackendTest::TearDown();
    }
    // Hooks that paint into `shown` and post {"liked": on} to the fake backend.
    optimistic::ToggleHooks hooks() {
        optimistic::ToggleHooks h;
        h.show = [this](bool on, int count) { shown.push_back({on, count}); };
        ApiClient* client = api.get();
        // The path and body are locals of the coroutine, so they live until the post is finished,
        // even across its suspension. The client is captured as a plain pointer and must outlive
        // the call.
        h.send = [client](bool on) -> QCoro::Task<void> {
            // Named: no temporary lives inside the co_await.
            const QString path = kOtPath;
            const QJsonObject body{{"liked", on}};
            co_await client->post(path, body);
        };
        h.refused = [this](std::exception_ptr error) { said.push_back(optimistic::refusalText(error)); };
        return h;
    }
    // The values in the order the requests arrived. A body without "liked" would read as false.
    std::vector<bool> sentValues() const {
        std::vector<bool> out;
        for (const fake::RecordedRequest& r : backend.requests(kOtPost, kOtPath)) out.push_back(r.jsonObject().value("liked").toBool());
        return out;
    }

    // Declared in order of need: members are destroyed from last to first, so the client goes
    // before the storage, and the storage before the preferences and the secure store.
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
    // Each paint is appended, so back() is what the user sees now and the size tells how many
    // paints there were.
    std::vector<optimistic::Shown> shown;
    std::vector<QString> said;
};

// One row of the table. The number of taps and the number of requests differ, since taps made
// during a request are merged into at most one further request.
struct ToggleCase {
    const char* name;
    int taps;                         // the first, then the rest while its request waits
    std::vector<int> statuses;        // the backend's answer to each request, in order
    std::vector<bool> sent;           // the values asked for, in order
    bool endsOn;                      // shown at the end (the post was not liked, 5 likes)
    int endCount;
    // False once a request is refused, even if the item stays on: in the last row the first
    // request is taken and the second is not, so it ends on with 6 likes and this false.
    bool held;                        // the first tap's outcome
    std::vector<QString> said;
};

// Rows start from off with 5 likes. Two taps show 6 and then 5, and since the backend was asked
// for on, a second request asks for off. With three taps the wish is on again, which is what the
// first request asked, so none follows.
const ToggleCase kToggleCases[] = {
    {"one tap", 1, {200}, {true}, true, 6, true, {}},
    {"a double tap ends as it began, with a second request", 2, {200, 200}, {true, false}, false, 5, true, {}},
    {"three taps: the third is what the first asked, nothing more is sent", 3, {200}, {true}, true, 6, true, {}},
    {"a refused first request puts the value before the first tap back", 1, {403}, {true}, false, 5, false,
     {QStringLiteral("Modifica non salvata: Post non disponibile")}},
    {"a refusal after three taps is said once", 3, {500}, {true}, false, 5, false,
     {QStringLiteral("Modifica non salvata: Post non disponibile")}},
    {"the second request refused: the value the backend took stays", 2, {200, 403}, {true, false}, true, 6, false,
     {QStringLiteral("Modifica non salvata: Post non disponibile")}},
};

TEST_F(OptimisticToggleTest, TapsShowAtOnceOneRequestAtATimeTheNewestWinsAndARefusalIsUndoneAndSaid) {
    for (const ToggleCase& c : kToggleCases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so scripts, requests and records of the row before are
        // cleared, or they would be counted in this one.
        backend.clearScripts();
        backend.clearRequests();
        shown.clear();
        said.clear();
        for (size_t i = 0; i < c.statuses.size(); ++i) {
            fake::Reply reply = c.statuses[i] == 200 ? fake::Reply::json(QJsonObject{{"ok", true}})
                                                     : fake::Reply::detail(c.statuses[i], QStringLiteral("Post non disponibile"));
            // Only the first answer is held, which keeps the first request open while the other
            // taps are made. A second request is answered without waiting.
            if (i == 0) reply.heldBack();
            backend.script(kOtPost, kOtPath, reply, 1);
        }
        optimistic::OptimisticToggles toggles;
        testsupport::Pending<optimistic::TapOutcome> first;
        testsupport::start(toggles.tap(QStringLiteral("p-7"), {false, 5}, hooks()), first);
        // The request must have reached the backend before the later taps, so that they really
        // meet one under way.
        ASSERT_TRUE(backend.waitForRequests(kOtPost, kOtPath, 1));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown.back().on) << "shown before the answer";
        EXPECT_EQ(shown.back().count, 6);
        // The taps alternate: t = 1 shows off with 5, t = 2 shows on with 6. They pass a count of
        // 99, which must not appear, because during a request the toggle goes by the state it
        // already holds.
        for (int t = 1; t < c.taps; ++t) {
            testsupport::Pending<optimistic::TapOutcome> more;
            testsupport::start(toggles.tap(QStringLiteral("p-7"), {true, 99}, hooks()), more);
            // Asserted before the value is read, since an unfinished tap has none yet. It also
            // lets the local result go out of scope with nothing left to write to it.
            ASSERT_TRUE(more.done) << "a tap while the request runs does not wait";
            EXPECT_TRUE(more.value->joined);
            EXPECT_EQ(shown.back().on, t % 2 == 0);
            EXPECT_EQ(shown.back().count, t % 2 == 0 ? 6 : 5) << "the count follows the value, not the taps";
        }
        EXPECT_TRUE(toggles.busy(QStringLiteral("p-7")));
        EXPECT_EQ(backend.count(kOtPost, kOtPath), 1) << "one request on its way at a time";
        backend.releaseHeld();
        // The first tap finishes only when the item has settled, including a second request if one
        // was needed, so the checks below see the final state.
        ASSERT_TRUE(waitUntil([&] { return first.done; }));
        ASSERT_TRUE(first.value);
        EXPECT_EQ(first.value->held, c.held);
        EXPECT_EQ(sentValues(), c.sent);
        EXPECT_EQ(shown.back().on, c.endsOn);
        EXPECT_EQ(shown.back().count, c.endCount);
        EXPECT_EQ(first.value->on, c.endsOn);
        EXPECT_EQ(said, c.said);
        EXPECT_FALSE(toggles.busy(QStringLiteral("p-7")));
    }
}

TEST_F(OptimisticToggleTest, ItemsAreIndependentAndAnOwnerThatGoesShowsNothingMore) {
    const QString otherPath = QStringLiteral("/api/community/posts/p-8/like");
    backend.script(kOtPost, kOtPath, fake::Reply::detail(403, QStringLiteral("No")).heldBack(), 1);
    backend.script(kOtPost, otherPath, fake::Reply::json(QJsonObject{{"ok", true}}), 1);
    // Held by pointer so that it can be destroyed in the middle of the test, while a request is
    // still open.
    auto toggles = std::make_unique<optimistic::OptimisticToggles>();
    testsupport::Pending<optimistic::TapOutcome> a, b;
    testsupport::start(toggles->tap(QStringLiteral("p-7"), {false, 0}, hooks()), a);
    // Another item is not held back by the first one's request.
    optimistic::ToggleHooks other = hooks();
    ApiClient* client = api.get();
    other.send = [client, otherPath](bool on) -> QCoro::Task<void> {
        const QString path = otherPath;
        const QJsonObject body{{"liked", on}};
        co_await client->post(path, body);
    };
    // Starts from on, so this tap asks for off. It finishes while the request of p-7 is still
    // held, which shows that waiting is per item.
    testsupport::start(toggles->tap(QStringLiteral("p-8"), {true, 3}, std::move(other)), b);
    ASSERT_TRUE(waitUntil([&] { return b.done; }));
    EXPECT_TRUE(b.value->held);
    EXPECT_FALSE(b.value->on);
    ASSERT_TRUE(backend.waitForRequests(kOtPost, kOtPath, 1));
    EXPECT_TRUE(toggles->busy(QStringLiteral("p-7")));
    EXPECT_FALSE(toggles->busy(QStringLiteral("p-8")));
    // The owner goes; a refusal arriving later paints and says nothing.
    const size_t shownBefore = shown.size();
    // From here the tap on p-7 has no owner left. Its coroutine must still run to its end when the
    // refusal arrives, without calling the hooks or touching the destroyed toggles.
    toggles.reset();
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return a.done; }));
    EXPECT_EQ(shown.size(), shownBefore);
    EXPECT_TRUE(said.empty());
}

// An error that does not come from the backend, or no error at all, gives the general text. The
// inner "boom" is not shown to the user.
TEST(OptimisticToggleText, TheRefusalSaysTheBackendsReasonOrAsksToTryAgain) {
    EXPECT_EQ(optimistic::refusalText(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("Modifica non salvata. Riprova."));
    EXPECT_EQ(optimistic::refusalText(nullptr), QStringLiteral("Modifica non salvata. Riprova."));
}

}  // namespace

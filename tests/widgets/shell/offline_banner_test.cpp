/*
 * Drives the offline banner against a fake connectivity source, a virtual clock and a real sync
 * queue, and checks when its strip shows and which text it carries. Connectivity reaches the
 * banner by signal or by the periodic check, which the tests trigger by advancing the clock. The
 * waiting count comes from the queue, and a visible strip takes up a new one at the sync tick. The
 * tests therefore depend on whether items are enqueued before or after the banner is made.
 */
#include "widgets/shell/offline_banner.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "services/sync_queue.h"
#include "support/fake_connectivity.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A queue whose sends always fail as "no connection" (the backend address is
// a closed port), so enqueued items stay waiting.
class OfflineBannerTest : public ::testing::Test {
protected:
    // Builds the objects in order of dependency, as the later ones are given the earlier ones.
    // Animations, the clock instance and the base URL are global, so TearDown resets all three.
    void SetUp() override {
        AppAnim::setEnabled(false);
        core::Clock::setInstance(&clock);
        ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:1"));
        const QString dir = testsupport::freshDir(QStringLiteral("offline_banner"));
        prefs = std::make_unique<core::Prefs>(dir + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        store = std::make_unique<core::BoxStore>(dir + QStringLiteral("/boxes"));
        api = std::make_unique<ApiClient>(*storage, &clock);
        queue = std::make_unique<SyncQueue>(*store, connectivity, &clock);
        // Starts the queue on the client's HTTP side with a fixed user id, "u1".
        testsupport::run(queue->start(api->httpClient(), [] { return std::optional<QString>(QStringLiteral("u1")); }));
    }
    // Takes things down in reverse: the banner first, as it uses the queue, then the queue once no
    // drain is running, then the client whose HTTP side the queue was started with. The global
    // clock pointer is cleared before the fixture's own clock dies.
    void TearDown() override {
        banner.reset();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        queue.reset();
        api.reset();
        store.reset();
        ApiConfig::setBaseUrl({});
        core::Clock::setInstance(nullptr);
        AppAnim::setEnabled(true);
    }
    // Adds n items and waits until the send attempt they set off has ended, so the count is steady
    // when a test reads it. With n = 0 nothing is added. Items pile up over calls within one test.
    void enqueue(int n) {
        for (int i = 0; i < n; ++i) testsupport::run(queue->enqueue(QJsonObject{{"n", i}}, QStringLiteral("/api/x")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
    }
    void makeBanner() {
        page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        banner = std::make_unique<OfflineBanner>(connectivity, *queue, page, nullptr, &clock);
        banner->resize(600, 400);
        banner->show();
    }
    // Comparing the opacity with exactly 1.0 works because SetUp turned animations off, so no fade
    // is caught halfway.
    bool stripShown() const { return !banner->strip()->isHidden() && banner->stripOpacity() == 1.0; }

    // Declared first, so destroyed last, after the members that were given its address.
    core::VirtualClock clock;
    testsupport::FakeConnectivity connectivity;
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SyncQueue> queue;
    std::unique_ptr<OfflineBanner> banner;
    QWidget* page = nullptr;
};

TEST(OfflineBannerText, CountsSingularAndPlural) {
    struct Case {
        int queued;
        const char* text;
    };
    const Case cases[] = {
        {0, "Offline — le modifiche saranno sincronizzate"},
        {1, "Offline — 1 azione in coda"},
        {3, "Offline — 3 azioni in coda"},
    };
    for (const Case& c : cases) EXPECT_EQ(OfflineBanner::textFor(c.queued), QString::fromUtf8(c.text));
}

TEST_F(OfflineBannerTest, ShowsTheQueuedCountWhileOffline) {
    struct Case {
        int queued;
        const char* text;
    };
    const Case cases[] = {
        {0, "Offline — le modifiche saranno sincronizzate"},
        {1, "Offline — 1 azione in coda"},
        {2, "Offline — 3 azioni in coda"},  // two more: three waiting
    };
    // The queue lives through all rounds while the banner is made anew: the counts waiting are 0,
    // then 0 + 1 = 1, then 1 + 2 = 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        enqueue(c.queued);
        // The round before ended offline; each banner has to start online so that the strip's
        // appearance comes from the change below.
        connectivity.setOnline(true);
        makeBanner();
        EXPECT_FALSE(banner->isOffline());
        EXPECT_TRUE(banner->strip()->isHidden());
        connectivity.setOnline(false);
        EXPECT_TRUE(stripShown());
        EXPECT_EQ(banner->stripText(), QString::fromUtf8(c.text));
        EXPECT_EQ(banner->page(), page);
        banner.reset();
    }
}

TEST_F(OfflineBannerTest, OfflineAtSetUpAndBackOnWifi) {
    connectivity.setOnline(false);
    makeBanner();
    EXPECT_TRUE(stripShown());
    connectivity.setConnectionKinds({QStringLiteral("wifi")});
    EXPECT_FALSE(banner->isOffline());
    EXPECT_TRUE(banner->strip()->isHidden());
    connectivity.setConnectionKinds({QStringLiteral("none")});
    EXPECT_TRUE(stripShown());
}

TEST_F(OfflineBannerTest, PeriodicCheckCatchesAChangeWithoutAnEvent) {
    makeBanner();
    // Kinds that change without a signal (a monitor that missed the event).
    QSignalBlocker quiet(&connectivity);
    // With signals blocked only the state changes, so the banner still believes it is online.
    connectivity.setOnline(false);
    EXPECT_FALSE(banner->isOffline());
    // One millisecond short of the interval nothing is checked; the single millisecond added next
    // completes it and the strip appears.
    clock.advance(OfflineBanner::kCheckIntervalMs - 1);
    EXPECT_FALSE(banner->isOffline());
    clock.advance(1);
    EXPECT_TRUE(stripShown());
}

TEST_F(OfflineBannerTest, CountIsReadAgainOnlyOnTheSyncTick) {
    connectivity.setOnline(false);
    makeBanner();
    // Enqueued after the banner was made, so the text still speaks of an empty queue although one
    // item waits.
    enqueue(1);
    EXPECT_EQ(banner->stripText(), QStringLiteral("Offline — le modifiche saranno sincronizzate"));
    // Emitted by hand, since no send succeeds in this fixture. The banner then reads the count
    // again and finds 1.
    Q_EMIT queue->syncedTickChanged(queue->syncedTick() + 1);
    EXPECT_EQ(banner->stripText(), QStringLiteral("Offline — 1 azione in coda"));
}

TEST_F(OfflineBannerTest, SameItalianTextInEnglish) {
    // Set before the banner is made, so its text is built with English already chosen.
    testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    connectivity.setOnline(false);
    makeBanner();
    EXPECT_EQ(banner->stripText(), QStringLiteral("Offline — le modifiche saranno sincronizzate"));
}

}  // namespace

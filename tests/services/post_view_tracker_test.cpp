// The post view tracker on the real client service against the fake
// backend: repeats dropped, batches on the 8 s timer or at 20 views, at most
// 100 per request and one request at a time, one more chance after a lost
// connection, and a reset that forgets everything while a batch is on its way.

#include "services/post_view_tracker.h"

#include "services/client_service_fixture.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using clientsvc::ClientServiceTest;
using testsupport::waitUntil;

namespace {

const QString kViews = QStringLiteral("/api/community/posts/views");

class PostViewTrackerTest : public ClientServiceTest {
protected:
    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        tracker = std::make_unique<PostViewTracker>(std::shared_ptr<ClientService>(service.get(), [](ClientService*) {}), &clock);
    }
    void TearDown() override {
        backend.releaseHeld();
        if (tracker) { EXPECT_TRUE(waitUntil([&] { return !tracker->flushing(); })); }
        tracker.reset();
        ClientServiceTest::TearDown();
    }
    // The events of every batch the backend received, as "id/source" texts.
    QList<QStringList> batches() {
        QList<QStringList> out;
        for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), kViews)) {
            QStringList events;
            for (const QJsonValue& e : r.jsonObject().value("events").toArray())
                events << e.toObject().value("post_id").toString() + QLatin1Char('/') + e.toObject().value("source").toString();
            out << events;
        }
        return out;
    }
    void recordMany(int from, int to) {
        for (int i = from; i < to; ++i) tracker->record(QStringLiteral("p%1").arg(i), QStringLiteral("feed"));
    }
    std::unique_ptr<PostViewTracker> tracker;
};

}  // namespace

TEST_F(PostViewTrackerTest, ViewsWaitEightSecondsOrGoAtOnceWhenTwentyHaveGathered) {
    // A post seen in the feed and then on its page counts once, with the feed's source.
    tracker->record(QStringLiteral("p0"), QStringLiteral("feed"));
    tracker->record(QStringLiteral("p0"), QStringLiteral("detail"));
    tracker->record(QString(), QStringLiteral("feed"));
    recordMany(1, 19);
    EXPECT_EQ(tracker->queued(), 19);
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(batches().isEmpty()) << "19 views wait for the timer";
    clock.advance(PostViewTracker::kFlushDelayMs - 1);
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(batches().isEmpty());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 1 && !tracker->flushing(); }));
    EXPECT_EQ(batches().first().size(), 19);
    EXPECT_EQ(batches().first().first(), QStringLiteral("p0/feed"));
    // The 20th view sends all twenty at once, without the timer.
    recordMany(100, 120);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 2 && !tracker->flushing(); }));
    EXPECT_EQ(batches().at(1).size(), 20);
    EXPECT_FALSE(tracker->timerRunning());
}

TEST_F(PostViewTrackerTest, ABatchLostOfflineGoesBackOnceServerRefusalsAreDropped) {
    // While a first batch is on its way, 150 more views gather (no second send meanwhile).
    backend.setAnswersHeld(true, kViews);
    recordMany(0, 20);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kViews) == 1; }));
    recordMany(20, 170);
    EXPECT_EQ(tracker->queued(), 150);
    backend.setAnswersHeld(false, kViews);
    backend.releaseHeld(kViews);
    ASSERT_TRUE(waitUntil([&] { return !tracker->flushing(); }));
    EXPECT_TRUE(tracker->timerRunning()) << "views remain: the timer runs again";
    // Offline: the next 100 fail for lack of a connection and go back to the end, marked.
    backend.script(QStringLiteral("POST"), kViews, fake::Reply::dropped(), 1);
    clock.advance(PostViewTracker::kFlushDelayMs);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 2 && !tracker->flushing(); }));
    EXPECT_EQ(batches().at(1).size(), 100);
    EXPECT_EQ(tracker->queued(), 150);
    // The next send: the 50 unsent views, then 50 of the retried ones.
    clock.advance(PostViewTracker::kFlushDelayMs);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 3 && !tracker->flushing(); }));
    ASSERT_EQ(batches().at(2).size(), 100);
    EXPECT_EQ(batches().at(2).first(), QStringLiteral("p120/feed"));
    EXPECT_EQ(batches().at(2).at(49), QStringLiteral("p169/feed"));
    EXPECT_EQ(batches().at(2).at(50), QStringLiteral("p20/feed"));
    // A view whose second send fails for lack of a connection is dropped.
    backend.script(QStringLiteral("POST"), kViews, fake::Reply::dropped(), 1);
    clock.advance(PostViewTracker::kFlushDelayMs);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 4 && !tracker->flushing(); }));
    EXPECT_EQ(batches().at(3).size(), 50);
    EXPECT_EQ(tracker->queued(), 0);
    EXPECT_FALSE(tracker->timerRunning());
    // A server refusal drops the batch at once.
    backend.script(QStringLiteral("POST"), kViews, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    recordMany(500, 520);
    ASSERT_TRUE(waitUntil([&] { return batches().size() == 5 && !tracker->flushing(); }));
    EXPECT_EQ(tracker->queued(), 0);
}

TEST_F(PostViewTrackerTest, AResetWhileABatchIsOnItsWayKeepsNothingOfTheOldAccount) {
    backend.script(QStringLiteral("POST"), kViews, fake::Reply::dropped().heldBack(), 1);
    recordMany(0, 20);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kViews) == 1; }));
    tracker->reset();
    EXPECT_EQ(tracker->queued(), 0);
    EXPECT_FALSE(tracker->timerRunning());
    backend.releaseHeld(kViews);
    ASSERT_TRUE(waitUntil([&] { return !tracker->flushing(); }));
    EXPECT_EQ(tracker->queued(), 0) << "the failed batch is not put back after a reset";
    // The seen posts were forgotten: the next account's views of them count.
    tracker->record(QStringLiteral("p0"), QStringLiteral("feed"));
    EXPECT_EQ(tracker->queued(), 1);
}

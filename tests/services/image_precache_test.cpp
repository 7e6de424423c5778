/*
 * Runs precacheUpcoming and ImageCache against a fake HTTP backend on this machine and checks
 * which pictures are requested, stored or given up on. precacheUpcoming gets an index, reads the
 * picture fields of the items after it and loads them into the given cache without being awaited,
 * so the tests wait for two separate effects: the requests the backend records and the URLs the
 * cache then holds. The list of dead URLs lives outside the fixture and follows core::Clock, so
 * SetUp installs a virtual clock and empties the list.
 */
#include "services/image_precache.h"

#include "core/clock.h"
#include "services/image_cache.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "utils/dead_image_urls.h"
#include "utils/image_urls.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The bytes have to be a real PNG because the tests wait for the picture to be in the cache, and a
// body that is no image is not kept there (see junk.png below).
QByteArray pngBytes() {
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

class PrecacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backend.listen());
        core::Clock::setInstance(&clock);
        // The failure list is not part of the fixture, so a URL that failed in an earlier test
        // could suppress a request expected here.
        clearNetImageFailureCache();
        backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.path.startsWith(QLatin1String("/img/"))) return fake::Reply::text(pngBytes(), 200, "image/png");
            return std::nullopt;
        });
    }
    // Members are destroyed after TearDown, so the global pointer is taken back while the clock it
    // points to still exists.
    void TearDown() override { core::Clock::setInstance(nullptr); }

    QString url(const QString& name) const { return backend.baseUrl() + QStringLiteral("/img/") + name; }
    QJsonArray items(int n) const {
        QJsonArray out;
        for (int i = 0; i < n; ++i) out.append(QJsonObject{{"image_url", url(QStringLiteral("p%1.png").arg(i))}});
        return out;
    }
    QStringList requestedPaths() const {
        QStringList out;
        for (const auto& r : backend.requests()) out << r.path;
        return out;
    }

    fake::FakeBackend backend;
    core::VirtualClock clock;
    ImageCache cache{8 * 1024 * 1024};
    // Maps a JSON field to the function that turns its value into the URL to load. The backend's
    // own URLs keep their path through both functions, so the tests can compare plain /img/ paths.
    const ImageFieldMap fields{{QStringLiteral("image_url"), feedImageUrl},
                               {QStringLiteral("author_profile_picture"), avatarSm}};
};

}  // namespace

TEST_F(PrecacheTest, WarmsAtMostThreeItemsAheadAndStopsAtTheEnd) {
    struct Case {
        int index;
        QStringList expected;
    } cases[] = {
        {8, {QStringLiteral("/img/p9.png")}},
        {0, {QStringLiteral("/img/p1.png"), QStringLiteral("/img/p2.png"), QStringLiteral("/img/p3.png")}},
        {9, {}},
    };
    for (const auto& c : cases) {
        backend.clearRequests();
        cache.clear();
        precacheUpcoming(cache, c.index, items(10), fields);
        // Passes at once when nothing is expected (index 9 of items 0 to 9); the quiet wait after
        // it is what proves that no request was sent.
        EXPECT_TRUE(testsupport::waitUntil([&] { return backend.requests().size() >= c.expected.size(); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());  // nothing more arrives
        QStringList got = requestedPaths();
        // Requests may arrive in any order, while the expected lists are written sorted.
        got.sort();
        EXPECT_EQ(got, c.expected) << "index " << c.index;
        // The backend records a request before the picture is decoded and stored, so the cache is
        // polled here too.
        for (const auto& p : c.expected)
            EXPECT_TRUE(testsupport::waitUntil([&] { return cache.contains(backend.baseUrl() + p); }));
    }
}

TEST_F(PrecacheTest, FirstCommentPicturesAreWarmedToo) {
    QJsonArray list{QJsonObject{}, QJsonObject{{"first_comment", QJsonObject{{"author_profile_picture", url(QStringLiteral("c.png"))}}}}};
    precacheUpcoming(cache, 0, list, fields);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/img/c.png"), 1));
}

TEST_F(PrecacheTest, AFourOhFourIsNotAskedAgainUntilTheDeadListForgetsIt) {
    const QString missing = url(QStringLiteral("gone.png"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/img/gone.png"), fake::Reply::detail(404, QStringLiteral("Not Found")));
    const QJsonArray list{QJsonObject{}, QJsonObject{{"image_url", missing}}};

    precacheUpcoming(cache, 0, list, fields);
    ASSERT_TRUE(testsupport::waitUntil([&] { return isDeadImageUrl(missing); }));
    precacheUpcoming(cache, 0, list, fields);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/img/gone.png")), 1);

    // The dead mark is timed by the virtual clock: once it has moved on by 120'001 the same call
    // asks again, which makes two requests counted from the start of the test.
    clock.advance(120'001);
    precacheUpcoming(cache, 0, list, fields);
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/img/gone.png"), 2));
}

TEST_F(PrecacheTest, ServerErrorsAndBrokenImagesAreNotMarkedDead) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/img/flaky.png"), fake::Reply::detail(500, QStringLiteral("x")));
    backend.script(QStringLiteral("GET"), QStringLiteral("/img/junk.png"), fake::Reply::text("not an image", 200, "image/png"));
    // Index -1 puts items 0 and 1 ahead, so both are loaded.
    precacheUpcoming(cache, -1, QJsonArray{QJsonObject{{"image_url", url(QStringLiteral("flaky.png"))}},
                                           QJsonObject{{"image_url", url(QStringLiteral("junk.png"))}}},
                     fields);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/img/flaky.png"), 1));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/img/junk.png"), 1));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(isDeadImageUrl(url(QStringLiteral("flaky.png"))));
    EXPECT_FALSE(cache.contains(url(QStringLiteral("junk.png"))));
}

TEST(ImageCacheBudget, LeastRecentlyUsedImagesLeaveFirst) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    backend.setHandler([](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        QImage img(32, 32, QImage::Format_ARGB32);  // 4 KiB decoded
        img.fill(Qt::blue);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return fake::Reply::text(out, 200, "image/png");
    });
    // Room for exactly three decoded images: 32 x 32 pixels at 4 bytes are 4096 bytes each,
    // whatever the size of the PNG.
    ImageCache cache(3 * 4096);
    const auto u = [&](int i) -> QString { return backend.baseUrl() + QStringLiteral("/i%1.png").arg(i); };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(testsupport::run(cache.load(u(i))).ok);
    ASSERT_TRUE(cache.image(u(0)));  // 0 becomes the most recent
    EXPECT_TRUE(testsupport::run(cache.load(u(3))).ok);
    EXPECT_TRUE(cache.contains(u(0)));
    // The order of use was 1, 2, 0 when image 3 came in, so 1 had to leave although 0 was loaded
    // before it.
    EXPECT_FALSE(cache.contains(u(1)));
    EXPECT_LE(cache.usedBytes(), 3 * 4096);
    const int before = cache.requestsSent();
    EXPECT_TRUE(testsupport::run(cache.load(u(0))).ok);  // cached: no request
    EXPECT_EQ(cache.requestsSent(), before);
    cache.evict(u(0));
    EXPECT_FALSE(cache.contains(u(0)));
}

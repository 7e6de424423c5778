/*
 * Drives NetImage views and the ImageCache beneath them against a local backend with scripted
 * answers, then checks painted pixels, request counts and disk files. The NetImageTest cases share
 * one backend, one virtual clock and one cache per test; the cache, the clock, the animation
 * switch and the failure memory are process-wide settings, put in place before a test and taken
 * back after it. A view's load runs from the sized address to the full address to a fallback, with
 * the cache answering from memory, then disk, then network. The plain TEST cases build their own
 * ImageCache and call load directly, with no view. Loads finish through the event loop, so a test
 * waits for a settled state before it looks, and drains pending requests before it claims that
 * none was sent.
 */
#include "widgets/network_image.h"

#include "core/clock.h"
#include "services/image_cache.h"
#include "support/fake_backend.h"
#include "support/shared_pool_held.h"
#include "support/test_util.h"
#include "utils/blurhash.h"
#include "utils/dead_image_urls.h"
#include "widgets/app_anim.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtMath>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <atomic>

namespace {

// The same picture name under kPublic is the stored original and under kRender its sized
// rendering. Requests are counted by path, without the width and height query that the sized
// address carries.
const QString kPublic = QStringLiteral("/storage/v1/object/public/");
const QString kRender = QStringLiteral("/storage/v1/render/image/public/");
const QString kBlurhash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
// Unlike the pictures' pure blue, green and red and unlike the transparent canvas, so a sampled
// pixel tells which of them was painted.
const QColor kBackground(10, 20, 30);

// One flat colour, so a single sampled pixel stands for the whole picture. The same colour gives
// the same bytes, which lets the disk tests compare a stored file with a second call.
QByteArray png(const QColor& colour) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// What the view paints (children included) on a transparent canvas.
QImage paint(QWidget& w) {
    // An alpha channel and a transparent start are needed for the circle tests: a pixel the view
    // leaves unpainted must read as alpha 0.
    QImage out(w.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, which render would include by default. With it,
    // the area outside a circle could be filled and its alpha would no longer be 0.
    w.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// Paints afresh on each call, so it reflects the view's state at that moment. For a 40 x 40 view
// it reads pixel (20, 20).
QColor centre(QWidget& w) {
    const QImage img = paint(w);
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

// Equal within the rounding of a smooth stretch.
bool near(const QColor& a, const QColor& b) {
    // Alpha is not compared. A difference of 2 per channel passes: 253 matches 255, 252 does not.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// The two colours tell which address a picture came from. The other three are different ways to
// fail: two by status, and junk by a body that cannot be decoded.
enum class Answer { blue, green, notFound, serverError, junk };

fake::Reply replyFor(Answer a) {
    switch (a) {
        case Answer::blue: return fake::Reply::text(png(Qt::blue), 200, "image/png");
        case Answer::green: return fake::Reply::text(png(Qt::green), 200, "image/png");
        case Answer::notFound: return fake::Reply::detail(404, QStringLiteral("Not Found"));
        case Answer::serverError: return fake::Reply::detail(500, QStringLiteral("boom"));
        // Status 200 and an image type, so nothing in the headers shows the failure; it comes out
        // when the bytes are decoded.
        case Answer::junk: return fake::Reply::text("definitely not a picture", 200, "image/png");
    }
    // Reached just for a value outside the enumerators; it also gives the function a return on
    // that path.
    return fake::Reply::empty(500);
}

// Every view built here reads its pictures through the one cache set in SetUp. A test that puts
// another cache in its place must set this one back before its own goes out of scope.
class NetImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs, so
        // TearDown relies on nothing set below.
        ASSERT_TRUE(backend.listen());
        core::Clock::setInstance(&clock);
        // Without animation a loaded picture is at full opacity at once, so pixel colours can be
        // compared without waiting for a fade.
        AppAnim::setEnabled(false);
        // The failure memory outlives a single test, so an address marked dead earlier could
        // otherwise suppress a request here.
        clearNetImageFailureCache();
        cache = std::make_unique<ImageCache>(8 * 1024 * 1024);
        // The folder is set before the cache is handed to the views, so the first load can already
        // write to disk.
        cache->setDiskFolder(diskDir);
        NetImage::setCache(cache.get());
    }
    void TearDown() override {
        // Comes first because NetImage holds a plain pointer to a cache that the fixture is about
        // to destroy.
        NetImage::setCache(nullptr);
        clearNetImageFailureCache();
        AppAnim::setEnabled(true);
        core::Clock::setInstance(nullptr);
    }

    // A stored picture: its full address and the paths the backend sees for it.
    QString storageUrl(const QString& name) const { return backend.baseUrl() + kPublic + name; }
    static QString fullPath(const QString& name) { return kPublic + name; }
    static QString sizedPath(const QString& name) { return kRender + name; }
    // Counts what reached the backend, including repeats; clearing the scripts does not reset it,
    // so a second fetch after clearScripts reads as 2.
    int gets(const QString& path) const { return backend.count(QStringLiteral("GET"), path); }

    // The fixed width and height give the view a known decode size from the start, so it does not
    // wait for a layout or a window.
    NetImageOptions options(const QString& url, NetImageSize size = NetImageSize::avatarSm) const {
        NetImageOptions o;
        o.url = url;
        o.size = size;
        o.width = 40;
        o.height = 40;
        o.background = kBackground;
        return o;
    }
    // Idle counts as finished as well as done, so a wait also ends for a view that has nothing
    // under way.
    static bool settled(const NetImage& v) {
        return v.phase() == NetImage::Phase::done || v.phase() == NetImage::Phase::idle;
    }
    // Returns once the view has settled, which makes it unfit for looking at the loading state;
    // such tests construct NetImage themselves. On a timeout the failure is recorded and the view
    // is returned all the same.
    std::unique_ptr<NetImage> build(NetImageOptions o, QWidget* placeholder = nullptr, QWidget* error = nullptr) {
        auto v = std::make_unique<NetImage>(std::move(o), nullptr, placeholder, error);
        v->resize(40, 40);
        EXPECT_TRUE(testsupport::waitUntil([&] { return settled(*v); }));
        return v;
    }
    // Lets any request that was (wrongly) started reach the backend.
    static void drain() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }

    // Members are destroyed in reverse order, so the cache goes before the clock and the backend
    // that its loads depend on.
    fake::FakeBackend backend;
    core::VirtualClock clock;
    QString diskDir = testsupport::freshDir(QStringLiteral("image-disk"));
    std::unique_ptr<ImageCache> cache;
};

}  // namespace

// Walks the chain from the sized to the full address to the fallback. The full address is asked
// exactly when the sized one fails, whether by status or by undecodable bytes, and each address
// that failed is remembered as dead by itself.
TEST_F(NetImageTest, SizedThenFullThenFallback) {
    struct Case {
        const char* why;
        Answer sized, full;
        NetImage::Shown shown;
        QColor colour;
        int fullRequests;
        bool sizedDead, fullDead;
    } cases[] = {
        {"the sized rendering", Answer::blue, Answer::green, NetImage::Shown::image, Qt::blue, 0, false, false},
        {"sized missing: full size", Answer::notFound, Answer::green, NetImage::Shown::image, Qt::green, 1, true, false},
        {"sized failing: full size", Answer::serverError, Answer::green, NetImage::Shown::image, Qt::green, 1, true, false},
        {"both broken: placeholder", Answer::junk, Answer::notFound, NetImage::Shown::placeholder, kBackground, 1, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case keeps the dead marks and cached pictures of one case out of the
        // next.
        const QString name = QStringLiteral("chain/%1.png").arg(n++);
        backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(c.sized));
        // The full address answers green even where it should not be asked, so a wrong choice
        // shows in the colour as well as in the count.
        backend.script(QStringLiteral("GET"), fullPath(name), replyFor(c.full));
        auto* placeholder = new QWidget;  // an empty placeholder: the background shows through
        auto v = build(options(storageUrl(name)), placeholder);
        EXPECT_EQ(v->shown(), c.shown) << c.why;
        EXPECT_EQ(centre(*v), c.colour) << c.why;
        EXPECT_EQ(gets(sizedPath(name)), 1) << c.why;
        EXPECT_EQ(gets(fullPath(name)), c.fullRequests) << c.why;
        // Dead marks are kept per exact address, query included, so the check needs the sized
        // address the view itself used and not just its path.
        const auto sizedUrl = netImageUrlFor(storageUrl(name), NetImageSize::avatarSm);
        ASSERT_TRUE(sizedUrl);
        EXPECT_TRUE(sizedUrl->contains("width=96&height=96")) << sizedUrl->toStdString();
        EXPECT_EQ(isDeadImageUrl(*sizedUrl), c.sizedDead) << c.why;
        EXPECT_EQ(isDeadImageUrl(storageUrl(name)), c.fullDead) << c.why;
        if (c.shown == NetImage::Shown::image) {
            // The view reports the address that delivered the picture: the full one after a
            // fallback, otherwise the sized one.
            EXPECT_EQ(v->imageUrl(), c.fullRequests ? storageUrl(name) : *sizedUrl) << c.why;
            EXPECT_DOUBLE_EQ(v->imageOpacity(), 1.0);
        }
    }
}

// The decode covers the view and keeps the picture's shape. For 400 x 200 in a 40 x 40 view at
// pixel ratio 1, the scale is the larger of 40/400 and 40/200, so 0.2, which gives 80 x 40.
TEST_F(NetImageTest, AViewOfAFixedSizeDecodesThePictureAtThatSize) {
    QImage stored(400, 200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buf, "PNG"));
    const QString name = QStringLiteral("bound/wide.png");
    backend.script(QStringLiteral("GET"), fullPath(name), fake::Reply::text(bytes, 200, "image/png"));
    auto small = build(options(storageUrl(name), NetImageSize::full));  // 40 x 40
    ASSERT_EQ(small->shown(), NetImage::Shown::image);
    // Sizes are expected in device pixels, so the test also holds on a screen with a higher ratio;
    // at 2 the first view expects 160 x 80.
    const qreal ratio = std::max<qreal>(1.0, small->devicePixelRatioF());
    EXPECT_EQ(small->imageSize(), QSize(qCeil(80 * ratio), qCeil(40 * ratio))) << "just covers 40 x 40";
    EXPECT_TRUE(near(centre(*small), Qt::blue));
    // A larger view of the same address decodes it again, from the disk.
    NetImageOptions large = options(storageUrl(name), NetImageSize::full);
    large.width = 160;
    large.height = 160;
    auto big = build(large);
    ASSERT_EQ(big->shown(), NetImage::Shown::image);
    // Capped at the stored size, as a picture is not enlarged. At ratio 1 this is 320 x 160; at
    // ratio 2 the 640 x 320 needed becomes 400 x 200.
    EXPECT_EQ(big->imageSize(), QSize(qMin(400, qCeil(320 * ratio)), qMin(200, qCeil(160 * ratio))));
    // The stored bytes are the full picture and not the small decode, which is why the larger view
    // needs no second request.
    EXPECT_EQ(gets(fullPath(name)), 1);
}

// Pins both ends of the waiting time on the virtual clock: still quiet at 119,999 ms after the
// failure, asked again at 120,001 ms.
TEST_F(NetImageTest, DeadAddressesAreNotAskedAgainFor120Seconds) {
    const QString name = QStringLiteral("dead.png");
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::notFound));
    backend.script(QStringLiteral("GET"), fullPath(name), replyFor(Answer::notFound));
    auto first = build(options(storageUrl(name)), new QLabel(QStringLiteral("MR")));
    ASSERT_EQ(first->shown(), NetImage::Shown::placeholder);
    ASSERT_EQ(gets(sizedPath(name)), 1);
    ASSERT_EQ(gets(fullPath(name)), 1);

    // Rebuilds and other views of the same picture: the fallback at once, nothing on the wire.
    for (const qint64 step : {0, 60'000, 59'999}) {
        clock.advance(step);
        // Built directly and checked before the event loop runs: with both addresses dead, the
        // fallback must be there when the constructor returns.
        NetImage again(options(storageUrl(name)), nullptr, new QLabel(QStringLiteral("MR")));
        EXPECT_EQ(again.shown(), NetImage::Shown::placeholder);
        EXPECT_TRUE(settled(again));
        // Setting options on an existing view goes through the same choice of address, so it must
        // not slip past the failure memory.
        first->setOptions(options(storageUrl(name)));
        EXPECT_EQ(first->shown(), NetImage::Shown::placeholder);
        drain();
        EXPECT_EQ(gets(sizedPath(name)), 1) << "after " << clock.monotonicMs() << " ms";
        EXPECT_EQ(gets(fullPath(name)), 1);
    }

    // Past 120 s the picture is tried again, the whole chain.
    clock.advance(2);
    // The old 404 scripts go, so the picture can succeed now; the request counts stay, hence the 2
    // below.
    backend.clearScripts();
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue));
    auto later = build(options(storageUrl(name)));
    EXPECT_EQ(later->shown(), NetImage::Shown::image);
    EXPECT_EQ(centre(*later), QColor(Qt::blue));
    EXPECT_EQ(gets(sizedPath(name)), 2);
}

// The clock stands still here, so the second round of requests can come from the clearing alone
// and not from the marks running out.
TEST_F(NetImageTest, ClearingTheFailureMemoryTriesEverythingAgain) {
    const QString name = QStringLiteral("cleared.png");
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::notFound));
    backend.script(QStringLiteral("GET"), fullPath(name), replyFor(Answer::notFound));
    // The returned view is dropped at the end of the statement; the failure is remembered apart
    // from the view that met it.
    build(options(storageUrl(name)));
    ASSERT_EQ(gets(sizedPath(name)), 1);
    clearNetImageFailureCache();
    build(options(storageUrl(name)));
    EXPECT_EQ(gets(sizedPath(name)), 2);
    EXPECT_EQ(gets(fullPath(name)), 2);
}

TEST_F(NetImageTest, AnAddressWithoutASizedFormFailsOnceAndFallsBackAtOnce) {
    // Not hosted storage: the sized form is the full address.
    const QString url = backend.baseUrl() + QStringLiteral("/pics/plain.png");
    backend.script(QStringLiteral("GET"), QStringLiteral("/pics/plain.png"), replyFor(Answer::junk));
    // One request must serve both rounds. In the first, the failed sized form is also the full
    // address, so a second try would be pointless; in the second, the address is already known to
    // be dead.
    for (const auto size : {NetImageSize::avatarSm, NetImageSize::full}) {
        auto v = build(options(url, size), new QLabel(QStringLiteral("?")));
        EXPECT_EQ(v->shown(), NetImage::Shown::placeholder);
    }
    drain();
    EXPECT_EQ(gets(QStringLiteral("/pics/plain.png")), 1);
}

TEST_F(NetImageTest, ADeadSizedAddressWithALiveFullAddressShowsTheFullImage) {
    const QString name = QStringLiteral("half-dead.png");
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue));
    backend.script(QStringLiteral("GET"), fullPath(name), replyFor(Answer::green));
    // Marked by hand, without a failed load. The backend would answer blue here, so a request that
    // ignores the mark shows in the colour too.
    markDeadImageUrl(*netImageUrlFor(storageUrl(name), NetImageSize::avatarSm));
    auto v = build(options(storageUrl(name)));
    EXPECT_EQ(v->shown(), NetImage::Shown::image);
    EXPECT_EQ(centre(*v), QColor(Qt::green));
    drain();
    EXPECT_EQ(gets(sizedPath(name)), 0);  // a dead address gets no request
    EXPECT_EQ(gets(fullPath(name)), 1);
}

TEST_F(NetImageTest, ABrokenImageShowsTheFallbackView) {
    // The middle of a 32 x 32 decode, to be compared with the middle of the 40 x 40 view. The two
    // sizes differ, so the comparison uses near.
    const QColor hashColour = blurhash::decode(kBlurhash, 32, 32).pixelColor(16, 16);
    // The fallbacks in order of rank; each row takes away the one that won before it, except that
    // the last also has no blurhash.
    struct Case {
        const char* why;
        bool placeholder, error, blurhash;
        NetImage::Shown shown;
    } cases[] = {
        {"error view first", true, true, true, NetImage::Shown::errorView},
        {"then the placeholder", true, false, true, NetImage::Shown::placeholder},
        {"then the blurhash", false, false, true, NetImage::Shown::blurhash},
        {"else the background only", false, false, false, NetImage::Shown::nothing},
    };
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Matches the sized and the full path alike, so both steps of the chain fail by
        // undecodable bytes.
        if (r.path.startsWith(QLatin1String("/storage/"))) return replyFor(Answer::junk);
        return std::nullopt;
    });
    int n = 0;
    for (const auto& c : cases) {
        auto o = options(storageUrl(QStringLiteral("broken/%1.png").arg(n++)));
        if (c.blurhash) o.blurhash = kBlurhash;
        QLabel* error = nullptr;
        if (c.error) {
            error = new QLabel;
            // A bare label paints no background of its own; the fill gives the error view a colour
            // to recognise.
            error->setAutoFillBackground(true);
            error->setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
        }
        auto v = build(o, c.placeholder ? new QWidget : nullptr, error);
        EXPECT_EQ(v->shown(), c.shown) << c.why;
        const QColor seen = centre(*v);
        // An empty placeholder and no fallback at all both leave the background colour, so those
        // two rows are told apart by shown() and not by the pixel.
        if (c.shown == NetImage::Shown::errorView) EXPECT_EQ(seen, QColor(255, 0, 0)) << c.why;
        else if (c.shown == NetImage::Shown::blurhash) EXPECT_TRUE(near(seen, hashColour)) << c.why;
        else EXPECT_EQ(seen, kBackground) << c.why;
    }
}

TEST_F(NetImageTest, WhileLoadingOnlyTheBlurhashShows) {
    const QString name = QStringLiteral("slow.png");
    // The delay leaves time to look at the loading state before the picture arrives.
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue).withDelay(300));
    for (const bool withHash : {true, false}) {
        // The first round leaves the picture in the cache, and the second view would show it
        // without loading. Evicting it makes both rounds start from the network.
        cache->evict(*netImageUrlFor(storageUrl(name), NetImageSize::avatarSm));
        auto o = options(storageUrl(name));
        if (withHash) o.blurhash = kBlurhash;
        // Not built with the helper, which would wait until loading is over. The placeholder is
        // passed to prove that it stays out of sight while the picture may still come.
        NetImage v(o, nullptr, new QLabel(QStringLiteral("MR")));
        v.resize(40, 40);
        // Checked before the event loop runs: the load begins in the constructor, as the fixed
        // size tells the view what to decode for.
        EXPECT_EQ(v.phase(), NetImage::Phase::loadingSized);
        EXPECT_EQ(v.shown(), withHash ? NetImage::Shown::blurhash : NetImage::Shown::nothing);
        if (!withHash) {
            EXPECT_EQ(centre(v), kBackground);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(v); }));
        EXPECT_EQ(centre(v), QColor(Qt::blue));
    }
}

TEST_F(NetImageTest, NoAddressMakesNoRequestAndKeepsBackgroundAndShape) {
    // A missing address and an empty one must act alike; an empty string taken for an address
    // would send a request.
    for (const std::optional<QString>& url : {std::optional<QString>(), std::optional<QString>(QString())}) {
        auto o = options(QString());
        o.url = url;
        o.circle = true;
        o.blurhash = kBlurhash;  // not shown without an address
        auto v = build(o);
        EXPECT_EQ(v->shown(), NetImage::Shown::nothing);
        const QImage img = paint(*v);
        EXPECT_EQ(img.pixelColor(20, 20), kBackground);
        // The centre of pixel (1, 1) is about 26 pixels from the middle of the view, beyond the
        // radius of 20. The canvas began transparent, so alpha 0 means that nothing was painted
        // there.
        EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);  // outside the circle
    }
    drain();
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(NetImageTest, AvatarIsACircleOfTwiceTheRadius) {
    const QString name = QStringLiteral("avatar.png");
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue));
    NetAvatar avatar(storageUrl(name), 20, NetImageSize::avatarSm, kBackground);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    // Waits for the picture itself, so the pixel checks below cannot run against a fallback.
    ASSERT_TRUE(testsupport::waitUntil([&] { return avatar.shown() == NetImage::Shown::image; }));
    const QImage img = paint(avatar);
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
    // The opposite corner as well, so a circle drawn off centre or too large is noticed.
    EXPECT_EQ(img.pixelColor(38, 38).alpha(), 0);

    // Without a picture the child shows, centred.
    auto* initials = new QLabel(QStringLiteral("MR"));
    NetAvatar empty(std::nullopt, 20, NetImageSize::avatarSm, kBackground, initials);
    EXPECT_EQ(empty.shown(), NetImage::Shown::placeholder);
    // isHidden tells whether the label itself was hidden. isVisible would be false regardless,
    // because the avatar is not on screen.
    EXPECT_FALSE(initials->isHidden());
    EXPECT_EQ(initials->geometry().center(), empty.rect().center());
}

TEST_F(NetImageTest, LoadedImagesComeFromTheCacheUntilEvicted) {
    const QString name = QStringLiteral("cached.png");
    const QString sized = *netImageUrlFor(storageUrl(name), NetImageSize::avatarSm);
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue));
    // The load ends after the file is written, so the disk check below needs no further wait.
    build(options(storageUrl(name)));
    ASSERT_EQ(gets(sizedPath(name)), 1);
    EXPECT_TRUE(cache->onDisk(sized));

    // Memory, then disk (a new cache over the same folder, as after a restart).
    auto again = build(options(storageUrl(name)));
    EXPECT_EQ(again->shown(), NetImage::Shown::image);
    // Shares the folder but not the memory, so a picture found through it can have come from disk
    // without a request.
    ImageCache restarted(8 * 1024 * 1024);
    restarted.setDiskFolder(diskDir);
    // Views look the cache up through this setting, so from here on build and evictNetImage work
    // on the new cache.
    NetImage::setCache(&restarted);
    // The caller's thread never decodes: the disk layer is read by a load.
    EXPECT_FALSE(restarted.image(sized));
    auto fromDisk = build(options(storageUrl(name)));
    EXPECT_EQ(centre(*fromDisk), QColor(Qt::blue));
    EXPECT_TRUE(restarted.contains(sized));
    drain();
    EXPECT_EQ(gets(sizedPath(name)), 1);

    // Eviction forgets the address in memory and on disk: the next view asks again.
    evictNetImage(sized);
    EXPECT_FALSE(restarted.contains(sized));
    EXPECT_FALSE(restarted.onDisk(sized));
    backend.clearScripts();
    // A different colour from the first answer: blue here would mean that the old picture survived
    // the eviction somewhere.
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::green));
    auto reloaded = build(options(storageUrl(name)));
    EXPECT_EQ(centre(*reloaded), QColor(Qt::green));
    EXPECT_EQ(gets(sizedPath(name)), 2);
    // The local cache ends with this test body, before TearDown runs, so the setting must point
    // back to the fixture's cache by then.
    NetImage::setCache(cache.get());
}

TEST_F(NetImageTest, ACorruptDiskEntryIsDroppedAndFetchedAgain) {
    // Created before the load so that the line logged while the bad entry is dropped gets
    // captured.
    testsupport::LogCapture log;
    const QString name = QStringLiteral("corrupt.png");
    const QString sized = *netImageUrlFor(storageUrl(name), NetImageSize::avatarSm);
    backend.script(QStringLiteral("GET"), sizedPath(name), replyFor(Answer::blue));
    {
        // Planted where the cache will look, before any view asks. The inner scope closes the
        // file, so its bytes are on disk when the load reads them.
        QFile f(cache->diskPath(sized));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG truncated garbage");
    }
    auto v = build(options(storageUrl(name)));
    EXPECT_EQ(v->shown(), NetImage::Shown::image);
    EXPECT_EQ(centre(*v), QColor(Qt::blue));
    // The bad entry costs one request and not a failure: the address is fetched at once and not
    // marked dead.
    EXPECT_EQ(gets(sizedPath(name)), 1);
    EXPECT_FALSE(log.linesContaining(QStringLiteral("[ImageCache] dropped unreadable disk entry")).isEmpty());
    // The fresh bytes replaced the corrupt file.
    QFile f(cache->diskPath(sized));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The disk holds the bytes as they were received, not a picture encoded again, so they compare
    // equal.
    EXPECT_EQ(f.readAll(), png(Qt::blue));
}

TEST(ImageCacheDisk, TheDiskLayerKeepsToItsBudget) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QByteArray bytes = png(Qt::red);
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    ImageCache cache(8 * 1024 * 1024);
    // Room for exactly three files, as each stored file is as long as the answer's body.
    cache.setDiskFolder(testsupport::freshDir(QStringLiteral("disk-budget")), bytes.size() * 3);
    const auto u = [&](int i) -> QString { return backend.baseUrl() + QStringLiteral("/d%1.png").arg(i); };
    // One after the other, each load waited for, so the order of age is settled and u(4) is the
    // newest.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(testsupport::run(cache.load(u(i))).ok);
    int kept = 0;
    for (int i = 0; i < 5; ++i) kept += cache.onDisk(u(i)) ? 1 : 0;
    // Five files of one size against a budget of three: two must go. Which of the older ones stay
    // is left open; just the newest is checked.
    EXPECT_EQ(kept, 3);
    EXPECT_TRUE(cache.onDisk(u(4)));  // the newest stays
}


TEST(ImageCacheDisk, APhotoIsTurnedAsItsCameraSaysFromTheNetworkAndFromTheDisk) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    // 32 × 16, stored with the camera's "turn a quarter clockwise".
    QImage wide(32, 16, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    // Stored as a note in the JPEG while the pixels stay 32 x 16; a reader that ignores the note
    // gets the unturned picture.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide));
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/jpeg");
    });
    const QString folder = testsupport::freshDir(QStringLiteral("disk-turned"));
    const QString url = backend.baseUrl() + QStringLiteral("/camera.jpg");
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "from the disk" : "from the network");
        // A new cache for each round has nothing in memory, so the second round must read the
        // folder the first one filled. The turn has to be applied on that path too, as the file
        // keeps the received bytes.
        ImageCache cache(8 * 1024 * 1024);
        cache.setDiskFolder(folder);
        const ImageLoadResult result = testsupport::run(cache.load(url));
        ASSERT_TRUE(result.ok);
        const std::optional<QImage> shown = cache.image(url);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), QSize(16, 32));
    }
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/camera.jpg")), 1) << "the second came from the disk";
}

TEST(ImageCacheDisk, APictureIsDecodedAtTheShownSizeAndAgainWhenShownLarger) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    QImage stored(400, 200, QImage::Format_RGB32);
    stored.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buf, "PNG"));
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    ImageCache cache(8 * 1024 * 1024);
    cache.setDiskFolder(testsupport::freshDir(QStringLiteral("disk-bound")));
    const QString url = backend.baseUrl() + QStringLiteral("/wide.png");
    // In order: each load against what the one before left in memory.
    struct Case {
        const char* name;
        QSize bound;
        QSize decoded;
        QSize covered;      // covers this bound afterwards
        QSize notCovered;   // and not this one (invalid: covers everything)
    } cases[] = {
        {"a 40 x 40 avatar: just covered, not whole", QSize(40, 40), QSize(80, 40), QSize(80, 40), QSize(81, 40)},
        {"a smaller one is served from memory", QSize(20, 20), QSize(80, 40), QSize(40, 40), QSize(100, 100)},
        {"shown larger: decoded again", QSize(100, 100), QSize(200, 100), QSize(200, 100), QSize()},
        {"without a bound: whole", QSize(), QSize(400, 200), QSize(4000, 4000), QSize()},
        {"whole stays whole for a small one", QSize(10, 10), QSize(400, 200), QSize(400, 200), QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows must run in this order on one cache: a larger bound replaces what is in memory,
        // while a smaller one leaves it as it is.
        ASSERT_TRUE(testsupport::run(cache.load(url, ImageCache::Keep::memoryAndDisk, c.bound)).ok);
        ASSERT_TRUE(cache.image(url));
        EXPECT_EQ(cache.image(url)->size(), c.decoded);
        // A whole picture covers even 4000 x 4000, since decoding it again could give no more
        // pixels. Without that rule a large view would decode it over and over.
        EXPECT_TRUE(cache.covers(url, c.covered));
        // QSize() is invalid in Qt, and such a row skips this check.
        if (c.notCovered.isValid()) { EXPECT_FALSE(cache.covers(url, c.notCovered)); }
    }
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/wide.png")), 1) << "decoded again from the disk";
    // Bounds larger than the picture: never enlarged.
    ImageCache fresh(8 * 1024 * 1024);
    ASSERT_TRUE(testsupport::run(fresh.load(url, ImageCache::Keep::memoryAndDisk, QSize(1000, 1000))).ok);
    EXPECT_EQ(fresh.image(url)->size(), QSize(400, 200));
    EXPECT_TRUE(fresh.covers(url, QSize()));
}

// The program's cache keeps a few screens of decoded pictures, least recently
// used out first: four 4 MB pictures leave the oldest out, and it comes back
// from the disk layer when it is shown again.
TEST(ImageCacheMemory, TheProgramsCacheKeepsAFewScreensOfPicturesDecoded) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    // 1024 x 1024 pixels at 4 bytes each. Three of them fill 12 MB exactly, and the fourth pushes
    // one out.
    QImage stored(1024, 1024, QImage::Format_RGB32);  // 4 MB decoded
    stored.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buf, "PNG"));
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    ImageCache cache;  // the program's budget
    cache.setDiskFolder(testsupport::freshDir(QStringLiteral("memory-budget")));
    QStringList urls;
    for (int i = 0; i < 4; ++i) {
        urls << backend.baseUrl() + QStringLiteral("/big-%1.png").arg(i);
        ASSERT_TRUE(testsupport::run(cache.load(urls.last())).ok);
        // Checked after each load, so the budget may not be passed for a while and trimmed later.
        EXPECT_LE(cache.usedBytes(), 12ll * 1024 * 1024) << "after picture " << i;
    }
    EXPECT_FALSE(cache.contains(urls.first())) << "the least recently used went out";
    EXPECT_TRUE(cache.contains(urls.last()));
    // Gone from memory but still on disk, so this load decodes again and sends nothing.
    ASSERT_TRUE(testsupport::run(cache.load(urls.first())).ok);
    EXPECT_TRUE(cache.contains(urls.first()));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/big-0.png")), 1) << "decoded again from the disk";
}

// Fixes the order of a load: fetched, decoded into memory, written to disk, then finished. Code
// that waits for a load may rely on the file being there.
TEST(ImageCacheDisk, TheFetchedBytesAreWrittenOffTheUiThreadAndTheLoadEndsOnceTheyAreThere) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QByteArray bytes = png(Qt::red);
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    ImageCache cache(8 * 1024 * 1024);
    cache.setDiskFolder(testsupport::freshDir(QStringLiteral("disk-slow")));
    const QString url = backend.baseUrl() + QStringLiteral("/slow-disk.png");
    cache.holdDiskWrites(true);  // a slow disk: its write waits
    testsupport::Pending<ImageLoadResult> loading;
    // Started without waiting: waiting here for the end of the load would hang on the write that
    // is being held.
    testsupport::start(cache.load(url), loading);
    // The UI thread goes on while the write waits: the picture is decoded and
    // in memory, its file not written yet, the load not over.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cache.contains(url); }));
    EXPECT_FALSE(cache.onDisk(url)) << "written on the UI thread";
    EXPECT_FALSE(loading.done);
    cache.holdDiskWrites(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return loading.done; }));
    ASSERT_TRUE(loading.value && loading.value->ok);
    // Looked at directly after the load ends, with no further wait: the end of the load is the
    // promise that the file exists.
    ASSERT_TRUE(cache.onDisk(url));
    QFile file(cache.diskPath(url));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // Pictures can be private, so neither the group nor other users of the machine may read the
    // stored file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// A write in progress must respect what happens before it lands. Otherwise a picture could come
// back to disk after a clear, an eviction or a memory-only request.
TEST(ImageCacheDisk, AWriteUnderWayWhenTheDiskLayerIsEmptiedOrTheAddressForgottenDoesNotStay) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QByteArray bytes = png(Qt::red);
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    struct Case {
        const char* name;
        std::function<void(ImageCache&, const QString&)> meanwhile;
    };
    const QList<Case> cases{
        {"the account changes", [](ImageCache& c, const QString&) { c.clearAll(); }},
        {"the address is forgotten", [](ImageCache& c, const QString& u) { c.evict(u); }},
        {"the address is kept in memory only",
         [](ImageCache& c, const QString& u) {
             // Asking for the same address with memoryOnly while its write is held must withdraw
             // that write, though the first load had asked for the disk.
             testsupport::Pending<ImageLoadResult> again;
             testsupport::start(c.load(u, ImageCache::Keep::memoryOnly), again);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        ImageCache cache(8 * 1024 * 1024);
        cache.setDiskFolder(testsupport::freshDir(QStringLiteral("disk-dropped-%1").arg(n)));
        // The folder above and the address here get the same number; the increment comes with the
        // second use.
        const QString url = backend.baseUrl() + QStringLiteral("/dropped-%1.png").arg(n++);
        cache.holdDiskWrites(true);
        testsupport::Pending<ImageLoadResult> loading;
        testsupport::start(cache.load(url), loading);
        // The change must come after the decode and before the write, so the test waits until the
        // picture is in memory.
        ASSERT_TRUE(testsupport::waitUntil([&] { return cache.contains(url); })) << c.name;
        c.meanwhile(cache, url);
        cache.holdDiskWrites(false);
        // Dropping the write must not leave the load hanging: it still has to finish.
        ASSERT_TRUE(testsupport::waitUntil([&] { return loading.done; })) << c.name;
        EXPECT_FALSE(cache.onDisk(url)) << c.name;
        // Both are checked: what the cache believes, and whether a file is really in the folder.
        EXPECT_FALSE(QFile::exists(cache.diskPath(url))) << c.name;
    }
}

// If decoding used the shared pool, a UI thread waiting on that pool and the decodes queued in it
// would hold each other up. Decodes must therefore finish while that pool is full.
TEST(ImageCacheDecode, PicturesAreDecodedOffTheSharedPoolThatQtsWorkForTheUiThreadWaitsFor) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QByteArray bytes = png(Qt::red);
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    const QString folder = testsupport::freshDir(QStringLiteral("decode-pool"));
    const QString url = backend.baseUrl() + QStringLiteral("/own-pool.png");
    // Every thread of the shared pool busy, as while Qt converts or scales a
    // large picture for the UI thread in parts there (and the UI thread waits).
    testsupport::SharedPoolHeld held;
    ASSERT_TRUE(held.allRunning());
    ImageCache cache(8 * 1024 * 1024);
    cache.setDiskFolder(folder);
    testsupport::Pending<ImageLoadResult> fromNetwork;
    testsupport::start(cache.load(url), fromNetwork);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fromNetwork.done; })) << "the decode waited for the shared pool";
    EXPECT_TRUE(fromNetwork.value && fromNetwork.value->ok);
    // From the disk layer too (a cache over the same folder, as after a restart).
    ImageCache restarted(8 * 1024 * 1024);
    restarted.setDiskFolder(folder);
    testsupport::Pending<ImageLoadResult> fromDisk;
    testsupport::start(restarted.load(url), fromDisk);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fromDisk.done; })) << "the decode waited for the shared pool";
    EXPECT_TRUE(fromDisk.value && fromDisk.value->ok);
    EXPECT_TRUE(restarted.contains(url));
    // Proves that the second load was a disk read; a silent fetch would have left that path
    // untested.
    EXPECT_EQ(restarted.requestsSent(), 0);
}

// A picture in another format would be converted each time it is drawn. The cache converts it
// once: premultiplied ARGB if it has transparency, plain RGB32 if it is opaque.
TEST(ImageCacheDecode, PicturesAreKeptInTheFormThePainterDrawsWithoutConvertingThem) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const auto encoded = [](QImage::Format format, const QColor& colour, const char* kind) {
        QImage img(300, 300, format);  // large enough for Qt to split a conversion into parts
        img.fill(colour);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, kind);
        return out;
    };
    struct Case {
        QString path;
        QByteArray bytes;
        QImage::Format drawn;
        QColor colour;
    };
    const QList<Case> cases{
        {QStringLiteral("/see-through.png"), encoded(QImage::Format_ARGB32, QColor(200, 40, 40, 128), "PNG"),
         QImage::Format_ARGB32_Premultiplied, QColor(200, 40, 40, 128)},
        {QStringLiteral("/grey.png"), encoded(QImage::Format_Grayscale8, QColor(90, 90, 90), "PNG"), QImage::Format_RGB32,
         QColor(90, 90, 90)},
        {QStringLiteral("/photo.jpg"), encoded(QImage::Format_RGB32, QColor(20, 120, 220), "JPEG"), QImage::Format_RGB32,
         QColor(20, 120, 220)},
    };
    // The JPEG is sent as image/png too, so it loads just if the bytes and not the declared type
    // decide how it is decoded.
    for (const Case& c : cases) backend.script(QStringLiteral("GET"), c.path, fake::Reply::text(c.bytes, 200, "image/png"));
    ImageCache cache(8 * 1024 * 1024);
    for (const Case& c : cases) {
        const QString url = backend.baseUrl() + c.path;
        ASSERT_TRUE(testsupport::run(cache.load(url)).ok) << c.path.toStdString();
        const std::optional<QImage> image = cache.image(url);
        ASSERT_TRUE(image) << c.path.toStdString();
        EXPECT_EQ(image->format(), c.drawn) << c.path.toStdString();
        const QColor seen = image->pixelColor(150, 150);
        // The sum over four channels leaves room for JPEG loss and for premultiplying: red 200 at
        // alpha 128 is stored as 100 and reads back as about 199.
        EXPECT_LE(std::abs(seen.red() - c.colour.red()) + std::abs(seen.green() - c.colour.green()) +
                      std::abs(seen.blue() - c.colour.blue()) + std::abs(seen.alpha() - c.colour.alpha()),
                  12)
            << c.path.toStdString() << " " << seen.name(QColor::HexArgb).toStdString();
    }
}

// With B as the size of one picture, the budget is 3B. The cache counts B, 2B and 3B for the first
// three stores without looking at the folder, and at 4B it lists it.
TEST(ImageCacheDisk, TheFolderIsListedOnceAndItsSizeKeptWithEachStore) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QByteArray bytes = png(Qt::red);
    backend.setHandler([&](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::text(bytes, 200, "image/png");
    });
    const QString folder = testsupport::freshDir(QStringLiteral("disk-running"));
    ImageCache cache(8 * 1024 * 1024);
    cache.setDiskFolder(folder, bytes.size() * 3);
    const auto u = [&](int i) -> QString { return backend.baseUrl() + QStringLiteral("/r%1.png").arg(i); };
    ASSERT_TRUE(testsupport::run(cache.load(u(0))).ok);
    // A file that arrives behind the cache's back is only seen at the next listing,
    // which the running size calls for once the budget is passed.
    QFile stranger(folder + QStringLiteral("/stranger.img"));
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.write(QByteArray(bytes.size() * 2, 'x'));
    // The oldest file: the first a listing trims.
    ASSERT_TRUE(stranger.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    // The time is set while the file is open, as QFile requires, so the close comes after it.
    stranger.close();
    ASSERT_TRUE(testsupport::run(cache.load(u(1))).ok);
    // The folder really holds 4B by now, but the cache has counted 2B, as it knows nothing of the
    // 2B stranger.
    EXPECT_TRUE(QFile::exists(stranger.fileName())) << "not listed on this store: still within the budget as counted";
    ASSERT_TRUE(testsupport::run(cache.load(u(2))).ok);
    // The counted size reaches 4B and calls for a listing. That finds 6B; the stranger is the
    // oldest and goes first, leaving 4B, so another file must follow to get down to 3B.
    ASSERT_TRUE(testsupport::run(cache.load(u(3))).ok);
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.img")}, QDir::Files)) total += f.size();
    EXPECT_LE(total, bytes.size() * 3) << "over the budget as counted: listed and trimmed";
    EXPECT_TRUE(cache.onDisk(u(3)));
}

TEST_F(NetImageTest, ViewsThatAskForOneAddressTogetherShareOneRequestAndOnesGoneEarlyHurtNothing) {
    // A plain address (no sized rendering): every view asks for the one address.
    const QString path = QStringLiteral("/media/shared/avatar.png");
    // Held back until released, so the views can be destroyed while the answer is certainly still
    // outstanding.
    backend.script(QStringLiteral("GET"), path, replyFor(Answer::blue).heldBack());
    const QString url = backend.baseUrl() + path;
    auto keep = std::make_unique<NetImage>(options(url, NetImageSize::full));
    auto gone1 = std::make_unique<NetImage>(options(url, NetImageSize::full));
    auto gone2 = std::make_unique<NetImage>(options(url, NetImageSize::full));
    // Lets the loads get under way before two of the views are destroyed.
    QCoreApplication::processEvents();
    // Two of the views go while the picture is still on its way (a list rebuilt its rows).
    gone1.reset();
    gone2.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*keep); }));
    EXPECT_EQ(keep->shown(), NetImage::Shown::image);
    // Three views and one request: the later ones joined the load in progress, and their going
    // neither cancelled it nor started another.
    EXPECT_EQ(gets(path), 1);
    drain();
}

TEST_F(NetImageTest, APictureLargerThanTheMemoryBudgetIsShownAndKeptOnDisk) {
    // 64 × 64 ARGB pictures take 16 KiB decoded: more than this cache holds in memory.
    ImageCache small(4 * 1024);
    small.setDiskFolder(testsupport::freshDir(QStringLiteral("image-small")));
    NetImage::setCache(&small);
    QImage big(64, 64, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    big.save(&buf, "PNG");
    const QString name = QStringLiteral("big.png");
    const QString sized = *netImageUrlFor(storageUrl(name), NetImageSize::avatarSm);
    backend.script(QStringLiteral("GET"), sizedPath(name), fake::Reply::text(bytes, 200, "image/png"));

    auto v = build(options(storageUrl(name)));
    EXPECT_EQ(v->shown(), NetImage::Shown::image);
    EXPECT_EQ(centre(*v), QColor(Qt::blue));
    // Not fitting into memory is no failure. A dead mark here would send the view on to the full
    // address and block later views for 120 seconds.
    EXPECT_FALSE(isDeadImageUrl(sized));
    // The view has its picture although the cache has none in memory, so a finished load must hand
    // the picture over and not rely on a lookup afterwards.
    EXPECT_FALSE(small.contains(sized));
    EXPECT_TRUE(small.onDisk(sized));
    EXPECT_EQ(gets(fullPath(name)), 0);

    // Later views show it from disk without asking again, also two that
    // ask together (the second joins the first one's decode).
    auto again = build(options(storageUrl(name)));
    EXPECT_EQ(again->shown(), NetImage::Shown::image);
    auto first = std::make_unique<NetImage>(options(storageUrl(name)));
    // Made before the event loop runs again, so both loads overlap. Memory cannot serve the second
    // one here, so it depends on joining the first.
    auto second = std::make_unique<NetImage>(options(storageUrl(name)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*first) && settled(*second); }));
    EXPECT_EQ(first->shown(), NetImage::Shown::image);
    EXPECT_EQ(second->shown(), NetImage::Shown::image);
    drain();
    EXPECT_EQ(gets(sizedPath(name)), 1);
    // Needed before the local cache goes out of scope, as the views' setting is a plain pointer.
    NetImage::setCache(cache.get());
}

namespace {

// A stored picture of `stored` pixels the backend serves at its full address.
QByteArray pngOfSize(QSize stored, const QColor& colour) {
    QImage big(stored, QImage::Format_RGB32);
    big.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    big.save(&buf, "PNG");
    return bytes;
}

// The bound a view of `shown` logical pixels decodes for: its device pixels, rounded up to 64.
QSize shownBound(QSize shown, qreal ratio) {
    // Whole steps of 64: 200 becomes 256, 150 becomes 192, 64 stays 64 and 0 stays 0. A view
    // resized by a few pixels mostly keeps its bound, so it need not decode again.
    const auto up = [](int v) { return (v + 63) / 64 * 64; };
    return QSize(up(qCeil(shown.width() * ratio)), up(qCeil(shown.height() * ratio)));
}

}  // namespace

// A view without a fixed size, placed in a window, decodes its picture to
// cover the size it is shown at (never its screen, never the whole stored
// picture); grown past that, it decodes the picture again from the disk
// while the old picture stays on screen.
TEST_F(NetImageTest, AViewWithoutAFixedSizeDecodesAtTheSizeItIsShown) {
    QWidget window;
    window.resize(600, 400);
    ASSERT_NE(window.screen(), nullptr);
    const qreal ratio = std::max<qreal>(1.0, window.devicePixelRatioF());
    const QSize stored(1600, 1200);
    const QString name = QStringLiteral("poster.png");
    backend.script(QStringLiteral("GET"), fullPath(name), fake::Reply::text(pngOfSize(stored, Qt::darkGreen), 200, "image/png"));
    // No width or height is set, unlike the fixture's options, so the decode size has to come from
    // the widget's geometry.
    NetImageOptions o;
    o.url = storageUrl(name);
    o.size = NetImageSize::full;
    auto* view = new NetImage(o, &window);
    view->setGeometry(0, 0, 200, 150);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*view); }));
    ASSERT_EQ(view->shown(), NetImage::Shown::image);
    const QString url = storageUrl(name);
    ASSERT_TRUE(cache->image(url));
    // At ratio 1 the bound for 200 x 150 is 256 x 192, and 1600 x 1200 shrinks to exactly that,
    // having the same shape.
    const QSize small = stored.scaled(shownBound(QSize(200, 150), ratio), Qt::KeepAspectRatioByExpanding);
    EXPECT_EQ(cache->image(url)->size(), small) << "covers the view as shown, not its screen";
    EXPECT_EQ(view->imageSize(), small);

    // Grown: decoded again to cover its new size; the first picture stays meanwhile.
    view->setGeometry(0, 0, 500, 375);
    EXPECT_TRUE(view->holdsPicture()) << "the old picture stays on screen while the larger one decodes";
    EXPECT_EQ(view->shown(), NetImage::Shown::image);
    // At ratio 1 the bound for 500 x 375 is 512 x 384, more than the 256 x 192 held, so the
    // picture has to be decoded again.
    const QSize larger = stored.scaled(shownBound(QSize(500, 375), ratio), Qt::KeepAspectRatioByExpanding);
    // Guards the test itself: with a very high pixel ratio the larger decode could be the whole
    // picture, and the comparison would prove less.
    ASSERT_LT(larger.width(), stored.width());
    // Waits for the size, since shown() says image before and after the change and cannot tell
    // when the larger decode has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->imageSize() == larger; })) << view->imageSize().width();
    EXPECT_EQ(cache->image(url)->size(), larger);
    EXPECT_EQ(gets(fullPath(name)), 1) << "decoded again from the disk";
}

// A view put into a layout asks for nothing until the layout has given it
// its place, then decodes for that place.
TEST_F(NetImageTest, AViewInALayoutWaitsForItsPlaceBeforeItAsks) {
    QWidget window;
    window.resize(420, 300);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    const QString name = QStringLiteral("feed.png");
    const QSize stored(1600, 1200);
    backend.script(QStringLiteral("GET"), fullPath(name), fake::Reply::text(pngOfSize(stored, Qt::darkRed), 200, "image/png"));
    NetImageOptions o;
    o.url = storageUrl(name);
    o.size = NetImageSize::full;
    // Without a parent it has Qt's default size, which says nothing about its later place; a load
    // begun now would decode for the wrong size.
    auto* view = new NetImage(o);  // made first, placed next (as a card's parts are)
    column->addWidget(view);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*view); }));
    ASSERT_EQ(view->shown(), NetImage::Shown::image);
    const qreal ratio = std::max<qreal>(1.0, window.devicePixelRatioF());
    // Worked out from the size the layout really gave. If that is the whole 420 x 300 at ratio 1,
    // the bound is 448 x 320 and the picture 448 x 336.
    EXPECT_EQ(view->imageSize(), stored.scaled(shownBound(view->size(), ratio), Qt::KeepAspectRatioByExpanding));
    EXPECT_EQ(gets(fullPath(name)), 1);
}

// A view hidden with its page lets its decoded picture go (a page left
// behind keeps none of its own) and takes it back, without the fade, when
// the page is shown again: from the cache's memory, else from its disk.
TEST_F(NetImageTest, AViewHiddenWithItsPageLetsItsPictureGoAndTakesItBack) {
    QWidget window;
    window.resize(400, 300);
    // The page is a child, so hiding it hides the view while the window stays open, as when pages
    // are switched.
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 400, 300);
    NetImageOptions o;
    o.url = storageUrl(QStringLiteral("page.png"));
    o.size = NetImageSize::full;
    backend.script(QStringLiteral("GET"), fullPath(QStringLiteral("page.png")),
                   fake::Reply::text(pngOfSize(QSize(800, 600), Qt::blue), 200, "image/png"));
    auto* view = new NetImage(o, page);
    view->setGeometry(0, 0, 200, 150);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*view) && view->holdsPicture(); }));
    const QSize decoded = view->imageSize();
    ASSERT_FALSE(decoded.isEmpty());

    struct Case {
        const char* name;
        bool memoryCleared;  // the cache let it go too: it comes back from the disk
    } cases[] = {{"from the cache's memory", false}, {"from the disk", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->hide();
        EXPECT_FALSE(view->holdsPicture()) << "a hidden page holds no decoded picture";
        // The view still counts as showing its image though it holds no pixels; ask holdsPicture,
        // not shown(), whether the pixels are there.
        EXPECT_EQ(view->shown(), NetImage::Shown::image);
        EXPECT_EQ(view->imageSize(), decoded) << "its shape is kept for the layout";
        // Empties memory but leaves the files, so the picture has to come back through a disk
        // decode. Otherwise the cache would still have it.
        if (c.memoryCleared) cache->clear();
        page->show();
        // Coming back from the disk needs a decode elsewhere, so the picture is waited for and not
        // expected at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->holdsPicture(); }));
        EXPECT_EQ(view->imageOpacity(), 1.0) << "shown again without the fade";
        EXPECT_EQ(centre(*view), QColor(Qt::blue));
    }
    drain();
    EXPECT_EQ(gets(fullPath(QStringLiteral("page.png"))), 1) << "never asked the network again";
}

// After a page change the cache lets go of the pictures no view holds: a
// picture on screen stays, one of a page left behind goes and comes back from
// the disk when its page shows again, and a private one (memory only) stays.
TEST_F(NetImageTest, TheCacheLetsGoOfPicturesNoViewHoldsAndTheirPageTakesThemBackFromTheDisk) {
    QWidget window;
    window.resize(400, 300);
    auto* onScreen = new QWidget(&window);
    onScreen->setGeometry(0, 0, 200, 300);
    auto* left = new QWidget(&window);
    left->setGeometry(200, 0, 200, 300);
    const QString shownName = QStringLiteral("shown.png");
    const QString leftName = QStringLiteral("left.png");
    const QString privateName = QStringLiteral("private-left.png");
    backend.script(QStringLiteral("GET"), fullPath(shownName), fake::Reply::text(pngOfSize(QSize(300, 200), Qt::red), 200, "image/png"));
    backend.script(QStringLiteral("GET"), fullPath(leftName), fake::Reply::text(pngOfSize(QSize(300, 200), Qt::blue), 200, "image/png"));
    backend.script(QStringLiteral("GET"), fullPath(privateName), replyFor(Answer::green));
    auto* shownView = new NetImage(options(storageUrl(shownName), NetImageSize::full), onScreen);
    auto* leftView = new NetImage(options(storageUrl(leftName), NetImageSize::full), left);
    NetImageOptions privateOptions = options(storageUrl(privateName), NetImageSize::full);
    // Keeps this picture off the disk, which is what exempts it from being released below.
    privateOptions.memoryOnly = true;
    auto* privateView = new NetImage(privateOptions, left);
    shownView->setGeometry(0, 0, 40, 40);
    leftView->setGeometry(0, 0, 40, 40);
    privateView->setGeometry(0, 50, 40, 40);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return shownView->holdsPicture() && leftView->holdsPicture() && privateView->holdsPicture();
    }));
    // The private picture's view goes: nobody holds it, and only the network could give it back.
    delete privateView;
    left->hide();
    EXPECT_FALSE(leftView->holdsPicture());
    const qint64 before = cache->usedBytes();

    // Returns how many pictures were let go. Of the three in memory, one is held by a visible view
    // and one is private, which leaves the picture of the hidden page.
    EXPECT_EQ(cache->releaseUnshown(), 1);
    EXPECT_TRUE(cache->contains(storageUrl(shownName))) << "a picture on screen stays";
    EXPECT_FALSE(cache->contains(storageUrl(leftName))) << "the left page's picture goes";
    EXPECT_TRUE(cache->contains(storageUrl(privateName))) << "a private picture stays";
    // The memory is really given back: the released picture no longer counts towards the budget.
    EXPECT_LT(cache->usedBytes(), before);
    EXPECT_EQ(centre(*shownView), QColor(Qt::red));

    left->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return leftView->holdsPicture(); }));
    EXPECT_EQ(centre(*leftView), QColor(Qt::blue));
    drain();
    EXPECT_EQ(gets(fullPath(leftName)), 1) << "decoded again from the disk, not asked again";
    // The left page's view holds its picture again, so nothing qualifies, and the private one is
    // still exempt without a view.
    EXPECT_EQ(cache->releaseUnshown(), 0) << "every picture left is held or private";
}

// A private picture (kept in memory only) is not let go: it could only be had again from the network.
TEST_F(NetImageTest, APrivatePictureIsKeptWhileItsPageIsHidden) {
    QWidget page;
    page.resize(200, 200);
    NetImageOptions o = options(storageUrl(QStringLiteral("private.png")), NetImageSize::full);
    // The one setting that changes the outcome: without it, a view drops its picture when its page
    // is hidden.
    o.memoryOnly = true;
    backend.script(QStringLiteral("GET"), fullPath(QStringLiteral("private.png")), replyFor(Answer::green));
    auto* view = new NetImage(o, &page);
    page.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*view) && view->holdsPicture(); }));
    page.hide();
    EXPECT_TRUE(view->holdsPicture());
}

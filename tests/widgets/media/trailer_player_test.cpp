// Course trailers: which links play in the program, the full-window player
// and its release, hand-over of web pages (and refusal of other schemes),
// and the poster with its frame taken from the video.

#include "widgets/media/trailer_player.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "widgets/overlay_fixture.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "support/test_video.h"
#include "widgets/app_toast.h"
#include "widgets/media/video_player.h"
#include "widgets/media/video_thumbnail.h"
#include "platform/media_player.h"
#include "platform/screen_keep_awake.h"

#include <QDesktopServices>
#include <cmath>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Stands in for the desktop's browser: records what the program hands over.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // The handler is registered by the name "open", so this has to be a slot the meta-object
    // knows. That is also why the moc file is included at the end.
    void open(const QUrl& url) { opened << url; }
};

// Gives openTrailer a working surroundings: a navigator with one page, a backend serving videos,
// and a recorder in place of the browser. Tests open a trailer and then look at the navigator's
// top page, the recorder or the toast.
class TrailerTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        ASSERT_TRUE(backend.listen());
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        // With this page at the bottom, a depth of 1 means that no player was opened.
        navigator->pushPage(new QLabel(QStringLiteral("Corsi")));
        globalNavigatorKey().attach(navigator);
        // The schemes that must be refused are registered too. A wrong hand-over is then recorded
        // instead of starting a real program on the desktop.
        for (const char* scheme : {"https", "http", "ftp", "file", "javascript", "mailto"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
        }
        dir = testsupport::freshDir(QStringLiteral("trailers"));
        // Remembered stills would let a poster show a frame without reading its video.
        clearVideoStills();
        settle();
    }
    void TearDown() override {
        // The handlers point at a member of this fixture, so they must be unset before it is
        // destroyed. The list has to match the one in SetUp.
        for (const char* scheme : {"https", "http", "ftp", "file", "javascript", "mailto"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
        globalNavigatorKey().detach(navigator);
        OverlayWindowTest::TearDown();
        // Moves time on by 12 seconds in steps, handling events after each, so delayed work such
        // as a player's release runs now. Small steps also let work started by one timer come due
        // in a later one.
        for (int i = 0; i < 12; ++i) {
            clock.advance(1000);
            QCoreApplication::processEvents();
        }
    }
    QString toastText() const {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    fake::FakeBackend backend;
    UrlRecorder browser;
    core::Navigator* navigator = nullptr;
    QString dir;
};

TEST_F(TrailerTest, WhichLinksPlayInTheProgram) {
    const struct {
        const char* url;
        bool direct;
    } cases[] = {
        {"https://cdn.palestra.it/trailer/Yoga.MP4", true},
        {"https://cdn.palestra.it/trailer/yoga.webm?v=2", true},
        {"https://abcd.supabase.co/storage/v1/object/public/trailers/yoga", true},  // no extension needed
        {"https://www.palestra.it/corsi/yoga", false},
        {"https://youtu.be/abc", false},
        {"  ", false},
        {"ftp://cdn.palestra.it/a.mov", true},  // the rule takes any scheme; openTrailer does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Upper case and a query do not matter: Yoga.MP4 and yoga.webm?v=2 both count as video
        // files. A blank link does not.
        EXPECT_EQ(trailer::isDirectVideoUrl(QString::fromLatin1(c.url)), c.direct);
    }
}

TEST_F(TrailerTest, AVideoFilePlaysFullWindowAndItsPlayerIsReleasedAfterClosing) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/media/Trailer.MP4"),
                   fake::Reply::text(testsupport::testVideoBytes(50), 200, "video/mp4"));
    testsupport::Pending<bool> closed;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine, while captures would die with the temporary lambda. It returns true because
    // the pending result needs a value.
    testsupport::start([](QWidget* w, QString url) -> QCoro::Task<bool> {
        co_await openTrailer(w, url);
        co_return true;
    }(window.get(), backend.baseUrl() + QStringLiteral("/media/Trailer.MP4")), closed);
    settle();
    auto* page = qobject_cast<TrailerPlayerPage*>(navigator->topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(browser.opened.isEmpty());
    // A QPointer turns null when the player is destroyed, which the end of this test waits for.
    QPointer<platform::MediaPlayer> player = page->player();
    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame(); })) << player->errorText().toStdString();
    EXPECT_FALSE(player->isMuted());
    const QRect close = page->closeButton()->geometry();
    // right() is the last pixel inside the button, hence the extra 1. On a page 1000 wide, a
    // button ending at pixel 987 leaves 1000 - 987 - 1 = 12.
    EXPECT_EQ(page->width() - close.right() - 1, 12);
    EXPECT_EQ(close.top(), 10);

    clickOn(page->closeButton());
    // The task opened above ends when the page is closed, not when playback starts.
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    // The page may already be deleted, so its pointer is compared and not followed.
    EXPECT_NE(navigator->topPage(), page);
    // The page is gone; the player follows after the settle time.
    ASSERT_TRUE(player);
    // The settle time runs on the test clock, which has not moved since the close.
    EXPECT_FALSE(player->isDisposing());
    clock.advance(kPlayerOutputSettleMs);
    QCoreApplication::processEvents();
    // Deferred deletions are delivered by hand on each poll, so the player can really go while the
    // test waits.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return player.isNull();
    }));
}

// Stands in for the desktop's screensaver: records what it is asked.
class RecordingKeepAwake : public platform::KeepAwakeBackend {
public:
    // The log is shared, so the test can still read it after handing the backend over.
    explicit RecordingKeepAwake(std::shared_ptr<QStringList> calls) : m_calls(std::move(calls)) {}
    void inhibit(const QString& reason, std::function<void(quint32)> done) override {
        *m_calls << QStringLiteral("inhibit:") + reason;
        // Answers at once, within the call. The counter is raised first, so the cookies are 41,
        // then 42.
        done(++m_next);
    }
    void uninhibit(quint32 cookie) override { *m_calls << QStringLiteral("uninhibit:") + QString::number(cookie); }

private:
    std::shared_ptr<QStringList> m_calls;
    quint32 m_next = 40;
};

// Fractions are cut and not rounded: 9.99 reads 0:09. Hours appear when needed, as 3723 = 3600 + 2
// * 60 + 3 gives 1:02:03. Negative and NaN times read as zero.
TEST(TrailerTimes, PlayTimesReadAsMinutesAndSeconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {9.99, "0:09"}, {65, "1:05"}, {3599, "59:59"}, {3723, "1:02:03"}, {-4, "0:00"}, {std::nan(""), "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(trailer::formatPlayTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(TrailerTest, TheSeekBarShowsTheTimesSeeksAndTheScreenStaysAwakeOnlyWhilePlaying) {
    auto calls = std::make_shared<QStringList>();
    // Installed before the trailer opens, so that the first request is recorded. The instance is
    // shared by the whole process, and the last line of the test takes this backend out again.
    platform::ScreenKeepAwake::setBackendForTesting(std::make_unique<RecordingKeepAwake>(calls));
    backend.script(QStringLiteral("GET"), QStringLiteral("/media/lungo.mp4"),
                   fake::Reply::text(testsupport::testVideoBytes(250), 200, "video/mp4"));
    testsupport::Pending<bool> closed;
    testsupport::start([](QWidget* w, QString url) -> QCoro::Task<bool> {
        co_await openTrailer(w, url);
        co_return true;
    }(window.get(), backend.baseUrl() + QStringLiteral("/media/lungo.mp4")), closed);
    settle();
    auto* page = qobject_cast<TrailerPlayerPage*>(navigator->topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->keepsScreenAwake());  // nothing plays yet
    QPointer<platform::MediaPlayer> player = page->player();
    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame(); })) << player->errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return page->keepsScreenAwake(); }));
    EXPECT_EQ(calls->value(0), QStringLiteral("inhibit:Riproduzione del trailer"));
    EXPECT_TRUE(platform::ScreenKeepAwake::instance().isInhibited());

    TrailerSeekBar* bar = page->seekBar();
    // The length becomes known some time after the page opens, so it is waited for before the bar
    // is measured.
    ASSERT_TRUE(waitUntil([&] { return bar->duration() > 5; }));
    EXPECT_EQ(bar->totalText(), trailer::formatPlayTime(player->duration()));
    // bottom() is the last row inside the bar, so touching the page's lower edge means height
    // minus 1.
    EXPECT_EQ(bar->geometry().bottom(), page->height() - 1);

    // A click at three quarters of the track moves playback there.
    const QRectF track = bar->trackRect();
    // On a 10 second video this click asks for 7.5 s. The check below accepts anything past 6 s,
    // which leaves room for a seek that lands a little early.
    const QPoint at(int(track.left() + track.width() * 0.75), int(track.center().y()));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitUntil([&] { return player->position() > player->duration() * 0.6; })) << player->position();
    // The text on the bar is updated separately from the player's position, so it gets its own
    // wait.
    ASSERT_TRUE(waitUntil([&] { return bar->elapsedText() != QStringLiteral("0:00"); }));
    EXPECT_TRUE(page->keepsScreenAwake());  // a click on the bar does not pause

    // Paused: the screen may sleep; playing again holds it once more.
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_TRUE(player->isPaused());
    EXPECT_FALSE(page->keepsScreenAwake());
    // 41 is the cookie of the first hold, which shows that the hold given up is the one that was
    // taken.
    EXPECT_EQ(calls->last(), QStringLiteral("uninhibit:41"));
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_TRUE(page->keepsScreenAwake());
    // Resuming takes a new hold, with cookie 42, and does not reuse the old one.
    EXPECT_EQ(calls->last(), QStringLiteral("inhibit:Riproduzione del trailer"));

    clickOn(page->closeButton());
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    // The closed page may still be waiting for its deferred deletion. Running that now makes sure
    // its hold on the screen has been given up before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls->last(), QStringLiteral("uninhibit:42"));
    EXPECT_FALSE(platform::ScreenKeepAwake::instance().isInhibited());
    // The backend's log shows what was asked of the desktop; this shows that no holder is left
    // inside the program either.
    EXPECT_EQ(platform::ScreenKeepAwake::instance().leaseCount(), 0);
    platform::ScreenKeepAwake::setBackendForTesting(nullptr);
}

TEST_F(TrailerTest, WebPagesGoToTheBrowserAndOtherSchemesAreRefused) {
    const struct {
        const char* url;
        bool handedOver;
    } cases[] = {
        {"https://www.palestra.it/corsi/yoga", true},
        {"ftp://cdn.palestra.it/a.mov", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:info@palestra.it", false},
        {"non un link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The recorder lives as long as the test, so the previous row's hand-over must be
        // forgotten.
        browser.opened.clear();
        testsupport::run(openTrailer(window.get(), QString::fromLatin1(c.url)));
        settle();
        EXPECT_EQ(navigator->depth(), 1) << "nothing is played in the program";
        if (c.handedOver) {
            ASSERT_EQ(browser.opened.size(), 1);
            EXPECT_EQ(browser.opened.first(), QUrl(QString::fromLatin1(c.url)));
        } else {
            EXPECT_TRUE(browser.opened.isEmpty());
            EXPECT_EQ(toastText(), QStringLiteral("Impossibile aprire il trailer"));
        }
        // Lets the toast of this row run out, so the next row cannot pass on an old message.
        clock.advance(5000);
        settle();
    }
}

TEST_F(TrailerTest, ThePosterShowsAFrameOfTheVideoAndReloadsOnANewUrl) {
    // The two videos differ in the red and blue channels, 220 against 30, so one pixel tells which
    // of them the poster shows.
    const QString red = testsupport::writeTestVideo(dir, QStringLiteral("red.y4m"), 10, QSize(64, 48), QColor(220, 30, 30));
    const QString blue = testsupport::writeTestVideo(dir, QStringLiteral("blue.y4m"), 10, QSize(64, 48), QColor(30, 30, 220));
    int taps = 0, removes = 0;
    TrailerPoster::Options options;
    options.url = red;
    options.height = 180;
    options.cornerRadius = 14;
    options.onTap = [&] { ++taps; };
    options.onRemove = [&] { ++removes; };
    auto* poster = new TrailerPoster(options, window.get());
    poster->setGeometry(20, 20, 320, 180);
    poster->show();
    // The spinner must be there straight away, before any event has been handled.
    EXPECT_TRUE(poster->showsSpinner());
    ASSERT_TRUE(waitUntil([&] { return poster->isLoaded(); }));
    ASSERT_TRUE(poster->hasFrame());
    // Samples a point halfway down the 180 pixel poster and left of its middle.
    auto centreOf = [&] { return poster->grab().toImage().pixelColor(60, 90); };
    EXPECT_GT(centreOf().red(), 150);

    poster->setUrl(blue);
    // The old frame goes at once and does not stay until the new one is ready, so a poster cannot
    // show the wrong video's picture.
    EXPECT_FALSE(poster->hasFrame());
    EXPECT_TRUE(poster->showsSpinner());
    ASSERT_TRUE(waitUntil([&] { return poster->isLoaded(); }));
    EXPECT_GT(centreOf().blue(), 150);

    // The close button runs only the remove action; the rest of the tile the tap.
    clickOn(poster->removeButton());
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(taps, 0);
    // A point near the lower left of the tile, away from the close button.
    clickAt(poster->mapTo(window.get(), QPoint(40, 150)));
    EXPECT_EQ(taps, 1);

    // A video that gives no frame leaves the faint fill without a spinner.
    poster->setUrl(dir + QStringLiteral("/missing.mp4"));
    // Loaded means that the attempt is over, whether or not it gave a frame. Without that, a
    // missing file would keep the spinner turning.
    ASSERT_TRUE(waitUntil([&] { return poster->isLoaded(); }));
    EXPECT_FALSE(poster->hasFrame());
    EXPECT_FALSE(poster->showsSpinner());
}

}  // namespace

#include "trailer_player_test.moc"

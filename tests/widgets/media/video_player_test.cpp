// Video players: the life cycle of a real engine player (made, output
// ready, first frame drawn, disposed), the bounded release, the addresses
// the engine may open, and clips sharing the decoder budget.

#include "widgets/media/video_player.h"

#include "core/result_slot.h"
#include "platform/crash_reporting.h"
#include "support/backend_test.h"
#include "support/test_util.h"
#include "support/test_video.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using platform::MediaPlayer;
using testsupport::waitUntil;

namespace {

class VideoPlayerTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        videoPath = testsupport::writeTestVideo(testsupport::freshDir(QStringLiteral("video")));
        ASSERT_FALSE(videoPath.isEmpty());
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    // A player drawing into a shown software view.
    MediaPlayer* playerInView(VideoView& view) {
        view.resize(320, 240);
        view.show();
        MediaPlayer* player = createPlayer({true, false});
        view.setPlayer(player);
        return player;
    }
    // Takes the player off its view, lets the output's settle time run and
    // waits until the engine is gone.
    void releaseAndWait(VideoView& view, QPointer<MediaPlayer>& player) {
        view.setPlayer(nullptr);
        disposePlayerSafely(player);
        advance(kPlayerOutputSettleMs);
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return player.isNull();
        })) << "the player was not released";
    }
    // Runs virtual time in small steps and lets the engine's events in.
    void advance(qint64 ms) {
        clock.advance(ms);
        QCoreApplication::processEvents();
    }
    QString videoPath;
};

TEST_F(VideoPlayerTest, PlaysARealFileThroughItsLifeCycleAndIsReleased) {
    VideoView view;
    ASSERT_FALSE(view.usesOpenGl());  // offscreen: the software renderer
    QPointer<MediaPlayer> player = playerInView(view);
    QStringList order;
    for (auto [signal, name] : {std::pair{&MediaPlayer::initialised, "initialised"},
                                std::pair{&MediaPlayer::outputInitialised, "output"},
                                std::pair{&MediaPlayer::firstFrame, "frame"}}) {
        QObject::connect(player, signal, player, [&order, name = QString::fromLatin1(name)] { order << name; });
    }
    QString failure;
    QObject::connect(player, &MediaPlayer::failed, player, [&](const QString& m) { failure = m; });
    ASSERT_TRUE(player->open(videoPath));

    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame() || !failure.isEmpty(); })) << "no frame";
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(order, (QStringList{"initialised", "output", "frame"}));
    EXPECT_EQ(player->videoSize(), QSize(64, 48));
    // The frame really shows the red of the file.
    const QImage frame = view.currentFrame();
    ASSERT_FALSE(frame.isNull());
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 80);
    EXPECT_LT(centre.blue(), 80);

    // Released: the settle time of an attached output runs first, then the engine goes.
    view.setPlayer(nullptr);
    disposePlayerSafely(player);
    disposePlayerSafely(nullptr);  // no player: nothing happens
    EXPECT_EQ(player->parent(), nullptr);
    advance(kPlayerOutputSettleMs - 1);
    EXPECT_FALSE(player->isDisposing());
    advance(1);
    EXPECT_TRUE(player->isDisposing());
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return player.isNull();
    }));
}

// A paused player (a poster's first frame) on a busy machine: the window
// answers the new frame later than the engine waits for it, so the engine
// keeps the frame as its current picture and sends no other. The player
// still draws that frame. The window is late for as long as it takes: this
// thread turns no event until the engine has given its frame up.
TEST_F(VideoPlayerTest, APausedFrameTheEngineStoppedWaitingForIsStillDrawn) {
    VideoView view;
    QPointer<MediaPlayer> player = playerInView(view);
    ASSERT_TRUE(waitUntil([&] { return player->isInitialised(); }));
    ASSERT_TRUE(player->open(videoPath, false));
    QDeadlineTimer late(testsupport::kWaitMs);
    while (player->framesGivenUp() == 0 && !late.hasExpired()) QThread::usleep(500);
    ASSERT_GT(player->framesGivenUp(), 0) << "the engine waited for the late window";
    EXPECT_FALSE(player->hasFirstFrame());
    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame() || !player->errorText().isEmpty(); }))
        << "the kept frame was never drawn";
    const QImage frame = view.currentFrame();
    ASSERT_FALSE(frame.isNull());
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 80);
    releaseAndWait(view, player);
}

// A clip that plays leaves the UI thread free between its frames:
// drawing a frame never holds the thread until the frame's time comes, so
// the event loop runs dry between two frames while the clip keeps playing.
TEST_F(VideoPlayerTest, APlayingClipLeavesTheEventLoopIdleBetweenItsFrames) {
    VideoView view;
    view.resize(320, 240);
    view.show();
    QPointer<MediaPlayer> player = createPlayer({true, true});
    view.setPlayer(player);
    // Longer than any wait of a test: the quiet turns come while it plays, not at its end.
    const int frames25 = int(testsupport::kWaitMs / 1000 + 2) * 25;
    const QString longClip = testsupport::writeTestVideo(testsupport::freshDir(QStringLiteral("long-video")), QStringLiteral("long.y4m"), frames25);
    ASSERT_FALSE(longClip.isEmpty());
    ASSERT_TRUE(player->open(longClip));
    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame() || !player->errorText().isEmpty(); })) << "no frame";
    ASSERT_TRUE(player->errorText().isEmpty()) << player->errorText().toStdString();
    EXPECT_TRUE(testsupport::waitUntilQuiet()) << "the loop never ran dry while the clip played";
    // Still playing: new frames come after the quiet turns.
    int frames = 0;
    QObject::connect(player, &MediaPlayer::frameReady, player, [&frames] { ++frames; });
    EXPECT_TRUE(waitUntil([&] { return frames >= 3; })) << frames << " frames after the quiet turns";
    EXPECT_FALSE(player->isPaused());
    releaseAndWait(view, player);
}

// One clip after another in a shown view: the engine learns each video's
// size while the UI thread draws, and never waits in vain for a draw (the UI
// thread does not wait for the engine while the engine waits for it).
TEST_F(VideoPlayerTest, OneClipAfterAnotherNeverLeavesTheEngineWaitingForADraw) {
    VideoView view;
    QPointer<MediaPlayer> player = playerInView(view);
    const QString dir = testsupport::freshDir(QStringLiteral("clips"));
    const QString wide = testsupport::writeTestVideo(dir, QStringLiteral("wide.y4m"), 25, QSize(96, 32), QColor(30, 200, 40));
    struct Clip {
        QString path;
        QSize size;
    };
    const Clip clips[] = {{videoPath, QSize(64, 48)}, {wide, QSize(96, 32)}, {videoPath, QSize(64, 48)}};
    for (const Clip& clip : clips) {
        SCOPED_TRACE(clip.path.toStdString());
        ASSERT_TRUE(player->open(clip.path));
        ASSERT_TRUE(waitUntil([&] { return (player->hasFirstFrame() && player->videoSize() == clip.size) || !player->errorText().isEmpty(); }))
            << "no frame of " << player->videoSize().width() << "x" << player->videoSize().height();
        ASSERT_TRUE(player->errorText().isEmpty()) << player->errorText().toStdString();
        EXPECT_TRUE(player->isOutputInitialised());
        ASSERT_TRUE(waitUntil([&] { return view.currentFrame().size() == clip.size; })) << "the view draws the new size";
    }
    EXPECT_EQ(player->drawStalls(), 0);
    releaseAndWait(view, player);
}

TEST_F(VideoPlayerTest, PlaysOverHttpFromTheBackend) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/media/clip.y4m"),
                   fake::Reply::text(testsupport::testVideoBytes(), 200, "video/x-yuv4mpeg"));
    VideoView view;
    QPointer<MediaPlayer> player = playerInView(view);
    ASSERT_TRUE(player->open(backend.baseUrl() + QStringLiteral("/media/clip.y4m")));
    EXPECT_TRUE(waitUntil([&] { return player->hasFirstFrame(); })) << player->errorText().toStdString();
    EXPECT_GE(backend.count(QStringLiteral("GET"), QStringLiteral("/media/clip.y4m")), 1);
    view.setPlayer(nullptr);
    disposePlayerSafely(player);
    advance(kPlayerOutputSettleMs);
    EXPECT_TRUE(waitUntil([&] { return !player || player->isDisposed(); }));
}

TEST_F(VideoPlayerTest, AHangingStartIsReleasedAfterTheTimeLimit) {
    // The address never answers: the output never learns the video's size.
    backend.script(QStringLiteral("GET"), QStringLiteral("/media/stuck.mp4"), fake::Reply::silent());
    VideoView view;
    QPointer<MediaPlayer> player = playerInView(view);
    ASSERT_TRUE(waitUntil([&] { return player->isInitialised(); }));
    player->open(backend.baseUrl() + QStringLiteral("/media/stuck.mp4"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/media/stuck.mp4")));
    ASSERT_TRUE(player->hasVideoOutput());
    disposePlayerSafely(player);
    for (int i = 0; i < 99; ++i) advance(100);
    EXPECT_FALSE(player->isDisposing()) << "released before the limit";
    advance(100);
    EXPECT_TRUE(player->isDisposing());
    EXPECT_TRUE(waitUntil([&] { return !player || player->isDisposed(); }));
}

TEST_F(VideoPlayerTest, DisposeWhenReadyBoundsTheWaitAndSwallowsFailures) {
    // Completed by the disposal, as a player's going ends the waits on it.
    using Released = std::shared_ptr<core::ResultSlot::State>;
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(Released)> wait;
        bool throwsOnDispose;
        qint64 disposedAfterMs;
    };
    const Case cases[] = {
        {"no wait", {}, false, 0},
        {"a wait that ends only with the disposal",
         [](Released released) -> QCoro::Task<void> { co_await core::ResultSlot::waitOn(released); }, false,
         kPlayerStartWaitLimitMs},
        {"a wait that fails", [](Released) -> QCoro::Task<void> {
             co_await core::Clock::instance().sleep(300);
             throw std::runtime_error("engine error");
         }, true, 300},
        {"a wait of 2 s", [](Released) -> QCoro::Task<void> { co_await core::Clock::instance().sleep(2000); }, false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ResultSlot released;
        bool disposed = false, finished = false, waitEnded = false;
        std::function<QCoro::Task<void>()> wait;
        if (c.wait) {
            wait = [&waitEnded, w = c.wait, state = released.state()]() -> QCoro::Task<void> {
                QCoro::Task<void> task = w(state);
                try {
                    co_await std::move(task);
                } catch (...) {
                    waitEnded = true;
                    throw;
                }
                waitEnded = true;
            };
        }
        const bool throws = c.throwsOnDispose;
        [](auto dispose, auto wait, bool& done) -> QCoro::Task<void> {
            co_await disposeWhenReady(std::move(dispose), std::move(wait));
            done = true;
        }([&disposed, throws, state = released.state()]() -> QCoro::Task<void> {
            disposed = true;
            state->complete(true);
            if (throws) throw std::runtime_error("dispose failed");
            co_return;
        }, wait, finished);
        if (c.disposedAfterMs > 0) {
            advance(c.disposedAfterMs - 1);
            EXPECT_FALSE(disposed);
            advance(1);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(disposed);
        EXPECT_TRUE(finished);
        if (c.wait) {
            EXPECT_TRUE(waitEnded) << "the wait's task is left suspended";
        }
    }
}

TEST_F(VideoPlayerTest, AReleaseStillWaitingWhenItsClockGoesDisposesThen) {
    // A test's clock goes with the test; a release waiting on it (its limit,
    // an output's settle time) can no longer see the time pass and must not
    // keep its player for good.
    {
        SCOPED_TRACE("the limit");
        auto other = std::make_unique<core::VirtualClock>();
        core::Clock::setInstance(other.get());
        core::ResultSlot released;
        bool disposed = false, finished = false;
        [](auto dispose, auto wait, bool& done) -> QCoro::Task<void> {
            co_await disposeWhenReady(std::move(dispose), std::move(wait));
            done = true;
        }([&disposed, state = released.state()]() -> QCoro::Task<void> {
            disposed = true;
            state->complete(true);
            co_return;
        }, [state = released.state()]() -> QCoro::Task<void> { co_await core::ResultSlot::waitOn(state); }, finished);
        other->advance(kPlayerStartWaitLimitMs - 1);
        EXPECT_FALSE(disposed);
        other.reset();
        core::Clock::setInstance(&clock);
        EXPECT_FALSE(disposed) << "released inside the clock's destructor";
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_TRUE(disposed);
    }
    {
        SCOPED_TRACE("the settle time of an attached output");
        auto other = std::make_unique<core::VirtualClock>();
        core::Clock::setInstance(other.get());
        VideoView view;
        QPointer<MediaPlayer> player = playerInView(view);
        ASSERT_TRUE(player->open(videoPath));
        ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame(); })) << player->errorText().toStdString();
        view.setPlayer(nullptr);
        disposePlayerSafely(player);
        other->advance(kPlayerOutputSettleMs - 1);
        EXPECT_FALSE(player->isDisposing());
        other.reset();
        core::Clock::setInstance(&clock);
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return player.isNull();
        }));
    }
}

TEST_F(VideoPlayerTest, RefusesAddressesOtherThanHttpAndLocalFiles) {
    const struct {
        QString address;
        bool playable;
    } cases[] = {
        {QStringLiteral("https://cdn.example.org/a.mp4"), true},
        {QStringLiteral("http://127.0.0.1:9/a.webm"), true},
        {QStringLiteral("/tmp/clip.y4m"), true},
        {QStringLiteral("file:///tmp/clip.mp4"), true},
        {QStringLiteral("ftp://example.org/a.mp4"), false},
        {QStringLiteral("ytdl://dQw4w9WgXcQ"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("smb://server/share/a.mp4"), false},
        {QStringLiteral("clip.mp4"), false},
        {QStringLiteral("https:///a.mp4"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(platform::isPlayableMediaAddress(c.address), c.playable);
    }
    MediaPlayer* player = createPlayer();
    QSignalSpy failed(player, &MediaPlayer::failed);
    EXPECT_FALSE(player->open(QStringLiteral("ftp://example.org/a.mp4")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(player->source().isEmpty());
    disposePlayerSafely(player);
    advance(kPlayerStartWaitLimitMs);
}

// Twenty exercise cards in a scrolling list: only the clips on screen play,
// never more than the budget at once.
class VideoBudgetTest : public VideoPlayerTest {
protected:
    void SetUp() override {
        VideoPlayerTest::SetUp();
        window = std::make_unique<QScrollArea>();
        window->resize(420, 520);
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setSpacing(10);
        for (int i = 0; i < 20; ++i) {
            auto* clip = new VideoClip;
            clip->setFixedSize(360, 160);
            clip->setSource(videoPath);
            clips.append(clip);
            column->addWidget(clip);
        }
        window->setWidget(list);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        window.reset();
        VideoDecoderBudget::instance().setCapacity(4);
        for (int i = 0; i < 20; ++i) advance(1000);  // let released players go
        VideoPlayerTest::TearDown();
    }
    QList<int> onScreen() const {
        QList<int> out;
        for (int i = 0; i < clips.size(); ++i) {
            if (clips[i]->isOnScreen()) out << i;
        }
        return out;
    }
    QList<int> holding() const {
        QList<int> out;
        for (int i = 0; i < clips.size(); ++i) {
            if (clips[i]->holdsDecoder()) out << i;
        }
        return out;
    }
    bool allPlaying(const QList<int>& which) const {
        return std::all_of(which.begin(), which.end(),
                           [&](int i) { return clips[i]->state() == VideoClip::State::Playing; });
    }
    std::unique_ptr<QScrollArea> window;
    QList<VideoClip*> clips;
};

TEST_F(VideoBudgetTest, OnlyVisibleClipsPlayAndScrollingHandsTheDecodersOn) {
    ASSERT_TRUE(waitUntil([&] { return !onScreen().isEmpty(); }));
    const QList<int> top = onScreen();
    EXPECT_EQ(top, (QList<int>{0, 1, 2}));
    ASSERT_TRUE(waitUntil([&] { return allPlaying(top); }));
    EXPECT_EQ(holding(), top);
    for (int i = 3; i < 20; ++i) EXPECT_NE(clips[i]->state(), VideoClip::State::Playing) << i;

    window->verticalScrollBar()->setValue(window->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return onScreen().contains(19); }));
    const QList<int> bottom = onScreen();
    EXPECT_EQ(bottom, (QList<int>{17, 18, 19}));
    ASSERT_TRUE(waitUntil([&] { return allPlaying(bottom); }));
    EXPECT_LE(VideoDecoderBudget::instance().inUse(), VideoDecoderBudget::instance().capacity());
    for (int i : top) {
        EXPECT_EQ(clips[i]->state(), VideoClip::State::Paused) << i;
        EXPECT_FALSE(clips[i]->player() && !clips[i]->player()->isPaused()) << "clip " << i << " still decoding";
    }
}

TEST_F(VideoBudgetTest, VisibleClipsBeyondTheBudgetWaitForAPlace) {
    VideoDecoderBudget::instance().setCapacity(2);
    ASSERT_TRUE(waitUntil([&] { return onScreen().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return allPlaying({0, 1}); }))
        << int(clips[0]->state()) << int(clips[1]->state()) << int(clips[2]->state()) << " holding " << holding().size();
    EXPECT_EQ(clips[2]->state(), VideoClip::State::Waiting);
    EXPECT_FALSE(clips[2]->holdsDecoder());

    // The first card scrolls out: its place goes to the waiting one.
    window->verticalScrollBar()->setValue(175);
    ASSERT_TRUE(waitUntil([&] { return !clips[0]->isOnScreen(); }));
    EXPECT_FALSE(clips[0]->holdsDecoder());
    EXPECT_TRUE(waitUntil([&] { return clips[2]->state() == VideoClip::State::Playing; }))
        << int(clips[2]->state()) << " holding " << QDebug::toString(holding()).toStdString() << " waiting "
        << VideoDecoderBudget::instance().waiting() << " on screen " << QDebug::toString(onScreen()).toStdString() << " scroll "
        << window->verticalScrollBar()->value() << " viewport " << window->viewport()->height() << " clip2 y "
        << clips[2]->y() << " region " << QDebug::toString(clips[2]->visibleRegion().boundingRect()).toStdString();
    EXPECT_EQ(VideoDecoderBudget::instance().inUse(), 2);
}

// The threads of this process, by id.
QSet<QString> processThreads() {
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// A thread's name (its id when it has gone).
QString threadName(const QString& id) {
    QFile comm(QStringLiteral("/proc/self/task/") + id + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return id;
    char name[64] = {};
    const qint64 read = comm.read(name, sizeof(name) - 1);
    return read > 0 ? QString::fromLocal8Bit(name, int(read)).trimmed() : id;
}

// The engine's threads started while the child's player ran.
QSet<QString>& engineThreads() {
    static QSet<QString> ids;
    return ids;
}

constexpr const char* kExitChildVariable = "MOVARA_VIDEO_EXIT_CHILD";

// The child's last look, as its application goes (after the engine's own
// clean-up, which is added later and so runs first).
void reportEngineThreadsAtExit() {
    const QSet<QString> left = engineThreads() & processThreads();
    QStringList names;
    for (const QString& id : left) names << threadName(id);
    std::printf("engine threads started: %d, still running at exit: %d %s\n", int(engineThreads().size()), int(left.size()),
                qPrintable(names.join(QLatin1Char(','))));
    std::fflush(stdout);
}

// A player shutting down as the program ends: its engine is waited for
// while the application goes, so no engine thread still runs while the
// process takes its libraries and heap down (a shutdown left running there
// corrupted the heap at exit). A child run of this program starts a
// shutdown and ends at once; its last look finds none of the engine's
// threads.
TEST(VideoPlayerExitTest, NoEngineThreadOutlivesTheApplication) {
    if (qEnvironmentVariableIsSet(kExitChildVariable)) GTEST_SKIP() << "this is the child run";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExitChildVariable), QStringLiteral("1"));
    // The child runs its one test whatever shard of the suite runs this one.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VideoPlayerExitChild.*")});
    ASSERT_TRUE(child.waitForFinished(180000)) << "the child did not end";
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("engine threads started: 0,"))) << "the child's engine started no thread: " << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("still running at exit: 0 \n"))) << out.toStdString();
}

// The child run of the test above (skipped in any other run).
TEST(VideoPlayerExitChild, StartsAShutdownAndEnds) {
    if (!qEnvironmentVariableIsSet(kExitChildVariable)) GTEST_SKIP() << "run by VideoPlayerExitTest";
    QTemporaryDir dir;
    const QString video = testsupport::writeTestVideo(dir.path());
    ASSERT_FALSE(video.isEmpty());
    qAddPostRoutine(&reportEngineThreadsAtExit);  // before the engine's first use: runs after its clean-up
    const QSet<QString> before = processThreads();
    MediaPlayer* player = createPlayer({true, false});
    QString failure;
    QObject::connect(player, &MediaPlayer::failed, player, [&](const QString& m) { failure = m; });
    player->attachSoftwareOutput(QSize(64, 48));
    ASSERT_TRUE(player->open(video));
    ASSERT_TRUE(waitUntil([&] { return player->hasFirstFrame() || !failure.isEmpty(); })) << "no frame";
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The engine names its threads "mpv/…" (the pool thread that started it
    // is not counted: it may still be ending its own exit as the last look comes).
    for (const QString& id : processThreads() - before)
        if (threadName(id).startsWith(QLatin1String("mpv/"))) engineThreads().insert(id);
    // Not awaited: the program ends while the engine shuts down.
    platform::runDetached(player->dispose());
}

}  // namespace

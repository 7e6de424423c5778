/*
 * Checks the loading visuals (animated loader, shimmer skeletons, veil and keep-alive overlays)
 * through rendered pixels and widget state. The fixture puts a virtual clock in place before each
 * test, and the tests move animations on with clock.advance(), so phases and frames can be
 * compared with worked-out values. Pixels go through two helpers: painted() renders a widget onto
 * a transparent image and countInk() sorts its pixels against one expected colour. Motion and the
 * light look are static switches shared by the whole process, so the fixture sets them back after
 * each test.
 */
#include "config/client_colors.h"
#include "core/clock.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_loader.h"
#include "widgets/busy_veil.h"
#include "widgets/skeleton.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace loading_visuals_test {

// The counts nest: covered >= solid >= offInk. A pixel of alpha 128 adds to covered alone.
struct InkCount {
    int covered = 0;   // pixels with any coverage
    int solid = 0;     // fully opaque pixels
    int offInk = 0;    // fully opaque pixels of another colour
};

InkCount countInk(const QImage& image, const QColor& ink) {
    InkCount out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++out.covered;
            // Half-transparent edge pixels are not compared: a premultiplied image rounds their
            // colour, so reading it back may differ slightly from the ink although the drawing is
            // right.
            if (c.alpha() < 255) continue;
            ++out.solid;
            if (c.rgb() != ink.rgb()) ++out.offInk;
        }
    }
    return out;
}

// DrawChildren without DrawWindowBackground keeps the widget's background out, so what is left
// opaque was drawn by paint code. The transparent fill is needed because a new QImage holds
// undefined pixels. render() also works on a widget that was never shown.
QImage painted(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

class LoadingVisualsTest : public ::testing::Test {
protected:
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override {
        // The clock is a member of the fixture, so the global pointer must be dropped before the
        // fixture is destroyed. The widgets local to a test are already gone by now.
        core::Clock::setInstance(nullptr);
        AppAnim::setEnabled(true);
        ClientColors::setLight(false);
    }
    core::VirtualClock clock;
};

TEST_F(LoadingVisualsTest, LoaderDrawsTheAnimationInInk) {
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        AppLoader loader;
        ASSERT_FALSE(loader.usesFallback());
        EXPECT_EQ(loader.size(), QSize(64, 64));
        EXPECT_GT(loader.frameCount(), 10);
        // Written out rather than taken from AppLoader::ink(), so that a change of the ink itself
        // is noticed by the next check.
        const QColor ink = QColor::fromRgba(light ? 0xFF141414 : 0xFFF5F5F5);
        EXPECT_EQ(AppLoader::ink(), ink);
        const QImage first = loader.renderFrame(0);
        ASSERT_EQ(first.size(), QSize(64, 64));
        const InkCount counted = countInk(first, ink);
        // offInk alone would prove nothing, since a blank image has 0 too. With 64 x 64 = 4096
        // pixels, the figure must have more than 100 solid ones and cover fewer than 2048.
        EXPECT_GT(counted.solid, 100) << light;
        EXPECT_EQ(counted.offInk, 0) << light;
        EXPECT_LT(counted.covered, 64 * 64 / 2) << light;  // a figure, not a filled square
        // The animation moves: a later frame differs.
        EXPECT_NE(loader.renderFrame(loader.frameCount() / 3), first);
        // What the widget paints is that frame.
        EXPECT_EQ(countInk(painted(&loader), ink).offInk, 0);
        EXPECT_GT(countInk(painted(&loader), ink).solid, 100);
    }
}

// A window showing the loader is not held back by the animation: the file
// is read (and the Lottie module loaded) once the loader's first frame,
// blank, is drawn; the next one shows the animation.
TEST_F(LoadingVisualsTest, LoaderReadsItsAnimationOnlyOnceItsFirstFrameIsDrawn) {
    const QString dir = testsupport::freshDir(QStringLiteral("loader-late"));
    const QString path = dir + QStringLiteral("/timer.json");
    AppLoader loader(nullptr, 64, path);
    // Made before its file exists: a loader that read it when made would have settled for the spinner.
    ASSERT_TRUE(QFile::copy(AppLoader::defaultAsset(), path));
    // animationRead() just reports; asking it does not start the read. usesFallback() is left
    // until after the wait, because the broken-file test expects it to answer right after
    // construction, before any frame is drawn.
    EXPECT_FALSE(loader.animationRead());
    const InkCount first = countInk(painted(&loader), AppLoader::ink());
    EXPECT_EQ(first.covered, 0) << "the first frame is blank";
    EXPECT_FALSE(loader.animationRead()) << "read only after the first frame";
    // The paint above returned with the file still unread, so the read happens in a later turn of
    // the event loop and has to be waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return loader.animationRead(); }));
    EXPECT_FALSE(loader.usesFallback());
    EXPECT_GT(countInk(painted(&loader), AppLoader::ink()).solid, 100);
}

TEST_F(LoadingVisualsTest, LoaderPlaysOnTheClockAndHoldsStillWithoutMotion) {
    AppLoader playing;
    playing.show();
    // Its first frame drawn, it reads the animation and plays.
    ASSERT_TRUE(testsupport::waitUntil([&] { return playing.animationRead(); }));
    clock.advance(500);
    EXPECT_GT(playing.currentFrame(), 0);
    playing.hide();
    // Taken after hide(), so the comparison covers just the 300 ms in which the hidden loader must
    // not move.
    const int stopped = playing.currentFrame();
    clock.advance(300);
    EXPECT_EQ(playing.currentFrame(), stopped);

    // Switched off before the second loader is made. The animation is still read, but 500 ms later
    // it stands on frame 0.
    AppAnim::setEnabled(false);
    AppLoader still;
    still.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return still.animationRead(); }));
    clock.advance(500);
    EXPECT_EQ(still.currentFrame(), 0);
}

TEST_F(LoadingVisualsTest, BrokenAnimationFallsBackToASpinner) {
    const QString dir = testsupport::freshDir(QStringLiteral("loader"));
    const struct {
        const char* name;
        // nullopt writes no file, while QByteArray() is a value and so leaves a file of zero
        // bytes: two different ways to fail.
        std::optional<QByteArray> content;  // none: no file at all
    } rows[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"not json", QByteArray("this is not an animation")},
        {"json without layers", QByteArray("{\"v\":\"5.7\",\"fr\":30}")},
        {"truncated", QByteArray("{\"v\":\"5.7.4\",\"fr\":30,\"ip\":0,\"op\":60,\"w\":64,\"h\":64,\"layers\":[{\"ty\":4,")},
    };
    for (const auto& r : rows) {
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(r.name).replace(' ', '_') + ".json";
        if (r.content) {
            // The file object ends with this block, which flushes and closes it before the loader
            // reads the path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*r.content);
        }
        // Must exist before the loader to catch its message. Exactly one line is expected although
        // both usesFallback() and renderFrame() are asked, so the failure is reported once per
        // loader, not per question.
        testsupport::LogCapture logs;
        AppLoader loader(nullptr, 64, path);
        EXPECT_TRUE(loader.usesFallback()) << r.name;
        EXPECT_TRUE(loader.renderFrame(0).isNull()) << r.name;
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[LOADER]")).size(), 1) << r.name;
        loader.show();
        clock.advance(200);
        const InkCount spinner = countInk(painted(&loader), AppLoader::ink());
        EXPECT_GT(spinner.covered, 20) << r.name;
        EXPECT_EQ(spinner.offInk, 0) << r.name;
    }
}

TEST_F(LoadingVisualsTest, ListShimmerShowsTheAskedRows) {
    for (const int count : {0, 2, 10}) {
        // A count of 0 still gives a wrap, one without rows, not null. The unique_ptr deletes the
        // wrap and its rows with it.
        std::unique_ptr<ShimmerWrap> wrap(listShimmer(count));
        const auto rows = wrap->findChildren<QWidget*>(QStringLiteral("listItemSkeleton"));
        EXPECT_EQ(int(rows.size()), count);
        for (QWidget* row : rows) {
            ASSERT_EQ(row->findChildren<ShimmerCircle*>().size(), 1);
            EXPECT_EQ(row->findChild<ShimmerCircle*>()->width(), 44);
        }
    }
    const struct {
        // The row names need not be unique to a factory: both dashboards use the same card, with 4
        // and 6 of them.
        ShimmerWrap* (*make)();
        const char* row;
        int count;
    } ready[] = {
        {notificationsShimmer, "notificationSkeleton", 8}, {conversationsShimmer, "conversationSkeleton", 6},
        {friendsShimmer, "friendSkeleton", 8},             {feedShimmer, "postSkeleton", 4},
        {leaderboardShimmer, "leaderboardSkeleton", 10},   {scheduleShimmer, "scheduleItemSkeleton", 6},
        {tableShimmer, "tableRowSkeleton", 10},            {dashboardShimmer, "dashboardCardSkeleton", 4},
        {ownerDashboardShimmer, "dashboardCardSkeleton", 6},
    };
    for (const auto& r : ready) {
        std::unique_ptr<ShimmerWrap> wrap(r.make());
        EXPECT_EQ(int(wrap->findChildren<QWidget*>(QLatin1String(r.row)).size()), r.count) << r.row;
    }
}

TEST_F(LoadingVisualsTest, ShareWidthsFollowTheWindow) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    QWidget* post = postSkeleton();
    QWidget* notification = notificationSkeleton();
    column->addWidget(post);
    column->addWidget(notification);
    for (const int width : {500, 800}) {
        window.resize(width, 600);
        window.show();
        // Lets the new size reach the layout and the boxes before their widths are read.
        QCoreApplication::processEvents();
        QList<int> widths;
        for (auto* box : post->findChildren<ShimmerBox*>()) {
            // A ShimmerCircle is a ShimmerBox as well, so findChildren returns it too. It is left
            // out because the count of 50 wide boxes below is exact.
            if (!qobject_cast<ShimmerCircle*>(box)) widths.append(box->width());
        }
        // Shares are taken of the window, not of the post, which the column's margins may make
        // narrower. At 500 the boxes are 350 and 250 wide, at 800 they are 560 and 400.
        EXPECT_TRUE(widths.contains(int(width * 0.7))) << width;
        EXPECT_TRUE(widths.contains(int(width * 0.5))) << width;
        EXPECT_TRUE(widths.contains(120)) << width;  // the fixed boxes keep their size
        EXPECT_EQ(widths.count(50), 3) << width;
        QList<int> noteWidths;
        for (auto* box : notification->findChildren<ShimmerBox*>()) noteWidths.append(box->width());
        EXPECT_TRUE(noteWidths.contains(int(width * 0.6))) << width;
        EXPECT_TRUE(noteWidths.contains(80)) << width;
    }
}

TEST_F(LoadingVisualsTest, ShimmerSweepsEveryOneAndAHalfSecondsOnlyWithMotion) {
    std::unique_ptr<ShimmerWrap> wrap(friendsShimmer());
    wrap->resize(400, 600);
    wrap->show();
    EXPECT_TRUE(wrap->isSweeping());
    clock.advance(750);
    // One sweep lasts 1500 ms, so 750 ms is phase 0.5. After another 1050 ms the total is 1800,
    // which is 300 into the second sweep: 300 / 1500 = 0.2. The tolerance of 0.05 allows for 75 ms
    // of tick size.
    EXPECT_NEAR(wrap->phase(), 0.5, 0.05);
    clock.advance(750 + 300);
    EXPECT_NEAR(wrap->phase(), 0.2, 0.05);  // wrapped around
    const QImage moving = painted(wrap.get());
    clock.advance(500);
    EXPECT_NE(painted(wrap.get()), moving);

    AppAnim::setEnabled(false);
    std::unique_ptr<ShimmerWrap> still(friendsShimmer());
    still->resize(400, 600);
    still->show();
    const QImage before = painted(still.get());
    clock.advance(700);
    EXPECT_DOUBLE_EQ(still->phase(), 0.0);
    EXPECT_EQ(painted(still.get()), before);
}

TEST_F(LoadingVisualsTest, LoadingOverlayBlocksTapsOnlyWhileLoading) {
    int taps = 0;
    auto* button = new QPushButton(QStringLiteral("Accedi"));
    QObject::connect(button, &QPushButton::clicked, button, [&taps] { ++taps; });
    LoadingOverlay overlay(button, false);
    overlay.resize(300, 200);
    overlay.show();
    // The click goes to whatever widget is on top at that point.
    auto clickAtCentre = [&] {
        // QTest::mouseClick delivers straight to the widget it is given, veil or not, so the
        // topmost one has to be looked up first. A failed ASSERT here leaves the lambda only; the
        // test goes on.
        QWidget* top = overlay.childAt(150, 100);
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFrom(&overlay, QPoint(150, 100)));
    };
    clickAtCentre();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(overlay.veil()->isVisible());

    overlay.setLoading(true);
    EXPECT_TRUE(overlay.veil()->isVisible());
    EXPECT_EQ(overlay.childAt(150, 100), overlay.veil());
    clickAtCentre();
    EXPECT_EQ(taps, 1);
    EXPECT_NEAR(BusyVeil::veilColor().alphaF(), 0.7, 0.01);

    overlay.setLoading(false);
    clickAtCentre();
    // 2 and not 3: the click made under the veil was dropped, not kept for later.
    EXPECT_EQ(taps, 2);
}

TEST_F(LoadingVisualsTest, KeepAliveOverlayKeepsTheBasePageAndPausesIt) {
    auto* base = new QWidget;
    auto* field = new QLineEdit(base);
    ShimmerWrap* shimmer = listShimmer(3);
    auto* baseColumn = new QVBoxLayout(base);
    baseColumn->addWidget(field);
    baseColumn->addWidget(shimmer);
    KeepAliveOverlay stack(base);
    stack.resize(400, 500);
    stack.show();
    field->setText(QStringLiteral("ricerca in corso"));
    // The baseline for the pause: without a running sweep here, the still phase further down would
    // prove nothing.
    EXPECT_TRUE(shimmer->isSweeping());

    auto* page = new QWidget;
    stack.setOverlay(page);
    EXPECT_FALSE(base->isVisible());
    EXPECT_EQ(page->geometry(), stack.rect());
    EXPECT_FALSE(shimmer->isSweeping());
    // Hiding the base stops the sweep, so its phase must be exactly the same 400 ms later.
    const double phase = shimmer->phase();
    clock.advance(400);
    EXPECT_DOUBLE_EQ(shimmer->phase(), phase);

    // null takes the overlay away and shows the base again. The typed text is still there because
    // the base was hidden, not rebuilt.
    stack.setOverlay(nullptr);
    EXPECT_TRUE(base->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("ricerca in corso"));
    EXPECT_TRUE(shimmer->isSweeping());
}

}  // namespace loading_visuals_test

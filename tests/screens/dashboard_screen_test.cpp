// The client dashboard: its columns by width, the entrance once per run, the
// ambient cycle only while the page is on screen, the demo client's hero and
// streak from the backend, the pull's indicator, and the same data from disk
// before a slow network answers after a restart.

#include "screens/dashboard_screen.h"

#include "core/provider_container.h"
#include "providers/client_data_providers.h"
#include "providers/swr.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/home/home_hero.h"
#include "widgets/home/home_masonry.h"
#include "widgets/home/home_motion.h"
#include "widgets/pull_refresh_indicator.h"

#include <QScrollArea>
#include <QWheelEvent>

#include <QTest>

namespace {

// Pure arithmetic on the static layout functions, so no page, session or backend is needed. The
// rows sit on both sides of each breakpoint: 859 and 860, then 1199 and 1200. Column widths plus a
// gap of 20 between neighbours add up to the content width: at 860, 431 + 20 + 353 = 804; at 1200,
// 397 + 353 + 354 + 2 * 20 = 1144.
TEST(DashboardLayout, TheWidthChoosesTheColumnsAndTheirWidths) {
    using Mode = DashboardScreen::Mode;
    struct Case {
        double width;
        Mode mode;
        QList<double> columns;
        // Expected to be 56 less than the width until a cap applies: 860 gives 804, while 1199 is
        // held at 1080 in two columns and 1700 at 1480 in three.
        double content;
    } cases[] = {
        {859, Mode::single, {}, 0},
        {860, Mode::twoColumns, {431, 353}, 804},
        {1199, Mode::twoColumns, {std::floor((1080 - 20) * 11 / 20.0), (1080 - 20) - std::floor((1080 - 20) * 11 / 20.0)}, 1080},
        {1200, Mode::threeColumns, {397, 353, 354}, 1144},
        {1700, Mode::threeColumns, {518, 460, 462}, 1480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(DashboardScreen::modeFor(c.width), c.mode);
        // A single-column row stops here, so its empty column list and zero content are
        // placeholders that are not compared.
        if (c.mode == Mode::single) continue;
        EXPECT_DOUBLE_EQ(DashboardScreen::contentWidthFor(c.width), c.content);
        // The lists are compared exactly, which works because the expected widths are whole
        // numbers; at 1199 the split of 1060 is 583 and 477.
        EXPECT_EQ(DashboardScreen::columnWidthsFor(c.width), c.columns);
    }
}

class DashboardTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Whether the entrance has played outlives any one page, so it is cleared before each
        // test; otherwise the result would depend on which test ran earlier.
        DashboardScreen::_resetEntranceForTests();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // The page was built on the session's container, so it goes before the base class tears
        // the session down.
        page.reset();
        // The animation switch is global. Turning it off here keeps a test that enabled it from
        // changing the next one.
        AppAnim::setEnabled(false);
        SessionTest::TearDown();
    }
    // Replaces the fixture's page, which keeps ownership; the returned pointer, and any child
    // found through it, is valid only until the next open() or reset.
    DashboardScreen* open(int width = 1440, int height = 900) {
        page = std::make_unique<DashboardScreen>(session->container());
        page->resize(width, height);
        page->show();
        QTest::qWaitForWindowExposed(page.get());
        return page.get();
    }
    bool showsData() {
        return testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("data"); }, 20);
    }
    std::unique_ptr<DashboardScreen> page;
};

TEST_F(DashboardTest, TheDemoClientSeesTheDatedHeroAndItsStreakInEachLayout) {
    // One width for each mode: 1440 gives three columns, 1000 two and 700 the single page. The
    // children are looked up again in each pass because open() destroys the previous page.
    for (const auto& [width, grid] : QList<QPair<int, QString>>{{1440, "home-grid-3"}, {1000, "home-grid-2"}, {700, ""}}) {
        SCOPED_TRACE(width);
        open(width);
        ASSERT_TRUE(showsData());
        auto* hero = page->findChild<HomeHero*>();
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->caption(), HomeHero::dateLabel(QDate::currentDate()).toUpper());
        auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
        ASSERT_TRUE(streak);
        EXPECT_DOUBLE_EQ(streak->value(), 12);
        EXPECT_EQ(page->masonry() ? page->masonry()->objectName() : QString(), grid);
        if (page->masonry()) {
            // Ties the live grid to the static function tested above, so the two cannot drift
            // apart unnoticed.
            EXPECT_EQ(page->masonry()->engine().columnWidths(), DashboardScreen::columnWidthsFor(width));
            // Every panel the demo client has (it has a gym) is on the page.
            for (const char* key : {"home-panel-week", "home-panel-diet", "home-panel-records", "home-panel-gym",
                                    "home-panel-veyla", "home-panel-community"})
                EXPECT_TRUE(page->findChild<QWidget*>(QString::fromLatin1(key))) << key;
        } else {
            EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("home-panel-week"))) << "no panels on a narrow page";
        }
    }
}

TEST_F(DashboardTest, TheEntrancePlaysOncePerRunAndTheAmbientRunsOnlyWhileThePageIsOnScreen) {
    // Set before open(), so that the page is created with motion on.
    AppAnim::setEnabled(true);
    open();
    ASSERT_TRUE(showsData());
    // The flag is expected as soon as the entrance has begun, not when it ends: the next wait
    // still has to catch a value strictly between 0 and 1.
    EXPECT_TRUE(DashboardScreen::entrancePlayed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->entranceValue() > 0 && page->entranceValue() < 1; }, 2000))
        << "the entrance runs from 0";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->ambientRunning(); }));
    // Hidden: no timer runs.
    page->hide();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->ambientRunning(); }, 1000));
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->ambientRunning(); }, 1000));
    // Scrolled almost out of its window: 4 % visible stops it too.
    auto* window = new QWidget();
    window->resize(1440, 900);
    page->setParent(window);
    page->setGeometry(0, 900 - 36, 1440, 900);
    window->show();
    // Changing the parent hides a widget, so the page needs its own show() after the move.
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->ambientRunning(); }, 1000));
    // 90 of the page's 900 pixels are inside the window, against 36 before, so the limit is pinned
    // between 4 % and 10 %.
    page->setGeometry(0, 900 - 90, 1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->ambientRunning(); }, 1000)) << "10 % visible runs it";
    // The page must leave the window first: a parent deletes its children, and the unique_ptr
    // would then delete the page a second time.
    page->setParent(nullptr);
    delete window;

    // The page made again in the same run starts with the entrance complete.
    open();
    // Read without waiting and with animations still enabled, so the 1.0 comes from the entrance
    // having played, not from reduced motion.
    EXPECT_DOUBLE_EQ(page->entranceValue(), 1.0);
}

TEST_F(DashboardTest, ReducedMotionShowsTheFinalStateAndNeverStartsTheAmbient) {
    open();
    ASSERT_TRUE(showsData());
    EXPECT_TRUE(page->reducedMotion());
    EXPECT_DOUBLE_EQ(page->entranceValue(), 1.0);
    // The condition is never true, so this simply lets time pass in which the ambient could start;
    // the result is ignored on purpose.
    testsupport::waitUntilAdvancing(clock, [] { return false; }, 50, 200);
    EXPECT_FALSE(page->ambientRunning());
}

TEST_F(DashboardTest, APullPastTheTopShowsTheIndicatorThatSpinsUntilTheBundleAndCountsHaveAnswered) {
    open();
    ASSERT_TRUE(showsData());
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"));
    auto* indicator = page->pullIndicator();
    ASSERT_TRUE(scroll && indicator);
    EXPECT_FALSE(indicator->isVisible()) << "nothing shows while idle";
    // Sends one wheel step straight to the viewport. Angle deltas count eighths of a degree, so
    // 120 is a 15 degree notch, and a positive value scrolls up, past the top when already there.
    // sendEvent() returns after delivery, so the checks can follow at once.
    auto turn = [&](int eighths) {
        const QPointF at(200, 200);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    };
    // A third of the way: the disc follows the pull; let go, it goes back.
    turn(120);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_NEAR(indicator->pull(), 120 / DashboardScreen::kPullDistance, 1e-9);
    EXPECT_FALSE(indicator->isRefreshing());
    EXPECT_FALSE(page->isRefreshing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicator->isVisible(); }, 2000)) << "a pull let go short falls back";

    // All the way: it spins until the bundle and the two counts have answered.
    backend.clearRequests();
    // The 600 ms delay keeps the bundle pending while the counts are asked for, and 14 differs
    // from the earlier 12, so the last check can tell the new bundle from the old.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"streak", 14}}}}).withDelay(600), 1);
    for (int i = 0; i < 3; ++i) turn(120);
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->isRefreshing());
    EXPECT_TRUE(indicator->isSpinning());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/messages/unread-count")));
    EXPECT_TRUE(indicator->isSpinning()) << "the bundle is still on its way";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->isRefreshing(); }));
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->isSpinning()) << "no loop runs once the refresh is over";
    auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
    ASSERT_TRUE(streak);
    EXPECT_DOUBLE_EQ(streak->value(), 14) << "the page shows the new bundle";
}

TEST_F(DashboardTest, ARestartShowsTheStoredBundleBeforeTheSlowNetworkAnswers) {
    open();
    ASSERT_TRUE(showsData());
    testsupport::waitUntil([] { return false; }, 300);  // the reply reaches the disk
    // Destroyed before the restart, since it was built on the session's container.
    page.reset();
    session->restart();
    session->settled();
    clearColdBootTracker();  // a new process: each cached key answers from disk first
    backend.clearRequests();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"streak", 13}}}}).withDelay(2500), 1);
    open();
    // The limit of 1500 ms is shorter than the reply's 2500 ms delay, so data shown in time cannot
    // have come from the network.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->shownState() == QStringLiteral("data"); }, 1500));
    auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
    ASSERT_TRUE(streak);
    // The network reply carries 13, so 12 identifies the stored bundle.
    EXPECT_DOUBLE_EQ(streak->value(), 12) << "the disk copy";
    // Zero or one request is accepted, as the fetch may or may not have gone out yet; a second
    // would mean the page asked twice.
    EXPECT_LE(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/data")).size(), 1)
        << "the network answer is still on its way";
}

}  // namespace

// The client dashboard: its columns by width, the entrance once per run, the
// ambient cycle once when the pointer comes over the page on screen, the demo client's hero and
// streak from the backend, the pull's indicator, the same data from disk
// before a slow network answers after a restart, and in the real program one
// build of the page per sign-in (its cards made over a few turns), the later
// answers going to its cards in place, and the fonts it asked for kept for
// the next start.

#include "screens/client/home/dashboard_screen.h"

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "gym_app.h"
#include "providers/session_providers.h"
#include "services/persistent_cache.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/home/home_veyla_panel.h"
#include "providers/client_data_providers.h"
#include "providers/swr.h"
#include "screens/shell/page_registry.h"
#include "support/animation_time.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/layout.h"
#include "widgets/home_hero.h"
#include "widgets/home/home_masonry.h"
#include "widgets/home_motion.h"
#include "widgets/pull_refresh_indicator.h"

#include <QDir>
#include <QEnterEvent>
#include <QHash>
#include <QResizeEvent>
#include <iostream>
#include <QJsonArray>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <QApplication>
#include <QTest>
#include <string>
#include <tuple>

namespace {

TEST(DashboardLayout, TheWidthChoosesTheColumnsAndTheirWidths) {
    using Mode = DashboardScreen::Mode;
    struct Case {
        double width;
        Mode mode;
        QList<double> columns;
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
        if (c.mode == Mode::single) continue;
        EXPECT_DOUBLE_EQ(DashboardScreen::contentWidthFor(c.width), c.content);
        EXPECT_EQ(DashboardScreen::columnWidthsFor(c.width), c.columns);
    }
}

class DashboardTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        DashboardScreen::_resetEntranceForTests();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        page.reset();
        AppAnim::setEnabled(false);
        SessionTest::TearDown();
    }
    DashboardScreen* open(int width = 1440, int height = 900) {
        page = std::make_unique<DashboardScreen>(session->container());
        page->resize(width, height);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        return page.get();
    }
    bool showsData() {
        return testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("data"); }, 20);
    }
    std::unique_ptr<DashboardScreen> page;
};

// A width given while the page is hidden that asks for another layout is
// laid out once the page shows (a turn later, so that a box that takes the
// page's width in the same turn builds it once).
TEST_F(DashboardTest, AWidthGivenWhileHiddenIsLaidOutOnceThePageShows) {
    open(1440);
    ASSERT_TRUE(showsData());
    ASSERT_EQ(page->mode(), DashboardScreen::Mode::threeColumns);
    page->hide();
    page->resize(700, 900);
    page->show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return page->mode() == DashboardScreen::Mode::single; }));
    EXPECT_EQ(page->shownState(), QStringLiteral("data"));
    page->hide();
    page->resize(1000, 900);
    page->show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return page->mode() == DashboardScreen::Mode::twoColumns; }));
}

TEST_F(DashboardTest, TheDemoClientSeesTheDatedHeroAndItsStreakInEachLayout) {
    for (const auto& [width, grid] : QList<QPair<int, QString>>{{1440, "home-grid-3"}, {1000, "home-grid-2"}, {700, ""}}) {
        SCOPED_TRACE(width);
        open(width);
        ASSERT_TRUE(showsData());
        auto* hero = page->findChild<HomeHero*>();
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->caption(), HomeHero::dateLabel(clock.now().date()).toUpper()) << "the program's day";
        auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
        ASSERT_TRUE(streak);
        EXPECT_DOUBLE_EQ(streak->value(), 12);
        EXPECT_EQ(page->masonry() ? page->masonry()->objectName() : QString(), grid);
        if (page->masonry()) {
            EXPECT_EQ(page->masonry()->engine().columnWidths(), DashboardScreen::columnWidthsFor(width));
            // Every panel the demo client has (it has a gym) is on the page, once the turns after the build are over.
            ASSERT_TRUE(testsupport::waitUntil([&] { return page->pendingSlots() == 0; }));
            for (const char* key : {"home-panel-week", "home-panel-diet", "home-panel-records", "home-panel-gym",
                                    "home-panel-veyla", "home-panel-community"})
                EXPECT_TRUE(page->findChild<QWidget*>(QString::fromLatin1(key))) << key;
        } else {
            EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("home-panel-week"))) << "no panels on a narrow page";
        }
    }
}

TEST_F(DashboardTest, TheEntrancePlaysOncePerRunAndTheAmbientPlaysACycleWhenThePointerComesOverThePageOnScreen) {
    testsupport::AnimationTime motion;  // the entrance moves only when the test moves it
    AppAnim::setEnabled(true);
    // A returning client: no first-time tour lies over the page (it holds the ambient).
    ClientHomeTour::markSeen(*session->prefs);
    open();
    ASSERT_TRUE(showsData());
    EXPECT_TRUE(DashboardScreen::entrancePlayed());
    ASSERT_TRUE(motion.advance(DashboardScreen::kEntranceMs / 2));
    EXPECT_GT(page->entranceValue(), 0) << "the entrance runs from 0";
    EXPECT_LT(page->entranceValue(), 1);
    ASSERT_TRUE(motion.advance(DashboardScreen::kEntranceMs));
    EXPECT_DOUBLE_EQ(page->entranceValue(), 1.0);
    // Left alone the page stands still; the pointer coming over it plays one cycle.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, DashboardScreen::kAmbientMs));
    EXPECT_FALSE(page->ambientRunning()) << "the ambient runs with nobody at the page";
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(page.get(), &enter);
    EXPECT_TRUE(page->ambientRunning());
    // Hidden: no timer runs.
    page->hide();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->ambientRunning(); }));
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->ambientRunning(); }));
    // Scrolled almost out of its window: 4 % visible stops it too.
    auto* window = new QWidget();
    window->resize(1440, 900);
    testsupport::reparentingOnPurpose(page.get());
    page->setParent(window);
    page->setGeometry(0, 900 - 36, 1440, 900);
    window->show();
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->ambientRunning(); }));
    page->setGeometry(0, 900 - 90, 1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->ambientRunning(); })) << "10 % visible runs it";
    // One cycle after the pointer came, it stands still again.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, DashboardScreen::kAmbientMs + 100));
    EXPECT_FALSE(page->ambientRunning()) << "the ambient ran on after its cycle";
    page->setParent(nullptr);
    delete window;

    // The page made again in the same run starts with the entrance complete.
    open();
    EXPECT_DOUBLE_EQ(page->entranceValue(), 1.0);
}

// The glow behind the top of the page lies under the first cards: each of
// its frames paints them again. While the cards come in, the entrance's
// own frames are the page's motion: a pointer come over the page meanwhile
// (at a sign-in the pointer already lies over the window) plays its cycle
// once the entrance has ended, whole.
TEST_F(DashboardTest, ThePointerComingDuringTheEntrancePlaysTheAmbientCycleOnceTheEntranceHasEnded) {
    testsupport::AnimationTime motion;
    AppAnim::setEnabled(true);
    ClientHomeTour::markSeen(*session->prefs);
    for (const int width : {1440, 1000}) {
        SCOPED_TRACE(width);
        DashboardScreen::_resetEntranceForTests();
        open(width);
        ASSERT_TRUE(showsData());
        ASSERT_TRUE(motion.advance(100));
        ASSERT_GT(page->entranceValue(), 0.0);
        int ticks = 0;
        QObject::connect(page->motion(), &HomeMotion::ambientChanged, page.get(), [&ticks](double) { ++ticks; });
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(page.get(), &enter);
        // The entrance's frames, with the program's clock going on beside them.
        for (int ms = 100; ms < DashboardScreen::kEntranceMs - 100; ms += 100) {
            clock.advance(100);
            ASSERT_TRUE(motion.advance(100));
            ASSERT_LT(page->entranceValue(), 1.0);
        }
        EXPECT_FALSE(page->ambientRunning()) << "the glow moves under the cards coming in";
        EXPECT_EQ(ticks, 0) << "frames of the glow during the entrance";
        // The entrance over: the cycle the pointer asked for plays, whole, then stops.
        ASSERT_TRUE(motion.advance(DashboardScreen::kEntranceMs));
        ASSERT_DOUBLE_EQ(page->entranceValue(), 1.0);
        EXPECT_TRUE(page->ambientRunning()) << "the pointer's cycle was lost";
        ASSERT_TRUE(testsupport::advanceQuietly(clock, DashboardScreen::kAmbientMs - 200));
        EXPECT_TRUE(page->ambientRunning()) << "the cycle after the entrance was cut short";
        EXPECT_GT(ticks, 0);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 400));
        EXPECT_FALSE(page->ambientRunning()) << "the ambient ran on after its cycle";
    }
}

TEST_F(DashboardTest, ReducedMotionShowsTheFinalStateAndNeverStartsTheAmbient) {
    open();
    ASSERT_TRUE(showsData());
    EXPECT_TRUE(page->reducedMotion());
    EXPECT_DOUBLE_EQ(page->entranceValue(), 1.0);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2 * DashboardScreen::kAmbientMs));
    EXPECT_FALSE(page->ambientRunning());
}

TEST_F(DashboardTest, APullPastTheTopShowsTheIndicatorThatSpinsUntilTheBundleAndCountsHaveAnswered) {
    open();
    ASSERT_TRUE(showsData());
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"));
    auto* indicator = page->pullIndicator();
    ASSERT_TRUE(scroll && indicator);
    EXPECT_FALSE(indicator->isVisible()) << "nothing shows while idle";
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicator->isVisible(); })) << "a pull let go short falls back";

    // All the way: it spins until the bundle and the two counts have answered.
    backend.clearRequests();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"streak", 14}}}}).heldBack(), 1);
    for (int i = 0; i < 3; ++i) turn(120);
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->isRefreshing());
    EXPECT_TRUE(indicator->isSpinning());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(indicator->isSpinning()) << "the bundle is still on its way";
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->isRefreshing(); }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/unread-count")), 1);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/notifications/unread-count")), 1);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->isSpinning()) << "no loop runs once the refresh is over";
    auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
    ASSERT_TRUE(streak);
    EXPECT_DOUBLE_EQ(streak->value(), 14) << "the page shows the new bundle";
}

TEST_F(DashboardTest, ARestartShowsTheStoredBundleBeforeTheSlowNetworkAnswers) {
    open();
    ASSERT_TRUE(showsData());
    ASSERT_TRUE(testsupport::waitUntilQuiet());  // the reply reaches the disk
    page.reset();
    session->restart();
    session->settled();
    clearColdBootTracker();  // a new process: each cached key answers from disk first
    backend.clearRequests();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"streak", 13}}}}).heldBack(), 1);
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->shownState() == QStringLiteral("data"); }));
    auto* streak = page->findChild<CountUp*>(QStringLiteral("homeStreakCount"));
    ASSERT_TRUE(streak);
    EXPECT_DOUBLE_EQ(streak->value(), 12) << "the disk copy";
    EXPECT_LE(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/data")).size(), 1)
        << "the network answer is still on its way";
}

// The windows that appear besides the program's own while it is watched (a
// view shown before it has a parent is a window for a moment).
class OtherWindowsShown : public QObject {
public:
    explicit OtherWindowsShown(QWidget* main) : m_main(main) { qApp->installEventFilter(this); }
    ~OtherWindowsShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w != m_main)
                names << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
        return false;
    }
    QStringList names;

private:
    QWidget* m_main;
};

// The home as a signed-in client reaches it: the router, the splash, the shell.
class SignedInHomeTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        DashboardScreen::_resetEntranceForTests();
        session->prefs->setBool(ClientHomeTour::kSeenKey, true);  // no tour over the page
    }
    void TearDown() override {
        app.reset();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    void openApp() {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 640);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
    }
    DashboardScreen* dashboard() {
        for (DashboardScreen* d : app->findChildren<DashboardScreen*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    bool homeShowsData() {
        return testsupport::waitUntilAdvancing(
            clock, [&] { return dashboard() && dashboard()->shownState() == QStringLiteral("data"); }, 50);
    }
    // Signed in as the demo client, with every card of the home on the page.
    void signInUntilPlaced(DashboardScreen*& page) {
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        ASSERT_TRUE(homeShowsData());
        ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard()->pendingSlots() == 0; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        page = dashboard();
        ASSERT_TRUE(page);
    }
    QScrollBar* scrollBar() {
        return dashboard()->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"))->verticalScrollBar();
    }
    template <class W = QWidget>
    W* shown(const QString& name) {
        for (W* w : dashboard()->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(SignedInHomeTest, ASignInBuildsTheHomeOnceAndTheLateAnswersFillItInPlace) {
    // The checklist's three sources answer one after another, well after the first paint.
    const QString weightPath = QStringLiteral("/api/client/weight-history"), photoPath = QStringLiteral("/api/physique/photos"),
                  workoutPath = QStringLiteral("/api/client/workouts");
    const QJsonObject weights{{"data", QJsonArray{QJsonObject{{"weight", 80.4}}, QJsonObject{{"weight", 79.9}},
                                                  QJsonObject{{"weight", 79.6}}}},
                              {"weight_goal", 76}};
    const QJsonObject photos{{"photos", QJsonArray{QJsonObject{{"photo_url", ""}, {"photo_date", "2026-03-05"}}}}};
    backend.script(QStringLiteral("GET"), weightPath, fake::Reply::json(weights).heldBack(), 1);
    backend.script(QStringLiteral("GET"), photoPath, fake::Reply::json(photos).heldBack(), 1);
    backend.script(QStringLiteral("GET"), workoutPath,
                   fake::Reply::json(QJsonObject{{"workouts", QJsonArray()}, {"splits", QJsonArray()}}).heldBack(), 1);
    const QHash<QString, int> builtBefore = PageRegistry::builtCounts();
    openApp();
    OtherWindowsShown windows(app.get());
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 3; })) << "the three sources are asked for";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QPointer<DashboardScreen> page = dashboard();
    ASSERT_EQ(page->contentBuilds(), 1);
    EXPECT_TRUE(windows.names.isEmpty()) << windows.names.join(QLatin1Char(' ')).toStdString();
    // Only what is shown was built: the sign-in page, the splash, the client's shell and frame, the home.
    QStringList built;
    for (auto [name, count] : PageRegistry::builtCounts().asKeyValueRange())
        if (const int n = count - builtBefore.value(name); n > 0) built << QStringLiteral("%1x%2").arg(name).arg(n);
    built.sort();
    EXPECT_EQ(built.join(QLatin1Char(' ')), QStringLiteral("AuthScreenx1 ClientDesktopShellx1 DashboardScreenx1 HomeScreenx1 LoadingSplashScreenx1"));
    ASSERT_FALSE(page->showsTiles()) << "the three sources are still on their way";
    QPointer<QWidget> masonry = page->masonry();
    QPointer<QWidget> streak = shown(QStringLiteral("home-streak"));
    QPointer<QWidget> workout = shown(QStringLiteral("home-workout"));
    QPointer<QWidget> week = shown(QStringLiteral("homeWeekPanel"));
    ASSERT_TRUE(masonry && streak && workout && week);
    ASSERT_GT(scrollBar()->maximum(), 40);
    scrollBar()->setValue(40);

    // Each answer in turn reaches the page; the weight tile shows the history.
    for (const QString& path : {weightPath, photoPath, workoutPath}) {
        SCOPED_TRACE(path.toStdString());
        backend.releaseHeld(path);
        ASSERT_TRUE(testsupport::waitUntilQuiet()) << "the answer is in and the page took it";
        EXPECT_EQ(scrollBar()->value(), 40) << "the page kept its scroll";
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* latest = page ? shown<CountUp>(QStringLiteral("homeMetricsLatest")) : nullptr;
        return latest && latest->value() == 79.6 && page->showsTiles() &&
               session->container().read(clientWorkoutsProvider).hasValue();
    })) << "tiles " << page->showsTiles() << ", workouts " << session->container().read(clientWorkoutsProvider).hasValue();
    QCoreApplication::processEvents();
    EXPECT_EQ(dashboard(), page.data()) << "the same page";
    EXPECT_EQ(page->contentBuilds(), 1) << "built once for the sign-in";
    EXPECT_GE(page->inPlaceUpdates(), 3) << "each answer went to the page in place";
    EXPECT_EQ(page->masonry(), masonry.data());
    EXPECT_EQ(shown(QStringLiteral("home-streak")), streak.data());
    EXPECT_EQ(shown(QStringLiteral("home-workout")), workout.data());
    EXPECT_EQ(shown(QStringLiteral("homeWeekPanel")), week.data());
    QWidget* tiles = shown(QStringLiteral("home-tiles"));
    ASSERT_TRUE(tiles);
    EXPECT_TRUE(page->masonry()->items().contains(tiles->parentWidget())) << "the tiles have their place in the masonry";
    EXPECT_EQ(shown<PhysiquePhotoTile>(QStringLiteral("homePhotoTile"))->count(), 1);
    EXPECT_EQ(scrollBar()->value(), 40) << "the page kept its scroll";
}

// The cards each build of the home's content holds as it goes on the page
// (in the turn that builds it): the slots in their entrances, the hero apart.
class CardsAtBuild : public QObject {
public:
    CardsAtBuild() { qApp->installEventFilter(this); }
    ~CardsAtBuild() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ChildAdded) return false;
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
        if (child && child->objectName() == QStringLiteral("dashboardContent")) counts << cardsOf(child).size();
        return false;
    }
    static QList<HomeEntrance*> cardsOf(QWidget* content) {
        QList<HomeEntrance*> cards;
        for (HomeEntrance* e : content->findChildren<HomeEntrance*>())
            if (!qobject_cast<HomeHero*>(e->child())) cards << e;
        return cards;
    }
    QList<qsizetype> counts;
};

// The window's paints (the update requests it handled) when the home's
// content goes on the page and when the first card of that content is made.
class PaintsBeforeCards : public QObject {
public:
    explicit PaintsBeforeCards(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintsBeforeCards() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::UpdateRequest) ++paints;
        if (e->type() != QEvent::ChildAdded) return false;
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->objectName() == QStringLiteral("dashboardContent") && atContent < 0) atContent = paints;
        if (auto* card = qobject_cast<HomeEntrance*>(child); card && !qobject_cast<HomeHero*>(card->child()) && atFirstCard < 0)
            atFirstCard = paints;
        return false;
    }
    int paints = 0;
    int atContent = -1;
    int atFirstCard = -1;

private:
    QWidget* m_window;
};

// The later turns that make batches of these sizes: a batch is made a few
// views a turn, each view made is laid out (hidden) in a turn of its own,
// then the batch goes on the page whole in the next turn.
QList<DashboardScreen::LaterTurn> turnsFor(const QList<int>& batches) {
    QList<DashboardScreen::LaterTurn> turns;
    for (const int n : batches) {
        for (int left = n; left > 0; left -= DashboardScreen::kSlotsPerLaterTurn) {
            const int made = std::min(left, DashboardScreen::kSlotsPerLaterTurn);
            turns.append({made, 0});
            for (int i = 0; i < made; ++i) turns.append({0, 0, 1});
        }
        turns.append({0, n});
    }
    return turns;
}

// A sign-in with the program's motion on (the entrance still to play: its
// first frame shows no card) and off (the page shows its final state at once).
class SignInMotionTest : public SignedInHomeTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        AppAnim::setEnabled(motion());
    }
    bool motion() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Motion, SignInMotionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "moving" : "still"; });

// With motion the sign-in's turn puts the hero alone on the page; the cards
// at the top are made in the turn after the window's next paint and put on
// the page in the one after. Without, the sign-in's turn makes the hero and
// the cards at the top. The cards under them come next, and the settled page
// has every card of the plan in its order, built once.
TEST_P(SignInMotionTest, TheSignInsTurnBuildsTheTopOfTheHomeAndTheNextTurnsTheRest) {
    openApp();
    app->resize(1440, 900);
    CardsAtBuild built;
    PaintsBeforeCards paints(app.get());
    DashboardScreen* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(signInUntilPlaced(page));
    ASSERT_EQ(page->contentBuilds(), 1);
    ASSERT_EQ(built.counts.size(), 1);
    ASSERT_TRUE(page->masonry());
    // The settled page: the header, then every card in the plan's order (entrance steps as planned).
    const QList<QWidget*> items = page->masonry()->items();
    QStringList order;
    for (QWidget* item : items.mid(1)) order << item->objectName();
    EXPECT_EQ(order.size(), CardsAtBuild::cardsOf(page->content()).size()) << "every card has its place";
    const QString expected = page->mode() == DashboardScreen::Mode::threeColumns
                                 ? QStringLiteral("homeEntrance2 homeEntrance1 homeEntrance3 homeEntrance4 homeEntrance4 "
                                                  "homeEntrance5 homeEntrance6 homeEntrance6 homeEntrance7 homeEntrance8")
                                 : QStringLiteral("homeEntrance1 homeEntrance2 homeEntrance2 homeEntrance3 homeEntrance5 "
                                                  "homeEntrance5 homeEntrance6 homeEntrance7 homeEntrance7 homeEntrance8");
    EXPECT_EQ(order.join(QLatin1Char(' ')), expected);
    for (QWidget* item : items) EXPECT_GT(page->masonry()->logicalRect(item).height(), 0) << item->objectName().toStdString();
    // The cards of the first entrance steps: with motion in the first later
    // turn, after a paint of the window; without, in the sign-in's turn.
    int top = 0;
    for (HomeEntrance* card : CardsAtBuild::cardsOf(page->content())) top += card->index() <= DashboardScreen::kFirstTurnEntrance;
    ASSERT_GT(top, 0);
    ASSERT_LT(top, order.size());
    ASSERT_EQ(page->mode(), DashboardScreen::Mode::threeColumns);
    ASSERT_GE(paints.atContent, 0);
    const QList<DashboardScreen::LaterTurn> turns = page->laterTurns();
    ASSERT_FALSE(turns.isEmpty());
    if (motion()) {
        EXPECT_EQ(built.counts.first(), 0) << "the sign-in's turn made the hero alone";
        EXPECT_GT(paints.atFirstCard, paints.atContent) << "the first card was made after a paint of the window";
        EXPECT_EQ(turns.mid(0, turnsFor({top}).size()), turnsFor({top}));
    } else {
        EXPECT_EQ(built.counts.first(), top);
        EXPECT_EQ(turns, turnsFor({int(order.size()) - top}));
    }
    EXPECT_EQ(page->contentBuilds(), 1);
}

// The cards under the top are made a few a turn and put on the page
// together in the turn after the last: no later turn both makes card views
// and lays the masonry out with them, none makes more than three views, and
// the placing turn takes every card of its batch.
TEST_P(SignInMotionTest, TheCardsUnderTheTopAreBuiltAFewATurnAndPlacedTogether) {
    openApp();
    app->resize(1440, 900);
    DashboardScreen* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(signInUntilPlaced(page));
    ASSERT_EQ(page->contentBuilds(), 1);
    const QList<DashboardScreen::LaterTurn> turns = page->laterTurns();
    int built = 0, placed = 0;
    for (const DashboardScreen::LaterTurn& t : turns) {
        EXPECT_TRUE(t.built == 0 || t.placed == 0) << "a turn built " << t.built << " views and placed " << t.placed;
        EXPECT_LE(t.built, 3) << "a turn makes a few card views";
        built += t.built;
        placed += t.placed;
    }
    EXPECT_GT(built, 0);
    EXPECT_EQ(placed, built);
    const int cards = int(CardsAtBuild::cardsOf(page->content()).size());
    int top = 0;
    for (HomeEntrance* card : CardsAtBuild::cardsOf(page->content())) top += card->index() <= DashboardScreen::kFirstTurnEntrance;
    ASSERT_GT(cards - top, 3) << "more cards under the top than one turn makes";
    if (motion()) {
        // The top's cards, then those under them.
        EXPECT_EQ(built, cards) << "the sign-in's turn made none of them";
        EXPECT_EQ(turns, turnsFor({top, cards - top}));
    } else {
        EXPECT_EQ(built, cards - top) << "the top's cards came with the sign-in";
        EXPECT_EQ(turns, turnsFor({cards - top}));
    }
    EXPECT_EQ(page->masonry()->items().size() - 1, cards) << "every card has its place";
}

// Holds the page at one moment of its later turns, right after a turn that
// made card views: when `moment` holds once that turn is over, `answer` runs
// before the next call queued for the page (on an event loop of its own:
// the answers it lets go come in and the page takes them), then that call.
// (A turn's end is marked by a call queued while it makes its first view,
// behind what was queued before and ahead of what the turn queues.)
class AnswerAtTurn : public QObject {
public:
    AnswerAtTurn(std::function<bool(DashboardScreen*)> moment, std::function<void(DashboardScreen*)> answer)
        : m_moment(std::move(moment)), m_answer(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~AnswerAtTurn() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (answered || m_inside) return false;
        if (e->type() == QEvent::ChildAdded && o->objectName() == QStringLiteral("dashboardContent") && !m_marked) {
            auto* card = qobject_cast<HomeEntrance*>(static_cast<QChildEvent*>(e)->child());
            DashboardScreen* page = nullptr;
            for (QObject* up = o; up && !page; up = up->parent()) page = qobject_cast<DashboardScreen*>(up);
            if (card && !qobject_cast<HomeHero*>(card->child()) && page && page->shownState() == QStringLiteral("data")) {
                m_marked = true;
                QTimer::singleShot(0, this, [this, p = QPointer<DashboardScreen>(page)] {
                    m_marked = false;
                    if (p && m_moment(p)) m_armed = p;
                });
            }
            return false;
        }
        if (e->type() != QEvent::MetaCall || !m_armed || o != m_armed.data()) return false;
        m_inside = true;
        m_answer(m_armed);
        m_inside = false;
        answered = true;
        return false;
    }
    bool answered = false;

private:
    std::function<bool(DashboardScreen*)> m_moment;
    std::function<void(DashboardScreen*)> m_answer;
    QPointer<DashboardScreen> m_armed;
    bool m_marked = false;
    bool m_inside = false;
};

// The card views the later turns made since cards last went on the page:
// those waiting, off the page, for the turn that places their batch.
int waitingCards(DashboardScreen* page) {
    int n = 0;
    for (const DashboardScreen::LaterTurn& t : page->laterTurns()) n = t.placed > 0 ? 0 : n + t.built;
    return n;
}

// The checklist's sources answer while cards under the top wait for their
// turn: after the first of the turns that make them (some made, others
// still to make) or after the last (every one made, their placing turn
// next). The answer brings the tiles, a card of that batch; the page takes it
// in place, and the cards already made stay off the page until their batch,
// the tiles made by a turn of their own among them, goes on it whole in one
// turn. The settled page has every card, once, in the masonry's order for
// the Tab key and a screen reader.
class AnswerWhileABatchWaitsTest : public SignedInHomeTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        AppAnim::setEnabled(false);
    }
    bool allMade() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Moment, AnswerWhileABatchWaitsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "allMade" : "someMade"; });

TEST_P(AnswerWhileABatchWaitsTest, TheWaitingCardsGoOnThePageTogetherOnTheirOwnTurn) {
    const QString weightPath = QStringLiteral("/api/client/weight-history"), photoPath = QStringLiteral("/api/physique/photos"),
                  workoutPath = QStringLiteral("/api/client/workouts");
    const QJsonObject weights{{"data", QJsonArray{QJsonObject{{"weight", 80.4}}}}, {"weight_goal", 76}};
    const QJsonObject photos{{"photos", QJsonArray{QJsonObject{{"photo_url", ""}, {"photo_date", "2026-03-05"}}}}};
    backend.script(QStringLiteral("GET"), weightPath, fake::Reply::json(weights).heldBack(), 1);
    backend.script(QStringLiteral("GET"), photoPath, fake::Reply::json(photos).heldBack(), 1);
    backend.script(QStringLiteral("GET"), workoutPath,
                   fake::Reply::json(QJsonObject{{"workouts", QJsonArray()}, {"splits", QJsonArray()}}).heldBack(), 1);
    openApp();
    app->resize(1440, 900);
    QList<QPointer<QWidget>> waiting;
    int waitingOnPage = -1;
    bool tilesPlacedAtOnce = true;
    AnswerAtTurn at(
        [&](DashboardScreen* page) {
            const int made = waitingCards(page);
            return made > 0 && (allMade() ? page->pendingSlots() == made : page->pendingSlots() > made);
        },
        [&](DashboardScreen* page) {
            ASSERT_FALSE(page->showsTiles());
            for (HomeEntrance* card : CardsAtBuild::cardsOf(page->content()))
                if (!page->masonry()->items().contains(card)) waiting << card;
            ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 3; })) << "the three sources are asked for";
            backend.releaseHeld();
            ASSERT_TRUE(testsupport::waitUntil([&] { return page->showsTiles(); })) << "the page took the answers";
            waitingOnPage = 0;
            for (const QPointer<QWidget>& card : std::as_const(waiting))
                waitingOnPage += card && page->masonry()->items().contains(card.data());
            for (QWidget* item : page->masonry()->items())
                tilesPlacedAtOnce = tilesPlacedAtOnce && !item->findChild<QWidget*>(QStringLiteral("home-tiles"));
        });
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return at.answered && dashboard()->pendingSlots() == 0; }))
        << "answered " << at.answered;
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    DashboardScreen* page = dashboard();
    ASSERT_EQ(page->mode(), DashboardScreen::Mode::threeColumns);
    ASSERT_FALSE(waiting.isEmpty());
    EXPECT_EQ(waitingOnPage, 0) << "of " << waiting.size() << " cards waiting for their turn, some went on the page with the answer";
    EXPECT_TRUE(tilesPlacedAtOnce) << "the tiles went on the page before the cards of their batch";
    EXPECT_EQ(page->contentBuilds(), 1);
    EXPECT_GE(page->inPlaceUpdates(), 1);
    // Each placing turn puts on the page every card made since the one before.
    int made = 0, placedTurns = 0;
    QString turns;
    for (const DashboardScreen::LaterTurn& t : page->laterTurns()) turns += QStringLiteral(" %1/%2").arg(t.built).arg(t.placed);
    for (const DashboardScreen::LaterTurn& t : page->laterTurns()) {
        EXPECT_TRUE(t.built == 0 || t.placed == 0) << turns.toStdString();
        EXPECT_LE(t.built, DashboardScreen::kSlotsPerLaterTurn) << turns.toStdString();
        if (t.placed == 0) {
            made += t.built;
            continue;
        }
        EXPECT_EQ(t.placed, made) << "built/placed by turn:" << turns.toStdString();
        made = 0;
        ++placedTurns;
    }
    EXPECT_EQ(made, 0) << "cards made and never placed:" << turns.toStdString();
    EXPECT_EQ(placedTurns, 1) << "the batch under the top, the tiles with it, went on the page in one turn:"
                              << turns.toStdString();
    for (const QPointer<QWidget>& card : std::as_const(waiting)) {
        ASSERT_TRUE(card);
        EXPECT_TRUE(page->masonry()->items().contains(card.data())) << card->objectName().toStdString();
    }
    // Every card once on the page, the tiles among them, read in the masonry's order.
    const QList<QWidget*> items = page->masonry()->items();
    EXPECT_EQ(items.size() - 1, CardsAtBuild::cardsOf(page->content()).size()) << "every card has its place";
    QWidget* tiles = shown(QStringLiteral("home-tiles"));
    ASSERT_TRUE(tiles);
    EXPECT_TRUE(items.contains(tiles->parentWidget()));
    QList<QWidget*> read;
    for (QObject* child : page->masonry()->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && items.contains(w)) read << w;
    EXPECT_EQ(read, items) << "a screen reader meets the cards in the page's order";
    QList<QWidget*> tabbed;
    for (QWidget* stop : page->masonry()->tabStops())
        for (QWidget* up = stop; up; up = up->parentWidget())
            if (const qsizetype i = items.indexOf(up); i > 0) {
                if (tabbed.isEmpty() || tabbed.last() != up) tabbed << up;
                break;
            }
    for (qsizetype i = 1; i < tabbed.size(); ++i)
        EXPECT_LT(items.indexOf(tabbed[i - 1]), items.indexOf(tabbed[i])) << "the Tab key follows the page's order";
}

// The window narrows to two columns while the cards under the top wait for
// their placing turn: the page is built again for the new width, and every
// card of that build goes on the page (the placing turn of the build before
// holds nothing back).
TEST_F(SignedInHomeTest, ANewLayoutWhileABatchWaitsPutsEveryCardOfTheNewBuildOnThePage) {
    AppAnim::setEnabled(false);
    openApp();
    app->resize(1440, 900);
    AnswerAtTurn at(
        [](DashboardScreen* page) {
            const int made = waitingCards(page);
            return made > 0 && page->pendingSlots() == made;
        },
        [&](DashboardScreen* page) {
            ASSERT_EQ(page->contentBuilds(), 1);
            app->resize(1000, 700);
            ASSERT_TRUE(testsupport::waitUntil([&] { return page->contentBuilds() >= 2; })) << "built again for two columns";
        });
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return at.answered; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard()->pendingSlots() == 0; }))
        << dashboard()->pendingSlots() << " cards never went on the page";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    DashboardScreen* page = dashboard();
    EXPECT_EQ(page->mode(), DashboardScreen::Mode::twoColumns);
    EXPECT_GE(page->contentBuilds(), 2);
    EXPECT_EQ(page->masonry()->items().size() - 1, CardsAtBuild::cardsOf(page->content()).size()) << "every card has its place";
    bool veyla = false;
    for (HomeVeylaPanel* panel : page->findChildren<HomeVeylaPanel*>()) veyla = veyla || panel->isVisible();
    EXPECT_TRUE(veyla) << "the coach's panel, a card under the top, is on the page";
}

// In two columns (a compact window) the sign-in's turn makes the hero
// alone; the first column's top cards are made after the window's next
// paint and placed in the turn after, then the second column's top cards,
// then the cards under the top, the same way. The settled page is the one a
// single build made: every card in the plan's order, in its column, and the
// Tab key goes through all the cards in that order.
TEST_P(SignInMotionTest, ACompactSignInsTurnMakesTheFirstColumnAndTheSecondComesNext) {
    openApp();
    app->resize(1000, 700);
    CardsAtBuild built;
    DashboardScreen* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(signInUntilPlaced(page));
    ASSERT_EQ(page->mode(), DashboardScreen::Mode::twoColumns);
    ASSERT_EQ(page->contentBuilds(), 1);
    ASSERT_EQ(built.counts.size(), 1);
    const QList<QWidget*> items = page->masonry()->items();
    QStringList order;
    for (QWidget* item : items.mid(1)) order << item->objectName();
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("homeEntrance1 homeEntrance2 homeEntrance2 homeEntrance3 "
                                                           "homeEntrance5 homeEntrance5 homeEntrance6 homeEntrance7 "
                                                           "homeEntrance7 homeEntrance8"));
    int first = 0, second = 0;
    for (QWidget* item : items.mid(1)) {
        auto* card = qobject_cast<HomeEntrance*>(item);
        ASSERT_TRUE(card) << item->objectName().toStdString();
        EXPECT_GT(page->masonry()->logicalRect(item).height(), 0) << item->objectName().toStdString();
        if (card->index() > DashboardScreen::kFirstTurnEntrance) continue;
        (page->masonry()->logicalRect(item).x() == 0 ? first : second) += 1;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0) << "the demo client's second column has its top cards";
    const int below = int(order.size()) - first - second;
    ASSERT_GT(below, 0);
    if (motion()) {
        EXPECT_EQ(built.counts.first(), 0) << "the sign-in's turn made the hero alone";
        EXPECT_EQ(page->laterTurns(), turnsFor({first, second, below}));
    } else {
        EXPECT_EQ(built.counts.first(), first) << "the sign-in's turn made the first column's top cards only";
        EXPECT_EQ(page->laterTurns(), turnsFor({second, below}));
    }
    // The Tab key meets the top cards in the page's order (the first
    // column's, then the second's), then every card under them, each once.
    QStringList met;
    QWidget* w = app.get();
    for (int step = 0; step < 5000; ++step) {
        w = w->nextInFocusChain();
        if (w == app.get()) break;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()) continue;
        for (QWidget* up = w; up; up = up->parentWidget())
            if (items.indexOf(up) > 0) {
                const QString card = qobject_cast<HomeEntrance*>(up)->child()->objectName();
                if (met.isEmpty() || met.last() != card) met << card;
                break;
            }
    }
    QStringList top, all;
    for (QWidget* item : items.mid(1)) {
        auto* card = qobject_cast<HomeEntrance*>(item);
        bool stops = false;
        for (QWidget* c : card->findChildren<QWidget*>()) stops = stops || ((c->focusPolicy() & Qt::TabFocus) && c->isVisible());
        if (!stops) continue;
        all << card->child()->objectName();
        if (card->index() <= DashboardScreen::kFirstTurnEntrance) top << card->child()->objectName();
    }
    ASSERT_EQ(top.size(), first + second) << all.join(QLatin1Char(' ')).toStdString();
    ASSERT_GE(all.size(), top.size() + 6) << "the week, the diet, the records, the gym, Veyla and the community";
    const std::string shown = met.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(met.mid(0, top.size()), top) << shown;
    EXPECT_EQ(met.size(), all.size()) << shown;
    EXPECT_EQ(QSet<QString>(met.begin(), met.end()), QSet<QString>(all.begin(), all.end())) << shown;
    // Pressed from the first card on, the Tab key goes through them in the
    // page's order, whatever order their content came in.
    const QList<QWidget*> stops = page->masonry()->tabStops();
    ASSERT_FALSE(stops.isEmpty());
    const auto cardOf = [&](QWidget* w) -> QString {
        for (QWidget* up = w; up; up = up->parentWidget())
            if (items.indexOf(up) > 0) return qobject_cast<HomeEntrance*>(up)->child()->objectName();
        return QString();
    };
    QWidget* firstStop = nullptr;
    for (QWidget* s : stops)
        if (!cardOf(s).isEmpty() && s->isVisible()) {
            firstStop = s;
            break;
        }
    ASSERT_TRUE(firstStop);
    firstStop->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstStop->hasFocus(); }));
    QStringList pressed{cardOf(firstStop)};
    for (int i = 0; i < int(stops.size()) + 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString card = cardOf(QApplication::focusWidget());
        if (card.isEmpty()) break;
        if (pressed.last() != card) pressed << card;
    }
    EXPECT_EQ(pressed, all) << pressed.join(QLatin1Char(' ')).toStdString();
    // A screen reader meets them in the same order.
    QStringList read;
    for (QObject* child : page->masonry()->children())
        if (auto* card = qobject_cast<HomeEntrance*>(child); card && all.contains(card->child()->objectName()))
            read << card->child()->objectName();
    EXPECT_EQ(read, all);
}

// The window's paints counted when a card view is made (put under the
// content, out of sight) and when a card goes on the page (into the masonry).
class CardSteps : public QObject {
public:
    explicit CardSteps(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~CardSteps() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::UpdateRequest) ++m_paints;
        if (e->type() != QEvent::ChildAdded) return false;
        auto* card = qobject_cast<HomeEntrance*>(static_cast<QChildEvent*>(e)->child());
        if (!card || qobject_cast<HomeHero*>(card->child())) return false;
        if (qobject_cast<HomeMasonry*>(o)) steps.append({Step::placed, m_paints});
        else if (o->objectName() == QStringLiteral("dashboardContent")) steps.append({Step::made, m_paints});
        return false;
    }
    struct Step {
        enum Kind { made, placed } kind;
        int paints;
    };
    QList<Step> steps;

private:
    QWidget* m_window;
    int m_paints = 0;
};

// Cards that went on the page are painted before the next cards are made:
// the views of the next batch come in the turn after that paint, not in the
// pass of the event loop that paints and lays out the cards just placed
// (a window's paint runs after every call queued before it). At both sizes,
// with motion and without; the settled page has every card of its plan.
// A sign-in at a window size (compact: two columns; desktop: three), with
// the program's motion on and off.
class SignInStepsTest : public SignedInHomeTest, public testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        AppAnim::setEnabled(std::get<0>(GetParam()));
    }
    QSize size() const { return std::get<1>(GetParam()) == 1000 ? QSize(1000, 700) : QSize(1440, 900); }
};

INSTANTIATE_TEST_SUITE_P(MotionAndSize, SignInStepsTest, testing::Combine(testing::Bool(), testing::Values(1000, 1440)),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "moving" : "still") + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_P(SignInStepsTest, TheNextCardsAreMadeOnlyAfterThoseOnThePageWerePainted) {
    openApp();
    app->resize(size());
    CardSteps steps(app.get());
    DashboardScreen* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(signInUntilPlaced(page));
    ASSERT_EQ(page->contentBuilds(), 1);
    int placed = 0, checked = 0;
    int lastPlacedAt = -1;  // the paint count when cards last went on the page
    bool madeSincePlaced = false;
    for (const CardSteps::Step& step : std::as_const(steps.steps)) {
        if (step.kind == CardSteps::Step::placed) {
            ++placed;
            lastPlacedAt = step.paints;
            madeSincePlaced = false;
            continue;
        }
        if (lastPlacedAt < 0 || madeSincePlaced) continue;
        madeSincePlaced = true;
        ++checked;
        EXPECT_GT(step.paints, lastPlacedAt) << "a card view made before the window painted the cards placed before it";
    }
    EXPECT_GT(checked, 0) << "cards were made after others went on the page";
    EXPECT_EQ(placed, CardsAtBuild::cardsOf(page->content()).size()) << "each card went on the page once";
    EXPECT_EQ(page->masonry()->items().size() - 1, placed) << "every card has its place";
}

// What putting cards on the page while the page is on screen does until
// the window's next paint: the widgets in them polished (a first show) and
// the cards or their views sized again (a size they had, changed: the card
// laid out once more at its column's width). A card laid out ahead (polished
// and sized to its column while it waited off the page) whose content an answer changed
// after that (a widget not polished yet, another height at its width, or a
// widget added while it goes on the page) is laid out again by right: the
// network's timing, not the page, decides that, so it is told apart.
class PlacingWork : public QObject {
public:
    explicit PlacingWork(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PlacingWork() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::UpdateRequest) {
            m_open.clear();  // the paint that follows the placing
            return false;
        }
        if (e->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(e)->child();
            auto* card = qobject_cast<HomeEntrance*>(child);
            auto* masonry = qobject_cast<HomeMasonry*>(o);
            if (card && masonry && masonry->isVisible() && !cards.contains(card)) {
                m_open << card;
                cards.insert(card, {});
                // Laid out ahead: polished and given its column's width while it waited.
                if (card->testAttribute(Qt::WA_Resized) && card->testAttribute(Qt::WA_WState_Polished)) laidOutAhead.insert(card);
                if (laidOutAhead.contains(card) && changedSinceLaidOut(card)) changed.insert(card);
                return false;
            }
            if (child->isWidgetType() && o->isWidgetType())
                if (HomeEntrance* holder = cardHolding(static_cast<QWidget*>(o)); holder && m_open.contains(holder) && laidOutAhead.contains(holder))
                    changed.insert(holder);
            return false;
        }
        if (m_open.isEmpty() || (e->type() != QEvent::Polish && e->type() != QEvent::Resize) || !o->isWidgetType())
            return false;
        HomeEntrance* card = cardHolding(static_cast<QWidget*>(o));
        if (!card || !m_open.contains(card)) return false;
        if (e->type() == QEvent::Polish) {
            ++cards[card].polished;
        } else {
            const auto* r = static_cast<QResizeEvent*>(e);
            if ((o == card || o == card->child()) && r->oldSize().isValid() && r->oldSize() != r->size()) ++cards[card].resized;
        }
        return false;
    }
    struct Work {
        int polished = 0;
        int resized = 0;
    };
    QHash<HomeEntrance*, Work> cards;
    QSet<HomeEntrance*> laidOutAhead;
    QSet<HomeEntrance*> changed;

private:
    static HomeEntrance* cardHolding(QWidget* w) {
        for (; w; w = w->parentWidget())
            if (auto* card = qobject_cast<HomeEntrance*>(w)) return card;
        return nullptr;
    }
    static bool changedSinceLaidOut(HomeEntrance* card) {
        for (const QWidget* w : card->findChildren<QWidget*>())
            if (!w->testAttribute(Qt::WA_WState_Polished)) return true;
        if (!card->hasHeightForWidth()) return false;
        return std::max(card->heightForWidth(card->width()), card->minimumSizeHint().height()) != card->height();
    }
    QWidget* m_window;
    QList<HomeEntrance*> m_open;
};

// A card at the top that a later turn puts on the page (its column is its
// own) was polished and laid out at its column's width before, while it
// waited off the page: the turn that shows it polishes nothing in it and
// does not size it again. (The panels under the top make some of their
// content as they show.)
TEST_P(SignInStepsTest, TheCardsAPlacingTurnShowsWereLaidOutBeforeWhileOffThePage) {
    openApp();
    app->resize(size());
    PlacingWork work(app.get());
    DashboardScreen* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(signInUntilPlaced(page));
    ASSERT_EQ(page->contentBuilds(), 1);
    ASSERT_FALSE(work.cards.isEmpty()) << "cards went on the page in later turns";
    int top = 0;
    for (auto [card, done] : work.cards.asKeyValueRange()) {
        if (card->index() > DashboardScreen::kFirstTurnEntrance) continue;
        ++top;
        const std::string name = card->objectName().toStdString();
        if (work.changed.contains(card)) {
            std::cout << "[ note ] " << name << ": an answer changed it after it was laid out; not counted\n";
            continue;
        }
        EXPECT_EQ(done.polished, 0) << name << ": widgets polished as the card went on the page";
        EXPECT_EQ(done.resized, 0) << name << ": the card sized again as it went on the page";
    }
    // With motion every card at the top comes in a later turn; without, the
    // compact page's second column does.
    if (std::get<0>(GetParam()) || size().width() == 1000) {
        EXPECT_GT(top, 0);
    }
    for (const DashboardScreen::LaterTurn& t : page->laterTurns()) {
        EXPECT_LE(t.laidOut, 1) << "a turn lays out one card view";
        EXPECT_TRUE(t.laidOut == 0 || (t.built == 0 && t.placed == 0)) << "a turn that lays a view out does nothing else";
    }
}

// Both looks at a desktop and a compact window: the page is drawn on the
// look's background, with the sidebar or (compact) the bottom bar. (With
// MOVARA_SCREENSHOT_DIR set the pictures are kept.)
// For each card, the window paint that first drew it (its number since the
// watch began). Watched on the cards' own widgets, after whatever holds
// their paints back: a held paint does not count.
class FirstDrawnIn : public QObject {
public:
    FirstDrawnIn(QWidget* window, const QList<QWidget*>& cards) : m_window(window), m_cards(cards) {
        window->installEventFilter(this);
        for (QWidget* card : cards) {
            card->installEventFilter(this);
            for (QWidget* w : card->findChildren<QWidget*>()) w->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::UpdateRequest) ++m_frames;
        if (e->type() != QEvent::Paint || m_frames == 0) return false;
        if (auto* w = qobject_cast<QWidget*>(o))
            for (QWidget* card : std::as_const(m_cards))
                if ((w == card || card->isAncestorOf(w)) && !frameOf.contains(card)) frameOf.insert(card, m_frames);
        return false;
    }
    QHash<QWidget*, int> frameOf;

private:
    QWidget* m_window;
    QList<QWidget*> m_cards;
    int m_frames = 0;
};

// Back on the home from another page, the window's first paint draws the
// hero and each column's top card; each card below them in view is drawn on
// a paint of its own after it, every card there for the keyboard at once.
TEST_F(SignedInHomeTest, TheHomeShownAgainDrawsItsTopCardsFirstAndTheOthersOneAPaint) {
    AppAnim::setEnabled(true);
    openApp();
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        app->resize(size);
        DashboardScreen* page = nullptr;
        if (size.width() == 1440) {
            signInUntilPlaced(page);
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard() && dashboard()->masonry() && dashboard()->pendingSlots() == 0; }));
            page = dashboard();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->entranceValue() >= 1.0; }));
        ASSERT_TRUE(page->masonry());
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        app->router()->go(QStringLiteral("/diet"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isVisible(); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // The cards in view, and those at the top of their column.
        QWidget* view = page->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"))->viewport();
        QList<QWidget*> cards, top, below;
        double firstRow = 1e9;
        for (QWidget* item : page->masonry()->items())
            if (item->objectName() != QLatin1String("homeHeader"))
                firstRow = std::min(firstRow, page->masonry()->logicalRect(item).top());
        for (QWidget* item : page->masonry()->items()) {
            if (item->objectName() == QLatin1String("homeHeader") || item->isHidden()) continue;
            if (!QRect(item->mapTo(view, QPoint()), item->size()).intersects(QRect(QPoint(), view->size()))) continue;
            cards << item;
            (page->masonry()->logicalRect(item).top() <= firstRow + 0.5 ? top : below) << item;
        }
        ASSERT_GE(top.size(), 2);
        ASSERT_GE(below.size(), 2);
        FirstDrawnIn drawn(app.get(), cards);
        // The virtual clock stands still from here (a wait for a paint also
        // ends when its longest wait passes on that clock).
        app->router()->go(QStringLiteral("/home"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->isVisible(); }));
        for (QWidget* card : std::as_const(below)) EXPECT_TRUE(card->isVisible()) << "a card left for later is not there for the keyboard";
        ASSERT_TRUE(testsupport::waitUntil([&] { return drawn.frameOf.size() == cards.size(); }))
            << drawn.frameOf.size() << " of " << cards.size() << " cards drawn";
        const int first = drawn.frameOf.value(top.first());
        for (QWidget* card : std::as_const(top)) EXPECT_EQ(drawn.frameOf.value(card), first) << qPrintable(card->objectName());
        QSet<int> frames;
        for (QWidget* card : std::as_const(below)) {
            EXPECT_GT(drawn.frameOf.value(card), first) << "drawn in the window's first paint";
            frames.insert(drawn.frameOf.value(card));
        }
        EXPECT_EQ(frames.size(), below.size()) << "a paint drew two cards below the top ones";
    }
}

TEST_F(SignedInHomeTest, TheHomeTakesEachLookAtADesktopAndACompactWindow) {
    openApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);  // the pages are built again in that look
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            SCOPED_TRACE(testing::Message() << (light ? "light " : "dark ") << size.width() << "x" << size.height());
            app->resize(size);
            ASSERT_TRUE(homeShowsData());
            ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard()->entranceValue() >= 1.0; }));
            testsupport::waitUntil([] { return false; }, 200);  // the tiles' fills and count-ups settle
            const QImage shot = app->grab().toImage();
            // The page's background: its left margin, half-way down the view.
            QWidget* view = dashboard()->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"))->viewport();
            const QPoint margin = view->mapTo(app.get(), QPoint(4, view->height() / 2));
            EXPECT_EQ(shot.pixelColor(margin).rgb(), ClientColors::background().rgb());
            auto* nav = app->findChild<AppBottomNav*>();
            const bool compact = size.width() <= 1024;
            EXPECT_EQ(nav && nav->isVisible(), compact);
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                EXPECT_TRUE(shot.save(QStringLiteral("%1/home-%2-%3x%4.png")
                                          .arg(dir, light ? QStringLiteral("light") : QStringLiteral("dark"))
                                          .arg(size.width())
                                          .arg(size.height())));
            }
        }
    }
}

TEST_F(SignedInHomeTest, TheFontsTheHomeAskedForAreKeptForTheNextStartsWarmUp) {
    openApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    const QString key = QString::fromLatin1(AppFonts::usesKey);
    ASSERT_TRUE(testsupport::waitUntil([&] { return session->prefs->getString(key).has_value(); }))
        << "kept once the home is painted";
    const QStringList uses = session->prefs->getString(key)->split(QLatin1Char(' '));
    // The streak's count: 34 px, black weight.
    const QFont count = ui::TextStyle::of(34, 900).font();
    EXPECT_TRUE(uses.contains(QStringLiteral("%1:%2").arg(count.pixelSize()).arg(count.weight()))) << uses.join(QLatin1Char(' ')).toStdString();
    QList<int> sizes;
    for (const QString& item : uses) sizes << item.section(QLatin1Char(':'), 0, 0).toInt();
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    EXPECT_GE(uses.size(), 8);
    EXPECT_EQ(QSet<QString>(uses.begin(), uses.end()).size(), uses.size()) << "each font once";
}

TEST_F(SignedInHomeTest, AStartFromDiskBuildsTheHomeOnceAndTheNetworkAnswerChangesItsCardsInPlace) {
    openApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(homeShowsData());
    // The bundle the response cache stored, as the next start reads it from disk.
    PersistentCache* cache = session->container().read(persistentCacheProvider);
    std::optional<QJsonValue> stored;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        stored = testsupport::run(cache->read(QStringLiteral("/api/client/data")));
        return stored && stored->isObject();
    }));
    QJsonObject bundle = stored->toObject();
    QJsonObject profile = bundle.value(QStringLiteral("profile")).toObject();
    ASSERT_EQ(profile.value(QStringLiteral("streak")).toInt(), 12);
    profile.insert(QStringLiteral("streak"), 13);
    bundle.insert(QStringLiteral("profile"), profile);
    app.reset();

    // The next start: the disk copy first, the network's newer bundle a moment later.
    session->restart();
    session->settled();
    clearColdBootTracker();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::json(bundle), 1);
    openApp();
    ASSERT_TRUE(homeShowsData());
    QPointer<DashboardScreen> page = dashboard();
    auto* count = shown<CountUp>(QStringLiteral("homeStreakCount"));
    ASSERT_TRUE(count);
    EXPECT_DOUBLE_EQ(count->value(), 12) << "the disk copy";
    ASSERT_TRUE(testsupport::waitUntil([&] { return page && page->pendingSlots() == 0; })) << "the cards under the top";
    QPointer<QWidget> streak = shown(QStringLiteral("home-streak"));
    QPointer<QWidget> workout = shown(QStringLiteral("home-workout"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return scrollBar()->maximum() > 40; })) << scrollBar()->maximum();
    scrollBar()->setValue(40);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        auto* now = page ? shown<CountUp>(QStringLiteral("homeStreakCount")) : nullptr;
        return now && now->value() == 13;
    }, 50)) << "the network's bundle";
    EXPECT_EQ(dashboard(), page.data());
    EXPECT_EQ(page->contentBuilds(), 1);
    EXPECT_EQ(shown(QStringLiteral("home-streak")), streak.data()) << "the same card with the new streak";
    EXPECT_EQ(shown(QStringLiteral("home-workout")), workout.data());
    EXPECT_EQ(scrollBar()->value(), 40);
}

}  // namespace

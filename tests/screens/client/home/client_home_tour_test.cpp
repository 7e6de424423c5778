// The client home tour in the real program: it starts by itself once for a
// client who finished onboarding, never during the entrance, under another
// page or with the home out of view, at most 60 tries 350 ms apart; its steps
// at the wide and the narrow layout; "Rivedi il tutorial" shows it again;
// finishing or skipping stores both flags.

#include "widgets/home/client_home_tour.h"

#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "providers/session_providers.h"
#include "screens/client/home/dashboard_screen.h"
#include "support/animation_time.h"
#include "support/loop_turns.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/offline_banner.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/view_keys.h"
#include "widgets/widget_picture.h"

#include <QApplication>
#include <QBackingStore>
#include <QHash>
#include <QImage>
#include <QDir>
#include <QAbstractAnimation>
#include <QGraphicsEffect>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <map>

namespace {

TEST(ClientHomeTourFlags, TheAutomaticStartNeedsNeitherFlag) {
    const QString path = testsupport::freshDir(QStringLiteral("tour-flags")) + QStringLiteral("/prefs.ini");
    core::Prefs prefs(path);
    EXPECT_TRUE(ClientHomeTour::shouldAutoStart(prefs));
    prefs.setBool(ClientHomeTour::kWelcomeSeenKey, true);
    EXPECT_FALSE(ClientHomeTour::shouldAutoStart(prefs)) << "welcome seen without the tour flag";
    prefs.remove(ClientHomeTour::kWelcomeSeenKey);
    prefs.setBool(ClientHomeTour::kSeenKey, true);
    EXPECT_FALSE(ClientHomeTour::shouldAutoStart(prefs));
    ClientHomeTour::reset(prefs);
    EXPECT_FALSE(prefs.contains(ClientHomeTour::kSeenKey));
    ClientHomeTour::markSeen(prefs);
    EXPECT_EQ(prefs.getBool(ClientHomeTour::kSeenKey), true);
    EXPECT_EQ(prefs.getBool(ClientHomeTour::kWelcomeSeenKey), true);
    ClientHomeTour::reset(prefs);
    EXPECT_EQ(prefs.getBool(ClientHomeTour::kWelcomeSeenKey), true) << "reset keeps the welcome flag";
}

class ClientTourTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        DashboardScreen::_resetEntranceForTests();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
    }
    void TearDown() override {
        ClientHomeTour::stop();
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        SessionTest::TearDown();
    }
    core::Prefs& prefs() { return *session->container().read(prefsProvider); }
    bool signInClient(QSize size = QSize(1440, 900)) {
        app->resize(size);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs)) return false;
        if (!session->signIn(QStringLiteral("demo.client"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return dashboard() && dashboard()->shownState() == QStringLiteral("data"); });
    }
    // The window active and the home's entrance run to its end on the
    // animation clock (the tour comes after it).
    bool activeWithEntranceDone(testsupport::AnimationTime& time) {
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        return QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs) && testsupport::waitUntil([&] {
                   (void)time.advance(50);
                   return dashboard()->entranceValue() >= 1.0;
               });
    }
    // The next start of the signed-in program, until its home shows its data.
    bool restartToHome(QSize size = QSize(1440, 900)) {
        app.reset();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        return QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs) &&
               testsupport::waitUntilAdvancing(clock, [&] { return dashboard() && dashboard()->shownState() == QStringLiteral("data"); });
    }
    // The home at `size` with its tour still to come: the client signed in
    // (`first`), else the program started again with the tour not yet seen.
    bool homeWithTourToCome(QSize size, bool first) {
        if (first) return signInClient(size);
        ClientHomeTour::stop();
        ClientHomeTour::reset(prefs());
        DashboardScreen::_resetEntranceForTests();
        return restartToHome(size);
    }
    DashboardScreen* dashboard() {
        for (DashboardScreen* d : app->findChildren<DashboardScreen*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    ClientHomeTourDriver* driver() { return dashboard() ? dashboard()->tourDriver() : nullptr; }
    InScreenSpotlight* spotlight() {
        QWidget* tour = ClientHomeTour::current();
        return tour ? tour->findChild<InScreenSpotlight*>() : nullptr;
    }
    // Moves the clock one retry on and lets the page settle.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(ClientHomeTourDriver::kRetryMs);
            QCoreApplication::processEvents();
        }
    }
    // The tour's fade runs: its picture is drawn over the window (`whole`:
    // over all of it, the live window not yet coming back).
    bool fading(bool whole = false) {
        QWidget* layer = app->findChild<QWidget*>(QStringLiteral("clientHomeTourFade"));
        return layer && layer->isVisible() && (!whole || layer->geometry() == app->rect());
    }
    QString progress() {
        return spotlight() ? spotlight()->card()->findChild<QLabel*>(QStringLiteral("spotlightProgress"))->text() : QString();
    }
    QStringList stepKeys() {
        QStringList keys;
        InScreenSpotlight* s = spotlight();
        while (s) {
            keys << s->args().targetKey;
            const bool last = s->args().stepIndex + 1 >= s->args().totalSteps;
            s->nextButton()->activate();
            QCoreApplication::processEvents();
            if (last) break;
        }
        return keys;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(ClientTourTest, ANewClientGetsItOnceWithTheSidebarStepAndFinishingStoresBothFlags) {
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(driver());
    EXPECT_TRUE(driver()->autoTourLookedAt());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    EXPECT_EQ(driver()->attempts(), 1) << "nothing stood in the way: the first try";
    EXPECT_FALSE(driver()->pending());
    const int total = spotlight()->args().totalSteps;
    EXPECT_EQ(progress(), QStringLiteral("Passo 1 di %1").arg(total));
    EXPECT_EQ(spotlight()->args().title, QStringLiteral("La tua serie"));
    ASSERT_TRUE(spotlight()->targetRect()) << "the streak card is cut out";
    // Scrolled into view: the card beside the streak card.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        spotlight()->track();
        return spotlight()->targetRect() && spotlight()->rect().contains(spotlight()->cardBox()) &&
               !spotlight()->cardBox().intersects(spotlight()->targetRect()->toRect());
    }));
    spotlight()->track();
    const QRect card = spotlight()->cardBox();
    EXPECT_TRUE(spotlight()->rect().contains(card));
    EXPECT_FALSE(card.intersects(spotlight()->targetRect()->toRect())) << "the card beside the streak card";
    if (const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(app->grab().save(dir + QStringLiteral("/client-tour-1440x900.png")));
    }
    const QStringList keys = stepKeys();
    EXPECT_EQ(keys.first(), view_keys::homeTourStreak);
    EXPECT_EQ(keys.at(1), view_keys::homeTourWorkout);
    EXPECT_EQ(keys.last(), view_keys::clientNavTourDesktop) << "wide window: the sidebar";
    EXPECT_EQ(keys.size(), total);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    EXPECT_EQ(prefs().getBool(ClientHomeTour::kSeenKey), true);
    EXPECT_EQ(prefs().getBool(ClientHomeTour::kWelcomeSeenKey), true);

    // Seen: the next home does not show it again.
    ASSERT_TRUE(restartToHome());
    tick(5);
    EXPECT_FALSE(ClientHomeTour::current());
    EXPECT_FALSE(driver()->pending());
}

TEST_F(ClientTourTest, TheNarrowHomeEndsOnTheBottomBarAndSkipStoresTheFlagsToo) {
    ASSERT_TRUE(signInClient(QSize(1000, 700)));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    const int total = spotlight()->args().totalSteps;
    InScreenSpotlightArgs last;
    {
        QStringList keys;
        for (int i = 0; i + 1 < total; ++i) {
            spotlight()->nextButton()->activate();
            QCoreApplication::processEvents();
        }
        last = spotlight()->args();
    }
    EXPECT_EQ(last.targetKey, view_keys::clientNavTourMobile);
    EXPECT_EQ(last.title, QStringLiteral("Il menu e Veyla"));
    EXPECT_EQ(spotlight()->nextButton()->label(), QStringLiteral("Fine"));
    spotlight()->skipButton()->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    EXPECT_EQ(prefs().getBool(ClientHomeTour::kSeenKey), true);
}

// The card keeps clear of the narrow window's bottom bar; the wide window
// has none, and its tour asks for none: a key no view carries is looked for
// through every widget of the window each time the card is placed.
TEST_F(ClientTourTest, TheCardKeepsClearOfTheBottomBarOnlyWhereTheWindowHasOne) {
    struct Case {
        QSize size;
        QStringList keepClear;
    };
    for (const Case& c : {Case{QSize(1440, 900), {}}, Case{QSize(1000, 700), {view_keys::clientNavTourMobile}}}) {
        SCOPED_TRACE(c.size.width());
        if (app->isVisible()) ASSERT_TRUE(restartToHome(c.size));
        else ASSERT_TRUE(signInClient(c.size));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
        EXPECT_EQ(ViewKeys::isMounted(view_keys::clientNavTourMobile), !c.keepClear.isEmpty());
        InScreenSpotlight* s = spotlight();
        ASSERT_TRUE(s);
        for (int step = 0; step < s->args().totalSteps; ++step) {
            EXPECT_EQ(s->args().keepClearKeys, c.keepClear) << "step " << step;
            if (step + 1 < s->args().totalSteps) {
                s->nextButton()->activate();
                QCoreApplication::processEvents();
            }
        }
        ClientHomeTour::stop();
        ClientHomeTour::reset(prefs());
        DashboardScreen::_resetEntranceForTests();
    }
}

// A wide window made narrow while its tour shows: the card keeps clear of the
// bottom bar that came.
TEST_F(ClientTourTest, AWindowMadeNarrowDuringTheTourKeepsTheCardClearOfTheBottomBar) {
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    ASSERT_TRUE(spotlight()->args().keepClearKeys.isEmpty());
    const QPointer<QWidget> tour = ClientHomeTour::current();
    app->resize(QSize(1000, 700));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return !tour || (ViewKeys::isMounted(view_keys::clientNavTourMobile) && tour->size() == app->size());
    }));
    ASSERT_TRUE(tour) << "the tour stays over the narrowed window";
    EXPECT_EQ(spotlight()->args().keepClearKeys, QStringList{view_keys::clientNavTourMobile});
}

TEST_F(ClientTourTest, NeverDuringTheEntranceUnderAnotherPageOrOutOfView) {
    AppAnim::setEnabled(true);
    ASSERT_TRUE(signInClient());
    testsupport::AnimationTime motion;  // from here the animations move only when the test moves them
    ASSERT_TRUE(driver());
    ASSERT_LT(dashboard()->entranceValue(), 1.0);
    // The entrance runs (held, so no time can end it): the tries fail.
    // It starts from the loop after the first frame with data, which a loaded
    // machine may not have reached yet when the sign-in wait ends.
    QList<QPointer<QVariantAnimation>> entrance;
    const auto pauseRunning = [&] {
        for (QVariantAnimation* a : dashboard()->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
            if (a->state() == QAbstractAnimation::Running) {
                a->pause();
                entrance.append(a);
            }
        return !entrance.isEmpty();
    };
    ASSERT_TRUE(testsupport::waitUntil(pauseRunning));
    tick(2);
    EXPECT_FALSE(ClientHomeTour::current());
    EXPECT_TRUE(driver()->pending());
    const int during = driver()->attempts();
    EXPECT_GE(during, 1);
    for (const QPointer<QVariantAnimation>& a : entrance)
        if (a) a->resume();
    ASSERT_TRUE(motion.advance(DashboardScreen::kEntranceMs));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard()->entranceValue() >= 1.0; }));
    AppAnim::setEnabled(false);
    // Another page above the home.
    DashboardScreen* home = dashboard();
    ClientHomeTourDriver* drv = driver();
    app->router()->push(QStringLiteral("/leaderboard"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(drv);
    tick(3);
    EXPECT_FALSE(ClientHomeTour::current()) << "under the leaderboard";
    EXPECT_TRUE(drv->pending());
    app->router()->pop();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int before = drv->attempts();
    tick();
    ASSERT_TRUE(ClientHomeTour::current()) << "the first try after the page went";
    EXPECT_EQ(drv->attempts(), before + 1);
    EXPECT_EQ(home, dashboard());
}

TEST_F(ClientTourTest, AtMostSixtyTriesThenItWaitsForTheHomeToShowAgain) {
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(driver());
    DashboardScreen* page = dashboard();
    ClientHomeTourDriver* drv = driver();
    // The home out of view (its page hidden) for the whole queue.
    page->hide();
    QCoreApplication::processEvents();
    tick(70);
    EXPECT_FALSE(ClientHomeTour::current());
    EXPECT_EQ(drv->attempts(), ClientHomeTourDriver::kMaxAttempts);
    EXPECT_FALSE(drv->retrying()) << "the queue gave up after 21 s";
    EXPECT_TRUE(drv->pending());
    page->show();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }))
        << "visible again: a new queue";
}

TEST_F(ClientTourTest, WithTheHomeTabSwipedAwayItWaitsUntilTheHomeIsBack) {
    ASSERT_TRUE(signInClient(QSize(1000, 700)));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    spotlight()->skipButton()->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    DashboardScreen* home = dashboard();
    ClientHomeTourDriver* drv = driver();
    // The diet tab in front: the home page is off screen.
    app->router()->go(QStringLiteral("/diet"));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2000));
    session->container().notifier(clientHomeTourRequestProvider).update([](int v) { return v + 1; });
    QCoreApplication::processEvents();
    tick(4);
    EXPECT_FALSE(ClientHomeTour::current()) << "never for a home that is not on screen";
    EXPECT_TRUE(drv->pending());
    EXPECT_GE(drv->attempts(), 3);
    app->router()->go(QStringLiteral("/home"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }))
        << "the home back in front";
    EXPECT_EQ(home, dashboard());
}

TEST_F(ClientTourTest, RivediIlTutorialShowsItAgainAlsoWithoutOnboarding) {
    // A client who never finished onboarding gets no automatic tour.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"name", "Giulia Rossi"}, {"streak", 3}}}}));
    ASSERT_TRUE(signInClient());
    tick(5);
    EXPECT_FALSE(ClientHomeTour::current());
    EXPECT_FALSE(driver()->autoTourLookedAt());
    ClientHomeTour::markSeen(prefs());

    // The settings' row: it closes what is above the home and queues the tour.
    app->router()->push(QStringLiteral("/leaderboard"));
    QCoreApplication::processEvents();
    testsupport::run(requestClientHomeTour(app->router()->currentPage(), session->container()));
    EXPECT_FALSE(prefs().contains(ClientHomeTour::kSeenKey));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    EXPECT_EQ(app->router()->location(), QStringLiteral("/home"));
    spotlight()->skipButton()->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    EXPECT_EQ(prefs().getBool(ClientHomeTour::kSeenKey), true);
}

TEST_F(ClientTourTest, TheHomeGoingAwayRemovesTheTourWithoutMarkingItSeen) {
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    QPointer<QWidget> tour = ClientHomeTour::current();
    // The page is torn down with the program's window.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ClientHomeTour::current());
    EXPECT_FALSE(prefs().contains(ClientHomeTour::kSeenKey));
}

// What a window does while nothing on it moves: where it repaints and which
// of the program's timers wake up under it. One widget may be let through —
// one whose own drawing moves for as long as it is shown: its timers are
// not counted and paints inside its rectangle are not either.
class IdleWatch : public QObject {
public:
    IdleWatch(QWidget* window, core::VirtualClock& clock, QWidget* moving) : m_window(window), m_moving(moving) {
        qApp->installEventFilter(this);
        QObject::connect(&clock, &core::VirtualClock::fired, this, [this](core::ClockTimer* t) {
            // The offline strip asks the connectivity every five seconds, a
            // check of a flag that paints nothing unless it changed: whether
            // it falls in the watched seconds depends on when the window was
            // made, so it is not counted (what it would paint still is).
            if (qobject_cast<OfflineBanner*>(t->parent())) return;
            for (QObject* o = t; o; o = o->parent())
                if (auto* w = qobject_cast<QWidget*>(o); w && m_window->isAncestorOf(w)) {
                    if (w != m_moving) timers << QString::fromLatin1(w->metaObject()->className());
                    return;
                }
        });
    }
    ~IdleWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || (w != m_window && !m_window->isAncestorOf(w))) return false;
        const QRect painted = static_cast<QPaintEvent*>(e)->rect().translated(w->mapTo(m_window, QPoint(0, 0)));
        const QRect allowed = m_moving ? QRect(m_moving->mapTo(m_window, QPoint(0, 0)), m_moving->size()) : QRect();
        if (!allowed.contains(painted))
            paints << QStringLiteral("%1:%2@%3,%4 %5x%6")
                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                          .arg(painted.x())
                          .arg(painted.y())
                          .arg(painted.width())
                          .arg(painted.height());
        return false;
    }
    QStringList paints;
    QStringList timers;

private:
    QWidget* m_window;
    QWidget* m_moving;
};

TEST_F(ClientTourTest, OverAStillPageTheShownTourRepaintsNothingAndWakesNoTimer) {
    AppAnim::setEnabled(true);
    // No photos to rotate: the page has nothing of its own to move.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/physique/photos"), fake::Reply::json(QJsonObject{{"photos", QJsonArray()}}));
    // Wide, the sidebar's AI coach entry sweeps its gradient once as it comes into view.
    const QSize sizes[] = {QSize(1440, 900), QSize(1000, 700)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ASSERT_TRUE(homeWithTourToCome(size, size == sizes[0]));
        ASSERT_TRUE(testsupport::waitUntil([&] { return dashboard()->entranceValue() >= 1.0; }));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }, 50));
        // The fade-in, the scroll to the first target and the frames that follow it end.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return !fading() && !spotlight()->isFollowing();
        }, 16));
        EXPECT_FALSE(dashboard()->ambientRunning()) << "the page under the tour holds its ambient motion";
        // Every answer the page asked for is in (a late one would repaint or
        // arm a timer inside the still window) and the cards' count-ups and
        // fills (real-time animations, some started by those answers) end.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            if (!testsupport::waitUntilQuiet()) return false;
            for (QAbstractAnimation* a : app->findChildren<QAbstractAnimation*>())
                if (a->state() == QAbstractAnimation::Running) return false;
            return true;
        }));
        QCoreApplication::processEvents();

        VeylaSidebarItem* veyla = app->findChild<VeylaSidebarItem*>();
        const bool wide = size.width() >= 1200;
        ASSERT_EQ(veyla && veyla->isVisible(), wide);
        // The coach entry's sweep ran once when it came into view and stands still now.
        if (wide) { ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !veyla->isSweeping(); }, 16)); }
        IdleWatch idle(app.get(), clock, nullptr);
        const double shimmerBefore = wide ? veyla->shimmer() : 0.0;
        for (int i = 0; i < 60; ++i) clock.advance(33);  // two seconds on the program's clock
        QCoreApplication::processEvents();
        EXPECT_TRUE(idle.paints.isEmpty()) << idle.paints.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(idle.timers.isEmpty()) << idle.timers.join(QLatin1Char(' ')).toStdString();
        if (wide) { EXPECT_EQ(veyla->shimmer(), shimmerBefore) << "the coach entry sweeps by itself"; }

        // Something moves: the hole follows it, and the frames stop again after.
        spotlight()->setArgs([&] {
            InScreenSpotlightArgs a = spotlight()->args();
            a.targetKey = view_keys::homeTourWorkout;
            return a;
        }());
        EXPECT_TRUE(spotlight()->isFollowing());
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !spotlight()->isFollowing(); }, 16));
        ASSERT_TRUE(spotlight()->targetRect());
        QWidget* workout = ViewKeys::find(view_keys::homeTourWorkout);
        ASSERT_TRUE(workout);
        EXPECT_EQ(spotlight()->targetRect()->toRect(),
                  QRect(spotlight()->mapFrom(app.get(), workout->mapTo(app.get(), QPoint(0, 0))), workout->size()));
    }
}

// The paints of each widget inside one part of a window while the watch lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* part) : m_part(part) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_part)
            if (auto* w = qobject_cast<QWidget*>(o); w && (w == m_part || m_part->isAncestorOf(w))) {
                ++m_paints[w];
                tallest = std::max(tallest, static_cast<QPaintEvent*>(e)->rect().height());
            }
        return false;
    }
    int tallest = 0;  // the tallest part one paint drew
    // The most paints one widget took.
    int most() const {
        int n = 0;
        for (int v : m_paints) n = std::max(n, v);
        return n;
    }

private:
    QPointer<QWidget> m_part;
    QHash<const QWidget*, int> m_paints;
};

// The window's drawn image at a point, as it would be on screen now.
QColor drawnAt(QWidget* window, QPoint at) {
    QCoreApplication::processEvents();
    auto* image = static_cast<const QImage*>(window->backingStore()->paintDevice());
    return image->pixelColor(at * window->devicePixelRatioF());
}

// The tour fades in over the still page without drawing the page (or
// itself) again on each frame of its fade, and the look of each frame is
// the page under the tour at the fade's opacity; the live window then comes
// back in two halves, a frame apart (no frame draws all of it). The live
// tour has the keyboard all along.
TEST_F(ClientTourTest, TheFadeInDrawsNeitherThePageNorItselfOnEachFrameAndKeepsItsLook) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(activeWithEntranceDone(time));
    // A point of the page far from the card and the holes: the card sits by
    // the streak card, at the top.
    const QPoint spot(app->width() - 40, app->height() - 40);
    const QColor before = drawnAt(app.get(), spot);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }, 50));
    PaintCount pagePaints(dashboard());
    ASSERT_TRUE(time.advance(0));
    InScreenSpotlight* live = spotlight();
    ASSERT_TRUE(live);
    PaintCount tourPaints(ClientHomeTour::current());
    EXPECT_TRUE(fading(/*whole=*/true));
    std::vector<int> shades;
    int fadeFrames = 0, pageDuringFade = 0, tourDuringFade = 0;
    for (int ms = 0; ms + 16 < ClientHomeTour::kFadeInMs; ms += 16) {
        ASSERT_TRUE(time.advance(16));
        const QColor now = drawnAt(app.get(), spot);
        if (!fading(/*whole=*/true)) continue;
        shades.push_back(qGray(now.rgb()));
        ++fadeFrames;
        pageDuringFade = pagePaints.most();
        tourDuringFade = tourPaints.most();
        if (ms == 96) {
            EXPECT_EQ(QApplication::focusWidget(), live->nextButton()) << "the live tour has the keyboard during its fade";
        }
    }
    PaintCount revealPaints(ClientHomeTour::current());
    ASSERT_TRUE(time.advance(40));
    // The live window comes back a quarter a frame.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !fading(); }, InScreenSpotlight::kFrameMs));
    const QColor after = drawnAt(app.get(), spot);
    ASSERT_GE(fadeFrames, 10);
    EXPECT_EQ(pageDuringFade, 0) << "the page under the fading tour is drawn on its frames";
    EXPECT_LE(tourDuringFade, 2) << "the tour is drawn on each frame of its fade";
    // The live tour in the layer's place: the page and the tour drawn again.
    EXPECT_GE(pagePaints.most(), 1);
    EXPECT_GT(tourPaints.most(), tourDuringFade);
    EXPECT_GE(revealPaints.most(), 2) << "the live tour's quarters";
    EXPECT_LE(revealPaints.tallest, app->height() / 4 + 1) << "one frame drew more than a quarter of the window";
    // Each frame darker than the last, from the page to the page under the dimming.
    EXPECT_LT(qGray(after.rgb()), qGray(before.rgb()) - 8) << "the page is dimmed under the tour";
    EXPECT_LT(shades[shades.size() / 2], qGray(before.rgb()));
    EXPECT_GT(shades[shades.size() / 2], qGray(after.rgb()));
    for (size_t i = 1; i < shades.size(); ++i) EXPECT_LE(shades[i], shades[i - 1]) << "frame " << i;
    AppAnim::setEnabled(false);
}

// How many parts of the window's drawn image were copied when the tour was
// shown and when its fade's layer took each of its paints (before its own
// handler ran).
class TourCopies : public QObject {
public:
    TourCopies() { qApp->installEventFilter(this); }
    ~TourCopies() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QStringLiteral("clientHomeTour") && atShow < 0)
            atShow = ui::drawnImageCopies();
        if (e->type() == QEvent::Paint && o->objectName() == QStringLiteral("clientHomeTourFade"))
            atLayerPaints.push_back(ui::drawnImageCopies());
        return false;
    }
    int atShow = -1;
    std::vector<int> atLayerPaints;
};

// The turn that shows the tour copies nothing of the window's drawn image.
// The fade's layer draws nothing on its first frame (the image still shows
// the page there) and copies the page under it in the turn after that frame,
// once; the fade then darkens the page as before. Both widths.
TEST_F(ClientTourTest, TheTurnThatShowsTheTourCopiesNothingItsLayerCopiesThePageAfterItsFirstFrame) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    const QSize sizes[] = {QSize(1440, 900), QSize(1000, 700)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ASSERT_TRUE(homeWithTourToCome(size, size == sizes[0]));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            (void)time.advance(50);
            return dashboard()->entranceValue() >= 1.0;
        }));
        const QPoint spot(app->width() - 40, app->height() - 40);
        const QColor page = drawnAt(app.get(), spot);
        TourCopies copies;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }, 50));
        ASSERT_GE(copies.atShow, 0);
        ASSERT_TRUE(fading(/*whole=*/true));
        // Its first frame, then the turn after it; no clock moves meanwhile.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !copies.atLayerPaints.empty() && ui::drawnImageCopies() > copies.atShow; }));
        EXPECT_EQ(copies.atLayerPaints.front(), copies.atShow) << "the turn that showed the tour copied the window's image";
        EXPECT_EQ(ui::drawnImageCopies(), copies.atShow + 1);
        // The fade runs on that picture: the page darkens a little more each frame.
        int lastShade = qGray(page.rgb());
        for (int ms = 0; ms < 160; ms += 16) {
            ASSERT_TRUE(time.advance(16));
            if (!fading(/*whole=*/true)) break;
            const int shade = qGray(drawnAt(app.get(), spot).rgb());
            EXPECT_LE(shade, lastShade) << "at " << ms << " ms";
            lastShade = shade;
        }
        EXPECT_LT(lastShade, qGray(page.rgb())) << "the fade did not darken the page";
        EXPECT_EQ(ui::drawnImageCopies(), copies.atShow + 1) << "the page copied again during the fade";
        EXPECT_EQ(QApplication::focusWidget(), spotlight()->nextButton()) << "the tour has the keyboard";
    }
    AppAnim::setEnabled(false);
}

// Where the page's widgets were drawn in the window while the watch lives,
// and how often the tour's own widgets were drawn.
class DrawnParts : public QObject {
public:
    DrawnParts(QWidget* page, QWidget* tour) : m_page(page), m_tour(tour) { qApp->installEventFilter(this); }
    ~DrawnParts() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        if (m_tour && (w == m_tour || m_tour->isAncestorOf(w))) ++tourPaints;
        if (m_page && (w == m_page || m_page->isAncestorOf(w))) {
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            page |= QRect(w->mapTo(w->window(), r.topLeft()), r.size());
        }
        return false;
    }
    QRect page;  // the bounds of what was drawn, in the window's coordinates
    int tourPaints = 0;

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_tour;
};

// Where the page's widgets were drawn into a picture of the window without
// the tour (the tour marked hidden meanwhile) in each turn of the loop while
// the watch lives (in the window's coordinates), and how often the tour's
// own widgets were drawn into a picture of it (the tour marked not shown
// meanwhile). What the window draws live (a reply changing the page under the
// tour, before the layer covers it) is not counted.
class DrawnPerTurn : public testsupport::LoopTurns {
public:
    DrawnPerTurn(QWidget* page, QWidget* tour) : m_page(page), m_tour(tour) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !m_tour) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        if ((w == m_tour || m_tour->isAncestorOf(w)) && !m_tour->testAttribute(Qt::WA_WState_Visible)) ++tourPaints;
        if (m_page && (w == m_page || m_page->isAncestorOf(w)) && m_tour->testAttribute(Qt::WA_WState_Hidden)) {
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            page[turn] |= QRect(w->mapTo(w->window(), r.topLeft()), r.size());
        }
        return false;
    }
    std::map<int, QRect> page;  // turn -> the bounds of what was drawn in it
    int tourPaints = 0;

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_tour;
};

// The most rows of the window the page drew in one frame among those the
// tour's fade layer still covered in the frame before, while the layer gives
// up its rows and goes (the page's own repaints of rows already live, such
// as its glow's, do not count).
class RowsComingLivePerFrame : public QObject {
public:
    RowsComingLivePerFrame(QWidget* window, QWidget* page) : m_window(window), m_page(page) {
        m_coveredNow = layerTop();
        qApp->installEventFilter(this);
    }
    ~RowsComingLivePerFrame() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_window && e->type() == QEvent::UpdateRequest) {
            m_most = std::max(m_most, m_frame.height());
            m_frame = QRect();
            m_coveredBefore = m_coveredNow;
            m_coveredNow = layerTop();
        }
        if (e->type() != QEvent::Paint || !m_page || !m_window) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !(w == m_page || m_page->isAncestorOf(w))) return false;
        const QRect r = static_cast<QPaintEvent*>(e)->rect();
        const QRect rows = QRect(w->mapTo(m_window, r.topLeft()), r.size()) &
                           QRect(0, m_coveredBefore, m_window->width(), m_window->height());
        if (!rows.isEmpty()) m_frame |= rows;
        return false;
    }
    int most() const { return std::max(m_most, m_frame.height()); }

private:
    int layerTop() const {
        auto* layer = m_window ? m_window->findChild<QWidget*>(QStringLiteral("clientHomeTourFade")) : nullptr;
        return layer && layer->isVisible() ? layer->y() : (m_window ? m_window->height() : 0);
    }
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_page;
    QRect m_frame;
    int m_most = 0;
    int m_coveredBefore = 0;
    int m_coveredNow = 0;
};

// The tour's close draws the page under it once without the tour, in bands
// of a quarter of the window's height: the top one in the turn of Escape and
// each next one, further down, in a turn of its own (no turn draws more than
// a quarter of the window, none draws a band again), and the fade out draws
// the tour's picture of its fade in: the tour itself is not drawn again. The
// page then comes back live in two halves. Both widths.
TEST_F(ClientTourTest, TheCloseDrawsThePageUnderTheTourAQuarterATurnAndNotTheTourAgain) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    const QSize sizes[] = {QSize(1440, 900), QSize(1000, 700)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // Skipped at the size before: as if never seen.
        if (size != sizes[0]) prefs().setBool(ClientHomeTour::kWelcomeSeenKey, false);
        ASSERT_TRUE(homeWithTourToCome(size, size == sizes[0]));
        ASSERT_TRUE(activeWithEntranceDone(time));
        const QPoint spot(app->width() - 40, app->height() - 40);
        const QColor page = drawnAt(app.get(), spot);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }, 50));
        QPointer<QWidget> tour = ClientHomeTour::current();
        // Faded in, live (the layer gone after its two halves).
        ASSERT_TRUE(testsupport::waitUntil([&] {
            (void)time.advance(16);
            clock.advance(InScreenSpotlight::kFrameMs);
            return !fading() && spotlight() && QApplication::focusWidget() == spotlight()->nextButton();
        }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const QColor dimmed = drawnAt(app.get(), spot);
        ASSERT_LT(qGray(dimmed.rgb()), qGray(page.rgb()));
        const int quarter = app->height() / 4;

        // From the turn of Escape until the fade out's layer is there; no clock moves meanwhile.
        DrawnPerTurn closing(dashboard(), tour);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntil([&] { return fading(/*whole=*/true); })) << "the fade out's layer";
        closing.stop();
        ASSERT_FALSE(closing.page.empty());
        EXPECT_EQ(closing.page.begin()->first, 0) << "the turn of Escape drew nothing of the page";
        QRect whole;
        int lastBottom = -1;
        for (const auto& [turn, drawn] : closing.page) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << ": rows " << drawn.top() << " to " << drawn.bottom());
            EXPECT_LE(drawn.height(), quarter + 1) << "a turn drew more than a quarter of the window";
            EXPECT_GE(drawn.top(), lastBottom) << "a turn drew the page above the band of the turn before again";
            lastBottom = drawn.bottom();
            whole |= drawn;
        }
        EXPECT_GE(closing.page.size(), 4u);
        EXPECT_LE(whole.top(), quarter) << "the page's top was not drawn";
        EXPECT_GE(whole.bottom(), app->height() - quarter) << "the page's bottom was not drawn";
        const int tourInEscapeTurns = closing.tourPaints;
        // The fade out, frame by frame: the page lightens; neither it nor the tour is drawn.
        DrawnParts fadeOut(dashboard(), tour);
        int lastShade = qGray(dimmed.rgb());
        for (int ms = 0; ms < ClientHomeTour::kFadeOutMs - 40; ms += 16) {
            ASSERT_TRUE(time.advance(16));
            if (!fading(/*whole=*/true)) break;
            const int shade = qGray(drawnAt(app.get(), spot).rgb());
            // (The first frame against the live drawing: over a dark part of
            // the page the two blends may round a level apart.)
            EXPECT_GE(shade, lastShade - (ms == 0 ? 1 : 0)) << "at " << ms << " ms";
            lastShade = shade;
        }
        EXPECT_GT(lastShade, qGray(dimmed.rgb())) << "the fade out did not lighten the page";
        EXPECT_TRUE(fadeOut.page.isEmpty()) << "the page was drawn during the fade out";
        EXPECT_EQ(tourInEscapeTurns + fadeOut.tourPaints, 0) << "the tour was drawn again for its fade out: " << tourInEscapeTurns
                                                            << " until its layer was there, " << fadeOut.tourPaints << " in the fade";
        // Gone once its fade out has run on the program's clock (moved a
        // millisecond at a time: the quarters' frame is not passed meanwhile);
        // the page live again a quarter a frame: the top one drawn before the
        // clock moves on, the others as the layer gives up its rows and goes.
        PaintCount comeBack(dashboard());
        RowsComingLivePerFrame comingLive(app.get(), dashboard());
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }, 1));
        ASSERT_TRUE(testsupport::waitUntil([&] { return comeBack.most() >= 1; })) << "the top quarter drawn live";
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !fading(); }, InScreenSpotlight::kFrameMs));
        ASSERT_TRUE(time.advance(16));
        // (The page's glow may move a little once the tour has gone.)
        EXPECT_NEAR(qGray(drawnAt(app.get(), spot).rgb()), qGray(page.rgb()), 4) << "the page as it was before the tour";
        EXPECT_GE(comeBack.most(), 1);
        EXPECT_GT(comingLive.most(), 0);
        EXPECT_LE(comingLive.most(), quarter + 1) << "one frame drew more than a quarter of the page live again";
        EXPECT_TRUE(prefs().getBool(ClientHomeTour::kSeenKey));
    }
    AppAnim::setEnabled(false);
}

// Escape while the tour still fades in: the fade out starts from the shade
// the fade in had reached and lightens frame by frame back to the page, on
// the picture the fade in took: neither the page nor the tour is drawn again
// (a picture of the window then would hold the fade's own layer, the tour
// dimming the page twice).
TEST_F(ClientTourTest, AnEscapeDuringTheFadeInFadesOutFromWhereItWasWithoutDrawingAgain) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    ASSERT_TRUE(signInClient());
    ASSERT_TRUE(activeWithEntranceDone(time));
    const QPoint spot(app->width() - 40, app->height() - 40);
    const QColor page = drawnAt(app.get(), spot);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }, 50));
    QPointer<QWidget> tour = ClientHomeTour::current();
    ASSERT_TRUE(time.advance(0));
    // A third of the way in.
    for (int ms = 0; ms < ClientHomeTour::kFadeInMs / 3; ms += 16) ASSERT_TRUE(time.advance(16));
    ASSERT_TRUE(fading(/*whole=*/true));
    const int reached = qGray(drawnAt(app.get(), spot).rgb());
    ASSERT_LT(reached, qGray(page.rgb())) << "the fade in has not begun";
    ASSERT_TRUE(spotlight() && QApplication::focusWidget() == spotlight()->nextButton());

    DrawnParts going(dashboard(), tour);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fading(/*whole=*/true); }));
    int lastShade = reached;
    int frames = 0;
    for (int ms = 0; ms < ClientHomeTour::kFadeOutMs - 40; ms += 16) {
        ASSERT_TRUE(time.advance(16));
        if (!fading(/*whole=*/true)) break;
        const int shade = qGray(drawnAt(app.get(), spot).rgb());
        EXPECT_GE(shade, lastShade) << "at " << ms << " ms: darker than the frame before";
        lastShade = shade;
        ++frames;
    }
    EXPECT_GE(frames, 3);
    EXPECT_GT(lastShade, reached) << "the fade out did not lighten the page";
    EXPECT_TRUE(going.page.isEmpty()) << "the page was drawn again for the fade out";
    EXPECT_EQ(going.tourPaints, 0) << "the tour was drawn again for its fade out";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }, 1));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !fading(); }, InScreenSpotlight::kFrameMs));
    ASSERT_TRUE(time.advance(16));
    // (The page's glow may move a little once the tour has gone.)
    EXPECT_NEAR(qGray(drawnAt(app.get(), spot).rgb()), qGray(page.rgb()), 4) << "the page as it was before the tour";
    EXPECT_TRUE(prefs().getBool(ClientHomeTour::kSeenKey));
    AppAnim::setEnabled(false);
}

// From the keyboard: the tour has the focus once it shows (its card's
// buttons, Tab staying among them, never the page below), and Escape skips it
// as "Salta" does; the focus then goes to the page.
TEST_F(ClientTourTest, TheTourHasTheKeyboardAndEscapeSkipsIt) {
    ASSERT_TRUE(signInClient());
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    QWidget* tour = ClientHomeTour::current();
    ASSERT_TRUE(testsupport::waitUntil([&] { return tour->isAncestorOf(QApplication::focusWidget()); }))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // On the step's primary button, "Avanti"; Return on it shows the next
    // step with the focus still there.
    InScreenSpotlight* card = tour->findChild<InScreenSpotlight*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(QApplication::focusWidget(), card->nextButton())
        << "the focus is on " << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return card->args().stepIndex == 1; }));
    EXPECT_EQ(QApplication::focusWidget(), card->nextButton());
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(tour->isAncestorOf(QApplication::focusWidget())) << "Tab " << i + 1 << " left the tour";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    EXPECT_EQ(prefs().getBool(ClientHomeTour::kSeenKey), true) << "skipped, as Salta does";
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now) << "the focus went nowhere";
    EXPECT_TRUE(now->isVisible());
    EXPECT_TRUE(app->isAncestorOf(now));
}

}  // namespace

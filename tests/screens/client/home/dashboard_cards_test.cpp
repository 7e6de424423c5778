// The dashboard's cards with the fake backend: the next scheduled workout
// of a split, the state of the workout card, the demo client's workout card
// starting today's workout in the player, the rest day with the next
// workout, and the streak card's goals and week.

#include "screens/client/home/dashboard_cards.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "gym_app.h"
#include "screens/client/home/dashboard_screen.h"
#include "screens/client/workout/workout_view.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "support/session_harness.h"
#include "widgets/gym/coop_invite_sheet.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/home/home_workout_card.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/home/home_streak_card.h"
#include "widgets/home_text.h"
#include "widgets/home/home_trainer_cards.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/home/start_here_card.h"
#include "core/prefs.h"
#include "providers/session_providers.h"
#include <QRegularExpression>
#include "providers/client_data_providers.h"
#include <QLabel>

#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QTest>

namespace {

// Anything that does not parse, or whose top level is not an object, comes out as an empty object.
// A typo in a literal below therefore shows up as a failed expectation, not as a parse error.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// A fragment without outer braces, to be spliced into a bundle. The entry with an empty title and
// the bare number 5 are there on purpose: the search has to step over both without failing.
const char* kWorkouts = R"("workouts": [{"id": "a", "title": "A"}, {"id": "b", "title": "B"}, {"id": "c", "title": "C"},
                                        {"id": "e", "title": ""}, 5])";

// Returns "-" when nothing is found, so one table of strings can cover hits and misses alike. The
// two-argument arg() replaces both markers in a single pass, so text inside the splits is not
// taken for a marker.
QString nextTitle(const QString& splits, int weekday) {
    const QJsonObject bundle = obj(QStringLiteral("{%1, \"splits\": %2}").arg(QString::fromLatin1(kWorkouts), splits).toUtf8().constData());
    const auto next = findNextScheduledWorkout(bundle, weekday);
    return next ? next->value("title").toString() : QStringLiteral("-");
}

// The scan starts on the day after the weekday and comes round to the weekday itself last. With a
// seven-day schedule keyed from "0" and weekday 3 it visits indexes 3, 4, 5, 6, 0, 1, 2, which is
// why Monday's "A" is found before Wednesday's "C". A "days" list wraps at its own length instead:
// with three entries weekday 3 starts at 3 % 3 = 0, and weekday 1 starts at index 1, skips the
// null there and ends on "C".
TEST(NextScheduledWorkout, TheSearchAcrossSchedulesDaysAndWeekdays) {
    struct Case {
        const char* splits;
        int weekday;  // Monday 1 … Sunday 7
        // The expected title, or "-" when no workout may be found.
        const char* next;
    } cases[] = {
        // Keyed "0"–"6": "0" is Monday; from Monday the scan starts with Tuesday ("1").
        {R"([{"is_active": true, "schedule": {"0": "a", "1": "b", "2": "c"}}])", 1, "B"},
        {R"([{"is_active": true, "schedule": {"0": "a", "1": "b", "2": "c"}}])", 3, "A"},  // Thu…Sun empty, then Monday
        // Keyed "1"–"7": "1" is Monday.
        {R"([{"schedule": {"1": "a", "2": "b", "7": "c"}}])", 1, "B"},
        {R"([{"schedule": {"1": "a", "2": "b", "7": "c"}}])", 6, "C"},
        {R"([{"schedule": {"1": "a", "7": "c"}}])", 7, "A"},
        // Only "2" and "3": keyed from "0" (Wednesday and Thursday).
        {R"([{"schedule": {"2": "a", "3": "b"}}])", 1, "A"},
        {R"([{"schedule": {"2": "a", "3": "b"}}])", 3, "B"},
        // Map values, unknown ids and empty titles are passed over.
        {R"([{"schedule": {"0": {"workout_id": "zz"}, "1": {"workout_id": "e"}, "2": {"workout_id": "c"}}}])", 7, "C"},
        // Today's own workout only when the rest of the week has none (k = 6).
        {R"([{"schedule": {"0": "a"}}])", 1, "A"},
        // A "days" list wins over the schedule; three days from Wednesday visit 0, 1, 2, 0 …
        {R"([{"days": [{"workout_id": "a"}, {"workout_id": null}, {"workout_id": "c"}], "schedule": {"0": "b"}}])", 3, "A"},
        {R"([{"days": [{"workout_id": "a"}, {"workout_id": null}, {"workout_id": "c"}]}])", 1, "C"},
        // The active split wins; neither active: the first.
        {R"([{"schedule": {"1": "a"}}, {"is_active": true, "schedule": {"1": "b"}}])", 1, "B"},
        {R"([{"is_active": false, "schedule": {"0": "c"}}, {"schedule": {"0": "b"}}])", 1, "C"},
        // Nothing to find.
        {R"([{"schedule": {}}])", 1, "-"},
        {R"([{"days": [], "schedule": {"0": "rest"}}])", 1, "-"},
        {R"([])", 1, "-"},
        {R"([7, "x"])", 1, "-"},
    };
    for (const Case& c : cases) {
        // The rows share one expectation, so the trace is what tells which split and weekday
        // failed.
        SCOPED_TRACE(std::string(c.splits) + " on weekday " + std::to_string(c.weekday));
        EXPECT_EQ(nextTitle(QString::fromLatin1(c.splits), c.weekday), QString::fromLatin1(c.next));
    }
    // Called directly because nextTitle puts both lists into every bundle, and these two cases
    // need one key to be missing altogether.
    EXPECT_FALSE(findNextScheduledWorkout(obj(R"({"splits": [{"schedule": {"0": "a"}}]})"), 1)) << "no workouts";
    EXPECT_FALSE(findNextScheduledWorkout(obj(R"({"workouts": [{"id": "a", "title": "A"}]})"), 1)) << "no splits";
}

// The cases fix an order of precedence. A workout for today decides first, even with a next
// workout and a trainer present, and its completed flag, read as false when missing, splits done
// from today. Without one, a next workout gives rest, then a trainer gives waitingTrainer, and
// with none of these the state is noPlan.
TEST(NextScheduledWorkout, TheCardStateFromTodayTheNextWorkoutAndTheTrainer) {
    // The profile is built from backend JSON and not field by field, so the cases also depend on
    // fromJson reading these keys.
    const auto profile = [](const char* json) { return ClientProfile::fromJson(obj(json)); };
    const QJsonObject next = obj(R"({"id": "a", "title": "A"})");
    struct Case {
        const char* bundle;
        // Whether a next workout is handed over. It is independent of the bundle here, as
        // homeWorkoutStateFor takes it as a separate argument.
        bool next;
        HomeWorkoutState state;
    } cases[] = {
        {R"({"todays_workout": {"title": "X", "completed": true}})", false, HomeWorkoutState::done},
        {R"({"todays_workout": {"title": "X", "completed": false}, "trainer": {"id": "t"}})", true, HomeWorkoutState::today},
        {R"({"todays_workout": {"title": "X"}})", false, HomeWorkoutState::today},
        {R"({"trainer": {"id": "t"}})", true, HomeWorkoutState::rest},
        {R"({})", false, HomeWorkoutState::noPlan},
        {R"({"trainer": {"id": "t", "name": "Marco"}})", false, HomeWorkoutState::waitingTrainer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        EXPECT_EQ(homeWorkoutStateFor(profile(c.bundle), c.next ? std::optional(next) : std::nullopt), c.state);
    }
}

// A goal that has been reached gives way to the next one at once: 7 days aim at 14, 365 at 400,
// 400 at 500 and 1000 at 1100. The message depends on how near the goal is: 5 of 7 (about 0.71)
// still warns against skipping days, while 400 of 500 (0.8) already says the goal is close.
TEST(StreakCard, GoalsProgressMessagesAndTheWeek) {
    struct Goal {
        qint64 streak, goal;
        // Streak divided by goal, counted from zero and not from the previous goal, so 7 days
        // towards 14 is 0.5 and not an empty bar.
        double progress;
        QString message;
    } goals[] = {
        {0, 7, 0, "Completa un allenamento per iniziare la serie"},
        {5, 7, 5 / 7.0, "5 di 7 giorni — non saltare più di 3 giorni!"},
        {6, 7, 6 / 7.0, "6 di 7 giorni — ci sei quasi!"},
        {7, 14, 0.5, "7 di 14 giorni — non saltare più di 3 giorni!"},
        {364, 365, 364 / 365.0, "364 di 365 giorni — ci sei quasi!"},
        {365, 400, 365 / 400.0, "365 di 400 giorni — ci sei quasi!"},
        {400, 500, 0.8, "400 di 500 giorni — ci sei quasi!"},
        {1000, 1100, 1000 / 1100.0, "1000 di 1100 giorni — ci sei quasi!"},
    };
    for (const Goal& g : goals) {
        SCOPED_TRACE(g.streak);
        EXPECT_EQ(streak_card::goalDays(g.streak), g.goal);
        // The fractions such as 5 / 7 have no exact double, hence the tolerance.
        EXPECT_NEAR(streak_card::progress(g.streak), g.progress, 1e-9);
        EXPECT_EQ(streak_card::message(g.streak), g.message);
    }

    // A Wednesday: Monday done, Tuesday missed, Wednesday half done, Friday's workout makes no difference.
    const QDate wednesday(2026, 12, 16);
    // The expected states below hold only if this date is a Wednesday, so a wrong date stops the
    // test here.
    ASSERT_EQ(wednesday.dayOfWeek(), 3);
    // Sets just the three fields these checks vary; the others keep their defaults.
    const auto event = [](const char* date, const char* type, bool completed) {
        CalendarEvent e;
        e.date = QString::fromLatin1(date);
        e.type = QString::fromLatin1(type);
        e.completed = completed;
        return e;
    };
    using S = streak_card::DayState;
    // The list mixes what the week has to tell apart: a completed and an open workout on the same
    // day, a workout later in the week, an event of another type and a date string that carries a
    // time.
    const QList<CalendarEvent> events{event("2026-12-14", "workout", true),  event("2026-12-15", "workout", false),
                                      event("2026-12-16", "workout", true),  event("2026-12-16", "workout", false),
                                      event("2026-12-18", "workout", false), event("2026-12-13", "appointment", false),
                                      event("2026-12-12T09:00", "workout", true)};
    // The day is passed in, so the week does not depend on when the test runs.
    StreakGemsCard card(5, events, wednesday);
    // The list runs from Monday the 14th to Sunday the 20th. Wednesday has one completed and one
    // open workout and counts as pending, so a single completed workout is not enough to make a
    // day done. Tuesday's open workout is missed because its day is over.
    EXPECT_EQ(card.week(), (QList<S>{S::done, S::missed, S::todayPending, S::future, S::future, S::future, S::future}));
    // Asked of dayState directly, because the 13th is the Sunday before and lies outside the
    // card's week.
    EXPECT_EQ(streak_card::dayState(events, QDate(2026, 12, 13), wednesday), S::rest) << "an appointment is no workout";
    EXPECT_EQ(streak_card::dayState(events, QDate(2026, 12, 12), wednesday), S::rest) << "a date with a time does not match";
    StreakGemsCard quiet(0, {event("2026-12-14", "workout", true)}, wednesday);
    // Index 2 is Wednesday, as the list starts with Monday at 0.
    EXPECT_EQ(quiet.week().at(2), S::rest) << "no workout today: a rest pill marked as today";
    // A streak of 0 already has the first goal, 7 days.
    EXPECT_EQ(quiet.findChild<HomeText*>("homeStreakGoal")->text(), "7 giorni");
}

// Runs the whole app on the session's provider container, so a test can use the dashboard and then
// check the router or a provider behind it. The app belongs to the fixture and lasts until
// TearDown unless a test drops it earlier.
class DashboardCardsTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The entrance state is static and would carry over from the previous test in the same
        // process.
        DashboardScreen::_resetEntranceForTests();
    }
    void TearDown() override {
        // The app has to go before the base tears down the session whose container it was built
        // on. Left to the fixture's destructor, it would be destroyed only after TearDown.
        app.reset();
        SessionTest::TearDown();
    }
    // Brings the app to the dashboard with its workout card in the given state. It returns a
    // value, so it cannot use ASSERT: a wait that times out records a failure and the function
    // still returns, possibly with null. Callers therefore assert the page before using it.
    // Replies scripted for the first load must be in place before the call.
    DashboardScreen* openHome(HomeWorkoutState state, QSize size = QSize(1440, 900)) {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        // A test that has signed in before keeps its session.
        if (session->state().status != AuthStatus::authenticated) { EXPECT_TRUE(session->signIn(QStringLiteral("demo.client"))); }
        // The router is tested for null on each pass, as the wait may begin before there is one.
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == "/home"; }));
        DashboardScreen* page = nullptr;
        // The page is looked up again on each pass, so the pointer returned comes from the last
        // look and not from a page replaced while loading.
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            page = app->findChild<DashboardScreen*>();
            // Every card on the page (those under the top come a turn or two later).
            return page && page->shownState() == "data" && page->pendingSlots() == 0 && page->findChild<HomeWorkoutCard*>() &&
                   page->findChild<HomeWorkoutCard*>()->state() == state;
        }));
        return page;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(DashboardCardsTest, TheDemoClientStartsTodaysWorkoutInThePlayerFromTheCard) {
    DashboardScreen* page = openHome(HomeWorkoutState::today);
    ASSERT_TRUE(page);
    auto* card = page->findChild<HomeWorkoutCard*>();
    ASSERT_EQ(card->state(), HomeWorkoutState::today);
    EXPECT_EQ(card->findChild<HomeText*>("homeWorkoutTitle")->text(), "Spinta - Petto e spalle");
    // The backend's level key reads in Italian.
    ASSERT_TRUE(card->findChild<HomeText*>("homeWorkoutMeta"));
    EXPECT_EQ(card->findChild<HomeText*>("homeWorkoutMeta")->text(), QString::fromUtf8("60 min  ·  Intermedio"));
    ASSERT_TRUE(card->findChild<QWidget*>("homeTourWorkout")) << "the tour's anchor on the action row";
    EXPECT_TRUE(card->findChild<HomeTappable*>("homeWorkoutCoop"));
    EXPECT_TRUE(card->findChild<QWidget*>("homeWorkoutMenu"));
    EXPECT_FALSE(card->findChildren<HomeTappable*>("homeStripTile").isEmpty()) << "today's tiles open the exercise";

    // The primary button does not start the player itself: a second button, homeStartGo, has to be
    // pressed first.
    card->findChild<HomeTappable*>("homeWorkoutPrimary")->activate();
    AppActionButton* go = nullptr;
    // Searched from the app and not from the page, so it does not matter where in the widget tree
    // the button is put.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (go = app->findChild<AppActionButton*>("homeStartGo")) != nullptr; }));
    go->activate();
    WorkoutView* player = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The existence of a WorkoutView is not enough, since one may be in the tree without being
        // on screen; only a visible one counts as opened.
        for (WorkoutView* v : app->findChildren<WorkoutView*>())
            if (v->isVisible()) player = v;
        return player != nullptr;
    }));
    // No query here: a workout started alone has the bare path, while the paired one in the next
    // test carries the partner in it.
    EXPECT_EQ(app->router()->location(), "/workouts");
}

// Two sessions share one backend and one clock, so the invitation and its acceptance travel
// between them through the fake server. The client's side is driven through the widgets, the
// trainer's side only through his socket.
TEST_F(DashboardCardsTest, CoopInvitesAFriendWhoAcceptsInAProgramOfHisOwnAndThePairedWorkoutOpens) {
    DashboardScreen* page = openHome(HomeWorkoutState::today);
    ASSERT_TRUE(page);
    std::shared_ptr<WebSocketService> myWs = session->container().read(websocketServiceProvider);
    // The trainer, a friend of hers, signed in on his own computer.
    testsupport::SessionHarness trainer(backend, &clock);
    trainer.settled();
    ASSERT_TRUE(trainer.signIn(QStringLiteral("demo.trainer")));
    std::shared_ptr<WebSocketService> hisWs = trainer.container().read(websocketServiceProvider);
    // Both sockets must be open before the invitation goes out, or the trainer's side could not
    // receive and answer it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return myWs->isOpen() && hisWs->isOpen(); }));
    // Plays the trainer: every invitation is accepted at once by sending back the id of its
    // sender. The app is the context object, so the connection ends when the app is destroyed.
    QObject::connect(hisWs.get(), &WebSocketService::coopInvites, app.get(), [hisWs](const QJsonObject& invite) {
        hisWs->sendCoopAccept(invite.value(QLatin1String("from_id")).toString());
    });

    page->findChild<HomeWorkoutCard*>()->findChild<HomeTappable*>("homeWorkoutCoop")->activate();
    CoopModalContent* sheet = nullptr;
    // The sheet exists before its friends do, so the rows are looked for only once it has stopped
    // loading.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        sheet = app->findChild<CoopModalContent*>();
        return sheet && !sheet->isLoading();
    }));
    const QString trainerId = trainer.container().read(currentUserProvider)->id;
    KitPressable* invite = nullptr;
    // The rows share one object name; the friendId property picks out the trainer's. If he is not
    // in the list, invite stays null and the assertion below stops the test.
    for (QWidget* card : sheet->findChildren<QWidget*>("coopFriend"))
        if (card->property("friendId").toString() == trainerId) invite = card->findChild<KitPressable*>("coopInvite");
    ASSERT_TRUE(invite);
    invite->activate();
    // The question mark matters: it tells the paired workout from a plain visit to /workouts.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location().startsWith("/workouts?"); }));
    // The space in the name has to arrive encoded as %20.
    EXPECT_EQ(app->router()->location(), "/workouts?partner_id=" + trainerId + "&partner_name=Marco%20Bianchi");
    const CoopState coop = session->container().read(coopProvider);
    EXPECT_EQ(coop.status, CoopStatus::active);
    EXPECT_EQ(coop.partnerId, std::optional<QString>(trainerId));
    EXPECT_EQ(coop.partnerName, std::optional<QString>("Marco Bianchi"));
    // findChild also returns hidden widgets, so this waits until the sheet is really deleted.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !app->findChild<CoopModalContent*>(); })) << "the sheet closed";
    hisWs.reset();
    trainer.stop();
}

TEST_F(DashboardCardsTest, ARestDayShowsTheNextWorkoutOfTheSplit) {
    // The bundle has a trainer but no workout for today. The rest state, and not waitingTrainer,
    // then shows that a next workout was found, and it must come from other data than this reply.
    backend.script("GET", "/api/client/data",
                   fake::Reply::json(obj(R"({"profile": {"streak": 3}, "trainer": {"id": "t-1", "name": "Marco Bianchi"},
                                             "calendar": {"events": []}})")));
    DashboardScreen* page = openHome(HomeWorkoutState::rest, QSize(1000, 700));
    ASSERT_TRUE(page);
    auto* card = page->findChild<HomeWorkoutCard*>();
    ASSERT_EQ(card->state(), HomeWorkoutState::rest);
    // The demo split trains Monday, Wednesday and Friday (push, pull, legs).
    static const char* byWeekday[] = {"", "Tirata - Dorso e bicipiti", "Tirata - Dorso e bicipiti", "Gambe complete",
                                      "Gambe complete", "Spinta - Petto e spalle", "Spinta - Petto e spalle",
                                      "Spinta - Petto e spalle"};
    // dayOfWeek() runs from 1 to 7, so entry 0 is only a filler. The table gives the next training
    // day and not the current one: on a Wednesday entry 3 is Friday's legs, and on a Friday entry
    // 5 goes round to Monday's push.
    EXPECT_EQ(card->findChild<HomeText*>("homeWorkoutNextTitle")->text(),
              QString::fromUtf8(byWeekday[core::currentDate().dayOfWeek()]));
    EXPECT_FALSE(card->findChild<HomeTappable*>("homeWorkoutCoop")) << "no co-op without today's workout";
    EXPECT_TRUE(card->findChild<QWidget*>("homeWorkoutMenu"));
}

}  // namespace

namespace {

// At each width every card of the demo client shows its own view (no stand-in
// skeleton). Pictures of the page: scripts/screenshot-dashboard.
TEST_F(DashboardCardsTest, EveryCardOfTheDemoClientHasItsViewAtEachWidth) {
    // Each pass builds a fresh page without the app around it, so the layout starts at that width
    // and is not the result of a resize.
    for (const int width : {860, 1200, 1700}) {
        SCOPED_TRACE(width);
        DashboardScreen page(session->container());
        page.resize(width, 900);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, testsupport::kWaitMs));
        // The session outlives the page, so only the first width has to sign in.
        if (session->state().status != AuthStatus::authenticated) { ASSERT_TRUE(session->signIn(QStringLiteral("demo.client"))); }
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            auto* card = page.findChild<HomeWorkoutCard*>();
            return page.shownState() == "data" && card && card->state() == HomeWorkoutState::today;
        }));
        // Images and late providers.
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return page.findChild<StreakGemsCard*>() && !page.findChild<QWidget*>("homeCardCaption");
        }));
        EXPECT_TRUE(page.findChild<StreakGemsCard*>());
        EXPECT_FALSE(page.findChild<QWidget*>("homeCardCaption")) << "a stand-in is still on the page";
    }
}

}  // namespace

namespace {

// The first half uses the page inside the app, the second a banner of its own on the same
// container, where the list of invitations is changed step by step. The order matters: the page is
// checked with the demo data before the handler takes over the invitations.
TEST_F(DashboardCardsTest, TheTrainerCardsButtonsAndTheGymInvitationsBanner) {
    DashboardScreen* page = openHome(HomeWorkoutState::today);
    ASSERT_TRUE(page);
    // The demo client has a trainer and one invitation from another gym.
    auto* trainer = page->findChild<HomeTrainerCard*>();
    ASSERT_TRUE(trainer);
    EXPECT_EQ(trainer->findChild<QLabel*>("homeTrainerName")->text(), "Marco Bianchi");
    IncomingGymInvitesBanner* banner = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        banner = page->findChild<IncomingGymInvitesBanner*>();
        // The banner can be there before its list has arrived, so the row count is part of the
        // wait.
        return banner && banner->rows() == 1;
    }));
    EXPECT_EQ(banner->findChild<QLabel*>("homeGymInviteTitle")->text(), "Invito da Officina Fitness Navigli");
    EXPECT_TRUE(banner->isVisible());

    // A tap on the invitation opens its dialog; its close control leaves it answered by nobody.
    banner->findChild<KitPressable*>("homeGymInvite")->activate();
    GymInviteSheet* invitation = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The dialog is looked for from the window, since it need not be a child of the page.
        invitation = page->window()->findChild<GymInviteSheet*>();
        return invitation && !invitation->isLoading();
    }));
    // Without a record the id reads as an empty string and the comparison fails, where reading the
    // empty optional directly would be undefined.
    EXPECT_EQ(invitation->record().value_or(QJsonObject()).value("id").toString(), "gi-31");
    invitation->close();
    // The dialog must be gone before the trainer card is tapped. The invitation pointer is not
    // used after this.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->window()->findChild<GymInviteSheet*>(); }));

    // The chat button opens the inbox, not the trainer's profile (the page may have rebuilt meanwhile).
    trainer = page->findChild<HomeTrainerCard*>();
    const QString before = app->router()->location();
    trainer->findChild<KitPressable*>("homeTrainerChat")->activate();
    QCoreApplication::processEvents();
    // Comparing with the location taken just before the tap shows that the chat button does not
    // also set off the card around it, whose own tap goes to /community.
    EXPECT_EQ(app->router()->location(), before);
    trainer->findChild<Pressable*>("homeTrainerCard")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->router()->location() == "/community"; }))
        << "a tap on the card opens the trainer's profile in the community";

    // Invitations that go away take their rows and the banner with them.
    IncomingGymInvitesBanner alone(session->container(), {});
    // Every fetch of the list gets the answer of the moment (another part of
    // the page may fetch it too, so a one-shot reply could go to that one).
    auto invitesReply = std::make_shared<std::optional<fake::Reply>>();
    // An alias for the value the handler reads. The handler holds the shared pointer itself, so it
    // stays valid even if the backend calls it after this test's locals are gone.
    std::optional<fake::Reply>& invites = *invitesReply;
    // Answers only the GET of the invitations and returns nullopt for other requests.
    backend.setHandler([invitesReply](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == "GET" && r.path == "/api/client/gym-invites") return *invitesReply;
        return std::nullopt;
    });
    // None of these gaps may cost a row: the first id is a number, the second entry has no gym and
    // the third no id. The missing gym name is replaced by "Una palestra".
    invites = fake::Reply::json(obj(R"({"invites": [{"id": 1, "gym": {"name": "A"}}, {"id": "2"}, {"gym": {"name": "C"}}]})"));
    // The reply is always changed before the provider is invalidated, because the handler reads it
    // when the request comes in; the other way round the old answer could be fetched again.
    session->container().invalidate(incomingGymInvitesProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return alone.rows() == 3; }));
    QStringList titles;
    for (auto* l : alone.findChildren<QLabel*>("homeGymInviteTitle")) titles << l->text();
    EXPECT_EQ(titles, (QStringList{"Invito da A", "Invito da Una palestra", "Invito da C"}));
    invites = fake::Reply::json(obj(R"({"invites": []})"));
    session->container().invalidate(incomingGymInvitesProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return alone.rows() == 0; }));
    EXPECT_TRUE(alone.isHidden());
    invites = fake::Reply::detail(500, "down");
    session->container().invalidate(incomingGymInvitesProvider);
    // The banner is already empty from the step before, so there is no change to wait for. Time is
    // run on for a fixed stretch instead, to give the failed fetch a chance to show up.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2000));
    EXPECT_EQ(alone.rows(), 0) << "a failed fetch shows no banner";
}

}  // namespace

namespace {

// A new client: nothing logged, no workouts, no trainer and no gym.
class NewClientDashboardTest : public DashboardCardsTest {
protected:
    // The replies are set after the base SetUp and before any test opens the page, so the first
    // load already sees the empty client.
    void SetUp() override {
        DashboardCardsTest::SetUp();
        answer();
    }
    // What the backend answers from now on (the client's bundle and the three sources of the steps).
    void answer(const char* bundle = R"({"profile": {"streak": 0}, "calendar": {"events": []}})",
                const char* weights = R"({"data": [], "weight_goal": 60})", const char* photos = R"({"photos": []})",
                const char* workouts = R"({"workouts": [], "splits": []})") {
        // Old scripts are dropped first, so the new replies take their place. Each call sets all
        // four endpoints: an argument left out goes back to the empty client's default and does
        // not keep what an earlier call gave. Nothing is fetched by this; a test has to invalidate
        // the provider concerned.
        backend.clearScripts();
        backend.script("GET", "/api/client/data", fake::Reply::json(obj(bundle)));
        backend.script("GET", "/api/client/weight-history", fake::Reply::json(obj(weights)));
        backend.script("GET", "/api/physique/photos", fake::Reply::json(obj(photos)));
        backend.script("GET", "/api/client/workouts", fake::Reply::json(obj(workouts)));
    }
    // Null when the page shows no checklist. The tests use this both to find the card and to see
    // that it has gone, and look it up again after a rebuild since the old pointer may be stale.
    StartHereCard* checklist(DashboardScreen* page) { return page->findChild<StartHereCard*>(); }
    // What the card shows: a body it has just replaced waits hidden for its
    // deferred deletion and is not looked at.
    QStringList doneSteps(StartHereCard* card) {
        // The ids come in the order of the two searches and not in the order on screen, so
        // comparing a whole list is simple only while one step is done.
        QStringList out;
        for (auto* row : card->findChildren<QWidget*>("homeStartHereStep"))
            if (row->isVisibleTo(card) && row->property("stepDone").toBool()) out << row->property("stepId").toString();
        // Some rows carry a homeTour name in place of the common one and would be missed by the
        // first search. A match that is no step has no stepDone property, which reads as false and
        // leaves it out.
        for (auto* row : card->findChildren<QWidget*>(QRegularExpression("^homeTour")))
            if (row->isVisibleTo(card) && row->property("stepDone").toBool()) out << row->property("stepId").toString();
        return out;
    }
    // An empty string means that no line is visible yet, which the first wait of the checklist
    // test relies on.
    QString shownLine(StartHereCard* card) {
        for (auto* line : card->findChildren<HomeText*>("homeStartHereLine"))
            if (line->isVisibleTo(card)) return line->text();
        return {};
    }
};

// Follows the card from no step done to one, then hides it and opens a second page on the same
// container to see that the choice holds.
TEST_F(NewClientDashboardTest, TheChecklistTicksItsStepsAndHidesForGood) {
    DashboardScreen* page = openHome(HomeWorkoutState::noPlan, QSize(800, 900));
    ASSERT_TRUE(page);
    StartHereCard* card = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        card = checklist(page);
        return card && !shownLine(card).isEmpty();
    }));
    EXPECT_EQ(shownLine(card), "Quattro passi per partire col piede giusto.");
    EXPECT_FALSE(page->findChild<PhotoMealsGrid*>()) << "a narrow page with the checklist open leaves the tiles out";
    // Without the tiles the tour points at the checklist's weight and photo rows.
    EXPECT_TRUE(card->findChild<QWidget*>("homeTourMetrics"));
    EXPECT_TRUE(card->findChild<QWidget*>("homeTourPhoto"));
    EXPECT_FALSE(page->findChild<HomeWorkoutCard*>()->findChild<QWidget*>("homeWorkoutMenu")) << "no menu in noPlan";

    // A weight arrives: its step ticks off on the next rebuild.
    answer(R"({"profile": {"streak": 0}, "calendar": {"events": []}})",
           R"({"data": [{"date": "2026-12-01", "weight": 70.5}], "weight_goal": 60})");
    // Only the weights are fetched again; the other sources keep what they had, so exactly one
    // step can change.
    session->container().invalidate(weightHistoryProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        card = checklist(page);
        // The list must be exactly this one step, so a step ticked by mistake would keep the wait
        // from ending.
        return card && doneSteps(card) == QStringList{"weight"};
    }));
    // Four steps less the one just done.
    EXPECT_EQ(shownLine(card), "Mancano 3 passi.");

    // Hidden: gone at once and for good (the flag is stored).
    card->findChild<KitPressable*>("homeStartHereHide")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return checklist(page) == nullptr; }));
    auto prefs = session->container().read(prefsProvider);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->getBool(DashboardScreen::kStartHereHiddenKey), std::optional<bool>(true));
    // Destroys the first page along with the card and page pointers above, so what the second page
    // knows can come only from the container. TearDown's own reset then has nothing left to do.
    app.reset();
    DashboardScreen::_resetEntranceForTests();
    DashboardScreen again(session->container());
    again.resize(800, 900);
    again.show();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return again.shownState() == "data"; }));
    // The checklist could still appear after the page's data is there, so its absence is checked
    // only after more time has run.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2000));
    EXPECT_FALSE(again.showsStartHere());
    EXPECT_FALSE(checklist(&again));
}

// Starts one step short: the gym id, a weight and a photo leave only the workouts open. The last
// step is then done while the card is on screen, which leads through the celebration to the same
// stored flag as the hide button, without a press.
TEST_F(NewClientDashboardTest, TheLastStepDoneWhileShownCelebratesThenHides) {
    const char* bundle = R"({"profile": {"streak": 0, "gym_id": "g1"}, "calendar": {"events": []}})";
    const char* weights = R"({"data": [{"weight": 70.5}]})";
    const char* photos = R"({"photos": [{"photo_url": "/p.jpg"}]})";
    answer(bundle, weights, photos);
    DashboardScreen* page = openHome(HomeWorkoutState::noPlan, QSize(800, 900));
    ASSERT_TRUE(page);
    StartHereCard* card = nullptr;
    // The steps tick off as their sources answer.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        card = checklist(page);
        // Counts the steps only, as they may tick off in any order.
        return card && doneSteps(card).size() == 3;
    }));
    EXPECT_EQ(shownLine(card), "Manca un passo.");
    // The three earlier arguments are passed again, since leaving them out would script the empty
    // defaults and could undo their steps.
    answer(bundle, weights, photos, R"({"workouts": [{"id": "w1", "title": "Primo"}], "splits": []})");
    session->container().invalidate(clientWorkoutsProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        card = checklist(page);
        // Celebrating is a passing state, so it is waited for separately before the card's
        // disappearance; checking the end alone would not show that it took place.
        return card && card->celebrating();
    }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return checklist(page) == nullptr; }, 100));
    EXPECT_EQ(session->container().read(prefsProvider)->getBool(DashboardScreen::kStartHereHiddenKey), std::optional<bool>(true));
}

}  // namespace

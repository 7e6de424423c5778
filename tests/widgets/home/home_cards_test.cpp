// The dashboard's checklist and progress tiles: the checklist's lines, next
// step, taps and celebration on the test clock; the weight figures, the
// sparkline's geometry, the photo dates and the photo rotation; new data
// taken in place.

#include "widgets/home/home_progress_tiles.h"
#include "widgets/home/home_streak_card.h"
#include "widgets/home/home_trainer_cards.h"
#include "widgets/home/start_here_card.h"

#include "core/clock.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/home_motion.h"
#include "widgets/home_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shows home cards as real widgets and reads back their texts, state flags and callback counts by
// looking up children by object name. The fixture installs a virtual clock and turns animation off
// before the test body, so celebration and photo rotation move on when a test calls advance. Data
// comes in as a list of steps or as small JSON literals parsed by this helper, and goes through a
// card's constructor or its setter. The last fixture test swaps data in a shown card and looks for
// leftovers; the guide label test needs no widget or clock.
QJsonObject cardsJson(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Widgets made in a test body are locals, so they are destroyed before TearDown runs, while the
// virtual clock is still installed.
class HomeCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppAnim::setEnabled(false);
        // The installed pointer refers to a member of this fixture. TearDown has to clear it, or
        // the global would point at a destroyed clock once the test object is gone.
        core::Clock::setInstance(&clock);
    }
    void TearDown() override {
        core::Clock::setInstance(nullptr);
        AppAnim::setEnabled(true);
    }
    // Turns flags into steps by position: {true, false} gives "weight" done and "photo" open.
    // There are four ids, and a fifth flag would get an empty one. The other texts are built from
    // the id, so an expected string shows which step it came from.
    QList<StartHereStep> steps(std::initializer_list<bool> done) {
        QList<StartHereStep> out;
        int i = 0;
        for (bool d : done) {
            const QString id = QStringList{"weight", "photo", "workout", "coach"}.value(i);
            // The id is captured by copy because the loop variable ends with this iteration. The
            // fixture is captured by pointer, so the steps must not outlive it.
            out.append({id, "Passo " + id, "Sotto " + id, d, [this, id] { taps << id; }, {}});
            ++i;
        }
        return out;
    }
    core::VirtualClock clock;
    // Ids in the order the rows were activated, which lets a test check both the target and the
    // sequence of taps.
    QStringList taps;
};

TEST_F(HomeCardsTest, TheChecklistLinesNextStepTapsAndHide) {
    struct Line {
        int done, total;
        QString text;
    } lines[] = {{0, 4, "Quattro passi per partire col piede giusto."},
                 {1, 4, "Mancano 3 passi."},
                 {2, 4, "Mancano 2 passi."},
                 {3, 4, "Manca un passo."}};
    for (const Line& l : lines) EXPECT_EQ(StartHereCard::progressLine(l.done, l.total), l.text) << l.done;

    int hidden = 0, celebrated = 0;
    // The first and fourth steps are done, so the done ones are not a simple prefix. The next step
    // is then index 1, and the count is 2 of 4.
    StartHereCard card(steps({true, false, false, true}), [&] { ++celebrated; }, [&] { ++hidden; });
    card.resize(420, 460);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, testsupport::kWaitMs));
    EXPECT_EQ(card.nextIndex(), 1);
    EXPECT_EQ(card.findChild<QLabel*>("homeStartHereCount")->text(), "2/4");
    EXPECT_EQ(card.findChild<HomeText*>("homeStartHereLine")->text(), "Mancano 2 passi.");
    QStringList subtitles;
    for (auto* t : card.findChildren<HomeText*>("homeStartHereStepSubtitle")) subtitles << t->text();
    // A done step shows "Fatto" in place of its own subtitle, while open ones keep theirs.
    EXPECT_EQ(subtitles, (QStringList{"Fatto", "Sotto photo", "Sotto workout", "Fatto"}));
    // Every row takes its tap, done ones too.
    for (auto* row : card.findChildren<Pressable*>("homeStartHereRow")) row->activate();
    EXPECT_EQ(taps, (QStringList{"weight", "photo", "workout", "coach"}));
    card.findChild<KitPressable*>("homeStartHereHide")->activate();
    EXPECT_EQ(hidden, 1);
    // Hiding reports through its own callback. The celebration callback must stay untouched, since
    // two steps are still open.
    EXPECT_EQ(celebrated, 0);
    EXPECT_FALSE(card.celebrating());
}

TEST_F(HomeCardsTest, TheLastStepDoneCelebratesCollapsesAndReportsOnce) {
    int celebrated = 0, hidden = 0;
    StartHereCard card(steps({true, true, true, false}), [&] { ++celebrated; }, [&] { ++hidden; });
    card.resize(420, 460);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, testsupport::kWaitMs));
    // Going from three done to four on a visible card is what starts the celebration here.
    card.setSteps(steps({true, true, true, true}));
    EXPECT_TRUE(card.celebrating());
    EXPECT_TRUE(card.findChild<QLabel*>("homeStartHereDone"));
    // Looping over the matches accepts either design: the control may still exist but be
    // invisible, or be gone altogether.
    for (auto* hide : card.findChildren<KitPressable*>("homeStartHereHide"))
        EXPECT_FALSE(hide->isVisible()) << "no hide control while celebrating";
    EXPECT_FALSE(card.confettiRunning()) << "reduced motion: no confetti";
    card.setSteps(steps({true, true, true, true}));  // new steps while celebrating start nothing again
    // Stops 10 ms short of the celebration's end; the next advance of 20 lands 10 ms past it. The
    // two checks bracket the moment the card starts to leave.
    clock.advance(StartHereCard::kCelebrateMs - 10);
    EXPECT_FALSE(card.leaving());
    clock.advance(20);
    EXPECT_TRUE(card.leaving());
    EXPECT_EQ(celebrated, 0);
    // The report comes after the leaving phase, not at its start: the count is still 0 just before
    // this advance and 1 after it.
    clock.advance(StartHereCard::kLeaveMs);
    EXPECT_EQ(celebrated, 1);
    EXPECT_EQ(hidden, 0);
    clock.advance(10000);
    EXPECT_EQ(celebrated, 1);

    // Created with every step done: it celebrates after its first frame.
    StartHereCard complete(steps({true, true, true, true}), [&] { ++celebrated; }, {});
    complete.show();
    // Showing the card is not enough, as the start is left to the event loop. The processEvents
    // call below lets it happen.
    EXPECT_FALSE(complete.celebrating());
    QCoreApplication::processEvents();
    EXPECT_TRUE(complete.celebrating());
    clock.advance(StartHereCard::kCelebrateMs + StartHereCard::kLeaveMs + 10);
    // The counter is shared with the first card, which is still alive. Two therefore means one
    // report from this card and no second one from the other.
    EXPECT_EQ(celebrated, 2);
}

TEST_F(HomeCardsTest, WeightFiguresTrendAndGoalProgress) {
    // With no goal, losing weight is good and gaining is not. With a goal, moving towards it is
    // good, so 80 to 82 with goal 85 counts as good. A change as small as 0.03 kg is stable and
    // has no verdict.
    struct Case {
        const char* history;
        bool stable;
        std::optional<bool> good;
        // Share of the way from the first weight to the goal: 80 to 82 with goal 85 is 2 of 5 kg,
        // so 0.4 with 3 kg missing. Moving away gives 0 rather than a negative share, and a goal
        // equal to the start gives 1.
        std::optional<double> progress;
        QString goalLine;
    } cases[] = {
        {R"({"data": [{"weight": 80.0}]})", true, std::nullopt, std::nullopt, ""},
        {R"({"data": [{"weight": 80.0}, {"weight": 79.0}]})", false, true, std::nullopt, ""},
        {R"({"data": [{"weight": 80.0}, {"weight": 81.0}]})", false, false, std::nullopt, ""},
        {R"({"data": [{"weight": 80.0}, {"weight": 82.0}], "weight_goal": 85})", false, true, 0.4, "40% — 3 kg mancanti"},
        {R"({"data": [{"weight": 80.0}, {"weight": 81.0}], "weight_goal": 75})", false, false, 0.0, "0% — 6 kg mancanti"},
        {R"({"data": [{"weight": 80.0}, {"weight": 81.0}], "weight_goal": 80})", false, false, 1.0, "100% — 1 kg mancanti"},
        {R"({"data": [{"weight": 80.0}, {"weight": 80.03}]})", true, std::nullopt, std::nullopt, ""},
        {R"({"data": [{"weight": "80"}, 5, {"weight": 78.5}, {"weight": 78.0}]})", false, true, std::nullopt, ""},
        {R"({"data": []})", true, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        const WeightFigures f = WeightFigures::of(cardsJson(c.history));
        EXPECT_EQ(f.stable, c.stable);
        EXPECT_EQ(f.good, c.good);
        // Must be an ASSERT: the next line dereferences the figure's progress, which is undefined
        // if it is empty.
        ASSERT_EQ(f.progress.has_value(), c.progress.has_value());
        if (c.progress) { EXPECT_NEAR(*f.progress, *c.progress, 1e-9); }
        EXPECT_EQ(f.goalLine(), c.goalLine);
    }
    EXPECT_NEAR(WeightFigures::of(cardsJson(R"({"data": [{"weight": 80.0}, {"weight": 79.0}]})")).delta, -1.0, 1e-9);

    // The sparkline: the largest value on the top pad, the smallest on the bottom one; all equal lie at the bottom.
    const QList<double> values{70, 72, 71};
    // In a height of 100 the line runs from y 18 to y 82, with y growing downwards. A flat series
    // has no range to scale by, so it needs a place of its own.
    EXPECT_NEAR(sparkline::yOf(values, 72, 100), 18, 1e-9);
    EXPECT_NEAR(sparkline::yOf(values, 70, 100), 82, 1e-9);
    EXPECT_NEAR(sparkline::yOf({65, 65, 65}, 65, 100), 82, 1e-9);

    // The tile: the latest weight, the signed change, the goal line.
    MetricsTile tile(cardsJson(R"({"data": [{"weight": 80.0}, {"weight": 82.0}], "weight_goal": 85})"), {});
    EXPECT_DOUBLE_EQ(tile.findChild<CountUp*>("homeMetricsLatest")->value(), 82.0);
    EXPECT_EQ(tile.findChild<CountUp*>("homeMetricsDelta")->text(), "+2,0 kg");
    EXPECT_EQ(tile.findChild<QLabel*>("homeMetricsGoalLine")->text(), "40% — 3 kg mancanti");
    MetricsTile empty(cardsJson(R"({"data": []})"), {});
    EXPECT_TRUE(empty.findChild<QWidget*>("metricsPlaceholder")) << "loaded but empty: the placeholder";
    // No value means the data has not arrived, unlike an empty list. The tile then has no child
    // widgets at all, not even the placeholder.
    MetricsTile loading(std::nullopt, {});
    EXPECT_TRUE(loading.findChildren<QWidget*>().isEmpty()) << "still loading: nothing";
}

TEST(SparklineGuides, WholeKilosUnlessTwoLabelsWouldReadTheSame) {
    struct Case {
        double hi, lo;
        QStringList labels;  // highest, middle, lowest
    } cases[] = {
        {72, 70, {"72", "71", "70"}},
        {80.4, 77.6, {"80", "79", "78"}},
        {65.2, 63.8, {"65,2", "64,5", "63,8"}},  // under two kilos: 65, 65, 64 before
        {64.9, 64.1, {"64,9", "64,5", "64,1"}},
        {70.04, 70.0, {"70,0", "70,0", "70,0"}},
        {101.0, 99.0, {"101", "100", "99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hi);
        EXPECT_EQ(sparkline::guideLabels(c.hi, c.lo), c.labels);
    }
}

TEST_F(HomeCardsTest, PhotoDatesAndTheRotation) {
    // A full timestamp is cut to its date. Text that is not a date comes back unchanged instead of
    // being dropped.
    EXPECT_EQ(physiquePhotoDateLabel("2025-03-05"), "5 mar 2025");
    EXPECT_EQ(physiquePhotoDateLabel("2025-12-31T08:00:00Z"), "31 dic 2025");
    EXPECT_EQ(physiquePhotoDateLabel("ieri"), "ieri");
    EXPECT_EQ(physiquePhotoDateLabel(""), "");

    QList<QJsonObject> two{cardsJson(R"({"photo_url": "/a.jpg", "photo_date": "2025-03-05"})"), cardsJson(R"({"photo_url": "/b.jpg"})")};
    PhysiquePhotoTile tile(two, true);
    tile.resize(180, 240);
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile, testsupport::kWaitMs));
    EXPECT_EQ(tile.shownUrl(), "/a.jpg");
    EXPECT_EQ(tile.findChild<QLabel*>("homePhotoDate")->text(), "5 mar 2025");
    EXPECT_EQ(tile.findChild<QLabel*>("homePhotoCount")->text(), "2 foto");
    // The rotation period is 12 seconds. The second photo has no date, so this switch also has to
    // hide the label left by the first.
    clock.advance(12000);
    EXPECT_EQ(tile.shownUrl(), "/b.jpg");
    EXPECT_TRUE(tile.findChild<QLabel*>("homePhotoDate")->isHidden()) << "no date, no label";
    clock.advance(12000);
    EXPECT_EQ(tile.shownUrl(), "/a.jpg") << "two photos: each firing switches";

    PhysiquePhotoTile one({cardsJson(R"({"photo_date": "2025-03-05"})")}, true);
    one.show();
    // Three rotation periods pass, and a single photo stays at index 0.
    clock.advance(36000);
    EXPECT_EQ(one.index(), 0);
    EXPECT_EQ(one.findChild<QLabel*>("homePhotoCount")->text(), "1 foto");
    PhysiquePhotoTile none({}, true);
    EXPECT_TRUE(none.findChild<QWidget*>("photoPlaceholder"));
}

// A card given new data shows only the new content, at once: the replaced
// content leaves the card before control is back in the event loop (a
// search below the card, or a layout, never meets the old one).
TEST_F(HomeCardsTest, NewDataReplacesACardsContentAtOnce) {
    // Lets four unrelated card types share one loop through QWidget pointers. The casts in update
    // are valid because the same row's make created that very type.
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<void(QWidget*)> update;
        // A list rather than one text, so old content still below the card shows up as an extra
        // entry and fails the comparison.
        std::function<QStringList(QWidget*)> shown;  // one entry per marker found
        QStringList expected;
    };
    const auto labels = [](QWidget* w, const char* name) {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>(name)) out << l->text();
        return out;
    };
    // Captured by reference in the trainer row, so both profiles must live until the loop has
    // finished.
    ClientProfile before, after;
    before.trainerName = QStringLiteral("Marco Rossi");
    after.trainerName = QStringLiteral("Giulia Bianchi");
    const QList<Case> cases = {
        {"checklist", [&] { return new StartHereCard(steps({false, false, false, false}), {}, {}); },
         [&](QWidget* w) { static_cast<StartHereCard*>(w)->setSteps(steps({true, false, false, false})); },
         [](QWidget* w) {
             QStringList out;
             for (auto* t : w->findChildren<HomeText*>("homeStartHereLine")) out << t->text();
             return out;
         },
         {"Mancano 3 passi."}},
        {"streak", [] { return new StreakGemsCard(3, {}, QDate(2026, 3, 4)); },
         [](QWidget* w) { static_cast<StreakGemsCard*>(w)->setData(5, {}, QDate(2026, 3, 4)); },
         [](QWidget* w) {
             QStringList out;
             for (auto* c : w->findChildren<CountUp*>("homeStreakCount")) out << QString::number(c->value());
             return out;
         },
         {"5"}},
        {"trainer", [&] { return new HomeTrainerCard(before, {}, {}, {}); },
         [&](QWidget* w) { static_cast<HomeTrainerCard*>(w)->setProfile(after); },
         [&](QWidget* w) { return labels(w, "homeTrainerName"); }, {"Giulia Bianchi"}},
        {"photos", [] { return new PhysiquePhotoTile({cardsJson(R"({"photo_url": "/a.jpg"})")}, true); },
         [](QWidget* w) {
             static_cast<PhysiquePhotoTile*>(w)->setPhotos(
                 {cardsJson(R"({"photo_url": "/a.jpg"})"), cardsJson(R"({"photo_url": "/b.jpg"})")}, true);
         },
         [&](QWidget* w) { return labels(w, "homePhotoCount"); }, {"2 foto"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> card(c.make());
        card->resize(420, 460);
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get(), testsupport::kWaitMs));
        c.update(card.get());
        // Checked straight after the setter, with no event processing in between. Old content that
        // was merely scheduled for deletion would still be found here.
        EXPECT_EQ(c.shown(card.get()), c.expected) << "before the event loop turns";
        // Delivers the pending deferred deletions and nothing else. The second check proves that
        // the cleanup did not take the new content with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(c.shown(card.get()), c.expected);
    }
}

}  // namespace

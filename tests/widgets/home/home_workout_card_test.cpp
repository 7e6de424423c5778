// The home workout card: the four summaries of a block list, the tip of the
// day, the three variants with their texts and buttons, the strip's rail,
// tiles and fades, the focusable tap wrapper, and the animated layers that
// repaint alone on an ambient tick.

#include "widgets/home/home_workout_card.h"

#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_scroll_behavior.h"
#include "widgets/home_motion.h"
#include "widgets/home_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// JSON that does not parse gives an empty object and no error, so a typo in a literal reads like
// an exercise without fields.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// An element that is not an object becomes an empty one through toObject(), and text that is not
// an array gives an empty list.
QList<QJsonObject> list(const char* json) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(json)).array()) out.append(v.toObject());
    return out;
}

// English for the client while it lives; Italian again after.
struct English {
    // The language is process-wide state, so an instance must live in the narrowest scope that
    // needs it. The destructor sets Italian outright instead of restoring what was there before,
    // and it leaves the role at client.
    English() {
        AppLang::setRole(QStringLiteral("client"));
        AppLang::setLanguage(QStringLiteral("en"));
    }
    ~English() { AppLang::setLanguage(QStringLiteral("it")); }
};

// The search goes through all descendants and gives null when there is no such text. The tests use
// that null to check absence, so a result that is dereferenced directly must belong to a text the
// card is sure to have.
HomeText* textNamed(const QWidget* root, const char* name) { return root->findChild<HomeText*>(QString::fromLatin1(name)); }

TEST(WorkoutSummaries, GroupsOpenIntoTheirExercisesWithTheGroupsSets) {
    // The blocks cover inheritance and its gaps. A has no sets and takes the superset's 3, B keeps
    // its own 5, and D's null counts as missing and takes the circuit's 4 rounds. The bare 7 is
    // skipped, and the superset without items yields nothing.
    const QList<QJsonObject> flat = flattenWorkoutExercises(list(R"([
        {"name": "Panca", "sets": 4},
        {"kind": "superset", "sets": 3, "label": "A", "items": [{"name": "A"}, {"name": "B", "sets": 5}, 7]},
        {"kind": "circuit", "rounds": 4, "items": [{"name": "C"}, {"name": "D", "sets": null}]},
        {"kind": "superset", "sets": 2},
        {"kind": "circuit", "items": [{"name": "E"}]}
    ])"));
    QStringList names;
    QList<QJsonValue> sets;
    for (const QJsonObject& e : flat) {
        names << e.value("name").toString();
        sets << e.value("sets");
    }
    EXPECT_EQ(names, (QStringList{"Panca", "A", "B", "C", "D", "E"}));
    // Undefined for E means that the key is absent, which is different from a null. Its circuit
    // has no rounds to hand down, so nothing is written into the exercise.
    EXPECT_EQ(sets, (QList<QJsonValue>{4, 3, 5, 4, 4, QJsonValue::Undefined}));
    for (const QJsonObject& e : flat) EXPECT_FALSE(e.contains("label")) << "the group itself is not emitted";
}

TEST(WorkoutSummaries, TotalSetsSetsLabelAndMuscleTag) {
    // The sum is 3 + 4 + 3: a numeric string counts, 3.7 loses its fraction, and "3x10", a missing
    // value and a null add nothing.
    EXPECT_EQ(workoutTotalSets(list(R"([{"sets": 3}, {"sets": "4"}, {"sets": 3.7}, {"sets": "3x10"}, {}, {"sets": null}])")), 10);
    EXPECT_EQ(workoutTotalSets({}), 0);

    // A set count of zero, even as the string "0", drops out of the label together with the ×
    // sign. Sets without reps need a word, so that row is the one whose text differs between the
    // languages.
    struct Label {
        const char* exercise;
        QString it;
        QString en;
    } labels[] = {
        {R"({"sets": 3, "reps": 10})", "3 × 10", "3 × 10"},
        {R"({"sets": "0", "reps": 12})", "12", "12"},
        {R"({"sets": 4})", "4 serie", "4 sets"},
        {R"({"sets": 3, "reps": "8-10"})", "3 × 8-10", "3 × 8-10"},
        {R"({"sets": 0, "reps": 0})", "", ""},
        {R"({"sets": "", "reps": null})", "", ""},
        {R"({})", "", ""},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.exercise);
        // The Italian check has to come before the guard below, which lives to the end of the
        // iteration and gives Italian back to the next row.
        EXPECT_EQ(workoutSetsLabel(obj(l.exercise)), l.it);
        English en;
        EXPECT_EQ(workoutSetsLabel(obj(l.exercise)), l.en);
    }

    // A muscle made of spaces gives way to muscle_group. Known names are translated from either
    // language, so "chest" reads "Petto" in Italian, while an unknown one keeps its words in both
    // languages with a capital first letter.
    struct Tag {
        const char* exercise;
        QString it;
        QString en;
    } tags[] = {
        {R"({"muscle": "petto"})", "Petto", "Chest"},
        {R"({"muscle": "  ", "muscle_group": "Dorso"})", "Schiena", "Back"},
        {R"({"muscle": "chest"})", "Petto", "Chest"},
        {R"({"muscle": "rotatori della cuffia"})", "Rotatori della cuffia", "Rotatori della cuffia"},
        {R"({"muscle": "", "muscle_group": ""})", "", ""},
        {R"({})", "", ""},
    };
    for (const Tag& t : tags) {
        SCOPED_TRACE(t.exercise);
        EXPECT_EQ(workoutMuscleTag(obj(t.exercise)), t.it);
        English en;
        EXPECT_EQ(workoutMuscleTag(obj(t.exercise)), t.en);
    }
}

TEST(WorkoutSummaries, TheTipOfTheDayTurnsEveryDayOfTheYear) {
    // The index is the number of days since 1 January modulo 3. 4 January is three days in and is
    // back at 0; 31 December 2026 is 364 days in, which gives 1.
    struct Case {
        QDate date;
        int index;
    } cases[] = {{{2026, 1, 1}, 0}, {{2026, 1, 2}, 1}, {{2026, 1, 3}, 2}, {{2026, 1, 4}, 0}, {{2026, 12, 31}, 364 % 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        EXPECT_EQ(homeRestTipIndex(QDateTime(c.date, QTime(9, 30))), c.index);
        // Midnight gives the same tip as half past nine, so the time of day plays no part and the
        // tip holds from the first minute of the date.
        EXPECT_EQ(homeRestTipIndex(QDateTime(c.date, QTime(0, 0))), c.index);
    }
    EXPECT_TRUE(homeRestTip(0).startsWith("Cammina venti minuti"));
    EXPECT_TRUE(homeRestTip(2).startsWith("Dieci minuti di mobilità"));
}

class WorkoutCardTest : public ::testing::Test {
protected:
    // With animations off the texts, buttons and marks can be checked straight after the card is
    // shown, with no run to wait for.
    void SetUp() override { AppAnim::setEnabled(false); }
    void TearDown() override {
        // The card goes first, so that no live card is there when animations are switched on
        // again.
        card.reset();
        AppAnim::setEnabled(true);
    }
    // Each call replaces the card of the one before, so pointers found in the earlier card dangle
    // afterwards. The arguments come by value, which lets a test change its own copy and show it
    // again, and the onPrimary they carry is overwritten with the fixture's counter.
    HomeWorkoutCard* show(HomeWorkoutCardArgs args, int width = 520) {
        args.onPrimary = [this] { ++primary; };
        card = std::make_unique<HomeWorkoutCard>(std::move(args));
        // The card gets the height it asks for at this width; 600 stands in when heightForWidth
        // gives nothing positive, as a widget without such a height returns -1.
        card->resize(width, card->heightForWidth(width) > 0 ? card->heightForWidth(width) : 600);
        card->show();
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a pointer. A window that is not exposed in time fails the test but lets it go
        // on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(card.get(), testsupport::kWaitMs));
        return card.get();
    }
    std::unique_ptr<HomeWorkoutCard> card;
    // The count runs on over all cards of one test and starts from zero in the next, since gtest
    // builds a new fixture for each test.
    int primary = 0;
};

TEST_F(WorkoutCardTest, TodayAndDoneShowTitleMetaCountsStripAndTheirButtons) {
    HomeWorkoutCardArgs a;
    a.state = HomeWorkoutState::today;
    a.title = "  Spinta - Petto e spalle ";
    a.duration = "45 min";
    a.difficulty = " ";
    // One plain exercise and a superset of two make three exercises. Both superset items inherit
    // its 3 sets, so the total is 4 + 3 + 3 = 10, the two numbers checked below.
    a.exercises = list(R"([{"name": "Panca piana", "muscle": "petto", "sets": 4, "reps": "8"},
                           {"kind": "superset", "sets": 3, "items": [{"name": "Alzate", "reps": 12}, {"name": "Push-up"}]}])");
    int coop = 0;
    a.onCoop = [&] { ++coop; };
    show(a);
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutHeaderLabel")->text(), "ALLENAMENTO DI OGGI");
    EXPECT_FALSE(card->findChild<QWidget*>("homeWorkoutDoneMark"));
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutTitle")->text(), "Spinta - Petto e spalle");
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutMeta")->text(), "45 min") << "an empty difficulty adds no separator";
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutCount")->text(), "3 ESERCIZI");
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutSets")->text(), "10 SERIE");
    auto* strip = card->findChild<HomeWorkoutStrip*>();
    ASSERT_TRUE(strip);
    auto* start = card->findChild<HomeTappable*>("homeWorkoutPrimary");
    ASSERT_TRUE(start);
    EXPECT_EQ(textNamed(start, "homeBigButtonLabel")->text(), "Inizia");
    start->activate();
    EXPECT_EQ(primary, 1);
    card->findChild<HomeTappable*>("homeWorkoutCoop")->activate();
    EXPECT_EQ(coop, 1);
    // The first tile is the one to start with; without a tap callback the tiles are inert.
    const QStringList tags = [&] {
        QStringList out;
        for (auto* t : strip->findChildren<HomeText*>("homeStripTag")) out << t->text();
        return out;
    }();
    // Every tile has a tag text, and on the later ones it is empty. A tile built without that
    // label would shorten this list and fail the comparison.
    EXPECT_EQ(tags, (QStringList{"SI PARTE", "", ""}));
    EXPECT_TRUE(strip->findChildren<HomeTappable*>().isEmpty());
    EXPECT_EQ(card->findChild<QWidget*>("homeTourWorkout"), nullptr) << "no action key given";

    // The same arguments are changed and shown again, so the exercises and the duration carry over
    // while the fields set here differ.
    a.state = HomeWorkoutState::done;
    a.onCoop = nullptr;
    a.title = "   ";
    a.difficulty = "Intermedio";
    a.actionKey = "homeTourWorkout";
    show(a);
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutHeaderLabel")->text(), "FATTO OGGI");
    EXPECT_TRUE(card->findChild<QWidget*>("homeWorkoutDoneMark"));
    // A title of nothing but spaces is empty once trimmed, and the card falls back to this word.
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutTitle")->text(), "Workout");
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutMeta")->text(), "45 min  ·  Intermedio");
    EXPECT_EQ(textNamed(card->findChild<HomeTappable*>("homeWorkoutPrimary"), "homeBigButtonLabel")->text(), "Rivedi");
    EXPECT_FALSE(card->findChild<HomeTappable*>("homeWorkoutCoop")) << "without onCoop the main button fills the row";
    // The action key becomes the object name of a widget around the main button, so a lookup by
    // that name reaches exactly one thing to tap.
    EXPECT_EQ(card->findChild<QWidget*>("homeTourWorkout")->findChildren<HomeTappable*>().size(), 1);
    // These marks belong to the tiles, one for each of the three exercises, and are separate from
    // the mark in the header.
    EXPECT_EQ(card->findChildren<QWidget*>("homeStripDoneMark").size(), 3);
}

TEST_F(WorkoutCardTest, OneExerciseNoExercisesAndTheTwoLineTitle) {
    HomeWorkoutCardArgs a;
    a.state = HomeWorkoutState::today;
    a.title = "Gambe";
    // The exercise has reps but no sets, so the count is shown in the singular while the total of
    // sets is 0.
    a.exercises = list(R"([{"name": "Squat", "reps": "5"}])");
    show(a);
    EXPECT_EQ(textNamed(card.get(), "homeWorkoutCount")->text(), "1 ESERCIZIO");
    EXPECT_FALSE(textNamed(card.get(), "homeWorkoutSets")) << "0 sets hide the sets label";
    EXPECT_FALSE(textNamed(card.get(), "homeWorkoutMeta")) << "no duration nor difficulty: no meta line";

    a.exercises.clear();
    a.title = "Un allenamento dal titolo lunghissimo che non entra in due righe della scheda di oggi, davvero no";
    // The narrower width makes the title wrap past two lines; at the fixture's default width the
    // same text has more room.
    show(a, 360);
    EXPECT_FALSE(card->findChild<HomeWorkoutStrip*>());
    EXPECT_FALSE(textNamed(card.get(), "homeWorkoutCount"));
    auto* title = textNamed(card.get(), "homeWorkoutTitle");
    EXPECT_EQ(title->shownLines().size(), 2);
    EXPECT_TRUE(title->isElided());
    // U+2026 is the single ellipsis character, so three separate dots would not match.
    EXPECT_TRUE(title->shownLines().last().endsWith(QChar(0x2026)));
}

TEST_F(WorkoutCardTest, RestWaitingTrainerAndNoPlanTexts) {
    struct Case {
        HomeWorkoutState state;
        std::optional<QJsonObject> next;
        QString header, title, button;
        // The three flags are independent: the next-up row needs a title that is not empty, and
        // its icon needs a duration as well. The menu flag also decides whether the card is given
        // a trailing builder, so it is input and expectation at once.
        bool nextUp, durationIcon, menu;
    } cases[] = {
        {HomeWorkoutState::rest, obj(R"({"title": "Tirata - Dorso", "duration": "55 min"})"), "RECUPERO", "Giorno di riposo",
         "Vedi la settimana", true, true, true},
        {HomeWorkoutState::rest, obj(R"({"title": "Tirata - Dorso"})"), "RECUPERO", "Giorno di riposo", "Vedi la settimana",
         true, false, true},
        {HomeWorkoutState::rest, obj(R"({"title": ""})"), "RECUPERO", "Giorno di riposo", "Vedi la settimana", false, false,
         true},
        {HomeWorkoutState::waitingTrainer, std::nullopt, "OGGI", "Nessun allenamento oggi", "I miei allenamenti", false,
         false, true},
        {HomeWorkoutState::noPlan, std::nullopt, "PRIMO PASSO", "Crea il tuo primo allenamento", "Crea allenamento", false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(homeWorkoutStateText(c.state).toStdString());
        HomeWorkoutCardArgs a;
        a.state = c.state;
        a.nextWorkout = c.next;
        // The builder hands over a widget without a parent. The card must put it into its own
        // tree, or the lookup of "trailing" below would not find it.
        if (c.menu) a.headerTrailing = [](const QColor&) {
            auto* w = new QWidget();
            w->setObjectName("trailing");
            return w;
        };
        show(a);
        EXPECT_EQ(textNamed(card.get(), "homeWorkoutHeaderLabel")->text(), c.header);
        EXPECT_EQ(textNamed(card.get(), "homeWorkoutTitle")->text(), c.title);
        EXPECT_EQ(textNamed(card->findChild<HomeTappable*>("homeWorkoutPrimary"), "homeBigButtonLabel")->text(), c.button);
        EXPECT_EQ(bool(card->findChild<QWidget*>("homeWorkoutNextUp")), c.nextUp);
        EXPECT_EQ(bool(card->findChild<QWidget*>("homeWorkoutNextDurationIcon")), c.durationIcon);
        EXPECT_EQ(bool(card->findChild<QWidget*>("trailing")), c.menu);
        const QString body = textNamed(card.get(), "homeWorkoutBody")->text();
        // The expected tip is worked out from core::currentDateTime(), so the comparison follows
        // the day of the run and needs no fixed date.
        if (c.state == HomeWorkoutState::rest) { EXPECT_EQ(body, homeRestTip(homeRestTipIndex(core::currentDateTime()))); }
        if (c.state == HomeWorkoutState::waitingTrainer) {
            EXPECT_EQ(body, "Quando il tuo trainer ti assegna una scheda, la trovi qui.");
        }
        card->findChild<HomeTappable*>("homeWorkoutPrimary")->activate();
    }
    // One activation for each of the five rows, summed over the cards because the counter is not
    // reset in between.
    EXPECT_EQ(primary, 5);
    EXPECT_EQ(homeWorkoutStateText(HomeWorkoutState::waitingTrainer), "HomeWorkoutState.waitingTrainer");
    {
        // The guard has to be in place before the card is built and stay until its texts are read,
        // as leaving the block puts Italian back.
        English en;
        HomeWorkoutCardArgs a;
        a.state = HomeWorkoutState::noPlan;
        show(a);
        EXPECT_EQ(textNamed(card.get(), "homeWorkoutHeaderLabel")->text(), "FIRST STEP");
        EXPECT_EQ(textNamed(card.get(), "homeWorkoutTitle")->text(), "Create your first workout");
    }
}

TEST_F(WorkoutCardTest, TheStripsTilesRailAndFades) {
    EXPECT_DOUBLE_EQ(HomeWorkoutStrip::contentWidthFor(1), 176);
    // Both widths fit 132 per tile, 10 per gap and 44 fixed: one tile gives 132 + 44 = 176, and
    // four give 528 + 30 + 44 = 602.
    EXPECT_DOUBLE_EQ(HomeWorkoutStrip::contentWidthFor(4), 4 * 132 + 30 + 44);
    QList<QJsonObject> ten;
    for (int i = 0; i < 10; ++i) ten << obj(R"({"name": "Esercizio", "sets": 3, "reps": 10, "muscle": "spalle"})");
    QList<QJsonObject> tapped;
    HomeWorkoutStrip strip(ten, false, [&](const QJsonObject& e) { tapped << e; });
    // Ten tiles by the same measure take 1320 + 90 + 44 = 1454, far more than 520, so the list has
    // something to scroll.
    strip.resize(520, 152);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, testsupport::kWaitMs));
    QStringList numbers;
    for (auto* n : strip.findChildren<HomeText*>("homeStripNumber")) numbers << n->text();
    // Numbers start from one and are padded to two digits.
    EXPECT_EQ(numbers.first(), "01");
    EXPECT_EQ(numbers.last(), "10");
    // A wide strip at rest fades only on the right; in the middle on both sides; at the end only on the left.
    EXPECT_TRUE(strip.needsFades());
    EXPECT_FALSE(strip.showsLeftFade());
    EXPECT_TRUE(strip.showsRightFade());
    QScrollBar* bar = strip.list()->horizontalScrollBar();
    // The baseline is taken once the strip is on screen, so the rebuilds of its first layout do
    // not count.
    const int rebuilds = strip.syncRebuilds();
    // The first jump turns the left fade on and costs one rebuild. The next 30 pixels stay clear
    // of both ends, so the flags hold and nothing is rebuilt.
    bar->setValue(bar->maximum() / 2);
    bar->setValue(bar->maximum() / 2 + 30);
    EXPECT_TRUE(strip.showsLeftFade());
    EXPECT_TRUE(strip.showsRightFade());
    EXPECT_EQ(strip.syncRebuilds(), rebuilds + 1) << "scrolling within the middle changes no flag";
    bar->setValue(bar->maximum());
    EXPECT_TRUE(strip.showsLeftFade());
    EXPECT_FALSE(strip.showsRightFade());
    // Tiles carry one label and are activated with the keyboard.
    auto tiles = strip.findChildren<HomeTappable*>("homeStripTile");
    ASSERT_EQ(tiles.size(), 10);
    // A mouse drag that starts on a tile moves the strip, through the program's scroll behaviour.
    EXPECT_EQ(AppScrollBehavior::dragTargetFor(tiles.at(3)), strip.list());
    // The spoken position is not padded, unlike the "02" drawn on the tile, and the muscle is left
    // out of the name.
    EXPECT_EQ(tiles.at(1)->accessibleName(), "2, Esercizio, 3 × 10");
    // The focus is given with the Tab reason, as keyboard navigation would give it; the ring is
    // then expected until the focus is cleared.
    tiles.at(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles.at(1), Qt::Key_Return);
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().value("sets").toInt(), 3);
    EXPECT_TRUE(tiles.at(1)->showsRing());
    QTest::keyClick(tiles.at(1), Qt::Key_Space);
    EXPECT_EQ(tapped.size(), 2);
    tiles.at(1)->clearFocus();
    EXPECT_FALSE(tiles.at(1)->showsRing());

    // One exercise fits: no fades; inert tiles take no focus.
    HomeWorkoutStrip one(list(R"([{"name": ""}])"), false, nullptr);
    one.resize(520, 152);
    one.show();
    // One tile needs 176 of the 520 pixels, so there is nothing to scroll to on either side.
    EXPECT_FALSE(one.needsFades());
    EXPECT_FALSE(one.showsLeftFade() || one.showsRightFade());
    EXPECT_EQ(one.findChild<HomeText*>("homeStripName")->text(), "Esercizio");
    EXPECT_EQ(one.findChild<HomeText*>("homeStripTag")->text(), "SI PARTE");
    EXPECT_TRUE(one.findChildren<HomeTappable*>().isEmpty());
    // Without a callback the tile keeps its object name but is a plain widget instead of a
    // HomeTappable, hence the lookup by QWidget here.
    EXPECT_EQ(one.findChild<QWidget*>("homeStripTile")->focusPolicy(), Qt::NoFocus);
}

TEST_F(WorkoutCardTest, AnAmbientTickRepaintsOnlyTheAnimatedLayer) {
    for (HomeWorkoutState state : {HomeWorkoutState::today, HomeWorkoutState::rest, HomeWorkoutState::noPlan}) {
        SCOPED_TRACE(homeWorkoutStateText(state).toStdString());
        QWidget host;
        // The scope is a child of the host and a sibling of the card. The ambient value is set on
        // it by hand below, so the test does not depend on the animations that the fixture has
        // switched off.
        auto* motion = new HomeMotion(&host);
        HomeWorkoutCardArgs a;
        a.state = state;
        a.title = "Spinta";
        a.duration = "45 min";
        a.exercises = list(R"([{"name": "Panca", "sets": 4, "reps": 8}, {"name": "Croci", "sets": 3, "reps": 12}])");
        a.onPrimary = [] {};
        a.onCoop = [] {};
        auto* c = new HomeWorkoutCard(a, &host);
        c->setGeometry(0, 0, 520, 560);
        host.resize(520, 560);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, testsupport::kWaitMs));
        // Paints still pending from the first show are flushed here; otherwise they would land in
        // the counts after the baseline.
        QCoreApplication::processEvents();
        const auto rasters = [&] {
            int n = 0;
            for (const HomeText* t : c->findChildren<HomeText*>()) n += t->rasterCount();
            return n;
        };
        const int textsBefore = rasters();
        const int layerBefore = c->ambientPaints();
        // If no text had been drawn at all, the equality below would hold without proving
        // anything.
        ASSERT_GT(textsBefore, 0);
        // The cycle runs from 0.025 to 1.0 in 40 steps. Events are processed after each step
        // because Qt merges pending updates, and one flush at the end could show up as a single
        // paint.
        for (int step = 1; step <= 40; ++step) {
            motion->setAmbient(step / 40.0);
            QCoreApplication::processEvents();
        }
        // At least four more paints are asked for, not forty, so the layer is free to skip steps.
        EXPECT_GT(c->ambientPaints(), layerBefore + 3) << "the layer follows the cycle";
        EXPECT_EQ(rasters(), textsBefore) << "no text or button label was drawn again";
        // A text that does change is drawn again (the count is live).
        textNamed(c, "homeWorkoutTitle")->setText(QStringLiteral("Tirata"));
        QCoreApplication::processEvents();
        // Exactly one more raster: the changed title is drawn anew and the other texts keep
        // theirs.
        EXPECT_EQ(rasters(), textsBefore + 1);
    }
}

}  // namespace

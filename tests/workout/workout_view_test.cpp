// The player page as a person uses it: the demo workout from the fake
// backend, the main action, set rows and their inputs, superset rounds, the
// dropset block, the cardio stopwatch, the exit question and the finish that
// ends on the completion page.

#include "screens/client/workout/workout_view.h"

#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/library/exercise_report_dialog.h"

#include "config/app_theme.h"
#include "core/provider_container.h"
#include "services/local_notification_service.h"
#include "services/workout_session_store.h"
#include "support/program_theme.h"
#include "support/fake_notification_center.h"
#include "support/fake_workout_session_data.h"
#include "support/provider_run_test.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/workout/cardio_panel.h"
#include "widgets/workout/exercise_card.h"
#include "widgets/workout/set_input.h"
#include "widgets/workout/workout_complete_page.h"
#include "widgets/workout_glyphs.h"
#include "../widgets/recording_sounds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::run;
using testsupport::waitUntil;
using workout::WorkoutSession;

namespace workout_view_test {

// Fixture for the page tests. The base class supplies the clock, the fake backend, the harness and
// the container c(); this class adds a recorder for sounds and a window that owns the page. Time
// moves when a test calls clock.advance.
class ViewTest : public testsupport::ProviderRunTest {
protected:
    // The base set-up runs first because signIn needs the harness it creates. Animations are
    // switched off so that a page reaches its final state within settle(). If the sign-in fails,
    // the test body is not run.
    void SetUp() override {
        ProviderRunTest::SetUp();
        AppAnim::setEnabled(false);
        AppSounds::setBackend(&sounds);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    }
    // The order matters. The page goes first, while the container it was built with and the sound
    // recorder still exist. The backend pointer is cleared next, because it points at a member of
    // this fixture, and the base class comes last.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppSounds::setBackend(nullptr);
        AppAnim::setEnabled(true);
        ProviderRunTest::TearDown();
    }
    // Puts a new page in a new window. Assigning the window destroys an earlier one with its page,
    // so references from a previous open() are dead after this call.
    WorkoutView& open(QJsonObject workout = fake::demoSessionWorkout()) {
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        WorkoutSessionOptions options;
        options.workout = workout;
        view = new WorkoutView(c(), options, window.get());
        box->addWidget(view);
        window->show();
        // This is an EXPECT because the ASSERT macros return without a value, which a function
        // that returns a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        return *view;
    }
    // processEvents alone does not carry out deleteLater, so deferred deletions are sent by hand.
    // The second pass handles the events those deletions cause.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // findChildren also returns widgets that are hidden or on a closed page, so they are filtered
    // by isVisible. With the default empty name, every child of the type is considered.
    template <typename T>
    QList<T*> visible(const QString& name = QString()) {
        QList<T*> out;
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) out.append(w);
        return out;
    }
    // Sends a real mouse click to the centre of the widget. As settle() also carries out deferred
    // deletions, the clicked widget may be gone on return and should not be used again.
    void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    // Gives an empty string when no toast is shown, so a test can wait for a toast by waiting for
    // text.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Keys are sent one by one, so the field's input rules run as they do for a person. The text
    // goes in at the cursor and does not replace what is already there.
    void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        settle();
    }

    // AppSounds holds a plain pointer to this member between SetUp and TearDown. It is declared
    // before the window, so it also outlives the page.
    testsupport::RecordingSoundBackend sounds;
    testsupport::FakeNotificationCenter& center() { return *harness->desktop; }
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link. It is not reset with the window, so it must
    // not be used after window.reset().
    WorkoutView* view = nullptr;
};

}  // namespace workout_view_test

using workout_view_test::ViewTest;

// Walks the main button through its states: complete the set, skip the rest, complete the next
// set. The label is read each time because it shows which action a press will take.
TEST_F(ViewTest, MainActionCompletesTheSetStartsTheRestAndSkipsIt) {
    WorkoutView& v = open();
    settle();
    EXPECT_EQ(v.mainActionLabel(), "Completa serie 1");
    // Cards are found by the exercise's uid. cardFor can also return a group's block, so the cast
    // gives null unless this is a single exercise.
    auto* card = qobject_cast<ExerciseCard*>(v.cardFor(v.controller().session().exercises[0].uid));
    ASSERT_TRUE(card && card->isOpen());
    ASSERT_EQ(card->rows().size(), 4);
    // Typed values in the first row, then the main action.
    auto inputs = card->rows()[0]->findChildren<QLineEdit*>(QStringLiteral("SetInputEditor"));
    ASSERT_EQ(inputs.size(), 2);
    typeInto(inputs[0], "8a");  // letters are not taken
    typeInto(inputs[1], "62.5");
    EXPECT_EQ(v.controller().session().exercises[0].sets[0].text("reps"), "8");
    EXPECT_EQ(v.controller().session().exercises[0].sets[0].text("weight"), "62.5");
    v.mainAction();
    settle();
    EXPECT_EQ(v.mainActionLabel(), "120s  ·  Salta riposo");
    EXPECT_FALSE(inputs[0]->isEnabled());  // a ticked set is read-only
    // The second row got the pointer; the values come over when it is ticked.
    v.controller().skipRest();
    settle();
    EXPECT_EQ(v.mainActionLabel(), "Completa serie 2");
    // Nothing was typed in the second row. Its 62.5 is copied from the first set when it is
    // ticked, and a new rest of 120 seconds starts.
    v.mainAction();
    EXPECT_EQ(v.controller().session().exercises[0].sets[1].text("weight"), "62.5");
    // With more than 20 s left the main action asks first; the dialog's "Annulla" keeps the rest.
    v.mainAction();
    settle();
    auto buttons = visible<AppActionButton>();
    AppActionButton* cancel = nullptr;
    for (auto* b : buttons)
        if (b->label() == "Annulla") cancel = b;
    ASSERT_TRUE(cancel);
    click(cancel);
    EXPECT_TRUE(v.controller().session().resting);
    // 120 - 100 leaves 20 seconds, exactly on the boundary, so this also shows that 20 itself ends
    // the rest without a question.
    clock.advance(100000);  // 20 s or less: at once
    v.mainAction();
    EXPECT_FALSE(v.controller().session().resting);
}

// A strength set with no weight is not ticked: the player asks for it and
// puts the focus on the field; cardio, bodyweight and a carried weight pass.
TEST_F(ViewTest, ASetWithoutAWeightIsAskedForBeforeItIsTicked) {
    // Each row gives one exercise and whether its tick is held back by the question about the
    // weight.
    const struct {
        const char* name;
        QJsonObject exercise;
        bool byRow;  // the row's tick instead of the main action
        bool held;
    } cases[] = {
        {"strength, main action", QJsonObject{{"name", "Panca piana"}, {"sets", 2}, {"reps", "10"}}, false, true},
        {"bodyweight", QJsonObject{{"name", "Trazioni"}, {"sets", 2}, {"reps", "6"}, {"exercise_type", "bodyweight"}}, false, false},
        {"cardio", QJsonObject{{"name", "Corsa"}, {"sets", 1}, {"is_cardio", true}, {"duration", "20"}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkoutView& v = open(QJsonObject{{"id", "w-weights"}, {"title", "Pesi"}, {"exercises", QJsonArray{c.exercise}}});
        settle();
        WorkoutSession& s = v.controller().session();
        auto* card = qobject_cast<ExerciseCard*>(v.cardFor(s.exercises[0].uid));
        ASSERT_TRUE(card && !card->rows().isEmpty());
        // Captures the card and page of this pass by reference, and the next open() destroys both,
        // so it must stay inside the loop body.
        const auto tick = [&] {
            if (c.byRow) card->rows()[0]->tickButton()->activate();
            else v.mainAction();
            settle();
        };
        tick();
        EXPECT_EQ(s.exercises[0].sets[0].completed(), !c.held);
        if (!c.held) {
            EXPECT_NE(testsupport::shownToastKind(), QStringLiteral("notice"));
            continue;
        }
        EXPECT_EQ(toastText(), QStringLiteral("Inserisci il peso della serie (0 se a corpo libero)"));
        EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("notice"));
        auto inputs = card->rows()[0]->findChildren<QLineEdit*>(QStringLiteral("SetInputEditor"));
        ASSERT_EQ(inputs.size(), 2);
        EXPECT_EQ(QApplication::focusWidget(), inputs[1]) << "the weight field takes the focus";
        // Typed, the set is ticked; the next set carries the weight over and passes.
        typeInto(inputs[1], "0");
        tick();
        EXPECT_TRUE(s.exercises[0].sets[0].completed());
        // Set 2 is still empty here. It does not lack a weight because the "0" of the ticked set 1
        // would be carried over to it.
        EXPECT_FALSE(s.lacksWeight(0, 1));
        EXPECT_EQ(s.exercises[0].sets[0].text("weight"), "0");
    }
}

TEST_F(ViewTest, ASessionBoxThatCannotOpenIsToldOnceAndTheWorkoutStillRuns) {
    // A stray file stands where the box's folder belongs.
    QFile stray(QDir(harness->boxFolder()).filePath(QString::fromLatin1(WorkoutSessionStore::kBoxName)));
    // The file must exist before the page is opened, since it is the opening of the store that has
    // to fail. A file cannot be used as a folder, so the store falls back to memory.
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a box");
    stray.close();
    // Started before open() so that the line written while the store fails to open is captured.
    testsupport::LogCapture log;
    WorkoutView& v = open();
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), WorkoutSessionStore::inMemoryNoticeText());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[Workout] session box unavailable")).size(), 1) << log.joined().toStdString();
    v.act(v.controller().session().setField(0, 0, "weight", "40"));
    v.mainAction();
    settle();
    EXPECT_TRUE(v.controller().session().exercises[0].sets[0].completed());

    // The next player of the run says nothing, and picks the session up from memory.
    clock.advance(10000);
    ASSERT_TRUE(waitUntil([] { return currentAppToast() == nullptr; }));
    window.reset();
    settle();
    WorkoutView& again = open();
    settle();
    EXPECT_EQ(currentAppToast(), nullptr) << "said twice in one run";
    // True although nothing reached the disk: the flag tells that a stored session was picked up,
    // here from the copy kept in memory.
    EXPECT_TRUE(again.controller().restoredFromDisk());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[Workout] session box unavailable")).size(), 1);
}

// Clicks one cell per member in round 0. Only the third click completes the round, so the rest of
// 90 seconds and the change of the pill from 0/4 to 1/4 come after it.
TEST_F(ViewTest, SupersetRoundsAreTickedCellByCellWithTheGroupRest) {
    WorkoutView& v = open();
    settle();
    auto& s = v.controller().session();
    const int first = 2;  // after two plain exercises
    ASSERT_TRUE(s.isGroupStart(first));
    auto* block = qobject_cast<GroupBlock*>(v.cardFor(s.exercises[first].uid));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->cells().size(), 12);  // 3 members × 4 rounds
    EXPECT_EQ(block->findChild<QLabel*>(QStringLiteral("GroupPill"))->text(), "0/4");
    for (int m = 0; m < 3; ++m) {
        // The cell is looked up by the uid of its set, so the test does not depend on the order in
        // which the block lists its cells. The search is repeated for each member because a click
        // may change them.
        const quint64 uid = s.exercises[first + m].sets[0].uid;
        SetRow* cell = nullptr;
        for (SetRow* r : block->cells())
            if (r->setUid() == uid) cell = r;
        ASSERT_TRUE(cell);
        click(cell->tickButton());
    }
    EXPECT_TRUE(s.resting);
    EXPECT_EQ(s.restLeft, 90);
    EXPECT_EQ(block->findChild<QLabel*>(QStringLiteral("GroupPill"))->text(), "1/4");
}

// The fourth set of the demo's first exercise is already a dropset. Its 6 editors are a reps and a
// weight field for each of 3 stages.
TEST_F(ViewTest, TheDemoDropsetShowsItsStagesAndSavesThemJoined) {
    WorkoutView& v = open();
    settle();
    auto* card = qobject_cast<ExerciseCard*>(v.cardFor(v.controller().session().exercises[0].uid));
    ASSERT_TRUE(card);
    QWidget* block = card->rows()[3]->findChild<QWidget*>(QStringLiteral("DropsetBlock"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->findChildren<QLineEdit*>(QStringLiteral("SetInputEditor")).size(), 6);
    auto* add = block->findChild<AppActionButton*>(QStringLiteral("AddDropStage"));
    ASSERT_TRUE(add);
    click(add);
    EXPECT_EQ(workout::WorkoutSession::dropsetStages(v.controller().session().exercises[0].sets[3]).size(), 4);
    // There are four stages by now, but the joined weight holds two of them, "60-45", and the reps
    // are the sum 14. Stages without values, such as the one just added, stay out of both.
    const QJsonObject saved =
        workout::buildExercisePayload(v.controller().session().exercises)[0].toObject()["performance"].toArray()[3].toObject();
    EXPECT_EQ(saved["reps"].toString(), "14");
    EXPECT_EQ(saved["weight"].toString(), "60-45");
}

// Focus on a set's field closes the panel, so that the rows are not hidden while a person types.
TEST_F(ViewTest, FocusingAnInputClosesTheVideoPanel) {
    WorkoutView& v = open();
    // The addresses are loaded after the page opens, so the test waits for them before it opens
    // the panel.
    ASSERT_TRUE(waitUntil([&] { return v.controller().videosReady(); }));
    v.setVideoOpen(true);
    EXPECT_TRUE(v.videoOpen());
    auto* card = qobject_cast<ExerciseCard*>(v.cardFor(v.controller().session().exercises[0].uid));
    auto* edit = card->rows()[0]->findChild<QLineEdit*>(QStringLiteral("SetInputEditor"));
    edit->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(v.videoOpen());
    // Focus has to leave first, or the second setFocus would cause no focus event. The panel is
    // closed already and must stay closed: focus closes it and does not toggle it.
    edit->clearFocus();
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(v.videoOpen());
}

// confirmExit returns a task that stays suspended while the dialog is open, so the same function
// can look at the dialog and answer it. The answer given is to stay, which neither completes the
// workout nor sends it.
TEST_F(ViewTest, ExitWithFewExercisesOffersTwoChoicesAndLeavesWithoutSaving) {
    WorkoutView& v = open();
    settle();
    auto task = v.confirmExit();  // answered below while the dialog is open
    settle();
    const auto choices = visible<AppActionButton>(QStringLiteral("ExitChoice"));
    QStringList labels;
    for (auto* b : choices) labels << b->label();
    // With no progress in the session there are two choices, and their order is checked too.
    EXPECT_EQ(labels, (QStringList{"Continua", "Esci"}));
    // Clicking closes the dialog and its buttons go: pick the button first, then click it alone.
    AppActionButton* stay = nullptr;
    for (auto* b : choices)
        if (b->label() == "Continua") stay = b;
    ASSERT_NE(stay, nullptr);
    click(stay);
    // The answer resumes the task from the event loop: it must end before the task goes.
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(v.controller().session().completed);
    EXPECT_EQ(backend.count("POST", "/api/client/schedule/complete"), 0);
}

// A workout of one set, so a single tick makes it ready to finish. The main action then changes
// its meaning, and the second press sends the result.
TEST_F(ViewTest, FinishingSavesAndShowsTheCompletionPage) {
    QJsonObject w{{"id", "w-one"},
                  {"title", "Breve"},
                  {"exercises", QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 1}, {"reps", "10"}, {"rest", 60}}}}};
    WorkoutView& v = open(w);
    settle();
    // Without a weight the main action would ask for one and leave the set open.
    v.act(v.controller().session().setField(0, 0, "weight", "60"));
    v.mainAction();  // the only set: no rest
    settle();
    EXPECT_EQ(v.mainActionLabel(), "Allenamento completato");
    // 65 seconds are shown as "1 min", because the seconds are dropped.
    clock.advance(65000);
    v.mainAction();
    // The save is a request whose answer arrives through the event loop, so the page is waited
    // for. One POST must have been made by then.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<WorkoutCompletePage*>() != nullptr; }));
    auto* page = window->findChild<WorkoutCompletePage*>();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("CompleteTitle"))->text(), "Allenamento Completato!");
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("CompleteDuration"))->text().trimmed() == "1 min");
    EXPECT_EQ(backend.count("POST", "/api/client/schedule/complete"), 1);
}

// The server answers 422, and the session must stay as it was: not completed, with the main button
// still offering to finish, so the person can try again.
TEST_F(ViewTest, RefusedSaveShowsTheErrorAndKeepsTheSessionOpen) {
    backend.script("POST", "/api/client/schedule/complete", fake::Reply::detail(422, "Serie non valide"), 1);
    QJsonObject w{{"id", "w-one"}, {"title", "Breve"}, {"exercises", QJsonArray{QJsonObject{{"name", "Panca"}, {"sets", 1}}}}};
    WorkoutView& v = open(w);
    v.act(v.controller().session().setField(0, 0, "weight", "60"));
    v.mainAction();
    // The first press ticks the only set, which starts no rest as it is the last one. This second
    // press therefore goes straight to the save.
    v.mainAction();
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith("Errore nel completamento: "); }));
    EXPECT_FALSE(v.controller().session().completed);
    EXPECT_EQ(v.mainActionLabel(), "Allenamento completato");
}

TEST_F(ViewTest, AWorkoutOfAMillionSetsOpensCutToTheLimitAndSaysSo) {
    QJsonObject workout{{"id", "w-fuzz"},
                        {"title", "Scheda enorme"},
                        {"exercises", QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 1'000'000}, {"reps", "10"}, {"rest", 60}}}}};
    WorkoutView& page = open(workout);
    settle();
    EXPECT_EQ(page.controller().session().exercises.first().sets.size(), workout::kMaxSetsPerExercise);
    EXPECT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    // The limits are written out in this text, so a change of the 200 or the 100 has to be made
    // here as well.
    EXPECT_EQ(toastText(), QStringLiteral("Questo workout supera i limiti: mostro al massimo 200 esercizi e 100 serie per esercizio"));
    EXPECT_EQ(page.builtCards(), 1);
}

// The target is 1 minute. The last five seconds each give a sound, the end gives its own, and the
// minutes are written into the active set as if they had been typed.
TEST_F(ViewTest, CardioStopwatchReportsMinutesIntoTheActiveSet) {
    QJsonObject w{{"id", "w-c"},
                  {"title", "Cardio"},
                  {"exercises", QJsonArray{QJsonObject{{"name", "Tapis roulant"}, {"is_cardio", true}, {"duration_min", 1}, {"sets", 1}}}}};
    WorkoutView& v = open(w);
    settle();
    auto* panel = window->findChild<CardioPanel*>();
    ASSERT_TRUE(panel && panel->isVisible());
    CardioTimer* timer = panel->timer();
    ASSERT_TRUE(timer);
    timer->start();
    clock.advance(54000);
    EXPECT_TRUE(sounds.plays.isEmpty());
    // One jump of five seconds must still give a sound for each second in it. Advancing the clock
    // runs the timer step by step, not once at the end.
    clock.advance(5000);
    EXPECT_EQ(sounds.plays.size(), 5);  // 55 … 59 s
    clock.advance(1000);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(sounds.playedIds().last(), AppSounds::playerId("via"));
    EXPECT_EQ(v.controller().session().exercises[0].sets[0].text("duration"), "1");
    // The duration field shows it; typing replaces it key by key.
    auto* duration = window->findChild<CardioInput*>(QStringLiteral("CardioDuration"));
    EXPECT_EQ(duration->editor()->text(), "1");
    // Selecting all makes the typed "25" replace the "1" and not follow it.
    duration->editor()->selectAll();
    QTest::keyClicks(duration->editor(), "25");
    EXPECT_EQ(v.controller().session().exercises[0].sets[0].text("duration"), "25");
    // Each key changes the session, which in turn updates the page. The cursor still stands after
    // the second digit, so that update did not rewrite the field under the person's hands.
    EXPECT_EQ(duration->editor()->cursorPosition(), 2);
}

// Runs without the fixture, so it installs its own virtual clock and takes it out again at the
// end. The timer lives in an inner block so that it is gone before the clock is.
TEST(CardioTimerRules, PauseReportsMinutesBegunAndTargetsAreClamped) {
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    QList<int> reported;
    {
        CardioTimer t(30, [&](int m) { reported.append(m); });
        t.pause();  // nothing counted: nothing reported
        t.start();
        clock.advance(61000);
        t.pause();
        t.start();
        t.reset();
        t.start();
        clock.advance(59000);
        t.pause();
    }
    // 61 seconds count as 2 minutes begun. The reset then drops them without a report, so the next
    // 59 seconds give 1; had they been kept, 61 + 59 = 120 seconds would give 2.
    EXPECT_EQ(reported, (QList<int>{2, 1}));
    // Targets are given in minutes and kept between 1 and 600: 700 becomes 600 × 60 = 36000
    // seconds and 0 becomes 60. The text form has no hours, so the longest target reads "600:00".
    EXPECT_EQ(CardioTimer(700, {}).targetSeconds(), 36000);
    EXPECT_EQ(CardioTimer(0, {}).targetSeconds(), 60);
    EXPECT_EQ(CardioTimer::fmt(450), "07:30");
    EXPECT_EQ(CardioTimer::fmt(36000), "600:00");
    core::Clock::setInstance(nullptr);
}

TEST(SetInputRules, RangeModeDashAndTheValueRule) {
    // The last argument switches on the mode for rep ranges, which takes digits and a dash. The
    // field made with false further down accepts letters and spaces.
    SetInput input(QString(), "10", true);
    input.show();
    input.editor()->setFocus();
    QTest::keyClicks(input.editor(), "1x2");
    EXPECT_EQ(input.text(), "12");
    input.appendDash();
    // The text already ends in a dash, so the second call adds nothing.
    input.appendDash();
    EXPECT_EQ(input.text(), "12-");
    // The echo of the user's own typing never replaces the field; a new value from the session does.
    input.setValue("12-");
    EXPECT_EQ(input.text(), "12-");
    input.setValue("40");
    EXPECT_EQ(input.text(), "40");
    SetInput plain(QString(), "km", false);
    QTest::keyClicks(plain.editor(), "5 km");
    EXPECT_EQ(plain.text(), "5 km");
}

namespace {
// Stands in for a real media player and writes each call to a log. The log belongs to the test and
// must outlive the player, which holds it by reference.
class CountingPlayer : public ExerciseClipPlayer {
public:
    // The view is a child of the given parent, so Qt deletes it with that parent. The player keeps
    // a plain pointer and does not delete it.
    explicit CountingPlayer(QStringList& log, QWidget* parent) : m_log(log), m_view(new QWidget(parent)) {}
    QWidget* view() override { return m_view; }
    void open(const QString& url) override { m_log << "open " + url; }
    void play() override { m_log << "play"; }
    void pause() override { m_log << "pause"; }

private:
    QStringList& m_log;
    QWidget* m_view;
};
}  // namespace

TEST(ExerciseVideoViewRules, PlayersOnlyForPlayingViewsAndPausedWhenHidden) {
    QStringList log;
    int made = 0;
    // The factory is shared by the whole program and captures locals of this test by reference. It
    // has to be cleared before the test returns, or a later view would call into variables that no
    // longer exist.
    setExerciseClipPlayerFactory([&](QWidget* parent) {
        ++made;
        return std::make_unique<CountingPlayer>(log, parent);
    });
    {
        // Asked to play but with no address, so no player is made. The next view has an address
        // but is not asked to play, and gets none either.
        ExerciseVideoView none(QString(), true);
        EXPECT_FALSE(none.hasPlayer());
        ExerciseVideoView still("https://cdn.example/a.mp4", false);
        EXPECT_FALSE(still.hasPlayer());
        still.show();
        still.setInputs("https://cdn.example/a.mp4", true);
        EXPECT_TRUE(still.hasPlayer());
        EXPECT_TRUE(still.isPlaying());
        still.setInputs("https://cdn.example/a.mp4", false);
        EXPECT_FALSE(still.isPlaying());  // paused, the player kept
        still.setInputs("https://cdn.example/a.mp4", true);
        // Hiding pauses although the inputs still ask for playing. The view remembers that wish,
        // so showing it again resumes without a new setInputs call.
        still.hide();
        EXPECT_FALSE(still.isPlaying());
        still.show();
        EXPECT_TRUE(still.isPlaying());
        // A new address is opened in the player that exists already. That is why the count after
        // the block is 1 in spite of the pauses, the hiding and the second address.
        still.setInputs("https://cdn.example/b.mp4", true);
        EXPECT_EQ(log.filter("open").last(), "open https://cdn.example/b.mp4");
    }
    EXPECT_EQ(made, 1);
    setExerciseClipPlayerFactory({});
    EXPECT_DOUBLE_EQ(ExerciseVideoPlaceholder::iconSizeFor(50, 100), 22);
    EXPECT_DOUBLE_EQ(ExerciseVideoPlaceholder::iconSizeFor(400, 300), 64);
    EXPECT_DOUBLE_EQ(ExerciseVideoPlaceholder::iconSizeFor(20, 20), 14);
    EXPECT_FALSE(run(fetchExerciseThumbnail(QString())));
    EXPECT_FALSE(run(fetchExerciseThumbnail("https://cdn.example/a.mp4")));
    // The cache is shared by the whole program, so it is cleared to keep these lookups from
    // reaching later tests.
    clearExerciseThumbnailCache();
}

// The player as the demo client sees it, at a wide and a compact window,
// saved when MOVARA_SCREENSHOT_DIR names a folder (scripts/screenshot-workout).
TEST_F(ViewTest, RendersThePlayerAtWideAndCompactSizes) {
    testsupport::ProgramTheme theme;
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    // open() makes a window of 1000 × 800 each time, so the size under test is set afterwards and
    // followed by settle() to let the layout adapt.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        WorkoutView& v = open();
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return v.controller().videosReady(); }));
        settle();
        // An ASSERT in here leaves the lambda only. The test goes on with the next picture and is
        // still marked as failed.
        auto shoot = [&](const QString& name) {
            settle();
            const QImage shot = window->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            // Looks at every ninth pixel both ways, 160 × 100 points at 1440 × 900. More than 12
            // colours rules out an empty or one-coloured page without comparing against a stored
            // picture. This check runs even when no folder is set.
            QSet<QRgb> colours;
            for (int y = 0; y < shot.height(); y += 9)
                for (int x = 0; x < shot.width(); x += 9) colours.insert(shot.pixel(x, y));
            EXPECT_GT(colours.size(), 12) << name.toStdString();
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                EXPECT_TRUE(shot.save(QStringLiteral("%1/workout-%2-%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height())));
            }
        };
        auto& s = v.controller().session();
        v.act(s.setField(0, 0, "reps", "8"));
        v.act(s.setField(0, 0, "weight", "60"));
        shoot("start");
        v.mainAction();
        clock.advance(3000);
        shoot("resting");
        v.controller().skipRest();
        v.act(s.switchExercise(2));
        v.act(s.toggleSupersetCell(s.groupMembers(2), 2, 0));
        v.act(s.toggleSupersetCell(s.groupMembers(2), 3, 0));
        window->findChild<QScrollArea*>(QStringLiteral("ExerciseList"))->ensureWidgetVisible(v.cardFor(s.exercises[2].uid), 0, 0);
        shoot("superset");
        // The last exercise of the demo workout is the cardio one, so the pointer goes there for
        // the cardio picture.
        v.act(s.switchExercise(int(s.exercises.size()) - 1));
        shoot("cardio");
        v.setVideoOpen(true);
        clock.advance(400);
        shoot("video");
        // Leaving the session stored would let the next open() pick it up again, with its ticked
        // sets and moved pointer.
        v.controller().discard();  // the next size starts afresh
        window.reset();
        settle();
    }
    {
        WorkoutCompletePage page(3900, false);
        page.resize(1000, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, testsupport::kWaitMs));
        const QImage shot = page.grab().toImage();
        // The braces keep the if that the EXPECT macro expands to apart from the outer one.
        if (!dir.isEmpty()) { EXPECT_TRUE(shot.save(dir + QStringLiteral("/workout-complete-1000x700.png"))); }
    }
}

TEST_F(ViewTest, AnExecutionReportNeedsADescriptionAndIsSentOnce) {
    // SetUp signed in the client, but this report is sent by a trainer. The harness is restarted
    // for the second sign-in, and c() is read after it. No player page is opened here.
    harness->restart();
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.trainer")));
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    showReportExecutionSheet(window.get(), c().read(trainerServiceProvider), std::nullopt, QStringLiteral("Squat"),
                             AppLang::t(QStringLiteral("Libreria")));
    settle();
    auto* send = window->findChild<AppActionButton*>(QStringLiteral("ReportSend"));
    auto* field = window->findChild<QPlainTextEdit*>(QStringLiteral("ReportDescription"));
    ASSERT_TRUE(send && field);
    // Spaces alone do not count as a description, so sending stays off.
    field->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(send->isShownEnabled());
    field->setPlainText(QStringLiteral("  Le ginocchia cedono verso l'interno  "));
    EXPECT_TRUE(send->isShownEnabled());
    click(send);
    const QString path = QStringLiteral("/api/trainer/exercise-execution-report");
    ASSERT_TRUE(waitUntil([&] { return toastText() == "Segnalazione inviata"; }));
    ASSERT_EQ(backend.count("POST", path), 1);
    // The whole body is compared, so an extra key would fail too. The exercise id was given as
    // nullopt and no key is sent for it. The description loses its outer spaces.
    EXPECT_EQ(backend.requests("POST", path).first().jsonObject(),
              (QJsonObject{{"exercise_name", "Squat"}, {"source", "Libreria"}, {"description", "Le ginocchia cedono verso l'interno"}}));
    // The sheet closes after a successful send, which takes the button away and leaves no way to
    // send the same report twice.
    EXPECT_FALSE(window->findChild<AppActionButton*>(QStringLiteral("ReportSend")));
}

TEST_F(ViewTest, SwappingTakesAnAlternativeOrALibraryExerciseWithFreshSets) {
    WorkoutView& v = open();
    settle();
    auto& s = v.controller().session();
    // Ticks a set before the swap, so that the count of 0 afterwards shows that the sets are fresh
    // and not merely untouched.
    v.act(s.toggleActiveSet());
    v.controller().skipRest();
    // The bench has alternatives: exactly those are offered.
    v.openSwap(0);
    settle();
    QList<QWidget*> choices;
    for (QWidget* w : visible<QWidget>(QStringLiteral("SwapChoice"))) choices.append(w);
    ASSERT_EQ(choices.size(), 2);
    click(choices[1]);
    EXPECT_EQ(s.exercises[0].name(), "Chest press");
    EXPECT_EQ(s.exercises[0].completedCount(), 0);
    // The new exercise keeps the number of sets of the old one; only their progress is dropped.
    EXPECT_EQ(s.exercises[0].sets.size(), 4);
    EXPECT_EQ(toastText(), "Chest press sostituito!");
    // Without alternatives: the library, filtered to the exercise's own muscle group, then searched.
    v.openSwap(1);
    // The library comes from the backend, so the search field appears after a wait. The
    // alternatives above were part of the workout and needed none.
    ASSERT_TRUE(waitUntil([&] { return !visible<QLineEdit>(QStringLiteral("SwapSearch")).isEmpty(); }));
    // The number of choices before the search is kept, so that the smaller number after it proves
    // that the text filters.
    const int petto = int(visible<QWidget>(QStringLiteral("SwapChoice")).size());
    EXPECT_GT(petto, 0);
    QTest::keyClicks(visible<QLineEdit>(QStringLiteral("SwapSearch")).first(), "PANCA");
    settle();
    const auto found = visible<QWidget>(QStringLiteral("SwapChoice"));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_LT(int(found.size()), petto);
    // Typed in capitals and compared in lower case: the search does not depend on case. The first
    // label of each choice is taken as the exercise's name.
    for (QWidget* w : found) EXPECT_TRUE(w->findChild<QLabel*>()->text().toLower().contains("panca"));
    click(found.first());
    EXPECT_TRUE(s.exercises[1].name().toLower().contains("panca"));
    // A library exercise brings its id along, which later requests about this exercise can use.
    EXPECT_FALSE(s.exercises[1].text("exercise_id").isEmpty());
}

TEST_F(ViewTest, RemovingAnExerciseAsksAndRepairsThePointer) {
    WorkoutView& v = open();
    settle();
    auto& s = v.controller().session();
    // The pointer is on index 1 and the exercise before it is removed. It must drop to 0 to stay
    // on the same exercise, whose name is kept for the check.
    v.act(s.switchExercise(1));
    const QString second = s.exercises[1].name();
    v.openActions(0);
    settle();
    auto* remove = window->findChild<AppActionButton*>(QStringLiteral("Action_remove"));
    ASSERT_TRUE(remove);
    click(remove);
    // The action opens a question and removes nothing by itself. The confirming button is found by
    // its label among the visible ones.
    AppActionButton* confirm = nullptr;
    for (auto* b : visible<AppActionButton>())
        if (b->label() == "Rimuovi") confirm = b;
    ASSERT_TRUE(confirm);
    click(confirm);
    EXPECT_EQ(s.exercises[0].name(), second);
    EXPECT_EQ(s.currentExercise, 0);
}

// Closed while a shared exercise is being saved: the view is gone, and the
// save the server took still refreshes the shared exercises (the container
// was taken before the request, not read from the closed view).
TEST_F(ViewTest, AViewClosedWhileASharedExerciseIsSavedStillRefreshesTheGrants) {
    // The second exercise is the one the trainer shared ("sh-1").
    QJsonObject workout = fake::demoSessionWorkout();
    // Qt's JSON arrays and objects are values, so each of these is a copy. The changed exercise
    // has to be put back into the array and the array into the workout, or the page would open
    // with the old data.
    QJsonArray blocks = workout.value("exercises").toArray();
    QJsonObject shared = blocks.at(1).toObject();
    shared.insert("exercise_id", "sh-1");
    blocks.replace(1, shared);
    workout.insert("exercises", blocks);
    WorkoutView& v = open(workout);
    // This read also fills the provider, whose entry has no saved id yet. Without a refresh, the
    // same read at the end would give this old list again.
    const QList<QJsonObject> before = testsupport::run(c().future(sharedExercisesProvider));
    ASSERT_EQ(before.size(), 1);
    ASSERT_FALSE(before.first().contains("saved_exercise_id"));
    settle();
    const QString path = QStringLiteral("/api/client/shared-exercises/sh-1/save");
    // Answers on this path are held before the click, so the request is sure to be still open when
    // the window is destroyed.
    backend.setAnswersHeld(true, path);
    v.openActions(1);
    settle();
    auto* save = window->findChild<AppActionButton*>(QStringLiteral("Action_save"));
    ASSERT_TRUE(save);
    click(save);
    // Waits until the server has the request. Closing earlier could destroy the page before
    // anything was sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
    window.reset();
    settle();
    // Holding is switched off before the held answer goes out, so a further request on this path
    // would not be stopped in turn.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld();
    // The rest of the save and the reload it causes run with no page left. The list is read again
    // only once that work has come to an end.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QList<QJsonObject> after = testsupport::run(c().future(sharedExercisesProvider));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().value("saved_exercise_id").toString(), QStringLiteral("own-sh-1"));
}

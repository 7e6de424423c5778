// Sharing a trainer's own exercises when workouts are assigned: the name and
// split readers, the dialog's sentence, and the four outcomes of
// exerciseShareExtras against the demo trainer.

#include "widgets/library/exercise_share_consent.h"

#include "widgets/account_sheets_fixture.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"

#include <QJsonArray>

using testsupport::Pending;
using testsupport::run;
using testsupport::start;
using testsupport::waitUntil;

namespace {

// Three plain tests feed literal JSON to the readers and the sentence builder and compare whole
// results. The fixture then signs in, creates one workout with the trainer's own exercises and one
// from the catalogue, and runs exerciseShareExtras against them. A test stores the sharing
// settings first, starts the call and waits for its Pending value. That value has three readings:
// nullopt stops the assignment, an empty object lets it go on with nothing added, and
// share_exercises carries the decision.
const QString kSharePath = QStringLiteral("/api/trainer/me/settings/share-exercises");

QJsonObject exerciseEntry(const char* id, const char* name) { return QJsonObject{{"exercise_id", id}, {"name", name}}; }

// Ownership comes from owner_id: the number 7 counts as an owner, while an empty string or a
// missing field leaves the exercise in the catalogue. That is why "Stacco" is in no expected list
// although w1 contains it.
TEST(ExerciseShareNames, PersonalExercisesAreFoundByIdOrNameOnceEach) {
    const QList<QJsonObject> library{
        QJsonObject{{"id", "own-1"}, {"name", "Squat con pausa"}, {"owner_id", "t1"}},
        QJsonObject{{"id", "own-2"}, {"name", "Circuito  Core"}, {"owner_id", 7}},
        QJsonObject{{"id", "cat-1"}, {"name", "Panca piana"}},
        QJsonObject{{"id", "cat-2"}, {"name", "Stacco"}, {"owner_id", ""}},
    };
    // The entries differ from the library on purpose. "Squat" reaches own-1 by its id, and "
    // circuito core " reaches own-2 by name despite case, outer spaces and the double space
    // inside. The numeric id 2 must match the assigned id "2", and the text entry and the text in
    // place of a list are skipped.
    const QList<QJsonObject> workouts{
        QJsonObject{{"id", "w1"},
                    {"exercises", QJsonArray{exerciseEntry("cat-1", "Panca piana"), exerciseEntry("own-1", "Squat"),
                                             QJsonObject{{"items", QJsonArray{QJsonObject{{"name", " circuito core "}},
                                                                              exerciseEntry("cat-2", "Stacco")}}}}}},
        QJsonObject{{"id", 2}, {"exercises", QJsonArray{exerciseEntry("own-1", "Squat con pausa"), "not a map"}}},
        QJsonObject{{"id", "w3"}, {"exercises", QJsonArray{exerciseEntry("own-2", "Circuito")}}},
        QJsonObject{{"id", "w4"}, {"exercises", "none"}},
    };
    struct Case {
        const char* name;
        QStringList ids;
        QStringList expected;
    };
    // The expected names are spelled as in the library, not as in the workout. In the last row w1
    // finds own-2 by name and w3 finds it by id; those are two different keys, so "Circuito  Core"
    // comes twice.
    const Case cases[] = {
        {"catalogue only", {"w4"}, {}},
        {"by id and, inside a group, by name", {"w1"}, {"Squat con pausa", "Circuito  Core"}},
        {"the same exercise in two workouts is named once", {"w1", "2"}, {"Squat con pausa", "Circuito  Core"}},
        {"a workout not assigned is not read", {"2"}, {"Squat con pausa"}},
        {"an id and a name of the same exercise count as two keys", {"w1", "w3"}, {"Squat con pausa", "Circuito  Core", "Circuito  Core"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(personalExerciseNamesIn(library, c.ids, workouts), c.expected);
    }
    // With a library that holds just "Panca piana", the entry for own-1 in w1 has nothing to
    // resolve to and gives no name, even though it carries one itself.
    EXPECT_TRUE(personalExerciseNamesIn({library.at(2)}, {"w1"}, workouts).isEmpty());
}

TEST(ExerciseShareNames, SplitSchedulesGiveTheirWorkoutsOnceInOrder) {
    struct Case {
        const char* name;
        QJsonObject split;
        QStringList expected;
    };
    // In the first row day 1 gives w1, day 2 is rest, day 3 names w1 again through "id" and is
    // dropped, day 4 gives w2 as plain text and the null is skipped. Plain texts count as ids
    // inside a map but not inside a list, and the number 5 becomes "5".
    const Case cases[] = {
        {"map with rest and a repeated workout",
         QJsonObject{{"schedule", QJsonObject{{"1", QJsonObject{{"workout_id", "w1"}}}, {"2", "rest"}, {"3", QJsonObject{{"id", "w1"}}},
                                              {"4", "w2"}, {"5", QJsonValue::Null}}}},
         {"w1", "w2"}},
        {"list of maps", QJsonObject{{"schedule", QJsonArray{QJsonObject{{"workout_id", 5}}, QJsonObject{{"workout_id", "rest"}}}}}, {"5"}},
        {"list of plain ids", QJsonObject{{"schedule", QJsonArray{"w1", "w2"}}}, {}},
        {"no schedule", QJsonObject{{"schedule", "w1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workoutIdsOfSplit(c.split), c.expected);
    }
}

TEST(ExerciseShareNames, TheSentenceNamesTheFirstTwo) {
    // The question starts with a space because it is joined straight to each first sentence. Past
    // two names the rest is counted: three names leave "un altro", five leave "altri 3" (5 - 2).
    const QString ask = QStringLiteral(" Vuoi che Giulia possa salvarli nella sua lista esercizi?");
    EXPECT_EQ(exerciseShareSentence({"A"}, "Giulia"), QStringLiteral("«A» è un tuo esercizio.") + ask);
    EXPECT_EQ(exerciseShareSentence({"A", "B"}, "Giulia"), QStringLiteral("«A», «B» sono tuoi.") + ask);
    EXPECT_EQ(exerciseShareSentence({"A", "B", "C"}, "Giulia"), QStringLiteral("«A», «B» e un altro sono tuoi.") + ask);
    EXPECT_EQ(exerciseShareSentence({"A", "B", "C", "D", "E"}, "Giulia"), QStringLiteral("«A», «B» e altri 3 sono tuoi.") + ask);
}

class ExerciseShareExtrasTest : public testsupport::AccountSheetsTest {
protected:
    // The base class has to be set up first, since the session and container used here come from
    // it. A failed assertion in SetUp keeps the test body from running without a workout.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        // The second own exercise sits inside an "items" group, so the dialog's sentence can name
        // both only if groups are read too.
        service = c().read(trainerServiceProvider);
        // A workout with two of the demo trainer's own exercises and a catalogue one.
        const QJsonObject created = run(service->createWorkout(QJsonObject{
            {"name", "Forza gambe"},
            {"exercises", QJsonArray{exerciseEntry("own-001", "Squat con pausa e fascia elastica"),
                                     QJsonObject{{"items", QJsonArray{exerciseEntry("own-002", "Circuito core Marco")}}}}}}));
        workoutId = created.value("id").toString();
        ASSERT_FALSE(workoutId.isEmpty());
        const QJsonObject plain = run(service->createWorkout(
            QJsonObject{{"name", "Panca e trazioni"}, {"exercises", QJsonArray{exerciseEntry("ex-panca-piana", "Panca piana")}}}));
        catalogueWorkoutId = plain.value("id").toString();
    }
    // Stores both switches on the server, then drops the cached profile and exercise list so that
    // the next call reads the new values instead of those of the previous case. The service takes
    // ask before enabled, the reverse of this method's order.
    void settings(bool enabled, bool ask) {
        run(service->setShareExercises(ask, enabled));
        c().invalidate(trainerDataProvider);
        c().invalidate(trainerExercisesProvider);
    }
    // Starts the call without waiting, because with asking switched on it stays open until a
    // dialog button is pressed.
    void ask(Pending<std::optional<QJsonObject>>& out) {
        start(exerciseShareExtras(window.get(), &c(), QStringLiteral("Giulia Rossi"), {workoutId}), out);
    }
    bool dialogShown() const { return shown<QWidget>(QStringLiteral("exerciseShareContent")) != nullptr; }

    std::shared_ptr<TrainerService> service;
    QString workoutId;
    QString catalogueWorkoutId;
};

TEST_F(ExerciseShareExtrasTest, TheSettingsDecideWithoutADialog) {
    struct Case {
        const char* name;
        bool enabled;
        bool ask;
        QStringList workouts;
        QJsonObject expected;
    };
    // Sharing switched off wins over ask and adds nothing. In the last row both switches are on,
    // yet there is no own exercise to ask about. The text "catalogue" is just a marker that
    // selects catalogueWorkoutId below; an empty list selects workoutId.
    const Case cases[] = {
        {"sharing off", false, true, {}, QJsonObject()},
        {"sharing without asking", true, false, {}, QJsonObject{{"share_exercises", true}}},
        {"only catalogue exercises", true, true, {QStringLiteral("catalogue")}, QJsonObject()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        settings(cs.enabled, cs.ask);
        Pending<std::optional<QJsonObject>> out;
        start(exerciseShareExtras(window.get(), &c(), QStringLiteral("Giulia Rossi"),
                                  cs.workouts.isEmpty() ? QStringList{workoutId} : QStringList{catalogueWorkoutId}),
              out);
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        EXPECT_FALSE(dialogShown());
        // The expected object is wrapped so that an empty object is compared as a present value.
        // It must not pass for nullopt, which is the answer of a cancelled dialog.
        EXPECT_EQ(*out.value, std::optional<QJsonObject>(cs.expected));
    }
    Pending<std::optional<QJsonObject>> noContainer;
    // Without a container no settings can be read, and the call still ends with the empty object.
    start(exerciseShareExtras(window.get(), nullptr, QStringLiteral("Giulia Rossi"), {workoutId}), noContainer);
    ASSERT_TRUE(waitUntil([&] { return noContainer.done; }));
    EXPECT_EQ(*noContainer.value, std::optional<QJsonObject>(QJsonObject()));
}

TEST_F(ExerciseShareExtrasTest, TheDialogAnswersAndDontAskStopsTheQuestions) {
    settings(true, true);
    struct Case {
        const char* button;
        bool dontAsk;
        std::optional<QJsonObject> expected;
    };
    // The row with dontAsk must stay last: it switches asking off on the server, and a row after
    // it would wait for a dialog that no longer comes.
    const Case cases[] = {
        {"exerciseShareCancel", false, std::nullopt},
        {"exerciseShareNo", false, QJsonObject{{"share_exercises", false}}},
        {"exerciseShareNo", true, QJsonObject{{"share_exercises", false}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.button) + (cs.dontAsk ? " + non chiedere più" : ""));
        // Forgets the requests of the setup and of earlier rows, so that the PATCH count below
        // belongs to this row alone.
        backend.clearRequests();
        Pending<std::optional<QJsonObject>> out;
        ask(out);
        ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
        EXPECT_EQ(shownText(QStringLiteral("exerciseShareSentence")),
                  QStringLiteral("«Squat con pausa e fascia elastica», «Circuito core Marco» sono tuoi. "
                                 "Vuoi che Giulia Rossi possa salvarli nella sua lista esercizi?"));
        if (cs.dontAsk) {
            shot(QStringLiteral("exercise-share-dialog"));
            press(QStringLiteral("exerciseShareDontAsk"));
        }
        press(QString::fromLatin1(cs.button));
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        EXPECT_EQ(*out.value, cs.expected);
        const auto patches = backend.requests(QStringLiteral("PATCH"), kSharePath);
        // An answer by itself stores nothing. With the box ticked exactly one PATCH goes out, and
        // its body holds ask alone, which leaves the sharing switch as it was.
        ASSERT_EQ(patches.size(), cs.dontAsk ? 1 : 0);
        if (cs.dontAsk) { EXPECT_EQ(patches.first().jsonObject(), (QJsonObject{{"ask", false}})); }
    }
    // From now on the assignment shares without asking, whatever was answered.
    Pending<std::optional<QJsonObject>> later;
    ask(later);
    ASSERT_TRUE(waitUntil([&] { return later.done; }));
    EXPECT_FALSE(dialogShown());
    // The last answer was "No", but it applied to that assignment. Sharing is still enabled and
    // asking is now off, so the result is true.
    EXPECT_EQ(*later.value, std::optional<QJsonObject>(QJsonObject{{"share_exercises", true}}));
}

TEST_F(ExerciseShareExtrasTest, AProfileThatDoesNotComeWithinEightSecondsLetsTheAssignmentGoOn) {
    settings(true, true);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/data"), fake::Reply::silent(), 1);
    // The silent reply is scripted before the cached profile is dropped; otherwise the new read
    // could get a normal answer and the time limit would not be reached.
    c().invalidate(trainerDataProvider);
    Pending<std::optional<QJsonObject>> out;
    ask(out);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/trainer/data"), 1));
    settle();
    // Stops 100 ms short of the limit, where the call must still be waiting. The next step of 200
    // ms ends 100 ms past it.
    clock.advance(kExerciseShareReadTimeoutMs - 100);
    settle();
    EXPECT_FALSE(out.done);
    clock.advance(200);
    ASSERT_TRUE(waitUntil([&] { return out.done; }));
    EXPECT_EQ(*out.value, std::optional<QJsonObject>(QJsonObject()));
    EXPECT_FALSE(dialogShown());
    // The silent request ends (the program retries once) before the test's clock goes.
    backend.dropAllConnections();
    // Time moves here by hand, so each poll advances it by 100 ms to let the wait before the retry
    // run out.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(100);
        return !c().read(trainerDataProvider).isLoading();
    }));
}

}  // namespace

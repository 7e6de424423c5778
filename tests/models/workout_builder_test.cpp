/*
 * Drives the workout builder through its edits and checks the JSON it saves. Most edits arrive as
 * drops: a catalogue exercise adds a new entry, while a payload taken from an existing entry moves
 * it, either to the main area or into a group. The operations test compares a one-line summary of
 * the saved blocks, and other tests check single keys, loading with and without a catalogue, and
 * the text typed into a card. Standalone exercises are saved ahead of the groups, whatever order a
 * loaded workout had.
 */
#include "models/workout_builder.h"

#include "config/api_config.h"

#include <QJsonDocument>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Bad JSON is recorded as a failure and gives an empty object, so the test goes on with a workout
// that has no exercises.
QJsonObject parseObject(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Has the shape of a catalogue record, with muscle_group instead of the muscle key used in saved
// blocks. Its id comes back as exercise_id, not as the id of the block.
QJsonObject catalogueExercise(const QString& id, const QString& name, const QString& muscle) {
    return {{"id", id}, {"name", name}, {"muscle_group", muscle}, {"type", "Compound"}};
}

// The saved blocks in one line: "Panca, Squat | superset Superset 1 x3 [Curl, Dip]".
QString describeBuilder(const WorkoutBuilderModel& m) {
    // Works from the saved body, not from the model's lists, so a failing row means that the data
    // to be sent is wrong.
    QStringList singles, parts;
    for (const QJsonValue& v : m.saveBody().value("exercises").toArray()) {
        const QJsonObject b = v.toObject();
        if (b.value("kind") == QLatin1String("exercise")) {
            // The parts list stays empty until the first group is met, so a filled one here means
            // that the standalone exercises were not saved first.
            EXPECT_TRUE(parts.isEmpty()) << "an exercise block after a group";
            singles << b.value("name").toString();
            continue;
        }
        QStringList items;
        for (const QJsonValue& i : b.value("items").toArray()) items << i.toObject().value("name").toString();
        // The repeat count sits under a different key for each kind of group: sets for a superset,
        // rounds for a circuit.
        const int count = b.value("kind") == QLatin1String("superset") ? b.value("sets").toInt() : b.value("rounds").toInt();
        // The first arg() call fills the two texts %1 and %2 together; the count and the joined
        // items then take %3 and %4.
        parts << QStringLiteral("%1 %2 x%3 [%4]")
                     .arg(b.value("kind").toString(), b.value("label").toString())
                     .arg(count)
                     .arg(items.join(", "));
    }
    // Prepended only when there are standalone exercises, so a workout made of groups alone gets
    // no stray separator at the front.
    if (!singles.isEmpty()) parts.prepend(singles.join(", "));
    return parts.join(" | ");
}

// The ids of the first two are repeated as text in the saved-body and loading tests, so both
// places must change together.
const QJsonObject kPanca = catalogueExercise("ex-1", "Panca piana", "petto");
const QJsonObject kSquat = catalogueExercise("ex-2", "Squat", "gambe");
const QJsonObject kCurl = catalogueExercise("ex-3", "Curl con manubri", "bicipiti");
const QJsonObject kDip = catalogueExercise("ex-4", "Dip", "tricipiti");

// Keys are created when an exercise is added, so the tests look them up by name. The first match
// wins, which requires names to be unique within a model.
QString keyOf(WorkoutBuilderModel& m, const QString& name) {
    for (const BuilderExercise& e : m.exercises)
        if (e.name == name) return e.localKey;
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
}

// Gives what a drag of an existing card carries, so that dropping it moves the entry and does not
// add a second one. The name must belong to an entry, because the result of entry() is used at
// once.
QJsonObject moveOf(WorkoutBuilderModel& m, const QString& name) { return m.entry(keyOf(m, name))->movePayload(); }

}  // namespace

// Every editing operation, starting from three standalone exercises and one
// superset holding two more, and the blocks a save sends afterwards.
TEST(WorkoutBuilderModelTest, OperationsAndTheBlocksTheySave) {
    struct Case {
        const char* name;
        std::function<void(WorkoutBuilderModel&)> op;
        const char* saved;
    };
    // Looks the id up when the operation runs, since each row gets a new model. The first group is
    // the superset made by the set-up below.
    const auto ss = [](WorkoutBuilderModel& m) { return m.groups.first().id; };
    // The first row shows the starting state, against which the other rows can be read. Dropping
    // without a target entry appends to the area or group; dropping before a key inserts ahead of
    // that entry, so Squat dropped before Alzate gives Dip, Squat, Alzate. An entry moved between
    // areas leaves the old one.
    const Case cases[] = {
        {"nothing", [](WorkoutBuilderModel&) {},
         "Panca piana, Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate]"},
        {"add from the catalogue goes last among the standalone ones",
         [](WorkoutBuilderModel& m) { m.acceptDrop(catalogueExercise("ex-9", "Plank", "addome"), std::nullopt); },
         "Panca piana, Squat, Curl con manubri, Plank | superset Superset 1 x3 [Dip, Alzate]"},
        {"add from the catalogue before an entry",
         [](WorkoutBuilderModel& m) { m.acceptDropBefore(catalogueExercise("ex-9", "Plank", "addome"), std::nullopt, keyOf(m, "Squat")); },
         "Panca piana, Plank, Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate]"},
        {"add into a group at its end",
         [ss](WorkoutBuilderModel& m) { m.acceptDrop(catalogueExercise("ex-9", "Plank", "addome"), ss(m)); },
         "Panca piana, Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate, Plank]"},
        {"reorder: move the last standalone before the first",
         [](WorkoutBuilderModel& m) { m.acceptDropBefore(moveOf(m, "Curl con manubri"), std::nullopt, keyOf(m, "Panca piana")); },
         "Curl con manubri, Panca piana, Squat | superset Superset 1 x3 [Dip, Alzate]"},
        {"group: a standalone entry dropped on the group becomes its last member",
         [ss](WorkoutBuilderModel& m) { m.acceptDrop(moveOf(m, "Panca piana"), ss(m)); },
         "Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate, Panca piana]"},
        {"group: a standalone entry dropped on a member's card lands before it",
         [ss](WorkoutBuilderModel& m) { m.acceptDropBefore(moveOf(m, "Squat"), ss(m), keyOf(m, "Alzate")); },
         "Panca piana, Curl con manubri | superset Superset 1 x3 [Dip, Squat, Alzate]"},
        {"ungroup: a member dropped on the main area is standalone and last",
         [](WorkoutBuilderModel& m) { m.acceptDrop(moveOf(m, "Dip"), std::nullopt); },
         "Panca piana, Squat, Curl con manubri, Dip | superset Superset 1 x3 [Alzate]"},
        {"a drop onto its own card changes nothing",
         [](WorkoutBuilderModel& m) { m.acceptDropBefore(moveOf(m, "Squat"), std::nullopt, keyOf(m, "Squat")); },
         "Panca piana, Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate]"},
        {"a move naming a gone entry changes nothing",
         [](WorkoutBuilderModel& m) {
             // Carries a key that no entry has. The name is included so that, if the payload were
             // mistaken for a new exercise, "Ghost" would appear in the saved line.
             const QJsonObject gone{{"_moveKey", "zzzzzzzzzzzz"}, {"name", "Ghost"}};
             m.acceptDrop(gone, std::nullopt);
             m.acceptDropBefore(gone, std::nullopt, keyOf(m, "Squat"));
         },
         "Panca piana, Squat, Curl con manubri | superset Superset 1 x3 [Dip, Alzate]"},
        {"remove an entry", [](WorkoutBuilderModel& m) { m.removeEntry(keyOf(m, "Squat")); },
         "Panca piana, Curl con manubri | superset Superset 1 x3 [Dip, Alzate]"},
        {"delete a group with its members",
         [ss](WorkoutBuilderModel& m) { m.deleteGroup(ss(m)); }, "Panca piana, Squat, Curl con manubri"},
        {"add a circuit, then move two entries into it",
         [](WorkoutBuilderModel& m) {
             // The number in the label counts groups of both kinds: with one superset present, the
             // first circuit is called "Circuit 2". It starts with 3 rounds.
             const QString c = m.addGroup(BlockKind::circuit).id;
             m.acceptDrop(moveOf(m, "Squat"), c);
             m.acceptDrop(moveOf(m, "Dip"), c);
         },
         "Panca piana, Curl con manubri | superset Superset 1 x3 [Alzate] | circuit Circuit 2 x3 [Squat, Dip]"},
        {"group count: 5 replaces, 0, -2, letters and empty are ignored",
         [ss](WorkoutBuilderModel& m) {
             // The valid 5 goes first, so an accepted later text would show in the result. The
             // count stays at 5, which also proves that "-2" is not read as 2.
             for (const char* t : {"5", "0", "-2", "abc", ""}) m.setGroupCount(ss(m), QString::fromLatin1(t));
         },
         "Panca piana, Squat, Curl con manubri | superset Superset 1 x5 [Dip, Alzate]"},
        {"a new group after deleting the first is numbered by the count, not uniquely",
         [ss](WorkoutBuilderModel& m) {
             // With one group present the new one becomes "Superset 2". Deleting the first leaves
             // one again, so the next is also "Superset 2". Labels can therefore repeat, and
             // groups have to be addressed by id.
             m.addGroup(BlockKind::superset);
             m.deleteGroup(ss(m));
             m.addGroup(BlockKind::superset);
         },
         "Panca piana, Squat, Curl con manubri | superset Superset 2 x3 [] | superset Superset 2 x3 []"},
    };
    for (const Case& c : cases) {
        WorkoutBuilderModel m;
        // A fresh model for each row keeps the operations independent. The order of these drops is
        // the order in the expected lines, and the group has to exist before its two members can
        // be dropped into it.
        for (const QJsonObject& e : {kPanca, kSquat, kCurl}) m.acceptDrop(e, std::nullopt);
        const QString g = m.addGroup(BlockKind::superset).id;
        m.acceptDrop(kDip, g);
        m.acceptDrop(catalogueExercise("ex-5", "Alzate", "spalle"), g);
        c.op(m);
        EXPECT_EQ(describeBuilder(m), QString::fromUtf8(c.saved)) << c.name;
    }
}

TEST(WorkoutBuilderModelTest, SavedBodyOfOneWorkout) {
    WorkoutBuilderModel m;
    m.title = QStringLiteral("Upper A");
    // A null QString, to show that the body still carries a text and not a JSON null.
    m.duration = QString();
    m.acceptDrop(kPanca, std::nullopt);
    const BuilderGroup& g = m.addGroup(BlockKind::superset);
    // Copied because addGroup() returns a reference to a group held by the model, while the id is
    // still needed after more changes to it.
    const QString gid = g.id;
    m.acceptDrop(kCurl, gid);
    // A timed exercise as the catalogue gives it, without id or muscle, so the keys left out of
    // its saved item can be checked below.
    m.acceptDrop(QJsonObject{{"name", "Tapis roulant"}, {"type", "cardio"}, {"default_duration", 900}}, gid);
    // The order does not affect the result: four sets first, then 8 written to each of them, ends
    // as 8, 8, 8, 8.
    ASSERT_TRUE(m.exercises[0].commitSets("4"));
    ASSERT_TRUE(m.exercises[0].commitReps("8"));

    const QJsonObject body = m.saveBody();
    EXPECT_EQ(body.value("title"), QJsonValue("Upper A"));
    EXPECT_EQ(body.value("duration"), QJsonValue(""));  // sent as an empty text
    EXPECT_EQ(body.value("difficulty"), QJsonValue("intermediate"));
    const QJsonArray blocks = body.value("exercises").toArray();
    // Four things were added, but the two exercises in the group are nested in it, which leaves
    // Panca piana and the superset.
    ASSERT_EQ(blocks.size(), 2);

    const QJsonObject panca = blocks.at(0).toObject();
    EXPECT_EQ(panca.value("kind"), QJsonValue("exercise"));
    // The key that identifies the entry in the builder is saved as the block id, so it can be
    // found under the same key after loading.
    EXPECT_EQ(panca.value("id"), QJsonValue(m.exercises[0].localKey));
    EXPECT_EQ(panca.value("muscle"), QJsonValue("petto"));
    EXPECT_EQ(panca.value("sets"), QJsonValue(4));
    // The sets have equal reps, so the summary is the single number 8; the values per set are in
    // set_reps.
    EXPECT_EQ(panca.value("reps"), QJsonValue(8));
    EXPECT_EQ(panca.value("rest"), QJsonValue(60));
    EXPECT_EQ(panca.value("exercise_id"), QJsonValue("ex-1"));
    EXPECT_EQ(panca.value("set_reps"), QJsonValue(QJsonArray{8, 8, 8, 8}));
    EXPECT_EQ(panca.value("is_cardio"), QJsonValue(false));
    // An untimed exercise says is_cardio false but has no minutes, and without a video it has no
    // video_id key.
    EXPECT_FALSE(panca.contains("duration_min"));
    EXPECT_FALSE(panca.contains("video_id"));

    const QJsonObject superset = blocks.at(1).toObject();
    EXPECT_EQ(superset.value("kind"), QJsonValue("superset"));
    EXPECT_EQ(superset.value("id"), QJsonValue(gid));
    EXPECT_EQ(superset.value("label"), QJsonValue("Superset 1"));
    EXPECT_EQ(superset.value("sets"), QJsonValue(3));
    const QJsonArray items = superset.value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    // A timed exercise: one set of 10, its minutes from the default duration, no exercise id.
    const QJsonObject tapis = items.at(1).toObject();
    EXPECT_EQ(tapis.value("sets"), QJsonValue(1));
    EXPECT_EQ(tapis.value("set_reps"), QJsonValue(QJsonArray{10}));
    EXPECT_EQ(tapis.value("is_cardio"), QJsonValue(true));
    // The default duration of 900 is in seconds: 900 / 60 = 15 minutes.
    EXPECT_EQ(tapis.value("duration_min"), QJsonValue(15));
    EXPECT_FALSE(tapis.contains("exercise_id"));
    EXPECT_FALSE(tapis.contains("muscle"));
}

TEST(WorkoutBuilderModelTest, LoadingAndSavingWithoutEditsGivesTheSameBlocks) {
    // Mixes the forms a stored workout can have: a circuit ahead of the standalone exercises, a
    // block without kind, an entry that is not an object, reps as a number or as a range, and
    // items with or without set_reps.
    const QJsonObject workout = parseObject(R"({
        "id": 42, "title": "Gambe e core", "duration": 50, "difficulty": "expert",
        "exercises": [
          {"kind": "circuit", "id": "c1", "label": "Finisher", "rounds": 4, "note": "dropped",
           "items": [{"id": "i1", "name": "Burpees", "sets": 1, "reps": 10, "rest": 0, "set_reps": [10],
                      "is_cardio": false}]},
          {"kind": "exercise", "id": "e1", "name": "Squat", "muscle": "gambe", "sets": 3, "reps": 12, "rest": 90,
           "exercise_id": "ex-2", "set_reps": [12, 10, 8], "is_cardio": false, "video_id": "v7"},
          {"id": "e2", "name": "  panca PIANA ", "sets": 2, "reps": "8-10", "rest": 60},
          "not a block",
          {"kind": "superset", "id": "s1", "label": "Superset 1", "sets": 3,
           "items": [{"id": "i2", "name": "Curl con manubri", "muscle": "bicipiti", "sets": 3, "reps": 12, "rest": 45},
                     {"id": "i3", "name": "Cyclette", "sets": 1, "reps": 10, "rest": 60, "is_cardio": true, "duration_min": 25}]}
        ]})");
    // The third record has a video but no muscle, and the workout's curl has no exercise_id, so
    // its link can only be found through the name.
    const QList<QJsonObject> catalogue{kPanca, kSquat,
                                       QJsonObject{{"id", "ex-3"}, {"name", "Curl con manubri"}, {"video_url", "/v/curl.mp4"}}};

    WorkoutBuilderModel m;
    m.load(workout, catalogue);
    EXPECT_EQ(m.workoutId, QString("42"));
    EXPECT_EQ(m.title, QString("Gambe e core"));
    EXPECT_EQ(m.duration, QString("50"));
    EXPECT_EQ(m.difficulty, QString("expert"));  // unknown values are kept as they are
    // The circuit was first in the input but comes after the standalone exercises here; groups
    // keep their order among themselves. The odd spaces belong to the name "  panca PIANA ", which
    // is saved untouched even though the lookup trims it. The text entry is gone.
    EXPECT_EQ(describeBuilder(m), "Squat,   panca PIANA  | circuit Finisher x4 [Burpees] | superset Superset 1 x3 [Curl con manubri, Cyclette]");

    // Saved block ids serve as keys after loading, so entries can be asked for by the ids in the
    // JSON above.
    const BuilderExercise* squat = m.entry("e1");
    ASSERT_TRUE(squat);
    EXPECT_EQ(squat->exerciseId, QString("ex-2"));
    EXPECT_EQ(squat->setReps, (QList<int>{12, 10, 8}));
    // With differing sets the text runs from the lowest to the highest value: 12, 10, 8 reads
    // "8-12".
    EXPECT_EQ(squat->repsText(), QString("8-12"));
    const BuilderExercise* panca = m.entry("e2");
    ASSERT_TRUE(panca);
    EXPECT_EQ(panca->exerciseId, QString("ex-1"));  // found by its trimmed, lower-cased name
    EXPECT_EQ(panca->setReps, (QList<int>{10, 10}));  // a reps range without set_reps reads as 10
    const BuilderExercise* curl = m.entry("i2");
    ASSERT_TRUE(curl);
    // The catalogue holds a path relative to the server, and the base URL is put in front of it.
    EXPECT_EQ(curl->videoLink, ApiConfig::baseUrl() + "/v/curl.mp4");
    // A group member is an ordinary entry that carries the id of its group, so it is found through
    // entry() like a standalone one.
    EXPECT_EQ(curl->groupId, QString("s1"));
    const BuilderExercise* cyclette = m.entry("i3");
    ASSERT_TRUE(cyclette);
    EXPECT_TRUE(cyclette->cardio);
    EXPECT_EQ(cyclette->minutes, 25);

    const QJsonObject first = m.saveBody();
    WorkoutBuilderModel again;
    // The second load takes the first save as its input. Comparing two saves is what makes
    // equality possible, because the original workout is reordered and completed by the first
    // load.
    again.load(QJsonObject{{"id", "42"}, {"title", first.value("title")}, {"duration", first.value("duration")},
                           {"difficulty", first.value("difficulty")}, {"exercises", first.value("exercises")}},
               catalogue);
    EXPECT_EQ(again.saveBody(), first);
    // Extra keys of groups and the video id are not carried by the builder.
    const QJsonArray blocks = first.value("exercises").toArray();
    // After the reordering, index 0 is the squat, which came with video id "v7", and index 2 is
    // the circuit, which came with a note.
    EXPECT_FALSE(blocks.at(0).toObject().contains("video_id"));
    EXPECT_FALSE(blocks.at(2).toObject().contains("note"));
    // The input had the number 50. The model keeps the duration as text, so it is saved as text.
    EXPECT_EQ(first.value("duration"), QJsonValue("50"));
}

TEST(WorkoutBuilderModelTest, LoadingWithoutCatalogueKeepsSavedIdsOnly) {
    const QJsonObject workout = parseObject(R"({"title": "X", "exercises": [
        {"id": "a", "name": "Squat", "exercise_id": "ex-2"}, {"id": "b", "name": "Panca piana"}]})");
    WorkoutBuilderModel m;
    // With an empty catalogue the first exercise keeps the id stored with it. The second has a
    // name but nothing to match it against, so its id stays empty and no failure is raised.
    m.load(workout, {});
    EXPECT_EQ(m.entry("a")->exerciseId, QString("ex-2"));
    EXPECT_FALSE(m.entry("a")->videoLink.has_value());
    EXPECT_EQ(m.entry("b")->exerciseId, QString());
    EXPECT_FALSE(m.workoutId.has_value());
    EXPECT_EQ(m.difficulty, QString("intermediate"));
    WorkoutBuilderModel empty;
    // A record without an exercises key loads as an empty workout.
    empty.load(QJsonObject{{"title", "Vuoto"}}, {});
    EXPECT_TRUE(empty.exercises.isEmpty());
    EXPECT_EQ(empty.blockCount(), 0);
}

TEST(WorkoutBuilderModelTest, CardCommits) {
    struct Case {
        const char* what;
        QList<int> start;
        // A pointer to a member function lets one table drive the four commit methods, which share
        // the same signature.
        bool (BuilderExercise::*commit)(const QString&);
        const char* text;
        // The value the commit returns: true when the text was taken over, false when it was
        // ignored and the entry stays as it was.
        bool changed;
        QList<int> setReps;
        int rest;
        int minutes;
    };
    // Growing repeats the last value, so 12, 10 with "3" becomes 12, 10, 10; an empty list grows
    // with 10. Sets and minutes refuse 0, while rest accepts it. Reps must be a plain number, so
    // "8-12" is ignored, but rest and minutes pick out the digits, so "90s" gives 90. The 60 and
    // 20 repeated in the last columns are the defaults of an entry whose rest and minutes were not
    // touched.
    const Case cases[] = {
        {"sets grow with the last value", {12, 10}, &BuilderExercise::commitSets, "3", true, {12, 10, 10}, 60, 20},
        {"sets cut", {12, 10}, &BuilderExercise::commitSets, "1", true, {12}, 60, 20},
        {"sets grow from nothing with 10", {}, &BuilderExercise::commitSets, "2", true, {10, 10}, 60, 20},
        {"sets 0 ignored", {12, 10}, &BuilderExercise::commitSets, "0", false, {12, 10}, 60, 20},
        {"reps set every set", {12, 10, 8}, &BuilderExercise::commitReps, "15", true, {15, 15, 15}, 60, 20},
        {"reps letters ignored", {12, 10, 8}, &BuilderExercise::commitReps, "abc", false, {12, 10, 8}, 60, 20},
        {"reps empty ignored", {12, 10, 8}, &BuilderExercise::commitReps, " ", false, {12, 10, 8}, 60, 20},
        {"reps range ignored", {12}, &BuilderExercise::commitReps, "8-12", false, {12}, 60, 20},
        {"rest keeps digits", {10}, &BuilderExercise::commitRest, "90s", true, {10}, 90, 20},
        {"rest 0 accepted", {10}, &BuilderExercise::commitRest, "0", true, {10}, 0, 20},
        {"rest without digits ignored", {10}, &BuilderExercise::commitRest, "s", false, {10}, 60, 20},
        {"minutes keep digits", {10}, &BuilderExercise::commitMinutes, " 25 min", true, {10}, 60, 25},
        {"minutes 0 ignored", {10}, &BuilderExercise::commitMinutes, "0", false, {10}, 60, 20},
    };
    for (const Case& c : cases) {
        BuilderExercise::Spec spec;
        spec.name = "X";
        spec.setReps = c.start;
        // Each row commits to an entry of its own, so no text typed in one row affects the next.
        BuilderExercise e = BuilderExercise::make(spec);
        // The parentheses around the member access are required, because a call binds more tightly
        // than the .* operator.
        EXPECT_EQ((e.*c.commit)(QString::fromLatin1(c.text)), c.changed) << c.what;
        EXPECT_EQ(e.setReps, c.setReps) << c.what;
        EXPECT_EQ(e.rest, c.rest) << c.what;
        EXPECT_EQ(e.minutes, c.minutes) << c.what;
    }
    BuilderExercise::Spec same;
    // Only the number of sets is given, so the reps come from the default of 10. Three equal
    // values read as "10", not as a range.
    same.sets = 3;
    EXPECT_EQ(BuilderExercise::make(same).repsText(), QString("10"));
    // With no sets there is nothing to summarise and the text is "0", yet reps() still answers
    // with the default 10. The two must not be taken for the same value.
    same.sets = 0;
    EXPECT_EQ(BuilderExercise::make(same).repsText(), QString("0"));
    EXPECT_EQ(BuilderExercise::make(same).reps(), 10);
}

// The client builder's state: loading a workout to edit, the saved body
// (strength and cardio entries, videos, notes, supersets and circuits),
// choosing and unchoosing, groups made, dissolved and emptied, the block
// moves, the preset sheets' readings and the repeat dialog's.

#include "models/client_workout_builder.h"

#include <QJsonDocument>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A failed parse is recorded with EXPECT, as ASSERT can't be used in a function that returns a
// value. The caller then gets an empty object and the test runs on, so the first message, which
// prints the text, is the one to read.
QJsonObject parse(const char* text) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// The id is the name in lower case with dashes, "Panca piana" giving "panca-piana". It is input
// only: the entries expected in the saved body have no id.
QJsonObject catalogueItem(const QString& name, const QString& muscle = QStringLiteral("petto"),
                          const QString& type = QStringLiteral("forza")) {
    return {{"id", name.toLower().replace(' ', '-')}, {"name", name}, {"muscle", muscle}, {"type", type}};
}

// The block order in one line: "A, [superset: B, D], C".
QString describeClientBuilder(const ClientWorkoutBuilder& b) {
    // Works from exercisesJson(), so order tests check what would be saved and not the internal
    // lists. A group without members prints as "[superset: ]".
    QStringList parts;
    for (const QJsonValue& v : b.exercisesJson()) {
        const QJsonObject o = v.toObject();
        // A saved plain exercise has no "kind" key; only groups write one. Loaded exercises may
        // have it, but it is gone by the time they are written.
        if (!o.contains("kind")) {
            parts << o.value("name").toString();
            continue;
        }
        QStringList items;
        for (const QJsonValue& i : o.value("items").toArray()) items << i.toObject().value("name").toString();
        parts << QStringLiteral("[%1: %2]").arg(o.value("kind").toString(), items.join(", "));
    }
    return parts.join(", ");
}

// The names must differ: toggling the same name again removes it and returns false, which fails
// the expectation. Entries keep the order given, so the positions used below count from the first
// name as 0.
ClientWorkoutBuilder withChosen(const QStringList& names) {
    ClientWorkoutBuilder b;
    for (const QString& n : names) EXPECT_TRUE(b.toggleExercise(catalogueItem(n)));
    return b;
}

// Runs the shortest path from an empty builder to a body. The title is a plain field and keeps its
// spaces until saveBody() trims it; the duration is held without its unit, and "45" becomes "45
// min" only on saving.
TEST(ClientWorkoutBuilder, ANewWorkoutSavesItsDefaultsAndEntries) {
    ClientWorkoutBuilder b;
    b.title = QStringLiteral("  Push Day ");
    QJsonObject bike = catalogueItem("Cyclette", "cardio", "cardio");
    bike.insert("video_url", "https://cdn.example.com/bike.mp4");
    QJsonObject bench = catalogueItem("Panca piana");
    bench.insert("video_id", "v-42");
    // An extra catalogue key, to show that entries copy known fields only: the expected bench
    // entry has no thumbnail.
    bench.insert("thumbnail_url", "https://cdn.example.com/x.jpg");
    ASSERT_TRUE(b.toggleExercise(bench));
    ASSERT_TRUE(b.toggleExercise(bike));
    b.selection[0].note = QStringLiteral("presa stretta");

    const QJsonObject body = b.saveBody();
    // QJsonObject returns its keys sorted, so the list is alphabetical. Comparing all of them also
    // catches a key too many.
    EXPECT_EQ(body.keys(), (QStringList{"difficulty", "duration", "exercises", "image_url", "title"}));
    EXPECT_EQ(body.value("title"), "Push Day");
    EXPECT_EQ(body.value("duration"), "45 min");
    EXPECT_EQ(body.value("difficulty"), "Intermedio");
    // Together with the key list above, this says that a missing cover is sent as an explicit null
    // and not left out.
    EXPECT_TRUE(body.value("image_url").isNull());
    const QJsonArray list = body.value("exercises").toArray();
    ASSERT_EQ(list.size(), 2);
    // Whole objects are compared, so absent keys count too. A strength entry has sets, reps and
    // rest, a cardio entry only duration_min. A missing video_id is written as empty text, while
    // video_url and note are left out when there is none.
    EXPECT_EQ(list.at(0).toObject(), parse(R"({"name": "Panca piana", "muscle": "petto", "type": "forza", "video_id": "v-42",
        "is_cardio": false, "sets": 3, "reps": "10", "rest": 60, "alternatives": [], "note": "presa stretta"})"));
    EXPECT_EQ(list.at(1).toObject(), parse(R"({"name": "Cyclette", "muscle": "cardio", "type": "cardio", "video_id": "",
        "video_url": "https://cdn.example.com/bike.mp4", "is_cardio": true, "duration_min": 20, "alternatives": []})"));
}

// A flag that is set decides alone, in both directions: the last "Tapis roulant" has a cardio name
// and a cardio type, yet false makes it strength. Without a flag either the name or the type is
// enough, and the type is compared without regard to case.
TEST(ClientWorkoutBuilder, CardioComesFromTheFlagTheNameOrTheType) {
    struct Case {
        const char* name;
        const char* type;
        std::optional<bool> flag;
        bool cardio;
    } cases[] = {{"Panca piana", "forza", std::nullopt, false}, {"Tapis roulant", "forza", std::nullopt, true},
                 {"Jumping jack", "CARDIO", std::nullopt, true},  {"Tapis roulant", "cardio", false, false},
                 {"Panca piana", "forza", true, true}};
    for (const Case& c : cases) {
        ClientExerciseEntry e;
        e.name = QString::fromLatin1(c.name);
        e.type = QString::fromLatin1(c.type);
        e.cardioFlag = c.flag;
        EXPECT_EQ(e.isCardio(), c.cardio) << c.name << " " << c.type;
        // toJson() has to follow the same decision as isCardio(): an entry has sets or
        // duration_min, never both.
        EXPECT_EQ(e.toJson().contains("sets"), !c.cardio) << c.name;
        EXPECT_EQ(e.toJson().contains("duration_min"), c.cardio) << c.name;
    }
}

TEST(ClientWorkoutBuilder, LoadingAWorkoutToEditAndSavingItBack) {
    ClientWorkoutBuilder b;
    // The input mixes value types on purpose: a number as id and as reps, a text where a boolean
    // belongs, a fraction, a block and an alternative that are no objects. None of them may stop
    // the load or displace its neighbours.
    b.load(parse(R"({"id": 77, "title": "Gambe", "duration": "50 min", "image_url": "  ", "extra": 1,
        "exercises": [
          {"kind": "exercise", "id": "blk1", "name": "Squat", "muscle_group": "gambe", "sets": 5, "reps": 5, "rest": 150,
           "type": "forza", "video_url": "https://v/sq.mp4", "weight": 80, "note": "profondo",
           "alternatives": [{"name": "Leg press"}, "junk"]},
          "not a block",
          {"kind": "superset", "id": "ss1", "label": "Finale", "sets": 4, "items": [
             {"name": "Affondi", "reps": "12-10-8"}, {"name": "Cyclette", "is_cardio": "yes", "duration_min": 12.9}]},
          {"kind": "circuit", "id": "cc1", "label": "Core", "rounds": 2, "items": []}
        ]})"));
    EXPECT_TRUE(b.isEditing());
    EXPECT_EQ(b.workoutId, QStringLiteral("77"));
    // The unit is taken off on loading and put back on saving. If it stayed, the body below would
    // read "50 min min".
    EXPECT_EQ(b.duration, QStringLiteral("50"));
    EXPECT_EQ(b.level, QStringLiteral("Intermedio"));
    EXPECT_FALSE(b.coverUrl) << "a blank cover is none";
    // The selection is one flat list that holds group members too: Squat 0, Affondi 1, Cyclette 2.
    // The text block and the empty circuit add nothing to it.
    ASSERT_EQ(b.selection.size(), 3);
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("Squat, [superset: Affondi, Cyclette], [circuit: ]"));
    const ClientExerciseEntry& squat = b.selection.at(0);
    EXPECT_EQ(squat.muscle, QStringLiteral("gambe"));
    // Reps are kept as text because values such as "12-10-8" must fit, so the number 5 becomes
    // "5".
    EXPECT_EQ(squat.reps, QStringLiteral("5"));
    EXPECT_EQ(squat.alternatives.size(), 1);
    EXPECT_EQ(b.selection.at(2).durationMin, 12) << "a fraction is cut";
    // This tests whether the optional is empty, so a stored false would fail here. The difference
    // matters: a stored false would overrule the name and make Cyclette a strength entry.
    EXPECT_FALSE(b.selection.at(2).cardioFlag) << "only a boolean sets the flag";
    EXPECT_TRUE(b.selection.at(2).isCardio()) << "by name";

    const QJsonArray saved = b.saveBody().value("exercises").toArray();
    EXPECT_EQ(b.saveBody().value("duration"), "50 min");
    EXPECT_EQ(saved.at(0).toObject(), parse(R"({"name": "Squat", "muscle": "gambe", "type": "forza", "video_id": "",
        "video_url": "https://v/sq.mp4", "is_cardio": false, "sets": 5, "reps": "5", "rest": 150,
        "alternatives": [{"name": "Leg press"}], "note": "profondo"})"))
        << "block id and unknown keys are dropped";
    // Groups keep their id and label through a round trip, unlike plain exercises. Their one count
    // is written as "sets" for a superset and as "rounds" for a circuit.
    const QJsonObject superset = saved.at(1).toObject();
    EXPECT_EQ(superset.value("id"), "ss1");
    EXPECT_EQ(superset.value("label"), "Finale");
    EXPECT_EQ(superset.value("sets"), 4);
    EXPECT_FALSE(superset.contains("rounds"));
    EXPECT_EQ(superset.value("items").toArray().at(0).toObject().value("reps"), "12-10-8");
    EXPECT_EQ(saved.at(2).toObject(), parse(R"({"kind": "circuit", "id": "cc1", "label": "Core", "rounds": 2, "items": []})"));
}

// Each input sets one field besides the id, so the other two show their defaults. A duration that
// isn't a number with the known unit, such as "1h", stays as it is. The cover is trimmed only to
// see whether it is blank: the stored address keeps its leading space.
TEST(ClientWorkoutBuilder, LoadedDurationLevelAndCover) {
    struct Case {
        const char* json;
        const char* duration;
        const char* level;
        std::optional<QString> cover;
    } cases[] = {{R"({"id": "a", "duration": 60})", "60", "Intermedio", std::nullopt},
                 {R"({"id": "a", "duration": "1h"})", "1h", "Intermedio", std::nullopt},
                 {R"({"id": "a", "difficulty": "Avanzato"})", "45", "Avanzato", std::nullopt},
                 {R"({"id": "a", "image_url": " https://c/x.jpg"})", "45", "Intermedio", QStringLiteral(" https://c/x.jpg")}};
    for (const Case& c : cases) {
        ClientWorkoutBuilder b;
        b.load(parse(c.json));
        EXPECT_EQ(b.duration, QString::fromLatin1(c.duration)) << c.json;
        EXPECT_EQ(b.level, QString::fromLatin1(c.level)) << c.json;
        EXPECT_EQ(b.coverUrl, c.cover) << c.json;
        EXPECT_TRUE(b.selection.isEmpty());
    }
}

TEST(ClientWorkoutBuilder, ChoosingTwiceUnchoosesAndAGroupKeepsItsPlace) {
    ClientWorkoutBuilder b = withChosen({"A", "B", "C", "D"});
    EXPECT_TRUE(b.isSelected("A"));
    EXPECT_FALSE(b.isSelected("a")) << "names match exactly";
    // Positions 3 and 1 are D and B. Members follow the list order, not the order of the
    // positions, and the group stands where its first member stood, so B leads and C moves behind
    // the group.
    const auto id = b.createGroup(BlockKind::superset, {3, 1}, QStringLiteral("Superset"));
    ASSERT_TRUE(id);
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, [superset: B, D], C"));
    // Nothing has set a count yet, so 3 is what a new superset starts with.
    EXPECT_EQ(b.group(*id)->count, 3);
    EXPECT_EQ(b.ungrouped().size(), 2);

    EXPECT_FALSE(b.toggleExercise(catalogueItem("D"))) << "choosing a chosen name removes it";
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, [superset: B], C"));
    // Entries are removed by uid, since positions shift with each removal. With D gone, position 1
    // is B.
    b.removeEntry(b.selection.at(1).uid);  // B, the last member
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, [superset: ], C")) << "an emptied group stays";

    EXPECT_TRUE(b.toggleExercise(catalogueItem("E")));
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, [superset: ], C, E")) << "new entries join the end ungrouped";
    // The group has no members to put back, so dissolving it just takes its block away.
    b.dissolveGroup(*id);
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, C, E"));
    EXPECT_TRUE(b.groups.isEmpty());
}

TEST(ClientWorkoutBuilder, GroupsFormDissolveAndMove) {
    ClientWorkoutBuilder b = withChosen({"A", "B", "C", "D", "E"});
    EXPECT_FALSE(b.createGroup(BlockKind::circuit, {2}, "Circuito")) << "one entry is no group";
    // The positions are unsorted again; the members still come out as C, D, E.
    const auto circuit = b.createGroup(BlockKind::circuit, {4, 2, 3}, QStringLiteral("Circuito"));
    ASSERT_TRUE(circuit);
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, B, [circuit: C, D, E]"));
    // The request is refused as a whole: A is free, but C at position 2 is already in the circuit.
    // A stays a plain block.
    EXPECT_FALSE(b.createGroup(BlockKind::superset, {0, 2}, "Superset")) << "grouped entries cannot join another group";

    // Set before the moves and read after them, to show that the count travels with the group.
    b.setRepeat(*circuit, 2);
    // Block positions count a group as one: A is 0, B is 1 and the circuit 2, although the
    // selection holds five entries.
    b.moveBlock(2, 0);  // the circuit to the top
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("[circuit: C, D, E], A, B"));
    // The target is counted while the moved block is still in the list, so moving down lands one
    // place lower in number. Taking the circuit out leaves A, B, and target 2 becomes 1, between
    // them.
    b.moveBlock(0, 2);  // reported position 2 = before B
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("A, [circuit: C, D, E], B"));
    // A target equal to the number of blocks is valid and means behind the last. Without A the
    // list is circuit, B; target 3 becomes 2, the end.
    b.moveBlock(0, 3);  // to the end
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("[circuit: C, D, E], B, A"));
    EXPECT_EQ(b.exercisesJson().at(0).toObject().value("rounds"), 2);

    b.dissolveGroup(*circuit);
    EXPECT_EQ(describeClientBuilder(b), QStringLiteral("C, D, E, B, A")) << "members back at the group's place";
}

// The sheet functions return whether the text was accepted and leave the field alone when it
// wasn't, so rejected rows show the defaults 3, "10", 60 and 20. Units behind the number are
// ignored. Zero is refused for sets and duration but is a valid rest.
TEST(ClientWorkoutBuilder, PresetSheetAndRepeatReadings) {
    struct SheetCase {
        const char* sheet;
        const char* text;
        bool accepted;
        const char* shown;  // the field afterwards
    } sheets[] = {{"sets", "4", true, "4"},        {"sets", "0", false, "3"},         {"sets", "abc", false, "3"},
                  {"sets", "5 serie", true, "5"},  {"reps", " 12-10-8 ", true, "12-10-8"}, {"reps", "  ", false, "10"},
                  {"reps", "AMRAP", true, "AMRAP"}, {"rest", "90s", true, "90"},        {"rest", "0", true, "0"},
                  {"rest", "s", false, "60"},       {"duration", "0", false, "20"},    {"duration", "45'", true, "45"}};
    for (const SheetCase& c : sheets) {
        // A new entry for each row, or a value accepted earlier would hide the default a rejected
        // row must show.
        ClientExerciseEntry e;
        const QString sheet = QString::fromLatin1(c.sheet), text = QString::fromLatin1(c.text);
        bool ok = false;
        QString shown;
        // The comma operator finishes the call before the field is read, so shown holds the value
        // afterwards. The same goes for the next three lines.
        if (sheet == "sets") ok = ClientWorkoutBuilder::applySets(e, text), shown = QString::number(e.sets);
        if (sheet == "reps") ok = ClientWorkoutBuilder::applyReps(e, text), shown = e.reps;
        if (sheet == "rest") ok = ClientWorkoutBuilder::applyRest(e, text), shown = QString::number(e.rest);
        if (sheet == "duration") ok = ClientWorkoutBuilder::applyDuration(e, text), shown = QString::number(e.durationMin);
        EXPECT_EQ(ok, c.accepted) << c.sheet << " \"" << c.text << "\"";
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.sheet << " \"" << c.text << "\"";
    }
    // Numbers are brought into the range 1 to 20, so 25 gives 20 and -3 gives 1, instead of being
    // refused as in the sheets. Spaces around the number and a plus sign are fine. "abc" and empty
    // text give the second argument, here 5.
    const std::pair<const char*, int> repeats[] = {{"0", 1},   {"-3", 1}, {"25", 20}, {"7", 7},   {" 8 ", 8},
                                                   {"+4", 4},  {"abc", 5}, {"5x", 5},  {"", 5}};
    for (const auto& [text, expected] : repeats)
        EXPECT_EQ(ClientWorkoutBuilder::parseRepeat(QString::fromLatin1(text), 5), expected) << text;

    ClientExerciseEntry e;
    ClientWorkoutBuilder::setNote(e, QStringLiteral("   "));
    EXPECT_TRUE(e.note.isEmpty());
    // A note that is too long is cut to the limit, not refused.
    ClientWorkoutBuilder::setNote(e, QString(250, QChar('x')));
    EXPECT_EQ(e.note.size(), ClientExerciseEntry::kMaxNoteLength);
}

TEST(ClientWorkoutBuilder, LibraryIdsAndAlternatives) {
    // The second and third names are equal once trimmed and compared without case, so the order of
    // the library decides which id is found.
    const QList<QJsonObject> library{{{"id", ""}, {"name", "Vuoto"}},
                                     {{"id", 12}, {"name", " Panca Piana "}},
                                     {{"id", "x"}, {"name", "panca piana"}}};
    EXPECT_EQ(ClientWorkoutBuilder::libraryIdFor(QStringLiteral("panca piana "), library), QStringLiteral("12"));
    EXPECT_FALSE(ClientWorkoutBuilder::libraryIdFor(QStringLiteral("Vuoto"), library)) << "the first match has no id";
    EXPECT_FALSE(ClientWorkoutBuilder::libraryIdFor(QStringLiteral("Squat"), library));
    EXPECT_FALSE(ClientWorkoutBuilder::libraryIdFor(QStringLiteral("Squat"), {}));

    // Fields the source lacks are written as empty text and the id isn't carried over. Where both
    // muscle keys exist, as in the next check, muscle_group wins.
    EXPECT_EQ(ClientExerciseEntry::alternativeOf(QJsonObject{{"name", "Croci"}, {"muscle", "petto"}, {"id", 3}}),
              parse(R"({"name": "Croci", "muscle": "petto", "type": "", "video_id": "", "video_url": ""})"));
    EXPECT_EQ(ClientExerciseEntry::alternativeOf(QJsonObject{{"name", "Dip"}, {"muscle_group", "tricipiti"}, {"muscle", "x"}})
                  .value("muscle"),
              "tricipiti");
}

}  // namespace

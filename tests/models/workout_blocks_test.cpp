/*
 * Checks how workout blocks are read from JSON, written back and flattened into a plain run of
 * exercises. Parsing helpers turn literal text into arrays or single objects, which go through the
 * exercise reader, the list reader or the flattening functions. Reading is lenient: values of the
 * wrong type fall back to defaults and entries that are not objects are dropped. Ids missing from
 * the input are generated at reading time, so the tests check their form and difference, not their
 * value.
 */
#include "models/workout_blocks.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Text that is not valid JSON is recorded as a failure and yields an empty array, so the caller
// carries on with no blocks.
QJsonArray blocksJson(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.array();
}

// Wraps one object in brackets to reuse the array parser. The outer QByteArray holds the joined
// text and lives until the call has returned, which keeps the constData() pointer valid.
QJsonObject blockJson(const char* text) { return blocksJson(QByteArray(QByteArray("[") + text + "]").constData()).at(0).toObject(); }

// The anchors make this a check of the whole id: exactly twelve lower-case letters or digits.
bool isBlockId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]{12}$"));
    return pattern.match(id).hasMatch();
}

}  // namespace

TEST(WorkoutBlocksTest, ExerciseFieldsAndDefaults) {
    struct Case {
        const char* name;
        const char* json;
        const char* expectedName;
        std::optional<QString> muscle;
        int sets;
        // Kept as a raw JSON value because reps may be a number or a text. Undefined stands for
        // absent, which is not the same as a JSON null.
        QJsonValue reps;
        int rest;
        std::optional<QString> videoId;
    };
    // Missing, null and wrongly typed values share the same defaults: 3 sets, 60 rest, an empty
    // name and no reps. Truncation shows in rest 45.9, which becomes 45 where rounding would give
    // 46, and in sets 3.7, which stays 3.
    const Case cases[] = {
        {"bare", "{}", "", std::nullopt, 3, QJsonValue(QJsonValue::Undefined), 60, std::nullopt},
        {"all known keys",
         R"({"kind": "exercise", "id": "e1", "name": "Panca", "muscle": "petto", "sets": 5, "reps": 8, "rest": 90,
             "video_id": "v9"})",
         "Panca", QStringLiteral("petto"), 5, QJsonValue(8), 90, QStringLiteral("v9")},
        {"muscle from muscle_group", R"({"muscle_group": "dorso"})", "", QStringLiteral("dorso"), 3,
         QJsonValue(QJsonValue::Undefined), 60, std::nullopt},
        {"muscle wins over muscle_group", R"({"muscle": "spalle", "muscle_group": "dorso"})", "",
         QStringLiteral("spalle"), 3, QJsonValue(QJsonValue::Undefined), 60, std::nullopt},
        {"numbers truncated toward zero", R"({"sets": 3.7, "rest": 45.9})", "", std::nullopt, 3,
         QJsonValue(QJsonValue::Undefined), 45, std::nullopt},
        {"reps kept as a range text", R"({"reps": "8-12"})", "", std::nullopt, 3, QJsonValue(QStringLiteral("8-12")),
         60, std::nullopt},
        {"null reps is absent", R"({"reps": null, "sets": null})", "", std::nullopt, 3,
         QJsonValue(QJsonValue::Undefined), 60, std::nullopt},
        {"wrong types read as missing", R"({"name": 4, "sets": "x", "rest": [], "muscle": false})", "", std::nullopt,
         3, QJsonValue(QJsonValue::Undefined), 60, std::nullopt},
        {"numeric ids become text", R"({"video_id": 42})", "", std::nullopt, 3, QJsonValue(QJsonValue::Undefined), 60,
         QStringLiteral("42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExerciseBlock b = ExerciseBlock::fromJson(blockJson(c.json));
        EXPECT_EQ(b.name, QString::fromUtf8(c.expectedName));
        EXPECT_EQ(b.muscle, c.muscle);
        EXPECT_EQ(b.sets, c.sets);
        EXPECT_EQ(b.reps, c.reps);
        EXPECT_EQ(b.rest, c.rest);
        EXPECT_EQ(b.videoId, c.videoId);
        // Only one row brings an id; for the others this shows that one was filled in.
        EXPECT_FALSE(b.id.isEmpty());
    }
}

TEST(WorkoutBlocksTest, ExerciseWritesKnownKeysAndKeepsOthers) {
    const ExerciseBlock b = ExerciseBlock::fromJson(
        blockJson(R"({"id": "e1", "name": "Squat", "muscle_group": "gambe", "reps": "8-12", "note": "lento",
                     "tempo": {"down": 3}})"));
    const QJsonObject out = b.toJson();
    EXPECT_EQ(out.value("kind").toString(), QStringLiteral("exercise"));
    EXPECT_EQ(out.value("muscle").toString(), QStringLiteral("gambe"));
    // The value of muscle_group has moved to muscle, so the old key is not carried along as an
    // unknown one.
    EXPECT_FALSE(out.contains("muscle_group"));
    EXPECT_EQ(out.value("reps").toString(), QStringLiteral("8-12"));
    EXPECT_EQ(out.value("sets").toInt(), 3);
    EXPECT_EQ(out.value("rest").toInt(), 60);
    EXPECT_EQ(out.value("note").toString(), QStringLiteral("lento"));
    EXPECT_EQ(out.value("tempo").toObject().value("down").toInt(), 3);
    EXPECT_FALSE(out.contains("video_id"));
    // Seven known keys (kind, id, name, muscle, sets, reps, rest) plus the two unknown ones, note
    // and tempo. The absent video id adds none.
    EXPECT_EQ(out.size(), 9);
    // Written and read again, nothing changes.
    EXPECT_EQ(ExerciseBlock::fromJson(out).toJson(), out);
}

TEST(WorkoutBlocksTest, IdsAreGeneratedForEachRead) {
    const QJsonObject noId = blockJson(R"({"name": "Plank"})");
    const ExerciseBlock a = ExerciseBlock::fromJson(noId);
    const ExerciseBlock b = ExerciseBlock::fromJson(noId);
    EXPECT_TRUE(isBlockId(a.id)) << a.id.toStdString();
    EXPECT_TRUE(isBlockId(b.id)) << b.id.toStdString();
    // The same object read twice gets two ids, so an id does not follow from the content. It stays
    // stable only once it has been written out and read back.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(ExerciseBlock::fromJson(blockJson(R"({"id": 7})")).id, QStringLiteral("7"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) seen.insert(newBlockId());
    // The set drops repeats, so it reaches 200 only if no two generated ids were equal.
    EXPECT_EQ(seen.size(), 200);
}

TEST(WorkoutBlocksTest, GroupsReadTheirKindsKeysAndItems) {
    const WorkoutBlocks blocks = blocksFromJson(blocksJson(R"([
        {"kind": "superset", "id": "s1", "sets": 4, "rounds": 9, "items": [{"name": "A"}, "x", {"name": "B", "kind": "circuit"}],
         "color": "red"},
        {"kind": "circuit", "sets": 7, "items": [{"name": "C"}]},
        {"kind": "ghost", "name": "D"},
        5,
        {"kind": "superset", "label": "Braccia", "items": "none"}
    ])"));
    // Five entries give four blocks: the bare 5 is dropped, while the unknown kind "ghost" and the
    // superset with unusable items stay.
    ASSERT_EQ(blocks.size(), 4);

    // The cast gives nullptr when the block has another type, so the assertion below must come
    // before the first use of the pointer.
    const auto* superset = dynamic_cast<const SupersetBlock*>(blocks[0].get());
    ASSERT_NE(superset, nullptr);
    EXPECT_EQ(superset->id, QStringLiteral("s1"));
    EXPECT_EQ(superset->label, QStringLiteral("Superset"));
    EXPECT_EQ(superset->sets, 4);
    ASSERT_EQ(superset->items.size(), 2);  // the text item is dropped
    // This item says it is a circuit, but inside a group it is read as a plain exercise and its
    // kind is not written back.
    EXPECT_EQ(superset->items[1].name, QStringLiteral("B"));
    const QJsonObject supersetJson = superset->toJson();
    // The superset takes its count from sets. The rounds key is known but belongs to circuits, so
    // it is left out, whereas the unknown color is kept.
    EXPECT_FALSE(supersetJson.contains("rounds"));
    EXPECT_EQ(supersetJson.value("color").toString(), QStringLiteral("red"));
    for (const QJsonValue& item : supersetJson.value("items").toArray()) EXPECT_FALSE(item.toObject().contains("kind"));

    const auto* circuit = dynamic_cast<const CircuitBlock*>(blocks[1].get());
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(circuit->label, QStringLiteral("Circuit"));
    // The input has sets 7 but no rounds. The circuit does not borrow that value and falls back to
    // 1.
    EXPECT_EQ(circuit->rounds, 1);
    EXPECT_TRUE(isBlockId(circuit->id));
    EXPECT_FALSE(circuit->toJson().contains("sets"));
    EXPECT_EQ(circuit->toJson().value("rounds").toInt(), 1);

    const auto* other = dynamic_cast<const ExerciseBlock*>(blocks[2].get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, QStringLiteral("D"));
    // The unknown kind is not preserved: the block is saved as an exercise from now on.
    EXPECT_EQ(other->toJson().value("kind").toString(), QStringLiteral("exercise"));

    const auto* noItems = dynamic_cast<const SupersetBlock*>(blocks[3].get());
    ASSERT_NE(noItems, nullptr);
    EXPECT_EQ(noItems->label, QStringLiteral("Braccia"));
    // Items that are not an array leave the group empty; the block itself and its label survive.
    EXPECT_TRUE(noItems->items.isEmpty());

    // The list written and read back gives the same list.
    const QJsonArray written = blocksToJson(blocks);
    // Ids generated in the first read are part of the written array, so the second read takes them
    // over. Without that the two arrays would differ.
    EXPECT_EQ(blocksToJson(blocksFromJson(written)), written);
}

TEST(WorkoutBlocksTest, FlattenForExecutionTagsGroupItems) {
    const QList<QJsonObject> run = flattenExercisesJson(blocksJson(R"([
        {"id": "w", "name": "Riscaldamento"},
        {"kind": "superset", "id": "s1", "label": "Petto", "sets": 4,
         "items": [{"id": "a", "name": "Panca", "sets": 2}, {"id": "b", "name": "Croci"}]},
        {"kind": "circuit", "id": "c1", "items": [{"id": "c", "name": "Burpee"}, {"id": "d", "name": "Squat"}]},
        {"id": "z", "name": "Stretching"}
    ])"));
    struct Expected {
        const char* id;
        const char* groupKind;  // nullptr: not in a group
        const char* groupId;
        const char* groupLabel;
        int groupRepeat;
        int sets;
    };
    // Four blocks become six exercises in their original order. Item "a" has 2 sets of its own
    // inside a group repeated 4 times, and the two numbers stay apart. Item "b" has none and gets
    // the default 3. The circuit has neither rounds nor label, hence 1 and "Circuit".
    const Expected expected[] = {
        {"w", nullptr, nullptr, nullptr, 0, 3},       {"a", "superset", "s1", "Petto", 4, 2},
        {"b", "superset", "s1", "Petto", 4, 3},       {"c", "circuit", "c1", "Circuit", 1, 3},
        {"d", "circuit", "c1", "Circuit", 1, 3},      {"z", nullptr, nullptr, nullptr, 0, 3},
    };
    // Must stop the test on a mismatch, as the loop indexes the run by the length of the expected
    // table.
    ASSERT_EQ(run.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const QJsonObject& item = run[qsizetype(i)];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(item.value("id").toString(), QString::fromLatin1(e.id));
        EXPECT_FALSE(item.contains("kind"));
        EXPECT_EQ(item.value("sets").toInt(), e.sets);  // the item's own sets stay
        // Standalone exercises lack the group keys altogether, so their presence is what marks
        // membership.
        if (!e.groupKind) {
            EXPECT_FALSE(item.contains("_groupKind"));
            EXPECT_FALSE(item.contains("_groupRepeat"));
            continue;
        }
        EXPECT_EQ(item.value("_groupKind").toString(), QString::fromLatin1(e.groupKind));
        EXPECT_EQ(item.value("_groupId").toString(), QString::fromLatin1(e.groupId));
        EXPECT_EQ(item.value("_groupLabel").toString(), QString::fromLatin1(e.groupLabel));
        EXPECT_EQ(item.value("_groupRepeat").toInt(), e.groupRepeat);
    }
}

TEST(WorkoutBlocksTest, PlainExerciseListsFlattenInOrderWithDefaults) {
    // Entries without a kind are read as exercises, so a plain list needs no conversion. The text
    // entry vanishes without leaving a gap.
    const QList<QJsonObject> run =
        flattenExercisesJson(blocksJson(R"([{"name": "Panca"}, "junk", {"name": "Rematore", "muscle_group": "dorso"}])"));
    ASSERT_EQ(run.size(), 2);
    EXPECT_EQ(run[0].value("name").toString(), QStringLiteral("Panca"));
    EXPECT_EQ(run[1].value("name").toString(), QStringLiteral("Rematore"));
    EXPECT_EQ(run[1].value("muscle").toString(), QStringLiteral("dorso"));
    for (const QJsonObject& item : run) {
        EXPECT_TRUE(isBlockId(item.value("id").toString()));
        EXPECT_EQ(item.value("sets").toInt(), 3);
        EXPECT_EQ(item.value("rest").toInt(), 60);
        EXPECT_FALSE(item.contains("kind"));
    }
    // Ids filled in during one flattening must differ as well, or the two exercises could not be
    // told apart.
    EXPECT_NE(run[0].value("id"), run[1].value("id"));
    EXPECT_TRUE(flattenForExecution({}).isEmpty());
}

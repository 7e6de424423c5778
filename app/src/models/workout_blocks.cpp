/*
 * Reads workout blocks (single exercises, supersets and circuits) from JSON, writes them back, and
 * flattens them into one list of exercises to carry out. blockFromJson picks the type by "kind",
 * and the items of a group are always exercises, so groups do not nest. Keys that a block does not
 * know are kept in extra and written out again, so they survive loading and saving. Flattening
 * works on the blocks' own toJson output, so those keys reach the flat list too.
 */
#include "models/workout_blocks.h"

#include "models/model_readers.h"

#include <QRandomGenerator>
#include <QSet>
#include <climits>
#include <random>

namespace {

namespace rd = models::read;
using L = QLatin1StringView;

// A key that ExerciseBlock reads must also be listed here. Otherwise it would land in extra as
// well, and the old copy would overwrite the field in toJson, where extras go in last.
const QSet<QString>& exerciseKnownKeys() {
    static const QSet<QString> keys{"kind", "id", "name", "muscle", "muscle_group", "sets", "reps", "rest", "video_id"};
    return keys;
}

// Shared by both group types, so "rounds" on a superset and "sets" on a circuit are neither read
// nor kept as extras.
const QSet<QString>& groupKnownKeys() {
    static const QSet<QString> keys{"kind", "id", "label", "sets", "rounds", "items"};
    return keys;
}

QJsonObject blockExtraKeys(const QJsonObject& json, const QSet<QString>& known) {
    QJsonObject extra;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (!known.contains(it.key())) extra.insert(it.key(), it.value());
    return extra;
}

// A block without an id gets a new one on each read, so loading the same JSON twice gives
// different ids.
QString blockIdOf(const QJsonObject& json) {
    if (auto id = rd::id(json.value(L("id")))) return *id;
    return newBlockId();
}

int blockCountOr(const QJsonValue& v, int def) {
    const auto n = rd::truncated(v);
    // A number too large for int, such as 3000000000, gives the default and is not clamped. Zero
    // and negative numbers pass.
    if (!n || *n < INT_MIN || *n > INT_MAX) return def;
    return int(*n);
}

QList<ExerciseBlock> blockItemsOf(const QJsonObject& json) {
    QList<ExerciseBlock> items;
    const QJsonValue list = json.value(L("items"));
    if (!list.isArray()) return items;
    // Each map is read as an exercise whatever its "kind" says; a group placed here would become
    // an exercise with its own "items" held in extra.
    for (const QJsonValue& item : list.toArray())
        if (item.isObject()) items.append(ExerciseBlock::fromJson(item.toObject()));
    return items;
}

QJsonArray blockItemsToJson(const QList<ExerciseBlock>& items) {
    QJsonArray out;
    for (const ExerciseBlock& item : items) {
        QJsonObject o = item.toJson();
        // The place inside a group already tells what the item is, and reading it back does not
        // need the key.
        o.remove(L("kind"));
        out.append(o);
    }
    return out;
}

void appendBlockExtras(QJsonObject& out, const QJsonObject& extra) {
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) out.insert(it.key(), it.value());
}

// Adds each item once and stores the repetitions as a number: a superset of two exercises with 4
// sets gives two rows, each with "_groupRepeat" 4. Whoever runs the list has to do the repeating.
void appendGroupRun(QList<QJsonObject>& run, const QList<ExerciseBlock>& items, const QString& label,
                    const QString& kind, const QString& id, int repeat) {
    for (const ExerciseBlock& item : items) {
        QJsonObject o = item.toJson();
        o.remove(L("kind"));
        // Set after the item's own keys, so the group data wins over an extra key of the same
        // name.
        o.insert(QStringLiteral("_groupLabel"), label);
        o.insert(QStringLiteral("_groupKind"), kind);
        o.insert(QStringLiteral("_groupId"), id);
        o.insert(QStringLiteral("_groupRepeat"), repeat);
        run.append(o);
    }
}

}  // namespace

QString newBlockId() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine(QRandomGenerator::system()->generate());
    // Both bounds are included: 0 to 35 covers the 36 characters and leaves out the terminating
    // zero of the array.
    std::uniform_int_distribution<int> pick(0, 35);
    // The text may start uninitialised because the loop writes all twelve characters.
    QString id(12, Qt::Uninitialized);
    for (QChar& ch : id) ch = QLatin1Char(alphabet[pick(engine)]);
    return id;
}

ExerciseBlock ExerciseBlock::fromJson(const QJsonObject& json) {
    ExerciseBlock b;
    b.id = blockIdOf(json);
    b.name = rd::text(json.value(L("name"))).value_or(QString());
    b.muscle = rd::text(json.value(L("muscle")));
    // "muscle_group" is only a fallback. Since toJson writes "muscle", a block read from the other
    // key is saved under this one.
    if (!b.muscle) b.muscle = rd::text(json.value(L("muscle_group")));
    b.sets = blockCountOr(json.value(L("sets")), 3);
    const QJsonValue reps = json.value(L("reps"));
    // Kept as the JSON value it came as, so a number such as 10 and a text such as "8-12" are both
    // written back unchanged.
    if (!rd::isAbsent(reps)) b.reps = reps;
    b.rest = blockCountOr(json.value(L("rest")), 60);
    b.videoId = rd::id(json.value(L("video_id")));
    b.extra = blockExtraKeys(json, exerciseKnownKeys());
    return b;
}

QJsonObject ExerciseBlock::toJson() const {
    QJsonObject o{{QStringLiteral("kind"), QStringLiteral("exercise")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("name"), name}};
    if (muscle) o.insert(QStringLiteral("muscle"), *muscle);
    o.insert(QStringLiteral("sets"), sets);
    if (!rd::isAbsent(reps)) o.insert(QStringLiteral("reps"), reps);
    o.insert(QStringLiteral("rest"), rest);
    if (videoId) o.insert(QStringLiteral("video_id"), *videoId);
    appendBlockExtras(o, extra);
    return o;
}

SupersetBlock SupersetBlock::fromJson(const QJsonObject& json) {
    SupersetBlock b;
    b.id = blockIdOf(json);
    if (auto label = rd::text(json.value(L("label")))) b.label = *label;
    b.sets = blockCountOr(json.value(L("sets")), 3);
    b.items = blockItemsOf(json);
    b.extra = blockExtraKeys(json, groupKnownKeys());
    return b;
}

QJsonObject SupersetBlock::toJson() const {
    QJsonObject o{{QStringLiteral("kind"), QStringLiteral("superset")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("sets"), sets},
                  {QStringLiteral("items"), blockItemsToJson(items)}};
    appendBlockExtras(o, extra);
    return o;
}

CircuitBlock CircuitBlock::fromJson(const QJsonObject& json) {
    CircuitBlock b;
    b.id = blockIdOf(json);
    if (auto label = rd::text(json.value(L("label")))) b.label = *label;
    // A circuit without a usable count runs once, while a superset falls back to 3 sets.
    b.rounds = blockCountOr(json.value(L("rounds")), 1);
    b.items = blockItemsOf(json);
    b.extra = blockExtraKeys(json, groupKnownKeys());
    return b;
}

QJsonObject CircuitBlock::toJson() const {
    QJsonObject o{{QStringLiteral("kind"), QStringLiteral("circuit")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("rounds"), rounds},
                  {QStringLiteral("items"), blockItemsToJson(items)}};
    appendBlockExtras(o, extra);
    return o;
}

WorkoutBlockPtr blockFromJson(const QJsonObject& json) {
    const QJsonValue kind = json.value(L("kind"));
    if (kind == QJsonValue(QStringLiteral("superset"))) return std::make_shared<SupersetBlock>(SupersetBlock::fromJson(json));
    if (kind == QJsonValue(QStringLiteral("circuit"))) return std::make_shared<CircuitBlock>(CircuitBlock::fromJson(json));
    // A missing, unknown or non-text "kind" ends up here, so plain exercise maps without the key
    // load as exercises.
    return std::make_shared<ExerciseBlock>(ExerciseBlock::fromJson(json));
}

WorkoutBlocks blocksFromJson(const QJsonArray& list) {
    WorkoutBlocks blocks;
    blocks.reserve(list.size());
    // Elements that are not maps are skipped, so positions can shift: a list of block, 5, block
    // gives two blocks.
    for (const QJsonValue& v : list)
        if (v.isObject()) blocks.append(blockFromJson(v.toObject()));
    return blocks;
}

QJsonArray blocksToJson(const WorkoutBlocks& blocks) {
    QJsonArray out;
    for (const WorkoutBlockPtr& b : blocks)
        if (b) out.append(b->toJson());
    return out;
}

QList<QJsonObject> flattenForExecution(const WorkoutBlocks& blocks) {
    QList<QJsonObject> run;
    for (const WorkoutBlockPtr& b : blocks) {
        // Null pointers can stand in the list; they are passed over here as in blocksToJson.
        if (!b) continue;
        if (const auto* superset = dynamic_cast<const SupersetBlock*>(b.get())) {
            appendGroupRun(run, superset->items, superset->label, QStringLiteral("superset"), superset->id,
                           superset->sets);
        } else if (const auto* circuit = dynamic_cast<const CircuitBlock*>(b.get())) {
            appendGroupRun(run, circuit->items, circuit->label, QStringLiteral("circuit"), circuit->id,
                           circuit->rounds);
        } else {
            // A single exercise gets no "_group" keys from this function, which tells it from a
            // group's rows. A group without items adds no row.
            QJsonObject o = b->toJson();
            o.remove(L("kind"));
            run.append(o);
        }
    }
    return run;
}

// Builds the blocks afresh on each call, so a group stored without an id gets another "_groupId"
// every time.
QList<QJsonObject> flattenExercisesJson(const QJsonArray& list) { return flattenForExecution(blocksFromJson(list)); }

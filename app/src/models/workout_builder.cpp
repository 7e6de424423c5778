/*
 * Turns a workout's JSON into a flat list that can be edited, and back again. load() reads the
 * blocks, looks exercises up in an index of the catalogue and appends them to exercises, while
 * supersets and circuits go to groups; toBlocks() and saveBody() rebuild the nested form. The two
 * lists are linked by the group id held in an entry's groupId, and an entry is found by its
 * localKey, so an edit has to keep both intact. Typed text passes through positiveInt() or
 * digitsValue() before it becomes a number.
 */
#include "models/workout_builder.h"

#include "core/json.h"
#include "models/model_readers.h"
#include "utils/cardio.h"
#include "utils/exercise_media.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace {

using L = QLatin1StringView;
namespace rd = models::read;

// Empty when the payload has no string key; takeMoving() compares the result with the entries'
// localKey.
QString moveKeyOf(const QJsonObject& data) {
    const QJsonValue v = data.value(L("_moveKey"));
    return v.isString() ? v.toString() : QString();
}

// Stricter than digitsValue(): the whole trimmed text must be a number, so " 12 " gives 12 while
// "12 reps", "0" and "-3" give none.
std::optional<int> positiveInt(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

// Limits before the cast, so a huge count ends at the int limit instead of turning into an
// unrelated number.
int clampCount(qint64 n) { return int(std::clamp<qint64>(n, INT_MIN, INT_MAX)); }

// One element of a saved "set_reps" list: numbers truncated, empty ones 10.
int setRepsElement(const QJsonValue& v) {
    if (auto n = rd::truncated(v)) return clampCount(*n);
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // The bound keeps the cast within int, since a larger double would have no defined result;
        // "8.7" becomes 8.
        if (ok && std::isfinite(d) && std::fabs(d) < 1.0e9) return int(d);
    }
    return 10;
}

// Index and lookup must both use this form, or " Bench Press" would miss "bench press".
QString keyName(const QString& name) { return name.trimmed().toLower(); }

// Finds catalogue entries by id and by normalized name. On a duplicate id or name the later entry
// replaces the earlier one, and an entry without an id can still be found by name.
struct CatalogueIndex {
    QHash<QString, QJsonObject> byId;
    QHash<QString, QJsonObject> byName;

    explicit CatalogueIndex(const QList<QJsonObject>& catalogue) {
        for (const QJsonObject& e : catalogue) {
            const QString id = json::textOf(e.value(L("id")));
            if (!id.isEmpty()) byId.insert(id, e);
            const QJsonValue name = e.value(L("name"));
            const QString n = name.isString() ? keyName(name.toString()) : QString();
            if (!n.isEmpty()) byName.insert(n, e);
        }
    }
};

// Builds an entry from a saved block and fills its gaps from the catalogue. The block's own name,
// muscle, sets and rest are kept; the catalogue supplies the video link, the exercise id when none
// was saved, and extra data for the cardio check.
BuilderExercise entryOfBlock(const ExerciseBlock& b, const GroupRef& groupId, const CatalogueIndex& index) {
    const std::optional<QJsonObject> nameMatch = index.byName.contains(keyName(b.name))
                                                     ? std::optional<QJsonObject>(index.byName.value(keyName(b.name)))
                                                     : std::nullopt;
    QString exerciseId = json::textOf(b.extra.value(L("exercise_id")));
    if (exerciseId.isEmpty() && nameMatch) exerciseId = json::textOf(nameMatch->value(L("id")));

    // A saved id that the catalogue lacks falls back to the name match for the link, while
    // exerciseId keeps the saved id.
    std::optional<QJsonObject> match;
    if (!exerciseId.isEmpty() && index.byId.contains(exerciseId)) match = index.byId.value(exerciseId);
    else match = nameMatch;

    // Saved values are laid over the catalogue entry so that the cardio helpers see this block's
    // data first; a value the block lacks leaves the catalogue's in place.
    QJsonObject working = match.value_or(QJsonObject());
    working.insert(QStringLiteral("name"), b.name);
    if (b.muscle) working.insert(QStringLiteral("muscle"), *b.muscle);
    for (const char* key : {"is_cardio", "duration_min"})
        if (b.extra.contains(L(key))) working.insert(QLatin1String(key), b.extra.value(L(key)));
    if (!rd::isAbsent(b.reps)) working.insert(QStringLiteral("reps"), b.reps);

    BuilderExercise::Spec spec;
    spec.name = b.name;
    spec.muscle = b.muscle.value_or(QString());
    spec.exerciseId = exerciseId;
    spec.sets = b.sets;
    spec.reps = rd::truncated(b.reps) ? clampCount(*rd::truncated(b.reps)) : 10;
    spec.rest = b.rest;
    spec.cardio = ::isCardioExercise(working);
    spec.minutes = ::cardioMinutes(working);
    spec.videoLink = match ? exercise_media::exerciseVideoUrl(*match) : std::nullopt;
    spec.groupId = groupId;
    // With the block id as its key, a loaded entry is written back under the same id by toBlock().
    spec.localKey = b.id;
    const QJsonValue saved = b.extra.value(L("set_reps"));
    // A saved list wins over sets and reps in make(): with sets 3 and set_reps [10, 8] the entry
    // gets two sets.
    if (saved.isArray()) {
        QList<int> list;
        for (const QJsonValue& v : saved.toArray()) list.append(setRepsElement(v));
        spec.setReps = list;
    }
    return BuilderExercise::make(spec);
}

}  // namespace

std::optional<int> digitsValue(const QString& text) {
    QString digits;
    // none
    for (const QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9') digits.append(c);
    // Without this an empty digit string would reach toInt(); a number too large for int is
    // refused there and gives none as well.
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// ---- BuilderExercise ----

BuilderExercise BuilderExercise::make(const Spec& spec) {
    BuilderExercise e;
    e.exerciseId = spec.exerciseId;
    e.name = spec.name;
    e.muscle = spec.muscle;
    // An explicit list decides the number of sets, even when it is empty; otherwise reps is
    // repeated, and a count of 0 or less leaves no sets.
    if (spec.setReps) {
        e.setReps = *spec.setReps;
    } else {
        for (int i = 0; i < spec.sets; ++i) e.setReps.append(spec.reps);
    }
    e.rest = spec.rest;
    e.localKey = spec.localKey.value_or(newBlockId());
    e.groupId = spec.groupId;
    e.videoLink = spec.videoLink;
    e.cardio = spec.cardio;
    e.minutes = spec.minutes;
    return e;
}

BuilderExercise BuilderExercise::fromLibrary(const QJsonObject& exercise, const GroupRef& groupId) {
    Spec spec;
    spec.cardio = ::isCardioExercise(exercise);
    spec.exerciseId = exercise.contains(L("id")) ? json::textOf(exercise.value(L("id"))) : QString();
    spec.name = json::textOf(exercise.value(L("name")));
    // A present "muscle" key wins even if its value is empty; "muscle_group" is read when the key
    // is missing.
    const QJsonValue muscle = exercise.contains(L("muscle")) ? exercise.value(L("muscle")) : exercise.value(L("muscle_group"));
    spec.muscle = json::textOf(muscle);
    spec.videoLink = exercise_media::exerciseVideoUrl(exercise);
    spec.minutes = ::cardioMinutes(exercise);
    spec.sets = spec.cardio ? 1 : 3;
    spec.groupId = groupId;
    return make(spec);
}

QString BuilderExercise::repsText() const {
    // Must come before the search: on an empty list both iterators would be the end and could not
    // be read.
    if (setReps.isEmpty()) return QStringLiteral("0");
    const auto [lo, hi] = std::minmax_element(setReps.cbegin(), setReps.cend());
    if (*lo == *hi) return QString::number(*lo);
    return QString::number(*lo) + QLatin1Char('-') + QString::number(*hi);
}

// The reverse of entryOfBlock(). Plain sets and reps summarize the list, so [12, 10, 8] is written
// as sets 3 and reps 12, and set_reps carries the full list for the next load.
ExerciseBlock BuilderExercise::toBlock() const {
    ExerciseBlock b;
    b.id = localKey;
    b.name = name;
    if (!muscle.isEmpty()) b.muscle = muscle;
    b.sets = int(setReps.size());
    b.reps = reps();
    b.rest = rest;
    if (!exerciseId.isEmpty()) b.extra.insert(QStringLiteral("exercise_id"), exerciseId);
    QJsonArray list;
    for (int r : setReps) list.append(r);
    b.extra.insert(QStringLiteral("set_reps"), list);
    b.extra.insert(QStringLiteral("is_cardio"), cardio);
    if (cardio) b.extra.insert(QStringLiteral("duration_min"), minutes);
    return b;
}

// The drop methods find a moved entry by the key alone; the other values do not alter it.
QJsonObject BuilderExercise::movePayload() const {
    return {{"_moveKey", localKey}, {"id", exerciseId}, {"name", name}, {"muscle", muscle}};
}

// New sets copy the last one and surplus sets go from the end: [10, 8] with "4" becomes [10, 8, 8,
// 8], with "1" it becomes [10]. True means the text was accepted, even if the count stays the
// same.
bool BuilderExercise::commitSets(const QString& text) {
    const auto n = positiveInt(text);
    if (!n) return false;
    const int last = setReps.isEmpty() ? 10 : setReps.last();
    while (setReps.size() < *n) setReps.append(last);
    while (setReps.size() > *n) setReps.removeLast();
    return true;
}

// Writes one number to every set, so differing values such as [12, 10, 8] are replaced.
bool BuilderExercise::commitReps(const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    const auto n = positiveInt(text);
    if (!n) return false;
    for (int& r : setReps) r = *n;
    return true;
}

bool BuilderExercise::commitMinutes(const QString& text) {
    const auto n = digitsValue(text);
    // Zero minutes are refused, whereas commitRest() takes 0 as no rest.
    if (!n || *n <= 0) return false;
    minutes = *n;
    return true;
}

bool BuilderExercise::commitRest(const QString& text) {
    const auto n = digitsValue(text);
    if (!n) return false;
    rest = *n;
    return true;
}

// ---- WorkoutBuilderModel ----

bool WorkoutBuilderModel::isMove(const QJsonObject& data) { return data.value(L("_moveKey")).isString(); }

// The pointer leads into exercises and holds until that list changes; null for an unknown key.
BuilderExercise* WorkoutBuilderModel::entry(const QString& localKey) {
    for (BuilderExercise& e : exercises)
        if (e.localKey == localKey) return &e;
    return nullptr;
}

const BuilderGroup* WorkoutBuilderModel::group(const QString& groupId) const {
    for (const BuilderGroup& g : groups)
        if (g.id == groupId) return &g;
    return nullptr;
}

// Takes the entry out of the list and retags it, keeping its key and sets. The caller has to
// insert the result again, or the entry is lost.
std::optional<BuilderExercise> WorkoutBuilderModel::takeMoving(const QJsonObject& data, const GroupRef& groupId) {
    const QString key = moveKeyOf(data);
    for (qsizetype i = 0; i < exercises.size(); ++i) {
        if (exercises.at(i).localKey != key) continue;
        BuilderExercise moving = exercises.takeAt(i);
        moving.groupId = groupId;
        return moving;
    }
    return std::nullopt;
}

void WorkoutBuilderModel::acceptDrop(const QJsonObject& data, const GroupRef& groupId) {
    if (!isMove(data)) {
        exercises.append(BuilderExercise::fromLibrary(data, groupId));
        return;
    }
    // A key that matches no entry leaves the list as it was.
    if (auto moving = takeMoving(data, groupId)) exercises.append(std::move(*moving));
}

void WorkoutBuilderModel::acceptDropBefore(const QJsonObject& data, const GroupRef& groupId, const QString& targetKey) {
    std::optional<BuilderExercise> moving;
    if (!isMove(data)) {
        moving = BuilderExercise::fromLibrary(data, groupId);
    } else {
        // Tested before the entry is taken: dropped on itself, it would remove its own target and
        // end up last.
        if (moveKeyOf(data) == targetKey) return;
        moving = takeMoving(data, groupId);
        if (!moving) return;
    }
    // The target is searched after the removal, so its index is current: moving A before C in [A,
    // B, C] leaves [B, C], finds C at 1 and gives [B, A, C].
    for (qsizetype i = 0; i < exercises.size(); ++i) {
        if (exercises.at(i).localKey == targetKey) {
            exercises.insert(i, std::move(*moving));
            return;
        }
    }
    // With the target gone the entry goes to the end, so one already taken out is not lost.
    exercises.append(std::move(*moving));
}

// The returned reference leads into groups and holds until that list changes.
BuilderGroup& WorkoutBuilderModel::addGroup(BlockKind kind) {
    BuilderGroup g;
    g.id = newBlockId();
    g.kind = kind;
    g.label = (kind == BlockKind::superset ? QStringLiteral("Superset ") : QStringLiteral("Circuit ")) +
              QString::number(groups.size() + 1);
    g.count = 3;
    groups.append(g);
    return groups.last();
}

void WorkoutBuilderModel::removeEntry(const QString& localKey) {
    exercises.removeIf([&](const BuilderExercise& e) { return e.localKey == localKey; });
}

void WorkoutBuilderModel::deleteGroup(const QString& groupId) {
    // A standalone entry has no groupId and so never equals the id; it stays.
    exercises.removeIf([&](const BuilderExercise& e) { return e.groupId == groupId; });
    groups.removeIf([&](const BuilderGroup& g) { return g.id == groupId; });
    collapsed.remove(groupId);
}

void WorkoutBuilderModel::setGroupCount(const QString& groupId, const QString& text) {
    const auto n = positiveInt(text);
    if (!n) return;
    for (BuilderGroup& g : groups)
        if (g.id == groupId) g.count = *n;
}

void WorkoutBuilderModel::toggleCollapsed(const QString& groupId) {
    // remove() answers whether the id was present, so one call both tests and expands.
    if (!collapsed.remove(groupId)) collapsed.insert(groupId);
}

// The pointers lead into exercises, so use them before the list is edited.
QList<const BuilderExercise*> WorkoutBuilderModel::standalone() const {
    QList<const BuilderExercise*> out;
    for (const BuilderExercise& e : exercises)
        if (!e.groupId) out.append(&e);
    return out;
}

QList<const BuilderExercise*> WorkoutBuilderModel::membersOf(const QString& groupId) const {
    QList<const BuilderExercise*> out;
    for (const BuilderExercise& e : exercises)
        if (e.groupId == groupId) out.append(&e);
    return out;
}

int WorkoutBuilderModel::blockCount() const { return int(groups.size() + standalone().size()); }

void WorkoutBuilderModel::load(const QJsonObject& w, const QList<QJsonObject>& catalogue) {
    workoutId = json::optId(w, L("id"));
    title = json::textOf(w.value(L("title")));
    duration = json::textOf(w.value(L("duration")));
    const QJsonValue difficultyValue = w.value(L("difficulty"));
    // The default applies to an absent value; a difficulty saved as empty text stays empty.
    difficulty = rd::isAbsent(difficultyValue) ? QStringLiteral("intermediate") : json::textOf(difficultyValue);
    exercises.clear();
    groups.clear();
    collapsed.clear();
    const QJsonValue list = w.value(L("exercises"));
    const WorkoutBlocks blocks = blocksFromJson(list.isArray() ? list.toArray() : QJsonArray());
    // Built once for the whole load, so entryOfBlock() does not scan the catalogue for each
    // exercise.
    const CatalogueIndex index(catalogue);
    for (const WorkoutBlockPtr& b : blocks) {
        if (const auto* s = dynamic_cast<const SupersetBlock*>(b.get())) {
            // The block id becomes the group id, and the items that follow are tagged with it so
            // membersOf() can collect them.
            groups.append(BuilderGroup{s->id, BlockKind::superset, s->label, s->sets});
            for (const ExerciseBlock& item : s->items) exercises.append(entryOfBlock(item, s->id, index));
        } else if (const auto* c = dynamic_cast<const CircuitBlock*>(b.get())) {
            groups.append(BuilderGroup{c->id, BlockKind::circuit, c->label, c->rounds});
            for (const ExerciseBlock& item : c->items) exercises.append(entryOfBlock(item, c->id, index));
        } else if (const auto* e = dynamic_cast<const ExerciseBlock*>(b.get())) {
            exercises.append(entryOfBlock(*e, std::nullopt, index));
        }
    }
}

// Standalone entries come first, so a single exercise that stood between two groups when loaded is
// written ahead of both. A group without members still yields a block.
WorkoutBlocks WorkoutBuilderModel::toBlocks() const {
    WorkoutBlocks blocks;
    for (const BuilderExercise* e : standalone()) blocks.append(std::make_shared<ExerciseBlock>(e->toBlock()));
    for (const BuilderGroup& g : groups) {
        QList<ExerciseBlock> items;
        for (const BuilderExercise* e : membersOf(g.id)) items.append(e->toBlock());
        if (g.kind == BlockKind::superset) {
            auto s = std::make_shared<SupersetBlock>();
            s->id = g.id;
            s->label = g.label;
            s->sets = g.count;
            s->items = items;
            blocks.append(s);
        } else {
            auto c = std::make_shared<CircuitBlock>();
            c->id = g.id;
            c->label = g.label;
            c->rounds = g.count;
            c->items = items;
            blocks.append(c);
        }
    }
    return blocks;
}

// workoutId is not part of the body; the caller takes it from the model.
QJsonObject WorkoutBuilderModel::saveBody() const {
    return {{"title", title}, {"duration", duration}, {"difficulty", difficulty}, {"exercises", blocksToJson(toBlocks())}};
}

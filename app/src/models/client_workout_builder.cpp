/*
 * Holds an editable workout: it loads a saved workout's JSON, lets exercises be added, edited,
 * grouped and reordered, and writes the result back as a request body. Two lists share the state:
 * the selection holds the exercises themselves, and the block order says where each stands. An
 * ungrouped exercise has its own reference in the block order, while a grouped one is placed
 * through its group's single reference. Edits that add, remove or group exercises must update both
 * lists, because saving walks the block order and looks the exercises up from there.
 */
#include "models/client_workout_builder.h"

#include "core/json.h"
#include "models/model_readers.h"
#include "utils/cardio.h"

#include <algorithm>
#include <cmath>

namespace {

using L = QLatin1StringView;
namespace rd = models::read;

// Folds absent and empty into one "none", so callers need a single test.
std::optional<QString> nonEmptyText(const QJsonValue& v) {
    if (rd::isAbsent(v)) return std::nullopt;
    const QString t = json::textOf(v);
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

// ---- ClientExerciseEntry ----

bool ClientExerciseEntry::isCardio() const {
    // An explicit flag wins even when it is false, so an exercise whose name or type suggests
    // cardio can still be saved with sets and reps. Name and type count only when no flag was
    // loaded.
    if (cardioFlag) return *cardioFlag;
    if (isCardioByName(name)) return true;
    return type.toLower() == QLatin1String("cardio");
}

// The keys depend on the kind: a cardio entry writes its minutes and drops sets, reps and rest,
// any other entry does the reverse. "video_id" is written even when there is none, as an empty
// text, while "video_url" and "note" are left out when empty.
QJsonObject ClientExerciseEntry::toJson() const {
    QJsonObject o{{"name", name}, {"muscle", muscle}, {"type", type}, {"video_id", videoId.value_or(QString())}};
    if (videoUrl && !videoUrl->isEmpty()) o.insert(QStringLiteral("video_url"), *videoUrl);
    const bool cardio = isCardio();
    // The resolved answer is stored, not the raw flag, so an entry first judged by its name or
    // type carries an explicit value from its first save on.
    o.insert(QStringLiteral("is_cardio"), cardio);
    if (cardio) {
        o.insert(QStringLiteral("duration_min"), durationMin);
    } else {
        o.insert(QStringLiteral("sets"), sets);
        o.insert(QStringLiteral("reps"), reps);
        o.insert(QStringLiteral("rest"), rest);
    }
    QJsonArray alts;
    for (const QJsonObject& a : alternatives) alts.append(a);
    o.insert(QStringLiteral("alternatives"), alts);
    if (!note.isEmpty()) o.insert(QStringLiteral("note"), note);
    return o;
}

// Reduces an exercise record to the five keys kept for an alternative. The presence of
// "muscle_group" decides, not its content: when the key is there, "muscle" is not consulted.
QJsonObject ClientExerciseEntry::alternativeOf(const QJsonObject& item) {
    const QJsonValue muscle = item.contains(L("muscle_group")) ? item.value(L("muscle_group")) : item.value(L("muscle"));
    return {{"name", json::textOf(item.value(L("name")))},
            {"muscle", json::textOf(muscle)},
            {"type", json::textOf(item.value(L("type")))},
            {"video_id", json::textOf(item.value(L("video_id")))},
            {"video_url", json::textOf(item.value(L("video_url")))}};
}

// ---- Loading ----

ClientExerciseEntry ClientWorkoutBuilder::entryOfBlock(const ExerciseBlock& b, const std::optional<QString>& groupId) {
    // The uid is new on each load and is not part of the saved JSON; it ties the entry to its
    // block reference while editing. Missing reps become "10", and a missing duration keeps the
    // entry's own default.
    ClientExerciseEntry e;
    e.uid = m_nextUid++;
    e.name = b.name;
    e.muscle = b.muscle.value_or(QString());
    e.type = rd::isAbsent(b.extra.value(L("type"))) ? QString() : json::textOf(b.extra.value(L("type")));
    e.videoId = b.videoId;
    e.videoUrl = nonEmptyText(b.extra.value(L("video_url")));
    e.sets = b.sets;
    e.reps = rd::isAbsent(b.reps) ? QStringLiteral("10") : json::textOf(b.reps);
    e.rest = b.rest;
    // Clamped while still 64-bit, since narrowing a larger number to int would change its value.
    if (const auto minutes = rd::truncated(b.extra.value(L("duration_min"))))
        e.durationMin = int(std::clamp<qint64>(*minutes, INT_MIN, INT_MAX));
    e.cardioFlag = rd::flag(b.extra.value(L("is_cardio")));
    const QJsonValue alts = b.extra.value(L("alternatives"));
    // Elements that are not objects are skipped; the objects are kept whole, with whatever keys
    // they carry.
    if (alts.isArray())
        for (const QJsonValue& a : alts.toArray())
            if (a.isObject()) e.alternatives.append(a.toObject());
    const QJsonValue note = b.extra.value(L("note"));
    e.note = rd::isAbsent(note) ? QString() : json::textOf(note);
    e.groupId = groupId;
    return e;
}

// Replaces the whole state with the given workout. The uid counter is not restarted, so a uid held
// from the previous workout does not match an entry of the new one.
void ClientWorkoutBuilder::load(const QJsonObject& w) {
    workoutId = json::optId(w, L("id")).value_or(QString());
    title = json::textOf(w.value(L("title")));
    const QJsonValue d = w.value(L("duration"));
    // The unit is stripped for editing and put back by saveBody: "45 min" is held as "45".
    duration = rd::isAbsent(d) ? QStringLiteral("45") : json::textOf(d).remove(QStringLiteral(" min"));
    const QJsonValue level = w.value(L("difficulty"));
    this->level = rd::isAbsent(level) ? QStringLiteral("Intermedio") : json::textOf(level);
    const QJsonValue cover = w.value(L("image_url"));
    // A blank cover counts as none; any other text is kept untrimmed.
    coverUrl = cover.isString() && !cover.toString().trimmed().isEmpty() ? std::optional<QString>(cover.toString())
                                                                          : std::nullopt;
    // Cleared before the exercise list is checked, so a workout without a list leaves an empty
    // builder and not the previous one's blocks.
    selection.clear();
    groups.clear();
    blockOrder.clear();
    collapsed.clear();
    const QJsonValue list = w.value(L("exercises"));
    if (!list.isArray()) return;
    for (const WorkoutBlockPtr& b : blocksFromJson(list.toArray())) {
        if (const auto* s = dynamic_cast<const SupersetBlock*>(b.get())) {
            // A group adds one reference to the block order, then its items go to the selection
            // with the group's id. The items get no reference of their own; with one they would be
            // written twice on saving.
            groups.append(BuilderGroup{s->id, BlockKind::superset, s->label, s->sets});
            blockOrder.append(ClientBlockRef{std::nullopt, s->id});
            for (const ExerciseBlock& item : s->items) selection.append(entryOfBlock(item, s->id));
        } else if (const auto* c = dynamic_cast<const CircuitBlock*>(b.get())) {
            groups.append(BuilderGroup{c->id, BlockKind::circuit, c->label, c->rounds});
            blockOrder.append(ClientBlockRef{std::nullopt, c->id});
            for (const ExerciseBlock& item : c->items) selection.append(entryOfBlock(item, c->id));
        } else if (const auto* e = dynamic_cast<const ExerciseBlock*>(b.get())) {
            selection.append(entryOfBlock(*e, std::nullopt));
            blockOrder.append(ClientBlockRef{selection.last().uid, std::nullopt});
        }
    }
}

// ---- Choosing ----

bool ClientWorkoutBuilder::isSelected(const QString& name) const {
    // The comparison is exact, case and spaces included, and also finds exercises inside groups.
    return std::any_of(selection.cbegin(), selection.cend(), [&](const ClientExerciseEntry& e) { return e.name == name; });
}

// Returns true when the exercise was added, false when it was removed. The name is the identity
// here: the first entry bearing it is removed, grouped or not. A new entry starts ungrouped, at
// the end of both lists.
bool ClientWorkoutBuilder::toggleExercise(const QJsonObject& exercise) {
    const QString name = exercise.value(L("name")).isString() ? exercise.value(L("name")).toString()
                                                               : json::textOf(exercise.value(L("name")));
    for (const ClientExerciseEntry& e : selection)
        if (e.name == name) {
            // The return must follow at once, because the removal changes the list this loop is
            // walking.
            removeEntry(e.uid);
            return false;
        }
    ClientExerciseEntry e;
    e.uid = m_nextUid++;
    e.name = name;
    e.muscle = json::textOf(exercise.value(L("muscle")));
    e.type = json::textOf(exercise.value(L("type")));
    if (exercise.contains(L("video_id")) && !rd::isAbsent(exercise.value(L("video_id"))))
        e.videoId = json::textOf(exercise.value(L("video_id")));
    if (exercise.contains(L("video_url")) && !rd::isAbsent(exercise.value(L("video_url"))))
        e.videoUrl = json::textOf(exercise.value(L("video_url")));
    selection.append(e);
    blockOrder.append(ClientBlockRef{e.uid, std::nullopt});
    return true;
}

// ---- Entries ----

ClientExerciseEntry* ClientWorkoutBuilder::entry(int uid) {
    // The pointer goes into the list's own storage, so it holds only until the selection is next
    // changed.
    for (ClientExerciseEntry& e : selection)
        if (e.uid == uid) return &e;
    return nullptr;
}

const ClientExerciseEntry* ClientWorkoutBuilder::entry(int uid) const {
    for (const ClientExerciseEntry& e : selection)
        if (e.uid == uid) return &e;
    return nullptr;
}

// Gives -1 for a grouped entry, whose place is held by its group's reference.
int ClientWorkoutBuilder::blockIndexOfEntry(int uid) const {
    for (int i = 0; i < blockOrder.size(); ++i)
        if (blockOrder.at(i).entry == uid) return i;
    return -1;
}

int ClientWorkoutBuilder::blockIndexOfGroup(const QString& id) const {
    for (int i = 0; i < blockOrder.size(); ++i)
        if (blockOrder.at(i).group == id) return i;
    return -1;
}

// For a grouped entry the second removal finds nothing, and the group's own reference stays where
// it is.
void ClientWorkoutBuilder::removeEntry(int uid) {
    selection.removeIf([uid](const ClientExerciseEntry& e) { return e.uid == uid; });
    blockOrder.removeIf([uid](const ClientBlockRef& r) { return r.entry == uid; });
}

// The target is a gap counted before the block is taken out. In A, B, C, moving 0 to 2 means
// "before C": the target drops to 1, A is taken out, and the result is B, A, C. A bad source is
// ignored, a bad target is clamped to the ends.
void ClientWorkoutBuilder::moveBlock(int from, int to) {
    if (from < 0 || from >= blockOrder.size()) return;
    if (from < to) --to;
    const ClientBlockRef item = blockOrder.takeAt(from);
    blockOrder.insert(std::clamp(to, 0, int(blockOrder.size())), item);
}

// Like the other apply methods, returns false and leaves the entry untouched when the text is
// refused. Sets must be at least 1.
bool ClientWorkoutBuilder::applySets(ClientExerciseEntry& e, const QString& text) {
    const auto n = digitsValue(text);
    if (!n || *n < 1) return false;
    e.sets = *n;
    return true;
}

// Repetitions stay free text, so a range such as "8-12" is accepted.
bool ClientWorkoutBuilder::applyReps(ClientExerciseEntry& e, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    e.reps = t;
    return true;
}

// Unlike sets and duration, no minimum is imposed here, so a rest of 0 is not turned down by this
// method.
bool ClientWorkoutBuilder::applyRest(ClientExerciseEntry& e, const QString& text) {
    const auto n = digitsValue(text);
    if (!n) return false;
    e.rest = *n;
    return true;
}

bool ClientWorkoutBuilder::applyDuration(ClientExerciseEntry& e, const QString& text) {
    const auto n = digitsValue(text);
    if (!n || *n < 1) return false;
    e.durationMin = *n;
    return true;
}

void ClientWorkoutBuilder::setNote(ClientExerciseEntry& e, const QString& text) {
    // Cut first, trimmed after: leading blanks use up part of the limit, and the stored note may
    // be shorter than it.
    e.note = text.left(ClientExerciseEntry::kMaxNoteLength).trimmed();
}

// ---- Groups ----

QList<const ClientExerciseEntry*> ClientWorkoutBuilder::ungrouped() const {
    QList<const ClientExerciseEntry*> out;
    for (const ClientExerciseEntry& e : selection)
        if (!e.groupId) out.append(&e);
    return out;
}

// Members come in selection order, which is also their order within the saved group. The pointers
// last only until the selection changes.
QList<const ClientExerciseEntry*> ClientWorkoutBuilder::membersOf(const QString& groupId) const {
    QList<const ClientExerciseEntry*> out;
    for (const ClientExerciseEntry& e : selection)
        if (e.groupId == groupId) out.append(&e);
    return out;
}

const BuilderGroup* ClientWorkoutBuilder::group(const QString& id) const {
    for (const BuilderGroup& g : groups)
        if (g.id == id) return &g;
    return nullptr;
}

// Positions index the selection, not the block order. With A, B, C, D ungrouped and positions 3,
// 1, 1, the list becomes 1, 3; the group takes B's place, and the order ends as A, group, C.
// Returns the new group's id, or none, with nothing changed, when fewer than two usable positions
// remain.
std::optional<QString> ClientWorkoutBuilder::createGroup(BlockKind kind, QList<int> positions, const QString& label) {
    std::sort(positions.begin(), positions.end());
    // Only neighbouring duplicates are dropped, hence the sort before it.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // The range tests come first because they guard the lookup; an exercise already in a group
    // cannot join a second one.
    positions.removeIf([&](int p) { return p < 0 || p >= selection.size() || selection.at(p).groupId; });
    if (positions.size() < 2) return std::nullopt;
    BuilderGroup g{newBlockId(), kind, label, 3};
    groups.append(g);
    int insertAt = -1;
    for (int p : positions) {
        ClientExerciseEntry& e = selection[p];
        e.groupId = g.id;
        const int at = blockIndexOfEntry(e.uid);
        // Keeps the smallest block index among the members. No removed reference stands before it,
        // so the index still points to the right place after the removals below.
        if (at >= 0 && (insertAt < 0 || at < insertAt)) insertAt = at;
    }
    if (insertAt < 0) insertAt = int(blockOrder.size());
    for (int p : positions) {
        const int uid = selection.at(p).uid;
        blockOrder.removeIf([uid](const ClientBlockRef& r) { return r.entry == uid; });
    }
    blockOrder.insert(std::clamp(insertAt, 0, int(blockOrder.size())), ClientBlockRef{std::nullopt, g.id});
    return g.id;
}

// The members become single blocks in the group's place, in selection order: X, group, Y with
// members a and b becomes X, a, b, Y. When the group has no reference they go to the end, so that
// they are still saved.
void ClientWorkoutBuilder::dissolveGroup(const QString& id) {
    QList<ClientBlockRef> members;
    for (ClientExerciseEntry& e : selection)
        if (e.groupId == id) {
            e.groupId.reset();
            members.append(ClientBlockRef{e.uid, std::nullopt});
        }
    const int at = blockIndexOfGroup(id);
    if (at >= 0) {
        blockOrder.removeAt(at);
        for (int i = 0; i < members.size(); ++i) blockOrder.insert(at + i, members.at(i));
    } else {
        blockOrder.append(members);
    }
    groups.removeIf([&](const BuilderGroup& g) { return g.id == id; });
}

// Text that is not a whole number falls back to the current count, and the result is held within 1
// to 20: "25" gives 20, "0" gives 1.
int ClientWorkoutBuilder::parseRepeat(const QString& text, int current) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return std::clamp(ok ? n : current, 1, 20);
}

// Stores the count as given; the 1 to 20 range is applied by parseRepeat, not here.
void ClientWorkoutBuilder::setRepeat(const QString& id, int count) {
    for (BuilderGroup& g : groups)
        if (g.id == id) g.count = count;
}

void ClientWorkoutBuilder::toggleCollapsed(const QString& id) {
    // The removal reports whether the id was there, so one call both tests and clears it. This
    // display state is not written on saving.
    if (!collapsed.remove(id)) collapsed.insert(id);
}

// ---- Saving ----

QJsonArray ClientWorkoutBuilder::exercisesJson() const {
    // Only what the block order reaches is written, in that order. A reference whose entry or
    // group no longer exists is skipped.
    QJsonArray out;
    for (const ClientBlockRef& ref : blockOrder) {
        if (ref.entry) {
            if (const ClientExerciseEntry* e = entry(*ref.entry)) out.append(e->toJson());
            continue;
        }
        const BuilderGroup* g = ref.group ? group(*ref.group) : nullptr;
        if (!g) continue;
        QJsonArray items;
        for (const ClientExerciseEntry* e : membersOf(g->id)) items.append(e->toJson());
        const bool superset = g->kind == BlockKind::superset;
        out.append(QJsonObject{{"kind", superset ? "superset" : "circuit"},
                               {"id", g->id},
                               {"label", g->label},
                               {superset ? QStringLiteral("sets") : QStringLiteral("rounds"), g->count},
                               {"items", items}});
    }
    return out;
}

// The workout's id is not part of the body, so a caller updating an existing workout has to take
// it from workoutId.
QJsonObject ClientWorkoutBuilder::saveBody() const {
    return QJsonObject{{"title", QJsonValue(title.trimmed())},
                       {"duration", QJsonValue(duration.trimmed() + QStringLiteral(" min"))},
                       {"difficulty", QJsonValue(level)},
                       {"exercises", QJsonValue(exercisesJson())},
                       {"image_url", json::orNull(coverUrl)}};
}

// Ignores case and outer spaces, unlike the exact match of isSelected. The first item with the
// name decides: if its id is empty the answer is none, even when a later item of the same name has
// one.
std::optional<QString> ClientWorkoutBuilder::libraryIdFor(const QString& name, const QList<QJsonObject>& library) {
    const QString wanted = name.trimmed().toLower();
    for (const QJsonObject& item : library) {
        if (json::textOf(item.value(L("name"))).trimmed().toLower() != wanted) continue;
        const QString id = json::textOf(item.value(L("id")));
        if (id.isEmpty()) return std::nullopt;
        return id;
    }
    return std::nullopt;
}

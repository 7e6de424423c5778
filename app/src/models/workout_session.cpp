/*
 * Runs a workout session in memory, from the first set to the payload for the backend. init() must
 * come first: it flattens the workout into exercises with sets, and restore() then compares a
 * saved copy with that state. Edits reach the list through activeList() and the position through
 * pointerExercise() and pointerSet(), and return an Outcome with the touched uids. A restSeconds
 * in it is a request; the caller has to call startRest(). The free functions at the end format
 * times, build the payload and fill in video ids.
 */
#include "models/workout_session.h"

#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "models/workout_blocks.h"
#include "utils/cardio.h"
#include "utils/exercise_helpers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <atomic>
#include <climits>
#include <cmath>

namespace workout {

namespace {

using exercise::valueText;

// Uids start at 1 and are unique within the running process. They are not written to disk, so
// restored entries get new ones.
quint64 nextUid() {
    static std::atomic<quint64> counter{1};
    return counter++;
}

// The fields carried over from an earlier completed set; blank() creates the same four.
const char* const kValueKeys[] = {"reps", "weight", "duration", "distance"};

QString L(const char* s) { return QString::fromLatin1(s); }

bool emptyValue(const QJsonObject& o, const char* key) { return valueText(o.value(L(key))).isEmpty(); }

bool inRange(int i, qsizetype n) { return i >= 0 && i < n; }

// The literal text "null" counts as no value, so it cannot block a real link or id in
// syncVideoIds().
bool realText(const QString& text) { return !text.isEmpty() && text != QLatin1String("null"); }

// The longest rest an exercise can ask for (its "rest" is read up to 2e9 s).
constexpr qint64 kLongestRestMs = 2'000'000'000LL * 1000;

// For pointers that must name a row: with every set done it gives 0 instead of -1.
int firstOpenOrZero(const ExerciseEntry& e) {
    const int open = e.firstOpenSet();
    return open < 0 ? 0 : open;
}

}  // namespace

// ---- set entries ----

SetEntry SetEntry::blank() {
    SetEntry s;
    // The value fields exist from the start as empty text, which completeSet() reads as still to
    // be filled.
    s.data = QJsonObject{{L("reps"), QString()}, {L("weight"), QString()}, {L("duration"), QString()},
                         {L("distance"), QString()}, {L("completed"), false}};
    s.uid = nextUid();
    return s;
}

// An element that is not an object is kept in foreign, so toJson() can write it back as it came.
SetEntry SetEntry::fromValue(const QJsonValue& item) {
    SetEntry s;
    if (item.isObject())
        s.data = item.toObject();
    else
        s.foreign = item.isUndefined() ? QJsonValue(QJsonValue::Null) : item;
    s.uid = nextUid();
    return s;
}

QString SetEntry::text(const char* key) const { return valueText(data.value(L(key))); }
void SetEntry::setText(const char* key, const QString& value) { data.insert(L(key), value); }
bool SetEntry::completed() const { return data.value(L("completed")).toBool(false); }
void SetEntry::setCompleted(bool done) { data.insert(L("completed"), done); }
QJsonValue SetEntry::toJson() const { return isMap() ? QJsonValue(data) : foreign; }

// ---- exercise entries ----

QString ExerciseEntry::name() const { return valueText(data.value(L("name"))); }
QString ExerciseEntry::text(const char* key) const { return valueText(data.value(L(key))); }
bool ExerciseEntry::isCardio() const { return data.value(L("is_cardio")).toBool(false); }
// Reads the stored "sets" value, not the length of the list; 3 when it is missing.
int ExerciseEntry::setsValue() const {
    return std::min(exercise::wholeNumber(data.value(L("sets"))).value_or(3), kMaxSetsPerExercise);
}
int ExerciseEntry::rest() const { return std::max(0, exercise::wholeNumber(data.value(L("rest"))).value_or(0)); }
QString ExerciseEntry::groupId() const { return valueText(data.value(L("_groupId"))); }
// True for an exercise without sets, in line with firstOpenSet() giving -1 there.
bool ExerciseEntry::allDone() const {
    for (const SetEntry& s : sets)
        if (!s.completed()) return false;
    return true;
}
int ExerciseEntry::completedCount() const {
    int n = 0;
    for (const SetEntry& s : sets) n += s.completed() ? 1 : 0;
    return n;
}
int ExerciseEntry::firstOpenSet() const {
    for (int j = 0; j < sets.size(); ++j)
        if (!sets[j].completed()) return j;
    return -1;
}
// totalSets() counts by the stored "sets", so a change to the list's length has to be followed by
// this call.
void ExerciseEntry::syncSetsCount() { data.insert(L("sets"), int(sets.size())); }
// The sets live outside data and are joined to it here as "performance", the key from which init()
// and listFromJson() read them.
QJsonObject ExerciseEntry::toJson() const {
    QJsonObject o = data;
    QJsonArray perf;
    for (const SetEntry& s : sets) perf.append(s.toJson());
    o.insert(L("performance"), perf);
    return o;
}

// ---- start-up ----

void WorkoutSession::init(const QJsonObject& workout, bool coop, qint64 nowMs) {
    *this = WorkoutSession();
    coopMode = coop;
    title = valueText(workout.value(L("title")));
    workoutId = valueText(workout.value(L("id")));
    // Blocks past the limit are not even read (a group holds at least one exercise).
    QJsonArray blocks = workout.value(L("exercises")).toArray();
    if (blocks.size() > kMaxExercisesPerWorkout) {
        QJsonArray head;
        for (qsizetype k = 0; k < kMaxExercisesPerWorkout; ++k) head.append(blocks.at(k));
        blocks = head;
        trimmed = true;
    }
    QList<QJsonObject> flat = flattenExercisesJson(blocks);
    // A second cut is needed because one block can hold several exercises, so a list of blocks
    // within the limit may still flatten to more.
    if (flat.size() > kMaxExercisesPerWorkout) {
        flat.resize(kMaxExercisesPerWorkout);
        trimmed = true;
    }
    completed = workout.value(L("completed")).toBool(false);
    exercises.reserve(flat.size());
    for (const QJsonObject& raw : flat) {
        ExerciseEntry e;
        e.uid = nextUid();
        e.data = raw;
        // From here on the sets list holds these values; a copy left in data would go stale with
        // the first edit.
        e.data.remove(L("performance"));
        const bool cardio = isCardioExercise(raw);
        e.data.insert(L("is_cardio"), cardio);
        if (cardio) e.data.insert(L("duration_min"), cardioMinutes(raw));
        const QJsonValue perf = raw.value(L("performance"));
        // An empty list counts as none, so the exercise gets blank sets instead of no rows.
        if (perf.isArray() && !perf.toArray().isEmpty()) {
            const QJsonArray entries = perf.toArray();
            for (const QJsonValue& item : entries) {
                if (e.sets.size() == kMaxSetsPerExercise) break;
                e.sets.append(SetEntry::fromValue(item));
            }
            trimmed = trimmed || entries.size() > kMaxSetsPerExercise;
        } else {
            // Without a stored count a timed exercise gets one set and another gets three. A count
            // of 0 or less leaves the list empty.
            const int asked = exercise::wholeNumber(raw.value(L("sets"))).value_or(cardio ? 1 : 3);
            const int count = std::min(asked, kMaxSetsPerExercise);
            trimmed = trimmed || asked > count;
            e.sets.reserve(std::max(0, count));
            for (int j = 0; j < count; ++j) e.sets.append(SetEntry::blank());
        }
        // Keeps the stored count in step with the cut list, also in the payload and the snapshot.
        if (exercise::wholeNumber(e.data.value(L("sets"))).value_or(0) > kMaxSetsPerExercise)
            e.data.insert(L("sets"), kMaxSetsPerExercise);
        exercises.append(e);
    }
    if (coopMode) {
        partnerExercises.reserve(exercises.size());
        // The partner starts with the same exercises but blank sets; performance already in the
        // workout belongs to the own list.
        for (const ExerciseEntry& own : exercises) {
            ExerciseEntry p;
            p.uid = nextUid();
            p.data = own.data;
            const int count = own.setsValue();
            for (int j = 0; j < count; ++j) p.sets.append(SetEntry::blank());
            partnerExercises.append(p);
        }
    }
    if (!completed) startedAtMs = nowMs;
    // A completed workout gets no clock, and its position keeps the defaults.
    if (completed) return;
    // Starts at the first open set of the workout: if exercise 0 is done and exercise 1 has its
    // first set done, the position is exercise 1, set 1.
    for (int i = 0; i < exercises.size(); ++i) {
        const int open = exercises[i].firstOpenSet();
        if (open >= 0) {
            currentExercise = i;
            activeSet = open;
            break;
        }
    }
}

// The stored position may lie past the end, as restore() checks it only against 0. This gives a
// usable index, or -1 for an empty list.
int WorkoutSession::clampedCurrent() const {
    const ExerciseList& list = activeList();
    if (list.isEmpty()) return -1;
    return std::clamp(pointerExercise(), 0, int(list.size()) - 1);
}

// Indexes shift when an exercise is removed while uids stay, so a uid is the way to find an entry
// again; -1 when it is not in the active list.
int WorkoutSession::indexOfUid(quint64 uid) const {
    const ExerciseList& list = activeList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].uid == uid) return i;
    return -1;
}

// ---- sets ----

Outcome WorkoutSession::completeSet(ExerciseList& list, int i, int j) {
    // Expects i and j in range; the toggles check them first. Fields the user filled are not
    // overwritten: empty ones take values from an earlier set, then from the exercise's target.
    Outcome out;
    ExerciseEntry& e = list[i];
    SetEntry& set = e.sets[j];
    // Looks back to the nearest completed set and stops there. If set 0 was done with 50 and set 1
    // is still open, completing set 2 with no weight copies the 50.
    for (int k = j - 1; k >= 0; --k) {
        const SetEntry& prev = e.sets[k];
        if (!prev.completed()) continue;
        for (const char* key : kValueKeys)
            if (emptyValue(set.data, key) && !prev.text(key).isEmpty()) set.setText(key, prev.text(key));
        break;
    }
    if (e.isCardio()) {
        if (set.text("duration").isEmpty()) set.setText("duration", QString::number(cardioMinutes(e.data)));
    } else if (set.text("reps").isEmpty()) {
        const QString target = e.text("reps");
        // Copied only when the target is one whole number; other text leaves the field empty.
        if (exercise::isWholeNumberText(target)) set.setText("reps", target);
    }
    set.setCompleted(true);
    out.changed = true;
    out.notify = true;
    out.touched.append(e.uid);
    return out;
}

// Tells whether completing this set would leave it without a weight where one is expected. Cardio,
// dropsets and bodyweight exercises are exempt.
bool WorkoutSession::lacksWeight(int i, int j) const {
    const ExerciseList& list = activeList();
    if (completed || !inRange(i, list.size()) || !inRange(j, list[i].sets.size())) return false;
    const ExerciseEntry& e = list[i];
    const SetEntry& set = e.sets[j];
    if (!set.isMap() || set.completed() || e.isCardio() || isDropset(set)) return false;
    for (const char* key : {"exercise_type", "type"})
        if (e.text(key).trimmed().toLower() == QLatin1String("bodyweight")) return false;
    if (!emptyValue(set.data, "weight")) return false;
    // Follows the same search as completeSet(): a weight in the nearest completed set would be
    // copied, so nothing is lacking then.
    for (int k = j - 1; k >= 0; --k) {
        if (!e.sets[k].completed()) continue;
        return e.sets[k].text("weight").isEmpty();
    }
    return true;
}

// Completes or reopens the set at the current position. Reopening leaves the position and the
// entered values alone and asks for no rest.
Outcome WorkoutSession::toggleActiveSet() {
    Outcome out;
    if (completed) return out;
    ExerciseList& list = activeList();
    const int i = pointerExercise();
    const int j = pointerSet();
    if (!inRange(i, list.size()) || !inRange(j, list[i].sets.size())) return out;
    SetEntry& set = list[i].sets[j];
    if (set.completed()) {
        set.setCompleted(false);
        out.changed = out.notify = true;
        out.touched.append(list[i].uid);
        return out;
    }
    out = completeSet(list, i, j);
    const int open = list[i].firstOpenSet();
    // With every set done the pointer stays on the last completed one; the move to the next
    // exercise is a call of its own.
    if (open >= 0) pointerSet() = open;
    // No rest after the last set of the last exercise. An earlier exercise does get one after its
    // final set.
    const bool lastOfWorkout = open < 0 && i == list.size() - 1;
    if (!lastOfWorkout && list[i].rest() > 0) out.restSeconds = list[i].rest();
    return out;
}

Outcome WorkoutSession::toggleSetRow(int i, int j) {
    Outcome out;
    if (completed) return out;
    ExerciseList& list = activeList();
    if (!inRange(i, list.size()) || !inRange(j, list[i].sets.size())) return out;
    SetEntry& set = list[i].sets[j];
    if (set.completed()) {
        set.setCompleted(false);
        out.changed = out.notify = true;
        out.touched.append(list[i].uid);
        return out;
    }
    // Taken before completing, because the pointer may move below. Only the active row moves it
    // and asks for a rest; ticking off another row is a plain correction.
    const bool wasActive = (i == clampedCurrent() && j == pointerSet());
    out = completeSet(list, i, j);
    if (wasActive) {
        const int open = list[i].firstOpenSet();
        if (open >= 0) pointerSet() = open;
    }
    const bool lastOfWorkout = list[i].allDone() && i == list.size() - 1;
    if (wasActive && !lastOfWorkout && list[i].rest() > 0) out.restSeconds = list[i].rest();
    return out;
}

// Lands on the first open set, or on the first row if the exercise is done.
Outcome WorkoutSession::switchExercise(int index) {
    Outcome out;
    ExerciseList& list = activeList();
    if (completed || !inRange(index, list.size())) return out;
    const int old = clampedCurrent();
    pointerExercise() = index;
    pointerSet() = firstOpenOrZero(list[index]);
    out.changed = out.notify = true;
    // The exercise left behind is touched too, since it no longer is the current one.
    if (old >= 0 && old != index) out.touched.append(list[old].uid);
    out.touched.append(list[index].uid);
    return out;
}

Outcome WorkoutSession::nextExercise() {
    Outcome out;
    ExerciseList& list = activeList();
    const int i = pointerExercise();
    // On the last exercise, or with a position past the end, this does nothing.
    if (completed || !inRange(i + 1, list.size())) return out;
    pointerExercise() = i + 1;
    // Starts at the first row, unlike switchExercise(), which looks for the first open set.
    pointerSet() = 0;
    out.changed = out.notify = true;
    if (inRange(i, list.size())) out.touched.append(list[i].uid);
    out.touched.append(list[i + 1].uid);
    return out;
}

// At the set limit this answers an unchanged Outcome, as it does for a bad index.
Outcome WorkoutSession::addSet(int i) {
    Outcome out;
    ExerciseList& list = activeList();
    if (completed || !inRange(i, list.size()) || list[i].sets.size() >= kMaxSetsPerExercise) return out;
    list[i].sets.append(SetEntry::blank());
    list[i].syncSetsCount();
    // A finished exercise would otherwise keep its pointer on a completed row; now it goes to the
    // new set.
    if (i == clampedCurrent()) pointerSet() = firstOpenOrZero(list[i]);
    out.changed = true;
    out.touched.append(list[i].uid);
    return out;
}

// The last remaining set and completed sets cannot be removed; a completed one has to be reopened
// first.
Outcome WorkoutSession::removeSet(int i, int j) {
    Outcome out;
    ExerciseList& list = activeList();
    if (completed || !inRange(i, list.size()) || !inRange(j, list[i].sets.size())) return out;
    if (list[i].sets.size() <= 1 || list[i].sets[j].completed()) return out;
    // Must run before the removal, while the uid can still be read; afterwards the entry would
    // stay in the collapsed collection for good.
    collapsedDropsets.remove(list[i].sets[j].uid);
    list[i].sets.removeAt(j);
    list[i].syncSetsCount();
    if (i == clampedCurrent()) {
        const int open = list[i].firstOpenSet();
        // With no open set left the pointer goes one past the end, a position toggleActiveSet()
        // ignores.
        pointerSet() = open < 0 ? int(list[i].sets.size()) : open;
    }
    out.changed = out.notify = true;
    out.touched.append(list[i].uid);
    return out;
}

Outcome WorkoutSession::setField(int i, int j, const char* key, const QString& text) {
    Outcome out;
    ExerciseList& list = activeList();
    if (!inRange(i, list.size()) || !inRange(j, list[i].sets.size()) || !list[i].sets[j].isMap()) return out;
    // A missing key reads as empty text, so equal text alone is not enough to skip: writing "" to
    // a set without the key still creates it.
    if (list[i].sets[j].text(key) == text && list[i].sets[j].data.contains(L(key))) return out;
    list[i].sets[j].setText(key, text);
    out.changed = true;
    out.touched.append(list[i].uid);
    return out;
}

Outcome WorkoutSession::setNote(int i, const QString& text) {
    Outcome out;
    ExerciseList& list = activeList();
    if (!inRange(i, list.size())) return out;
    // Text of blanks alone removes the note, so the payload carries no empty one.
    const QString note = text.trimmed();
    if (note.isEmpty())
        list[i].data.remove(L("note"));
    else
        list[i].data.insert(L("note"), note);
    out.changed = true;
    out.touched.append(list[i].uid);
    return out;
}

Outcome WorkoutSession::switchCoopTab(int index) {
    Outcome out;
    // Refuses anything but the other tab of a co-op session, so choosing the open tab again causes
    // no rebuild.
    if (!coopMode || (index != 0 && index != 1) || index == coopTab) return out;
    coopTab = index;
    out.changed = out.notify = out.structural = true;
    return out;
}

// ---- groups ----

QList<int> WorkoutSession::groupMembers(int first) const {
    // Collects the unbroken run of entries with the same group id, starting at first. Pass the
    // group's first index, since earlier members are not looked up; an exercise without a group is
    // returned alone.
    const ExerciseList& list = activeList();
    QList<int> members;
    if (!inRange(first, list.size())) return members;
    const QString id = list[first].groupId();
    if (id.isEmpty()) return {first};
    for (int k = first; k < list.size() && list[k].groupId() == id; ++k) members.append(k);
    return members;
}

bool WorkoutSession::isGroupStart(int index) const {
    const ExerciseList& list = activeList();
    if (!inRange(index, list.size())) return false;
    const QString id = list[index].groupId();
    if (id.isEmpty()) return false;
    // The neighbour decides, so the same id appearing again after another exercise starts a new
    // run, as in groupMembers().
    return index == 0 || list[index - 1].groupId() != id;
}

// The longest member sets the number: members with 3 and 2 sets give 3 rounds.
int WorkoutSession::groupRounds(const QList<int>& members) const {
    const ExerciseList& list = activeList();
    int rounds = 0;
    for (int k : members) rounds = std::max(rounds, int(list[k].sets.size()));
    return rounds;
}

// Each member needs a completed set at this index; one that has no such set counts as not done. An
// empty group has no done round.
bool WorkoutSession::roundDone(const QList<int>& members, int round) const {
    const ExerciseList& list = activeList();
    if (members.isEmpty()) return false;
    for (int k : members)
        if (!inRange(round, list[k].sets.size()) || !list[k].sets[round].completed()) return false;
    return true;
}

int WorkoutSession::roundsDone(const QList<int>& members) const {
    int n = 0;
    const int rounds = groupRounds(members);
    for (int r = 0; r < rounds; ++r) n += roundDone(members, r) ? 1 : 0;
    return n;
}

// The first round still open, counted from 0, even if later ones are done; none when all are done
// or there are no sets.
std::optional<int> WorkoutSession::currentRound(const QList<int>& members) const {
    const int rounds = groupRounds(members);
    for (int r = 0; r < rounds; ++r)
        if (!roundDone(members, r)) return r;
    return std::nullopt;
}

// The first member's rest stands for the group. A missing value gives 90 seconds, while
// ExerciseEntry::rest() gives 0; a stored 0 stays 0.
int WorkoutSession::groupRest(const QList<int>& members) const {
    if (members.isEmpty()) return 90;
    const auto rest = exercise::wholeNumber(activeList()[members.first()].data.value(L("rest")));
    return rest ? std::max(0, *rest) : 90;
}

bool WorkoutSession::isCircuit(const QList<int>& members) const {
    return !members.isEmpty() && activeList()[members.first()].text("_groupKind") == QLatin1String("circuit");
}

// Ticks one member's set in one round. Values are filled as in completeSet(), without the cardio
// minutes, and every member is touched because the state of the round is shared.
Outcome WorkoutSession::toggleSupersetCell(const QList<int>& members, int i, int round) {
    Outcome out;
    ExerciseList& list = activeList();
    if (completed || !members.contains(i) || !inRange(round, list[i].sets.size())) return out;
    // Remembered before the change so that a rest is asked for only at the moment the round
    // becomes complete.
    const bool wasDone = roundDone(members, round);
    SetEntry& cell = list[i].sets[round];
    if (cell.completed()) {
        cell.setCompleted(false);
    } else {
        for (int k = round - 1; k >= 0; --k) {
            const SetEntry& prev = list[i].sets[k];
            if (!prev.completed()) continue;
            for (const char* key : kValueKeys)
                if (emptyValue(cell.data, key) && !prev.text(key).isEmpty()) cell.setText(key, prev.text(key));
            break;
        }
        if (cell.text("reps").isEmpty() && exercise::isWholeNumberText(list[i].text("reps")))
            cell.setText("reps", list[i].text("reps"));
        cell.setCompleted(true);
    }
    out.changed = out.notify = true;
    for (int k : members) out.touched.append(list[k].uid);
    // With two members, ticking the first asks for nothing; ticking the second completes the round
    // and asks for the group's rest.
    if (!wasDone && roundDone(members, round) && groupRest(members) > 0) out.restSeconds = groupRest(members);
    syncActivePointer();
    return out;
}

// Moves the position to the first open set in list order and answers whether it moved. With
// nothing open the position is left as it is.
bool WorkoutSession::syncActivePointer() {
    for (int i = 0; i < exercises.size(); ++i) {
        const int open = exercises[i].firstOpenSet();
        if (open >= 0) {
            const bool moved = currentExercise != i || activeSet != open;
            currentExercise = i;
            activeSet = open;
            return moved;
        }
    }
    return false;
}

Outcome WorkoutSession::addSupersetRound(const QList<int>& members) {
    Outcome out;
    if (completed || members.isEmpty()) return out;
    ExerciseList& list = activeList();
    // All members are checked before the first one changes, so a group never grows in part when
    // one member is at the limit.
    for (int k : members)
        if (!inRange(k, list.size()) || list[k].sets.size() >= kMaxSetsPerExercise) return out;
    for (int k : members) {
        list[k].sets.append(SetEntry::blank());
        list[k].syncSetsCount();
        out.touched.append(list[k].uid);
    }
    out.changed = true;
    return out;
}

// Only a display state, so it also works on a completed workout; the members are touched so their
// cards can redraw.
Outcome WorkoutSession::toggleGroupCollapsed(const QString& groupId) {
    Outcome out;
    if (collapsedGroups.contains(groupId))
        collapsedGroups.remove(groupId);
    else
        collapsedGroups.insert(groupId);
    out.changed = true;
    const ExerciseList& list = activeList();
    for (const ExerciseEntry& e : list)
        if (e.groupId() == groupId) out.touched.append(e.uid);
    return out;
}

// ---- dropsets ----

bool WorkoutSession::isDropset(const SetEntry& set) { return set.data.value(L("is_dropset")) == QJsonValue(true); }

// Elements that are not objects are dropped, so stage indexes refer to this filtered list. The
// editing methods write it back whole.
QJsonArray WorkoutSession::dropsetStages(const SetEntry& set) {
    const QJsonValue stages = set.data.value(L("stages"));
    if (!stages.isArray()) return {};
    QJsonArray out;
    for (const QJsonValue& s : stages.toArray())
        if (s.isObject()) out.append(s.toObject());
    return out;
}

// Stages of 10 with 50 and 8 without weight give "10×50, 8×·"; a stage with neither value is left
// out.
QString WorkoutSession::dropsetSummary(const SetEntry& set) {
    QStringList pieces;
    for (const QJsonValue& v : dropsetStages(set)) {
        const QJsonObject s = v.toObject();
        const QString reps = valueText(s.value(L("reps"))).trimmed();
        const QString weight = valueText(s.value(L("weight"))).trimmed();
        if (reps.isEmpty() && weight.isEmpty()) continue;
        pieces.append((reps.isEmpty() ? QStringLiteral("·") : reps) + QStringLiteral("×") +
                      (weight.isEmpty() ? QStringLiteral("·") : weight));
    }
    return pieces.isEmpty() ? QStringLiteral("vuoto") : pieces.join(QStringLiteral(", "));
}

Outcome WorkoutSession::convertToDropset(int i, int j) {
    Outcome out;
    SetEntry* found = setAt(i, j);
    if (!found) return out;
    SetEntry& set = *found;
    if (!set.isMap() || isDropset(set)) return out;
    set.data.insert(L("is_dropset"), true);
    // The set's values become the first stage and an empty one follows: 10 with 50 gives the
    // stages 10/50 and blank.
    const QJsonObject first{{L("reps"), set.text("reps")}, {L("weight"), set.text("weight")}};
    const QJsonObject second{{L("reps"), QString()}, {L("weight"), QString()}};
    set.data.insert(L("stages"), QJsonArray{first, second});
    // A set just converted is shown open, so its stages can be filled in.
    collapsedDropsets.remove(set.uid);
    return edited(i);
}

Outcome WorkoutSession::addDropsetStage(int i, int j) {
    Outcome out;
    SetEntry* found = setAt(i, j);
    if (!found) return out;
    SetEntry& set = *found;
    QJsonArray stages = dropsetStages(set);
    stages.append(QJsonObject{{L("reps"), QString()}, {L("weight"), QString()}});
    set.data.insert(L("stages"), stages);
    return edited(i);
}

// Removes one stage; when at most one is left, the dropset turns back into a plain set instead and
// k is not looked at.
Outcome WorkoutSession::removeDropsetStage(int i, int j, int k) {
    Outcome out;
    SetEntry* found = setAt(i, j);
    if (!found) return out;
    SetEntry& set = *found;
    QJsonArray stages = dropsetStages(set);
    if (stages.size() > 1) {
        if (!inRange(k, stages.size())) return out;
        stages.removeAt(k);
        set.data.insert(L("stages"), stages);
    } else {
        // The last stage's values return to the set itself, the reverse of convertToDropset();
        // with no stage the fields become empty.
        const QJsonObject last = stages.isEmpty() ? QJsonObject() : stages.first().toObject();
        set.data.insert(L("is_dropset"), false);
        set.setText("reps", valueText(last.value(L("reps"))));
        set.setText("weight", valueText(last.value(L("weight"))));
        set.data.remove(L("stages"));
    }
    return edited(i);
}

// The stage and the array are copies, so both have to be written back, the stage first, or the
// change is lost.
Outcome WorkoutSession::setStageField(int i, int j, int k, const char* key, const QString& text) {
    Outcome out;
    SetEntry* found = setAt(i, j);
    if (!found) return out;
    SetEntry& set = *found;
    QJsonArray stages = dropsetStages(set);
    if (!inRange(k, stages.size())) return out;
    QJsonObject stage = stages[k].toObject();
    stage.insert(L(key), text);
    stages[k] = stage;
    set.data.insert(L("stages"), stages);
    return edited(i);
}

Outcome WorkoutSession::toggleDropsetCollapsed(int i, int j) {
    Outcome out;
    SetEntry* found = setAt(i, j);
    if (!found) return out;
    // Collapsing goes by uid, so it stays with its set when rows before it are removed.
    const quint64 uid = found->uid;
    if (collapsedDropsets.contains(uid))
        collapsedDropsets.remove(uid);
    else
        collapsedDropsets.insert(uid);
    return edited(i);
}

// Null for an index out of range. The pointer leads into the active list and holds until its
// exercises or sets are added or removed.
SetEntry* WorkoutSession::setAt(int i, int j) {
    ExerciseList& list = activeList();
    if (!inRange(i, list.size()) || !inRange(j, list[i].sets.size())) return nullptr;
    return &list[i].sets[j];
}

// Expects a valid i, which the callers have proved through setAt(). It does not set notify.
Outcome WorkoutSession::edited(int i) const {
    Outcome out;
    out.changed = true;
    out.touched.append(activeList()[i].uid);
    return out;
}

// ---- list edits ----

Outcome WorkoutSession::removeExercise(int index) {
    Outcome out;
    ExerciseList& list = activeList();
    // The list keeps at least one exercise, which also keeps the upper bound of the clamp below
    // from going under 0.
    if (completed || list.size() < 2 || !inRange(index, list.size())) return out;
    int cur = pointerExercise();
    list.removeAt(index);
    // Keeps the same exercise current: with 2 current, removing 0 makes it 1. If the current one
    // itself goes, the next takes its index, or the new last one through the clamp.
    if (index < cur) --cur;
    cur = std::clamp(cur, 0, int(list.size()) - 1);
    const int open = list[cur].firstOpenSet();
    pointerExercise() = cur;
    // As in removeSet(), a fully done exercise gets the position one past its last set.
    pointerSet() = open < 0 ? int(list[cur].sets.size()) : open;
    out.changed = out.notify = out.structural = true;
    return out;
}

// Replaces the exercise in place: uid, group and rest stay, names and video fields come from the
// choice, and all entered sets are replaced by blank ones.
Outcome WorkoutSession::applySwap(int index, const QJsonObject& choice, bool fromLibrary) {
    Outcome out;
    ExerciseList& list = activeList();
    if (completed || !inRange(index, list.size())) return out;
    ExerciseEntry& e = list[index];
    const QString name = valueText(choice.value(L("name")));
    e.data.insert(L("name"), name);
    e.data.insert(L("exercise_name"), name);
    // The two sources name their fields differently: a library entry has "muscle_group" and "id",
    // another choice has "muscle" and "video_id".
    e.data.insert(L("muscle_group"), valueText(choice.value(L(fromLibrary ? "muscle_group" : "muscle"))));
    e.data.insert(L("exercise_id"), valueText(choice.value(L(fromLibrary ? "id" : "video_id"))));
    e.data.insert(L("video_url"), valueText(choice.value(L("video_url"))));
    e.data.insert(L("video_id"), valueText(choice.value(L("video_id"))));
    const int count = e.setsValue();
    // The old sets' uids must be forgotten before clear(), as they cannot be read afterwards.
    for (const SetEntry& s : e.sets) collapsedDropsets.remove(s.uid);
    e.sets.clear();
    for (int j = 0; j < count; ++j) e.sets.append(SetEntry::blank());
    out.changed = out.notify = true;
    out.touched.append(e.uid);
    return out;
}

// ---- rest ----

int WorkoutSession::restLeftAt(qint64 nowMs) const {
    if (!restEndsAtMs) return 0;
    const qint64 diff = *restEndsAtMs - nowMs;  // both within the bounds restore() and startRest() keep
    // 1500 ms left read as 1 second and 999 ms as 0; a passed end can give a negative number.
    return int(std::clamp<qint64>(diff / 1000, INT_MIN, INT_MAX));  // toward zero
}

// Stores the end as a point in time, so a delayed tick or a restart does not stretch the rest.
void WorkoutSession::startRest(int seconds, qint64 nowMs) {
    restEndsAtMs = nowMs + qint64(seconds) * 1000;
    resting = true;
    restLeft = seconds;
}

// Meant to be called repeatedly. It reports a count when the whole second changes and the end
// once, because clearRest() makes later calls return at the first test.
RestTick WorkoutSession::restTick(qint64 nowMs) {
    RestTick t;
    if (!resting || !restEndsAtMs) return t;
    const int left = restLeftAt(nowMs);
    t.left = left;
    if (left > 0) {
        // Several ticks within one second give the same value and are not reported again.
        if (left != restLeft) {
            restLeft = left;
            t.kind = RestTick::counted;
        }
        return t;
    }
    clearRest();
    t.kind = RestTick::ended;
    return t;
}

void WorkoutSession::clearRest() {
    resting = false;
    restLeft = 0;
    restEndsAtMs.reset();
}

void WorkoutSession::tickClock(qint64 nowMs) {
    if (completed || !startedAtMs) return;
    // Computed from the start each time, not added up, so missed ticks cost nothing; a clock set
    // back gives 0.
    elapsedMs = std::max<qint64>(0, nowMs - *startedAtMs);
}

qint64 WorkoutSession::durationSecondsAt(qint64 nowMs) const {
    // Uses the given time when the start is known, so the result does not depend on the last tick;
    // without a start it falls back to elapsedMs.
    const qint64 ms = startedAtMs ? nowMs - *startedAtMs : elapsedMs;
    return std::max<qint64>(0, ms / 1000);
}

// ---- progress ----

int WorkoutSession::totalSets() const {
    int n = 0;
    for (const ExerciseEntry& e : activeList()) n += e.setsValue();
    return n;
}

int WorkoutSession::completedSets() const {
    int n = 0;
    for (const ExerciseEntry& e : activeList()) n += e.completedCount();
    return n;
}

double WorkoutSession::progressPct() const {
    const int total = totalSets();
    // Avoids a division by zero for a workout without sets.
    if (total < 1) return 0;
    return double(completedSets()) / total * 100.0;
}

int WorkoutSession::exercisesWorked() const {
    int n = 0;
    for (const ExerciseEntry& e : activeList()) n += e.completedCount() > 0 ? 1 : 0;
    return n;
}

// Applies logged sets to the active list. Logs only ever complete a set: a set without a log keeps
// its state.
bool WorkoutSession::reconcileLogs(const QList<QJsonObject>& logs) {
    if (completed || logs.isEmpty()) return false;
    ExerciseList& list = activeList();
    for (const QJsonObject& log : logs) {
        const auto ei = exercise::wholeNumber(log.value(L("exerciseIndex")));
        const auto si = exercise::wholeNumber(log.value(L("setIndex")));
        // A log whose indexes are missing or no longer fit the list is skipped, and the rest still
        // apply.
        if (!ei || !si || !inRange(*ei, list.size()) || !inRange(*si, list[*ei].sets.size())) continue;
        SetEntry& set = list[*ei].sets[*si];
        if (!set.isMap()) continue;
        const QString weight = valueText(log.value(L("weight")));
        const QString reps = valueText(log.value(L("reps")));
        // An empty value in the log does not erase what is already entered.
        if (!weight.isEmpty()) set.setText("weight", weight);
        if (!reps.isEmpty()) set.setText("reps", reps);
        set.setCompleted(true);
    }
    // The position follows the merged state; if nothing is open any more it stays where it was.
    for (int i = 0; i < list.size(); ++i) {
        const int open = list[i].firstOpenSet();
        if (open >= 0) {
            pointerExercise() = i;
            pointerSet() = open;
            break;
        }
    }
    return true;
}

// Describes the active list as a plan. For each exercise "done", "weights" and "reps" run in
// parallel, so index 1 in each is the second set.
QJsonObject WorkoutSession::buildWorkoutPlan() const {
    QJsonArray list;
    for (const ExerciseEntry& e : activeList()) {
        QJsonArray done, weights, reps;
        for (const SetEntry& s : e.sets) {
            done.append(s.completed());
            weights.append(s.text("weight"));
            reps.append(s.text("reps"));
        }
        const QString name = e.name();
        list.append(QJsonObject{
            {L("name"), name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name},
            {L("sets"), e.sets.isEmpty() ? exercise::wholeNumber(e.data.value(L("sets"))).value_or(1) : int(e.sets.size())},
            {L("targetReps"), e.text("reps")},
            {L("rest"), e.rest()},
            {L("done"), done},
            {L("weights"), weights},
            {L("reps"), reps}});
    }
    return QJsonObject{{L("title"), title},
                       {L("exerciseIndex"), pointerExercise()},
                       {L("setIndex"), coopTab == 1 ? partnerActiveSet : activeSet},
                       {L("exercises"), list}};
}

// ---- persistence ----

namespace {

QJsonArray listToJson(const ExerciseList& list) {
    QJsonArray out;
    for (const ExerciseEntry& e : list) out.append(e.toJson());
    return out;
}

// A stored list, held to the session's limits (`trimmed` tells when it was cut).
ExerciseList listFromJson(const QJsonArray& array, bool& trimmed) {
    // Elements that are not objects are skipped and do not count towards the limit.
    ExerciseList list;
    for (const QJsonValue& v : array) {
        if (!v.isObject()) continue;
        if (list.size() == kMaxExercisesPerWorkout) {
            trimmed = true;
            break;
        }
        ExerciseEntry e;
        e.uid = nextUid();
        e.data = v.toObject();
        const QJsonArray perf = e.data.value(L("performance")).toArray();
        e.data.remove(L("performance"));
        for (const QJsonValue& item : perf) {
            if (e.sets.size() == kMaxSetsPerExercise) {
                trimmed = true;
                // The stored count would still name the longer list, so it is lowered to the sets
                // really kept.
                e.syncSetsCount();
                break;
            }
            e.sets.append(SetEntry::fromValue(item));
        }
        list.append(e);
    }
    return list;
}

}  // namespace

// Everything restore() needs to continue. Uids and collapsed states are left out, as they belong
// to the running process.
QJsonObject WorkoutSession::snapshot() const {
    QJsonObject o{{L("version"), 1},
                  {L("workout_id"), workoutId},
                  {L("title"), title},
                  {L("coop"), coopMode},
                  {L("coop_tab"), coopTab},
                  {L("exercises"), listToJson(exercises)},
                  {L("current_exercise"), currentExercise},
                  {L("active_set"), activeSet},
                  {L("partner_current_exercise"), partnerCurrentExercise},
                  {L("partner_active_set"), partnerActiveSet}};
    if (coopMode) o.insert(L("partner_exercises"), listToJson(partnerExercises));
    // JSON numbers are doubles, which hold a millisecond time of this size exactly; restore()
    // turns them back into whole numbers.
    if (startedAtMs) o.insert(L("started_at_ms"), double(*startedAtMs));
    if (resting && restEndsAtMs) o.insert(L("rest_ends_at_ms"), double(*restEndsAtMs));
    return o;
}

// Call after init() with the same workout. A copy of another version, workout or mode is refused,
// and the session stays as init() left it.
bool WorkoutSession::restore(const QJsonObject& copy, qint64 nowMs) {
    if (completed || copy.value(L("version")).toInt() != 1) return false;
    if (valueText(copy.value(L("workout_id"))) != workoutId || copy.value(L("coop")).toBool() != coopMode) return false;
    bool cut = false;
    // Both lists are read into locals and checked first, so a copy that fails has changed nothing.
    ExerciseList own = listFromJson(copy.value(L("exercises")).toArray(), cut);
    if (own.isEmpty()) return false;
    ExerciseList partner = coopMode ? listFromJson(copy.value(L("partner_exercises")).toArray(), cut) : ExerciseList();
    if (coopMode && partner.isEmpty()) return false;
    trimmed = trimmed || cut;
    exercises = std::move(own);
    partnerExercises = std::move(partner);
    // Only negative or unreadable positions are corrected here; a value past the end is caught by
    // clampedCurrent() and the range checks.
    auto index = [&](const char* key) { return std::max(0, exercise::wholeNumber(copy.value(L(key))).value_or(0)); };
    currentExercise = index("current_exercise");
    activeSet = index("active_set");
    partnerCurrentExercise = index("partner_current_exercise");
    partnerActiveSet = index("partner_active_set");
    coopTab = coopMode && index("coop_tab") == 1 ? 1 : 0;
    // Times read from disk are checked before they become whole milliseconds:
    // a start after now or before the epoch keeps the fresh start, a rest
    // end that is over or farther off than the longest rest is no rest.
    const QJsonValue started = copy.value(L("started_at_ms"));
    if (started.isDouble()) {
        const std::optional<qint64> ms = json::roundedInt64(started.toDouble());
        if (ms && *ms >= 0 && *ms <= nowMs) startedAtMs = *ms;
    }
    // Drops any rest already running, so a copy without a usable rest end leaves none.
    clearRest();
    const QJsonValue ends = copy.value(L("rest_ends_at_ms"));
    if (ends.isDouble()) {
        const std::optional<qint64> ms = json::roundedInt64(ends.toDouble());
        if (ms && *ms > nowMs && *ms - nowMs <= kLongestRestMs) {
            restEndsAtMs = *ms;
            const int left = restLeftAt(nowMs);
            // Less than a whole second left counts as over, matching restTick().
            if (left >= 1) {
                resting = true;
                restLeft = left;
            } else {
                clearRest();
            }
        }
    }
    // Shows the elapsed time of the restored start at once, without waiting for the next tick.
    tickClock(nowMs);
    return true;
}

// ---- free functions ----

QString formatElapsed(qint64 seconds) {
    // Negative input reads as 0. With 3725: h is 1, m is 62 - 60 = 2, s is 3725 - 3720 = 5, giving
    // "1:02:05"; 65 gives "01:05".
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 - 60 * h;
    const qint64 s = seconds - 60 * (seconds / 60);
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h < 1) return mm + QLatin1Char(':') + ss;
    return QString::number(h) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
}

// Whole minutes, rounded down: 3900 gives h 1 and m 65, so "1h 5min"; 59 gives "0 min".
QString fmtSessionDuration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60;
    if (h < 1) return QString::number(m) + QStringLiteral(" min");
    return QString::number(h) + QStringLiteral("h ") + QString::number(m % 60) + QStringLiteral("min");
}

// Reduces any repetitions value to the text of one number. Text without digits, such as "max",
// becomes "0", and "12 reps" becomes "12".
QString sanitizeRepsForBackend(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return QStringLiteral("0");
    const QString text = valueText(value).trimmed();
    if (text.isEmpty()) return QStringLiteral("0");
    if (exercise::isWholeNumberText(text)) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok) return QString::number(n);
    }
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // Numbers joined by a dash are added up, which is how the stages of a dropset become one
    // total: "10-8-6" gives 24.
    if (text.contains(QLatin1Char('-'))) {
        qlonglong sum = 0;
        bool any = false;
        auto it = digits.globalMatch(text);
        while (it.hasNext()) {
            sum += it.next().captured(0).toLongLong();
            any = true;
        }
        if (any) return QString::number(sum);
    }
    const auto m = digits.match(text);
    return m.hasMatch() ? QString::number(m.captured(0).toLongLong()) : QStringLiteral("0");
}

// Builds the exercises of the completion payload from copies, so the session keeps its stages and
// typed text.
QJsonArray buildExercisePayload(const ExerciseList& list) {
    QJsonArray out;
    for (const ExerciseEntry& e : list) {
        QJsonArray perf;
        for (const SetEntry& s : e.sets) {
            if (!s.isMap()) {
                // Sent as received, since there are no fields to clean.
                perf.append(s.foreign);
                continue;
            }
            QJsonObject r = s.data;
            if (WorkoutSession::isDropset(s)) {
                QStringList reps, weights;
                for (const QJsonValue& v : WorkoutSession::dropsetStages(s)) {
                    const QJsonObject stage = v.toObject();
                    const QString w = valueText(stage.value(L("weight"))).trimmed();
                    // A stage without a weight is left out of both lists, which keeps repetitions
                    // and weights paired.
                    if (w.isEmpty()) continue;
                    reps.append(valueText(stage.value(L("reps"))).trimmed());
                    weights.append(w);
                }
                r.insert(L("reps"), reps.join(QLatin1Char('-')));
                r.insert(L("weight"), weights.join(QLatin1Char('-')));
            }
            // Has to follow the joining above. Stages 10 at 50 and 8 at 40 give reps "10-8" and
            // weight "50-40"; this turns the reps into "18" and leaves the weight joined.
            r.insert(L("reps"), sanitizeRepsForBackend(r.value(L("reps"))));
            perf.append(r);
        }
        QJsonObject result;
        const QJsonValue name = e.data.value(L("name"));
        const QJsonValue sets = e.data.value(L("sets"));
        // Inserting an undefined value would leave the key out of the object; null keeps it in the
        // payload.
        result.insert(L("name"), name.isUndefined() ? QJsonValue(QJsonValue::Null) : name);
        result.insert(L("sets"), sets.isUndefined() ? QJsonValue(QJsonValue::Null) : sets);
        const QJsonValue reps = e.data.value(L("reps"));
        result.insert(L("reps"), reps.isUndefined() ? QJsonValue(QJsonValue::Null) : reps);
        result.insert(L("performance"), perf);
        const QString note = valueText(e.data.value(L("note")));
        if (!note.isEmpty()) result.insert(L("note"), note);
        out.append(result);
    }
    return out;
}

// Reduces a name to a set of word stems for comparison, so order and repeated words do not matter:
// "Seated Curls" gives "seat" and "curl".
QSet<QString> normalizeTokens(const QString& text) {
    static const QHash<QString, QStringList> abbreviations{
        {QStringLiteral("db"), {QStringLiteral("dumbbell")}},
        {QStringLiteral("bb"), {QStringLiteral("barbell")}},
        {QStringLiteral("ez"), {QStringLiteral("ez")}},
        {QStringLiteral("ohp"), {QStringLiteral("overhead"), QStringLiteral("press")}},
        {QStringLiteral("rdl"), {QStringLiteral("romanian"), QStringLiteral("deadlift")}},
        {QStringLiteral("tri"), {QStringLiteral("tricep")}},
        {QStringLiteral("bi"), {QStringLiteral("bicep")}}};
    QSet<QString> tokens;
    const QStringList pieces = text.toLower().split(QLatin1Char(' '));
    for (const QString& piece : pieces) {
        // An abbreviation may stand for several words and skips the stemming below: "RDL" gives
        // "romanian" and "deadlift".
        const auto expansion = abbreviations.constFind(piece);
        if (expansion != abbreviations.constEnd()) {
            for (const QString& w : *expansion) tokens.insert(w);
            continue;
        }
        QString t = piece;
        // The length tests leave short words alone, so "ring" stays whole while "rowing" becomes
        // "row".
        if (t.endsWith(QLatin1String("ing")) && t.size() > 4)
            t.chop(3);
        else if (t.endsWith(QLatin1String("ed")) && t.size() > 3)
            t.chop(2);
        // A second, separate step after the ending above; "incline" becomes "inclin", and the test
        // for "ss" keeps "press" as it is.
        if (t.endsWith(QLatin1Char('e')) && t.size() > 3)
            t.chop(1);
        else if (t.endsWith(QLatin1Char('s')) && t.size() > 3 && !t.endsWith(QLatin1String("ss")))
            t.chop(1);
        tokens.insert(t);
    }
    return tokens;
}

// Picks the library name that shares the most stems. At least two must agree, so "press" alone is
// no match; "DB Bench Press" and "Dumbbell Bench Press" share three.
std::optional<QString> fuzzyMatchVideo(const QString& name, const QList<QPair<QString, QString>>& idMap) {
    const QSet<QString> mine = normalizeTokens(name);
    int best = 0;
    std::optional<QString> bestId;
    for (const auto& [libraryName, id] : idMap) {
        const int score = int((normalizeTokens(libraryName) & mine).size());
        // Strictly greater, so on a tie the earlier library entry wins.
        if (score > best) {
            best = score;
            bestId = id;
        }
    }
    if (best >= 2) return bestId;
    return std::nullopt;
}

namespace {
// Name → value in the order of first appearance; a later entry replaces the value.
void record(QList<QPair<QString, QString>>& map, QHash<QString, int>& at, const QString& name, const QString& value) {
    // The hash holds each name's position in the list, which keeps the order that decides ties in
    // fuzzyMatchVideo().
    const auto it = at.constFind(name);
    if (it != at.constEnd()) {
        map[*it].second = value;
        return;
    }
    at.insert(name, int(map.size()));
    map.append({name, value});
}
}  // namespace

// Fills missing video links and ids from the library and leaves real ones untouched. Exact names
// come first; the looser match is tried for ids alone.
void syncVideoIds(ExerciseList& list, const QList<QJsonObject>& library) {
    QList<QPair<QString, QString>> urls, ids;
    QHash<QString, int> urlAt, idAt;
    for (const QJsonObject& entry : library) {
        const QString name = valueText(entry.value(L("name")));
        if (name.isEmpty()) continue;
        const QString url = valueText(entry.value(L("video_url")));
        const QString id = valueText(entry.value(L("video_id")));
        if (realText(url)) record(urls, urlAt, name, url);
        if (realText(id)) record(ids, idAt, name, id);
    }
    core::logLine(QStringLiteral("[SYNC] library %1 entries, %2 urls, %3 ids")
                      .arg(library.size())
                      .arg(urls.size())
                      .arg(ids.size()));
    for (ExerciseEntry& e : list) {
        const QString name = e.name();
        core::logLine(QStringLiteral("[SYNC] before %1 video_id=%2 video_url=%3")
                          .arg(name, e.text("video_id"), e.text("video_url")));
        if (!realText(e.text("video_url")) && urlAt.contains(name))
            e.data.insert(L("video_url"), urls[urlAt.value(name)].second);
        // Read again after the step above: an exercise that has just received a link needs no id.
        if (!realText(e.text("video_url")) && !realText(e.text("video_id"))) {
            if (idAt.contains(name))
                e.data.insert(L("video_id"), ids[idAt.value(name)].second);
            else if (const auto match = fuzzyMatchVideo(name, ids))
                e.data.insert(L("video_id"), *match);
        }
        core::logLine(QStringLiteral("[SYNC] after %1 video_id=%2 video_url=%3")
                          .arg(name, e.text("video_id"), e.text("video_url")));
    }
}

// The date in the device's time zone, so a session late in the evening keeps the local day.
QString sessionDate(qint64 nowMs) {
    return QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime().date().toString(Qt::ISODate);
}

// Joins the local date and the milliseconds, so two sessions on one day get different keys unless
// they share the same millisecond.
QString sessionKey(qint64 nowMs) { return sessionDate(nowMs) + QLatin1Char('-') + QString::number(nowMs); }

}  // namespace workout

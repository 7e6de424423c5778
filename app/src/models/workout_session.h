#pragma once
// The state of one training session in the player: the exercise entries
// with their set entries (own list and, in co-op, the partner's copy), the
// pointers to the current exercise and set, the rest countdown kept as an
// end time, the elapsed clock, and every operation that changes them. Plain
// data and functions: no timers, no widgets; the view's controller applies
// the outcome (rest to start, notification to refresh, cards to redraw).
//
// Entries are JSON-like maps: every key that came with the workout is kept
// and written back in the completion payload. Each entry and set entry also
// has a process-unique `uid` (row identity for the views, collapsed dropsets).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

namespace workout {

struct SetEntry {
    QJsonObject data;                                  // "reps", "weight", "duration", "distance", "completed", …
    QJsonValue foreign = QJsonValue(QJsonValue::Undefined);  // an item of the list that is not a map, kept as it is
    quint64 uid = 0;

    static SetEntry blank();
    static SetEntry fromValue(const QJsonValue& item);
    bool isMap() const { return foreign.isUndefined(); }
    QString text(const char* key) const;
    void setText(const char* key, const QString& value);
    bool completed() const;
    void setCompleted(bool done);
    QJsonValue toJson() const;  // the entry as the workout map holds it
};

// What one session holds at most: no real plan comes near, and a workout
// (or a stored copy) asking for more is cut here instead of growing without
// bound (the session says so through `trimmed`).
inline constexpr int kMaxExercisesPerWorkout = 200;
inline constexpr int kMaxSetsPerExercise = 100;

struct ExerciseEntry {
    QJsonObject data;  // the flattened exercise without "performance"
    QList<SetEntry> sets;
    quint64 uid = 0;

    QString name() const;                // "" when missing
    QString text(const char* key) const;
    bool isCardio() const;               // "is_cardio" as set at start-up
    int setsValue() const;               // "sets" as a whole number, 3 when missing, at most kMaxSetsPerExercise
    int rest() const;                    // "rest" seconds, 0 when missing
    QString groupId() const;             // "" outside a group
    bool allDone() const;                // every set entry completed (true for none)
    int completedCount() const;
    int firstOpenSet() const;            // -1 when all are completed
    void syncSetsCount();                // "sets" = number of set entries
    QJsonObject toJson() const;          // with "performance"
};

using ExerciseList = QList<ExerciseEntry>;

// What a change asks of the view.
struct Outcome {
    bool changed = false;
    std::optional<int> restSeconds;  // start (or restart) a rest of this length
    bool notify = false;             // refresh the live workout notification
    bool structural = false;         // exercises were added, removed or replaced
    QList<quint64> touched;          // exercise entries to redraw (by uid)
};

struct RestTick {
    enum Kind { unchanged, counted, ended } kind = unchanged;
    int left = 0;
};

class WorkoutSession {
public:
    // Start-up: flattens "exercises", builds the entries and, in co-op, the
    // partner's copies with fresh sets; unless the workout arrived completed,
    // starts the clock at nowMs and puts the pointer on the first open set.
    void init(const QJsonObject& workout, bool coopMode, qint64 nowMs);

    ExerciseList exercises;
    ExerciseList partnerExercises;
    int currentExercise = 0;
    int activeSet = 0;
    int partnerCurrentExercise = 0;
    int partnerActiveSet = 0;
    bool completed = false;
    bool coopMode = false;
    int coopTab = 0;
    bool resting = false;
    int restLeft = 0;
    std::optional<qint64> restEndsAtMs;
    std::optional<qint64> startedAtMs;
    qint64 elapsedMs = 0;
    QSet<QString> collapsedGroups;
    QSet<quint64> collapsedDropsets;
    QString title;
    QString workoutId;  // "" when the workout has none
    bool trimmed = false;  // exercises or sets past the limits above were left out

    bool onPartnerTab() const { return coopMode && coopTab == 1; }
    ExerciseList& activeList() { return onPartnerTab() ? partnerExercises : exercises; }
    const ExerciseList& activeList() const { return onPartnerTab() ? partnerExercises : exercises; }
    int& pointerExercise() { return onPartnerTab() ? partnerCurrentExercise : currentExercise; }
    int& pointerSet() { return onPartnerTab() ? partnerActiveSet : activeSet; }
    int pointerExercise() const { return onPartnerTab() ? partnerCurrentExercise : currentExercise; }
    int pointerSet() const { return onPartnerTab() ? partnerActiveSet : activeSet; }
    // The current index clamped into the active list (-1 for an empty list).
    int clampedCurrent() const;
    int indexOfUid(quint64 uid) const;  // in the active list, -1 when absent

    // Sets (on the active list and pointer).
    Outcome toggleActiveSet();
    Outcome toggleSetRow(int exerciseIndex, int setIndex);
    Outcome switchExercise(int index);
    Outcome nextExercise();
    Outcome addSet(int exerciseIndex);
    Outcome removeSet(int exerciseIndex, int setIndex);
    Outcome setField(int exerciseIndex, int setIndex, const char* key, const QString& text);
    // Ticking this open set of the active list would leave it without a
    // weight: a strength exercise (not cardio, not a dropset, not "bodyweight")
    // whose set has none and no earlier ticked set of it has one to carry over.
    bool lacksWeight(int exerciseIndex, int setIndex) const;
    Outcome setNote(int exerciseIndex, const QString& text);  // trimmed; empty removes "note"
    Outcome switchCoopTab(int index);

    // Supersets and circuits: members are indices of the active list.
    QList<int> groupMembers(int firstIndex) const;
    bool isGroupStart(int index) const;
    int groupRounds(const QList<int>& members) const;
    bool roundDone(const QList<int>& members, int round) const;
    int roundsDone(const QList<int>& members) const;
    std::optional<int> currentRound(const QList<int>& members) const;
    int groupRest(const QList<int>& members) const;  // 90 when the first member has no "rest"
    bool isCircuit(const QList<int>& members) const;
    Outcome toggleSupersetCell(const QList<int>& members, int exerciseIndex, int round);
    Outcome addSupersetRound(const QList<int>& members);
    // Own pointers to the first open set of the own list.
    bool syncActivePointer();
    Outcome toggleGroupCollapsed(const QString& groupId);

    // Dropsets.
    static bool isDropset(const SetEntry& set);
    static QJsonArray dropsetStages(const SetEntry& set);
    static QString dropsetSummary(const SetEntry& set);
    Outcome convertToDropset(int exerciseIndex, int setIndex);
    Outcome addDropsetStage(int exerciseIndex, int setIndex);
    Outcome removeDropsetStage(int exerciseIndex, int setIndex, int stage);
    Outcome setStageField(int exerciseIndex, int setIndex, int stage, const char* key, const QString& text);
    Outcome toggleDropsetCollapsed(int exerciseIndex, int setIndex);

    // Session list edits.
    Outcome removeExercise(int index);
    // choice: an alternative ({"name","muscle","video_id","video_url"}) or a library entry.
    Outcome applySwap(int index, const QJsonObject& choice, bool fromLibrary);

    // Rest countdown, kept as an end time.
    void startRest(int seconds, qint64 nowMs);
    RestTick restTick(qint64 nowMs);
    void clearRest();
    // Whole seconds from nowMs to the end time, rounded toward zero.
    int restLeftAt(qint64 nowMs) const;

    // Elapsed clock (nothing once closed).
    void tickClock(qint64 nowMs);
    qint64 durationSecondsAt(qint64 nowMs) const;

    // Progress of the active list.
    int totalSets() const;
    int completedSets() const;
    double progressPct() const;
    int exercisesWorked() const;

    // Set logs recorded outside the player ({"exerciseIndex","setIndex","weight","reps"}).
    bool reconcileLogs(const QList<QJsonObject>& logs);

    // The plan handed to the live workout notification.
    QJsonObject buildWorkoutPlan() const;

    // What survives a restart of the program mid-session, and its reading
    // (false, nothing changed, when the copy does not fit).
    QJsonObject snapshot() const;
    bool restore(const QJsonObject& copy, qint64 nowMs);

private:
    Outcome completeSet(ExerciseList& list, int exerciseIndex, int setIndex);
    // The set entry of the active list, none outside it.
    SetEntry* setAt(int exerciseIndex, int setIndex);
    // A change of one entry's values: redraw its card.
    Outcome edited(int exerciseIndex) const;
};

// "07:05" below an hour, else "1:02:09".
QString formatElapsed(qint64 seconds);
// "45 min", "1h 5min".
QString fmtSessionDuration(qint64 seconds);
// One integer as text: "8-12" → "20", "" → "0", "12 reps" → "12".
QString sanitizeRepsForBackend(const QJsonValue& value);
QJsonArray buildExercisePayload(const ExerciseList& list);

// Video matching against the exercise library.
QSet<QString> normalizeTokens(const QString& text);
std::optional<QString> fuzzyMatchVideo(const QString& name, const QList<QPair<QString, QString>>& idMap);
// Fills "video_url" / "video_id" of the entries from the library (the log
// lines go through logLine).
void syncVideoIds(ExerciseList& list, const QList<QJsonObject>& library);

// The local date and the session key of a finish.
QString sessionDate(qint64 nowMs);
QString sessionKey(qint64 nowMs);

}  // namespace workout

#pragma once
// The workout builder's flat model: one ordered list of exercise entries,
// each tagged with the group it belongs to (or none), and one ordered list
// of supersets and circuits. Loading turns a workout's blocks into this
// model, saving turns it back into blocks; every edit of the editor window
// is one synchronous operation here.
//
// Order for display and saving: the standalone entries in list order, then
// each group in group order with its members in list order.
//
// Drag payloads: a catalogue row carries the catalogue exercise map itself;
// a builder card carries {"_moveKey": localKey, "id", "name", "muscle"}.

#include "models/workout_blocks.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

using GroupRef = std::optional<QString>;

// The number made of a text's ASCII digits alone ("90s" → 90, "1:30" → 130);
// none when it has no digit or the number does not fit. Both builders read
// their minute and rest fields this way.
std::optional<int> digitsValue(const QString& text);

struct BuilderExercise {
    QString exerciseId;
    QString name;
    QString muscle;
    QList<int> setReps;  // one entry per set
    int rest = 60;       // seconds
    QString localKey;    // the block id once saved
    GroupRef groupId;
    std::optional<QString> videoLink;  // the card's preview only; never saved
    bool cardio = false;
    int minutes = 20;

    struct Spec {
        QString name, muscle, exerciseId;
        int sets = 3;
        std::optional<QString> videoLink;
        bool cardio = false;
        int minutes = 20;
        GroupRef groupId;
        int reps = 10;
        int rest = 60;
        std::optional<QList<int>> setReps;
        std::optional<QString> localKey;
    };
    static BuilderExercise make(const Spec& spec);
    // A new entry from a catalogue exercise map (3 sets of 10, or 1 for a timed one).
    static BuilderExercise fromLibrary(const QJsonObject& exercise, const GroupRef& groupId);

    // The first set's repetitions, 10 without sets.
    int reps() const { return setReps.isEmpty() ? 10 : setReps.first(); }
    // "0" without sets, the one value when all sets agree, else "min-max".
    QString repsText() const;
    ExerciseBlock toBlock() const;
    // What dragging this entry's card carries.
    QJsonObject movePayload() const;

    // The card's pill commits: each answers whether the entry changed.
    bool commitSets(const QString& text);
    bool commitReps(const QString& text);
    bool commitMinutes(const QString& text);
    bool commitRest(const QString& text);
};

struct BuilderGroup {
    QString id;
    BlockKind kind = BlockKind::superset;
    QString label;
    int count = 3;  // sets of a superset, rounds of a circuit
};

class WorkoutBuilderModel {
public:
    std::optional<QString> workoutId;
    QString title;
    QString duration;
    QString difficulty = QStringLiteral("intermediate");
    QList<BuilderExercise> exercises;
    QList<BuilderGroup> groups;
    QSet<QString> collapsed;

    // A drop at the end of the builder (group none) or of one group.
    void acceptDrop(const QJsonObject& data, const GroupRef& groupId);
    // A drop onto the entry `targetKey`: lands right before it, in `groupId`.
    void acceptDropBefore(const QJsonObject& data, const GroupRef& groupId, const QString& targetKey);
    // Appends an empty group "Superset n" / "Circuit n" (n = groups + 1), count 3.
    BuilderGroup& addGroup(BlockKind kind);
    void removeEntry(const QString& localKey);
    // Removes the group with every member.
    void deleteGroup(const QString& groupId);
    // A whole number above 0 replaces the count; anything else is ignored.
    void setGroupCount(const QString& groupId, const QString& text);
    void toggleCollapsed(const QString& groupId);

    // Fills the model from a workout map; the catalogue (possibly empty)
    // gives ids and video links by id and by name.
    void load(const QJsonObject& workout, const QList<QJsonObject>& catalogue);
    // The blocks in save order.
    WorkoutBlocks toBlocks() const;
    // The body of the create / update request.
    QJsonObject saveBody() const;

    BuilderExercise* entry(const QString& localKey);
    const BuilderGroup* group(const QString& groupId) const;
    QList<const BuilderExercise*> standalone() const;
    QList<const BuilderExercise*> membersOf(const QString& groupId) const;
    // Groups plus standalone entries.
    int blockCount() const;

    // True when data is the move of an existing entry.
    static bool isMove(const QJsonObject& data);

private:
    std::optional<BuilderExercise> takeMoving(const QJsonObject& data, const GroupRef& groupId);
};

#pragma once
// The blocks of a workout's "exercises" list: single exercises, supersets and
// circuits, how they read and write, and the flat run list the workout views
// and the player go through. Plain exercise maps without "kind" read as
// exercise blocks, so old lists and block lists share one path.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The two group kinds of the workout builders.
enum class BlockKind { superset, circuit };

class WorkoutBlock {
public:
    virtual ~WorkoutBlock() = default;
    virtual QJsonObject toJson() const = 0;

    QString id;
    QJsonObject extra;  // keys this model does not know, written back unchanged
};

class ExerciseBlock : public WorkoutBlock {
public:
    QString name;
    std::optional<QString> muscle;  // read from "muscle_group" when "muscle" is missing
    int sets = 3;
    QJsonValue reps = QJsonValue(QJsonValue::Undefined);  // as received; undefined when absent
    int rest = 60;                                        // seconds
    std::optional<QString> videoId;

    // A missing id is generated; a value of the wrong type reads as missing.
    static ExerciseBlock fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
};

class SupersetBlock : public WorkoutBlock {
public:
    QString label = QStringLiteral("Superset");
    int sets = 3;  // how many times the group is done
    QList<ExerciseBlock> items;

    static SupersetBlock fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
};

class CircuitBlock : public WorkoutBlock {
public:
    QString label = QStringLiteral("Circuit");
    int rounds = 1;
    QList<ExerciseBlock> items;

    static CircuitBlock fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
};

using WorkoutBlockPtr = std::shared_ptr<const WorkoutBlock>;
using WorkoutBlocks = QList<WorkoutBlockPtr>;

// A superset for "kind" "superset", a circuit for "circuit", else an exercise.
WorkoutBlockPtr blockFromJson(const QJsonObject& json);
// The blocks of the list's map elements, in order; other elements are skipped.
WorkoutBlocks blocksFromJson(const QJsonArray& list);
QJsonArray blocksToJson(const WorkoutBlocks& blocks);

// The run list: one exercise map per exercise, the items of a group each
// tagged with "_groupLabel", "_groupKind", "_groupId" and "_groupRepeat".
QList<QJsonObject> flattenForExecution(const WorkoutBlocks& blocks);
QList<QJsonObject> flattenExercisesJson(const QJsonArray& list);

// A fresh block id: 12 characters of a-z and 0-9.
QString newBlockId();

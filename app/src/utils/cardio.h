#pragma once
// Cardio exercises and shared exercises: whether an exercise record is
// cardio and for how many minutes (from its explicit flag, its "reps" text
// or count, its type and an Italian and English vocabulary of exercise
// names), and which trainer's grant an exercise of a workout comes under.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Whether the exercise is timed in minutes rather than counted in repetitions.
bool isCardioExercise(const QJsonObject& exercise, bool fromImport = false);
// Its whole minutes (20 when nothing says otherwise).
int cardioMinutes(const QJsonObject& exercise, bool fromImport = false);
// "25 min".
QString cardioLabel(int minutes);
// "machine", "burst" or none for an exercise name (strength words win).
std::optional<QString> cardioKind(const std::optional<QString>& name);
bool isCardioByName(const QString& name);
// Minutes read from anywhere in a text ("5 min 40 s", "<t> 20,45", "1h 30", "10'").
std::optional<int> minutesFromText(const std::optional<QString>& text);
// Minutes when the whole text is only a duration ("20 min", "10'", "1h 30").
std::optional<int> pureMinutes(const QString& text);

// The grant under which a trainer shared this exercise: same "exercise_id",
// else the same name (case and spacing ignored).
std::optional<QJsonObject> sharedGrantFor(const QList<QJsonObject>& grants, const QJsonObject& exercise);
// True when the client already saved the granted exercise into his own list.
bool isSharedGrantSaved(const std::optional<QJsonObject>& grant);

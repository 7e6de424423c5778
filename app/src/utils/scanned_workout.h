#pragma once
// The workout made from a screenshot scan: the backend's reading of a
// picture ("title", "duration_minutes", "difficulty" in Italian, "notes",
// "exercises" with "name", "matched_exercise_id", "sets", "reps",
// "rest_seconds", "notes") turned into the body that creates a library
// workout, with each exercise matched to the trainer's catalogue by id.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// An integer from a number (truncated) or a decimal text; none otherwise.
std::optional<qint64> coerceInt(const QJsonValue& value);

// The create body ("title", "duration", "difficulty", "exercises"), or none
// when the reading is not a workout (no named exercise, or "notes" is
// "not_a_workout").
std::optional<QJsonObject> workoutPayloadFromScan(const QJsonObject& reply, const QString& fallbackTitle,
                                                  const QList<QJsonObject>& catalogue);

// "scheda_petto-lunedi.jpg" → "scheda petto lunedi"; "Scheda importata" when nothing is left.
QString titleFromFilename(const QString& fileName);
// The content type sent for a picture, by its extension.
QString scanContentType(const QString& fileName);

// The row message of a failed scan (the error's text as the service gives it):
// "Limite giornaliero raggiunto" for a daily limit, else the S02..S99 texts.
struct ScanFailure {
    bool dailyLimit = false;
    QString message;
};
ScanFailure scanFailureOf(const QString& errorText);
// The S05 message of a workout that was read but could not be saved (with the HTTP status when known).
QString scanSaveFailureMessage(std::optional<int> status);

#pragma once
// The week of a trainer's split: which workout (an id text) each day 1
// (Monday) to 7 (Sunday) holds, an empty text for rest.
//
// Read from a split's "schedule" in either shape the backend has used:
//   a map  {"1": "w1", "monday": "w2", "mercoledì": "rest", …}
//   a list [{"day": "Lunedi", "workout_id": 5}, …]
// A day key is a whole number (the day itself) or a weekday name in
// English or Italian (with or without the accent), any case, blanks
// around ignored; other keys are skipped. A map value may itself be a map
// carrying "workout_id" (or "id"). "" and "rest" mean rest; a later entry
// for a day replaces an earlier one. Days outside 1..7 are kept as read
// but never written.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

using SplitWeek = QMap<int, QString>;

// The day number of a key, none when the key names no day.
std::optional<int> splitDayOfKey(const QString& key);
SplitWeek readSplitWeek(const QJsonValue& schedule);
// {"1": id or null, …, "7": id or null}.
QJsonObject writeSplitWeek(const SplitWeek& week);

// The title a day shows: none for rest; the "title" of the first workout
// whose "id" text is the day's id; the id itself when none matches or the
// workout has no title.
std::optional<QString> splitDayTitle(const QList<QJsonObject>& workouts, const QString& workoutId);

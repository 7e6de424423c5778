#pragma once
// The texts and rules of the trainer's client panel: the day labels of the
// workout history and of the upcoming workouts, the set table's columns
// and cells, the last load of an exercise in the log, the prescription of a
// planned exercise, the age of a note, the notes grid, the assessment date
// and the number texts of the assessment form.

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace client_log {

// A logged workout's day: "Oggi", "Ieri", else "Lun 5 Gen" (Italian or, when
// english, "Mon 5 Jan"); a date that does not read is shown as written.
QString dayCardLabel(const QString& date, const QDate& today, bool english);
// An upcoming workout's date: "lun " and the date in the user's format; a
// date that does not read is shown as written.
QString upcomingDateLabel(const QString& date);

// The set table's columns after "Set" for a metric type (absent: "weight_reps").
QStringList setColumns(const std::optional<QString>& metricType);
// The cell texts: "--" for an absent value.
QString weightCell(const QJsonValue& weight);
QString repsCell(const QJsonValue& reps);
QString durationCell(const QJsonValue& duration);
QString distanceCell(const QJsonValue& distance);
// The cells of one set row for the columns of setColumns.
QStringList setCells(const QJsonObject& set, const QStringList& columns);

// "1 sessione" / "3 sessioni" style counts (the words are not translated).
QString countWord(qsizetype n, const char* one, const char* many);

// A weight with no decimals when whole, else one decimal ("80", "82.5").
QString kgNumber(double kg);

// The load the client last used for an exercise name: the newest logged
// exercise of that name (trimmed, any case) with a set weight above 0 gives
// "60 kg" or "60–80 kg"; none when nothing matches.
std::optional<QString> lastLoggedWeight(const QJsonArray& workoutLog, const QString& exerciseName);

// The prescription chip of a planned exercise ("4 × 8", "3 × 20 min", "20 min");
// none when it has no chip.
std::optional<QString> prescriptionText(const QJsonObject& exercise);
// The rest label ("90s"); none without "rest".
std::optional<QString> restText(const QJsonObject& exercise);
// The number of days of a split's "schedule" (a list's length, a map's entries, else 0).
int scheduleDayCount(const QJsonValue& schedule);

// A note's age: "12m fa", "3h fa", "2g fa"; empty when "updated_at" does not read.
QString noteAge(const QJsonValue& updatedAt, const QDateTime& now);
// The columns of the notes grid for an available width: width / 320, 1..3.
int notesColumns(int width);
// The positions of the notes in each column (note i goes to column i % columns).
QList<QList<int>> notesGridColumns(int noteCount, int columns);

// "2024-03-05" → "05/03/2024"; other texts unchanged, a missing date "".
QString fmtAssessmentDate(const QJsonValue& date);
// A stored number as form text: 175 (not 175.0), 72.5; other texts unchanged; none → "".
QString numText(const QJsonValue& value);
// A form text as a number to send: blanks trimmed, "," read as "."; an
// integer without a fraction; null for an empty or unreadable text.
QJsonValue parseFormNumber(const QString& text);

}  // namespace client_log

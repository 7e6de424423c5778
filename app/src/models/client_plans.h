#pragma once
// The client's own plans as GET "/api/client/workouts" sends them: the
// library bundle ("workouts", "splits", "today_workout_id"), its workout and
// split maps, the weekly schedule of a split and the flat exercise lists of a
// workout. Everything here reads plain JSON maps and never throws: entries of
// the wrong type are skipped, missing values read as the defaults named below.
//
// Schedules: a map from a day number written as text to a workout reference.
// Stored splits use two numberings, 0-based ("0" = Monday … "6" = Sunday) and
// 1-based ("1" … "7"); a schedule is 1-based when its keys hold "7" and not
// "0". A reference is a workout id (any scalar), a map with the id under
// "workout_id" (else "id"), "rest", or null. Written schedules are always
// 0-based and hold only the training days.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace client_plans {

// Any scalar as text ("12" for 12); lists, maps and null give "".
QString idText(const QJsonValue& value);
// The elements of a list that are maps, in order (anything else: empty).
QList<QJsonObject> mapsOf(const QJsonValue& list);

// The bundle's "workouts" and "splits" maps.
QList<QJsonObject> libraryWorkouts(const QJsonObject& bundle);
QList<QJsonObject> librarySplits(const QJsonObject& bundle);
// True when the workout's "id" equals the bundle's "today_workout_id" (plain
// JSON equality; a missing or null today id matches nothing).
bool isTodayWorkout(const QJsonObject& bundle, const QJsonObject& workout);

// The search field's text as a query: trimmed and lower-cased.
QString searchQuery(const QString& fieldText);
// An empty query matches all; otherwise the lower-cased "title" must contain it.
bool matchesSearch(const QJsonObject& workout, const QString& query);
// The workouts tab: today's workout first (the others keep their order),
// then only those matching the query.
QList<QJsonObject> shownWorkouts(const QJsonObject& bundle, const QString& query);

// The duration of a card: "— min" when empty, the text itself when it holds
// "min", else the text and " min".
QString durationText(const QJsonValue& duration);
// The preview's pill: the same on the trimmed text; none when blank.
std::optional<QString> durationPill(const QJsonValue& duration);
// The share texts' form: trimmed, " min" added only to an all-digit text.
QString shareDuration(const QJsonValue& duration);

// The colour family of a difficulty pill or of a card's accent.
enum class PlanTone { accent, success, danger, neutral };
// "principiante"/"easy"/"facile" → success; "elite"/"avanzato"/"expert" and
// "intermedio"/"medio" → accent; anything else → neutral.
PlanTone difficultyTone(const QString& difficulty);
// The muscle group a title names, tested legs, chest, back, shoulders, arms,
// core, cardio in that order: back → success, cardio → danger, else accent.
PlanTone titleTone(const QString& title);

// --- splits -----------------------------------------------------------------
bool scheduleIsOneBased(const QJsonObject& schedule);
// The seven day references of a split, Monday first ("" for none).
QStringList dayReferences(const QJsonObject& split);
// Not empty, not "rest", not "null".
bool isTrainingReference(const QString& reference);
int trainingDayCount(const QJsonObject& split);
// "Push/Pull/Legs", "Full Body", "Upper/Lower" or "Custom", from the titles
// of the library workouts the training days name.
QString splitTypeLabel(const QJsonObject& split, const QList<QJsonObject>& workouts);
// Weekday names, Monday first: full or short, Italian or English.
QStringList weekdayNames(bool english);
QStringList weekdayShortNames(bool english);
// Seven {"label", "workout"} records, Monday first; "workout" is a copy of
// the first library workout the day names, or null for rest (and for an id
// the library does not hold).
QList<QJsonObject> splitDays(const QJsonObject& split, const QList<QJsonObject>& workouts, bool english);
// Copies of the workouts a split's days name (rest days give nothing).
QList<QJsonObject> splitWorkouts(const QJsonObject& split, const QList<QJsonObject>& workouts);

// The split editor: the stored schedule read into seven days (Monday first),
// each a workout id among `offered`, else none (rest).
QList<std::optional<QString>> editorDays(const QJsonObject& split, const QSet<QString>& offered);
// Seven days back into the written schedule: "0".."6", training days only.
QJsonObject writtenSchedule(const QList<std::optional<QString>>& days);

// --- exercises --------------------------------------------------------------
// The raw flat list: a map with a non-empty "items" list gives copies of its
// map items in place, any other map a copy of itself; non-maps are skipped.
QList<QJsonObject> flattenWorkoutExercises(const QJsonValue& exercises);
// The normalised flat list of the workout-block model ("name", "sets" 3,
// "rest" 60 … and the group tags of superset and circuit members).
QList<QJsonObject> normalizeExercises(const QJsonValue& exercises);
// The catalogue ids ("exercise_id" as text, empty ones left out) the
// workouts' exercises were made from.
QSet<QString> catalogueIdsOf(const QList<QJsonObject>& workouts);
// The names of the catalogue entries marked "personal_use_only" whose "id"
// is among the ids, in catalogue order.
QStringList personalUseNames(const QList<QJsonObject>& catalogue, const QSet<QString>& ids);

}  // namespace client_plans

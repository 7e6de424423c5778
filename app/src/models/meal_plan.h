#pragma once
// The client's weekly meal plan as the diet screens read it, and the words
// every diet screen shares for it.
//
// The plan reply ("/api/client/weekly-meal-plan") holds "plan" (day key →
// list of plan meals), "plan_mode" ("fixed" unless "flexible"),
// "diet_structure" ("per_day" unless "single_day": one list for every
// weekday under "0"), "chosen_alternatives" ("<day>:<slot>" → the
// alternative the client follows) and "active_plan". A plan meal has
// "id", "meal_type" (a slot key, or "free_day" marking a free day),
// "alternative_index" (meals of one slot with the same index are one
// alternative), "meal_name", "description", "time" and the four amounts,
// read as whole numbers cut toward zero.
//
// A day's diet log ("/api/client/diet-log/<YYYY-MM-DD>") is read through its
// "meals": logged meals with "id", "meal_type" ("Snack" when missing),
// "meal_name" and the amounts.
//
// Weekdays are 0 = Monday … 6 = Sunday everywhere.

#include "icons/app_glyph.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace meal_plan {

// The known slot keys in slot order: colazione, spuntino_mattina,
// pre_pranzo, pranzo, pre_merenda, spuntino_pomeriggio, cena, spuntino_sera.
const QStringList& slotKeys();
// The position of a key in slot order; the old key "merenda" comes right
// after the known keys and every other text after it.
int slotRank(const QString& key);

// The slot's label ("Merenda" for spuntino_pomeriggio), translated; any
// other text comes back unchanged (the old key "merenda" too).
QString mealLabel(const QString& key);
// "Snack" reads "Spuntino"; any other key its label.
QString prettyMealType(const QString& key);
// The slot's icon: breakfast, morning snack, afternoon snack (also the old
// "merenda") and dinner have their own; every other key the lunch icon.
AppGlyph slotIcon(const QString& key);
// Accent for breakfast, lunch, afternoon snack and dinner, success green for
// the morning snack, mid grey otherwise.
QColor slotColor(const QString& key);
// The slot's usual time ("13:00"); empty for other keys.
QString slotDefaultTime(const QString& key);

struct SlotChoice {
    QString key;
    QString label;
    bool operator==(const SlotChoice&) const = default;
};
// The slots of a day with `mealsPerDay` meals (1: dinner alone; counts not
// between 1 and 8 give the five-slot day).
QList<SlotChoice> slotsForFrequency(int mealsPerDay);
// The profile's meal frequency text as a whole number of meals; 5 when
// missing or not a number.
int mealsPerDay(const std::optional<QString>& frequency);

// "Lun" … "Dom" ("Mon" … "Sun" in English); not passed through translation.
QString dayLabel(int weekday);
// "Lunedì" … "Domenica", translated; empty for any other index.
QString fullDayName(int weekday);

// The day key of a weekday: "0" for every day of a single-day plan.
QString dayKey(const QString& dietStructure, int weekday);
// A whole amount of a plan or logged meal, cut toward zero (missing, null
// or not a number: 0).
int amountOf(const QJsonObject& meal, QLatin1StringView key);
// The JSON objects of a list (other entries are skipped).
QList<QJsonObject> objectsOf(const QJsonValue& list);
// Whether the day list marks a free day.
bool isFreeDay(const QJsonValue& dayList);

// The eaten key of a plan meal as the day cards form it: meal type ("altro"
// when missing), "_", meal name (empty when missing), "_", id (0 when
// missing): "pranzo_Pasta al pomodoro_412".
QString eatenKey(const QJsonObject& planMeal);

// The plan and today's ticks as a day view keeps them while it lives: the
// settings follow every reply; the ticks found in today's log are added to
// what it holds (a load never removes one; unticking does).
struct PlanDayModel {
    std::optional<QJsonObject> plan;
    QString dietStructure = QStringLiteral("per_day");
    QJsonObject chosenAlternatives;
    bool loading = true;
    QSet<QString> eatenKeys;
    QHash<QString, qint64> logIds;
    QList<QJsonObject> todayLog;

    // "diet_structure" and "chosen_alternatives" of a plan reply.
    void applyPlanSettings(const QJsonObject& reply);
    // Matches today's plan meals with today's logged meals by meal type and
    // exact name (so two plan meals alike share one logged meal and its id).
    void applyPlanAndLog(const std::optional<QJsonObject>& planMap, const QJsonArray& loggedMeals, int todayWeekday);
};

}  // namespace meal_plan

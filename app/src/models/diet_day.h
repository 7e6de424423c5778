#pragma once
// One weekday of the weekly meal plan as the wide diet view shows it: the
// day cut into meal slots with one chosen alternative each, the day's eaten
// totals (from the day's diet log, corrected by ticks still on their way),
// which food is eaten, which slot comes next, tomorrow's shopping list and
// the dates of the current week.
//
// Slots: breakfast, morning snack, lunch, afternoon snack and dinner always
// exist, in that order; "altro" (every other meal type) follows only on days
// that have such meals. Free-day markers are no meals and belong to no slot.

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace diet_day {

struct DayTotals {
    int kcal = 0;
    int protein = 0;
    int carbs = 0;
    int fat = 0;
    bool operator==(const DayTotals&) const = default;
};

// A food's eaten state in this view, by eaten key: a number is eaten (its
// log id, or -1 while the log request runs), none is not eaten; a key that
// is absent follows the day's diet log.
using TickOverrides = QHash<QString, std::optional<qint64>>;

struct CheckState {
    bool eaten = false;
    std::optional<qint64> logId;
    bool operator==(const CheckState&) const = default;
};

// How the plan reply is followed: a fixed plan shows each slot's first
// alternative, a flexible one the chosen one ("<day>:<meal type>" → index,
// the reply's choices with the picks made in this view written over them).
struct PlanSettings {
    bool flexible = false;
    QString structure = QStringLiteral("per_day");
    QJsonObject chosen;
    bool singleDay() const { return structure == QLatin1String("single_day"); }
};
PlanSettings planSettings(const std::optional<QJsonObject>& reply, const QHash<QString, int>& localChoices = {});

struct Slot {
    QString key;    // colazione, spuntino_mattina, pranzo, spuntino_pomeriggio, cena or altro
    QString label;  // translated
    QMap<int, QList<QJsonObject>> alternatives;  // index → its foods, ordered by time
    int chosenAlternative = 0;

    // The foods of the chosen alternative (empty when it does not exist).
    const QList<QJsonObject>& chosen() const;
    int kcal() const;
    int protein() const;
    int carbs() const;
    int fat() const;
    // The first food's meal type as stored; the slot key without one.
    QString rawType() const;
    QList<int> altIndexes() const { return alternatives.keys(); }
    // The first non-empty "time" of the chosen foods.
    QString time() const;
    bool isEmpty() const { return chosen().isEmpty(); }
};

// The slots of a day of the plan's "plan" map (day = 0 under a single-day plan).
QList<Slot> slotsForWeekday(const QJsonObject& plan, int day, const PlanSettings& settings);
// The slots with the day's logged foods that are none of their plan's (found
// by the search, scanned, added by hand) appended to the chosen alternative,
// each marked "logged_extra": a food logged into dinner shows under dinner.
// A logged meal type no slot has goes to "altro", added after the others.
QList<Slot> withLoggedExtras(QList<Slot> slots, const QList<QJsonObject>& dayLog);
// The day has no food in any chosen alternative.
bool dayEmpty(const QList<Slot>& slots);

// The food's key in this view: meal type, "_", name, "_", id (each as text,
// a missing type or name "null", a missing id 0).
QString mealId(const QJsonObject& planMeal);

// Totals of a day's logged meals (protein also from "proteins", carbs from
// "carbohydrates", fat from "fats").
DayTotals consumed(const QList<QJsonObject>& dayLog);
// The logged totals corrected by the overrides that the log does not show
// yet, each never below 0.
DayTotals consumedLive(const QList<QJsonObject>& dayLog, const QList<Slot>& slots, const TickOverrides& overrides);
CheckState checkState(const QJsonObject& planMeal, const QList<QJsonObject>& dayLog, const TickOverrides& overrides);
// Every food of the chosen alternative is eaten (false for an empty one).
bool slotDone(const Slot& slot, const QList<QJsonObject>& dayLog, const TickOverrides& overrides);
// The first slot with foods that is not done.
std::optional<QString> currentSlot(const QList<Slot>& slots, const QList<QJsonObject>& dayLog,
                                   const TickOverrides& overrides);
// The slot the meal card shows: the picked one when it is a slot of the
// day, else the current one, else the first with foods, else breakfast.
QString selectedSlot(const QList<Slot>& slots, const std::optional<QString>& picked,
                     const std::optional<QString>& current);
const Slot* slotByKey(const QList<Slot>& slots, const QString& key);

// The shopping list of a day's slots: per slot with foods its label and ":",
// then "• " and each food's name, "   - " and each piece of its description
// (split at line breaks and commas), an empty line after each slot; trimmed.
QString shoppingList(const QList<Slot>& slots);

// 0 = Monday … 6 = Sunday.
int weekdayIndex(const QDate& date);
// The Monday of the date's week.
QDate weekStart(const QDate& date);

// The energy split of grams: protein and carbohydrates 4 kcal, fat 9 kcal a
// gram; shares in percent rounded half away from zero (all 0 without energy).
struct EnergyShares {
    int protein = 0;
    int carbs = 0;
    int fat = 0;
    bool operator==(const EnergyShares&) const = default;
};
EnergyShares energyShares(int protein, int carbs, int fat);

}  // namespace diet_day

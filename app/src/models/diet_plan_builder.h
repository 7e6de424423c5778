#pragma once
// The weekly diet plan being built: daily energy, goal, body weight, the
// macro split in percent, whether one day serves the whole week, and the
// meals. Each weekday has five meal slots; a slot holds interchangeable
// options ("oppure"), an option a list of foods. An option never stays
// empty: removing its last food removes it and the later ones move up.
//
// Meals are kept under "<day>:<slot>" (0:colazione is Monday's breakfast).
// One food is stored on the backend as one meal whose name carries the
// grams ("Pollo (150g)"), read back with the same rule.
//
// Everything here is plain data and arithmetic; the screen draws it and the
// save (providers/diet_plan_save) writes it.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ClientProfile;

namespace plan_builder {

// One food of an option: the portion's own values.
struct WizMeal {
    QString name;  // without the grams suffix
    int grams = 0;  // 0: no portion
    int calories = 0;
    int protein = 0;
    int carbs = 0;
    int fat = 0;
    bool operator==(const WizMeal&) const = default;
};

using Option = QList<WizMeal>;
using SlotOptions = QList<Option>;
using MealMap = QHash<QString, SlotOptions>;

struct PlanSlot {
    QString key;
    QString label;  // Italian
    QString time;
};
// "colazione" 07:00, "spuntino_mattina" 10:30, "pranzo" 13:00,
// "spuntino_pomeriggio" 16:30, "cena" 20:00.
const QList<PlanSlot>& planSlots();
bool isPlanSlot(const QString& key);

QString dayKey(int day, const QString& slot);
// "LUN".."DOM" ("MON".."SUN" in English) and the full names.
QString dayShort(int day, bool english);
QString dayName(int day, bool english);

// "Pollo (150g)"; the name alone without grams.
QString encodeMealName(const WizMeal& meal);
// "Pollo (150g)" and "Pasta (80 g)" give the name and grams; any other text
// is the whole name with 0 g.
std::pair<QString, int> decodeMealName(const QString& stored);

// The sum of an option's kcal.
int optionKcal(const Option& option);

struct BuilderState {
    int kcal = 2200;
    QString goal = QStringLiteral("cut");  // "cut" or "bulk"
    double weight = 70.0;
    std::optional<double> profileWeight;
    double proPct = 30;
    double carbPct = 45;
    double fatPct = 25;
    bool singleDay = true;
    MealMap meals;
    int day = 0;  // 0 Monday .. 6 Sunday

    // The options of a slot on the day edited now (none: empty).
    SlotOptions groups(const QString& slot) const;
    SlotOptions& groupsRef(const QString& slot);

    int proG() const;
    int carbG() const;
    int fatG() const;
    // Moves one share (key "pro", "carb", "fat") to value clamped to 10..70:
    // the first other share takes its proportional part of the change
    // (clamped to 5..80), the second the remainder (clamped too); nothing
    // moves when the other two are both 0.
    void setMacro(const QString& key, double value);
    // Steps of 0.5 kg, kept within 35..250.
    void stepWeight(int direction);
    void chooseStructure(bool single);

    bool dayHasFood(int d) const;
    bool anyFood() const;
    // Every other day gets copies of the edited day's options of each slot.
    void copyDayToAll();
    // Appends the food to option `option` of the slot on the edited day; an
    // index past the last option starts a new one.
    void addFood(const QString& slot, int option, const WizMeal& meal);
    // Removes one food; an option left empty goes.
    void removeFood(const QString& slot, int option, int food);
    // The first options' kcal of the edited day.
    int builtKcal() const;

    // The profile's weight (above 0), calorie target (fraction dropped,
    // clamped to 1000..8000 when above 0), goal "bulk"/"cut" and the macro
    // shares of its targets (fat 100 - the others, clamped to 5..60).
    void hydrate(const ClientProfile& profile);

    bool operator==(const BuilderState&) const = default;
};

// A stored weekly plan read for editing.
struct StoredPlan {
    bool singleDay = false;
    MealMap meals;
    std::optional<QString> savedDietId;
};
// Reads GET "/api/client/weekly-meal-plan": meals of an unknown type are
// dropped, "merenda" is the afternoon snack, option indexes are renumbered
// from 0 closing any gap. Throws json::JsonTypeError when "plan" is not a map.
StoredPlan readStoredPlan(const QJsonObject& reply);

// The integer meal ids of a reply's "plan", in the order of the reply.
QList<qint64> storedMealIds(const QJsonObject& reply);

// One meal to add, in the order the save writes them.
struct PlanMealWrite {
    int day = 0;
    QString slot;
    int alternative = 0;
    WizMeal meal;
};
// Day 0 alone for a single-day plan, else days 0..6; then the five slots in
// order, the options from 0, the foods in order.
QList<PlanMealWrite> mealsToWrite(const BuilderState& state);

}  // namespace plan_builder

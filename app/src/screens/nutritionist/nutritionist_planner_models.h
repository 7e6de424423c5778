#pragma once
// The diet planner's records and rules as plain values and functions: the
// catalogue food, a food placed in a meal slot, the weekly plan and the
// standard diet with their stored forms; the built-in foods, the food
// categories and the emoji groups; the meal slot table; the number format;
// the catalogue's visible list; the rows sent to the backend and their
// read-back; the custom food form's checks.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace nutri_plan {

// A stored value that does not read (wrong kind, missing member).
class PlanParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON number that is whole (150; 150.5 is not). A whole number written
// with a fraction ("150.0") reads the same once parsed, so stored text is
// also checked as written:
bool isJsonInteger(const QJsonValue& value);
// False when stored JSON text writes an "amount", a "gramsPerUnit" or a meal
// count of a "mealsPerDay" with a fraction or an exponent; with
// `allValues`, any number of the text.
bool storedWholeNumbers(const QString& json, bool allValues = false);

// One catalogue food, values per 100 g (per 100 ml for drinks).
struct FoodItem {
    QString id;
    QString name;
    QString emoji;
    double kcal = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    int gramsPerUnit = 100;
    bool isCustom = false;
    QString category = QStringLiteral("Altro");

    bool isFree() const { return id == QLatin1String("libero"); }
    // "id", "name", "emoji", "kcal", "protein", "carbs", "fat", "gramsPerUnit", "category".
    QJsonObject toJson() const;
    // Throws PlanParseError; every food read this way is custom.
    static FoodItem fromJson(const QJsonObject& json);
};
using FoodPtr = std::shared_ptr<const FoodItem>;

// A food placed in a meal slot: an amount in "g", "ml" or "qty".
struct AssignedFood {
    FoodPtr food;
    int amount = 0;
    QString unit = QStringLiteral("g");

    int effectiveGrams() const;
    double actualKcal() const;
    double actualProtein() const;
    double actualCarbs() const;
    double actualFat() const;
    // "×2 (~240g)" for pieces, "150g" / "200ml" otherwise.
    QString amountLabel() const;
    QJsonObject toJson() const;
    static AssignedFood fromJson(const QJsonObject& json);
};

// Slot key → entries, in the order the slot lists were created.
struct DayPlan {
    QStringList order;
    QHash<QString, QList<AssignedFood>> slots;

    QList<AssignedFood>& slot(const QString& key);
    QList<AssignedFood> entries(const QString& key) const { return slots.value(key); }
    int count() const;
    bool hasFood() const { return count() > 0; }
};
// Day index (0 = Monday … 6) → day.
using WeeklyPlan = QMap<int, DayPlan>;
int entryCount(const WeeklyPlan& plan);
// Every entry of a food id taken out; answers how many went.
int removeFood(WeeklyPlan& plan, const QString& foodId);
QJsonObject planToJson(const WeeklyPlan& plan);
WeeklyPlan planFromJson(const QJsonObject& json);

struct DayTotals {
    double kcal = 0, protein = 0, carbs = 0, fat = 0;
};
DayTotals totalsOf(const DayPlan& day);

// A standard diet: its week and its meals per day.
struct DietTemplate {
    QString id;
    QString name;
    WeeklyPlan weeklyPlan;
    QMap<int, int> mealsPerDay;
    QJsonObject toJson() const;
    static DietTemplate fromJson(const QJsonObject& json);
};

// The 59 built-in foods, "Pasto Libero" first.
const QList<FoodPtr>& builtInFoods();
// The nine categories, "Altro" last.
const QStringList& foodCategories();
// The category's glyph: its font family and code point ("Verdure" for any other).
struct Glyph {
    const char* family;
    char32_t code;
};
Glyph categoryGlyph(const QString& category);
// The emoji picker's groups in order, with their emoji.
const QList<QPair<QString, QStringList>>& foodEmojiGroups();
// The free meal's default emoji of a new custom food.
QString defaultFoodEmoji();

// The day names, Monday first.
QString dayName(int day);
struct MealSlot {
    QString key;
    QString label;
    QString emoji;
};
// The slots of a day with `count` meals (1–8; any other count shows 5).
QList<MealSlot> mealSlots(int count);
// The smallest count whose slots hold every key (8 when none does).
int mealsCountCovering(const QStringList& keys);

// Whole values as integers, others with one decimal ("12.3").
QString fmtNum(double value);
// The chip's kcal number: whole for built-in foods; for custom ones a whole
// value without decimals, else one decimal with a comma ("96", "120,5").
QString plainKcal(const FoodItem& food);
// The chip's second line: "96 kcal/100 g".
QString kcalLabel(const FoodItem& food);

// The catalogue column's list: built-in then custom foods less the hidden,
// kept by the name containing `search` (lower-cased, not trimmed) and the
// categories; "Pasto Libero" first, then the pinned, then by lower-cased name.
QList<FoodPtr> allFoods(const QList<FoodPtr>& customFoods, const QSet<QString>& hidden);
QList<FoodPtr> visibleFoods(const QList<FoodPtr>& all, const QString& search, const QSet<QString>& categories,
                            const QSet<QString>& pinned);

// The filter button's label: "Tutte le categorie", the one name, or "3 categorie".
QString categoryFilterLabel(const QSet<QString>& filter);

// The custom food form's inputs and what they make.
struct CustomFoodInput {
    QString name, grams, kcal, protein, carbs, fat;
    QString emoji;
    QString category = QStringLiteral("Altro");
};
struct CustomFoodCheck {
    enum class Kind { ok, incomplete, duplicate, badGrams } kind = Kind::ok;
    FoodPtr duplicate;  // the food already named so
    FoodItem food;      // when ok (id left empty)
};
// A decimal with "." or "," (trimmed); none when empty or unreadable.
std::optional<double> formDecimal(const QString& text);
CustomFoodCheck checkCustomFood(const CustomFoodInput& input, const QList<FoodPtr>& all);

// One row of the plan sent to the backend for an entry of a slot.
QJsonObject planRow(const QString& slotKey, const AssignedFood& entry);
// The rows of one day, slot lists in their order.
QJsonArray dayRows(const DayPlan& day);
// The planner's slot key for a row's "meal_type" (missing: "pranzo").
QString slotKeyForMealType(const QJsonValue& mealType);
// The name index: built-in foods then custom foods, a later name winning.
QHash<QString, FoodPtr> nameIndex(const QList<FoodPtr>& customFoods);
// One row back as an entry; throws PlanParseError for nutrients that are not numbers.
AssignedFood assignedFromServerRow(const QJsonObject& row, const QHash<QString, FoodPtr>& index);
// The backend's days (index → rows) as a plan with its meal counts; rows of
// another alternative skipped, empty days left out.
struct ReadBack {
    WeeklyPlan plan;
    QMap<int, int> mealsPerDay;
};
ReadBack readBack(const QMap<int, QList<QJsonObject>>& days, const QHash<QString, FoodPtr>& index);

// A typed target ("1800", " 1800 ", "1800.0", "1750,4" → rounded); none when
// empty; the error text when it does not read.
struct TargetRead {
    std::optional<int> value;
    bool bad = false;
};
TargetRead readTarget(const QString& text);

}  // namespace nutri_plan

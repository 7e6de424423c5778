#pragma once
// The clients' diets on the fake backend, in one store every diet route
// reads and writes: each client's weekly meal plan (meals by weekday with
// their alternatives, the plan mode and structure, the chosen alternatives,
// the daily targets and the saved plan it came from), the meals logged day
// by day, the saved plans with their folders, and the two demo barcodes and
// the photo analysis of the meal scan.
//
// The demo client ("demo.client") starts with a flexible seven-day plan of
// five meals a day with two or three alternatives each and one free day
// (never today or tomorrow), today half eaten (breakfast, the morning snack
// and lunch), every earlier day of the week logged, and three saved plans in
// two folders. Everything is dated around the gym's day (FakeGym::today()).
// Other accounts start with no plan and nothing logged; "demo.nuovo" has no
// daily targets and no onboarding either, so its diet tab offers the set-up.

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace fake {

class FakeGym;
struct GymAccount;

// One meal of a client's diet log.
struct DietLogEntry {
    qint64 id = 0;
    QString mealType;
    QString name;
    int calories = 0, protein = 0, carbs = 0, fat = 0;
    QString time;  // "HH:mm"
    QString source;
    QJsonObject toJson() const;
};

// A weekly plan: the meals of every weekday ("day_of_week" 0 = Monday …),
// how it is followed and its daily targets.
struct DietWeekPlan {
    QString mode = QStringLiteral("fixed");       // "fixed" or "flexible"
    QString structure = QStringLiteral("per_day");  // or "single_day" (every day under 0)
    QList<QJsonObject> meals;
    QJsonObject chosen;  // "<day>:<meal type>" → alternative index
    int calories = 2200, protein = 150, carbs = 250, fat = 70;
    // The "plan" map of the reply: day key → its meals.
    QJsonObject byDay() const;
};

class DietStore {
public:
    struct Client {
        DietWeekPlan plan;
        std::optional<QJsonObject> activePlan;  // {"id", "name"} of the saved plan followed
        QMap<QString, QList<DietLogEntry>> log;  // "YYYY-MM-DD" → meals
        QList<QJsonObject> saved;                // saved plans with their "snapshot"
        QList<QJsonObject> folders;              // {"id", "name", "diet_ids"}
        QList<QJsonObject> customMeals;          // {"id", "name", "description", the four amounts, "serving_grams"}
        // The onboarding answers the client sent (the body keys of
        // "/api/client/complete-onboarding", merged on every send) and when
        // the first one arrived; the profile of the client bundle shows them.
        QJsonObject answers;
        std::optional<QString> onboardedAt;
    };

    explicit DietStore(FakeGym& gym);
    // Forgets every client's diet (the demo client's comes back, dated around the gym's day).
    void restart();

    Client& of(const GymAccount& account);
    qint64 nextId() { return m_nextId++; }
    QString today() const;

    // GET "/api/client/weekly-meal-plan".
    QJsonObject planReply(const GymAccount& account);
    // GET "/api/client/diet-log/<date>": {"date", "meals", "totals"}.
    QJsonObject dayLog(const GymAccount& account, const QString& date);
    // The "progress" map of the client bundle: today's totals against the
    // plan's targets, today's meals by meal type, the plan mode.
    QJsonObject progress(const GymAccount& account, bool demo);

    // The demo barcodes: a yogurt (numbers as numbers) and rice cakes (numbers as text).
    static const QString kYogurtBarcode;
    static const QString kRiceCakesBarcode;

private:
    void seedDemo(Client& client);

    FakeGym& m_gym;
    QHash<QString, Client> m_clients;  // by user id
    qint64 m_nextId = 7001;
};

// Registers the diet routes on the gym (they use gym.dietStore()).
void addDietRoutes(FakeGym& gym);
// The meal routes (food search, recent meals, custom meals, adding, editing
// and deleting plan meals); addDietRoutes registers them too.
void addMealRoutes(FakeGym& gym);
// The custom meals the demo client starts with.
QList<QJsonObject> demoCustomMeals();
// The food database of the search: a few hundred Italian products with brands.
const QList<QJsonObject>& foodDatabase();

}  // namespace fake

#pragma once
// The day's diet state inside the client's home bundle: the four macros and
// hydration against their targets, weekly scores, the meal log and photos.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

struct MacroValue {
    double current = 0;
    double target = 0;

    // {"current", "target"}: numbers or numeric texts; anything else is 0.
    static MacroValue fromJson(const std::optional<QJsonObject>& json);
    MacroValue copyWith(double newCurrent) const { return MacroValue{newCurrent, target}; }
    bool operator==(const MacroValue&) const = default;
};

// One logged meal. Only how many there are under each meal type is used.
struct DietItem {
    static DietItem fromJson(const QJsonObject&) { return {}; }
    bool operator==(const DietItem&) const = default;
};

// Meal type → its logged meals, in the order the reply's map is read.
using DietLog = QList<QPair<QString, QList<DietItem>>>;

struct DietProgress {
    MacroValue calories;
    MacroValue protein;
    MacroValue carbs;
    MacroValue fat;
    MacroValue hydration;
    QList<int> weeklyHealthScores;
    int consistencyTarget = 80;  // percent
    DietLog dietLog;
    QStringList photos;
    QString planMode = QStringLiteral("fixed");
    QString dietStructure = QStringLiteral("per_day");  // or "single_day"

    // The "progress" map of the bundle; none gives the empty progress. Throws
    // json::JsonTypeError when "macros", "diet_log" or a macro is not a map,
    // "weekly_health_scores" or "photos" not a list, a weekly score not a
    // number, "plan_mode" or "diet_structure" not a text, or a logged meal's
    // "meal"/"time" not a text or its "cals" not a number. Macro amounts read
    // numbers and numeric texts (anything else is 0); whole numbers are
    // clamped into int.
    static DietProgress fromJson(const std::optional<QJsonObject>& json);

    // The four macros replaced (and the log, when given); everything else copied.
    DietProgress copyWith(const MacroValue& newCalories, const MacroValue& newProtein, const MacroValue& newCarbs,
                          const MacroValue& newFat, const std::optional<DietLog>& newDietLog = std::nullopt) const;

    // The logged meals under one meal type (0 when it is not in the log).
    int entriesFor(const QString& mealType) const;

    bool operator==(const DietProgress&) const = default;
};

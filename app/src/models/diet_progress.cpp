/*
 * Turns the bundle's progress map into a DietProgress value, and offers a copy with new macros and
 * a count of logged meals. Parsing starts from a default-constructed object and fills it key by
 * key, so an absent key leaves the default in place. The st readers check the type of what they
 * read, while macro amounts go through the more lenient rd reader.
 */
#include "models/diet_progress.h"

#include "models/model_readers.h"

#include <QJsonArray>

namespace {

namespace rd = models::read;
namespace st = models::strict;

// The key serves twice: to look the value up and to name it to the strict reader. An absent macro
// ends as 0 of 0.
MacroValue dietMacroOf(const QJsonObject& parent, QLatin1StringView key) {
    return MacroValue::fromJson(st::object(parent.value(key), key));
}

// One logged meal: "meal" and "time" texts, "cals" a number, when present.
DietItem dietItemOf(const QJsonObject& entry) {
    // The results are dropped on purpose; the three calls matter only for their type checks.
    st::text(entry.value(QLatin1StringView("meal")), QLatin1StringView("meal"));
    st::text(entry.value(QLatin1StringView("time")), QLatin1StringView("time"));
    st::number(entry.value(QLatin1StringView("cals")), QLatin1StringView("cals"));
    return DietItem{};
}

}  // namespace

MacroValue MacroValue::fromJson(const std::optional<QJsonObject>& json) {
    if (!json) return {};
    // Each amount falls back alone: {"current": "12.5"} gives 12.5 of 0.
    return MacroValue{rd::decimal(json->value(QLatin1StringView("current"))).value_or(0),
                      rd::decimal(json->value(QLatin1StringView("target"))).value_or(0)};
}

DietProgress DietProgress::fromJson(const std::optional<QJsonObject>& json) {
    using L = QLatin1StringView;
    DietProgress p;
    if (!json) return p;
    const QJsonObject& o = *json;

    // Without "macros" an empty object stands in, so the four lookups below need no extra check.
    const QJsonObject macros = st::object(o.value(L("macros")), L("macros")).value_or(QJsonObject());
    p.calories = dietMacroOf(macros, L("calories"));
    p.protein = dietMacroOf(macros, L("protein"));
    p.carbs = dietMacroOf(macros, L("carbs"));
    p.fat = dietMacroOf(macros, L("fat"));
    // Hydration is read from the progress map itself, not from "macros".
    p.hydration = dietMacroOf(o, L("hydration"));

    if (const auto scores = st::list(o.value(L("weekly_health_scores")), L("weekly_health_scores"))) {
        p.weeklyHealthScores.reserve(scores->size());
        // A null score keeps its place as 0; any other non-number fails.
        for (const QJsonValue& score : *scores)
            p.weeklyHealthScores.append(st::truncatedInt(score, L("weekly_health_scores")).value_or(0));
    }
    if (const auto target = st::truncatedInt(o.value(L("consistency_target")), L("consistency_target")))
        p.consistencyTarget = *target;

    if (const auto byMeal = st::object(o.value(L("diet_log")), L("diet_log"))) {
        p.dietLog.reserve(byMeal->size());
        for (auto it = byMeal->constBegin(); it != byMeal->constEnd(); ++it) {
            // A meal type whose value is not an array gets no pair, while an empty array gets one
            // with no items.
            if (!it.value().isArray()) continue;
            // A logged meal keeps no field: its map is only checked.
            const QJsonArray entries = it.value().toArray();
            QList<DietItem> items;
            items.reserve(entries.size());
            // Entries that are not objects are skipped, so [{}, null, {}] counts as 2 meals.
            for (auto e = entries.constBegin(); e != entries.constEnd(); ++e)
                if (e->isObject()) items.append(dietItemOf(e->toObject()));
            p.dietLog.append({it.key(), std::move(items)});
        }
    }

    if (const auto photos = st::list(o.value(L("photos")), L("photos"))) {
        for (const QJsonValue& ph : *photos)
            if (ph.isString()) p.photos.append(ph.toString());
    }
    if (auto mode = st::text(o.value(L("plan_mode")), L("plan_mode"))) p.planMode = *mode;
    if (auto structure = st::text(o.value(L("diet_structure")), L("diet_structure"))) p.dietStructure = *structure;
    return p;
}

DietProgress DietProgress::copyWith(const MacroValue& newCalories, const MacroValue& newProtein,
                                    const MacroValue& newCarbs, const MacroValue& newFat,
                                    const std::optional<DietLog>& newDietLog) const {
    DietProgress copy = *this;
    copy.calories = newCalories;
    copy.protein = newProtein;
    copy.carbs = newCarbs;
    copy.fat = newFat;
    // An empty log that is given still replaces the old one; only nullopt keeps it.
    if (newDietLog) copy.dietLog = *newDietLog;
    return copy;
}

// Scans the log for an exact, case-sensitive match and stops at the first pair found.
int DietProgress::entriesFor(const QString& mealType) const {
    for (const auto& [type, items] : dietLog)
        if (type == mealType) return int(items.size());
    return 0;
}

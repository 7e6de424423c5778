#include "models/diet_progress.h"

#include "models/model_readers.h"

#include <QJsonArray>

namespace {

MacroValue dietMacroOf(const QJsonObject& parent, QLatin1StringView key) {
    return MacroValue::fromJson(models::read::object(parent.value(key)));
}

}  // namespace

MacroValue MacroValue::fromJson(const std::optional<QJsonObject>& json) {
    if (!json) return {};
    namespace rd = models::read;
    return MacroValue{rd::decimal(json->value(QLatin1StringView("current"))).value_or(0),
                      rd::decimal(json->value(QLatin1StringView("target"))).value_or(0)};
}

DietProgress DietProgress::fromJson(const std::optional<QJsonObject>& json) {
    namespace rd = models::read;
    DietProgress p;
    if (!json) return p;
    const QJsonObject& o = *json;

    const QJsonObject macros = rd::object(o.value(QLatin1StringView("macros"))).value_or(QJsonObject());
    p.calories = dietMacroOf(macros, QLatin1StringView("calories"));
    p.protein = dietMacroOf(macros, QLatin1StringView("protein"));
    p.carbs = dietMacroOf(macros, QLatin1StringView("carbs"));
    p.fat = dietMacroOf(macros, QLatin1StringView("fat"));
    p.hydration = dietMacroOf(o, QLatin1StringView("hydration"));

    const QJsonValue scores = o.value(QLatin1StringView("weekly_health_scores"));
    if (scores.isArray()) {
        const QJsonArray list = scores.toArray();
        p.weeklyHealthScores.reserve(list.size());
        // A score that is not a number keeps its place as 0.
        for (const QJsonValue& s : list) p.weeklyHealthScores.append(int(rd::truncated(s).value_or(0)));
    }
    if (const auto target = rd::truncated(o.value(QLatin1StringView("consistency_target"))))
        p.consistencyTarget = int(*target);

    const QJsonValue log = o.value(QLatin1StringView("diet_log"));
    if (log.isObject()) {
        const QJsonObject byMeal = log.toObject();
        p.dietLog.reserve(byMeal.size());
        for (auto it = byMeal.constBegin(); it != byMeal.constEnd(); ++it) {
            if (!it.value().isArray()) continue;
            // A logged meal keeps no field, so its map is never copied out.
            const QJsonArray entries = it.value().toArray();
            QList<DietItem> items;
            items.reserve(entries.size());
            for (auto e = entries.constBegin(); e != entries.constEnd(); ++e)
                if (e->isObject()) items.append(DietItem{});
            p.dietLog.append({it.key(), std::move(items)});
        }
    }

    const QJsonValue photos = o.value(QLatin1StringView("photos"));
    if (photos.isArray()) {
        for (const QJsonValue& ph : photos.toArray())
            if (ph.isString()) p.photos.append(ph.toString());
    }
    if (auto mode = rd::text(o.value(QLatin1StringView("plan_mode")))) p.planMode = *mode;
    if (auto structure = rd::text(o.value(QLatin1StringView("diet_structure")))) p.dietStructure = *structure;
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
    if (newDietLog) copy.dietLog = *newDietLog;
    return copy;
}

int DietProgress::entriesFor(const QString& mealType) const {
    for (const auto& [type, items] : dietLog)
        if (type == mealType) return int(items.size());
    return 0;
}

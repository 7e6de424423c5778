/*
 * Turns the weekly plan's slot keys, weekdays and JSON meals into what the diet screens show, and
 * matches planned meals with logged ones. One constant table supplies the slot order, labels and
 * usual times, and the label, rank and time lookups all read it. The day model keeps state between
 * loads: applyPlanSettings has to run before applyPlanAndLog, because the stored diet structure
 * decides which day list is read. Ticks are held under the text that eatenKey builds from a plan
 * meal.
 */
#include "models/meal_plan.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/calendar_names.h"

#include <cmath>

namespace meal_plan {

namespace {

struct SlotInfo {
    const char* key;
    const char* label;
    const char* time;
};

// The row order is the slot order: slotKeys copies it and slotRank returns positions in it, so
// moving a row changes how meals rank. The labels are the source texts handed to AppLang::t.
constexpr SlotInfo kSlots[] = {
    {"colazione", "Colazione", "07:00"},     {"spuntino_mattina", "Spuntino Mattina", "10:00"},
    {"pre_pranzo", "Pre Pranzo", "12:00"},   {"pranzo", "Pranzo", "13:00"},
    {"pre_merenda", "Pre Merenda", "15:00"}, {"spuntino_pomeriggio", "Merenda", "16:00"},
    {"cena", "Cena", "19:30"},               {"spuntino_sera", "Spuntino Sera", "21:30"},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. Null means an
// unknown key, which includes "merenda" and "Snack"; callers have to test for it.
const SlotInfo* infoOf(const QString& key) {
    for (const SlotInfo& s : kSlots)
        if (key == QLatin1String(s.key)) return &s;
    return nullptr;
}

QString textOrEmpty(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v);
}

}  // namespace

const QStringList& slotKeys() {
    // Built once on the first call and then shared, so returning a reference is fine.
    static const QStringList keys = [] {
        QStringList out;
        for (const SlotInfo& s : kSlots) out << QString::fromLatin1(s.key);
        return out;
    }();
    return keys;
}

// With eight known slots, "pranzo" gives 3, "merenda" 8 and any other text 9. Unknown keys all
// tie, so only a stable sort keeps their order.
int slotRank(const QString& key) {
    const qsizetype i = slotKeys().indexOf(key);
    if (i >= 0) return int(i);
    return key == QLatin1String("merenda") ? int(slotKeys().size()) : int(slotKeys().size()) + 1;
}

QString mealLabel(const QString& key) {
    if (const SlotInfo* s = infoOf(key)) return AppLang::t(QString::fromUtf8(s->label));
    return key;
}

QString prettyMealType(const QString& key) {
    if (key == QLatin1String("Snack")) return AppLang::t(QStringLiteral("Spuntino"));
    return mealLabel(key);
}

AppGlyph slotIcon(const QString& key) {
    if (key == QLatin1String("colazione")) return AppIcons::croissant;
    if (key == QLatin1String("spuntino_mattina")) return AppIcons::morningSnack;
    if (key == QLatin1String("spuntino_pomeriggio") || key == QLatin1String("merenda")) return AppIcons::cookie;
    if (key == QLatin1String("cena")) return AppIcons::dinner;
    return AppIcons::salad;
}

QColor slotColor(const QString& key) {
    if (key == QLatin1String("colazione") || key == QLatin1String("pranzo") ||
        key == QLatin1String("spuntino_pomeriggio") || key == QLatin1String("cena"))
        return AppColors::primary();
    if (key == QLatin1String("spuntino_mattina")) return ClientColors::success();
    return QColor(0xFF9E9E9E);
}

QString slotDefaultTime(const QString& key) {
    if (const SlotInfo* s = infoOf(key)) return QString::fromLatin1(s->time);
    return {};
}

QList<SlotChoice> slotsForFrequency(int mealsPerDay) {
    // Holds keys only. Labels are looked up on each call, so they follow the current language
    // instead of the one in use at the first call.
    static const QHash<int, QStringList> byCount{
        {1, {"cena"}},
        {2, {"colazione", "cena"}},
        {3, {"colazione", "pranzo", "cena"}},
        {4, {"colazione", "pranzo", "spuntino_pomeriggio", "cena"}},
        {5, {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"}},
        {6, {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena", "spuntino_sera"}},
        {7, {"colazione", "spuntino_mattina", "pre_pranzo", "pranzo", "pre_merenda", "spuntino_pomeriggio", "cena"}},
        {8, slotKeys()},
    };
    QList<SlotChoice> out;
    // Counts outside the map, such as 0 or 9, take the entry for 5.
    for (const QString& key : byCount.value(byCount.contains(mealsPerDay) ? mealsPerDay : 5))
        out.append(SlotChoice{key, mealLabel(key)});
    return out;
}

// " 4 " gives 4, while "3.5" fails to parse and gives 5. A parsed number is not range checked: "0"
// comes back as 0, and slotsForFrequency handles it.
int mealsPerDay(const std::optional<QString>& frequency) {
    if (!frequency) return 5;
    bool ok = false;
    const int n = frequency->trimmed().toInt(&ok);
    return ok ? n : 5;
}

QString dayLabel(int weekday) {
    if (weekday < 0 || weekday > 6) return {};
    // The calendar helper counts weekdays from 1, so Monday's 0 is passed as 1.
    return calendar_names::weekday(weekday + 1, AppLang::isEnglish(), calendar_names::Form::abbreviated,
                                   calendar_names::Case::capitalised);
}

QString fullDayName(int weekday) {
    if (weekday < 0 || weekday > 6) return {};
    return calendar_names::weekday(weekday + 1, AppLang::isEnglish(), calendar_names::Form::full,
                                   calendar_names::Case::capitalised);
}

QString dayKey(const QString& dietStructure, int weekday) {
    return dietStructure == QLatin1String("single_day") ? QStringLiteral("0") : QString::number(weekday);
}

int amountOf(const QJsonObject& meal, QLatin1StringView key) {
    const QJsonValue v = meal.value(key);
    // A number written as text, such as "250", also counts as 0; nothing is parsed here.
    if (!v.isDouble()) return 0;
    return json::clampToInt(v.toDouble());
}

QList<QJsonObject> objectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    if (!list.isArray()) return out;
    const QJsonArray array = list.toArray();
    out.reserve(array.size());
    for (const QJsonValue& v : array)
        if (v.isObject()) out.append(v.toObject());
    return out;
}

bool isFreeDay(const QJsonValue& dayList) {
    for (const QJsonObject& m : objectsOf(dayList))
        if (m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) return true;
    return false;
}

QString eatenKey(const QJsonObject& planMeal) {
    const QJsonValue type = planMeal.value(QLatin1String("meal_type"));
    const QJsonValue id = planMeal.value(QLatin1String("id"));
    const QString typeText = type.isUndefined() || type.isNull() ? QStringLiteral("altro") : json::textOf(type);
    // Going through a 64-bit integer prints plain digits, so a large id never appears in exponent
    // form inside the key.
    const QString idText = id.isDouble() ? QString::number(json::clampToInt64(id.toDouble())) : QStringLiteral("0");
    return typeText + QLatin1Char('_') + textOrEmpty(planMeal.value(QLatin1String("meal_name"))) + QLatin1Char('_') + idText;
}

void PlanDayModel::applyPlanSettings(const QJsonObject& reply) {
    const QJsonValue structure = reply.value(QLatin1String("diet_structure"));
    // Each reply replaces both settings: a missing structure goes back to "per_day" and missing
    // alternatives become an empty object, so nothing lingers from an earlier reply.
    dietStructure = structure.isString() ? structure.toString() : QStringLiteral("per_day");
    chosenAlternatives = reply.value(QLatin1String("chosen_alternatives")).toObject();
}

void PlanDayModel::applyPlanAndLog(const std::optional<QJsonObject>& planMap, const QJsonArray& loggedMeals,
                                   int todayWeekday) {
    // Logged meals are grouped by type first, so each plan meal is compared only with entries of
    // its own type.
    QHash<QString, QList<QJsonObject>> byType;
    QList<QJsonObject> logged;
    for (const QJsonValue& v : loggedMeals) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        logged.append(m);
        const QJsonValue type = m.value(QLatin1String("meal_type"));
        byType[type.isString() ? type.toString() : QStringLiteral("Snack")].append(m);
    }
    if (planMap) {
        for (const QJsonObject& meal : objectsOf(planMap->value(dayKey(dietStructure, todayWeekday)))) {
            const QJsonValue typeValue = meal.value(QLatin1String("meal_type"));
            const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("altro");
            const QString name = meal.value(QLatin1String("meal_name")).toString();
            // The first entry with the same name wins and the search stops. Entries are not used
            // up, so a later plan meal can match the same one. A type with no logged meals yields
            // an empty list.
            for (const QJsonObject& entry : byType.value(type)) {
                if (entry.value(QLatin1String("meal_name")).toString() != name) continue;
                const QString key = eatenKey(meal);
                eatenKeys.insert(key);
                const QJsonValue id = entry.value(QLatin1String("id"));
                // A repeated load overwrites the stored log id for this key. An entry without a
                // numeric id still ticks the meal but leaves logIds as it was.
                if (id.isDouble()) logIds.insert(key, json::clampToInt64(id.toDouble()));
                break;
            }
        }
    }
    // The plan and log are replaced outright, even when no plan came, whereas eatenKeys and logIds
    // only gain entries.
    plan = planMap;
    todayLog = logged;
}

}  // namespace meal_plan

/*
 * Turns one weekday of a diet plan into meal slots and combines them with the day's log and the
 * user's ticks. slotsForWeekday groups the meals and picks one alternative per slot using the
 * result of planSettings; withLoggedExtras can then add logged foods that the plan lacks. The
 * totals, the done and current slots and the shopping list are computed from those slots. A
 * planned meal and a log entry are matched by type and name, while ticks are looked up by the text
 * from mealId. The functions keep no state between calls, so callers pass slots, log and ticks
 * each time.
 */
#include "models/diet_day.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/meal_plan.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace diet_day {

namespace {

// One lasting empty list, so that Slot::chosen can return a reference even when the chosen
// alternative does not exist.
const QList<QJsonObject> kNoFoods;

// This order is also the order of the returned slots, and so the order in which currentSlot looks
// for the next meal.
const char* const kFiveSlots[] = {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};

QString slotLabel(const QString& key) {
    if (key == QLatin1String("colazione")) return AppLang::t(QStringLiteral("Colazione"));
    // The snacks by the names every diet view gives them ("Spuntino Mattina", "Merenda").
    if (key == QLatin1String("spuntino_mattina") || key == QLatin1String("spuntino_pomeriggio")) return meal_plan::mealLabel(key);
    if (key == QLatin1String("pranzo")) return AppLang::t(QStringLiteral("Pranzo"));
    if (key == QLatin1String("cena")) return AppLang::t(QStringLiteral("Cena"));
    return AppLang::tIn("diet", QStringLiteral("Altro"));
}

// A whole number of any JSON value that holds one (numbers and numeric text).
std::optional<int> wholeOf(const QJsonValue& v) {
    if (v.isDouble()) return json::clampToInt(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return json::clampToInt(d);
    }
    return std::nullopt;
}

// Missing and null are one value.
bool sameValue(const QJsonValue& a, const QJsonValue& b) {
    // QJsonValue's own comparison tells undefined from null, so both are reduced to "none" before
    // it is used.
    const bool aNone = a.isUndefined() || a.isNull();
    const bool bNone = b.isUndefined() || b.isNull();
    if (aNone || bNone) return aNone == bNone;
    return a == b;
}

// A fixed word stands in for a missing part, so that mealId always has something in each position.
QString textOrNull(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return QStringLiteral("null");
    return json::textOf(v);
}

QString timeOf(const QJsonObject& meal) {
    const QJsonValue v = meal.value(QLatin1String("time"));
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v).trimmed();
}

// Ids are not compared, as a log entry's id is its own and not the planned meal's; checkState
// matches the same way.
bool loggedInDay(const QJsonObject& planMeal, const QList<QJsonObject>& dayLog) {
    const QJsonValue type = planMeal.value(QLatin1String("meal_type"));
    const QJsonValue name = planMeal.value(QLatin1String("meal_name"));
    for (const QJsonObject& logged : dayLog)
        if (sameValue(logged.value(QLatin1String("meal_type")), type) &&
            sameValue(logged.value(QLatin1String("meal_name")), name))
            return true;
    return false;
}

int sumOf(const QList<QJsonObject>& foods, QLatin1StringView key) {
    // Adding in 64 bits and clamping at the end keeps a long list of large amounts from
    // overflowing int.
    qint64 sum = 0;
    for (const QJsonObject& f : foods) sum += meal_plan::amountOf(f, key);
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int firstOf(const QJsonObject& meal, QLatin1StringView key, QLatin1StringView fallback) {
    const QJsonValue v = meal.value(key);
    // The fallback key is read only when the main one is absent or null; a value of 0 is kept as
    // it is.
    return meal_plan::amountOf(meal, v.isUndefined() || v.isNull() ? fallback : key);
}

int clampedSum(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct Grouping {
    Slot slot;
    QList<int> firstSeen;  // alternative indices in the order they first appeared
};

// Returns an index that exists in the slot, or 0 for a slot without meals. Outside flexible mode
// stored choices are ignored: alternative 0 is taken, or the lowest index if there is no 0.
int chosenFor(const Grouping& g, int day, const PlanSettings& settings) {
    const QMap<int, QList<QJsonObject>>& alts = g.slot.alternatives;
    if (alts.isEmpty()) return 0;
    if (!settings.flexible) return alts.contains(0) ? 0 : alts.firstKey();
    QString rawType;
    // Looks for the meal type as the plan wrote it, going through the alternatives in order of
    // appearance rather than by index. An empty type does not end the search.
    for (int index : g.firstSeen) {
        for (const QJsonObject& m : alts.value(index)) {
            const QJsonValue t = m.value(QLatin1String("meal_type"));
            if (t.isString()) {
                rawType = t.toString();
                break;
            }
        }
        if (!rawType.isEmpty()) break;
    }
    const QString prefix = QString::number(day) + QLatin1Char(':');
    QJsonValue entry = settings.chosen.value(prefix + (rawType.isEmpty() ? g.slot.key : rawType));
    // A choice may be stored under the raw type or the slot key, and the raw type wins. For day 2
    // and a meal typed "Merenda", "2:Merenda" is tried first, then "2:spuntino_pomeriggio".
    if (entry.isUndefined() || entry.isNull()) entry = settings.chosen.value(prefix + g.slot.key);
    const int wanted = wholeOf(entry).value_or(0);
    // A choice may point at an alternative the plan does not have, so the lowest existing index
    // replaces it.
    return alts.contains(wanted) ? wanted : alts.firstKey();
}

}  // namespace

PlanSettings planSettings(const std::optional<QJsonObject>& reply, const QHash<QString, int>& localChoices) {
    PlanSettings s;
    if (reply) {
        s.flexible = reply->value(QLatin1String("plan_mode")).toString() == QLatin1String("flexible");
        const QJsonValue structure = reply->value(QLatin1String("diet_structure"));
        if (structure.isString()) s.structure = structure.toString();
        s.chosen = reply->value(QLatin1String("chosen_alternatives")).toObject();
    }
    // Local choices go in last and so override the reply's entry for the same key. They apply even
    // when there is no reply, though chosenFor reads them only in flexible mode.
    for (auto it = localChoices.cbegin(); it != localChoices.cend(); ++it) s.chosen.insert(it.key(), it.value());
    return s;
}

// The reference points into the slot itself, so it must not outlive the slot or a change to its
// alternatives.
const QList<QJsonObject>& Slot::chosen() const {
    auto it = alternatives.constFind(chosenAlternative);
    return it == alternatives.cend() ? kNoFoods : *it;
}

// This and the three sums below cover the chosen alternative only, including any foods that
// withLoggedExtras appended to it.
int Slot::kcal() const { return sumOf(chosen(), QLatin1String("calories")); }
int Slot::protein() const { return sumOf(chosen(), QLatin1String("protein")); }
int Slot::carbs() const { return sumOf(chosen(), QLatin1String("carbs")); }
int Slot::fat() const { return sumOf(chosen(), QLatin1String("fat")); }

// Gives the type in the plan's own spelling, which chosenFor tries first when it looks up a
// choice; the slot key serves when there is no food or no text type.
QString Slot::rawType() const {
    const QList<QJsonObject>& foods = chosen();
    if (foods.isEmpty()) return key;
    const QJsonValue t = foods.first().value(QLatin1String("meal_type"));
    return t.isString() ? t.toString() : key;
}

// slotsForWeekday sorts the foods by time, so the first non-empty time is the earliest in text
// order. Logged extras sit after the planned foods and matter only if none of those has a time.
QString Slot::time() const {
    for (const QJsonObject& f : chosen()) {
        const QString t = timeOf(f);
        if (!t.isEmpty()) return t;
    }
    return {};
}

// The five regular slots are always returned, even when empty, while "altro" follows only if some
// meal fell into it. The plan is read under the weekday number as text, and that number also
// starts the keys of the stored choices.
QList<Slot> slotsForWeekday(const QJsonObject& plan, int day, const PlanSettings& settings) {
    QList<Grouping> groups;
    for (const char* key : kFiveSlots) {
        Grouping g;
        g.slot.key = QString::fromLatin1(key);
        g.slot.label = slotLabel(g.slot.key);
        groups.append(g);
    }
    Grouping other;
    other.slot.key = QStringLiteral("altro");
    other.slot.label = slotLabel(other.slot.key);

    for (const QJsonObject& meal : meal_plan::objectsOf(plan.value(QString::number(day)))) {
        const QJsonValue typeValue = meal.value(QLatin1String("meal_type"));
        QString type = typeValue.isString() ? typeValue.toString().trimmed().toLower() : QString();
        if (type == QLatin1String("free_day")) continue;
        // "merenda" is another name for the afternoon snack; without this step such meals would
        // end up under "altro".
        if (type == QLatin1String("merenda")) type = QStringLiteral("spuntino_pomeriggio");
        const QJsonValue indexValue = meal.value(QLatin1String("alternative_index"));
        // Anything but a JSON number, a missing index included, puts the meal in alternative 0.
        const int index = indexValue.isDouble() ? json::clampToInt(indexValue.toDouble()) : 0;
        // Unknown and missing types stay with this default. The pointers into groups remain valid
        // because the list no longer grows.
        Grouping* target = &other;
        for (Grouping& g : groups)
            if (g.slot.key == type) target = &g;
        // Must run before the append below, which creates the entry and would make the index look
        // already seen.
        if (!target->slot.alternatives.contains(index)) target->firstSeen.append(index);
        target->slot.alternatives[index].append(meal);
    }

    QList<Slot> out;
    auto finish = [&](Grouping& g) {
        // Times are compared as text, and meals without one come first because an empty text sorts
        // lowest. The stable sort keeps the plan's order among equal times.
        for (QList<QJsonObject>& foods : g.slot.alternatives)
            std::stable_sort(foods.begin(), foods.end(),
                             [](const QJsonObject& a, const QJsonObject& b) { return timeOf(a) < timeOf(b); });
        g.slot.chosenAlternative = chosenFor(g, day, settings);
        out.append(g.slot);
    };
    for (Grouping& g : groups) finish(g);
    if (!other.slot.alternatives.isEmpty()) finish(other);
    return out;
}

// Works on its own copy of the slots and returns it. Types are normalised as in slotsForWeekday,
// so a logged "merenda" reaches the afternoon snack slot.
QList<Slot> withLoggedExtras(QList<Slot> slots, const QList<QJsonObject>& dayLog) {
    for (const QJsonObject& logged : dayLog) {
        const QJsonValue typeValue = logged.value(QLatin1String("meal_type"));
        QString type = typeValue.isString() ? typeValue.toString().trimmed().toLower() : QString();
        if (type == QLatin1String("free_day")) continue;
        if (type == QLatin1String("merenda")) type = QStringLiteral("spuntino_pomeriggio");
        Slot* target = nullptr;
        Slot* other = nullptr;
        for (Slot& s : slots) {
            if (s.key == type) target = &s;
            if (s.key == QLatin1String("altro")) other = &s;
        }
        if (!target) {
            if (!other) {
                Slot fresh;
                fresh.key = QStringLiteral("altro");
                fresh.label = slotLabel(fresh.key);
                slots.append(fresh);
                // Appending may move the slots in memory, so the pointer is taken afterwards;
                // target is still null at this point.
                other = &slots.last();
            }
            target = other;
        }
        bool planned = false;
        // All alternatives are searched, so eating a food from one that was not chosen does not
        // make it an extra. Extras added earlier in this loop are found too, so two log entries
        // with the same type and name add one food.
        for (const QList<QJsonObject>& foods : std::as_const(target->alternatives))
            for (const QJsonObject& meal : foods)
                planned = planned || (sameValue(logged.value(QLatin1String("meal_type")), meal.value(QLatin1String("meal_type"))) &&
                                      sameValue(logged.value(QLatin1String("meal_name")), meal.value(QLatin1String("meal_name"))));
        if (planned) continue;
        QJsonObject extra = logged;
        extra.insert(QStringLiteral("logged_extra"), true);
        // The extra joins the chosen alternative, so it is counted in the slot's sums and shown
        // with its foods. For a fresh "altro" slot this also creates the alternative.
        target->alternatives[target->chosenAlternative].append(extra);
    }
    return slots;
}

// A list without slots counts as empty too.
bool dayEmpty(const QList<Slot>& slots) {
    return std::all_of(slots.begin(), slots.end(), [](const Slot& s) { return s.isEmpty(); });
}

// This text is the key of the tick overrides, so changing its form would orphan the ticks already
// held. A "pranzo" without name or id gives "pranzo_null_0".
QString mealId(const QJsonObject& planMeal) {
    const QJsonValue id = planMeal.value(QLatin1String("id"));
    const QString idText = id.isUndefined() || id.isNull() ? QStringLiteral("0") : json::textOf(id);
    return textOrNull(planMeal.value(QLatin1String("meal_type"))) + QLatin1Char('_') +
           textOrNull(planMeal.value(QLatin1String("meal_name"))) + QLatin1Char('_') + idText;
}

// Log entries may name the nutrients in two ways ("protein" or "proteins"), and firstOf reads just
// one of them, so an entry holding both is not counted twice.
DayTotals consumed(const QList<QJsonObject>& dayLog) {
    qint64 kcal = 0, protein = 0, carbs = 0, fat = 0;
    for (const QJsonObject& m : dayLog) {
        kcal += meal_plan::amountOf(m, QLatin1String("calories"));
        protein += firstOf(m, QLatin1String("protein"), QLatin1String("proteins"));
        carbs += firstOf(m, QLatin1String("carbs"), QLatin1String("carbohydrates"));
        fat += firstOf(m, QLatin1String("fat"), QLatin1String("fats"));
    }
    return {clampedSum(kcal), clampedSum(protein), clampedSum(carbs), clampedSum(fat)};
}

// Starts from the logged sums and corrects them by the ticks the log does not reflect yet. With
// 500 kcal logged, ticking an unlogged meal of 200 gives 700, and unticking a logged meal of 200
// gives 300.
DayTotals consumedLive(const QList<QJsonObject>& dayLog, const QList<Slot>& slots, const TickOverrides& overrides) {
    const DayTotals logged = consumed(dayLog);
    if (overrides.isEmpty()) return logged;
    qint64 kcal = logged.kcal, protein = logged.protein, carbs = logged.carbs, fat = logged.fat;
    QSet<QString> visited;
    for (const Slot& slot : slots) {
        for (const QList<QJsonObject>& foods : slot.alternatives) {
            for (const QJsonObject& meal : foods) {
                const QString key = mealId(meal);
                auto it = overrides.constFind(key);
                // The same meal can appear in several alternatives, so each key is counted once.
                if (it == overrides.cend() || visited.contains(key)) continue;
                visited.insert(key);
                const bool eaten = it->has_value();
                // When log and tick agree, the amount is already in the sums or rightly left out,
                // and adding it would count it twice.
                if (loggedInDay(meal, dayLog) == eaten) continue;
                const int sign = eaten ? 1 : -1;
                kcal += sign * meal_plan::amountOf(meal, QLatin1String("calories"));
                protein += sign * meal_plan::amountOf(meal, QLatin1String("protein"));
                carbs += sign * meal_plan::amountOf(meal, QLatin1String("carbs"));
                fat += sign * meal_plan::amountOf(meal, QLatin1String("fat"));
            }
        }
    }
    // The amounts taken off are the plan's, which can exceed what was logged for the meal, so the
    // result is held at 0 or above.
    auto floor0 = [](qint64 v) { return clampedSum(std::max<qint64>(0, v)); };
    return {floor0(kcal), floor0(protein), floor0(carbs), floor0(fat)};
}

CheckState checkState(const QJsonObject& planMeal, const QList<QJsonObject>& dayLog, const TickOverrides& overrides) {
    auto it = overrides.constFind(mealId(planMeal));
    // A tick beats the log in both directions: an entry without a value means not eaten even if
    // the meal is logged, and one with a value supplies the log id.
    if (it != overrides.cend()) return CheckState{it->has_value(), *it};
    const QJsonValue type = planMeal.value(QLatin1String("meal_type"));
    const QJsonValue name = planMeal.value(QLatin1String("meal_name"));
    for (const QJsonObject& logged : dayLog) {
        if (!sameValue(logged.value(QLatin1String("meal_type")), type) ||
            !sameValue(logged.value(QLatin1String("meal_name")), name))
            continue;
        const QJsonValue id = logged.value(QLatin1String("id"));
        // A match without a numeric id still counts as eaten, just with no log id to refer to.
        std::optional<qint64> logId;
        if (id.isDouble()) logId = json::clampToInt64(id.toDouble());
        return CheckState{true, logId};
    }
    return {};
}

bool slotDone(const Slot& slot, const QList<QJsonObject>& dayLog, const TickOverrides& overrides) {
    const QList<QJsonObject>& foods = slot.chosen();
    // Needed because all_of is true for an empty list, which would report a slot without foods as
    // done.
    if (foods.isEmpty()) return false;
    return std::all_of(foods.begin(), foods.end(),
                       [&](const QJsonObject& m) { return checkState(m, dayLog, overrides).eaten; });
}

// Goes by slot order, not by the clock: the first slot with food that is not fully eaten. None
// means that nothing is left to eat.
std::optional<QString> currentSlot(const QList<Slot>& slots, const QList<QJsonObject>& dayLog,
                                   const TickOverrides& overrides) {
    for (const Slot& s : slots)
        if (!s.isEmpty() && !slotDone(s, dayLog, overrides)) return s.key;
    return std::nullopt;
}

// The pointer refers to an element of the caller's list and holds only while that list is
// unchanged; null when no slot has the key.
const Slot* slotByKey(const QList<Slot>& slots, const QString& key) {
    for (const Slot& s : slots)
        if (s.key == key) return &s;
    return nullptr;
}

// A picked slot counts only if it is still in the list, as "altro" can vanish from one day to the
// next. After that come the current slot, the first slot with food, the first slot of all and
// finally "colazione", so the result is usable even for an empty list.
QString selectedSlot(const QList<Slot>& slots, const std::optional<QString>& picked,
                     const std::optional<QString>& current) {
    if (picked && slotByKey(slots, *picked)) return *picked;
    if (current) return *current;
    for (const Slot& s : slots)
        if (!s.isEmpty()) return s.key;
    return slots.isEmpty() ? QStringLiteral("colazione") : slots.first().key;
}

QString shoppingList(const QList<Slot>& slots) {
    static const QRegularExpression pieces(QStringLiteral("[\\r\\n,]"));
    QStringList lines;
    for (const Slot& slot : slots) {
        if (slot.isEmpty()) continue;
        lines << slot.label + QLatin1Char(':');
        for (const QJsonObject& food : slot.chosen()) {
            const QString name = food.value(QLatin1String("meal_name")).toString().trimmed();
            const QString description = food.value(QLatin1String("description")).toString().trimmed();
            if (!name.isEmpty()) lines << QStringLiteral("• ") + name;
            // Descriptions are split at commas and line breaks, so "riso, olio" gives two lines. A
            // "\r\n" pair leaves an empty piece between its two characters, which is dropped
            // below.
            for (const QString& piece : description.split(pieces)) {
                const QString p = piece.trimmed();
                if (!p.isEmpty()) lines << QStringLiteral("   - ") + p;
            }
        }
        lines << QString();
    }
    // Trimming removes the blank line after the last slot; with no food at all the result is an
    // empty text.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Counts from Monday as 0 to Sunday as 6, whereas Qt counts from 1 to 7. An invalid date gives -1.
int weekdayIndex(const QDate& date) { return date.dayOfWeek() - 1; }

// Goes back to the Monday of the same week: a Wednesday has index 2 and moves two days, a Monday
// stays.
QDate weekStart(const QDate& date) { return date.addDays(-weekdayIndex(date)); }


// Converts grams to energy with 4 kcal per gram of protein and carbohydrate and 9 per gram of fat.
// For 100, 200 and 50 g that is 400, 800 and 450 of 1650 kcal, giving 24, 48 and 27 percent.
EnergyShares energyShares(int protein, int carbs, int fat) {
    const double p = protein * 4.0, c = carbs * 4.0, f = fat * 9.0;
    const double e = p + c + f;
    // With no energy there is nothing to share out, and this return avoids dividing by zero.
    if (e <= 0) return {};
    // Each share is rounded on its own, so the three need not add up to 100; the example above
    // gives 99.
    return {int(std::round(p / e * 100)), int(std::round(c / e * 100)), int(std::round(f / e * 100))};
}

}  // namespace diet_day

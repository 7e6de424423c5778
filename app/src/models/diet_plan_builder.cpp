/*
 * Turns a stored weekly plan or a client profile into editable state, changes that state, and
 * flattens it into an ordered list of meals to write. Foods live in one hash keyed by day and
 * slot. The editing methods work on the day held in the state, so the day must be set before they
 * are called. Reading splits the grams off each meal name, and encodeMealName puts them back in
 * the form that reading accepts. Option numbers on output are list positions, which is why gaps
 * are closed both on reading and on removal.
 */
#include "models/diet_plan_builder.h"

#include "core/json.h"
#include "models/client_profile.h"
#include "utils/calendar_names.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace plan_builder {

namespace {

// NaN and infinity become 0 here, because std::round would pass them on unchanged to the integer
// conversion.
int builderRound(double v) {
    if (!std::isfinite(v)) return 0;
    return json::clampToInt(std::round(v));
}

// A reply number with its fraction dropped, 0 when absent or not a number.
int builderCut(const QJsonValue& v) {
    // A number sent as text counts as 0 too, since isDouble() is false for a JSON string.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(std::trunc(v.toDouble()));
}

// A slot can have an entry in the map and still hold no food, because groupsRef creates empty
// entries; the size of the map therefore says nothing about whether there is food.
bool builderHasFood(const SlotOptions& options) {
    for (const Option& o : options)
        if (!o.isEmpty()) return true;
    return false;
}

}  // namespace

// The order here is the order in which mealsToWrite emits a day's meals. The keys are matched
// against stored meal types, so a changed key would make readStoredPlan drop the meals saved under
// the old one. The list is built once and the returned reference stays valid.
const QList<PlanSlot>& planSlots() {
    static const QList<PlanSlot> slots{{QStringLiteral("colazione"), QStringLiteral("Colazione"), QStringLiteral("07:00")},
                                       {QStringLiteral("spuntino_mattina"), QStringLiteral("Spuntino Mattina"), QStringLiteral("10:30")},
                                       {QStringLiteral("pranzo"), QStringLiteral("Pranzo"), QStringLiteral("13:00")},
                                       {QStringLiteral("spuntino_pomeriggio"), QStringLiteral("Merenda"), QStringLiteral("16:30")},
                                       {QStringLiteral("cena"), QStringLiteral("Cena"), QStringLiteral("20:00")}};
    return slots;
}

bool isPlanSlot(const QString& key) {
    for (const PlanSlot& s : planSlots())
        if (s.key == key) return true;
    return false;
}

QString dayKey(int day, const QString& slot) { return QString::number(day) + QLatin1Char(':') + slot; }

// A day outside 0..6 is pulled to the nearest end, then moved to numbering from 1: day 9 becomes 6
// and is looked up as 7, Sunday.
QString dayShort(int day, bool english) {
    return calendar_names::weekday(std::clamp(day, 0, 6) + 1, english, calendar_names::Form::abbreviated,
                                   calendar_names::Case::upper);
}

QString dayName(int day, bool english) {
    return calendar_names::weekday(std::clamp(day, 0, 6) + 1, english, calendar_names::Form::full,
                                   calendar_names::Case::capitalised);
}

QString encodeMealName(const WizMeal& meal) {
    if (meal.grams <= 0) return meal.name;
    return meal.name + QStringLiteral(" (") + QString::number(meal.grams) + QStringLiteral("g)");
}

// Read from the end, once over the text: white space, ")", "g", white space,
// digits, "(", then the name without the white space before it (the pattern
// ^(.*?)\s*\((\d+)\s*g\)\s*$ read by hand, so a long run of blanks costs
// no backtracking).
std::pair<QString, int> decodeMealName(const QString& stored) {
    // Traced for "Pasta (80 g)": i starts at 12, drops to 10 past "g)", to 9 past the blank and to
    // 7 past the digits. The bracket is at 6, the grams are the two characters from 7, and the
    // name ends at 5.
    qsizetype i = stored.size();
    const auto skipSpace = [&stored](qsizetype& at) {
        while (at > 0 && stored.at(at - 1).isSpace()) --at;
    };
    skipSpace(i);
    // The length test comes first, so that neither at() call can reach before the start of the
    // text.
    if (i < 2 || stored.at(i - 1) != QLatin1Char(')') || stored.at(i - 2) != QLatin1Char('g')) return {stored, 0};
    i -= 2;
    skipSpace(i);
    const qsizetype digitsEnd = i;
    while (i > 0 && stored.at(i - 1).isDigit()) --i;
    if (i == digitsEnd || i == 0 || stored.at(i - 1) != QLatin1Char('(')) return {stored, 0};
    bool ok = false;
    const int grams = QStringView(stored).mid(i, digitsEnd - i).toInt(&ok);
    qsizetype nameEnd = i - 1;
    skipSpace(nameEnd);
    // Digits too large for an int give 0 grams, yet the suffix is still cut from the name.
    return {stored.left(nameEnd), ok ? grams : 0};
}

int optionKcal(const Option& option) {
    // The sum runs in 64 bits and is clamped at the end, so large stored values cannot overflow an
    // int on the way.
    qint64 sum = 0;
    for (const WizMeal& m : option) sum += m.calories;
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// --- the state ---------------------------------------------------------------------------

SlotOptions BuilderState::groups(const QString& slot) const { return meals.value(dayKey(day, slot)); }

// Looking up a slot that has no entry inserts an empty one, unlike groups(), which returns a copy
// and leaves the map alone. Don't keep the reference across another insertion into meals, which
// may move the entries.
SlotOptions& BuilderState::groupsRef(const QString& slot) { return meals[dayKey(day, slot)]; }

// With the defaults, 2200 kcal at 30/45/25 percent gives 165 g protein, 248 g carbs (from 247.5)
// and 61 g fat.
int BuilderState::proG() const { return builderRound(kcal * proPct / 100.0 / 4.0); }
int BuilderState::carbG() const { return builderRound(kcal * carbPct / 100.0 / 4.0); }
int BuilderState::fatG() const { return builderRound(kcal * fatPct / 100.0 / 9.0); }

void BuilderState::setMacro(const QString& key, double value) {
    double* shares[3] = {&proPct, &carbPct, &fatPct};
    int self = 0, first = 1, second = 2;
    if (key == QLatin1String("carb")) {
        self = 1;
        first = 0;
        second = 2;
    } else if (key == QLatin1String("fat")) {
        self = 2;
        first = 0;
        second = 1;
    } else if (key != QLatin1String("pro")) {
        return;
    }
    // From 30/45/25, moving "pro" to 40 takes 10 * 45 / 70 from carbs, leaving about 38.57, and
    // fat gets the remaining 21.43. The old shares are read before any is written, since both
    // results depend on them.
    const double v = std::clamp(value, 10.0, 70.0);
    const double old = *shares[self];
    const double a = *shares[first];
    const double b = *shares[second];
    // Guards the division by a + b below.
    if (a + b <= 0) return;
    const double a2 = std::clamp(a - (v - old) * a / (a + b), 5.0, 80.0);
    const double b2 = std::clamp(100.0 - v - a2, 5.0, 80.0);
    *shares[self] = v;
    *shares[first] = a2;
    *shares[second] = b2;
}

void BuilderState::stepWeight(int direction) { weight = std::clamp(weight + 0.5 * direction, 35.0, 250.0); }

void BuilderState::chooseStructure(bool single) {
    singleDay = single;
    // Single-day plans are written from day 0 only, so editing has to move there. Foods of the
    // other days stay in the map and are there again after switching back.
    if (single) day = 0;
}

bool BuilderState::dayHasFood(int d) const {
    for (const PlanSlot& s : planSlots())
        if (builderHasFood(meals.value(dayKey(d, s.key)))) return true;
    return false;
}

bool BuilderState::anyFood() const {
    for (auto it = meals.cbegin(); it != meals.cend(); ++it)
        if (builderHasFood(it.value())) return true;
    return false;
}

void BuilderState::copyDayToAll() {
    for (int d = 0; d < 7; ++d) {
        if (d == day) continue;
        // A slot that is empty on the edited day also empties that slot on the other days. value()
        // hands over a copy, so inserting a new key cannot disturb the source.
        for (const PlanSlot& s : planSlots()) meals[dayKey(d, s.key)] = meals.value(dayKey(day, s.key));
    }
}

void BuilderState::addFood(const QString& slot, int option, const WizMeal& meal) {
    SlotOptions& options = groupsRef(slot);
    // Only one option is added however far the index lies past the end: with two options, index 5
    // creates option 2 and the clamp below then points at it.
    if (option >= options.size()) options.append(Option());
    const int at = std::clamp(option, 0, int(options.size()) - 1);
    options[at].append(meal);
}

void BuilderState::removeFood(const QString& slot, int option, int food) {
    // find() is used instead of groupsRef so that a request for an unknown slot leaves no empty
    // entry behind.
    auto it = meals.find(dayKey(day, slot));
    if (it == meals.end() || option < 0 || option >= it->size()) return;
    Option& o = (*it)[option];
    if (food < 0 || food >= o.size()) return;
    o.removeAt(food);
    // The reference o is dead after this line, as its option has been removed from the list.
    if (o.isEmpty()) it->removeAt(option);
}

int BuilderState::builtKcal() const {
    qint64 sum = 0;
    for (const PlanSlot& s : planSlots()) {
        const SlotOptions options = meals.value(dayKey(day, s.key));
        // Options replace one another, so only the first counts: a lunch with options of 500 and
        // 600 kcal adds 500.
        if (!options.isEmpty()) sum += optionKcal(options.first());
    }
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void BuilderState::hydrate(const ClientProfile& profile) {
    if (profile.weight && *profile.weight > 0 && std::isfinite(*profile.weight)) {
        weight = *profile.weight;
        profileWeight = *profile.weight;
    }
    const int target = json::clampToInt(profile.dietProgress.calories.target);
    if (target > 0) kcal = std::clamp(target, 1000, 8000);
    if (profile.fitnessGoal == QLatin1String("bulk") || profile.fitnessGoal == QLatin1String("cut")) goal = *profile.fitnessGoal;
    const double p = profile.dietProgress.protein.target * 4;
    const double c = profile.dietProgress.carbs.target * 4;
    const double f = profile.dietProgress.fat.target * 9;
    const double total = p + c + f;
    // Written as a negation so that NaN returns here as well. The macro shares then keep their
    // values, while weight, energy and goal have already been taken over.
    if (!(total > 0) || !std::isfinite(total)) return;
    proPct = builderRound(p / total * 100);
    carbPct = builderRound(c / total * 100);
    // Fat is the remainder rather than a third rounding, so the shares add up to 100 unless the
    // clamp applies. Targets of 150 g protein, 200 g carbs and 60 g fat give 31, 41 and 28.
    fatPct = std::clamp(100.0 - proPct - carbPct, 5.0, 60.0);
}

// --- the stored plan ---------------------------------------------------------------------

StoredPlan readStoredPlan(const QJsonObject& reply) {
    StoredPlan out;
    const QString structure = json::optString(reply, QLatin1StringView("diet_structure")).value_or(QStringLiteral("per_day"));
    out.singleDay = structure == QLatin1String("single_day");
    const QJsonObject plan = json::optObject(reply, QLatin1StringView("plan")).value_or(QJsonObject());
    if (const std::optional<QJsonObject> active = json::optObject(reply, QLatin1StringView("active_plan")))
        out.savedDietId = json::optId(*active, QLatin1StringView("id"));
    // Options by their stored index, then renumbered from 0 in index order.
    QHash<QString, QMap<int, Option>> byIndex;
    // Records each key once, when it is first met.
    QStringList keys;
    for (auto it = plan.constBegin(); it != plan.constEnd(); ++it) {
        bool ok = false;
        int day = it.key().toInt(&ok);
        // A day key that is not a number is read as day 0, and its foods join those already found
        // there.
        if (!ok) day = 0;
        const QJsonArray list = it.value().isArray() ? it.value().toArray() : QJsonArray();
        for (const QJsonValue& v : list) {
            if (!v.isObject()) continue;
            const QJsonObject m = v.toObject();
            QString type = m.value(QLatin1String("meal_type")).isString() ? m.value(QLatin1String("meal_type")).toString() : QString();
            // Must come before the isPlanSlot test, which would reject this older key and lose the
            // meal.
            if (type == QLatin1String("merenda")) type = QStringLiteral("spuntino_pomeriggio");
            if (!isPlanSlot(type)) continue;
            // Negative, missing or non-numeric indexes fall into option 0.
            const int index = std::max(0, builderCut(m.value(QLatin1String("alternative_index"))));
            const QJsonValue rawName = m.value(QLatin1String("meal_name"));
            const auto [name, grams] = decodeMealName(rawName.isUndefined() || rawName.isNull() ? QString() : json::textOf(rawName));
            const QString key = dayKey(day, type);
            if (!byIndex.contains(key)) keys << key;
            byIndex[key][index].append(WizMeal{name, grams, builderCut(m.value(QLatin1String("calories"))),
                                               builderCut(m.value(QLatin1String("protein"))),
                                               builderCut(m.value(QLatin1String("carbs"))), builderCut(m.value(QLatin1String("fat")))});
        }
    }
    for (const QString& key : keys) {
        SlotOptions options;
        // QMap iterates in ascending index order, so stored options 0 and 2 become 0 and 1.
        for (const Option& o : byIndex.value(key))
            if (!o.isEmpty()) options.append(o);
        out.meals.insert(key, options);
    }
    return out;
}

// Ids are collected whatever the meal type, including meals that readStoredPlan skips. Parts of
// the wrong JSON type turn into empty arrays or objects here and yield no ids instead of throwing.
QList<qint64> storedMealIds(const QJsonObject& reply) {
    QList<qint64> ids;
    const QJsonObject plan = reply.value(QLatin1String("plan")).toObject();
    for (auto it = plan.constBegin(); it != plan.constEnd(); ++it) {
        for (const QJsonValue& v : it.value().toArray()) {
            const QJsonValue id = v.toObject().value(QLatin1String("id"));
            if (!id.isDouble()) continue;
            const double d = id.toDouble();
            // JSON numbers arrive as doubles; the limit lies below 2^53, so each accepted id
            // converts to qint64 exactly.
            if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15) ids << qint64(d);
        }
    }
    return ids;
}

QList<PlanMealWrite> mealsToWrite(const BuilderState& state) {
    QList<PlanMealWrite> out;
    // Under a single-day plan, foods still held for days 1 to 6 are left out of the result.
    const int lastDay = state.singleDay ? 0 : 6;
    for (int d = 0; d <= lastDay; ++d) {
        for (const PlanSlot& s : planSlots()) {
            const SlotOptions options = state.meals.value(dayKey(d, s.key));
            for (int i = 0; i < options.size(); ++i)
                for (const WizMeal& m : options.at(i)) out.append(PlanMealWrite{d, s.key, i, m});
        }
    }
    return out;
}

}  // namespace plan_builder

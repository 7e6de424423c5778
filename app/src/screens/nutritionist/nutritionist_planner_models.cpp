/*
 * Turns weekly diet plans between the app's own JSON, the server's flat meal rows and the labels
 * on screen. A plan maps a day number to a DayPlan, which keeps entries by slot key plus the order
 * in which slots were first used. The toJson and fromJson pairs store and rebuild it, while
 * dayRows writes server rows and readBack rebuilds a plan from them, matching foods by name
 * through nameIndex. Badly typed input raises PlanParseError, which nothing here catches, so a
 * failed read hands back no partial plan. Nutrient values are per 100 g, and entries scale them by
 * their grams.
 */
#include "screens/nutritionist/nutritionist_planner_models.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "utils/meal_types.h"
#include "utils/calendar_names.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace nutri_plan {

namespace {

// char8_t is a type of its own in C++20, so the bytes are viewed as char for fromUtf8. The text
// must end in a zero byte, as the u8 literals here do.
QString planText(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// A missing member reads as undefined and so throws just like null or a wrong type. Members that
// may be absent are therefore checked by the callers and not through this helper.
QString storedText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString()) throw PlanParseError(std::string("not a text: ") + key);
    return v.toString();
}

double storedNumber(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isDouble()) throw PlanParseError(std::string("not a number: ") + key);
    return v.toDouble();
}

int storedInteger(const QJsonValue& v, const char* what) {
    if (!isJsonInteger(v)) throw PlanParseError(std::string("not a whole number: ") + what);
    // Whole numbers beyond the range of int are pinned to its ends instead of wrapping: 3000000000
    // becomes 2147483647.
    return int(std::clamp<qint64>(v.toInteger(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Accepts any whole number as a day, with no check for a range of seven. A day outside 0 to 6 is
// kept in the plan, and dayName gives an empty text for it.
int storedDay(const QString& key) {
    bool ok = false;
    const int day = key.toInt(&ok);
    if (!ok) throw PlanParseError("a day key that is not a whole number");
    return day;
}

// Halves away from zero.
qint64 roundAway(double v) { return json::clampToInt64(std::round(v)); }

// One row of the built-in table. The five numbers stand in the order kcal, protein, carbs, fat,
// grams per unit, and all five are int, so swapping two in a row would still compile.
struct BuiltInFood {
    const char* id;
    const char8_t* name;
    const char8_t* emoji;
    int kcal, protein, carbs, fat, gramsPerUnit;
    const char8_t* category;
};

}  // namespace

// isDouble is true for every JSON number, so the variant type is what tells a value held as an
// integer from one held as a double. Fractions such as 2.5 are turned down.
bool isJsonInteger(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const int type = v.toVariant().typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

// Looks at the raw text, where 100 and 100.0 still differ. With allValues, a number after any
// colon counts; otherwise only amount, gramsPerUnit and the values of mealsPerDay do, which are
// the members read through storedInteger. For example, "amount": 100.0 and "amount": 1e2 both give
// false, while "kcal": 52.5 matters only with allValues.
bool storedWholeNumbers(const QString& json, bool allValues) {
    static const QRegularExpression anyDecimal(QStringLiteral(":\\s*-?\\d+[.eE]"));
    static const QRegularExpression member(QStringLiteral("\"(amount|gramsPerUnit)\"\\s*:\\s*-?\\d+[.eE]"));
    // Captures the inside of a flat mealsPerDay object; the class without braces stops the match
    // from running into a nested or following object.
    static const QRegularExpression counts(QStringLiteral("\"mealsPerDay\"\\s*:\\s*\\{([^{}]*)\\}"));
    if (allValues) return !anyDecimal.match(json).hasMatch();
    if (member.match(json).hasMatch()) return false;
    for (QRegularExpressionMatchIterator it = counts.globalMatch(json); it.hasNext();)
        if (anyDecimal.match(it.next().captured(1)).hasMatch()) return false;
    return true;
}

// isCustom is not written, so the stored form cannot tell a built-in food from one the user made.
QJsonObject FoodItem::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("emoji"), emoji);
    o.insert(QStringLiteral("kcal"), kcal);
    o.insert(QStringLiteral("protein"), protein);
    o.insert(QStringLiteral("carbs"), carbs);
    o.insert(QStringLiteral("fat"), fat);
    o.insert(QStringLiteral("gramsPerUnit"), gramsPerUnit);
    o.insert(QStringLiteral("category"), category);
    return o;
}

// Text and nutrient members are required, while gramsPerUnit and category may be absent or null
// and then become 100 and "Altro". A present value of the wrong type still throws, so a default
// does not hide bad data.
FoodItem FoodItem::fromJson(const QJsonObject& json) {
    FoodItem f;
    f.id = storedText(json, "id");
    f.name = storedText(json, "name");
    f.emoji = storedText(json, "emoji");
    f.kcal = storedNumber(json, "kcal");
    f.protein = storedNumber(json, "protein");
    f.carbs = storedNumber(json, "carbs");
    f.fat = storedNumber(json, "fat");
    const QJsonValue grams = json.value(QLatin1String("gramsPerUnit"));
    f.gramsPerUnit = grams.isUndefined() || grams.isNull() ? 100 : storedInteger(grams, "gramsPerUnit");
    const QJsonValue category = json.value(QLatin1String("category"));
    if (category.isUndefined() || category.isNull()) f.category = QStringLiteral("Altro");
    else if (category.isString()) f.category = category.toString();
    else throw PlanParseError("not a text: category");
    // Every food read from JSON counts as custom, including a built-in that was saved inside a
    // plan. This shows in plainKcal, which keeps a decimal for custom foods and rounds the others.
    f.isCustom = true;
    return f;
}

// Pieces are turned into grams by the food's unit weight: 2 of "Pane bianco" at 50 g each give
// 100. Any other unit returns the amount as it is, so 200 ml counts as 200 g. Without a food, a
// piece weighs 100 g.
int AssignedFood::effectiveGrams() const {
    if (unit == QLatin1String("qty")) return amount * (food ? food->gramsPerUnit : 100);
    return amount;
}
// Scales the per-100 g value by the grams: 30 g of a food with 580 kcal gives 580 * 30 / 100.0 =
// 174. Dividing by 100.0 keeps fractions, and rounding is left to planRow and the labels. An entry
// without a food counts as 0, as in the three methods below.
double AssignedFood::actualKcal() const { return food ? food->kcal * effectiveGrams() / 100.0 : 0; }
double AssignedFood::actualProtein() const { return food ? food->protein * effectiveGrams() / 100.0 : 0; }
double AssignedFood::actualCarbs() const { return food ? food->carbs * effectiveGrams() / 100.0 : 0; }
double AssignedFood::actualFat() const { return food ? food->fat * effectiveGrams() / 100.0 : 0; }

// Gives "×2 (~100g)" for pieces and "150g" or "200ml" otherwise. planRow puts this text into
// meal_name and assignedFromServerRow parses it back, so a change of format here needs the same
// change in the two patterns there.
QString AssignedFood::amountLabel() const {
    if (unit == QLatin1String("qty"))
        return QStringLiteral("×%1 (~%2g)").arg(amount).arg(effectiveGrams());
    return QString::number(amount) + unit;
}

QJsonObject AssignedFood::toJson() const {
    QJsonObject o;
    // The food is written in full inside each entry, so a stored plan can be read without the food
    // list. An entry without a food writes a default FoodItem, because fromJson insists on an
    // object.
    o.insert(QStringLiteral("food"), food ? food->toJson() : FoodItem().toJson());
    o.insert(QStringLiteral("amount"), amount);
    o.insert(QStringLiteral("unit"), unit);
    return o;
}

AssignedFood AssignedFood::fromJson(const QJsonObject& json) {
    const QJsonValue food = json.value(QLatin1String("food"));
    if (!food.isObject()) throw PlanParseError("not a map: food");
    AssignedFood a;
    // Each entry read gets its own copy of the food, so equal foods in a plan are not the same
    // pointer afterwards; compare them by id, as removeFood does.
    a.food = std::make_shared<const FoodItem>(FoodItem::fromJson(food.toObject()));
    a.amount = storedInteger(json.value(QLatin1String("amount")), "amount");
    a.unit = storedText(json, "unit");
    return a;
}

// Creates the slot on first use and records its place in order. Additions should go through here:
// a key put straight into slots would be counted by count and totalsOf but skipped by planToJson
// and dayRows, which walk order.
QList<AssignedFood>& DayPlan::slot(const QString& key) {
    // This test has to come before the access below, since operator[] creates the key and it would
    // then never reach order.
    if (!slots.contains(key)) order.append(key);
    return slots[key];
}

int DayPlan::count() const {
    int n = 0;
    for (const QList<AssignedFood>& list : slots) n += int(list.size());
    return n;
}

int entryCount(const WeeklyPlan& plan) {
    int n = 0;
    for (const DayPlan& day : plan) n += day.count();
    return n;
}

// Takes the food out of every slot of every day and returns how many entries went. Emptied slots
// stay in slots and order, so planToJson still writes them as empty lists. Entries without a food
// are left alone.
int removeFood(WeeklyPlan& plan, const QString& foodId) {
    int removed = 0;
    for (DayPlan& day : plan)
        for (QList<AssignedFood>& list : day.slots)
            removed += int(list.removeIf([&](const AssignedFood& a) { return a.food && a.food->id == foodId; }));
    return removed;
}

// Day numbers become text keys, as JSON objects have no other kind. QJsonObject keeps its keys
// sorted, so the slot sequence held in order is not carried into the stored form.
QJsonObject planToJson(const WeeklyPlan& plan) {
    QJsonObject out;
    for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
        QJsonObject day;
        for (const QString& key : it->order) {
            QJsonArray list;
            for (const AssignedFood& a : it->slots.value(key)) list.append(a.toJson());
            day.insert(key, list);
        }
        out.insert(QString::number(it.key()), day);
    }
    return out;
}

// Slots arrive in the sorted key order of QJsonObject, so order ends up alphabetical after a read:
// cena, colazione, pranzo. An empty day object still makes a day without slots, unlike readBack,
// which leaves empty days out.
WeeklyPlan planFromJson(const QJsonObject& json) {
    WeeklyPlan plan;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const int index = storedDay(it.key());
        if (!it.value().isObject()) throw PlanParseError("a day that is not a map");
        // Text keys that mean the same number, such as "1" and "01", land on the same day, and
        // their entries are joined.
        DayPlan& day = plan[index];
        const QJsonObject slots = it.value().toObject();
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            if (!s.value().isArray()) throw PlanParseError("a slot that is not a list");
            QList<AssignedFood>& list = day.slot(s.key());
            for (const QJsonValue& v : s.value().toArray()) {
                if (!v.isObject()) throw PlanParseError("an entry that is not a map");
                list.append(AssignedFood::fromJson(v.toObject()));
            }
        }
    }
    return plan;
}

// Adds the unrounded values, whereas planRow rounds each entry. Two entries of 0.4 g of fat total
// 0.8 here but go out as two rows of 0, so the sum of the rows can differ from this total.
DayTotals totalsOf(const DayPlan& day) {
    DayTotals t;
    for (const QList<AssignedFood>& list : day.slots)
        for (const AssignedFood& a : list) {
            t.kcal += a.actualKcal();
            t.protein += a.actualProtein();
            t.carbs += a.actualCarbs();
            t.fat += a.actualFat();
        }
    return t;
}

QJsonObject DietTemplate::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("weeklyPlan"), planToJson(weeklyPlan));
    QJsonObject counts;
    for (auto it = mealsPerDay.cbegin(); it != mealsPerDay.cend(); ++it) counts.insert(QString::number(it.key()), it.value());
    o.insert(QStringLiteral("mealsPerDay"), counts);
    return o;
}

// id and name are required. A missing or null weeklyPlan or mealsPerDay leaves that part as a new
// DietTemplate has it, while any other type than an object throws.
DietTemplate DietTemplate::fromJson(const QJsonObject& json) {
    DietTemplate t;
    t.id = storedText(json, "id");
    t.name = storedText(json, "name");
    const QJsonValue plan = json.value(QLatin1String("weeklyPlan"));
    if (!plan.isUndefined() && !plan.isNull()) {
        if (!plan.isObject()) throw PlanParseError("not a map: weeklyPlan");
        t.weeklyPlan = planFromJson(plan.toObject());
    }
    const QJsonValue counts = json.value(QLatin1String("mealsPerDay"));
    if (!counts.isUndefined() && !counts.isNull()) {
        if (!counts.isObject()) throw PlanParseError("not a map: mealsPerDay");
        const QJsonObject c = counts.toObject();
        // The meal count is not limited here; mealSlots deals with odd values by falling back to
        // its five-meal layout.
        for (auto it = c.begin(); it != c.end(); ++it) t.mealsPerDay.insert(storedDay(it.key()), storedInteger(it.value(), "meal count"));
    }
    return t;
}

// Built once on first use and then shared, so callers hold pointers to the same const items for
// the life of the program. The names double as keys in nameIndex: renaming a food here means that
// server rows saved under the old name no longer find it.
const QList<FoodPtr>& builtInFoods() {
    static const QList<FoodPtr> foods = [] {
        static const BuiltInFood table[] = {
        {"libero", u8"Pasto Libero", u8"🎉", 0, 0, 0, 0, 100, u8"Speciale"},
        {"pasta", u8"Pasta (secca)", u8"🍝", 350, 12, 70, 2, 100, u8"Cereali e carboidrati"},
        {"riso", u8"Riso bianco (secco)", u8"🍚", 340, 7, 78, 1, 100, u8"Cereali e carboidrati"},
        {"riso_integr", u8"Riso integrale", u8"🍚", 330, 8, 68, 3, 100, u8"Cereali e carboidrati"},
        {"pane", u8"Pane bianco", u8"🍞", 265, 9, 50, 3, 50, u8"Cereali e carboidrati"},
        {"pane_integr", u8"Pane integrale", u8"🍞", 240, 10, 44, 4, 50, u8"Cereali e carboidrati"},
        {"avena", u8"Avena / Fiocchi", u8"🌾", 389, 17, 66, 7, 100, u8"Cereali e carboidrati"},
        {"farro", u8"Farro", u8"🌾", 340, 14, 67, 3, 100, u8"Cereali e carboidrati"},
        {"quinoa", u8"Quinoa", u8"🌾", 368, 14, 64, 6, 100, u8"Cereali e carboidrati"},
        {"orzo", u8"Orzo perlato", u8"🌾", 352, 10, 73, 1, 100, u8"Cereali e carboidrati"},
        {"patate", u8"Patate", u8"🥔", 77, 2, 17, 0, 150, u8"Cereali e carboidrati"},
        {"patatedolci", u8"Patate dolci", u8"🍠", 86, 2, 20, 0, 150, u8"Cereali e carboidrati"},
        {"polenta", u8"Polenta (cotta)", u8"🟡", 83, 2, 18, 0, 100, u8"Cereali e carboidrati"},
        {"piadina", u8"Piadina", u8"🫓", 330, 9, 55, 10, 100, u8"Cereali e carboidrati"},
        {"pollo", u8"Pollo (petto)", u8"🍗", 165, 31, 0, 4, 100, u8"Proteine animali"},
        {"tacchino", u8"Tacchino (petto)", u8"🦃", 135, 29, 0, 2, 100, u8"Proteine animali"},
        {"manzo", u8"Manzo (macinato)", u8"🥩", 250, 26, 0, 16, 100, u8"Proteine animali"},
        {"manzo_magro", u8"Manzo (taglio magro)", u8"🥩", 198, 30, 0, 8, 100, u8"Proteine animali"},
        {"maiale", u8"Maiale (lombo)", u8"🥩", 242, 27, 0, 14, 100, u8"Proteine animali"},
        {"salmone", u8"Salmone", u8"🐟", 208, 20, 0, 13, 100, u8"Proteine animali"},
        {"tonno", u8"Tonno al naturale", u8"🐠", 116, 26, 0, 1, 100, u8"Proteine animali"},
        {"merluzzo", u8"Merluzzo", u8"🐟", 82, 18, 0, 1, 100, u8"Proteine animali"},
        {"sgombro", u8"Sgombro", u8"🐟", 205, 19, 0, 14, 100, u8"Proteine animali"},
        {"gamberetti", u8"Gamberetti", u8"🦐", 85, 18, 1, 1, 100, u8"Proteine animali"},
        {"uova", u8"Uova intere", u8"🥚", 155, 13, 1, 11, 60, u8"Proteine animali"},
        {"albumi", u8"Albumi d'uovo", u8"🥚", 52, 11, 1, 0, 35, u8"Proteine animali"},
        {"prosciutto", u8"Prosciutto cotto", u8"🍖", 145, 19, 1, 7, 20, u8"Proteine animali"},
        {"bresaola", u8"Bresaola", u8"🍖", 151, 32, 0, 2, 20, u8"Proteine animali"},
        {"lenticchie", u8"Lenticchie", u8"🫘", 116, 9, 20, 0, 100, u8"Proteine vegetali"},
        {"ceci", u8"Ceci", u8"🫘", 164, 9, 27, 3, 100, u8"Proteine vegetali"},
        {"fagioli", u8"Fagioli borlotti", u8"🫘", 113, 8, 17, 1, 100, u8"Proteine vegetali"},
        {"tofu", u8"Tofu", u8"🟧", 76, 8, 2, 5, 100, u8"Proteine vegetali"},
        {"tempeh", u8"Tempeh", u8"🟫", 193, 19, 9, 11, 100, u8"Proteine vegetali"},
        {"edamame", u8"Edamame", u8"🫛", 122, 11, 9, 5, 100, u8"Proteine vegetali"},
        {"yogurt", u8"Yogurt greco (0%)", u8"🥛", 59, 10, 4, 0, 150, u8"Latticini e uova"},
        {"yogurt_int", u8"Yogurt greco intero", u8"🥛", 100, 9, 4, 5, 150, u8"Latticini e uova"},
        {"latte", u8"Latte parzialmente scremato", u8"🥛", 46, 3, 5, 2, 200, u8"Latticini e uova"},
        {"mozzarella", u8"Mozzarella", u8"🧀", 280, 18, 2, 22, 125, u8"Latticini e uova"},
        {"ricotta", u8"Ricotta vaccina", u8"🧀", 146, 11, 3, 10, 100, u8"Latticini e uova"},
        {"parmigiano", u8"Parmigiano reggiano", u8"🧀", 392, 33, 0, 29, 100, u8"Latticini e uova"},
        {"fiocchi_lt", u8"Fiocchi di latte", u8"🧀", 99, 11, 3, 5, 100, u8"Latticini e uova"},
        {"broccoli", u8"Broccoli", u8"🥦", 34, 3, 6, 0, 100, u8"Verdure"},
        {"spinaci", u8"Spinaci", u8"🥬", 23, 3, 4, 0, 100, u8"Verdure"},
        {"insalata", u8"Insalata mista", u8"🥗", 17, 1, 3, 0, 100, u8"Verdure"},
        {"pomodori", u8"Pomodori", u8"🍅", 18, 1, 4, 0, 100, u8"Verdure"},
        {"zucchine", u8"Zucchine", u8"🥒", 17, 1, 3, 0, 100, u8"Verdure"},
        {"carote", u8"Carote", u8"🥕", 41, 1, 10, 0, 100, u8"Verdure"},
        {"peperoni", u8"Peperoni", u8"🫑", 31, 1, 6, 0, 100, u8"Verdure"},
        {"asparagi", u8"Asparagi", u8"🌿", 20, 2, 4, 0, 100, u8"Verdure"},
        {"cavolfiore", u8"Cavolfiore", u8"🥦", 25, 2, 5, 0, 100, u8"Verdure"},
        {"mela", u8"Mela", u8"🍎", 52, 0, 14, 0, 150, u8"Frutta"},
        {"banana", u8"Banana", u8"🍌", 89, 1, 23, 0, 120, u8"Frutta"},
        {"arancia", u8"Arancia", u8"🍊", 47, 1, 12, 0, 150, u8"Frutta"},
        {"frutti_bosco", u8"Frutti di bosco", u8"🫐", 55, 1, 14, 0, 100, u8"Frutta"},
        {"kiwi", u8"Kiwi", u8"🥝", 61, 1, 15, 1, 75, u8"Frutta"},
        {"olio", u8"Olio EVO", u8"🫒", 884, 0, 0, 100, 10, u8"Grassi buoni"},
        {"avocado", u8"Avocado", u8"🥑", 160, 2, 9, 15, 170, u8"Grassi buoni"},
        {"noci", u8"Noci / Mandorle", u8"🥜", 580, 18, 20, 50, 30, u8"Grassi buoni"},
        {"burrodaarachidi", u8"Burro di arachidi", u8"🥜", 588, 25, 20, 50, 20, u8"Grassi buoni"},
        };
        QList<FoodPtr> out;
        for (const BuiltInFood& b : table) {
            FoodItem f;
            f.id = QString::fromLatin1(b.id);
            f.name = planText(b.name);
            f.emoji = planText(b.emoji);
            f.kcal = b.kcal;
            f.protein = b.protein;
            f.carbs = b.carbs;
            f.fat = b.fat;
            f.gramsPerUnit = b.gramsPerUnit;
            f.category = planText(b.category);
            out.append(std::make_shared<const FoodItem>(std::move(f)));
        }
        return out;
    }();
    return foods;
}

// The order matters beyond display, because categoryGlyph uses the position in this list as an
// index into its own table. A new category in the middle needs a glyph at the same place.
const QStringList& foodCategories() {
    static const QStringList list = {QStringLiteral("Cereali e carboidrati"), QStringLiteral("Proteine animali"),
                                     QStringLiteral("Proteine vegetali"),     QStringLiteral("Latticini e uova"),
                                     QStringLiteral("Verdure"),               QStringLiteral("Frutta"),
                                     QStringLiteral("Grassi buoni"),          QStringLiteral("Speciale"),
                                     QStringLiteral("Altro")};
    return list;
}

// "Altro", at index 8, and unknown categories, at -1, have no glyph of their own and take the one
// at index 4, which is also that of "Verdure". The bound of 8 must follow the size of the table.
Glyph categoryGlyph(const QString& category) {
    const int i = int(foodCategories().indexOf(category));
    static const Glyph glyphs[] = {{"IconsaxV2", 0xFEECE}, {"IconsaxV2", 0xF4479}, {"IconsaxV5", 0xFC1F8},
                                   {"IconsaxV2", 0xF9070}, {"IconsaxV2", 0xF85B4}, {"IconsaxV3", 0xFB0E5},
                                   {"IconsaxV2", 0xFBEB6}, {"IconsaxV2", 0xFA1FD}};
    return i >= 0 && i < 8 ? glyphs[i] : glyphs[4];
}

const QList<QPair<QString, QStringList>>& foodEmojiGroups() {
    static const QList<QPair<QString, QStringList>> groups = [] {
        // Splitting on spaces rather than characters keeps an emoji made of several code units,
        // such as one with a variation selector, in one piece.
        const auto split = [](const char8_t* text) { return planText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
        return QList<QPair<QString, QStringList>>{
            {QStringLiteral("Frutta"), split(u8"🍇 🍈 🍉 🍊 🍋 🍌 🍍 🥭 🍎 🍏 🍐 🍑 🍒 🍓 🫐 🥝 🍅 🫒 🥥")},
            {QStringLiteral("Verdure"), split(u8"🥑 🍆 🥔 🥕 🌽 🌶️ 🫑 🥒 🥬 🥦 🧄 🧅 🍄")},
            {QStringLiteral("Pasta e pane"), split(u8"🍝 🍜 🍞 🥐 🥖 🫓 🥨 🥯 🥞 🧇 🍚 🍙 🍘 🍢 🍱 🍛")},
            {QStringLiteral("Carni e pesce"), split(u8"🥩 🍖 🍗 🦴 🌭 🥓 🍔 🍤 🍣 🍥 🐟 🐠 🐡 🦐 🦞 🦀 🦑 🐙")},
            {QStringLiteral("Latticini e uova"), split(u8"🥛 🧀 🧈 🍳 🥚 🍼")},
            {QStringLiteral("Dolci"), split(u8"🧁 🍰 🎂 🍮 🍭 🍬 🍫 🍩 🍪 🍯 🍡 🍧 🍨 🍦 🥧 🥮 🥠")},
            {QStringLiteral("Snack"), split(u8"🍿 🥜 🫘 🌰 🥡 🥫 🌮 🌯 🫔 🥙 🧆 🥪 🍕 🍟")},
            {QStringLiteral("Bevande"), split(u8"☕ 🫖 🍵 🧃 🥤 🧋 🍶 🍺 🍻 🥂 🍷 🥃 🍸 🍹 🍾 🧊")},
            {QStringLiteral("Altro"), split(u8"🍽️ 🥗 🥘 🍲 🥣 🥄 🍴 🔪 🫙")},
        };
    }();
    return groups;
}

QString defaultFoodEmoji() { return planText(u8"🍽️"); }

// Days count from 0 in a plan and from 1 in weekday, hence the shift. Days outside 0 to 6 give an
// empty text.
QString dayName(int day) {
    return day >= 0 && day < 7 ? calendar_names::weekday(day + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised)
                               : QString();
}

// The keys are what plans store; label and emoji are for display. "Spuntino" and "Spuntino
// mattina" share the key spuntino, so entries there keep their slot when the count goes from 5 to
// 6. A count of 5, and any value without a case such as 0 or 9, gives the five-meal layout.
QList<MealSlot> mealSlots(int count) {
    const auto s = [](const char* key, const char8_t* label, const char8_t* emoji) {
        return MealSlot{QString::fromLatin1(key), planText(label), planText(emoji)};
    };
    const MealSlot pasto = s("pasto", u8"Pasto", u8"🍽️"), colazione = s("colazione", u8"Colazione", u8"☀️"),
                   spuntino = s("spuntino", u8"Spuntino", u8"🍎"),
                   spuntinoMattina = s("spuntino", u8"Spuntino mattina", u8"🍎"),
                   prePranzo = s("pre_pranzo", u8"Pre pranzo", u8"🥗"), pranzo = s("pranzo", u8"Pranzo", u8"🍝"),
                   spuntinoPom = s("spuntino_pom", u8"Spuntino pomeriggio", u8"🥨"),
                   merenda = s("merenda", u8"Merenda", u8"🥤"), cena = s("cena", u8"Cena", u8"🌙"),
                   spuntinoSer = s("spuntino_ser", u8"Spuntino sera", u8"🌰");
    switch (count) {
    case 1: return {pasto};
    case 2: return {pranzo, cena};
    case 3: return {colazione, pranzo, cena};
    case 4: return {colazione, pranzo, merenda, cena};
    case 6: return {colazione, spuntinoMattina, pranzo, merenda, cena, spuntinoSer};
    case 7: return {colazione, spuntinoMattina, pranzo, spuntinoPom, merenda, cena, spuntinoSer};
    case 8: return {colazione, spuntinoMattina, prePranzo, pranzo, spuntinoPom, merenda, cena, spuntinoSer};
    default: return {colazione, spuntino, pranzo, merenda, cena};
    }
}

// Finds the smallest layout that has a slot for every key. {colazione, merenda} gives 4, as
// merenda first appears there, and {pranzo} gives 2, since the one-meal layout holds only pasto.
// No keys at all gives 1.
int mealsCountCovering(const QStringList& keys) {
    for (int n = 1; n <= 7; ++n) {
        QSet<QString> set;
        for (const MealSlot& slot : mealSlots(n)) set.insert(slot.key);
        if (std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return set.contains(k); })) return n;
    }
    // Reached for pre_pranzo, which only the eight-meal layout has, and also for keys or mixes
    // that no layout covers, such as pasto together with cena.
    return 8;
}

QString fmtNum(double value) {
    // Rounding and the integer conversion below need a finite value, so NaN and infinity are shown
    // as 0.
    if (!std::isfinite(value)) return QStringLiteral("0");
    // A value rebuilt through a division (a food read back from a plan) may
    // miss its whole number by a rounding error: it is still whole.
    if (std::abs(value - std::round(value)) < 1e-9) return QString::number(qint64(std::round(value)));
    // Rounds to one decimal before formatting: 12.34 becomes 123.4, then 123, then 12.3.
    return number_text::fixed(std::round(value * 10) / 10, 1);
}

// Foods rebuilt from server rows are marked as not custom and so round to a whole number here:
// 221.67 shows as 222.
QString plainKcal(const FoodItem& food) {
    if (!food.isCustom) return QString::number(qint64(std::llround(food.kcal)));
    return number_text::trimmed(food.kcal, 1);
}

QString kcalLabel(const FoodItem& food) { return plainKcal(food) + QStringLiteral(" kcal/100 g"); }

// Built-in foods come first, then custom ones, each in its own order. The hidden ids apply to both
// lists, and foods sharing a name are all kept.
QList<FoodPtr> allFoods(const QList<FoodPtr>& customFoods, const QSet<QString>& hidden) {
    QList<FoodPtr> out;
    out.reserve(builtInFoods().size() + customFoods.size());
    for (const QList<FoodPtr>* list : {&builtInFoods(), &customFoods})
        for (const FoodPtr& f : *list)
            if (!hidden.contains(f->id)) out.append(f);
    return out;
}

// Filters by name and category, then sorts. An empty search or an empty category set means no
// filter on that side. The search ignores case and matches anywhere in the name, with its spaces
// taken as typed.
QList<FoodPtr> visibleFoods(const QList<FoodPtr>& all, const QString& search, const QSet<QString>& categories,
                            const QSet<QString>& pinned) {
    const QString needle = search.toLower();
    // Keeps the lowered name beside the food so that the sort does not build it again at every
    // comparison.
    struct Keyed {
        FoodPtr food;
        QString lower;
    };
    QList<Keyed> kept;
    kept.reserve(all.size());
    for (const FoodPtr& f : all) {
        const QString lower = f->name.toLower();
        if (!needle.isEmpty() && !lower.contains(needle)) continue;
        if (!categories.isEmpty() && !categories.contains(f->category)) continue;
        kept.append({f, lower});
    }
    // Free foods come first, then pinned ones, then the rest, each group by lowered name. Names
    // compare by character code and not by Italian rules, so an accented initial sorts after z.
    // Being stable, the sort leaves equal names in the order of the input.
    std::stable_sort(kept.begin(), kept.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.food->isFree() != b.food->isFree()) return a.food->isFree();
        const bool pa = pinned.contains(a.food->id), pb = pinned.contains(b.food->id);
        if (pa != pb) return pa;
        return a.lower < b.lower;
    });
    QList<FoodPtr> out;
    out.reserve(kept.size());
    for (const Keyed& k : kept) out.append(k.food);
    return out;
}

QString categoryFilterLabel(const QSet<QString>& filter) {
    if (filter.isEmpty()) return QStringLiteral("Tutte le categorie");
    if (filter.size() == 1) return *filter.begin();
    return QStringLiteral("%1 categorie").arg(filter.size());
}

// Takes a comma or a dot as the decimal sign, so "12,5" gives 12.5. Thousands marks are not
// understood: "1.234,5" turns into "1.234.5" and is refused. Empty and unreadable texts both give
// nullopt, so a caller that treats them differently, as readTarget does, must test for empty
// first.
std::optional<double> formDecimal(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Checks run in a fixed order and the first failure is returned: missing or unreadable fields,
// then a name already in the list, then the unit weight. The food is filled in only once all have
// passed, and its id is left as FoodItem starts it.
CustomFoodCheck checkCustomFood(const CustomFoodInput& input, const QList<FoodPtr>& all) {
    CustomFoodCheck out;
    const QString name = input.name.trimmed();
    const std::optional<double> kcal = formDecimal(input.kcal), protein = formDecimal(input.protein),
                                carbs = formDecimal(input.carbs), fat = formDecimal(input.fat);
    if (name.isEmpty() || input.emoji.isEmpty() || !kcal || !protein || !carbs || !fat) {
        out.kind = CustomFoodCheck::Kind::incomplete;
        return out;
    }
    const QString lower = name.toLower();
    // Names are compared without regard to case, and the match is handed back in duplicate. Only
    // foods in the given list can clash, so the outcome depends on which foods the caller passes.
    for (const FoodPtr& f : all)
        if (f->name.toLower() == lower) {
            out.kind = CustomFoodCheck::Kind::duplicate;
            out.duplicate = f;
            return out;
        }
    const QString gramsText = input.grams.trimmed();
    // A blank field means 100 g per piece. Text that is not a whole number, such as "12,5",
    // becomes 0 and is refused below together with zero and negative weights.
    int grams = 100;
    if (!gramsText.isEmpty()) {
        bool ok = false;
        grams = gramsText.toInt(&ok);
        if (!ok) grams = 0;
    }
    if (grams <= 0) {
        out.kind = CustomFoodCheck::Kind::badGrams;
        return out;
    }
    out.food.name = name;
    out.food.emoji = input.emoji;
    out.food.kcal = *kcal;
    out.food.protein = *protein;
    out.food.carbs = *carbs;
    out.food.fat = *fat;
    out.food.gramsPerUnit = grams;
    out.food.isCustom = true;
    out.food.category = input.category;
    return out;
}

// Two pieces of "Pane bianco" give the name "🍞 Pane bianco (×2 (~100g))" and 265 calories. The row
// has no member for amount or unit, so meal_name is the only carrier of both. Nutrients are for
// the portion, not per 100 g, and are rounded to whole numbers.
QJsonObject planRow(const QString& slotKey, const AssignedFood& entry) {
    const QString name = entry.food ? entry.food->emoji + QLatin1Char(' ') + entry.food->name : QString();
    QJsonObject row;
    row.insert(QStringLiteral("meal_type"), canonicalMealType(slotKey));
    const QString mealName = name + QStringLiteral(" (") + entry.amountLabel() + QLatin1Char(')');
    row.insert(QStringLiteral("meal_name"), mealName);
    row.insert(QStringLiteral("description"), QJsonValue(QJsonValue::Null));
    row.insert(QStringLiteral("calories"), roundAway(entry.actualKcal()));
    row.insert(QStringLiteral("protein"), roundAway(entry.actualProtein()));
    row.insert(QStringLiteral("carbs"), roundAway(entry.actualCarbs()));
    row.insert(QStringLiteral("fat"), roundAway(entry.actualFat()));
    // readBack keeps rows whose index is 0, so this value is what lets a written row be read
    // again.
    row.insert(QStringLiteral("alternative_index"), 0);
    return row;
}

// Rows follow the order in which the slots were first used, not the order of mealSlots. Empty
// slots give no rows and so are gone after a trip through the server.
QJsonArray dayRows(const DayPlan& day) {
    QJsonArray rows;
    for (const QString& key : day.order)
        for (const AssignedFood& a : day.slots.value(key)) rows.append(planRow(key, a));
    return rows;
}

// Four canonical words differ from the slot keys of mealSlots and are mapped back here; the rest
// pass unchanged. A type that is not a text lands in pranzo. A word that no layout knows stays as
// its own slot and makes readBack report 8 meals.
QString slotKeyForMealType(const QJsonValue& mealType) {
    if (!mealType.isString()) return QStringLiteral("pranzo");
    static const QHash<QString, QString> back = {{QStringLiteral("spuntino_mattina"), QStringLiteral("spuntino")},
                                                 {QStringLiteral("pre_merenda"), QStringLiteral("spuntino_pom")},
                                                 {QStringLiteral("spuntino_pomeriggio"), QStringLiteral("merenda")},
                                                 {QStringLiteral("spuntino_sera"), QStringLiteral("spuntino_ser")}};
    const QString canonical = canonicalMealType(mealType.toString());
    return back.value(canonical, canonical);
}

// Custom foods go in second, so one with exactly the name of a built-in replaces it in the index.
// Lookups depend on case, unlike the duplicate check for custom foods.
QHash<QString, FoodPtr> nameIndex(const QList<FoodPtr>& customFoods) {
    QHash<QString, FoodPtr> index;
    for (const FoodPtr& f : builtInFoods()) index.insert(f->name, f);
    for (const FoodPtr& f : customFoods) index.insert(f->name, f);
    return index;
}

// Undoes planRow by taking the emoji, name and amount out of meal_name. A name found in the index
// gives the known food, and the row's nutrients are then ignored; otherwise a stand-alone food is
// worked out from them.
AssignedFood assignedFromServerRow(const QJsonObject& row, const QHash<QString, FoodPtr>& index) {
    const QString mealName = json::textOf(row.value(QLatin1String("meal_name"))).trimmed();
    QString emoji = defaultFoodEmoji();
    QString name = mealName;
    const qsizetype space = mealName.indexOf(QLatin1Char(' '));
    // The first word is taken as the emoji if it has 1 to 4 UTF-16 units. "☕" takes one, "🍞" two
    // and "🍽️" three because of its variation selector.
    if (space >= 1 && space <= 4) {
        emoji = mealName.left(space);
        name = mealName.mid(space + 1);
    }
    static const QRegularExpression gramsRe(QStringLiteral("\\s\\((\\d+)(g|ml)\\)$"));
    // Must match the piece form of amountLabel within the brackets added by planRow. The simpler
    // pattern tried first cannot take such a text by mistake, as it wants the unit directly before
    // a single closing bracket.
    static const QRegularExpression qtyRe(QStringLiteral("\\s\\(×(\\d+) \\(~(\\d+)g\\)\\)$"));
    // A name without an amount keeps these values, so the row's nutrients are read as those of 100
    // g.
    int amount = 100, grams = 100;
    QString unit = QStringLiteral("g");
    if (const QRegularExpressionMatch m = gramsRe.match(name); m.hasMatch()) {
        amount = m.captured(1).toInt();
        unit = m.captured(2);
        grams = amount;
        name = name.left(m.capturedStart());
    } else if (const QRegularExpressionMatch q = qtyRe.match(name); q.hasMatch()) {
        amount = q.captured(1).toInt();
        grams = q.captured(2).toInt();
        unit = QStringLiteral("qty");
        name = name.left(q.capturedStart());
    }
    AssignedFood out;
    // For pieces, the grams written in the name are dropped here: effectiveGrams works from the
    // known food's present unit weight, so its totals can differ from what the row says.
    if (const FoodPtr known = index.value(name)) {
        out.food = known;
        out.amount = amount;
        out.unit = unit;
        return out;
    }
    const auto per100 = [&](const char* key) {
        const QJsonValue v = row.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return 0.0;
        if (!v.isDouble()) throw PlanParseError(std::string("not a number: ") + key);
        // Scales the portion back to 100 g: 133 kcal for 60 g gives about 221.67, and actualKcal
        // brings it back to 133. At 0 g there is nothing to divide by, so the value is taken as it
        // stands.
        return grams >= 1 ? v.toDouble() * 100.0 / grams : v.toDouble();
    };
    FoodItem f;
    // The id comes from the name, so all unknown rows with the same name share it and removeFood
    // takes them out together.
    f.id = QStringLiteral("srv:") + name;
    f.name = name.isEmpty() ? QStringLiteral("Alimento") : name;
    f.emoji = emoji;
    f.kcal = per100("calories");
    f.protein = per100("protein");
    f.carbs = per100("carbs");
    f.fat = per100("fat");
    f.gramsPerUnit = 100;
    f.category = QStringLiteral("Altro");
    f.isCustom = false;
    out.food = std::make_shared<const FoodItem>(std::move(f));
    // The weight of a single piece is not known for such a food, so "×2 (~100g)" becomes a plain
    // 100 g entry, the same weight the values above were scaled by.
    out.amount = grams;
    out.unit = unit == QLatin1String("ml") ? QStringLiteral("ml") : QStringLiteral("g");
    return out;
}

// Builds the plan and guesses the meal count of each day from the slots in use, since the rows do
// not hold it. A day planned with five meals but filled only at pranzo and cena therefore comes
// back with 2.
ReadBack readBack(const QMap<int, QList<QJsonObject>>& days, const QHash<QString, FoodPtr>& index) {
    ReadBack out;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        DayPlan day;
        for (const QJsonObject& row : it.value()) {
            const QJsonValue alt = row.value(QLatin1String("alternative_index"));
            if (!alt.isUndefined() && !alt.isNull()) {
                if (!alt.isDouble()) throw PlanParseError("not a number: alternative_index");
                // Rows for alternatives are skipped before their other members are read, so bad
                // nutrients in them cannot stop the read. A missing or null index counts as a main
                // row.
                if (alt.toDouble() != 0) continue;
            }
            day.slot(slotKeyForMealType(row.value(QLatin1String("meal_type")))).append(assignedFromServerRow(row, index));
        }
        // A day with no rows, or with alternatives only, is left out of both maps.
        if (day.order.isEmpty()) continue;
        // Has to run before the next line, which moves the day and its order away.
        out.mealsPerDay.insert(it.key(), mealsCountCovering(day.order));
        out.plan.insert(it.key(), std::move(day));
    }
    return out;
}

// A blank field is not an error: it returns the result untouched, with no target read. Unreadable
// text sets bad, and so does a size above 1e7, a limit that also keeps the conversion to int
// within range. "2000,5" gives 2001.
TargetRead readTarget(const QString& text) {
    TargetRead out;
    const QString t = text.trimmed();
    if (t.isEmpty()) return out;
    const std::optional<double> v = formDecimal(t);
    if (!v || std::abs(*v) > 1e7) {
        out.bad = true;
        return out;
    }
    out.value = int(roundAway(*v));
    return out;
}

}  // namespace nutri_plan

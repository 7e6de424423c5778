/*
 * Keeps each client's diet in memory for the fake backend and answers the diet endpoints from it.
 * A client's state is created by DietStore::of on first use, seeded for the demo accounts, and
 * then changed in place by the handlers that addDietRoutes registers. The live plan and the saved
 * plans are separate: saving or refreshing copies the live plan into a snapshot, activating copies
 * a snapshot back. Logged meals are stored per ISO date, apart from both. The diet_demo helpers
 * build the sample menus and turn plans into JSON and back.
 */
#include "support/fake_diet_data.h"

#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"

#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace fake {

const QString DietStore::kYogurtBarcode = QStringLiteral("8001234567897");
const QString DietStore::kRiceCakesBarcode = QStringLiteral("8009876543217");

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace diet_demo {

// The username that DietStore::of compares with to decide whether a new client gets the full demo
// week, log, saved plans and folders.
const QString kDemoClient = QStringLiteral("demo.client");

// One dish with the values of the whole serving, not of 100 g. The texts are UTF-8 literals and go
// through QString::fromUtf8 wherever they are read.
struct Food {
    const char* name;
    const char* description;
    // The dishes are brace-initialised by position, so this order must stay kcal, protein, carbs,
    // fat: reordering the fields would still compile and would swap the numbers of every menu
    // below.
    int kcal, protein, carbs, fat;
};

// Dishes eaten together as one choice for a slot. Its position in the list returned for that slot
// becomes alternative_index, so reordering such a list changes what a stored choice points to.
struct Alternative {
    QList<Food> foods;
};

// Each slot's meal_type and its usual time, in the order of the day. The week builder, the one-day
// menu and the seeded log all loop over it, so rows and log entries come out in this order.
const char* const kSlotTimes[][2] = {{"colazione", "07:30"},
                                     {"spuntino_mattina", "10:30"},
                                     {"pranzo", "13:00"},
                                     {"spuntino_pomeriggio", "16:30"},
                                     {"cena", "20:00"}};

// What the demo client eats today (and its plan offers): 1310 kcal, 92 g
// protein, 148 g carbohydrates, 38 g fat.
const Food kYogurt{"Yogurt greco con avena e mirtilli", "yogurt greco 0% 170 g, fiocchi d'avena 40 g, mirtilli 80 g", 420, 28, 52, 10};
const Food kApple{"Mela e mandorle", "mela 1, mandorle 15 g", 210, 6, 24, 11};
const Food kRice{"Riso basmati con pollo e zucchine", "riso basmati 80 g, petto di pollo 150 g, zucchine 200 g, olio EVO 10 g", 680, 58, 72, 17};
const Food kSkyr{"Skyr con noci e miele", "skyr 150 g, noci 15 g, miele 5 g", 230, 18, 16, 10};

// Weekdays count from 0 for Monday. The yogurt stays at index 0 because today's seeded log holds
// it and no breakfast choice is stored, which means index 0.
QList<Alternative> breakfasts(int day) {
    QList<Alternative> out{{{kYogurt}},
                           {{{"Pane integrale con ricotta e miele", "pane integrale 60 g, ricotta 80 g, miele 10 g", 310, 16, 40, 9},
                             {"Spremuta d'arancia", "arance 2", 90, 1, 20, 0}}}};
    // Days 0, 2, 4 and 6 have a third breakfast, the others two, so the number of alternatives
    // differs between days.
    if (day % 2 == 0)
        out.append({{{"Porridge proteico con banana", "fiocchi d'avena 50 g, latte parzialmente scremato 200 ml, proteine whey 15 g, banana 1",
                      450, 30, 58, 10}}});
    return out;
}

QList<Alternative> morningSnacks(int) {
    return {{{kApple}}, {{{"Crackers integrali e grana", "crackers integrali 30 g, grana 20 g", 200, 10, 22, 8}}}};
}

// The first alternative changes with the day and may hold two dishes, as on day 0 with pasta and
// salad. The rice is the second one on every day.
QList<Alternative> lunches(int day) {
    const QList<QList<Food>> first{
        {{"Pasta integrale al tonno e pomodorini", "pasta integrale 80 g, tonno al naturale 80 g, pomodorini 150 g", 620, 38, 78, 14},
         {"Insalata verde", "lattuga 80 g, olio EVO 5 g", 60, 1, 3, 5}},
        {{"Farro con ceci e zucchine", "farro 80 g, ceci lessati 120 g, zucchine 150 g, olio EVO 10 g", 640, 26, 96, 16}},
        {{"Insalata di riso", "riso 80 g, tonno 60 g, piselli 50 g, uovo sodo 1", 610, 34, 74, 18},
         {"Pesca", "pesca 1", 60, 1, 14, 0}},
        {{"Pasta al pesto con fagiolini", "pasta di semola 80 g, pesto 20 g, fagiolini 150 g, patate 100 g", 690, 20, 104, 20}},
        {{"Poke di salmone", "riso 70 g, salmone 100 g, avocado 40 g, edamame 40 g, salsa di soia", 670, 36, 70, 24}},
        {{"Piadina integrale con bresaola e rucola", "piadina integrale 1, bresaola 60 g, rucola, grana 15 g", 560, 40, 56, 18}},
        {{"Lasagne alla bolognese", "lasagne 250 g", 650, 32, 60, 28}},
    };
    // The rice has to stay at index 1: demoWeek stores 1 as the choice for every lunch, and the
    // seeded log for today contains the rice. Extra alternatives can only be appended after it.
    QList<Alternative> out{{first.value(day % 7)}, {{kRice}}};
    if (day == 1 || day == 4)
        out.append({{{"Bowl di quinoa e tacchino", "quinoa 70 g, tacchino 120 g, peperoni 150 g, olio EVO 10 g", 600, 45, 62, 15}}});
    return out;
}

QList<Alternative> afternoonSnacks(int) {
    return {{{kSkyr}}, {{{"Barretta proteica", "barretta 50 g", 190, 20, 18, 6}}}};
}

// Same scheme as the lunches: a main choice per day of up to three dishes, then the frittata at
// index 1, which demoWeek picks on some days.
QList<Alternative> dinners(int day) {
    const QList<QList<Food>> first{
        {{"Salmone al forno", "salmone 150 g, limone", 310, 31, 0, 20},
         {"Patate al rosmarino", "patate 200 g, rosmarino, olio EVO 5 g", 200, 4, 36, 5},
         {"Insalata mista", "lattuga, carote, pomodori, olio EVO 5 g", 70, 2, 7, 5}},
        {{"Petto di pollo alla griglia", "petto di pollo 150 g, limone", 250, 46, 0, 6},
         {"Verdure grigliate", "zucchine, melanzane, peperoni, olio EVO 10 g", 150, 4, 14, 9},
         {"Pane integrale", "pane integrale 60 g", 150, 6, 28, 2}},
        {{"Orata al forno con patate", "orata 200 g, patate 150 g, olio EVO 10 g", 480, 40, 30, 20}},
        {{"Tagliata di manzo con rucola", "manzo 180 g, rucola, grana 15 g, olio EVO 5 g", 430, 48, 2, 24},
         {"Patate al forno", "patate 150 g, olio EVO 5 g", 160, 3, 30, 4}},
        {{"Merluzzo in umido", "merluzzo 200 g, pomodoro 150 g, olive", 300, 40, 8, 10},
         {"Cous cous alle verdure", "cous cous 60 g, verdure miste 150 g", 260, 8, 48, 3}},
        {{"Pizza margherita", "pizza margherita 1", 800, 32, 100, 26}},
        {{"Minestrone con legumi", "minestrone 350 g, parmigiano 10 g", 380, 18, 50, 10},
         {"Uova al tegamino", "uova 2, olio EVO 5 g", 200, 13, 1, 16}},
    };
    QList<Alternative> out{{first.value(day % 7)},
                           {{{"Frittata di albumi con verdure grigliate", "albumi 200 g, zucchine, melanzane, peperoni, pane integrale 50 g",
                              420, 38, 30, 14}}}};
    // Days 0, 3 and 6 get a third dinner. Day 3 is also the day singleDayMenu takes its dishes
    // from, and there the limit of two alternatives leaves this one out.
    if (day % 3 == 0)
        out.append({{{"Tacchino ai ferri con insalata", "fesa di tacchino 150 g, insalata mista, olio EVO 10 g", 330, 40, 6, 15}}});
    return out;
}

// Picks the menu by slot name. Any name other than the first four gives the dinners, so a slot
// added to kSlotTimes needs its own branch here or it would be filled with dinner dishes.
QList<Alternative> alternativesOf(const QString& slot, int day) {
    if (slot == QLatin1String("colazione")) return breakfasts(day);
    if (slot == QLatin1String("spuntino_mattina")) return morningSnacks(day);
    if (slot == QLatin1String("pranzo")) return lunches(day);
    if (slot == QLatin1String("spuntino_pomeriggio")) return afternoonSnacks(day);
    return dinners(day);
}

// Builds one row per dish, not per alternative: dishes of the same choice are tied together only
// by equal day_of_week, meal_type and alternative_index. On day 0 the first dinner is three rows,
// all with index 0, and choosing it means eating all three.
QJsonObject planMeal(qint64 id, int day, const QString& slot, int alternative, const Food& f, const char* time) {
    return {{"id", id},
            {"day_of_week", day},
            {"meal_type", slot},
            {"alternative_index", alternative},
            {"meal_name", QString::fromUtf8(f.name)},
            {"description", QString::fromUtf8(f.description)},
            {"time", QString::fromLatin1(time)},
            {"calories", f.kcal},
            {"protein", f.protein},
            {"carbs", f.carbs},
            {"fat", f.fat}};
}

// The demo week: five meals a day, the free day empty of meals.
DietWeekPlan demoWeek(DietStore& store, int freeDay, int variant) {
    // The targets are not set here, so the plan keeps the defaults of DietWeekPlan until a caller
    // assigns its own, as the winter week in seedDemo does.
    DietWeekPlan plan;
    plan.mode = QStringLiteral("flexible");
    for (int day = 0; day < 7; ++day) {
        if (day == freeDay) {
            // The free day still gets one row, so that byDay() has a key for it. The row carries
            // no calories and no alternative_index, and code that counts dishes must leave out
            // meal_type free_day.
            plan.meals.append(QJsonObject{{"id", store.nextId()},
                                          {"day_of_week", day},
                                          {"meal_type", "free_day"},
                                          {"meal_name", "Giorno libero"}});
            // Skipping the rest also means that no choice is stored for the free day.
            continue;
        }
        for (const auto& slot : kSlotTimes) {
            const QString key = QString::fromLatin1(slot[0]);
            // The variant shifts which day's dishes are used while day_of_week stays the real one.
            // With variant 3, day 0 takes the dishes of day 3, pesto pasta at lunch, and day 5
            // those of day 1, since (5 + 3) % 7 is 1.
            const QList<Alternative> alts = alternativesOf(key, (day + variant) % 7);
            for (int a = 0; a < alts.size(); ++a)
                for (const Food& f : alts.at(a).foods) plan.meals.append(planMeal(store.nextId(), day, key, a, f, slot[1]));
        }
        // Lunch follows its second alternative every day (the rice); some dinners their second too.
        plan.chosen.insert(QString::number(day) + QStringLiteral(":pranzo"), 1);
        // Days 2 and 5 choose the frittata, unless they are free. The other dinners store nothing
        // and so count as index 0.
        if (day % 3 == 2) plan.chosen.insert(QString::number(day) + QStringLiteral(":cena"), 1);
    }
    return plan;
}

// A one-day menu for every weekday.
DietWeekPlan singleDayMenu(DietStore& store) {
    // Every row gets day_of_week 0 and the dishes come from day 3 of the menus. No choice is
    // stored, so each slot follows its first alternative.
    DietWeekPlan plan;
    plan.structure = QStringLiteral("single_day");
    plan.calories = 2000;
    plan.protein = 130;
    plan.carbs = 230;
    plan.fat = 65;
    for (const auto& slot : kSlotTimes) {
        const QString key = QString::fromLatin1(slot[0]);
        // At most two alternatives are taken per slot. For day 3 that gives 3 breakfast, 2 snack,
        // 2 lunch, 2 snack and 3 dinner rows, 12 in all.
        const QList<Alternative> alts = alternativesOf(key, 3);
        for (int a = 0; a < std::min<qsizetype>(2, alts.size()); ++a)
            for (const Food& f : alts.at(a).foods) plan.meals.append(planMeal(store.nextId(), 0, key, a, f, slot[1]));
    }
    return plan;
}

// Choices are keyed as day, colon, slot, for example "2:cena". A missing key gives 0, the first
// alternative, so only choices other than the first need storing.
int chosenIndex(const DietWeekPlan& plan, int day, const QString& slot) {
    return plan.chosen.value(QString::number(day) + QLatin1Char(':') + slot).toInt(0);
}

// Writes the whole plan, choices and targets included, into one JSON object. planOf reads the same
// keys, so a field added to the plan has to be added to both or it is lost when a saved plan is
// activated.
QJsonObject snapshotOf(const DietWeekPlan& plan) {
    QJsonArray meals;
    for (const QJsonObject& m : plan.meals) meals.append(m);
    return {{"plan_mode", plan.mode},  {"diet_structure", plan.structure}, {"meals", meals},
            {"chosen", plan.chosen},   {"calories", plan.calories},      {"protein", plan.protein},
            {"carbs", plan.carbs},     {"fat", plan.fat}};
}

// The reverse of snapshotOf. The defaults apply only when a key is absent or has another type; a
// stored 0 stays 0.
DietWeekPlan planOf(const QJsonObject& snapshot) {
    DietWeekPlan plan;
    plan.mode = snapshot.value("plan_mode").toString(QStringLiteral("fixed"));
    plan.structure = snapshot.value("diet_structure").toString(QStringLiteral("per_day"));
    for (const QJsonValue& v : snapshot.value("meals").toArray()) plan.meals.append(v.toObject());
    plan.chosen = snapshot.value("chosen").toObject();
    plan.calories = snapshot.value("calories").toInt(2200);
    plan.protein = snapshot.value("protein").toInt(150);
    plan.carbs = snapshot.value("carbs").toInt(250);
    plan.fat = snapshot.value("fat").toInt(70);
    return plan;
}

// Counts dishes over all alternatives, not the meals someone eats in a day, and leaves out the
// free day's marker row.
int foodCount(const DietWeekPlan& plan) {
    int n = 0;
    for (const QJsonObject& m : plan.meals)
        if (m.value("meal_type").toString() != QLatin1String("free_day")) ++n;
    return n;
}

// Builds the stored form of a saved plan: the summary fields shown in lists plus the full
// snapshot. The plan is copied into the record, so later changes to it do not reach the record
// until it is built again.
QJsonObject savedRecord(const QString& id, const QString& name, const std::optional<QString>& cover,
                        const std::optional<QString>& source, const DietWeekPlan& plan) {
    // Only weekdays with real dishes count. A demo week with one free day gives 6, while a
    // single-day plan reports 1 whatever its rows say.
    QSet<int> days;
    for (const QJsonObject& m : plan.meals)
        if (m.value("meal_type").toString() != QLatin1String("free_day")) days.insert(m.value("day_of_week").toInt());
    QJsonObject o{{"id", id},
                  {"name", name},
                  {"calories", plan.calories},
                  {"day_count", plan.structure == QLatin1String("single_day") ? 1 : int(days.size())},
                  {"meal_count", foodCount(plan)},
                  {"snapshot", snapshotOf(plan)}};
    // The two optional fields behave differently: without a cover image_url is present and null,
    // without a source the source_name key is absent.
    o.insert("image_url", cover ? QJsonValue(*cover) : QJsonValue());
    if (source) o.insert("source_name", *source);
    return o;
}

// Takes the record by value on purpose: the snapshot is removed from the copy and the stored
// record keeps it.
QJsonObject listRecord(QJsonObject saved) {
    saved.remove("snapshot");
    return saved;
}

// The list form plus the meals, macros and modes lifted out of the snapshot. Calories are not in
// the loop because the summary already has them at top level.
QJsonObject detailRecord(const QJsonObject& saved) {
    QJsonObject out = listRecord(saved);
    const QJsonObject snapshot = saved.value("snapshot").toObject();
    out.insert("meals", snapshot.value("meals"));
    for (const char* key : {"protein", "carbs", "fat", "plan_mode", "diet_structure"}) out.insert(key, snapshot.value(key));
    return out;
}

// Drops the fraction, so 12.9 becomes 12. Anything that is not a JSON number, a numeric string
// included, becomes 0.
int wholeOf(const QJsonValue& v) { return v.isDouble() ? int(v.toDouble()) : 0; }

}  // namespace diet_demo


// An entry without a source sends null, not an empty string.
QJsonObject DietLogEntry::toJson() const {
    return {{"id", id},         {"meal_type", mealType}, {"meal_name", name},  {"calories", calories},
            {"protein", protein}, {"carbs", carbs},      {"fat", fat},         {"time", time},
            {"source", source.isEmpty() ? QJsonValue() : QJsonValue(source)}};
}

// Groups the rows under string keys "0" to "6", in their stored order. A weekday without rows has
// no key at all.
QJsonObject DietWeekPlan::byDay() const {
    QHash<int, QJsonArray> days;
    for (const QJsonObject& m : meals) {
        // In single_day structure all rows go under "0" whatever their own day_of_week. That value
        // is left untouched in the row, so going back to per_day restores the week.
        const int day = structure == QLatin1String("single_day") ? 0 : m.value("day_of_week").toInt();
        days[day].append(m);
    }
    QJsonObject out;
    for (auto it = days.cbegin(); it != days.cend(); ++it) out.insert(QString::number(it.key()), it.value());
    return out;
}

DietStore::DietStore(FakeGym& gym) : m_gym(gym) {}

// Forgets every client; the next request of each account builds its state afresh through of().
// References obtained from of() before this call must not be used after it.
void DietStore::restart() { m_clients.clear(); }

QString DietStore::today() const { return m_gym.today().toString(Qt::ISODate); }

// Returns the account's state, creating it on the first call. The returned reference is the stored
// object, so handlers change the state by writing through it.
DietStore::Client& DietStore::of(const GymAccount& account) {
    using namespace diet_demo;
    auto it = m_clients.find(account.userId);
    if (it != m_clients.end()) return *it;
    // From here on the client is new. The steps below run once per client and their order matters:
    // general targets first, then the demo accounts, whose values replace them.
    Client& client = m_clients[account.userId];
    // A member of a demo gym starts from the targets the member follows there.
    if (!account.gymIds.isEmpty() && account.role == QLatin1String("client"))
        if (const WorldMember* m = m_gym.world().gym(account.gymIds.first()).member(account.userId); m && m->body && m->body->calories > 0) {
            client.plan.calories = m->body->calories;
            client.plan.protein = m->body->protein;
            client.plan.carbs = m->body->carbs;
            client.plan.fat = m->body->fat;
        }
    // seedDemo assigns a whole new plan, targets included, so it replaces what was copied from the
    // gym member above.
    if (account.username == kDemoClient) seedDemo(client);
    // This account starts with all targets at 0, which has to come after the member's targets are
    // copied.
    if (account.username == QLatin1String("demo.nuovo")) {
        client.plan.calories = 0;
        client.plan.protein = 0;
        client.plan.carbs = 0;
        client.plan.fat = 0;
    }
    return client;
}

void DietStore::seedDemo(Client& client) {
    using namespace diet_demo;
    const QDate today = m_gym.today();
    // Qt numbers weekdays 1 to 7 from Monday, the plan 0 to 6. On a Thursday dayOfWeek() is 4, the
    // index is 3, and Monday is three days back.
    const int todayIndex = today.dayOfWeek() - 1;
    const QDate monday = today.addDays(-todayIndex);
    // The free day is Sunday, unless Sunday is today or tomorrow.
    const int freeDay = (todayIndex == 6 || todayIndex == 5) ? 2 : 6;
    // The plan has to exist before the log and the saved plans below, which are both derived from
    // it.
    client.plan = demoWeek(*this, freeDay, 0);
    // The id must match the first saved plan further down; the delete handler compares the two to
    // know when the followed plan is gone.
    client.activePlan = QJsonObject{{"id", "sd-1"}, {"name", "Definizione estate"}};

    // Today: breakfast, the morning snack and lunch.
    const QString iso = today.toString(Qt::ISODate);
    // Breakfast and snack are the plan's first alternatives and lunch is its stored choice, so the
    // log agrees with the plan. The remaining slots stay open for the rest of the day.
    client.log[iso] = {{nextId(), "colazione", QString::fromUtf8(kYogurt.name), kYogurt.kcal, kYogurt.protein, kYogurt.carbs, kYogurt.fat, "07:45", {}},
                       {nextId(), "spuntino_mattina", QString::fromUtf8(kApple.name), kApple.kcal, kApple.protein, kApple.carbs, kApple.fat, "10:30", {}},
                       {nextId(), "pranzo", QString::fromUtf8(kRice.name), kRice.kcal, kRice.protein, kRice.carbs, kRice.fat, "13:10", {}}};
    // Each earlier day of the week: what the plan chose, now and then a snack left out.
    for (int day = 0; day < todayIndex; ++day) {
        // The free day gets no log entry, so its date later reads as an empty day. This matters
        // only on weekends, when the free day is Wednesday and already past.
        if (day == freeDay) continue;
        QList<DietLogEntry> eaten;
        const QJsonObject byDay = client.plan.byDay();
        for (const auto& slot : kSlotTimes) {
            const QString key = QString::fromLatin1(slot[0]);
            // Days 1 and 4 miss the afternoon snack, so the past days do not all add up alike.
            if (day % 3 == 1 && key == QLatin1String("spuntino_pomeriggio")) continue;
            const int chosen = chosenIndex(client.plan, day, key);
            for (const QJsonValue& v : byDay.value(QString::number(day)).toArray()) {
                const QJsonObject m = v.toObject();
                // Logs every dish of the chosen alternative. Monday gives yogurt 420, apple 210,
                // rice 680, skyr 230 and the three dinner dishes 310, 200 and 70: 2120 kcal.
                // Tuesday, without the snack and with a 550 kcal dinner, gives 1860.
                if (m.value("meal_type").toString() != key || m.value("alternative_index").toInt() != chosen) continue;
                eaten.append({nextId(), key, m.value("meal_name").toString(), m.value("calories").toInt(), m.value("protein").toInt(),
                              m.value("carbs").toInt(), m.value("fat").toInt(), QString::fromLatin1(slot[1]), {}});
            }
        }
        client.log[monday.addDays(day).toString(Qt::ISODate)] = eaten;
    }

    // Saved plans: the one followed, a winter week, a one-day menu from the nutritionist.
    client.saved = {savedRecord("sd-1", "Definizione estate", demoMediaPath("diet-cover-estate.jpg"), std::nullopt, client.plan),
                    savedRecord("sd-2", "Mantenimento inverno", demoMediaPath("diet-cover-inverno.jpg"), std::nullopt,
                                [&] {
                                    // The winter week uses variant 3, so its menus differ from the
                                    // followed plan on the same weekday. Its free day is always
                                    // Sunday, because nothing is logged from it.
                                    DietWeekPlan p = demoWeek(*this, 6, 3);
                                    p.calories = 2400;
                                    p.protein = 140;
                                    p.carbs = 290;
                                    p.fat = 75;
                                    return p;
                                }()),
                    savedRecord("sd-3", "Menu unico della dott.ssa Ferrari", demoMediaPath("diet-cover-menu.jpg"),
                                QStringLiteral("Francesca Ferrari"), singleDayMenu(*this))};
    client.customMeals = demoCustomMeals();
    // Folders refer to saved plans by id only, so these ids must be the ones given to the saved
    // records above.
    client.folders = {QJsonObject{{"id", "fd-1"}, {"name", "Definizione"}, {"diet_ids", QJsonArray{"sd-1", "sd-3"}}},
                      QJsonObject{{"id", "fd-2"}, {"name", "Stagionali"}, {"diet_ids", QJsonArray{"sd-2"}}}};
}

// Describes the live plan, not a saved one. active_plan is null when no saved plan is being
// followed, while the meals and targets are still sent.
QJsonObject DietStore::planReply(const GymAccount& account) {
    Client& c = of(account);
    return {{"plan", c.plan.byDay()},
            {"plan_mode", c.plan.mode},
            {"diet_structure", c.plan.structure},
            {"chosen_alternatives", c.plan.chosen},
            {"active_plan", c.activePlan ? QJsonValue(*c.activePlan) : QJsonValue()},
            {"targets", QJsonObject{{"calories", c.plan.calories}, {"protein", c.plan.protein}, {"carbs", c.plan.carbs}, {"fat", c.plan.fat}}}};
}

// A date without entries gives an empty list and zero totals, not an error. The date is used as
// the key exactly as passed; its format is checked by the route.
QJsonObject DietStore::dayLog(const GymAccount& account, const QString& date) {
    Client& c = of(account);
    QJsonArray meals;
    int kcal = 0, protein = 0, carbs = 0, fat = 0;
    for (const DietLogEntry& e : c.log.value(date)) {
        meals.append(e.toJson());
        kcal += e.calories;
        protein += e.protein;
        carbs += e.carbs;
        fat += e.fat;
    }
    return {{"date", date},
            {"meals", meals},
            {"totals", QJsonObject{{"calories", kcal}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}}}};
}

// Today's intake against the live targets. The demo flag affects only the hydration and the weekly
// scores; the macros and the log come from the client's state either way.
QJsonObject DietStore::progress(const GymAccount& account, bool demo) {
    Client& c = of(account);
    int kcal = 0, protein = 0, carbs = 0, fat = 0;
    QJsonObject log;
    for (const DietLogEntry& e : c.log.value(today())) {
        kcal += e.calories;
        protein += e.protein;
        carbs += e.carbs;
        fat += e.fat;
        // value() hands back a copy of the array, so the extended copy has to be inserted again or
        // the entry would be lost. The first entry of a slot starts from an empty array.
        QJsonArray entries = log.value(e.mealType).toArray();
        entries.append(QJsonObject{{"id", e.id}, {"meal", e.name}, {"cals", e.calories}, {"time", e.time}});
        log.insert(e.mealType, entries);
    }
    auto macro = [](double current, double target) { return QJsonObject{{"current", current}, {"target", target}}; };
    return {{"macros", QJsonObject{{"calories", macro(kcal, c.plan.calories)},
                                   {"protein", macro(protein, c.plan.protein)},
                                   {"carbs", macro(carbs, c.plan.carbs)},
                                   {"fat", macro(fat, c.plan.fat)}}},
            {"hydration", macro(demo ? 1.5 : 0, 2.5)},
            {"weekly_health_scores", demo ? QJsonArray{72, 80, 65, 88, 91, 77, 0} : QJsonArray()},
            {"consistency_target", 80},
            {"diet_log", log},
            {"photos", QJsonArray()},
            {"plan_mode", c.plan.mode},
            {"diet_structure", c.plan.structure}};
}

// --- routes ------------------------------------------------------------------------------

namespace diet_demo {

// Returns a pointer into the client's own list, so writing through it edits the stored record. It
// stays valid only until the list is changed; null means no record has this id.
QJsonObject* savedById(DietStore::Client& c, const QString& id) {
    for (QJsonObject& s : c.saved)
        if (s.value("id").toString() == id) return &s;
    return nullptr;
}

// Works like savedById, for the folders, with the same limit on how long the pointer may be kept.
QJsonObject* folderById(DietStore::Client& c, const QString& id) {
    for (QJsonObject& f : c.folders)
        if (f.value("id").toString() == id) return &f;
    return nullptr;
}

// Two known products answer in deliberately different shapes, with other key names and value
// types, and any other code gets a not_found body.
QJsonObject barcodeReply(const QString& code) {
    // Plain numbers under "data". The main values are for the 170 g portion: 57 kcal per 100 g
    // times 1.7 is 96.9, sent as 97, and 4 g of carbohydrates become 6.8.
    if (code == DietStore::kYogurtBarcode)
        return {{"status", "success"},
                {"data", QJsonObject{{"name", "Yogurt greco 0% grassi"},
                                     {"brand", "Latteria Alpina"},
                                     {"kcal", 97},
                                     {"protein", 17},
                                     {"carbs", 6.8},
                                     {"fat", 0},
                                     {"per_100g", QJsonObject{{"cals", 57}, {"protein", 10}, {"carbs", 4}, {"fat", 0}}},
                                     {"portion_size", "170 g"},
                                     {"serving_quantity", 170}}}};
    // Here the values are strings under "product", one of them with a decimal comma, so a reader
    // has to accept "2,4" as well as "24.3". They are for 30 g: 387 times 0.3 is about 116.
    if (code == DietStore::kRiceCakesBarcode)
        return {{"status", "found"},
                {"found", true},
                {"product", QJsonObject{{"product_name", "Gallette di riso integrale"},
                                        {"brands", "Campi del Sole"},
                                        {"calories", "116"},
                                        {"proteins", "2,4"},
                                        {"carbohydrates", "24.3"},
                                        {"fats", "0.9"},
                                        {"per_100g", QJsonObject{{"cals", 387}, {"protein", 8}, {"carbs", 81}, {"fat", 3}}},
                                        {"serving_size", "4 gallette (30 g)"},
                                        {"package_weight", 130}}}};
    return {{"status", "not_found"}, {"found", false}};
}

// A fixed result. The items add up to the total, 356 + 94 + 90 = 540 kcal, and the per_100g values
// follow from the 330 g portion: 540 / 3.3 is about 164. One item gives its amount as the text
// "120 g" in place of portion_grams.
QJsonObject photoAnalysis() {
    return {{"status", "success"},
            {"method", "Movara Vision"},
            {"data", QJsonObject{{"meal_name", "Pasta al pomodoro e basilico"},
                                 {"total_kcal", 540},
                                 {"total_protein", 18},
                                 {"total_carbs", 92},
                                 {"total_fat", 11},
                                 {"confidence", "high"},
                                 {"items", QJsonArray{QJsonObject{{"food", "Pasta di semola"}, {"portion_grams", 100}, {"kcal", 356}},
                                                      QJsonObject{{"food", "Sugo di pomodoro"}, {"portion", "120 g"}, {"kcal", 94}},
                                                      QJsonObject{{"food", "Olio extravergine"}, {"portion_grams", 10}, {"kcal", 90}}}},
                                 {"per_100g", QJsonObject{{"cals", 164}, {"protein", 5.5}, {"carbs", 27.9}, {"fat", 3.3}}},
                                 {"portion_size", "330 g"}}}};
}

}  // namespace diet_demo

// Registers the handlers on the gym. Those that touch a client's diet dereference call.account, so
// it must be set before they run; the two scanning routes need no account.
void addDietRoutes(FakeGym& gym) {
    using namespace diet_demo;
    FakeGym* g = &gym;
    // Handlers copy this small lambda, which holds a pointer to the gym and asks it for the store
    // on each call. They run after this function has returned, so capturing its locals by
    // reference would leave them dangling.
    auto store = [g]() -> DietStore& { return g->dietStore(); };
    addMealRoutes(gym);

    gym.route("GET", "/api/client/weekly-meal-plan",
              [store](const GymCall& call) { return Reply::json(store().planReply(*call.account)); });
    gym.route("PUT", "/api/client/diet/chosen-alternative", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue day = body.value("day_of_week");
        const QString type = body.value("meal_type").toString();
        const QJsonValue index = body.value("alternative_index");
        // Everything is checked before the client is touched. Day 0 and index 0 are valid values,
        // hence the type tests: a missing field must not pass as 0.
        if (!day.isDouble() || day.toInt() < 0 || day.toInt() > 6 || type.isEmpty() || !index.isDouble() || index.toInt() < 0)
            return Reply::detail(422, QStringLiteral("day_of_week, meal_type and alternative_index required"));
        DietStore::Client& c = store().of(*call.account);
        // Replaces an earlier choice for the same day and slot. Day 2, "cena" and 1 store
        // "2:cena": 1. Only the live plan changes; a saved copy follows when it is refreshed.
        c.plan.chosen.insert(QString::number(day.toInt()) + QLatin1Char(':') + type, index.toInt());
        return Reply::json(QJsonObject{{"status", "ok"}, {"chosen_alternatives", c.plan.chosen}});
    });
    gym.route("POST", "/api/client/diet/log", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        DietLogEntry e;
        e.mealType = body.value("meal_type").toString();
        // The slot is the one required field and is checked before an id is drawn. Missing or
        // non-numeric nutrition values simply count as 0.
        if (e.mealType.isEmpty()) return Reply::detail(422, QStringLiteral("meal_type required"));
        e.id = store().nextId();
        e.name = body.value("name").toString();
        e.calories = wholeOf(body.value("cals"));
        e.protein = wholeOf(body.value("protein"));
        e.carbs = wholeOf(body.value("carbs"));
        e.fat = wholeOf(body.value("fat"));
        // A fixed time keeps the reply independent of the clock.
        e.time = QStringLiteral("12:00");
        e.source = body.value("source").toString();
        // Entries go under today's date, and operator[] creates the day's list when this is its
        // first entry.
        store().of(*call.account).log[store().today()].append(e);
        return Reply::json(QJsonObject{{"log_id", e.id}, {"status", "logged"}});
    });
    gym.route("DELETE", "/api/client/diet/log/:id", [store](const GymCall& call) {
        const qint64 id = call.param("id").toLongLong();
        DietStore::Client& c = store().of(*call.account);
        // The request names no date, so all logged days are searched for the id.
        for (auto it = c.log.begin(); it != c.log.end(); ++it) {
            for (qsizetype i = 0; i < it->size(); ++i) {
                if (it->at(i).id != id) continue;
                // Returning right after the removal matters: the list has shifted and the indexes
                // of this loop no longer fit it.
                it->removeAt(i);
                return Reply::json(QJsonObject{{"status", "deleted"}});
            }
        }
        return Reply::detail(404, QStringLiteral("Log entry not found"));
    });
    gym.route("GET", "/api/client/diet-log/:date", [store](const GymCall& call) {
        const QString date = call.param("date");
        // Refuses text that is no real calendar day, such as a 30 February. A valid day without
        // entries still gets a normal, empty reply.
        if (!QDate::fromString(date, Qt::ISODate).isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        return Reply::json(store().dayLog(*call.account, date));
    });

    // The client's own targets and answers.
    gym.route("POST", "/api/client/diet/self-assign", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // All four values must be present as numbers and not negative before anything is written,
        // so a refused request leaves the old targets whole.
        for (const char* key : {"calories", "protein", "carbs", "fat"})
            if (!body.value(key).isDouble() || body.value(key).toDouble() < 0)
                return Reply::detail(422, QStringLiteral("calories, protein, carbs e fat sono obbligatori"));
        // The range is tested on the whole number: 499.9 becomes 499 and is refused, while 500 and
        // 10000 are both accepted.
        const int calories = wholeOf(body.value("calories"));
        if (calories < 500 || calories > 10000) return Reply::detail(422, QStringLiteral("Calorie fuori intervallo"));
        // Only the four targets change. The meals, the choices and the followed plan stay as they
        // are.
        DietWeekPlan& plan = store().of(*call.account).plan;
        plan.calories = calories;
        plan.protein = wholeOf(body.value("protein"));
        plan.carbs = wholeOf(body.value("carbs"));
        plan.fat = wholeOf(body.value("fat"));
        return Reply::json(QJsonObject{{"status", "assigned"},
                                       {"targets", QJsonObject{{"calories", plan.calories}, {"protein", plan.protein},
                                                               {"carbs", plan.carbs}, {"fat", plan.fat}}}});
    });
    gym.route("POST", "/api/client/complete-onboarding", [store](const GymCall& call) {
        // Reads the raw JSON value to tell a body that is not an object, which is refused, from an
        // empty object, which is accepted.
        const QJsonValue body = call.request.json();
        if (!body.isObject()) return Reply::detail(422, QStringLiteral("Corpo non valido"));
        DietStore::Client& c = store().of(*call.account);
        const QJsonObject answers = body.toObject();
        // Answers are merged key by key: a repeated call overwrites the keys it sends and keeps
        // the earlier others.
        for (auto it = answers.begin(); it != answers.end(); ++it) c.answers.insert(it.key(), it.value());
        // Set on the first completion only, so sending answers again does not move the moment of
        // onboarding.
        if (!c.onboardedAt) c.onboardedAt = store().today() + QStringLiteral("T09:00:00Z");
        return Reply::json(QJsonObject{{"status", "completed"}});
    });
    gym.route("PATCH", "/api/client/diet/settings", [store](const GymCall& call) {
        const QString mode = call.request.jsonObject().value("plan_mode").toString();
        if (mode != QLatin1String("fixed") && mode != QLatin1String("flexible"))
            return Reply::detail(422, QStringLiteral("plan_mode non valido"));
        store().of(*call.account).plan.mode = mode;
        return Reply::json(QJsonObject{{"status", "updated"}, {"plan_mode", mode}});
    });
    gym.route("POST", "/api/client/diet/structure", [store](const GymCall& call) {
        const QString structure = call.request.jsonObject().value("structure").toString();
        if (structure != QLatin1String("single_day") && structure != QLatin1String("per_day"))
            return Reply::detail(422, QStringLiteral("structure non valida"));
        // Changes only how byDay() groups the rows. No meal is removed, so switching to single_day
        // and back loses nothing.
        store().of(*call.account).plan.structure = structure;
        return Reply::json(QJsonObject{{"status", "updated"}, {"diet_structure", structure}});
    });
    gym.route("POST", "/api/client/saved-diets/:id/refresh", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        QJsonObject* s = savedById(c, call.param("id"));
        if (!s) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        // Name, cover and source are read from the old record and carried into the new one, since
        // savedRecord builds it from scratch. The new record is complete before it is assigned
        // over the one being read, and id and list position stay the same.
        const QJsonValue cover = s->value("image_url");
        const QJsonValue source = s->value("source_name");
        *s = savedRecord(s->value("id").toString(), s->value("name").toString(),
                         cover.isString() ? std::optional<QString>(cover.toString()) : std::nullopt,
                         source.isString() ? std::optional<QString>(source.toString()) : std::nullopt, c.plan);
        return Reply::json(listRecord(*s));
    });

    // Saved plans.
    gym.route("GET", "/api/client/saved-diets", [store](const GymCall& call) {
        QJsonArray diets;
        // Lists go out without snapshots; the meals of a plan are sent by the route for a single
        // one.
        for (const QJsonObject& s : store().of(*call.account).saved) diets.append(listRecord(s));
        return Reply::json(QJsonObject{{"diets", diets}});
    });
    gym.route("POST", "/api/client/saved-diets", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const QJsonObject body = call.request.jsonObject();
        const QString id = QStringLiteral("sd-") + QString::number(store().nextId());
        const QString name = body.value("name").toString().trimmed();
        const QJsonValue cover = body.value("image_url");
        // A name that is blank after trimming becomes "Piano del" plus today's date, and an empty
        // cover counts as no cover. What is stored is the live plan as it stands now.
        QJsonObject saved = savedRecord(id, name.isEmpty() ? QStringLiteral("Piano del ") + store().today() : name,
                                        cover.isString() && !cover.toString().isEmpty() ? std::optional<QString>(cover.toString()) : std::nullopt,
                                        std::nullopt, c.plan);
        // New plans go to the front, so the list runs from newest to oldest. Saving does not make
        // the plan the followed one.
        c.saved.prepend(saved);
        return Reply::json(listRecord(saved), 201);
    });
    gym.route("GET", "/api/client/saved-diets/:id", [store](const GymCall& call) {
        QJsonObject* s = savedById(store().of(*call.account), call.param("id"));
        if (!s) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        return Reply::json(detailRecord(*s));
    });
    gym.route("PATCH", "/api/client/saved-diets/:id", [store](const GymCall& call) {
        QJsonObject* s = savedById(store().of(*call.account), call.param("id"));
        if (!s) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QJsonObject body = call.request.jsonObject();
        // A name that is sent must not be blank, but leaving the key out is fine. The check comes
        // before any write, so a refused name leaves the cover unchanged too.
        if (body.contains("name")) {
            const QString name = body.value("name").toString().trimmed();
            if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il nome non può essere vuoto"));
            s->insert("name", name);
        }
        // The set_image flag separates "leave the cover alone" from "remove it": with the flag, a
        // missing or empty image_url clears the cover to null.
        if (body.value("set_image").toBool()) {
            const QString url = body.value("image_url").toString();
            s->insert("image_url", url.isEmpty() ? QJsonValue() : QJsonValue(url));
        }
        return Reply::json(listRecord(*s));
    });
    gym.route("DELETE", "/api/client/saved-diets/:id", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const QString id = call.param("id");
        const qsizetype before = c.saved.size();
        c.saved.erase(std::remove_if(c.saved.begin(), c.saved.end(), [&](const QJsonObject& s) { return s.value("id").toString() == id; }),
                      c.saved.end());
        // An unchanged size means nothing matched. Testing it first keeps the folders and the
        // followed plan untouched for an unknown id.
        if (c.saved.size() == before) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        // Takes the id out of every folder so that none points to a deleted plan. Deleting sd-1
        // turns the demo folder fd-1 from sd-1, sd-3 into sd-3 alone.
        for (QJsonObject& f : c.folders) {
            QJsonArray ids;
            for (const QJsonValue& v : f.value("diet_ids").toArray())
                if (v.toString() != id) ids.append(v);
            f.insert("diet_ids", ids);
        }
        // Only the link to the saved plan is dropped. The live plan was copied at activation, so
        // its meals and targets remain in use.
        if (c.activePlan && c.activePlan->value("id").toString() == id) c.activePlan.reset();
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    gym.route("POST", "/api/client/saved-diets/:id/activate", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        QJsonObject* s = savedById(c, call.param("id"));
        if (!s) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        // Replaces the live plan completely, choices and targets included. Since it is a copy,
        // later choices or targets do not alter the saved plan.
        c.plan = planOf(s->value("snapshot").toObject());
        c.activePlan = QJsonObject{{"id", s->value("id")}, {"name", s->value("name")}};
        return Reply::json(QJsonObject{{"status", "activated"}, {"active_plan", *c.activePlan}});
    });
    gym.route("POST", "/api/client/saved-diets/:id/folders", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const QString id = call.param("id");
        if (!savedById(c, id)) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QJsonValue wanted = call.request.jsonObject().value("folder_ids");
        if (!wanted.isArray()) return Reply::detail(422, QStringLiteral("folder_ids required"));
        QSet<QString> ids;
        // All folder ids are checked before any folder is changed, so one unknown id refuses the
        // request without a half-applied result. The set also absorbs repeated ids.
        for (const QJsonValue& v : wanted.toArray()) {
            if (!folderById(c, v.toString())) return Reply::detail(404, QStringLiteral("Cartella non trovata"));
            ids.insert(v.toString());
        }
        // The request gives the complete membership: the plan leaves every folder and is added
        // again to the wanted ones. With sd-1 and only fd-2 wanted, fd-1 keeps sd-3 and fd-2
        // becomes sd-2, sd-1. An empty list takes the plan out of all folders.
        for (QJsonObject& f : c.folders) {
            QJsonArray kept;
            for (const QJsonValue& v : f.value("diet_ids").toArray())
                if (v.toString() != id) kept.append(v);
            if (ids.contains(f.value("id").toString())) kept.append(id);
            f.insert("diet_ids", kept);
        }
        return Reply::json(QJsonObject{{"status", "ok"}});
    });

    // Folders.
    gym.route("GET", "/api/client/diet-folders", [store](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& f : store().of(*call.account).folders) out.append(f);
        // Replies with a bare array, unlike the saved plans, which are wrapped in an object under
        // "diets".
        return Reply::json(out);
    });
    gym.route("POST", "/api/client/diet-folders", [store](const GymCall& call) {
        const QString name = call.request.jsonObject().value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il nome non può essere vuoto"));
        // The explicit QString turns the concatenation into a real string, which the JSON value
        // needs if operator+ yields a string builder expression.
        QJsonObject folder{{"id", QString(QStringLiteral("fd-") + QString::number(store().nextId()))}, {"name", name}, {"diet_ids", QJsonArray()}};
        store().of(*call.account).folders.append(folder);
        return Reply::json(folder, 201);
    });
    gym.route("PUT", "/api/client/diet-folders/:id", [store](const GymCall& call) {
        // An unknown folder is reported before the name is looked at, so a blank name for it gives
        // 404, not 422.
        QJsonObject* f = folderById(store().of(*call.account), call.param("id"));
        if (!f) return Reply::detail(404, QStringLiteral("Cartella non trovata"));
        const QString name = call.request.jsonObject().value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il nome non può essere vuoto"));
        f->insert("name", name);
        return Reply::json(*f);
    });
    gym.route("DELETE", "/api/client/diet-folders/:id", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const QString id = call.param("id");
        const qsizetype before = c.folders.size();
        // Only the folder goes. Membership is stored in the folder itself, so its plans need no
        // update and stay in the saved list.
        c.folders.erase(std::remove_if(c.folders.begin(), c.folders.end(), [&](const QJsonObject& f) { return f.value("id").toString() == id; }),
                        c.folders.end());
        if (c.folders.size() == before) return Reply::detail(404, QStringLiteral("Cartella non trovata"));
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });

    // Scanning.
    gym.route("GET", "/api/client/diet/barcode/:code", [](const GymCall& call) { return Reply::json(barcodeReply(call.param("code"))); });
    gym.route("POST", "/api/client/diet/scan", [](const GymCall& call) {
        bool hasPhoto = false;
        for (const FormPart& part : call.request.multipartParts())
            hasPhoto = hasPhoto || (part.name == QLatin1String("file") && !part.bytes.isEmpty());
        if (!hasPhoto) return Reply::detail(422, QStringLiteral("file required"));
        return Reply::json(photoAnalysis());
    });
}

}  // namespace fake

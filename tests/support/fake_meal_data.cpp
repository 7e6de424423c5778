// The meal routes of the fake backend: the food database behind the food
// search (a few hundred Italian products of invented brands), the client's
// recent meals (from the log), the custom meals, and the plan meals added,
// corrected and deleted one by one.

#include "support/fake_diet_data.h"
#include "support/fake_gym.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace fake {

namespace meal_demo {

// One row of the table stands for several foods: foodDatabase() splits the brands and makes an
// entry for each, plus one for the shop's own label. The numbers are plain doubles, so a negative
// value marks an unknown one and becomes null in the entry.
struct Product {
    const char* name;
    double kcal, protein, carbs, fat;
    double saturated, sugars, fiber, sodium;  // grams per 100 g; below 0: not known
    const char* brands;                      // "|"-separated
};

// Per 100 g; every brand sells the product with its numbers a little changed.
const Product kProducts[] = {
    {"Spaghetti n.5", 359, 12.5, 71.2, 1.5, 0.3, 3.5, 3.0, 0.002, "Pastificio Molisano|Grano d'Oro|Antica Gragnano|Campi del Sole|Casa Rustichella"},
    {"Penne rigate", 357, 12.0, 71.0, 1.6, 0.3, 3.3, 3.1, 0.002, "Pastificio Molisano|Grano d'Oro|Antica Gragnano|Campi del Sole"},
    {"Fusilli", 356, 12.0, 70.8, 1.5, 0.3, 3.4, 3.0, 0.002, "Pastificio Molisano|Grano d'Oro|Casa Rustichella"},
    {"Rigatoni", 358, 12.5, 71.0, 1.5, 0.3, 3.5, 3.0, 0.002, "Antica Gragnano|Grano d'Oro|Casa Rustichella"},
    {"Pasta integrale penne", 340, 13.0, 64.0, 2.5, 0.5, 3.0, 8.0, 0.003, "Pastificio Molisano|Campi del Sole|Bio Valle"},
    {"Tagliatelle all'uovo", 380, 14.0, 67.0, 4.5, 1.3, 2.0, 2.8, 0.04, "Casa Rustichella|Sfoglia d'Emilia|Grano d'Oro"},
    {"Pasta di legumi (lenticchie rosse)", 335, 24.0, 50.0, 2.0, 0.3, 2.0, 11.0, 0.01, "Bio Valle|Campi del Sole"},
    {"Gnocchi di patate", 150, 3.5, 33.0, 0.3, 0.1, 0.5, 1.5, 0.5, "Sfoglia d'Emilia|Casa Rustichella|Pastificio Molisano"},
    {"Riso Carnaroli", 352, 7.0, 79.0, 0.6, 0.2, 0.3, 1.0, 0.001, "Riseria Vercellese|Campi del Sole|Terre del Po"},
    {"Riso basmati", 350, 8.0, 78.0, 0.9, 0.2, 0.2, 1.3, 0.001, "Riseria Vercellese|Terre del Po"},
    {"Pane integrale a fette", 247, 9.0, 43.0, 3.4, 0.6, 4.0, 7.0, 0.45, "Forno Antico|Mulino Verde|Panificio Aurora"},
    {"Pane casereccio", 270, 8.5, 55.0, 1.2, 0.3, 2.0, 3.0, 0.55, "Forno Antico|Panificio Aurora"},
    {"Fette biscottate integrali", 390, 13.0, 66.0, 6.5, 0.9, 6.0, 9.0, 0.5, "Mulino Verde|Forno Antico|Colazione Italiana"},
    {"Grissini torinesi", 420, 12.0, 70.0, 9.0, 1.2, 2.5, 3.5, 0.9, "Forno Antico|Panificio Aurora"},
    {"Crackers integrali", 430, 10.5, 66.0, 12.0, 1.3, 2.5, 8.5, 0.9, "Mulino Verde|Forno Antico|Colazione Italiana"},
    {"Gallette di mais", 381, 8.0, 80.0, 2.5, 0.4, 0.6, 5.0, 0.2, "Campi del Sole|Bio Valle"},
    {"Fiocchi d'avena", 372, 13.5, 59.0, 7.0, 1.2, 1.0, 10.0, 0.005, "Colazione Italiana|Bio Valle|Mulino Verde"},
    {"Muesli croccante ai frutti rossi", 420, 9.0, 64.0, 13.0, 3.5, 20.0, 7.0, 0.05, "Colazione Italiana|Mulino Verde"},
    {"Biscotti frollini", 470, 7.0, 70.0, 18.0, 4.0, 24.0, 2.5, 0.3, "Colazione Italiana|Forno Antico|Mulino Verde"},
    {"Yogurt greco 0%", 57, 10.0, 4.0, 0.0, 0.0, 4.0, 0.0, 0.04, "Latteria Alpina|Fattorie del Garda|Valle Verde"},
    {"Yogurt bianco intero", 66, 3.8, 4.7, 3.5, 2.3, 4.7, 0.0, 0.05, "Latteria Alpina|Fattorie del Garda|Valle Verde"},
    {"Yogurt alla fragola", 95, 3.2, 14.0, 2.8, 1.8, 13.0, 0.3, 0.05, "Latteria Alpina|Valle Verde"},
    {"Skyr naturale", 62, 11.0, 4.0, 0.2, 0.1, 4.0, 0.0, 0.05, "Fattorie del Garda|Latteria Alpina"},
    {"Latte parzialmente scremato", 46, 3.3, 4.9, 1.6, 1.0, 4.9, 0.0, 0.04, "Latteria Alpina|Fattorie del Garda|Valle Verde"},
    {"Latte intero fresco", 64, 3.2, 4.8, 3.6, 2.4, 4.8, 0.0, 0.04, "Latteria Alpina|Fattorie del Garda"},
    {"Bevanda di soia", 39, 3.3, 1.0, 1.9, 0.3, 0.5, 0.6, 0.03, "Bio Valle|Campi del Sole"},
    {"Bevanda di avena", 46, 0.9, 7.8, 1.3, 0.2, 4.0, 0.8, 0.04, "Bio Valle|Campi del Sole"},
    {"Mozzarella fior di latte", 250, 18.0, 1.0, 19.5, 13.0, 1.0, 0.0, 0.2, "Caseificio Campano|Latteria Alpina|Fattorie del Garda"},
    {"Mozzarella light", 165, 19.0, 1.0, 9.5, 6.5, 1.0, 0.0, 0.25, "Caseificio Campano|Latteria Alpina"},
    {"Ricotta vaccina", 138, 9.0, 3.5, 10.0, 6.5, 3.5, 0.0, 0.1, "Caseificio Campano|Fattorie del Garda|Latteria Alpina"},
    {"Parmigiano Reggiano 24 mesi", 398, 33.0, 0.0, 29.0, 19.0, 0.0, 0.0, 0.6, "Caseificio Emiliano|Latteria Alpina"},
    {"Grana Padano grattugiato", 398, 33.0, 0.0, 29.0, 18.0, 0.0, 0.0, 0.6, "Caseificio Emiliano|Fattorie del Garda"},
    {"Fiocchi di latte", 98, 12.0, 2.5, 4.3, 2.9, 2.5, 0.0, 0.35, "Latteria Alpina|Valle Verde"},
    {"Prosciutto cotto alta qualità", 132, 19.0, 1.0, 6.0, 2.1, 0.8, 0.0, 0.75, "Salumificio Padano|Norcineria Umbra|Casa del Salume"},
    {"Prosciutto crudo di Parma", 268, 26.0, 0.0, 18.0, 6.2, 0.0, 0.0, 1.9, "Salumificio Padano|Casa del Salume"},
    {"Bresaola della Valtellina", 151, 33.0, 0.5, 2.0, 0.8, 0.5, 0.0, 1.6, "Salumificio Valtellinese|Casa del Salume"},
    {"Petto di tacchino a fette", 105, 23.0, 1.0, 1.0, 0.3, 0.8, 0.0, 0.8, "Norcineria Umbra|Casa del Salume|Salumificio Padano"},
    {"Petto di pollo a fette", 110, 23.5, 0.3, 1.5, 0.5, 0.0, 0.0, 0.08, "Aia del Borgo|Fattorie del Garda"},
    {"Hamburger di manzo", 220, 18.0, 1.0, 16.0, 7.0, 0.5, 0.0, 0.5, "Aia del Borgo|Macelleria Toscana"},
    {"Tonno al naturale", 103, 24.0, 0.0, 0.8, 0.2, 0.0, 0.0, 0.4, "Mare Nostrum|Tonnara Siciliana|Pescheria del Golfo"},
    {"Tonno all'olio d'oliva sgocciolato", 190, 25.0, 0.0, 10.0, 1.6, 0.0, 0.0, 0.4, "Mare Nostrum|Tonnara Siciliana"},
    {"Salmone affumicato", 160, 23.0, 0.5, 7.5, 1.5, 0.5, 0.0, 1.2, "Pescheria del Golfo|Mare Nostrum"},
    {"Sgombro all'olio", 230, 20.0, 0.0, 17.0, 3.5, 0.0, 0.0, 0.45, "Mare Nostrum|Tonnara Siciliana"},
    {"Ceci lessati", 120, 7.0, 16.0, 2.5, 0.3, 0.5, 6.0, 0.3, "Campi del Sole|Bio Valle|Terre del Po"},
    {"Fagioli cannellini lessati", 96, 6.5, 13.0, 0.5, 0.1, 0.5, 7.0, 0.3, "Campi del Sole|Bio Valle"},
    {"Lenticchie lessate", 95, 7.0, 13.5, 0.5, 0.1, 0.5, 5.5, 0.3, "Campi del Sole|Terre del Po"},
    {"Passata di pomodoro", 30, 1.4, 5.0, 0.2, 0.0, 4.5, 1.5, 0.01, "Orto di Sicilia|Campi del Sole|Terre del Po"},
    {"Pesto alla genovese", 520, 5.0, 6.0, 52.0, 7.0, 3.0, 2.0, 1.6, "Orto Ligure|Casa Rustichella"},
    {"Sugo al basilico", 55, 1.5, 7.0, 2.2, 0.3, 5.5, 1.6, 0.4, "Orto di Sicilia|Orto Ligure"},
    {"Olio extravergine di oliva", 899, 0.0, 0.0, 99.9, 15.0, 0.0, 0.0, 0.0, "Frantoio Pugliese|Oliveto Toscano|Orto Ligure"},
    {"Burro di arachidi 100%", 620, 26.0, 12.0, 50.0, 9.0, 5.0, 7.0, 0.005, "Bio Valle|Campi del Sole"},
    {"Crema spalmabile nocciole e cacao", 540, 6.5, 56.0, 31.0, 10.5, 55.0, 3.0, 0.04, "Colazione Italiana|Dolce Piemonte"},
    {"Cioccolato fondente 85%", 600, 11.0, 17.0, 50.0, 30.0, 14.0, 13.0, 0.01, "Dolce Piemonte|Colazione Italiana"},
    {"Miele millefiori", 304, 0.3, 82.0, 0.0, 0.0, 82.0, 0.0, 0.004, "Apicoltura Alpina|Bio Valle"},
    {"Confettura extra di albicocche", 230, 0.5, 56.0, 0.2, 0.0, 54.0, 1.0, 0.01, "Dolce Piemonte|Bio Valle"},
    {"Barretta proteica cacao", 360, 33.0, 32.0, 11.0, 5.0, 3.0, 12.0, 0.3, "Fit Italia|Colazione Italiana"},
    {"Proteine whey vaniglia", 380, 78.0, 7.0, 5.0, 3.0, 5.0, 0.0, 0.2, "Fit Italia"},
    {"Mandorle sgusciate", 600, 22.0, 5.0, 52.0, 4.0, 4.0, 12.0, 0.001, "Frutta Secca Siciliana|Bio Valle"},
    {"Noci sgusciate", 680, 15.0, 7.0, 65.0, 6.0, 2.6, 6.5, 0.002, "Frutta Secca Siciliana|Bio Valle"},
    {"Pizza margherita surgelata", 235, 10.0, 30.0, 8.0, 3.5, 3.0, 2.0, 1.1, "Forno Napoletano|Sfoglia d'Emilia"},
    {"Minestrone di verdure surgelato", 40, 2.0, 5.5, 0.5, 0.1, 2.0, 2.5, 0.25, "Orto di Sicilia|Terre del Po"},
    {"Piadina romagnola", 310, 8.0, 50.0, 8.0, 3.0, 1.5, 2.0, 1.2, "Sfoglia d'Emilia|Forno Antico"},
    {"Hummus di ceci", 300, 7.5, 12.0, 24.0, 2.5, 0.5, 6.0, 1.0, "Bio Valle|Orto Ligure"},
    {"Tofu al naturale", 125, 13.0, 1.5, 7.5, 1.2, 0.5, 2.0, 0.01, "Bio Valle"},
    {"Acqua tonica", 34, 0.0, 8.5, 0.0, 0.0, 8.5, 0.0, 0.01, "Fonte Alpina"},
    {"Succo d'arancia 100%", 44, 0.7, 9.5, 0.1, 0.0, 9.0, 0.3, 0.002, "Orto di Sicilia|Fonte Alpina"},
};

// The search passes both the query and the food's text through this, which is what makes it ignore
// case.
QString lowered(const QString& s) { return s.toLower(); }

// Gives one brand's version of a value, rounded to one decimal. The brand's position picks the
// factor, repeating every three: 0.97, 1.00, 1.03, then 0.97 again. For 359 kcal the first brand
// gets 348.2, the second 359, the third 369.8 and the fourth 348.2. The result depends on the
// position alone, so the database comes out the same on every run.
double tuned(double value, int brandIndex) {
    // A brand's product differs by a few per cent from the next one's.
    const double factor = 1.0 + 0.03 * double((brandIndex % 3) - 1);
    return std::round(value * factor * 10.0) / 10.0;
}

// Drops the decimals towards zero: 12.9 gives 12 and -0.5 gives 0. A missing key, null or a string
// gives 0 as well, so the plan routes can pass a body's value straight in.
int cut(const QJsonValue& v) { return v.isDouble() && std::isfinite(v.toDouble()) ? int(std::trunc(v.toDouble())) : 0; }

// Returns a pointer into the client's own list, so that PATCH edits the stored meal in place. It
// holds only until the list is changed, and is null when no meal has the id. Ids of custom meals
// are strings such as "cm-1".
QJsonObject* customById(DietStore::Client& c, const QString& id) {
    for (QJsonObject& m : c.customMeals)
        if (m.value("id").toString() == id) return &m;
    return nullptr;
}

// The same lookup for the meals of the plan, whose ids are numbers. The pointer is likewise good
// until the plan's list changes, and null means not found.
QJsonObject* planMealById(DietStore::Client& c, qint64 id) {
    for (QJsonObject& m : c.plan.meals)
        if (m.value("id").toInteger() == id) return &m;
    return nullptr;
}

}  // namespace meal_demo

// Returns the same list on every call, built on the first one. Spaghetti n.5 with its five brands
// gives six entries: five with tuned numbers and one with the table's own.
const QList<QJsonObject>& foodDatabase() {
    using namespace meal_demo;
    // A static local runs its initializer once, even if the first calls come from several threads.
    // The list is const, so the entries can be shared by reference without copying.
    static const QList<QJsonObject> foods = [] {
        QList<QJsonObject> out;
        for (const Product& p : kProducts) {
            const QStringList brands = QString::fromUtf8(p.brands).split(QLatin1Char('|'));
            // The position in the "|" list goes into tuned(), so reordering the brands of a
            // product changes their numbers.
            for (int b = 0; b < brands.size(); ++b) {
                // An unknown value must be caught before tuning, or a negative number would be
                // scaled and served as if it were real. It becomes null, with the key still
                // present.
                const auto optional = [&](double v) { return v < 0 ? QJsonValue() : QJsonValue(tuned(v, b)); };
                out.append(QJsonObject{{"name", QString::fromUtf8(p.name)},
                                       {"brand", brands.at(b)},
                                       {"kcal100", tuned(p.kcal, b)},
                                       {"protein100", tuned(p.protein, b)},
                                       {"carbs100", tuned(p.carbs, b)},
                                       {"fat100", tuned(p.fat, b)},
                                       {"saturated_fat100", optional(p.saturated)},
                                       {"sugars100", optional(p.sugars)},
                                       {"fiber100", optional(p.fiber)},
                                       {"sodium100", optional(p.sodium)}});
            }
        }
        // Each product also once without its brand's line, as a shop's own label.
        for (const Product& p : kProducts) {
            // These entries take the table's numbers unchanged and leave out saturated fat,
            // sugars, fiber and sodium altogether. A reader of the database therefore meets two
            // forms of unknown: a null value and a missing key. The suffix makes the name longer
            // than the branded ones of the same product, so the search lists it after them.
            out.append(QJsonObject{{"name", QString(QString::fromUtf8(p.name) + QStringLiteral(" (marca del negozio)"))},
                                   {"brand", QStringLiteral("Supermercati Italia")},
                                   {"kcal100", p.kcal},
                                   {"protein100", p.protein},
                                   {"carbs100", p.carbs},
                                   {"fat100", p.fat}});
        }
        return out;
    }();
    return foods;
}

// Returns a new list on each call, so a caller may change its own copy. The ids have the form that
// POST builds from the store's counter, and lookups take the first match, so a client holding
// these meals must not be given the numbers 1 to 3 again. The third meal has a null serving
// weight, the case of a meal whose weight isn't known.
QList<QJsonObject> demoCustomMeals() {
    return {QJsonObject{{"id", "cm-1"},
                        {"name", "Bowl proteica post allenamento"},
                        {"description", "riso basmati 70 g, pollo 150 g, zucchine, olio EVO 10 g"},
                        {"calories", 610},
                        {"protein", 48},
                        {"carbs", 62},
                        {"fat", 16},
                        {"serving_grams", 420}},
            QJsonObject{{"id", "cm-2"},
                        {"name", "Pasta al pomodoro della nonna"},
                        {"description", "spaghetti 90 g, passata 120 g, basilico, parmigiano 10 g"},
                        {"calories", 450},
                        {"protein", 15},
                        {"carbs", 80},
                        {"fat", 8},
                        {"serving_grams", 250}},
            QJsonObject{{"id", "cm-3"},
                        {"name", "Frullato banana e avena"},
                        {"description", "latte parzialmente scremato 250 ml, banana 1, fiocchi d'avena 30 g"},
                        {"calories", 340},
                        {"protein", 14},
                        {"carbs", 58},
                        {"fat", 6},
                        {"serving_grams", QJsonValue()}}};
}

// The handlers keep a pointer to the gym, so the gym has to outlive its routes. They ask it for
// the diet store on each request instead of holding a reference to it. Custom meals and plan meals
// take their ids from the same counter of that store.
void addMealRoutes(FakeGym& gym) {
    using namespace meal_demo;
    FakeGym* g = &gym;
    auto store = [g]() -> DietStore& { return g->dietStore(); };

    // The food database: the words of "q" in the name or the brand, shortest names first.
    gym.route("GET", "/api/client/diet/food-search", [](const GymCall& call) {
        // A missing "q" is treated as an empty one. Trimming comes before the length check below,
        // so blanks around a single letter don't make it long enough.
        const QString q = lowered(call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed());
        bool ok = false;
        // A limit that is missing, not a number or below 1 becomes 20, and a larger one stops at
        // 50: "abc" and "0" give 20, "200" gives 50.
        int limit = call.request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
        if (!ok || limit < 1) limit = 20;
        limit = std::min(limit, 50);
        // A query this short gets a normal reply with no results, not an error, so a client can
        // search while the user is still typing.
        if (q.size() < 2) return Reply::json(QJsonObject{{"results", QJsonArray()}});
        const QStringList words = q.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<QJsonObject> hits;
        for (const QJsonObject& f : foodDatabase()) {
            // Name and brand are joined so that the words of one query can match in either: "penne
            // valle" finds "Pasta integrale penne" of Bio Valle. The order of the words doesn't
            // matter, and part of a word is enough.
            const QString text = lowered(f.value("name").toString() + QLatin1Char(' ') + f.value("brand").toString());
            bool all = true;
            for (const QString& w : words) all = all && text.contains(w);
            if (all) hits.append(f);
        }
        // The sort has to be stable: entries with names of equal length keep the database's order,
        // so a product's brands stay together in the order of the table. Searching "grano" puts
        // "Fusilli" (7 characters) before "Rigatoni" (8) and "Penne rigate" (12).
        std::stable_sort(hits.begin(), hits.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("name").toString().size() < b.value("name").toString().size();
        });
        QJsonArray results;
        // The limit is applied after sorting; cutting earlier would keep the first hits of the
        // table instead of the shortest names.
        for (const QJsonObject& f : hits.mid(0, limit)) results.append(f);
        return Reply::json(QJsonObject{{"results", results}});
    });

    // The latest distinct meals of the log, newest first.
    gym.route("GET", "/api/client/diet/recent", [store](const GymCall& call) {
        bool ok = false;
        // The default here is 12, and there is no upper bound apart from the number of distinct
        // meals in the log.
        int limit = call.request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
        if (!ok || limit < 1) limit = 12;
        const DietStore::Client& c = store().of(*call.account);
        QJsonArray meals;
        // Meals are told apart by their exact name. Since the walk goes backwards, the newest
        // entry of a name supplies the type and the numbers: a meal logged with 500 kcal on Monday
        // and 450 on Tuesday appears once, with 450.
        QSet<QString> seen;
        // Walks the days from the last to the first and each day's entries from the last to the
        // first, relying on the log being kept oldest first. The end iterator can't be read, which
        // is why the step back comes at the top of the body. Both loops test the limit, so the
        // walk can stop in the middle of a day.
        for (auto day = c.log.cend(); day != c.log.cbegin() && meals.size() < limit;) {
            --day;
            for (auto e = day->crbegin(); e != day->crend() && meals.size() < limit; ++e) {
                if (seen.contains(e->name)) continue;
                seen.insert(e->name);
                meals.append(QJsonObject{{"meal_name", e->name},
                                         {"meal_type", e->mealType},
                                         {"calories", e->calories},
                                         {"protein", e->protein},
                                         {"carbs", e->carbs},
                                         {"fat", e->fat}});
            }
        }
        return Reply::json(QJsonObject{{"meals", meals}});
    });

    // Custom meals.
    gym.route("GET", "/api/client/custom-meals", [store](const GymCall& call) {
        QJsonArray meals;
        for (const QJsonObject& m : store().of(*call.account).customMeals) meals.append(m);
        return Reply::json(QJsonObject{{"meals", meals}});
    });
    // Shared by POST and PATCH, which check the name before calling it. Name, description and the
    // four numbers are written on every call, a missing number as 0 and a missing description as
    // empty text. A PATCH therefore has to send those fields again even when they stay the same.
    // Decimals are kept, unlike in the plan meals.
    const auto fill = [](QJsonObject& meal, const QJsonObject& body, bool creating) {
        meal.insert("name", body.value("name").toString().trimmed());
        meal.insert("description", body.value("description").isString() ? body.value("description").toString() : QString());
        for (const char* key : {"calories", "protein", "carbs", "fat"}) meal.insert(key, body.value(key).toDouble());
        // The serving weight is the exception: a PATCH that leaves it out keeps the old one, while
        // one that sends null clears it. On creation the key is always written, so a new meal has
        // it even when the weight is unknown.
        if (creating || body.contains("serving_grams"))
            meal.insert("serving_grams", body.value("serving_grams").isDouble() ? body.value("serving_grams") : QJsonValue());
    };
    gym.route("POST", "/api/client/custom-meals", [store, fill](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Checked before an id is taken, so a refused meal neither uses up a number nor reaches
        // the list.
        if (body.value("name").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        // The id is set here and fill() never touches it, so a body can't choose or change it.
        // With the counter at 12 the meal becomes "cm-12".
        QJsonObject meal{{"id", QString(QStringLiteral("cm-") + QString::number(store().nextId()))}};
        fill(meal, body, true);
        store().of(*call.account).customMeals.append(meal);
        return Reply::json(QJsonObject{{"meal", meal}}, 201);
    });
    gym.route("PATCH", "/api/client/custom-meals/:id", [store, fill](const GymCall& call) {
        // Points at the stored meal, so fill() below changes the client's list directly and
        // nothing has to be written back.
        QJsonObject* meal = customById(store().of(*call.account), call.param("id"));
        if (!meal) return Reply::detail(404, QStringLiteral("Pasto non trovato"));
        const QJsonObject body = call.request.jsonObject();
        // Has to stand before fill(), which writes into the stored meal at once; after a 422 the
        // meal is unchanged.
        if (body.value("name").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        fill(*meal, body, false);
        return Reply::json(QJsonObject{{"meal", *meal}});
    });
    gym.route("DELETE", "/api/client/custom-meals/:id", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const QString id = call.param("id");
        // The size before and after tells whether the id existed, which saves a separate lookup.
        const qsizetype before = c.customMeals.size();
        // remove_if moves the meals to keep to the front and returns where the leftovers begin;
        // erase then cuts those off. The remaining meals keep their order.
        c.customMeals.erase(std::remove_if(c.customMeals.begin(), c.customMeals.end(),
                                           [&](const QJsonObject& m) { return m.value("id").toString() == id; }),
                            c.customMeals.end());
        if (c.customMeals.size() == before) return Reply::detail(404, QStringLiteral("Pasto non trovato"));
        return Reply::empty();
    });

    // Plan meals one by one.
    gym.route("POST", "/api/client/weekly-meal-plan/add", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue day = body.value("day_of_week");
        const QString type = body.value("meal_type").toString();
        const QString name = body.value("meal_name").toString().trimmed();
        // The day must be a JSON number from 0 to 6, so 7 and the string "3" are both refused. The
        // meal type only has to be non-empty, and the name is tested after trimming.
        if (!day.isDouble() || day.toInt() < 0 || day.toInt() > 6 || type.isEmpty() || name.isEmpty())
            return Reply::detail(422, QStringLiteral("day_of_week, meal_type e meal_name sono obbligatori"));
        DietStore::Client& c = store().of(*call.account);
        const QJsonValue description = body.value("description");
        // The id is stored as a number, the form planMealById compares. The alternative can't go
        // below 0: -2 and a missing value both give 0. A description that isn't a string is stored
        // as null, and the nutrition values lose their decimals, so 12.7 g of protein is kept as
        // 12.
        QJsonObject meal{{"id", store().nextId()},
                         {"day_of_week", day.toInt()},
                         {"meal_type", type},
                         {"alternative_index", std::max(0, cut(body.value("alternative_index")))},
                         {"meal_name", name},
                         {"description", description.isString() ? description : QJsonValue()},
                         {"calories", cut(body.value("calories"))},
                         {"protein", cut(body.value("protein"))},
                         {"carbs", cut(body.value("carbs"))},
                         {"fat", cut(body.value("fat"))}};
        c.plan.meals.append(meal);
        return Reply::json(QJsonObject{{"status", "added"}, {"meal", meal}}, 201);
    });
    // Unlike the custom meals' PATCH, this one changes just the fields the body brings. Day, meal
    // type and alternative aren't read here, so they stay as they were added.
    gym.route("PATCH", "/api/client/weekly-meal-plan/:id", [store](const GymCall& call) {
        // toLongLong() gives 0 for text that isn't a number, so such an id is looked up as 0.
        QJsonObject* meal = planMealById(store().of(*call.account), call.param("id").toLongLong());
        if (!meal) return Reply::detail(404, QStringLiteral("Pasto non trovato"));
        const QJsonObject body = call.request.jsonObject();
        // Leaving the name out is fine, but a name that is sent must have text. One that isn't a
        // string reads as empty and is refused as well. The check comes before the first insert,
        // so a refused request changes nothing.
        if (body.contains("meal_name") && body.value("meal_name").toString().trimmed().isEmpty())
            return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        // Only strings are taken over; a null description leaves the old text in place.
        for (const char* key : {"meal_name", "description"})
            if (body.value(key).isString()) meal->insert(key, body.value(key).toString());
        // The test is for the key, not for its type: a value that is sent but isn't a number goes
        // through cut() and is stored as 0.
        for (const char* key : {"calories", "protein", "carbs", "fat"})
            if (body.contains(key)) meal->insert(key, cut(body.value(key)));
        return Reply::json(QJsonObject{{"status", "updated"}, {"meal", *meal}});
    });
    gym.route("DELETE", "/api/client/weekly-meal-plan/:id", [store](const GymCall& call) {
        DietStore::Client& c = store().of(*call.account);
        const qint64 id = call.param("id").toLongLong();
        const qsizetype before = c.plan.meals.size();
        // Removes by numeric id in the same way as the custom meals' DELETE, and the size
        // comparison again decides on the 404. Success answers with a status object here, where
        // the custom meals' route answers with an empty reply.
        c.plan.meals.erase(std::remove_if(c.plan.meals.begin(), c.plan.meals.end(),
                                          [&](const QJsonObject& m) { return m.value("id").toInteger() == id; }),
                           c.plan.meals.end());
        if (c.plan.meals.size() == before) return Reply::detail(404, QStringLiteral("Pasto non trovato"));
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

}  // namespace fake

/*
 * Answers a typed query by chaining coroutines: custom meals are fetched or taken from the cache,
 * matched together with the built-in table, and the backend is asked for the places still open.
 * Converters bring meal maps and backend results to one food type, so the later steps need not
 * know the source. Exceptions are caught and logged where the service is called, and turn into an
 * earlier list, an empty list or a missing outcome. The mutable state shared between calls is the
 * cache; its generation has to be read before a request and compared after it, because a clear can
 * run while the coroutine is suspended.
 */
#include "providers/food_search.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "services/client_service.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace food_search {

namespace {

// Rows are filled by position, so the order name, kcal, protein, carbs, fat must hold. Plain
// pointers and ints keep the table constexpr; the QString copies are made later, in
// stapleFoodsLibrary.
struct StapleRow {
    const char16_t* name;
    int kcal, protein, carbs, fat;
};

// Per 100 g; table order decides ties.
constexpr StapleRow kStapleRows[] = {
    {u"Petto di pollo (crudo)", 110, 23, 0, 1},
    {u"Coscia di pollo", 172, 19, 0, 11},
    {u"Petto di tacchino", 107, 24, 0, 1},
    {u"Manzo (controfiletto magro)", 130, 22, 0, 4},
    {u"Vitello (fesa)", 92, 20, 0, 1},
    {u"Maiale (lonza)", 135, 22, 0, 5},
    {u"Prosciutto cotto", 215, 19, 1, 15},
    {u"Prosciutto crudo", 240, 26, 0, 15},
    {u"Bresaola", 150, 33, 0, 2},
    {u"Salame", 380, 22, 0, 32},
    {u"Speck", 303, 28, 0, 21},
    {u"Tonno al naturale", 116, 26, 0, 1},
    {u"Tonno all'olio (sgocciolato)", 192, 25, 0, 10},
    {u"Salmone fresco", 208, 20, 0, 13},
    {u"Salmone affumicato", 147, 22, 0, 6},
    {u"Merluzzo", 71, 17, 0, 1},
    {u"Branzino", 95, 18, 0, 2},
    {u"Orata", 95, 19, 0, 2},
    {u"Gamberi", 71, 13, 1, 1},
    {u"Calamari", 92, 16, 1, 1},
    {u"Sgombro", 170, 17, 0, 11},
    {u"Acciughe", 96, 17, 0, 3},
    {u"Uovo intero", 143, 13, 1, 10},
    {u"Albume d'uovo", 52, 11, 1, 0},
    {u"Frittata", 165, 11, 1, 13},
    {u"Latte intero", 64, 3, 5, 4},
    {u"Latte parzialmente scremato", 47, 4, 5, 2},
    {u"Latte di soia", 39, 3, 1, 2},
    {u"Latte di mandorla", 22, 1, 3, 1},
    {u"Yogurt intero", 60, 4, 5, 3},
    {u"Yogurt greco 0%", 59, 10, 4, 0},
    {u"Mozzarella", 253, 18, 1, 19},
    {u"Mozzarella di bufala", 288, 17, 1, 24},
    {u"Parmigiano", 392, 33, 0, 28},
    {u"Grana padano", 384, 33, 0, 28},
    {u"Ricotta", 146, 11, 3, 10},
    {u"Feta", 264, 14, 4, 21},
    {u"Burro", 760, 1, 1, 84},
    {u"Pasta di semola (cruda)", 353, 11, 75, 1},
    {u"Pasta integrale (cruda)", 348, 13, 70, 3},
    {u"Riso bianco (crudo)", 332, 7, 80, 0},
    {u"Riso integrale (crudo)", 337, 8, 78, 2},
    {u"Riso basmati (crudo)", 349, 8, 78, 1},
    {u"Pane bianco", 275, 9, 56, 1},
    {u"Pane integrale", 240, 9, 49, 1},
    {u"Fette biscottate", 408, 11, 80, 6},
    {u"Fiocchi d'avena", 379, 13, 67, 7},
    {u"Cous cous (crudo)", 376, 13, 77, 1},
    {u"Quinoa (cruda)", 368, 14, 64, 6},
    {u"Cracker", 420, 10, 70, 12},
    {u"Pizza margherita", 270, 12, 33, 10},
    {u"Tortilla di mais", 218, 6, 45, 3},
    {u"Lenticchie cotte", 116, 9, 20, 0},
    {u"Ceci cotti", 164, 9, 27, 3},
    {u"Fagioli cannellini cotti", 126, 9, 22, 1},
    {u"Fagioli borlotti cotti", 127, 9, 23, 1},
    {u"Piselli", 81, 5, 14, 0},
    {u"Soia gialla (secca)", 446, 36, 30, 20},
    {u"Zucchine", 18, 1, 3, 0},
    {u"Pomodori", 18, 1, 4, 0},
    {u"Pomodorini", 19, 1, 4, 0},
    {u"Cetriolo", 16, 1, 4, 0},
    {u"Carota", 35, 1, 8, 0},
    {u"Insalata mista", 15, 1, 2, 0},
    {u"Lattuga", 19, 2, 2, 0},
    {u"Rucola", 25, 3, 4, 1},
    {u"Spinaci", 23, 3, 4, 0},
    {u"Broccoli", 34, 3, 7, 0},
    {u"Cavolfiore", 25, 2, 5, 0},
    {u"Melanzane", 25, 1, 6, 0},
    {u"Peperoni", 31, 1, 6, 0},
    {u"Cipolla", 40, 1, 9, 0},
    {u"Aglio", 149, 6, 33, 1},
    {u"Funghi champignon", 22, 3, 3, 0},
    {u"Patate", 77, 2, 17, 0},
    {u"Patate dolci", 86, 2, 20, 0},
    {u"Asparagi", 20, 2, 4, 0},
    {u"Sedano", 16, 1, 3, 0},
    {u"Cavolo cappuccio", 25, 1, 6, 0},
    {u"Finocchi", 31, 1, 7, 0},
    {u"Mela", 52, 0, 14, 0},
    {u"Banana", 89, 1, 23, 0},
    {u"Arancia", 47, 1, 12, 0},
    {u"Pera", 57, 0, 15, 0},
    {u"Mandarino", 53, 1, 13, 0},
    {u"Fragole", 32, 1, 8, 0},
    {u"Mirtilli", 57, 1, 14, 0},
    {u"Lamponi", 52, 1, 12, 1},
    {u"Frutti di bosco misti", 47, 1, 11, 0},
    {u"Avocado", 160, 2, 9, 15},
    {u"Kiwi", 61, 1, 15, 1},
    {u"Uva", 69, 1, 18, 0},
    {u"Anguria", 30, 1, 8, 0},
    {u"Melone", 34, 1, 8, 0},
    {u"Pesca", 39, 1, 10, 0},
    {u"Ananas", 50, 1, 13, 0},
    {u"Mandorle", 575, 21, 22, 49},
    {u"Noci", 654, 15, 14, 65},
    {u"Nocciole", 628, 15, 17, 61},
    {u"Pinoli", 673, 14, 13, 68},
    {u"Pistacchi", 562, 20, 28, 45},
    {u"Anacardi", 553, 18, 30, 44},
    {u"Arachidi", 567, 26, 16, 49},
    {u"Semi di chia", 486, 17, 42, 31},
    {u"Semi di lino", 534, 18, 29, 42},
    {u"Olio EVO", 884, 0, 0, 100},
    {u"Olio di semi", 884, 0, 0, 100},
    {u"Miele", 304, 0, 82, 0},
    {u"Zucchero", 387, 0, 100, 0},
    {u"Marmellata", 250, 1, 60, 0},
    {u"Cioccolato fondente 70%", 545, 8, 46, 36},
    {u"Tofu", 76, 8, 2, 5},
    {u"Tempeh", 192, 19, 9, 11},
    {u"Hummus", 166, 8, 14, 10},
    {u"Seitan", 130, 25, 4, 2},
};

// Has three states: list and time set (usable until it ages), list without a time (left by a
// failed first load and never taken as fresh), and neither (not loaded yet, or cleared).
struct CustomMealCache {
    std::optional<QList<OffFood>> foods;
    std::optional<qint64> loadedAtMs;  // monotonic
    quint64 generation = 0;            // raised by every clear: a load begun before it stores nothing
};

// A function-local static, so callers before and after a suspension reach the same object. It
// takes no lock: its users have to run on one thread.
CustomMealCache& customCache() {
    static CustomMealCache cache;
    return cache;
}

// Missing and null both give none, which keeps "not known" apart from a real 0. Another kind of
// value throws, and searchFoodsBackendOutcome then counts the whole reply as failed.
std::optional<double> optionalNutrient(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) throw std::runtime_error("food search: a nutrient that is not a number");
    return v.toDouble();
}

// Unlike optionalNutrient, a missing amount becomes 0 here, because the four main amounts are
// plain ints without an "unknown" state.
int wholeNutrient(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    if (!v.isDouble()) throw std::runtime_error("food search: an amount that is not a number");
    return roundHalfAway(v.toDouble());
}

QString foodTextOrEmpty(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v);
}

// A whole number cut toward zero (missing or not a number: 0).
int cutWhole(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return 0;
    return json::clampToInt(std::trunc(d));
}

}  // namespace

// 2.5 gives 3 and -2.5 gives -3. NaN and the infinities give 0, tested first because they have no
// whole number to round to.
int roundHalfAway(double value) {
    if (!std::isfinite(value)) return 0;
    return json::clampToInt(std::round(value));
}

// The product is formed in double, so large ints cannot overflow before the division. A 60 g egg
// at 143 kcal: 143 x 60 / 100 = 85.8, so 86.
int scaled(int per100, int grams) { return roundHalfAway(double(per100) * double(grams) / 100.0); }

// The image key is present even without an image, holding null. Unit, serving grams and the
// optional nutrients are not carried over, so a reader of the map cannot get them back.
QJsonObject OffFood::toMap() const {
    return {{"name", name},
            {"brand", brand},
            {"kcal100", kcal100},
            {"protein100", protein100},
            {"carbs100", carbs100},
            {"fat100", fat100},
            {"image_url", imageUrl ? QJsonValue(*imageUrl) : QJsonValue(QJsonValue::Null)}};
}

const QList<OffFood>& stapleFoodsLibrary() {
    // The lambda runs once, at the first call. The list is const afterwards, so pointers into it,
    // such as those localMatches takes, stay valid.
    static const QList<OffFood> table = [] {
        QList<OffFood> out;
        out.reserve(int(std::size(kStapleRows)));
        for (const StapleRow& r : kStapleRows) {
            OffFood f;
            f.name = QString::fromUtf16(r.name);
            f.kcal100 = r.kcal;
            f.protein100 = r.protein;
            f.carbs100 = r.carbs;
            f.fat100 = r.fat;
            out.append(f);
        }
        // Finds its row by exact name. A name that matches no row changes nothing and reports
        // nothing, so renaming a row in the table means renaming it here too.
        const auto piece = [&out](const QString& name, const QString& unit, const QString& plural, int grams) {
            for (OffFood& f : out) {
                if (f.name != name) continue;
                f.unit = unit;
                f.unitPlural = plural;
                f.servingGrams = grams;
            }
        };
        piece(QStringLiteral("Uovo intero"), QStringLiteral("uovo"), QStringLiteral("uova"), 60);
        piece(QStringLiteral("Albume d'uovo"), QStringLiteral("albume"), QStringLiteral("albumi"), 33);
        piece(QStringLiteral("Frittata"), QStringLiteral("uovo"), QStringLiteral("uova"), 62);
        return out;
    }();
    return table;
}

// Turns whole-serving amounts into per-100 g ones: 500 kcal in a 250 g serving gives 500 x 100 /
// 250 = 200. The serving is kept in servingGrams, so scaled() can go back to a portion, give or
// take the rounding.
OffFood customMealToFood(const QJsonObject& meal) {
    int serving = cutWhole(meal.value(QLatin1String("serving_grams")));
    // Also keeps the division below away from zero: 0.9 g is cut to 0 and becomes 100, which
    // leaves the amounts as they are.
    if (serving < 1) serving = 100;
    const auto per100 = [&](const char* key) {
        // The amount is cut to a whole number before scaling and rounded after it: 7.9 g of
        // protein in a 250 g serving counts as 7, then 2.8, then 3.
        return roundHalfAway(double(cutWhole(meal.value(QLatin1String(key)))) * 100.0 / serving);
    };
    OffFood f;
    const QJsonValue name = meal.value(QLatin1String("name"));
    f.name = name.isUndefined() || name.isNull() ? AppLang::t(QStringLiteral("Pasto")) : json::textOf(name);
    f.brand = QStringLiteral("I miei pasti");
    f.kcal100 = per100("calories");
    f.protein100 = per100("protein");
    f.carbs100 = per100("carbs");
    f.fat100 = per100("fat");
    f.unit = QStringLiteral("porzione");
    f.unitPlural = QStringLiteral("porzioni");
    f.servingGrams = serving;
    return f;
}

// The text and nutrient helpers do the checking, so a missing field gets a default while a
// nutrient of the wrong kind throws. Unit and serving stay unset, as the reply is not read for
// them.
OffFood backendResultToFood(const QJsonObject& r) {
    OffFood f;
    f.name = foodTextOrEmpty(r.value(QLatin1String("name")));
    f.brand = foodTextOrEmpty(r.value(QLatin1String("brand")));
    f.kcal100 = wholeNutrient(r, QLatin1String("kcal100"));
    f.protein100 = wholeNutrient(r, QLatin1String("protein100"));
    f.carbs100 = wholeNutrient(r, QLatin1String("carbs100"));
    f.fat100 = wholeNutrient(r, QLatin1String("fat100"));
    f.saturatedFat100 = optionalNutrient(r, QLatin1String("saturated_fat100"));
    f.sugars100 = optionalNutrient(r, QLatin1String("sugars100"));
    f.fiber100 = optionalNutrient(r, QLatin1String("fiber100"));
    f.sodium100 = optionalNutrient(r, QLatin1String("sodium100"));
    const QJsonValue image = r.value(QLatin1String("image_url"));
    // An image of another kind, or an empty text, is passed over rather than thrown on: a food is
    // still useful without its picture.
    if (image.isString() && !image.toString().isEmpty()) f.imageUrl = image.toString();
    return f;
}

// Expects a query already trimmed and lower-cased, since only the names are lowered here. The
// result is not cut to kLimit; searchFoodsReporting does that.
QList<OffFood> localMatches(const QString& q, const QList<OffFood>& customMeals) {
    QList<OffFood> out;
    // An empty text is contained in every name, so without this test a blank query would return
    // the whole table.
    if (q.isEmpty()) return out;
    // Sorting pointers avoids moving whole foods around. They point into the caller's list and the
    // static table, which both outlive this call.
    QList<const OffFood*> customs;
    for (const OffFood& f : customMeals)
        if (f.name.toLower().contains(q)) customs.append(&f);
    // The sort must be stable to keep meals of equal name length in the order they came.
    std::stable_sort(customs.begin(), customs.end(),
                     [](const OffFood* a, const OffFood* b) { return a->name.size() < b->name.size(); });
    QList<QPair<int, const OffFood*>> staples;
    for (const OffFood& f : stapleFoodsLibrary()) {
        const QString lower = f.name.toLower();
        if (!lower.contains(q)) continue;
        // For "mela", "Mela" ranks 0 and "Melanzane" 1; for "uovo", "Uovo intero" ranks 1 and
        // "Albume d'uovo" 2.
        staples.append({lower == q ? 0 : (lower.startsWith(q) ? 1 : 2), &f});
    }
    std::stable_sort(staples.begin(), staples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(customs.size() + staples.size());
    for (const OffFood* f : customs) out.append(*f);
    for (const auto& s : staples) out.append(*s.second);
    return out;
}

// Overlapping calls are not joined: two that both find no fresh list each send a request, and the
// later one to finish sets the cache. The service is held by reference and must outlive the
// coroutine.
QCoro::Task<QList<OffFood>> customMealFoods(ClientService& service) {
    CustomMealCache& cache = customCache();
    const qint64 now = core::Clock::instance().monotonicMs();
    // An age of 59999 ms still answers from the cache, 60000 ms loads again.
    if (cache.foods && cache.loadedAtMs && now - *cache.loadedAtMs < kCustomMealCacheMs) co_return *cache.foods;
    // Example: the load starts at generation 0, a clear makes it 1, and the reply then finds 1
    // instead of 0 and is dropped.
    const quint64 generation = cache.generation;
    try {
        const QList<QJsonObject> meals = co_await service.listCustomMeals();
        // Filled apart from the cache, so an exception halfway leaves the earlier list untouched.
        QList<OffFood> foods;
        foods.reserve(meals.size());
        for (const QJsonObject& m : meals) foods.append(customMealToFood(m));
        CustomMealCache& after = customCache();
        if (after.generation != generation) co_return QList<OffFood>();  // another account's, or stale
        after.foods = foods;
        // Read again after the wait, so the 60 s count from the arrival of the list and not from
        // the request.
        after.loadedAtMs = core::Clock::instance().monotonicMs();
        co_return foods;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] Custom meals not loaded: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[Diet] Custom meals not loaded"));
    }
    CustomMealCache& after = customCache();
    // A failed load must respect a clear as well, or it would write into a cache that now belongs
    // to a newer state.
    if (after.generation != generation) co_return QList<OffFood>();
    // An earlier list is served here even when it is past its 60 s.
    if (after.foods) co_return *after.foods;  // the time stays: the next call loads again
    after.foods = QList<OffFood>();
    // Without a time the freshness test fails, so this empty list is not mistaken for a loaded
    // one.
    after.loadedAtMs.reset();
    co_return QList<OffFood>();
}

namespace {

// The backend's foods, or none when the request or its reply failed.
QCoro::Task<std::optional<QList<OffFood>>> searchFoodsBackendOutcome(QString query, ClientService& service, int limit) {
    const QString q = query.trimmed();
    // Nothing to ask is a success with no foods, not a failure, and sends no request.
    if (q.isEmpty() || limit < 1) co_return QList<OffFood>();
    try {
        const QList<QJsonObject> results = co_await service.searchFoods(q, std::min(limit, kLimit));
        QList<OffFood> out;
        out.reserve(results.size());
        // Conversion sits inside the try: one malformed result discards the whole reply, the good
        // ones before it included.
        for (const QJsonObject& r : results) out.append(backendResultToFood(r));
        co_return out;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] Food search failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[Diet] Food search failed"));
    }
    co_return std::nullopt;
}

}  // namespace

// Folds a failure into an empty list; a caller that must tell the two apart needs
// searchFoodsReporting. The query is taken by value so that the coroutine owns its text across
// suspensions.
QCoro::Task<QList<OffFood>> searchFoodsBackend(QString query, ClientService& service, int limit) {
    const std::optional<QList<OffFood>> found = co_await searchFoodsBackendOutcome(query, service, limit);
    co_return found.value_or(QList<OffFood>());
}

QCoro::Task<SearchOutcome> searchFoodsReporting(QString query, ClientService& service) {
    SearchOutcome out;
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) co_return out;
    const QList<OffFood> customs = co_await customMealFoods(service);
    out.foods = localMatches(q, customs);
    if (out.foods.size() >= kLimit) {
        // Cuts from the end, where the staples are: 4 custom meals and 25 staples become 4 and 16.
        out.foods.resize(kLimit);
        co_return out;
    }
    // With 3 custom meals and 5 staples found, 12 are asked for. The count is at least 1 here,
    // because a full list has returned above. Backend foods are appended as they come, without a
    // check for names already listed.
    const std::optional<QList<OffFood>> remote = co_await searchFoodsBackendOutcome(q, service, kLimit - int(out.foods.size()));
    if (remote) out.foods.append(*remote);
    else out.backendFailed = true;
    co_return out;
}

QCoro::Task<QList<OffFood>> searchFoods(QString query, ClientService& service) {
    const SearchOutcome outcome = co_await searchFoodsReporting(query, service);
    co_return outcome.foods;
}

QCoro::Task<QList<QJsonObject>> searchFoodsWithStaples(QString query, ClientService& service) {
    const QList<OffFood> foods = co_await searchFoods(query, service);
    QList<QJsonObject> out;
    out.reserve(foods.size());
    for (const OffFood& f : foods) out.append(f.toMap());
    co_return out;
}

void clearCustomMealCache() {
    CustomMealCache& cache = customCache();
    cache.foods.reset();
    cache.loadedAtMs.reset();
    // Raised even when nothing is cached, since a first load may be under way and must not store
    // its result.
    ++cache.generation;
}

// Also true after a failed first load, which leaves an empty list behind.
bool customMealCacheFilled() { return customCache().foods.has_value(); }

}  // namespace food_search

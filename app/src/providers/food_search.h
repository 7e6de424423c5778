#pragma once
// The one food search of the client's diet screens. A query answers at most
// 20 foods, each described per 100 g, from three sources in a fixed order:
// the client's own custom meals (turned into per-100 g foods, brand "I miei
// pasti"), the built-in table of 115 staple foods of Italian cooking, and the
// backend's food database. The local sources are searched and ranked first;
// the backend is asked only for the places they leave free, so a common
// word costs no request, and a backend that fails only empties its part (an
// offline client still finds its meals and the staples).
//
// Matching: the trimmed query lower-cased must occur in the lower-cased name
// (no accent folding, no word split, brands not searched locally). Custom
// meals come shortest name first (ties keep the server's order); staples by
// rank (0 equal, 1 starts with, 2 contains; ties keep table order).
//
// The custom meals are cached for 60 s process-wide (on the program clock).
// The cache is emptied after a custom meal changes (clearCustomMealCache) and
// at every account change (the account reset's "custom_meal_foods" step), so
// another account's meals never appear.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ClientService;

namespace food_search {

// One food; every amount per 100 g.
struct OffFood {
    QString name;
    QString brand;  // "I miei pasti" for a custom meal; empty for staples
    int kcal100 = 0;
    int protein100 = 0;
    int carbs100 = 0;
    int fat100 = 0;
    std::optional<double> saturatedFat100;
    std::optional<double> sugars100;
    std::optional<double> fiber100;
    std::optional<double> sodium100;  // grams
    std::optional<QString> imageUrl;
    std::optional<QString> unit;        // "uovo", "porzione"
    std::optional<QString> unitPlural;  // "uova", "porzioni"
    std::optional<int> servingGrams;    // grams of one piece or portion

    // The same selection: same name and brand.
    bool sameAs(const OffFood& other) const { return name == other.name && brand == other.brand; }
    // {"name", "brand", "kcal100", "protein100", "carbs100", "fat100", "image_url"}.
    QJsonObject toMap() const;
};

inline constexpr int kLimit = 20;
inline constexpr qint64 kCustomMealCacheMs = 60000;

// Rounds to the nearest whole number, halves away from zero (clamped to int).
int roundHalfAway(double value);
// value x grams / 100, rounded halves away from zero.
int scaled(int per100, int grams);

// The 115 staples, built on first use.
const QList<OffFood>& stapleFoodsLibrary();
// A custom meal map (whole-serving amounts) as a per-100 g food: the serving
// ("serving_grams" cut toward zero; missing or below 1 gives 100), name or
// the translation of "Pasto", brand "I miei pasti", unit "porzione".
OffFood customMealToFood(const QJsonObject& meal);
// A backend result as a food; throws on a value of the wrong kind.
OffFood backendResultToFood(const QJsonObject& result);

// The ranked local matches of a normalised (trimmed, lower-cased) query.
QList<OffFood> localMatches(const QString& normalisedQuery, const QList<OffFood>& customMeals);

// The search: at most 20 foods unless the backend answers more than asked.
QCoro::Task<QList<OffFood>> searchFoods(QString query, ClientService& service);
// The same, telling whether the backend's part failed (its foods are then
// missing; the local ones are there).
struct SearchOutcome {
    QList<OffFood> foods;
    bool backendFailed = false;
};
QCoro::Task<SearchOutcome> searchFoodsReporting(QString query, ClientService& service);
// The same foods as maps (toMap), in order.
QCoro::Task<QList<QJsonObject>> searchFoodsWithStaples(QString query, ClientService& service);
// The backend's foods, or an empty list (blank query, failure, malformed result).
QCoro::Task<QList<OffFood>> searchFoodsBackend(QString query, ClientService& service, int limit);
// The custom meals as foods, through the 60 s cache.
QCoro::Task<QList<OffFood>> customMealFoods(ClientService& service);

// Empties the cache of custom meals (both the list and its time).
void clearCustomMealCache();
// Whether a list is cached (fresh or not), for tests.
bool customMealCacheFilled();

}  // namespace food_search

#pragma once
// The built-in recipe suggestions of the add-to-plan sheet ("pasti
// consigliati"): 52 dishes with their values for one portion, preparation
// time, tags, an emoji, ingredients and steps, shown in Italian in every
// language; the diet flags read from their tags and ingredient lines; and
// the nine diet filters.
//
// Flags: vegan = tagged "Vegano"; vegetarian = vegan or tagged
// "Vegetariano"; lactose-free = no dairy word in the ingredient lines once
// plant milks are taken out; gluten-free = no cereal word once "tortilla di
// mais" and the gluten-free flours are taken out. The rules read the words
// alone: "burro d'arachidi" counts as butter, "fiocchi d'avena" (with the
// apostrophe) is not the oat pattern.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace diet_recipes {

struct DietFlags {
    bool glutenFree = false;
    bool lactoseFree = false;
    bool vegan = false;
    bool vegetarian = false;
    bool operator==(const DietFlags&) const = default;
};

struct Recipe {
    QString name;
    QString emoji;
    int kcal = 0, protein = 0, carbs = 0, fat = 0;
    int minutes = 0;
    QStringList tags;
    QStringList ingredients;
    QStringList steps;
    // The recipe's name and ingredient lines, lower-cased, for the query.
    QString searchText;
    DietFlags flags;
};

// The 52 recipes in their fixed order (built on first use).
const QList<Recipe>& recipes();
// The flags the rules give for tags and ingredient lines.
DietFlags dietFlags(const QStringList& tags, const QStringList& ingredients);

struct DietFilter {
    QString label;  // the chip's text and the filter's key (not translated)
    std::function<bool(const Recipe&, const DietFlags&)> test;
};
// "Dolce", "Salato", "Proteico", "Low carb", "Vegano", "Vegetariano",
// "Senza lattosio", "Senza glutine", "Veloce ≤15 min".
const QList<DietFilter>& dietFilters();

// The recipes to show: none with the switch off; else, in list order, those
// whose name or ingredients hold the trimmed, lower-cased query and that pass
// every active filter (by label, combined with "and").
QList<const Recipe*> filteredRecipes(const QString& query, bool includeRecipes, const QStringList& activeFilters);

}  // namespace diet_recipes

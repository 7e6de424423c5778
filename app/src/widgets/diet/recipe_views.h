#pragma once
// The display pieces of the recipe suggestions: the diet filter chip, the
// recipe tile (emoji, name, values, badges), the food tile of a search
// result, the badge row (minutes, "Vegano" or "Veg", "No lattosio", "No
// glutine") and the recipe's detail sheet ("Aggiungi al diario" answers
// true, "Chiudi" false).

#include <QString>
#include <QWidget>
#include <functional>

namespace diet_recipes {
struct Recipe;
}
namespace food_search {
struct OffFood;
}

QWidget* filterChipPill(const QString& label, bool selected, std::function<void()> onTap);
QWidget* planRecipeTile(const diet_recipes::Recipe& recipe, std::function<void()> onTap);
QWidget* planFoodTile(const food_search::OffFood& food, std::function<void()> onTap);
QWidget* recipeBadgeRow(const diet_recipes::Recipe& recipe);

class RecipeDetailSheet : public QWidget {
    Q_OBJECT
public:
    explicit RecipeDetailSheet(const diet_recipes::Recipe& recipe, QWidget* parent = nullptr);
};

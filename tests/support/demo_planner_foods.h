#pragma once
// The demo nutritionist's own foods in the diet planner: a little over five
// hundred Italian foods with their values per 100 g, made from a compact
// table of base foods and the ways each kind is cooked (a cooked weight
// takes up or loses water, a pan adds oil). They are custom foods, so they
// live in the program's preferences file (scripts/seed-planner-foods writes
// them there for the demo account before a run).

#include "screens/nutritionist/nutritionist_planner_models.h"

#include <QList>
#include <QString>

namespace core {
class Prefs;
}

namespace fake {

QList<nutri_plan::FoodItem> demoPlannerFoods();

// Stores the foods as the custom foods of the user, in the planner's stored form.
void seedDemoPlannerFoods(core::Prefs& prefs, const QString& userId);

}  // namespace fake

// The meal views of the diet tab, registered under the names the tab and
// its day views open them by (widgets/diet/diet_surfaces.h).

#include "screens/shell/page_registry.h"
#include "widgets/diet/add_meals_wizard.h"
#include "widgets/diet/custom_meals_sheet.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/scan_result_dialog.h"

namespace {

const bool dietMealSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("FoodSearchSheet"),
                               [](const PageArgs& args) -> QWidget* { return new FoodSearchSheet(args.container); });
    PageRegistry::registerPage(QStringLiteral("MealScanResultDialog"),
                               [](const PageArgs& args) -> QWidget* { return new ScanResultDialog(args.container, args.values); });
    PageRegistry::registerPage(QStringLiteral("AddMealsWizardSheet"),
                               [](const PageArgs& args) -> QWidget* { return new AddMealsWizardSheet(args.container); });
    PageRegistry::registerPage(QStringLiteral("MyCustomMealsSheet"),
                               [](const PageArgs& args) -> QWidget* { return new MyCustomMealsSheet(args.container); });
    return true;
}();

}  // namespace

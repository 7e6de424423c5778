// The diet tab's set-up views, registered under the names the tab opens
// them by (widgets/diet/diet_surfaces.h): the onboarding and preferences
// wizards (first set-up: no stored answers), the manual targets sheet
// ("hasNutritionist") and the weekly plan builder ("edit").

#include "screens/client/diet/diet_onboarding_wizard.h"
#include "screens/client/diet/diet_plan_wizard_screen.h"
#include "screens/client/diet/diet_preferences_wizard.h"
#include "screens/client/diet/manual_targets_sheet.h"
#include "screens/shell/page_registry.h"

namespace {

const bool dietGoalSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("DietOnboardingWizard"), [](const PageArgs& args) -> QWidget* {
        return new DietOnboardingWizard(args.container, std::nullopt);
    });
    PageRegistry::registerPage(QStringLiteral("DietPreferencesWizard"), [](const PageArgs& args) -> QWidget* {
        return new DietPreferencesWizard(args.container, std::nullopt);
    });
    PageRegistry::registerPage(QStringLiteral("ManualTargetsSheet"), [](const PageArgs& args) -> QWidget* {
        return new ManualTargetsSheet(args.container, args.values.value(QStringLiteral("hasNutritionist")).toBool());
    });
    PageRegistry::registerPage(QStringLiteral("DietPlanWizardScreen"), [](const PageArgs& args) -> QWidget* {
        return new DietPlanWizardScreen(args.container, args.values.value(QStringLiteral("edit")).toBool());
    });
    return true;
}();

}  // namespace

#pragma once
// The ways from the diet tab into the diet surfaces that live in their own
// views: the weekly plan builder, the target wizards, the food search, the
// add-meals wizard, the custom meals and the scan result dialog. Each shows
// the view registered under its name (SurfaceViews), or the neutral view of
// a section still to come, and answers true only when the view closed
// itself with true (it saved something); a dismissed surface answers false.
//
// Values handed to the views: "edit" (bool) for the plan builder,
// "hasNutritionist" (bool) for the manual targets sheet, the scan's fields
// for the scan result dialog.

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

namespace diet_surface {
inline constexpr char planBuilder[] = "DietPlanWizardScreen";
inline constexpr char onboardingWizard[] = "DietOnboardingWizard";
inline constexpr char preferencesWizard[] = "DietPreferencesWizard";
inline constexpr char manualTargets[] = "ManualTargetsSheet";
inline constexpr char foodSearch[] = "FoodSearchSheet";
inline constexpr char addMealsWizard[] = "AddMealsWizardSheet";
inline constexpr char customMeals[] = "MyCustomMealsSheet";
inline constexpr char scanResult[] = "MealScanResultDialog";
}  // namespace diet_surface

// The plan builder as a full page on the root navigator.
QCoro::Task<bool> showDietPlanWizard(QWidget* context, core::ProviderContainer& container, bool edit = false);
// The plan builder in the composer card (680 wide) with a label.
QCoro::Task<bool> showDietPlanComposer(QWidget* context, core::ProviderContainer& container, bool edit,
                                       QString label);
// A target wizard: the composer card "Dieta" (640 wide) on windows wider
// than 1024, else a bottom sheet of the window's full height.
QCoro::Task<bool> presentDietWizard(QWidget* context, core::ProviderContainer& container, QString wizard);
// The same for a wizard built by the caller: the composer card "Dieta" 640
// wide, or a bottom sheet that opens at 92 % of the window's height and is
// dragged between 60 % and 95 %. The builder runs once, when the surface opens.
QCoro::Task<bool> presentDietWizardView(QWidget* context, std::function<QWidget*()> build);
// A sheet that may take the window's height, top corners rounded 20.
QCoro::Task<bool> showDietSheet(QWidget* context, core::ProviderContainer& container, QString view, QString title,
                                QVariantMap values = {}, std::optional<QColor> background = std::nullopt);
// A dialog over the window (the scan result).
QCoro::Task<bool> showDietDialog(QWidget* context, core::ProviderContainer& container, QString view, QString title,
                                 QVariantMap values);

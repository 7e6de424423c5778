// The nutritionist's profile tab and settings in the whole program as
// demo.nutri uses them on the demo backend, in the dark and the light look:
// at 1440x900 the "Profilo" tab (with the own posts) and its gear open the
// settings window (account, profile with its dialog, the hours and rate page
// over the window, preferences, payments with the branding reminder, fiscal
// data); at 1000x760 the gear pushes the list, whose pages and the hours
// page open as pages. With MOVARA_SCREENSHOT_DIR set each step is kept as a
// picture (scripts/screenshot-nutritionist-settings).

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/profile_posts_section.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_route.h"
#include "widgets/settings_frame.h"
#include "widgets/stripe_branding_nudge.h"

namespace {

class NutritionistSettingsFlowTest : public testsupport::AppFlowTest {
protected:
    void closeTop(const QString& name) {
        QWidget* w = shown(name);
        ASSERT_TRUE(w) << name.toStdString();
        popRoute(w);
        ASSERT_TRUE(until([&] { return !shown(name); }));
        quiet();
    }
    void rowButton(const QString& row) {
        quiet();
        QWidget* view = waitShown(row);
        ASSERT_TRUE(view) << row.toStdString();
        auto* button = view->findChild<KitPressable*>(QStringLiteral("settingsRowButton"));
        if (!button) button = qobject_cast<KitPressable*>(view);
        ASSERT_TRUE(button) << row.toStdString();
        button->activate();
        quiet();
    }
    bool editorReady() {
        return until([&] {
            auto* editor = shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"));
            return editor && editor->phase() == AvailabilityEditor::Phase::ready;
        });
    }
    bool reminderShown() {
        return until([&] {
            for (StripeBrandingNudge* n : app->findChildren<StripeBrandingNudge*>())
                if (n->isVisible() && n->isShown()) return true;
            return false;
        });
    }
};

TEST_F(NutritionistSettingsFlowTest, TheProfileTabOpensTheSettingsWindowWideAndTheListNarrow) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        ASSERT_TRUE(openAppAs(QStringLiteral("demo.nutri"), QSize(1440, 900),
                              [](const QString& at) { return at == QStringLiteral("/nutritionist"); }, !light));
        quiet();
        press(QStringLiteral("proNav3"));
        ASSERT_TRUE(waitShown(QStringLiteral("proProfileView")));
        EXPECT_EQ(app->router()->location(), QStringLiteral("/nutritionist/profile"));
        EXPECT_TRUE(waitShown<ProfilePostsSection>(QStringLiteral("profilePostsSection")));
        keep(QStringLiteral("nutritionist-profile"));
        press(QStringLiteral("proProfileSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsDesktop")));
        EXPECT_TRUE(waitShown(QStringLiteral("emailRow")));
        keep(QStringLiteral("nutritionist-settings-account"));
        press(QStringLiteral("settingsNavItem_profile"));
        EXPECT_TRUE(waitShown(QStringLiteral("specialtiesRow")));
        keep(QStringLiteral("nutritionist-settings-profile"));
        rowButton(QStringLiteral("bioRow"));
        ASSERT_TRUE(waitShown(QStringLiteral("nutritionistBioField")));
        keep(QStringLiteral("nutritionist-settings-profile-dialog"));
        closeTop(QStringLiteral("nutritionistBioField"));
        press(QStringLiteral("settingsNavItem_consults"));
        rowButton(QStringLiteral("consultHoursRow"));
        ASSERT_TRUE(editorReady());
        keep(QStringLiteral("nutritionist-settings-hours"));
        press(QStringLiteral("availabilityBack"));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("availabilityEditor")); }));
        press(QStringLiteral("settingsNavItem_preferences"));
        EXPECT_TRUE(waitShown(QStringLiteral("dateFormatRow")));
        keep(QStringLiteral("nutritionist-settings-preferences"));
        press(QStringLiteral("settingsNavItem_payments"));
        EXPECT_TRUE(reminderShown());
        keep(QStringLiteral("nutritionist-settings-payments"));
        press(QStringLiteral("settingsNavItem_fiscal"));
        EXPECT_TRUE(waitShown(QStringLiteral("nutritionistFiscalSection")));
        keep(QStringLiteral("nutritionist-settings-fiscal"));
        press(QStringLiteral("settingsClose"));
        EXPECT_FALSE(shown(QStringLiteral("settingsDesktop")));

        // Narrow: the list, the profile and payments pages, the hours page.
        app->resize(1000, 760);
        quiet();
        press(QStringLiteral("proProfileSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsMobileList")));
        keep(QStringLiteral("nutritionist-settings-list"));
        press(QStringLiteral("settingsPage_profile"));
        EXPECT_TRUE(waitShown(QStringLiteral("specialtiesRow")));
        keep(QStringLiteral("nutritionist-settings-profile-page"));
        closeTop(QStringLiteral("specialtiesRow"));
        press(QStringLiteral("settingsPage_payments"));
        EXPECT_TRUE(reminderShown());
        keep(QStringLiteral("nutritionist-settings-payments-page"));
        closeTop(QStringLiteral("nutritionistStripeCard"));
        press(QStringLiteral("settingsPage_consults"));
        rowButton(QStringLiteral("consultHoursRow"));
        ASSERT_TRUE(editorReady());
        keep(QStringLiteral("nutritionist-settings-hours-page"));
        press(QStringLiteral("availabilityBack"));
        closeApp();
    }
}

}  // namespace

// The trainer's profile tab and settings in the whole program as
// demo.trainer uses them on the demo backend, in the dark and the light look:
// at 1440x900 the "Profilo" tab's gear opens the settings window (account,
// profile with the showcase and the weekly availability, preferences, both
// plans tabs, the offering editor, the rate dialog, the switch to Torino and
// back); at 1000x700 the gear pushes the list, "I miei piani" opens as a page
// and "Vai a Pagamenti" pushes the payments page. With MOVARA_SCREENSHOT_DIR
// set each step is kept as a picture (scripts/screenshot-trainer-settings).

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/trainer/trainer_plans_section.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/tinted_box.h"

#include <QTest>

namespace {

class TrainerSettingsFlowTest : public testsupport::ProSettingsFlowTest {
protected:
    QString gymShown() const {
        auto* label = shown<QLabel>(QStringLiteral("gymName"));
        return label ? label->text() : QString();
    }
};

TEST_F(TrainerSettingsFlowTest, TheProfileTabOpensTheSettingsWindowWideAndTheListNarrow) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ASSERT_NO_FATAL_FAILURE(openOwnProfile(QStringLiteral("demo.trainer"), QStringLiteral("/trainer"), QStringLiteral("trainerNav4"),
                                               QStringLiteral("/trainer/profile"), light));
        // The own posts under the profile.
        EXPECT_TRUE(waitShown(QStringLiteral("profilePostsTabs")));
        keep(QStringLiteral("trainer-profile"));
        ASSERT_NO_FATAL_FAILURE(openSettingsWindow(QStringLiteral("deleteAllWorkoutsRow")));
        keep(QStringLiteral("trainer-settings-account"));
        press(QStringLiteral("settingsNavItem_profile"));
        EXPECT_TRUE(waitShown(QStringLiteral("viewAllClientsRow")));
        keep(QStringLiteral("trainer-settings-profile"));
        press(QStringLiteral("showcaseRow"));
        EXPECT_TRUE(until([&] {
            auto* counter = shown<QLabel>(QStringLiteral("showcaseCounter"));
            return counter && counter->text() == QStringLiteral("3/6");
        }));
        keep(QStringLiteral("trainer-settings-showcase"));
        closeTop(QStringLiteral("trainerShowcaseSheet"));
        press(QStringLiteral("availabilityRow"));
        ASSERT_TRUE(waitShown(QStringLiteral("availabilityRateField")));
        keep(QStringLiteral("trainer-settings-availability"));
        closeTop(QStringLiteral("availabilitySheet"));
        press(QStringLiteral("settingsNavItem_preferences"));
        EXPECT_TRUE(waitShown(QStringLiteral("dateFormatRow")));
        keep(QStringLiteral("trainer-settings-preferences"));

        // The plans: the gym's terms, the own plans, the editor, the rate, Torino and back.
        press(QStringLiteral("settingsNavItem_plans"));
        EXPECT_TRUE(until([&] { return gymShown() == QStringLiteral("Movara Fitness Milano"); }));
        keep(QStringLiteral("trainer-settings-plans-gym"));
        press(QStringLiteral("plansTab_1"));
        EXPECT_TRUE(waitShown(QStringLiteral("newOfferingButton")));
        keep(QStringLiteral("trainer-settings-plans-personal"));
        press(QStringLiteral("offeringEdit"));
        ASSERT_TRUE(waitShown(QStringLiteral("offeringEditor")));
        keep(QStringLiteral("trainer-settings-offering-editor"));
        closeTop(QStringLiteral("offeringEditor"));
        press(QStringLiteral("plansTab_0"));
        press(QStringLiteral("rateRowAction"));
        ASSERT_TRUE(waitShown(QStringLiteral("rateField")));
        keep(QStringLiteral("trainer-settings-rate"));
        press(QStringLiteral("rateCancel"));
        press(QStringLiteral("switchGymButton"));
        ASSERT_TRUE(waitShown(QStringLiteral("gymChoice_g2")));
        keep(QStringLiteral("trainer-settings-gym-picker"));
        tap(QStringLiteral("gymChoice_g2"));
        EXPECT_TRUE(until([&] { return gymShown() == QStringLiteral("Movara Fitness Torino"); }));
        keep(QStringLiteral("trainer-settings-plans-torino"));
        press(QStringLiteral("switchGymButton"));
        tap(QStringLiteral("gymChoice_g1"));
        EXPECT_TRUE(until([&] { return gymShown() == QStringLiteral("Movara Fitness Milano"); }));
        press(QStringLiteral("settingsClose"));
        EXPECT_FALSE(shown(QStringLiteral("settingsDesktop")));

        // Narrow: the list, the plans page and its way to the payments.
        app->resize(1000, 700);
        quiet();
        EXPECT_TRUE(waitShown(QStringLiteral("profilePostsTabs")));
        keep(QStringLiteral("trainer-profile"));
        press(QStringLiteral("proProfileSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsMobileList")));
        keep(QStringLiteral("trainer-settings-list"));
        press(QStringLiteral("settingsPage_plans"));
        ASSERT_TRUE(waitShown(QStringLiteral("trainerPlansSection")));
        EXPECT_TRUE(until([&] { return gymShown() == QStringLiteral("Movara Fitness Milano"); }));
        keep(QStringLiteral("trainer-settings-plans-page"));
        press(QStringLiteral("plansTab_1"));
        // With Stripe disconnected the tab asks to connect it, and the card leads to the payments.
        auto* section = shown<TrainerPlansSection>(QStringLiteral("trainerPlansSection"));
        ASSERT_TRUE(section);
        QJsonObject overview = *section->overview();
        QJsonObject personal = overview.value(QStringLiteral("personal")).toObject();
        personal.insert(QStringLiteral("stripe_connected"), false);
        overview.insert(QStringLiteral("personal"), personal);
        section->_apply(overview, section->packClients());
        ASSERT_TRUE(waitShown(QStringLiteral("connectStripeCard")));
        keep(QStringLiteral("trainer-settings-connect-stripe"));
        auto* card = shown<TintedBox>(QStringLiteral("connectStripeCard"));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        quiet();
        EXPECT_TRUE(waitShown(QStringLiteral("trainerStripeCard")));
        keep(QStringLiteral("trainer-settings-payments"));
        closeApp();
    }
}

}  // namespace

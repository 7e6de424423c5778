// The nutritionist's profile tab and settings in the whole program as
// demo.nutri uses them on the demo backend, in the dark and the light look:
// at 1440x900 the "Profilo" tab (with the own posts) and its gear open the
// settings window (account; profile: a new bio and specialty saved, a new
// picture through the picker and the crop page; the hours and rate page over
// the window, a day changed and saved; preferences; payments with the
// branding reminder; fiscal data); at 1000x760 the gear pushes the list, whose pages and the hours
// page open as pages. With MOVARA_SCREENSHOT_DIR set each step is kept as a
// picture (scripts/screenshot-nutritionist-settings).

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/profiles/profile_posts_section.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/app_routes.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/card_payments/stripe_branding_nudge.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

class NutritionistSettingsFlowTest : public testsupport::ProSettingsFlowTest {
protected:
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
        ASSERT_NO_FATAL_FAILURE(openOwnProfile(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"), QStringLiteral("proNav3"),
                                               QStringLiteral("/nutritionist/profile"), light));
        EXPECT_TRUE(waitShown<ProfilePostsSection>(QStringLiteral("profilePostsSection")));
        keep(QStringLiteral("nutritionist-profile"));
        ASSERT_NO_FATAL_FAILURE(openSettingsWindow(QStringLiteral("emailRow")));
        keep(QStringLiteral("nutritionist-settings-account"));
        press(QStringLiteral("settingsNavItem_profile"));
        EXPECT_TRUE(waitShown(QStringLiteral("specialtiesRow")));
        keep(QStringLiteral("nutritionist-settings-profile"));
        // The profile dialog: a new bio and one more specialty, saved.
        rowButton(QStringLiteral("bioRow"));
        auto* bio = waitShown<QPlainTextEdit>(QStringLiteral("nutritionistBioField"));
        ASSERT_TRUE(bio);
        const QString text = light ? QStringLiteral("Nutrizionista sportiva: piani su misura per chi si allena.")
                                   : QStringLiteral("Biologa nutrizionista, seguo chi si allena e chi vuole ricomporsi.");
        bio->setPlainText(text);
        press(light ? QStringLiteral("specialtyChip_Food Allergies") : QStringLiteral("specialtyChip_Vegan"));
        keep(QStringLiteral("nutritionist-settings-profile-dialog"));
        press(QStringLiteral("settingsPrimaryDialogButton"));
        EXPECT_TRUE(until([&] { return toast() == QStringLiteral("Profilo aggiornato"); }));
        EXPECT_TRUE(until([&] {
            auto* row = shown(QStringLiteral("bioRow"));
            auto* value = row ? row->findChild<ElidedLabel*>(QStringLiteral("settingsRowValue")) : nullptr;
            return value && value->fullText() == text;
        }));
        // A new picture through the picker and the crop page.
        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("ritratto.png"));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(light ? QColor(230, 150, 60) : QColor(60, 140, 120));
        ASSERT_TRUE(image.save(picked, "PNG"));
        setFileDialogForTesting([&picked](const FileDialogRequest&) { return QStringList{picked}; });
        rowButton(QStringLiteral("profilePictureRow"));
        ImageCropSheet* crop = nullptr;
        ASSERT_TRUE(until([&] {
            for (ImageCropSheet* s : app->findChildren<ImageCropSheet*>())
                if (s->isVisible() && s->isDecoded()) crop = s;
            return crop != nullptr;
        }));
        keep(QStringLiteral("nutritionist-settings-crop"));
        crop->finish();
        EXPECT_TRUE(until([&] { return toast() == QStringLiteral("Foto profilo aggiornata"); }));
        setFileDialogForTesting({});
        // The hours: Wednesday afternoon added, saved from the page over the window.
        press(QStringLiteral("settingsNavItem_consults"));
        rowButton(QStringLiteral("consultHoursRow"));
        ASSERT_TRUE(editorReady());
        auto* editor = shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"));
        editor->setDayEnabled(2, !editor->week().at(2).enabled);
        keep(QStringLiteral("nutritionist-settings-hours"));
        press(QStringLiteral("availabilitySave"));
        EXPECT_TRUE(until([&] { return toast() == QStringLiteral("Disponibilità salvata!"); }));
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
        keep(QStringLiteral("nutritionist-profile"));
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

// The client's settings in the whole program as demo.client uses them on the
// demo backend, in the dark and the light look: the sidebar account card
// opens the settings window at 1440x900 (pages, search, subscriptions,
// activity, privacy sheet); at 1000x700 the same opener pushes the list,
// from which a page opens and "Lingua" opens its sheet. With
// MOVARA_SCREENSHOT_DIR set each step is kept as a picture
// (scripts/screenshot-client-settings). The light pass runs in English.

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "l10n/app_lang.h"
#include "screens/client/home/client_desktop_shell.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_route.h"
#include "widgets/search_field.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/shell/sidebar_kit.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QLabel>
#include <QTest>

namespace {

class ClientSettingsFlowTest : public testsupport::AppFlowTest {
protected:
    void search(const QString& text) {
        auto* field = waitShown<AppSearchField>(QStringLiteral("settingsSearch"));
        ASSERT_TRUE(field);
        field->input()->selectAll();
        QTest::keyClick(field->input(), Qt::Key_Backspace);
        QTest::keyClicks(field->input(), text);
        quiet();
    }
    void escapeAll() {
        for (int i = 0; i < 4; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app.get(), Qt::Key_Escape);
            quiet();
        }
    }
};

TEST_F(ClientSettingsFlowTest, TheAccountCardOpensTheWindowWideAndTheListNarrow) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ClientHomeTour::markSeen(*session->prefs);
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        AppLang::set(light ? QStringLiteral("en") : QStringLiteral("it"), *session->prefs);
        ASSERT_TRUE(openAppAs(QStringLiteral("demo.client"), QSize(1440, 900), [](const QString& at) { return at == QStringLiteral("/home"); },
                              !light));
        quiet();
        // The own profile tab from the sidebar; its gear (dark) or the account card (light) opens the settings.
        press(QStringLiteral("clientSidebarTab3"));
        ASSERT_TRUE(waitShown(QStringLiteral("profileScreen")));
        EXPECT_TRUE(until([&] { return shown(QStringLiteral("profileDietCard")) != nullptr; }));
        EXPECT_TRUE(until([&] { return shown(QStringLiteral("profilePostCard")) != nullptr; }));
        keep(QStringLiteral("client-profile"));
        if (light) {
            auto* card = app->findChild<SidebarAccountCard*>();
            ASSERT_TRUE(card);
            EXPECT_EQ(card->settingsChip()->accessibleName(), QStringLiteral("Settings")) << "named in the chosen language";
            card->settingsChip()->activate();
        } else {
            press(QStringLiteral("profileSettings"));
        }
        ASSERT_TRUE(waitShown<SettingsDesktopView>(QStringLiteral("settingsDesktop")));
        EXPECT_TRUE(waitShown(QStringLiteral("usernameRow")));
        // Every word of the window in the chosen language: the e-mail's reveal link and the help group's title too.
        QWidget* reveal = shown(QStringLiteral("settingsRevealLink"));
        ASSERT_TRUE(reveal);
        EXPECT_TRUE(reveal->accessibleName().endsWith(light ? QStringLiteral(", Show") : QStringLiteral(", Rivela")))
            << reveal->accessibleName().toStdString();
        auto* help = shown<QLabel>(QStringLiteral("settingsGroupTitle"));
        ASSERT_TRUE(help);
        EXPECT_EQ(help->text(), light ? QStringLiteral("Support") : QStringLiteral("Assistenza"));
        // The page list and the section anchors under the open page show their titles whole, the longest Italian ones too.
        for (auto* label : app->findChildren<ElidedLabel*>()) {
            const QString owner = label->parentWidget() ? label->parentWidget()->objectName() : QString();
            if (label->isVisible() && (owner.startsWith(QStringLiteral("settingsAnchor_")) || owner.startsWith(QStringLiteral("settingsNavItem_"))))
                EXPECT_FALSE(label->isElided()) << label->fullText().toStdString();
        }
        keep(QStringLiteral("client-settings-account"));
        search(QStringLiteral("sicur"));
        EXPECT_FALSE(shown(QStringLiteral("settingsNavItem_diet")));
        keep(QStringLiteral("client-settings-search"));
        // A search that matches nothing says so instead of leaving an empty list.
        search(QStringLiteral("zqxw"));
        EXPECT_TRUE(waitShown(QStringLiteral("settingsNoMatch")));
        EXPECT_FALSE(shown(QStringLiteral("settingsNavItem_subscriptions")));
        keep(QStringLiteral("client-settings-no-match"));
        search(QString());
        press(QStringLiteral("settingsNavItem_subscriptions"));
        EXPECT_TRUE(waitShown(QStringLiteral("gymSubscriptionRow")));
        EXPECT_TRUE(until([&] { return shown(QStringLiteral("receiptsShowAll")) != nullptr; }));
        keep(QStringLiteral("client-settings-subscriptions"));
        // The gym membership's sheet and its payment history on top.
        press(QStringLiteral("subscriptionAction_Gestisci"));
        EXPECT_TRUE(waitShown(QStringLiteral("gymSubscriptionCard")));
        keep(QStringLiteral("client-settings-gym-sheet"));
        press(QStringLiteral("gymSheetHistory"));
        EXPECT_TRUE(until([&] { return shown(QStringLiteral("paymentCard")) != nullptr; }));
        keep(QStringLiteral("client-settings-payments"));
        OverlayRoute::pop(shown(QStringLiteral("paymentHistorySheet")));
        quiet();
        OverlayRoute::pop(shown(QStringLiteral("gymSubscriptionSheet")));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("gymSubscriptionSheet")); }));
        press(QStringLiteral("settingsNavItem_activity"));
        EXPECT_TRUE(waitShown(QStringLiteral("trainerVideosRow")));
        keep(QStringLiteral("client-settings-activity"));
        press(QStringLiteral("certificateRow"));
        EXPECT_TRUE(waitShown(QStringLiteral("certificateCard")));
        keep(QStringLiteral("client-settings-certificate"));
        OverlayRoute::pop(shown(QStringLiteral("certificateSheet")));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("certificateSheet")); }));
        press(QStringLiteral("settingsNavItem_display"));
        EXPECT_TRUE(waitShown(QStringLiteral("replayTutorialRow")));
        keep(QStringLiteral("client-settings-display"));
        press(QStringLiteral("settingsNavItem_account"));
        press(QStringLiteral("privacyRow"));
        EXPECT_TRUE(waitShown(QStringLiteral("privacyMode_public")));
        keep(QStringLiteral("client-settings-privacy"));
        OverlayRoute::pop(shown(QStringLiteral("privacySheet")));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("privacySheet")); }));
        escapeAll();
        if (shown(QStringLiteral("settingsClose"))) press(QStringLiteral("settingsClose"));
        EXPECT_FALSE(shown(QStringLiteral("settingsDesktop")));

        app->resize(1000, 700);
        quiet();
        keep(QStringLiteral("client-profile"));
        press(QStringLiteral("profileSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsMobileList")));
        auto* listTitle = shown<QLabel>(QStringLiteral("settingsPageTitle"));
        ASSERT_TRUE(listTitle);
        EXPECT_EQ(listTitle->text(), light ? QStringLiteral("Settings") : QStringLiteral("Impostazioni"));
        keep(QStringLiteral("client-settings-list"));
        press(QStringLiteral("settingsPage_account"));
        QWidget* page = waitShown(QStringLiteral("settingsMobilePage"));
        ASSERT_TRUE(page);
        {
            // The biometric line sits in its card as the rows around it do: the same left edge, the same height.
            QWidget* bio = waitShown(QStringLiteral("biometricUnavailableLabel"));
            QWidget* password = shown(QStringLiteral("passwordRow"));
            ASSERT_TRUE(bio && password);
            auto* passwordLabel = password->findChild<QLabel*>(QStringLiteral("settingsRowLabel"));
            ASSERT_TRUE(passwordLabel);
            EXPECT_EQ(bio->mapTo(page, QPoint()).x(), passwordLabel->mapTo(page, QPoint()).x());
            QWidget* line = bio->parentWidget();
            while (line && line->objectName() != QStringLiteral("settingsCustomRow")) line = line->parentWidget();
            ASSERT_TRUE(line);
            EXPECT_EQ(line->height(), password->height());
            EXPECT_EQ(QFontInfo(bio->font()).pixelSize(), QFontInfo(passwordLabel->font()).pixelSize());
        }
        keep(QStringLiteral("client-settings-page"));
        press(QStringLiteral("settingsBack"));
        press(QStringLiteral("settingsPage_language"));
        EXPECT_TRUE(waitShown(QStringLiteral("languageSheet")));
        keep(QStringLiteral("client-settings-language"));
        OverlayRoute::pop(shown(QStringLiteral("languageSheet")));
        quiet();
        closeApp();
    }
    AppLang::set(QStringLiteral("it"), *session->prefs);
}

}  // namespace

// Where the client opens the league page in the real program: the sidebar's
// "Classifica" row on wide windows and the trophy of the top bar on narrow
// ones, both through the router; the page's back arrow returns to the home.
// And the settings' "Rivedi il tutorial", opened from the sidebar's gear:
// it closes the settings and starts the home tour again.

#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "providers/session_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/home/dashboard_screen.h"
#include "screens/client/home/leaderboard_screen.h"
#include "screens/shell/shell_parts.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/shell/side_panel.h"
#include "widgets/view_keys.h"
#include "widgets/shell/sidebar_kit.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

class ClientEntryTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        DashboardScreen::_resetEntranceForTests();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
    }
    void TearDown() override {
        ClientHomeTour::stop();
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    bool signInClient(QSize size) {
        app->resize(size);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs)) return false;
        if (!session->signIn(QStringLiteral("demo.client"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home") && shown<DashboardScreen>(); });
    }
    template <typename T>
    T* shown(const QString& name = QString()) {
        for (T* w : app->findChildren<T*>(name))
            if (ViewKeys::isMountedView(w)) return w;
        return nullptr;
    }
    // The automatic tour of a new client: skipped, so it is marked seen.
    void skipAutomaticTour() {
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
        ClientHomeTour::current()->findChild<InScreenSpotlight*>()->skipButton()->activate();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
        ASSERT_EQ(prefs().getBool(ClientHomeTour::kSeenKey), true);
    }
    bool onLeaderboard() {
        return testsupport::waitUntilAdvancing(clock, [&] {
            auto* page = shown<LeaderboardScreen>();
            return app->router()->location() == QStringLiteral("/leaderboard") && page && page->shownState() == QStringLiteral("data");
        });
    }
    core::Prefs& prefs() { return *session->container().read(prefsProvider); }
    std::unique_ptr<GymApp> app;
};

TEST_F(ClientEntryTest, TheSidebarRowAndTheNarrowTopBarOpenTheLeaderboardAndBackReturns) {
    ASSERT_TRUE(signInClient(QSize(1440, 900)));
    skipAutomaticTour();
    auto* row = shown<SidebarNavItem>(QStringLiteral("clientSidebarLeaderboard"));
    ASSERT_TRUE(row);
    row->activate();
    ASSERT_TRUE(onLeaderboard());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("clientDesktopSidebar"))) << "inside the client frame, beside the sidebar";
    row->activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(app->router()->location(), QStringLiteral("/leaderboard"));
    EXPECT_EQ(app->findChildren<LeaderboardScreen*>().size(), 1) << "a second tap does not stack a second page";
    // The header's back arrow goes back to the home.
    auto* back = shown<QWidget>(QStringLiteral("leaderboardBack"));
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));

    // The narrow home has no sidebar: the top bar's trophy.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<ShellFloatingIcon>(QStringLiteral("homeTopLeaderboard")); }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientDesktopSidebar")));
    shown<ShellFloatingIcon>(QStringLiteral("homeTopLeaderboard"))->activate();
    ASSERT_TRUE(onLeaderboard());
}

// From the keyboard on a narrow window: the trophy goes with the home it
// sits on, and the league page gives the focus to a control of its own, one
// a screen reader reads (not to the page's scroll frame, read as nothing).
TEST_F(ClientEntryTest, TheNarrowTopBarsTrophyOpenedWithReturnLeavesTheFocusOnAControlOfTheLeague) {
    ASSERT_TRUE(signInClient(QSize(1000, 700)));
    skipAutomaticTour();
    app->activateWindow();
    ShellFloatingIcon* trophy = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (trophy = shown<ShellFloatingIcon>(QStringLiteral("homeTopLeaderboard"))); }));
    trophy->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(trophy->hasFocus());
    QTest::keyClick(trophy, Qt::Key_Return);
    ASSERT_TRUE(onLeaderboard());
    auto* page = shown<LeaderboardScreen>();
    const auto onControl = [&] {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !focused->isVisible() || !page->isAncestorOf(focused)) return false;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focused);
        return node && node->role() != QAccessible::Client && node->role() != QAccessible::Pane &&
               !node->text(QAccessible::Name).trimmed().isEmpty();
    };
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, onControl))
        << "the focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
}

TEST_F(ClientEntryTest, RivediIlTutorialInTheSettingsClosesThemAndStartsTheTourOnTheHome) {
    ASSERT_TRUE(signInClient(QSize(1440, 900)));
    skipAutomaticTour();
    // Another page over the home, then the sidebar's gear.
    shown<SidebarNavItem>(QStringLiteral("clientSidebarLeaderboard"))->activate();
    ASSERT_TRUE(onLeaderboard());
    auto* card = shown<SidebarAccountCard>();
    ASSERT_TRUE(card);
    card->settingsChip()->activate();
    // The tour is on the settings window's "Schermo" page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KitPressable>(QStringLiteral("settingsNavItem_display")); }));
    shown<KitPressable>(QStringLiteral("settingsNavItem_display"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("replayTutorialRow")); }));
    QWidget* row = shown<QWidget>(QStringLiteral("replayTutorialRow"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("settingsRowLabel"))->text(), QStringLiteral("Rivedi il tutorial"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("settingsRowValue"))->text(), QStringLiteral("Il giro guidato della home, da capo"));
    auto* start = row->findChild<AppActionButton*>(QStringLiteral("settingsRowButton"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->label(), QStringLiteral("Avvia"));
    if (const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(app->grab().save(dir + QStringLiteral("/client-settings-tutorial.png")));
    }
    start->activate();
    EXPECT_FALSE(prefs().contains(ClientHomeTour::kSeenKey)) << "the seen flag is forgotten";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("replayTutorialRow"))) << "the settings closed";
    EXPECT_EQ(app->router()->location(), QStringLiteral("/home"));
    InScreenSpotlight* spot = ClientHomeTour::current()->findChild<InScreenSpotlight*>();
    EXPECT_EQ(spot->args().stepIndex, 0);
    EXPECT_EQ(spot->args().targetKey, view_keys::homeTourStreak);

    // The row itself does the same (the narrow settings, on the narrow home).
    spot->skipButton()->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() == nullptr; }));
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<ShellFloatingIcon>(QStringLiteral("homeTopLeaderboard")); }));
    openClientSettings(shown<DashboardScreen>(), session->container());
    // The narrow settings list, then its "Schermo" page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KitPressable>(QStringLiteral("settingsPage_display")); }));
    shown<KitPressable>(QStringLiteral("settingsPage_display"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("replayTutorialRow")); }));
    QTest::mouseClick(shown<QWidget>(QStringLiteral("replayTutorialRow")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return ClientHomeTour::current() != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("replayTutorialRow")));
}

TEST_F(ClientEntryTest, GestioneConsensiInTheSettingsOpensTheClientsConsentsFromTheBackend) {
    // Pictures are drawn with the program's own theme.
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    ASSERT_TRUE(signInClient(QSize(1440, 900)));
    skipAutomaticTour();
    auto* card = shown<SidebarAccountCard>();
    ASSERT_TRUE(card);
    card->settingsChip()->activate();
    // "Gestione consensi" is on the settings window's "Profilo" page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KitPressable>(QStringLiteral("settingsNavItem_profile")); }));
    shown<KitPressable>(QStringLiteral("settingsNavItem_profile"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KitPressable>(QStringLiteral("consentManagementRow")); }));
    auto* open = shown<KitPressable>(QStringLiteral("consentManagementRow"));
    EXPECT_EQ(open->findChild<QLabel*>(QStringLiteral("settingsRowLabel"))->text(), QStringLiteral("Gestione consensi"));
    open->activate();
    // The sheet asks the backend for the demo client's consents and lists them.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("consentManagementList")); }));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("consentManagementTitle"))->text(), QStringLiteral("Gestione Consensi"));
    EXPECT_GE(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/consents")), 1);
    if (const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(app->grab().save(dir + QStringLiteral("/client-settings-consents.png")));
    }
}

}  // namespace

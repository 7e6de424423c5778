// The client home in the real program: the desktop and narrow layouts with
// their box widths, branch and page in step, the back requests and the exit
// question, the top bar, the live links (row-change channels, co-op invites)
// and the intents left before the home existed.

#include "screens/client/home/home_screen.h"

#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "platform/camera_backend.h"
#include "providers/auth_notifier.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "providers/push_intents.h"
#include "providers/unread_counters.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/home/dashboard_screen.h"
#include "screens/shell/shell_parts.h"
#include "support/fake_camera.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/layout_checks.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/glass.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/shell/home_pager.h"
#include "widgets/shell/notification_intent_listener.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/side_panel.h"
#include "widgets/account/qr_access_dialog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Each test gets its own GymApp, built on the session's container and shown at the desktop size.
// Nobody is signed in yet, so a test can prepare the backend, or leave intents in the container,
// before it signs in.
class HomeScreenTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        // A fatal failure here makes googletest skip the test body, so the tests can rely on a
        // window that is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
    }
    // An open side panel is closed while its window still exists. The app goes before the base
    // class tears down, because it was built on the session's container.
    void TearDown() override {
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        SessionTest::TearDown();
    }
    core::Router* router() { return app->router(); }
    // Returns true once the router stands on /home. That alone does not promise loaded data, so
    // tests that need a count or the dashboard wait for it themselves.
    bool signInClient() {
        if (!session->signIn(QStringLiteral("demo.client"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == QStringLiteral("/home"); });
    }
    // Gives the first HomeScreen that is visible, or null when there is none, for example before
    // sign-in. Callers check the result before they use it.
    HomeScreen* home() {
        for (HomeScreen* h : app->findChildren<HomeScreen*>())
            if (h->isVisible()) return h;
        return nullptr;
    }
    // Lets the program go quiet: what a resize, a route or a reply set off is done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // Collects the label texts of all overlay entries, whether the labels are visible or not.
    // Without an overlay host the list is empty, and the tests also read an empty list as "no
    // dialog is open".
    QStringList dialogTexts() {
        QStringList out;
        if (OverlayHost* host = OverlayHost::of(app.get()))
            for (QWidget* e : host->entries())
                for (QLabel* l : e->findChildren<QLabel*>()) out << l->text();
        return out;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(HomeScreenTest, TheLayoutSwitchesAbove1024WithTheBoxWidthsOfEachPage) {
    ASSERT_TRUE(signInClient());
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    // The two widths sit on either side of the limit: 1024 is still narrow, 1025 is already
    // desktop. The same HomeScreen pointer is used for both, so the screen has to survive the
    // switch.
    struct Case {
        int window;
        bool desktop;
    } cases[] = {{1024, false}, {1025, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        app->resize(c.window, 800);
        settle();
        EXPECT_EQ(h->isDesktop(), c.desktop);
        // The bar and the top bar may be null in the desktop layout, hence the pointer test before
        // isVisible(). A null bar counts as not shown.
        ASSERT_EQ(h->bottomNav() && h->bottomNav()->isVisible(), !c.desktop);
        EXPECT_EQ(h->topBar() && h->topBar()->isVisible(), !c.desktop);
    }
    // Desktop boxes: the dashboard clamped to 640..1536, the diet full, community and profile 640.
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(0, 500), 640);
    // Page 0 is clamped at both ends: 500 is raised to 640, 1200 lies inside the range and stays,
    // 2000 is cut to 1536.
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(0, 1200), 1200);
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(0, 2000), 1536);
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(1, 2000), 2000);
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(2, 2000), 640);
    // For page 3 the 640 is a fixed width, not a lower limit: 900 offered still gives 640, where
    // page 0 would keep the 900.
    EXPECT_DOUBLE_EQ(HomeScreen::desktopBoxWidth(3, 900), 640);
    app->resize(1440, 900);
    settle();
    // 1440 - 240 = 1200 lies between 640 and 1536, so the dashboard's clamp leaves it alone and
    // /home comes out as wide as /diet. Starting with /community makes the box shrink first and
    // then grow again.
    const QList<QPair<QString, double>> pages{{"/community", 640}, {"/diet", 1440 - 240}, {"/home", 1440 - 240}};
    for (const auto& [route, width] : pages) {
        router()->go(route);
        settle();
        // The pager's parent is the box that carries the width. One pixel of tolerance absorbs
        // rounding.
        EXPECT_NEAR(h->pager()->parentWidget()->width(), width, 1) << route.toStdString();
    }
}

// Back to the home from a page in the narrow box: the box takes the home's
// width at once and the home keeps what it built (it is not built again at
// the narrow width, nor at each step of a growing box); with animations on
// the box is uncovered from its middle and then shows whole.
TEST_F(HomeScreenTest, BackToTheHomeTheBoxTakesItsWidthAtOnceAndTheHomeIsNotBuiltAgain) {
    ASSERT_TRUE(signInClient());
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    auto* dashboard = app->findChild<DashboardScreen*>();
    ASSERT_TRUE(dashboard);
    // The content widget is remembered below, so the dashboard must already show its data. The
    // change from loading to data could otherwise replace that widget and look like a rebuild.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dashboard->shownState() == QStringLiteral("data"); }));
    settle();
    auto* scroll = dashboard->findChild<QScrollArea*>(QStringLiteral("client-home-scroll"));
    ASSERT_TRUE(scroll);
    QWidget* inset = h->pager()->parentWidget();
    const double homeWidth = 1440 - 240;
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        AppAnim::setEnabled(animated);
        // A QPointer turns null when its widget is destroyed. The test can therefore tell a kept
        // widget from a new one, even if the new one were allocated at the old address.
        const QPointer<QWidget> built(scroll->widget());
        ASSERT_TRUE(built);
        const DashboardScreen::Mode mode = dashboard->mode();
        router()->go(QStringLiteral("/community"));
        settle();
        ASSERT_NEAR(inset->width(), 640, 1);
        router()->go(QStringLiteral("/home"));
        // There is no settle() between the route change and this check on purpose: the width has
        // to be right when go() returns, not after some steps.
        EXPECT_NEAR(inset->width(), homeWidth, 1) << "the box has the home's width at once";
        if (animated) {
            EXPECT_FALSE(inset->mask().isEmpty()) << "a growing box is uncovered step by step";
        }
        // QWidget::mask() gives an empty region when no mask is set, so an empty mask means that
        // nothing of the box is cut away any more.
        ASSERT_TRUE(testsupport::waitUntil([&] { return inset->mask().isEmpty(); })) << "the box shows whole in the end";
        settle();
        EXPECT_EQ(scroll->widget(), built.data()) << "the home was built again";
        EXPECT_TRUE(built);
        // The mode is compared as well as the widget: passing through the 640 box must not leave
        // the dashboard in the mode of a narrower width.
        EXPECT_EQ(dashboard->mode(), mode);
        EXPECT_NEAR(dashboard->width(), homeWidth, 1);
    }
    // The last pass of the loop leaves animations on, so they are turned off again for whatever
    // runs next in this process.
    AppAnim::setEnabled(false);
}

TEST_F(HomeScreenTest, ABranchFromElsewhereJumpsThePageAndBackLeadsHomeThenAsksToClose) {
    ASSERT_TRUE(signInClient());
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    router()->go(QStringLiteral("/diet"));
    // Read straight after go(), without settling: a branch change from outside the pager has to
    // land on the page directly, with no scroll still running.
    EXPECT_EQ(h->pager()->currentPage(), 1) << "at once";
    EXPECT_FALSE(h->pager()->isScrolling());
    router()->go(QStringLiteral("/community"));
    EXPECT_EQ(h->_currentPage(), 2);

    auto* handler = app->findChild<ClientBackHandler*>(QStringLiteral("clientBackHandler"));
    ASSERT_TRUE(handler);
    // The first back request comes from page 2. It is handled by going to page 0, and the route
    // follows to /home without any question being asked.
    EXPECT_TRUE(handler->_onBack());
    EXPECT_EQ(h->_currentPage(), 0);
    EXPECT_EQ(router()->location(), QStringLiteral("/home")) << "the branch follows the page";
    EXPECT_TRUE(dialogTexts().isEmpty());
    bool quit = false;
    // The real quit action is replaced by a flag, so the test can see whether quitting was asked
    // for without ending the test process.
    HomeScreen::setQuitAction([&] { quit = true; });
    // Now the home page is already showing, so the same call has nowhere to go back to and brings
    // up the exit question instead.
    EXPECT_TRUE(handler->_onBack());
    settle();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Chiudi app?"))) << dialogTexts().join('|').toStdString();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Vuoi uscire dall'app?")));
    // "No" closes the question and the app stays.
    AppActionButton* no = nullptr;
    for (AppActionButton* b : app->findChildren<AppActionButton*>())
        if (b->isVisible() && b->label() == QStringLiteral("No")) no = b;
    // The search covers the whole app, hidden buttons included, so both visibility and label are
    // needed to pick the dialog's own button.
    ASSERT_TRUE(no);
    no->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dialogTexts().isEmpty(); }));
    EXPECT_FALSE(quit);
    // The lambda holds a reference to the local flag, so it must be taken out before this function
    // returns.
    HomeScreen::setQuitAction({});
}

TEST_F(HomeScreenTest, TheNarrowTopBarIsEmptyOnCommunityAndProfileAndCapsItsBadgeAt99) {
    // Set before signing in, so the first count the home loads is already 150.
    backend.gym().account(QStringLiteral("demo.client"))->unreadNotifications = 150;
    ASSERT_TRUE(signInClient());
    app->resize(1000, 700);
    settle();
    HomeScreen* h = home();
    ASSERT_TRUE(h && h->topBar());
    auto* bell = h->topBar()->findChild<ShellFloatingIcon*>(QStringLiteral("homeTopNotifications"));
    ASSERT_TRUE(bell);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return bell->count() == 150; }));
    auto* tray = h->topBar()->findChild<ShellIconTray*>();
    // The bell stands in for the icons of the bar. It shows on the diet and home routes and is
    // hidden on community and profile, and coming back to /home last proves that hiding is undone.
    for (const auto& [route, shown] : QList<QPair<QString, bool>>{{"/diet", true}, {"/community", false}, {"/profile", false}, {"/home", true}}) {
        router()->go(route);
        settle();
        EXPECT_EQ(bell->isVisible(), shown) << route.toStdString();
        // The icons stand on their tray (a page scrolled under them never shows between them); no icons, no tray.
        if (shown) EXPECT_EQ(testsupport::floatingIconsBacked(h->topBar()->findChildren<ShellFloatingIcon*>()), QString()) << route.toStdString();
        else EXPECT_TRUE(tray && !tray->isVisible()) << route.toStdString();
        // Checked on every route: the tab marked in the bar and the pager's page must be the same
        // index, also when the route was changed from elsewhere.
        EXPECT_EQ(h->bottomNav()->selectedIndex(), h->_currentPage());
    }
    // A tab of the bar jumps the page and the branch follows.
    static_cast<BottomNavTab*>(h->bottomNav()->tabs()[1])->activate();
    EXPECT_EQ(h->_currentPage(), 1);
    EXPECT_EQ(router()->location(), QStringLiteral("/diet"));
    // The meal scan quick action leaves its intent and opens the diet, whose
    // tab takes it and opens the scanner.
    auto cameraLog = std::make_shared<testsupport::FakeCamera::Log>();
    // The fake has to be in place before the quick action runs, since the scanner takes its camera
    // from this factory. The log is captured by value, so the factory keeps it alive.
    platform::setCameraBackendFactoryForTesting([cameraLog] {
        const QList<platform::CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
        return std::make_unique<testsupport::FakeCamera>(cameras, cameraLog);
    });
    router()->go(QStringLiteral("/home"));
    h->onFabAction(QStringLiteral("meal_scan"));
    EXPECT_EQ(router()->location(), QStringLiteral("/diet"));
    const auto scannerShown = [&] {
        for (LiveScannerPage* p : app->findChildren<LiveScannerPage*>())
            if (p->isVisible()) return true;
        return false;
    };
    // Both conditions are needed. The flag turning false shows that the diet tab took the intent,
    // and the visible scanner page shows that it also acted on it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !session->container().read(pendingMealScanProvider) && scannerShown(); }, 20000));
    platform::setCameraBackendFactoryForTesting({});
}

TEST_F(HomeScreenTest, TheTopBarKeyTheQuickActionAndTheDesktopShellOpenTheGymAccessCode) {
    ASSERT_TRUE(signInClient());
    // Looks through the overlay entries for the access code dialog. Null means that it is not
    // open, which closeCode waits for.
    const auto openCode = [&]() -> QrAccessDialog* {
        OverlayHost* host = OverlayHost::of(app.get());
        if (!host) return nullptr;
        for (QWidget* e : host->entries())
            if (auto* d = e->findChild<QrAccessDialog*>()) return d;
        return nullptr;
    };
    // The number is the running total of token requests in this test, as the backend's record is
    // not cleared between openings. It is compared once, after the code is shown: the three
    // openings must give 1, 2 and 3, so a doubled request fails too.
    const auto waitCodeShown = [&](int requests) {
        return testsupport::waitUntil([&] { return openCode() && openCode()->view() == QrAccessDialog::View::code; }) &&
               backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/access-token")) == requests;
    };
    // Succeeds at once when no dialog is open. Otherwise it waits until the dialog has left the
    // overlay, so the next openCode() cannot find the old one.
    const auto closeCode = [&] {
        if (QrAccessDialog* d = openCode()) OverlayRoute::pop(d);
        return testsupport::waitUntil([&] { return openCode() == nullptr; });
    };
    app->resize(1000, 700);
    settle();
    HomeScreen* h = home();
    ASSERT_TRUE(h && h->topBar());
    // The key of the narrow top bar, clicked.
    auto* key = h->topBar()->findChild<ShellFloatingIcon*>(QStringLiteral("homeTopQr"));
    ASSERT_TRUE(key && key->isVisible());
    QTest::mouseClick(key, Qt::LeftButton);
    ASSERT_TRUE(waitCodeShown(1));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Accesso Palestra")));
    ASSERT_TRUE(closeCode());
    // "Accesso" of the bottom navigation's quick actions.
    // The double-tap guard is the process's: an opening in an earlier test
    // at the same virtual time would swallow this one.
    AppBottomNav::_resetQuickActionsGuard();
    h->bottomNav()->pressAction();
    QuickActionsOverlay* overlay = AppBottomNav::openQuickActions();
    ASSERT_TRUE(overlay);
    QWidget* access = nullptr;
    for (QWidget* w : overlay->actionWidgets())
        if (w->objectName() == QStringLiteral("quickAction_qr")) access = w;
    ASSERT_TRUE(access);
    QTest::mouseClick(access, Qt::LeftButton);
    ASSERT_TRUE(waitCodeShown(2));
    ASSERT_TRUE(closeCode());
    // The desktop shell answers the same key.
    app->resize(1440, 900);
    settle();
    auto* shell = app->findChild<ClientDesktopShell*>();
    ASSERT_TRUE(shell);
    clock.advance(600);  // the quick actions' double-tap guard
    // The shell's handler is called directly with the action's id and must end in the same dialog,
    // with the third token request.
    shell->_onFab(QStringLiteral("qr"));
    ASSERT_TRUE(waitCodeShown(3));
    ASSERT_TRUE(closeCode());
}

// At the compact size a dialog's veil covers the round icons and the bottom
// bar like the rest of the page (each comes out darker), and the dialog
// stands above the bar, its foot the dialog's wherever a person points at it.
TEST_F(HomeScreenTest, ACompactDialogVeilsTheRoundIconsAndTheBarAndStandsAboveTheBar) {
    ASSERT_TRUE(signInClient());
    app->resize(1000, 700);
    settle();
    HomeScreen* h = home();
    ASSERT_TRUE(h && h->topBar() && h->bottomNav());
    auto* bell = h->topBar()->findChild<ShellFloatingIcon*>(QStringLiteral("homeTopNotifications"));
    // value(1) gives null instead of asserting when the bar has fewer than two tabs, and the check
    // below reports that.
    QWidget* tab = h->bottomNav()->tabs().value(1);
    ASSERT_TRUE(bell && bell->isVisible() && tab && tab->isVisible());
    // Maps a widget to the app window's coordinates, which the grabbed images and childAt() below
    // use as well.
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); };
    // Mean brightness of a rectangle, from 0 for black to 255 for white. QRect's bottom() and
    // right() are the last pixels inside, hence the <= in both loops. An empty rectangle gives 0
    // instead of a division by zero.
    const auto meanGray = [](const QImage& image, const QRect& r) {
        double sum = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++n) sum += qGray(image.pixel(x, y));
        return n ? sum / n : 0.0;
    };
    const QRect bellBox = inWindow(bell), tabBox = inWindow(tab);
    // Taken before the dialog opens, as the reference for the same two rectangles under the veil.
    const QImage bare = app->grab().toImage();
    QTest::mouseClick(h->topBar()->findChild<ShellFloatingIcon*>(QStringLiteral("homeTopQr")), Qt::LeftButton);
    QrAccessDialog* code = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (OverlayHost* host = OverlayHost::of(app.get()))
            for (QWidget* e : host->entries())
                if ((code = e->findChild<QrAccessDialog*>())) return code->view() == QrAccessDialog::View::code;
        return false;
    }));
    settle();
    const QImage veiled = app->grab().toImage();
    for (const auto& [what, box] : QList<QPair<const char*, QRect>>{{"the bell", bellBox}, {"a bar tab", tabBox}}) {
        const double before = meanGray(bare, box), after = meanGray(veiled, box);
        // The veiled area must lose more than a fifth of its brightness: a mean of 200 has to fall
        // below 160. A small difference in drawing is therefore not taken for a veil.
        EXPECT_LT(after, before * 0.8) << what << ": " << before << " -> " << after;
    }
    // The dialog stands above the bar, and its foot (the warning at the
    // bottom) is the dialog's wherever a person points at it.
    QWidget* entry = OverlayHost::of(app.get())->entries().constLast();
    const QRect dialog = inWindow(entry);
    const QRect pills = inWindow(h->bottomNav()->tabPill());
    EXPECT_LT(dialog.bottom(), pills.top()) << "the dialog ends at " << dialog.bottom() << ", the bar starts at " << pills.top();
    // Three points along the foot, 8 pixels above its lower edge: near the left side, in the
    // middle and near the right side. An overlap at one end would not show at the centre alone.
    for (const QPoint& p : {QPoint(dialog.left() + 24, dialog.bottom() - 8), QPoint(dialog.center().x(), dialog.bottom() - 8),
                            QPoint(dialog.right() - 24, dialog.bottom() - 8)}) {
        // childAt() gives the innermost visible widget at the point. If the bar or an icon lay on
        // top, that widget would come back, and it is not inside the dialog's entry.
        QWidget* at = app->childAt(p);
        EXPECT_TRUE(at && (at == entry || entry->isAncestorOf(at)))
            << "at " << p.x() << "," << p.y() << ": " << (at ? at->objectName().toStdString() : "nothing");
    }
}

// The compact diet day scrolls below the round icons: however far it is
// scrolled, no part of its percent pill that shows lies under their tray.
TEST_F(HomeScreenTest, TheCompactDietDayNeverRunsUnderTheRoundIcons) {
    ASSERT_TRUE(signInClient());
    app->resize(1000, 700);
    router()->go(QStringLiteral("/diet"));
    settle();
    HomeScreen* h = home();
    ASSERT_TRUE(h && h->topBar());
    auto* tray = h->topBar()->findChild<ShellIconTray*>();
    QWidget* pill = nullptr;
    auto* scroll = app->findChild<QScrollArea*>(QStringLiteral("client-diet-scroll"));
    // The pill may appear only when the day's data has arrived, so it is searched again on each
    // try. Hidden ones with the same object name are passed over.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (QWidget* w : app->findChildren<QWidget*>(QStringLiteral("diet-goal-pct")))
            if (w->isVisible()) pill = w;
        return pill != nullptr;
    }));
    ASSERT_TRUE(tray && tray->isVisible() && scroll);
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); };
    const QRect icons = inWindow(tray);
    // The scroll bar limits a value to its range, so on a short page the larger offsets just
    // repeat the lowest position.
    for (int offset : {0, 24, 48, 72, 96}) {
        scroll->verticalScrollBar()->setValue(offset);
        settle();
        // Only the part inside the viewport counts. A pill from y 100 to 140 in a viewport
        // starting at 120 shows from 120 on. Once it is scrolled out completely the rectangle is
        // empty and intersects nothing.
        const QRect shown = inWindow(pill) & inWindow(scroll->viewport());
        EXPECT_FALSE(shown.intersects(icons)) << "scrolled " << offset << ": the pill at " << shown.x() << "," << shown.y()
                                              << " " << shown.width() << "x" << shown.height();
    }
}

TEST_F(HomeScreenTest, TheFourChannelsKeepTheCountsAndTheProfileLiveAndCloseWithTheHome) {
    ASSERT_TRUE(signInClient());
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    // After its first frame the home warms the community's pinned showcase of the member's own gym.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/community/pinned")));
    const fake::RecordedRequest pinned = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/pinned")).first();
    EXPECT_EQ(pinned.queryValue("limit"), std::optional<QString>(QStringLiteral("10")));
    EXPECT_FALSE(pinned.queryValue("gym_id").has_value());
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return session->container().read(pinnedShowcaseProvider(QString())).hasValue();
    }));
    auto* db = session->hostedDb->fakeClient();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->openChannels(), (QStringList{"user-notifications", "home-messages", "client-profile-self", "client-mentions-self"}));
    const QString me = session->state().user->id;
    // The filter ties the channel to the signed-in user, so a user with id 7 would listen to
    // mentioned_user_id=eq.7. Without it, mentions of other members would arrive here too.
    ASSERT_EQ(db->bindingsOf(QStringLiteral("client-mentions-self")).value(0).filter, QStringLiteral("mentioned_user_id=eq.") + me);

    core::ProviderContainer& c = session->container();
    // The row event adds to a loaded count, so the first value must be there before the starting
    // number is read.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return c.read(unreadNotificationsProvider).hasValue(); }));
    const int before = c.read(unreadNotificationsProvider).value();
    EXPECT_TRUE(db->deliver(QStringLiteral("user-notifications"), QStringLiteral("INSERT"), QStringLiteral("notifications")));
    // Read directly after the delivery, without waiting: the counter goes up by one on the spot,
    // unlike the message count below, which is fetched again.
    EXPECT_EQ(c.read(unreadNotificationsProvider).value(), before + 1);

    // A new message reloads the unread count from the backend.
    backend.clearRequests();
    EXPECT_TRUE(db->deliver(QStringLiteral("home-messages"), QStringLiteral("INSERT"), QStringLiteral("messages")));
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/messages/unread-count")));

    // Compared with its earlier value, because the revision may have moved before this point. A
    // mention must raise it by exactly one.
    const int revision = c.read(communityPostsRevisionProvider);
    EXPECT_TRUE(db->deliver(QStringLiteral("client-mentions-self"), QStringLiteral("INSERT"), QStringLiteral("post_mentions")));
    EXPECT_EQ(c.read(communityPostsRevisionProvider), revision + 1);

    // A profile row and the user row changing together reload the bundle once.
    settle();
    backend.clearRequests();
    EXPECT_TRUE(db->deliver(QStringLiteral("client-profile-self"), QStringLiteral("UPDATE"), QStringLiteral("client_profile")));
    // The two updates lie 900 apart on the virtual clock and must share one request. After a
    // further 2100 the next update counts as a new change, which brings the total since the
    // clearing to two.
    clock.advance(900);
    EXPECT_TRUE(db->deliver(QStringLiteral("client-profile-self"), QStringLiteral("UPDATE"), QStringLiteral("users")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data")));
    settle();
    // Counted after settling, so that a second request that starts late would be seen as well.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/data")), 1);
    clock.advance(2100);
    EXPECT_TRUE(db->deliver(QStringLiteral("client-profile-self"), QStringLiteral("UPDATE"), QStringLiteral("users")));
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), 2));

    // Signing out disposes the home: its channels close.
    session->notifier().logout();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    settle();
    EXPECT_TRUE(db->openChannels().isEmpty());
}

TEST_F(HomeScreenTest, ACoopInviteIsAnsweredInADialogThatStartsThePairedWorkouts) {
    ASSERT_TRUE(signInClient());
    // The frame goes to the sockets that are open at that moment, so an invite sent before the
    // connection stands would reach nobody.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
    settle();
    // The sender's id is a number, the picture is null and there is no name at all. The dialog has
    // to cope with all three, and its sentence then begins with a blank.
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "coop_invite"}, {"from_id", 42}, {"from_picture", QJsonValue::Null}});
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dialogTexts().contains(QStringLiteral("Allenamento CO-OP")); }));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral(" vuole allenarsi con te!"))) << "an invite without a name";
    AppActionButton* accept = app->findChild<AppActionButton*>(QStringLiteral("coopAccept"));
    ASSERT_TRUE(accept);
    accept->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location().startsWith(QStringLiteral("/workouts")); }));
    // The numeric id 42 becomes text in the route, and the missing name stays as an empty
    // parameter. The coop state below holds the id as the string "42" too.
    EXPECT_EQ(router()->location(), QStringLiteral("/workouts?partner_id=42&partner_name="));
    const CoopState coop = session->container().read(coopProvider);
    EXPECT_EQ(coop.status, CoopStatus::active);
    EXPECT_EQ(coop.partnerId, std::optional<QString>(QStringLiteral("42")));
    // The answer travels over the socket on its own time, so the local state can be active before
    // the backend has received coop_accept.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const QString& m : backend.webSocketMessages())
            if (m.contains(QStringLiteral("coop_accept"))) return true;
        return false;
    }));
}

TEST_F(HomeScreenTest, IntentsLeftBeforeTheHomeOpenOnceAfterItsFirstFrame) {
    core::ProviderContainer& c = session->container();
    // Set twice before any home exists, to show that two requests left waiting still open the
    // friends a single time.
    c.notifier(pendingOpenFriends).set(1);
    c.notifier(pendingOpenFriends).set(2);
    c.notifier(pendingOpenLessonReconfirm).set(QJsonObject{{"lesson_id", "abc"}});
    // signInClient() is not used here: it waits for /home, which this start does not reach by
    // itself while an intent is pending.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    // The splash leaves the navigation to the push routing: it goes home itself here.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 5000, 100));
    router()->go(QStringLiteral("/home"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return home() && !home()->intents()->opened().isEmpty(); }));
    // Settling before the comparison gives a repeated opening the time to show up in the list.
    settle();
    EXPECT_EQ(home()->intents()->opened(), (QStringList{"friends", "notifications"}))
        << "friends once; a lesson without a numeric id shows the notifications";
    // Both intents are back to their empty values, 0 and no lesson, so a home built later finds
    // nothing left to open.
    EXPECT_EQ(c.read(pendingOpenFriends), 0);
    EXPECT_FALSE(c.read(pendingOpenLessonReconfirm).has_value());
}

}  // namespace

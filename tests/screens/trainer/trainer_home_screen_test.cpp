// The trainer's console in the real program against the demo backend: the
// frame by window width, the top bar per branch, the sidebar's entries,
// quick conversations and counts, "Crea", the current entry going back to
// its first page, the floating bar's tabs and action button, the quick
// actions and the compose menu with the bar's copy on top, the account
// menu, and back requests.

#include "screens/trainer/trainer_home_screen.h"

#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/unread_counters.h"
#include "screens/console_fixture.h"
#include "support/window_driver.h"
#include "screens/shell/shell_parts.h"
#include "screens/trainer/trainer_branch_container.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/elided_text.h"
#include "widgets/shell/home_pager.h"
#include "widgets/shell/sidebar_kit.h"

#include <algorithm>
#include <QJsonArray>

namespace trainer_home_screen_test {

// Runs the trainer's console inside the whole app and checks what each press does to the router's
// location, the current branch and the providers' values. Each test starts the app, signs in
// through the fixture and only then looks widgets up by object name, since those lookups need a
// console on screen. To change the data a test scripts the backend's reply first and then
// invalidates the provider that reads it. What arrives on a later turn is awaited with the test
// clock advancing, while route changes expected in the same turn are compared directly.
const QString kTrainerGet = QStringLiteral("GET");

// Keeps no state of its own: every helper looks the widgets up again, so a pointer it returns is
// good only while that widget lives.
class TrainerShellTest : public testsupport::ConsoleTest {
protected:
    // The reset is called on the class, not on a bar, so what it clears is shared by all the tests
    // in the process and would otherwise pass from one to the next.
    void TearDown() override {
        AppBottomNav::_resetQuickActionsGuard();
        ConsoleTest::TearDown();
    }
    // Null while the screen is not shown, which lets the waits below use it as their condition.
    TrainerHomeScreen* console() { return shown<TrainerHomeScreen>(QStringLiteral("trainerHomeScreen")); }
    // The wait for the console starts only if the sign-in succeeded. Tests assert the result
    // because they dereference console() right after.
    bool landed() { return signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")) && until([&] { return console(); }); }
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Returns once the console's own idea of its width agrees with the limit: 1025 must read as
    // wide, 1024 as narrow. The height plays no part in the wait.
    bool resizeTo(int w, int h) {
        app->resize(w, h);
        return until([&] { return console() && console()->isWide() == (w > 1024); });
    }
    // Takes the branch number, so nav(3) is the community. The floating bar has no tab for branch
    // 2, so there the same page is the tab at position 2.
    SidebarNavItem* nav(int branch) { return shown<SidebarNavItem>(QStringLiteral("trainerNav%1").arg(branch)); }
    QList<BottomNavTab*> tabsOf(AppBottomNav* bar) {
        QList<BottomNavTab*> out;
        // The cast is unchecked: everything the bar returns from tabs() has to be a BottomNavTab.
        // The bar's order is kept, and tests index into it.
        for (QWidget* w : bar->tabs()) out << static_cast<BottomNavTab*>(w);
        return out;
    }
    // The open layer of actions, once it is on screen.
    QuickActionsOverlay* layer() {
        QuickActionsOverlay* open = nullptr;
        // The pointer is assigned inside the condition, so what comes back is what the last poll
        // found, null when no layer was open.
        until([&] { return (open = AppBottomNav::openQuickActions()) && open->isVisible(); });
        return open;
    }
    // Reads the accessible names, so the tests compare what a screen reader would say. The order
    // is that of actionWidgets(), which the tests then index to press an action.
    QStringList actionLabels(QuickActionsOverlay* overlay) {
        QStringList out;
        for (QWidget* a : overlay->actionWidgets()) out << a->accessibleName();
        return out;
    }
    // The text belongs to the label but the press belongs to the entry, hence the label's parent
    // is returned. Null if no visible label has that text before the wait ends.
    QWidget* menuEntry(const QString& label) {
        QWidget* entry = nullptr;
        until([&] {
            for (ElidedText* l : app->findChildren<ElidedText*>(QStringLiteral("menuLabel")))
                if (l->isVisible() && l->text() == label) entry = l->parentWidget();
            return entry != nullptr;
        });
        return entry;
    }
    // No conversation has unread messages, so the sidebar rows expected from this list cannot
    // depend on an unread count. With n at 0 the reply is an empty array, not a missing one.
    QJsonArray conversations(int n) {
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(QJsonObject{{"id", QStringLiteral("c-%1").arg(i)},
                                    {"name", QStringLiteral("Cliente %1").arg(i)},
                                    {"last_message", QStringLiteral("Ciao")},
                                    {"unread_count", 0}});
        return list;
    }
};

TEST_F(TrainerShellTest, TheFrameFollowsTheWidthAndTheTopBarEveryBranchButTheProfile) {
    // One pixel above the limit; the resize to 1024 below is the last narrow width, so the pair
    // pins the boundary from both sides.
    startApp(QSize(1025, 760));
    ASSERT_TRUE(landed());
    TrainerHomeScreen* c = console();
    ASSERT_TRUE(c->sidebar() && c->sidebar()->isVisible());
    EXPECT_EQ(c->sidebar()->width(), 240);
    EXPECT_EQ(c->branchArea()->x(), 240);
    ASSERT_TRUE(c->branchContainer()) << "the router lays the branches out with the trainer's container";
    QStringList labels;
    for (int i = 0; i < 5; ++i) labels << (nav(i) ? nav(i)->label() : QStringLiteral("<none>"));
    EXPECT_EQ(labels, (QStringList{"Utenti", "Allenamenti", "Corsi", "Community", "Profilo"}));
    EXPECT_TRUE(until([&] { return backend.count(kTrainerGet, QStringLiteral("/api/community/pinned")) > 0; }))
        << "the community's showcase is read ahead";

    // The test goes on using c afterwards: the console has to change its frame in place, not be
    // made anew.
    ASSERT_TRUE(resizeTo(1024, 760));
    EXPECT_FALSE(c->sidebar()->isVisible());
    ASSERT_TRUE(c->bottomNav() && c->bottomNav()->isVisible());
    // Where the top bar shows, the page starts right under it; on the profile the bar is hidden
    // and the page takes its room from 0.
    struct Case {
        int branch;
        bool topBar;
        int pageTop;
    } cases[] = {{0, true, TrainerHomeScreen::kTopBarHeight}, {1, true, TrainerHomeScreen::kTopBarHeight},
                 {2, true, TrainerHomeScreen::kTopBarHeight}, {3, true, TrainerHomeScreen::kTopBarHeight},
                 {4, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.branch);
        c->goTo(k.branch);
        ASSERT_TRUE(until([&] { return c->currentBranch() == k.branch; }));
        EXPECT_EQ(c->topBar()->isVisible(), k.topBar);
        EXPECT_EQ(c->branchArea()->y(), k.pageTop);
    }
    // The loop ended on the profile. The bar answers with the branch number, 4, although the
    // profile is the last of its four tabs and so at position 3.
    EXPECT_EQ(c->bottomNav()->selectedIndex(), 4);

    // The tabs: at least 56 wide with 9-pixel labels below 380, else 64 and
    // 11; a longer word widens its tab so that it shows whole.
    struct Width {
        int window;
        bool compact;
        int tab;
    } widths[] = {{379, true, 56}, {380, false, 64}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.window);
        // Both widths are on the narrow side, so resizeTo could not tell when the new layout is
        // in; the wait is on the tabs' compact flag instead.
        app->resize(w.window, 700);
        // value(0) gives null for an empty list, which keeps the index after it from being read
        // before the bar has tabs.
        ASSERT_TRUE(until([&] { return tabsOf(c->bottomNav()).value(0) && tabsOf(c->bottomNav())[0]->isCompact() == w.compact; }));
        for (BottomNavTab* tab : tabsOf(c->bottomNav())) {
            // At 379 px a tab whose natural width is 40 is expected at 56, and one whose natural
            // width is 70 at 70.
            EXPECT_EQ(tab->width(), std::max(w.tab, tab->naturalWidth())) << tab->label().toStdString();
            EXPECT_EQ(tab->shownLabel(), tab->label());
        }
    }
}

TEST_F(TrainerShellTest, TheSidebarListsQuickConversationsAndCountsInFullAndCreaOpensThePostComposerOnTheCommunity) {
    startApp();
    ASSERT_TRUE(landed());
    // Five conversations give three rows, the most the sidebar lists here; none gives no rows and
    // no caption either.
    struct Case {
        int conversations;
        int rows;
    } cases[] = {{0, 0}, {5, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.conversations);
        // Drops the last round's reply before adding the new one. The script has to be in place
        // before the invalidation, which is what makes the provider read again.
        backend.clearScripts();
        backend.script(kTrainerGet, QStringLiteral("/api/messages/conversations"), fake::Reply::json(conversations(k.conversations)));
        session->container().invalidate(conversationsProvider);
        ASSERT_TRUE(until([&] { return allShown<SidebarMessageRow>().size() == k.rows; }));
        bool caption = false;
        for (SidebarSectionLabel* l : allShown<SidebarSectionLabel>()) caption = caption || l->caption() == QStringLiteral("MESSAGGI RAPIDI");
        EXPECT_EQ(caption, k.rows > 0);
    }
    backend.clearScripts();
    session->container().invalidate(conversationsProvider);
    ASSERT_TRUE(until([&] { return !allShown<SidebarMessageRow>().isEmpty(); })) << "the demo trainer's conversations";
    keepShot(QStringLiteral("trainer-shell-1440x900.png"));

    // 150 pending requests read in full; none: no badge.
    struct Count {
        int pending;
        const char* badge;
    } counts[] = {{150, "150"}, {0, ""}};
    for (const Count& k : counts) {
        SCOPED_TRACE(k.pending);
        QJsonArray pending;
        for (int i = 0; i < k.pending; ++i) pending.append(QJsonObject{{"id", QStringLiteral("a-%1").arg(i)}, {"status", "pending"}});
        backend.script(kTrainerGet, QStringLiteral("/api/trainer/appointments/pending"), fake::Reply::json(pending));
        session->container().invalidate(trainerPendingAppointmentsProvider);
        SidebarNavItem* requests = shown<SidebarNavItem>(QStringLiteral("trainerRequests"));
        ASSERT_TRUE(requests);
        ASSERT_TRUE(until([&] { return requests->count() == k.pending; }));
        EXPECT_EQ(requests->badgeText(), QString::fromLatin1(k.badge));
        backend.clearScripts();
    }

    // "Crea" → "Post" from the workouts: the community branch, then the composer's tick.
    nav(1)->activate();
    // Read without a wait: the entry has to change the route within its own press.
    ASSERT_EQ(router()->location(), QStringLiteral("/trainer/workouts"));
    // The provider holds a running count, so the test compares with the value before the press
    // plus one and not with a fixed number.
    const int before = session->container().read(pendingCreatePostProvider);
    shown<SidebarNavItem>(QStringLiteral("trainerCompose"))->activate();
    QWidget* post = menuEntry(QStringLiteral("Post"));
    ASSERT_TRUE(post);
    keepShot(QStringLiteral("trainer-shell-crea-1440x900.png"));
    ASSERT_TRUE(menuEntry(QStringLiteral("Promo / Evento")));
    testsupport::clickThrough(app.get(), post);
    EXPECT_EQ(router()->location(), QStringLiteral("/trainer/community"));
    EXPECT_TRUE(until([&] { return session->container().read(pendingCreatePostProvider) == before + 1; })) << "a frame later";
}

TEST_F(TrainerShellTest, TheCurrentEntryGoesBackToItsFirstPageAnotherKeepsItsStack) {
    startApp();
    ASSERT_TRUE(landed());
    // A page deeper in the clients' branch, so that its stack has something to lose.
    router()->go(QStringLiteral("/trainer/user/u-7"));
    ASSERT_TRUE(until([&] { return router()->location() == QStringLiteral("/trainer/user/u-7"); }));
    nav(3)->activate();
    ASSERT_TRUE(until([&] { return router()->location() == QStringLiteral("/trainer/community"); }));
    EXPECT_TRUE(nav(3)->isSelected());
    nav(0)->activate();
    EXPECT_TRUE(until([&] { return router()->location() == QStringLiteral("/trainer/user/u-7"); })) << "its stack kept";
    // The same call as two lines above with another result, because the clients are now the
    // current branch: the first press restored u-7, this one returns to the branch's root.
    nav(0)->activate();
    EXPECT_TRUE(until([&] { return router()->location() == QStringLiteral("/trainer"); })) << "the current one: its first page";
}

TEST_F(TrainerShellTest, TheActionButtonOpensTheQuickActionsOrOnTheCommunityTheComposeMenu) {
    startApp(QSize(1000, 700));
    ASSERT_TRUE(landed());
    TrainerHomeScreen* c = console();
    AppBottomNav* bar = c->bottomNav();
    ASSERT_TRUE(bar && bar->isVisible());
    QStringList tabLabels;
    for (BottomNavTab* t : tabsOf(bar)) tabLabels << t->label();
    // "Corsi" has no tab on the bar; on a narrow window this test reaches it through the quick
    // actions.
    EXPECT_EQ(tabLabels, (QStringList{"Utenti", "Allenamenti", "Community", "Profilo"}));
    EXPECT_EQ(bar->actionIcon(), AppIcons::chevronUp);

    // The quick actions over the clients, with the bar's copy in close mode on top.
    bar->pressAction();
    QuickActionsOverlay* overlay = layer();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->accessibleName(), QStringLiteral("Trainer Quick Actions"));
    EXPECT_EQ(actionLabels(overlay), (QStringList{"Nuovo", "Corsi", "Turni"}));
    ASSERT_TRUE(overlay->barCopy());
    EXPECT_EQ(overlay->barCopy()->actionIcon(), AppIcons::close);
    keepShot(QStringLiteral("trainer-shell-quick-actions-1000x700.png"));
    // "Corsi": the courses branch, no tab selected.
    QPointer<QuickActionsOverlay> open(overlay);
    static_cast<FocusPressable*>(overlay->actionWidgets()[1])->activate();
    ASSERT_TRUE(until([&] { return !open && router()->location() == QStringLiteral("/trainer/courses"); }));
    for (BottomNavTab* t : tabsOf(bar)) EXPECT_FALSE(t->isSelected()) << t->label().toStdString();
    EXPECT_FALSE(c->branchContainer()->pager()->isVisible()) << "the courses stand in place of the pager";

    // A tab of the copy closes the layer and switches.
    AppBottomNav::_resetQuickActionsGuard();
    bar->pressAction();
    overlay = layer();
    ASSERT_TRUE(overlay);
    open = overlay;
    // Position 2 among the four tabs is the community, whose branch number is 3.
    tabsOf(overlay->barCopy())[2]->activate();
    ASSERT_TRUE(until([&] { return !open && router()->location() == QStringLiteral("/trainer/community"); }));
    EXPECT_TRUE(c->branchContainer()->pager()->isVisible());

    // On the community: the pencil, and the compose menu's one entry raises the banner tick.
    EXPECT_EQ(bar->actionIcon(), NavIcons::pencil);
    const int banners = session->container().read(pendingCreateBannerProvider);
    bar->pressAction();
    overlay = layer();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->accessibleName(), QStringLiteral("Compose"));
    EXPECT_EQ(actionLabels(overlay), (QStringList{"Promo / Evento"}));
    keepShot(QStringLiteral("trainer-shell-compose-1000x700.png"));
    static_cast<FocusPressable*>(overlay->actionWidgets()[0])->activate();
    EXPECT_TRUE(until([&] { return session->container().read(pendingCreateBannerProvider) == banners + 1; }));
    // The community, still the current branch, opens the banner composer (a page above 900 px).
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("bannerComposerPage")) != nullptr; }));
    EXPECT_EQ(c->currentBranch(), 3);
}

TEST_F(TrainerShellTest, TheTopBarShowsCountsInFullAndTheProfileGearOpensTheSettingsList) {
    startApp(QSize(1000, 700));
    ASSERT_TRUE(landed());
    backend.script(kTrainerGet, QStringLiteral("/api/notifications/unread-count"), fake::Reply::json(QJsonObject{{"unread_count", 150}}));
    session->container().invalidate(unreadNotificationsProvider);
    auto* bell = shown<ShellFloatingIcon>(QStringLiteral("trainerTopNotifications"));
    ASSERT_TRUE(bell);
    ASSERT_TRUE(until([&] { return bell->count() == 150; }));
    // A count of three digits shows that the badge does not shorten it.
    EXPECT_EQ(bell->badgeText(), QStringLiteral("150"));
    keepShot(QStringLiteral("trainer-shell-1000x700.png"));
    // Four icons: the account is reached from the profile tab.
    EXPECT_EQ(shown<ShellFloatingIcon>(QStringLiteral("trainerTopAccount")), nullptr);
    console()->goTo(TrainerHomeScreen::kProfileBranch);
    ASSERT_TRUE(until([&] { return shown<KitPressable>(QStringLiteral("proProfileSettings")) != nullptr; }));
    shown<KitPressable>(QStringLiteral("proProfileSettings"))->activate();
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("settingsPage_account")) != nullptr; }));
}

TEST_F(TrainerShellTest, BackGoesToTheClientsAndThereAsksToCloseTheApp) {
    startApp();
    ASSERT_TRUE(landed());
    console()->goTo(3);
    ASSERT_EQ(router()->location(), QStringLiteral("/trainer/community"));
    // The handler is called directly. True means the console dealt with the request itself, here
    // by changing branch and on the second call by asking.
    EXPECT_TRUE(console()->backHandler()->_onBack());
    EXPECT_EQ(router()->location(), QStringLiteral("/trainer"));
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Chiudi app?"))) << "no question on the way back";
    EXPECT_TRUE(console()->backHandler()->_onBack());
    EXPECT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Chiudi app?")); }));
    bool quit = false;
    // Puts a flag in place of the real quit before any button is pressed, so an unwanted quit
    // would show in the check below and not end the test run.
    setAppQuitAction([&quit] { quit = true; });
    AppActionButton* no = nullptr;
    ASSERT_TRUE(until([&] {
        for (AppActionButton* b : allShown<AppActionButton>())
            if (b->label() == QStringLiteral("No")) no = b;
        return no != nullptr;
    }));
    no->activate();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !anyLabelReads(QStringLiteral("Chiudi app?")); })) << "\"No\" closes the question";
    // The action holds a reference to the local flag, so it is taken away before the test returns
    // and the flag goes out of scope.
    setAppQuitAction({});
    EXPECT_FALSE(quit);
    EXPECT_EQ(router()->location(), QStringLiteral("/trainer"));
}

}  // namespace trainer_home_screen_test

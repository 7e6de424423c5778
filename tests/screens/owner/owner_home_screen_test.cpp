// The owner console's shell in the real program: the six destinations and
// their layouts, unread badges, "Crea" on wide and compact windows (and
// nothing while a composer is open), refusal notices that reload the CRM,
// the 60 s unread re-read for owners of several gyms only, the warm-up of
// the owner bundles, the unmarked facilities child page and the back rule.

#include "screens/owner/owner_home_screen.h"

#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/unread_counters.h"
#include "screens/console_fixture.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "screens/shell/shell_parts.h"
#include "support/fake_gym.h"
#include "support/layout_checks.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/desk/gate_event_notice.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <functional>

namespace owner_home_screen_test {

const QString kGet = QStringLiteral("GET");

// Adds the owner console's lookups to the console fixture. They return what is visible at the time
// of the call, so console() and frame() are null while no console is on screen, and tests ask
// again after each change instead of keeping the pointer.
class OwnerShellTest : public testsupport::ConsoleTest {
protected:
    OwnerHomeScreen* console() { return shown<OwnerHomeScreen>(QStringLiteral("ownerHomeScreen")); }
    ProShellFrame* frame() { return console() ? console()->frame() : nullptr; }
    // Signing in is not enough: the console must also be visible, so frame() can be used once this
    // is true.
    bool landed() { return signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")) && console(); }
    // The id that pushed frames are addressed to. The account is dereferenced unchecked, so the
    // name must exist in the fake gym.
    QString ownerId() { return backend.gym().account(QStringLiteral("demo.owner"))->userId; }
    // A running total of GET requests for one path. To see whether something caused a load, take
    // the number first and compare afterwards.
    int gets(const char* path) { return backend.count(kGet, QString::fromLatin1(path)); }
};

// Walks GateNotice through the shapes a frame can have. The name is found under "name",
// "client_name" or "username" and trimmed (" Luca " becomes "Luca"), with "Cliente" when none is
// sent. A label of blanks counts as not sent, so "facility_full" still gives "Sala al completo".
// An unknown code is quoted in the hint: "Motivo: martian".
TEST(OwnerDenialNotice, TheSentTextsWinOverTheReasonCode) {
    struct Case {
        const char* name;
        QJsonObject frame;
        const char* person;
        const char* reason;
        const char* hint;
    } cases[] = {
        {"code only", QJsonObject{{"name", "Sara Conti"}, {"reason", "token_expired"}}, "Sara Conti", "Codice scaduto",
         "QR scaduto: deve rigenerarlo e riprovare."},
        {"sent texts", QJsonObject{{"client_name", " Luca "}, {"reason", "token_expired"}, {"reason_label", "Tessera sospesa"},
                                   {"reason_hint", "Passa in segreteria."}},
         "Luca", "Tessera sospesa", "Passa in segreteria."},
        {"blank label falls back", QJsonObject{{"username", "m.russo"}, {"reason", "facility_full"}, {"reason_label", "  "}},
         "m.russo", "Sala al completo", "La sala è al completo in questo momento."},
        {"unknown code", QJsonObject{{"reason", "martian"}}, "Cliente", "Accesso negato", "Motivo: martian"},
        {"nothing at all", QJsonObject{}, "Cliente", "Accesso negato", "Motivo non specificato."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GateNotice n = GateNotice::denial(c.frame);
        EXPECT_EQ(n.kind, GateNotice::Kind::denial);
        // The table holds UTF-8 literals, and "La sala è al completo" has an accent: reading them
        // as Latin-1 would break the comparison.
        EXPECT_EQ(n.name, QString::fromUtf8(c.person));
        EXPECT_EQ(n.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(n.hint, QString::fromUtf8(c.hint));
        // A refusal stays for 6 s and a check-in, below, for 5 s. The test that waits for a
        // refusal card to leave depends on this length.
        EXPECT_EQ(n.durationMs(), 6000);
    }
    // A guest line needs a real host name: three blanks give no line at all, while "Sara" gives
    // "ospite da Sara".
    const GateNotice blankGuest = GateNotice::checkin(QJsonObject{{"member_name", "Elena"}, {"guest_of", "   "}});
    EXPECT_EQ(blankGuest.name, QStringLiteral("Elena"));
    EXPECT_TRUE(blankGuest.guestLine.isEmpty());
    EXPECT_EQ(blankGuest.durationMs(), 5000);
    EXPECT_EQ(GateNotice::checkin(QJsonObject{{"guest_of", "Sara"}}).guestLine, QStringLiteral("ospite da Sara"));
    EXPECT_EQ(GateNotice::checkin(QJsonObject{}).name, QStringLiteral("Cliente"));
}

// "Agenda team" and "Turni" near the sidebar's foot: on the shift planner
// "Turni" is the current entry and no destination is; back on a destination,
// that one is again.
TEST_F(OwnerShellTest, TheShiftPlannerMarksTurniAndNoDestination) {
    startApp();
    ASSERT_TRUE(landed());
    // The console's frame (the planner shows over it, as the sidebar stays).
    const QPointer<ProShellFrame> shell = frame();
    // Reads the marks from the frame taken at the start, because frame() needs a visible console
    // and the planner covers it. If the frame is deleted, the guarded pointer turns null and the
    // text says so instead of crashing.
    const auto marked = [&] {
        QStringList out;
        if (!shell) return QStringLiteral("<no frame>");
        // Destinations and extra entries are read together and joined, so two marked at once would
        // read "Dashboard|Turni" and fail. A single label proves that exactly one entry is marked.
        for (SidebarNavItem* item : shell->navItems() + shell->extraItems())
            if (item->isSelected()) out << item->label();
        return out.join(QLatin1Char('|'));
    };
    QStringList extras;
    for (SidebarNavItem* item : shell->extraItems()) extras << item->label();
    ASSERT_EQ(extras, (QStringList{"Agenda team", "Turni"}));
    EXPECT_EQ(marked(), QStringLiteral("Dashboard"));
    shell->extraItems().at(1)->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner/shifts"); }));
    // The location changes first and the mark may follow on a later turn, so each gets its own
    // wait.
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return marked() == QStringLiteral("Turni"); })) << marked().toStdString();
    // The planner is left for CRM, opened again and left for the dashboard. This covers a
    // destination other than the one the console started on as well as a return to that one.
    shell->navItems().at(1)->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return marked() == QStringLiteral("CRM"); })) << marked().toStdString();
    shell->extraItems().at(1)->activate();
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return marked() == QStringLiteral("Turni"); })) << marked().toStdString();
    shell->navItems().at(0)->activate();
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return marked() == QStringLiteral("Dashboard"); })) << marked().toStdString();
}

TEST_F(OwnerShellTest, TheDestinationsBadgesAndTheFacilitiesChildPage) {
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_EQ(frame()->navItems().size(), 6);
    QStringList labels;
    for (SidebarNavItem* item : frame()->navItems()) labels << item->label();
    EXPECT_EQ(labels, (QStringList{"Dashboard", "CRM", "Strutture", "Corsi", "Community", "Profilo"}));
    ASSERT_TRUE(shown<SidebarNavItem>(QStringLiteral("proCompose")));
    // Three owner bundles start loading after the first frame; the CRM's (a
    // row per member) waits for its page.
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return gets("/api/owner/dashboard-bundle") > 0 && gets("/api/owner/facilities-bundle") > 0 &&
               gets("/api/owner/settings-bundle") > 0;
    }));
    // Zero loads mean something only once the traffic has stopped; without this wait a CRM load
    // still on its way would go unnoticed.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gets("/api/owner/crm/bundle"), 0);

    auto* notices = shown<SidebarNavItem>(QStringLiteral("proNotifications"));
    struct Case {
        int count;
        const char* badge;
    } cases[] = {{0, ""}, {1, "1"}, {99, "99"}, {150, "99"}};
    // The count is kept as sent and only the text is capped: 150 stays 150 in count() but reads
    // "99". Zero gives an empty badge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Drops the reply of the previous round, so that the number scripted next is the one
        // served.
        backend.clearScripts();
        backend.script(kGet, QStringLiteral("/api/notifications/unread-count"), fake::Reply::json(QJsonObject{{"unread_count", c.count}}));
        // Makes the provider ask the backend again; otherwise it would keep the count of the round
        // before.
        session->container().invalidate(unreadNotificationsProvider);
        // Waits on the number and not on the badge, since 99 and 150 have the same text and the
        // last round would pass before its reply arrived.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return notices->count() == c.count; }));
        EXPECT_EQ(notices->badgeText(), QString::fromLatin1(c.badge));
    }

    // The facilities' child page marks no destination.
    router()->go(QStringLiteral("/owner/facilities"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return frame()->navItems()[2]->isSelected(); }));
    router()->go(QStringLiteral("/owner/facilities/spazi"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner/facilities/spazi"); }));
    for (SidebarNavItem* item : frame()->navItems()) EXPECT_FALSE(item->isSelected()) << item->label().toStdString();

    // The compact layout: the bar, and the round icons with the same badge rule
    // (on the branch's first page: over the child page they stand aside).
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->bottomBar() && frame()->bottomBar()->isVisible(); }));
    EXPECT_EQ(frame()->tabs().size(), 6);
    // The child page is still open after the resize, so the icons are hidden although the layout
    // is compact. Going to the branch's first page brings them out.
    EXPECT_FALSE(frame()->floatingIcons()->isVisible());
    router()->go(QStringLiteral("/owner/facilities"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return frame()->floatingIcons()->isVisible(); }));
    QStringList icons;
    for (ShellFloatingIcon* icon : frame()->floatingIconList())
        if (!icon->isHidden()) icons << icon->objectName();
    // Only the first three are compared, and their order counts; further icons may follow them.
    EXPECT_EQ(icons.mid(0, 3), (QStringList{"proComposeIcon", "proNotificationsIcon", "proMessagesIcon"}));
    EXPECT_EQ(testsupport::floatingIconsBacked(frame()->floatingIconList()), QString()) << "the icons stand on their tray";
    auto* icon = shown<ShellFloatingIcon>(QStringLiteral("proNotificationsIcon"));
    ASSERT_TRUE(icon);
    // The 150 of the last badge round has carried over to the compact layout, and the same
    // function shortens it.
    EXPECT_EQ(icon->count(), 150);
    EXPECT_EQ(sidebarBadgeText(icon->count()), QStringLiteral("99"));
    keepShot(QStringLiteral("owner-shell-1000x700.png"));

    // 1024 is still compact; 1025 has the sidebar, and the branch stays.
    router()->go(QStringLiteral("/owner/facilities/spazi"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner/facilities/spazi"); }));
    app->resize(1024, 760);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->bottomBar()->isVisible(); }));
    EXPECT_FALSE(frame()->sidebar()->isVisible());
    app->resize(1025, 760);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->sidebar()->isVisible(); }));
    EXPECT_FALSE(frame()->bottomBar()->isVisible());
    // Crossing the width limit swaps the sidebar and the bar inside the same console: the child
    // page that was open stays open.
    EXPECT_EQ(router()->location(), QStringLiteral("/owner/facilities/spazi"));
}

// On the compact layout a page pushed over a branch's first page (by code, as
// the dashboard's "Agenda" chip does, or by location, as the facilities' child
// page) has its own top bar: the round icons stand aside until it goes.
TEST_F(OwnerShellTest, TheRoundIconsStandAsideWhileAPageIsPushedOverTheBranch) {
    startApp();
    app->resize(1000, 700);
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->bottomBar() && frame()->bottomBar()->isVisible(); }));
    // Each row names a branch, a way to put a page over it and, where there is one, the pushed
    // page's widget. The last field also decides the way back: a page with a name is left with its
    // own back button, the facilities' page by popping the router.
    const struct {
        const char* name;
        const char* branch;
        std::function<bool()> push;
        const char* pushedPage;
    } cases[] = {
        {"the dashboard's Agenda chip", "/owner",
         [&] {
             QWidget* chip = nullptr;
             // Reports a missing chip by returning false, because an ASSERT_ macro works only in a
             // function returning void. The caller asserts the result.
             if (!until([&] { return (chip = shown<QWidget>(QStringLiteral("teamAgendaChip"))) != nullptr; })) return false;
             QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, chip->rect().center());
             return true;
         },
         "teamAgendaScreen"},
        {"the facilities' child page", "/owner/facilities",
         [&] {
             router()->push(QStringLiteral("/owner/facilities/spazi"));
             return true;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        router()->go(QString::fromLatin1(c.branch));
        // Starts each round from the same state, with the icons visible and nothing pushed, so
        // that their hiding later can be put down to the push.
        ASSERT_TRUE(until([&] { return router()->location() == QLatin1String(c.branch) && frame()->floatingIcons()->isVisible(); }));
        ASSERT_FALSE(frame()->showsPushedPage());
        ASSERT_TRUE(c.push());
        ASSERT_TRUE(until([&] { return frame()->showsPushedPage(); }));
        if (c.pushedPage) { ASSERT_TRUE(until([&] { return shown<QWidget>(QLatin1String(c.pushedPage)) != nullptr; })); }
        // Lets the change of page finish first, so the icons are judged in their final state and
        // not halfway.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_FALSE(frame()->floatingIcons()->isVisible()) << "over the pushed page's own top bar";
        EXPECT_TRUE(frame()->bottomBar()->isVisible());
        keepShot(QStringLiteral("owner-pushed-page-1000x700.png"));
        // Back on the branch's first page, the icons return.
        if (c.pushedPage)
            ASSERT_TRUE(press(QStringLiteral("appModuleBarBack")));
        else
            router()->pop();
        ASSERT_TRUE(until([&] { return !frame()->showsPushedPage() && frame()->floatingIcons()->isVisible(); }));
    }
    // The wide layout has no round icons, pushed page or not.
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->sidebar() && frame()->sidebar()->isVisible(); }));
    // Hidden here because of the width alone, as the last page was already closed in the loop.
    EXPECT_FALSE(frame()->floatingIcons()->isVisible());
}

TEST_F(OwnerShellTest, CreaOpensThePostOrBannerComposerAndNothingWhileOneIsOpen) {
    startApp();
    ASSERT_TRUE(landed());
    auto& c = session->container();
    // Both providers hold a counter that goes up by one for each request to open a composer. The
    // test compares with these starting values, so it does not need them to be zero.
    const int posts = c.read(pendingCreatePostProvider);
    const int banners = c.read(pendingCreateBannerProvider);
    shown<SidebarNavItem>(QStringLiteral("proCompose"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Un messaggio nel feed della palestra")); }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Promo o evento in evidenza in cima alla Palestra")));
    keepShot(QStringLiteral("owner-compose-menu.png"));
    // "Post", the first entry.
    const QList<QWidget*> entries = allShown<QWidget>(QStringLiteral("menuEntry"));
    ASSERT_EQ(entries.size(), 2);
    QTest::mouseClick(entries.first(), Qt::LeftButton, Qt::NoModifier, entries.first()->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return allShown<QWidget>(QStringLiteral("menuEntry")).isEmpty(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/owner/community"); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return c.read(pendingCreatePostProvider) == posts + 1; }));
    // Choosing the post must leave the banner's counter alone.
    EXPECT_EQ(c.read(pendingCreateBannerProvider), banners);
    // The post composer opens and marks itself; closed, the mark falls.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appComposerCard")) != nullptr; }));
    EXPECT_TRUE(c.read(composerActiveProvider));
    // Closing the card is what clears the mark. The wait that follows matters, because a mark
    // still set would block the next composer.
    ASSERT_TRUE(OverlayRoute::pop(shown<QWidget>(QStringLiteral("appComposerCard"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.read(composerActiveProvider); }));

    // While a composer is open nothing starts another.
    frame()->goTo(0);
    // The mark is set by hand with no composer on screen: the refusal comes from this provider,
    // not from looking for a card.
    c.notifier(composerActiveProvider).set(true);
    console()->composeBanner();
    console()->composePost();
    // Gives a wrongly accepted request the time to show itself before the location and the
    // counters are read.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(router()->location(), QStringLiteral("/owner"));
    EXPECT_EQ(c.read(pendingCreatePostProvider), posts + 1);
    EXPECT_EQ(c.read(pendingCreateBannerProvider), banners);

    // Compact: the round icons stand aside while the composer is open, then
    // the compose icon opens the sheet with the banner only.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->bottomBar() && frame()->bottomBar()->isVisible(); }));
    EXPECT_FALSE(frame()->floatingIcons()->isVisible());
    // Clearing the mark alone brings the icons back, without a resize or a change of page.
    c.notifier(composerActiveProvider).set(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame()->floatingIcons()->isVisible(); }));
    shown<ShellFloatingIcon>(QStringLiteral("proComposeIcon"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("ownerComposeSheet")) != nullptr; }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("ownerComposeSheet"))->findChildren<TintedBox*>(QStringLiteral("ownerComposeBanner")).size(), 1);
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Un messaggio nel feed della palestra"))) << "no post on the compact sheet";
    keepShot(QStringLiteral("owner-compose-sheet.png"));
    // Focus and Return take the keyboard's way to the entry, where the post above was chosen with
    // the mouse.
    shown<QWidget>(QStringLiteral("ownerComposeBanner"))->setFocus();
    QTest::keyClick(shown<QWidget>(QStringLiteral("ownerComposeBanner")), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.read(pendingCreateBannerProvider) == banners + 1; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerComposeSheet"))) << "the sheet closed before the composer was asked";
    // The branch switch reaches the router on a later turn of the loop than the tick on a busy machine.
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/owner/community"); }))
        << router()->location().toStdString();
}

// A composer outlives the page that opened it (every page is built again on
// a change of language, accent or date format): when it closes, "Crea" works
// again.
TEST_F(OwnerShellTest, CreaAfterAComposerWhosePageWentOpensTheNextComposer) {
    startApp();
    ASSERT_TRUE(landed());
    auto& c = session->container();
    const int posts = c.read(pendingCreatePostProvider);
    console()->composePost();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appComposerCard")) != nullptr; }));
    ASSERT_TRUE(c.read(composerActiveProvider));
    // A guarded pointer turns null when the widget is destroyed, which is how the test can tell
    // that the page really went.
    const QPointer<QWidget> page = shown<QWidget>(QStringLiteral("CommunityScreen"));
    ASSERT_TRUE(page);
    router()->rebuildPages();
    // Widgets released with deleteLater() stay alive until their DeferredDelete event is
    // delivered. Sending those events here destroys the old page now; without it the pointer could
    // still be set at the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page) << "the page that opened the composer is gone";
    // The composer is still open although its page has gone, and the mark must fall all the same
    // when it closes.
    ASSERT_TRUE(OverlayRoute::pop(shown<QWidget>(QStringLiteral("appComposerCard"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.read(composerActiveProvider); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("appComposerCard")); }));
    console()->composePost();
    // The first call raised the counter to posts + 1 and this one makes it posts + 2. Had the mark
    // stayed set, the second call would be ignored and the counter would stop at posts + 1.
    EXPECT_TRUE(testsupport::waitUntil([&] { return c.read(pendingCreatePostProvider) == posts + 2; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appComposerCard")) != nullptr; }));
    EXPECT_TRUE(c.read(composerActiveProvider));
}

TEST_F(OwnerShellTest, ARefusalShowsItsNoticeAndReloadsTheCrm) {
    startApp();
    ASSERT_TRUE(landed());
    // The refusal arrives over the web socket, so a connection must exist before a frame is sent
    // to the user.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
    // The CRM shown, its bundle followed.
    frame()->navItems().at(1)->activate();
    // The CRM bundle is loaded only when its page is opened, so the page must be on screen for the
    // refusal to cause a new read.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return gets("/api/owner/crm/bundle") > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Read once the traffic has stopped, so that the page's own first load is not mistaken for the
    // reload.
    const int crm = gets("/api/owner/crm/bundle");
    // Only the code is sent, with no label, so the text on the card is the one the program keeps
    // for "no_subscription".
    backend.sendFrameToUser(ownerId(), QJsonObject{{"type", "client_denied"}, {"name", "Marco Russo"}, {"reason", "no_subscription"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("denialNotice")); }));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeName")), QStringLiteral("Marco Russo"));
    EXPECT_EQ(labelText(QStringLiteral("gateNoticeReason")), QStringLiteral("Nessun abbonamento attivo"));
    // The CRM bundle was invalidated: the page shown reads it again.
    EXPECT_TRUE(testsupport::waitUntil([&] { return gets("/api/owner/crm/bundle") > crm; }));
    // A check-in is the desk's: the owner sees no card for it.
    backend.sendFrameToUser(ownerId(), QJsonObject{{"type", "client_checkin"}, {"name", "Sara Conti"}});
    // A card that must not appear can be checked only after the frame has had time to arrive and
    // be handled.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("checkinNotice")));
    // Just past the 6000 ms a refusal stays, on the test's clock.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 6100));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("denialNotice")); }));
}

TEST_F(OwnerShellTest, OnlyAnOwnerOfSeveralGymsHasTheUnreadCountReadEveryMinute) {
    fake::GymAccount solo;
    solo.userId = QStringLiteral("ow-solo-1");
    solo.username = QStringLiteral("solo.owner");
    solo.password = QStringLiteral("demo1234");
    solo.role = QStringLiteral("owner");
    solo.firstName = QStringLiteral("Piero");
    solo.lastName = QStringLiteral("Galli");
    // One gym only; this is the account that must not get the minute timer. It is added before the
    // app starts, so the sign-in below finds it.
    solo.gymIds = {QStringLiteral("g1")};
    backend.gym().addAccount(solo);
    startApp();
    struct Case {
        const char* user;
        bool rereads;
    } cases[] = {{"demo.owner", true}, {"solo.owner", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QStringLiteral("/owner")));
        ASSERT_TRUE(console());
        EXPECT_EQ(console()->refreshesUnread(), c.rereads);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Reads made while the console was opening are left out by taking the number after things
        // have settled.
        const int before = gets("/api/notifications/unread-count");
        // 3 * 60000 + 500 is 180500 ms: the re-reads due at 60, 120 and 180 s all fall inside,
        // with half a second to spare. At least three are expected, since something else may read
        // the count too, but for the single gym even one is too many.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 3 * 60000 + 500, 1000));
        const int reads = gets("/api/notifications/unread-count") - before;
        if (c.rereads)
            EXPECT_GE(reads, 3) << "every 60 s";
        else
            EXPECT_EQ(reads, 0) << "no minute re-read";
        // Both accounts use the same running app, so the first must be back at the login page
        // before the second signs in.
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

TEST_F(OwnerShellTest, BackGoesToTheDashboardAndThereAsksToCloseTheApp) {
    startApp();
    ASSERT_TRUE(landed());
    // Any destination other than the dashboard would do; 4 is the community.
    frame()->goTo(4);
    ASSERT_EQ(router()->location(), QStringLiteral("/owner/community"));
    // The handler is called directly and true means it has dealt with the step back. From another
    // destination that means going to the dashboard, with no question asked.
    EXPECT_TRUE(console()->backHandler()->_onBack());
    EXPECT_EQ(router()->location(), QStringLiteral("/owner"));
    EXPECT_TRUE(frame()->navItems()[0]->isSelected());
    // The same call now starts on the dashboard, where there is nothing to go back to inside the
    // console: it opens the question, and the location stays as it was until someone answers.
    EXPECT_TRUE(console()->backHandler()->_onBack());
    EXPECT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Chiudi app?")); }));
    EXPECT_EQ(router()->location(), QStringLiteral("/owner"));
}

}  // namespace owner_home_screen_test

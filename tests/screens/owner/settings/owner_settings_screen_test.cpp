// The owner's settings in the real program against the fake backend: the
// route with its "section", the Business pages beside the list and pushed
// below 1024, the payment mode switch (the "Pagamenti" page leaves and comes
// back on a refusal), the payments account with its sheet of maintenance
// runs, the card terminals with busy buttons and kept status on a failed
// reload, the fiscal provider refusing a save without a printer address,
// the fiscal fields and the .xlsx export saved and read back, and the
// commission pass with failures counted; the payment mode card's receipt
// printer and the "Ricevute" row that opens the receipts archive.

#include "screens/owner/settings/owner_settings_screen.h"

#include "core/clock.h"
#include "platform/crash_reporting.h"
#include "providers/gym_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/console_fixture.h"
#include "screens/receipts/owner_receipts_screen.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_opener.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "services/fiscal_auto_print_service.h"
#include "services/fiscal_desk_claims.h"
#include "platform/hosted_db.h"
#include "support/fake_realtime.h"
#include "widgets/receipts/fiscal_auto_print_starter.h"
#include "services/owner_service.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_owner_settings.h"
#include "support/fake_print_backend.h"
#include "support/fake_spreadsheet.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/focus_ring.h"
#include "widgets/receipts/fiscal_config_section.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/receipts/receipt_printer_tile.h"
#include "widgets/secret_clipboard.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTest>
#include <algorithm>

namespace owner_settings_screen_test {

// The method and path that most counts, scripts and holds below are keyed by. The payment mode,
// the channel switches, the fiscal fields and the tax regime are all saved through this one
// address, so a count covers them together.
const QString kPost = QStringLiteral("POST");
const QString kGymSettings = QStringLiteral("/api/owner/gym-settings");

// Drives the settings through the running console and looks at both ends: what the page shows and
// which requests the backend recorded. Widgets are looked up by object name again at each use,
// because a load or a save can rebuild the page and leave an older pointer behind. The helpers
// return a bool, so a test wraps them in ASSERT_TRUE and stops at the step that failed.
class OwnerSettingsTest : public testsupport::ConsoleTest {
protected:
    // Pictures show the program's own look (its slim scroll bars).
    void SetUp() override {
        // The console is set up first and the theme laid over it; TearDown undoes the two in the
        // opposite order.
        ConsoleTest::SetUp();
        m_theme.emplace(testsupport::ProgramTheme::picturesWanted());
    }
    void TearDown() override {
        // Tests install dialogs and link openers as lambdas that capture their own local variables
        // by reference. Those variables are gone once the test body has returned, so both hooks
        // are emptied here before anything else is taken down.
        setPlanFileDialogsForTesting({});
        setExternalUrlOpenerForTesting({});
        ConsoleTest::TearDown();
        m_theme.reset();
    }
    // Optional, so that the theme is made in SetUp after the console, not together with the
    // fixture object, and can be dropped at a chosen moment.
    std::optional<testsupport::ProgramTheme> m_theme;
    OwnerSettingsScreen* screen() { return shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen")); }
    // Null while the settings screen is not shown. Waits test it before they ask for a state;
    // after opened() has returned true the tests use it directly.
    OwnerSettingsContent* content() { return screen() ? screen()->content() : nullptr; }
    // Signs the demo owner in, goes to the settings route and waits until the content exists and
    // has finished loading. The section is the route's own word and need not be the page's key:
    // "stripe" lands on the page "pagamenti". The last wait lets the freshly built rows appear
    // before a test looks for them.
    bool opened(const QString& section = QStringLiteral("fiscale"), QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/settings?section=") + section);
        return testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); }) && testsupport::waitUntilQuiet();
    }
    // Waits for the button to appear, then calls activate() on it, so neither its position nor the
    // scrolling matters. It returns false when no such button shows up. It takes the first button
    // of that name; tiles that share one name go through option() instead.
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        testsupport::waitUntil([&] { return (b = shown<KitPressable>(name)) != nullptr; });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // Empty both when no toast is up and when the toast has no message label, so callers can
    // compare the text without a null check.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Advances the test clock while it polls, because toasts come and go by that clock. Each
    // different text met on the way is collected once, so a failure tells what was shown instead
    // of the expected words. The match is exact; tests that know only the beginning of a message
    // poll toastText() themselves.
    testing::AssertionResult toastSays(const QString& text) {
        QStringList seen;
        if (testsupport::waitUntilAdvancing(clock, [&] {
                const QString now = toastText();
                if (!now.isEmpty() && !seen.contains(now)) seen << now;
                return now == text;
            }, 20))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "toasts seen: " << seen.join(QStringLiteral(" | ")).toStdString();
    }
    // The Business pages the navigation lists, in order.
    QStringList navPages() {
        testsupport::waitUntilQuiet();  // views added to a shown page show on the next turn
        static const QStringList business{"fiscale", "liberatoria", "pagamenti", "team", "comunicazioni", "dati"};
        QStringList out;
        // The wide layout names its entries "settingsNavItem_<key>" and the narrow list
        // "settingsPage_<key>". Cutting at the first underscore gives the same key for both, so
        // "settingsNavItem_team" reads "team". Keys outside the business list, such as the account
        // page, are left out, and a key found twice is counted once.
        for (QWidget* w : allShown<QWidget>()) {
            const QString name = w->objectName();
            if (!name.startsWith(QLatin1String("settingsNavItem_")) && !name.startsWith(QLatin1String("settingsPage_"))) continue;
            const QString key = name.section(QLatin1Char('_'), 1);
            if (business.contains(key) && !out.contains(key)) out << key;
        }
        return out;
    }
    // A settings row: its button on wide windows, the row itself on narrow ones.
    bool pressRow(const QString& name) {
        QWidget* row = nullptr;
        testsupport::waitUntil([&] { return (row = shown<QWidget>(name)) != nullptr; });
        if (!row) return false;
        // A hidden button inside the row does not count: then the row itself is the target,
        // provided it can be pressed. If neither can be, the helper returns false and presses
        // nothing.
        KitPressable* target = row->findChild<KitPressable*>(QStringLiteral("settingsRowButton"));
        if (!target || !target->isVisible()) target = qobject_cast<KitPressable*>(row);
        if (!target) return false;
        target->activate();
        return testsupport::waitUntilQuiet();
    }
    // Narrow windows: the list of pages, then one page pushed from it.
    bool narrowListShown() {
        // The route without a section leads to the list and not to one page. Calling this again
        // from a pushed page is how the tests get back to the list.
        router()->go(QStringLiteral("/owner/settings"));
        return testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("settingsMobileList")) != nullptr; }) &&
               testsupport::waitUntilQuiet();
    }
    bool pushNarrowPage(const QString& key) { return press(QStringLiteral("settingsPage_") + key); }
    // Bodies come in the order the backend received them, so last() is the newest save and a whole
    // list can be compared to prove that nothing else was sent.
    QList<QJsonObject> bodies(const QString& method, const QString& path) {
        QList<QJsonObject> out;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) out << r.jsonObject();
        return out;
    }
    // The tiles of one group share an object name and differ only by a dynamic property, such as
    // "mode" or "regime". The result is null when no shown tile has that value, and the callers
    // that activate it at once rely on the tile being there.
    KitPressable* option(const QString& name, const char* property, const QString& value) {
        for (KitPressable* w : allShown<KitPressable>(name))
            if (w->property(property).toString() == value) return w;
        return nullptr;
    }
    // Scrolls the settings page to the printer tile (for the pictures).
    void showTile(QWidget* tile) {
        // An ASSERT in this void helper ends the helper only, not the test that called it; the
        // test is still marked as failed.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
        for (QWidget* p = tile->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                // Only the nearest scroll area around the tile is moved, then the walk up the
                // parents stops.
                scroll->ensureWidgetVisible(tile, 0, 40);
                break;
            }
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // Only sets the active gym. The settings of the new gym arrive later, so a caller has to wait
    // for a value that tells the two gyms apart, such as the account status.
    void switchGym(const QString& id) { session->container().notifier(activeGymIdProvider).set(id); }
};

// Where the gym box's opening hours wrap, at a width: the text before each
// new line ends with the separator between two runs, never inside a run
// ("Lun–Ven 06:30–23:00" stays whole).
testing::AssertionResult wrapsOnlyBetweenRuns(const QString& text, const QFont& font, double width) {
    // Breaks the text the way a label of that font and width would, and notes where each line
    // begins. The first line starts at 0 and is skipped. For a later line the text before its
    // start must end with the dot and its space, since a space at a break stays with the line
    // before. Line starts are character offsets, so the test needs no picture.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    for (int start : starts.mid(1))
        if (!text.left(start).endsWith(QStringLiteral("\u00B7 ")))
            return testing::AssertionFailure() << "a line starts at \"" << text.mid(start).toStdString() << "\"";
    return testing::AssertionSuccess() << starts.size() << " lines";
}

// The window size is the only parameter: the same steps run on wide windows and on a narrow one.
class OwnerSettingsHoursTest : public OwnerSettingsTest, public testing::WithParamInterface<QSize> {};

TEST_P(OwnerSettingsHoursTest, TheGymBoxsOpeningHoursWrapOnlyBetweenRuns) {
    ASSERT_TRUE(opened(QStringLiteral("palestra"), GetParam()));
    QWidget* box = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (box = shown<QWidget>(QStringLiteral("gymHoursValue"))) != nullptr; }));
    auto* label = box->findChild<QLabel*>(QStringLiteral("gymValue"));
    ASSERT_NE(label, nullptr);
    const QString text = label->text();
    ASSERT_TRUE(text.contains(QStringLiteral("\u00B7"))) << text.toStdString() << ": the demo week has several runs";
    // Measured with the label's own font and its contents rectangle, so the check follows the room
    // the layout really gave it.
    EXPECT_TRUE(wrapsOnlyBetweenRuns(text, label->font(), label->contentsRect().width()));
    // Squeezed to half its length it still breaks only between runs.
    EXPECT_TRUE(wrapsOnlyBetweenRuns(text, label->font(), QFontMetricsF(label->font()).horizontalAdvance(text) / 2));
    // One outline: on a narrow page the section's card holds the gym box's content.
    auto* card = shown<TintedBox>(QStringLiteral("gymInfoCard"));
    ASSERT_NE(card, nullptr);
    // At 1440 and 1100 the gym box draws its own outline. At 800 its border is fully transparent,
    // because a second outline inside the section's card would show as a double frame.
    EXPECT_EQ(card->look().border.alpha() > 0, GetParam().width() > 1024);
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    keepShot(QStringLiteral("owner-settings-palestra-") + size + QStringLiteral(".png"));
    // What follows concerns the list of sections beside the page, which belongs to the wide
    // layout. The 800 px run ends here.
    if (GetParam().width() <= 1024) return;
    // "Accessi e docce" with the turnstile card open, scrolled to its end,
    // lights "Docce", its last section.
    content()->showPage(QStringLiteral("accessi"));
    auto* desk = shown<SettingsDesktopView>(QStringLiteral("settingsDesktop"));
    ASSERT_NE(desk, nullptr);
    // The page key is waited for before the turnstile card is pressed, so the button is searched
    // on the new page and not on the one being left.
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk->pageKey() == QStringLiteral("accessi"); }));
    ASSERT_TRUE(press(QStringLiteral("turnstileHeader")));
    QScrollBar* bar = desk->pageScroll()->verticalScrollBar();
    // The opened card has to be laid out before the bar has a range. With a maximum of 0 the later
    // jump to the end would move nothing, and the last section could not light up.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("turnstileBody")) && bar->maximum() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Checked at the top first, so that the 1 read after the scroll is known to come from the
    // scroll and not from an earlier state.
    EXPECT_EQ(desk->activeSection(), 0);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(desk->activeSection(), 1);
    keepShot(QStringLiteral("owner-settings-accessi-end-") + size + QStringLiteral(".png"));
}

// Two sizes on the wide side of the 1024 px limit and one below it. 1100 is close to the limit, so
// the wide layout is also tried with little room for the text.
INSTANTIATE_TEST_SUITE_P(Sizes, OwnerSettingsHoursTest, testing::Values(QSize(1440, 900), QSize(1100, 700), QSize(800, 700)));

// Opened with the settings bundle already read (the console reads it after
// its first frame), the settings window builds its navigation and its page
// once, as it first shows, and that build shows the bundle: its content's
// start, which applies the bundle at once, builds nothing of its own.
TEST_F(OwnerSettingsTest, TheSettingsWindowOverAReadBundleIsBuiltOnce) {
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const core::AsyncValue<QJsonObject> v = session->container().read(ownerSettingsBundleProvider);
        // A value that is being read again still counts as loading. Both conditions make sure that
        // the bundle is at rest, since a reload ending later could cause a second build that has
        // nothing to do with opening the window.
        return v.hasValue() && !v.isLoading();
    }));
    const auto window = [this] { return shown<SettingsDesktopView>(QStringLiteral("settingsDesktop")); };
    // Started without waiting for its end, so the test can go on and look for the window while the
    // opener is still at work.
    platform::runDetached(openOwnerSettings(app.get(), session->container()));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return window() != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Counted only after the event loop is quiet. A second build queued by the content's start
    // would have run by then and would raise the count to 2.
    EXPECT_EQ(window()->builds(), 1);
    EXPECT_EQ(window()->pageKey(), QStringLiteral("account"));
    EXPECT_NE(shown<QWidget>(QStringLiteral("ownerAccountData")), nullptr) << "the page's rows are there";
    EXPECT_FALSE(window()->findChildren<QLabel*>().isEmpty());
    // The window is closed and seen to be gone inside the test, so it is not left over the shell
    // when the fixture takes the console down.
    window()->closeWindow();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return window() == nullptr; }));
}

// Over 1024 px the shell opens the settings as a window over itself: a row
// of that window that opens a page ("Ricevute", "Dati e documenti") opens
// it above the window, which steps out of sight until the page closes and
// is then found on the same page.
TEST_F(OwnerSettingsTest, RowsOfTheSettingsWindowOpenTheirPagesAboveIt) {
    // Each row gives the settings page to open, the row to press on it and the object name of the
    // screen that must come up.
    struct Case {
        const char* page;
        const char* row;
        const char* opens;
    };
    const Case cases[] = {
        {"fiscale", "ownerSettingsReceipts", "ownerReceiptsScreen"},
        {"account", "ownerAccountData", "ownerDataLegalScreen"},
    };
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    const auto window = [this] { return shown<SettingsDesktopView>(QStringLiteral("settingsDesktop")); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QString opens = QString::fromLatin1(c.opens);
        platform::runDetached(openOwnerSettings(app.get(), session->container()));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return window() != nullptr; }));
        // The page is picked on the window itself, without the route: here the settings lie over
        // the shell as a window, and the path under them is still the console's.
        window()->openSettingsPage(QString::fromLatin1(c.page));
        ASSERT_TRUE(pressRow(QString::fromLatin1(c.row)));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(opens) != nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(window(), nullptr) << "the page opens above the settings window, never behind it";
        ASSERT_TRUE(press(QStringLiteral("appModuleBarBack")));
        // Two things have to be true at once: the opened page is gone and the settings window is
        // in sight again. Waiting for the first alone could catch the moment between them.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(opens) && window(); }))
            << "the window comes back as it was";
        EXPECT_EQ(window()->pageKey(), QString::fromLatin1(c.page));
        // Closed at the end of each round, so that the next round opens a window of its own and
        // cannot find the previous one.
        window()->closeWindow();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return window() == nullptr; }));
    }
}

TEST_F(OwnerSettingsTest, TheRouteShowsTheBusinessPagesAndTheSectionPicksOne) {
    // The word "stripe" in the route is not a page key. The content turns it into the page
    // "pagamenti", which is what the next checks read.
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("neutralPage")));
    EXPECT_EQ(content()->pageKey(), "pagamenti");
    EXPECT_EQ(navPages(), (QStringList{"fiscale", "liberatoria", "pagamenti", "team", "comunicazioni", "dati"}));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("quorinCard")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("posCard")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("quorinSettingsGear"))) << "Milano's account is connected";
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Sandbox")));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Reception")));
    keepShot(QStringLiteral("owner-settings-pagamenti-1440x900.png"));

    ASSERT_TRUE(press(QStringLiteral("settingsNavItem_fiscale")));
    EXPECT_EQ(content()->pageKey(), "fiscale");
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsFiscal")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsPaymentMode")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("taxDisclosureBox"))) << "Milano's regime has a disclosure";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("fiscalReceiptSeries"))) << "the owner has two gyms";
    keepShot(QStringLiteral("owner-settings-fiscale-1440x900.png"));

    // Below 1024 the list pushes one page.
    app->resize(1000, 700);
    // The switch to the narrow layout follows the resize event, so the test waits until the screen
    // itself reports it. Lookups made earlier could still find the wide layout's widgets.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen() && !screen()->wide(); }));
    ASSERT_TRUE(narrowListShown());
    // The fiscal card was on view in the wide layout. Its absence shows that the narrow list
    // stands alone, with no page beside it.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("fiscalCard")));
    ASSERT_TRUE(pushNarrowPage(QStringLiteral("team")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("commissionsCard")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsRoles")));
    keepShot(QStringLiteral("owner-settings-team-1000x700.png"));
    // "Fiscale" on its own page: the regime tiles, the demo gym's in force.
    ASSERT_TRUE(narrowListShown());
    ASSERT_TRUE(pushNarrowPage(QStringLiteral("fiscale")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return option(QStringLiteral("taxRegimeTile"), "regime", QStringLiteral("ssd")) != nullptr; }));
    // The tile is looked up a second time for its state; the wait before it only proves that the
    // regime is offered.
    EXPECT_TRUE(option(QStringLiteral("taxRegimeTile"), "regime", QStringLiteral("ssd"))->property("selected").toBool());
    keepShot(QStringLiteral("owner-settings-fiscale-1000x700.png"));
}

TEST_F(OwnerSettingsTest, TheTeamRowOpensTheStaffRolesScreen) {
    ASSERT_TRUE(opened());
    QWidget* entry = shown<QWidget>(QStringLiteral("settingsNavItem_team"));
    ASSERT_TRUE(entry);
    // A real mouse click in the middle of the entry, where other tests call activate(). It also
    // covers that nothing lies over the entry and that it takes the press itself.
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(pressRow(QStringLiteral("ownerSettingsRoles")));
    StaffRolesScreen* roles = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        roles = shown<StaffRolesScreen>(QStringLiteral("staffRolesScreen"));
        // The screen may be up before its roles have arrived, so the wait also asks for a first
        // row. Without it the list of ids could be read while still empty.
        return roles && shown<QWidget>(QStringLiteral("roleRow"));
    }));
    QStringList ids;
    for (QWidget* r : app->findChildren<QWidget*>(QStringLiteral("roleRow")))
        if (r->isVisible()) ids << r->property("roleId").toString();
    EXPECT_EQ(ids, (QStringList{"r-1", "r-2"}));

    // Escape closes the roles editor, back to the settings window it came from.
    QWidget* focus = QApplication::focusWidget();
    // A key event needs a widget to go to. It is sent to the focused one when that lies inside the
    // roles editor, as a key press would be, and otherwise to the editor itself.
    QTest::keyClick(focus && roles->isAncestorOf(focus) ? focus : static_cast<QWidget*>(roles), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<StaffRolesScreen>(QStringLiteral("staffRolesScreen")); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsNavItem_team"))) << "the settings window is back";

    // Opened again, with the focus nowhere (as after a dialog over it closed):
    // the window takes the Escape and the editor on top closes.
    ASSERT_TRUE(pressRow(QStringLiteral("ownerSettingsRoles")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<StaffRolesScreen>(QStringLiteral("staffRolesScreen")); }));
    // Focus is taken away on purpose, and the ASSERT below makes sure it is gone. If some widget
    // of the editor kept it, the second Escape would only repeat the first case.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // Sent to the main window, which has to pass the Escape on to whatever lies on top.
    QTest::keyClick(app.get(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<StaffRolesScreen>(QStringLiteral("staffRolesScreen")); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsNavItem_team"))) << "the settings window is back";
}

TEST_F(OwnerSettingsTest, FiscaleHoldsTheReceiptPrinterAndOpensTheReceiptsArchive) {
    // The default printer is remembered by the service and not by the page, so it is cleared
    // before the test and again at its end. Otherwise the check that the tile starts without a
    // printer would depend on what ran earlier.
    ReceiptPrintService::clearDefaultPrinter();
    // The false printers are put in place before the page opens, because the tile reads the
    // printers as it loads. The object has to live for the whole test, since the tile of the
    // narrow layout reads them again.
    testsupport::FakePrintBackend printers(testsupport::freshDir(QStringLiteral("owner-settings-print")));
    ASSERT_TRUE(opened(QStringLiteral("payment_mode")));
    // The tile stands in the payment mode card, below the two options.
    ReceiptPrinterTile* tile = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (tile = shown<ReceiptPrinterTile>(QStringLiteral("receiptPrinterTile"))) != nullptr; }));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("paymentModeCard")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("paymentModeCard"))->isAncestorOf(tile));
    // Until its load has ended the tile has no printer to tell of, and the next check would pass
    // for the wrong reason.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !tile->loading(); }));
    EXPECT_FALSE(tile->printer());
    ASSERT_TRUE(press(QStringLiteral("receiptPrinterChoose")));
    ASSERT_TRUE(press(QStringLiteral("printerRow_Ufficio")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return tile->printer().has_value(); }));
    EXPECT_EQ(tile->printer()->url, testsupport::FakePrintBackend::office().url);
    // Asks the service as well as the tile: the tile could show the choice without having stored
    // it. With nothing stored, value_or() gives an empty printer, so the comparison fails cleanly
    // instead of reading an empty optional.
    EXPECT_EQ(ReceiptPrintService::getDefaultPrinter().value_or(SystemPrinter()).url, testsupport::FakePrintBackend::office().url);
    // A rebuild of the page (here a mode switch) keeps the same tile and what it read.
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("manual"))->activate();
    // The end of saving is not enough, since the page is rebuilt by the reload that follows. The
    // wait also asks for a second applied load, the first being the one that opened the page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->savingPaymentMode() && content()->loadsApplied() >= 2; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Compares pointers: the very same tile must stand in the rebuilt card. A new tile would show
    // the same name too, but only after reading the printers again.
    EXPECT_EQ(shown<ReceiptPrinterTile>(QStringLiteral("receiptPrinterTile")), tile);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("paymentModeCard"))->isAncestorOf(tile));
    EXPECT_EQ(labelText(QStringLiteral("receiptPrinterStatus")), QStringLiteral("Predefinita: ") + testsupport::FakePrintBackend::office().name);
    showTile(tile);
    keepShot(QStringLiteral("owner-settings-printer-1440x900.png"));

    // "Ricevute" → the archive of the gym's receipts, and back.
    const auto openArchive = [&](const QString& shot) {
        // Remembered before the row is pressed, because afterwards the archive covers the
        // settings. Only when they were in view to begin with does the step back have to show them
        // again.
        const bool settingsShown = screen() != nullptr;
        ASSERT_TRUE(pressRow(QStringLiteral("ownerSettingsReceipts")));
        OwnerReceiptsScreen* archive = nullptr;
        // The pointer is set again in each turn of the wait, and the archive counts as open only
        // once it has stopped loading. The list of receipts read below would otherwise still be
        // empty.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            archive = shown<OwnerReceiptsScreen>(QStringLiteral("ownerReceiptsScreen"));
            return archive && !archive->loading();
        }));
        EXPECT_EQ(screen(), nullptr) << "the archive opens over the settings, never behind them";
        EXPECT_FALSE(archive->receipts().isEmpty()) << "the owner reads the gym's receipts";
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(shot);
        ASSERT_TRUE(press(QStringLiteral("appModuleBarBack")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<OwnerReceiptsScreen>(QStringLiteral("ownerReceiptsScreen")); }));
        if (settingsShown) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return screen() != nullptr; })) << "the settings come back as they were";
        }
    };
    ASSERT_TRUE(screen());
    openArchive(QStringLiteral("owner-settings-receipts-1440x900.png"));

    // Compact: the list pushes "Fiscale"; the tile there shows the same printer.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen() && !screen()->wide(); }));
    ASSERT_TRUE(narrowListShown());
    ASSERT_TRUE(pushNarrowPage(QStringLiteral("fiscale")));
    // The narrow page is laid out anew, so the tile is looked up again and the old pointer is not
    // used. Its own load has to end before its printer can be compared.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (tile = shown<ReceiptPrinterTile>(QStringLiteral("receiptPrinterTile"))) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !tile->loading(); }));
    EXPECT_EQ(tile->printer().value_or(SystemPrinter()).url, testsupport::FakePrintBackend::office().url);
    showTile(tile);
    keepShot(QStringLiteral("owner-settings-printer-1000x700.png"));
    openArchive(QStringLiteral("owner-settings-receipts-1000x700.png"));
    ReceiptPrintService::clearDefaultPrinter();
}

TEST_F(OwnerSettingsTest, PaymentModeSwitchesAtOnceAndARefusalBringsPagamentiBack) {
    ASSERT_TRUE(opened());
    backend.script(kPost, kGymSettings, fake::Reply::detail(400, QStringLiteral("Non ora")), 1);
    // Holding the answer keeps the save under way for as long as the test needs. Only then can the
    // page be seen between the tap and the refusal; an immediate answer might undo the change
    // before it is looked at.
    backend.setAnswersHeld(true, kGymSettings);
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("manual"))->activate();
    // The scripted refusal is good for one request, so the test waits until the first save has
    // reached the backend before it does anything else.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kGymSettings) == 1; }));
    EXPECT_EQ(content()->paymentMode(), "manual") << "shown before the reply";
    EXPECT_EQ(navPages(), (QStringList{"fiscale", "liberatoria", "team", "comunicazioni", "dati"}));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("manualModeNotice")));
    // A tap while saving does nothing.
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("stripe"))->activate();
    // Holding is ended before the waiting answer is released. The other way round, a request sent
    // in reaction to the answer could be held in its turn and stall the test.
    backend.setAnswersHeld(false, kGymSettings);
    backend.releaseHeld(kGymSettings);
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Non ora")));
    EXPECT_EQ(content()->paymentMode(), "stripe");
    EXPECT_EQ(navPages(), (QStringList{"fiscale", "liberatoria", "pagamenti", "team", "comunicazioni", "dati"}));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("manualModeNotice")));
    // One request in total proves that the tap made during the save was dropped. Had it been
    // queued, a second POST would follow the refusal.
    EXPECT_EQ(backend.count(kPost, kGymSettings), 1);

    // Tapping the selected option sends nothing; the other one saves and the reload keeps it.
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("stripe"))->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kGymSettings), 1);
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("manual"))->activate();
    // The new mode is shown before it is confirmed, so seeing "manual" proves little. After the
    // second applied load the page shows what the backend returned, which is what the checks below
    // are about.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->savingPaymentMode() && content()->loadsApplied() >= 2; }));
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"payment_mode", "manual"}})) << "one key per body";
    EXPECT_EQ(content()->paymentMode(), "manual");
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(navPages(), (QStringList{"fiscale", "liberatoria", "team", "comunicazioni", "dati"}));
    keepShot(QStringLiteral("owner-settings-manual-1440x900.png"));
}

TEST_F(OwnerSettingsTest, TheQuorinSheetRunsItsBackfillsAndKeepsTheirSpinners) {
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    ASSERT_TRUE(press(QStringLiteral("quorinSettingsGear")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->sheetOpen() && shown<QWidget>(QStringLiteral("quorinSettingsBody")); }));
    keepShot(QStringLiteral("owner-settings-quorin-sheet-1440x900.png"));
    const QString refunds = QStringLiteral("/api/owner/backfill-stripe-refunds");
    const QString emails = QStringLiteral("/api/owner/backfill-stripe-customer-emails");
    // No path is given, so the answers of all runs are held and two of them can be seen at work at
    // the same time.
    backend.setAnswersHeld(true);
    ASSERT_TRUE(press(QStringLiteral("quorinRefunds")));
    ASSERT_TRUE(press(QStringLiteral("quorinCustomerEmails")));
    // Both requests have to be waiting before the spinners are checked, so the two flags are known
    // to be up together.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(refunds) == 1 && backend.heldCount(emails) == 1; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("quorinRefundsSpinner")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("quorinCustomerEmailsSpinner")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("quorinRefunds"))->isShownEnabled()) << "a running button takes no taps";
    // A run that was not started stays available, so the runs do not block one another as a group.
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("quorinTaxRates"))->isShownEnabled());
    // The number of days travels in the query, and the JSON body carries no key.
    EXPECT_EQ(backend.requests(kPost, refunds).first().queryValue("days"), std::optional<QString>("180"));
    EXPECT_EQ(backend.requests(kPost, refunds).first().jsonObject(), QJsonObject());
    // Only the refund run is let go, while the e-mail run is still held. A flag shared by the two,
    // or a sheet rebuilt without its state, would show at the spinner checks that follow.
    backend.releaseHeld(refunds);
    ASSERT_TRUE(toastSays(QString::fromUtf8("2 storni inseriti su 9 rimborsi trovati · 6 già presenti · 1 senza riga originale")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("quorinRefundsSpinner")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("quorinCustomerEmailsSpinner"))) << "each run clears only its own flag";
    backend.setAnswersHeld(false);
    backend.releaseHeld(emails);
    ASSERT_TRUE(toastSays(QString::fromUtf8("Aggiornati 37 / 41 clienti · 4 senza email a registro")));

    // A refused run says why, with its own prefix.
    backend.script(kPost, QStringLiteral("/api/owner/sync-stripe-branding"), fake::Reply::detail(502, QStringLiteral("Stripe non risponde")), 1);
    ASSERT_TRUE(press(QStringLiteral("quorinBrandingSync")));
    // This button puts "Errore sincronizzazione: " before the backend's reason, where the other
    // saves use "Errore: ". The exact match would notice a prefix shared by mistake.
    ASSERT_TRUE(toastSays(QStringLiteral("Errore sincronizzazione: Stripe non risponde")));
    // A count of the wrong type fails the run.
    backend.script(kPost, QStringLiteral("/api/owner/backfill-stripe-tax-rates"), fake::Reply::json(QJsonObject{{"updated", "tre"}}), 1);
    ASSERT_TRUE(press(QStringLiteral("quorinTaxRates")));
    // Only the beginning is compared, because the reason after the prefix is the parser's own
    // wording and not a text of the page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().startsWith(QStringLiteral("Errore: ")); }, 20));
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->sheetOpen(); }));
    content()->_refreshActiveSheet();  // nothing open: nothing to raise
}

TEST_F(OwnerSettingsTest, AChannelRefusalBringsBackWhatTheBackendHolds) {
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    // Both channels off on the backend (not the page's default of on), read by the page.
    const std::shared_ptr<OwnerService> service = session->container().read(ownerServiceProvider);
    // The change goes through the service and past the page, whose switches still show the old
    // state. The load after it brings the page to off, so a rollback to a built-in default of on
    // can be told apart from a rollback to the stored value.
    testsupport::run(service->updateGymSettings(QJsonObject{{"accepts_pos_payment", false}, {"accepts_online_payment", false}}));
    testsupport::run(content()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    struct Channel {
        const char* toggle;
        // A pointer to a data member lets one loop read either flag of the content; the string
        // beside it is the key the same flag has in the request.
        bool OwnerSettingsContent::*shown;
        const char* key;
    };
    const Channel channels[] = {{"quorinPosToggle", &OwnerSettingsContent::_acceptsPosPayment, "accepts_pos_payment"},
                                {"quorinOnlineToggle", &OwnerSettingsContent::_acceptsOnlinePayment, "accepts_online_payment"}};
    for (const Channel& ch : channels) {
        SCOPED_TRACE(ch.key);
        ASSERT_FALSE(content()->*ch.shown) << "read from the backend";
        // Emptied in each round, so the list of bodies compared below holds this switch's request
        // alone.
        backend.clearRequests();
        backend.script(kPost, kGymSettings, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
        // The name belongs to the row, and the switch inside it is what turns. The refusal
        // scripted just before meets this request, as it is the next POST to the settings.
        shown<QWidget>(QString::fromLatin1(ch.toggle))->findChild<AppSwitch*>()->toggle();
        EXPECT_TRUE(content()->*ch.shown) << "shown at once";
        ASSERT_TRUE(toastSays(QStringLiteral("Errore: Errore interno")));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Exactly one request with exactly one key: the rollback is not itself a save, and the
        // other channel is not sent along.
        EXPECT_EQ(bodies(kPost, kGymSettings), (QList<QJsonObject>{{{QString::fromLatin1(ch.key), true}}}));
        EXPECT_FALSE(content()->*ch.shown) << "back to what the backend holds, not to the page's default";
        // Both rounds end with the same message. If the first toast were still up, the second
        // round's wait would accept it before its own request had been answered.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [] { return currentAppToast() == nullptr; }, 60)) << "the toast leaves";
    }
}

TEST_F(OwnerSettingsTest, ChannelSwitchRefusalRollsBackOnlyItsOwnChange) {
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    backend.script(kPost, kGymSettings, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    // With the answers held, both changes are under way together. This is the situation in which a
    // rollback that restored the whole state would also undo the neighbour's change.
    backend.setAnswersHeld(true, kGymSettings);
    auto toggle = [&](const QString& name) { shown<QWidget>(name)->findChild<AppSwitch*>()->toggle(); };
    toggle(QStringLiteral("quorinOnlineToggle"));  // refused
    // The one scripted refusal belongs to the first request to arrive. Waiting for it here ties
    // the refusal to the online channel, and the fee change after it gets the normal answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kGymSettings) == 1; }));
    toggle(QStringLiteral("quorinFeeToggle"));  // accepted
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kGymSettings) == 2; }));
    backend.setAnswersHeld(false, kGymSettings);
    backend.releaseHeld(kGymSettings);
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Errore interno")));
    EXPECT_TRUE(content()->_acceptsOnlinePayment) << "the refused change is taken back";
    EXPECT_FALSE(content()->_clientPaysServiceFee) << "the other change stays";
    // The order of the bodies confirms which request was refused. It also shows that the fee
    // switch is stored as a word naming who pays, "gym", and not as true or false.
    EXPECT_EQ(bodies(kPost, kGymSettings), (QList<QJsonObject>{{{"accepts_online_payment", false}}, {{"service_fee_payer", "gym"}}}));

    // Three quick taps on one channel, the first refused: the newer taps stay.
    backend.clearRequests();
    backend.script(kPost, kGymSettings, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    backend.setAnswersHeld(true, kGymSettings);
    for (int tap = 1; tap <= 3; ++tap) {
        toggle(QStringLiteral("quorinOnlineToggle"));
        // Each tap has to arrive before the next one is made, so that the refusal falls on the
        // first of the three and not on a later one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kGymSettings) == tap; }));
    }
    EXPECT_FALSE(content()->_acceptsOnlinePayment) << "off, on, off";
    backend.setAnswersHeld(false, kGymSettings);
    backend.releaseHeld(kGymSettings);
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Errore interno")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Before the first tap the channel was on. A rollback to that remembered value would show on
    // here, although the last request, off, was accepted. A refusal may therefore undo the page
    // only when no newer tap has been made on the same channel.
    EXPECT_FALSE(content()->_acceptsOnlinePayment) << "the first tap's refusal does not undo the third";
    // The newest refused: what the backend holds comes back (off, from the third tap).
    backend.script(kPost, kGymSettings, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    // The channel is off, so this tap asks for on and is refused. It is the newest change, so this
    // time the rollback applies and returns to off.
    toggle(QStringLiteral("quorinOnlineToggle"));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Errore interno")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(content()->_acceptsOnlinePayment);
}

TEST_F(OwnerSettingsTest, TerminalButtonsAreBusyAndAFailedReloadKeepsTheStatus) {
    ASSERT_TRUE(opened(QStringLiteral("fiscale")));
    // Torino: a pending account, no location yet; it shows once in card-payments mode.
    switchGym(QStringLiteral("g2"));
    // The two gyms have different account statuses, so "pending" is the sign that the second gym's
    // settings have replaced the first's.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->stripeStatus() == QLatin1String("pending"); }));
    // This gym takes payments by hand, so its payments page is not in the navigation until the
    // mode is changed. That is why the test switches the mode before it opens the page.
    EXPECT_EQ(content()->paymentMode(), "manual");
    EXPECT_EQ(navPages(), (QStringList{"fiscale", "liberatoria", "team", "comunicazioni", "dati"}));
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("stripe"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->savingPaymentMode() && content()->paymentMode() == QLatin1String("stripe"); }));
    content()->showPage(QStringLiteral("pagamenti"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Nine requirements are outstanding: six are listed and one more line counts the other three,
    // the same cut as in requirementLines().
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("quorinRequirement")).size(), 6);
    EXPECT_EQ(labelText(QStringLiteral("quorinRequirementMore")), QString::fromUtf8("… e altri 3"));
    EXPECT_EQ(content()->terminalStatus(), "no_location");
    keepShot(QStringLiteral("owner-settings-torino-pending-1440x900.png"));

    const QString create = QStringLiteral("/api/terminal/create-location");
    shown<QLineEdit>(QStringLiteral("terminalLine1"))->setText(QStringLiteral("Via Po 12"));
    // Typed key by key, which makes the field emit textEdited as it does for a person; setText()
    // emits only textChanged. The typed text has to survive the page's rebuilds on its way to the
    // request checked below.
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("terminalCity")), QStringLiteral("Torino"));
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("terminalPostalCode")), QStringLiteral("10123"));
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("terminalState")), QStringLiteral("TO"));
    backend.setAnswersHeld(true, create);
    ASSERT_TRUE(press(QStringLiteral("terminalCreateLocation")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(create) == 1; }));
    // Read while the answer is held, since the counter is what keeps the button busy.
    EXPECT_EQ(content()->terminalRequestsRunning(), 1);
    shown<KitPressable>(QStringLiteral("terminalCreateLocation"))->activate();  // busy: no second location
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The second press was made while the first request was waiting. A count of 1 shows that it
    // was ignored and did not create another location.
    EXPECT_EQ(backend.count(kPost, create), 1);
    backend.setAnswersHeld(false, create);
    backend.releaseHeld(create);
    // Having a location moves the status from "no_location" to "no_reader", the next missing
    // thing. It is reached without a call from the test, so the page reads the status again by
    // itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->terminalStatus() == QLatin1String("no_reader"); }));
    const QJsonObject address = bodies(kPost, create).first().value("address").toObject();
    EXPECT_EQ(address.value("city").toString(), "Torino") << "typed text kept across the rebuilds";
    // The test filled in no country, so the page adds it to the address.
    EXPECT_EQ(address.value("country").toString(), "IT");

    // A refused registration code says why and reloads.
    const int readersBefore = backend.count(QStringLiteral("GET"), QStringLiteral("/api/terminal/readers"));
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("terminalRegistrationCode")), QStringLiteral("123"));
    ASSERT_TRUE(press(QStringLiteral("terminalRegister")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Codice di registrazione non valido")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/terminal/readers")) > readersBefore; }));

    // A failed reload after a good registration keeps what is shown, with an error toast.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/terminal/readers"), fake::Reply::detail(503, QStringLiteral("giù")), 1);
    shown<QLineEdit>(QStringLiteral("terminalRegistrationCode"))->setText(QStringLiteral("blue-fox-red"));
    // Two answers matter here: the registration succeeds, and the reload after it is refused. The
    // toast speaks of the status that could not be refreshed, not of the registration.
    ASSERT_TRUE(press(QStringLiteral("terminalRegister")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: stato del terminale non aggiornato")));
    // The reader is registered on the backend by now, yet the page keeps the last status it read
    // and does not guess. The explicit load below then finds "registered".
    EXPECT_EQ(content()->terminalStatus(), "no_reader");
    content()->_loadTerminalStatus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->terminalStatus() == QLatin1String("registered"); }));
}

TEST_F(OwnerSettingsTest, FiscalProviderRefusesAMaskedAddressAndScansNothingWithoutANetwork) {
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    FiscalConfigSection* section = nullptr;
    // Found by its type instead of a name. The section loads separately from the page around it,
    // so its own loading flag is waited for as well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    EXPECT_EQ(section->provider(), "local_app");
    EXPECT_EQ(section->providers().first().label, "Nessuno (esente)");
    ASSERT_TRUE(section->adeCounts().has_value());
    // The first number is the queue and the second what has been sent: the push at the end of this
    // test takes the first to 0 and names 3 receipts.
    EXPECT_EQ(*section->adeCounts(), (QList<int>{3, 41, 1}));
    // The hidden address leaves the field empty; saving without one is refused without a request.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-provider"),
                   fake::Reply::json(QJsonObject{{"fiscal_provider", "local_app"},
                                                 {"fiscal_rt_matricola", "99MEX012345"},
                                                 {"fiscal_provider_config_masked", QJsonObject{{"printer_ip", "***"}, {"printer_model", "epson"}}},
                                                 {"available_providers", QJsonArray{QJsonObject{{"key", "local_app"}}, QJsonObject{}, 7}}}),
                   1);
    // Loads the scripted reply, whose address is hidden behind stars, whose printer model is a
    // short name and whose provider list has incomplete entries. It serves one request; later
    // loads get the backend's own data again.
    section->_load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->loading(); }));
    // The stars must not land in the field: saved again, they would replace the real address with
    // "***". The model, in contrast, is completed from "epson" to "epson_fp90".
    EXPECT_EQ(section->printerIp(), "");
    EXPECT_EQ(section->printerModel(), "epson_fp90");
    // "local_app" comes first in the reply but sits at index 1, so another choice stands before
    // the reply's own entries. It has no label and is listed by its key. Of the two entries
    // without a key only one is listed, as "?", which keeps the list at three.
    ASSERT_EQ(section->providers().size(), 3);
    EXPECT_EQ(section->providers().at(1).label, "local_app");
    EXPECT_EQ(section->providers().at(2).label, "?");
    // The rebuilt section's new rows are shown from the event loop, a turn after the load ends.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("fiscalAdePanel")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("fiscalSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Inserisci l'indirizzo IP della stampante")));
    // The refusal is made on the page before a request is built, so the backend must have seen no
    // PUT at all.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/owner/fiscal-provider")), 0);

    // With an address: the three keys in order; another provider sends no printer.
    section->findChild<QLineEdit*>(QStringLiteral("fiscalPrinterIp"))->setText(QStringLiteral("127.0.0.40"));
    ASSERT_TRUE(press(QStringLiteral("fiscalSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Configurazione cassa fiscale salvata")));
    const fake::RecordedRequest put = backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/owner/fiscal-provider")).last();
    // Compared as raw text, because the order of the keys is part of the check. QJsonObject sorts
    // its keys, so comparing parsed objects could not tell one order from another.
    EXPECT_TRUE(QString::fromUtf8(put.body).startsWith(QStringLiteral("{\"fiscal_provider\":\"local_app\",\"fiscal_rt_matricola\":\"99MEX012345\",\"fiscal_provider_config\"")))
        << QString::fromUtf8(put.body).toStdString();
    section->chooseProvider(QStringLiteral("mock"));
    section->findChild<QLineEdit*>(QStringLiteral("fiscalMatricola"))->setText(QStringLiteral("   "));
    ASSERT_TRUE(press(QStringLiteral("fiscalSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Configurazione cassa fiscale salvata")));
    // With a provider other than the local printer the configuration is sent as null, and a
    // registration number of blanks only becomes null too. The keys themselves are still there:
    // null clears a value, where a missing key would say nothing.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/owner/fiscal-provider")).last().jsonObject(),
              (QJsonObject{{"fiscal_provider", "mock"}, {"fiscal_rt_matricola", QJsonValue::Null}, {"fiscal_provider_config", QJsonValue::Null}}));

    // The AdE push: the queued ones go, the panel reloads without the button.
    ASSERT_TRUE(press(QStringLiteral("fiscalAdePush")));
    ASSERT_TRUE(toastSays(QStringLiteral("Corrispettivi trasmessi: 3 scontrini inviati ad AdE")));
    // The counts are optional and are tested before the index is used. A queue of 0 is what takes
    // the push button away, as the next line checks.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->loading() && section->adeCounts() && section->adeCounts()->at(0) == 0; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("fiscalAdePush")));
}

// One computer of a gym prints the queued receipts by itself: the choice is
// made on that computer and kept in its own file (read back), and a computer
// that is not the printing desk says so.
TEST_F(OwnerSettingsTest, ThePrintingDeskIsChosenOnThisComputerAndAnyOtherSaysSo) {
    // The choice is kept in a file of this computer, outside the fixture and the false backend. An
    // earlier run could have left one, so the test starts without it.
    QFile::remove(FiscalPrintingDesk::defaultPath());
    // Whatever happens, no later test of this program finds this computer the printing desk.
    const auto forget = qScopeGuard([] { QFile::remove(FiscalPrintingDesk::defaultPath()); });
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    FiscalConfigSection* section = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    ASSERT_EQ(section->provider(), "local_app");
    // Gives an empty text while the row is not there, so the waits can call it during a rebuild.
    auto title = [&] {
        QLabel* l = shown<QLabel>(QStringLiteral("fiscalPrintingDeskTitle"));
        return l ? l->text() : QString();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return !title().isEmpty(); }));
    EXPECT_EQ(title(), QStringLiteral("Stampa automatica su un'altra postazione")) << "no computer prints until one is chosen";
    AppSwitch* here = shown<AppSwitch>(QStringLiteral("fiscalPrintingDeskSwitch"));
    ASSERT_TRUE(here);
    EXPECT_FALSE(here->isOn());
    here->toggle();
    ASSERT_TRUE(toastSays(QStringLiteral("Questa postazione stamperà gli scontrini automatici dalla prossima apertura della console")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return title() == QLatin1String("Stampa automatica su questa postazione"); })) << title().toStdString();
    // A new object is made for the question, so the answer comes from the file and not from the
    // state of the switch on the page.
    EXPECT_TRUE(FiscalPrintingDesk().isPrintingDesk(QStringLiteral("g1"))) << "kept on this computer and read back";
    EXPECT_FALSE(FiscalPrintingDesk().isPrintingDesk(QStringLiteral("g2"))) << "for this gym only";
    // The switch is looked up again because the row may have been rebuilt when the desk was
    // chosen. The pointer from before is not used a second time.
    shown<AppSwitch>(QStringLiteral("fiscalPrintingDeskSwitch"))->toggle();
    ASSERT_TRUE(toastSays(QStringLiteral("Stampa automatica disattivata su questa postazione")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return title() == QLatin1String("Stampa automatica su un'altra postazione"); }));
    EXPECT_FALSE(FiscalPrintingDesk().isPrintingDesk(QStringLiteral("g1")));
}

// "Trasmetti ora corrispettivi ad AdE" whose answer is lost after the
// backend sent them, or before it did: "Esito non confermato" with
// "Verifica", which reads the summary; sent once, or again with the same key.
TEST_F(OwnerSettingsTest, ALostAnswerOfTheAdePushIsVerifiedFromTheSummary) {
    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    FiscalConfigSection* section = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    ASSERT_EQ(section->adeCounts(), (QList<int>{3, 41, 1}));
    const QString push = QStringLiteral("/api/owner/fiscal-ade-push");
    // The toast goes on after these words, so only its beginning is compared. The clock is
    // advanced as well, since a lost answer may be noticed only after some time.
    const auto unknownToast = [&] {
        return testsupport::waitUntilAdvancing(clock, [&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); });
    };

    // Lost before the backend took it: not sent, offered again with the same key.
    backend.script(QStringLiteral("POST"), push, fake::Reply::dropped(), 1);
    ASSERT_TRUE(press(QStringLiteral("fiscalAdePush")));
    ASSERT_TRUE(unknownToast()) << toastText().toStdString();
    // While the outcome is unknown the check takes the place of the push. Offering both would
    // invite a second transmission of receipts that may already have gone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("fiscalAdeVerify")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("fiscalAdePush"))) << "no second push before the check";
    if (QWidget* panel = shown<QWidget>(QStringLiteral("fiscalAdePanel"))) {
        // The panel in view for the pictures: the scroll area it lies in.
        for (QWidget* up = panel->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(panel);
                break;
            }
    }
    keepShotSizes(QStringLiteral("owner-ade-push-unconfirmed"));
    // (A window resized for the pictures may lay the settings out anew.)
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    // The check reads the summary. The request was dropped before it took effect, so the counts
    // are unchanged and the push is offered again.
    ASSERT_TRUE(press(QStringLiteral("fiscalAdeVerify")));
    ASSERT_TRUE(toastSays(QStringLiteral("Verificato: la trasmissione non risulta avvenuta. Puoi trasmettere di nuovo.")));

    // Taken by the backend, its answer lost: "Verifica" finds it sent, nothing sent again.
    backend.faultAfterApplying(QStringLiteral("POST"), push, fake::AfterApply::drop);
    // This push is carried out by the backend and only its answer is lost. From the page it looks
    // exactly like the first case, so nothing but the summary can tell the two apart.
    ASSERT_TRUE(press(QStringLiteral("fiscalAdePush")));
    ASSERT_TRUE(unknownToast()) << toastText().toStdString();
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), push);
    // Two pushes so far: the one that was dropped and the one that was carried out. Both must
    // carry the same key, so a backend that had taken the first after all could recognise the
    // second as a repeat.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_FALSE(sent.first().jsonObject().value("idempotency_key").toString().isEmpty());
    EXPECT_EQ(sent.first().jsonObject().value("idempotency_key"), sent.last().jsonObject().value("idempotency_key")) << "one key for the push";
    ASSERT_TRUE(press(QStringLiteral("fiscalAdeVerify")));
    ASSERT_TRUE(toastSays(QStringLiteral("Verificato: i corrispettivi risultano trasmessi.")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), push), 2) << "read, never sent again";
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    // The three queued receipts have moved over: 3 - 3 = 0 and 41 + 3 = 44. The third number does
    // not change.
    EXPECT_EQ(section->adeCounts(), (QList<int>{0, 44, 1}));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("fiscalAdeVerify")));
}

// Another computer of the gym holds the printing desk on the desks' shared
// channel: this one names it, cannot switch automatic printing on, and
// offers the switch again once that computer lets the place go.
TEST_F(OwnerSettingsTest, AnotherComputerHoldingThePrintingDeskIsNamedAndThisOneCannotTakeIt) {
    // Without the file this computer has chosen nothing, so whatever the row shows comes from the
    // other desk's claim.
    QFile::remove(FiscalPrintingDesk::defaultPath());
    const auto forget = qScopeGuard([] { QFile::remove(FiscalPrintingDesk::defaultPath()); });
    // The console's own automatic printing stays out: this test sets the claims.
    setFiscalAutoPrintStarter([](core::ProviderContainer&, std::function<void(const FiscalAutoPrintEvent&)>) { return nullptr; });
    const auto restore = qScopeGuard([] { setFiscalAutoPrintStarter({}); });
    const QString token = backend.gym().signIn(QStringLiteral("demo.owner"))->supabaseToken;
    // Each call makes a connection of its own and signs it in for realtime. Two computers have to
    // be imitated inside one program, and a shared connection would not keep their claims apart.
    auto connection = [&] {
        auto db = std::make_unique<platform::DefaultHostedDb>(platform::HostedDbSettings{backend.baseUrl(), fake::FakeRealtime::defaultAnonKey()});
        EXPECT_TRUE(testsupport::run(db->start()));
        db->supabase().setRealtimeAuth(token);
        return db;
    };
    // Declared before the claims that use them. Local variables are destroyed in reverse order, so
    // the claims go first and never outlive the connection they reach through a raw pointer.
    const auto hereDb = connection(), thereDb = connection();
    platform::HostedDb* hereRaw = hereDb.get();
    platform::HostedDb* thereRaw = thereDb.get();
    FiscalDeskClaims here(QStringLiteral("g1"), {QStringLiteral("desk-office"), QStringLiteral("Ufficio")},
                          FiscalDeskClaims::channelsOf([hereRaw] { return hereRaw->supabaseOrNull(); }));
    FiscalDeskClaims there(QStringLiteral("g1"), {QStringLiteral("desk-front"), QStringLiteral("Reception 2")},
                           FiscalDeskClaims::channelsOf([thereRaw] { return thereRaw->supabaseOrNull(); }));
    // The settings page is not handed any claims by this test. Making these the active ones is how
    // its fiscal section comes to know about the other desk.
    FiscalDeskClaims::setActive(&here);
    // Both sides must have joined the channel before one of them claims. A claim made earlier
    // might not reach the other side.
    ASSERT_TRUE(testsupport::run(here.ready()) && testsupport::run(there.ready()));
    ASSERT_EQ(testsupport::run(there.claim(FiscalDeskClaims::printingDeskSubject())).verdict, FiscalDeskClaims::Verdict::won);
    // Winning the claim says nothing about the other side. The news travels over the channel, so
    // the test waits until this desk knows of it, and only then opens the page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return here.heldElsewhere(FiscalDeskClaims::printingDeskSubject()).has_value(); }));

    ASSERT_TRUE(opened(QStringLiteral("stripe")));
    FiscalConfigSection* section = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (section = shown<FiscalConfigSection>()) && !section->loading(); }));
    auto title = [&] {
        QLabel* l = shown<QLabel>(QStringLiteral("fiscalPrintingDeskTitle"));
        return l ? l->text() : QString();
    };
    // The name in the title is the second part of the other desk's identity, the readable one, and
    // not its id.
    ASSERT_TRUE(testsupport::waitUntil([&] { return title() == QStringLiteral("Stampa automatica su «Reception 2»"); })) << title().toStdString();
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("fiscalPrintingDeskText"))->text().contains(QStringLiteral("disattiva prima la stampa automatica su quella postazione")));
    AppSwitch* toggle = shown<AppSwitch>(QStringLiteral("fiscalPrintingDeskSwitch"));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
    // Being off and being disabled are checked apart: off alone would still let the owner try, and
    // two computers could then print the same receipts.
    EXPECT_FALSE(toggle->isEnabled()) << "cannot be switched on while another computer holds the place";
    EXPECT_EQ(toggle->accessibleDescription(), QStringLiteral("Attiva sulla postazione Reception 2"));
    // The row in sight for the pictures.
    auto reveal = [&] {
        QWidget* row = shown<QWidget>(QStringLiteral("fiscalPrintingDesk"));
        // Goes through the visible scroll areas and moves the ones that contain the row. The
        // layout differs between the wide and the narrow window, so the right area cannot be named
        // in advance.
        for (QScrollArea* scroll : app->findChildren<QScrollArea*>())
            if (row && scroll->isVisible() && scroll->widget() && scroll->widget()->isAncestorOf(row)) scroll->ensureWidgetVisible(row, 40, 160);
        testsupport::waitUntilQuiet();
    };
    reveal();
    keepShot(QStringLiteral("owner-settings-printing-desk-elsewhere-1440x900.png"));
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen() && !screen()->wide(); }));
    if (narrowListShown()) { ASSERT_TRUE(pushNarrowPage(QStringLiteral("pagamenti"))); }
    // The narrow layout must tell the same story. It is a new page, so the title is waited for
    // again and not taken from the wide one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return title() == QStringLiteral("Stampa automatica su «Reception 2»"); })) << title().toStdString();
    reveal();
    keepShot(QStringLiteral("owner-settings-printing-desk-elsewhere-1000x700.png"));

    // That computer lets the place go: the switch is this computer's to use again.
    there.release(FiscalDeskClaims::printingDeskSubject());
    // Back to the title of a gym where this computer is not the desk. Letting the place go does
    // not make this computer take it; that stays the owner's choice.
    ASSERT_TRUE(testsupport::waitUntil([&] { return title() == QStringLiteral("Stampa automatica su un'altra postazione"); })) << title().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Looked up in each turn, because the row is rebuilt as the claim ends and the switch that
        // was disabled may no longer exist.
        AppSwitch* s = shown<AppSwitch>(QStringLiteral("fiscalPrintingDeskSwitch"));
        return s && s->isEnabled();
    }));
}

TEST_F(OwnerSettingsTest, FiscalFieldsSaveOneKeyAndTheExportIsSavedAsTheWorkbookServed) {
    ASSERT_TRUE(opened());
    // setText() does not end an edit, so the signal a field gives on Enter or on losing focus is
    // emitted by hand. The focus is set first, as it would be for someone typing.
    auto commit = [&](const QString& name, const QString& text) {
        QLineEdit* e = shown<QLineEdit>(name);
        e->setFocus();
        e->setText(text);
        Q_EMIT e->editingFinished();
        return testsupport::waitUntilQuiet();
    };
    ASSERT_TRUE(commit(QStringLiteral("fiscalReceiptSeries"), QStringLiteral(" b ")));
    ASSERT_TRUE(toastSays(QStringLiteral("Serie ricevute aggiornato")));
    // The text is trimmed and raised to capitals before it is sent: " b " becomes "B". The line
    // below the field has to use the new letter too, which shows that the page took over the saved
    // value.
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"receipt_series", "B"}}));
    EXPECT_TRUE(labelText(QStringLiteral("fiscalSeriesLine")).contains(QStringLiteral("N. 46/B/2026")));
    const int sent = backend.count(kPost, kGymSettings);
    ASSERT_TRUE(commit(QStringLiteral("fiscalLegalName"), content()->_legalBusinessName.value_or(QString()) + QStringLiteral("  ")));
    // Two spaces added to the stored name vanish when trimmed, so there is no change to save and
    // the count stays where it was.
    EXPECT_EQ(backend.count(kPost, kGymSettings), sent) << "unchanged after trimming: nothing sent";
    ASSERT_TRUE(commit(QStringLiteral("fiscalVatNumber"), QStringLiteral("123")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Partita IVA non valida (11 cifre)")));
    // The page's value is still the stored number after the refusal. The field may show "123", but
    // nothing that reads the content sees it.
    EXPECT_EQ(content()->_vatNumber, std::optional<QString>(QStringLiteral("IT10452870961")));
    // Leaving the refused field (in an active window) finishes its edit once
    // more: the refused text is not sent to be refused a second time.
    const int refusedOnce = backend.count(kPost, kGymSettings);
    QWidget* window = screen()->window();
    window->activateWindow();
    // Focus changes reach the fields only in an active window. Without this wait the step might
    // pass because no edit ended at all.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    shown<QLineEdit>(QStringLiteral("fiscalVatNumber"))->setFocus();
    // Moving on to the address takes the focus from the VAT field, and QLineEdit then signals
    // editingFinished again. The text is still the refused "123" and differs from the stored
    // value, so comparing with the stored value alone would send it once more.
    shown<QLineEdit>(QStringLiteral("fiscalLegalAddress"))->setFocus();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kGymSettings), refusedOnce) << "the refused Partita IVA sent again on leaving its field";
    ASSERT_TRUE(commit(QStringLiteral("fiscalLegalAddress"), QString()));
    ASSERT_TRUE(toastSays(QStringLiteral("Indirizzo Sede Legale aggiornato")));
    EXPECT_EQ(content()->_legalAddress, std::nullopt) << "emptied: stored as none";

    // Export of last month, saved through the save dialog and read back.
    QTemporaryDir dir;
    QString proposed;
    PlanFileDialogs dialogs;
    // Stands in for the save dialog: it records the proposed name and answers with a path in the
    // temporary folder. The captured variables have to outlive every export of this test, and
    // TearDown removes the hook afterwards.
    dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        proposed = name;
        return dir.filePath(name);
    };
    setPlanFileDialogsForTesting(dialogs);
    ASSERT_TRUE(press(QStringLiteral("fiscalExportLastMonth")));
    ASSERT_TRUE(toastSays(QStringLiteral("Esportazione salvata.")));
    // Last month is worked out from the program's clock, which the test controls, and not from the
    // computer's date. Reading the real date here could ask for another month than the page did.
    const QPair<QDate, QDate> period = owner_settings::previousMonth(core::Clock::instance().now().date());
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-export")).last();
    EXPECT_EQ(asked.queryValue("from"), std::optional<QString>(period.first.toString(Qt::ISODate)));
    EXPECT_EQ(asked.queryValue("to"), std::optional<QString>(period.second.toString(Qt::ISODate)));
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Movara_Fitness_Milano_fiscale_"))) << proposed.toStdString();
    QFile saved(dir.filePath(proposed));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Byte for byte what the backend produces for the gym and the period, so the download is
    // neither converted as text nor written anew.
    EXPECT_EQ(bytes, fake::ownerFiscalExportBytes(backend.gym(), QStringLiteral("g1"), period.first, period.second));
    const std::optional<QList<QStringList>> rows = fake::readXlsx(bytes);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first().first(), "Data");
    // One row is the header, so more than two rows means that at least two lines of data came
    // through and not an empty sheet.
    EXPECT_GT(rows->size(), 2);

    // A body that is not a workbook is an error, and nothing is written.
    QFile::remove(dir.filePath(proposed));
    // The status is 200, so only the look of the body can give it away: it does not start like a
    // workbook. The file saved before was removed first, so a file found afterwards could only
    // come from this attempt.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/fiscal-export"), fake::Reply::text(QByteArray(), 200, "application/octet-stream"), 1);
    ASSERT_TRUE(press(QStringLiteral("fiscalExportLastMonth")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().startsWith(QStringLiteral("Errore: ")); }, 20));
    EXPECT_FALSE(QFile::exists(dir.filePath(proposed)));
    EXPECT_FALSE(content()->exportingFiscal());
}

// The tax regime's and the payment mode's tiles are radio buttons for a
// screen reader, the one in force checked; the arrow keys move the focus
// along a group without choosing, and a tile chosen with Space keeps the
// keyboard focus (and its ring) when the page is built again around it.
TEST_F(OwnerSettingsTest, ChoiceTilesSayWhichIsInForceAndAreChosenFromTheKeyboard) {
    ASSERT_TRUE(opened());
    // The two groups keep the value of a tile under different property names; everything else
    // about them is checked by the same loop.
    const struct {
        QString tile;
        const char* key;
    } groups[] = {{QStringLiteral("taxRegimeTile"), "regime"}, {QStringLiteral("paymentModeOption"), "mode"}};
    // A group's shown tiles from the top.
    const auto tilesOf = [&](const QString& name) {
        QList<KitPressable*> tiles = allShown<KitPressable>(name);
        // Sorted by height on the screen, because the order in which widgets are found need not be
        // the order in which they are seen. The key checks below count tiles from the top.
        std::stable_sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return tiles;
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.tile.toStdString());
        const QList<KitPressable*> tiles = tilesOf(g.tile);
        ASSERT_GE(tiles.size(), 2);
        int checked = 0;
        for (KitPressable* tile : tiles) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(tile);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->role(), QAccessible::RadioButton) << tile->property(g.key).toString().toStdString();
            EXPECT_FALSE(read->text(QAccessible::Name).trimmed().isEmpty());
            EXPECT_TRUE(read->state().checkable);
            // The accessible state is a set of bit fields, and a reference cannot be bound to one.
            // The conversion to bool makes a plain value that EXPECT_EQ can take.
            EXPECT_EQ(bool(read->state().checked), tile->property("selected").toBool()) << tile->property(g.key).toString().toStdString();
            checked += read->state().checked ? 1 : 0;
        }
        // The demo gym's regime and mode are among the tiles: exactly one in force in each group.
        EXPECT_EQ(checked, 1) << "one in force";
        // Down from the first tile goes to the second, Up comes back, and Up on the first stays.
        const int sent = backend.count(kPost, kGymSettings);
        tiles.at(0)->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            int lands;
        } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}};
        // From the first tile the focus goes to 1, back to 0, stays at 0 at the top edge, and goes
        // to 1 again: Right works like Down. Each key is sent to whichever tile has the focus at
        // that moment, so the moves build on one another.
        for (const auto& m : moves) {
            QTest::keyClick(QApplication::focusWidget(), m.key);
            EXPECT_EQ(QApplication::focusWidget(), tiles.at(m.lands)) << "after key " << int(m.key);
        }
        EXPECT_EQ(backend.count(kPost, kGymSettings), sent) << "moving the focus chooses nothing";
    }

    // Space on a regime not in force saves it; the rebuilt page gives the focus to its new tile.
    QList<KitPressable*> tiles = tilesOf(QStringLiteral("taxRegimeTile"));
    const auto other = std::find_if(tiles.begin(), tiles.end(), [](KitPressable* t) { return !t->property("selected").toBool(); });
    ASSERT_NE(other, tiles.end());
    // The value is copied out now, because saving rebuilds the page and the tile behind the
    // iterator may be gone. Later steps find the new tile by this text.
    const QString chosen = (*other)->property("regime").toString();
    const int sent = backend.count(kPost, kGymSettings);
    (*other)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(*other, Qt::Key_Space);
    // The count is taken right before the key press, so exactly one more request means that Space
    // chose the tile once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(kPost, kGymSettings) == sent + 1; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"tax_regime", chosen}}));
    KitPressable* now = option(QStringLiteral("taxRegimeTile"), "regime", chosen);
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->property("selected").toBool());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(now)->state().checked);
    // The focused widget is compared with the tile found after the rebuild. Without the focus
    // being handed over, a keyboard user would be thrown back to the start of the page after each
    // choice.
    EXPECT_EQ(QApplication::focusWidget(), now) << "the chosen tile keeps the keyboard focus";
    EXPECT_TRUE(focus_ring::visible(now)) << "and its ring";
}

// A screen reader reads every field of "Fiscale" (and the team's commission
// rates) by the caption it sits under or beside.
TEST_F(OwnerSettingsTest, FiscaleFieldsAreReadByTheirCaptions) {
    ASSERT_TRUE(opened());
    const auto nameOf = [&](const QString& object) -> QString {
        QWidget* w = shown<QWidget>(object);
        // A missing widget or interface gives a text of its own, so the comparison fails with a
        // reason instead of following a null pointer.
        if (!w) return QStringLiteral("<not shown>");
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(w);
        return read ? read->text(QAccessible::Name) : QStringLiteral("<no interface>");
    };
    // Every field the page shows has a name.
    const auto unnamed = [&] {
        QStringList out;
        for (QWidget* w : allShown<QWidget>()) {
            // Only the settings content is looked at; fields of the shell around it are not this
            // test's business. The result names the widgets without a caption, so a new field that
            // lacks one is reported by its object name.
            if (!content()->isAncestorOf(w)) continue;
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<AppDropdown*>(w) && !qobject_cast<AppSwitch*>(w)) continue;
            if (QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).trimmed().isEmpty()) out << w->objectName();
        }
        return out.join(QLatin1Char(','));
    };
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    struct Case {
        const char* object;
        const char* name;
    } fiscale[] = {{"fiscalLegalName", "Ragione Sociale"},     {"fiscalVatNumber", "Partita IVA"},
                   {"fiscalLegalAddress", "Indirizzo Sede Legale"}, {"fiscalReceiptSeries", "Serie ricevute"},
                   {"pricesIvaSwitch", "I prezzi inseriti includono l'IVA"}};
    for (const Case& c : fiscale)
        EXPECT_EQ(nameOf(QString::fromLatin1(c.object)), QString::fromUtf8(c.name)) << c.object;
    EXPECT_EQ(unnamed(), QString());

    // The till's registrar, on "Pagamenti".
    content()->showPage(QStringLiteral("pagamenti"));
    // The fiscal section loads on its own after the page is shown. Its field has to be there
    // before the names are read.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("fiscalProvider")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const Case& c : {Case{"fiscalProvider", "Provider RT"}, Case{"fiscalMatricola", "Matricola RT (AdE)"}})
        EXPECT_EQ(nameOf(QString::fromLatin1(c.object)), QString::fromUtf8(c.name)) << c.object;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown<QWidget>(QStringLiteral("fiscalProvider")))->role(), QAccessible::ComboBox);
    EXPECT_EQ(unnamed(), QString());

    content()->showPage(QStringLiteral("team"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QLineEdit>(QStringLiteral("commissionDefault")) != nullptr; }));
    EXPECT_EQ(nameOf(QStringLiteral("commissionDefault")), QStringLiteral("Tasso predefinito (%)"));
    // Makes sure that there is a trainer to look at. first() on an empty list is not allowed, and
    // the loop below would pass without checking anything.
    ASSERT_FALSE(content()->_trainers.isEmpty());
    const QJsonObject first = content()->_trainers.first();
    // Each trainer by name, as the team's cards show them; the login name is not shown beside it.
    ASSERT_FALSE(first.value("name").toString().isEmpty());
    // The name of the trainer is part of the caption. The rate fields are otherwise alike, and a
    // screen reader could not tell whose rate is being changed.
    EXPECT_EQ(nameOf(QStringLiteral("commissionRate_") + first.value("id").toString()),
              QStringLiteral("Commissione di ") + first.value("name").toString() + QStringLiteral(" (%)"));
    for (const QJsonObject& t : content()->_trainers) {
        QWidget* row = nullptr;
        // Rows share one object name and carry the trainer's id as a property, so the match is
        // made by id and does not rely on the order of the rows.
        for (QWidget* r : app->findChildren<QWidget*>(QStringLiteral("commissionRow")))
            if (r->property("trainerId").toString() == t.value("id").toString()) row = r;
        ASSERT_TRUE(row) << t.value("id").toString().toStdString();
        QStringList texts;
        for (QLabel* l : row->findChildren<QLabel*>()) texts.append(l->text());
        EXPECT_TRUE(texts.contains(t.value("name").toString())) << texts.join(" | ").toStdString();
        // The row's labels are compared as whole texts: the name must be one of them and the login
        // name must not.
        EXPECT_FALSE(texts.contains(t.value("username").toString())) << texts.join(" | ").toStdString();
    }
    if (QWidget* card = shown<QWidget>(QStringLiteral("commissionsCard")))
        if (auto* scroll = card->window()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(card);
    keepShotSizes(QStringLiteral("owner-settings-team-commissions"));
    EXPECT_EQ(unnamed(), QString());
}

TEST_F(OwnerSettingsTest, CommissionPassCountsItsFailuresAndRunsOnce) {
    ASSERT_TRUE(opened(QStringLiteral("fiscale")));
    content()->showPage(QStringLiteral("team"));  // no deep link of its own
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QLineEdit>(QStringLiteral("commissionDefault")) != nullptr; }));
    // A copy, and not a reference to the content's list: the reload after the pass may replace
    // that list while the test still compares against it.
    const QList<QJsonObject> trainers = content()->_trainers;
    ASSERT_GE(trainers.size(), 2);
    const QString second = QStringLiteral("/api/owner/trainers/") + trainers.at(1).value("id").toString() + QStringLiteral("/commission");
    // One refusal, for the second trainer only. It lies inside the pass, so a pass that stopped at
    // the first failure would leave later trainers without a request.
    backend.script(QStringLiteral("PUT"), second, fake::Reply::detail(400, QStringLiteral("Trainer non attivo")), 1);
    QLineEdit* def = shown<QLineEdit>(QStringLiteral("commissionDefault"));
    ASSERT_TRUE(def);
    def->setText(QStringLiteral("12.5"));
    // setText() does not emit textEdited, the signal sent when a person types. It is emitted by
    // hand so that the card learns of the new rate.
    Q_EMIT def->textEdited(def->text());
    backend.setAnswersHeld(true);
    ASSERT_TRUE(shown<KitPressable>(QStringLiteral("commissionApplyAll")));
    shown<KitPressable>(QStringLiteral("commissionApplyAll"))->activate();
    // Exactly one request is waiting although there are several trainers: the pass sends the next
    // one only after the answer to the one before.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    EXPECT_TRUE(content()->commissionsPassRunning());
    ASSERT_TRUE(shown<KitPressable>(QStringLiteral("commissionApplyAll")));
    shown<KitPressable>(QStringLiteral("commissionApplyAll"))->activate();  // busy: no second pass
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->commissionsPassRunning(); }));
    // The failure lowers the first number only: with three trainers and one refusal the toast
    // reads 2 of 3, followed by the reason.
    EXPECT_TRUE(toastSays(QStringLiteral("Applicato a %1 di %2 trainer · Errore: Trainer non attivo").arg(trainers.size() - 1).arg(trainers.size())));
    QStringList paths;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.endsWith(QLatin1String("/commission"))) {
            paths << r.path;
            // The raw body is compared, so the rate has to travel as a JSON number and not as text
            // in quotes.
            EXPECT_EQ(QString::fromUtf8(r.body), QStringLiteral("{\"commission_rate\":12.5}"));
        }
    // As many requests as trainers: a second pass started by the extra press would have doubled
    // them. The loop after it checks that they follow the order of the list.
    ASSERT_EQ(paths.size(), trainers.size()) << "one pass, in list order: " << paths.join(' ').toStdString() << " scripted " << second.toStdString();
    for (int i = 0; i < trainers.size(); ++i) EXPECT_TRUE(paths.at(i).contains(trainers.at(i).value("id").toString()));

    // One trainer's field: not a number sends nothing; a number saves.
    const int before = int(paths.size());
    QLineEdit* first = shown<QLineEdit>(QStringLiteral("commissionRate_") + trainers.first().value("id").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        first = shown<QLineEdit>(QStringLiteral("commissionRate_") + trainers.first().value("id").toString());
        // The field shows whole numbers, so the stored 12.5 appears as 13. This text is also the
        // sign that the reload has reached the card, which is why it is waited for before the
        // field is used.
        return first && first->text() == QLatin1String("13");
    })) << "after the reload the stored 12.5 shows rounded";
    // A comma is not accepted as the decimal sign here, so "12,5" is not a number. Nothing may be
    // sent, least of all a rate cut down to 12.
    first->setText(QStringLiteral("12,5"));
    Q_EMIT first->returnPressed();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    int puts = 0;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.endsWith(QLatin1String("/commission"))) ++puts;
    // Counted anew over all recorded requests and compared with the number left by the pass, so an
    // extra request would show whatever trainer it went to.
    EXPECT_EQ(puts, before);
    // (A late reload may have rebuilt the card meanwhile: the field is looked up again.)
    first = shown<QLineEdit>(QStringLiteral("commissionRate_") + trainers.first().value("id").toString());
    ASSERT_TRUE(first);
    first->setText(QStringLiteral("20"));
    Q_EMIT first->returnPressed();
    ASSERT_TRUE(toastSays(QStringLiteral("Salvato")));
}

TEST_F(OwnerSettingsTest, OnboardingResumesWithoutBodyRestartsAndAsksTheEmail) {
    QList<QUrl> links;
    // Takes the place of the browser: each address is noted down and reported as opened, so the
    // test can tell which links the page let through.
    setExternalUrlOpenerForTesting([&](const QUrl& u) {
        links << u;
        return true;
    });
    ASSERT_TRUE(opened(QStringLiteral("fiscale")));
    switchGym(QStringLiteral("g2"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->stripeStatus() == QLatin1String("pending"); }));
    option(QStringLiteral("paymentModeOption"), "mode", QStringLiteral("stripe"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !content()->savingPaymentMode() && content()->paymentMode() == QLatin1String("stripe"); }));
    content()->showPage(QStringLiteral("pagamenti"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString onboard = QStringLiteral("/api/owner/stripe-connect/onboard");

    // A pending account resumes: no sheet, no body, one flow for two taps.
    backend.setAnswersHeld(true, onboard);
    // The answer is held, so the second press comes while the first flow is still running. The
    // single request counted below shows that it was ignored.
    shown<KitPressable>(QStringLiteral("quorinResume"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(onboard) == 1; }));
    shown<KitPressable>(QStringLiteral("quorinResume"))->activate();
    backend.setAnswersHeld(false, onboard);
    backend.releaseHeld(onboard);
    // Waits for the link and for the end of the flow. The link alone could come while the flow
    // still counts as running, and the next step would then be refused as busy.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !links.isEmpty() && !content()->onboardingRunning(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, onboard), 1);
    // The body is empty altogether, not an empty JSON object. A pending account already has its
    // type and e-mail, so there is nothing to tell the backend.
    EXPECT_TRUE(backend.requests(kPost, onboard).first().body.isEmpty());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("businessTypeSheet")));
    EXPECT_EQ(links.first().scheme(), "https");

    // "Ricomincia da zero": the pending account is closed.
    ASSERT_TRUE(press(QStringLiteral("quorinRestart")));
    ASSERT_TRUE(press(QStringLiteral("disconnectConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Stripe disconnesso e account chiuso.")));
    // The status changes and then the page has to finish loading. Both are waited for, so that the
    // connect button pressed later belongs to the final page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->stripeStatus() == QLatin1String("not_connected") && !content()->loading(); }));
    // The terminal's status follows the account's: without an account it asks for the connection
    // first, whatever was set up before.
    EXPECT_EQ(content()->terminalStatus(), "needs_connect");

    // A new onboarding after an attempt asks the type, then the e-mail.
    ASSERT_TRUE(press(QStringLiteral("quorinConnect")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("businessTypeSheet")) != nullptr; }));
    // Choosing the type leads straight to the question for the e-mail, with no button in between.
    option(QStringLiteral("bizTypeOption"), "value", QStringLiteral("company"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("stripeEmailSheet")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("stripeEmailOther")));
    shown<QLineEdit>(QStringLiteral("stripeEmailField"))->setText(QStringLiteral("first.last@palestra"));
    ASSERT_TRUE(press(QStringLiteral("stripeEmailContinue")));
    // The only dot stands before the "@", so the address is refused on the page by the same loose
    // rule as isAcceptableStripeEmail().
    ASSERT_TRUE(toastSays(QStringLiteral("Email non valida")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("stripeEmailSheet"))) << "the sheet stays open";
    shown<QLineEdit>(QStringLiteral("stripeEmailField"))->setText(QStringLiteral("  pagamenti@movara-torino.it "));
    ASSERT_TRUE(press(QStringLiteral("stripeEmailContinue")));
    // The second request in all: the first was the resumed onboarding, and the refused address
    // sent none.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(kPost, onboard) == 2 && !content()->onboardingRunning(); }));
    // The blanks around the address are gone in the body, and the type chosen on the first sheet
    // was carried through the second.
    EXPECT_EQ(bodies(kPost, onboard).last(), (QJsonObject{{"business_type", "company"}, {"stripe_email", "pagamenti@movara-torino.it"}}));

    // A link that is not https is not opened: the copy toast instead.
    content()->_loadAll(true);
    // The new onboarding has left a pending account on the backend. The page has to show that
    // first, because the resume button belongs to this status.
    ASSERT_TRUE(testsupport::waitUntil([&] { return content()->stripeStatus() == QLatin1String("pending"); }));
    backend.script(kPost, onboard, fake::Reply::json(QJsonObject{{"url", "http://phish.example/onboard"}}), 1);
    ASSERT_TRUE(press(QStringLiteral("quorinResume")));
    ASSERT_TRUE(toastSays(QStringLiteral("Impossibile aprire il browser. URL copiato.")));
    // Still the two links from before, from the resumed and from the new onboarding. The http
    // address was turned down before it reached the opener.
    EXPECT_EQ(links.size(), 2);
    // "Copia" puts the link on the clipboard as a secret (it sets up the gym's payouts), for a minute.
    QWidget* copy = currentAppToast() ? currentAppToast()->findChild<QWidget*>(QStringLiteral("appToastAction")) : nullptr;
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    // The link is given as it came: copying is offered precisely because the page does not open
    // it.
    ASSERT_TRUE(testsupport::waitUntil([] { return QApplication::clipboard()->text() == QStringLiteral("http://phish.example/onboard"); }));
    ASSERT_TRUE(QApplication::clipboard()->mimeData());
    // Clipboard managers such as KDE's read this hint and leave an entry marked "secret" out of
    // their history.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // One second past the time a secret stays on the clipboard. The clearing runs on the test's
    // clock, so no real waiting is needed.
    clock.advance(kSecretClipboardMs + 1000);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "taken off again";
}

}  // namespace owner_settings_screen_test

// The owner's profile tab and the page "Dati e documenti": which gym the tab
// shows, the gear, the personal export saved and read back, the sports
// body's CSV (query, file name near midnight, the two toasts), the import of
// the portal's answer and the legal pages.

#include "screens/owner/owner_profile_screen.h"

#include "core/clock.h"
#include "core/router.h"
#include "models/user.h"
#include "providers/gym_providers.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/shell/settings_frame.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace owner_profile_screen_test {

// Checks the choice as a plain function, with no window or backend.
TEST(OwnerProfileRules, TheTabShowsTheActiveGymElseTheFirst) {
    User user;
    user.gyms = {GymInfo{QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), std::nullopt},
                 GymInfo{QStringLiteral("g2"), QStringLiteral("Movara Torino"), std::nullopt}};
    struct Case {
        std::optional<User> user;
        std::optional<QString> active;
        std::optional<QString> shown;
    };
    // Without a user, or with a user who has no gyms, there is nothing to show even if an id is
    // active. Otherwise the active gym wins, and a missing id or one that is no longer in the list
    // (g-gone) falls back to the first gym.
    const Case cases[] = {{std::nullopt, QStringLiteral("g1"), std::nullopt},
                          {User{}, QStringLiteral("g1"), std::nullopt},
                          {user, std::nullopt, QStringLiteral("g1")},
                          {user, QStringLiteral("g2"), QStringLiteral("g2")},
                          {user, QStringLiteral("g-gone"), QStringLiteral("g1")}};
    for (const Case& c : cases) {
        const std::optional<GymInfo> gym = owner_profile::profileGymOf(c.user, c.active);
        // The gym is reduced to its id inside an optional, so "no gym" and "wrong gym" are both
        // caught by one comparison.
        EXPECT_EQ(gym ? std::optional<QString>(gym->id) : std::nullopt, c.shown) << c.active.value_or("none").toStdString();
    }
}

TEST(OwnerProfileRules, FileNamesAndTheCsvToasts) {
    EXPECT_EQ(owner_profile::exportFileName(QDate(2026, 12, 31)), QStringLiteral("movara-fit-export-2026-12-31.json"));
    // The code is lower-cased for the file name but upper-cased in the toasts below; the date is
    // written year first with leading zeros, so 7 March gives 03-07.
    EXPECT_EQ(owner_profile::tesseramentoFileName(QStringLiteral("UISP"), QDate(2025, 3, 7)), QStringLiteral("tesseramento-uisp-2025-03-07.csv"));
    // The second value tells whether the toast is shown as an error. Zero rows alone are no error.
    EXPECT_EQ(owner_profile::tesseramentoSavedToast(QStringLiteral("generic"), 0, 0),
              std::make_pair(QStringLiteral("CSV salvato (0 righe). Caricalo sul portale GENERIC."), false));
    // One incomplete member is enough to turn the toast into a warning. The 3 are not taken off
    // the 12: the message gives the full number of rows and names the incomplete ones separately.
    const auto [warning, isError] = owner_profile::tesseramentoSavedToast(QStringLiteral("csen"), 12, 3);
    EXPECT_TRUE(isError);
    EXPECT_EQ(warning, QStringLiteral("CSV salvato (12 righe). Attenzione: 3 soci con dati incompleti (Codice Fiscale / Cognome / Data "
                                      "Nascita) — il portale CSEN li scarterà. Completa l'anagrafica prima del caricamento."));
}

class OwnerProfileTest : public testsupport::ConsoleTest {
protected:
    // The replacements are set through free functions and outlive the test, while the lambdas
    // behind them refer to its local variables. They are therefore cleared here, before the base
    // class closes the program, or a later call would reach variables that are gone.
    void TearDown() override {
        setPlanFileDialogsForTesting({});
        setExternalUrlOpenerForTesting({});
        setFileDialogForTesting({});
        ConsoleTest::TearDown();
    }
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        // Waits for the button while advancing the clock, so a press can directly follow the one
        // that opens its menu or sheet. The pointer is set inside the condition and is the one
        // found by the last try.
        testsupport::waitUntilAdvancing(clock, [&] { return (b = shown<KitPressable>(name)) != nullptr; });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    bool toastSays(const QString& text) {
        // The whole text must match. The clock is advanced meanwhile, so work that depends on it
        // can finish and bring up the toast.
        return testsupport::waitUntilAdvancing(clock, [&] { return toastText() == text; }, 20);
    }
    // The data page, pushed from the settings' account rows.
    bool dataPageOpen() {
        startApp();
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        // Reaches the page through the settings, as a user would, so the settings row is tested
        // along with it.
        router()->go(QStringLiteral("/owner/settings"));
        if (!press(QStringLiteral("settingsRowButton"))) return false;  // the first row with a button: "Dati e documenti"
        return testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerDataLegalScreen")) != nullptr; });
    }
    // Asks for a fresh directory on each call, so a test calls it once and keeps the path for
    // reading the file back.
    QString savedTo(const QString& name) {
        return testsupport::freshDir(QStringLiteral("owner-data-export")) + QLatin1Char('/') + name;
    }
};

TEST_F(OwnerProfileTest, TheTabShowsTheGymPageWithTheGearAndFollowsAGymSwitch) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/profile"));
    OwnerProfileScreen* tab = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (tab = shown<OwnerProfileScreen>(QStringLiteral("ownerProfileScreen"))) != nullptr; }));
    const std::optional<QString> active = session->container().read(activeGymIdProvider);
    ASSERT_TRUE(active);
    EXPECT_EQ(tab->shownGymId(), *active);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerProfileGymPage")));
    keepShot(QStringLiteral("owner-profile-1440x900.png"));
    // Takes whichever of the two gyms is not active, so the test does not depend on the one chosen
    // at sign-in.
    const QString other = *active == QLatin1String("g1") ? QStringLiteral("g2") : QStringLiteral("g1");
    // The switch is made in the shared state, not in the tab. The tab pointer from before is used
    // again below, so the same screen has to follow the change.
    session->container().notifier(activeGymIdProvider).set(other);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return tab->shownGymId() == other; }));
    // The gear opens the settings window.
    ASSERT_TRUE(press(QStringLiteral("ownerProfileGear")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("settingsDesktop")) != nullptr; }));
}

// A page of the owner's console opened at once, as the sign-in lands (a
// link followed), works in the gym the dashboard would have chosen from the
// moment it is built.
TEST_F(OwnerProfileTest, APageOpenedAsTheSignInLandsKnowsItsGymAtOnce) {
    startApp();
    // Going to the profile changes the location again from within this handler, and the flag keeps
    // it from acting twice. That is why it is set before go().
    bool followed = false;
    std::optional<QString> activeAtOpen;
    QObject::connect(router(), &core::Router::locationChanged, router(), [&](const QString& at) {
        if (followed || at != QLatin1String("/owner")) return;
        followed = true;
        router()->go(QStringLiteral("/owner/profile"));
        // Read in the same call as the navigation, before the event loop runs again. A gym chosen
        // one turn later would leave this empty and fail the comparison at the end.
        activeAtOpen = session->container().read(activeGymIdProvider);
    });
    // Signs in directly instead of through signInTo(), because the landing page is left the moment
    // it is reached.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerProfileScreen* tab = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (tab = shown<OwnerProfileScreen>(QStringLiteral("ownerProfileScreen"))) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(followed);
    EXPECT_EQ(router()->location(), QStringLiteral("/owner/profile"));
    const std::optional<QString> active = session->container().read(activeGymIdProvider);
    ASSERT_TRUE(active) << "no gym chosen";
    // Nobody picked a gym here, so the active one must be the default.
    EXPECT_EQ(active, session->container().read(defaultGymIdProvider));
    EXPECT_EQ(activeAtOpen, active) << "known as the page was built, not a turn later";
    EXPECT_EQ(tab->shownGymId(), *active);
}

TEST_F(OwnerProfileTest, ThePersonalExportIsSavedWholeAndACancelWritesNothing) {
    ASSERT_TRUE(dataPageOpen());
    keepShot(QStringLiteral("owner-data-legal-1440x900.png"));
    // An empty path is what a cancelled dialog returns. The lambda below refers to this variable,
    // so filling it later turns the second run into a real save without replacing the dialog.
    QString target;
    QString proposed;
    PlanFileDialogs dialogs;
    dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        proposed = name;
        return target;
    };
    setPlanFileDialogsForTesting(dialogs);
    // Cancelled: no file, no toast.
    ASSERT_TRUE(press(QStringLiteral("ownerDataExport")));
    ASSERT_TRUE(press(QStringLiteral("ownerExportGdpr")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !proposed.isEmpty(); }));
    // The date comes from the program's own clock, turned to local time, so shortly after midnight
    // the name carries the local day and not the one in UTC.
    EXPECT_EQ(proposed, QStringLiteral("movara-fit-export-") + core::Clock::instance().now().toLocalTime().date().toString(Qt::ISODate) +
                            QStringLiteral(".json"));
    // Time is allowed to pass before looking, so that a toast arriving late would still be
    // noticed.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
    EXPECT_TRUE(toastText().isEmpty());
    // Saved: the reply as indented JSON, read back.
    target = savedTo(QStringLiteral("export.json"));
    ASSERT_TRUE(press(QStringLiteral("ownerDataExport")));
    ASSERT_TRUE(press(QStringLiteral("ownerExportGdpr")));
    ASSERT_TRUE(toastSays(QStringLiteral("Esportazione salvata")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    EXPECT_TRUE(doc.isObject());
    EXPECT_FALSE(doc.object().isEmpty());
    // Both runs fetched the data, the cancelled one included; cancelling affects the file, not the
    // request.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/me/export-data")), 2);
}

TEST_F(OwnerProfileTest, TheEpsCsvAsksTheChosenBodyAndSavesTheBytesServed) {
    ASSERT_TRUE(dataPageOpen());
    const QString target = savedTo(QStringLiteral("tesseramento.csv"));
    PlanFileDialogs dialogs;
    // The dialog answers at once with the same file for both exports in this test, so the second
    // one replaces the first.
    dialogs.savePath = [&](QWidget*, const QString&, const QString&) { return target; };
    setPlanFileDialogsForTesting(dialogs);
    ASSERT_TRUE(press(QStringLiteral("ownerDataExport")));
    ASSERT_TRUE(press(QStringLiteral("ownerExportEps")));
    ASSERT_TRUE(press(QStringLiteral("ownerEpsExport")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerEpsPicker")) != nullptr; }));
    keepShot(QStringLiteral("owner-eps-picker-1440x900.png"));
    // Nothing is changed in the picker, so the query checked below shows its starting choice: csen
    // with the pending members.
    ASSERT_TRUE(press(QStringLiteral("ownerEpsDownload")));
    // Just the start is compared, because the rest depends on the row counts of the demo data.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().startsWith(QStringLiteral("CSV salvato")); }, 20));
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/owner/tesseramento/export-csv")).last();
    EXPECT_EQ(asked.queryValue(QStringLiteral("eps_code")), QStringLiteral("csen"));
    EXPECT_EQ(asked.queryValue(QStringLiteral("filter")), QStringLiteral("pending"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The column titles are those the backend served, which shows that the reply itself was
    // written to the file.
    EXPECT_TRUE(file.readAll().startsWith("Cognome;Nome;Codice Fiscale"));
    // Without the count headers: the plain toast with 0 rows.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/tesseramento/export-csv"), fake::Reply::text("Cognome;Nome\r\n", 200, "text/csv"), 1);
    ASSERT_TRUE(press(QStringLiteral("ownerDataExport")));
    ASSERT_TRUE(press(QStringLiteral("ownerExportEps")));
    ASSERT_TRUE(press(QStringLiteral("ownerEpsExport")));
    ASSERT_TRUE(press(QStringLiteral("ownerEpsDownload")));
    EXPECT_TRUE(toastSays(QStringLiteral("CSV salvato (0 righe). Caricalo sul portale CSEN.")));
}

// The site's pages open at the backend's address; without a browser the
// address is shown to copy, never dropped in a toast. The third row is the
// program's own "Dati su questo computer" (a desktop program has no cookie
// policy), read in the program.
TEST_F(OwnerProfileTest, LegalPagesOpenAtTheBackendAddress) {
    ASSERT_TRUE(dataPageOpen());
    QList<QUrl> links;
    // The opener refers to this flag, so setting it to false later plays a computer without a
    // browser.
    bool opens = true;
    setExternalUrlOpenerForTesting([&](const QUrl& u) {
        links << u;
        return opens;
    });
    EXPECT_EQ(shown<QWidget>(QStringLiteral("ownerLegal_cookies")), nullptr);
    ASSERT_TRUE(press(QStringLiteral("ownerLegal_privacy")));
    ASSERT_EQ(links.size(), 1);
    // Compares the end alone, since the front is the address of the backend in use.
    EXPECT_TRUE(links[0].toString().endsWith(QStringLiteral("/privacy")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("legalLinkDialog")), nullptr) << "opened: nothing else shows";

    ASSERT_TRUE(press(QStringLiteral("ownerLegal_device")));
    EXPECT_EQ(links.size(), 1) << "the program's own text needs no browser";
    auto* text = shown<QLabel>(QStringLiteral("legalDeviceDataText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("non usa cookie")));
    ASSERT_TRUE(press(QStringLiteral("legalDeviceDataClose")));

    opens = false;
    ASSERT_TRUE(press(QStringLiteral("ownerLegal_terms")));
    // The opener is still asked first; the dialog with the address follows from its refusal.
    ASSERT_EQ(links.size(), 2);
    const QString address = links.last().toString();
    EXPECT_TRUE(address.endsWith(QStringLiteral("/terms")));
    EXPECT_FALSE(toastText().contains(address)) << "no raw address in a toast";
    auto* link = shown<QLabel>(QStringLiteral("legalLinkText"));
    ASSERT_NE(link, nullptr) << "the address is offered to copy";
    EXPECT_EQ(link->text(), address);
    ASSERT_TRUE(press(QStringLiteral("legalLinkCopy")));
    // The clipboard must hold the full address, exactly as the dialog displayed it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_TRUE(toastSays(QStringLiteral("Link copiato")));
    // Copying also closes the dialog, so no separate close is needed.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("legalLinkDialog")), nullptr);
}

}  // namespace owner_profile_screen_test

// The client's settings against the demo backend: the account editors and
// what they send, refused saves, the trainer-videos switch, the privacy
// sheet's modes and the data export, and the pages' rows.

#include "screens/client/settings/client_settings_content.h"

#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/router.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/follow_providers.h"
#include "providers/session_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "screens/dev/dev_settings_page.h"
#include "screens/owner/spaces/facility_place_prototype_screen.h"
#include "screens/client/settings/profile_screen.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "screens/settings_pages_fixture.h"
#include "widgets/app_switch.h"
#include "widgets/external_links.h"
#include "widgets/plan_format_sheet.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

using fake::RecordedRequest;
using fake::Reply;
using testsupport::waitUntil;

namespace {

// The same constants serve for scripting replies, holding answers and counting requests, so a test
// cannot script one path and check another.
const QString kProfile = QStringLiteral("/api/client/profile");
const QString kPrivacy = QStringLiteral("/api/client/privacy");

// Starts each test on the demo client's home with the client's data already requested. Tests work
// the settings by object name through the base class's helpers, then compare three things: the
// toast, the bodies the backend received and what the page shows afterwards.
class ClientSettingsTest : public testsupport::SettingsPagesTest {
protected:
    void SetUp() override {
        SettingsPagesTest::SetUp();
        // An ASSERT that fails inside showHome() leaves just that function; the wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client")));
        // Reading the provider starts the client's data, and settle() gives it time to arrive
        // before a page is opened.
        c().read(clientDataProvider);
        settle();
    }
    void TearDown() override {
        // The export test installs a callback that refers to its local variables. Clearing it here
        // also covers a test that ended early on a failed ASSERT.
        setPlanFileDialogsForTesting({});
        SettingsPagesTest::TearDown();
    }
    // The settings window on a page.
    void openPage(const QString& key) {
        openClientSettings(home, c());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_") + key));
        press(QStringLiteral("settingsNavItem_") + key);
    }
    // Null when no such field is on show, so wait for the field before using the result.
    QLineEdit* field(const QString& name) const { return shown<QLineEdit>(name); }
};

TEST_F(ClientSettingsTest, AccountEditorsSendOneKeyEachAndRefuseBadInputLocally) {
    openPage(QStringLiteral("account"));
    // The e-mail shows masked until revealed.
    const QString email = shown<QWidget>(QStringLiteral("emailRow")) ? rowValue(QStringLiteral("emailRow")) : QString();
    // A missing row leaves the string empty and fails here too.
    ASSERT_TRUE(email.startsWith(QStringLiteral("****"))) << email.toStdString();
    press(QStringLiteral("settingsRevealLink"));
    ASSERT_TRUE(waitUntil([&] { return !rowValue(QStringLiteral("emailRow")).startsWith(QLatin1Char('*')); }));
    EXPECT_TRUE(rowValue(QStringLiteral("emailRow")).contains(QLatin1Char('@')));

    // Username: blanks are refused locally; a name goes as {"name"} trimmed.
    pressRowButton(QStringLiteral("usernameRow"));
    // Three blanks are nothing once trimmed, so this counts as no username.
    typeInto(QStringLiteral("settingsPromptField"), QStringLiteral("   "));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    EXPECT_TRUE(waitToast(QStringLiteral("Inserisci uno username.")));
    // Checked after the toast, when the refusal has already taken place.
    EXPECT_EQ(backend.count("PUT", kProfile), 0);
    // The prompt is opened anew from the row after the refusal.
    pressRowButton(QStringLiteral("usernameRow"));
    typeInto(QStringLiteral("settingsPromptField"), QStringLiteral("  giulia.fit "));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Username aggiornato")));
    // The whole list of bodies is compared: one request, with "name" as its one key and "
    // giulia.fit " sent without its blanks. A request from the refused attempt would show up here
    // as a second body.
    EXPECT_EQ(sent("PUT", kProfile), (QList<QJsonObject>{QJsonObject{{"name", "giulia.fit"}}}));
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("usernameRow")) == QStringLiteral("giulia.fit"); }));

    // E-mail: without "@" refused locally; a taken username (409) keeps the prompt with the text.
    backend.clearRequests();
    pressRowButton(QStringLiteral("emailRow"));
    typeInto(QStringLiteral("settingsPromptField"), QStringLiteral("senza-chiocciola"));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    EXPECT_TRUE(waitToast(QStringLiteral("Inserisci un'e-mail valida")));
    // Counts from the clearing above, so the username's accepted save does not matter here.
    EXPECT_EQ(backend.count("PUT", kProfile), 0);
    pressRowButton(QStringLiteral("emailRow"));
    typeInto(QStringLiteral("settingsPromptField"), QStringLiteral(" nuova@esempio.it "));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("E-mail aggiornata. Ti abbiamo inviato un link per verificarla.")));
    // Again a single body with a single key: the username saved before is not sent along, and the
    // blanks around the address are gone.
    EXPECT_EQ(sent("PUT", kProfile), (QList<QJsonObject>{QJsonObject{{"email", "nuova@esempio.it"}}}));
    // The new address is unverified: the verification row appears.
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("verifyEmailRow")));
}

TEST_F(ClientSettingsTest, RefusedSavesKeepTheInputAndSayWhy) {
    openPage(QStringLiteral("account"));
    // With status 400 the server's own text must be in the toast. The 500 has an empty toastPart,
    // which asks just for some toast to appear.
    const struct {
        Reply reply;
        QString toastPart;
    } cases[] = {
        {Reply::detail(400, QStringLiteral("Username già in uso")), QStringLiteral("Username già in uso")},
        {Reply::detail(500, QStringLiteral("boom")), QString()},
    };
    // Inside this loop `c` is the case and hides the fixture's c(), so the container is read after
    // the loop.
    for (const auto& c : cases) {
        backend.clearRequests();
        // Scripted for one request, so the refusal does not carry over to the next save.
        backend.script("PUT", kProfile, c.reply, 1);
        pressRowButton(QStringLiteral("usernameRow"));
        typeInto(QStringLiteral("settingsPromptField"), QStringLiteral("nome.rifiutato"));
        press(QStringLiteral("settingsPrimaryDialogButton"));
        ASSERT_TRUE(backend.waitForRequests("PUT", kProfile));
        ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
        if (!c.toastPart.isEmpty()) { EXPECT_TRUE(toastText().contains(c.toastPart)) << toastText().toStdString(); }
        // The prompt is back with what was typed.
        ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("settingsPromptField")));
        EXPECT_EQ(field(QStringLiteral("settingsPromptField"))->text(), QStringLiteral("nome.rifiutato"));
        // Closes the prompt, so that the next round can open it from the row again.
        press(QStringLiteral("settingsPromptCancel"));
    }
    // Neither refused name has reached the signed-in user.
    EXPECT_EQ(c().read(currentUserProvider)->username, QStringLiteral("demo.client"));
}

TEST_F(ClientSettingsTest, ThePasswordDialogChecksLengthAndMatchThenSendsBothUntrimmed) {
    openPage(QStringLiteral("account"));
    pressRowButton(QStringLiteral("passwordRow"));
    // The first pair matches but has 7 characters, one short of the limit, so the length is what
    // is refused. The second has 8 characters, which is enough, and differs in the last one, so
    // the mismatch is reported.
    const struct {
        QString next, confirm, error;
    } refusals[] = {{QStringLiteral("1234567"), QStringLiteral("1234567"), QStringLiteral("Almeno 8 caratteri")},
                    {QStringLiteral("12345678"), QStringLiteral("12345679"), QStringLiteral("Le password non coincidono")}};
    for (const auto& r : refusals) {
        // The dialog stays open after a refusal, so the second round types over the first one's
        // values instead of reopening it.
        typeInto(QStringLiteral("currentPasswordField"), QStringLiteral("demo123"));
        typeInto(QStringLiteral("newPasswordField"), r.next);
        typeInto(QStringLiteral("confirmPasswordField"), r.confirm);
        press(QStringLiteral("settingsPrimaryDialogButton"));
        // Read without waiting: the check is local, and its message is there as soon as the button
        // has been pressed.
        EXPECT_EQ(shownText(QStringLiteral("passwordError")), r.error);
    }
    EXPECT_EQ(backend.count("PUT", kProfile), 0);
    const QString current = QStringLiteral("demo1234");
    typeInto(QStringLiteral("currentPasswordField"), current);
    // Unlike the username and the e-mail, the blanks at both ends belong to the password and must
    // arrive unchanged in the body compared below.
    typeInto(QStringLiteral("newPasswordField"), QStringLiteral(" nuova-pass "));
    typeInto(QStringLiteral("confirmPasswordField"), QStringLiteral(" nuova-pass "));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Password aggiornata.")));
    EXPECT_EQ(sent("PUT", kProfile), (QList<QJsonObject>{QJsonObject{{"current_password", current}, {"password", " nuova-pass "}}}));
    // Nothing typed reaches the preferences.
    const std::shared_ptr<core::Prefs> prefs = c().read(prefsProvider);
    // Looks for the new password without its outer blanks, so a trimmed copy in the preferences
    // would be found as well.
    for (const QString& key : prefs->keys())
        EXPECT_FALSE(prefs->getString(key).value_or(QString()).contains(QStringLiteral("nuova-pass"))) << key.toStdString();
}

TEST_F(ClientSettingsTest, TheTrainerVideosSwitchSavesAtOnceAndFallsBackWhenRefused) {
    openPage(QStringLiteral("activity"));
    ASSERT_TRUE(waitShown<SettingsSwitchRow>(QStringLiteral("trainerVideosRow")));
    EXPECT_EQ(rowValue(QStringLiteral("myTrainerRow")), QStringLiteral("Marco Bianchi"));
    auto* row = shown<SettingsSwitchRow>(QStringLiteral("trainerVideosRow"));
    // The switch starts on, so the first toggle is an attempt to turn it off.
    EXPECT_TRUE(row->value());
    // Refused: the server's text, and the switch back on.
    backend.script("PATCH", "/api/client/me/settings/exercise-videos", Reply::detail(400, QStringLiteral("Non consentito")), 1);
    // The row hands out its control as a more general type, and toggle() belongs to AppSwitch.
    static_cast<AppSwitch*>(row->switchControl())->toggle();
    ASSERT_TRUE(waitToast(QStringLiteral("Non consentito")));
    settle();
    // The row is looked up again at each poll, because the pointer from before the save may no
    // longer be the one on show.
    ASSERT_TRUE(waitUntil([&] {
        auto* r = shown<SettingsSwitchRow>(QStringLiteral("trainerVideosRow"));
        return r && r->value();
    }));
    // Accepted: {"source": "own"} and the reloaded bundle keeps it off.
    backend.clearRequests();
    static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("trainerVideosRow"))->switchControl())->toggle();
    ASSERT_TRUE(backend.waitForRequests("PATCH", "/api/client/me/settings/exercise-videos"));
    // Off is sent as "own". After the clearing above, this list holds the accepted attempt alone.
    EXPECT_EQ(sent("PATCH", "/api/client/me/settings/exercise-videos"), (QList<QJsonObject>{QJsonObject{{"source", "own"}}}));
    settle();
    ASSERT_TRUE(waitUntil([&] {
        auto* r = shown<SettingsSwitchRow>(QStringLiteral("trainerVideosRow"));
        return r && !r->value();
    }));
}

// Holding the backend's answer keeps the first save in flight for as long as the test needs, so
// the second press falls within it on each run.
TEST_F(ClientSettingsTest, ThePrivacySheetSavesOneModeAtATimeAndRestoresARefusedOne) {
    openPage(QStringLiteral("account"));
    press(QStringLiteral("privacyRow"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("privacyMode_private")));
    // The demo client starts as public, which makes the next press a choice of the mode already in
    // force.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("privacyMode_public"))->property("selected").toBool());
    // The mode shown: nothing sent.
    press(QStringLiteral("privacyMode_public"));
    EXPECT_EQ(backend.count("POST", kPrivacy), 0);
    // A held save: a second choice meanwhile sends nothing.
    backend.setAnswersHeld(true, kPrivacy);
    press(QStringLiteral("privacyMode_private"));
    // The second press has to wait for this: until the first request has reached the backend, the
    // save would not be known to be under way.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kPrivacy) == 1; }));
    press(QStringLiteral("privacyMode_staff_only"));
    // Holding is switched off before the release, so the save made further down is answered
    // directly.
    backend.setAnswersHeld(false, kPrivacy);
    backend.releaseHeld(kPrivacy);
    ASSERT_TRUE(waitToast(QStringLiteral("Privacy aggiornata")));
    // One body, and it is the first choice: the press on staff_only during the save was neither
    // sent nor kept for later.
    EXPECT_EQ(sent("POST", kPrivacy), (QList<QJsonObject>{QJsonObject{{"mode", "private"}}}));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("privacyMode_private"))->property("selected").toBool());
    // Refused: the previous mode is back.
    backend.script("POST", kPrivacy, Reply::detail(500, QStringLiteral("errore")), 1);
    press(QStringLiteral("privacyMode_staff_only"));
    // Just the start is compared; the rest of the toast is the error's text.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore: ")); }));
    settle();
    // Both modes are checked, since restoring the old one must also take the mark off the refused
    // one.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("privacyMode_private"))->property("selected").toBool());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("privacyMode_staff_only"))->property("selected").toBool());
    // The backend's own account agrees with the sheet: it still has the mode of the last accepted
    // save.
    EXPECT_EQ(backend.gym().accountById(c().read(currentUserProvider)->id)->privacyMode, QStringLiteral("private"));
}

// "Privacy Policy" without a browser: the address offered to copy, not a
// toast with a raw address; the rows name no browser and no cookies.
TEST_F(ClientSettingsTest, ThePrivacySheetsLegalPagesNeverEndInARawAddress) {
    QList<QUrl> opened;
    // Takes the place of the system's browser: it notes the address and returns false, as when
    // nothing could open it, which leads to the copy dialog.
    setExternalUrlOpenerForTesting([&](const QUrl& u) {
        opened << u;
        return false;
    });
    openPage(QStringLiteral("account"));
    press(QStringLiteral("privacyRow"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("privacyLegal_privacy")));
    // Asked after the privacy row is on show, so the sheet is already built and a null result
    // means that it has no such row.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("privacyLegal_cookies")), nullptr);
    // Goes through the visible labels of the whole window, so the settings page behind the sheet
    // is covered too.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        EXPECT_FALSE(l->text().contains(QStringLiteral("browser"), Qt::CaseInsensitive)) << l->text().toStdString();
        EXPECT_FALSE(l->text().contains(QStringLiteral("Cookie"), Qt::CaseInsensitive)) << l->text().toStdString();
    }
    press(QStringLiteral("privacyLegal_privacy"));
    // Must be an ASSERT: the lines below read opened[0], which does not exist in an empty list.
    ASSERT_EQ(opened.size(), 1);
    // Compares the end of the address, so the test does not depend on the host.
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/privacy")));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("legalLinkText")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("legalLinkText"))->text(), opened[0].toString());
    EXPECT_FALSE(toastText().contains(QStringLiteral("Impossibile aprire"))) << toastText().toStdString();
    press(QStringLiteral("legalLinkCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), opened[0].toString());
    // The callback holds a reference to the local list, so it is removed before the list goes out
    // of scope.
    setExternalUrlOpenerForTesting({});
}

// The file name and the bytes are checked as plain functions first, then the export is run from
// the sheet down to the file on disk, once with success and once with a refusal.
TEST_F(ClientSettingsTest, TheExportSavesIndentedJsonUnderTheLocalDatesName) {
    // Month and day are padded to two digits: 5 March 2026 gives 2026-03-05, while 31 December
    // needs no padding.
    const struct {
        QDate day;
        QString name;
    } names[] = {{QDate(2026, 3, 5), QStringLiteral("movara-fit-export-2026-03-05.json")},
                 {QDate(2026, 12, 31), QStringLiteral("movara-fit-export-2026-12-31.json")}};
    for (const auto& n : names) EXPECT_EQ(privacyExportFileName(n.day), n.name);
    // Two spaces per level and no line break at the end. QJsonDocument's own indented form uses
    // four spaces and ends with a line break, so its output would not match.
    EXPECT_EQ(privacyExportBytes(QJsonObject{{"a", QJsonObject{{"b", 1}}}}), QByteArray("{\n  \"a\": {\n    \"b\": 1\n  }\n}"));

    // The directory and the exported file are removed when this object goes out of scope.
    QTemporaryDir dir;
    QString proposed;
    const QString target = dir.filePath(QStringLiteral("export.json"));
    PlanFileDialogs dialogs;
    // Answers in place of the file dialog, which would otherwise wait for a person: it keeps the
    // proposed name and returns the path in the temporary directory.
    dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        proposed = name;
        return target;
    };
    setPlanFileDialogsForTesting(dialogs);
    openPage(QStringLiteral("account"));
    press(QStringLiteral("privacyRow"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("privacyExport")));
    press(QStringLiteral("privacyExport"));
    ASSERT_TRUE(waitToast(QStringLiteral("Esportazione salvata")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("privacyProgress")), nullptr) << "the progress dialog is gone";
    // The date depends on the day of the run, so the fixed part of the name is compared here; the
    // full form is covered by the table above.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("movara-fit-export-")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    // Read back from the file itself, which shows that the data of the signed-in client was
    // written.
    EXPECT_EQ(saved.value("account").toObject().value("username").toString(), QStringLiteral("demo.client"));

    // A failed export closes the progress dialog too.
    backend.script("GET", "/api/me/export-data", Reply::detail(500, QStringLiteral("errore")), 1);
    // The sheet is still open after the first export, so its row can be pressed again.
    press(QStringLiteral("privacyExport"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore esportazione: ")); }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("privacyProgress")), nullptr);
}

TEST_F(ClientSettingsTest, ThePagesShowTheirRowsAndTheListOpensLanguageDirectly) {
    openPage(QStringLiteral("diet"));
    ASSERT_TRUE(waitShown<SettingsSwitchRow>(QStringLiteral("dietSimplifiedRow")));
    // The expectations below are relative to this value, so they hold whichever way the setting
    // starts.
    const bool before = c().read(dietSimplifiedProvider);
    static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("dietSimplifiedRow"))->switchControl())->toggle();
    settle();
    EXPECT_EQ(c().read(dietSimplifiedProvider), !before);
    // The provider alone would not show that the choice is stored, so the preference is compared
    // too.
    EXPECT_EQ(c().read(prefsProvider)->getBool(QStringLiteral("diet_simplified_mode")), !before);
    press(QStringLiteral("settingsNavItem_display"));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("uiScaleRow")));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("replayTutorialRow")));
    press(QStringLiteral("settingsNavItem_appearance"));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("accentColorRow")));
    // The window form is closed before resizing, and the settings are then opened afresh at the
    // narrow width.
    press(QStringLiteral("settingsClose"));

    // The narrow list: "Lingua" opens the language sheet, no page.
    window->resize(1000, 700);
    settle();
    openClientSettings(home, c());
    // At 1000 pixels, under the 1024 named in the profile test, the entries are called
    // settingsPage_ and not settingsNavItem_, so openPage() cannot be used here.
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsPage_language")));
    // Taken with the list already open. An unchanged depth after the press means that no page was
    // pushed and the sheet came up over the list.
    const int depth = root->depth();
    press(QStringLiteral("settingsPage_language"));
    EXPECT_EQ(root->depth(), depth);
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("languageSheet")));
}

// With the developer tools the settings list "Sviluppatore": its page opens
// the developer page, whose "Spazi (prova)" shows the client the member view.
TEST_F(ClientSettingsTest, TheDeveloperPageOpensTheSpacesMemberView) {
    // Sets the variable for this test alone. The destructor also runs when a failed ASSERT returns
    // early, so later tests do not inherit the developer page.
    struct DevTools {
        DevTools() { qputenv("MOVARA_DEV_TOOLS", "1"); }
        ~DevTools() { qunsetenv("MOVARA_DEV_TOOLS"); }
    } devTools;
    openPage(QStringLiteral("developer"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("developerPageRow")));
    pressRowButton(QStringLiteral("developerPageRow"));
    ASSERT_TRUE(waitShown<DevSettingsPage>(QStringLiteral("devSettingsPage")));
    KitTapRow* spacesRow = nullptr;
    // The rows share the object name devRow, so the right one is picked by its title property; the
    // pointer stays null if none has it.
    for (KitTapRow* r : shown<DevSettingsPage>(QStringLiteral("devSettingsPage"))->findChildren<KitTapRow*>(QStringLiteral("devRow")))
        if (r->property("title").toString() == QLatin1String("Spazi (prova)")) spacesRow = r;
    ASSERT_NE(spacesRow, nullptr);
    spacesRow->activate();
    ASSERT_TRUE(waitShown<FacilityPlacePrototypeScreen>(QStringLiteral("facilityPlacePrototypeScreen")));
    auto* spaces = shown<FacilityPlacePrototypeScreen>(QStringLiteral("facilityPlacePrototypeScreen"));
    // The error, the title and the lists below are filled by the load, so they are read once it
    // has ended.
    ASSERT_TRUE(waitUntil([&] { return !spaces->loading(); }));
    settle();
    EXPECT_FALSE(spaces->errorText());
    // The client gets the member view, checked below, and has no workspace to go with it.
    EXPECT_EQ(spaces->workspace(), nullptr);
    EXPECT_TRUE(spaces->title().startsWith(QStringLiteral("Gli spazi di "))) << spaces->title().toStdString();
    // The prefix test above would also accept the bare word "Palestra", so that title is ruled out
    // separately.
    EXPECT_NE(spaces->title(), QStringLiteral("Gli spazi di Palestra"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("spacesMemberView")));
    EXPECT_FALSE(spaces->spaces().isEmpty());
    EXPECT_FALSE(spaces->plans().isEmpty());
}

// Whatever the build: without the developer setting no "Sviluppatore".
TEST_F(ClientSettingsTest, AProductBuildListsNoDeveloperPage) {
    // The variable may be set in the environment the tests are started from, so it is removed
    // before the content is built.
    qunsetenv("MOVARA_DEV_TOOLS");
    ClientSettingsContent content(c());
    // The groups are read straight from the content object; no settings window is needed for this
    // check.
    for (const SettingsGroupSpec& group : content.settingsGroups())
        for (const SettingsPageSpec& page : group.pages) EXPECT_NE(page.key, QStringLiteral("developer"));
}

}  // namespace

namespace {

TEST(OwnProfileRules, CountersAndRoleChips) {
    // Up to 999 the number is shown as it is. From there one decimal is kept while the count is
    // under ten units, and none above: 1500 gives "1,5k", 12345 gives "12k". Rounding comes after
    // the unit is chosen, so 9999 becomes "10,0k" and 999999 becomes "1000k", not "1,0M".
    const struct {
        qint64 n;
        const char* shown;
    } counts[] = {{0, "0"},          {999, "999"},         {1000, "1,0k"}, {1500, "1,5k"},     {9999, "10,0k"},
                  {12345, "12k"},    {999999, "1000k"},    {1000000, "1,0M"}, {2500000, "2,5M"}, {15000000, "15M"}};
    for (const auto& c : counts) EXPECT_EQ(formatCountSelf(c.n), QString::fromLatin1(c.shown)) << c.n;
    // A client, an empty role and an unknown one such as "altro" all give an empty label.
    const struct {
        const char* role;
        const char* chip;
    } chips[] = {{"owner", "Owner"}, {"trainer", "Trainer"}, {"nutritionist", "Nutritionist"}, {"staff", "Staff"},
                 {"client", ""},     {"", ""},               {"altro", ""}};
    for (const auto& c : chips) EXPECT_EQ(profileRoleChipLabel(QString::fromLatin1(c.role)), QString::fromLatin1(c.chip)) << c.role;
}

// Adds nothing to the settings fixture; it puts the profile's tests under a name of their own with
// the same signed-in home.
class OwnProfileTest : public ClientSettingsTest {};

TEST_F(OwnProfileTest, TheTabShowsTheClientAndItsGearOpensTheSettings) {
    auto* screen = new ProfileScreen(c());
    screen->setObjectName(QStringLiteral("profileUnderTest"));
    root->pushPage(screen);
    // The username and the name are waited for in turn, as they need not appear together.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("profileUsername")) == QStringLiteral("demo.client"); }));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("profileName")) == QStringLiteral("Giulia Rossi"); }));
    // Checked once the name is on show, so the missing chip is not just a profile that has yet to
    // load.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("profileRoleChip")), nullptr) << "a client has no role chip";
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("profileDietCard")));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("profileGymChip")));
    // The diet share with a diet opens the share sheet; without one it is refused.
    testsupport::Pending<bool> refused;
    // The screen is passed as an argument, not captured. A coroutine's frame keeps its parameters,
    // while captures live in the lambda object, which is destroyed at the end of this statement
    // and would leave a suspended coroutine with a dangling reference.
    testsupport::start([](ProfileScreen* s) -> QCoro::Task<bool> {
        co_await s->_shareDietMacros(0);
        co_return true;
    }(screen),
                       refused);
    EXPECT_TRUE(waitToast(QStringLiteral("Imposta la tua dieta prima di condividerla")));
    // The gear must open the same settings as the home does, here in their window form.
    press(QStringLiteral("profileSettings"));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("settingsDesktop"))) << "above 1024 px the settings window";
}

}  // namespace

// The owner settings' "Comunicazioni" and "Dati" in the real program against
// the fake backend: the SMTP rows by the two flags, the dialog's presets and
// save body (one save at a time, a refusal keeps the dialog), the test
// e-mail, the Google sign-in through the browser opener that connects the
// mailbox, the disconnection, an address that is not a web page, and the
// client import card running the shared import flow with the sample CSV.

#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"

#include "core/wall_clock.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_client_import.h"
#include "support/fake_gym.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_import_picker.h"
#include "widgets/client_record/client_import_plans_step.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

namespace owner_settings_mail_import_test {

// The save goes to this address and the test e-mail to the same address plus "/test". The same
// string also keys the scripted, held and counted PUTs, so all of them must agree with what the
// page really calls.
const QString kSmtp = QStringLiteral("/api/owner/smtp-settings");

class OwnerSettingsMailImportTest : public testsupport::ConsoleTest {
protected:
    // Both hooks are set through free functions, so they would outlive the fixture. The lambdas
    // the tests install capture locals such as the list of opened addresses by reference, and
    // those are gone once the test body returns; an empty hook must therefore replace them before
    // the next test starts the program.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        setFileDialogForTesting({});
        ConsoleTest::TearDown();
    }
    OwnerSettingsScreen* screen() { return shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen")); }
    // Null until the settings screen is shown. The tests dereference it without a check only
    // because they first assert that openPage succeeded.
    OwnerSettingsContent* content() { return screen() ? screen()->content() : nullptr; }
    // The query is appended to the settings route, so "?section=import" lands on one page directly
    // and an empty string takes the default. The content has to exist and have finished loading
    // before the wait for quiet, otherwise the rows would be read before their data arrives.
    bool openPage(const QString& query, QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/settings") + query);
        return testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); }) && testsupport::waitUntilQuiet();
    }
    // The pointer is set inside the polled condition, so the result of the wait can be ignored and
    // a null pointer afterwards means the button never appeared. True means found, activated and
    // settled; it doesn't say that the press had an effect, which the caller checks.
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] { return (b = shown<KitPressable>(name)) != nullptr; });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // The button of a settings row.
    bool pressRow(const QString& row) {
        // Row buttons share one object name, so the search starts from the row. Row and button are
        // both looked up again at each poll, so a row replaced during the wait leaves no stale
        // pointer behind.
        KitPressable* b = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            QWidget* r = shown<QWidget>(row);
            b = r ? r->findChild<KitPressable*>(QStringLiteral("settingsRowButton")) : nullptr;
            return b != nullptr;
        });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // Reads at once, without waiting. A missing row or label gives an empty string, so a
    // comparison with real text fails cleanly instead of crashing.
    QString rowValue(const QString& row) {
        QWidget* r = shown<QWidget>(row);
        auto* label = r ? r->findChild<QLabel*>(QStringLiteral("settingsRowValue")) : nullptr;
        return label ? label->text() : QString();
    }
    // The texts come in the order the badges are found, so expecting "Google" and then "Attivo"
    // checks the order too. A status row that isn't shown gives an empty list.
    QStringList badges() {
        QStringList out;
        if (QWidget* status = shown<QWidget>(QStringLiteral("smtpStatusRow")))
            for (QWidget* b : status->findChildren<QWidget*>(QStringLiteral("settingsBadge"))) out << b->property("badgeText").toString();
        return out;
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Needs the exact text, and polls while advancing the test clock. Each different toast met on
    // the way is kept once, so a failure prints what was shown instead of only that the wait ran
    // out.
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
    // Null means the field isn't shown. The tests use that both for a preset that hides the server
    // fields and for a dialog that has closed.
    QLineEdit* field(const QString& name) { return shown<QLineEdit>(name); }
    // The ASSERT macros can only be used in a function returning void. They leave just this
    // function, which is enough because each import test consists of this single call.
    void importThroughTheCard(const QString& suffix);
    // Lives as long as the fixture, so each import test writes its sample into its own directory,
    // which is deleted with it.
    QTemporaryDir dir;
};

// The steps build on each other: the refused save leaves the dialog open with its edits, and the
// accepted save then sends those same edits plus a password.
TEST_F(OwnerSettingsMailImportTest, SmtpRowsTheDialogAndOneSaveAtATime) {
    // Created before the program starts, so the search for the password at the end covers the
    // whole run.
    testsupport::LogCapture log;
    ASSERT_TRUE(openPage(QString()));
    content()->showPage(QStringLiteral("comunicazioni"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Milano sends through its own server.
    EXPECT_EQ(badges(), QStringList{"Attivo"});
    EXPECT_EQ(rowValue(QStringLiteral("smtpServer")), "smtp.movara-demo.it:587");
    EXPECT_EQ(rowValue(QStringLiteral("smtpSender")), "reception@movara-demo.it");
    ASSERT_TRUE(pressRow(QStringLiteral("smtpTest")));
    EXPECT_TRUE(toastSays(QStringLiteral("Email di prova inviata a reception@movara-demo.it")));
    const fake::RecordedRequest test = backend.requests(QStringLiteral("POST"), kSmtp + QStringLiteral("/test")).last();
    // The page sends no recipient: the address in the toast is not taken from anything in this
    // request.
    EXPECT_TRUE(test.body.isEmpty());

    // The dialog opens on "Personalizzato" for a host of no preset, with the server fields shown.
    ASSERT_TRUE(pressRow(QStringLiteral("smtpEdit")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return field(QStringLiteral("smtpHostField")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("smtpPreset_Personalizzato"))->property("selected").toBool());
    // The password field opens empty although a mailbox is configured, and the hint says that
    // leaving it empty keeps the present one.
    EXPECT_EQ(field(QStringLiteral("smtpPasswordField"))->text(), QString());
    EXPECT_EQ(field(QStringLiteral("smtpPasswordField"))->placeholderText(), "Password (lascia vuoto per non cambiare)");
    // A screen reader reads each field by its hint (the dialog has no captions).
    for (const char* object : {"smtpHostField", "smtpPortField", "smtpUserField", "smtpPasswordField", "smtpFromEmailField", "smtpFromNameField"}) {
        QLineEdit* e = field(QString::fromLatin1(object));
        ASSERT_TRUE(e) << object;
        EXPECT_FALSE(e->placeholderText().isEmpty()) << object;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(e)->text(QAccessible::Name), e->placeholderText()) << object;
    }
    // Gmail, then "Personalizzato": the fields show Gmail's server.
    ASSERT_TRUE(press(QStringLiteral("smtpPreset_Gmail")));
    EXPECT_EQ(field(QStringLiteral("smtpHostField")), nullptr) << "hidden for a preset";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("smtpPresetOAuth")));
    ASSERT_TRUE(press(QStringLiteral("smtpPreset_Personalizzato")));
    // Choosing the preset overwrote the hidden fields, and going back to the custom choice does
    // not restore Milano's own host.
    EXPECT_EQ(field(QStringLiteral("smtpHostField"))->text(), "smtp.gmail.com");
    // Not a number on purpose. The body checked below carries port 587, while the field itself
    // must still read "abc" after the refusal.
    field(QStringLiteral("smtpPortField"))->setText(QStringLiteral("abc"));
    field(QStringLiteral("smtpFromNameField"))->setText(QStringLiteral("  Movara Milano  "));
    // A refusal keeps the dialog and everything typed; two presses send once.
    backend.script(QStringLiteral("PUT"), kSmtp, fake::Reply::detail(400, QStringLiteral("Autenticazione SMTP fallita")).heldBack(), 1);
    // The scripted answer is held back, so the first save is still in flight when the second press
    // comes. With an immediate answer the second press could meet an idle dialog and would prove
    // nothing about double sending.
    ASSERT_TRUE(press(QStringLiteral("smtpSave")));
    ASSERT_TRUE(press(QStringLiteral("smtpSave")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(kSmtp) == 1; }));
    backend.releaseHeld(kSmtp);
    EXPECT_TRUE(toastSays(QStringLiteral("Errore: Autenticazione SMTP fallita")));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kSmtp), 1);
    ASSERT_TRUE(field(QStringLiteral("smtpPortField")));
    EXPECT_EQ(field(QStringLiteral("smtpPortField"))->text(), "abc");
    const QJsonObject sent = backend.requests(QStringLiteral("PUT"), kSmtp).first().jsonObject();
    // The whole object is compared, so an extra key fails too. With the password field left empty
    // there must be no smtp_password key at all, not an empty one. The port is a number, and "
    // Movara Milano  " has lost its outer spaces.
    EXPECT_EQ(sent, (QJsonObject{{"smtp_host", "smtp.gmail.com"}, {"smtp_port", 587}, {"smtp_user", "reception@movara-demo.it"},
                                 {"smtp_from_email", "reception@movara-demo.it"}, {"smtp_from_name", "Movara Milano"}}));
    // Accepted: closed, reloaded, "SMTP salvato!".
    field(QStringLiteral("smtpPasswordField"))->setText(QStringLiteral(" Segreta-Smtp 9 "));
    // The refusal was scripted for one request, so this save gets the fake backend's ordinary
    // answer.
    ASSERT_TRUE(press(QStringLiteral("smtpSave")));
    EXPECT_TRUE(toastSays(QStringLiteral("SMTP salvato!")));
    // Two things are awaited: the port field gone means the dialog closed, and the new server text
    // means the page reloaded. The typed "abc" shows up here as 587.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return field(QStringLiteral("smtpPortField")) == nullptr && rowValue(QStringLiteral("smtpServer")) == "smtp.gmail.com:587"; }));
    // Unlike the sender name, the password keeps its outer spaces, since they may be part of it.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), kSmtp).last().jsonObject().value("smtp_password").toString(), " Segreta-Smtp 9 ");
    EXPECT_EQ(rowValue(QStringLiteral("smtpName")), "Movara Milano");
    // Guards the next check: an empty capture would let the search for the password pass without
    // having looked at anything.
    EXPECT_FALSE(log.linesContaining(QStringLiteral("smtp-settings")).isEmpty()) << "the log was captured (the refused save)";
    // Searched without the outer spaces and the final digit, so a trimmed password in the log
    // would be found as well.
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Segreta-Smtp")).isEmpty()) << "the SMTP password stays out of the log";
}

TEST_F(OwnerSettingsMailImportTest, GoogleSignInConnectsTheMailboxAndOnlyWebAddressesOpen) {
    ASSERT_TRUE(openPage(QString()));
    content()->showPage(QStringLiteral("comunicazioni"));
    // Not configured: the three ways in.
    content()->applyBundle(QJsonObject{{"settings", QJsonObject{{"gym_name", "Movara Milano"}}}});
    // The bundle just applied holds only the gym's name and no SMTP entry, which is what the page
    // has to read as not configured.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(badges(), QStringList{"Non configurato"});
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("smtpGoogle")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("smtpConfigure")));
    // The browser "visits" the sign-in address: the backend connects the mailbox.
    QStringList opened;
    // The opener below captures this by reference, so it must be declared in the test body and
    // stay alive through all the sign-ins.
    QNetworkAccessManager net;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        QNetworkReply* visit = net.get(QNetworkRequest(url));
        // The visit is completed before the opener returns, so the backend has already handled the
        // sign-in when the page is reloaded.
        testsupport::waitUntil([&] { return visit->isFinished(); });
        // The caller owns the reply that get() returns.
        visit->deleteLater();
        return true;
    });
    ASSERT_TRUE(pressRow(QStringLiteral("smtpGoogle")));
    EXPECT_TRUE(toastSays(QStringLiteral("Completa l'accesso nel browser, poi torna qui.")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(backend.baseUrl() + QStringLiteral("/fake-oauth/google")));
    // "Ricarica" reads the result.
    auto* reload = currentAppToast() ? currentAppToast()->findChild<QLabel*>(QStringLiteral("appToastAction")) : nullptr;
    // The toast's action is a label, not a KitPressable, so press() can't find it and a real mouse
    // click is sent instead.
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), "Ricarica");
    QTest::mouseClick(reload, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->_smtpOAuthConnected; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(badges(), (QStringList{"Google", "Attivo"}));
    EXPECT_EQ(rowValue(QStringLiteral("smtpMethod")), "OAuth2 (Google)");
    EXPECT_EQ(shown<QWidget>(QStringLiteral("smtpDisconnect"))->findChild<QLabel*>(QStringLiteral("settingsRowLabel"))->text(), "Disconnetti Google");
    // Disconnected at once.
    ASSERT_TRUE(pressRow(QStringLiteral("smtpDisconnect")));
    EXPECT_TRUE(toastSays(QStringLiteral("OAuth disconnesso")));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/owner/smtp-oauth")), 1);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->_smtpOAuthConnected; }));
    // Microsoft the same way.
    opened.clear();
    // Started directly instead of through a row button; the reload below is called directly too,
    // where the Google part clicked the toast.
    content()->_startOAuth(QStringLiteral("microsoft"));
    EXPECT_TRUE(toastSays(QStringLiteral("Completa l'accesso nel browser, poi torna qui.")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(backend.baseUrl() + QStringLiteral("/fake-oauth/microsoft")));
    content()->_loadSmtpSettings();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->_smtpOAuthConnected; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(badges(), (QStringList{"Microsoft", "Attivo"}));
    EXPECT_EQ(rowValue(QStringLiteral("smtpMethod")), "OAuth2 (Microsoft)");
    // An address that is no web page never reaches the system.
    opened.clear();
    // The address is well formed but has a file scheme. The toast is awaited before the list is
    // checked, so the list is known to be empty after the answer was handled, not merely before it
    // came.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/smtp-oauth/microsoft/authorize"),
                   fake::Reply::json(QJsonObject{{"url", "file:///etc/passwd"}}), 1);
    content()->_startOAuth(QStringLiteral("microsoft"));
    EXPECT_TRUE(toastSays(QStringLiteral("Indirizzo di accesso non valido: riprova più tardi.")));
    EXPECT_TRUE(opened.isEmpty());
    // No address: nothing at all.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/smtp-oauth/microsoft/authorize"), fake::Reply::json(QJsonObject{}), 1);
    content()->_startOAuth(QStringLiteral("microsoft"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/smtp-oauth/microsoft/authorize")) == 2; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(opened.isEmpty());
}

// The sample client list of another program, as CSV or XLSX, through the
// "Dati" card: the shared flow, this page's result dialog, and the clients
// it names members of the gym afterwards.
void OwnerSettingsMailImportTest::importThroughTheCard(const QString& suffix) {
    ASSERT_TRUE(openPage(QStringLiteral("?section=import")));
    EXPECT_EQ(content()->pageKey(), "dati");
    QList<fake::ImportMember> members;
    // The sample is made from the clients Milano has at this moment, so it follows the fake gym's
    // data instead of repeating names here.
    for (const fake::GymAccount& a : backend.gym().accounts())
        if (a.role == QLatin1String("client") && a.gymIds.contains(QStringLiteral("g1"))) members.append({a.fullName(), a.email, {}});
    const QString path = dir.filePath(QStringLiteral("clienti-esempio.") + suffix);
    const QList<QStringList> table = fake::importSampleTable(members, core::currentDate());
    if (suffix == QLatin1String("xlsx")) {
        ASSERT_TRUE(fake::writeImportSampleXlsx(table, path));
    } else {
        // The file is closed, and so flushed, when it goes out of scope at the end of this branch,
        // before the page is given its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fake::importSampleCsv(table));
    }
    // Cancelled file choice: nothing.
    setFileDialogForTesting([](const FileDialogRequest&) { return QStringList{}; });
    // An empty list from the dialog hook stands for a cancelled choice. The press waits for quiet,
    // so the zero count below is read after a request would have been sent.
    ASSERT_TRUE(press(QStringLiteral("ownerSettingsImport")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/import-clients/preview")), 0);
    EXPECT_FALSE(content()->_importing);
    // The preview holds the button; then the picker, the import and this page's result dialog.
    QStringList offered;
    // The path is copied, while the offered extensions are written to a local of this function and
    // read after the press.
    setFileDialogForTesting([path, &offered](const FileDialogRequest& request) {
        offered = request.extensions;
        return QStringList{path};
    });
    // Holding only the preview's answer stops the flow at a point where the busy flag can be seen
    // set.
    backend.setAnswersHeld(true, QStringLiteral("/api/owner/import-clients/preview"));
    ASSERT_TRUE(press(QStringLiteral("ownerSettingsImport")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/owner/import-clients/preview")) == 1; }));
    EXPECT_TRUE(offered.contains(suffix)) << offered.join(',').toStdString();
    EXPECT_TRUE(content()->_importing);
    backend.setAnswersHeld(false, QStringLiteral("/api/owner/import-clients/preview"));
    backend.releaseHeld();
    ClientImportPicker* picker = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (picker = shown<ClientImportPicker>(QStringLiteral("clientImportPicker"))) != nullptr; }));
    EXPECT_FALSE(content()->_importing) << "not busy while the owner chooses";
    EXPECT_GT(picker->preview().rows.size(), 0) << "the file was read";
    // The filter comes before "select shown", so the selection covers only the rows for new
    // clients.
    picker->setFilter(QStringLiteral("existing"), QStringLiteral("only_new"));
    ASSERT_TRUE(press(QStringLiteral("importSelectShown")));
    ASSERT_TRUE(press(QStringLiteral("importConfirm")));
    // The plans step may or may not appear, so the wait accepts either it or the result, and the
    // step is confirmed only if it is the one shown.
    if (testsupport::waitUntil([&] { return shown<ImportPlansStep>(QStringLiteral("importPlansStep")) || shown<QWidget>(QStringLiteral("importResult")); }) &&
        shown<ImportPlansStep>(QStringLiteral("importPlansStep"))) {
        ASSERT_TRUE(press(QStringLiteral("importPlansConfirm")));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("importResult")) != nullptr; }));
    QStringList lines;
    for (QLabel* l : shown<QWidget>(QStringLiteral("importResult"))->findChildren<QLabel*>(QStringLiteral("importResultLine"))) lines << l->text();
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_TRUE(lines.first().startsWith("Creati: ")) << lines.join('|').toStdString();
    // The prefix "Creati: " is 8 characters long, so "Creati: 12" gives 12. Text that isn't a
    // number gives 0 and fails the next check.
    const int created = lines.first().mid(8).toInt();
    EXPECT_GT(created, 0) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.join('\n').contains("\"Invia credenziali\"")) << "the password note follows new clients";
    const QList<fake::RecordedRequest> imports = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/import-clients"));
    // The preview was posted to a longer address starting the same way and is not counted here, so
    // one entry means the import itself was sent once.
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports.first().queryValue("respect_status_column"), "false");
    ASSERT_TRUE(press(QStringLiteral("importResultOk")));
    EXPECT_FALSE(content()->_importing);
    // Read back: as many new members of Milano as the dialog said.
    int imported = 0;
    // Accounts made by the import are recognised by their id prefix. Comparing their number with
    // the dialog's ties the text the owner reads to what the backend really stored.
    for (const fake::GymAccount& a : backend.gym().accounts())
        if (a.userId.startsWith(QLatin1String("imp-g1-"))) ++imported;
    EXPECT_EQ(imported, created);
}

TEST_F(OwnerSettingsMailImportTest, TheImportCardImportsTheSampleCsv) { importThroughTheCard(QStringLiteral("csv")); }

// Same flow as the CSV; only the way the file is written and the extension the file dialog must
// offer differ.
TEST_F(OwnerSettingsMailImportTest, TheImportCardImportsTheSampleXlsx) { importThroughTheCard(QStringLiteral("xlsx")); }

}  // namespace owner_settings_mail_import_test

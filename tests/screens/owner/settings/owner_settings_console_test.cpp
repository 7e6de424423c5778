// The owner's settings console in the real program against the fake
// backend: deep-link sections and the 1024 px edge, the page catalogue and
// the identity card, the bundle's rules (defaults, wrong types, a failed
// first load, the newest load for the active gym), the page "Palestra"
// (name with password, address, welcome message, hours, logo, code, the
// gyms, a new gym, deleting a gym identity), the account rows, and the tour's
// spotlight over a settings target.

#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"

#include "core/clock.h"
#include "core/prefs.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "widgets/load_error_view.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/file_pickers.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/settings_frame.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace owner_settings_console_test {

// Tests use these strings twice: to choose which request gets a scripted or held answer, and to
// look up what the fake backend recorded. A path spelled differently in the two places would leave
// a script without effect or a count at zero.
const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");
const QString kGymSettings = QStringLiteral("/api/owner/gym-settings");
const QString kBundle = QStringLiteral("/api/owner/settings-bundle");

// A plain table test: the lookup is static, so it needs neither the program nor a session. It pins
// an exact, case-sensitive match in which several section names may lead to one page.
TEST(OwnerSettingsSections, DeepLinksNameTheirPagesExactly) {
    struct Case {
        // Both sides are optional because absence is a result of its own: no section in the link
        // on the left, no matching page on the right. An empty string would not say the same.
        std::optional<QString> section;
        std::optional<QString> page;
    };
    // Traced by example: "payment_mode" and "payment-mode" both give "fiscale", while "Fiscale"
    // with a capital gives nothing. The unlisted word "billing" ends up like a link with no
    // section at all.
    const Case cases[] = {
        {QStringLiteral("palestra"), QStringLiteral("palestra")},   {QStringLiteral("fiscale"), QStringLiteral("fiscale")},
        {QStringLiteral("Fiscale"), std::nullopt},                  {QStringLiteral("payment_mode"), QStringLiteral("fiscale")},
        {QStringLiteral("payment-mode"), QStringLiteral("fiscale")}, {QStringLiteral("anagrafica-fiscale"), QStringLiteral("fiscale")},
        {QStringLiteral("stripe"), QStringLiteral("pagamenti")},    {QStringLiteral("import"), QStringLiteral("dati")},
        {QStringLiteral("import-clients"), QStringLiteral("dati")}, {QStringLiteral("billing"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // All cases fail on this one source line, so the section is printed with the failure to tell
    // which one broke.
    for (const Case& c : cases) EXPECT_EQ(OwnerSettingsContent::ownerSettingsPageFor(c.section), c.page) << c.section.value_or("none").toStdString();
}

// Drives the settings console through the running program. A test usually calls opened() to start,
// sign in and wait for the first load, then works the page with press() and typeInto(), and judges
// the outcome by toasts, recorded request bodies and the content's own fields. The helpers return
// a result instead of asserting, so a test wraps them in ASSERT_TRUE and stops at the step that
// failed.
class OwnerSettingsConsoleTest : public testsupport::ConsoleTest {
protected:
    // The logo test installs a picker function that captures one of its local variables by
    // reference. It has to be removed even when that test stops early, or a later file dialog
    // would call into a dead stack frame.
    void TearDown() override {
        setFileDialogForTesting({});
        ConsoleTest::TearDown();
    }
    // Looked up anew at each call, because navigation can hide or destroy the screen. Null means
    // that it is not showing now, which the data and legal test uses as a check.
    OwnerSettingsScreen* screen() { return shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen")); }
    // Null while no settings screen is showing, so a wait that follows a navigation tests
    // content() before it calls anything on it.
    OwnerSettingsContent* content() { return screen() ? screen()->content() : nullptr; }
    // The query is appended as it stands and must bring its own question mark: "?section=palestra"
    // opens "/owner/settings?section=palestra", and an empty one opens the settings without a
    // section. The result is false when sign-in or the first load does not finish.
    bool opened(const QString& query, QSize size = QSize(1440, 900), const QString& user = QStringLiteral("demo.owner")) {
        startApp(size);
        if (!signInTo(user, QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/settings") + query);
        // This waits for the load to end, not to succeed: loading() is also false after a failed
        // load, which lets the failure test open the page the same way.
        return testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); }) && testsupport::waitUntilQuiet();
    }
    // Waits for the button to show, runs its action directly without a simulated mouse click, then
    // lets the program settle. True means only that things came to rest; whether the action worked
    // must be checked by the caller. The pointer is not touched after activate(), since the action
    // may close the dialog that owns the button.
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        // The condition stores the button it finds, so the wait's own result can be dropped: a
        // null pointer afterwards already means that it never appeared.
        testsupport::waitUntilAdvancing(clock, [&] { return (b = shown<KitPressable>(name)) != nullptr; });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // Gives an empty string both when no toast is up and when the toast has no message label, so
    // callers need no null checks.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Waits for a toast with exactly this text, while others may come and go before it. Each
    // different text seen on the way is kept once, so that a failure lists what the program said
    // instead.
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
    // The value label is searched for inside its named box because its own name, "gymValue", is
    // shared by several boxes. A missing box gives an empty string, so comparing with a non-empty
    // text also proves that the box is showing.
    QString valueOf(const QString& box) {
        QWidget* w = shown<QWidget>(box);
        auto* label = w ? w->findChild<QLabel*>(QStringLiteral("gymValue")) : nullptr;
        return label ? label->text() : QString();
    }
    // Collects the JSON bodies recorded for one method and path. Callers that take last() must
    // first wait for a sign that the request was made, such as a toast or a closed dialog, because
    // last() on an empty list is not allowed.
    QList<QJsonObject> bodies(const QString& method, const QString& path) {
        QList<QJsonObject> out;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) out << r.jsonObject();
        return out;
    }
    bool typeInto(const QString& name, const QString& text) {
        QLineEdit* e = nullptr;
        testsupport::waitUntil([&] { return (e = shown<QLineEdit>(name)) != nullptr; });
        if (!e) return false;
        // setText() replaces the whole content, so typing again into a field needs no clearing. It
        // emits textChanged but not textEdited, so code that listens only to the latter would not
        // notice this input.
        e->setText(text);
        return true;
    }
    // A small real picture for the logo.
    QString pngFile(const QString& name, int side = 48) {
        QImage image(side, side, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels; filling it makes the picture the same on every
        // run.
        image.fill(QColor(0xE8, 0x4A, 0x2F));
        const QString path = testsupport::freshDir(QStringLiteral("owner-logo")) + QLatin1Char('/') + name;
        // The format is named outright, so the file holds PNG data whatever extension the caller
        // chose.
        image.save(path, "PNG");
        return path;
    }
};

// Pins the edge from both sides: 1025 gives the desktop layout and 1024 the narrow one. In the
// narrow layout the link decides further, as a section opens its page at once and no section shows
// the list.
TEST_F(OwnerSettingsConsoleTest, TheWidthPicksTheLayoutAtTheEdgeOf1024) {
    struct Case {
        int width;
        QString query;
        const char* view;
    };
    const Case cases[] = {{1025, QStringLiteral("?section=palestra"), "settingsDesktop"},
                          {1024, QStringLiteral("?section=palestra"), "settingsMobilePage"},
                          {1024, QString(), "settingsMobileList"}};
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    for (const Case& c : cases) {
        // The window is resized before the settings are opened, and the visit to "/owner" ends the
        // previous case. Each case is therefore a fresh opening at its own width, not a resize of
        // settings already on show.
        app->resize(c.width, 800);
        router()->go(QStringLiteral("/owner"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        router()->go(QStringLiteral("/owner/settings") + c.query);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); })) << c.width;
        EXPECT_TRUE(shown<QWidget>(QLatin1String(c.view))) << c.width << " " << c.query.toStdString();
        // The page key is compared only where a page is on show; with the bare list nothing has
        // been chosen yet.
        if (QLatin1String(c.view) != QLatin1String("settingsMobileList")) { EXPECT_EQ(content()->pageKey(), "palestra"); }
    }
    // Crossing the edge on the same route changes the layout.
    app->resize(1300, 800);
    // The last case left the list showing at 1024, so the desktop layout can only come from the
    // resize to 1300, with no navigation in between.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("settingsDesktop")) != nullptr; }));
}

TEST_F(OwnerSettingsConsoleTest, TheCatalogueListsEveryPageAndTheIdentityOpensPalestra) {
    ASSERT_TRUE(opened(QString()));
    EXPECT_EQ(content()->pageKey(), "account") << "no section: the first page";
    QStringList keys;
    QList<std::optional<QString>> groups;
    // Keys are flattened across the groups and titles collected apart, so the test fixes the order
    // of the pages and the order of the groups. Adding, removing or moving a page in the catalogue
    // means updating the expected list too.
    for (const SettingsGroupSpec& g : content()->settingsGroups()) {
        groups << g.title;
        for (const SettingsPageSpec& p : g.pages) keys << p.key;
    }
    EXPECT_EQ(keys, (QStringList{"account", "palestra", "accessi", "preferences", "language", "fiscale", "liberatoria", "pagamenti", "team",
                                 "comunicazioni", "dati", "feedback"}));
    // The first group has no title, which is different from an empty one; hence the optional.
    EXPECT_EQ(groups, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("Business"), QStringLiteral("Assistenza")}));
    // The identity: the gym's name from the bundle; a tap opens "Palestra".
    auto* identity = shown<ElidedLabel>(QStringLiteral("settingsIdentityName"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->fullText(), content()->_gymName);
    // Without this check the comparison above would also pass with two empty strings, that is,
    // with no name loaded at all.
    EXPECT_FALSE(content()->_gymName.isEmpty());
    ASSERT_TRUE(press(QStringLiteral("settingsEditProfile")));
    EXPECT_EQ(content()->pageKey(), "palestra");
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymInfoCard")));
    keepShot(QStringLiteral("owner-settings-palestra-1440x900.png"));
    // Pages still to come say so instead of showing empty boxes.
    ASSERT_TRUE(press(QStringLiteral("settingsNavItem_accessi")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsTurnstile")));
    ASSERT_TRUE(press(QStringLiteral("settingsNavItem_preferences")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsLightTheme")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerSettingsUiScale")));
    keepShot(QStringLiteral("owner-settings-preferences-1440x900.png"));
}

// Each case feeds a made-up bundle to a page that has already loaded a normal one. Besides the
// defaults, this shows that a key missing from a later bundle falls back to its default and does
// not keep the value from the load before.
TEST_F(OwnerSettingsConsoleTest, BundleValuesOfTheWrongTypeCountAsAbsentAndTheRestApplies) {
    struct Case {
        const char* name;
        QJsonObject bundle;
        std::function<void(OwnerSettingsContent&)> check;
    };
    const QList<Case> cases{
        {"empty", QJsonObject{},
         [](OwnerSettingsContent& c) {
             // The first load had filled the name in, so an empty string here shows that the empty
             // bundle really replaced it.
             EXPECT_EQ(c._gymName, QString());
             EXPECT_EQ(c._stripeStatus, "not_connected");
             EXPECT_EQ(c._terminalStatus, "needs_connect");
             EXPECT_EQ(c._gateDuration, 5);
             EXPECT_EQ(c._showerTimerMinutes, 8);
             EXPECT_EQ(c._smtpPort, 587);
             EXPECT_EQ(c.paymentMode(), "stripe");
         }},
        {"wrong types", QJsonObject{{"settings", QJsonObject{{"gym_name", 5}, {"gym_address", "Via Tortona 31, Milano"},
                                                             {"accepts_pos_payment", "sì"}, {"gate_duration", 7.9},
                                                             {"payment_mode", " MANUAL "}, {"service_fee_payer", "club"}}},
                                    {"smtp", QJsonArray{1, 2}},
                                    {"stripe", QJsonObject{{"account_id", "acct_1"}, {"business_name", "   "}}}},
         [](OwnerSettingsContent& c) {
             EXPECT_EQ(c._gymName, QString()) << "a number: absent";
             EXPECT_EQ(c._gymAddress, "Via Tortona 31, Milano") << "the rest applies";
             // The bundle holds the text "sì" where a flag belongs. It is not read as yes: it
             // counts as absent, and true is what the flag is when absent.
             EXPECT_TRUE(c._acceptsPosPayment);
             // A fraction is cut off, not rounded: 7.9 becomes 7. A number of the right kind is
             // used, so the default of 5 does not apply.
             EXPECT_EQ(c._gateDuration, 7);
             // The mode is matched without regard to case or surrounding spaces: " MANUAL "
             // becomes "manual", not the default "stripe".
             EXPECT_EQ(c.paymentMode(), "manual");
             EXPECT_TRUE(c._clientPaysServiceFee);
             // An array stands where the smtp object belongs, so the whole group counts as absent
             // and the port is the same default as with the empty bundle.
             EXPECT_EQ(c._smtpPort, 587);
             // An account id with no further status is enough to move from "not_connected", as in
             // the empty bundle, to "pending".
             EXPECT_EQ(c._stripeStatus, "pending");
             // A name made only of spaces counts as no name, so the optional stays empty instead
             // of holding blanks.
             EXPECT_EQ(c._stripeBusinessName, std::nullopt);
         }},
    };
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    for (const Case& c : cases) {
        // The script answers one request only; later requests for the bundle get the backend's
        // ordinary answer again.
        backend.script(kGet, kBundle, fake::Reply::json(c.bundle), 1);
        // The counter is read before the reload starts. Waiting for it to grow proves that this
        // case's bundle was applied; otherwise the checks could read values left by the case
        // before.
        const int before = content()->loadsApplied();
        content()->_loadAll(true);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->loadsApplied() > before; })) << c.name;
        c.check(*content());
    }
}

TEST_F(OwnerSettingsConsoleTest, AFailedFirstLoadSaysSoAndRetries) {
    // Scripted before the page opens, because opening starts the first load. The single failure is
    // used up there, so the retry further down gets an ordinary bundle.
    backend.script(kGet, kBundle, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    EXPECT_TRUE(content()->loadFailed());
    // The page shows its own general sentence here, not the detail "Errore interno" that the
    // server sent.
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Impossibile caricare le impostazioni")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("gymNameEdit"))) << "no editing over an unknown gym";
    // The kit's load error, as a row in its card.
    QWidget* retry = shown<QWidget>(QStringLiteral("ownerSettingsRetry"));
    ASSERT_TRUE(retry);
    // The button must sit directly in the LoadErrorView for this cast to work; an extra container
    // between the two would make it null.
    auto* error = qobject_cast<LoadErrorView*>(retry->parentWidget());
    ASSERT_TRUE(error) << "the card holds a LoadErrorView";
    EXPECT_EQ(error->message(), QStringLiteral("Impossibile caricare le impostazioni"));
    // The two sizes lie on either side of the 1024 edge, so the error card is captured in both
    // layouts.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-load-failed-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    ASSERT_TRUE(press(QStringLiteral("ownerSettingsRetry")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("gymNameEdit")) != nullptr; }));
    EXPECT_FALSE(content()->loadFailed());
}

// A first load the server never answers says so in its card, with Riprova.
TEST_F(OwnerSettingsConsoleTest, AFirstLoadThatTimesOutSaysSo) {
    // The silence covers two requests, so a second attempt during the wait would go unanswered as
    // well.
    backend.script(kGet, kBundle, fake::Reply::silent(), 2);
    // The steps of opened() are spelled out here because this test waits for loadFailed() and
    // passes that wait an argument of its own.
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/settings?section=palestra"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content() && content()->loadFailed(); }, 500));
    QWidget* retry = nullptr;
    // The flag says that the load failed, not that the card is on screen, so the card gets its own
    // wait before its parent is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (retry = shown<QWidget>(QStringLiteral("ownerSettingsRetry"))) != nullptr; }));
    auto* error = qobject_cast<LoadErrorView*>(retry->parentWidget());
    ASSERT_TRUE(error);
    // A timeout has its own sentence, unlike the general one shown after the 500 answer in the
    // test before.
    EXPECT_EQ(error->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-timed-out-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

// Builds a race by hand: two loads are under way for two gyms, and the answers arrive in the
// opposite order to the requests. Only the answer for the gym now active may change the page.
TEST_F(OwnerSettingsConsoleTest, OnlyTheNewestLoadForTheActiveGymApplies) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    const QString milano = content()->_gymName;
    backend.setAnswersHeld(true, kBundle);
    content()->_loadAll(true);  // Milano's, held
    // Milano's request must have reached the backend before the gym changes. Otherwise the order
    // of the two held requests would be open, and releasing the newest could release the wrong
    // one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) == 1; }));
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    // No reload is called here: the change of the active gym starts the second load by itself, and
    // the held count going from 1 to 2 shows it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) == 2; }));
    // This ends the holding for new requests; the two already held stay back until they are
    // released one after the other.
    backend.setAnswersHeld(false, kBundle);
    // Torino's answer first, then Milano's late one: the late one must not land.
    ASSERT_TRUE(backend.releaseNewestHeld(kBundle));
    // An empty name does not count as Torino's arrival, since it would differ from Milano's as
    // well.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content()->_gymName != milano && !content()->_gymName.isEmpty(); }));
    const QString torino = content()->_gymName;
    backend.releaseHeld(kBundle);
    // That something does not happen cannot be waited for. The clock is moved on instead, giving
    // the late answer time to arrive, and the name is compared afterwards.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 500));
    EXPECT_EQ(content()->_gymName, torino) << "the old gym's bundle never lands over the new one";
}

// Goes through the four editors in one session. They share one endpoint, so each check reads the
// newest body and has to follow the sign that its own save is done.
TEST_F(OwnerSettingsConsoleTest, PalestraEditsNameAddressWelcomeAndHours) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    // The name: a wrong password is refused, the dialog keeps what was typed.
    ASSERT_TRUE(press(QStringLiteral("gymNameEdit")));
    ASSERT_TRUE(typeInto(QStringLiteral("gymNameField"), QStringLiteral(" Movara Milano Tortona ")));
    ASSERT_TRUE(typeInto(QStringLiteral("gymNamePassword"), QStringLiteral("sbagliata")));
    ASSERT_TRUE(press(QStringLiteral("gymNameSave")));
    // The server's own detail is shown behind the prefix "Errore: ".
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Incorrect password")));
    ASSERT_TRUE(shown<QLineEdit>(QStringLiteral("gymNameField")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("gymNameField"))->text(), QStringLiteral(" Movara Milano Tortona "));
    // Only the password is typed again; the name sent next is the one the dialog kept after the
    // refusal.
    ASSERT_TRUE(typeInto(QStringLiteral("gymNamePassword"), QStringLiteral("demo1234")));
    ASSERT_TRUE(press(QStringLiteral("gymNameSave")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QLineEdit>(QStringLiteral("gymNameField")); }));
    // The whole object is compared, which also proves that a save sends just the edited setting
    // and none of the others.
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"gym_name", " Movara Milano Tortona "}, {"password", "demo1234"}}))
        << "name and password as typed";
    EXPECT_EQ(valueOf(QStringLiteral("gymNameValue")), QStringLiteral(" Movara Milano Tortona "));

    // The address and the welcome message go up trimmed.
    ASSERT_TRUE(press(QStringLiteral("gymAddressEdit")));
    ASSERT_TRUE(typeInto(QStringLiteral("gymAddressField"), QStringLiteral("  Via Tortona 31, Milano  ")));
    ASSERT_TRUE(press(QStringLiteral("gymAddressSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Indirizzo salvato!")));
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"gym_address", "Via Tortona 31, Milano"}}));
    EXPECT_EQ(valueOf(QStringLiteral("gymAddressValue")), QStringLiteral("Via Tortona 31, Milano"));
    // The hint stands in for a missing address, so it must be gone once one is saved; it returns
    // below when the address is cleared.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("gymAddressHint")));
    // An address refused by the backend keeps the dialog.
    backend.script(kPost, kGymSettings, fake::Reply::detail(500, QStringLiteral("Servizio non disponibile")), 1);
    ASSERT_TRUE(press(QStringLiteral("gymAddressEdit")));
    ASSERT_TRUE(typeInto(QStringLiteral("gymAddressField"), QStringLiteral("   ")));
    ASSERT_TRUE(press(QStringLiteral("gymAddressSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Servizio non disponibile")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("gymAddressField")));
    ASSERT_TRUE(press(QStringLiteral("gymAddressSave")));  // now accepted: spaces clear it
    ASSERT_TRUE(toastSays(QStringLiteral("Indirizzo salvato!")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymAddressHint")));

    ASSERT_TRUE(press(QStringLiteral("gymWelcomeEdit")));
    QPlainTextEdit* welcome = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (welcome = shown<QPlainTextEdit>(QStringLiteral("gymWelcomeField"))) != nullptr; }));
    // Only the outer line breaks and spaces are trimmed. The placeholders in braces go to the
    // server as written and are not filled in here.
    welcome->setPlainText(QStringLiteral("\n Ciao {client_name}, benvenuto in {gym_name}! \n"));
    ASSERT_TRUE(press(QStringLiteral("gymWelcomeSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Messaggio salvato!")));
    EXPECT_EQ(bodies(kPost, kGymSettings).last(), (QJsonObject{{"welcome_message_template", "Ciao {client_name}, benvenuto in {gym_name}!"}}));

    // The hours: Monday closed, then applied to all, then one day back open.
    ASSERT_TRUE(press(QStringLiteral("gymHoursEdit")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("gymHoursEditor")) != nullptr; }));
    // The switches are fetched again at each use, so no pointer is kept across a change that might
    // rebuild the rows. Their order is that of the days, with Monday at 0 and Saturday at 5.
    auto switches = [&] { return allShown<AppSwitch>(QStringLiteral("gymHoursSwitch")); };
    ASSERT_EQ(switches().size(), 7);
    // toggle() reverses the current state, so this relies on Monday starting open. The seven
    // closed rows after applying to all confirm it.
    switches().first()->toggle();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    keepShot(QStringLiteral("owner-settings-hours-1440x900.png"));
    ASSERT_TRUE(press(QStringLiteral("gymHoursApplyAll")));
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("gymHoursClosed")).size(), 7);
    switches().at(5)->toggle();  // Saturday open again
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(press(QStringLiteral("gymHoursSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Orari salvati!")));
    const QJsonArray days = bodies(kPost, kGymSettings).last().value("opening_hours").toArray();
    ASSERT_EQ(days.size(), 7);
    // A closed day still has its entry, with null for both times, so the list has seven entries
    // whatever is closed.
    EXPECT_EQ(days[0].toObject(), (QJsonObject{{"day", 0}, {"closed", true}, {"open", QJsonValue::Null}, {"close", QJsonValue::Null}}));
    EXPECT_EQ(days[5].toObject().value("closed"), false);
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("gymHoursEditor")));
    ASSERT_TRUE(content()->_openingHours.has_value());
    // The page's own copy has to follow the save too, not just the request that went out.
    EXPECT_FALSE(content()->_openingHours->at(5).closed);
}

TEST_F(OwnerSettingsConsoleTest, TheLogoGoesUpAsPickedAndABadPictureIsRefusedFirst) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    const QString gymLogo = QStringLiteral("/api/owner/gym-logo");
    // Not a picture, then too big: refused with no request.
    const QString junk = testsupport::freshDir(QStringLiteral("owner-logo-junk")) + QStringLiteral("/logo.png");
    {
        // The block ends the file's life, which closes and flushes it before the upload reads it.
        // The name ends in .png, so the refusal can only come from the content.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    const QString huge = testsupport::freshDir(QStringLiteral("owner-logo-huge")) + QStringLiteral("/logo.jpg");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // That is 11,534,336 bytes, over the limit whether 10 MB is counted as 10,000,000 or
        // 10,485,760. The content is no picture either, so getting the size message shows that the
        // size is checked before the picture is read.
        f.write(QByteArray(11 * 1024 * 1024, 'x'));
    }
    const QString good = pngFile(QStringLiteral("movara-logo.png"));
    QString next = junk;
    // The function holds a reference to "next", so assigning that variable changes which file the
    // following dialog returns without installing a new function.
    setFileDialogForTesting([&next](const FileDialogRequest& r) {
        EXPECT_TRUE(r.extensions.contains(QStringLiteral("webp")));
        return QStringList{next};
    });
    ASSERT_TRUE(press(QStringLiteral("gymLogoUpload")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Il file non è un'immagine leggibile")));
    next = huge;
    ASSERT_TRUE(press(QStringLiteral("gymLogoUpload")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: L'immagine supera i 10 MB")));
    // Counted after both refusals have shown their toast, so zero covers the two attempts
    // together.
    EXPECT_EQ(backend.count(kPost, gymLogo), 0);

    next = good;
    ASSERT_TRUE(press(QStringLiteral("gymLogoUpload")));
    ASSERT_TRUE(toastSays(QStringLiteral("Logo aggiornato!")));
    const QList<fake::RecordedRequest> sent = backend.requests(kPost, gymLogo);
    ASSERT_EQ(sent.size(), 1);
    const QList<fake::FormPart> parts = sent.first().multipartParts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().name, QStringLiteral("file"));
    // Only the file name goes up, without the folder it was picked from.
    EXPECT_EQ(parts.first().filename, QStringLiteral("movara-logo.png"));
    QFile original(good);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Equal bytes rule out any scaling or re-encoding on the way.
    EXPECT_EQ(parts.first().bytes, original.readAll()) << "sent as picked";
    ASSERT_TRUE(content()->_gymLogo.has_value());
    // The page now holds the path the server assigned, not the local path of the picked file.
    EXPECT_TRUE(content()->_gymLogo->startsWith(QStringLiteral("/uploads/gym-logos/")));
    EXPECT_EQ(labelText(QStringLiteral("gymLogoState")), QStringLiteral("Logo impostato"));

    // The code goes to the clipboard.
    ASSERT_TRUE(press(QStringLiteral("gymCodeCopy")));
    ASSERT_TRUE(toastSays(QStringLiteral("Codice copiato!")));
    EXPECT_EQ(QApplication::clipboard()->text(), content()->_gymCode);
}

// Follows one gym from creation to deletion. The session moves twice: into the new gym once it is
// created, and back to the brand account once it is deleted.
TEST_F(OwnerSettingsConsoleTest, ANewGymIsCreatedSwitchedToAndDeletedAfterThePreview) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("ownerGymRow")).size(), 2) << "Milano and Torino";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerGymDeleteSection"))) << "the brand account itself";
    // An empty name keeps the dialog and sends nothing.
    ASSERT_TRUE(press(QStringLiteral("ownerGymAdd")));
    ASSERT_TRUE(typeInto(QStringLiteral("newGymName"), QStringLiteral("   ")));
    ASSERT_TRUE(press(QStringLiteral("newGymCreate")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("newGymName")));
    // press() returns only after the program has settled, so a count of zero here means refused
    // and not merely still on its way.
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/owner/gyms")), 0);
    ASSERT_TRUE(typeInto(QStringLiteral("newGymName"), QStringLiteral("  Movara Bergamo ")));
    ASSERT_TRUE(press(QStringLiteral("newGymCreate")));
    // Created, listed, switched into through the loading page.
    ASSERT_TRUE(toastSays(QStringLiteral("Palestra attiva: Movara Bergamo")));
    // A new gym's name is trimmed before it is sent, unlike a rename, which goes up as typed.
    // Comparing the whole list also proves that exactly one gym was created.
    EXPECT_EQ(bodies(kPost, QStringLiteral("/api/owner/gyms")), (QList<QJsonObject>{{{"name", "Movara Bergamo"}}}));
    EXPECT_GE(backend.count(kGet, QStringLiteral("/api/owner/gyms")), 1);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String("/owner"); }));
    const AuthState auth = session->container().read(authProvider);
    ASSERT_TRUE(auth.user && auth.user->isGymIdentity());
    // After the switch the signed-in user's id is the id of the gym itself, so it can be used to
    // build the gym's paths below.
    const QString newId = auth.user->id;
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/owner/gyms/") + newId + QStringLiteral("/switch")), 1);

    // In the new gym: the delete section; "Annulla" sends nothing.
    router()->go(QStringLiteral("/owner/settings?section=palestra"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerGymDeleteSection")) != nullptr; }));
    const QString preview = QStringLiteral("/api/owner/gyms/") + newId + QStringLiteral("/delete-preview");
    const QString gymPath = QStringLiteral("/api/owner/gyms/") + newId;
    ASSERT_TRUE(press(QStringLiteral("ownerGymDelete")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("deleteGymDialog")) != nullptr; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Eliminare Movara Bergamo?")));
    EXPECT_FALSE(shown<QLineEdit>(QStringLiteral("deleteGymTyped"))) << "no clients: no name to type";
    // While the dialog is open the card's button rests: one flow at a time.
    EXPECT_TRUE(content()->deletingGym());
    keepShot(QStringLiteral("owner-settings-delete-gym-1440x900.png"));
    ASSERT_TRUE(press(QStringLiteral("deleteGymCancel")));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), gymPath), 0);
    EXPECT_FALSE(content()->deletingGym());

    ASSERT_TRUE(press(QStringLiteral("ownerGymDelete")));
    ASSERT_TRUE(press(QStringLiteral("deleteGymConfirm")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("DELETE"), gymPath) == 1; }));
    // One preview for the cancelled dialog and one for the confirmed one: each opening asks again
    // and reuses nothing.
    EXPECT_EQ(backend.count(kGet, preview), 2);
    // The session moves to the brand account's own gym (Milano) and the console reopens there.
    ASSERT_TRUE(toastSays(QStringLiteral("Palestra eliminata. Sei in Movara Fitness Milano.")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String("/owner"); }));
    const AuthState after = session->container().read(authProvider);
    ASSERT_TRUE(after.user);
    EXPECT_FALSE(after.user->isGymIdentity());
    bool listed = false;
    // The list is searched by id, since a name need not be unique.
    for (const GymInfo& g : session->container().read(ownerGymsProvider)) listed = listed || g.id == newId;
    EXPECT_FALSE(listed);
}

// The settings closed while the gym is deleted: the page is gone, and the
// deletion the server took still moves the session off the deleted gym.
TEST_F(OwnerSettingsConsoleTest, SettingsClosedWhileTheGymIsDeletedStillLeaveTheDeletedGym) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    ASSERT_TRUE(press(QStringLiteral("ownerGymAdd")));
    ASSERT_TRUE(typeInto(QStringLiteral("newGymName"), QStringLiteral("Movara Como")));
    ASSERT_TRUE(press(QStringLiteral("newGymCreate")));
    ASSERT_TRUE(toastSays(QStringLiteral("Palestra attiva: Movara Como")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String("/owner"); }));
    const AuthState auth = session->container().read(authProvider);
    ASSERT_TRUE(auth.user && auth.user->isGymIdentity());
    const QString gymPath = QStringLiteral("/api/owner/gyms/") + auth.user->id;

    router()->go(QStringLiteral("/owner/settings?section=palestra"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerGymDeleteSection")) != nullptr; }));
    // A QPointer becomes null when its object is destroyed, which is what the wait below looks
    // for. A plain pointer would keep its old address.
    QPointer<OwnerSettingsContent> page = content();
    ASSERT_TRUE(page);
    // Only the gym's own path is held. The preview lies on a longer path and still answers, so the
    // dialog can open and be confirmed.
    backend.setAnswersHeld(true, gymPath);
    ASSERT_TRUE(press(QStringLiteral("ownerGymDelete")));
    ASSERT_TRUE(press(QStringLiteral("deleteGymConfirm")));
    // The deletion has to be with the server before the page is left; otherwise the test would
    // cover leaving before anything was sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(gymPath) == 1; }));
    router()->go(QStringLiteral("/owner"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // Widgets removed with deleteLater() go only when their deferred delete event is handled.
        // Sending those events here makes the page really disappear during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    backend.setAnswersHeld(false, gymPath);
    backend.releaseHeld();
    // With the page destroyed, the answer must be handled by something that outlives it. The
    // session leaving the gym identity is the proof.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const AuthState now = session->container().read(authProvider);
        return now.user && !now.user->isGymIdentity();
    }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), gymPath), 1);
}

TEST_F(OwnerSettingsConsoleTest, AGymIdentityGoesBackToTheMainGymFromItsAccountRows) {
    ASSERT_TRUE(opened(QStringLiteral("?section=palestra")));
    // Taken before the switch, because in Torino the signed-in user has that gym's id instead.
    const QString brandId = session->container().read(authProvider).user->id;
    // Into Torino through the gym list: a gym identity of the brand account.
    KitPressable* torino = nullptr;
    // The rows share one object name, so the right one is found by its "gymId" property. press()
    // looks up by name alone and could not choose between them.
    for (KitPressable* row : allShown<KitPressable>(QStringLiteral("ownerGymRow")))
        if (row->property("gymId").toString() == QLatin1String("g2")) torino = row;
    ASSERT_TRUE(torino);
    torino->activate();
    ASSERT_TRUE(toastSays(QStringLiteral("Palestra attiva: Movara Fitness Torino")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String("/owner"); }));
    ASSERT_TRUE(session->container().read(authProvider).user->isGymIdentity());

    router()->go(QStringLiteral("/owner/settings?section=account"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerAccountMainGym")) != nullptr; }));
    // A gym identity gets the way back to the main gym in place of the rows for data and account
    // deletion, which belong to the brand account.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerAccountData")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerAccountDelete")));
    // "Palestra principale" switches the session back to the brand account itself.
    ASSERT_TRUE(press(QStringLiteral("ownerAccountMainGym")));
    ASSERT_TRUE(toastSays(QStringLiteral("Palestra attiva: Movara Fitness Milano"))) << "the main gym is Milano";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QLatin1String("/owner"); }));
    // Going back uses the same switch request as going in, with the brand account's own id as the
    // gym.
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/owner/gyms/") + brandId + QStringLiteral("/switch")), 1);
    const AuthState brand = session->container().read(authProvider);
    ASSERT_TRUE(brand.user);
    EXPECT_EQ(brand.user->id, brandId);
    EXPECT_FALSE(brand.user->isGymIdentity());
}

TEST_F(OwnerSettingsConsoleTest, DatiEDocumentiOpensOverTheSettingsWindow) {
    ASSERT_TRUE(opened(QString()));
    ASSERT_TRUE(screen());
    ASSERT_TRUE(press(QStringLiteral("ownerAccountData")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("ownerDataLegalScreen")) != nullptr; }));
    EXPECT_EQ(screen(), nullptr) << "over the settings window, never behind it";
    ASSERT_TRUE(press(QStringLiteral("appModuleBarBack")));
    // Going back must bring the settings into view again as well as remove the page that lay over
    // them.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("ownerDataLegalScreen")) && screen(); }));
}

TEST_F(OwnerSettingsConsoleTest, AccountRowsOfTheBrandAccountMaskTheEmailUntilRevealed) {
    ASSERT_TRUE(opened(QString()));
    for (const char* row : {"ownerAccountUsername", "ownerAccountEmail", "ownerAccountData", "ownerAccountLogout", "ownerAccountDelete"})
        EXPECT_TRUE(shown<QWidget>(QLatin1String(row))) << row;
    // The mirror of the gym identity's rows: the brand account is already in its main gym, so it
    // has no row to go back.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerAccountMainGym")));
    const AuthState auth = session->container().read(authProvider);
    ASSERT_TRUE(auth.user && auth.user->email);
    // Trimmed to match what the page shows; stray spaces in the stored address would otherwise
    // make the comparisons fail.
    const QString email = auth.user->email->trimmed();
    EXPECT_TRUE(anyLabelReads(settingsMaskEmail(email)));
    // Checked before the reveal, so that the address found afterwards can only come from pressing
    // the link.
    EXPECT_FALSE(anyLabelReads(email));
    ASSERT_TRUE(press(QStringLiteral("settingsRevealLink")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return anyLabelReads(email); }));
    keepShot(QStringLiteral("owner-settings-account-1440x900.png"));
}

TEST_F(OwnerSettingsConsoleTest, NarrowWindowsListThePagesAndPushOne) {
    // A width of 1000 lies below the 1024 edge, and with no section in the link the list comes
    // first.
    ASSERT_TRUE(opened(QString(), QSize(1000, 700)));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("settingsMobileList")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsPage_palestra")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsPage_pagamenti"))) << "Milano takes card payments";
    keepShot(QStringLiteral("owner-settings-list-1000x700.png"));
    ASSERT_TRUE(press(QStringLiteral("settingsPage_palestra")));
    // The page's content is waited for before the frame around it is checked, so the check and the
    // picture both see the pushed page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("gymInfoCard")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsMobilePage")));
    keepShot(QStringLiteral("owner-settings-palestra-1000x700.png"));
}

}  // namespace owner_settings_console_test

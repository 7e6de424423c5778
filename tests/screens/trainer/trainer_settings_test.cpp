// The trainer's settings against the demo backend: the pages and the width
// rules, the account dialogs and what they send, the public profile editor,
// the showcase manager, the weekly availability, the plans page with its
// editor, rate dialog and gym switch; and the plain rules behind the tiles.

#include "screens/trainer/trainer_settings_screen.h"

#include "config/api_config.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/router.h"
#include "models/trainer_profile.h"
#include "models/user.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "screens/trainer/trainer_plans_rules.h"
#include "screens/trainer/trainer_plans_section.h"
#include "screens/settings_pages_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "utils/date_format_pref.h"
#include "utils/image_urls.h"
#include "utils/library_backup.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_route.h"
#include "config/client_colors.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using fake::Reply;
using testsupport::waitUntil;
namespace tp = trainer_plans;

namespace trainer_settings_test {

// ---- the plain rules -------------------------------------------------------------

TEST(TrainerSettingsRules, AmountsAsTextAndAsTyped) {
    // A whole amount drops its decimals and takes no thousands mark, so 1250 gives "1250";
    // anything else gets a comma and two digits. 35.999 gives "36,00" and not "36", so the amount
    // is judged whole before it is rounded.
    const struct {
        double value;
        const char* text;
    } eur[] = {{35, "35"}, {35.5, "35,50"}, {0.5, "0,50"}, {35.999, "36,00"}, {1250, "1250"}, {42.5, "42,50"}};
    for (const auto& c : eur) EXPECT_EQ(tp::eur(c.value), QString::fromLatin1(c.text)) << c.value;
    // Reading takes a comma or a dot as the decimal mark and ignores blanks around the number. Two
    // commas, letters, an empty text and "nan" give no value. Zero and 0.49 are read as plain
    // amounts, because limits such as the minimum price belong to the callers.
    const struct {
        const char* typed;
        std::optional<double> read;
    } typed[] = {{"49,90", 49.9}, {" 12 ", 12.0}, {"12,5,0", std::nullopt}, {"0.5", 0.5}, {"0.49", 0.49},
                 {"0", 0.0},      {"", std::nullopt}, {"abc", std::nullopt}, {"35,5", 35.5}, {"nan", std::nullopt}};
    // This compares optionals, so an unreadable text has to come back empty, and a zero in its
    // place would fail the row.
    for (const auto& c : typed) EXPECT_EQ(tp::readAmount(QString::fromLatin1(c.typed)), c.read) << c.typed;
    // The rate dialog's first text, and what the availability sheet's rate field asks for.
    EXPECT_EQ(tp::rateFieldText(42.5), QStringLiteral("42,50"));
    // A zero rate fills the field like a missing one, with nothing, so that nobody starts from a
    // "0" which the rate check would then refuse.
    EXPECT_EQ(tp::rateFieldText(0), QString());
    EXPECT_EQ(tp::rateFieldText(std::nullopt), QString());
    using K = tp::RateInput::Kind;
    // The rate field has three outcomes. Blank text is none, meaning no rate was given, which is
    // not an error. Zero, a negative number or a word is invalid, and "0,00" is judged by the
    // number it reads as, not by its text.
    const struct {
        const char* typed;
        K kind;
        double value;
    } fields[] = {{"50", K::valid, 50}, {"50,00", K::valid, 50}, {"50.00", K::valid, 50}, {"", K::none, 0},
                  {"  ", K::none, 0},   {"0", K::invalid, 0},    {"0,00", K::invalid, 0}, {"-5", K::invalid, 0},
                  {"cinquanta", K::invalid, 0}};
    for (const auto& c : fields) {
        const tp::RateInput in = tp::readRateField(QString::fromLatin1(c.typed));
        EXPECT_EQ(in.kind, c.kind) << c.typed;
        // The number is compared for valid rows alone; the 0 in the other rows just fills the
        // column and promises nothing about the value left in the result.
        if (c.kind == K::valid) { EXPECT_DOUBLE_EQ(in.value, c.value) << c.typed; }
    }
}

// These helpers turn backend JSON into the texts on the tiles. The tables lean on missing keys,
// nulls and odd values, since those cases are the ones that need a settled default.
TEST(TrainerSettingsRules, TilesAndRows) {
    // The empty object pins the defaults: price 0, monthly suffix, no subscribers, active. An
    // interval outside the known ones, here "biweekly", gets an empty suffix and does not fall
    // back to "/mese".
    const struct {
        QJsonObject offering;
        const char* price;
        const char* suffix;
        int subscribers;
        bool active;
    } offerings[] = {
        {QJsonObject{{"price", 50}, {"interval", "yearly"}}, "50,00 €", "/anno", 0, true},
        {QJsonObject{}, "0,00 €", "/mese", 0, true},
        {QJsonObject{{"price", 49.99}, {"interval", "biweekly"}, {"active_subscribers", 3}, {"is_active", false}}, "49,99 €", "", 3, false},
        {QJsonObject{{"price", 129.5}, {"interval", "trimester"}, {"is_active", true}}, "129,50 €", "/trim.", 0, true},
    };
    // The expected texts hold the euro sign and accented letters, so the tables are read as UTF-8;
    // fromLatin1 would garble them.
    for (const auto& c : offerings) {
        EXPECT_EQ(tp::offeringPrice(c.offering), QString::fromUtf8(c.price));
        EXPECT_EQ(tp::intervalSuffix(c.offering), QString::fromUtf8(c.suffix));
        EXPECT_EQ(tp::subscribers(c.offering), c.subscribers);
        EXPECT_EQ(tp::offeringActive(c.offering), c.active);
    }
    const struct {
        // A percentage follows the rule for plain amounts, 10 to "-10%" and 12.5 to "-12,50%",
        // while a fixed discount keeps two decimals, 5 to "-5,00 €". An empty coupon adds no text,
        // a null plan id counts as no plan, and the expiry is the date part of the stored
        // timestamp as it stands.
        QJsonObject offer;
        const char* discount;
        const char* detail;
    } offers[] = {
        {QJsonObject{{"discount_type", "percent"}, {"discount_value", 12.5}, {"coupon_code", ""},
                     {"expires_at", "2025-06-30T23:59:59Z"}},
         "-12,50%", "Su tutte le tue sessioni · fino al 2025-06-30"},
        {QJsonObject{{"discount_type", "amount"}, {"discount_value", 5}, {"coupon_code", "FORZA"}, {"trainer_offering_id", "off-1"}},
         "-5,00 €", "Su un tuo piano personale · codice FORZA"},
        {QJsonObject{{"discount_type", "percent"}, {"discount_value", 10}, {"trainer_offering_id", QJsonValue::Null}}, "-10%",
         "Su tutte le tue sessioni"},
        {QJsonObject{}, "-0,00 €", "Su tutte le tue sessioni"},
    };
    for (const auto& c : offers) {
        EXPECT_EQ(tp::offerDiscount(c.offer), QString::fromUtf8(c.discount));
        EXPECT_EQ(tp::offerDetail(c.offer), QString::fromUtf8(c.detail));
    }
    const struct {
        // The price of one session is 450 / 10 = 45,00 or 100 / 3 = 33,33, and zero sessions give
        // 0,00 instead of a division by zero. 8.7 sessions are cut to 8, not rounded to 9. A
        // validity of 0 days reads like a missing one. Without "trainer_ids" the pack counts for
        // every trainer, but an empty list there reads as "Solo per te".
        QJsonObject pack;
        const char* price;
        const char* unit;
        const char* detail;
    } packs[] = {
        {QJsonObject{{"sessions", 10}, {"price", 450}}, "450,00 €", "45,00 €/sessione", "10 sessioni · senza scadenza · Tutti i trainer"},
        {QJsonObject{{"sessions", 3}, {"price", 100}, {"validity_days", 30}, {"trainer_ids", QJsonArray()}}, "100,00 €", "33,33 €/sessione",
         "3 sessioni · valido 30 giorni · Solo per te"},
        {QJsonObject{{"sessions", 0}, {"price", 80}, {"validity_days", 0}}, "80,00 €", "0,00 €/sessione", "0 sessioni · senza scadenza · Tutti i trainer"},
        {QJsonObject{{"sessions", 8.7}, {"price", 300}, {"unit_price", 37.5}}, "300,00 €", "37,50 €/sessione",
         "8 sessioni · senza scadenza · Tutti i trainer"},
    };
    for (const auto& c : packs) {
        EXPECT_EQ(tp::packPrice(c.pack), QString::fromUtf8(c.price));
        EXPECT_EQ(tp::packUnitPrice(c.pack), QString::fromUtf8(c.unit));
        EXPECT_EQ(tp::packDetail(c.pack), QString::fromUtf8(c.detail));
    }
    // Commission and rate rows.
    const struct {
        // A commission of 0 is a real value and shows "0%"; null and a missing key both mean that
        // the gym has not set one and show a dash.
        QJsonObject gym;
        const char* value;
        bool set;
    } commissions[] = {{QJsonObject{{"commission_rate", 30}}, "30%", true},
                       {QJsonObject{{"commission_rate", 27.5}}, "27,50%", true},
                       {QJsonObject{{"commission_rate", 0}}, "0%", true},
                       {QJsonObject{{"commission_rate", QJsonValue::Null}}, "—", false},
                       {QJsonObject{}, "—", false}};
    for (const auto& c : commissions) {
        EXPECT_EQ(tp::commissionValue(c.gym), QString::fromUtf8(c.value));
        // The subtitle is compared with the "not set" text alone: it has to appear exactly when no
        // commission is set. The wording for a set commission is left open here.
        EXPECT_EQ(tp::commissionSubtitle(c.gym) == QStringLiteral("Non ancora impostata dalla palestra"), !c.set);
    }
    // Here 0 counts as no rate, unlike the commission above. The subtitle depends on who decides
    // and on whether a rate exists: with the gym deciding and no rate, the trainer is told to ask
    // the owner, while a trainer who decides alone gets the same line either way.
    const struct {
        std::optional<double> rate;
        bool byGym;
        const char* value;
        const char* subtitle;
    } rates[] = {{35, false, "35,00 €/h", "La decidi tu"},           {42.5, true, "42,50 €/h", "La decide la palestra"},
                 {0, true, "Non impostata", "Chiedi al titolare"}, {std::nullopt, false, "Non impostata", "La decidi tu"}};
    for (const auto& c : rates) {
        EXPECT_EQ(tp::rateValue(c.rate), QString::fromUtf8(c.value));
        EXPECT_EQ(tp::rateSubtitle(c.byGym, c.rate), QString::fromUtf8(c.subtitle));
    }
    // Overview flags read exactly.
    EXPECT_FALSE(tp::stripeConnected(QJsonObject{{"personal", QJsonObject{{"stripe_connected", "true"}}}}));
    // A missing "personal" object reads as not connected, and so does the string "true" above:
    // nothing but the JSON boolean true counts.
    EXPECT_FALSE(tp::stripeConnected(QJsonObject{}));
    EXPECT_TRUE(tp::stripeConnected(QJsonObject{{"personal", QJsonObject{{"stripe_connected", true}}}}));
    // An explicit null under "gym" has to give no gym at all; an empty object here would let the
    // page draw a gym card without a name.
    EXPECT_FALSE(tp::gymOf(QJsonObject{{"gym", QJsonValue::Null}}));
}

TEST(TrainerSettingsRules, PackClientsByStatusAndTheirLines) {
    // Five entries go in and three come out in their order. The expired one and the bare number 7
    // are dropped, while the entry without a status is kept, so a missing status counts as active.
    const QJsonObject reply{{"clients", QJsonArray{QJsonObject{{"client_name", "Anna"}, {"status", "active"}},
                                                   QJsonObject{{"client_name", "Bruno"}, {"status", "expired"}},
                                                   QJsonObject{{"client_name", "Carla"}}, 7,
                                                   QJsonObject{{"status", "active"}, {"sessions_left", 3}, {"sessions_total", 10}}}}};
    const QList<QJsonObject> kept = tp::activePackClients(reply);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(tp::packClientName(kept.at(0)), QStringLiteral("Anna"));
    EXPECT_EQ(tp::packClientName(kept.at(1)), QStringLiteral("Carla"));
    // An entry without a name still gets a row, under the generic "Cliente".
    EXPECT_EQ(tp::packClientName(kept.at(2)), QStringLiteral("Cliente"));
    EXPECT_EQ(tp::packClientCount(kept.at(2)), QStringLiteral("3/10"));
    // Without a pack name the line starts at the count, with no leading separator, and a missing
    // expiry is spelled out as "senza scadenza".
    EXPECT_EQ(tp::packClientDetail(kept.at(2)), QStringLiteral("3/10 sessioni · senza scadenza"));
    const QJsonObject full{{"name", "Pacchetto 10"}, {"sessions_left", 3}, {"sessions_total", 10}, {"expires_at", "2026-06-30"}};
    // The expected date goes through formatIsoDate, so the check holds whichever date format is in
    // force when the test runs.
    EXPECT_EQ(tp::packClientDetail(full),
              QStringLiteral("Pacchetto 10 · 3/10 sessioni · scade il ") + formatIsoDate(QStringLiteral("2026-06-30")));
    // A reply without "clients" gives an empty list and not an error.
    EXPECT_TRUE(tp::activePackClients(QJsonObject{}).isEmpty());
}

TEST(TrainerSettingsRules, WeekSpecialtiesAndPictures) {
    // The default week has seven days, switched off, with 09:00 to 17:00 filled in. The index in
    // the list is the "day_of_week" that is sent, so 0 and 4 below become Monday and Friday.
    QList<tp::DaySlot> week = tp::defaultWeek();
    ASSERT_EQ(week.size(), 7);
    EXPECT_TRUE(tp::availabilityBody(week).isEmpty());
    week[0].enabled = true;
    week[4].enabled = true;
    week[4].end = QStringLiteral("13:00");
    week[2].start = QStringLiteral("07:00");  // off: kept, not sent
    // A day that is off is left out of the body, times and all, so the edited start of day 2 must
    // not show up. Day 0 was switched on without touching its times and goes out with the
    // defaults.
    EXPECT_EQ(tp::availabilityBody(week),
              (QList<QJsonObject>{QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "17:00"}},
                                  QJsonObject{{"day_of_week", 4}, {"start_time", "09:00"}, {"end_time", "13:00"}}}));
    // The stored text is split at commas, each part is trimmed and empty parts are dropped before
    // joining again: " Yoga ,, HIIT ,Pilates" becomes "Yoga, HIIT, Pilates". A text of nothing but
    // commas and blanks ends up like a missing one.
    const struct {
        std::optional<QString> text;
        const char* shown;
    } specialties[] = {{QStringLiteral(" Yoga ,, HIIT ,Pilates"), "Yoga, HIIT, Pilates"}, {QStringLiteral(" , ,"), "Nessuna"},
                       {std::nullopt, "Nessuna"},                                    {QStringLiteral("Forza"), "Forza"}};
    for (const auto& c : specialties) EXPECT_EQ(tp::specialtiesValue(c.text), QString::fromUtf8(c.shown));
    const QString base = ApiConfig::baseUrl();
    // A path on the server gets the API base in front, while a full address stays as it is. Empty
    // and missing paths both give no URL; putting the base in front of an empty path would yield
    // an address that looks usable but names no picture.
    const struct {
        std::optional<QString> path;
        std::optional<QString> url;
    } pictures[] = {{QStringLiteral("/storage/a.jpg"), base + QStringLiteral("/storage/a.jpg")},
                    {QStringLiteral("https://cdn.example.it/a.jpg"), QStringLiteral("https://cdn.example.it/a.jpg")},
                    {QString(), std::nullopt},
                    {std::nullopt, std::nullopt}};
    for (const auto& c : pictures) EXPECT_EQ(resolveImageUrl(c.path), c.url);
}

// ---- against the demo backend ---------------------------------------------------

class TrainerSettingsTest : public testsupport::SettingsPagesTest {
protected:
    // The order matters: the base SetUp comes first because the hook uses the backend, and the
    // hook runs before sign-in so that a changed account or a scripted failure is in place for the
    // very first requests. Reading trainerDataProvider then starts its load, and settle() lets it
    // finish before a test opens a page.
    void SetUp() override {
        SettingsPagesTest::SetUp();
        beforeSignIn();
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.trainer")));
        c().read(trainerDataProvider);
        settle();
    }
    // Derived fixtures override this to change the backend between its setup and the sign-in; by
    // default nothing is changed.
    virtual void beforeSignIn() {}
    // Works in the wide layout alone, since it looks for the items of the side navigation. In the
    // narrow list the entries are named "settingsPage_" plus the key, so a test there has to press
    // them itself.
    void openPage(const QString& key) {
        openTrainerSettings(home, c());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_") + key));
        press(QStringLiteral("settingsNavItem_") + key);
    }
    // Null until the plans page is on screen, so callers test the pointer inside their wait before
    // they ask it anything.
    TrainerPlansSection* plans() const { return shown<TrainerPlansSection>(QStringLiteral("trainerPlansSection")); }
    // Collects the "title" property of the visible widgets with this name, in the order
    // findChildren gives them. Tests compare that order, and tiles on a hidden tab are left out,
    // so the right tab has to be open first.
    QStringList tileTitles(const QString& name) const {
        QStringList out;
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) out.append(w->property("title").toString());
        return out;
    }
    // Gives null when no such widget is shown. Callers that read a property from the result
    // straight away rely on an earlier wait for the page.
    QWidget* tile(const QString& name) const { return shown<QWidget>(name); }
};

// 1025 and 1024 px are the two sides of the layout boundary, so an off-by-one in the width rule
// fails here.
TEST_F(TrainerSettingsTest, TheWindowAndTheListFollowTheWidthAndTheGymList) {
    // 1025 px: the window, with the wipe row.
    window->resize(1025, 800);
    settle();
    openPage(QStringLiteral("account"));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("settingsDesktop")));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("deleteAllWorkoutsRow")));
    // The header names the person, not the user name.
    EXPECT_TRUE(waitUntil([&] {
        // The label shortens its text to the room it has, so the full text is compared. The widget
        // is looked up again on each poll because the header may not be there yet.
        auto* identity = shown<ElidedLabel>(QStringLiteral("settingsIdentityName"));
        return identity && identity->fullText() == QStringLiteral("Marco Bianchi");
    }));
    // The e-mail address is masked in its row; showing it in clear would fail this check.
    EXPECT_TRUE(rowValue(QStringLiteral("emailRow")).startsWith(QStringLiteral("****")));
    press(QStringLiteral("settingsNavItem_profile"));
    EXPECT_TRUE(waitShown<SettingsSwitchRow>(QStringLiteral("viewAllClientsRow")));
    EXPECT_EQ(rowValue(QStringLiteral("specialtiesRow")), QStringLiteral("Massa Muscolare, Allenamento Forza, HIIT, Ricomposizione corporea"));
    press(QStringLiteral("settingsClose"));

    // 1024 px: the list; its account page has no wipe row.
    window->resize(1024, 800);
    settle();
    openTrainerSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsPage_account")));
    // In the narrow layout the desktop window must not exist beside the list.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsDesktop")), nullptr);
    press(QStringLiteral("settingsPage_account"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("usernameRow")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("deleteAllWorkoutsRow")), nullptr);
    // Clears the list and the account page opened from it off the navigator, so the next opening
    // starts from the home screen again.
    root->popToFirst();
    settle();

    // Without a gym: no client visibility in the page, the navigation or the search.
    AuthNotifier& auth = c().notifier(authProvider);
    // The change is made on a copy and handed to updateUser, so listeners hear of it as they would
    // of a real change; the state itself is not edited in place.
    User user = *auth.state().user;
    user.gyms.clear();
    auth.updateUser(user);
    // The page description is also built without any widget, because the search works on that
    // description. If the section title stayed in it, a search for "visibilità" would lead to a
    // page without the row.
    TrainerSettingsContent content(c());
    const SettingsPageSpec profile = content.settingsPage(QStringLiteral("profile"));
    EXPECT_FALSE(profile.sectionTitles.contains(QStringLiteral("Visibilità clienti")));
    EXPECT_FALSE(settingsPageMatches(profile, QStringLiteral("visibilità")));
    // Wide again, because openPage needs the side navigation.
    window->resize(1440, 900);
    settle();
    openPage(QStringLiteral("profile"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("bioRow")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("viewAllClientsRow")), nullptr);
    // The missing row alone would not show a section heading left behind with nothing under it, so
    // the visible labels are searched for the heading too. Hidden labels do not count.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->isVisible()) { EXPECT_NE(l->text(), QStringLiteral("Visibilità clienti")); }
    }
}

TEST_F(TrainerSettingsTest, AccountDialogsSendTheirBodiesAndKeepSecretsOffTheLogAndTheDisk) {
    // The sink is added before the first password is typed, so the lines logged by every dialog
    // below are collected. It writes into this local list until removeLogSink is called.
    QStringList logged;
    const int sink = core::addLogSink([&logged](const QString& line) { logged.append(line); });
    const QString current = QStringLiteral("demo1234");
    openPage(QStringLiteral("account"));

    // E-mail always (trimmed), no password when blank, the current password as typed.
    saveAccountDialog(QStringLiteral("emailRow"), QStringLiteral(" marco.bianchi@example.com "), QStringLiteral("   "), current);
    // Each save is waited for through its toast before the next dialog opens, so the requests
    // reach the backend in a known order.
    ASSERT_TRUE(waitToast(QStringLiteral("Account aggiornato")));
    // A new address and a new password with blanks around it.
    saveAccountDialog(QStringLiteral("passwordRow"), QStringLiteral("marco.pt@esempio.it"), QStringLiteral(" segreta-nuova-42 "), current);
    ASSERT_TRUE(waitToast(QStringLiteral("Account aggiornato — email di verifica inviata a marco.pt@esempio.it")));
    // Three blanks in the password field count as no new password, so the first body has no
    // "password" key. In the second, the blanks around the new password are trimmed. Comparing the
    // whole list also proves that two saves made exactly two requests.
    EXPECT_EQ(sent("PUT", "/api/trainer/account"),
              (QList<QJsonObject>{QJsonObject{{"email", "marco.bianchi@example.com"}, {"current_password", current}},
                                  QJsonObject{{"email", "marco.pt@esempio.it"}, {"password", "segreta-nuova-42"}, {"current_password", current}}}));
    // Two saves but one mail: the first one sent the address without asking for a verification
    // mail, the second had a new address and asked for it.
    EXPECT_EQ(backend.count("POST", "/api/auth/resend-verification"), 1);

    // A verification mail that fails is not reported as sent.
    backend.script("POST", "/api/auth/resend-verification", Reply::detail(500, QStringLiteral("mail giù")), 1);
    // The previous save changed the password, so the new one is the current password from here on.
    saveAccountDialog(QStringLiteral("emailRow"), QStringLiteral("marco.coach@esempio.it"), std::nullopt, QStringLiteral("segreta-nuova-42"));
    // The account update itself goes through here and only the mail fails, so the toast has to
    // report both halves correctly.
    ASSERT_TRUE(waitUntil([&] { return toastText().contains(QStringLiteral("non inviata")); })) << toastText().toStdString();

    // Refusals keep the dialog with what was typed and say why.
    const struct {
        // For the dropped connection the expected text is left empty: some toast must appear, but
        // its wording is not fixed here.
        Reply reply;
        QString toast;
    } refusals[] = {{Reply::detail(400, QStringLiteral("Username già in uso")), QStringLiteral("Username già in uso")},
                    {Reply::detail(500, QStringLiteral("errore interno")), QStringLiteral("errore interno")},
                    {Reply::dropped(), QString()}};
    for (const auto& r : refusals) {
        backend.script("PUT", "/api/trainer/account", r.reply, 1);
        // The count is taken before the press, so the wait below is for this round's request and
        // cannot be satisfied by one from an earlier round.
        const int before = backend.count("PUT", "/api/trainer/account");
        pressRowButton(QStringLiteral("usernameRow"));
        typeInto(QStringLiteral("editUsernameField"), QStringLiteral(" marco.coach "));
        typeInto(QStringLiteral("usernamePasswordField"), QStringLiteral("segreta-nuova-42"));
        press(QStringLiteral("settingsPrimaryDialogButton"));
        ASSERT_TRUE(backend.waitForRequests("PUT", "/api/trainer/account", before + 1));
        settle();
        ASSERT_TRUE(waitUntil([&] { return currentAppToast() != nullptr; }));
        if (!r.toast.isEmpty()) { EXPECT_TRUE(waitUntil([&] { return toastText().contains(r.toast); })) << toastText().toStdString(); }
        ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("editUsernameField")));
        // The field still holds the blanks as typed, so trimming happens on the value that is sent
        // and not in the field.
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editUsernameField"))->text(), QStringLiteral(" marco.coach "));
        // Closes the dialog that the refusal left open, so the next round starts with a fresh one.
        press(QStringLiteral("accountDialogCancel"));
    }
    // Accepted: the trimmed name, the row shows it.
    pressRowButton(QStringLiteral("usernameRow"));
    typeInto(QStringLiteral("editUsernameField"), QStringLiteral(" marco.coach "));
    typeInto(QStringLiteral("usernamePasswordField"), QStringLiteral("segreta-nuova-42"));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Username aggiornato")));
    EXPECT_EQ(sent("PUT", "/api/trainer/account").last().value("username").toString(), QStringLiteral("marco.coach"));
    // The row is waited for separately, since the toast does not guarantee that it has been
    // redrawn.
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("usernameRow")) == QStringLiteral("marco.coach"); }));

    // The wipe dialog: its three texts, then the deletion.
    pressRowButton(QStringLiteral("deleteAllWorkoutsRow"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("deleteAllField")));
    // Pressed with the field empty: the error comes from the dialog itself, and the count below
    // shows that no deletion was requested.
    press(QStringLiteral("deleteAllConfirm"));
    EXPECT_EQ(shownText(QStringLiteral("deleteAllError")), QStringLiteral("Inserisci password o username"));
    EXPECT_EQ(backend.count("POST", "/api/trainer/workouts/delete-all"), 0);
    // The first entry has no scripted reply, so the demo backend itself judges the wrong password.
    // The 403 is answered with the username text. The 500 carries "boom", but the dialog shows its
    // general sentence instead of the server's words.
    const struct {
        QString typed;
        QString error;
        std::optional<Reply> reply;
    } wipes[] = {{QStringLiteral("sbagliata-123"), QStringLiteral("Password errata"), std::nullopt},
                 {QStringLiteral("x"), QStringLiteral("Username errato"), Reply::detail(403, QStringLiteral("Username errato"))},
                 {QStringLiteral("segreta-nuova-42"), QStringLiteral("Verifica fallita, riprova"), Reply::detail(500, QStringLiteral("boom"))}};
    for (const auto& w : wipes) {
        // The scripted reply is good for one request. That matters for the last entry, whose
        // password is right: the failure is used up there, and the later attempt reaches the
        // backend's real deletion.
        if (w.reply) backend.script("POST", "/api/trainer/workouts/delete-all", *w.reply, 1);
        typeInto(QStringLiteral("deleteAllField"), w.typed);
        press(QStringLiteral("deleteAllConfirm"));
        ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("deleteAllError")) == w.error; })) << w.error.toStdString();
    }
    // The library is counted before the wipe, because the toast names the number of deleted
    // workouts and the count would be gone afterwards.
    const int library = int(testsupport::run(c().future(trainerWorkoutsProvider)).size());
    typeInto(QStringLiteral("deleteAllField"), QStringLiteral(" segreta-nuova-42 "));
    // Emitting returnPressed stands for the Enter key, which has to confirm just like the button.
    // The blanks around the password are typed on purpose and must not be in the body checked
    // below.
    shown<QLineEdit>(QStringLiteral("deleteAllField"))->returnPressed();
    ASSERT_TRUE(waitToast(QStringLiteral("Eliminati %1 workout").arg(library)));
    // The body holds the "password" key and nothing else: the typed text is not sent as a username
    // at the same time.
    EXPECT_EQ(sent("POST", "/api/trainer/workouts/delete-all").last(), (QJsonObject{{"password", "segreta-nuova-42"}}));

    // Nothing typed as a password reached the log or a file.
    core::removeLogSink(sink);
    // Covers the first password, its replacement and the wrong one typed in the wipe dialog, since
    // a mistyped password deserves the same care as a right one.
    const QStringList secrets{current, QStringLiteral("segreta-nuova-42"), QStringLiteral("sbagliata-123")};
    for (const QString& line : logged)
        for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // Searches the folder above the session's box folder and the home folder, with subfolders and
    // hidden files, because settings and caches often sit in dot files.
    for (const QString& folder : {QFileInfo(session->boxFolder()).path(), QDir::homePath()}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened is passed over, so the check speaks for the readable
            // files alone.
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = file.readAll();
            // Works on raw bytes, so a password inside a binary file is found as well, as long as
            // it is stored as plain UTF-8.
            for (const QString& secret : secrets) EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString();
        }
    }
}

TEST_F(TrainerSettingsTest, TheBackupRowsWriteTheLibraryFileAndImportItBack) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("libreria.mvdoc"));
    PlanFileDialogs dialogs;
    // Takes the place of the save dialog, which would otherwise wait for a user. Saving and
    // picking are both pointed at the same file, so the restore reads exactly what the backup
    // wrote.
    dialogs.savePath = [&target](QWidget*, const QString&, const QString&) { return target; };
    setPlanFileDialogsForTesting(dialogs);
    setFileDialogForTesting([&target](const FileDialogRequest&) { return QStringList{target}; });
    openPage(QStringLiteral("account"));
    pressRowButton(QStringLiteral("libraryBackupRow"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("fileReadySave")));
    press(QStringLiteral("fileReadySave"));
    // The file is written some time after the press, and it can exist before it has content, so
    // the wait is for its size and not for its existence.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(target).size() > 0; }));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read with the app's own parser, so the test shows that the backup can be
    // restored and not merely that something was written.
    const std::optional<QJsonObject> backup = parseBackupBytes(file.readAll());
    ASSERT_TRUE(backup);
    // 120 is the number of workouts in the demo trainer's library, so a backup cut to a first page
    // of results would fail here.
    EXPECT_EQ(backup->value(QStringLiteral("workouts")).toArray().size(), 120);
    // Restoring the same file sends it back.
    pressRowButton(QStringLiteral("libraryRestoreRow"));
    EXPECT_TRUE(backend.waitForRequests("POST", "/api/trainer/library/import"));
    settle();
    // Both hooks outlive the test and hold a reference to the local path, so they are cleared
    // before it goes away.
    setFileDialogForTesting({});
    setPlanFileDialogsForTesting({});
}

// The demo trainer's account without its picture.
class TrainerSettingsWithoutPictureTest : public TrainerSettingsTest {
protected:
    // The picture is removed before sign-in, so the user that is loaded then already has none and
    // the row starts at "Nessuna foto".
    void beforeSignIn() override {
        fake::GymAccount* trainer = backend.gym().account(QStringLiteral("demo.trainer"));
        ASSERT_TRUE(trainer);
        trainer->profilePicture.reset();
    }
};

TEST_F(TrainerSettingsWithoutPictureTest, ThePictureGoesUpAsTheCroppedJpegAndCanBeRemoved) {
    QTemporaryDir dir;
    // The name has an upper-case PNG ending on purpose: the picker must accept it, and neither
    // name nor format may decide what is uploaded.
    const QString picked = dir.filePath(QStringLiteral("RITRATTO.PNG"));
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    ASSERT_TRUE(image.save(picked, "PNG"));
    setFileDialogForTesting([&picked](const FileDialogRequest&) { return QStringList{picked}; });
    openPage(QStringLiteral("profile"));
    EXPECT_EQ(rowValue(QStringLiteral("profilePictureRow")), QStringLiteral("Nessuna foto"));
    pressRowButton(QStringLiteral("profilePictureRow"));
    // With a file picked, the crop sheet has to open before anything is sent; finish() then
    // accepts the crop without any dragging.
    ImageCropSheet* crop = waitCropSheet();
    ASSERT_NE(crop, nullptr);
    crop->finish();
    ASSERT_TRUE(waitToast(QStringLiteral("Foto profilo aggiornata")));
    // Whatever was picked, the crop is a JPEG and goes up as one.
    const QJsonObject signedUrl = sent("POST", "/api/uploads/signed-url").last();
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("jpg"));
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("profile_picture"));
    bool stored = false;
    // The upload path continues after the folder with a part the test does not know, so the
    // recorded requests are searched by prefix instead of being counted by path. The header and
    // the first three bytes, the usual start of a JPEG, are both checked, since a PNG sent under a
    // JPEG header would pass the first check.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/v1/object/upload/sign/avatars/"))) {
            stored = true;
            EXPECT_EQ(r.header("content-type").value_or(QByteArray()), QByteArray("image/jpeg"));
            EXPECT_TRUE(r.body.startsWith("\xFF\xD8\xFF"));
        }
    // Without this flag the loop would also pass if no upload had been made.
    EXPECT_TRUE(stored);
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("profilePictureRow")) == QStringLiteral("Impostata"); }));
    // Removal: the options sheet, then DELETE.
    pressRowButton(QStringLiteral("profilePictureRow"));
    // With a picture set, the row's button opens a sheet of options instead of going straight to
    // the picker.
    press(QStringLiteral("pictureRemove"));
    ASSERT_TRUE(waitToast(QStringLiteral("Foto profilo rimossa")));
    EXPECT_EQ(backend.count("DELETE", "/api/profile/picture"), 1);
    setFileDialogForTesting({});
}

// The trainer data cannot be read when the settings open.
class TrainerSettingsWithoutDataTest : public TrainerSettingsTest {
protected:
    void beforeSignIn() override {
        // The -1 keeps the failure in place for every read until clearScripts() is called, so
        // reads during sign-in and later attempts by the page fail alike.
        backend.script("GET", "/api/trainer/data", Reply::detail(500, QStringLiteral("non disponibile")), -1);
    }
};

TEST_F(TrainerSettingsWithoutDataTest, TheProfileEditorWaitsForTheDataAndSaysWhatWasSaved) {
    openPage(QStringLiteral("profile"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("bioRow")));
    // The row shows the same invitation as for an empty bio, so the row alone cannot tell a failed
    // read from a missing text.
    EXPECT_EQ(rowValue(QStringLiteral("bioRow")), QStringLiteral("Aggiungi una bio"));
    // No data: no sheet, the failure said.
    pressRowButton(QStringLiteral("bioRow"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Non riesco a leggere il tuo profilo")); }));
    // An editor opened without data would start empty, and saving it would replace the stored bio
    // and specialties with nothing.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("trainerEditProfileSheet")), nullptr);
    // Readable again: the editor reads it before it opens.
    backend.clearScripts();
    // The stored specialty outside the chips is sent again, before the new ones; a chip tapped twice moves to the end.
    pressRowButton(QStringLiteral("specialtiesRow"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("trainerEditProfileSheet")));
    // One sheet edits both values: it was opened from the specialties row, yet the bio field has
    // to be filled with the stored text.
    auto* bio = shown<QPlainTextEdit>(QStringLiteral("trainerBioField"));
    ASSERT_NE(bio, nullptr);
    EXPECT_TRUE(bio->toPlainText().startsWith(QStringLiteral("Personal trainer dal 2014")));
    bio->setPlainText(QStringLiteral("  Forza e mobilità per tutti.  ") + QString(400, QLatin1Char('x')));
    EXPECT_EQ(bio->toPlainText().size(), 300) << "the field stops at 300 characters";
    // Back to a short text with blanks around it, which the save below has to trim.
    bio->setPlainText(QStringLiteral("  Forza e mobilità per tutti.  "));
    // The stored order is Massa Muscolare, Allenamento Forza, HIIT, Ricomposizione corporea.
    // Taking HIIT off, adding Yoga and switching Massa Muscolare off and on leaves Allenamento
    // Forza, Ricomposizione corporea, Yoga, Massa Muscolare, the order expected in the request.
    press(QStringLiteral("specialtyChip_HIIT"));          // off
    press(QStringLiteral("specialtyChip_Yoga"));          // on
    press(QStringLiteral("specialtyChip_Massa Muscolare"));  // off
    press(QStringLiteral("specialtyChip_Massa Muscolare"));  // on again, at the end
    // The specialties are refused after the bio was stored: said so, and the data read again.
    backend.script("POST", "/api/profile/specialties", Reply::detail(500, QStringLiteral("errore specializzazioni")), 1);
    press(QStringLiteral("trainerProfileSave"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Bio salvata, specializzazioni non salvate")); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("trainerEditProfileSheet"))) << "the sheet stays with the input";
    // The row behind the sheet already shows the new bio while the sheet is still open, so the
    // data was read again after the partial save and not just when the sheet closed.
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("bioRow")) == QStringLiteral("Forza e mobilità per tutti."); }));
    // The scripted refusal is used up, so the same input now goes through without being typed
    // again.
    press(QStringLiteral("trainerProfileSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Profilo aggiornato")));
    EXPECT_EQ(sent("POST", "/api/profile/bio").last(), (QJsonObject{{"bio", "Forza e mobilità per tutti."}}));
    EXPECT_EQ(sent("POST", "/api/profile/specialties").last(),
              (QJsonObject{{"specialties", QJsonArray{"Allenamento Forza", "Ricomposizione corporea", "Yoga", "Massa Muscolare"}}}));
    ASSERT_TRUE(waitUntil([&] {
        return rowValue(QStringLiteral("specialtiesRow")) == QStringLiteral("Allenamento Forza, Ricomposizione corporea, Yoga, Massa Muscolare");
    }));
}

TEST_F(TrainerSettingsTest, TheShowcaseOpensWithTheStoredOrderAndSavesOnlyAfterAGoodRead) {
    openPage(QStringLiteral("profile"));
    // Reading goes to an address with the trainer's own id, while saving goes to a fixed one, so
    // the two can be scripted and counted apart.
    const QString showcasePath = QStringLiteral("/api/trainers/") + c().read(currentUserProvider)->id + QStringLiteral("/showcase");
    // A failed read: the failure with "Riprova", and "Salva" sends nothing.
    backend.script("GET", showcasePath, Reply::detail(500, QStringLiteral("vetrina giù")), 1);
    press(QStringLiteral("showcaseRow"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("showcaseLoadError")));
    // The button is triggered directly while the load error is showing. A save at this point would
    // send an empty selection over the stored one, so the count below has to stay at zero.
    shown<KitPressable>(QStringLiteral("showcaseSave"))->activate();
    settle();
    EXPECT_EQ(backend.count("PUT", "/api/trainer/showcase"), 0);
    // The scripted failure was for one read, so the retry gets the stored showcase.
    press(QStringLiteral("showcaseRetry"));
    // Three stored: badges 1 to 3 in the stored order, 3/6.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("showcaseCounter")) == QStringLiteral("3/6"); }));
    // Gives the number on a row's badge, or an empty text when the row is missing, has no badge or
    // hides it. An unselected row therefore compares equal to an empty text.
    const auto badge = [&](const QString& row) {
        QWidget* r = shown<QWidget>(QStringLiteral("showcaseRow_") + row);
        auto* b = r ? r->findChild<QLabel*>(QStringLiteral("showcaseRowBadge")) : nullptr;
        return b && b->isVisible() ? b->text() : QString();
    };
    // The counter being right does not mean that the rows are there yet, so the first badge is
    // waited for too; the ones after it can then be read at once.
    ASSERT_TRUE(waitUntil([&] { return badge(QStringLiteral("split_ts-01")) == QStringLiteral("1"); }));
    EXPECT_EQ(badge(QStringLiteral("workout_tw-001")), QStringLiteral("2"));
    EXPECT_EQ(badge(QStringLiteral("workout_tw-016")), QStringLiteral("3"));
    // Removing the first renumbers the others; filling up to six, then a seventh is refused.
    press(QStringLiteral("showcaseRow_split_ts-01"));
    EXPECT_EQ(badge(QStringLiteral("workout_tw-001")), QStringLiteral("1"));
    // Two programmes are left after the removal, and these four bring the selection to the limit
    // of six. New ones join at the end, so the order of the presses is also the order in the saved
    // list.
    for (const char* id : {"workout_tw-002", "workout_tw-003", "split_ts-02", "split_ts-03"}) press(QStringLiteral("showcaseRow_") + QLatin1String(id));
    EXPECT_EQ(shownText(QStringLiteral("showcaseCounter")), QStringLiteral("6/6"));
    press(QStringLiteral("showcaseRow_workout_tw-004"));
    EXPECT_TRUE(waitToast(QStringLiteral("Massimo 6 programmi in evidenza")));
    // The refused seventh row gets no badge, so the selection is really unchanged and not just
    // reported as full.
    EXPECT_EQ(badge(QStringLiteral("workout_tw-004")), QString());
    press(QStringLiteral("showcaseSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Profilo aggiornato")));
    // Builds an entry as it is sent. The key is "source_id" here, while the answer to the read
    // calls the same value "id", so the two shapes must not be mixed.
    const auto item = [](const char* kind, const char* id) { return QJsonObject{{"kind", kind}, {"source_id", id}}; };
    EXPECT_EQ(sent("PUT", "/api/trainer/showcase").last(),
              (QJsonObject{{"items", QJsonArray{item("workout", "tw-001"), item("workout", "tw-016"), item("workout", "tw-002"),
                                                item("workout", "tw-003"), item("split", "ts-02"), item("split", "ts-03")}}}));

    // A stored programme that is gone stays selected without a row and is sent again.
    backend.script("GET", showcasePath,
                   Reply::json(QJsonObject{{"items", QJsonArray{QJsonObject{{"kind", "workout"}, {"id", "tw-sparito"}},
                                                                QJsonObject{{"kind", "split"}, {"id", "ts-01"}}}}}),
                   1);
    press(QStringLiteral("showcaseRow"));
    // The counter includes the programme without a row, and the one that can be seen has badge 2,
    // since the missing one still holds place 1.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("showcaseCounter")) == QStringLiteral("2/6"); }));
    EXPECT_EQ(badge(QStringLiteral("split_ts-01")), QStringLiteral("2"));
    // The 422 carries the server's own sentence, which has to reach the toast as it is.
    backend.script("PUT", "/api/trainer/showcase", Reply::detail(422, QStringLiteral("Programma non trovato tra i tuoi")), 1);
    press(QStringLiteral("showcaseSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Programma non trovato tra i tuoi")));
    // The missing programme goes out again, in first place. Dropping it without a word would
    // change the trainer's showcase although nothing was edited.
    EXPECT_EQ(sent("PUT", "/api/trainer/showcase").last(),
              (QJsonObject{{"items", QJsonArray{item("workout", "tw-sparito"), item("split", "ts-01")}}}));
}

TEST_F(TrainerSettingsTest, TheAvailabilitySendsChangedDaysAndAValidRateOnly) {
    openPage(QStringLiteral("profile"));
    // The overview fails at first: no rate field; the next opening reads it again.
    backend.script("GET", "/api/trainer/plans-overview", Reply::detail(500, QStringLiteral("errore")), 1);
    press(QStringLiteral("availabilityRow"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("availabilityRateUnknown")));
    // With the rate unknown there is no field to type in, so a save cannot carry a rate. The days
    // can still be edited.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("availabilityRateField")), nullptr);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("availabilityReplaceNote")));
    // Nothing changed: nothing sent.
    press(QStringLiteral("availabilitySave"));
    EXPECT_TRUE(waitToast(QStringLiteral("Nessuna modifica")));
    EXPECT_EQ(backend.count("POST", "/api/trainer/availability"), 0);
    // Monday and Friday on, Friday until 13:00; closing keeps the edits.
    static_cast<AppSwitch*>(shown<QWidget>(QStringLiteral("availabilityToggle_0")))->toggle();
    // The number at the end of the toggle's name is the day index, 0 for Monday, the same value
    // that goes out as "day_of_week".
    static_cast<AppSwitch*>(shown<QWidget>(QStringLiteral("availabilityToggle_4")))->toggle();
    typeInto(QStringLiteral("availabilityEnd_4"), QStringLiteral("13:00"));
    // Removes the sheet without saving, as a user who dismisses it would.
    OverlayRoute::pop(shown<QWidget>(QStringLiteral("availabilitySheet")));
    settle();
    press(QStringLiteral("availabilityRow"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("availabilityRateField")));
    // The sheet was opened anew and still has 13:00, so the edits are kept outside the sheet's own
    // widgets. The second opening has also read the overview, which is why the rate field is there
    // now.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("availabilityEnd_4"))->text(), QStringLiteral("13:00"));
    // A rate that does not read is refused before anything is sent.
    typeInto(QStringLiteral("availabilityRateField"), QStringLiteral("0,00"));
    press(QStringLiteral("availabilitySave"));
    EXPECT_TRUE(waitToast(QStringLiteral("Inserisci una tariffa valida")));
    // The rate is checked before either request is made. Otherwise the days would be stored while
    // the rate is refused, leaving half a save behind.
    EXPECT_EQ(backend.count("POST", "/api/trainer/availability"), 0);
    // 50,00 is 50; a held save takes a second press as nothing.
    typeInto(QStringLiteral("availabilityRateField"), QStringLiteral("50,00"));
    backend.setAnswersHeld(true, QStringLiteral("/api/trainer/availability"));
    press(QStringLiteral("availabilitySave"));
    // Waiting until the request is held makes sure that the first save is really under way, so the
    // second press meets a running save and not one that has not begun.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/trainer/availability")) == 1; }));
    shown<KitPressable>(QStringLiteral("availabilitySave"))->activate();
    // Holding is switched off before the release, so the answers to later requests are not held in
    // turn.
    backend.setAnswersHeld(false, QStringLiteral("/api/trainer/availability"));
    backend.releaseHeld(QStringLiteral("/api/trainer/availability"));
    ASSERT_TRUE(waitToast(QStringLiteral("Disponibilita salvata")));
    // The whole list is compared, so a second request caused by the second press would fail here.
    // The untouched days are absent from the body.
    EXPECT_EQ(sent("POST", "/api/trainer/availability"),
              (QList<QJsonObject>{QJsonObject{
                  {"availability", QJsonArray{QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "17:00"}},
                                              QJsonObject{{"day_of_week", 4}, {"start_time", "09:00"}, {"end_time", "13:00"}}}}}}));
    // The rate goes to an address of its own, as a number: "50,00" becomes 50.
    EXPECT_EQ(sent("POST", "/api/trainer/session-rate"), (QList<QJsonObject>{QJsonObject{{"session_rate", 50}}}));

    // Where the gym sets the rate: the note, and no rate sent whatever was typed.
    backend.clearRequests();
    // The earlier saves were cleared from the record, so the counts below speak for the second gym
    // alone. The switch goes through the auth notifier and not through the plans page.
    ASSERT_TRUE(testsupport::run(c().notifier(authProvider).switchTrainerGym(QStringLiteral("g2"))));
    // Closing and opening the settings again builds the page for the new gym.
    press(QStringLiteral("settingsClose"));
    openPage(QStringLiteral("profile"));
    press(QStringLiteral("availabilityRow"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("availabilityRateNote")));
    EXPECT_EQ(shownText(QStringLiteral("availabilityRateNote")), QStringLiteral("Tariffa 1-a-1: 40,00 €/h · la decide la palestra"));
    // One day has to change, or the save would end at "Nessuna modifica" and the missing rate
    // request would prove nothing.
    static_cast<AppSwitch*>(shown<QWidget>(QStringLiteral("availabilityToggle_2")))->toggle();
    press(QStringLiteral("availabilitySave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Disponibilita salvata")));
    EXPECT_EQ(backend.count("POST", "/api/trainer/session-rate"), 0);
}

TEST_F(TrainerSettingsTest, ThePlansPageShowsTheGymsTermsAndTheOwnPlans) {
    openPage(QStringLiteral("plans"));
    // The section exists before its data does, so both the pointer and the end of loading are
    // waited for; the checks below then read the values at once.
    ASSERT_TRUE(waitUntil([&] { return plans() && !plans()->loading(); }));
    EXPECT_EQ(shownText(QStringLiteral("gymName")), QStringLiteral("Movara Fitness Milano"));
    EXPECT_EQ(shownText(QStringLiteral("gymPaymentMode")), QStringLiteral("Pagamenti online"));
    // The tiles carry their texts as properties, which lets the test read a value without knowing
    // the labels inside.
    EXPECT_EQ(tile(QStringLiteral("rateRow"))->property("value").toString(), QStringLiteral("45,00 €/h"));
    EXPECT_EQ(tile(QStringLiteral("commissionRow"))->property("value").toString(), QStringLiteral("70%"));
    EXPECT_EQ(tileTitles(QStringLiteral("offerTile")).size(), 2);
    EXPECT_EQ(tileTitles(QStringLiteral("packTile")), (QStringList{"Pacchetto 10 sessioni", "Pacchetto Marco 5"}));
    const QStringList holders = tileTitles(QStringLiteral("packClientRow"));
    // Counting the holders as well catches rows that appear twice or go missing, which the single
    // name checked below would not.
    EXPECT_EQ(holders.size(), 6);
    EXPECT_FALSE(holders.contains(QStringLiteral("Chiara Moretti"))) << "an expired pack is left out";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("switchGymRow")));
    // The offering tiles sit on the second tab and are hidden until it is chosen, so the list
    // below would be empty without this press.
    press(QStringLiteral("plansTab_1"));
    EXPECT_EQ(tileTitles(QStringLiteral("offeringTile")), (QStringList{"Coaching online", "Percorso forza 12 settimane", "Coaching annuale"}));
    // A plan that is switched off stays in the list and is marked by its badge; the last tile is
    // the annual plan, the third title above.
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("offeringTile")).last()->property("badge").toString(), QStringLiteral("Inattivo"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("newOfferingButton")));

    // Only the newest load is applied: an older answer arriving late changes nothing.
    backend.script("GET", "/api/trainer/plans-overview",
                   Reply::json(QJsonObject{{"personal", QJsonObject{{"offerings", QJsonArray()}, {"stripe_connected", false}}},
                                           {"gym", QJsonValue::Null}})
                       .heldBack(),
                   1);
    // These hold the state of the two loads and are filled in when each one ends, so they have to
    // live until both are done.
    testsupport::Pending<std::monostate> older, newer;
    testsupport::start(plans()->_load(), older);
    // The first load must have taken the held reply before the second starts. The script serves
    // one request, so the second load then gets the backend's normal answer; started too early, it
    // could take the held one itself.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/trainer/plans-overview")) == 1; }));
    testsupport::start(plans()->_load(), newer);
    ASSERT_TRUE(waitUntil([&] { return newer.done; }));
    // The newer load is finished, and now the older answer arrives with no plans and no payment
    // account. If it were applied, the three tiles would vanish.
    backend.releaseHeld(QStringLiteral("/api/trainer/plans-overview"));
    ASSERT_TRUE(waitUntil([&] { return older.done; }));
    settle();
    EXPECT_TRUE(tp::stripeConnected(plans()->overview()));
    EXPECT_EQ(tileTitles(QStringLiteral("offeringTile")).size(), 3);
}

TEST_F(TrainerSettingsTest, AFailedFirstLoadSaysSoAndRetries) {
    backend.script("GET", "/api/trainer/plans-overview", Reply::detail(500, QStringLiteral("piani non disponibili")), 1);
    openPage(QStringLiteral("plans"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("plansLoadError")));
    // A failed load must not look like an answer: neither the card for having no gym nor the one
    // for connecting payments may show, as both would claim something that was not read.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("noGymCard")), nullptr);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("connectStripeCard")), nullptr);
    // The scripted failure covered one request, so this retry gets the real overview.
    press(QStringLiteral("plansRetry"));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("gymName")) == QStringLiteral("Movara Fitness Milano"); }));
}

TEST_F(TrainerSettingsTest, TheEditorTheRateAndTheGymSwitchSendWhatTheyShould) {
    openPage(QStringLiteral("plans"));
    ASSERT_TRUE(waitUntil([&] { return plans() && !plans()->loading(); }));
    press(QStringLiteral("plansTab_1"));

    // Prices refused locally.
    press(QStringLiteral("newOfferingButton"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("offeringTitleField")));
    // Three reasons share one toast: an unreadable price, a blank title and a price of zero. 0.49
    // can be read and is above zero, so it gets the message about the minimum instead.
    const struct {
        const char* title;
        const char* price;
        const char* toast;
    } refused[] = {{"Online PT", "12,5,0", "Titolo e prezzo sono obbligatori"}, {"   ", "30", "Titolo e prezzo sono obbligatori"},
                   {"Online PT", "0", "Titolo e prezzo sono obbligatori"},      {"Online PT", "0.49", "Il prezzo minimo è 0,50 €"}};
    // The sheet stays open through the rounds, and both fields are overwritten each time, so no
    // round depends on what the one before left behind.
    for (const auto& r : refused) {
        typeInto(QStringLiteral("offeringTitleField"), QString::fromUtf8(r.title));
        typeInto(QStringLiteral("offeringPriceField"), QString::fromUtf8(r.price));
        press(QStringLiteral("offeringSave"));
        EXPECT_TRUE(waitToast(QString::fromUtf8(r.toast))) << r.price;
    }
    EXPECT_EQ(backend.count("POST", "/api/trainer/offerings"), 0);
    // A plan that is not stored yet can be neither switched off nor deleted, so the sheet for a
    // new one shows neither control.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("offeringActiveSwitch")), nullptr);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("offeringDelete")), nullptr);
    // A refusal of the server keeps the sheet; then 49,90 is 49.9, no description, no "is_active".
    backend.script("POST", "/api/trainer/offerings", Reply::detail(422, QStringLiteral("Titolo già usato")), 1);
    typeInto(QStringLiteral("offeringTitleField"), QStringLiteral(" Online PT "));
    typeInto(QStringLiteral("offeringPriceField"), QStringLiteral("49,90"));
    press(QStringLiteral("offeringInterval_quadrimester"));
    press(QStringLiteral("offeringSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Titolo già usato")));
    // The refused sheet still has the price as typed, with its comma, so the second save needs no
    // new input.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("offeringPriceField"))->text(), QStringLiteral("49,90"));
    press(QStringLiteral("offeringSave"));
    // The new tile shows that the list was brought up to date after the save.
    ASSERT_TRUE(waitUntil([&] { return tileTitles(QStringLiteral("offeringTile")).contains(QStringLiteral("Online PT")); }));
    EXPECT_EQ(sent("POST", "/api/trainer/offerings").last(),
              (QJsonObject{{"title", "Online PT"}, {"price", 49.9}, {"interval", "quadrimester"}}));
    // Updating sends every key, the empty description too.
    QList<QWidget*> edits = window->findChildren<QWidget*>(QStringLiteral("offeringEdit"));
    // The first edit button belongs to the first tile, "Coaching online", whose id is in the
    // address checked below.
    static_cast<KitPressable*>(edits.first())->activate();
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("offeringActiveSwitch")));
    // Blanks alone are trimmed to an empty text. When updating, this has to be sent, since leaving
    // the key out would not tell the server to clear the old description; for a new plan it can be
    // left out.
    shown<QPlainTextEdit>(QStringLiteral("offeringDescriptionField"))->setPlainText(QStringLiteral("   "));
    typeInto(QStringLiteral("offeringPriceField"), QStringLiteral(" 55 "));
    static_cast<AppSwitch*>(shown<QWidget>(QStringLiteral("offeringActiveSwitch")))->toggle();
    press(QStringLiteral("offeringSave"));
    ASSERT_TRUE(backend.waitForRequests("PATCH", "/api/trainer/offerings/off-marco-1"));
    // The title and the interval were not touched and are still in the body with their stored
    // values; the switch was on and is now sent as false.
    EXPECT_EQ(sent("PATCH", "/api/trainer/offerings/off-marco-1").last(),
              (QJsonObject{{"title", "Coaching online"}, {"description", ""}, {"price", 55}, {"interval", "monthly"}, {"is_active", false}}));

    // The rate: 35,5 is 35.5; 0,00 is refused.
    settle();
    press(QStringLiteral("plansTab_0"));
    press(QStringLiteral("rateRowAction"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("rateField")));
    // The row says "45,00 €/h" but the field starts with "45": it uses the short form for amounts,
    // without decimals when the value is whole.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("rateField"))->text(), QStringLiteral("45"));
    typeInto(QStringLiteral("rateField"), QStringLiteral("0,00"));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    EXPECT_TRUE(waitToast(QStringLiteral("Inserisci una tariffa valida")));
    press(QStringLiteral("rateRowAction"));
    typeInto(QStringLiteral("rateField"), QStringLiteral("35,5"));
    press(QStringLiteral("rateCancel"));
    // Neither the refused "0,00" nor the cancelled "35,5" may have been sent, so this count covers
    // both attempts.
    EXPECT_EQ(backend.count("POST", "/api/trainer/session-rate"), 0);
    press(QStringLiteral("rateRowAction"));
    typeInto(QStringLiteral("rateField"), QStringLiteral("35,5"));
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Tariffa aggiornata")));
    EXPECT_EQ(sent("POST", "/api/trainer/session-rate"), (QList<QJsonObject>{QJsonObject{{"session_rate", 35.5}}}));
    // The row shows the new rate in its long form, 35.5 as "35,50 €/h", so the page took it over
    // without being opened again.
    EXPECT_EQ(tile(QStringLiteral("rateRow"))->property("value").toString(), QStringLiteral("35,50 €/h"));

    // The gym switch: {"gym_id"}, then "Ora lavori in …" and Torino's terms; the current gym cannot be picked.
    press(QStringLiteral("switchGymButton"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymChoice_g1")));
    // The current gym is listed and marked, so the trainer can see where the switch starts from.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymChoice_g1"))->property("current").toBool());
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("gymChoiceCurrent")));
    auto* torino = shown<QWidget>(QStringLiteral("gymChoice_g2"));
    // A real click is sent to the choice itself, so its mouse handling is tested along with the
    // action.
    QTest::mouseClick(torino, Qt::LeftButton);
    ASSERT_TRUE(waitToast(QStringLiteral("Ora lavori in Movara Fitness Torino")));
    EXPECT_EQ(sent("POST", "/api/trainer/switch-gym").last(), (QJsonObject{{"gym_id", "g2"}}));
    // The toast can come before the new gym's terms are shown, so they are waited for and not read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("gymPaymentMode")) == QStringLiteral("Pagamenti al banco"); }));
    EXPECT_EQ(tile(QStringLiteral("rateRow"))->property("detail").toString(), QStringLiteral("La decide la palestra"));
    // Where the gym decides the rate, the row has no edit action, and the detail says who decides.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("rateRowAction")), nullptr);
    // A refused switch keeps the gym and says why.
    backend.script("POST", "/api/trainer/switch-gym", Reply::detail(403, QStringLiteral("Not one of your gyms")), 1);
    press(QStringLiteral("switchGymButton"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymChoice_g1")));
    QTest::mouseClick(shown<QWidget>(QStringLiteral("gymChoice_g1")), Qt::LeftButton);
    // The toast of the earlier switch may still be on screen, so the wait is for one that does not
    // announce a new gym. The exact wording of the refusal is left open here.
    ASSERT_TRUE(waitUntil([&] { return currentAppToast() && !toastText().startsWith(QStringLiteral("Ora lavori")); }));
    // The terms are still those of the second gym, so the refusal did not move the page back to
    // the first.
    EXPECT_EQ(shownText(QStringLiteral("gymPaymentMode")), QStringLiteral("Pagamenti al banco"));
}

TEST_F(TrainerSettingsTest, PreferenceSwitchesSendOnlyTheirKeyAndFollowTheReload) {
    openPage(QStringLiteral("preferences"));
    ASSERT_TRUE(waitShown<SettingsSwitchRow>(QStringLiteral("shareExercisesRow")));
    // The row about asking first makes sense only while sharing is on, so it is absent until the
    // switch above it is turned on.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("shareExercisesAskRow")), nullptr);
    static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("shareExercisesRow"))->switchControl())->toggle();
    ASSERT_TRUE(waitShown<SettingsSwitchRow>(QStringLiteral("shareExercisesAskRow")));
    static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("shareExercisesAskRow"))->switchControl())->toggle();
    // The row is looked up again on each poll, because the one from before the reload may have
    // been replaced.
    ASSERT_TRUE(waitUntil([&] {
        auto* r = shown<SettingsSwitchRow>(QStringLiteral("shareExercisesAskRow"));
        return r && !r->value();
    }));
    // Two switches, two requests, one key in each. A body with both keys could overwrite the other
    // setting with an outdated value.
    EXPECT_EQ(sent("PATCH", "/api/trainer/me/settings/share-exercises"),
              (QList<QJsonObject>{QJsonObject{{"enabled", true}}, QJsonObject{{"ask", false}}}));
    // Refused: the toast, and the stored value stays.
    backend.script("PATCH", "/api/trainer/me/settings/share-exercises", Reply::detail(500, QStringLiteral("non salvato")), 1);
    static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("shareExercisesRow"))->switchControl())->toggle();
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Impossibile aggiornare: ")); }));
    settle();
    // Sharing was on and the attempt to turn it off failed, so the switch has to be back at true
    // and not stay where the tap put it.
    EXPECT_TRUE(shown<SettingsSwitchRow>(QStringLiteral("shareExercisesRow"))->value());
    // The light look flips for the run only, twice back where it started.
    const bool light = ClientColors::isLight();
    // An even number of flips puts the look back. It is shared by the whole run, so a single flip
    // would carry over into the tests that follow.
    for (int i = 0; i < 2; ++i) {
        static_cast<AppSwitch*>(shown<SettingsSwitchRow>(QStringLiteral("lightThemeRow"))->switchControl())->toggle();
        settle();
    }
    EXPECT_EQ(ClientColors::isLight(), light);
}

}  // namespace trainer_settings_test

// The professional's card-payments account (states, pill, onboarding
// return addresses, the 5 s poll that stops once payments are possible or
// the account is gone, the newest answer winning, the return to the
// foreground, disconnection) and the fiscal data form (defaults, the
// counter line, an unknown regime kept, the "ordinario" notice, the PUT's
// keys in order and trimmed, refused saves keeping the input).

#include "widgets/card_payments/professional_stripe_connect_card.h"
#include "widgets/receipts/professional_fiscal_section.h"

#include "../account_sheets_fixture.h"
#include "config/client_colors.h"
#include "providers/swr.h"
#include "support/fake_backend.h"
#include "support/fake_card_payments.h"
#include "support/fake_gym.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/external_links.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/tinted_box.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>

namespace professional_payments_test {

using testsupport::waitUntil;

// The tests both script answers for this address and count its reads; the count is how they see
// whether the card's poll is running.
const QString kStatus = QStringLiteral("/api/professional/stripe-connect/status");
const QString kFiscal = QStringLiteral("/api/professional/fiscal-config");

// Puts either the account card or the fiscal form into the window's column, signed in as a demo
// user, against the fake backend. Addresses the widgets would hand to the browser land in
// "opened", and time moves only where a test advances the clock.
class ProfessionalPaymentsTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // Replaces the real browser; returning true reports the address as opened. The function
        // captures this fixture, so TearDown has to remove it before the fixture goes away.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // A layout built on the window installs itself there and belongs to it, so the fixture
        // never deletes it.
        column = new QVBoxLayout(window.get());
    }
    void TearDown() override {
        // The opener is global state that outlives the test: it is cleared first, so nothing run
        // while closing can reach it.
        setExternalUrlOpenerForTesting({});
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Returns once the first status answer is in, so statusReads() is 1 when a test starts. EXPECT
    // is used because the ASSERT macros need a function returning void.
    ProfessionalStripeConnectCard* openCard(const QString& user) {
        EXPECT_TRUE(session->signIn(user));
        card = new ProfessionalStripeConnectCard(c(), window.get());
        column->addWidget(card);
        column->addStretch(1);
        EXPECT_TRUE(waitUntil([&] { return !card->loading(); }));
        settle();
        return card;
    }
    // The form loads its data by itself; waiting here matters because an answer arriving later
    // would overwrite what a test types into the fields.
    ProfessionalFiscalSection* openFiscal(const QString& user) {
        EXPECT_TRUE(session->signIn(user));
        fiscal = new ProfessionalFiscalSection(c(), {}, {}, window.get());
        column->addWidget(fiscal);
        column->addStretch(1);
        EXPECT_TRUE(waitUntil([&] { return !fiscal->loading(); }));
        settle();
        return fiscal;
    }
    // Sends a real mouse click to the middle of the box. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void tapBox(const QString& name) {
        auto* box = shown<TintedBox>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        settle();
    }
    // Counts requests as they reach the backend, answered or not, so a read whose answer is held
    // back is already included.
    int statusReads() { return backend.count("GET", kStatus); }
    QStringList opened;
    QVBoxLayout* column = nullptr;
    ProfessionalStripeConnectCard* card = nullptr;
    ProfessionalFiscalSection* fiscal = nullptr;
};

// Follows one account from unconnected to active and counts status reads on the way: 1 at opening,
// 2 on return to the foreground, 3 and 4 from the poll, then no more.
TEST_F(ProfessionalPaymentsTest, OnboardingPollsUntilPaymentsArePossibleAndStops) {
    openCard(QStringLiteral("demo.trainer"));
    EXPECT_EQ(card->pillText(), QStringLiteral("Non configurato"));
    EXPECT_FALSE(card->polling()) << "no poll for an account that is not connected";
    shot(QStringLiteral("connect-none"));
    // Three poll periods pass without a second read, which confirms from the backend's side that
    // nothing is polling.
    clock.advance(15000);
    settle();
    EXPECT_EQ(statusReads(), 1);
    press(QStringLiteral("connectSetup"));
    // Waits for the address to be opened and for the card to be idle again; either alone could
    // leave the other half of the press unfinished.
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty() && !card->loading(); }));
    const QList<fake::RecordedRequest> onboard = backend.requests("POST", "/api/professional/stripe-connect/onboard");
    ASSERT_EQ(onboard.size(), 1);
    // Compared as JSON objects, so the order of the two keys does not matter here, unlike in the
    // fiscal form's save.
    EXPECT_EQ(onboard.first().jsonObject(),
              (QJsonObject{{"return_url", ProfessionalStripeConnectCard::onboardingReturnUrl()},
                           {"refresh_url", ProfessionalStripeConnectCard::onboardingRefreshUrl()}}));
    // Only the ending is checked, which leaves the host free to differ between configurations.
    EXPECT_TRUE(ProfessionalStripeConnectCard::onboardingReturnUrl().endsWith(QStringLiteral("/?stripe_connect=success")));
    EXPECT_TRUE(opened.first().contains(QStringLiteral("/demo/connect/")));
    // The browser's "Completa", then the program comes back to the foreground.
    fake::completeConnectOnboarding(backend.gym(), QStringLiteral("demo.trainer"));
    // Going through inactive makes the return to resumed a real change of state. The clock has not
    // moved since, so the second read comes from that change and not from the poll.
    c().notifier(appLifecycleProvider).set(AppLifecycleState::inactive);
    c().notifier(appLifecycleProvider).set(AppLifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return statusReads() == 2 && !card->loading(); }));
    settle();
    // Finishing the onboarding is not enough: payments are not possible yet, so the card shows the
    // account as in progress and starts polling.
    EXPECT_EQ(card->pillText(), QStringLiteral("In corso"));
    EXPECT_TRUE(card->polling());
    {
        auto* resume = shown<AppActionButton>(QStringLiteral("connectResume"));
        ASSERT_NE(resume, nullptr);
        EXPECT_EQ(resume->shownFill(), ClientColors::warning()) << "the resume button is the warning yellow";
        // Lightness runs from 0 to 1, so a label under 0.5 is on the dark side and stays readable
        // on the light fill.
        EXPECT_LT(AppActionButton::colorsForTone(ClientColors::warning(), false).content.lightnessF(), 0.5) << "dark label on yellow";
    }
    shot(QStringLiteral("connect-pending"));
    // Exactly one poll period, so exactly one more read is expected.
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return statusReads() == 3; }));
    settle();
    // The third answer still does not allow payments, so the poll has to go on; stopping after any
    // answer would leave the card at "In corso".
    EXPECT_TRUE(card->polling());
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return statusReads() == 4; }));
    settle();
    EXPECT_EQ(card->pillText(), QStringLiteral("Attivo"));
    EXPECT_FALSE(card->polling());
    // Four more periods with the count still at 4: the timer is really stopped, not just reported
    // as stopped.
    clock.advance(20000);
    settle();
    EXPECT_EQ(statusReads(), 4) << "the poll stopped";
    EXPECT_EQ(shownText(QStringLiteral("connectBusinessName")), QStringLiteral("Kalvo (predefinito)")) << "no business name yet";
    EXPECT_NE(shown<QuorinDataSummary>(QStringLiteral("quorinDataSummary")), nullptr);
}

TEST_F(ProfessionalPaymentsTest, DisconnectStopsThePollAndTheNewestAnswerWins) {
    // The state is set before signing in, so the card's very first read already finds a pending
    // account and starts the poll.
    fake::setConnectState(backend.gym(), QStringLiteral("demo.trainer"), QStringLiteral("pending"));
    openCard(QStringLiteral("demo.trainer"));
    ASSERT_TRUE(card->polling());
    // An older status answer arriving late does not overwrite a newer one.
    backend.script("GET", kStatus, fake::Reply::json(QJsonObject{{"connected", true}, {"can_receive_payments", true}}).heldBack(), 1);
    // This second read takes the one scripted answer, which claims an active account and is held
    // back.
    card->_checkStatus();
    // The read must have reached the backend before the next one starts; otherwise the newer
    // request could take the held answer and the order would be reversed.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kStatus) == 1; }));
    fake::setConnectState(backend.gym(), QStringLiteral("demo.trainer"), QStringLiteral("none"));
    card->_checkStatus();
    ASSERT_TRUE(waitUntil([&] { return statusReads() == 3; }));
    settle();
    // The stale answer is let go only after the newer one has been applied. If the card took
    // whatever arrives last, the pill would now say "Attivo".
    backend.releaseHeld(kStatus);
    settle();
    EXPECT_EQ(card->pillText(), QStringLiteral("Non configurato")) << "the newest request's answer";
    EXPECT_FALSE(card->polling()) << "a not-connected answer stops the poll";
    // Also guards against the stale answer restarting the poll: three periods later the count has
    // to be the same.
    const int reads = statusReads();
    clock.advance(15000);
    settle();
    EXPECT_EQ(statusReads(), reads);
    // Connected again, then disconnected through the card: one status read after the DELETE.
    fake::setConnectState(backend.gym(), QStringLiteral("demo.trainer"), QStringLiteral("active"));
    card->_checkStatus();
    ASSERT_TRUE(waitUntil([&] { return card->pillText() == QLatin1String("Attivo"); }));
    settle();
    tapBox(QStringLiteral("connectDisconnect"));
    // The tap only opens a confirmation; the disconnection itself starts from the dialog's button.
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    EXPECT_EQ(shown(QStringLiteral("appDialogConfirm"))->label(), QStringLiteral("Disconnetti"));
    // Taken after the dialog is up and just before confirming, so the difference measures only
    // what the disconnection causes. An active account does not poll, so no timed read can slip in
    // between.
    const int before = statusReads();
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Account scollegato. I pagamenti in sospeso restano nella tua Dashboard Stripe.")));
    ASSERT_TRUE(waitUntil([&] { return !card->loading(); }));
    EXPECT_EQ(backend.count("DELETE", "/api/professional/stripe-connect"), 1);
    // The card asks the backend for the new state instead of assuming it, and asks once.
    EXPECT_EQ(statusReads(), before + 1);
    EXPECT_EQ(card->pillText(), QStringLiteral("Non configurato"));
}

TEST_F(ProfessionalPaymentsTest, TheActiveAccountShowsItsNameLedgerAndDashboard) {
    openCard(QStringLiteral("demo.nutri"));
    EXPECT_EQ(card->pillText(), QStringLiteral("Attivo"));
    EXPECT_EQ(shownText(QStringLiteral("connectBusinessName")), QStringLiteral("Dott.ssa Anna Moretti"));
    // With a business name already on the account, the box for editing it is not offered.
    EXPECT_EQ(shown<TintedBox>(QStringLiteral("connectEditName")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/api/professional/payouts") == 1; }));
    settle();
    shot(QStringLiteral("connect-active"));
    press(QStringLiteral("connectDashboard"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("https://connect.stripe.com/")));
    // The second press gets an address that is not a web address. The card has to refuse it with a
    // message and open nothing, so "opened" keeps the single entry from the first press.
    backend.script("GET", "/api/professional/stripe-connect/dashboard", fake::Reply::json(QJsonObject{{"dashboard_url", "javascript:x"}}), 1);
    press(QStringLiteral("connectDashboard"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: indirizzo della dashboard non valido")));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ProfessionalPaymentsTest, FiscalFormLoadsSavesInOrderAndKeepsARefusedSave) {
    // The line needs a counter above 0: 0 or a missing counter gives an empty text, while a
    // missing year is only replaced by a dash.
    EXPECT_EQ(ProfessionalFiscalSection::counterLine(14, 2026), QStringLiteral("Ultima ricevuta emessa: N. 14/2026"));
    EXPECT_EQ(ProfessionalFiscalSection::counterLine(3, std::nullopt), QString::fromUtf8("Ultima ricevuta emessa: N. 3/—"));
    EXPECT_EQ(ProfessionalFiscalSection::counterLine(0, 2026), QString());
    EXPECT_EQ(ProfessionalFiscalSection::counterLine(std::nullopt, 2026), QString());
    // A stored regime the list does not know is kept and sent back; no "prices_include_iva": the switch is on.
    backend.script("GET", kFiscal, fake::Reply::json(QJsonObject{{"tax_regime", "minimi"}, {"legal_business_name", "Luca"},
                                                                 {"receipt_counter", 3}, {"available_regimes", QJsonArray{
                                                                     QJsonObject{{"key", "forfettario"}, {"label", "Regime forfettario"}},
                                                                     QJsonObject{{"key", "ordinario"}}, "non una mappa"}}}),
                   1);
    // The scripted list of regimes also holds an entry without a label and one that is plain text;
    // the form has to load in spite of both.
    openFiscal(QStringLiteral("demo.trainer"));
    EXPECT_TRUE(fiscal->pricesIncludeVat());
    // The dropdown has no entry for the stored "minimi", so it shows its prompt. The stored value
    // is kept all the same, as the saved body shows further down.
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("fiscalRegime"))->shownText(), QStringLiteral("Seleziona regime"));
    EXPECT_EQ(shownText(QStringLiteral("fiscalCounter")), QString::fromUtf8("Ultima ricevuta emessa: N. 3/—"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("fiscalSdiBanner")), nullptr);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("fiscalSave"))->icon(), std::optional<AppGlyph>(AppIcons::save));
    // Blanks around a value are cut off on saving, and an address of blanks only is sent as an
    // empty text with its key still present.
    shown<QLineEdit>(QStringLiteral("fiscalVat"))->setText(QStringLiteral("  12345678901  "));
    shown<QLineEdit>(QStringLiteral("fiscalAddress"))->setText(QStringLiteral("   "));
    press(QStringLiteral("fiscalSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Anagrafica fiscale salvata")));
    const QList<fake::RecordedRequest> puts = backend.requests("PUT", kFiscal);
    ASSERT_EQ(puts.size(), 1);
    // Compares the raw bytes, because parsing them into a QJsonObject would sort the keys and hide
    // a change in their order.
    EXPECT_EQ(puts.first().body,
              QByteArray(R"({"tax_regime":"minimi","legal_business_name":"Luca","vat_number":"12345678901","legal_address":"","prices_include_iva":true})"));
    // A load following the save would refill the fields, so the form has to be idle before the
    // test goes on changing it.
    ASSERT_TRUE(waitUntil([&] { return !fiscal->loading(); }));
    settle();
    // "ordinario" shows the notice at once; another regime hides it.
    fiscal->chooseRegime(QStringLiteral("ordinario"));
    settle();
    EXPECT_NE(shown<QWidget>(QStringLiteral("fiscalSdiBanner")), nullptr);
    shot(QStringLiteral("fiscal-form"));
    fiscal->chooseRegime(QStringLiteral("forfettario"));
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("fiscalSdiBanner")), nullptr);
    // Refusals keep the form and what was typed.
    shown<QLineEdit>(QStringLiteral("fiscalVat"))->setText(QStringLiteral("123"));
    press(QStringLiteral("fiscalSave"));
    // The demo backend itself refuses "123", and its explanation follows the form's own prefix in
    // the message.
    ASSERT_TRUE(waitToast(QStringLiteral("Errore salvataggio: P. IVA o codice fiscale non valido")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("fiscalVat"))->text(), QStringLiteral("123"));
    // This refusal is plain text instead of JSON; the form still has to report it and keep the
    // input.
    backend.script("PUT", kFiscal, fake::Reply::text("errore interno", 500), 1);
    press(QStringLiteral("fiscalSave"));
    // The previous refusal left a message with the same beginning, so the text alone does not show
    // that this save is over; saving() has to have ended too.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore salvataggio: ")) && !fiscal->saving(); }));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("fiscalVat"))->text(), QStringLiteral("123"));
    // The connection is dropped without any HTTP answer, the third way a save can fail after a
    // refusal with a reason and a server error.
    backend.script("PUT", kFiscal, fake::Reply::dropped(), 1);
    press(QStringLiteral("fiscalSave"));
    ASSERT_TRUE(waitUntil([&] { return !fiscal->saving() && toastText().startsWith(QStringLiteral("Errore salvataggio: ")); }));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("fiscalVat"))->text(), QStringLiteral("123"));
    // One accepted save and three failed ones: each press sent exactly one request, with no silent
    // retry.
    EXPECT_EQ(backend.count("PUT", kFiscal), 4);
}

TEST_F(ProfessionalPaymentsTest, AFailedFiscalLoadShowsTheErrorBoxAndABodyThatIsNoMapAnEmptyForm) {
    // Given without a use count, unlike the other scripts, so the failure stays in force until
    // clearScripts() removes it before the retry.
    backend.script("GET", kFiscal, fake::Reply::text("servizio non disponibile", 503));
    openFiscal(QStringLiteral("demo.nutri"));
    EXPECT_EQ(shownText(QStringLiteral("fiscalErrorText")), QStringLiteral("Errore: servizio non disponibile"));
    backend.clearScripts();
    // Valid JSON, but an array where the form expects a map. It counts as an answer without any
    // fields, not as an error, so the error box goes and the defaults appear.
    backend.script("GET", kFiscal, fake::Reply::json(QJsonArray{1, 2}), 1);
    press(QStringLiteral("fiscalRetry"));
    ASSERT_TRUE(waitUntil([&] { return !fiscal->loading(); }));
    settle();
    EXPECT_FALSE(fiscal->errorText());
    EXPECT_TRUE(fiscal->pricesIncludeVat());
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("fiscalName"))->text(), QString());
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("fiscalRegime"))->shownText(), QStringLiteral("Seleziona regime"));
}

}  // namespace professional_payments_test

// The desk's renewal sheet over the demo backend: its texts, the offer
// prompt (none, coupon in any case, the pending line), the renewal paid in
// cash (Milano, with an offer), by hand (Torino, after the confirmation), on
// the card terminal (one payment whatever the retries, a failed read read
// again, 3 minutes then "Verifica sul terminale", closing asks then cancels,
// a renewal refused after the charge retried alone) and by the checkout QR
// (decoded, copied, paid on the demo page); a repeat after a lost reply is
// answered from memory; the receipt PDF is printed after "Stampa ricevuta?".

#include "widgets/desk/renewal_sheet.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "widgets/app_button.h"

#include "desk_sheets_fixture.h"
#include "services/api_client.h"
#include "services/desk_terminal_wait.h"
#include "providers/session_providers.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/window_driver.h"
#include "utils/barcode_reader.h"
#include "utils/qr_code.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimeZone>

namespace renewal_sheet_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kRenew = QStringLiteral("/api/owner/subscription/renew");
const QString kCreate = QStringLiteral("/api/terminal/process-custom-payment");
// Ends with a slash because the payment's id is appended to it, so each payment has a status path
// of its own to script and count.
const QString kStatus = QStringLiteral("/api/terminal/payment-status/");
const QString kCheckout = QStringLiteral("/api/owner/subscription/renewal-checkout");
const QString kCheckoutStatus = QStringLiteral("/api/owner/subscription/renewal-checkout-status");
// The end of a plan id. The gym id goes in front, so "g1" gives "g1-plan-open-1m" and the same
// constant serves both gyms.
const QString kMonthly = QStringLiteral("-plan-open-1m");
// The payment book, which the sheet reads before it sends a renewal and again on "Verifica".
// Counting these reads tells a check from a second sending.
const QString kBook = QStringLiteral("/api/owner/payouts");

// ---- Texts ----

TEST(RenewalTexts, PricesDurationsDatesHintsAndMethods) {
    struct Price {
        double amount;
        const char* currency;
        const char* shown;
    };
    // Whole euros lose their decimals, other amounts show two with a comma. A currency other than
    // the euro is written as its code in capitals before the number, and the case of the incoming
    // code does not matter: "EUR" gives the same sign as "eur".
    for (const Price& p : {Price{35, "eur", "35 €"}, Price{35.5, "eur", "35,50 €"}, Price{10, "usd", "USD 10"}, Price{0, "EUR", "0 €"},
                           Price{49.99, "eur", "49,99 €"}})
        EXPECT_EQ(RenewalSheet::priceLabel(p.amount, QString::fromLatin1(p.currency)), QString::fromUtf8(p.shown)) << p.shown;
    EXPECT_EQ(RenewalSheet::durationLabel(QJsonValue(1)), QStringLiteral("Mensile"));
    EXPECT_EQ(RenewalSheet::durationLabel(QJsonValue(3)), QStringLiteral("3 mesi"));
    EXPECT_EQ(RenewalSheet::durationLabel(QJsonValue(24)), QStringLiteral("24 mesi"));
    // A plan without a duration gives an empty label and not a made-up one.
    EXPECT_EQ(RenewalSheet::durationLabel(QJsonValue()), QString());
    EXPECT_EQ(RenewalSheet::formatDate(QJsonValue(QStringLiteral("2025-03-05"))), QStringLiteral("05/03/2025"));
    // The timestamp starts as noon local time and is written in UTC, so the expected day is the
    // same whatever time zone the machine runs in.
    const QDateTime local(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(RenewalSheet::formatDate(QJsonValue(local.toUTC().toString(Qt::ISODate))), QStringLiteral("05/03/2025"));
    // A text that is not a date is shown as it came, while a null value becomes a dash.
    EXPECT_EQ(RenewalSheet::formatDate(QJsonValue(QStringLiteral("n/d"))), QStringLiteral("n/d"));
    EXPECT_EQ(RenewalSheet::formatDate(QJsonValue()), QStringLiteral("-"));
    // The first 20 characters are enough to tell which hint was chosen, so the rest of the
    // sentence can change without touching this test.
    EXPECT_EQ(RenewalSheet::errorHint(QStringLiteral("Impossibile completare")).left(20), QStringLiteral("Configura un lettore"));
    EXPECT_EQ(RenewalSheet::errorHint(QStringLiteral("Stripe Connect non configurato")).left(20), QStringLiteral("Completa la configur"));
    // An error that has nothing to do with the payment setup gets no hint.
    EXPECT_EQ(RenewalSheet::errorHint(QStringLiteral("Piano non trovato")), QString());
    // The last pair is a code without a label of its own: it is shown unchanged, so an unknown
    // method stays readable.
    for (const auto& [code, label] : QList<QPair<QString, QString>>{{"cash", "Contanti"}, {"card", "Carta"}, {"qr", "QR"},
                                                                    {"terminal", "POS"}, {"bonifico", "bonifico"}})
        EXPECT_EQ(RenewalSheet::paymentMethodLabel(code), label);
}

TEST(DeskOfferTexts, DiscountsCouponsAndIntro) {
    // The four offers cover the odd cases: a coupon stored with spaces around it, an offer with no
    // coupon, and two offers whose coupons differ in case alone.
    const QList<QJsonObject> offers{
        QJsonObject{{"offer_id", 1}, {"discount_type", "percent"}, {"discount_value", 10}, {"coupon_code", " Studenti10 "}},
        QJsonObject{{"offer_id", 2}, {"discount_type", "percent"}, {"discount_value", 12.5}},
        QJsonObject{{"offer_id", 3}, {"discount_type", "fixed"}, {"discount_value", 7.5}, {"coupon_code", "FEDELE7"}},
        QJsonObject{{"offer_id", 4}, {"discount_type", "fixed"}, {"discount_value", 7.5}, {"coupon_code", "fedele7"}}};
    // A percentage drops a decimal part that is zero and writes others with a dot, whereas a fixed
    // discount is written like a price, with a comma, two decimals and the euro sign.
    EXPECT_EQ(desk_offers::discountText(offers.at(0)), QStringLiteral("-10%"));
    EXPECT_EQ(desk_offers::discountText(offers.at(1)), QStringLiteral("-12.5%"));
    EXPECT_EQ(desk_offers::discountText(offers.at(2)), QString::fromUtf8("-7,50 €"));
    struct Case {
        const char* typed;
        // The position in the list, not the offer_id. "Fedele7" gives 2, the third offer, whose
        // offer_id is 3.
        std::optional<int> match;
    };
    // Typed and stored coupons are both compared without outer spaces and without regard to case.
    // Blank text matches nothing, although the second offer has no coupon: an empty field must not
    // pick an offer by accident.
    for (const Case& c : {Case{"studenti10", 0}, Case{"STUDENTI10  ", 0}, Case{"Fedele7", 2}, Case{"nulla", std::nullopt},
                          Case{"   ", std::nullopt}})
        EXPECT_EQ(desk_offers::couponMatch(offers, QString::fromLatin1(c.typed)), c.match) << c.typed << " (duplicates: the first)";
    // One offer asks whether to apply it, several ask whether to apply one of them.
    EXPECT_EQ(desk_offers::question(1, QStringLiteral("Open mensile")),
              QStringLiteral("Un'offerta vale per \"Open mensile\". Applicarla a questo pagamento?"));
    EXPECT_EQ(desk_offers::question(2, QStringLiteral("Piano")),
              QString::fromUtf8("Più offerte valgono per \"Piano\". Applicarne una a questo pagamento?"));
}

// ---- The sheet over the demo backend ----

class RenewalSheetTest : public testsupport::DeskSheetsTest {
protected:
    // The base class goes first, since the window that is resized here has to exist. The fixed
    // size keeps the layout and the pictures alike from test to test.
    void SetUp() override {
        DeskSheetsTest::SetUp();
        window->resize(1100, 800);
    }
    // Opens the sheet for the demo client of the gym as demo.owner; done counts onDone.
    RenewalSheet* open(const QString& gymId, bool signIn = true) {
        // Callers pass false when the session is already signed in or was just restored from the
        // disk. A new sign-in after a restart would hide whether the saved session came back.
        if (signIn) { EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner"))); }
        // The gym is chosen before the sheet opens, because the plans and the payment mode it
        // loads belong to the active gym.
        c().read(apiClientProvider)->setActiveGymId(gymId);
        // Taken from the demo gym itself, so the tests can compare the client_id in a request with
        // the account's real id.
        clientId = backend.gym().account(QStringLiteral("demo.client"))->userId;
        // The callback counts through a pointer to the fixture's member, so the count goes on
        // across several sheets of one test. It is not cleared here: a test that loops sets it to
        // zero for each round.
        int* counter = &done;
        m_presented.reset();
        start(showRenewalSheet(window.get(), c(), clientId, QStringLiteral("Giulia Bianchi"), std::nullopt, [counter] { ++*counter; }),
              m_presented);
        RenewalSheet* s = nullptr;
        // Waits for the sheet and for its plans. The pointer is read again at each look, so s is
        // the sheet that was last seen. The caller still has to check it, because a timeout is
        // reported here without stopping the test.
        EXPECT_TRUE(waitUntil([&] { return (s = sheet()) && !s->loadingPlans(); }));
        settle();
        return s;
    }
    // Looked up by name at each call and null when no such sheet is shown. Comparing the result
    // with a pointer kept earlier tells whether the same sheet is still open.
    RenewalSheet* sheet() const { return shown<RenewalSheet>(QStringLiteral("renewalSheet")); }
    // Plan, "Avanti", the method, "Conferma".
    void confirmWith(RenewalSheet* s, const QString& gymId, const QString& method) {
        // The row's name is built from the whole plan id, for example
        // "renewalPlan_g1-plan-open-1m".
        tap(QStringLiteral("renewalPlan_") + gymId + kMonthly);
        press(QStringLiteral("renewalNext"));
        ASSERT_EQ(s->step(), RenewalSheet::Step::summary);
        // In manual mode the desk is the one method on offer, so there is nothing to choose and
        // the tap is skipped. The mode has to be known by now, or the wrong branch runs.
        if (s->paymentMode() != QLatin1String("manual")) tap(QStringLiteral("renewalMethod_") + method);
        press(QStringLiteral("renewalConfirm"));
    }
    bool stepIs(RenewalSheet::Step step) {
        // The test clock moves on by 500 ms at each look, so the sheet's timers and polls run
        // while the test waits. A sheet that closes ends the wait early, and the final sheet()
        // turns that into a failure instead of a long timeout.
        return testsupport::waitUntilAdvancing(clock, [&] { return !sheet() || sheet()->step() == step; }, 500) && sheet();
    }
    // Read from the demo gym at each call, so a result kept from an earlier call does not follow a
    // payment's later status.
    QList<fake::TerminalPayment> terminal() { return fake::terminalPayments(backend.gym()); }
    // Answers "Stampa ricevuta?" with "Stampa" and waits for the printed PDF.
    void printReceipt() {
        // The receipt is offered by a prompt, so nothing is printed before the desk answers it.
        // The wait then lasts until the first document has reached printed.
        ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
        press(QStringLiteral("receiptPrintYes"));
        ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    }

    testsupport::Pending<std::monostate> m_presented;
    QString clientId;
    // How many times the sheet reported a renewal. Exactly 1 after a success shows that it was
    // reported once, and 0 after an unclear result shows that nothing was claimed early.
    int done = 0;
};

// The cash path from end to end: the plan, the offer prompt, one renewal request, the success view
// and the printed receipt. The discounted price has to agree in three places: on the screen, in
// the receipt and in the recorded payment.
TEST_F(RenewalSheetTest, MilanoInCashWithACouponOfferRenewsOnceAndPrintsTheReceipt) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(shown(QStringLiteral("renewalNext"))->isShownEnabled()) << "no plan yet";
    // confirmWith reads the mode to decide whether to tap a method, so the mode must have settled
    // before it is called.
    ASSERT_TRUE(waitUntil([&] { return s->paymentMode() == QLatin1String("stripe"); }));
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("cash"));
    // The offers of the plan: a coupon typed in another case picks its offer.
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("deskOfferCoupon")));
    auto* coupon = shown<QLineEdit>(QStringLiteral("deskOfferCoupon"));
    // A coupon that matches nothing comes first, then a good one, so the verdict has to follow the
    // text and not stay at its first answer.
    coupon->setText(QStringLiteral("nessuno"));
    EXPECT_EQ(shownText(QStringLiteral("deskOfferCouponVerdict")), QStringLiteral("Nessuna offerta con questo coupon"));
    coupon->setText(QStringLiteral("fedele7"));
    EXPECT_EQ(shownText(QStringLiteral("deskOfferCouponVerdict")), QStringLiteral("Coupon valido"));
    shot(QStringLiteral("renewal-offer"));
    press(QStringLiteral("deskOfferApply"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    const QJsonObject body = backend.requests(kPost, kRenew).last().jsonObject();
    EXPECT_EQ(body.value("client_id").toString(), clientId);
    EXPECT_EQ(body.value("plan_id").toString(), QStringLiteral("g1") + kMonthly);
    EXPECT_EQ(body.value("payment_method").toString(), QStringLiteral("cash"));
    EXPECT_EQ(body.value("offer_id").toString(), QStringLiteral("g1-offer-fedelta"));
    // Money taken in cash has no card payment behind it, so the field that ties a renewal to one
    // is left out.
    EXPECT_FALSE(body.contains("stripe_payment_intent_id"));
    EXPECT_EQ(body.value("idempotency_key").toString().size(), 36);
    // The report comes with the success view, before the receipt is answered, so the renewal
    // counts even if nobody prints it.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(shownText(QStringLiteral("renewalSuccessPlan")), QStringLiteral("Open mensile"));
    auto* amountRow = shown<QWidget>(QStringLiteral("renewalSuccessAmount"));
    ASSERT_TRUE(amountRow);
    // The value is looked for inside the amount row, so the text of another row cannot satisfy the
    // check. The plan costs 49 euros and the offer takes 7,50 off: 49,00 - 7,50 = 41,50.
    EXPECT_EQ(amountRow->findChild<QLabel*>(QStringLiteral("renewalRowValue"))->text(), QString::fromUtf8("41,50 €"));
    printReceipt();
    EXPECT_TRUE(printed.first().startsWith("%PDF-")) << "the receipt's bytes as the backend made them";
    // The total is searched in the raw bytes, which works as long as the demo backend writes the
    // text of its PDF uncompressed.
    EXPECT_TRUE(printed.first().contains("Totale: EUR 41,50"));
    EXPECT_EQ(jobs.first(), QStringLiteral("Ricevuta sportiva"));
    shot(QStringLiteral("renewal-success"));
    const QList<QJsonObject> recorded = fake::deskPaymentsRecorded(backend.gym());
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().value("amount").toDouble(), 41.5);
    // A cash renewal must not put a payment on the card reader as well.
    EXPECT_EQ(backend.count(kPost, kCreate), 0);
}

// While the renewal is on the wire nothing without an answer closes the
// sheet (the close control, a tap on the barrier, Escape): it stays busy,
// reports nothing, and shows the renewal once the backend answered.
TEST_F(RenewalSheetTest, WhileTheRenewalIsOnTheWireNothingClosesTheSheet) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    const qsizetype before = fake::deskPaymentsRecorded(backend.gym()).size();
    // The hold is set before confirming, as the renewal leaves as soon as the offer prompt is
    // answered. Set later, it could miss the request.
    backend.setAnswersHeld(true, kRenew);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("cash"));
    // The offer prompt stands between "Conferma" and the sending. Choosing the full price closes
    // it without an offer, and the renewal request goes out after that.
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
    press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kRenew) == 1; }));
    // The true result says that the close request reached a route. The sheet may still refuse to
    // go, and the pointer comparison after Escape is what shows that it stayed.
    EXPECT_TRUE(OverlayRoute::pop(s)) << "the sheet is an overlay route";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s, Qt::Key_Escape);
    settle();
    ASSERT_EQ(sheet(), s) << "closed while the renewal was on the wire";
    EXPECT_EQ(s->step(), RenewalSheet::Step::processing);
    EXPECT_EQ(done, 0);
    // The hold ends first, then the waiting answer is let go, and the sheet moves on from that
    // single request.
    backend.setAnswersHeld(false, kRenew);
    backend.releaseHeld(kRenew);
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(backend.count(kPost, kRenew), 1);
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1);
}

// The backend records the renewal and its reply is dropped. The sheet cannot know the result,
// shows "Verifica", and settles it by reading the member's payments. One POST is all that is sent
// in the whole test.
TEST_F(RenewalSheetTest, ARepeatAfterALostReplyIsAnsweredFromMemoryAndRecordsNothing) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    fake::FaultMix lost;
    // A rate of 1.0 hits each request on the chosen path, and the weights choose the fault. With
    // the other two at zero, the drop after the renewal is applied is the one that can occur.
    lost.rate = 1.0;
    lost.path = kRenew;
    lost.dropBeforeWeight = 0;
    lost.unavailableWeight = 0;
    lost.dropAfterWeight = 1;
    backend.setRandomFaults(lost);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("cash"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
    press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1) << "the backend did record it";
    EXPECT_EQ(done, 0) << "not reported before the backend confirmed it";
    // With the faults gone, a second renewal would get through and show up in the counts. The
    // single POST checked below therefore comes from the sheet's own restraint, not from a request
    // that was lost again.
    backend.clearRandomFaults();
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalRetry"))->label(), QStringLiteral("Verifica"));
    press(QStringLiteral("renewalRetry"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success)) << "the backend's record of the key shows it renewed";
    const QList<fake::RecordedRequest> sent = backend.requests(kPost, kRenew);
    ASSERT_EQ(sent.size(), 1) << "read back, never sent again";
    EXPECT_EQ(backend.count(kGet, kBook), 2) << "the member's payments read before sending and by \"Verifica\"";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1) << "one charge";
    EXPECT_EQ(done, 1);
}

// A renewal whose reply was lost (after the backend recorded it, or before),
// its sheet then closed: the sheet opened again for the member, in the same
// run or after the program stopped and started again (the key read back from
// the disk), starts from "Esito non confermato" with "Verifica", which reads
// the backend under the first key: recorded, the success it was; not
// recorded, the plan's summary, and "Conferma" sends the same key. Renewed once.
TEST_F(RenewalSheetTest, AReopenedSheetOrARestartResumesTheUnknownRenewalWithItsKey) {
    const struct {
        const char* what;
        // With restart the window and the session are rebuilt, so what the new sheet knows must
        // have been read back from the disk. Without it the same run simply opens another sheet.
        bool restart;
        bool applied;  // the answer lost after the backend recorded it, or dropped before
    } cases[] = {{"reopened, recorded", false, true},
                 {"reopened, not recorded", false, false},
                 {"after a restart, recorded", true, true},
                 {"after a restart, not recorded", true, false}};
    // The four rounds share one backend, and its log and recorded payments grow from round to
    // round. The values taken at the start turn the totals into figures for this round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        done = 0;
        const int sentBefore = backend.count(kPost, kRenew);
        const int booksBefore = backend.count(kGet, kBook);
        const qsizetype recordedBefore = fake::deskPaymentsRecorded(backend.gym()).size();
        RenewalSheet* s = open(QStringLiteral("g1"));
        ASSERT_TRUE(s);
        fake::FaultMix lost;
        lost.rate = 1.0;
        lost.path = kRenew;
        // Exactly one of the two weights is 1. An applied renewal loses its reply afterwards; the
        // other one is dropped before the backend acts on it, which leaves the payments as they
        // were.
        lost.dropBeforeWeight = c.applied ? 0 : 1;
        lost.unavailableWeight = 0;
        lost.dropAfterWeight = c.applied ? 1 : 0;
        backend.setRandomFaults(lost);
        confirmWith(s, QStringLiteral("g1"), QStringLiteral("cash"));
        ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
        press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
        // The faults end before the sheet is opened again. In the rounds that were not applied,
        // the second sending then reaches the backend.
        backend.clearRandomFaults();
        ASSERT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - recordedBefore, c.applied ? 1 : 0);
        // Kept outside the sheet to compare with the last request of the round. The same value
        // after a reopening or a restart shows that the key was stored and not made anew.
        const QString key = backend.requests(kPost, kRenew).last().jsonObject().value("idempotency_key").toString();
        // No request is running now, so this close goes through, unlike one made while the renewal
        // is on the wire.
        EXPECT_TRUE(OverlayRoute::pop(s));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); })) << "nothing runs: the sheet closes";
        if (c.restart) {
            // The window goes before the session restarts, so no sheet from the earlier run is
            // still there when the state is rebuilt. The new window then plays the part of the
            // program's next start.
            window.reset();
            settle();
            session->restart();
            session->settled();
            window = std::make_unique<QWidget>();
            window->resize(1100, 800);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        }
        // After a restart the sign-in is skipped, so the restored session has to be good enough to
        // open the sheet.
        s = open(QStringLiteral("g1"), !c.restart);
        ASSERT_TRUE(s);
        // The new sheet starts at the unsettled renewal and not at the plans. Starting from the
        // plans would let the desk renew the member again while the first result is unknown.
        EXPECT_EQ(s->step(), RenewalSheet::Step::error);
        EXPECT_TRUE(shownText(QStringLiteral("renewalErrorText")).startsWith(QStringLiteral("Esito non confermato")))
            << shownText(QStringLiteral("renewalErrorText")).toStdString();
        ASSERT_TRUE(shown<AppActionButton>(QStringLiteral("renewalRetry")));
        EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalRetry"))->label(), QStringLiteral("Verifica"));
        press(QStringLiteral("renewalRetry"));
        ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, kBook) - booksBefore == 2; }))
            << "the payments read before the first sending (kept with the key) and by \"Verifica\"";
        if (!c.applied) {
            // Not recorded: the summary of the plan it was for, and "Conferma" sends the same key.
            ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
            EXPECT_EQ(backend.count(kPost, kRenew) - sentBefore, 1) << "a read, not a sending";
            press(QStringLiteral("renewalConfirm"));
            // Confirming again runs the whole confirmation, offer prompt included, even though the
            // key stays the same.
            ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
            press(QStringLiteral("deskOfferFullPrice"));
        }
        ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, kRenew);
        // An applied renewal was sent once. A dropped one was sent twice, the lost request and the
        // one after "Verifica", and both count in the log even though one was recorded.
        EXPECT_EQ(sent.size() - sentBefore, c.applied ? 1 : 2);
        EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "one key for the one renewal";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - recordedBefore, 1) << "renewed once";
        EXPECT_EQ(done, 1);
        press(QStringLiteral("renewalClose"));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
        // Settled: the next sheet starts from the plans.
        s = open(QStringLiteral("g1"), false);
        // A confirmed renewal also clears what was kept for it, so the next sheet has nothing to
        // resume and a new renewal can begin.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->step(), RenewalSheet::Step::plan);
        EXPECT_TRUE(OverlayRoute::pop(s));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
    }
}

// A renewal whose reply was lost: "Verifica" reads the backend's record of
// its key. Applied (the reply dropped, a 502 after applying): the success it
// was, nothing sent again. Not applied (dropped before the backend handled
// it): the summary again, and "Conferma" sends the same key.
TEST_F(RenewalSheetTest, VerificaAfterALostReplyReadsTheRenewalAndOffersItAgainOnlyWhenNotApplied) {
    struct Case {
        const char* name;
        // The faults are set through different backend calls, so each row brings a function that
        // sets up its own.
        std::function<void(fake::FakeBackend&)> fault;
        bool applied;
    };
    const QList<Case> cases = {
        {"applied, the reply dropped", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kRenew, fake::AfterApply::drop); }, true},
        {"applied, then a 502", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kRenew, fake::AfterApply::badGateway); }, true},
        {"dropped before it was handled",
         [](fake::FakeBackend& b) {
             fake::FaultMix mix;
             mix.rate = 1.0;
             mix.path = kRenew;
             // The whole weight is on the drop before handling, so the request is lost without any
             // effect on the payments.
             mix.dropBeforeWeight = 1;
             mix.dropAfterWeight = 0;
             mix.unavailableWeight = 0;
             b.setRandomFaults(mix);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are exact numbers, so the log starts empty in each round. Recorded
        // payments are measured against before instead.
        backend.clearRequests();
        const qsizetype before = fake::deskPaymentsRecorded(backend.gym()).size();
        done = 0;
        RenewalSheet* s = open(QStringLiteral("g1"));
        ASSERT_TRUE(s);
        c.fault(backend);
        confirmWith(s, QStringLiteral("g1"), QStringLiteral("cash"));
        ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
        press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
        backend.clearRandomFaults();
        EXPECT_TRUE(shownText(QStringLiteral("renewalErrorText")).startsWith(QStringLiteral("Esito non confermato")))
            << shownText(QStringLiteral("renewalErrorText")).toStdString();
        // The line says first that the outcome is not known and what "Verifica" does; no network failure.
        const QString line = shownText(QStringLiteral("renewalErrorText"));
        EXPECT_TRUE(line.contains(QStringLiteral("non sappiamo se è registrato"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("«Verifica» controlla i pagamenti del cliente"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("senza inviare di nuovo il rinnovo"))) << line.toStdString();
        // The check ignores case, so "Server" is caught as well as "server". Each of these words
        // would make an unknown result read like a plain failure, and the desk might then take the
        // money again.
        for (const char* network : {"Impossibile raggiungere", "server", "connessione", "Errore"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(network), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalRetry"))->label(), QStringLiteral("Verifica"));
        if (c.applied) shot(QStringLiteral("renewal-unconfirmed"));
        EXPECT_EQ(done, 0) << "not reported before the backend confirmed it";
        press(QStringLiteral("renewalRetry"));
        // Taken from the first request, so it is the key of the lost sending even if another POST
        // has followed by now.
        const QString key = backend.requests(kPost, kRenew).first().jsonObject().value("idempotency_key").toString();
        if (c.applied) {
            ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
            EXPECT_EQ(backend.count(kPost, kRenew), 1) << "read back, never sent again";
            EXPECT_EQ(backend.count(kGet, kBook), 2) << "the payments read before sending and by \"Verifica\"";
            EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1);
            EXPECT_EQ(done, 1);
            // The sheet is closed before the next round. sheet() finds sheets by name, so open()
            // could otherwise take the old one for the new.
            press(QStringLiteral("renewalClose"));
            ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
            // An applied renewal is finished here. The rest of the loop is about the one that
            // never reached the payments and has to be sent again.
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return s->step() == RenewalSheet::Step::summary; }));
        EXPECT_TRUE(waitToast(QStringLiteral("Il rinnovo non risulta registrato: premi «Conferma» per rinnovare.")));
        // The read itself records nothing: the difference is still 0 until the desk confirms
        // again.
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 0);
        EXPECT_EQ(backend.count(kPost, kRenew), 1) << "a read, not a sending";
        press(QStringLiteral("renewalConfirm"));
        // The offer prompt is answered if it appears again, and the test also accepts a second
        // confirmation that goes on without it.
        if (waitShown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, kRenew);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.at(1).jsonObject().value("idempotency_key").toString(), key) << "the same key after \"not applied\"";
        EXPECT_FALSE(sent.at(1).duplicate) << "the first never took effect";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1) << "one renewal";
        EXPECT_EQ(done, 1);
        press(QStringLiteral("renewalClose"));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
    }
}

// Torino works in manual mode, with one method and one more step. "Conferma" leads to the offer
// prompt, then to a question about the money taken by hand, and the request leaves after a "yes"
// to that question.
TEST_F(RenewalSheetTest, TorinoOffersOnlyTheDeskAndRenewsAfterTheHandConfirmation) {
    RenewalSheet* s = open(QStringLiteral("g2"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->paymentMode() == QLatin1String("manual"); }));
    tap(QStringLiteral("renewalPlan_g2") + kMonthly);
    press(QStringLiteral("renewalNext"));
    EXPECT_TRUE(shown<TintedBox>(QStringLiteral("renewalMethod_cash")));
    EXPECT_EQ(shown<TintedBox>(QStringLiteral("renewalMethod_cash"))->property("label").toString(), QStringLiteral("Paga al banco"));
    // Card and QR must not be shown at all, since this gym takes the payment at the desk.
    EXPECT_FALSE(shown<TintedBox>(QStringLiteral("renewalMethod_card")));
    EXPECT_FALSE(shown<TintedBox>(QStringLiteral("renewalMethod_qr")));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
    press(QStringLiteral("deskOfferFullPrice"));
    // "No" leaves the summary as it was and sends nothing.
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("manualPaymentNo")));
    shot(QStringLiteral("renewal-manual-confirmation"));
    press(QStringLiteral("manualPaymentNo"));
    EXPECT_EQ(s->step(), RenewalSheet::Step::summary);
    EXPECT_EQ(backend.count(kPost, kRenew), 0);
    // "No" ended the whole attempt, so confirming starts again from the offer prompt and does not
    // return to the question.
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice")));
    press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("manualPaymentYes")));
    // The price is looked for among the window's labels because the question is an overlay of its
    // own. Hidden labels are left out, so an amount that is not on the screen cannot satisfy the
    // check.
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QString::fromUtf8("49,00 €")) return true;
        return false;
    })) << "the full price in the confirmation";
    press(QStringLiteral("manualPaymentYes"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    // A payment taken by hand goes to the backend as "cash", and declining the offers leaves
    // offer_id out of the body.
    EXPECT_EQ(backend.requests(kPost, kRenew).last().jsonObject().value("payment_method").toString(), QStringLiteral("cash"));
    EXPECT_FALSE(backend.requests(kPost, kRenew).last().jsonObject().contains("offer_id"));
    EXPECT_EQ(done, 1);
}

// Separates the charge from the renewal. A failed status read and a refused renewal both happen
// around one card payment, and in the end there are two renewal requests but a single payment on
// the reader.
TEST_F(RenewalSheetTest, OnTheTerminalOnePaymentWhateverTheRetriesAndARefusedRenewalIsRetriedAlone) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("card"));
    // The id is there once the backend has created the payment. From then on the sheet waits for
    // the reader and polls that payment's status.
    ASSERT_TRUE(waitUntil([&] { return s->paymentIntentId().has_value(); }));
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting);
    EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/owner/offers/applicable")), 0) << "no offers on the card";
    const QJsonObject body = backend.requests(kPost, kCreate).first().jsonObject();
    // The full price goes to the reader, 49 euros, since the card path asks for no offer.
    EXPECT_EQ(body.value("amount").toDouble(), 49.0);
    EXPECT_EQ(body.value("description").toString(), QStringLiteral("Rinnovo: Open mensile"));
    EXPECT_EQ(body.value("metadata").toObject(),
              (QJsonObject{{"type", "owner_renewal"}, {"client_id", clientId}, {"plan_id", QString(QStringLiteral("g1") + kMonthly)}}));
    // A failed status read is read again, not the end of the payment.
    const QString status = kStatus + *s->paymentIntentId();
    backend.script(kGet, status, Reply::detail(503, QStringLiteral("lettore occupato")), 1);
    // Six seconds of test time in steps of 500 ms leave room for the failed read and at least one
    // more, which is why the count must reach 2 while the sheet is still waiting.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 6000, 500));
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting);
    EXPECT_GE(backend.count(kGet, status), 2);
    ASSERT_TRUE(waitShown(QStringLiteral("renewalSimulateTap")));
    {
        auto* simulate = shown<AppActionButton>(QStringLiteral("renewalSimulateTap"));
        ASSERT_NE(simulate, nullptr);
        EXPECT_EQ(simulate->tone(), ClientColors::amber());
        EXPECT_EQ(simulate->toneStyle(), AppToneStyle::outlined) << "an outlined amber button";
    }
    shot(QStringLiteral("renewal-terminal"));
    // Set before the card is presented, because the renewal follows the charge without another
    // press. The charge succeeds and the next renewal is refused, which is the state where the
    // member has paid but is not renewed.
    fake::refuseNextRenewals(backend.gym(), 1);
    press(QStringLiteral("renewalSimulateTap"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
    // This state decides what a retry does: with the money already taken, it repeats the renewal
    // alone and does not go back to the reader.
    EXPECT_TRUE(s->renewalPendingAfterCharge());
    EXPECT_EQ(shownText(QStringLiteral("renewalChargedNotRenewed")), QStringLiteral("Pagamento riuscito, rinnovo non registrato"));
    EXPECT_EQ(shownText(QStringLiteral("renewalErrorText")), QStringLiteral("Abbonamento bloccato: verifica i dati del cliente"));
    EXPECT_EQ(done, 0);
    shot(QStringLiteral("renewal-charged-not-renewed"));
    press(QStringLiteral("renewalRetry"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    const QList<fake::RecordedRequest> renewals = backend.requests(kPost, kRenew);
    ASSERT_EQ(renewals.size(), 2);
    for (const fake::RecordedRequest& r : renewals) {
        // Both requests, the refused one and the retry, name the same card payment. That ties the
        // retry to the money already taken.
        EXPECT_EQ(r.jsonObject().value("stripe_payment_intent_id").toString(), terminal().first().id);
        EXPECT_EQ(r.jsonObject().value("payment_method").toString(), QStringLiteral("card"));
        EXPECT_FALSE(r.jsonObject().contains("offer_id"));
    }
    EXPECT_EQ(backend.count(kPost, kCreate), 1) << "the card is charged once";
    EXPECT_EQ(terminal().size(), 1);
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
    EXPECT_EQ(done, 1);
}

TEST_F(RenewalSheetTest, TheTerminalWaitEndsAfterThreeMinutesAndClosingAsksThenCancels) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("card"));
    ASSERT_TRUE(waitUntil([&] { return s->paymentIntentId().has_value(); }));
    const QString id = *s->paymentIntentId();
    // One second past the limit, in small steps so that the polls inside the wait really run.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, DeskTerminalWait::kForMs + 1000, 500));
    EXPECT_TRUE(s->terminalUnverified());
    EXPECT_EQ(shownText(QStringLiteral("renewalPosUnverified")), QStringLiteral("Verifica sul terminale"));
    ASSERT_TRUE(shown(QStringLiteral("renewalCheckAgain")));
    // The count is kept before another ten seconds pass. An unchanged number shows that the
    // polling has stopped, not merely that the text has changed.
    const int reads = backend.count(kGet, kStatus + id);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 10000, 500));
    EXPECT_EQ(backend.count(kGet, kStatus + id), reads) << "the poll stopped at its limit";
    shot(QStringLiteral("renewal-terminal-unverified"));
    press(QStringLiteral("renewalCheckAgain"));
    // Checking again leaves the unverified state and reads the status once straight away, hence
    // exactly one more read.
    EXPECT_FALSE(s->terminalUnverified());
    EXPECT_EQ(backend.count(kGet, kStatus + id), reads + 1);
    // A dismissal is held while the reader waits: the sheet asks, then cancels the payment.
    EXPECT_TRUE(OverlayRoute::pop(s));
    ASSERT_TRUE(waitShown(QStringLiteral("renewalLeaveStay")));
    press(QStringLiteral("renewalLeaveStay"));
    // "Stay" closes the question and leaves the sheet open. A second request to close asks again,
    // so an earlier answer is not taken as consent.
    EXPECT_TRUE(sheet());
    EXPECT_TRUE(OverlayRoute::pop(s));
    ASSERT_TRUE(waitShown(QStringLiteral("renewalLeaveConfirm")));
    press(QStringLiteral("renewalLeaveConfirm"));
    // The sheet goes after the desk has confirmed, and the cancel names the payment that was on
    // the reader, so that no card can be charged for a sheet that is no longer there.
    ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/terminal/cancel-payment")).last().jsonObject(),
              (QJsonObject{{"payment_intent_id", id}}));
    EXPECT_EQ(terminal().first().status, QStringLiteral("canceled"));
    EXPECT_EQ(backend.count(kPost, kRenew), 0);
    EXPECT_EQ(backend.count(kPost, kCreate), 1);
}

// "Annulla pagamento" keeps the terminal view, with a spinner and nothing to
// press, until the reader answered: the summary and "Conferma" come back only
// for a payment that is off the reader. A cancel that came while the payment
// was still being created is sent once it exists, and followed the same way.
TEST_F(RenewalSheetTest, CancellingOnTheTerminalWaitsForTheReadersAnswer) {
    // The path is held twice in this test, once for a payment that exists and once for a payment
    // cancelled while it was being created.
    const QString cancelPath = QStringLiteral("/api/terminal/cancel-payment");
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("card"));
    ASSERT_TRUE(waitUntil([&] { return s->paymentIntentId().has_value(); }));
    // The cancel's answer is held so that the time between the press and the reader's reply can be
    // examined.
    backend.setAnswersHeld(true, cancelPath);
    press(QStringLiteral("renewalCancelPayment"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(cancelPath) == 1; }));
    settle();
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting) << "the terminal view stays while the reader answers";
    EXPECT_TRUE(s->cancellingOnTerminal());
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("renewalPosCancelling")));
    // "Conferma" has to stay away during the cancel. Until the reader answers, the first payment
    // may still be charged, and a second one beside it could take the money twice.
    EXPECT_EQ(shown(QStringLiteral("renewalConfirm")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("renewalCancelPayment")), nullptr);
    OverlayRoute::pop(s);
    settle();
    EXPECT_TRUE(sheet()) << "the sheet is held while the cancel runs";
    EXPECT_EQ(shown(QStringLiteral("renewalLeaveConfirm")), nullptr) << "nothing to ask: the cancel is on its way";
    backend.setAnswersHeld(false, cancelPath);
    backend.releaseHeld(cancelPath);
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
    EXPECT_FALSE(s->cancellingOnTerminal());
    EXPECT_EQ(terminal().first().status, QStringLiteral("canceled"));

    // Cancelled while the payment is being created: sent once it exists, the summary after the reader's answer.
    backend.setAnswersHeld(true, kCreate);
    // The second attempt starts from the summary of the same sheet, so the plan and the method are
    // still chosen.
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCreate) == 1; }));
    settle();
    // The payment's creation has not been answered, so there is no id to cancel yet. The sheet
    // remembers the wish and shows the cancel as running.
    press(QStringLiteral("renewalCancelPayment"));
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting);
    EXPECT_TRUE(s->cancellingOnTerminal());
    EXPECT_EQ(shown(QStringLiteral("renewalConfirm")), nullptr) << "no new renewal while the first payment may reach the reader";
    backend.setAnswersHeld(false, kCreate);
    backend.releaseHeld(kCreate);
    backend.setAnswersHeld(true, cancelPath);  // one held path at a time; the cancel cannot go before the loop runs
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(cancelPath) == 1; })) << "the late payment is cancelled";
    settle();
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting) << "followed until the reader says it was cancelled";
    backend.setAnswersHeld(false, cancelPath);
    backend.releaseHeld(cancelPath);
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
    // Two payments were created, one for each attempt, and both end as cancelled. Neither may lead
    // to a renewal.
    ASSERT_EQ(terminal().size(), 2);
    EXPECT_EQ(terminal().last().status, QStringLiteral("canceled"));
    EXPECT_EQ(backend.count(kPost, kRenew), 0);
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 0);
}

// Takes the QR from the screen to the payment: the picture is decoded, the link copied, and the
// page behind it paid over HTTP as the client's phone would. The renewal is done by the backend,
// and the sheet learns of it by reading the checkout.
TEST_F(RenewalSheetTest, TheCheckoutQrCarriesTheLinkIsCopiedAndPayingTheDemoPageRenews) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
    ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
    settle();
    const QString url = *s->checkoutUrl();
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();
    const QJsonObject asked = backend.requests(kPost, kCheckout).first().jsonObject();
    EXPECT_EQ(asked.value("client_id").toString(), clientId);
    EXPECT_EQ(asked.value("plan_id").toString(), QString(QStringLiteral("g1") + kMonthly));
    EXPECT_EQ(asked.value("idempotency_key").toString().size(), 36) << "the link's own key";
    // What a phone reads off the screen.
    QWidget* qr = shown<QWidget>(QStringLiteral("renewalQr"));
    ASSERT_TRUE(qr);
    // The code is read from a picture of the painted widget, so size, margins and colours are
    // tested as well. Comparing the link alone would pass even with a code that no phone can read.
    const QList<DecodedCode> codes = readBarcodes(qr->grab().toImage());
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().text, url);
    EXPECT_EQ(codes.first().format, QStringLiteral("QRCode"));
    press(QStringLiteral("renewalCopyLink"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    EXPECT_TRUE(waitToast(QStringLiteral("Link copiato")));
    shotSizes(QStringLiteral("renewal-qr"));
    // The client pays on the page the link opens.
    QNetworkAccessManager net;
    // A real request to the demo page, outside the app's own client, so the test stands where the
    // client does.
    QNetworkReply* page = net.get(QNetworkRequest(QUrl(url)));
    ASSERT_TRUE(waitUntil([&] { return page->isFinished(); }));
    EXPECT_TRUE(page->readAll().contains(">Paga</button>"));
    // The page's button is a form, so paying is a POST with an empty body and the form's content
    // type.
    QNetworkRequest payRequest(QUrl(url + QStringLiteral("/pay")));
    payRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* paid = net.post(payRequest, QByteArray());
    ASSERT_TRUE(waitUntil([&] { return paid->isFinished(); }));
    EXPECT_EQ(paid->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    page->deleteLater();
    paid->deleteLater();
    // Nothing tells the sheet directly that the link was paid. The advancing clock lets its next
    // status read find out.
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(backend.count(kPost, kRenew), 0) << "a paid checkout is renewed by the backend";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
    printReceipt();
}

// A link shown to the client is read before the desk takes the money
// another way: an unreadable link keeps the sheet on it with a warning, a
// link paid meanwhile ends as the success it is, and nothing else is
// recorded for the renewal. The link is followed for a bounded time.
TEST_F(RenewalSheetTest, ALinkShownIsReadBeforeAnyOtherPaymentAndItsWaitHasABound) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
    ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
    // The last part of the link is the checkout's id, which the demo gym needs to settle it. This
    // local name hides the fixture's session for the rest of the test.
    const QString session = s->checkoutUrl()->section(QLatin1Char('/'), -1);
    // Three failed reads in a row use up the attempts of one look at the link, so the press ends
    // in the warning instead of an answer.
    backend.script(kGet, kCheckoutStatus, Reply::detail(503, QStringLiteral("Stripe non raggiungibile")), 3);
    press(QStringLiteral("renewalCancelPayment"));
    // The repeated reads run on the test clock, so the wait has to move it on. A plain wait would
    // leave them standing.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(
        clock, [&] { return toastText() == QStringLiteral("Stato del link non verificato: riprova prima di incassare in altro modo."); }, 500));
    EXPECT_EQ(s->step(), RenewalSheet::Step::qrWaiting) << "not back to the summary with the link unread";
    EXPECT_GE(backend.count(kGet, kCheckoutStatus), 3) << "a failed read is read again";
    // This time the link can be read and is still unpaid, so the sheet goes back to the summary.
    // The link itself is not cancelled by that.
    press(QStringLiteral("renewalCancelPayment"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
    // The client pays the link while the desk takes cash: the link is read first.
    fake::settleRenewalCheckout(backend.gym(), session, QStringLiteral("paid"));
    tap(QStringLiteral("renewalMethod_cash"));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    EXPECT_EQ(backend.count(kPost, kRenew), 0) << "no cash renewal beside the paid link";
    // One payment in the book, the one made through the link: the cash was not recorded beside it.
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
    EXPECT_EQ(done, 1);
    if (waitShown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));

    // The wait has a bound: after it the sheet stops reading and offers "Controlla di nuovo".
    press(QStringLiteral("renewalClose"));
    ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
    s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
    ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
    // 15 * 60 * 1000 is 900000 ms, and 6000 more take the clock past the bound. Steps of 3000 ms
    // let the polls run on the way.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 15 * 60 * 1000 + 6000, 3000));
    EXPECT_TRUE(s->checkoutTimedOut());
    // Half a minute more without a new read shows that the polling has ended. The desk then needs
    // the button to start it again.
    const int reads = backend.count(kGet, kCheckoutStatus);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 30000, 3000));
    EXPECT_EQ(backend.count(kGet, kCheckoutStatus), reads) << "no reads after the bound";
    ASSERT_TRUE(shown(QStringLiteral("renewalQrCheckAgain")));
}

// Covers the three ways a link can end: paid, expired and cancelled. Leaving the QR reads the link
// first, so a payment made just before still counts, while the other two ends lead to the error
// view with a text of their own.
TEST_F(RenewalSheetTest, CancellingACheckoutLooksAtItFirstAndEndedLinksSayWhy) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
    ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
    const QString session = s->checkoutUrl()->section(QLatin1Char('/'), -1);
    // Paid while the desk was about to cancel: the cancel's look finds it.
    fake::settleRenewalCheckout(backend.gym(), session, QStringLiteral("paid"));
    press(QStringLiteral("renewalCancelPayment"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo")));
    press(QStringLiteral("receiptPrintNo"));
    // Expired and cancelled links end on their texts.
    for (const auto& [end, text] : QList<QPair<QString, QString>>{{"expired", "Sessione di pagamento scaduta."},
                                                                  {"canceled", "Pagamento annullato dal cliente."}}) {
        press(QStringLiteral("renewalClose"));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
        s = open(QStringLiteral("g1"));
        ASSERT_TRUE(s);
        confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
        ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
        // The end is set at the backend without touching the sheet, so the sheet's own polling has
        // to notice it.
        fake::settleRenewalCheckout(backend.gym(), s->checkoutUrl()->section(QLatin1Char('/'), -1), end);
        ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
        EXPECT_EQ(shownText(QStringLiteral("renewalErrorText")), text);
    }
    // Still the 1 from the paid link: an expired or cancelled one reports no renewal.
    EXPECT_EQ(done, 1);
}

// A checkout link shown as a QR is the renewal's until it is read as paid,
// expired or cancelled: the sheet does not close on it before the desk
// chose to leave the link payable; opened again (in the same run or after a
// restart) it finds the link, says plainly that it stays payable and until
// when, and takes no other payment for the renewal; the client then pays the
// link and the member is renewed once.
TEST_F(RenewalSheetTest, ACheckoutLinkShownStaysTheRenewalsUntilItEndsSoTheMemberIsNeverRenewedTwice) {
    const struct {
        const char* what;
        bool restart;
        // The link is paid while no sheet is open, so the reopening itself has to find the
        // payment.
        bool paidWhileClosed;
    } cases[] = {{"closed, then another method", false, false},
                 {"restarted, then another method", true, false},
                 {"closed, paid meanwhile", false, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        done = 0;
        // Payments, renewals, links and reader payments are each noted at the start, because the
        // rounds share one backend and the checks below are about this round alone.
        const qsizetype recordedBefore = fake::deskPaymentsRecorded(backend.gym()).size();
        const int renewsBefore = backend.count(kPost, kRenew);
        const int linksBefore = backend.count(kPost, kCheckout);
        const qsizetype onReaderBefore = terminal().size();
        RenewalSheet* s = open(QStringLiteral("g1"));
        ASSERT_TRUE(s);
        confirmWith(s, QStringLiteral("g1"), QStringLiteral("qr"));
        ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); }));
        settle();
        const QString url = *s->checkoutUrl();
        // The link's last part identifies it at the demo gym, where the test later marks it as
        // paid.
        const QString sid = url.section(QLatin1Char('/'), -1);
        EXPECT_TRUE(s->linkStillPayable());
        // Nothing on the QR offers to cancel what cannot be cancelled from here.
        ASSERT_TRUE(shown<AppActionButton>(QStringLiteral("renewalCancelPayment")));
        // The button keeps the name it has on the terminal view but says "Indietro" here: it leads
        // away from the QR and leaves the link as it is.
        EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalCancelPayment"))->label(), QStringLiteral("Indietro"));

        // Closing while the QR is shown asks what happens to the link.
        EXPECT_TRUE(OverlayRoute::pop(s)) << "the sheet is an overlay route";
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("renewalLeaveLinkText")));
        EXPECT_EQ(sheet(), s) << "not closed before the desk chose";
        const QString asked = shownText(QStringLiteral("renewalLeaveLinkText"));
        EXPECT_TRUE(asked.contains(QStringLiteral("resta pagabile"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("da qui non si può annullare"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("scade "))) << "until when, as the backend says: " << asked.toStdString();
        // The pictures are taken in the first round alone, since this question looks the same in
        // the others.
        if (!tc.restart && !tc.paidWhileClosed) shotSizes(QStringLiteral("renewal-link-leave"));
        press(QStringLiteral("renewalLeaveStay"));
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("renewalLeaveLinkText")); }));
        EXPECT_EQ(sheet(), s);
        EXPECT_EQ(s->step(), RenewalSheet::Step::qrWaiting);
        // The first answer was to stay, so closing has to ask once more, and the sheet goes after
        // this second question is confirmed.
        EXPECT_TRUE(OverlayRoute::pop(s));
        ASSERT_TRUE(waitShown(QStringLiteral("renewalLeaveConfirm")));
        press(QStringLiteral("renewalLeaveConfirm"));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); })) << "closed, the link left payable";

        if (tc.restart) {
            // The window and its widgets are gone before the session restarts, so the link found
            // afterwards comes from what was stored and not from a sheet still in memory.
            window.reset();
            settle();
            session->restart();
            session->settled();
            window = std::make_unique<QWidget>();
            window->resize(1100, 800);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        }
        if (tc.paidWhileClosed) fake::settleRenewalCheckout(backend.gym(), sid, QStringLiteral("paid"));

        // Opened again: the same link, read.
        s = open(QStringLiteral("g1"), false);
        ASSERT_TRUE(s);
        if (tc.paidWhileClosed) {
            ASSERT_TRUE(stepIs(RenewalSheet::Step::success)) << "the link read as paid";
        } else {
            // The sheet opens on the QR view, not on the plans, so the desk meets the open link
            // before it can start anything else.
            EXPECT_EQ(s->step(), RenewalSheet::Step::qrWaiting);
            ASSERT_TRUE(s->checkoutUrl());
            EXPECT_EQ(*s->checkoutUrl(), url) << "the link shown before, not a new one";
            EXPECT_TRUE(shownText(QStringLiteral("renewalQrLine")).contains(QStringLiteral("già stato mostrato")));
            EXPECT_TRUE(shownText(QStringLiteral("renewalLinkPayable")).contains(QStringLiteral("resta pagabile")));
            if (tc.restart) shotSizes(QStringLiteral("renewal-link-resumed"));
            // Another method: refused while the link may be paid.
            press(QStringLiteral("renewalCancelPayment"));
            ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
            EXPECT_TRUE(shownText(QStringLiteral("renewalLinkOpen")).contains(QStringLiteral("non si incassa in altro modo")));
            for (const QString& method : {QStringLiteral("cash"), QStringLiteral("card")}) {
                // The sheet may already have read the link while showing the QR, so the count is
                // taken again for each method. A rise after "Conferma" shows that this attempt
                // looked at the link itself.
                const int readsBefore = backend.count(kGet, kCheckoutStatus);
                tap(QStringLiteral("renewalMethod_") + method);
                press(QStringLiteral("renewalConfirm"));
                ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, kCheckoutStatus) > readsBefore; })) << "the link read before anything else";
                ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Il link di pagamento mostrato al cliente resta pagabile")); }))
                    << toastText().toStdString();
                settle();
                // The refusal has to come before the offer prompt, or the desk would answer
                // questions about a payment that cannot be taken.
                EXPECT_FALSE(shown(QStringLiteral("deskOfferFullPrice"))) << "refused before any offer: " << method.toStdString();
                EXPECT_EQ(s->step(), RenewalSheet::Step::summary) << method.toStdString();
            }
            EXPECT_EQ(backend.count(kPost, kRenew) - renewsBefore, 0) << "no other renewal while the link may be paid";
            EXPECT_EQ(terminal().size() - onReaderBefore, 0) << "nothing put on the reader";
            // The client pays the link: the next look finds it.
            fake::settleRenewalCheckout(backend.gym(), sid, QStringLiteral("paid"));
            // Cash is chosen again on purpose. The same press that was refused a moment ago now
            // ends in success, because the read before it finds the link paid, and no cash is
            // recorded.
            tap(QStringLiteral("renewalMethod_cash"));
            press(QStringLiteral("renewalConfirm"));
            ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
        }
        EXPECT_EQ(done, 1);
        // The renewal comes from the paid link, so the sheet sends no renewal of its own in any of
        // the three rounds.
        EXPECT_EQ(backend.count(kPost, kRenew) - renewsBefore, 0);
        EXPECT_EQ(backend.count(kPost, kCheckout) - linksBefore, 1) << "one link for the renewal";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - recordedBefore, 1) << "renewed once, by the link";
        ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << "the link's payment has its receipt";
        press(QStringLiteral("receiptPrintNo"));
        press(QStringLiteral("renewalClose"));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
        // Paid: the next sheet starts afresh.
        s = open(QStringLiteral("g1"), false);
        ASSERT_TRUE(s);
        // With the link read as paid, nothing is kept for the member any more and a new renewal
        // can start from the plans.
        EXPECT_EQ(s->step(), RenewalSheet::Step::plan);
        EXPECT_FALSE(s->linkStillPayable());
        EXPECT_TRUE(OverlayRoute::pop(s));
        ASSERT_TRUE(waitUntil([&] { return !sheet(); }));
    }
}

// The card is read on the reader while the desk's "Annulla pagamento" is on
// its way: the reader refuses the cancel, the sheet follows the payment to
// its end instead of taking it as cancelled, and the member is renewed once,
// for that card payment.
TEST_F(RenewalSheetTest, TheCardReadWhileTheCancelIsOnItsWayRenewsOnceForThatPayment) {
    RenewalSheet* s = open(QStringLiteral("g1"));
    ASSERT_TRUE(s);
    confirmWith(s, QStringLiteral("g1"), QStringLiteral("card"));
    ASSERT_TRUE(waitUntil([&] { return s->paymentIntentId().has_value(); }));
    const QString payment = *s->paymentIntentId();
    // The card is presented at the backend before the cancel is pressed, and the sheet has not
    // been told. This is the order in which a cancel comes too late.
    ASSERT_TRUE(fake::presentCard(backend.gym(), payment, true)) << "the client taps while the desk presses";
    press(QStringLiteral("renewalCancelPayment"));
    // Waits for both the request and the end of the cancelling state, so the checks that follow
    // see the sheet after the reader's refusal and not during the cancel.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, QStringLiteral("/api/terminal/cancel-payment")) == 1 && !s->cancellingOnTerminal(); }));
    ASSERT_TRUE(waitUntil([&] { return s->cardBeingCharged(); })) << "the refused cancel: the card read is followed";
    EXPECT_EQ(s->step(), RenewalSheet::Step::posWaiting);
    EXPECT_TRUE(shownText(QStringLiteral("renewalPosCharging")).contains(QStringLiteral("la carta è già stata letta")));
    // The charge needs some time on the test clock to finish. The renewal then follows by itself,
    // without another press.
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    // The cancel was asked for and refused, so the payment ends as charged. A sheet that had taken
    // it as cancelled would have left a paid member without the renewal.
    EXPECT_EQ(terminal().last().status, QStringLiteral("succeeded"));
    const QList<fake::RecordedRequest> renewals = backend.requests(kPost, kRenew);
    ASSERT_EQ(renewals.size(), 1);
    EXPECT_EQ(renewals.first().jsonObject().value("stripe_payment_intent_id").toString(), payment) << "for that card payment";
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1) << "renewed once";
    EXPECT_EQ(backend.count(kPost, kCreate), 1) << "one payment on the reader";
    EXPECT_EQ(done, 1);
}

TEST_F(RenewalSheetTest, AnEmptyOfferListShowsNoPromptAndAPendingOfferSaysSo) {
    EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // There are two levels of optional here: the outer one is filled when the prompt has finished,
    // the inner one holds the chosen offer and is empty when none applies.
    Pending<std::optional<QJsonObject>> none;
    start(showDeskOfferPrompt(window.get(), {}, QStringLiteral("Piano")), none);
    // An empty list finishes without anyone pressing a button, so a caller can ask for every plan
    // without checking first whether it has offers.
    ASSERT_TRUE(waitUntil([&] { return none.done; }));
    ASSERT_TRUE(none.value.has_value());
    EXPECT_FALSE(none.value->has_value());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskOfferPrompt")));
    // The first offer is marked as pending and takes 15% off 49, which is 7,35 and leaves 41,65.
    // The second has neither a title nor a mark and takes off 5, leaving 44.
    const QList<QJsonObject> offers{QJsonObject{{"offer_id", "a"}, {"title", "Bentornato"}, {"discount_type", "percent"},
                                                {"discount_value", 15}, {"plan_price", 49}, {"discounted_price", 41.65},
                                                {"is_pending", true}},
                                    QJsonObject{{"offer_id", "b"}, {"discount_type", "fixed"}, {"discount_value", 5},
                                                {"plan_price", 49}, {"discounted_price", 44}}};
    Pending<std::optional<QJsonObject>> chosen;
    start(showDeskOfferPrompt(window.get(), offers, QStringLiteral("Open mensile")), chosen);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("deskOfferPending")));
    EXPECT_EQ(shownText(QStringLiteral("deskOfferPending")), QString::fromUtf8("Riscattata dal cliente in app — da onorare"));
    EXPECT_FALSE(shown<QLineEdit>(QStringLiteral("deskOfferCoupon"))) << "no offer has a coupon";
    // The rows are numbered from zero, so this is the second offer. Choosing the one that is not
    // pending shows that the tap decides, not the mark on the first.
    tap(QStringLiteral("deskOffer_1"));
    press(QStringLiteral("deskOfferApply"));
    ASSERT_TRUE(waitUntil([&] { return chosen.done; }));
    ASSERT_TRUE(chosen.value.has_value() && chosen.value->has_value());
    EXPECT_EQ((**chosen.value).value("offer_id").toString(), QStringLiteral("b"));
}

// A coupon the gym does not know is said in the warning's text ink, which
// reads at 4.5:1 on the prompt in both looks (the warning yellow itself is a
// fill: 1.5:1 on the light look's white).
TEST_F(RenewalSheetTest, AnUnknownCouponIsSaidLegiblyInBothLooks) {
    EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The look is shared by the whole program, so it is noted here and put back at the end for the
    // tests that run afterwards.
    const bool wasLight = ClientColors::isLight();
    // One offer with a coupon is enough to bring up the coupon field, and the text typed below
    // does not match it.
    const QList<QJsonObject> offers{QJsonObject{{"offer_id", "c"}, {"title", "Fedeltà"}, {"discount_type", "percent"},
                                                {"discount_value", 10}, {"plan_price", 49}, {"discounted_price", 44.1},
                                                {"coupon_code", "FEDELE7"}}};
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        // Set before the prompt is built, so the prompt takes its colours from the look under
        // test.
        ClientColors::setLight(light);
        Pending<std::optional<QJsonObject>> chosen;
        start(showDeskOfferPrompt(window.get(), offers, QStringLiteral("Open mensile")), chosen);
        ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("deskOfferCoupon")));
        shown<QLineEdit>(QStringLiteral("deskOfferCoupon"))->setText(QStringLiteral("nessuno"));
        settle();
        auto* verdict = shown<QLabel>(QStringLiteral("deskOfferCouponVerdict"));
        ASSERT_TRUE(verdict);
        EXPECT_EQ(verdict->text(), QStringLiteral("Nessuna offerta con questo coupon"));
        // QLabel paints its text with the palette's WindowText colour, so this is the ink on the
        // screen. It is measured against the surface colour of the same look.
        const QColor ink = verdict->palette().color(QPalette::WindowText);
        EXPECT_GE(colors::contrastRatio(ink, ClientColors::surface()), 4.5) << ink.name().toStdString();
        // Answers the prompt so that its task ends and the next round starts with no prompt left
        // open.
        press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(waitUntil([&] { return chosen.done; }));
    }
    ClientColors::setLight(wasLight);
}

}  // namespace renewal_sheet_test

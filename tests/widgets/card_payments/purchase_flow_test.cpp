// The browser checkout purchase paid once and the cancellation flow: the
// error wording, the first check 1.5 s after the browser opened, the
// deadline ("Esito non confermato"), "Annulla" while the page is open,
// unreadable reads of the checkout, refused links, and the cancellation's
// modals.

#include "widgets/card_payments/purchase_flow.h"

#include "trainer_plan_purchase_fixture.h"
#include "core/http_types.h"
#include "widgets/external_links.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/fake_plan_checkout.h"
#include "widgets/app_button.h"
#include "widgets/card_payments/trainer_plan_purchase.h"

#include <QJsonArray>

namespace purchase_flow_test {

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// Builds the error that the tests throw or translate. Without a status it carries no response at
// all, as with a time-out or a lost connection; with one, the body goes in as parsed JSON.
http::HttpError httpError(http::ErrorKind kind, std::optional<int> status, QJsonValue body = QJsonValue()) {
    std::optional<http::HttpResponse> response;
    if (status) {
        response.emplace();
        response->statusCode = *status;
        response->data = body;
    }
    return http::HttpError(kind, http::RequestOptions(), response, QStringLiteral("failed"));
}

TEST(PurchaseFlowRules, HumanizedErrors) {
    using http::ErrorKind;
    // The error is held as an exception_ptr so that one table can mix HttpError with other
    // exception types.
    struct Case {
        const char* what;
        std::exception_ptr error;
        QString text;
    };
    // The shape of a validation error: detail is a list whose items have loc, a path into the
    // request, and msg. With the path "body", "email" the text names the field "email". With
    // "body" alone there is no field to name and msg stands by itself. Without msg a fixed text
    // takes its place.
    const QJsonObject fieldDetail{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "email"}}, {"msg", "non valida"}}}}};
    const QJsonObject oneLoc{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body"}}, {"msg", "manca"}}}}};
    const QJsonObject noMsg{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body"}}}}}};
    // The body's own words come first: detail, then message when detail is blank, or the message
    // inside an error map. Blankness ignores spaces, yet the text is shown untrimmed, so " Carta
    // rifiutata " keeps its own. With no usable words the status is quoted, as in "Errore 503".
    // Without a response the kind of error decides, and what remains gets the general payment
    // text.
    const QList<Case> cases{
        {"a field", std::make_exception_ptr(httpError(ErrorKind::badResponse, 422, fieldDetail)), QString::fromUtf8("Campo \"email\" non valido: non valida")},
        {"one loc entry", std::make_exception_ptr(httpError(ErrorKind::badResponse, 422, oneLoc)), "manca"},
        {"no msg", std::make_exception_ptr(httpError(ErrorKind::badResponse, 422, noMsg)), "campo non valido"},
        {"detail text, untrimmed", std::make_exception_ptr(httpError(ErrorKind::badResponse, 400, QJsonObject{{"detail", " Carta rifiutata "}})),
         " Carta rifiutata "},
        {"blank detail falls to message", std::make_exception_ptr(httpError(ErrorKind::badResponse, 400, QJsonObject{{"detail", "  "}, {"message", "Limite"}})),
         "Limite"},
        {"error map", std::make_exception_ptr(httpError(ErrorKind::badResponse, 400, QJsonObject{{"error", QJsonObject{{"message", "Bloccato"}}}})),
         "Bloccato"},
        {"blank detail then status", std::make_exception_ptr(httpError(ErrorKind::badResponse, 503, QJsonObject{{"detail", " "}})),
         "Errore 503 dal server. Riprova tra qualche istante."},
        {"a time-out", std::make_exception_ptr(httpError(ErrorKind::receiveTimeout, std::nullopt)),
         "Connessione lenta o assente. Verifica la rete e riprova."},
        {"no server", std::make_exception_ptr(httpError(ErrorKind::connectionError, std::nullopt)),
         "Impossibile contattare il server. Verifica la connessione."},
        {"no reply at all", std::make_exception_ptr(httpError(ErrorKind::unknown, std::nullopt)), "Errore durante il pagamento. Riprova."},
        {"not the HTTP client's", std::make_exception_ptr(std::runtime_error("boom")), "Errore durante il pagamento. Riprova."},
    };
    for (const Case& c : cases) EXPECT_EQ(purchase_flow::humanizeError(c.error), c.text) << c.what;
}

// The cancellation flow in a shown window; the cancel action is the test's own.
class CancelFlowTest : public testsupport::AccountSheetsTest {
protected:
    // The window is closed before the base class's tear-down, so no overlay or modal is left on
    // show when that runs.
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    QString modalTitle() const { return testsupport::purchaseModalTitle(window.get()); }
    // The program clock moves by hand. settle() follows so that what the clock woke has run before
    // the next check.
    void advance(qint64 ms) {
        clock.advance(ms);
        settle();
    }
};

TEST_F(CancelFlowTest, TheCancellationFlowReportsBothWays) {
    // The action and the done callback write to one log, so their order over both runs can be
    // compared at the end.
    QStringList order;
    Pending<bool> cancelled;
    bool fail = true;
    // The action takes 10 ms of a clock that stands still until advance(), so the overlay can be
    // examined with the request under way. It reads fail by reference after the sleep, so flipping
    // the variable between the runs turns the same action from a refusal into a success.
    const auto action = [&]() -> QCoro::Task<void> {
        order << QStringLiteral("request");
        co_await clock.sleepFor(10);
        if (fail) throw httpError(http::ErrorKind::badResponse, 409, QJsonObject{{"detail", "Piano già annullato"}});
    };
    // start() leaves the flow running and puts its result in cancelled. The result modal is part
    // of the flow, so done is awaited after the press on OK and not after the action.
    start(runCancelFlow(window.get(), [&] { order << QStringLiteral("done"); }, action, QStringLiteral("Annullamento in corso"),
                        QStringLiteral("Avrai accesso fino alla fine del periodo pagato."), QStringLiteral("Cancellazione programmata")),
          cancelled);
    settle();
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("purchaseOverlayCancel")), nullptr) << "no button while cancelling";
    advance(10);
    // The exception thrown by the action is caught inside the flow and becomes a modal with the
    // server's detail as its message.
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Operazione non riuscita"); }));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QString::fromUtf8("Piano già annullato"));
    press(QStringLiteral("purchaseResultOk"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.value, false);
    fail = false;
    // Without the reset, the wait for done below would be met at once by the first run's result.
    cancelled.reset();
    start(runCancelFlow(window.get(), [&] { order << QStringLiteral("done"); }, action, QStringLiteral("Annullamento in corso"),
                        QStringLiteral("Avrai accesso fino alla fine del periodo pagato."), QStringLiteral("Cancellazione programmata")),
          cancelled);
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Cancellazione programmata"); }));
    // Two requests and one "done": the refused run did not call the callback, and the log is read
    // while the success modal is still open.
    EXPECT_EQ(order, (QStringList{"request", "request", "done"})) << "onDone before the modal";
    press(QStringLiteral("purchaseResultOk"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.value, true);
}

// The same steps on the purchase paid once, against the demo backend's
// checkout (support/fake_plan_checkout.h): the page it makes, paid there as
// the member pays it in the browser, and the read of the member's plans.
class KeptPurchaseFlowTest : public testsupport::TrainerPlanPurchaseFixture {
protected:
    // Starts a purchase and returns with the flow still running; its outcome lands in result,
    // which is cleared so that a test can call this again. successes is not cleared and adds up
    // over a test's runs. The deadline counts in milliseconds of the program clock.
    void run(qint64 timeoutMs = 30000) {
        result.reset();
        // The flow is given its two ends: checkout() asks for the payment page, and paidCheck()
        // reads the member's plans to see whether this offering is paid.
        start(runKeptPurchase(window.get(), trainer_plan_purchase::checkout(c(), kOffering), QStringLiteral("Vai al mio piano"),
                              QStringLiteral("Buon allenamento!"), QStringLiteral("Iscrizione attiva!"),
                              trainer_plan_purchase::paidCheck(c().read(clientServiceProvider), kOffering), [this] { ++successes; },
                              timeoutMs),
              result);
        settle();
    }
    void advance(qint64 ms) {
        clock.advance(ms);
        settle();
    }
    // Counts from the start of the test and not from the last run(), so tests compare it with a
    // number taken earlier.
    int reads() { return backend.count(QStringLiteral("GET"), kSubscriptions); }
    int asked() { return backend.count(QStringLiteral("POST"), kCheckoutPath); }
    // The class name is needed because this function hides the base's payments(); an unqualified
    // call with an argument would find this one and not compile.
    int payments() { return TrainerPlanPurchaseFixture::payments(kOffering); }
    // The name is derived from the offering, so two purchases of the same plan share it. That is
    // how a second run finds what the first left unsettled.
    QString intent() const { return trainer_plan_purchase::intentOf(kOffering); }
    const QString kOffering = QStringLiteral("off-marco-2");
    const QString kSubscriptions = QStringLiteral("/api/client/trainer-subscriptions");
    const QString kCheckoutPath = QStringLiteral("/api/client/trainer-subscriptions/checkout");
    int successes = 0;
};

TEST_F(KeptPurchaseFlowTest, TheFirstCheckComesAfterOneAndAHalfSecondsAndASuccessCelebrates) {
    run();
    // opened collects the addresses handed to the browser; one entry means that the checkout was
    // made and its page opened.
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    const int before = reads();
    // Paid before the first check is due, so that one check must be enough to find it.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    // 1499 ms and then 1 more put the check at exactly 1500. A flow that read right after opening
    // the page, or at a shorter interval, would fail the comparison in between.
    advance(1499);
    EXPECT_EQ(reads(), before) << "no read before 1.5 s";
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Iscrizione attiva!"); }));
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("purchaseConfetti")), nullptr);
    // The flow is still waiting while the success modal is up; its result comes after this button.
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
    EXPECT_EQ(payments(), 1);
}

// The deadline leaves the outcome not known: "Esito non confermato" with
// The result modal is on show whole from the moment its title is: its
// message and its button show with it (the modal is built in the turn the
// action ends, here at once), not a turn of the event loop later.
TEST_F(CancelFlowTest, TheResultModalShowsItsMessageAndButtonWithItsTitle) {
    Pending<bool> cancelled;
    // It throws before any suspension, so the action is over within start(), and the modal must be
    // there when start() returns.
    const auto refused = []() -> QCoro::Task<void> {
        throw httpError(http::ErrorKind::badResponse, 409, QJsonObject{{"detail", "Piano già annullato"}});
        // Not reached, but it makes the lambda a coroutine. Without a co_ keyword it would be an
        // ordinary function, and the exception would leave the call itself instead of being kept
        // in the Task.
        co_return;
    };
    // The done callback can be left empty here, since a refused action does not call it.
    start(runCancelFlow(window.get(), {}, refused, QStringLiteral("Annullamento in corso"), QString(), QStringLiteral("Cancellazione programmata")),
          cancelled);
    // No event handled since the action ended.
    ASSERT_EQ(modalTitle(), QStringLiteral("Operazione non riuscita"));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QString::fromUtf8("Piano già annullato"));
    ASSERT_NE(shown<AppActionButton>(QStringLiteral("purchaseResultOk")), nullptr);
    press(QStringLiteral("purchaseResultOk"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.value, false);
}

// "Verifica", which reads the first checkout and, paid, ends as the success
// it is, without a second checkout.
TEST_F(KeptPurchaseFlowTest, TheDeadlineIsNotKnownAndVerificaFindsTheFirstCheckoutPaid) {
    run();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const int before = reads();
    // Twenty steps of 1.5 s make 30 s, the default deadline of run(). Settling after each step
    // lets a read finish and the next wait begin; a single jump of 30 s would not show how often
    // the flow reads.
    for (int i = 0; i < 20; ++i) advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Esito non confermato"); }));
    EXPECT_EQ(reads(), before + 20) << "a read every 1.5 s up to the 30 s deadline";
    ASSERT_NE(shown<AppActionButton>(QStringLiteral("purchaseResultRetry")), nullptr);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("purchaseResultRetry"))->label(), QStringLiteral("Verifica"));
    // The unknown outcome stays pending in the store, which is what lets "Verifica" return to the
    // first checkout.
    EXPECT_TRUE(purchase_flow::purchasePending(*c().read(moneyIntentsProvider), intent()));
    // Paid after the flow has stopped waiting: the case in which "failed" would be untrue and a
    // second checkout could charge twice.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Iscrizione attiva!"); }));
    EXPECT_EQ(asked(), 1) << "the paid checkout is not followed by another";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(payments(), 1);
    EXPECT_FALSE(c().read(moneyIntentsProvider)->contains(intent())) << "paid: the purchase's key ends";
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

// Reads of the member's plans that fail or come back unreadable tell
// nothing: the deadline passes them by, and "Verifica" stays on "Esito non
// confermato" without asking for or opening anything. Once a read shows the
// plan unpaid, the key is looked up and the same checkout opens again: no
// second checkout is asked for.
TEST_F(KeptPurchaseFlowTest, UnreadableReadsTellNothingAndAnUnpaidCheckoutOpensAgainByItsKey) {
    // An error status, a body that is not JSON, and JSON of the wrong shape. None of them may be
    // taken for "not paid", which would let the flow move on to open a page.
    const struct {
        const char* what;
        fake::Reply reply;
    } cases[] = {
        {"a 500", fake::Reply::detail(500, QStringLiteral("Errore interno"))},
        {"a garbled page", fake::Reply::text("<html>gateway</html>", 200, "text/html")},
        {"an object where the list goes", fake::Reply::json(QJsonObject{{"items", "?"}})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Ends the purchase that the previous turn left pending; otherwise run() would start on
        // "Esito non confermato" and make no checkout. The first turn has none to end.
        c().read(moneyIntentsProvider)->resolve(intent());
        opened.clear();
        // The backend keeps its record through the whole loop, so the checks below compare with
        // counts taken at the start of the turn.
        const int askedBefore = asked();
        const int sessionsBefore = int(fake::planCheckouts(backend.gym()).size());
        run();
        ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
        // No number of uses is given, unlike in the scripts for a single reply, so the bad answer
        // serves each read until clearScripts().
        backend.script(QStringLiteral("GET"), kSubscriptions, k.reply);
        for (int i = 0; i < 20; ++i) advance(1500);
        ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Esito non confermato"); }));
        press(QStringLiteral("purchaseResultRetry"));
        advance(1500);
        advance(1500);
        // The title is the same as on the modal before "Verifica", so waiting for it alone could
        // pass too early. The beginning of the message tells the second modal from the first.
        ASSERT_TRUE(waitUntil([&] {
            return modalTitle() == QLatin1String("Esito non confermato") &&
                   shownText(QStringLiteral("purchaseResultMessage")).startsWith(QString::fromUtf8("Non è stato possibile verificare"));
        }));
        EXPECT_EQ(asked(), askedBefore + 1) << "nothing asked for while the first checkout is not known";
        EXPECT_EQ(opened.size(), 1);
        // The reads now get the demo backend's own list, in which the plan is unpaid: the first
        // answer in this turn that settles anything.
        backend.clearScripts();
        press(QStringLiteral("purchaseResultRetry"));
        ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
        EXPECT_EQ(opened.at(1), opened.at(0)) << "the checkout the key made";
        EXPECT_EQ(asked(), askedBefore + 1) << "looked up by its key, not asked for again";
        // The backend's own list of checkouts is counted too, so a session made by some way other
        // than the counted request would also show.
        EXPECT_EQ(int(fake::planCheckouts(backend.gym()).size()), sessionsBefore + 1);
        // This ends the turn without a payment and leaves the intent in the store, which is why
        // the loop begins with resolve().
        press(QStringLiteral("purchaseOverlayCancel"));
        advance(1500);
        ASSERT_TRUE(waitUntil([&] { return result.done; }));
        EXPECT_EQ(result.value, false);
        EXPECT_EQ(payments(), 0);
    }
}

// "Annulla" while the checkout page is open ends quietly, with no more
// reads; the page may still be paid, so the next purchase of the plan opens
// on "Esito non confermato", and its "Verifica" finds it paid.
TEST_F(KeptPurchaseFlowTest, AnnullaWhileThePageIsOpenEndsQuietlyAndTheNextPurchaseVerifies) {
    run();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const int before = reads();
    press(QStringLiteral("purchaseOverlayCancel"));
    advance(1500);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    // One more interval passes after the flow has ended, enough for a check left running to show
    // itself as a read.
    advance(1500);
    EXPECT_EQ(reads(), before) << "no read after \"Annulla\"";
    EXPECT_TRUE(modalTitle().isEmpty());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    // Leaving the flow does not close the page in the browser, so the intent must stay, or the
    // next purchase could ask for a second payment.
    EXPECT_TRUE(purchase_flow::purchasePending(*c().read(moneyIntentsProvider), intent()));

    // Paid with no flow running, so the next run's "Verifica" is what has to discover it.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    // This run makes no checkout: it finds the pending intent and starts from the unconfirmed
    // modal.
    run();
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Esito non confermato"); }));
    EXPECT_EQ(asked(), 1) << "nothing sent before \"Verifica\"";
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Iscrizione attiva!"); }));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(payments(), 1);
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

TEST_F(KeptPurchaseFlowTest, NoAddressOrARefusedLinkFailsWithARetry) {
    // The reply has a session_id but no checkout_url, so there is no page to open. It is scripted
    // for one request, and the retry gets the next script.
    backend.script(QStringLiteral("POST"), kCheckoutPath, fake::Reply::json(QJsonObject{{"session_id", "cs_x"}}), 1);
    run();
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non riuscito"); }));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QStringLiteral("Sessione di pagamento non disponibile."));
    // Plain http to a host that is not loopback: the link is refused before it reaches the
    // browser.
    backend.script(QStringLiteral("POST"), kCheckoutPath, fake::Reply::json(QJsonObject{{"checkout_url", "http://pay.example.com/checkout"}}), 1);
    press(QStringLiteral("purchaseResultRetry"));
    // The message is waited for because it is what differs between the two failures.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("purchaseResultMessage")) == QLatin1String("Impossibile aprire la pagina di pagamento."); }));
    // No page was opened in the first attempt, so nothing can have been paid, and the retry asks
    // for a new checkout instead of verifying the old one.
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(opened.isEmpty()) << "only https pages (or loopback) open";
    // Closing the failure modal gives up the purchase and ends the flow with false, the same
    // result as "Annulla".
    press(QStringLiteral("purchaseResultClose"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    EXPECT_EQ(payments(), 0);
}

}  // namespace purchase_flow_test

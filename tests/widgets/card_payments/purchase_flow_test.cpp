// The browser checkout purchase and the cancellation flow: the error
// wording, the first check 1.5 s after the browser opened, the deadline,
// "Annulla" (also before the address arrived: no browser), retries with a
// new checkout only once the first was read and found unpaid, refused
// links, and the cancellation's modals.

#include "widgets/card_payments/purchase_flow.h"

#include "trainer_plan_purchase_fixture.h"
#include "core/http_types.h"
#include "widgets/external_links.h"
#include "providers/client_service_provider.h"
#include "support/fake_plan_checkout.h"
#include "widgets/card_payments/trainer_plan_purchase.h"

#include <QJsonArray>

namespace purchase_flow_test {

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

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
    struct Case {
        const char* what;
        std::exception_ptr error;
        QString text;
    };
    const QJsonObject fieldDetail{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "email"}}, {"msg", "non valida"}}}}};
    const QJsonObject oneLoc{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body"}}, {"msg", "manca"}}}}};
    const QJsonObject noMsg{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body"}}}}}};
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

class PurchaseFlowTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        checkout = QStringLiteral("https://checkout.stripe.com/c/pay/cs_demo_1");
    }
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    StartCheckout starter() {
        return [this]() -> QCoro::Task<QString> {
            ++starts;
            if (startDelayMs > 0) co_await clock.sleepFor(startDelayMs);
            const QString address = checkout;
            co_return address;
        };
    }
    CheckPaid checker() {
        return [this]() -> QCoro::Task<bool> {
            ++checks;
            if (paidFailing) throw std::runtime_error("rete");
            const bool paid = checks >= paidAt;
            co_return paid;
        };
    }
    void run(qint64 timeoutMs = 30000) {
        start(runStripePurchase(window.get(), starter(), QStringLiteral("Inizia"), QStringLiteral("Ora sei membro."),
                                QStringLiteral("Sei iscritto!"), checker(), [this] { ++successes; }, timeoutMs),
              result);
        settle();
    }
    QString modalTitle() const {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && (w->objectName() == QLatin1String("purchaseResultModal") || w->objectName() == QLatin1String("purchaseSuccessModal")))
                return w->property("modalTitle").toString();
        return {};
    }
    void advance(qint64 ms) {
        clock.advance(ms);
        settle();
    }
    QStringList opened;
    QString checkout;
    int starts = 0, checks = 0, successes = 0, paidAt = 1, startDelayMs = 0;
    bool paidFailing = false;
    Pending<bool> result;
};

TEST_F(PurchaseFlowTest, TheFirstCheckComesAfterOneAndAHalfSecondsAndASuccessCelebrates) {
    run();
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    shot(QStringLiteral("purchase-overlay"));
    EXPECT_EQ(opened, QStringList{checkout});
    advance(1499);
    EXPECT_EQ(checks, 0);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Sei iscritto!"); }));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("purchaseConfetti")), nullptr);
    shot(QStringLiteral("purchase-success"));
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

TEST_F(PurchaseFlowTest, TheDeadlineEndsNotConfirmedAndRiprovaStartsANewCheckout) {
    paidFailing = true;
    run();
    for (int i = 0; i < 20; ++i) advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non confermato"); }));
    EXPECT_EQ(checks, 20) << "a test every 1.5 s up to the 30 s deadline, failures ignored";
    shot(QStringLiteral("purchase-not-confirmed"));
    // The first checkout is read before a new one: unreadable, no new checkout.
    press(QStringLiteral("purchaseResultRetry"));
    advance(1500);
    advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non confermato"); }));
    EXPECT_EQ(starts, 1) << "no second checkout while the first is not known";
    EXPECT_EQ(checks, 23);
    // Read and not paid: a new checkout.
    paidFailing = false;
    paidAt = 1000;
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return starts == 2; }));
    EXPECT_EQ(opened.size(), 2);
    for (int i = 0; i < 20; ++i) advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non confermato"); }));
    press(QStringLiteral("purchaseResultClose"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    EXPECT_EQ(successes, 0);
}

// Paid after the deadline: "Riprova" reads the first checkout and ends as the
// success it is, without a second checkout.
TEST_F(PurchaseFlowTest, RiprovaAfterNotConfirmedFindsTheFirstCheckoutPaid) {
    paidAt = 21;
    run();
    for (int i = 0; i < 20; ++i) advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non confermato"); }));
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Sei iscritto!"); }));
    EXPECT_EQ(starts, 1) << "the paid checkout is not followed by another";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(successes, 1);
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

TEST_F(PurchaseFlowTest, AnnullaEndsQuietlyAndBeforeTheAddressNoBrowserOpens) {
    run();
    press(QStringLiteral("purchaseOverlayCancel"));
    advance(1500);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(modalTitle().isEmpty());

    result.reset();
    opened.clear();
    startDelayMs = 5000;
    run();
    press(QStringLiteral("purchaseOverlayCancel"));
    advance(5000);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    EXPECT_TRUE(opened.isEmpty()) << "the address came after \"Annulla\"";
}

TEST_F(PurchaseFlowTest, NoAddressOrARefusedLinkFailsWithARetry) {
    checkout.clear();
    run();
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non riuscito"); }));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QStringLiteral("Sessione di pagamento non disponibile."));
    shot(QStringLiteral("purchase-failed"));
    checkout = QStringLiteral("http://pay.example.com/checkout");
    press(QStringLiteral("purchaseResultRetry"));
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("purchaseResultMessage")) == QLatin1String("Impossibile aprire la pagina di pagamento."); }));
    EXPECT_TRUE(opened.isEmpty()) << "only https pages (or loopback) open";
    press(QStringLiteral("purchaseResultClose"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
}

TEST_F(PurchaseFlowTest, TheCancellationFlowReportsBothWays) {
    QStringList order;
    Pending<bool> cancelled;
    bool fail = true;
    const auto action = [&]() -> QCoro::Task<void> {
        order << QStringLiteral("request");
        co_await clock.sleepFor(10);
        if (fail) throw httpError(http::ErrorKind::badResponse, 409, QJsonObject{{"detail", "Piano già annullato"}});
    };
    start(runCancelFlow(window.get(), [&] { order << QStringLiteral("done"); }, action, QStringLiteral("Annullamento in corso"),
                        QStringLiteral("Avrai accesso fino alla fine del periodo pagato."), QStringLiteral("Cancellazione programmata")),
          cancelled);
    settle();
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("purchaseOverlayCancel")), nullptr) << "no button while cancelling";
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Operazione non riuscita"); }));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QString::fromUtf8("Piano già annullato"));
    press(QStringLiteral("purchaseResultOk"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.value, false);
    fail = false;
    cancelled.reset();
    start(runCancelFlow(window.get(), [&] { order << QStringLiteral("done"); }, action, QStringLiteral("Annullamento in corso"),
                        QStringLiteral("Avrai accesso fino alla fine del periodo pagato."), QStringLiteral("Cancellazione programmata")),
          cancelled);
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Cancellazione programmata"); }));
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
    void run(qint64 timeoutMs = 30000) {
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
    int reads() { return backend.count(QStringLiteral("GET"), kSubscriptions); }
    int asked() { return backend.count(QStringLiteral("POST"), kCheckoutPath); }
    int payments() { return TrainerPlanPurchaseFixture::payments(kOffering); }
    const QString kOffering = QStringLiteral("off-marco-2");
    const QString kSubscriptions = QStringLiteral("/api/client/trainer-subscriptions");
    const QString kCheckoutPath = QStringLiteral("/api/client/trainer-subscriptions/checkout");
    int successes = 0;
};

TEST_F(KeptPurchaseFlowTest, TheFirstCheckComesAfterOneAndAHalfSecondsAndASuccessCelebrates) {
    run();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    const int before = reads();
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    advance(1499);
    EXPECT_EQ(reads(), before) << "no read before 1.5 s";
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Iscrizione attiva!"); }));
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("purchaseConfetti")), nullptr);
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
    EXPECT_EQ(payments(), 1);
}

// Paid after the deadline: "Riprova" reads the first checkout and ends as the
// success it is, without a second checkout.
TEST_F(KeptPurchaseFlowTest, RiprovaAfterTheDeadlineFindsTheFirstCheckoutPaid) {
    run();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const int before = reads();
    for (int i = 0; i < 20; ++i) advance(1500);
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non confermato"); }));
    EXPECT_EQ(reads(), before + 20) << "a read every 1.5 s up to the 30 s deadline";
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Iscrizione attiva!"); }));
    EXPECT_EQ(asked(), 1) << "the paid checkout is not followed by another";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(payments(), 1);
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

TEST_F(KeptPurchaseFlowTest, NoAddressOrARefusedLinkFailsWithARetry) {
    backend.script(QStringLiteral("POST"), kCheckoutPath, fake::Reply::json(QJsonObject{{"session_id", "cs_x"}}), 1);
    run();
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Pagamento non riuscito"); }));
    EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), QStringLiteral("Sessione di pagamento non disponibile."));
    backend.script(QStringLiteral("POST"), kCheckoutPath, fake::Reply::json(QJsonObject{{"checkout_url", "http://pay.example.com/checkout"}}), 1);
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("purchaseResultMessage")) == QLatin1String("Impossibile aprire la pagina di pagamento."); }));
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(opened.isEmpty()) << "only https pages (or loopback) open";
    press(QStringLiteral("purchaseResultClose"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    EXPECT_EQ(payments(), 0);
}

}  // namespace purchase_flow_test

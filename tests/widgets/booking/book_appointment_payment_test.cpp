// A trainer's plan activated from the booking wizard is bought through the
// card checkout of the demo backend (support/fake_plan_checkout.h) under one
// key, kept in the session's money intents on disk: a purchase whose checkout
// was made and not seen paid opens again on "Esito non confermato" with
// "Verifica", in the same run or after a restart, and never makes a second
// payment.

#include "book_appointment_fixture.h"

#include "config/client_colors.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/fake_plan_checkout.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "widgets/overlay_route.h"

namespace booking_plan_purchase_test {

using namespace testsupport;

const QString kCheckout = QStringLiteral("/api/client/trainer-subscriptions/checkout");
const QString kSubscriptions = QStringLiteral("/api/client/trainer-subscriptions");
const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");
const QString kOffering = QStringLiteral("off-marco-2");

enum class Then { paid, notPaid, unknown };
struct ResumeCase {
    const char* what;
    bool restart;
    Then then;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.what; }

class BookingPlanPurchaseTest : public BookAppointmentTest, public ::testing::WithParamInterface<ResumeCase> {
protected:
    void SetUp() override {
        // Pictures in the light look when asked for (MOVARA_SCREENSHOT_LOOK=light).
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        BookAppointmentTest::SetUp();
    }
    void TearDown() override {
        BookAppointmentTest::TearDown();
        ClientColors::setLight(false);
    }
    // The wizard at Marco's plans.
    void openAtMarcosPlans() {
        ASSERT_TRUE(open());
        chooseType(QStringLiteral("training"));
        chooseProfessional(kMarcoId);
        ASSERT_TRUE(waitShown(QStringLiteral("bookingPlanActivate_") + kOffering));
    }
    // "Attiva", with the questions of a new purchase answered.
    void activate(bool questions) {
        press(QStringLiteral("bookingPlanActivate_") + kOffering);
        if (!questions) return;
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("otherPlansContinue")) || shown(QStringLiteral("bookingPlanConfirmGo")); }));
        if (shown(QStringLiteral("otherPlansContinue"))) {
            press(QStringLiteral("otherPlansContinue"));
            ASSERT_TRUE(waitShown(QStringLiteral("bookingPlanConfirmGo")));
        }
        press(QStringLiteral("bookingPlanConfirmGo"));
    }
    int payments() {
        int n = 0;
        for (const fake::PlanCheckoutSession& s : fake::planCheckouts(backend.gym()))
            if (s.offeringId == kOffering) n += s.payments;
        return n;
    }
    int sessions() {
        int n = 0;
        for (const fake::PlanCheckoutSession& s : fake::planCheckouts(backend.gym()))
            if (s.offeringId == kOffering) ++n;
        return n;
    }
    MoneyIntentStore& intents() { return *c().read(moneyIntentsProvider); }
    // A picture at the size asked for (MOVARA_SCREENSHOT_SIZE, "1000x700"), else the wizard's 1440x900.
    void picture(const QString& name) {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) return;
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2) window->resize(size.at(0).toInt(), size.at(1).toInt());
        shot(name);
    }
};

// The checkout opened in the browser and the wizard went before the payment
// was seen; the plan is activated again, in the same run or after a restart.
TEST_P(BookingPlanPurchaseTest, AReopenedOrRestartedActivationIsVerifiedAndNeverPaidTwice) {
    const ResumeCase& kase = GetParam();
    const QString intent = trainer_plan_purchase::intentOf(kOffering);
    ASSERT_NO_FATAL_FAILURE(openAtMarcosPlans());
    ASSERT_NO_FATAL_FAILURE(activate(true));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const QString page = opened.first();
    ASSERT_TRUE(page.startsWith(backend.baseUrl() + QStringLiteral("/demo/plan-checkout/"))) << page.toStdString();
    ASSERT_EQ(backend.count(kPost, kCheckout), 1);
    const QJsonObject body = backend.requests(kPost, kCheckout).last().jsonObject();
    EXPECT_EQ(body.value("offering_id").toString(), kOffering);
    const QString key = body.value("idempotency_key").toString();
    ASSERT_FALSE(key.isEmpty()) << "the activation carries its key";
    if (kase.then == Then::paid) { EXPECT_EQ(fake::payPlanCheckoutPage(page), 200); }

    // The wizard goes while the page is open (its chosen trainer: the kit asks first).
    OverlayRoute::pop(wizard());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitClosed());
    settle();
    if (kase.restart) {
        session->restart();
        session->settled();
        c().watch(clientDataProvider, window.get(), [](const auto&) {});
        ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).hasValue(); }));
    }
    EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "kept with its key";
    ASSERT_TRUE(intents().find(intent));
    EXPECT_EQ(intents().find(intent)->key, key);

    // Activated again: nothing is sent before "Verifica".
    ASSERT_NO_FATAL_FAILURE(openAtMarcosPlans());
    if (kase.then == Then::unknown) backend.script(kGet, kSubscriptions, fake::Reply::detail(502, QStringLiteral("Bad Gateway")));
    ASSERT_NO_FATAL_FAILURE(activate(false));
    ASSERT_TRUE(purchaseModalIs(QStringLiteral("Esito non confermato")));
    EXPECT_EQ(purchaseRetryLabel(), QStringLiteral("Verifica"));
    EXPECT_EQ(backend.count(kPost, kCheckout), 1) << "no checkout before the first one is known";
    if (kase.restart && kase.then == Then::notPaid) picture(QStringLiteral("booking-plan-unconfirmed"));
    EXPECT_EQ(opened.size(), 1);
    press(QStringLiteral("purchaseResultRetry"));
    if (kase.then == Then::unknown) {
        // The read fails: still not known, still nothing sent.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, kSubscriptions) >= 3 && purchaseModalTitle() == QLatin1String("Esito non confermato"); }, 500));
        EXPECT_EQ(purchaseRetryLabel(), QStringLiteral("Verifica"));
        EXPECT_EQ(backend.count(kPost, kCheckout), 1);
        EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent));
        backend.clearScripts();
        press(QStringLiteral("purchaseResultRetry"));
    }
    if (kase.then != Then::paid) {
        // Not paid: the key is looked up and the checkout it made opens again, which is paid now.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return opened.size() == 2; }, 500));
        EXPECT_EQ(opened.last(), page) << "the first checkout, not a second one";
        EXPECT_EQ(fake::payPlanCheckoutPage(page), 200);
    }
    ASSERT_TRUE(purchaseModalIs(QStringLiteral("Iscrizione attiva!")));
    const QList<fake::RecordedRequest> sent = backend.requests(kPost, kCheckout);
    EXPECT_EQ(sent.size(), 1) << "read back or looked up by its key, never asked for again";
    for (const fake::RecordedRequest& r : sent) EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key);
    EXPECT_EQ(backend.appliedKeys(kPost, kCheckout), 1);
    EXPECT_EQ(sessions(), 1) << "one checkout for the purchase";
    EXPECT_EQ(payments(), 1) << "paid once";
    EXPECT_FALSE(intents().contains(intent)) << "settled: the key ends";
    // The plan now runs: the trainer's plans are read again, and "Attiva" comes back.
    const QString plans = QStringLiteral("/api/client/trainers/") + kMarcoId + QStringLiteral("/plans");
    const int plansRead = backend.count(kGet, plans);
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, plans) > plansRead; }));
    ASSERT_TRUE(waitUntil([&] {
        AppActionButton* b = shown<AppActionButton>(QStringLiteral("bookingPlanActivate_") + kOffering);
        return b && b->isShownEnabled() && b->label() == QStringLiteral("Attiva");
    }));
}

INSTANTIATE_TEST_SUITE_P(ReopenedOrRestarted, BookingPlanPurchaseTest,
                         ::testing::Values(ResumeCase{"ReopenedPaid", false, Then::paid}, ResumeCase{"ReopenedNotPaid", false, Then::notPaid},
                                           ResumeCase{"ReopenedUnknown", false, Then::unknown},
                                           ResumeCase{"RestartPaid", true, Then::paid}, ResumeCase{"RestartNotPaid", true, Then::notPaid},
                                           ResumeCase{"RestartUnknown", true, Then::unknown}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.what); });

}  // namespace booking_plan_purchase_test

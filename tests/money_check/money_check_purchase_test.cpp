// The money check's runs through the member's purchase of a trainer's plan
// on the card checkout (the demo backend's checkout page): the checkout is
// asked for while the backend applies the request and then drops its answer,
// answers 502 after applying it, answers late, drops it before applying, the
// window goes while it runs (and the purchase is started again), or the
// program is stopped and started again before the outcome is known. The
// member does what the screen offers ("Verifica", "Riprova", the purchase
// again) and pays every checkout page the program opens, until the screen
// shows the plan active; the checkout's own ledger then holds exactly one
// payment, and the backend one applied checkout request under one key.
//
// MOVARA_MONEY_SEED picks another seed; the figures are printed at the end.

#include "../widgets/card_payments/trainer_plan_purchase_fixture.h"
#include "money_check/money_check_kit.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_plan_checkout.h"
#include "support/fake_user_profiles.h"
#include "widgets/external_links.h"

#include <QTest>

namespace money_check_purchase_test {

using namespace money_check;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

const QString kPost = QStringLiteral("POST");
const QString kCheckout = QStringLiteral("/api/client/trainer-subscriptions/checkout");
const QString kOffering = QStringLiteral("off-marco-2");
const QString kDone = QStringLiteral("Iscrizione attiva!");

class MoneyCheckPurchaseTest : public testsupport::TrainerPlanPurchaseFixture {
protected:
    void buy() { TrainerPlanPurchaseFixture::buy(kOffering); }
    // Something for the member to do: a modal, a page to pay, or the purchase over.
    bool somethingToDo() { return !modalTitle().isEmpty() || opened.size() > paidPages || result.done; }
    bool waitForSomething() { return waitUntilAdvancing(clock, [&] { return somethingToDo(); }, 500); }
    qsizetype paidPages = 0;
    std::mt19937 draws;
};

TEST_F(MoneyCheckPurchaseTest, PlanPurchasesUnderRandomFaultsArePaidOnceOrNotAtAll) {
    draws.seed(seed() ^ 0x5E11u);
    MoneyFigures figures;
    constexpr int kRuns = 14;
    const QString member = backend.gym().account(QStringLiteral("demo.client"))->userId;
    for (int run = 1; run <= kRuns; ++run) {
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        const std::string what = "run " + std::to_string(run) + " (" + faultName(fault) + ")";
        figures.begin(fault);
        const int sentBefore = backend.count(kPost, kCheckout);
        const int appliedBefore = backend.appliedKeys(kPost, kCheckout);
        const int paymentsBefore = payments();
        opened.clear();
        paidPages = 0;
        ASSERT_FALSE(purchase_flow::purchasePending(*c().read(moneyIntentsProvider), trainer_plan_purchase::intentOf(kOffering))) << what;
        armFault(backend, fault, kCheckout, draws);
        buy();
        ASSERT_TRUE(backend.waitForRequests(kPost, kCheckout, sentBefore + 1)) << what;
        if (fault == MoneyFault::windowClosed) {
            // The window goes while the checkout is asked for; the purchase is started again, then the answer comes.
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCheckout) == 1; }));
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            backend.setAnswersHeld(false, kCheckout);
            buy();
            backend.releaseHeld(kCheckout);
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCheckout) == 0; }));
            settle();
        }
        ASSERT_TRUE(waitForSomething()) << what;
        if (fault == MoneyFault::restart && modalTitle() != kDone) {
            closeWindow();
            session->restart();
            session->settled();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            buy();
        }
        // What the screen offers, until it shows the plan active.
        bool shownDone = false;
        for (int k = 0; k < 12 && !shownDone; ++k) {
            ASSERT_TRUE(waitForSomething()) << what;
            const QString title = modalTitle();
            if (title == kDone) {
                shownDone = true;
            } else if (opened.size() > paidPages) {
                // The member pays each page the program opened.
                for (qsizetype i = paidPages; i < opened.size(); ++i) EXPECT_EQ(fake::payPlanCheckoutPage(opened.at(i)), 200) << what;
                paidPages = opened.size();
                ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !modalTitle().isEmpty() || result.done; }, 500)) << what;
            } else if (!title.isEmpty()) {
                // "Verifica" after "Esito non confermato", "Riprova" after a failure or the deadline.
                press(QStringLiteral("purchaseResultRetry"));
            } else {
                buy();
            }
        }
        if (!shownDone) ++figures.busyLeft;
        const int paid = payments() - paymentsBefore;
        figures.count(paid, shownDone);
        EXPECT_TRUE(shownDone) << what;
        EXPECT_EQ(paid, shownDone ? 1 : paid) << what;
        EXPECT_LE(paid, 1) << what;
        EXPECT_EQ(backend.appliedKeys(kPost, kCheckout) - appliedBefore, shownDone ? 1 : backend.appliedKeys(kPost, kCheckout) - appliedBefore)
            << what << ": one checkout for the purchase";
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, kCheckout).mid(sentBefore);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key")) << what << ": one key";
        EXPECT_FALSE(purchase_flow::purchasePending(*c().read(moneyIntentsProvider), trainer_plan_purchase::intentOf(kOffering)))
            << what << ": settled";
        if (shownDone) press(QStringLiteral("purchaseSuccessButton"));
        ASSERT_TRUE(waitUntil([&] { return result.done; })) << what;
        closeWindow();
        // The plan's period ends: the next run buys it again.
        fake::endTrainerPlans(backend.gym(), member);
        ASSERT_NO_FATAL_FAILURE(newWindow());
    }
    figures.report("plan purchases", seed());
}

}  // namespace money_check_purchase_test

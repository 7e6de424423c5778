#pragma once
// The member (demo.client, signed in) buying a trainer's plan on the card
// checkout in a shown window: the pages the program opens in the browser are
// kept in `opened` (the member pays them through the fake checkout), the
// purchase's outcome in `result`, and the fake checkout's ledger is read by
// offering.

#include "../account_sheets_fixture.h"
#include "providers/client_service_provider.h"
#include "support/fake_plan_checkout.h"
#include "support/lost_reply.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "widgets/external_links.h"

#include <QTest>
#include <memory>

namespace testsupport {

class TrainerPlanPurchaseFixture : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        backend.clearScripts();
        backend.setAnswersHeld(false);
        setExternalUrlOpenerForTesting({});
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    void newWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    }
    // The member confirms the plan: the purchase runs in the window.
    void buy(const QString& offering) {
        result.reset();
        start(runKeptPurchase(window.get(), trainer_plan_purchase::checkout(c(), offering), QStringLiteral("Vai al mio piano"),
                              QStringLiteral("Buon allenamento!"), QStringLiteral("Iscrizione attiva!"),
                              trainer_plan_purchase::paidCheck(c().read(clientServiceProvider), offering)),
              result);
        settle();
    }
    // The title of the purchase's result or success modal on show, or "".
    QString modalTitle() const { return testsupport::purchaseModalTitle(window.get()); }
    // Payments the fake checkout took for the offering (every offering when empty).
    int payments(const QString& offering = {}) {
        int n = 0;
        for (const fake::PlanCheckoutSession& s : fake::planCheckouts(backend.gym()))
            if (offering.isEmpty() || s.offeringId == offering) n += s.payments;
        return n;
    }
    QStringList opened;
    Pending<bool> result;
};

}  // namespace testsupport

#pragma once
// The card processor's hosted checkout for a trainer's plan bought in the
// app, as the program meets it:
//   POST /api/client/trainer-subscriptions/checkout {"offering_id", "idempotency_key"}
//     → {"checkout_url": "http://<host>/demo/plan-checkout/<session>", "session_id"}
//     404 "detail" for a plan that is not on sale, 409 for one the member
//     already has running;
//   GET  /demo/plan-checkout/<session>      the page ("Paga", or "Pagamento completato.")
//   POST /demo/plan-checkout/<session>/pay  pays it, once (as the processor's webhook would).
// A paid session is handed to onPaid, which makes the plan show among the
// member's subscriptions. The backend's own key handling makes a repeated
// key give back the first session; its faults (faultAfterApplying, scripts,
// held answers) lose, delay or refuse an answer.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

namespace fake {

class FakeGym;

struct PlanCheckoutSession {
    QString id;
    QString viewer;  // the member's user id
    QString offeringId;
    int payments = 0;  // how often "Paga" took money (1 at most)
};

struct PlanCheckoutCatalogue {
    // The plan on sale with that id, with "title" and "price" (euros); empty when none.
    std::function<QJsonObject(const QString& offeringId)> offering;
    // Whether the member already has the plan running.
    std::function<bool(const QString& viewer, const QString& offeringId)> running;
    // The payment went through.
    std::function<void(const PlanCheckoutSession&)> onPaid;
};

void addPlanCheckoutRoutes(FakeGym& gym, PlanCheckoutCatalogue catalogue);

// Every checkout session made, oldest first.
QList<PlanCheckoutSession> planCheckouts(const FakeGym& gym);

// The member's browser pressing "Paga" on the page at checkoutUrl: a real
// HTTP request to it; the page's status (0 when none came back).
int payPlanCheckoutPage(const QString& checkoutUrl);

}  // namespace fake

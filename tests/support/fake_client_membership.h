#pragma once
// The client's own money and papers on the fake backend, kept for the run:
// the online gym membership (GET "/api/client/subscription/:gymId", null
// without one), the gym's membership plans, the card renewal (POST
// "/api/client/subscription/renew-via-stripe" {"plan_id"} answers a
// "checkout_url" on loopback whose page's "Paga" starts the membership), the
// cancellation at the end of the period (POST "/api/client/cancel-subscription"
// {"subscription_id", "cancel_immediately"}), leaving the gym, the payment
// history, the receipts of payments made in the app (each with a small
// receipt page), the medical certificate (GET "/api/medical/certificate",
// POST "/api/medical/certificate/complete" after the file was stored) and the
// legal pages "/privacy", "/terms" and "/cookies".
//
// The demo client ("demo.client", gym "g1") pays €49 a month online: seven
// payments (the newest still pending), seven receipts, and an approved
// certificate that expires in three weeks, stored at a path relative to the
// backend.

#include <QList>
#include <QString>

namespace fake {

class FakeGym;

void addClientMembershipRoutes(FakeGym& gym);

// A card renewal's checkout made on that gym in this run, and whether its page was paid.
struct MemberRenewalCheckout {
    QString sessionId;
    QString userId;
    QString planId;
    bool paid = false;
};
// (Its page is paid as the member's browser pays it: payPlanCheckoutPage, support/fake_plan_checkout.h.)
QList<MemberRenewalCheckout> memberRenewalCheckouts(const FakeGym& gym);

}  // namespace fake

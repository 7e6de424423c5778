#pragma once
// The card payments of the fake backend: the gym's payouts ledger gains its
// card transactions (fiscal states "ok" with a number, "failed", "pending",
// "pending_local", "voided"; a refund row pointing at its payment), the
// month and total figures with their card and cash parts, the tax regime
// with its disclosure and the issuer; refunds (the storno row shows about
// 2 s later), re-issue of a fiscal receipt, the fiscal provider with a
// masked local printer and its confirmation; the professionals' payouts
// ("demo.trainer", "demo.nutri"), their card-payments account with a small
// onboarding page on loopback (connected on its "Completa", then able to
// receive payments after two status reads), their fiscal data with the
// tax regimes and the receipt counter.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

void addCardPaymentRoutes(FakeGym& gym);

// What the card-payment routes were sent, oldest first: {"method", "path", "body"}.
QList<QJsonObject> cardPaymentRequests(const FakeGym& gym);
// For tests and the screenshots: a professional's account "none", "pending" or "active".
void setConnectState(FakeGym& gym, const QString& username, const QString& state);
// The onboarding page's "Completa" (what the browser would post).
void completeConnectOnboarding(FakeGym& gym, const QString& username);

}  // namespace fake

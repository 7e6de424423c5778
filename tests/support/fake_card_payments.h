#pragma once
// The card payments of the fake backend: the gym's payouts ledger gains its
// card transactions (fiscal states "ok" with a number, "failed", "pending",
// "pending_local", "voided"; a refund row pointing at its payment), the
// month and total figures with their card and cash parts, the tax regime
// with its disclosure and the issuer; refunds (the storno row shows about
// 2 s later), re-issue of a fiscal receipt, the fiscal provider with a
// masked local printer, each payment's fiscal status (in the payment book)
// and its confirmation (a second one with another number refused, 409); the professionals' payouts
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
// The refunds the backend took for a card transaction (its "id").
int cardRefundsOf(const FakeGym& gym, const QString& transactionId);
// The transaction refundable again, its refunds gone from the ledger (a run
// of many refunds on the few demo payments); the keys already used stay
// remembered.
void forgetCardRefunds(FakeGym& gym, const QString& transactionId);
// For tests and the screenshots: a professional's account "none", "pending" or "active".
void setConnectState(FakeGym& gym, const QString& username, const QString& state);
// The onboarding page's "Completa" (what the browser would post).
void completeConnectOnboarding(FakeGym& gym, const QString& username);
// A payment's fiscal status as the payment book lists it (a desk
// payment waiting for its receipt is "pending_local"), with its gym.
void setPaymentFiscalStatus(FakeGym& gym, const QString& paymentId, const QString& status, const QString& gymId = {});
// How many confirmations the backend took for a payment (the first one; a
// second with another number is refused with 409, the same number again is
// the same confirmation), and the number it keeps.
int fiscalConfirmationsTaken(const FakeGym& gym, const QString& paymentId);
QString confirmedReceiptNumber(const FakeGym& gym, const QString& paymentId);

}  // namespace fake

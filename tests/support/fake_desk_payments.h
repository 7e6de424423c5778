#pragma once
// The desk's money on the fake backend, for owner and staff of the demo gyms
// ("g1" Milano takes card payments, "g2" Torino takes payments by hand):
// the offers that apply to a renewal (two with a coupon, one the client
// redeemed in the app), renewals recorded with their payment and receipt
// (a card renewal only for a terminal payment that succeeded, once), checkout
// links for the client's phone with a small page on loopback whose "Paga"
// pays them (each with its "expires_at", a day after it was made; the backend
// has no way to cancel one), desk income, and the receipt PDF of every
// payment recorded here.
// "/api/owner/payouts" is the gym's receipt book ("transfers"): cancel,
// storno, revert and the correction PUT append records to it.
// Each payment of a member carries the member's "client_id" (the member
// record's list narrows the book by it); credit notes and restores point at
// their payment.
// A charge, renewal, credit note or any other action of the book sent again
// with the same "idempotency_key" is answered from memory by the backend
// and records nothing (fake_backend.h); paymentActionsSeen lists only what
// reached the book.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

void addDeskPaymentRoutes(FakeGym& gym);

// For tests: the next n renewal requests are refused with 400 and a "detail".
void refuseNextRenewals(FakeGym& gym, int n);
// Ends a checkout as the payment provider would: "paid", "expired" or "canceled".
void settleRenewalCheckout(FakeGym& gym, const QString& sessionId, const QString& status);
// The receipt book's actions as the backend saw them, oldest first: {"method", "path", "body"}.
QList<QJsonObject> paymentActionsSeen(const FakeGym& gym);
// For tests: the next n cancel, storno, revert or correction requests answer
// 500 (nothing applied, though the desk cannot know it) or are refused with
// 409 and a "detail" (nothing applied, and the desk is told why).
void failNextPaymentActions(FakeGym& gym, int n);
void refuseNextPaymentActions(FakeGym& gym, int n);
// What was recorded in this run, oldest first: renewals and desk income.
QList<QJsonObject> deskPaymentsRecorded(const FakeGym& gym);
// A cash payment the desk's other routes take (a PT-pack request paid at the
// counter) in the gym's receipt book, with its receipt; {} without the book.
QJsonObject recordDeskCashPayment(FakeGym& gym, const QString& gymId, const QString& clientId, const QString& clientName,
                                  const QString& description, qint64 cents);

// What the gym's receipt book holds against one member's payments: the credit
// notes still standing (one undone by a restore no longer counts), their total
// in cents and how many; nothing without the book's routes.
struct BookRefunds {
    qint64 cents = 0;
    int count = 0;
};
BookRefunds memberRefundsInBook(FakeGym& gym, const QString& gymId, const QString& clientId);

}  // namespace fake

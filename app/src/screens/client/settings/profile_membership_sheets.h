#pragma once
// The sheets of the own profile's settings that speak of the gym membership
// and the medical certificate:
//
// - the gym subscription sheet: plan, price, status, next renewal or end of
//   access, trial end; "Storico pagamenti" (the payment history sheet on
//   top), "Annulla abbonamento" at the end of the period through the blocking
//   cancel flow; without a membership the gym's plans, each renewed by card
//   (the checkout page opens in the browser; one renewal at a time), paid
//   once under the plan's kept key (runKeptPurchase: a lost reply or a 5xx
//   reads "Esito non confermato" with "Verifica");
// - the payment history sheet: one card per payment, paid (green) or waiting
//   (amber, with the status as received);
// - the medical certificate sheet: review state, validity badge and expiry,
//   the staff's reason of a refusal; uploading a picture (decoded, fitted in
//   2000 x 2800 and re-encoded as JPEG at quality 85; a file that does not
//   decode is refused before any request) with the expiry date picked, and
//   opening the stored file (a path relative to the backend is resolved
//   against its address; only web links open).

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include <memory>

#include <qcoro/qcorotask.h>

#include "widgets/card_payments/purchase_flow.h"

class ClientService;
class MoneyIntentStore;
class QWidget;
namespace core {
class ProviderContainer;
}

// The member's renewal of a gym plan on the card checkout, paid once: its
// checkout request under the intent "purchase/gym-renewal/<plan>" of the
// session's money intents, and the read that tells whether it was paid (the
// gym's membership runs on that plan).
namespace membership_renewal {
QString intentOf(const QString& planId);
KeptCheckout checkout(core::ProviderContainer& container, const QString& planId);
// Whether the membership is active (or in trial) on that plan.
bool runsOn(const QJsonObject& membership, const QString& planId);
// The membership as read by the sheet: a renewal of the plan it runs on, left
// not confirmed, ends with its key. One on the wire is left to its sending.
void settleRunning(MoneyIntentStore& store, const QJsonObject& membership);
// A failed or unreadable read throws: the outcome stays not known.
CheckPaid paidCheck(std::shared_ptr<ClientService> service, QString gymId, QString planId);
}  // namespace membership_renewal

namespace membership_text {
// The sheet's status label: "Cancellazione programmata" while a cancellation
// is scheduled, else "Attivo", "In prova", "Pagamento in ritardo",
// "Annullato", or the status as received.
QString statusLabel(const QString& status, bool cancellationScheduled);
// A plan's price: "€49.00 / month" (the interval as received, none without
// one); "$" for a plan in "usd" when dollarForUsd. None when not a number.
std::optional<QString> planPrice(const QJsonObject& plan, bool dollarForUsd);
// A payment date: "—" for none, the text as received when it does not
// read, else "04/05/2026" (the day written in the text).
QString paymentDate(const std::optional<QString>& text);
// A payment amount: "€49.00", "USD 49.00"; "—" when "amount" is not a number.
QString paymentAmount(const QJsonObject& payment);
bool paymentIsPaid(const QJsonObject& payment);
// The expiry picker's days around today: first today, last today + 1825,
// initially today + 365.
struct ExpiryRange {
    QDate first;
    QDate last;
    QDate initial;
};
ExpiryRange certificateExpiryRange(const QDate& today);
// A certificate picture ready to send: decoded, fitted in 2000 x 2800
// (never enlarged), JPEG at quality 85; none when the bytes do not decode.
std::optional<QByteArray> certificateJpeg(const QByteArray& bytes);
// The address of a stored file: an absolute link as it is, else resolved
// against the backend's base address.
QString backendFileLink(const QString& fileUrl);
}  // namespace membership_text

// Completes when the sheet closes; onChanged runs after a successful cancellation.
QCoro::Task<void> showGymSubscriptionSheet(QWidget* context, core::ProviderContainer& container, QString gymId,
                                           std::function<void()> onChanged);
QCoro::Task<void> showPaymentHistorySheet(QWidget* context, core::ProviderContainer& container, QString gymId);
QCoro::Task<void> showMedicalCertificateSheet(QWidget* context, core::ProviderContainer& container);

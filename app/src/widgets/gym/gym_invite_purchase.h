#pragma once
// A gym's invitation paid by the member on the card checkout, paid once
// (runKeptPurchase): its checkout request under the intent
// "purchase/gym-invite/<invite>" of the session's money intents, and the
// read that tells whether it was paid (the invitation reads "completed").
// The invitation's sheet and the payment picker both start it, so both meet
// the same kept purchase.
//
//   co_await runKeptPurchase(where, gym_invite_purchase::checkout(container, id), …,
//                            gym_invite_purchase::paidCheck(container, id));

#include "widgets/card_payments/purchase_flow.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace core {
class ProviderContainer;
}

namespace gym_invite_purchase {

QString intentOf(const QString& inviteId);
KeptCheckout checkout(core::ProviderContainer& container, const QString& inviteId);
// A failed read throws: the outcome stays not known.
CheckPaid paidCheck(core::ProviderContainer* container, QString inviteId);
// The invitation as read anywhere (its dialog): once it reads "completed" it
// was paid, and a purchase of it left not confirmed ends with its key. One on
// the wire is left to its sending.
void settleIfCompleted(core::ProviderContainer& container, const QString& inviteId, const QJsonObject& invite);
// The purchase of the invitation in the window of where, to its end; the
// invitations are read again after it.
QCoro::Task<void> run(QPointer<QWidget> where, core::ProviderContainer* container, QString inviteId);

}  // namespace gym_invite_purchase

#pragma once
// A trainer's plan bought by the member through the card checkout, paid once
// (runKeptPurchase): its checkout request under the intent
// "purchase/trainer-plan/<offering>" of the session's money intents, and the
// read that tells whether it was paid (the plan among the member's
// subscriptions). The trainer's public page and the booking wizard buy a
// plan through it, so both meet the same kept purchase.
//
//   co_await runKeptPurchase(page, trainer_plan_purchase::checkout(container, id), …,
//                            trainer_plan_purchase::paidCheck(service, id), onSuccess);

#include "widgets/card_payments/purchase_flow.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

class ClientService;
namespace core {
class ProviderContainer;
}

namespace trainer_plan_purchase {

QString intentOf(const QString& offeringId);
KeptCheckout checkout(core::ProviderContainer& container, const QString& offeringId);
CheckPaid paidCheck(std::shared_ptr<ClientService> service, QString offeringId);
// The member's plans as read anywhere (the trainer's page, the settings'
// list): a plan among them was paid, and a purchase of it left not confirmed
// ends with its key. One on the wire is left to its sending.
void settleRunning(MoneyIntentStore& store, const QList<QJsonObject>& subscriptions);

}  // namespace trainer_plan_purchase

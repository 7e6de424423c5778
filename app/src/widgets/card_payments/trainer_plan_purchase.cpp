/*
 * Builds the pieces that a kept plan purchase needs: the checkout request, the intent it is stored
 * under and the check that tells whether it was paid. The intent string is made in one place, so a
 * checkout and a later settleRunning meet at the same entry of the store. Paid is read from the
 * member's subscriptions, matched on a string offering_id.
 */
#include "widgets/card_payments/trainer_plan_purchase.h"

#include "core/provider_container.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"

#include <QJsonObject>
#include <QList>

namespace trainer_plan_purchase {

namespace {

QCoro::Task<bool> hasSubscription(std::shared_ptr<ClientService> service, QString offeringId) {
    // An unreadable answer tells nothing: it throws, never reads as "not paid".
    const QList<QJsonObject> subs = co_await service->readActiveTrainerSubscriptions();
    for (const QJsonObject& s : subs) {
        const QJsonValue id = s.value(QLatin1String("offering_id"));
        if (id.isString() && id.toString() == offeringId) co_return true;
    }
    co_return false;
}

}  // namespace

QString intentOf(const QString& offeringId) { return QStringLiteral("purchase/trainer-plan/") + offeringId; }

KeptCheckout checkout(core::ProviderContainer& container, const QString& offeringId) {
    KeptCheckout c;
    c.api = container.read(apiClientProvider);
    c.store = container.read(moneyIntentsProvider);
    c.intent = intentOf(offeringId);
    c.path = QStringLiteral("/api/client/trainer-subscriptions/checkout");
    c.body = QJsonObject{{QStringLiteral("offering_id"), offeringId}};
    return c;
}

void settleRunning(MoneyIntentStore& store, const QList<QJsonObject>& subscriptions) {
    for (const QJsonObject& s : subscriptions) {
        const QJsonValue id = s.value(QLatin1String("offering_id"));
        // An empty id would give the bare prefix "purchase/trainer-plan/", which belongs to no
        // plan.
        if (!id.isString() || id.toString().isEmpty()) continue;
        const QString intent = intentOf(id.toString());
        if (store.contains(intent) && !store.inFlight(intent)) store.resolve(intent);
    }
}

CheckPaid paidCheck(std::shared_ptr<ClientService> service, QString offeringId) {
    // The lambda only starts the task: hasSubscription takes both arguments by value, so they live
    // in its own frame and the task may outlast the lambda.
    return [service, offeringId]() -> QCoro::Task<bool> { return hasSubscription(service, offeringId); };
}

}  // namespace trainer_plan_purchase

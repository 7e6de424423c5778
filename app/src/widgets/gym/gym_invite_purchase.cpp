/*
 * Runs the member's card payment of one gym invitation and tells whether it has been paid. The run
 * function builds the kept checkout and the paid check, hands both to runKeptPurchase and waits
 * for the outcome. The intent string ties a purchase to its invitation, so checkout and
 * settleIfCompleted both take it from intentOf and meet the same entry in the store.
 */
#include "widgets/gym/gym_invite_purchase.h"

#include "config/api_config.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "utils/api_error_text.h"

#include <QJsonObject>
#include <QPointer>

namespace gym_invite_purchase {

namespace {

QCoro::Task<bool> invitePaid(core::ProviderContainer* container, QString inviteId) {
    const std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    const QJsonObject invite = co_await service->getGymInvite(inviteId);
    const bool paid = invite.value(QLatin1String("status")).toString() == QLatin1String("completed");
    // The member belongs to the gym now: the profile is read again with it.
    if (paid) container->invalidate(clientDataProvider);
    co_return paid;
}

void purchaseLog(const QString& line) { core::logLine(QStringLiteral("[INVITE-DEBUG/client] ") + line); }

}  // namespace

QString intentOf(const QString& inviteId) { return QStringLiteral("purchase/gym-invite/") + inviteId; }

void settleIfCompleted(core::ProviderContainer& container, const QString& inviteId, const QJsonObject& invite) {
    if (invite.value(QLatin1String("status")).toString() != QLatin1String("completed")) return;
    const std::shared_ptr<MoneyIntentStore> store = container.read(moneyIntentsProvider);
    const QString intent = intentOf(inviteId);
    if (!store->contains(intent) || store->inFlight(intent)) return;
    purchaseLog(QStringLiteral("invitation paid: its pending purchase ends"));
    store->resolve(intent);
}

KeptCheckout checkout(core::ProviderContainer& container, const QString& inviteId) {
    KeptCheckout c;
    c.api = container.read(apiClientProvider);
    c.store = container.read(moneyIntentsProvider);
    c.intent = intentOf(inviteId);
    c.path = ApiConfig::clientGymInviteStartOnlineCheckout(inviteId);
    return c;
}

CheckPaid paidCheck(core::ProviderContainer* container, QString inviteId) {
    // The lambda is a plain function, not a coroutine: invitePaid takes its arguments by value
    // into its own frame, so the task does not depend on the lambda's captures once the call has
    // returned.
    return [container, inviteId]() -> QCoro::Task<bool> { return invitePaid(container, inviteId); };
}

QCoro::Task<void> run(QPointer<QWidget> where, core::ProviderContainer* container, QString inviteId) {
    if (!where) co_return;
    try {
        QCoro::Task<bool> purchase = runKeptPurchase(
            where, checkout(*container, inviteId), AppLang::t(QStringLiteral("Inizia")),
            AppLang::t(QStringLiteral("Ora sei membro della palestra. Buon allenamento!")), AppLang::t(QStringLiteral("Sei iscritto!")),
            paidCheck(container, inviteId));
        const bool paid = co_await std::move(purchase);
        purchaseLog(paid ? QStringLiteral("checkout confirmed") : QStringLiteral("checkout not confirmed"));
    } catch (...) {
        // A failure ends here in the log and is not thrown on, so the reload below is still
        // reached.
        purchaseLog(QStringLiteral("checkout failed: ") + apiErrorText(std::current_exception()));
    }
    // Done after a confirmed, an unconfirmed and a failed checkout alike, since a payment may have
    // gone through although its confirmation did not arrive.
    container->invalidate(incomingGymInvitesProvider);
}

}  // namespace gym_invite_purchase

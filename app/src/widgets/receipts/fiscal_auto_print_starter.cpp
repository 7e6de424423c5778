/*
 * Holds the function that starts automatic receipt printing and reports how a print ended. The
 * default starter builds a FiscalAutoPrintService from the container's providers and returns it as
 * a plain QObject, so whoever keeps that object decides how long the service lives. One starter
 * serves the whole process, and both the setter and the getter reach it through
 * installedFiscalStarter().
 */
#include "widgets/receipts/fiscal_auto_print_starter.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "platform/hosted_db.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/auth_state.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/fiscal_auto_print_service.h"
#include "services/local_printer_service.h"
#include "services/owner_service.h"
#include "widgets/app_toast.h"

namespace {

std::unique_ptr<QObject> startFiscalAutoPrintService(core::ProviderContainer& c,
                                                     std::function<void(const FiscalAutoPrintEvent&)> onEvent) {
    std::shared_ptr<OwnerService> owner = c.read(ownerServiceProvider);
    std::shared_ptr<platform::HostedDb> db = c.read(hostedDbProvider);
    // The callbacks share ownership of the owner service and the database, but the gym callback
    // below holds the container by bare pointer: the container must outlive the returned object.
    auto service = std::make_unique<FiscalAutoPrintService>(
        owner, [db]() -> platform::HostedDbClient* { return db ? db->supabaseOrNull() : nullptr; }, std::move(onEvent));
    // The gym the console acts for: the active one, else the account's only (first) gym.
    core::ProviderContainer* container = &c;
    // The gym is worked out at each call, so a later change of the active gym is seen without a
    // restart. An empty active id counts as none.
    service->setActiveGym([container, owner]() -> std::optional<QString> {
        if (const std::optional<QString> active = owner->api().activeGymId(); active && !active->isEmpty()) return active;
        const AuthState auth = container->read(authProvider);
        if (auth.user && !auth.user->gyms.isEmpty()) return auth.user->gyms.front().id;
        return std::nullopt;
    });
    service->start();  // not awaited: it logs why it stays dormant
    return service;
}

FiscalAutoPrintStarter& installedFiscalStarter() {
    static FiscalAutoPrintStarter starter = startFiscalAutoPrintService;
    return starter;
}

}  // namespace

void setFiscalAutoPrintStarter(FiscalAutoPrintStarter starter) {
    // Calling an empty std::function throws, so the default takes its place and the getter's
    // result can be called without a test.
    installedFiscalStarter() = starter ? std::move(starter) : FiscalAutoPrintStarter(startFiscalAutoPrintService);
}

const FiscalAutoPrintStarter& fiscalAutoPrintStarter() { return installedFiscalStarter(); }

void reportFiscalAutoPrintEvent(QWidget* where, const FiscalAutoPrintEvent& e) {
    if (e.ok) {
        core::logLine(QStringLiteral("[FiscalAutoPrint] payment=") + e.paymentId + QStringLiteral(" scontrino=") +
                      e.receiptNumber.value_or(QString()));
        return;
    }
    // A success has already been logged by now, with or without a widget; a toast needs one to
    // appear over.
    if (!where) return;
    // Shown as written.
    const QString error = e.error.value_or(QString());
    // An unclear print says what to do in one sentence.
    const bool unclear = e.state == LocalReceiptState::unknown || e.state == LocalReceiptState::printedNoNumber ||
                         (e.state == LocalReceiptState::conflict && !error.isEmpty());
    // A conflict that carries no error text takes the plain form and reads "Stampa scontrino
    // fallita: errore sconosciuto".
    showAppToast(where,
                 unclear ? localPrintFailureText(e.state, e.error)
                         : QStringLiteral("Stampa scontrino fallita: ") + (error.isEmpty() ? QStringLiteral("errore sconosciuto") : error),
                 ToastOptions::errorIf(true));
}

/*
 * Keeps the owner's list of due renewals on the screen object and turns it into a banner. The
 * loader writes new rows and asks for a layout refresh; the builder reads those rows and wires the
 * taps back to the screen. Screen access after a wait or a timer goes through a QPointer, since
 * the screen may be gone by then.
 */
#include "screens/owner/crm/owner_crm_payments_due.h"

#include "core/async_value.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "providers/staff_data_providers.h"
#include "screens/owner/crm/owner_crm_screen.h"
#include "widgets/desk/payments_due_banner.h"
#include "widgets/desk/renewals_due_sheet.h"

#include <QPointer>
#include <QTimer>

QCoro::Task<void> loadCrmPaymentsDue(OwnerCrmScreen& screen) {
    QPointer<OwnerCrmScreen> self(&screen);
    // Taken before the first suspension, so a later call makes this one stale: if loads 4 and 5
    // overlap and 4 ends last, it finds 5 and stops.
    const int generation = ++screen.paymentsDueGeneration();
    std::shared_ptr<OwnerService> service = screen.container().read(ownerServiceProvider);
    if (!service) co_return;
    QCoro::Task<std::optional<QList<QJsonObject>>> loading = payments_due::fetchRows(service);
    const std::optional<QList<QJsonObject>> rows = co_await std::move(loading);
    // The pointer is tested first because the generation is read through it.
    if (!self || generation != self->paymentsDueGeneration() || !rows) co_return;
    // Equal rows end here, so an unchanged answer doesn't rebuild the page.
    if (*rows == self->paymentsDue()) co_return;
    self->paymentsDue() = *rows;
    if (!self->loading()) self->refreshLayout();
}

QWidget* buildCrmPaymentsDueBanner(OwnerCrmScreen& screen) {
    if (screen.paymentsDue().isEmpty() || screen.paymentsDueHidden()) return nullptr;
    const core::AsyncValue<QJsonObject> info = screen.container().read(staffGymInfoProvider);
    const QString mode = json::textOf(info.valueOr({}).value(QLatin1String("payment_mode")));
    auto* banner = new PaymentsDueBanner(screen.paymentsDue(), mode);
    // Rows can exist while the banner shows none of them; it has no parent yet, so it must be
    // deleted here.
    if (banner->shown().isEmpty()) {
        delete banner;
        return nullptr;
    }
    QPointer<OwnerCrmScreen> self(&screen);
    // The taps run on the next turn: each rebuilds the page the banner lives in.
    banner->onHide = [self] {
        QTimer::singleShot(0, self, [self] {
            if (!self) return;
            self->paymentsDueHidden() = true;
            self->refreshLayout();
        });
    };
    banner->onOpenClient = [self](const QString& clientId) {
        // The id is captured by value because the reference may not outlive the tap.
        QTimer::singleShot(0, self, [self, clientId] {
            if (self) self->openRecord(clientId);
        });
    };
    banner->onManage = [self] {
        QTimer::singleShot(0, self, [self] {
            // The returned task is dropped; a QCoro task starts at once and runs on without an
            // awaiter.
            if (self) openCrmRenewals(*self);
        });
    };
    return banner;
}

QCoro::Task<void> openCrmRenewals(OwnerCrmScreen& screen) {
    QPointer<OwnerCrmScreen> self(&screen);
    QCoro::Task<void> sheet = showRenewalsDueSheet(&screen, screen.container());
    co_await std::move(sheet);
    if (!self) co_return;
    QCoro::Task<void> reload = self->forcedLoad();
    co_await std::move(reload);
}

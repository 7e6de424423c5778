/*
 * Replaces the whole invitation state at each transition, starting from a default CoopState, so
 * nothing of an earlier partner carries over. No transition checks the status it leaves.
 */
#include "providers/coop_provider.h"

#include "providers/account_reset.h"

const core::NotifierProvider<CoopNotifier> coopProvider(core::ProviderOptions{.name = "coopProvider"});

CoopState CoopNotifier::build(core::Ref&) { return CoopState{}; }

void CoopNotifier::reset() { setState(CoopState{}); }

void CoopNotifier::setInviting(const QString& partnerId) {
    // Name and picture end up empty here, even when the same partner was active just before.
    CoopState next;
    next.status = CoopStatus::inviting;
    next.partnerId = partnerId;
    setState(std::move(next));
}

void CoopNotifier::setActive(const QString& partnerId, const std::optional<QString>& partnerName,
                             const std::optional<QString>& partnerPicture) {
    CoopState next;
    next.status = CoopStatus::active;
    next.partnerId = partnerId;
    next.partnerName = partnerName;
    next.partnerPicture = partnerPicture;
    setState(std::move(next));
}

namespace {
// A partner of the previous account never shows under the next one.
const bool coopResetRegistered = (AccountReset::registerDataProvider(coopProvider), true);
}  // namespace

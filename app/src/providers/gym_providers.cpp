/*
 * Holds the gym state of the session and carries out a requested gym switch. The derived providers
 * watch the auth state and recompute with it, while the writable cells are set by screens and by
 * the functions here. A switch takes its request out of the cell, runs through the auth notifier,
 * and then restores a parked notification and resumes push handling. The three cells are
 * registered for the account reset, so what must survive a switch has to be read before it.
 */
#include "providers/gym_providers.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/account_reset.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/push_service.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "utils/api_error_text.h"

#include <QVariantMap>
#include <algorithm>

const core::StateProvider<std::optional<QString>> activeGymIdProvider(std::optional<QString>{},
                                                                      {.name = "activeGymIdProvider"});

const core::Provider<QList<GymInfo>> ownerGymsProvider(
    [](core::Ref& ref) {
        const AuthState state = ref.watch(authProvider);
        return state.user ? state.user->gyms : QList<GymInfo>{};
    },
    {.name = "ownerGymsProvider"});

// With user id "a", the gyms [b, a] give "a" and [b, c] give "b".
const core::Provider<std::optional<QString>> defaultGymIdProvider(
    [](core::Ref& ref) -> std::optional<QString> {
        const AuthState state = ref.watch(authProvider);
        if (!state.user || state.user->role != QLatin1String("owner")) return std::nullopt;
        const User& user = *state.user;
        if (user.gyms.isEmpty()) return user.id;
        for (const GymInfo& g : user.gyms)
            if (g.id == user.id) return user.id;
        return user.gyms.first().id;
    },
    {.name = "defaultGymIdProvider"});

void syncOwnerGymContext(core::ProviderContainer& container) {
    std::optional<QString> active = container.read(activeGymIdProvider);
    const std::optional<User> user = container.read(currentUserProvider);
    // Dropped only against a known, non-empty list. Without a user, or with no gyms listed, the
    // active gym stays, as there is nothing to compare it with.
    if (active && user && !user->gyms.isEmpty() &&
        std::none_of(user->gyms.begin(), user->gyms.end(), [&](const GymInfo& g) { return g.id == *active; })) {
        active.reset();
        container.notifier(activeGymIdProvider).set(std::nullopt);
    }
    if (!active) {
        // For anyone but an owner this is none, so the cell stays empty.
        if (const std::optional<QString> fallback = container.read(defaultGymIdProvider)) {
            active = fallback;
            container.notifier(activeGymIdProvider).set(active);
        }
    }
    // Runs for an empty result too, so the client does not keep sending a gym dropped above.
    if (std::shared_ptr<ApiClient> api = container.read(apiClientProvider)) api->setActiveGymId(active);
}

const core::StateProvider<std::optional<GymInfo>> pendingGymSwitchProvider(std::optional<GymInfo>{},
                                                                           {.name = "pendingGymSwitchProvider"});

const core::StateProvider<std::optional<QJsonObject>> pendingNotificationTapProvider(
    std::optional<QJsonObject>{}, {.name = "pendingNotificationTapProvider"});

// Gyms that share an account id share one key; without an account id the user id takes its place.
QString lastGymKey(const User& user) {
    return QStringLiteral("last_gym_") + user.accountId.value_or(user.id);
}

QCoro::Task<GymSwitchOutcome> runPendingGymSwitch(core::ProviderContainer& container) {
    GymSwitchOutcome outcome;
    const std::optional<GymInfo> gym = container.read(pendingGymSwitchProvider);
    if (!gym) co_return outcome;
    // Cleared before the switch starts, so a second call meanwhile finds nothing to do and a
    // failed switch is not repeated by itself.
    container.notifier(pendingGymSwitchProvider).set(std::nullopt);
    outcome.attempted = true;
    // A tapped notification of that gym waits through the switch (the switch
    // resets the account's data, this cell with it); the list replays it there.
    const std::optional<QJsonObject> parkedTap = container.read(pendingNotificationTapProvider);
    try {
        outcome.switched = co_await container.notifier(authProvider).switchGym(gym->id);
    } catch (...) {
        // The exception ends here: switched stays false, and the failure branch below supplies the
        // message.
        core::logLine(QStringLiteral("[AUTH] switchGym error: ") + apiErrorText(std::current_exception()));
    }
    // Put back only after the switch has finished, since a value set earlier would be lost in the
    // reset.
    if (outcome.switched && parkedTap) container.notifier(pendingNotificationTapProvider).set(*parkedTap);
    if (outcome.switched) {
        if (!gym->name.isEmpty())
            outcome.message = AppLang::tArgs(QStringLiteral("Palestra attiva: {name}"), QVariantMap{{QStringLiteral("name"), gym->name}});
        FcmService::resumeAfterGymSwitch();
    } else {
        // Prefers the error the auth state holds after the attempt; the fixed sentence covers a
        // failure that left none there.
        outcome.message = container.read(authProvider).error.value_or(
            AppLang::t(QStringLiteral("Non riesco ad aprire questa palestra.")));
    }
    co_return outcome;
}

namespace {
// Back to no gym on every account change.
const bool gymProvidersRegistered = (AccountReset::registerDataProvider(activeGymIdProvider),
                                     AccountReset::registerDataProvider(pendingGymSwitchProvider),
                                     AccountReset::registerDataProvider(pendingNotificationTapProvider), true);
}  // namespace

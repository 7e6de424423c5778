/*
 * Fetches the signed-in user's public profile and turns both a missing user and a failed request
 * into an empty optional, so watchers get no error from it.
 */
#include "providers/self_profile_provider.h"

#include "core/provider_container.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"

namespace {

QCoro::Task<std::optional<QJsonObject>> readSelfProfile(core::Ref ref) {
    // Watched, so a change of user reads the profile again; the service is only read.
    const std::optional<User> user = ref.watch(currentUserProvider);
    if (!user || user->id.isEmpty()) co_return std::nullopt;
    const std::shared_ptr<ClientService> service = ref.read(clientServiceProvider);
    std::optional<QJsonObject> out;
    try {
        QCoro::Task<QJsonObject> fetch = service->getPublicUserProfile(user->id);
        out = co_await ref.guard(std::move(fetch));
    } catch (...) {
        out.reset();
    }
    co_return out;
}

}  // namespace

const core::FutureProvider<std::optional<QJsonObject>> selfPublicProfileProvider(
    [](core::Ref& ref) { return readSelfProfile(ref); }, {.name = "selfPublicProfileProvider"});

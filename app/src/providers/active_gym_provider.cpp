#include "providers/active_gym_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"

const core::Provider<std::optional<QString>> apiActiveGymProvider(
    [](core::Ref& ref) {
        const std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        // A change rebuilds this provider; its watchers follow only when the gym differs.
        QObject::connect(api.get(), &ApiClient::activeGymIdChanged, ref.context(), [ref] { ref.invalidateSelf(); });
        return api->activeGymId();
    },
    {.name = "apiActiveGymProvider"});

void watchActiveGym(const core::Ref& ref) { ref.watch(apiActiveGymProvider); }

#include "providers/client_service_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/client_service.h"

const core::Provider<std::shared_ptr<ClientService>> clientServiceProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        PersistentCache* cache = ref.read(persistentCacheProvider);
        // The deleter holds the REST client: the service never outlives it.
        return std::shared_ptr<ClientService>(new ClientService(*api, cache), [api](ClientService* s) { delete s; });
    },
    {.name = "clientServiceProvider"});

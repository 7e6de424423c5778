/*
 * Builds the client's service and its offline actions over the shared REST client, with deleters
 * that keep what each object refers to alive until it is destroyed.
 */
#include "providers/client_service_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "services/sync_queue.h"

const core::Provider<std::shared_ptr<ClientService>> clientServiceProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        // A bare pointer: unlike the REST client, the cache is not kept alive by the service's
        // deleter.
        PersistentCache* cache = ref.read(persistentCacheProvider);
        // The deleter holds the REST client: the service never outlives it.
        return std::shared_ptr<ClientService>(new ClientService(*api, cache), [api](ClientService* s) { delete s; });
    },
    {.name = "clientServiceProvider"});

const core::Provider<std::shared_ptr<OfflineMutations>> offlineMutationsProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        std::shared_ptr<SyncQueue> queue = ref.read(syncQueueProvider);
        // The constructor is given plain references, so the deleter captures both shared pointers;
        // without them the client or the queue could be destroyed first.
        return std::shared_ptr<OfflineMutations>(new OfflineMutations(*api, *queue),
                                                 [api, queue](OfflineMutations* m) { delete m; });
    },
    {.name = "offlineMutationsProvider"});

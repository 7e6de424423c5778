#include "providers/owner_service_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/owner_service.h"

const core::Provider<std::shared_ptr<OwnerService>> ownerServiceProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        // The deleter holds the REST client: the service never outlives it.
        return std::shared_ptr<OwnerService>(new OwnerService(*api), [api](OwnerService* s) { delete s; });
    },
    {.name = "ownerServiceProvider"});

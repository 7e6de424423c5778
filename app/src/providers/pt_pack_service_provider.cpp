#include "providers/pt_pack_service_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/pt_pack_service.h"

const core::Provider<std::shared_ptr<PtPackService>> ptPackServiceProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        // The deleter holds the REST client: the service never outlives it.
        return std::shared_ptr<PtPackService>(new PtPackService(*api), [api](PtPackService* s) { delete s; });
    },
    {.name = "ptPackServiceProvider"});

#include "providers/trainer_service_provider.h"

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/trainer_service.h"

const core::Provider<std::shared_ptr<TrainerService>> trainerServiceProvider(
    [](core::Ref& ref) {
        std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        // The deleter holds the REST client: the service never outlives it.
        return std::shared_ptr<TrainerService>(new TrainerService(*api), [api](TrainerService* s) { delete s; });
    },
    {.name = "trainerServiceProvider"});

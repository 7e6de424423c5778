/*
 * Supplies the shared TrainerService, with the serviceOnApiClient template acting as the
 * provider's build function.
 */
#include "providers/trainer_service_provider.h"

#include "providers/api_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/trainer_service.h"

const core::Provider<std::shared_ptr<TrainerService>> trainerServiceProvider(
    serviceOnApiClient<TrainerService>,
    {.name = "trainerServiceProvider"});

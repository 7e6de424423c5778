/*
 * Instantiates the common REST service factory for PtPackService, including the full class that
 * the template has to construct.
 */
#include "providers/pt_pack_service_provider.h"

#include "providers/api_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/pt_pack_service.h"

const core::Provider<std::shared_ptr<PtPackService>> ptPackServiceProvider(
    serviceOnApiClient<PtPackService>,
    {.name = "ptPackServiceProvider"});

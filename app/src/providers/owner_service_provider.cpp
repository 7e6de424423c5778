/*
 * Instantiates the common REST service factory for OwnerService, which needs the full class, not
 * the header's forward declaration.
 */
#include "providers/owner_service_provider.h"

#include "providers/api_service_provider.h"
#include "services/api_client.h"
#include "services/owner_service.h"

const core::Provider<std::shared_ptr<OwnerService>> ownerServiceProvider(serviceOnApiClient<OwnerService>,
                                                                         {.name = "ownerServiceProvider"});

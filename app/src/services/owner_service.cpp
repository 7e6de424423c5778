/*
 * Binds the service to a client that must outlive it.
 */
#include "services/owner_service.h"

OwnerService::OwnerService(ApiClient& api) : m_api(api) {}

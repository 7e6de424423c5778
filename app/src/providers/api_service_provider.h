#pragma once
// The body of a plain provider holding one role facade (TrainerService,
// StaffService, …) built on the REST client read once from apiClientProvider
// (not watched), so the facade keeps the client it was built with.

#include "core/provider.h"
#include "providers/session_providers.h"

#include <memory>

class ApiClient;

template <class Service>
std::shared_ptr<Service> serviceOnApiClient(core::Ref& ref) {
    std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
    // The deleter holds the REST client: the facade never outlives it.
    return std::shared_ptr<Service>(new Service(*api), [api](Service* s) { delete s; });
}

#pragma once
// The owner's REST facade, one for the whole run. Every owner screen, and the
// screens of other roles that call owner endpoints, read it from here.

#include <memory>

#include "core/provider.h"

class OwnerService;

// Built on the REST client read once (not watched), so the service keeps the
// client it was built with.
extern const core::Provider<std::shared_ptr<OwnerService>> ownerServiceProvider;

#pragma once
// The client's REST facade, one for the whole run. Every screen of every
// role that calls a ClientService method reads it from here, as do the
// diet notifier and the unread-notifications counter.

#include <memory>

#include "core/provider.h"

class ClientService;

// Built on the REST client and the response cache read once (not watched),
// so the service keeps the client it was built with.
extern const core::Provider<std::shared_ptr<ClientService>> clientServiceProvider;

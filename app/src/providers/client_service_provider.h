#pragma once
// The client's REST facade, one for the whole run. Every screen of every
// role that calls a ClientService method reads it from here, as do the
// diet notifier and the unread-notifications counter.

#include <memory>

#include "core/provider.h"

class ClientService;
class OfflineMutations;

// Built on the REST client and the response cache read once (not watched),
// so the service keeps the client it was built with.
extern const core::Provider<std::shared_ptr<ClientService>> clientServiceProvider;

// The offline-capable actions (chat send, like, comment, workout completion)
// over the same REST client and the durable request queue; one for the run.
extern const core::Provider<std::shared_ptr<OfflineMutations>> offlineMutationsProvider;

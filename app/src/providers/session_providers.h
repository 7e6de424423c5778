#pragma once
// The objects the session is built from, one of each per provider container:
// the stores, the REST client, the sign-in calls and the platform layers.
// Tests replace the platform ones with overrides (the in-memory secure
// store, the fake connectivity, the fake hosted database).

#include "core/provider.h"

#include <memory>

namespace platform {
class SecureStore;
class HostedDb;
class HostedDbClient;
class Connectivity;
class Geolocation;
}  // namespace platform
namespace core {
class ProviderContainer;
class Prefs;
class BoxStore;
}  // namespace core
class StorageService;
class ApiClient;
class AuthService;
class LocalDb;
class PersistentCache;
class SyncQueue;
class MoneyIntentStore;

// Platform layers and stores (the program's real ones unless overridden).
extern const core::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider;
extern const core::Provider<std::shared_ptr<core::Prefs>> prefsProvider;
extern const core::Provider<std::shared_ptr<platform::HostedDb>> hostedDbProvider;
extern const core::Provider<std::shared_ptr<platform::Connectivity>> connectivityProvider;
// Where the computer is (the gym discovery's nearest gyms).
extern const core::Provider<std::shared_ptr<platform::Geolocation>> geolocationProvider;
extern const core::Provider<core::BoxStore*> boxStoreProvider;
extern const core::Provider<LocalDb*> localDbProvider;
extern const core::Provider<PersistentCache*> persistentCacheProvider;

// The hosted database's client for realtime channels, or null while it is
// not ready (or not configured, or its provider fails).
platform::HostedDbClient* readyHostedDbClient(core::ProviderContainer& container);

// The session store, the REST client (with the response cache installed) and the sign-in calls.
extern const core::Provider<std::shared_ptr<StorageService>> storageServiceProvider;
extern const core::Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern const core::Provider<std::shared_ptr<AuthService>> authServiceProvider;
// The durable request queue, started by apiClientProvider on the client's HTTP client.
extern const core::Provider<std::shared_ptr<SyncQueue>> syncQueueProvider;
// The session's money intents and their idempotency keys (services/money_intents.h).
extern const core::Provider<std::shared_ptr<MoneyIntentStore>> moneyIntentsProvider;

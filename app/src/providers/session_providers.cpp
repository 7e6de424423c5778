/*
 * Builds the objects a session runs on, each through a provider that reads the providers it needs.
 * Storage stands on the secure store and the prefs, the REST client on storage, and the sign-in
 * service on client, storage and hosted database; the holding helper ties those lifetimes
 * together. Building the client also installs the response cache and starts the sync queue, so
 * reading the client is what sets the queue going. The box store, local database and cache are
 * process-wide instances handed out as raw pointers.
 */
#include "providers/session_providers.h"

#include "core/box_store.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "platform/connectivity.h"
#include "platform/geolocation.h"
#include "platform/hosted_db.h"
#include "platform/keychain_secure_store.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/local_db.h"
#include "services/money_intents.h"
#include "services/offline_mutations.h"
#include "services/persistent_cache.h"
#include "services/storage_service.h"
#include "services/sync_queue.h"
#include "core/log.h"
#include "providers/account_reset.h"

#include <QJsonObject>

namespace {

// A shared object that also keeps the objects it refers to alive.
template <class T, class... Deps>
std::shared_ptr<T> holding(T* object, Deps... deps) {
    // The deleter's captures are released only after its body has run, so the object is deleted
    // while its dependencies still exist. A StorageService, for example, goes before the secure
    // store and prefs it refers to.
    return std::shared_ptr<T>(object, [deps...](T* p) { delete p; });
}

// Starts the request queue on the client without waiting; failures are logged.
void startSessionSyncQueue(SyncQueue* queue, ApiClient* client, PersistentCache* cache, LocalDb* localDb) {
    // The process-wide queue can already be running when another container builds its client; it
    // then stays on the client it was started with.
    if (queue->isStarted()) return;
    // The account the session shows: the session keeps the cache's user scope
    // equal to the signed-in user (the request's own session token is checked too).
    SyncQueue::UserIdProvider currentUserId = [cache] { return cache->cacheUserId(); };
    // The lambda captures nothing and takes the task as a parameter, because parameters are kept
    // in the coroutine's frame while captures would die with the temporary lambda. The returned
    // task is dropped; a QCoro coroutine runs on without it.
    [](QCoro::Task<void> started) -> QCoro::Task<void> {
        try {
            co_await std::move(started);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[SyncQueue] Start failed: ") % QString::fromUtf8(e.what()));
        }
    }(queue->start(client->httpClient(), std::move(currentUserId), OfflineMutations::markDeliveredMessages(*localDb)));
}

}  // namespace

const core::Provider<std::shared_ptr<SyncQueue>> syncQueueProvider(
    [](core::Ref& ref) -> std::shared_ptr<SyncQueue> {
        core::BoxStore* store = ref.read(boxStoreProvider);
        // The real store goes with the process-wide queue, which the container does not own, hence
        // the deleter that does nothing. An overridden store gets a queue of its own that ends
        // with its last holder.
        if (store == &core::BoxStore::instance()) {
            return std::shared_ptr<SyncQueue>(&SyncQueue::instance(), [](SyncQueue*) {});
        }
        auto connectivity = ref.read(connectivityProvider);
        // Only the connectivity is held; the store is a raw pointer and must outlive the queue.
        return holding(new SyncQueue(*store, *connectivity, &ref.clock()), connectivity);
    },
    {.name = "syncQueueProvider"});

const core::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider(
    [](core::Ref&) -> std::shared_ptr<platform::SecureStore> { return std::make_shared<platform::KeychainSecureStore>(); },
    {.name = "secureStoreProvider"});

const core::Provider<std::shared_ptr<core::Prefs>> prefsProvider(
    [](core::Ref&) { return std::make_shared<core::Prefs>(); }, {.name = "prefsProvider"});

const core::Provider<std::shared_ptr<platform::HostedDb>> hostedDbProvider(
    [](core::Ref&) -> std::shared_ptr<platform::HostedDb> { return std::make_shared<platform::DefaultHostedDb>(); },
    {.name = "hostedDbProvider"});

const core::Provider<std::shared_ptr<platform::Geolocation>> geolocationProvider(
    [](core::Ref&) -> std::shared_ptr<platform::Geolocation> { return std::make_shared<platform::SystemGeolocation>(); },
    {.name = "geolocationProvider"});

// Null has three sources here: the provider throws, it yields a null pointer, or the database has
// no client to give. Callers need one null check and no try block.
platform::HostedDbClient* readyHostedDbClient(core::ProviderContainer& container) {
    std::shared_ptr<platform::HostedDb> hosted;
    try {
        hosted = container.read(hostedDbProvider);
    } catch (...) {
        return nullptr;
    }
    return hosted ? hosted->supabaseOrNull() : nullptr;
}

const core::Provider<std::shared_ptr<platform::Connectivity>> connectivityProvider(
    [](core::Ref&) -> std::shared_ptr<platform::Connectivity> { return std::make_shared<platform::SystemConnectivity>(); },
    {.name = "connectivityProvider"});

const core::Provider<core::BoxStore*> boxStoreProvider([](core::Ref&) { return &core::BoxStore::instance(); },
                                                       {.name = "boxStoreProvider"});

const core::Provider<LocalDb*> localDbProvider([](core::Ref&) { return &LocalDb::instance(); }, {.name = "localDbProvider"});

const core::Provider<PersistentCache*> persistentCacheProvider([](core::Ref&) { return &PersistentCache::instance(); },
                                                               {.name = "persistentCacheProvider"});

const core::Provider<std::shared_ptr<StorageService>> storageServiceProvider(
    [](core::Ref& ref) {
        auto secure = ref.read(secureStoreProvider);
        auto prefs = ref.read(prefsProvider);
        return holding(new StorageService(*secure, *prefs, &ref.clock()), secure, prefs);
    },
    {.name = "storageServiceProvider"});

const core::Provider<std::shared_ptr<ApiClient>> apiClientProvider(
    [](core::Ref& ref) {
        auto storage = ref.read(storageServiceProvider);
        auto client = holding(new ApiClient(*storage, &ref.clock()), storage);
        PersistentCache* cache = ref.read(persistentCacheProvider);
        LocalDb* localDb = ref.read(localDbProvider);
        // The cache is installed before the queue is started on this client's HTTP client; keep
        // that order when adding steps.
        client->installResponseCache(*cache, *localDb);
        startSessionSyncQueue(ref.read(syncQueueProvider).get(), client.get(), cache, localDb);
        return client;
    },
    {.name = "apiClientProvider"});

const core::Provider<std::shared_ptr<MoneyIntentStore>> moneyIntentsProvider(
    [](core::Ref& ref) {
        // Kept on disk: an outcome not known when the program closed is checked
        // with the same key after it starts again.
        std::shared_ptr<core::Box> box;
        // A store that cannot be opened does not fail the provider: box stays null and the intent
        // store is built without one, so its intents do not outlast the program.
        try {
            box = ref.read(boxStoreProvider)->open(QStringLiteral("money_intents"), QStringLiteral("[MONEY]"));
        } catch (const core::BoxStoreError& e) {
            core::logLine(QStringLiteral("[MONEY] Intents kept in memory only: ") + e.message());
        }
        return std::make_shared<MoneyIntentStore>(box);
    },
    {.name = "moneyIntentsProvider"});

const core::Provider<std::shared_ptr<AuthService>> authServiceProvider(
    [](core::Ref& ref) {
        auto api = ref.read(apiClientProvider);
        auto storage = ref.read(storageServiceProvider);
        auto hosted = ref.read(hostedDbProvider);
        // The service gets plain references, so all three owners are passed on to be held.
        return holding(new AuthService(*api, *storage, *hosted), api, storage, hosted);
    },
    {.name = "authServiceProvider"});

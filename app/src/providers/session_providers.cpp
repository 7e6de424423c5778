#include "providers/session_providers.h"

#include "core/box_store.h"
#include "core/prefs.h"
#include "platform/connectivity.h"
#include "platform/hosted_db.h"
#include "platform/keychain_secure_store.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"
#include "services/storage_service.h"

namespace {

// A shared object that also keeps the objects it refers to alive.
template <class T, class... Deps>
std::shared_ptr<T> holding(T* object, Deps... deps) {
    return std::shared_ptr<T>(object, [deps...](T* p) { delete p; });
}

}  // namespace

const core::Provider<std::shared_ptr<platform::SecureStore>> secureStoreProvider(
    [](core::Ref&) -> std::shared_ptr<platform::SecureStore> { return std::make_shared<platform::KeychainSecureStore>(); },
    {.name = "secureStoreProvider"});

const core::Provider<std::shared_ptr<core::Prefs>> prefsProvider(
    [](core::Ref&) { return std::make_shared<core::Prefs>(); }, {.name = "prefsProvider"});

const core::Provider<std::shared_ptr<platform::HostedDb>> hostedDbProvider(
    [](core::Ref&) -> std::shared_ptr<platform::HostedDb> { return std::make_shared<platform::DefaultHostedDb>(); },
    {.name = "hostedDbProvider"});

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
        return holding(new StorageService(*secure, *prefs), secure, prefs);
    },
    {.name = "storageServiceProvider"});

const core::Provider<std::shared_ptr<ApiClient>> apiClientProvider(
    [](core::Ref& ref) {
        auto storage = ref.read(storageServiceProvider);
        auto client = holding(new ApiClient(*storage, &ref.clock()), storage);
        client->installResponseCache(*ref.read(persistentCacheProvider), *ref.read(localDbProvider));
        return client;
    },
    {.name = "apiClientProvider"});

const core::Provider<std::shared_ptr<AuthService>> authServiceProvider(
    [](core::Ref& ref) {
        auto api = ref.read(apiClientProvider);
        auto storage = ref.read(storageServiceProvider);
        auto hosted = ref.read(hostedDbProvider);
        return holding(new AuthService(*api, *storage, *hosted), api, storage, hosted);
    },
    {.name = "authServiceProvider"});

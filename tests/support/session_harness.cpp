#include "support/session_harness.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/prefs.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/push_service.h"
#include "providers/session_providers.h"
#include "providers/websocket_providers.h"
#include "services/api_client.h"
#include "services/local_db.h"
#include "services/local_notification_service.h"
#include "services/persistent_cache.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/fake_geolocation.h"
#include "support/fake_hosted_db.h"
#include "support/fake_notification_center.h"
#include "support/fake_push_messaging.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport {

namespace {

// The stores of an ended run whose REST client is still alive (a test's
// widget or task still holds it): the client writes its replies through the
// response cache, the local boxes and the preferences when they come, so
// they stay until the client is gone.
struct KeptStores {
    std::weak_ptr<ApiClient> api;
    std::vector<std::shared_ptr<void>> stores;  // in the order they are let go
};

std::vector<KeptStores>& keptStores() {
    static std::vector<KeptStores> kept;
    return kept;
}

void releaseStoresOfEndedClients() {
    auto& kept = keptStores();
    for (auto it = kept.begin(); it != kept.end();) {
        if (!it->api.expired()) {
            ++it;
            continue;
        }
        for (auto& store : it->stores) store.reset();
        it = kept.erase(it);
    }
}

}  // namespace

SessionHarness::SessionHarness(fake::FakeBackend& backend, core::Clock* clock, Places places)
    : secure(std::make_shared<MemorySecureStore>()),
      hostedDb(std::make_shared<FakeHostedDb>()),
      connectivity(std::make_shared<FakeConnectivity>()),
      geolocation(std::make_shared<FakeGeolocation>()),
      desktop(std::make_shared<FakeNotificationCenter>()),
      push(std::make_shared<FakePushMessaging>()),
      m_backend(backend),
      m_clock(clock) {
    ApiConfig::setBaseUrl(backend.baseUrl());
    if (places.prefsPath.isEmpty() || places.boxDir.isEmpty()) {
        const QString root = freshDir(QStringLiteral("session"));
        places = {root + QStringLiteral("/prefs.ini"), root + QStringLiteral("/boxes")};
    }
    m_prefsPath = places.prefsPath;
    m_boxDir = places.boxDir;
    run(hostedDb->start());
    notices = std::make_shared<LocalNotificationService>(desktop.get(), nullptr, clock);
    run(notices->init());
    restart();
}

SessionHarness::~SessionHarness() {
    stop();
    ApiConfig::setBaseUrl({});
}

void SessionHarness::restart() {
    // A task of the ended run that still holds its REST client waits on the
    // clock (a retry, a pause between requests): the clock moves on in the
    // new run, and the task would then write through stores that are gone.
    if (!stop()) {
        ADD_FAILURE() << "a task of the ended run still waits on the clock with its REST client; "
                         "move the clock only while nothing is on the wire (waitUntilQuiet, advanceQuietly)";
    }
    prefs = std::make_shared<core::Prefs>(m_prefsPath);
    m_boxes = std::make_unique<core::BoxStore>(m_boxDir);
    m_localDb = std::make_unique<LocalDb>(*m_boxes);
    run(m_localDb->init());
    m_cache = std::make_unique<PersistentCache>(*m_boxes, m_clock);
    m_container = std::make_unique<core::ProviderContainer>(
        std::initializer_list<core::Override>{
            core::override(secureStoreProvider, std::shared_ptr<platform::SecureStore>(secure)),
            core::override(prefsProvider, prefs),
            core::override(hostedDbProvider, std::shared_ptr<platform::HostedDb>(hostedDb)),
            core::override(connectivityProvider, std::shared_ptr<platform::Connectivity>(connectivity)),
            core::override(geolocationProvider, std::shared_ptr<platform::Geolocation>(geolocation)),
            core::override(boxStoreProvider, m_boxes.get()),
            core::override(localDbProvider, m_localDb.get()),
            core::override(persistentCacheProvider, m_cache.get()),
            core::override(localNotificationsProvider, notices.get()),
            core::override(pushMessagingProvider, std::shared_ptr<platform::PushMessaging>(push)),
        },
        m_clock);
}

bool SessionHarness::stop() {
    // A request still under way keeps the REST client alive (the task that
    // waits for it holds the service) and, when its reply comes, writes to
    // the response cache: let such replies arrive before the stores go.
    // Answers a test held back and never let go are let go now.
    std::weak_ptr<ApiClient> api;
    if (m_container && m_container->exists(apiClientProvider)) api = m_container->read(apiClientProvider);
    m_container.reset();
    m_backend.releaseHeld();
    // A task that holds it while it waits on the clock, between requests,
    // would wait for ever: what is waited for is the answers on their way
    // and the turns in which their tasks resume.
    if (!api.expired() && !waitUntil([&api] { return api.expired(); }, 0)) waitUntilQuiet();
    const bool released = api.expired();
    releaseStoresOfEndedClients();
    if (!released) {
        KeptStores kept{api, {}};
        kept.stores.push_back(std::shared_ptr<void>(std::move(m_cache)));
        kept.stores.push_back(std::shared_ptr<void>(std::move(m_localDb)));
        kept.stores.push_back(std::shared_ptr<void>(std::move(m_boxes)));
        kept.stores.push_back(std::static_pointer_cast<void>(std::move(prefs)));
        keptStores().push_back(std::move(kept));
    }
    m_cache.reset();
    m_localDb.reset();
    m_boxes.reset();
    prefs.reset();
    return released;
}

AuthNotifier& SessionHarness::notifier() {
    return m_container->notifier(authProvider);
}

AuthState SessionHarness::state() {
    return m_container->read(authProvider);
}

AuthState SessionHarness::settled() {
    waitUntil([&] {
        const AuthStatus s = state().status;
        return s != AuthStatus::initial && s != AuthStatus::loading;
    });
    return state();
}

bool SessionHarness::signIn(const QString& username, const QString& password) {
    run(notifier().login(username, password));
    return state().status == AuthStatus::authenticated;
}

}  // namespace testsupport

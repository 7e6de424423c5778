#pragma once
// A program run over real stores in a temporary folder, talking to the fake
// backend: a provider container whose secure store, preferences, hosted
// database, connectivity, boxes and cache are the test's. `restart()`
// starts a new run over the same stores.

#include "core/clock.h"
#include "core/provider_container.h"
#include "providers/auth_state.h"

#include <QString>
#include <memory>

namespace core {
class BoxStore;
class Prefs;
}
class LocalDb;
class LocalNotificationService;
class PersistentCache;
class AuthNotifier;

namespace fake {
class FakeBackend;
}

namespace testsupport {

class MemorySecureStore;
class FakeHostedDb;
class FakeConnectivity;
class FakeGeolocation;
class FakeNotificationCenter;
class FakePushMessaging;

class SessionHarness {
public:
    // Where the run keeps its preferences and boxes: by default a fresh
    // folder of the test root; a test of the program's own places passes
    // them (the preferences file and box folder of its current HOME).
    struct Places {
        QString prefsPath;
        QString boxDir;
    };
    // The backend must be listening; its URL becomes the program's base URL.
    SessionHarness(fake::FakeBackend& backend, core::Clock* clock = nullptr, Places places = {});
    ~SessionHarness();

    void restart();
    // Ends the run; false when a task of it still holds its REST client.
    bool stop();

    core::ProviderContainer& container() { return *m_container; }
    // The folder of the run's boxes (one folder per box).
    QString boxFolder() const { return m_boxDir; }
    // The run's box store (what is on disk, read past the caches in front of it).
    core::BoxStore& boxes() { return *m_boxes; }
    AuthNotifier& notifier();
    AuthState state();
    // Waits until the session restore at start has ended.
    AuthState settled();
    // Signs in with the demo password; answers whether the session is authenticated.
    bool signIn(const QString& username, const QString& password = QStringLiteral("demo1234"));

    std::shared_ptr<MemorySecureStore> secure;
    std::shared_ptr<FakeHostedDb> hostedDb;
    std::shared_ptr<FakeConnectivity> connectivity;
    // The position source (geolocationProvider); one for all runs.
    std::shared_ptr<FakeGeolocation> geolocation;
    std::shared_ptr<core::Prefs> prefs;
    // The run's local notifications (localNotificationsProvider), shown on a
    // fake desktop that keeps them for the test; one for all runs.
    std::shared_ptr<FakeNotificationCenter> desktop;
    std::shared_ptr<LocalNotificationService> notices;
    // The run's push messaging (pushMessagingProvider); one for all runs.
    std::shared_ptr<FakePushMessaging> push;

private:
    fake::FakeBackend& m_backend;
    core::Clock* m_clock;
    QString m_prefsPath;
    QString m_boxDir;
    std::unique_ptr<core::BoxStore> m_boxes;
    std::unique_ptr<LocalDb> m_localDb;
    std::unique_ptr<PersistentCache> m_cache;
    std::unique_ptr<core::ProviderContainer> m_container;
};

}  // namespace testsupport

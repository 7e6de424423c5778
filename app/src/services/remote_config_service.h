#pragma once
// Remote configuration at start-up: registers the in-app defaults of the
// remote keys, applies the client settings, fetches and activates the remote
// values once, then activates every live update for the rest of the process.
// No feature reads the keys yet; one that does reads the client's active
// value (which falls back to the default below).

#include <QObject>
#include <QVariantMap>
#include <functional>

#include <qcoro/qcorotask.h>

#include "platform/remote_config.h"

class RemoteConfigService final : public QObject {
    Q_OBJECT
public:
    // Whether Firebase has an initialised app (its start-up step succeeded).
    using FirebaseAppCheck = std::function<bool()>;
    // Hands out the remote-configuration client; may throw.
    using ClientSource = std::function<platform::RemoteConfigClient&()>;

    // Empty hooks: Firebase counts as initialised, and the client is platform::remoteConfigClient().
    explicit RemoteConfigService(FirebaseAppCheck hasFirebaseApp = {}, ClientSource clientSource = {},
                                 QObject* parent = nullptr);

    // The process's instance.
    static RemoteConfigService& I();

    // Start-up wires these before init.
    void setFirebaseAppCheck(FirebaseAppCheck check) { m_hasFirebaseApp = std::move(check); }
    void setClientSource(ClientSource source) { m_clientSource = std::move(source); }

    // Without a Firebase app: returns at once, no log line. Otherwise takes the
    // client, registers defaults(), applies settings(), fetches and activates,
    // logs "[RC] Activated. feed_page_size=<n>" and subscribes to live updates
    // (each one activated, then "[RC] Live update activated"; its failure is
    // ignored silently). Any failure on the way logs "[RC] Init failed: <error>"
    // and makes no subscription. Never throws.
    QCoro::Task<void> init();

    // The client once init has obtained it, else nullptr.
    platform::RemoteConfigClient* client() const { return m_client; }

    // The ten in-app defaults.
    static QVariantMap defaults();
    // Fetch time-out 10 s, minimum fetch interval 3600 s.
    static platform::RemoteConfigSettings settings();

private:
    QCoro::Task<void> activateLiveUpdate();

    FirebaseAppCheck m_hasFirebaseApp;
    ClientSource m_clientSource;
    platform::RemoteConfigClient* m_client = nullptr;
};

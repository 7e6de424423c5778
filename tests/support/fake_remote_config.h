#pragma once
// A remote-configuration client a test scripts: the remote values a fetch
// delivers, a failing fetch, a fetch that takes time (timed out at the
// fetch time-out of its settings, on the process clock), live updates pushed
// by hand, and a failing activation. Records every call in order.

#include "platform/remote_config.h"

#include <optional>

namespace testsupport {

class FakeRemoteConfig final : public platform::RemoteConfigClient {
    Q_OBJECT
public:
    using platform::RemoteConfigClient::RemoteConfigClient;

    QCoro::Task<void> setDefaults(QVariantMap defaults) override;
    QCoro::Task<void> setSettings(platform::RemoteConfigSettings settings) override;
    QCoro::Task<bool> fetchAndActivate() override;
    QCoro::Task<bool> activate() override;
    std::optional<QVariant> value(const QString& key) const override;

    // The values the next successful fetch delivers (remote values are texts).
    void setRemoteValues(QVariantMap values) { m_remote = std::move(values); }
    // While set, a fetch throws RemoteConfigError(message) (after its delay).
    void setFetchFailure(std::optional<QString> message) { m_fetchFailure = std::move(message); }
    // How long a fetch takes on the clock; at the fetch time-out or beyond it
    // throws RemoteConfigError("fetch timed out") when the time-out runs out.
    void setFetchDelayMs(qint64 ms) { m_fetchDelayMs = ms; }
    // While set, activate() throws RemoteConfigError("activate failed").
    void setActivateFailing(bool failing) { m_activateFailing = failing; }
    // A live update: values become the fetched ones and configUpdated names their keys.
    void pushUpdate(const QVariantMap& values);

    // "setDefaults", "setSettings", "fetchAndActivate", "activate" in call order.
    const QStringList& calls() const { return m_calls; }
    const QVariantMap& defaults() const { return m_defaults; }
    std::optional<platform::RemoteConfigSettings> settings() const { return m_settings; }
    // Whether a live-update subscriber is connected.
    bool hasLiveUpdateSubscriber() const;

private:
    bool activateFetched();

    QVariantMap m_defaults;
    QVariantMap m_remote;
    QVariantMap m_fetched;
    QVariantMap m_active;
    std::optional<platform::RemoteConfigSettings> m_settings;
    std::optional<QString> m_fetchFailure;
    qint64 m_fetchDelayMs = 0;
    bool m_activateFailing = false;
    QStringList m_calls;
};

}  // namespace testsupport

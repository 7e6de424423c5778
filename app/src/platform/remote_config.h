#pragma once
// Our layer for remote configuration (Firebase Remote Config on the platforms
// that have it): in-app defaults, client settings, a fetch that activates the
// remote values, and a live-update signal naming the keys that changed.
// A getter answers the active remote value of a key, else its registered
// default, else false / 0 / the empty text.
//
// This platform has no remote-configuration service: `DefaultRemoteConfigClient`
// serves the defaults, and its fetch logs that and fails with "no service".

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

// A failure of the remote-configuration layer (no service, a failed or timed-out fetch).
class RemoteConfigError : public std::runtime_error {
public:
    explicit RemoteConfigError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct RemoteConfigSettings {
    std::chrono::seconds fetchTimeout{60};
    std::chrono::seconds minimumFetchInterval{43200};
};

class RemoteConfigClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RemoteConfigClient() override = default;

    // Registers the in-app defaults (key → bool, integer or text).
    virtual QCoro::Task<void> setDefaults(QVariantMap defaults) = 0;
    virtual QCoro::Task<void> setSettings(RemoteConfigSettings settings) = 0;
    // Fetches the remote values and activates them; throws RemoteConfigError
    // when the fetch fails or exceeds the fetch time-out. Answers whether
    // activation changed the active values.
    virtual QCoro::Task<bool> fetchAndActivate() = 0;
    // Activates the values fetched last (those of a live update); answers
    // whether that changed the active values. May throw RemoteConfigError.
    virtual QCoro::Task<bool> activate() = 0;

    // The active value of key: the activated remote value, else the default, else none.
    virtual std::optional<QVariant> value(const QString& key) const = 0;

    bool getBool(const QString& key) const;
    qint64 getInt(const QString& key) const;
    QString getString(const QString& key) const;

Q_SIGNALS:
    // Live update: new remote values were fetched for these keys (not yet active).
    void configUpdated(QStringList updatedKeys);
};

// This platform's client: no remote service, so the defaults are what it serves.
class DefaultRemoteConfigClient final : public RemoteConfigClient {
    Q_OBJECT
public:
    using RemoteConfigClient::RemoteConfigClient;

    QCoro::Task<void> setDefaults(QVariantMap defaults) override;
    QCoro::Task<void> setSettings(RemoteConfigSettings settings) override;
    // Logs "[RemoteConfig] No remote configuration service on this platform;
    // serving the in-app defaults" and throws RemoteConfigError
    // ("no service: remote configuration is not available on this platform").
    QCoro::Task<bool> fetchAndActivate() override;
    // Nothing was ever fetched: answers false.
    QCoro::Task<bool> activate() override;
    std::optional<QVariant> value(const QString& key) const override;

    RemoteConfigSettings settings() const { return m_settings; }

private:
    QVariantMap m_defaults;
    RemoteConfigSettings m_settings;
};

// The process's client (a DefaultRemoteConfigClient).
RemoteConfigClient& remoteConfigClient();

}  // namespace platform

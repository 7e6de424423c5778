/*
 * Turns loosely typed configuration values into bool, integer and text. The typed getters all read
 * through value(), which here looks in the map last handed to setDefaults; a missing key gives
 * false, 0 or an empty string. Fetching never alters that map.
 */
#include "platform/remote_config.h"

#include "core/log.h"

namespace platform {

namespace {

bool remoteConfigTextIsTrue(const QString& text) {
    static const QStringList truthy = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("t"),
                                       QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("on")};
    // " Yes " counts as true; text outside the list is false, even "2", although a stored number 2
    // is true in getBool.
    return truthy.contains(text.trimmed(), Qt::CaseInsensitive);
}

}  // namespace

bool RemoteConfigClient::getBool(const QString& key) const {
    const auto v = value(key);
    if (!v) return false;
    switch (v->typeId()) {
    case QMetaType::Bool:
        return v->toBool();
    case QMetaType::QString:
        return remoteConfigTextIsTrue(v->toString());
    default:
        return v->toDouble() != 0;
    }
}

qint64 RemoteConfigClient::getInt(const QString& key) const {
    const auto v = value(key);
    // Without this check QVariant would convert true to 1.
    if (!v || v->typeId() == QMetaType::Bool) return 0;
    bool ok = false;
    // Text is parsed here so that spaces around it are dropped: " 42 " gives 42, while "4.5" fails
    // to parse and ends as 0.
    const qint64 n = v->typeId() == QMetaType::QString ? v->toString().trimmed().toLongLong(&ok) : v->toLongLong(&ok);
    return ok ? n : 0;
}

QString RemoteConfigClient::getString(const QString& key) const {
    const auto v = value(key);
    if (!v) return QString();
    if (v->typeId() == QMetaType::Bool) return v->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v->toString();
}

QCoro::Task<void> DefaultRemoteConfigClient::setDefaults(QVariantMap defaults) {
    m_defaults = std::move(defaults);
    co_return;
}

QCoro::Task<void> DefaultRemoteConfigClient::setSettings(RemoteConfigSettings settings) {
    m_settings = settings;
    co_return;
}

QCoro::Task<bool> DefaultRemoteConfigClient::fetchAndActivate() {
    core::logLine(QStringLiteral("[RemoteConfig] No remote configuration service on this platform; "
                                 "serving the in-app defaults"));
    throw RemoteConfigError(QStringLiteral("no service: remote configuration is not available on this platform"));
    // Never reached, but the keyword makes this function a coroutine: the exception is kept in the
    // task and rethrown to whoever awaits it, rather than leaving the call itself.
    co_return false;
}

QCoro::Task<bool> DefaultRemoteConfigClient::activate() {
    co_return false;
}

std::optional<QVariant> DefaultRemoteConfigClient::value(const QString& key) const {
    const auto it = m_defaults.constFind(key);
    if (it == m_defaults.cend()) return std::nullopt;
    return *it;
}

RemoteConfigClient& remoteConfigClient() {
    static auto* client = new DefaultRemoteConfigClient();  // lives for the whole process
    return *client;
}

}  // namespace platform

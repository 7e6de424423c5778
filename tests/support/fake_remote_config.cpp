/*
 * Plays a remote configuration from scripted state: a fetch or a push puts values into the fetched
 * map, and an activation moves them from there into the active map. Reads see the active map first
 * and the defaults behind it. A push stops at the fetched stage, so its values become readable
 * only after an activation.
 */
#include "support/fake_remote_config.h"

#include "core/clock.h"

#include <QMetaMethod>

namespace testsupport {

QCoro::Task<void> FakeRemoteConfig::setDefaults(QVariantMap defaults) {
    m_calls << QStringLiteral("setDefaults");
    m_defaults = std::move(defaults);
    co_return;
}

QCoro::Task<void> FakeRemoteConfig::setSettings(platform::RemoteConfigSettings settings) {
    m_calls << QStringLiteral("setSettings");
    m_settings = settings;
    co_return;
}

QCoro::Task<bool> FakeRemoteConfig::fetchAndActivate() {
    m_calls << QStringLiteral("fetchAndActivate");
    const qint64 timeoutMs =
        std::chrono::milliseconds(m_settings.value_or(platform::RemoteConfigSettings()).fetchTimeout).count();
    // Equality counts as timed out: with a time-out of 10000 ms, a delay of 10000 waits 10000 and
    // throws, while 9999 waits 9999 and goes on to the scripted failure. Before setSettings the
    // default-constructed time-out applies.
    if (m_fetchDelayMs >= timeoutMs) {
        co_await core::Clock::instance().sleep(timeoutMs);
        throw platform::RemoteConfigError(QStringLiteral("fetch timed out"));
    }
    if (m_fetchDelayMs > 0) co_await core::Clock::instance().sleep(m_fetchDelayMs);
    if (m_fetchFailure) throw platform::RemoteConfigError(*m_fetchFailure);
    m_fetched = m_remote;
    co_return activateFetched();
}

QCoro::Task<bool> FakeRemoteConfig::activate() {
    m_calls << QStringLiteral("activate");
    if (m_activateFailing) throw platform::RemoteConfigError(QStringLiteral("activate failed"));
    co_return activateFetched();
}

bool FakeRemoteConfig::activateFetched() {
    bool changed = false;
    for (auto it = m_fetched.cbegin(); it != m_fetched.cend(); ++it) {
        // Compares with the active values alone, so a key that is new here counts as changed even
        // when its value equals the default.
        if (m_active.value(it.key()) != it.value()) changed = true;
        m_active.insert(it.key(), it.value());
    }
    m_fetched.clear();
    return changed;
}

std::optional<QVariant> FakeRemoteConfig::value(const QString& key) const {
    if (const auto it = m_active.constFind(key); it != m_active.cend()) return *it;
    if (const auto it = m_defaults.constFind(key); it != m_defaults.cend()) return *it;
    return std::nullopt;
}

void FakeRemoteConfig::pushUpdate(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) m_fetched.insert(it.key(), it.value());
    Q_EMIT configUpdated(values.keys());
}

bool FakeRemoteConfig::hasLiveUpdateSubscriber() const {
    return isSignalConnected(QMetaMethod::fromSignal(&platform::RemoteConfigClient::configUpdated));
}

}  // namespace testsupport

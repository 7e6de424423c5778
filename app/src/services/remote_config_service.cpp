/*
 * Brings remote configuration up in one coroutine and then leaves a signal connection behind that
 * activates later updates. Both coroutines catch whatever the client throws, so a failure here
 * does not reach the caller.
 */
#include "services/remote_config_service.h"

#include "core/async_value.h"
#include "core/log.h"

RemoteConfigService::RemoteConfigService(FirebaseAppCheck hasFirebaseApp, ClientSource clientSource, QObject* parent)
    : QObject(parent), m_hasFirebaseApp(std::move(hasFirebaseApp)), m_clientSource(std::move(clientSource)) {}

RemoteConfigService& RemoteConfigService::I() {
    // A QObject belongs to the thread that creates it, so the first caller of I() decides the
    // instance's thread.
    static auto* instance = new RemoteConfigService();  // lives for the whole process
    return *instance;
}

QVariantMap RemoteConfigService::defaults() {
    return {
        {QStringLiteral("offline_queue_enabled"), true},
        {QStringLiteral("community_enabled"), true},
        {QStringLiteral("nutrition_ai_enabled"), true},
        {QStringLiteral("rate_prompt_enabled"), true},
        {QStringLiteral("kill_workout_coop"), false},
        {QStringLiteral("kill_leaderboard"), false},
        {QStringLiteral("feed_page_size"), 20},
        {QStringLiteral("rate_prompt_workouts_required"), 5},
        {QStringLiteral("min_supported_build"), 1},
        {QStringLiteral("info_banner_text"), QString()},
    };
}

platform::RemoteConfigSettings RemoteConfigService::settings() {
    platform::RemoteConfigSettings s;
    s.fetchTimeout = std::chrono::seconds(10);
    s.minimumFetchInterval = std::chrono::seconds(3600);
    return s;
}

QCoro::Task<void> RemoteConfigService::init() {
    if (m_hasFirebaseApp && !m_hasFirebaseApp()) co_return;
    try {
        platform::RemoteConfigClient& client = m_clientSource ? m_clientSource() : platform::remoteConfigClient();
        // Stored before the first await, so a non-null client() does not prove that the activation
        // succeeded.
        m_client = &client;
        const QVariantMap defaultValues = defaults();
        // Defaults and settings go in before the fetch, so the time-out and interval already apply
        // to it and keys the server lacks have a value.
        co_await client.setDefaults(defaultValues);
        const platform::RemoteConfigSettings clientSettings = settings();
        co_await client.setSettings(clientSettings);
        co_await client.fetchAndActivate();
        core::logLine(QStringLiteral("[RC] Activated. feed_page_size=") +
                      QString::number(client.getInt(QStringLiteral("feed_page_size"))));
        // Each successful init() adds a connection, so it should run once: after two, one update
        // would activate twice. With this as context, the connection ends with the service.
        connect(&client, &platform::RemoteConfigClient::configUpdated, this,
                [this](const QStringList&) { activateLiveUpdate(); });
    } catch (...) {
        core::logLine(QStringLiteral("[RC] Init failed: ") + core::errorText(std::current_exception()));
    }
}

QCoro::Task<void> RemoteConfigService::activateLiveUpdate() {
    // Not null here, since the subscription is made after init() has stored the client.
    platform::RemoteConfigClient* client = m_client;
    try {
        co_await client->activate();
        core::logLine(QStringLiteral("[RC] Live update activated"));
    } catch (...) {
        // ignored without a log line
    }
}

#pragma once
// Our layer for the hosted database service (Supabase): its client is
// started once per run with the project URL and the anonymous key of the
// build; the rest of the program asks for it through `supabaseOrNull` and
// lives without it when it did not start (not configured, or a failed start).
//
// What the client offers here: the realtime access token of the signed-in
// user (set after every sign-in and on restore), the realtime channels of
// row changes (platform/hosted_realtime: one websocket to the project) and
// the public addresses of storage objects.
//
// Also here: the background refresh task, an entry point for a platform
// background-task service that fills the response cache while the program is
// not in front. A desktop has no such service, so the program never schedules
// it (see `backgroundSyncDispatcher`).

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace core {
class Clock;
}

namespace platform {

class SecureStore;

// A failure of the hosted database layer: not configured, a failed start, or
// a client asked for before it started ("Supabase not initialized").
class HostedDbError : public std::runtime_error {
public:
    explicit HostedDbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The two settings of the build (CMake: MOVARA_SUPABASE_URL, MOVARA_SUPABASE_ANON_KEY).
struct HostedDbSettings {
    QString url;      // project URL, e.g. "https://abcd.supabase.co"
    QString anonKey;  // the anonymous access key; never logged

    static HostedDbSettings fromBuild();
    // The build's, unless the development settings MOVARA_SUPABASE_URL and
    // MOVARA_SUPABASE_ANON_KEY both give others (scripts/run points them at
    // the demo backend's realtime endpoint).
    static HostedDbSettings forThisRun();
    bool isConfigured() const { return !url.isEmpty() && !anonKey.isEmpty(); }
};

// One row-change subscription of a realtime channel: the event ("INSERT",
// "UPDATE", "DELETE" or "*"), the table of the default schema and an
// optional filter ("column=eq.value").
struct RealtimeBinding {
    QString event;
    QString table;
    QString filter;
};

// A row change as delivered: the binding's table and the new record.
struct RealtimeChange {
    QString table;
    QString event;
    QJsonObject record;
};

// What a shared channel of the computers of a gym delivers (subscribeShared),
// each on the UI thread: its messages in the order the service relays them
// to every member (the sender's own included), the members present (the
// whole state on every join, then what joined and left) and whether it is
// joined now.
struct RealtimeSharedEvents {
    std::function<void(const QString& event, const QJsonObject& payload)> onMessage;
    // key -> list of the metas that member tracks (each an object).
    std::function<void(const QHash<QString, QJsonArray>& present)> onPresence;
    std::function<void(bool joined)> onJoined;
};

// An open channel; destroying it unsubscribes.
class RealtimeChannel {
public:
    virtual ~RealtimeChannel() = default;
    virtual QString name() const = 0;
    // A message to every member of a shared channel (the sender too); false
    // when it could not go (not joined, or a channel of row changes only).
    virtual bool send(const QString& /*event*/, const QJsonObject& /*payload*/) { return false; }
    // What this member shows the others while it stays (a shared channel only).
    virtual bool track(const QJsonObject& /*meta*/) { return false; }
    virtual bool isJoined() const { return false; }
};

// The hosted database client: one per process, made by `initSupabase`.
class HostedDbClient {
public:
    virtual ~HostedDbClient() = default;

    // The project URL without a trailing slash.
    virtual QString projectUrl() const = 0;
    // The anonymous access key the realtime and storage requests carry (never logged).
    virtual QString anonKey() const = 0;
    // Authorises the realtime connection with the signed-in user's realtime
    // token. May throw; callers ignore its errors.
    virtual void setRealtimeAuth(const QString& accessToken) = 0;
    // The token last given to setRealtimeAuth (none before the first).
    virtual std::optional<QString> realtimeAccessToken() const = 0;

    // Subscribes a channel to row changes; each change of a binding calls
    // onChange on the UI thread until the channel is destroyed. Throws
    // HostedDbError when the client has no realtime connection (the base
    // class) or its address cannot carry one.
    virtual std::unique_ptr<RealtimeChannel> subscribe(const QString& name, const QList<RealtimeBinding>& bindings,
                                                       std::function<void(const RealtimeChange&)> onChange);
    // Joins a shared channel of messages and presence under this member's
    // key (the service keeps who is present and relays every message to
    // every member in one order). Throws HostedDbError as subscribe does.
    virtual std::unique_ptr<RealtimeChannel> subscribeShared(const QString& name, const QString& presenceKey,
                                                             RealtimeSharedEvents events);

    // projectUrl + "/storage/v1/object/public/" + bucket + "/" + object path,
    // the bucket and each "/"-separated part of the path percent-encoded as
    // one path segment.
    QString storagePublicUrl(const QString& bucket, const QString& objectPath) const;
};

// The layer: start, ready flag and access to the client.
class HostedDb {
public:
    virtual ~HostedDb() = default;

    // Starts the client (session storage, realtime, storage access). Completes
    // when it is ready; throws HostedDbError when the build has no URL or key
    // ("Supabase not configured") or the start fails. A second call after a
    // successful one does nothing.
    virtual QCoro::Task<void> initSupabase() = 0;

    // The start-up step: waits for `initSupabase`; on success sets
    // `supabaseReady`, on failure leaves it false and only logs. Runs once per
    // run: later calls answer the first outcome and start nothing. Never throws.
    QCoro::Task<bool> start();

    // False at start; true once `start` saw `initSupabase` complete.
    bool supabaseReady() const { return m_ready; }
    // The client when `supabaseReady`, else nullptr.
    HostedDbClient* supabaseOrNull();
    // The client when `supabaseReady`; otherwise throws HostedDbError("Supabase not initialized").
    HostedDbClient& supabase();

protected:
    // The client made by `initSupabase`, or nullptr.
    virtual HostedDbClient* client() = 0;

private:
    bool m_started = false;
    bool m_ready = false;
};

// The program's layer: a client configured from the build settings. Without
// a URL or key it reports itself absent (initSupabase throws "Supabase not configured").
class DefaultHostedDb final : public HostedDb {
public:
    explicit DefaultHostedDb(HostedDbSettings settings = HostedDbSettings::forThisRun());
    ~DefaultHostedDb() override;

    QCoro::Task<void> initSupabase() override;

protected:
    HostedDbClient* client() override;

private:
    class Client;
    HostedDbSettings m_settings;
    std::unique_ptr<Client> m_client;
};

// ---- background refresh task ----

// The paths the background task refreshes, in this order.
QStringList backgroundSyncPaths();
// The task identifier: the app's reverse-domain identifier (build setting
// MOVARA_APP_ID) followed by ".backgroundSync".
QString backgroundSyncTaskId();

// What the background task needs of the response cache.
class BackgroundSyncCache {
public:
    virtual ~BackgroundSyncCache() = default;
    virtual QCoro::Task<void> write(const QString& path, const QJsonValue& body) = 0;
    virtual bool supportsIncremental(const QString& path) const = 0;
    virtual QCoro::Task<void> markSynced(const QString& path) = 0;
};

// Installs the background task handler with the platform's background-task
// service. The desktop has no such service: this logs that once and installs
// nothing, so `backgroundSyncTask` never runs in the program.
void backgroundSyncDispatcher();

// The handler the service would call. Another task name or no stored session
// token: nothing is sent. Otherwise GETs each path of `backgroundSyncPaths`
// on a client of its own (the backend base URL, connect 10 s, receive 15 s,
// the bearer token, no interceptors), writes each 2xx body to the cache and
// its sync stamp where the cache keeps one; a failing path is skipped. Logs
// "[BG_SYNC] Background sync completed" (or "... failed: " + error) and always
// answers true (success).
QCoro::Task<bool> backgroundSyncTask(QString taskName, SecureStore& secure, BackgroundSyncCache& cache,
                                     core::Clock* clock = nullptr);

}  // namespace platform

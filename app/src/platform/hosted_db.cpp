/*
 * Sets up the client for the hosted database and holds the task that refreshes cached API replies.
 * HostedDb::start() runs initSupabase() once, and until that has succeeded supabaseOrNull() gives
 * null and supabase() throws. The client passes channel subscriptions and the access token on to
 * one realtime connection that it owns. The refresh task stands apart from the client: it reads
 * the session token from the secure store, fetches a fixed list of paths over HTTP and writes the
 * replies to the cache it is given.
 */
#include "platform/hosted_db.h"

#include "build_settings.h"

#include "config/api_config.h"
#include "core/http_client.h"
#include "core/log.h"
#include "platform/hosted_realtime.h"
#include "platform/secure_store.h"

#include <QUrl>

namespace platform {

namespace hosted_db_detail {

constexpr int kBackgroundConnectTimeoutMs = 10000;
constexpr int kBackgroundReceiveTimeoutMs = 15000;

QString withoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

}  // namespace hosted_db_detail

// ---- settings ----

HostedDbSettings HostedDbSettings::fromBuild() {
    return {QString::fromUtf8(MOVARA_SUPABASE_URL), QString::fromUtf8(MOVARA_SUPABASE_ANON_KEY)};
}

HostedDbSettings HostedDbSettings::forThisRun() {
    const QString url = qEnvironmentVariable("MOVARA_SUPABASE_URL").trimmed();
    const QString key = qEnvironmentVariable("MOVARA_SUPABASE_ANON_KEY").trimmed();
    // The environment counts only when both values are set. With one missing, both come from the
    // build, so a URL is never paired with the key of another source.
    if (!url.isEmpty() && !key.isEmpty()) return {url, key};
    return fromBuild();
}

// ---- client ----

QString HostedDbClient::storagePublicUrl(const QString& bucket, const QString& objectPath) const {
    QString url = projectUrl() % QStringLiteral("/storage/v1/object/public/") % http::encodePathSegment(bucket);
    // Each segment is encoded on its own, so the slashes between them stay separators. Empty
    // segments are dropped: the path "/a//b c.png" ends up as the two segments "a" and "b c.png",
    // the space being encoded.
    const QStringList parts = objectPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) url += QLatin1Char('/') % http::encodePathSegment(part);
    return url;
}

// The desktop client: it keeps what the realtime and storage sides need and
// the one realtime connection (opened with the first channel).
// There is no session storage of its own: the session lives in StorageService.
class DefaultHostedDb::Client final : public HostedDbClient {
public:
    // The connection is built from the members, as the parameters have been moved from by then.
    // That relies on m_url and m_anonKey being declared before m_realtime.
    Client(QString url, QString anonKey)
        : m_url(std::move(url)), m_anonKey(std::move(anonKey)), m_realtime(std::make_unique<RealtimeConnection>(m_url, m_anonKey)) {}

    QString projectUrl() const override { return m_url; }
    QString anonKey() const override { return m_anonKey; }
    void setRealtimeAuth(const QString& accessToken) override {
        // A copy is kept next to the one handed to the connection, so that realtimeAccessToken()
        // can return it; until the first call here it returns none.
        m_realtimeToken = accessToken;
        m_realtime->setAccessToken(accessToken);
    }
    std::optional<QString> realtimeAccessToken() const override { return m_realtimeToken; }
    std::unique_ptr<RealtimeChannel> subscribe(const QString& name, const QList<RealtimeBinding>& bindings,
                                               std::function<void(const RealtimeChange&)> onChange) override {
        return m_realtime->subscribe(name, bindings, std::move(onChange));
    }
    std::unique_ptr<RealtimeChannel> subscribeShared(const QString& name, const QString& presenceKey,
                                                     RealtimeSharedEvents events) override {
        return m_realtime->subscribeShared(name, presenceKey, std::move(events));
    }

private:
    QString m_url;
    QString m_anonKey;
    std::optional<QString> m_realtimeToken;
    std::unique_ptr<RealtimeConnection> m_realtime;
};

// ---- layer ----

QCoro::Task<bool> HostedDb::start() {
    // Later calls do not try again, even after a failure; they return the state reached so far. A
    // call made while the first is still waiting therefore gets false.
    if (m_started) co_return bool(m_ready);
    m_started = true;
    // No exception leaves this function: each failure becomes a log line and the result false, so
    // callers need to look only at the result.
    try {
        co_await initSupabase();
        m_ready = true;
        core::logLine(QStringLiteral("[MAIN] Supabase initialized OK"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[MAIN] Supabase init failed: ") % QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[MAIN] Supabase init failed: unknown error"));
    }
    co_return bool(m_ready);
}

// Goes by m_ready and not by the client pointer, so a client is handed out only after start() has
// seen the initialisation through.
HostedDbClient* HostedDb::supabaseOrNull() { return m_ready ? client() : nullptr; }

HostedDbClient& HostedDb::supabase() {
    HostedDbClient* c = supabaseOrNull();
    if (!c) throw HostedDbError(QStringLiteral("Supabase not initialized"));
    return *c;
}

DefaultHostedDb::DefaultHostedDb(HostedDbSettings settings) : m_settings(std::move(settings)) {}

DefaultHostedDb::~DefaultHostedDb() = default;

QCoro::Task<void> DefaultHostedDb::initSupabase() {
    // An existing client is kept, since replacing it would destroy the realtime connection it owns
    // and leave callers with dangling pointers.
    if (m_client) co_return;
    if (!m_settings.isConfigured()) throw HostedDbError(QStringLiteral("Supabase not configured"));
    const QString url = hosted_db_detail::withoutTrailingSlashes(m_settings.url.trimmed());
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")) ||
        parsed.host().isEmpty())
        throw HostedDbError(QStringLiteral("Supabase URL is not valid"));
    m_client = std::make_unique<Client>(url, m_settings.anonKey);
}

HostedDbClient* DefaultHostedDb::client() { return m_client.get(); }

// ---- background refresh task ----

QStringList backgroundSyncPaths() {
    // Each path serves both as the request path and as the key under which the reply is cached.
    return {QStringLiteral("/api/client/data"),           QStringLiteral("/api/notifications"),
            QStringLiteral("/api/messages/conversations"), QStringLiteral("/api/leaderboard/data"),
            QStringLiteral("/api/client/appointments"),    QStringLiteral("/api/friends")};
}

QString backgroundSyncTaskId() { return QString::fromUtf8(MOVARA_APP_ID) % QStringLiteral(".backgroundSync"); }

void backgroundSyncDispatcher() {
    // A desktop offers no background-task service (nothing wakes the program
    // to run a task while it is closed), so the handler is never installed and
    // the background refresh never runs here. The cache is filled by the
    // program's own reads while it runs.
    static bool logged = false;
    if (logged) return;
    logged = true;
    core::logLine(QStringLiteral("[BG_SYNC] No background-task service on this platform: background sync not scheduled"));
}

// Returns true on each way out, including failures, which are only logged. The caller's secure
// store and cache are held by reference across the waits, so both must outlive the task.
QCoro::Task<bool> backgroundSyncTask(QString taskName, SecureStore& secure, BackgroundSyncCache& cache,
                                     core::Clock* clock) {
    // A task with another name is reported as done without any work.
    if (taskName != backgroundSyncTaskId()) co_return true;
    try {
        const std::optional<QString> token = co_await secure.read(QString::fromLatin1(kSessionTokenKey));
        // Without a session token there is nobody to fetch for, so no request is sent.
        if (!token || token->isEmpty()) co_return true;

        http::BaseOptions base;
        base.baseUrl = ApiConfig::baseUrl();
        base.connectTimeoutMs = hosted_db_detail::kBackgroundConnectTimeoutMs;
        base.receiveTimeoutMs = hosted_db_detail::kBackgroundReceiveTimeoutMs;
        base.headers.set("Authorization", QByteArray("Bearer " + token->toUtf8()));
        base.headers.set("Content-Type", "application/json");
        http::HttpClient client(std::move(base), clock);

        const QStringList paths = backgroundSyncPaths();
        for (const QString& path : paths) {
            // The inner try covers one path at a time, so a network or cache error moves on to the
            // next path. The requests run one after another, not in parallel.
            try {
                const http::HttpResponse reply = co_await client.fetch(client.makeRequest(QStringLiteral("GET"), path));
                if (reply.statusCode > 0 && reply.statusCode <= 299) {
                    co_await cache.write(path, reply.data);
                    // Marked only after the write has finished, so a path whose write throws is
                    // not recorded as synced.
                    if (cache.supportsIncremental(path)) co_await cache.markSynced(path);
                }
            } catch (...) {
                // One path failing does not stop the others.
            }
        }
        core::logLine(QStringLiteral("[BG_SYNC] Background sync completed"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[BG_SYNC] Background sync failed: ") % QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[BG_SYNC] Background sync failed: unknown error"));
    }
    co_return true;
}

}  // namespace platform

namespace platform {

// The base versions of both subscribe calls throw, so a client without realtime need not implement
// them, and a caller gets an error naming the channel instead of a null pointer.
// DefaultHostedDb::Client overrides both.
std::unique_ptr<RealtimeChannel> HostedDbClient::subscribe(const QString& name, const QList<RealtimeBinding>&,
                                                           std::function<void(const RealtimeChange&)>) {
    throw HostedDbError(QStringLiteral("Realtime not available for channel ") + name);
}

std::unique_ptr<RealtimeChannel> HostedDbClient::subscribeShared(const QString& name, const QString&, RealtimeSharedEvents) {
    throw HostedDbError(QStringLiteral("Realtime not available for channel ") + name);
}

}  // namespace platform

#include "services/response_cache_interceptor.h"

#include "core/log.h"
#include "core/ordered_worker.h"
#include "services/api_client.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"

#include <QPointer>
#include <QTimer>

const QString ResponseCacheInterceptor::kScopeExtra = QStringLiteral("rc_scope");
const QString ResponseCacheInterceptor::kOrderExtra = QStringLiteral("rc_order");

namespace rcinterceptor_detail {

const QString kUser = QStringLiteral("user");
const QString kGym = QStringLiteral("gym");

bool hasQueryParameter(const http::QueryParameters& query, QLatin1StringView name) {
    return std::any_of(query.begin(), query.end(), [name](const auto& p) { return p.first == name; });
}

}  // namespace rcinterceptor_detail

namespace rcd = rcinterceptor_detail;

struct ResponseCacheInterceptor::PendingWrite {
    CacheScope scope;
    QString path;
    QJsonValue body;
    bool fillBoxes = false;
    quint64 cacheGeneration = 0;
    // When its request was sent among this client's GETs (0: not known).
    quint64 order = 0;
    // The entry check's verdict, when it ran already.
    std::optional<bool> passed;
    // The body's stored text, when the worker made it.
    std::optional<QByteArray> text;
};

namespace rcinterceptor_detail {

// What the worker makes of a reply before it goes on: the model its entry
// reader reads (nullopt: the body failed the reader) and the stored text.
struct PreparedReply {
    std::optional<std::any> model;
    std::optional<QByteArray> text;
};

}  // namespace rcinterceptor_detail

ResponseCacheInterceptor::ResponseCacheInterceptor(PersistentCache& cache, LocalDb& localDb,
                                                   std::function<QString()> baseUrl)
    : m_cache(cache), m_localDb(localDb), m_baseUrl(std::move(baseUrl)), m_context(std::make_unique<QObject>()) {}

ResponseCacheInterceptor::~ResponseCacheInterceptor() {
    if (!m_pending.empty()) flushPendingWrites();
    // The cache's writer may outlive the client; what the client handed over is on disk when it has gone.
    if (m_cache.hasWritesUnderWay() && !m_cache.waitForWrites())
        core::logLine(QStringLiteral("[API] the response cache's writes did not end in time"));
}

std::optional<CacheScope> ResponseCacheInterceptor::capturedScope(const http::RequestOptions& options) {
    const auto it = options.extra.constFind(kScopeExtra);
    if (it == options.extra.constEnd()) return std::nullopt;
    const QVariantMap m = it->toMap();
    CacheScope scope;
    if (m.contains(rcd::kUser)) scope.userId = m.value(rcd::kUser).toString();
    if (m.contains(rcd::kGym)) scope.gymId = m.value(rcd::kGym).toString();
    return scope;
}

QCoro::Task<void> ResponseCacheInterceptor::onRequest(http::RequestOptions& options) {
    // A retry is a copy of the first attempt and keeps the scope taken then.
    if (options.method != QLatin1String("GET") || options.extra.contains(kScopeExtra)) co_return;
    QVariantMap scope;
    if (m_cache.cacheUserId()) scope.insert(rcd::kUser, *m_cache.cacheUserId());
    if (m_cache.cacheGymId()) scope.insert(rcd::kGym, *m_cache.cacheGymId());
    options.extra.insert(kScopeExtra, scope);
    options.extra.insert(kOrderExtra, QVariant::fromValue(++m_sent));
}

QCoro::Task<void> ResponseCacheInterceptor::onResponse(http::HttpResponse& response) {
    const http::RequestOptions& request = response.request;
    if (request.method != QLatin1String("GET") || response.statusCode <= 0 || response.statusCode >= 300) co_return;
    if (response.isBytes()) co_return;  // no decoded body to keep

    QString path = request.path;
    const QString base = m_baseUrl ? m_baseUrl() : QString();
    if (!base.isEmpty() && path.startsWith(base)) path = path.mid(base.size());

    if (path == QLatin1String("/api/community/pinned") &&
        rcd::hasQueryParameter(request.queryParameters, QLatin1StringView("gym_id")))
        co_return;
    // A page of a gym's members is not the list kept for the members provider.
    if (path == QLatin1String("/api/client/gym-members") &&
        rcd::hasQueryParameter(request.queryParameters, QLatin1StringView("limit")))
        co_return;
    if (path == QLatin1String("/api/messages/conversations") &&
        !rcd::hasQueryParameter(request.queryParameters, QLatin1StringView("include_groups")))
        co_return;

    // Member lists, bundles and chats are personal data: they are kept only for
    // the account signed in now, under the gym they were asked for. A reply
    // asked for by another account (it arrived after a sign-out or an account
    // change, whose reset already emptied the cache) or while nobody was
    // signed in is not stored at all.
    const CacheScope current = m_cache.scope();
    const CacheScope scope = capturedScope(request).value_or(current);
    // A reply fetched with another account's session is that account's data.
    const std::optional<QString> session = ApiClient::sessionAccountOf(request);
    if (session && session != scope.userId) {
        core::logLine(QStringLiteral("[API] reply of ") % path %
                      QStringLiteral(" not cached: it was fetched with another account's session"));
        co_return;
    }
    if (!scope.userId || scope.userId != current.userId) co_return;

    auto write = std::make_shared<PendingWrite>();
    write->scope = scope;
    write->path = path;
    write->body = response.data;
    // The local boxes hold the account shown now: a reply asked for under another scope stays out.
    write->fillBoxes = scope == current;
    write->cacheGeneration = m_cache.generation();
    write->order = request.extra.value(kOrderExtra).toULongLong();
    // An entry check reads the body into its model (the home bundle: a year of
    // calendar, milliseconds of work): it runs off the UI thread before the
    // reply goes on to its caller, which gets the model read with the reply
    // (a reader's) instead of reading the body again. Every check goes
    // through the one in-order worker, so the replies still reach their
    // callers in the order they came in.
    // The cache stores the reply's own text when all of it may be kept (the
    // decoded body is the caller's, and its text goes once the caller has
    // the reply: a large bundle is not held as a third copy written anew).
    // Otherwise the same job turns the body into the text the cache stores
    // (a large gym's member list: tens of milliseconds), so the write on the
    // UI thread only hands the bytes to the cache's writer.
    PersistentCache::EntryReader read = PersistentCache::entryReaderOf(path);
    const bool reads = bool(read);
    const bool stores = PersistentCache::_isCacheable(path);
    const bool storesAsSent = stores && response.decodedFromJson && !response.bytes.isEmpty() &&
                              PersistentCache::keepsBodyAsSent(path);
    if (storesAsSent) write->text = response.bytes;
    const bool writesText = stores && !storesAsSent;
    if (reads || stores) {
        const QPointer<QObject> alive(m_context.get());
        auto job = [read = std::move(read), body = write->body, path, reads, writesText] {
            rcd::PreparedReply out;
            if (reads) out.model = PersistentCache::readEntry(read, body);
            if (writesText) out.text = PersistentCache::storedBodyText(path, body);
            return out;
        };
        rcd::PreparedReply prepared = co_await core::inOrderOffThread(std::move(job));
        if (!alive) co_return;
        if (reads) {
            write->passed = prepared.model.has_value();
            if (prepared.model && prepared.model->has_value()) response.model = std::move(*prepared.model);
        }
        if (writesText) write->text = std::move(prepared.text);
    }
    m_pending.push_back(std::move(write));
    scheduleFlush();
}

void ResponseCacheInterceptor::scheduleFlush() {
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    // Two turns on: the reply's caller resumes on the next turn and builds
    // what it brings, whose layout and first paint run in that same turn; a
    // large body's write (a large gym's CRM bundle: about ten milliseconds)
    // gets a turn of its own after it instead of adding to it.
    QObject* context = m_context.get();
    QTimer::singleShot(0, context, [this, context] {
        QTimer::singleShot(0, context, [this] { flushPendingWrites(); });
    });
}

void ResponseCacheInterceptor::flushPendingWrites() {
    m_flushScheduled = false;
    const std::vector<std::shared_ptr<PendingWrite>> writes = std::move(m_pending);
    m_pending.clear();
    for (const auto& w : writes) {
        if (w->cacheGeneration != m_cache.generation()) continue;  // cleared since the reply came
        // A reply that comes after the reply of a later request of the same
        // entry (a slow older bundle) is older than the copy stored.
        const QString key = PersistentCache::entryKey(w->scope, w->path);
        if (w->order != 0 && w->order < m_storedOrder.value(key)) {
            core::logLine(QStringLiteral("[API] reply of ") % w->path %
                          QStringLiteral(" not cached: a later request's reply is stored already"));
            continue;
        }
        if (!(w->passed ? *w->passed : m_cache.passesEntryCheck(w->path, w->body))) {
            core::logLine(QStringLiteral("[API] reply of ") % w->path %
                          QStringLiteral(" not cached: it does not read as its model; the stored copy stays"));
            continue;
        }
        // The writer thread stores the prepared text (a large gym's CRM
        // bundle: about ten milliseconds, and the commit's disk sync); reads
        // of the cache answer it from now on.
        std::optional<QByteArray> text = std::move(w->text);
        if (!text && PersistentCache::_isCacheable(w->path)) text = PersistentCache::storedBodyText(w->path, w->body);
        m_cache.writeLater(w->scope, w->path, std::move(text), PersistentCache::supportsIncremental(w->path));
        if (w->order != 0) m_storedOrder.insert(key, w->order);
        if (w->fillBoxes) fillLocalBoxes(w->path, w->body);
    }
}

QCoro::Task<void> ResponseCacheInterceptor::fillLocalBoxes(QString path, QJsonValue body) {
    try {
        if (path == QLatin1String("/api/notifications") && body.isArray()) {
            co_await m_localDb.saveNotifications(body.toArray());
        } else if (path == QLatin1String("/api/messages/conversations") && body.isArray()) {
            co_await m_localDb.saveConversations(body.toArray());
        } else if (path.startsWith(QLatin1String("/api/community/feed")) && body.isObject()) {
            const QJsonValue posts = body.toObject().value(QLatin1String("posts"));
            if (posts.isArray()) co_await m_localDb.savePosts(posts.toArray());
        }
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[LocalDb] filling the local boxes from ") + path +
                      QStringLiteral(" failed: ") + QString::fromStdString(e.what()));
    }
}

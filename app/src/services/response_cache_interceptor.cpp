#include "services/response_cache_interceptor.h"

#include "core/log.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"

const QString ResponseCacheInterceptor::kScopeExtra = QStringLiteral("rc_scope");

namespace rcinterceptor_detail {

const QString kUser = QStringLiteral("user");
const QString kGym = QStringLiteral("gym");

bool hasQueryParameter(const http::QueryParameters& query, QLatin1StringView name) {
    return std::any_of(query.begin(), query.end(), [name](const auto& p) { return p.first == name; });
}

}  // namespace rcinterceptor_detail

namespace rcd = rcinterceptor_detail;

ResponseCacheInterceptor::ResponseCacheInterceptor(PersistentCache& cache, LocalDb& localDb,
                                                   std::function<QString()> baseUrl)
    : m_cache(cache), m_localDb(localDb), m_baseUrl(std::move(baseUrl)) {}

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
    if (path == QLatin1String("/api/messages/conversations") &&
        !rcd::hasQueryParameter(request.queryParameters, QLatin1StringView("include_groups")))
        co_return;

    const CacheScope current = m_cache.scope();
    const CacheScope scope = capturedScope(request).value_or(current);
    co_await m_cache.write(scope, path, response.data);
    if (PersistentCache::supportsIncremental(path)) co_await m_cache.markSynced(scope, path);

    // The local boxes hold the account shown now: a reply asked for under another scope stays out.
    if (scope == current) co_await fillLocalBoxes(path, response.data);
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

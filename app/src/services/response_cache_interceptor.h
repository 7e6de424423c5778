#pragma once
// The first interceptor of the REST client: every successful GET of a
// cacheable path is written to the persistent response cache, the sync stamp
// of the incremental paths is written, and the chat, notification and feed
// replies fill the local boxes. Requests and errors pass untouched, and the
// reply always reaches the caller unchanged.
//
// The cache scope (user and gym) is taken when the request is sent and kept
// in its extras, so a reply that arrives after an account or gym change is
// stored under the scope it was asked for, never under the new one; such a
// late reply does not reach the local boxes either, which belong to the
// account now shown.

#include "core/http_client.h"

#include <functional>

class LocalDb;
class PersistentCache;
struct CacheScope;

class ResponseCacheInterceptor : public http::Interceptor {
public:
    // The extra that carries the scope of a request ({"user": …, "gym": …}; a missing key is none).
    static const QString kScopeExtra;

    // baseUrl: the client's base URL, cut off a request path that starts with it.
    ResponseCacheInterceptor(PersistentCache& cache, LocalDb& localDb, std::function<QString()> baseUrl = {});

    QCoro::Task<void> onRequest(http::RequestOptions& options) override;
    QCoro::Task<void> onResponse(http::HttpResponse& response) override;

    // The scope a request was sent under, when it was captured.
    static std::optional<CacheScope> capturedScope(const http::RequestOptions& options);

private:
    QCoro::Task<void> fillLocalBoxes(QString path, QJsonValue body);

    PersistentCache& m_cache;
    LocalDb& m_localDb;
    std::function<QString()> m_baseUrl;
};

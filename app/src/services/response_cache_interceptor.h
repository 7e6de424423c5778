#pragma once
// The first interceptor of the REST client: every successful GET of a
// cacheable path is written to the persistent response cache, the sync stamp
// of the incremental paths is written, and the chat, notification and feed
// replies fill the local boxes. Requests and errors pass untouched, and the
// reply always reaches the caller unchanged.
//
// The cache scope (user and gym) is taken when the request is sent and kept
// in its extras, so a reply is stored under the gym it was asked for. Only
// replies asked for by the account signed in now are kept: one that arrives
// after a sign-out or an account change is stored nowhere (not under the new
// account, and not under its own, whose data that change has just removed),
// and nothing is kept while nobody is signed in; a reply of another gym than
// the one shown does not reach the local boxes. A reply whose request carried
// another account's session token than the scope's user (a sign-in storing
// its token before the state changes) is not stored at all. Secrets inside
// bodies never reach the disk (PersistentCache::storableBody).
//
// The disk work is off the reply's path and off the UI thread: the reply goes
// on at once, and two turns of the event loop later (after the turn in which
// the reply's caller builds and paints what it brings) the replies' prepared
// texts are handed, in arrival order, to the cache's writer thread
// (PersistentCache::writeLater), which puts and commits them in that order;
// reads of the cache answer a handed-over text until it is on disk. A reply
// whose request was sent before that of the copy stored (a slow older
// reply) is not kept. A reply that fails the entry check of its path
// (PersistentCache::setEntryCheck, setEntryReader) never replaces the stored
// copy, and one that passes a reader carries its model to the caller
// (HttpResponse::model); writes still waiting when the cache is cleared are
// dropped (here and in the writer), those still waiting when the client goes
// are handed over then, and the client waits until the writer has them on disk.

#include "core/http_client.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class LocalDb;
class PersistentCache;
struct CacheScope;

class ResponseCacheInterceptor : public http::Interceptor {
public:
    // The extra that carries the scope of a request ({"user": …, "gym": …}; a missing key is none).
    static const QString kScopeExtra;
    // The extra that tells when a GET was sent (1, 2, …, kept by its retries).
    static const QString kOrderExtra;

    // baseUrl: the client's base URL, cut off a request path that starts with it.
    ResponseCacheInterceptor(PersistentCache& cache, LocalDb& localDb, std::function<QString()> baseUrl = {});
    // Runs the writes still waiting (the cache and the boxes outlive the client).
    ~ResponseCacheInterceptor() override;

    QCoro::Task<void> onRequest(http::RequestOptions& options) override;
    QCoro::Task<void> onResponse(http::HttpResponse& response) override;

    // The scope a request was sent under, when it was captured.
    static std::optional<CacheScope> capturedScope(const http::RequestOptions& options);

    // Hands the writes still waiting to the cache's writer now (tests; the
    // event loop does it otherwise); PersistentCache::waitForWrites waits
    // until they are on disk.
    void flushPendingWrites();
    bool hasPendingWrites() const { return !m_pending.empty(); }

private:
    struct PendingWrite;
    void scheduleFlush();
    QCoro::Task<void> fillLocalBoxes(QString path, QJsonValue body);

    PersistentCache& m_cache;
    LocalDb& m_localDb;
    std::function<QString()> m_baseUrl;
    std::vector<std::shared_ptr<PendingWrite>> m_pending;
    // The flush runs while this lives (the interceptor is not a QObject).
    std::unique_ptr<QObject> m_context;
    bool m_flushScheduled = false;
    // GETs sent; the order of each entry's stored copy (entry key → order).
    quint64 m_sent = 0;
    QHash<QString, quint64> m_storedOrder;
};

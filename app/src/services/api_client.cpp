/*
 * Builds the program's REST requests and runs them through one HTTP client. The verb methods fill
 * in a RequestOptions and pass it to send; SessionInterceptor then adds the token, gym, time-out
 * and request id on the way out, and handles retries and rejected sessions on the way back. Token
 * and account come from the storage service, while the gym is held here and announced by a signal
 * that the response cache follows.
 */
#include "services/api_client.h"

#include "config/api_config.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "services/persistent_cache.h"
#include "services/response_cache_interceptor.h"
#include "services/storage_service.h"

#include <QUuid>

using http::ErrorKind;
using http::HttpError;
using http::HttpResponse;
using http::Interceptor;
using http::RequestOptions;

const QString ApiClient::kSessionAccountExtra = QStringLiteral("session_account");

namespace {

const QString kRid = QStringLiteral("rid");
const QString kRetried = QStringLiteral("retried");

// The receive time-out of a request whose caller left the 12 s default.
int receiveTimeoutFor(const RequestOptions& o) {
    // A caller that passes exactly 12000 cannot be told from one that left the default, so the
    // path rules apply to it too. A value already changed is kept, so a repeated request does not
    // get a second adjustment.
    if (o.receiveTimeoutMs != ApiClient::kReceiveTimeoutMs) return o.receiveTimeoutMs;
    // Tested before the method, so a GET of the export gets 60000 and not the 25000 of other GETs.
    // A POST to the coach chat gets 100000, and a POST that matches no path keeps 12000.
    if (o.path.contains(QLatin1String("/me/export-data"))) return 60000;
    if (o.method == QLatin1String("GET")) return 25000;
    if (o.path.contains(QLatin1String("/api/coach/chat"))) return 100000;
    if (o.path.contains(QLatin1String("/api/coach/generate-banner-image"))) return 90000;
    return o.receiveTimeoutMs;
}

// The "detail" of a reply body that may be a map, JSON text or JSON bytes.
QString detailOf(const HttpResponse& r) {
    QJsonValue body = r.data;
    if (r.isBytes()) {
        // Bytes must be valid UTF-8 and then JSON.
        const QString text = QString::fromUtf8(r.bytes);
        // fromUtf8 puts replacement characters in place of invalid sequences, so bytes that do not
        // come back unchanged were not valid text and are not parsed.
        if (text.toUtf8() == r.bytes) {
            if (auto v = json::parse(r.bytes)) body = *v;
        }
    } else if (body.isString() && !body.toString().isEmpty()) {
        if (auto v = json::parse(body.toString().toUtf8())) body = *v;
    }
    // A list, a plain text or a body that failed to parse has no detail; the empty result then
    // matches no known reason.
    if (!body.isObject()) return {};
    const QJsonValue d = body.toObject().value(QLatin1String("detail"));
    if (d.isUndefined() || d.isNull()) return {};
    return json::textOf(d);
}

}  // namespace

// Headers, time-outs, request ids, the retry rule and the 401 rule.
class ApiClient::SessionInterceptor : public Interceptor {
public:
    explicit SessionInterceptor(ApiClient& client) : m_client(client) {}

    QCoro::Task<void> onRequest(RequestOptions& o) override {
        // Token, gym and request id are set anew on each pass. A retry starts from a copy of the
        // failed request, so the else branches must remove old values: after a sign-out in
        // between, the copy would still carry the former token.
        const auto token = co_await m_client.m_storage.getToken();
        if (token && !token->isEmpty()) o.headers.set("Authorization", "Bearer " + token->toUtf8());
        else o.headers.remove("Authorization");
        // Whose session this request carries (read with the token, before any other await).
        const std::optional<QString> account = token && !token->isEmpty() ? m_client.m_storage.tokenAccount()
                                                                           : std::nullopt;
        if (account) o.extra.insert(ApiClient::kSessionAccountExtra, *account);
        else o.extra.remove(ApiClient::kSessionAccountExtra);
        if (m_client.m_activeGymId && !m_client.m_activeGymId->isEmpty())
            o.headers.set("X-Gym-Id", m_client.m_activeGymId->toUtf8());
        else o.headers.remove("X-Gym-Id");
        o.receiveTimeoutMs = receiveTimeoutFor(o);
        const QString rid = ApiClient::_newRequestId();
        o.headers.set("X-Request-ID", rid.toLatin1());
        o.extra.insert(kRid, rid);
    }

    QCoro::Task<ErrorOutcome> onError(HttpError& e) override {
        const RequestOptions& o = e.request();
        // The id is taken from the request, else from the reply's header, else shown as "-".
        QString rid = o.extra.value(kRid).toString();
        if (rid.isEmpty() && e.response()) rid = QString::fromLatin1(e.response()->headers.value("x-request-id").value_or(""));
        if (rid.isEmpty()) rid = QStringLiteral("-");
        core::logLine(QStringLiteral("[API] ERROR rid=%1 %2 %3 status=%4 type=%5")
                          .arg(rid, o.method, o.path,
                               e.statusCode() ? QString::number(*e.statusCode()) : QStringLiteral("null"),
                               http::errorKindName(e.kind())));

        // Only failures of the connection or of waiting count; a reply with an error status is an
        // answer and is not asked for again.
        const bool retryable = e.kind() == ErrorKind::connectionTimeout || e.kind() == ErrorKind::receiveTimeout ||
                               e.kind() == ErrorKind::connectionError;
        // Only a GET is repeated, as another method might take effect twice. The mark in extra
        // travels with the copy, so a second failure ends here instead of starting a third
        // attempt.
        if (o.method == QLatin1String("GET") && retryable && !o.extra.value(kRetried).toBool()) {
            RequestOptions again = o;
            again.extra.insert(kRetried, true);
            // The client may be destroyed during the 500 ms pause; in that case the first error
            // simply goes on.
            QPointer<ApiClient> alive(&m_client);
            co_await m_client.m_http->clock().sleep(ApiClient::kRetryDelayMs);
            if (!alive) co_return ErrorOutcome::next();
            std::optional<HttpResponse> second;
            std::optional<HttpError> secondError;
            try {
                second = co_await m_client.m_http->fetch(std::move(again));
            } catch (const HttpError& e2) {
                secondError = e2;
            }
            // The outcome of the second attempt replaces the first error, whether it is a reply or
            // a new error.
            if (second) co_return ErrorOutcome::resolveWith(std::move(*second));
            co_return ErrorOutcome::rejectWith(std::move(*secondError));
        }

        if (e.statusCode() == 401) co_await handleUnauthorized(e);
        co_return ErrorOutcome::next();
    }

private:
    QCoro::Task<void> handleUnauthorized(const HttpError& e) {
        const RequestOptions& o = e.request();
        // A 401 from an auth path, such as a login with a wrong password, answers the credentials
        // in that call and leaves the stored session alone.
        if (o.path.startsWith(QLatin1String("/api/auth/"))) co_return;
        std::optional<QString> sent;
        const QByteArray auth = o.headers.value("Authorization").value_or(QByteArray());
        // 7 is the length of "Bearer " with its space, so what remains is the bare token.
        if (auth.startsWith("Bearer ")) sent = QString::fromUtf8(auth.mid(7));
        QPointer<ApiClient> alive(&m_client);
        const std::optional<QString> stored = co_await m_client.m_storage.getToken();
        // The session is cleared only if the rejected token is still the stored one. If a request
        // sent with token A gets its 401 after a new sign-in stored token B, the new session
        // stays.
        if (!alive || !sent || !stored || *sent != *stored) co_return;
        // Set before the storage is cleared and onUnauthorized is called, so the handler can
        // already read the reason. The reply exists here, since the caller has seen its status.
        if (detailOf(*e.response()) == QLatin1String("session_taken_over"))
            m_client.kickReason = ApiClient::sessionTakenOverText();
        co_await m_client.m_storage.clearAll();
        // Clearing the storage suspends this coroutine, so the client is checked again before its
        // handler is used.
        if (!alive) co_return;
        core::logLine(QStringLiteral("[API] 401 on %1 %2: session cleared").arg(o.method, o.path));
        if (m_client.onUnauthorized) m_client.onUnauthorized();
    }

    ApiClient& m_client;
};

ApiClient::ApiClient(StorageService& storage, core::Clock* clock, QObject* parent)
    : QObject(parent), m_storage(storage) {
    http::BaseOptions base;
    base.baseUrl = ApiConfig::baseUrl();
    base.connectTimeoutMs = kConnectTimeoutMs;
    base.sendTimeoutMs = kSendTimeoutMs;
    base.receiveTimeoutMs = kReceiveTimeoutMs;
    base.headers.set("Content-Type", "application/json");
    base.headers.set("Accept", "application/json");
    m_http = new http::HttpClient(std::move(base), clock, this);
    m_http->addInterceptor(std::make_shared<SessionInterceptor>(*this));
}

// Left as a child, m_http would be deleted by the QObject destructor, after the members that the
// interceptor reads are gone.
ApiClient::~ApiClient() {
    // The HTTP client goes first, while this object is whole: its calls still
    // on the wire end with a cancellation and run through the interceptors.
    delete m_http;
    m_http = nullptr;
}

void ApiClient::setActiveGymId(std::optional<QString> gymId) {
    // An unchanged gym emits nothing. None and an empty text count as different here, though both
    // leave out the X-Gym-Id header.
    if (m_activeGymId == gymId) return;
    m_activeGymId = std::move(gymId);
    Q_EMIT activeGymIdChanged(m_activeGymId);
}

void ApiClient::installResponseCache(PersistentCache& cache, LocalDb& localDb) {
    // The base URL is read at each call, not once, and the guarded pointer yields an empty text
    // when the HTTP client is gone.
    m_http->insertInterceptor(0, std::make_shared<ResponseCacheInterceptor>(
                                     cache, localDb, [client = QPointer<http::HttpClient>(m_http)] {
                                         return client ? client->options().baseUrl : QString();
                                     }));
    // The signal reports only later changes, so the present gym has to be handed over first.
    cache.setCacheGymId(m_activeGymId);
    connect(this, &ApiClient::activeGymIdChanged, this,
            [&cache](const std::optional<QString>& gymId) { cache.setCacheGymId(gymId); });
}

std::optional<QString> ApiClient::sessionAccountOf(const RequestOptions& options) {
    const auto it = options.extra.constFind(kSessionAccountExtra);
    if (it == options.extra.constEnd()) return std::nullopt;
    const QString account = it->toString();
    if (account.isEmpty()) return std::nullopt;
    return account;
}

QString ApiClient::_newRequestId() {
    // Id128 gives 32 hex digits without braces or dashes. The first 12 stand before the UUID's
    // version digit, so they are 48 random bits: 3f2504e0-4f89-4... gives 3f2504e04f89.
    return QUuid::createUuid().toString(QUuid::Id128).toLower().left(12);
}

QString ApiClient::sessionTakenOverText() {
    return AppLang::t(QStringLiteral("Sei stato disconnesso perché il tuo account è stato usato su un altro dispositivo."));
}

// The verb methods below are plain functions that return this task: they build the request before
// returning, so their reference parameters are not read once the request is waiting.
QCoro::Task<HttpResponse> ApiClient::send(RequestOptions options) { return m_http->fetch(std::move(options)); }

QCoro::Task<HttpResponse> ApiClient::get(const QString& path, http::QueryParameters queryParameters) {
    auto o = m_http->makeRequest(QStringLiteral("GET"), path);
    o.queryParameters = std::move(queryParameters);
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::getKeepingText(const QString& path, http::QueryParameters queryParameters) {
    auto o = m_http->makeRequest(QStringLiteral("GET"), path);
    o.queryParameters = std::move(queryParameters);
    o.keepJsonBytes = true;
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::post(const QString& path, http::Body data, http::QueryParameters queryParameters) {
    auto o = m_http->makeRequest(QStringLiteral("POST"), path);
    o.body = std::move(data);
    o.queryParameters = std::move(queryParameters);
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::put(const QString& path, http::Body data) {
    auto o = m_http->makeRequest(QStringLiteral("PUT"), path);
    o.body = std::move(data);
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::patch(const QString& path, const QJsonObject& data) {
    auto o = m_http->makeRequest(QStringLiteral("PATCH"), path);
    o.body = http::Body(data);
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::del(const QString& path, http::Body data) {
    auto o = m_http->makeRequest(QStringLiteral("DELETE"), path);
    o.body = std::move(data);
    return send(std::move(o));
}

QCoro::Task<HttpResponse> ApiClient::upload(const QString& path, http::MultipartForm form,
                                            std::optional<int> receiveTimeoutMs) {
    auto o = m_http->makeRequest(QStringLiteral("POST"), path);
    o.body = http::Body::multipart(std::move(form));
    // 60000 differs from the 12000 default, so receiveTimeoutFor leaves it as it is. A caller's
    // own receive time-out replaces it, but not the send time-out.
    o.sendTimeoutMs = kUploadTimeoutMs;
    o.receiveTimeoutMs = receiveTimeoutMs.value_or(kUploadTimeoutMs);
    return send(std::move(o));
}

namespace {
// A coroutine of its own, so that getBytes can stay a plain function. A failed request throws out
// of the co_await and yields no BytesReply.
QCoro::Task<http::BytesReply> apiBytesReplyOf(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    co_return http::BytesReply::of(response);
}
}  // namespace

QCoro::Task<http::BytesReply> ApiClient::getBytes(const QString& path, http::QueryParameters queryParameters) {
    auto o = m_http->makeRequest(QStringLiteral("GET"), path);
    o.queryParameters = std::move(queryParameters);
    o.responseType = http::ResponseType::bytes;
    // Replaces the client's general Accept of application/json for this request.
    o.headers.set("Accept", "*/*");
    return apiBytesReplyOf(send(std::move(o)));
}

QCoro::Task<HttpResponse> ApiClient::getUndecoded(const QString& path, http::QueryParameters queryParameters) {
    auto o = m_http->makeRequest(QStringLiteral("GET"), path);
    o.queryParameters = std::move(queryParameters);
    o.responseType = http::ResponseType::undecodedJson;
    return send(std::move(o));
}

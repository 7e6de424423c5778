#include "core/http_client.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "core/background_pool.h"
#include "core/clock.h"
#include "core/heap_trim.h"
#include "core/json.h"

#include <QUuid>
#include <cstring>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <atomic>
#include <coroutine>
#include <utility>

namespace http {

QCoro::Task<void> Interceptor::onRequest(RequestOptions&) { co_return; }
QCoro::Task<void> Interceptor::onResponse(HttpResponse&) { co_return; }
QCoro::Task<Interceptor::ErrorOutcome> Interceptor::onError(HttpError&) { co_return ErrorOutcome::next(); }

namespace detail {

ErrorKind kindOf(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return ErrorKind::connectionError;
    // Our bodies cannot be re-read: Qt reports this when the connection closed
    // before the reply and it would have sent the request again by itself.
    case QNetworkReply::ContentReSendError: return ErrorKind::connectionError;
    case QNetworkReply::TimeoutError: return ErrorKind::connectionTimeout;
    case QNetworkReply::SslHandshakeFailedError: return ErrorKind::badCertificate;
    case QNetworkReply::OperationCanceledError: return ErrorKind::cancelled;
    default: return ErrorKind::unknown;
    }
}

// A reply's body as its caller reads it, and whether it was read as JSON.
struct DecodedBody {
    QJsonValue value;
    bool fromJson = false;
};

DecodedBody decodeBody(const QByteArray& bytes, const Headers& headers, ResponseType type) {
    if (type == ResponseType::bytes || bytes.isEmpty()) return {QJsonValue(QJsonValue::Null)};
    if (type == ResponseType::plain) return {QString::fromUtf8(bytes)};
    const QByteArray ct = headers.value("content-type").value_or(QByteArray()).toLower();
    if (ct.contains("json")) {
        if (auto v = json::parse(bytes)) return {std::move(*v), true};
    }
    return {QString::fromUtf8(bytes)};
}

void takeDecoded(HttpResponse& r, DecodedBody decoded) {
    r.data = std::move(decoded.value);
    r.decodedFromJson = decoded.fromJson;
}

// Bodies from this size on are decoded on a worker thread, so that a large
// bundle (a year of calendar, a long diet log) never holds up a frame.
constexpr qsizetype kBackgroundDecodeBytes = 256 * 1024;

bool decodesAsJson(const QByteArray& bytes, const Headers& headers, ResponseType type) {
    return type == ResponseType::json && !bytes.isEmpty() &&
           headers.value("content-type").value_or(QByteArray()).toLower().contains("json");
}

// A request body that can be read once. Qt's network stack silently sends a
// request again when a connection closes before the reply; a body that
// cannot be rewound turns that into an error instead, so no request (a POST
// least of all) ever goes out twice behind the caller's back.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return m_pos == 0; }
    qint64 size() const override { return m_data.size(); }
    qint64 bytesAvailable() const override { return (m_data.size() - m_pos) + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0) return m_pos >= m_data.size() ? -1 : 0;
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

QByteArray multipartBytes(const MultipartForm& form, const QByteArray& boundary) {
    QByteArray out;
    auto quoted = [](const QString& v) { return QString(v).replace(QLatin1Char('"'), QStringLiteral("%22")).toUtf8(); };
    for (const auto& [name, value] : form.fields) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n";
        out += value.toUtf8() + "\r\n";
    }
    for (const auto& f : form.files) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(f.field) + "\"; filename=\"" +
               quoted(f.filename) + "\"\r\n";
        if (!f.contentType.isEmpty()) out += "Content-Type: " + f.contentType + "\r\n";
        out += "\r\n";
        out += f.bytes + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// Calls whose time-out timers run (HttpClient::callsOnTheWire), and which
// ones they are (callsOnTheWireDescribed; the UI thread only).
std::atomic<int> g_callsOnTheWire{0};
class HttpCall;
QList<const HttpCall*>& callsOnTheWireList() {
    static QList<const HttpCall*> calls;
    return calls;
}

// One request on the wire: owns the reply and the three time-out timers.
class HttpCall : public QObject {
    Q_OBJECT
public:
    HttpCall(HttpClient& client, RequestOptions options) : m_client(client), m_options(std::move(options)) {}

    ~HttpCall() override;

    void start();
    // The client goes away: a call still on the wire ends with a
    // cancellation, and the task awaiting it resumes now (not on a later
    // turn of the event loop, which would never come for this call).
    void cancelForShutdown();

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;

    // The task awaiting the call; resumed once, on the turn after the call
    // ended (or at once when the client goes away).
    struct Awaiter {
        HttpCall* call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { call->m_waiter = h; }
        void await_resume() const noexcept {}
    };
    void resumeWaiter() {
        if (std::coroutine_handle<> h = std::exchange(m_waiter, {})) h.resume();
    }

Q_SIGNALS:
    void done();

private:
    void enter(Phase phase);
    void onConnected();
    void onAllSent();
    void onData();
    void timeOut(ErrorKind kind, const QString& message);
    // A redirect is followed only to the address's own scheme, host and port:
    // the headers (the session's token, the gym) go with it.
    void onRedirected(const QUrl& from, const QUrl& to);
    void onFinished();
    void fail(ErrorKind kind, const QString& message, std::optional<HttpResponse> resp = std::nullopt);
    // Finishes with a decoded answer: a response, or a bad-response error.
    void settle(HttpResponse r);
    void finish();
    // The time-outs no longer guard anything: the call leaves the count.
    void leaveTheWire() {
        if (!std::exchange(m_onTheWire, false)) return;
        --g_callsOnTheWire;
        callsOnTheWireList().removeOne(this);
    }

public:
    bool isConnecting() const { return m_phase == Phase::connecting; }
    QString described() const {
        static const char* const kPhases[] = {"connecting", "sending", "receiving", "finished"};
        return m_options.method + QLatin1Char(' ') + m_options.path + QStringLiteral(" (") +
               QLatin1String(kPhases[int(m_phase)]) + QLatin1Char(')');
    }

private:
    QString rid() const { return m_options.extra.value(QStringLiteral("rid")).toString(); }

    HttpClient& m_client;
    RequestOptions m_options;
    QPointer<QNetworkReply> m_reply;
    core::ClockTimer* m_connectTimer = nullptr;
    core::ClockTimer* m_sendTimer = nullptr;
    core::ClockTimer* m_receiveTimer = nullptr;
    Phase m_phase = Phase::connecting;
    std::optional<ErrorKind> m_abortKind;
    QString m_abortMessage;
    std::optional<HttpResponse> m_abortResponse;  // the answer a call was stopped at (a refused redirect)
    bool m_finished = false;
    bool m_onTheWire = false;
    qint64 m_bodySize = 0;
    std::coroutine_handle<> m_waiter;
};

HttpCall::~HttpCall() {
    leaveTheWire();
    // Never leave a task suspended on a call that is gone.
    if (!m_waiter) return;
    if (!m_finished) {
        m_finished = true;
        error.emplace(ErrorKind::cancelled, m_options, std::nullopt, QStringLiteral("Request cancelled"));
    }
    resumeWaiter();
}

void HttpCall::start() {
    if (m_options.cancelToken && m_options.cancelToken->isCancelled()) {
        fail(ErrorKind::cancelled, QStringLiteral("Request cancelled"));
        return;
    }
    const QUrl url = m_options.uri(m_client.options().baseUrl);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        fail(ErrorKind::unknown, QStringLiteral("Invalid URL"));
        return;
    }
    // Plain http only on this machine: nothing is sent in clear text over a network.
    if (!isSecureOrLoopback(url)) {
        fail(ErrorKind::unknown, QStringLiteral("Clear-text address refused (http outside this computer)"));
        return;
    }

    QNetworkRequest req(url);
    req.setTransferTimeout(0);  // time-outs are ours
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    for (const auto& [name, value] : m_options.headers.all()) req.setRawHeader(name, value);
    if (m_options.body.kind == Body::Kind::raw && !m_options.body.rawContentType.isEmpty())
        req.setRawHeader("Content-Type", m_options.body.rawContentType);

    QByteArray payload;
    switch (m_options.body.kind) {
    case Body::Kind::none: break;
    case Body::Kind::json: payload = json::compact(m_options.body.json); break;
    case Body::Kind::raw: payload = m_options.body.raw; break;
    case Body::Kind::multipart: {
        const QByteArray boundary = "movara-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        payload = multipartBytes(*m_options.body.form, boundary);
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        break;
    }
    }
    const QByteArray verb = m_options.method.toUpper().toLatin1();
    m_bodySize = payload.size();
    QNetworkReply* reply = nullptr;
    if (payload.isEmpty()) {
        reply = m_client.network().sendCustomRequest(req, verb);
    } else {
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        req.setHeader(QNetworkRequest::ContentLengthHeader, m_bodySize);
        reply = m_client.network().sendCustomRequest(req, verb, new OneShotBody(std::move(payload), this));
    }
    m_reply = reply;
    reply->setParent(this);

    auto& clock = m_client.clock();
    auto makeTimer = [&](int ms, ErrorKind kind, const char* what) -> core::ClockTimer* {
        if (ms <= 0) return nullptr;
        auto* t = clock.createTimer(this);
        t->setSingleShot(true);
        t->setInterval(ms);
        const QString msg = QStringLiteral("%1 (%2 ms)").arg(QLatin1String(what)).arg(ms);
        connect(t, &core::ClockTimer::timeout, this, [this, kind, msg] { timeOut(kind, msg); });
        return t;
    };
    m_connectTimer = makeTimer(m_options.connectTimeoutMs, ErrorKind::connectionTimeout, "Connection timed out");
    m_sendTimer = makeTimer(m_options.sendTimeoutMs, ErrorKind::sendTimeout, "Send timed out");
    m_receiveTimer = makeTimer(m_options.receiveTimeoutMs, ErrorKind::receiveTimeout, "Receive timed out");
    // A clock that goes (a test's, when its run ends) takes the time-outs with
    // it: a call its server left without an end (a reply that never finishes
    // when the server goes mid-answer) would then stay on the wire for ever.
    // It ends now, cancelled (no retry follows).
    connect(&clock, &QObject::destroyed, this,
            [this] { timeOut(ErrorKind::cancelled, QStringLiteral("Request cancelled: the clock of its time-outs ended")); });

    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent <= 0 || m_bodySize == 0) return;
        onConnected();
        if (m_phase == Phase::sending && m_sendTimer) m_sendTimer->start();  // progress restarts the wait
        if (m_options.onSendProgress) m_options.onSendProgress(std::min(sent, m_bodySize), m_bodySize);
        if (sent >= m_bodySize) onAllSent();
    });
    // Without a body, Qt tells when the request is out; with one, the bytes
    // written are counted against the body's size.
    if (m_bodySize == 0) connect(reply, &QNetworkReply::requestSent, this, [this] { onAllSent(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { onData(); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64) { onData(); });
    connect(reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    connect(reply, &QNetworkReply::redirected, this, [this, url](const QUrl& to) { onRedirected(url, to); });
    if (m_options.cancelToken) {
        connect(m_options.cancelToken.get(), &CancelToken::cancelled, this,
                [this] { timeOut(ErrorKind::cancelled, QStringLiteral("Request cancelled")); });
    }
    m_onTheWire = true;
    ++g_callsOnTheWire;
    callsOnTheWireList().append(this);
    enter(Phase::connecting);
    if (m_connectTimer) m_connectTimer->start();
}

void HttpCall::cancelForShutdown() {
    if (!m_finished) {
        m_abortKind = ErrorKind::cancelled;
        m_abortMessage = QStringLiteral("Request cancelled: the client was closed");
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
        fail(ErrorKind::cancelled, m_abortMessage);
    }
    resumeWaiter();
}

void HttpCall::enter(Phase phase) {
    m_phase = phase;
    Q_EMIT m_client.requestPhase(rid(), phase);
}

void HttpCall::onConnected() {
    if (m_phase != Phase::connecting) return;
    if (m_connectTimer) m_connectTimer->stop();
    enter(Phase::sending);
    if (m_sendTimer) m_sendTimer->start();
}

void HttpCall::onAllSent() {
    if (m_phase == Phase::receiving || m_phase == Phase::finished) return;
    if (m_connectTimer) m_connectTimer->stop();
    if (m_sendTimer) m_sendTimer->stop();
    enter(Phase::receiving);
    if (m_receiveTimer) m_receiveTimer->start();
}

void HttpCall::onData() {
    if (m_phase == Phase::finished) return;
    if (m_phase != Phase::receiving) onAllSent();
    else if (m_receiveTimer) m_receiveTimer->start();  // data arrived: the wait starts again
}

void HttpCall::timeOut(ErrorKind kind, const QString& message) {
    if (m_finished || m_abortKind) return;
    m_abortKind = kind;
    m_abortMessage = message;
    if (m_reply) m_reply->abort();  // emits finished
    if (!m_finished) onFinished();
}

void HttpCall::onRedirected(const QUrl& from, const QUrl& to) {
    if (m_finished || m_abortKind || !m_reply) return;
    const QUrl target = from.resolved(to);
    const auto port = [](const QUrl& u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    if (target.scheme() == from.scheme() && target.host().compare(from.host(), Qt::CaseInsensitive) == 0 && port(target) == port(from)) {
        m_reply->redirectAllowed();
        return;
    }
    // Answered with a redirect elsewhere: that answer is the call's end.
    HttpResponse r;
    r.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : m_reply->rawHeaderPairs()) r.headers.append(name.toLower(), value);
    r.request = m_options;
    m_abortResponse = std::move(r);
    m_abortKind = ErrorKind::badResponse;
    m_abortMessage = QStringLiteral("Redirect to another address not followed (%1)").arg(target.host());
    m_reply->abort();  // emits finished
    if (!m_finished) onFinished();
}

void HttpCall::onFinished() {
    if (m_finished) return;
    if (m_abortKind) {
        fail(*m_abortKind, m_abortMessage, std::exchange(m_abortResponse, std::nullopt));
        return;
    }
    QNetworkReply* reply = m_reply;
    if (!reply) {
        fail(ErrorKind::unknown, QStringLiteral("No reply"));
        return;
    }
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttr.isValid() && statusAttr.toInt() > 0) {
        HttpResponse r;
        r.statusCode = statusAttr.toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs()) r.headers.append(name.toLower(), value);
        r.bytes = reply->readAll();
        r.request = m_options;
        // A JSON reply its caller reads itself stays bytes; a failed one's body is read for its reason.
        ResponseType type = m_options.responseType;
        if (type == ResponseType::undecodedJson) type = isSuccessStatus(r.statusCode) ? ResponseType::bytes : ResponseType::json;
        if (r.bytes.size() >= kBackgroundDecodeBytes && decodesAsJson(r.bytes, r.headers, type)) {
            // Timers are stopped: the exchange is over, only the decoding is left.
            for (auto* t : {m_connectTimer, m_sendTimer, m_receiveTimer})
                if (t) t->stop();
            leaveTheWire();
            auto* watcher = new QFutureWatcher<DecodedBody>(this);
            connect(watcher, &QFutureWatcher<DecodedBody>::finished, this, [this, watcher, r]() mutable {
                watcher->deleteLater();
                takeDecoded(r, watcher->result());
                settle(std::move(r));
                // The body's bytes and the decode's own pieces are free once
                // the caller has read the reply: their pages go back then.
                core::trimHeapSoon();
            });
            const QByteArray bytes = r.bytes;
            const Headers headers = r.headers;
            watcher->setFuture(QtConcurrent::run(&core::backgroundPool(), [bytes, headers, type] { return decodeBody(bytes, headers, type); }));
            return;
        }
        takeDecoded(r, decodeBody(r.bytes, r.headers, type));
        settle(std::move(r));
        return;
    }
    fail(kindOf(reply->error()), reply->errorString());
}

void HttpCall::settle(HttpResponse r) {
    if (m_finished) return;
    if (isSuccessStatus(r.statusCode)) {
        response = std::move(r);
        finish();
    } else {
        const int code = r.statusCode;
        fail(ErrorKind::badResponse, QStringLiteral("The request returned an invalid status code of %1.").arg(code),
             std::move(r));
    }
}

void HttpCall::fail(ErrorKind kind, const QString& message, std::optional<HttpResponse> resp) {
    if (m_finished) return;
    error.emplace(kind, m_options, std::move(resp), message);
    finish();
}

void HttpCall::finish() {
    if (m_finished) return;
    m_finished = true;
    for (auto* t : {m_connectTimer, m_sendTimer, m_receiveTimer})
        if (t) t->stop();
    leaveTheWire();
    enter(Phase::finished);
    Q_EMIT done();
    QMetaObject::invokeMethod(this, [this] { resumeWaiter(); }, Qt::QueuedConnection);
}

}  // namespace detail

using detail::HttpCall;

HttpClient::HttpClient(BaseOptions options, core::Clock* clock, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_clock(clock), m_network(new QNetworkAccessManager(this)) {
    // Each call checks its redirects itself (HttpCall::onRedirected).
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

HttpClient::~HttpClient() {
    // Every call still on the wire ends now with a cancellation, so the tasks
    // awaiting it resume and end (and release what they hold) instead of
    // staying suspended for ever. New requests fail at once from here on.
    m_closing = true;
    const auto calls = findChildren<detail::HttpCall*>(Qt::FindDirectChildrenOnly);
    for (detail::HttpCall* call : calls) call->cancelForShutdown();
}

int HttpClient::callsOnTheWire() { return detail::g_callsOnTheWire.load(); }

QStringList HttpClient::callsOnTheWireDescribed() {
    QStringList out;
    for (const detail::HttpCall* call : detail::callsOnTheWireList()) out.append(call->described());
    return out;
}

int HttpClient::callsOnTheWireConnecting() {
    int n = 0;
    for (const detail::HttpCall* call : detail::callsOnTheWireList()) n += call->isConnecting();
    return n;
}

core::Clock& HttpClient::clock() const { return m_clock ? *m_clock : core::Clock::instance(); }

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    m_interceptors.push_back(std::move(interceptor));
}

void HttpClient::insertInterceptor(qsizetype index, std::shared_ptr<Interceptor> interceptor) {
    index = std::clamp<qsizetype>(index, 0, qsizetype(m_interceptors.size()));
    m_interceptors.insert(m_interceptors.begin() + index, std::move(interceptor));
}

RequestOptions HttpClient::makeRequest(const QString& method, const QString& path) const {
    RequestOptions o;
    o.method = method;
    o.path = path;
    o.headers = m_options.headers;
    o.connectTimeoutMs = m_options.connectTimeoutMs;
    o.sendTimeoutMs = m_options.sendTimeoutMs;
    o.receiveTimeoutMs = m_options.receiveTimeoutMs;
    return o;
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
    if (m_closing) throw HttpError(ErrorKind::cancelled, options, std::nullopt,
                                   QStringLiteral("Request cancelled: the client was closed"));
    // Interceptors are copied so that one added during a request does not disturb it.
    const auto chain = m_interceptors;
    for (const auto& i : chain) co_await i->onRequest(options);

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    try {
        response = co_await transport(options);
    } catch (const HttpError& e) {
        error = e;
    }
    if (response) {
        for (const auto& i : chain) co_await i->onResponse(*response);
        // The decoded value is what the caller reads: the text it came from
        // goes now, unless the caller asked for it.
        if (response->decodedFromJson && !response->request.keepJsonBytes) response->bytes = QByteArray();
        co_return std::move(*response);
    }
    for (const auto& i : chain) {
        auto outcome = co_await i->onError(*error);
        switch (outcome.action) {
        case Interceptor::ErrorOutcome::Action::resolve: co_return std::move(*outcome.response);
        case Interceptor::ErrorOutcome::Action::reject: throw std::move(*outcome.error);
        case Interceptor::ErrorOutcome::Action::next:
            if (outcome.error) error = std::move(outcome.error);
            break;
        }
    }
    throw std::move(*error);
}

QCoro::Task<HttpResponse> HttpClient::transport(RequestOptions options) {
    auto* call = new HttpCall(*this, std::move(options));
    call->setParent(this);
    QMetaObject::invokeMethod(call, [call] { call->start(); }, Qt::QueuedConnection);
    HttpCall::Awaiter ended{call};
    co_await ended;
    std::optional<HttpResponse> response = std::move(call->response);
    std::optional<HttpError> error = std::move(call->error);
    call->deleteLater();
    if (error) throw std::move(*error);
    co_return std::move(*response);
}

}  // namespace http

#include "http_client.moc"

#pragma once
// The HTTP client: base options, interceptors and a transport on Qt's network
// stack that tells apart connect, send and receive time-outs (each measured on
// the injectable clock).

#include "core/http_types.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace core {
class Clock;
}

namespace http {

enum class Phase { connecting, sending, receiving, finished };

class Interceptor {
public:
    virtual ~Interceptor() = default;

    // Runs before a request goes out (every attempt, retries included).
    virtual QCoro::Task<void> onRequest(RequestOptions& options);
    // Runs for every successful reply (status 200..299).
    virtual QCoro::Task<void> onResponse(HttpResponse& response);

    struct ErrorOutcome {
        enum class Action { next, resolve, reject };
        Action action = Action::next;
        std::optional<HttpResponse> response;  // resolve: the result of the call
        std::optional<HttpError> error;        // next: replaces the error; reject: the final failure
        static ErrorOutcome next() { return {}; }
        static ErrorOutcome resolveWith(HttpResponse r) { return {Action::resolve, std::move(r), std::nullopt}; }
        static ErrorOutcome rejectWith(HttpError e) { return {Action::reject, std::nullopt, std::move(e)}; }
    };
    // Runs for every failed request, in interceptor order, until one resolves or rejects.
    virtual QCoro::Task<ErrorOutcome> onError(HttpError& error);
};

struct BaseOptions {
    QString baseUrl;
    int connectTimeoutMs = 0;
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    Headers headers;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(BaseOptions options, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~HttpClient() override;

    BaseOptions& options() { return m_options; }
    const BaseOptions& options() const { return m_options; }
    core::Clock& clock() const;
    QNetworkAccessManager& network() { return *m_network; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    void insertInterceptor(qsizetype index, std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return m_interceptors; }

    // Options for method and path, filled with the base time-outs and headers.
    RequestOptions makeRequest(const QString& method, const QString& path) const;

    // Sends a request through every interceptor; throws HttpError on failure.
    // Destroying the client ends the calls still on the wire with a
    // cancelled error (their tasks resume); a fetch after that fails at once.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);
    bool isClosing() const { return m_closing; }

    // Calls of the process whose time-outs are running: from the moment a
    // request goes out until its exchange ends. Virtual time in the tests
    // moves on only while none is, so a reply still on its way is never
    // overtaken by its own time-out.
    static int callsOnTheWire();
    // Those calls, as "METHOD path (phase)" (the UI thread only; tests say
    // what kept them waiting).
    static QStringList callsOnTheWireDescribed();
    // Those of them still connecting: nothing of their request has gone out
    // yet (the UI thread only).
    static int callsOnTheWireConnecting();

Q_SIGNALS:
    // Where each request is on the wire, by its "rid" extra (empty when it has none).
    void requestPhase(const QString& rid, http::Phase phase);

private:
    QCoro::Task<HttpResponse> transport(RequestOptions options);

    BaseOptions m_options;
    QPointer<core::Clock> m_clock;  // none given, or gone: the process clock
    QNetworkAccessManager* m_network;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
    bool m_closing = false;
};

}  // namespace http

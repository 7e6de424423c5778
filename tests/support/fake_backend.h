#pragma once
// The fake backend: a real HTTP/1.1 and websocket server on 127.0.0.1 used by
// every test that talks to the backend, and (with --demo) by scripts/run.
//
// - Records every request: method, path, query, headers, body.
// - Answers per method and path with a scripted status, body, delay,
//   connection drop, silence (reads the request, never answers) or a stalled
//   read (stops reading the body, so the sender's writes block).
// - A JSON body carrying "idempotency_key" takes effect once: a repeat of the
//   same key on the same method and path gets the first answer again and is
//   recorded with duplicate = true; the same key with another body is
//   refused (422). An answer that took no effect (a dropped or silent
//   request, a 5xx, 408 or 429) is not kept: the repeat is new.
// - Everything not scripted goes to the in-memory gym (accounts of each role,
//   sign-in, the endpoints later areas add), else 404 {"detail": "Not Found"}.
//   Under "/api/" the gym answers only the backend's routes
//   (support/backend_routes.txt); files it hands out as addresses live under
//   "/uploads/", and the demo's controls and stand-ins for other parties
//   (an outside checkout page, a turnstile's own calls) under "/demo/",
//   which the program never calls by itself.
// - Websocket upgrades on "/ws/..." are accepted; tests can see and send frames.
// - Upgrades on "/realtime/v1/websocket" go to the hosted database's realtime
//   endpoint (fake_realtime.h), where the gym's row changes are announced.
// - When the backend drops a connection with a request unanswered (a dropped
//   reply, dropAllConnections), Qt's HTTP stack may send that request again by
//   itself with the same X-Request-ID (the program's requests with a body
//   cannot be re-sent; bodyless ones can). Such a copy is dropped as well and
//   not recorded, so the caller sees exactly the one attempt it made fail.
// - No route tells what became of a key: the program finds out what a lost
//   reply did through the ordinary reads of what it changes (appliedKeys
//   tells the tests which keys took effect).
// - A request can be handled and then lose its answer (faultAfterApplying):
//   dropped, a 502, or late, as a money route meets a lost reply.
// - A random-fault mode (setRandomFaults) fails a share of the requests in
//   front of everything above, from a fixed seed, so a faulty line can be
//   replayed exactly.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace fake {

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    QString filename;  // empty for a plain field
    QByteArray contentType;
    QByteArray bytes;
    QString text() const { return QString::fromUtf8(bytes); }
};

// A failure the random-fault mode put in a request's way.
enum class InjectedFault {
    none,
    dropBeforeHandling,  // the connection closed before the request was handled
    dropAfterHandling,   // handled (and remembered under its idempotency key), then the connection closed instead of the answer
    unavailable,         // 503 before the request was handled
    tooManyRequests,     // 429 before the request was handled
};

// The random-fault mode: each request to `path` (empty: to every path)
// fails with probability `rate`, as one of the kinds drawn by their weights.
// The draws come from `seed` alone, so the same requests in the same order
// meet the same faults.
struct FaultMix {
    double rate = 0.0;
    quint32 seed = 1;
    QString path;
    int dropBeforeWeight = 1;
    int dropAfterWeight = 1;
    int unavailableWeight = 2;
    int tooManyWeight = 0;
    QByteArray retryAfter;  // the Retry-After header of the 503 and 429 answers; empty: none
};

struct FaultCounts {
    int dropBeforeHandling = 0;
    int dropAfterHandling = 0;
    int unavailable = 0;
    int tooManyRequests = 0;
    int total() const { return dropBeforeHandling + dropAfterHandling + unavailable + tooManyRequests; }
};

// What the backend does with the answer of a request it handled (and
// remembered under its idempotency key): closes the connection instead of
// answering, answers 502 instead, or answers late.
enum class AfterApply { drop, badGateway, delay };

struct RecordedRequest {
    QString method;
    QString path;       // decoded path, without the query
    QByteArray target;  // the request target exactly as it arrived ("/api/x%2Fy?a=1")
    QList<QPair<QString, QString>> query;  // decoded, in order
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray body;
    qint64 receivedAtMs = 0;  // real time
    bool duplicate = false;   // repeated idempotency key
    InjectedFault fault = InjectedFault::none;  // set by the random-fault mode

    std::optional<QByteArray> header(const QByteArray& name) const;  // case-insensitive
    std::optional<QString> queryValue(const QString& key) const;
    QJsonValue json() const;  // body parsed as JSON (null when not JSON)
    QJsonObject jsonObject() const { return json().toObject(); }
    // Form fields of an application/x-www-form-urlencoded body.
    QList<QPair<QString, QString>> formFields() const;
    // The parts of a multipart/form-data body, in order (repeated names kept).
    QList<FormPart> multipartParts() const;
};

struct Reply {
    enum class Mode { respond, drop, silence, stallBody };
    Mode mode = Mode::respond;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;  // real milliseconds before answering (or dropping)
    // Answered (or dropped) only when the test lets it go (FakeBackend::releaseHeld): what
    // a test looks at while a request waits for its answer stays there however
    // slow the machine is, which a delay cannot promise.
    bool held = false;

    static Reply json(const QJsonValue& value, int status = 200);
    static Reply text(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/plain");
    static Reply empty(int status = 204);
    static Reply detail(int status, const QString& detail);  // {"detail": detail}
    static Reply dropped();  // close the connection without answering
    static Reply silent();   // read the request and never answer
    static Reply stalled();  // stop reading after the headers
    Reply& withDelay(int ms) {
        delayMs = ms;
        return *this;
    }
    Reply& heldBack() {
        held = true;
        return *this;
    }
    Reply& withHeader(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

class FakeGym;
class FakeRealtime;

class FakeBackend : public QObject {
    Q_OBJECT
public:
    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // Listens on 127.0.0.1 (port 0: a free port). False when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>"

    // The next `times` requests to method + path (path without query; "*" as
    // method matches any) get reply; times < 0: every one. Later scripts for the
    // same route queue behind earlier ones.
    void script(const QString& method, const QString& path, const Reply& reply, int times = -1);
    void clearScripts();

    // A handler consulted before the in-memory gym; nullopt passes on.
    using Handler = std::function<std::optional<Reply>(const RecordedRequest&)>;
    void setHandler(Handler handler);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& method, const QString& path) const;
    int count(const QString& method, const QString& path) const;
    // The idempotency keys that took effect with a 2xx on that route: what the
    // backend applied, however often each key was repeated.
    int appliedKeys(const QString& method, const QString& path) const;
    void clearRequests();
    // Held answers (Reply::heldBack): how many wait (to one path, or to any),
    // and letting them go (those to one path, or every one), in the order
    // their requests came.
    int heldCount() const;
    int heldCount(const QString& path) const;
    void releaseHeld();
    void releaseHeld(const QString& path);
    // Lets go only the newest answer held for the path (a late answer of an
    // older request then comes after it); false when none is held.
    bool releaseNewestHeld(const QString& path);
    // Requests this backend leaves waiting on purpose: held answers and
    // connections it silenced or stalled. Of every backend of the process:
    // what testsupport::waitUntilQuiet does not wait for.
    int requestsLeftWaiting() const;
    static int requestsLeftWaitingEverywhere();
    // The bytes its HTTP connections took off the wire so far (read, or in
    // their sockets' buffers): a test that writes raw bytes waits until they
    // are in before it checks what the backend made of them.
    qint64 bytesReceived() const;

    // Runs the event loop until `n` requests to method + path arrived and
    // the program's own calls to it know their request is out (their send
    // time-out stopped); a generous real-time bound, as testsupport::waitUntil's.
    bool waitForRequests(const QString& method, const QString& path, int n = 1, int timeoutMs = 30000);

    // The in-memory gym (demo accounts and data).
    FakeGym& gym();
    // Fills the gym with the demo data of every role.
    void loadDemoData();

    // The hosted database's realtime endpoint ("/realtime/v1/websocket",
    // fake_realtime.h): its connections are not among the websockets below.
    FakeRealtime& realtime();
    QString realtimeProjectUrl() const { return baseUrl(); }

    // Websocket side.
    int webSocketCount() const;
    QList<RecordedRequest> webSocketHandshakes() const;
    QStringList webSocketMessages() const;  // text frames received, in order
    void sendToAllWebSockets(const QString& text);
    void sendFrameToAllWebSockets(const QJsonObject& frame);  // one compact JSON text frame
    // The frame to every live connection of the account with userId (as the
    // backend pushes a gate's verdict or a co-op answer); how many got it.
    int sendFrameToUser(const QString& userId, const QJsonObject& frame);
    void sendBinaryToAllWebSockets(const QByteArray& bytes);
    // false: "ping" frames get no "pong" (a silent backend).
    void setWebSocketPongs(bool answer);
    // The demo (> 0): a co-op invitation to a friend who is not connected is
    // accepted in his name after delayMs real milliseconds; 0: it fails.
    void setDemoCoopAnswers(int delayMs);
    // Every later HTTP answer to `path` (empty: to any path) waits this much
    // longer (real milliseconds; 0: none).
    void setExtraReplyDelay(int ms, const QString& path = QString());
    // true: every later HTTP answer to `path` (empty: to any path) is held
    // back (as Reply::heldBack) until releaseHeld; false: answers go again.
    void setAnswersHeld(bool held, const QString& path = QString());
    // true: upgrades are refused (answered 404 as plain requests).
    void setWebSocketsRefused(bool refused);
    void closeAllWebSockets();

    // Turns the random-fault mode on (a rate of 0 turns it off); the draws
    // and the counts start again from the mix's seed.
    void setRandomFaults(const FaultMix& mix);
    void clearRandomFaults() { setRandomFaults(FaultMix{}); }
    FaultCounts injectedFaults() const;

    // The next `times` requests to method + path (a path ending in "*": every
    // path that starts with what comes before it) are handled as usual, then
    // their answer meets `what` (delay: delayMs real milliseconds later).
    // Later calls queue behind earlier ones.
    void faultAfterApplying(const QString& method, const QString& path, AfterApply what, int times = 1, int delayMs = 0);
    // How many such faults are still waiting for their request.
    int afterApplyFaultsLeft() const;

    // Closes every open connection (server keeps listening).
    void dropAllConnections();

Q_SIGNALS:
    void requestReceived(const fake::RecordedRequest& request);
    void webSocketMessageReceived(const QString& text);
    // The answer chosen for a request, once decided (before any delay). Websocket
    // handshakes report status 101 when they are handed to the websocket side.
    void requestAnswered(const fake::RecordedRequest& request, const fake::Reply& reply);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A port whose connections never complete: it listens with a backlog of
// zero and keeps that backlog full, so a client's connect hangs until the
// client gives up (used for connect time-outs).
class BlackholeListener {
public:
    BlackholeListener();
    ~BlackholeListener();
    bool isReady() const;
    quint16 port() const;
    QString baseUrl() const;

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
    bool m_ready = false;  // a probe connect hung: the backlog is full
};

}  // namespace fake

/*
 * Runs a small HTTP/1.x and websocket server on the local machine. Bytes travel from onReadyRead
 * through processBuffer and takeBody to dispatch, which records the request, has decide find an
 * answer, bends it by the faults and delays in force, and writes, postpones or drops it. Upgrades
 * leave this path early and go to the websocket server. A connection's busy and halted flags steer
 * the loop: busy pauses it until a postponed answer is out, halted ends it for good. The server
 * works through Qt signals and timers, so the thread must keep processing events.
 */
#include "support/fake_backend.h"

#include "support/fake_chat.h"

#include "support/fake_gym.h"
#include "support/fake_realtime.h"
#include "support/fake_wire.h"

#include "core/http_client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <random>
#include <sys/socket.h>
#include <utility>

namespace fake {

// --- RecordedRequest ---------------------------------------------------------

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    // Names are stored in lower case by parseHead, so lowering the wanted name makes the search
    // ignore case. Of a repeated header the first value is returned.
    const QByteArray lower = name.toLower();
    for (const auto& h : headers)
        if (h.first == lower) return h.second;
    return std::nullopt;
}

std::optional<QString> RecordedRequest::queryValue(const QString& key) const {
    // A key given twice yields its first value; an empty optional means the key is absent, which
    // is different from an empty value.
    for (const auto& q : query)
        if (q.first == key) return q.second;
    return std::nullopt;
}

QJsonValue RecordedRequest::json() const {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A broken or empty body gives JSON null instead of an error, so the caller cannot tell it
    // from no body at all.
    if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Null);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Null);
}

QList<QPair<QString, QString>> RecordedRequest::formFields() const { return wire::parseQuery(body, true); }

// Walks from delimiter to delimiter and copies what lies between. With boundary B and the body
// "--B", CRLF, "H", a blank line, "abc", CRLF, "--B--", the headers start at 5 and end at 6, the
// bytes are 10 to 12, and the next delimiter is found at 13. A part without its closing delimiter
// is left out, so a body cut short gives the complete parts before the cut.
QList<FormPart> RecordedRequest::multipartParts() const {
    QList<FormPart> parts;
    const QByteArray type = header("content-type").value_or(QByteArray());
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return parts;
    QByteArray boundary = type.mid(at + 9);
    // The boundary may be quoted in the header; the quotes are not part of the delimiter in the
    // body.
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right behind the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--") break;
        pos += 2;  // CRLF after the delimiter
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) break;
        const QByteArray headers = body.mid(pos, headersEnd - pos);
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for together
        // with it and does not end up in the part's bytes.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headersEnd + 4);
        if (next < 0) break;
        FormPart part;
        part.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:")) part.contentType = l.mid(13).trimmed();
            if (!l.toLower().startsWith("content-disposition:")) continue;
            for (const QByteArray& piece : l.split(';')) {
                const QByteArray p = piece.trimmed();
                // Tested at the start of the piece, so "filename=" is not taken for "name=".
                if (p.startsWith("name=")) part.name = QString::fromUtf8(p.mid(5)).remove(QLatin1Char('"'));
                if (p.startsWith("filename=")) part.filename = QString::fromUtf8(p.mid(9)).remove(QLatin1Char('"'));
            }
        }
        parts.append(part);
        // Skips the CRLF and leaves pos on the dashes of the next delimiter, which is where the
        // top of the loop expects it.
        pos = next + 2;
    }
    return parts;
}

// --- Reply -------------------------------------------------------------------

Reply Reply::json(const QJsonValue& value, int status) {
    Reply r;
    r.status = status;
    if (value.isObject()) {
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A bare value: serialise it inside an array and strip the brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For example true becomes [true] and, without its first and last byte, true again.
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

Reply Reply::text(const QByteArray& body, int status, const QByteArray& contentType) {
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

Reply Reply::empty(int status) {
    Reply r;
    r.status = status;
    // Without a content type write() sends no Content-Type header.
    r.contentType.clear();
    return r;
}

Reply Reply::detail(int status, const QString& detail) { return json(QJsonObject{{"detail", detail}}, status); }

// The three replies from here on describe what the connection does instead of an answer: it is
// cut, it stays open without a word, or it stops reading. Their status and body never reach the
// client.
Reply Reply::dropped() {
    Reply r;
    r.mode = Mode::drop;
    return r;
}

Reply Reply::silent() {
    Reply r;
    r.mode = Mode::silence;
    return r;
}

// A script with this reply takes hold as soon as the headers are in, while the body may still be
// on its way; coming from a handler it acts after the whole body has been read.
Reply Reply::stalled() {
    Reply r;
    r.mode = Mode::stallBody;
    return r;
}

// --- the server --------------------------------------------------------------

// Named (not anonymous) because FakeBackend::Impl holds these types.
namespace server_detail {

// Limits the header block to 65536 bytes; beyond that a connection is answered with 431, so its
// buffer cannot grow without end while waiting for a blank line.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// The request line and headers of a request, once they are all in.
struct RequestHead {
    QString method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool chunked = false;
    qint64 contentLength = 0;
    bool keepAlive = true;

    // Expects the name in lower case, as parseHead stores it.
    std::optional<QByteArray> header(const QByteArray& lowerName) const {
        for (const auto& h : headers)
            if (h.first == lowerName) return h.second;
        return std::nullopt;
    }
    // Looks for one word in a comma-separated header, over all headers of that name, so
    // "Connection: keep-alive, Upgrade" contains upgrade. The token has to be passed in lower
    // case, since the parts are lowered before the comparison.
    bool headerHasToken(const QByteArray& lowerName, const QByteArray& token) const {
        for (const auto& h : headers) {
            if (h.first != lowerName) continue;
            for (const QByteArray& part : h.second.split(','))
                if (part.trimmed().toLower() == token) return true;
        }
        return false;
    }
};

// Parses "METHOD target HTTP/1.x\r\nName: value\r\n..." (without the blank line).
std::optional<RequestHead> parseHead(const QByteArray& block) {
    QList<QByteArray> lines = block.split('\n');
    // Splitting at LF and cutting a trailing CR accepts lines that end in either way.
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    if (lines.isEmpty()) return std::nullopt;
    const QList<QByteArray> parts = lines.first().split(' ');
    // The request line must have exactly three parts, so two spaces in a row or a space inside the
    // target make the request invalid.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    RequestHead head;
    head.method = QString::fromLatin1(parts[0]);
    head.target = parts[1];
    head.version = parts[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        // A header line without a colon, or with nothing before it, spoils the whole request.
        if (colon <= 0) return std::nullopt;
        head.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // Transfer-Encoding goes before Content-Length when both are there. Its last coding has to be
    // chunked, because otherwise nothing tells where the body ends. With neither header the length
    // stays 0 and the request has no body.
    if (const auto te = head.header("transfer-encoding")) {
        const QList<QByteArray> codings = te->split(',');
        if (codings.last().trimmed().toLower() != "chunked") return std::nullopt;
        head.chunked = true;
    } else if (const auto cl = head.header("content-length")) {
        bool ok = false;
        head.contentLength = cl->trimmed().toLongLong(&ok);
        if (!ok || head.contentLength < 0) return std::nullopt;
    }
    // HTTP/1.1 keeps the connection open unless told to close it, HTTP/1.0 closes it unless told
    // to keep it.
    head.keepAlive = head.version == "HTTP/1.1" ? !head.headerHasToken("connection", "close")
                                                : head.headerHasToken("connection", "keep-alive");
    return head;
}

// Splits the target into a decoded path and the query pairs. Scripts, holds and faults compare
// with this decoded path, so they are given without a query. The time is the machine's real clock.
RecordedRequest recordOf(const RequestHead& head, const QByteArray& body) {
    RecordedRequest r;
    r.method = head.method;
    r.target = head.target;
    r.path = wire::percentDecode(wire::rawPath(head.target));
    r.query = wire::parseQuery(wire::rawQuery(head.target), false);
    r.headers = head.headers;
    r.body = body;
    r.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    return r;
}

// Joins method, path and the body's idempotency_key, so the same key sent to two paths counts as
// two requests. An empty result means there is no key and nothing is to be remembered; the look at
// the first character saves parsing bodies that are not JSON objects.
QString idempotencyKeyOf(const RecordedRequest& request) {
    if (request.body.isEmpty() || !request.body.trimmed().startsWith('{')) return {};
    const QJsonValue key = request.jsonObject().value(QLatin1String("idempotency_key"));
    if (!key.isString() || key.toString().isEmpty()) return {};
    return request.method + QLatin1Char(' ') + request.path + QLatin1Char('\n') + key.toString();
}

bool methodMatches(const QString& wanted, const QString& actual) {
    return wanted == QLatin1String("*") || wanted == actual;
}

// Needs both the upgrade header and a known path; an upgrade to any other path is treated as a
// plain request.
bool isWebSocketUpgrade(const RequestHead& head) {
    if (!head.headerHasToken("upgrade", "websocket")) return false;
    const QString path = wire::percentDecode(wire::rawPath(head.target));
    return path.startsWith(QLatin1String("/ws/")) || FakeRealtime::isRealtimePath(path);
}

}  // namespace server_detail

using namespace server_detail;

// All state of the server. The slots and timers that use it run with the backend or one of its
// sockets as context, so they end with it.
struct FakeBackend::Impl {
    struct Script {
        QString method;
        QString path;
        Reply reply;
        int remaining;  // < 0: forever
    };

    // One HTTP connection. Requests are answered strictly in order: while one
    // waits for its delayed answer the ones behind it stay in the buffer.
    struct Connection {
        // Guarded because a postponed answer can outlive the socket; the lambdas keep the
        // Connection itself alive through its shared pointer.
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        // Set between the end of the headers and the end of the body. While it is set, new bytes
        // go on to the body and are not parsed as a new request.
        std::optional<RequestHead> head;  // headers of the request being read
        qint64 chunkPos = 0;              // chunked body: where the next chunk line starts
        QByteArray chunkBody;
        bool inTrailers = false;
        QByteArray unansweredRid;  // X-Request-ID of the request waiting for its answer
        bool busy = false;    // a delayed answer is pending
        bool halted = false;  // silenced, dropped, closing or stalled: nothing more is answered
        bool stalled = false;
        bool silenced = false;  // read and never answered
    };

    enum class BodyState { incomplete, complete, invalid };

    explicit Impl(FakeBackend* owner) : q(owner) {}

    FakeBackend* q;
    int extraDelayMs = 0;  // added to HTTP answers (a slow network)
    QString extraDelayPath;  // only to this path's answers; empty: to every one
    std::optional<QString> heldPath;  // answers to this path (empty: to all) are held back
    QTcpServer* server = nullptr;
    QWebSocketServer* wsServer = nullptr;
    FakeGym gym;
    std::unique_ptr<FakeRealtime> realtime;
    QList<Script> scripts;
    Handler handler;
    QList<RecordedRequest> recorded;
    // firstReplies and firstBodies are filled together in dispatch and have the same keys.
    QHash<QString, Reply> firstReplies;  // by method, path and idempotency key
    QHash<QString, QJsonObject> firstBodies;  // the body that key first took effect with
    struct KeptOutcome {
        QString method;
        QString path;
        Reply reply;
    };
    QHash<QString, KeptOutcome> outcomesByKey;  // the same answers, by the key alone (appliedKeys)
    QSet<QByteArray> droppedRids;        // X-Request-IDs of requests whose connection was dropped
    struct HeldAnswer {
        QString path;
        std::function<void()> write;
    };
    QList<HeldAnswer> heldAnswers;  // written by releaseHeld, in order
    // An entry goes when its socket disconnects or is handed to the websocket server, so what is
    // in here counts as a live HTTP connection.
    QHash<QTcpSocket*, std::shared_ptr<Connection>> connections;
    qint64 bytesTaken = 0;  // read from the HTTP connections (bytesReceived)
    QList<QPointer<QTcpSocket>> upgrading;  // handed to the websocket server, handshake not done yet
    QList<QWebSocket*> webSockets;
    QList<RecordedRequest> handshakes;
    QStringList wsMessages;
    bool wsPongs = true;     // answer "ping" with "pong"
    // The demo's co-op partner: an invitation to a friend who is not
    // connected is accepted in his name after this many real ms (0: it fails).
    int demoCoopAnswerMs = 0;
    bool wsRefused = false;  // upgrades are answered as plain requests (no websocket route: 404)
    FaultMix faultMix;
    struct AfterApplyFault {
        QString method;
        QString path;
        AfterApply what = AfterApply::drop;
        int times = 1;
        int delayMs = 0;
    };
    QList<AfterApplyFault> afterApply;
    std::mt19937 faultDraws;
    FaultCounts faultCounts;

    void acceptConnections();
    void onReadyRead(const std::shared_ptr<Connection>& c);
    bool maybeUpgrade(const std::shared_ptr<Connection>& c);
    void processBuffer(const std::shared_ptr<Connection>& c);
    BodyState takeBody(Connection& c, QByteArray& body);
    void dispatch(const std::shared_ptr<Connection>& c, RecordedRequest request, bool keepAlive);
    Reply decide(const RecordedRequest& request);
    InjectedFault drawFault(const RecordedRequest& request);
    Reply faultReply(InjectedFault fault) const;
    std::optional<Reply> takeScript(const QString& method, const QString& path, bool onlyStall);
    void write(Connection& c, const RecordedRequest& request, const Reply& reply, bool keepAlive);
    void badRequest(Connection& c, int status);
    void stall(Connection& c);
    void record(const RecordedRequest& request);
    void acceptWebSockets();
    const GymAccount* accountOfSocket(const QWebSocket* ws) const;
    void sendToAccount(const QString& userId, const QJsonObject& frame, int* delivered = nullptr);
    void relayCoopFrame(QWebSocket* from, const QJsonObject& frame);
};

void FakeBackend::Impl::acceptConnections() {
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (server->hasPendingConnections()) {
        QTcpSocket* socket = server->nextPendingConnection();
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        connections.insert(socket, c);
        QObject::connect(socket, &QTcpSocket::readyRead, q, [this, c] { onReadyRead(c); });
        // Marks the connection halted before the socket is deleted, so that a lambda still holding
        // it does not go on processing its buffer.
        QObject::connect(socket, &QTcpSocket::disconnected, q, [this, c, socket] {
            connections.remove(socket);
            c->halted = true;
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are handled here.
        if (socket->bytesAvailable() > 0) onReadyRead(c);
    }
}

void FakeBackend::Impl::onReadyRead(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    // A stalled connection leaves its bytes in the socket; reading them would make room and let
    // the sender go on.
    if (!socket || c->stalled) return;
    // At a request boundary, look at the headers without taking them: a
    // websocket upgrade must reach the websocket server untouched.
    if (!c->head && c->buffer.isEmpty() && !c->halted && !c->busy) {
        if (maybeUpgrade(c)) return;
        const QByteArray peeked = socket->peek(qMin<qint64>(socket->bytesAvailable(), kMaxHeaderBytes + 4));
        // Part of a header block stays in the socket until the rest arrives. Once more than the
        // limit has come in without a blank line it is read after all, so that processBuffer can
        // refuse it with 431.
        if (!peeked.contains("\r\n\r\n") && peeked.size() <= kMaxHeaderBytes) return;  // headers not all in yet
    }
    const QByteArray data = socket->readAll();
    bytesTaken += data.size();
    c->buffer += data;
    if (c->halted) {
        c->buffer.clear();  // silenced: read and forget
        return;
    }
    processBuffer(c);
}

bool FakeBackend::Impl::maybeUpgrade(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    const QByteArray peeked = socket->peek(qMin<qint64>(socket->bytesAvailable(), kMaxHeaderBytes + 4));
    // Empty lines before a request are skipped, here by moving the start, since nothing may be
    // taken from the socket yet.
    qsizetype start = 0;
    while (peeked.mid(start, 2) == "\r\n") start += 2;
    const qsizetype end = peeked.indexOf("\r\n\r\n", start);
    if (end < 0) return false;
    const auto head = parseHead(peeked.mid(start, end - start));
    // A block that does not parse is left to processBuffer, which answers it with an error. With
    // upgrades refused the request also takes the plain path and is answered like any other.
    if (!head || !isWebSocketUpgrade(*head) || wsRefused) return false;

    // The backend's own slots have to go before the handover; otherwise onReadyRead would go on
    // taking bytes meant for the websocket server. The handshake is still unread in the socket,
    // because it was just peeked at.
    QObject::disconnect(socket, nullptr, q, nullptr);
    connections.remove(socket);
    c->halted = true;
    const RecordedRequest handshake = recordOf(*head, {});
    handshakes.append(handshake);
    upgrading.append(socket);
    wsServer->handleConnection(socket);
    // Announced with 101 before the websocket server has done its part. Handshakes go to their own
    // list and do not show up in requests().
    Q_EMIT q->requestAnswered(handshake, Reply::empty(101));
    return true;
}

// Answers the requests in the buffer one after another until it runs dry, an answer is postponed
// or the connection ends. It is called again by new bytes and after each postponed answer, and
// picks up where it stopped: at the headers if head is empty, otherwise at the body.
void FakeBackend::Impl::processBuffer(const std::shared_ptr<Connection>& c) {
    while (c->socket && !c->busy && !c->halted) {
        if (!c->head) {
            qsizetype start = 0;
            while (c->buffer.mid(start, 2) == "\r\n") start += 2;
            if (start > 0) c->buffer.remove(0, start);
            const qsizetype end = c->buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // The first check catches a block still without an end, the one below a block that
                // ended too late.
                if (c->buffer.size() > kMaxHeaderBytes) badRequest(*c, 431);
                return;
            }
            if (end > kMaxHeaderBytes) return badRequest(*c, 431);
            auto head = parseHead(c->buffer.left(end));
            if (!head) return badRequest(*c, 400);
            c->buffer.remove(0, end + 4);
            if (const auto rid = head->header("x-request-id"); rid && droppedRids.contains(*rid)) {
                // The client's HTTP stack sending a dropped request again on its own
                // (Qt does so once or twice): drop it too, so that the caller sees
                // the one failed attempt it made. Not recorded.
                c->halted = true;
                // Cut from the event loop and not here, since this code runs inside the socket's
                // own readyRead slot.
                QTimer::singleShot(0, c->socket.data(), [c] {
                    if (c->socket) c->socket->abort();
                });
                return;
            }
            c->head = std::move(head);
            c->chunkPos = 0;
            c->chunkBody.clear();
            c->inTrailers = false;

            const QString path = wire::percentDecode(wire::rawPath(c->head->target));
            // Asked before the body is read, so that the client is still sending when the server
            // stops reading. Finding such a script also uses up one of its times.
            if (takeScript(c->head->method, path, true)) {
                // Stalled: take what came with the headers, then stop reading.
                const qint64 have = c->head->chunked ? 0 : qMin<qint64>(c->buffer.size(), c->head->contentLength);
                const RecordedRequest request = recordOf(*c->head, c->buffer.left(have));
                record(request);
                Q_EMIT q->requestAnswered(request, Reply::stalled());
                c->unansweredRid = request.header("x-request-id").value_or(QByteArray());
                stall(*c);
                return;
            }
            // Such a client holds its body back until it gets this interim answer and would
            // otherwise wait here in vain.
            if (c->head->version == "HTTP/1.1" && c->head->headerHasToken("expect", "100-continue"))
                c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        QByteArray body;
        const BodyState state = takeBody(*c, body);
        if (state == BodyState::incomplete) return;
        if (state == BodyState::invalid) return badRequest(*c, 400);
        const RequestHead head = *c->head;
        // Cleared before dispatch, so that the next turn of the loop, or a later call, starts with
        // new headers.
        c->head.reset();
        dispatch(c, recordOf(head, body), head.keepAlive);
    }
}

// Takes exactly one body out of the buffer and leaves the start of a following request in place.
// While a body is incomplete the buffer stays as it is, and the next call tries again with more
// bytes.
FakeBackend::Impl::BodyState FakeBackend::Impl::takeBody(Connection& c, QByteArray& body) {
    const RequestHead& head = *c.head;
    if (!head.chunked) {
        if (c.buffer.size() < head.contentLength) return BodyState::incomplete;
        body = c.buffer.left(head.contentLength);
        c.buffer.remove(0, head.contentLength);
        return BodyState::complete;
    }
    // For "5", CRLF, "hello", CRLF, "0", CRLF, CRLF the first size line ends at 1, the data starts
    // at 3 and chunkPos moves to 10. The zero chunk moves it to 13, where an empty line ends the
    // body at 15. chunkPos and chunkBody survive between calls, so chunks already taken are not
    // read twice.
    for (;;) {
        const qsizetype eol = c.buffer.indexOf("\r\n", c.chunkPos);
        if (eol < 0) return BodyState::incomplete;
        if (c.inTrailers) {
            // An empty line ends the trailers and with them the body.
            const bool last = eol == c.chunkPos;
            c.chunkPos = eol + 2;
            if (!last) continue;  // a trailer field: ignored
            body = c.chunkBody;
            c.buffer.remove(0, c.chunkPos);
            c.chunkPos = 0;
            c.chunkBody.clear();
            c.inTrailers = false;
            return BodyState::complete;
        }
        QByteArray sizeText = c.buffer.mid(c.chunkPos, eol - c.chunkPos);
        // Anything behind a semicolon is an extension of the chunk and not part of its size.
        const qsizetype ext = sizeText.indexOf(';');
        if (ext >= 0) sizeText.truncate(ext);
        bool ok = false;
        // The size is hexadecimal: "1a" announces 26 bytes.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) return BodyState::invalid;
        if (size == 0) {
            c.inTrailers = true;
            c.chunkPos = eol + 2;
            continue;
        }
        const qint64 dataStart = eol + 2;
        // The chunk must be there in full, its closing CRLF included; until then chunkPos stays on
        // the size line, which is read again next time.
        if (c.buffer.size() < dataStart + size + 2) return BodyState::incomplete;
        if (c.buffer.mid(dataStart + size, 2) != "\r\n") return BodyState::invalid;
        c.chunkBody += c.buffer.mid(dataStart, size);
        c.chunkPos = dataStart + size + 2;
    }
}

void FakeBackend::Impl::record(const RecordedRequest& request) {
    // Stored before the signal goes out, so a slot already finds the request in requests().
    recorded.append(request);
    Q_EMIT q->requestReceived(request);
}

// Decides by chance whether a request is disturbed and how. Requests to another path than the mix
// names take no draw, so they do not shift the sequence for the others.
InjectedFault FakeBackend::Impl::drawFault(const RecordedRequest& request) {
    if (faultMix.rate <= 0.0 || (!faultMix.path.isEmpty() && request.path != faultMix.path)) return InjectedFault::none;
    // Raw draws of the generator (their sequence is fixed by the standard), not a distribution's.
    const std::uint32_t roll = faultDraws();
    // A draw lies in 0 to 4294967295, so a rate of 0.25 hits draws below 1073741824 and a rate of
    // 1 hits every one.
    if (double(roll) >= faultMix.rate * 4294967296.0) return InjectedFault::none;
    const int weights[] = {std::max(0, faultMix.dropBeforeWeight), std::max(0, faultMix.dropAfterWeight),
                           std::max(0, faultMix.unavailableWeight), std::max(0, faultMix.tooManyWeight)};
    const InjectedFault kinds[] = {InjectedFault::dropBeforeHandling, InjectedFault::dropAfterHandling,
                                   InjectedFault::unavailable, InjectedFault::tooManyRequests};
    const int total = weights[0] + weights[1] + weights[2] + weights[3];
    if (total == 0) return InjectedFault::none;
    // Picks a kind in proportion to the weights. With weights 1, 1, 2 and 0 the total is 4; a pick
    // of 2 passes the first two kinds, is down to 0 by then and lands on unavailable.
    int pick = int(faultDraws() % std::uint32_t(total));
    for (int i = 0; i < 4; ++i) {
        if (pick < weights[i]) return kinds[i];
        pick -= weights[i];
    }
    return InjectedFault::none;
}

Reply FakeBackend::Impl::faultReply(InjectedFault fault) const {
    Reply reply;
    switch (fault) {
    case InjectedFault::none: break;
    case InjectedFault::dropBeforeHandling:
    case InjectedFault::dropAfterHandling: reply = Reply::dropped(); break;
    case InjectedFault::unavailable: reply = Reply::detail(503, QStringLiteral("Service Unavailable")); break;
    case InjectedFault::tooManyRequests: reply = Reply::detail(429, QStringLiteral("Too Many Requests")); break;
    }
    // Retry-After makes sense on the 503 and 429 answers; a dropped connection has no headers to
    // carry it.
    if (reply.mode == Reply::Mode::respond && !faultMix.retryAfter.isEmpty())
        reply.withHeader("Retry-After", faultMix.retryAfter);
    return reply;
}

// Takes a complete request to its answer. The order matters: fault drawn, key looked up, request
// recorded, answer found and remembered, and after that disturbed and delayed. Since the memory is
// filled before the disturbances, a client that lost its answer gets the real one when it repeats
// the key.
void FakeBackend::Impl::dispatch(const std::shared_ptr<Connection>& c, RecordedRequest request, bool keepAlive) {
    // Drawn before the request is recorded, so that the record tells which fault it met.
    request.fault = drawFault(request);
    switch (request.fault) {
    case InjectedFault::none: break;
    case InjectedFault::dropBeforeHandling: ++faultCounts.dropBeforeHandling; break;
    case InjectedFault::dropAfterHandling: ++faultCounts.dropAfterHandling; break;
    case InjectedFault::unavailable: ++faultCounts.unavailable; break;
    case InjectedFault::tooManyRequests: ++faultCounts.tooManyRequests; break;
    }
    // A fault before handling stands in front of everything: the request is
    // recorded but neither handled nor remembered under its idempotency key.
    const bool stoppedInFront =
        request.fault != InjectedFault::none && request.fault != InjectedFault::dropAfterHandling;
    const QString key = stoppedInFront ? QString() : idempotencyKeyOf(request);
    const auto first = key.isEmpty() ? firstReplies.constEnd() : firstReplies.constFind(key);
    // Marked for any key seen before, also when the body differs and the request is refused.
    request.duplicate = first != firstReplies.constEnd();
    // A key that took effect, sent again with another body: refused, as a
    // backend that keeps its keys does (the key names one request).
    const bool otherBody = request.duplicate && firstBodies.value(key) != request.jsonObject();
    const std::optional<Reply> stored = request.duplicate && !otherBody ? std::optional<Reply>(*first) : std::nullopt;
    // Recorded before it is handled, so a handler that looks at the list finds the current request
    // in it.
    record(request);

    Reply reply = stoppedInFront ? faultReply(request.fault)
                  : otherBody    ? Reply::detail(422, QStringLiteral("Chiave di idempotenza già usata per un'altra richiesta"))
                  : stored       ? *stored
                                 : decide(request);
    // A passing refusal (a server error, 408, 429) took no effect: a repeat of its key is tried afresh.
    const bool tookEffect = reply.status < 500 && reply.status != 408 && reply.status != 429;
    // Lasting refusals such as 404 or 409 are remembered too and come back on a repeat. An answer
    // that came from memory is not stored again, and drops or silences are not answers that could
    // be kept.
    if (!key.isEmpty() && !stored && !otherBody && reply.mode == Reply::Mode::respond && tookEffect) {
        Reply kept = reply;
        kept.delayMs = 0;  // a repeat is answered from memory, at once
        kept.held = false;
        firstReplies.insert(key, kept);
        firstBodies.insert(key, request.jsonObject());
        outcomesByKey.insert(request.jsonObject().value(QLatin1String("idempotency_key")).toString(), {request.method, request.path, kept});
    }
    // The work is done and the answer remembered by now; the client just does not get to see it.
    if (request.fault == InjectedFault::dropAfterHandling) reply = faultReply(request.fault);
    if (!stoppedInFront) {
        // Only the first matching entry acts, and it loses one of its times. Answers repeated from
        // memory are disturbed as well, so with two times a request and its repeat can both fail.
        for (qsizetype i = 0; i < afterApply.size(); ++i) {
            AfterApplyFault& f = afterApply[i];
            const bool pathMatches = f.path.endsWith(QLatin1Char('*')) ? request.path.startsWith(f.path.chopped(1)) : request.path == f.path;
            if (!methodMatches(f.method, request.method) || !pathMatches) continue;
            if (f.what == AfterApply::drop) reply = Reply::dropped();
            else if (f.what == AfterApply::badGateway) reply = Reply::detail(502, QStringLiteral("Bad Gateway"));
            else reply.delayMs += f.delayMs;
            if (--f.times <= 0) afterApply.removeAt(i);
            break;
        }
    }
    // Added on top of the reply's own delay and that of an after-apply fault.
    if (extraDelayPath.isEmpty() || request.path == extraDelayPath) reply.delayMs += extraDelayMs;
    if (heldPath && (heldPath->isEmpty() || request.path == *heldPath)) reply.held = true;
    // Sent when the answer is decided, which for a delayed or held one is before any byte goes
    // out.
    Q_EMIT q->requestAnswered(request, reply);
    if (!c->socket) return;  // gone while the request was being handled
    c->unansweredRid = request.header("x-request-id").value_or(QByteArray());

    switch (reply.mode) {
    case Reply::Mode::respond:
        // Holding goes before delaying: a held answer is written when it is released, whatever
        // delay it has. Being busy keeps later requests on this connection in the buffer.
        if (reply.held) {
            c->busy = true;
            heldAnswers.append({request.path, [this, c, request, reply, keepAlive] {
                c->busy = false;
                if (!c->socket) return;
                write(*c, request, reply, keepAlive);
                // Requests that arrived in the meantime have been waiting in the buffer, and no
                // new signal would wake them.
                processBuffer(c);
            }});
        } else if (reply.delayMs > 0) {
            c->busy = true;
            // The socket is the timer's context, so the answer is forgotten when the client goes
            // away first.
            QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, c->socket.data(), [this, c, request, reply, keepAlive] {
                c->busy = false;
                write(*c, request, reply, keepAlive);
                processBuffer(c);
            });
        } else {
            // No call of processBuffer is needed after this, since its loop is what brought the
            // request here.
            write(*c, request, reply, keepAlive);
        }
        break;
    case Reply::Mode::drop:
        c->halted = true;
        // Remembers the request id so that a resend by the client's HTTP stack is recognised in
        // processBuffer and dropped as well.
        if (!c->unansweredRid.isEmpty()) droppedRids.insert(c->unansweredRid);
        // A held drop keeps the client waiting and cuts the connection when it is released.
        if (reply.held) {
            heldAnswers.append({request.path, [c] {
                if (c->socket) c->socket->abort();
            }});
            break;
        }
        QTimer::singleShot(qMax(0, reply.delayMs), Qt::PreciseTimer, c->socket.data(), [c] {
            if (c->socket) c->socket->abort();
        });
        break;
    case Reply::Mode::silence:
        c->halted = true;
        c->silenced = true;
        break;
    case Reply::Mode::stallBody:
        stall(*c);
        break;
    }
}

// Finds the first script for the method and path and uses up one of its times. With onlyStall set,
// a first match of another kind ends the search, so a stall scripted behind it has to wait its
// turn.
std::optional<Reply> FakeBackend::Impl::takeScript(const QString& method, const QString& path, bool onlyStall) {
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        Script& s = scripts[i];
        if (!methodMatches(s.method, method) || s.path != path) continue;
        if (onlyStall && s.reply.mode != Reply::Mode::stallBody) return std::nullopt;
        Reply reply = s.reply;
        // A negative count never gets here, which is what makes a script last for good; one with a
        // count is removed after its last use.
        if (s.remaining > 0 && --s.remaining == 0) scripts.removeAt(i);
        return reply;
    }
    return std::nullopt;
}

// Asks the sources in order of precedence: scripts, the handler set from outside, the gym's
// routes. A handler that returns nothing passes the request on, and what nobody answers becomes a
// 404.
Reply FakeBackend::Impl::decide(const RecordedRequest& request) {
    if (auto scripted = takeScript(request.method, request.path, false)) return *scripted;
    if (handler) {
        if (auto r = handler(request)) return *r;
    }
    if (auto r = gym.handle(request)) return *r;
    return Reply::detail(404, QStringLiteral("Not Found"));
}

namespace {

// A GET asking for "Range: bytes=a-b" (or "a-", or the last n as "-n") of a
// whole 200 answer gets that part as 206 with its Content-Range, and a start
// past the end 416, as storage and media servers answer; the video engine
// seeks in a clip this way. Anything else in the header is ignored and the
// whole answer goes, as a server may do.
Reply rangeOf(const RecordedRequest& request, const Reply& reply) {
    if (request.method != QLatin1String("GET") || reply.status != 200 || reply.body.isEmpty()) return reply;
    // A reply that sets its own length or range is left alone, since these headers would
    // contradict a cut body.
    for (const auto& h : reply.headers)
        if (h.first.toLower() == "content-length" || h.first.toLower() == "content-range") return reply;
    const std::optional<QByteArray> header = request.header("range");
    if (!header) return reply;
    const QByteArray spec = header->trimmed();
    // Several ranges at once would need a multipart answer, so the whole body is sent instead.
    if (!spec.startsWith("bytes=") || spec.contains(',')) return reply;
    const QByteArray span = spec.mid(6);
    const qsizetype dash = span.indexOf('-');
    if (dash < 0) return reply;
    const qint64 total = reply.body.size();
    bool okFirst = true, okLast = true;
    const QByteArray firstText = span.left(dash).trimmed(), lastText = span.mid(dash + 1).trimmed();
    // With a body of 100 bytes "90-" gives 90 to 99, "-10" gives the same, and "0-499" is cut to 0
    // to 99. An absent start is marked by -1, which sends "-10" into the branch for the last
    // bytes.
    qint64 first = firstText.isEmpty() ? -1 : firstText.toLongLong(&okFirst);
    qint64 last = lastText.isEmpty() ? total - 1 : lastText.toLongLong(&okLast);
    if (!okFirst || !okLast || (first < 0 && lastText.isEmpty())) return reply;
    if (first < 0) {  // the last n bytes
        first = std::max<qint64>(0, total - last);
        last = total - 1;
    }
    // A start of 100 in a body of 100 bytes is already past the end, and so is a request for the
    // last 0 bytes.
    if (first >= total || last < first) {
        Reply refused = Reply::text({}, 416, {});
        refused.headers.append({"Content-Range", "bytes */" + QByteArray::number(total)});
        return refused;
    }
    last = std::min(last, total - 1);
    Reply part = reply;
    part.status = 206;
    part.body = reply.body.mid(first, last - first + 1);
    part.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                                              QByteArray::number(total)});
    return part;
}

}  // namespace

// Turns a reply into bytes and sends them. The range is cut out here and not earlier, so the
// remembered answers and the requestAnswered signal hold the whole body.
void FakeBackend::Impl::write(Connection& c, const RecordedRequest& request, const Reply& whole, bool keepAlive) {
    // A postponed answer may find its connection closing or gone.
    if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState) return;
    const Reply reply = rangeOf(request, whole);
    // Lets a header set by the reply take the place of the standard one, so it is not sent twice.
    // The name has to be passed in lower case.
    auto hasExtra = [&reply](const QByteArray& name) {
        for (const auto& h : reply.headers)
            if (h.first.toLower() == name) return true;
        return false;
    };
    // These statuses have no body by definition, so no type or length is announced and a body set
    // by mistake is not sent.
    const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + wire::reasonPhrase(reply.status) + "\r\n";
    if (!bodyless) {
        if (!reply.contentType.isEmpty() && !hasExtra("content-type"))
            out += "Content-Type: " + reply.contentType + "\r\n";
        if (!hasExtra("content-length")) out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
    if (const auto rid = request.header("x-request-id"); rid && !hasExtra("x-request-id"))
        out += "x-request-id: " + *rid + "\r\n";
    if (!keepAlive) out += "Connection: close\r\n";
    out += "\r\n";
    // A HEAD request gets the headers of the full answer, its Content-Length included, but not the
    // body.
    if (!bodyless && request.method != QLatin1String("HEAD")) out += reply.body;
    c.socket->write(out);
    // The request counts as answered now, so cutting the connection later does not mark its id as
    // dropped.
    c.unansweredRid.clear();
    if (!keepAlive) {
        c.halted = true;
        // Qt first sends what is still waiting to be written and closes then, so the answer is not
        // lost.
        c.socket->disconnectFromHost();
    }
}

// Answers a request that could not be understood and closes the connection, because after a
// framing error nobody can tell where the next request begins. It is neither recorded nor
// announced by a signal.
void FakeBackend::Impl::badRequest(Connection& c, int status) {
    c.halted = true;
    if (!c.socket) return;
    const QByteArray body = QJsonDocument(QJsonObject{{"detail", QString::fromLatin1(wire::reasonPhrase(status))}})
                                .toJson(QJsonDocument::Compact);
    c.socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + wire::reasonPhrase(status) +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
    c.socket->disconnectFromHost();
}

void FakeBackend::Impl::stall(Connection& c) {
    c.halted = true;
    c.stalled = true;
    c.buffer.clear();
    if (!c.socket) return;
    // Stop taking bytes: Qt stops reading once its buffer holds one byte, and
    // a small kernel buffer makes the sender's writes block soon after.
    c.socket->setReadBufferSize(1);
    // The descriptor is -1 when the socket is no longer open, and there is nothing to set then.
    const qintptr fd = c.socket->socketDescriptor();
    if (fd >= 0) {
        int size = 4096;
        ::setsockopt(int(fd), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
}

void FakeBackend::Impl::acceptWebSockets() {
    while (wsServer->hasPendingConnections()) {
        QWebSocket* ws = wsServer->nextPendingConnection();
        if (!ws) break;
        upgrading.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        // Realtime sockets belong to FakeRealtime from here on; they are not in webSockets and so
        // get none of the frames sent to all.
        if (FakeRealtime::isRealtimePath(ws->requestUrl().path())) {
            realtime->attach(ws);
            continue;
        }
        ws->setParent(q);
        webSockets.append(ws);
        QObject::connect(ws, &QWebSocket::textMessageReceived, q, [this, ws](const QString& text) {
            // Every text is stored and announced first, whether or not it is JSON; the pong and
            // the co-op relay look at JSON objects alone.
            wsMessages.append(text);
            Q_EMIT q->webSocketMessageReceived(text);
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (wsPongs && doc.isObject() &&
                doc.object().value(QLatin1String("type")).toString() == QLatin1String("ping"))
                ws->sendTextMessage(QStringLiteral("{\"type\":\"pong\"}"));
            if (doc.isObject()) relayCoopFrame(ws, doc.object());
        });
        QObject::connect(ws, &QWebSocket::disconnected, q, [this, ws] {
            webSockets.removeAll(ws);
            ws->deleteLater();
        });
    }
}

// The person behind a socket is found through the token in its handshake URL. It is looked up anew
// at each use, so the answer follows the gym's present tokens.
const GymAccount* FakeBackend::Impl::accountOfSocket(const QWebSocket* ws) const {
    const QString token = QUrlQuery(ws->requestUrl()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    return token.isEmpty() ? nullptr : gym.accountForToken(token);
}

// Sends to each live connection of the account, so a user with two devices gets the frame twice
// and delivered rises by 2. The count is added to, not reset, so the caller has to start it at 0.
void FakeBackend::Impl::sendToAccount(const QString& userId, const QJsonObject& frame, int* delivered) {
    const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    for (QWebSocket* other : std::as_const(webSockets)) {
        const GymAccount* account = accountOfSocket(other);
        if (!account || account->userId != userId) continue;
        other->sendTextMessage(text);
        if (delivered) ++*delivered;
    }
}

// The backend's side of a co-op workout: invitations, answers and the end
// of the session go to the other person's live connections.
void FakeBackend::Impl::relayCoopFrame(QWebSocket* from, const QJsonObject& frame) {
    const QString type = frame.value(QLatin1String("type")).toString();
    if (!type.startsWith(QLatin1String("coop_"))) return;
    const GymAccount* sender = accountOfSocket(from);
    // A socket without a known account cannot take part, since the frames sent on carry the
    // sender's id or name.
    if (!sender) return;
    const auto reply = [from](const QJsonObject& f) {
        from->sendTextMessage(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
    };
    if (type == QLatin1String("coop_invite")) {
        const QString partner = frame.value(QLatin1String("partner_id")).toString();
        int delivered = 0;
        // Inviting oneself reaches nobody and ends in coop_invite_failed below.
        if (partner != sender->userId)
            sendToAccount(partner,
                          {{"type", "coop_invite"}, {"from_id", sender->userId}, {"from_name", sender->fullName()},
                           {"from_picture", QJsonValue::Null}},
                          &delivered);
        const GymAccount* friendAccount = gym.accountById(partner);
        if (delivered > 0) {
            reply({{"type", "coop_invite_sent"}});
        } else if (demoCoopAnswerMs > 0 && friendAccount && partner != sender->userId) {
            // The demo: the friend answers from his phone a moment later.
            reply({{"type", "coop_invite_sent"}});
            const QJsonObject accepted{{"type", "coop_accepted"},
                                       {"partner_id", friendAccount->userId},
                                       {"partner_name", friendAccount->fullName()},
                                       {"partner_picture", QJsonValue::Null}};
            QPointer<QWebSocket> target(from);
            // Bound to the inviter's socket, so nothing is sent when he has left before the friend
            // answers.
            QTimer::singleShot(demoCoopAnswerMs, from, [target, accepted] {
                if (target) target->sendTextMessage(QString::fromUtf8(QJsonDocument(accepted).toJson(QJsonDocument::Compact)));
            });
        } else {
            reply({{"type", "coop_invite_failed"}, {"reason", "L'amico non è online"}});
        }
    } else if (type == QLatin1String("coop_accept")) {
        sendToAccount(frame.value(QLatin1String("inviter_id")).toString(),
                      {{"type", "coop_accepted"}, {"partner_id", sender->userId}, {"partner_name", sender->fullName()},
                       {"partner_picture", QJsonValue::Null}});
    } else if (type == QLatin1String("coop_decline")) {
        sendToAccount(frame.value(QLatin1String("inviter_id")).toString(),
                      {{"type", "coop_declined"}, {"partner_name", sender->fullName()}});
    } else if (type == QLatin1String("coop_completed")) {
        const QString partner = frame.value(QLatin1String("partner_id")).toString();
        if (partner != sender->userId) sendToAccount(partner, {{"type", "coop_completed"}});
    }
}

// --- FakeBackend -------------------------------------------------------------

namespace {
// Lists the backends alive in this process, for the count over all of them. The list is made on
// first use and is changed without a lock, so backends belong on one thread.
QList<const FakeBackend*>& liveBackends() {
    static QList<const FakeBackend*> backends;
    return backends;
}
}  // namespace

// Joins the parts: the gym and its chat reach the live websockets through callbacks, and changes
// of rows go on to the realtime side. The callbacks hold this object, which owns the gym they are
// set on.
FakeBackend::FakeBackend(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {
    liveBackends().append(this);
    d->server = new QTcpServer();
    d->wsServer = new QWebSocketServer(QStringLiteral("movara-fake-backend"), QWebSocketServer::NonSecureMode);
    connect(d->server, &QTcpServer::newConnection, this, [this] { d->acceptConnections(); });
    connect(d->wsServer, &QWebSocketServer::newConnection, this, [this] { d->acceptWebSockets(); });
    d->gym.setFrameLink([this](const QString& userId, const QJsonObject& frame) { return sendFrameToUser(userId, frame); });
    d->realtime = std::make_unique<FakeRealtime>(d->gym);
    d->gym.setRowChangeLink([this](const QString& table, const QString& event, const QJsonObject& record) {
        d->realtime->announce(table, event, record);
    });
    d->gym.chat().setLiveLink([this](const QString& userId, const QJsonObject& frame) { return sendFrameToUser(userId, frame); },
                              [this](const QString& userId) {
                                  // A user is online while at least one of his websockets is
                                  // connected; one that is closing does not count.
                                  for (QWebSocket* ws : std::as_const(d->webSockets)) {
                                      const GymAccount* account = d->accountOfSocket(ws);
                                      if (account && account->userId == userId &&
                                          ws->state() == QAbstractSocket::ConnectedState)
                                          return true;
                                  }
                                  return false;
                              });
}

// Takes things down in an order that lets nothing call back into parts already gone.
FakeBackend::~FakeBackend() {
    liveBackends().removeAll(this);
    // The callback uses realtime, so it is removed before realtime is destroyed.
    d->gym.setRowChangeLink({});
    d->realtime.reset();
    for (QWebSocket* ws : std::as_const(d->webSockets)) {
        // Aborting emits disconnected, whose slot would take the socket out of the list this loop
        // is walking; so the slots are removed first. The HTTP connections below are treated the
        // same way.
        disconnect(ws, nullptr, this, nullptr);
        ws->abort();
        delete ws;
    }
    d->webSockets.clear();
    for (auto it = d->connections.cbegin(); it != d->connections.cend(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->abort();
    }
    d->connections.clear();
    for (const auto& s : std::as_const(d->upgrading))
        if (s) s->abort();
    delete d->wsServer;
    delete d->server;  // deletes the sockets it accepted
}

// Listens on the loopback address, so other machines cannot reach it. With port 0 the system picks
// a free one, which port() then tells.
bool FakeBackend::listen(quint16 port) { return d->server->listen(QHostAddress::LocalHost, port); }

quint16 FakeBackend::port() const { return d->server->serverPort(); }

QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port()); }

// Scripts are used in the order they were added; a negative number of times keeps one for good,
// and 0 adds nothing.
void FakeBackend::script(const QString& method, const QString& path, const Reply& reply, int times) {
    if (times == 0) return;
    d->scripts.append({method, path, reply, times});
}

void FakeBackend::clearScripts() { d->scripts.clear(); }

void FakeBackend::setHandler(Handler handler) { d->handler = std::move(handler); }

QList<RecordedRequest> FakeBackend::requests() const { return d->recorded; }

// The method "*" takes every method, while the path has to match exactly and is compared without
// its query.
QList<RecordedRequest> FakeBackend::requests(const QString& method, const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& r : d->recorded)
        if (methodMatches(method, r.method) && r.path == path) out.append(r);
    return out;
}

int FakeBackend::count(const QString& method, const QString& path) const {
    int n = 0;
    for (const auto& r : d->recorded)
        if (methodMatches(method, r.method) && r.path == path) ++n;
    return n;
}

// Counts keys, not requests: an action sent three times under one key counts once, and just when
// its first lasting answer was a 2xx. It shows whether repeats led to double work.
int FakeBackend::appliedKeys(const QString& method, const QString& path) const {
    int n = 0;
    for (const auto& kept : d->outcomesByKey)
        n += methodMatches(method, kept.method) && kept.path == path && kept.reply.status >= 200 && kept.reply.status < 300;
    return n;
}

void FakeBackend::clearRequests() { d->recorded.clear(); }

int FakeBackend::heldCount() const { return int(d->heldAnswers.size()); }

// Counts the clients that still wait: held answers, and silenced or stalled connections that are
// still open. A delayed answer is not counted, as it will come by itself.
int FakeBackend::requestsLeftWaiting() const {
    int n = heldCount();
    for (const auto& c : d->connections)
        if ((c->silenced || c->stalled) && c->socket && c->socket->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

qint64 FakeBackend::bytesReceived() const {
    qint64 n = d->bytesTaken;
    // Adds what has arrived but lies unread in the sockets, such as half a header block or the
    // bytes of a stalled connection.
    for (const auto& c : std::as_const(d->connections))
        if (c->socket) n += c->socket->bytesAvailable();
    return n;
}

int FakeBackend::requestsLeftWaitingEverywhere() {
    int n = 0;
    for (const FakeBackend* b : liveBackends()) n += b->requestsLeftWaiting();
    return n;
}

int FakeBackend::heldCount(const QString& path) const {
    return int(std::count_if(d->heldAnswers.cbegin(), d->heldAnswers.cend(),
                             [&](const Impl::HeldAnswer& a) { return a.path == path; }));
}

void FakeBackend::releaseHeld() {
    // The list is emptied before anything is written. Writing goes on with the next request of the
    // connection, whose answer may be held in turn and added to the list; it then waits for the
    // next release.
    const auto answers = std::exchange(d->heldAnswers, {});
    for (const auto& answer : answers) answer.write();
}

// Takes the matching answers out first and writes them afterwards in their old order, for the same
// reason as above: writing can change the list.
void FakeBackend::releaseHeld(const QString& path) {
    QList<Impl::HeldAnswer> mine;
    for (auto it = d->heldAnswers.begin(); it != d->heldAnswers.end();) {
        if (it->path == path) {
            mine.append(std::move(*it));
            it = d->heldAnswers.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& answer : mine) answer.write();
}

// Releases from the back, so a later request can be answered before an earlier one on another
// connection. False means that nothing was held for the path.
bool FakeBackend::releaseNewestHeld(const QString& path) {
    for (auto it = d->heldAnswers.end(); it != d->heldAnswers.begin();) {
        --it;
        if (it->path != path) continue;
        const auto answer = std::move(*it);
        // Erased before writing, which may add to the list and make the iterator invalid.
        d->heldAnswers.erase(it);
        answer.write();
        return true;
    }
    return false;
}

namespace {
// A call of this process to method + path that has not yet heard from Qt's
// network thread that its request is out (still connecting or sending).
bool stillSendingHere(const QString& method, const QString& path) {
    const QString call = method.toUpper() + QLatin1Char(' ') + path;
    for (const QString& d : http::HttpClient::callsOnTheWireDescribed()) {
        if (!d.startsWith(call) || d.size() == call.size()) continue;
        // The character behind the path has to end it: "GET /api/me" matches "GET /api/me?x=1" but
        // not "GET /api/me/settings".
        const QChar next = d.at(call.size());
        if (next != QLatin1Char(' ') && next != QLatin1Char('?')) continue;
        if (d.endsWith(QLatin1String("(connecting)")) || d.endsWith(QLatin1String("(sending)"))) return true;
    }
    return false;
}
}  // namespace

// Runs the event loop in short slices until n requests are on record, counted since the last
// clearRequests and not since this call. The time-out is in real time. False means too few
// requests came; running out of time in the second wait still gives true.
bool FakeBackend::waitForRequests(const QString& method, const QString& path, int n, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (count(method, path) < n) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Such a loop of processEvents does not carry out deleteLater by itself, so the deletions
        // are sent along by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The request is here, but the program learns that it went out from
    // Qt's network thread a moment later: until then its send time-out runs,
    // and a test that moves the virtual clock on at once would see that
    // time-out end a call the server already holds. Waits until the program
    // knows too (a call the program never hears of ends the wait at the bound).
    while (stillSendingHere(method, path) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

FakeGym& FakeBackend::gym() { return d->gym; }

FakeRealtime& FakeBackend::realtime() { return *d->realtime; }

void FakeBackend::loadDemoData() { d->gym.loadDemoData(); }

int FakeBackend::webSocketCount() const {
    int n = 0;
    // Sockets in the middle of closing are still in the list, hence the look at the state.
    for (QWebSocket* ws : d->webSockets)
        if (ws->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

QList<RecordedRequest> FakeBackend::webSocketHandshakes() const { return d->handshakes; }

QStringList FakeBackend::webSocketMessages() const { return d->wsMessages; }

void FakeBackend::sendToAllWebSockets(const QString& text) {
    for (QWebSocket* ws : std::as_const(d->webSockets)) ws->sendTextMessage(text);
}

void FakeBackend::sendFrameToAllWebSockets(const QJsonObject& frame) {
    sendToAllWebSockets(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// Returns the number of connections the frame was sent to; 0 means the user has none.
int FakeBackend::sendFrameToUser(const QString& userId, const QJsonObject& frame) {
    int delivered = 0;
    d->sendToAccount(userId, frame, &delivered);
    return delivered;
}

void FakeBackend::sendBinaryToAllWebSockets(const QByteArray& bytes) {
    for (QWebSocket* ws : std::as_const(d->webSockets)) ws->sendBinaryMessage(bytes);
}

void FakeBackend::setWebSocketPongs(bool answer) { d->wsPongs = answer; }

void FakeBackend::setDemoCoopAnswers(int delayMs) { d->demoCoopAnswerMs = std::max(0, delayMs); }

void FakeBackend::setAnswersHeld(bool held, const QString& path) {
    // Switching the hold off affects later answers; those already held stay until releaseHeld is
    // called.
    d->heldPath = held ? std::optional<QString>(path) : std::nullopt;
}

void FakeBackend::setExtraReplyDelay(int ms, const QString& path) {
    // A new call replaces the former delay and path, and 0 ends the delay. A negative time counts
    // as 0.
    d->extraDelayMs = std::max(0, ms);
    d->extraDelayPath = path;
}

void FakeBackend::faultAfterApplying(const QString& method, const QString& path, AfterApply what, int times, int delayMs) {
    // Entries add up, and each keeps its own count; one without any times would never be used up,
    // so it is not added.
    if (times <= 0) return;
    d->afterApply.append(Impl::AfterApplyFault{method, path, what, times, std::max(0, delayMs)});
}

int FakeBackend::afterApplyFaultsLeft() const {
    int n = 0;
    // Sums the times still open, so 0 means that every planned fault has happened.
    for (const Impl::AfterApplyFault& f : d->afterApply) n += f.times;
    return n;
}

void FakeBackend::setRandomFaults(const FaultMix& mix) {
    d->faultMix = mix;
    // Seeding again makes the faults repeatable: the same mix and the same order of matching
    // requests meet the same faults. The counts start at zero with it.
    d->faultDraws.seed(mix.seed);
    d->faultCounts = FaultCounts{};
}

FaultCounts FakeBackend::injectedFaults() const { return d->faultCounts; }

// Concerns new upgrades; sockets already open stay open.
void FakeBackend::setWebSocketsRefused(bool refused) { d->wsRefused = refused; }

void FakeBackend::closeAllWebSockets() {
    // Works on a copy, because a socket that disconnects takes itself out of the original list.
    // Closing follows the websocket handshake, unlike the abort in dropAllConnections.
    const QList<QWebSocket*> sockets = d->webSockets;
    for (QWebSocket* ws : sockets) ws->close();
}

// Cuts everything at once, like a network that fails. Requests still without an answer have their
// ids remembered, so a resend by the client's HTTP stack is dropped too and the caller sees the
// failure.
void FakeBackend::dropAllConnections() {
    // A copy again: abort emits disconnected at once, and its slot removes the connection from the
    // hash.
    const QList<std::shared_ptr<Impl::Connection>> connections = d->connections.values();
    for (const auto& c : connections) {
        if (!c->unansweredRid.isEmpty()) d->droppedRids.insert(c->unansweredRid);
        if (c->socket) c->socket->abort();
    }
    const QList<QWebSocket*> webSockets = d->webSockets;
    for (QWebSocket* ws : webSockets) ws->abort();
    const QList<QPointer<QTcpSocket>> upgrading = d->upgrading;
    for (const auto& s : upgrading)
        if (s) s->abort();
    d->upgrading.clear();
}

}  // namespace fake

// The fake backend on the wire: a raw QTcpSocket where the bytes matter,
// QNetworkAccessManager and QWebSocket where a real client is the point.

#include "support/fake_backend.h"
#include "support/fake_chat.h"
#include "support/fake_gate_access.h"
#include "support/fake_gym.h"
#include "support/pdf_text.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

// Readable values in failure messages.

using fake::FakeBackend;
using fake::Reply;
using testsupport::waitUntil;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// One parsed HTTP response as RawClient hands it out. Headers are kept as a list in arrival order,
// so a name sent twice stays visible twice.
struct RawResponse {
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray body;

    // The name has to be given in lower case, as stored. The first match wins, and an absent
    // header gives an empty value, so comparing with "" is how the tests say that a header wasn't
    // sent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& h : headers)
            if (h.first == name) return h.second;
        return {};
    }
};

// A client that writes raw bytes and reads Content-Length framed responses.
class RawClient {
public:
    // The connect is only started here. Tests may write at once, because the socket keeps the
    // bytes until the connection is up.
    explicit RawClient(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }

    // Hands out one response per call, in the order they arrived. Bytes of a following response
    // stay in the buffer for the next call, and so do the bytes of an incomplete one when the time
    // runs out and nothing is returned.
    std::optional<RawResponse> next(int timeoutMs = testsupport::kWaitMs) {
        std::optional<RawResponse> out;
        waitUntil(
            [&] {
                buffer += socket.readAll();
                out = take();
                return out.has_value();
            },
            timeoutMs);
        return out;
    }

    QTcpSocket socket;
    // Bytes received but not yet taken as a response. Tests that expect silence look at this
    // together with what the socket still holds, since either could contain the start of an
    // answer.
    QByteArray buffer;

private:
    // Parses the response at the front of the buffer, or returns nothing and leaves the buffer
    // untouched when the head or the body is still incomplete. It can therefore be called again
    // after every read.
    std::optional<RawResponse> take() {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return std::nullopt;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RawResponse r;
        const QByteArray statusLine = lines.first().trimmed();  // "HTTP/1.1 200 OK"
        // "HTTP/1.1 " is nine characters long, so the status is the three characters from index 9
        // and the reason starts at index 13, after the space.
        r.status = statusLine.mid(9, 3).toInt();
        r.reason = statusLine.mid(13);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            r.headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
        }
        // Without a Content-Length this is 0 and the response ends with its head. Chunked answers
        // are not understood here.
        const qsizetype length = r.header("content-length").toLongLong();
        // The 4 counts the blank line that ends the head. With a head of 100 bytes and a length of
        // 11, the response is complete at 115 bytes, and exactly those are removed below, so
        // pipelined answers stay intact.
        if (buffer.size() < end + 4 + length) return std::nullopt;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return r;
    }
};

QByteArray jsonBytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// Bytes that aren't a JSON object give an empty object, so a wrong body shows up as a failed
// comparison and not as a crash.
QJsonObject jsonOf(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// Starts a listening backend without demo data. Tests that need accounts or gyms load that data
// themselves; the others see only built-in routes such as /health, and a 404 elsewhere unless a
// script or handler answers.
class FakeBackendTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.listen()); }

    // Starts a request and returns without waiting, which tests need when the answer is meant
    // never to come. The reply is made a child of the manager and lives until the fixture ends.
    QNetworkReply* send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                        const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(backend.baseUrl() + pathAndQuery));
        for (const auto& h : headers) request.setRawHeader(h.first, h.second);
        QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
        reply->setParent(&nam);
        return reply;
    }
    // Sends and waits for the end; the reply stays owned by the manager.
    QNetworkReply* fetch(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                         const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkReply* reply = send(method, pathAndQuery, body, headers);
        // Not fatal, so after a timeout the unfinished reply is still returned and the caller's
        // status check fails as well.
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << pathAndQuery.toStdString();
        return reply;
    }
    // Gives 0 when no HTTP answer arrived, for example after a dropped connection, because the
    // attribute is then an invalid variant.
    static int statusOf(QNetworkReply* reply) {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QNetworkReply* login(const QByteArray& username, const QByteArray& password) {
        // The values go into the form as they stand. This suits the demo logins, but a name or
        // password with characters such as & or + has to be encoded by the caller.
        return fetch("POST", "/api/auth/login", "username=" + username + "&password=" + password,
                     {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Outlives the manager declared below it, so open replies are destroyed before the server is.
    FakeBackend backend;
    QNetworkAccessManager nam;
};

// --- recording and framing ---------------------------------------------------

TEST_F(FakeBackendTest, RecordsRequestsOfEveryFraming) {
    // Chosen so that raw and decoded forms differ. %2F becomes a slash in the recorded path, %20 a
    // space in the query, while a plus in the query stays a plus. The key a appears twice and both
    // are kept in order; flag has no value and reads as empty.
    const QByteArray target = "/api/x%2Fy/caf%C3%A9?a=1&b=x%20y&c=p+q&a=2&flag";
    const Pairs query{{"a", "1"}, {"b", "x y"}, {"c", "p+q"}, {"a", "2"}, {"flag", ""}};
    struct Case {
        const char* name;
        QByteArray headers;
        QList<QByteArray> pieces;  // written one at a time, each after the previous was recorded or not
        QByteArray body;
    };
    // The two bodies are the same 11 bytes in different framing. In the chunked case the sizes 5
    // and 6 add up to 11, and neither the ext extension nor the trailer may show up in the
    // recorded body.
    const QList<Case> cases{
        {"content-length", "Content-Length: 11\r\n", {"hello", " world"}, "hello world"},
        {"chunked",
         "Transfer-Encoding: chunked\r\n",
         {"5;ext=1\r\nhello\r\n", "6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n"},
         "hello world"},
        {"no body", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        RawClient client(backend.port());
        // The byte counter runs on across cases, so each case measures from its own starting
        // point.
        const qint64 before = backend.bytesReceived();
        QByteArray sent = "PATCH " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Custom-Thing: Some Value\r\n" + c.headers + "\r\n";
        client.socket.write(sent);
        // Each turn waits until everything sent so far has arrived before it checks that nothing
        // was recorded. Without that wait the check could pass just because the bytes were still
        // on their way.
        for (const QByteArray& piece : c.pieces) {
            // The request is not complete before its last piece: what came so far is in, and nothing was recorded.
            ASSERT_TRUE(waitUntil([&] { return backend.bytesReceived() - before == sent.size(); }));
            EXPECT_TRUE(backend.requests().isEmpty());
            client.socket.write(piece);
            sent += piece;
        }
        const auto response = client.next();
        ASSERT_TRUE(response);
        // No route matches the path, yet the request is recorded like any other. Recording
        // therefore doesn't depend on somebody being there to answer.
        EXPECT_EQ(response->status, 404);
        EXPECT_EQ(response->reason, "Not Found");
        EXPECT_EQ(response->header("content-type"), "application/json");
        EXPECT_EQ(jsonOf(response->body), QJsonObject({{"detail", "Not Found"}}));

        ASSERT_EQ(backend.requests().size(), 1);
        const fake::RecordedRequest r = backend.requests().first();
        EXPECT_EQ(r.method, "PATCH");
        EXPECT_EQ(r.target, target);
        EXPECT_EQ(r.path, QString::fromUtf8("/api/x/y/café"));
        EXPECT_EQ(r.query, query);
        EXPECT_EQ(r.queryValue("b"), "x y");
        // Header names are found whatever their case: sent as X-Custom-Thing, asked for in
        // capitals.
        EXPECT_EQ(r.header("X-CUSTOM-THING"), "Some Value");
        // An absent header is an empty optional, which keeps it apart from a header sent with an
        // empty value.
        EXPECT_FALSE(r.header("x-missing"));
        EXPECT_EQ(r.body, c.body);
        EXPECT_FALSE(r.duplicate);
        // Counting goes by the decoded path without the query.
        EXPECT_EQ(backend.count("PATCH", QString::fromUtf8("/api/x/y/café")), 1);
    }
}

TEST_F(FakeBackendTest, KeepAlivePipeliningAndClose) {
    // The delay makes the order matter: the two health requests could be answered at once, but on
    // one connection HTTP/1.1 answers have to come in the order of the requests.
    backend.script("GET", "/api/slow", Reply::text("first").withDelay(150));
    RawClient client(backend.port());
    // Three requests in one write: the delayed one must still be answered first.
    client.socket.write("GET /api/slow HTTP/1.1\r\nHost: h\r\n\r\n"
                        "GET /health HTTP/1.1\r\nHost: h\r\nX-Request-ID: rid-2\r\n\r\n"
                        "GET /health HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const auto first = client.next();
    const auto second = client.next();
    const auto third = client.next();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->body, "first");
    EXPECT_EQ(first->header("content-type"), "text/plain");
    // A connection that stays open isn't announced by a header; only the last answer, whose
    // request asked for it, says close.
    EXPECT_EQ(first->header("connection"), "");
    EXPECT_EQ(jsonOf(second->body), QJsonObject({{"status", "ok"}}));
    // The request id that was sent comes back in the answer, which also shows that this is the
    // answer to the second request.
    EXPECT_EQ(second->header("x-request-id"), "rid-2");
    EXPECT_EQ(third->header("connection"), "close");
    // Waits for the server to close its end. The client never closes here, so the state can only
    // change from the other side.
    EXPECT_TRUE(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(backend.requests().size(), 3);
}

// --- scripted answers --------------------------------------------------------

TEST_F(FakeBackendTest, ScriptsQueueByTimesThenFallBack) {
    // Scripts for one route form a queue, and the last argument is how often each answers. Here
    // 201 is given twice, then 503 once, and the fourth request finds the queue empty and reaches
    // the gym.
    backend.script("GET", "/health", Reply::text("once", 201).withHeader("X-Extra", "1"), 2);
    backend.script("GET", "/health", Reply::detail(503, "busy"), 1);
    // Without a number of times the script doesn't wear out. It serves both the POST and the
    // DELETE below because the star matches any method, and it goes only with clearScripts.
    backend.script("*", "/api/any", Reply::json(QJsonArray{1, 2}, 202));

    struct Step {
        QByteArray method;
        QString path;
        int status;
        QByteArray body;
    };
    const QList<Step> steps{
        {"GET", "/health", 201, "once"},
        {"GET", "/health?x=1", 201, "once"},  // the query does not take part in matching
        {"GET", "/health", 503, R"({"detail":"busy"})"},
        {"GET", "/health", 200, R"({"status":"ok"})"},  // scripts used up: the gym answers
        {"POST", "/api/any", 202, "[1,2]"},
        {"DELETE", "/api/any", 202, "[1,2]"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QByteArray(s.method + ' ' + s.path.toUtf8()).toStdString());
        QNetworkReply* reply = fetch(s.method, s.path);
        EXPECT_EQ(statusOf(reply), s.status);
        EXPECT_EQ(reply->readAll(), s.body);
    }
    // Scripted and built-in answers are counted alike, and the request with a query counts under
    // the same path, which makes four.
    EXPECT_EQ(backend.count("GET", "/health"), 4);
    EXPECT_EQ(backend.count("*", "/api/any"), 2);

    backend.clearScripts();
    EXPECT_EQ(statusOf(fetch("POST", "/api/any")), 404);
}

// A clip asked for in parts, as a video engine seeking in it asks: each range
// comes back as 206 with its Content-Range; a start past the end is 416; no
// range, a form the server does not take, or another method, the whole.
TEST_F(FakeBackendTest, AGetWithARangeGetsThatPartOfTheAnswer) {
    // Ten bytes whose digits equal their offsets, so an expected part can be read off directly:
    // bytes=4-6 includes both ends and is "456", and an end past the clip, as in 7-99, is cut back
    // to 9.
    const QByteArray clip = "0123456789";
    backend.script("GET", "/media/clip.y4m", Reply::text(clip, 200, "video/x-yuv4mpeg"));
    backend.script("POST", "/media/clip.y4m", Reply::text(clip, 200, "video/x-yuv4mpeg"));
    const struct {
        QByteArray method;
        QByteArray range;
        int status;
        QByteArray body;
        QByteArray contentRange;
    } cases[] = {
        {"GET", "", 200, clip, ""},
        {"GET", "bytes=0-", 206, clip, "bytes 0-9/10"},
        {"GET", "bytes=4-6", 206, "456", "bytes 4-6/10"},
        {"GET", "bytes=7-99", 206, "789", "bytes 7-9/10"},
        {"GET", "bytes=-3", 206, "789", "bytes 7-9/10"},
        {"GET", "bytes=10-", 416, "", "bytes */10"},
        {"GET", "bytes=0-1,4-5", 200, clip, ""},
        {"GET", "items=0-1", 200, clip, ""},
        {"POST", "bytes=4-6", 200, clip, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QByteArray(k.method + " " + k.range).toStdString());
        QList<QPair<QByteArray, QByteArray>> headers;
        // The empty range in the table stands for sending no Range header at all, which is not the
        // same request as one with an empty header.
        if (!k.range.isEmpty()) headers.append({"Range", k.range});
        QNetworkReply* reply = fetch(k.method, "/media/clip.y4m", {}, headers);
        EXPECT_EQ(statusOf(reply), k.status);
        EXPECT_EQ(reply->readAll(), k.body);
        // An absent header reads as empty, so the rows with "" also check that a full answer
        // carries no Content-Range.
        EXPECT_EQ(reply->rawHeader("Content-Range"), k.contentRange);
    }
}

TEST_F(FakeBackendTest, HandlerRunsBeforeTheGym) {
    // A handler that returns nothing passes the request on. That is why /health below still gets
    // its normal answer although a handler is set.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<Reply> {
        if (r.path == QLatin1String("/api/echo")) return Reply::json(QJsonObject{{"got", r.jsonObject()}});
        return std::nullopt;
    });
    QNetworkReply* echo = fetch("POST", "/api/echo", R"({"a":1})", {{"Content-Type", "application/json"}});
    EXPECT_EQ(jsonOf(echo->readAll()), QJsonObject({{"got", QJsonObject{{"a", 1}}}}));
    EXPECT_EQ(statusOf(fetch("GET", "/health")), 200);
}

TEST_F(FakeBackendTest, DelayHoldsTheAnswer) {
    backend.script("GET", "/api/slow", Reply::json(QJsonObject{{"ok", true}}).withDelay(300));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = fetch("GET", "/api/slow");
    // One millisecond less than the scripted delay, which leaves room for rounding to whole
    // milliseconds in either clock.
    EXPECT_GE(clock.elapsed(), 299);
    EXPECT_EQ(statusOf(reply), 200);
    EXPECT_EQ(jsonOf(reply->readAll()), QJsonObject({{"ok", true}}));
}

TEST_F(FakeBackendTest, AHeldAnswerWaitsUntilItIsLetGoAndTheRequestsBehindItWait) {
    // Scripted for one answer only. The repeat at the end of the test therefore can't get its 201
    // from this script again; it has to come from the memory of the idempotency key.
    backend.script("POST", "/api/held", Reply::json(QJsonObject{{"ok", true}}, 201).heldBack(), 1);
    RawClient client(backend.port());
    const QByteArray body = R"({"idempotency_key":"k-1"})";
    const QByteArray post = "POST /api/held HTTP/1.1\r\nHost: h\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // Both requests go out in one write, so the second is certainly sent while the first is held.
    client.socket.write(post + "GET /health HTTP/1.1\r\nHost: h\r\n\r\n");
    // A request is recorded when it arrives and not when it is answered, so this wait ends
    // although the answer is held.
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/held"));
    EXPECT_EQ(backend.heldCount(), 1);
    // Another connection is answered meanwhile; this one waits, in order.
    EXPECT_EQ(statusOf(fetch("GET", "/health")), 200);
    EXPECT_EQ(client.buffer + client.socket.readAll(), QByteArray());
    // The one counted here is the request just made on the other connection.
    EXPECT_EQ(backend.count("GET", "/health"), 1) << "the request behind the held one is not read yet";

    backend.releaseHeld();
    EXPECT_EQ(backend.heldCount(), 0);
    const auto first = client.next();
    const auto second = client.next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(second->status, 200);
    // A repeat of the key gets the first answer at once, not held again.
    RawClient again(backend.port());
    // The same bytes as before, on a new connection. The key in the body marks them as a repeat,
    // whichever connection they come by.
    again.socket.write(post);
    const auto repeat = again.next();
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->status, 201);
    EXPECT_EQ(backend.heldCount(), 0);
}

TEST_F(FakeBackendTest, HeldAnswersToOnePathGoWithoutTheOthers) {
    backend.setAnswersHeld(true);
    // Three connections are needed, because requests on one connection would queue behind the
    // first held answer and never be counted as held themselves.
    RawClient a(backend.port()), b(backend.port()), a2(backend.port());
    a.socket.write("GET /api/a HTTP/1.1\r\nHost: h\r\n\r\n");
    b.socket.write("GET /api/b HTTP/1.1\r\nHost: h\r\n\r\n");
    a2.socket.write("GET /api/a HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 3; }));
    EXPECT_EQ(backend.heldCount("/api/a"), 2);
    EXPECT_EQ(backend.heldCount("/api/b"), 1);
    // Turning holding off affects later answers only. Those already held stay held, as the counts
    // below show, until they are released.
    backend.setAnswersHeld(false);

    backend.releaseHeld("/api/a");
    EXPECT_EQ(backend.heldCount(), 1);
    EXPECT_EQ(backend.heldCount("/api/a"), 0);
    const auto first = a.next(), second = a2.next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 404);
    EXPECT_EQ(second->status, 404);
    // A short wait of its own, since the point is that nothing comes; with the default the test
    // would sit out the full timeout.
    EXPECT_FALSE(b.next(200)) << "the other path still waits";
    backend.releaseHeld();
    const auto last = b.next();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 404);
}

TEST_F(FakeBackendTest, DropClosesWithoutAnswer) {
    // Two uses, one for each method in the loop below. The star lets the same script serve the
    // POST and the GET.
    backend.script("*", "/api/drop", Reply::dropped().withDelay(50), 2);
    struct Case {
        QByteArray method;
        QByteArray rid;
    };
    for (const Case& c : {Case{"POST", "rid-1"}, Case{"GET", "rid-2"}}) {
        SCOPED_TRACE(c.method.toStdString());
        // Clears the record so that the count of 1 below speaks of this method's attempt alone.
        backend.clearRequests();
        QNetworkReply* reply = fetch(c.method, "/api/drop", "x", {{"X-Request-ID", c.rid}});
        EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
        // The attribute isn't even present, which shows that no status line was received before
        // the close.
        EXPECT_FALSE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        // Qt re-sends it on its own with the same id; that copy is no new attempt.
        EXPECT_EQ(backend.count(c.method, "/api/drop"), 1);
    }
    // Scripts used up: a new attempt (new id) reaches the gym.
    EXPECT_EQ(statusOf(fetch("GET", "/api/drop", {}, {{"X-Request-ID", "rid-3"}})), 404);
}

TEST_F(FakeBackendTest, SilenceNeverAnswers) {
    backend.script("GET", "/api/silent", Reply::silent());
    // Uses send and not fetch, because fetch would wait for an end that doesn't come.
    QNetworkReply* silent = send("GET", "/api/silent");
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/silent"));
    // Another connection is answered meanwhile; the silent one still waits.
    QNetworkReply* other = fetch("GET", "/health");
    EXPECT_EQ(statusOf(other), 200);
    EXPECT_FALSE(silent->isFinished());
    // The client has to end this itself; the error is then the one for a cancelled request and not
    // for a closed connection.
    silent->abort();
    EXPECT_EQ(silent->error(), QNetworkReply::OperationCanceledError);
}

TEST_F(FakeBackendTest, StalledStopsReadingTheBody) {
    backend.script("PUT", "/api/upload", Reply::stalled());
    RawClient client(backend.port());
    // Four times what is actually written below, so the body can't become complete, whatever the
    // backend reads.
    const qint64 size = 64 * 1024 * 1024;
    client.socket.write("PUT /api/upload HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(size) +
                        "\r\n\r\n");
    client.socket.write(QByteArray(16 * 1024 * 1024, 'x'));
    // The request is recorded from its head alone, before the announced body has arrived.
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/upload"));
    // The backend answers another connection twice meanwhile: its loop turned
    // with the body waiting to be read, and it took at most the one byte its
    // socket keeps; the sender's buffer never drains (its 16 MiB are more
    // than both ends' kernel buffers hold).
    RawClient other(backend.port());
    const QByteArray health = "GET /health HTTP/1.1\r\nHost: h\r\n\r\n";
    other.socket.write(health);
    ASSERT_TRUE(other.next());
    // Taken after one full exchange on the other connection, so that connection's setup and first
    // request are already counted and the difference covers just the two requests that follow.
    const qint64 taken = backend.bytesReceived();
    for (int i = 0; i < 2; ++i) {
        other.socket.write(health);
        ASSERT_TRUE(other.next());
    }
    // At least the two health requests must have come in. The upper bound allows one byte more, so
    // the backend may take a single byte of the stalled body over two turns of its loop.
    EXPECT_GE(backend.bytesReceived() - taken, 2 * health.size());
    EXPECT_LE(backend.bytesReceived() - taken, 2 * health.size() + 1) << "the stalled body was read on";
    EXPECT_LT(backend.bytesReceived(), 16 * 1024 * 1024);
    // Part of the body is still waiting on the sender's side, while the connection stays open and
    // no answer has been given: the state a client sees as an upload that makes no progress.
    EXPECT_GT(client.socket.bytesToWrite(), 0);
    EXPECT_EQ(client.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(client.buffer + client.socket.readAll(), QByteArray());
}

TEST_F(FakeBackendTest, IdempotencyKeyTakesEffectOnce) {
    // The handler puts its run number into the answer, so a replayed answer can be told from a new
    // one. Captured by reference, it has to outlive the requests.
    int runs = 0;
    backend.setHandler([&runs](const fake::RecordedRequest&) -> std::optional<Reply> {
        ++runs;
        return Reply::json(QJsonObject{{"run", runs}}, 201);
    });
    struct Step {
        QString path;
        QString key;
        int expectedRun;
        bool duplicate;
    };
    // The memory goes by path and key together. The second step repeats the first and gets run 1
    // back, while k1 under another path runs anew as run 3. The two empty keys aren't joined and
    // give runs 4 and 5.
    const QList<Step> steps{
        {"/api/bookings", "k1", 1, false},
        {"/api/bookings", "k1", 1, true},   // repeat: the first answer again
        {"/api/bookings", "k2", 2, false},  // another key
        {"/api/other", "k1", 3, false},     // same key elsewhere
        {"/api/bookings", "", 4, false},    // an empty key is no key
        {"/api/bookings", "", 5, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QString(s.path + ' ' + s.key).toStdString());
        QNetworkReply* reply = fetch("POST", s.path, jsonBytes({{"idempotency_key", s.key}, {"seats", 1}}),
                                     {{"Content-Type", "application/json"}});
        EXPECT_EQ(statusOf(reply), 201);
        EXPECT_EQ(jsonOf(reply->readAll()).value("run").toInt(), s.expectedRun);
        EXPECT_EQ(backend.requests().last().duplicate, s.duplicate);
    }
    // Six requests, five runs: just the one repeat was answered without the handler.
    EXPECT_EQ(runs, 5);
}

TEST_F(FakeBackendTest, AKeptKeyWithAnotherBodyIsRefusedAndTakesNoEffect) {
    int runs = 0;
    backend.setHandler([&runs](const fake::RecordedRequest&) -> std::optional<Reply> {
        ++runs;
        return Reply::json(QJsonObject{{"run", runs}}, 201);
    });
    struct Step {
        int seats;
        int status;
        int expectedRun;  // 0: no answer from the handler
    };
    // The number of seats is what makes the body differ. After the refusal the first body is still
    // recognised, so a refused request neither replaces nor clears what is kept under the key.
    const QList<Step> steps{
        {1, 201, 1},  // the first request under the key
        {2, 422, 0},  // the same key for another request: refused
        {1, 201, 1},  // the first request again: its answer again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seats);
        QNetworkReply* reply = fetch("POST", "/api/bookings", jsonBytes({{"idempotency_key", "k-other"}, {"seats", s.seats}}),
                                     {{"Content-Type", "application/json"}});
        EXPECT_EQ(statusOf(reply), s.status);
        // The refusal isn't written by the handler and has no run number, so that field is checked
        // only for the other steps.
        if (s.expectedRun > 0) { EXPECT_EQ(jsonOf(reply->readAll()).value("run").toInt(), s.expectedRun); }
    }
    EXPECT_EQ(runs, 1) << "only the first request took effect";
    EXPECT_EQ(backend.appliedKeys("POST", "/api/bookings"), 1);
}

TEST_F(FakeBackendTest, AnAnswerThatTookNoEffectIsNotKeptForItsKey) {
    // Answers 201 once a scripted answer is used up. A repeat that gets 201 has therefore been
    // handled anew, and one that gets the first status came from memory.
    int runs = 0;
    backend.setHandler([&runs](const fake::RecordedRequest&) -> std::optional<Reply> {
        ++runs;
        return Reply::json(QJsonObject{{"run", runs}}, 201);
    });
    struct Case {
        Reply first;
        bool kept;  // the repeat gets the first answer again
    };
    // Server errors, 429 and 408 leave the key free: 503 first, then 201 on the repeat. A 400 or
    // 409 is a decision about the request and is kept, so the repeat gets 400 again and the
    // handler doesn't run.
    const QList<Case> cases{
        {Reply::detail(503, "down"), false},
        {Reply::detail(500, "boom"), false},
        {Reply::detail(429, "slow down"), false},
        {Reply::detail(408, "late"), false},
        {Reply::detail(400, "no"), true},
        {Reply::detail(409, "taken"), true},
    };
    int key = 0;
    // Each case has a key of its own, so an answer kept in one case can't decide the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.status);
        const QByteArray body = jsonBytes({{"idempotency_key", QStringLiteral("k%1").arg(++key)}});
        backend.script("POST", "/api/bookings", c.first, 1);
        EXPECT_EQ(statusOf(fetch("POST", "/api/bookings", body, {{"Content-Type", "application/json"}})), c.first.status);
        // Read between the two requests. The scripted first answer doesn't run the handler, so a
        // run counted after this point belongs to the repeat.
        const int before = runs;
        const int again = statusOf(fetch("POST", "/api/bookings", body, {{"Content-Type", "application/json"}}));
        EXPECT_EQ(again, c.kept ? c.first.status : 201);
        EXPECT_EQ(backend.requests().last().duplicate, c.kept);
        EXPECT_EQ(runs, c.kept ? before : before + 1);
    }
}

// The backend has no route of its own that tells what became of a key: a
// client finds out through the reads of what its request changes.
TEST_F(FakeBackendTest, NoRouteTellsWhatBecameOfAKey) {
    const QByteArray body = jsonBytes({{"idempotency_key", "k-lost"}, {"amount", 10}, {"method", "cash"}, {"description", "Ingresso"}});
    backend.faultAfterApplying("POST", "/api/owner/payments/manual", fake::AfterApply::badGateway);
    fetch("POST", "/api/owner/payments/manual", body, {{"Content-Type", "application/json"}});
    // Asks for the key itself and for the bare collection. A 404 is what any unknown path gets, so
    // neither form exists as a route.
    for (const QString& path : {QStringLiteral("/api/idempotency-keys/k-lost"), QStringLiteral("/api/idempotency-keys/")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(statusOf(fetch("GET", path)), 404);
    }
}

// Checks where a fault strikes. A fault before handling leaves the key unused and its repeat is
// handled; a drop after handling loses only the answer, so the repeat is served from memory.
// Counting the handled keys and the duplicates separates the two.
TEST_F(FakeBackendTest, RandomFaultsRepeatWithTheirSeedAndStandInFrontOfTheIdempotencyMemory) {
    QStringList handled;  // keys that reached the handler
    backend.setHandler([&handled](const fake::RecordedRequest& r) -> std::optional<Reply> {
        handled.append(r.jsonObject().value(QLatin1String("idempotency_key")).toString());
        return Reply::json(QJsonObject{{"ok", true}});
    });
    // Forty requests, each sent again at once after a failure until it gets through.
    int sent = 0;
    // Plays the same forty sends under a given seed and returns the status of every attempt in
    // order. Equal lists mean that the faults fell on the same attempts.
    const auto runOnce = [&](quint32 seed) {
        fake::FaultMix mix;
        mix.rate = 0.4;
        mix.seed = seed;
        mix.path = QStringLiteral("/api/messages/send");
        mix.tooManyWeight = 1;
        mix.retryAfter = "7";
        backend.setRandomFaults(mix);
        backend.clearRequests();
        handled.clear();
        QList<int> outcomes;  // status, 0 for a dropped connection
        for (int i = 0; i < 40; ++i) {
            // The key stays the same through all attempts of one send, as a client repeating a
            // request would keep it. The seed is part of it, so runs with different seeds don't
            // share keys.
            const QByteArray body = jsonBytes({{"idempotency_key", QStringLiteral("s%1-k%2").arg(seed).arg(i)}});
            // The bound keeps the test from running on if a send never gets through; such a send
            // would leave fewer than forty 200s in the list.
            for (int attempt = 0; attempt < 20; ++attempt) {
                // A request id of its own: Qt's own resend of a dropped request is dropped unrecorded.
                const QByteArray rid = "rid-" + QByteArray::number(++sent);
                QNetworkReply* reply = fetch("POST", "/api/messages/send", body,
                                             {{"Content-Type", "application/json"}, {"X-Request-ID", rid}});
                const int status = statusOf(reply);
                outcomes.append(status);
                // Both answers that ask the client to come back later must carry the wait
                // configured in the mix.
                if (status == 503 || status == 429) { EXPECT_EQ(reply->rawHeader("Retry-After"), QByteArray("7")); }
                if (status == 200) break;
            }
        }
        // Not on other paths.
        EXPECT_EQ(statusOf(fetch("POST", "/api/other", "{}", {{"Content-Type", "application/json"}})), 200);
        return outcomes;
    };
    const QList<int> first = runOnce(5);
    const fake::FaultCounts counts = backend.injectedFaults();
    EXPECT_GT(counts.dropBeforeHandling, 0);
    EXPECT_GT(counts.dropAfterHandling, 0);
    EXPECT_GT(counts.unavailable, 0);
    EXPECT_GT(counts.tooManyRequests, 0);
    // Each send ends at its first 200, so there are forty of them. All other entries are failed
    // attempts, which is why the rest of the list has to equal the number of injected faults.
    EXPECT_EQ(first.count(200), 40);
    EXPECT_EQ(first.size() - 40, counts.total());
    // Each key was handled once: a drop after handling answers the repeat from memory.
    EXPECT_EQ(handled.size(), 40 + 1);
    // Forty send keys and the empty string from the request to the other path, whose body has no
    // key. The size of the set shows that no key reached the handler twice.
    EXPECT_EQ(QSet<QString>(handled.cbegin(), handled.cend()).size(), 41);
    int duplicates = 0;
    for (const auto& r : backend.requests()) {
        if (r.duplicate) ++duplicates;
        // These faults strike before the key is looked up, so even a repeat that meets one isn't
        // marked as a duplicate.
        if (r.fault != fake::InjectedFault::none && r.fault != fake::InjectedFault::dropAfterHandling) {
            EXPECT_FALSE(r.duplicate);
        }
    }
    // Every drop after handling is followed by one more attempt that finds its key. If a send is
    // dropped after handling twice and then answered, the first attempt is new and the next two
    // are duplicates: two drops, two duplicates.
    EXPECT_EQ(duplicates, counts.dropAfterHandling);

    // The second run builds the same keys as the first, and still the list has to match, attempt
    // by attempt.
    EXPECT_EQ(runOnce(5), first) << "the same seed met other faults";
    EXPECT_NE(runOnce(6), first);
    backend.clearRandomFaults();
    // Clearing the mix also sets its counts back to zero.
    EXPECT_EQ(backend.injectedFaults().total(), 0);
}

// --- websocket ---------------------------------------------------------------

TEST_F(FakeBackendTest, WebSocketHandshakePingAndPush) {
    QWebSocket client;
    QStringList received;
    QStringList seenByServer;
    // The client is the context object of both connections, so they end with it and the lambdas
    // aren't called for a socket that is gone.
    QObject::connect(&client, &QWebSocket::textMessageReceived, &client,
                     [&](const QString& text) { received.append(text); });
    QObject::connect(&backend, &FakeBackend::webSocketMessageReceived, &client,
                     [&](const QString& text) { seenByServer.append(text); });
    client.open(QUrl(backend.baseUrl().replace("http://", "ws://") + "/ws/gym/g1?token=abc"));
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    // The client can be connected before the backend has counted the socket, so both ends are
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 1; }));

    ASSERT_EQ(backend.webSocketHandshakes().size(), 1);
    const fake::RecordedRequest hs = backend.webSocketHandshakes().first();
    EXPECT_EQ(hs.method, "GET");
    EXPECT_EQ(hs.path, "/ws/gym/g1");
    EXPECT_EQ(hs.queryValue("token"), "abc");
    EXPECT_EQ(hs.header("upgrade").value_or("").toLower(), "websocket");
    // Handshakes have a record of their own and don't add to the HTTP requests, so counts of
    // requests aren't disturbed by sockets being opened.
    EXPECT_TRUE(backend.requests().isEmpty());

    client.sendTextMessage(R"({"type":"ping"})");
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(jsonOf(received.first().toUtf8()), QJsonObject({{"type", "pong"}}));

    client.sendTextMessage("hello");
    // The backend answers a ping by itself but still reports it, hence two messages: the ping and
    // the hello. The hello gets no answer, and so the next thing the client receives is the pushed
    // frame.
    ASSERT_TRUE(waitUntil([&] { return seenByServer.size() == 2; }));
    EXPECT_EQ(seenByServer, QStringList({R"({"type":"ping"})", "hello"}));
    EXPECT_EQ(backend.webSocketMessages(), seenByServer);

    backend.sendToAllWebSockets(R"({"type":"booking.updated"})");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.last(), R"({"type":"booking.updated"})");

    backend.closeAllWebSockets();
    EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    // Each side notices the close in its own time, so the backend's count is waited for
    // separately.
    EXPECT_TRUE(waitUntil([&] { return backend.webSocketCount() == 0; }));
}

TEST_F(FakeBackendTest, DropAllConnectionsClosesEverySocket) {
    RawClient idle(backend.port());
    idle.socket.write("GET /health HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(idle.next());  // answered, kept alive
    QWebSocket ws;
    ws.open(QUrl("ws://127.0.0.1:" + QString::number(backend.port()) + "/ws/notifications"));
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 1; }));

    backend.dropAllConnections();
    // Both kinds of connection must close: the HTTP one that was merely idle between requests and
    // the open web socket.
    EXPECT_TRUE(waitUntil([&] {
        return idle.socket.state() == QAbstractSocket::UnconnectedState &&
               ws.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(backend.webSocketCount(), 0);
    EXPECT_EQ(statusOf(fetch("GET", "/health")), 200);  // still listening
}

// --- the gym -----------------------------------------------------------------

TEST_F(FakeBackendTest, LoginOutcomes) {
    backend.loadDemoData();
    // An account whose password contains the characters that mean something in a form, namely
    // space, plus, ampersand, equals and percent. It logs in only if the backend splits the form
    // first and decodes afterwards.
    fake::GymAccount odd;
    odd.userId = "u-odd";
    odd.username = "anna.verdi";
    odd.password = "p@ss w+rd&=%";
    odd.role = "client";
    odd.email = "anna.verdi@example.com";
    backend.gym().addAccount(odd);

    struct Case {
        QByteArray form;
        int status;
    };
    // A form without a password is malformed and gets 422, not 401. In the last row both pluses
    // decode to spaces, giving "p@ss w rd&=%", which lacks the real plus and is refused; the rows
    // before it send that plus as %2B.
    const QList<Case> cases{
        {"username=demo.client&password=demo1234", 200},
        {"username=demo.client&password=demo12345", 401},
        {"username=nobody&password=demo1234", 401},
        {"username=demo.client", 422},
        {"username=anna.verdi&password=p%40ss%20w%2Brd%26%3D%25", 200},
        {"username=anna.verdi&password=p%40ss+w%2Brd%26%3D%25", 200},  // '+' is a space in a form
        {"username=anna.verdi&password=p%40ss+w+rd%26%3D%25", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        QNetworkReply* reply =
            fetch("POST", "/api/auth/login", c.form, {{"Content-Type", "application/x-www-form-urlencoded"}});
        EXPECT_EQ(statusOf(reply), c.status);
        const QJsonObject body = jsonOf(reply->readAll());
        if (c.status == 200) {
            EXPECT_EQ(body.value("access_token").toString().size(), 36);  // "tok_" + 32 hex digits
        } else if (c.status == 401) {
            // An unknown user and a wrong password get the same words, so the answer doesn't tell
            // which of the two was wrong.
            EXPECT_EQ(body, QJsonObject({{"detail", "Credenziali non valide"}}));
        }
    }
}

TEST_F(FakeBackendTest, LoginAnswerAndSessions) {
    backend.loadDemoData();
    QNetworkReply* reply = login("demo.owner", "demo1234");
    ASSERT_EQ(statusOf(reply), 200);
    const QJsonObject owner = jsonOf(reply->readAll());
    // The expected ids and counts are taken from the account itself, so the test doesn't repeat
    // generated values.
    const fake::GymAccount* account = backend.gym().account("demo.owner");
    ASSERT_TRUE(account);
    EXPECT_EQ(owner.value("token_type"), "bearer");
    EXPECT_EQ(owner.value("user_id"), account->userId);
    EXPECT_EQ(owner.value("account_id"), account->userId);
    EXPECT_EQ(owner.value("role"), "owner");
    EXPECT_EQ(owner.value("profile_picture"), "/media/demo/avatar-alessandro.jpg");
    EXPECT_EQ(owner.value("must_change_password"), false);
    EXPECT_EQ(owner.value("email_verified"), true);
    EXPECT_TRUE(owner.value("supabase_token").toString().startsWith("rt_"));
    EXPECT_EQ(owner.value("gyms"),
              QJsonArray({QJsonObject{{"id", "g1"}, {"name", "Movara Fitness Milano"}, {"logo", "/media/demo/avatar-gym-milano.jpg"}},
                          QJsonObject{{"id", "g2"}, {"name", "Movara Fitness Torino"}, {"logo", "/media/demo/avatar-gym-torino.jpg"}}}));
    const QByteArray token = owner.value("access_token").toString().toUtf8();
    ASSERT_TRUE(token.startsWith("tok_"));

    QNetworkReply* client = login("demo.client", "demo1234");
    const QJsonObject clientBody = jsonOf(client->readAll());
    // The account id is part of the owner's login answer and not of the client's; a reader of this
    // answer can't rely on the field for each role.
    EXPECT_FALSE(clientBody.contains("account_id"));
    EXPECT_EQ(clientBody.value("email"), "giulia.rossi@example.com");

    QNetworkReply* me = fetch("GET", "/api/auth/me", {}, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(statusOf(me), 200);
    EXPECT_EQ(jsonOf(me->readAll()), QJsonObject({{"id", account->userId},
                                                  {"username", "demo.owner"},
                                                  {"email", account->email},
                                                  {"email_verified", true},
                                                  {"role", "owner"}}));

    // Two ways for a session to end are set up here. A revoked token is treated like one that
    // never existed, while a token replaced by a takeover is remembered as such and gets its own
    // detail.
    const QByteArray revoked = backend.gym().issueToken("demo.trainer").toUtf8();
    backend.gym().revokeToken(QString::fromUtf8(revoked));
    const QByteArray old = backend.gym().issueToken("demo.staff").toUtf8();
    // Has to come after the older token is issued, because the takeover is what ends it. The
    // returned token is the one that works from then on.
    const QByteArray fresh = backend.gym().takeOverSession("demo.staff").toUtf8();
    struct Case {
        QString path;
        QByteArray token;
        int status;
        QJsonObject body;
    };
    const QJsonObject notAuth{{"detail", "Not authenticated"}};
    const QJsonObject takenOver{{"detail", "session_taken_over"}};
    // The rows on a path that doesn't exist show the order of checks: a bad token is refused with
    // 401 before the route is looked up, while the same path without a token gets the plain 404.
    // On the real routes a missing token is already a 401.
    const QList<Case> cases{
        {"/api/auth/me", "", 401, notAuth},
        {"/api/auth/me", "tok_unknown", 401, notAuth},
        {"/api/auth/me", revoked, 401, notAuth},
        {"/api/notifications/unread-count", token, 200, {{"unread_count", account->unreadNotifications}}},
        {"/api/notifications/unread-count", "", 401, notAuth},
        {"/api/notifications/unread-count", old, 401, takenOver},
        {"/api/some/future/route", old, 401, takenOver},
        {"/api/some/future/route", revoked, 401, notAuth},
        {"/api/some/future/route", "", 404, {{"detail", "Not Found"}}},
        {"/api/auth/me", fresh, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.path + ' ' + QString::fromUtf8(c.token)).toStdString());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!c.token.isEmpty()) headers.append({"Authorization", "Bearer " + c.token});
        QNetworkReply* r = fetch("GET", c.path, {}, headers);
        EXPECT_EQ(statusOf(r), c.status);
        const QJsonObject body = jsonOf(r->readAll());
        // An empty expected body marks the row with the fresh token, where just the user name is
        // compared.
        if (!c.body.isEmpty()) {
            EXPECT_EQ(body, c.body);
        } else {
            EXPECT_EQ(body.value("username"), "demo.staff");
        }
    }
}

// A demo person looks the same everywhere: the picture of the account is the
// one the public page and the chats carry, and the backend serves it.
TEST_F(FakeBackendTest, EveryDemoAccountWearsOnePictureOnItsAccountPageAndChats) {
    backend.loadDemoData();
    // The pages are read by an account that isn't in the list below, so they are seen as another
    // person sees them.
    const QByteArray viewer = backend.gym().issueToken("demo.pesi").toUtf8();
    for (const char* username : {"demo.client", "demo.trainer", "demo.nutri", "demo.staff", "demo.owner"}) {
        SCOPED_TRACE(username);
        QNetworkReply* reply = login(username, "demo1234");
        ASSERT_EQ(statusOf(reply), 200);
        const QJsonObject signedIn = jsonOf(reply->readAll());
        const QString picture = signedIn.value("profile_picture").toString();
        EXPECT_TRUE(picture.startsWith("/media/demo/avatar-")) << picture.toStdString();
        const QString id = signedIn.value("user_id").toString();
        QNetworkReply* page = fetch("GET", "/api/users/" + id + "/profile", {}, {{"Authorization", "Bearer " + viewer}});
        ASSERT_EQ(statusOf(page), 200);
        EXPECT_EQ(jsonOf(page->readAll()).value("profile_picture").toString(), picture);
        EXPECT_EQ(backend.gym().chat().person(id).picture, picture);
        // Fetched without a token, as pictures are served without a session.
        QNetworkReply* image = fetch("GET", picture);
        EXPECT_EQ(statusOf(image), 200);
        EXPECT_EQ(image->header(QNetworkRequest::ContentTypeHeader).toString(), "image/jpeg");
    }
}

// A gym's page and its members list agree: paged by "offset" and "limit",
// the list holds as many people as the page's "member_count", each once,
// each with a name or a username, no made name repeated.
TEST_F(FakeBackendTest, EachDemoGymListsAsManyMembersAsItsPageSays) {
    backend.loadDemoData();
    const QByteArray token = backend.gym().issueToken(QStringLiteral("demo.client")).toUtf8();
    // Expects a 200 without stopping the test. A refusal leaves a body without the wanted fields,
    // and the counts below then fail too.
    const auto get = [&](const QString& path) {
        QNetworkReply* r = fetch("GET", path, {}, {{"Authorization", "Bearer " + token}});
        EXPECT_EQ(statusOf(r), 200) << path.toStdString();
        return QJsonDocument::fromJson(r->readAll());
    };
    for (const char* gymId : {"g1", "g2"}) {
        SCOPED_TRACE(gymId);
        const int count = get(QStringLiteral("/api/gyms/%1/profile").arg(QLatin1String(gymId))).object().value("member_count").toInt();
        // With pages of 50, more than 100 members means at least three pages, so the paging itself
        // is put to use.
        ASSERT_GT(count, 100);
        QSet<QString> ids;
        QSet<QString> names;
        int listed = 0;
        int unnamed = 0;
        // Ends at the first page that isn't full. If the count were an exact multiple, say 150,
        // the fourth page would be empty and end it. The bound further down stops a list that
        // ignores the offset and would give full pages for ever.
        for (int offset = 0;; offset += 50) {
            const QJsonArray page =
                get(QStringLiteral("/api/client/gym-members?gym_id=%1&offset=%2&limit=50").arg(QLatin1String(gymId)).arg(offset)).array();
            for (const QJsonValue& v : page) {
                const QJsonObject m = v.toObject();
                ids.insert(m.value("id").toString());
                const QString name = m.value("name").toString();
                EXPECT_FALSE(name.isEmpty() && m.value("username").toString().isEmpty());
                // People without a name are counted, and only real names are checked for repeats;
                // the empty name is inserted into the set as well but is never looked up.
                if (name.isEmpty()) ++unnamed;
                else EXPECT_FALSE(names.contains(name)) << name.toStdString();
                names.insert(name);
            }
            listed += int(page.size());
            if (page.size() < 50) break;
            ASSERT_LT(offset, 100000);
        }
        EXPECT_EQ(listed, count);
        // Together with the count of rows above, this proves that there are no repeats: one person
        // listed twice would leave the set smaller than the list.
        EXPECT_EQ(ids.size(), count) << "each member once";
        EXPECT_GT(unnamed, 0) << "some people have only a username";
        // Whole-number division, so with 245 members fewer than 24 may be without a name.
        EXPECT_LT(unnamed, count / 10);
    }
}

// A plan costs the same on every screen: the desk's plan list, the owner's
// plan cards, the client's gym page and the desk's member list all read one
// catalogue, so the same plan has the same name, term and price in each.
TEST_F(FakeBackendTest, EveryRoleReadsTheGymsPlansAtOnePrice) {
    backend.loadDemoData();
    struct Seen {
        qint64 cents = 0;
        int months = 0;
    };
    // Prices are turned into whole cents by rounding, so that a price held as a double compares
    // exactly.
    const auto centsOf = [](const QJsonValue& v) { return qRound64(v.toDouble() * 100); };
    // The gym is chosen by the X-Gym-Id header and not by the path, so the same account reads both
    // gyms through the same routes.
    const auto get = [&](const char* username, const QString& path, const QByteArray& gymId) {
        const QByteArray token = backend.gym().issueToken(QString::fromLatin1(username)).toUtf8();
        QNetworkReply* r = fetch("GET", path, {}, {{"Authorization", "Bearer " + token}, {"X-Gym-Id", gymId}});
        EXPECT_EQ(statusOf(r), 200) << username << " " << path.toStdString();
        return QJsonDocument::fromJson(r->readAll());
    };
    for (const char* gymId : {"g1", "g2"}) {
        SCOPED_TRACE(gymId);
        // The owner's cards: every plan, retired ones too; the term is its months.
        QHash<QString, Seen> owner;
        for (const QJsonValue& v : get("demo.owner", "/api/owner/subscription-plans", gymId).array()) {
            const QJsonObject p = v.toObject();
            // Retired plans are left out, because the desk and the client are shown only what is
            // on sale. Names serve as keys, which needs them to be unique among a gym's active
            // plans.
            if (p.value("is_active").toBool()) owner.insert(p.value("name").toString(), {centsOf(p.value("price")), p.value("duration_months").toInt()});
        }
        ASSERT_GE(owner.size(), 4);
        // The desk sells what the owner priced, each plan for the same term.
        const QJsonArray desk = get("demo.staff", "/api/staff/subscription-plans", gymId).array();
        // The equal sizes and the lookup by name in the loop work together: each desk plan is one
        // of the owner's, and none of the owner's is left over.
        ASSERT_EQ(desk.size(), owner.size()) << "the desk sells every plan on sale, and only those";
        for (const QJsonValue& v : desk) {
            const QJsonObject p = v.toObject();
            const QString name = p.value("name").toString();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(owner.contains(name)) << "a plan the owner does not sell";
            EXPECT_EQ(centsOf(p.value("price")), owner.value(name).cents);
            const int days = p.value("duration_days").toInt();
            const int months = owner.value(name).months;
            // The desk counts in days and the owner in months. A month is taken as 30 days, so 6
            // months are 180 days, but a year is 365 and not 360.
            EXPECT_EQ(days, months == 12 ? 365 : months * 30);
        }
        // The client's gym page: the same plans at the same prices.
        const QJsonArray client = get("demo.client", QStringLiteral("/api/client/subscription-plans/") + QLatin1String(gymId), gymId).array();
        ASSERT_EQ(client.size(), owner.size());
        for (const QJsonValue& v : client) {
            const QJsonObject p = v.toObject();
            const QString name = p.value("name").toString();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(owner.contains(name));
            EXPECT_EQ(centsOf(p.value("price")), owner.value(name).cents);
            EXPECT_EQ(p.value("duration_months").toInt(), owner.value(name).months);
        }
    }
    // The desk's members are on plans of that catalogue, by id and name alike.
    const QJsonObject buckets = get("demo.staff", "/api/staff/subscription-buckets", "g1").object().value("buckets").toObject();
    // Maps plan ids to names from the desk's own list, so a member's id and name can be checked as
    // a pair.
    QHash<QString, QString> deskNames;
    for (const QJsonValue& v : get("demo.staff", "/api/staff/subscription-plans", "g1").array())
        deskNames.insert(v.toObject().value("id").toString(), v.toObject().value("name").toString());
    int onPlans = 0;
    for (auto list = buckets.begin(); list != buckets.end(); ++list) {
        // The object may hold entries beside the member lists, and those are passed over.
        if (!list.value().isArray()) continue;
        for (const QJsonValue& v : list.value().toArray()) {
            const QJsonObject m = v.toObject();
            if (m.value("plan_id").isNull()) continue;  // a trial week is no plan on sale
            ++onPlans;
            // An id that isn't in the catalogue gives an empty name here and so fails against the
            // member's plan name.
            EXPECT_EQ(deskNames.value(m.value("plan_id").toString()), m.value("plan_name").toString()) << m.value("name").toString().toStdString();
        }
    }
    // Ensures that the loop compared something; with all members on trials or empty lists it would
    // otherwise pass.
    EXPECT_GT(onPlans, 10);
}

// The demo desk's receipt of an enrolment reads as a person expects: the
// plan after a middle dot (not "?"), the amount in euro, the receipt's own
// number and no payment id.
TEST_F(FakeBackendTest, TheEnrolmentReceiptReadsInWordsAndNumbersNotIds) {
    backend.loadDemoData();
    const QByteArray token = backend.gym().issueToken(QStringLiteral("demo.staff")).toUtf8();
    // The same headers serve all requests of the test: the session, the gym the desk works in and
    // the JSON type of the enrolment's body.
    const QList<QPair<QByteArray, QByteArray>> desk{{"Authorization", "Bearer " + token}, {"X-Gym-Id", "g1"},
                                                    {"Content-Type", "application/json"}};
    QString planId;
    // The plan is found by its name, since its id belongs to the demo data; the assertion below
    // catches the case that it isn't on sale.
    for (const QJsonValue& v : QJsonDocument::fromJson(fetch("GET", "/api/staff/subscription-plans", {}, desk)->readAll()).array())
        if (v.toObject().value("name").toString() == QStringLiteral("Open semestrale")) planId = v.toObject().value("id").toString();
    ASSERT_FALSE(planId.isEmpty());
    const QJsonObject body{{"first_name", "Marta"}, {"last_name", "Galli"}, {"phone", "+39 333 1234567"},
                           {"username", "marta.galli"}, {"plan_id", planId}, {"payment_method", "cash"}};
    QNetworkReply* enrolled = fetch("POST", "/api/staff/onboard-client", QJsonDocument(body).toJson(QJsonDocument::Compact), desk);
    ASSERT_EQ(statusOf(enrolled), 200);
    const QJsonObject reply = QJsonDocument::fromJson(enrolled->readAll()).object();
    const QString paymentId = reply.value("payment_id").toString();
    ASSERT_FALSE(paymentId.isEmpty());
    // The address of the receipt is taken from the enrolment's answer, so the test also shows that
    // the given link leads to the document.
    QNetworkReply* pdf = fetch("GET", reply.value("ricevuta_pdf_url").toString(), {}, desk);
    ASSERT_EQ(statusOf(pdf), 200);
    const QString text = testsupport::pdfText(pdf->readAll());
    ASSERT_FALSE(text.isEmpty()) << "pdftotext reads it";
    EXPECT_TRUE(text.contains(QStringLiteral("Iscrizione · Open semestrale"))) << text.toStdString();
    // A question mark is the usual replacement for a character that couldn't be encoded, so none
    // may appear anywhere in the text, not just in place of the dot.
    EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
    EXPECT_FALSE(text.contains(paymentId)) << "no raw payment id: " << text.toStdString();
    // The number has to be a count, a slash and four digits for the year, as in 12/2030. Only the
    // shape is checked, since the values depend on the data and the day.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Ricevuta sportiva n\\. \\d+/\\d{4}")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pagamento: contanti"))) << text.toStdString();
    // The amount is written the Italian way, with a decimal comma, exactly two decimals and the
    // euro sign after it.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Totale: \\d+,\\d\\d €")))) << text.toStdString();
}

TEST(FakeGymTest, DemoLoginsMatchTheAccounts) {
    // Uses the gym directly without a server, as only the published login list and the stored
    // accounts are compared.
    fake::FakeGym gym;
    gym.loadDemoData();
    const QList<fake::DemoLogin> logins = fake::FakeGym::demoLogins();
    QStringList roles;
    for (const fake::DemoLogin& l : logins) {
        const fake::GymAccount* a = gym.account(l.username);
        ASSERT_TRUE(a) << l.username.toStdString();
        EXPECT_EQ(a->role, l.role);
        EXPECT_EQ(a->password, l.password);
        EXPECT_FALSE(gym.gymsJson(*a).isEmpty());
        roles << l.role;
    }
    // Fixes the order as well as the set of roles; the client role appears twice because there are
    // two demo members to sign in as.
    EXPECT_EQ(roles, QStringList({"client", "trainer", "nutritionist", "staff", "owner", "client"}));
}

// --- blackhole ---------------------------------------------------------------

TEST(BlackholeListenerTest, ConnectNeverCompletes) {
    fake::BlackholeListener hole;
    ASSERT_TRUE(hole.isReady());
    EXPECT_TRUE(hole.baseUrl().startsWith("http://127.0.0.1:"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, hole.port());
    // A connect started after it to a listener that answers completes (the
    // loopback answers at once): the hole's would have been answered by now.
    QTcpServer answering;
    // Listens on a free port chosen by the system, so it can't collide with the blackhole's.
    ASSERT_TRUE(answering.listen(QHostAddress::LocalHost));
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, answering.serverPort());
    ASSERT_TRUE(waitUntil([&] { return control.state() == QAbstractSocket::ConnectedState; }));
    // Still connecting, neither connected nor refused. A closed port would have answered with an
    // error by now, which is the difference this listener is for.
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectingState);
    socket.abort();
}

// --- the program -------------------------------------------------------------

TEST(FakeBackendProgramTest, ServesDemoLogsAndStopsOnSigterm) {
    QProcess process;
    // The program is expected beside the test executable, so both have to be built into the same
    // directory.
    process.start(QCoreApplication::applicationDirPath() + "/movara-fake-backend", {"--demo"});
    ASSERT_TRUE(process.waitForStarted(30000)) << "the demo backend program did not start: "
                                                 << process.errorString().toStdString();
    QByteArray out;
    // A program start: under the sanitizers loading the instrumented program
    // library alone takes a second of CPU, several on a busy machine.
    ASSERT_TRUE(waitUntil([&] {
        // Output may arrive in pieces, so it is gathered until a whole line is there.
        out += process.readAllStandardOutput();
        return out.contains('\n');
    }, 30000));
    const QByteArray line = out.trimmed();
    ASSERT_TRUE(line.startsWith("movara-fake-backend listening on http://127.0.0.1:")) << line.toStdString();
    // The address is the last word of the line, so the port, which isn't known in advance, is read
    // from here for all requests below.
    const QString base = QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));

    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(base + "/api/auth/login"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = nam.post(request, QByteArray("username=demo.nutri&password=demo1234"));
    reply->setParent(&nam);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    QByteArray err;
    // Waits for the log line, because standard error comes through a pipe and can arrive after the
    // HTTP answer does.
    EXPECT_TRUE(waitUntil([&] {
        err += process.readAllStandardError();
        return err.contains("POST /api/auth/login 200\n");
    })) << err.toStdString();
    // The log names the route and status but must not contain the password that was posted.
    EXPECT_FALSE(err.contains("demo1234"));

    // The owner opens an archived receipt: the program lays out its PDF and keeps serving.
    QNetworkReply* owner = nam.post(request, QByteArray("username=demo.owner&password=demo1234"));
    owner->setParent(&nam);
    ASSERT_TRUE(waitUntil([&] { return owner->isFinished(); }));
    const QString token = QJsonDocument::fromJson(owner->readAll()).object().value("access_token").toString();
    ASSERT_FALSE(token.isEmpty());
    QNetworkRequest receipt(QUrl(base + "/api/owner/payments/g1-pay-0001/ricevuta-pdf"));
    receipt.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* pdf = nam.get(receipt);
    pdf->setParent(&nam);
    ASSERT_TRUE(waitUntil([&] { return pdf->isFinished(); }, 30000));
    EXPECT_EQ(pdf->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << pdf->errorString().toStdString();
    EXPECT_TRUE(pdf->readAll().startsWith("%PDF"));
    // An answer alone wouldn't show that the program survived laying out the PDF, so its state is
    // checked after the reply is complete.
    EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();

    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
    // A process ended by an unhandled signal is reported as a crash. A normal exit with code 0
    // therefore shows that the program caught SIGTERM and shut down by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(out.count('\n'), 1);
}

}  // namespace

// Follows the coop frames between two signed-in people, with a third socket that has no valid
// session. Each frame a person sends names the other by id, and the backend rewrites it for the
// receiver, who learns who it came from.
TEST_F(FakeBackendTest, CoopFramesReachTheOtherPersonOnly) {
    backend.loadDemoData();
    const auto tokenOf = [&](const QByteArray& user) {
        QNetworkReply* reply = login(user, "demo1234");
        EXPECT_EQ(statusOf(reply), 200);
        return jsonOf(reply->readAll()).value("access_token").toString();
    };
    struct Peer {
        QWebSocket ws;
        QList<QJsonObject> got;
    };
    const QString wsBase = backend.baseUrl().replace("http://", "ws://") + "/ws/1?token=";
    // Connects the message handler before opening, so no early frame is missed. The handler keeps
    // a reference to the peer, which must therefore stay where it is while the socket lives.
    const auto connectPeer = [&](Peer& p, const QString& token) {
        QObject::connect(&p.ws, &QWebSocket::textMessageReceived, &p.ws,
                         [&p](const QString& text) { p.got.append(jsonOf(text.toUtf8())); });
        p.ws.open(QUrl(wsBase + token));
        return waitUntil([&] { return p.ws.state() == QAbstractSocket::ConnectedState; });
    };
    const fake::GymAccount* giulia = backend.gym().account("demo.client");
    const fake::GymAccount* marco = backend.gym().account("demo.trainer");
    ASSERT_TRUE(giulia && marco);
    Peer a, b, stranger;
    ASSERT_TRUE(connectPeer(a, tokenOf("demo.client")));
    ASSERT_TRUE(connectPeer(b, tokenOf("demo.trainer")));
    // The handshake succeeds even with an unknown token. Such a socket is counted like the others
    // but belongs to no user.
    ASSERT_TRUE(connectPeer(stranger, "not-a-session"));
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 3; }));

    const auto send = [](Peer& p, const QJsonObject& f) {
        p.ws.sendTextMessage(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
    };
    send(a, {{"type", "coop_invite"}, {"partner_id", marco->userId}});
    ASSERT_TRUE(waitUntil([&] { return !b.got.isEmpty() && !a.got.isEmpty(); }));
    // The sender's partner_id is gone, and the id, name and picture of the inviter stand in its
    // place. The frame is taken off the list so that later checks start from empty ones.
    EXPECT_EQ(b.got.takeFirst(), (QJsonObject{{"type", "coop_invite"}, {"from_id", giulia->userId},
                                              {"from_name", giulia->fullName()}, {"from_picture", QJsonValue::Null}}));
    EXPECT_EQ(a.got.takeFirst().value("type"), "coop_invite_sent");

    // An invitation to someone without a connection is answered to the sender, so the inviter
    // isn't left waiting.
    send(a, {{"type", "coop_invite"}, {"partner_id", "nobody-online"}});
    ASSERT_TRUE(waitUntil([&] { return !a.got.isEmpty(); }));
    EXPECT_EQ(a.got.takeFirst().value("type"), "coop_invite_failed");

    send(b, {{"type", "coop_accept"}, {"inviter_id", giulia->userId}});
    send(b, {{"type", "coop_decline"}, {"inviter_id", giulia->userId}});
    send(a, {{"type", "coop_completed"}, {"partner_id", marco->userId}});
    // Waits on both lists, because the frames cross: two from the trainer go to the member and one
    // goes the other way. The member's two can be checked by position, as they were sent on one
    // socket.
    ASSERT_TRUE(waitUntil([&] { return a.got.size() == 2 && b.got.size() == 1; }));
    EXPECT_EQ(a.got.at(0), (QJsonObject{{"type", "coop_accepted"}, {"partner_id", marco->userId},
                                        {"partner_name", marco->fullName()}, {"partner_picture", QJsonValue::Null}}));
    EXPECT_EQ(a.got.at(1), (QJsonObject{{"type", "coop_declined"}, {"partner_name", marco->fullName()}}));
    EXPECT_EQ(b.got.at(0), (QJsonObject{{"type", "coop_completed"}}));

    // A socket without a session relays nothing, and no one hears frames meant for others.
    send(stranger, {{"type", "coop_invite"}, {"partner_id", giulia->userId}});
    // The ping marks the end of the wait. Frames of one socket are handled in order, so once the
    // pong is here the invitation before it has been dealt with, and a single message means it
    // brought no reply.
    send(stranger, {{"type", "ping"}});
    ASSERT_TRUE(waitUntil([&] { return !stranger.got.isEmpty(); }));
    EXPECT_EQ(stranger.got.size(), 1);
    EXPECT_EQ(stranger.got.first().value("type"), "pong");
    // Still the two and one from before, so the stranger's invitation added nothing for either
    // person.
    EXPECT_EQ(a.got.size(), 2);
    EXPECT_EQ(b.got.size(), 1);
}

namespace {

TEST_F(FakeBackendTest, AccessTokensForClientsAndTheDemoTurnstilesVerdict) {
    backend.loadDemoData();
    const auto tokenOf = [&](const QByteArray& user) {
        QNetworkReply* reply = login(user, "demo1234");
        EXPECT_EQ(statusOf(reply), 200);
        return jsonOf(reply->readAll()).value("access_token").toString();
    };
    const QString client = tokenOf("demo.client");
    // Posts with the given session and returns the finished reply, so that each caller can check
    // its own status and body.
    const auto accessToken = [&](const QString& session) {
        return fetch("POST", "/api/client/access-token", {}, {{"Authorization", "Bearer " + session.toUtf8()}});
    };
    // A client gets a fresh token each time, with its user id and name.
    QNetworkReply* first = accessToken(client);
    ASSERT_EQ(statusOf(first), 200);
    const QJsonObject issued = jsonOf(first->readAll());
    const fake::GymAccount* giulia = backend.gym().account("demo.client");
    EXPECT_EQ(issued.value("user_id").toString(), giulia->userId);
    EXPECT_EQ(issued.value("username").toString(), QStringLiteral("demo.client"));
    EXPECT_EQ(issued.value("token").toString().size(), 32);
    EXPECT_EQ(issued.value("warnings").toArray(),
              (QJsonArray{QJsonObject{{"code", "tesseramento_in_grace"}, {"days_past", 3}, {"days_left", 4}}}));
    EXPECT_NE(jsonOf(accessToken(client)->readAll()).value("token"), issued.value("token"));
    // Other roles have no gym-access code; without a session nothing.
    QNetworkReply* trainer = accessToken(tokenOf("demo.trainer"));
    // The trainer's session is valid, so this is a refusal of the role with 403; an unknown
    // session gets 401 below.
    EXPECT_EQ(statusOf(trainer), 403);
    EXPECT_EQ(jsonOf(trainer->readAll()).value("detail").toString(), QStringLiteral("not_in_gym"));
    EXPECT_EQ(statusOf(accessToken(QStringLiteral("nope"))), 401);

    // The demo turnstile lets the next code in on the member's own connection.
    fake::serveDemoTurnstile(backend, 30);
    QWebSocket mine;
    QWebSocket other;
    QList<QJsonObject> got;
    QList<QJsonObject> otherGot;
    QObject::connect(&mine, &QWebSocket::textMessageReceived, &mine, [&](const QString& t) { got.append(jsonOf(t.toUtf8())); });
    QObject::connect(&other, &QWebSocket::textMessageReceived, &other,
                     [&](const QString& t) { otherGot.append(jsonOf(t.toUtf8())); });
    const QString wsBase = backend.baseUrl().replace("http://", "ws://") + "/ws/1?token=";
    // Both sockets are open before the next code is requested, since the verdict is pushed once
    // and a socket opened later would miss it.
    mine.open(QUrl(wsBase + client));
    other.open(QUrl(wsBase + tokenOf("demo.owner")));
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 2; }));
    ASSERT_EQ(statusOf(accessToken(client)), 200);
    ASSERT_TRUE(waitUntil([&] { return !got.isEmpty(); }));
    const QJsonObject verdict = got.first();
    EXPECT_EQ(verdict.value("type").toString(), QStringLiteral("gate_result"));
    EXPECT_EQ(verdict.value("access"), QJsonValue(true));
    EXPECT_EQ(verdict.value("member_name").toString(), QStringLiteral("Giulia Rossi"));
    const QJsonObject walkIn = verdict.value("warnings").toArray().first().toObject();
    EXPECT_EQ(walkIn.value("code").toString(), QStringLiteral("facility_walkin_booked"));
    EXPECT_EQ(walkIn.value("facility_name").toString(), QStringLiteral("Sala pesi"));
    // The start depends on the time of day the test runs, so only its form is checked: parseable,
    // and on a full or half hour.
    const QTime from = QTime::fromString(walkIn.value("start_time").toString(), "HH:mm");
    ASSERT_TRUE(from.isValid());
    EXPECT_EQ(from.minute() % 30, 0) << "from the current half hour";
    // The booking lasts 90 minutes, for example from 10:30 to 12:00. Adding seconds to a time of
    // day wraps at midnight, so a start at 23:00 ends at 00:30.
    EXPECT_EQ(walkIn.value("end_time").toString(), from.addSecs(90 * 60).toString("HH:mm"));
    // A verdict for one member reaches no one else.
    EXPECT_EQ(backend.sendFrameToUser(giulia->userId, {{"type", "gate_result"}, {"access", false}}), 1);
    // Two frames now: the turnstile's verdict and the one sent directly, whose result of 1 is the
    // number of sockets it reached.
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    // The owner's socket was open the whole time, so an empty list means that neither frame was
    // sent to it.
    EXPECT_TRUE(otherGot.isEmpty());
    // A user without a connection isn't an error; the frame simply reaches no socket.
    EXPECT_EQ(backend.sendFrameToUser(QStringLiteral("nobody"), {{"type", "gate_result"}}), 0);
}

}  // namespace

/*
 * Runs the API client against a scripted backend on this machine, with a virtual clock in place of
 * real time, so that waits of many seconds pass at once. The fixture builds preferences, storage,
 * client and phase tracker in that order, since each needs the one before it. A test scripts its
 * replies first, then either blocks in run(), which throws when the call fails, or starts the call
 * into a Pending and watches it midway. In that second form the clock is moved only after a log
 * line, a phase or a recorded request shows where the call stands. The later tests also build an
 * HttpClient of their own or check the address rule by itself.
 */
#include "services/api_client.h"

#include "config/api_config.h"
#include "core/log.h"
#include "core/clock.h"
#include "core/heap_trim.h"
#include "core/prefs.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/shared_pool_held.h"
#include "support/test_util.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

using http::ErrorKind;
using http::HttpError;
using http::HttpResponse;
using testsupport::Pending;
using testsupport::run;

namespace {

// Tracks where each request is on the wire, so virtual time moves only once
// the request really waits for its time-out.
struct PhaseTracker {
    // The lambda captures this, so ctx is handed over as the connection's context: when the
    // tracker is destroyed ctx goes too, and a client that lives on no longer calls into it. The
    // QObject member also keeps the struct from being copied, which would leave the captured
    // pointer on the wrong object.
    explicit PhaseTracker(http::HttpClient& client) {
        QObject::connect(&client, &http::HttpClient::requestPhase, &ctx,
                         [this](const QString& rid, http::Phase p) { phases.append({rid, p}); });
    }
    // Counts over all requests since the tracker was made, not per request id. A call that was
    // retried therefore shows 2 for a phase both attempts reached, which is how the tests wait for
    // the second attempt.
    int count(http::Phase p) const {
        return int(std::count_if(phases.begin(), phases.end(), [p](const auto& e) { return e.second == p; }));
    }
    QObject ctx;
    QList<QPair<QString, http::Phase>> phases;
};

class ApiClientTest : public testsupport::BackendTest {
protected:
    // An ASSERT that fails in the base SetUp only returns from that function, so the fatal failure
    // is asked for here; without the check a client would be built on a backend that may not be
    // there.
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        makeClient();
    }
    // The client goes before the base class takes down what it set up, so no call of this client
    // is still running at that point. Storage and preferences stay until the fixture itself is
    // destroyed.
    void TearDown() override {
        api.reset();
        BackendTest::TearDown();
    }
    // Also called again by a test that changes the base URL. The assignment destroys the former
    // client and with it the former tracker's connection, so counting starts again from zero, and
    // the callback has to be set anew because it belongs to the client. The counter
    // unauthorizedCalls is not reset here.
    void makeClient() {
        api = std::make_unique<ApiClient>(*storage, &clock);
        tracker = std::make_unique<PhaseTracker>(api->httpClient());
        api->onUnauthorized = [this] { ++unauthorizedCalls; };
    }
    void signIn(const QString& token) { run(storage->saveToken(token)); }

    // Turns a stored exception back into an HttpError by value. The pointer must not be null, as
    // std::rethrow_exception has undefined behaviour then, so use it only for a call that has
    // failed. An exception of another type is not caught here and ends the test as a failure.
    static HttpError errorOf(const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const HttpError& err) {
            return err;
        }
        throw std::runtime_error("not an HttpError");
    }

    // The order of these members matters: they are destroyed from the bottom up, so the tracker
    // and the client go before the storage, and the storage before the preferences and the secure
    // store it was built on.
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<PhaseTracker> tracker;
    // Adds up over the whole test; a test that loops over cases and expects one call in each must
    // set it back to 0 itself.
    int unauthorizedCalls = 0;
};

// Anchored at both ends, so an id of 11 or 13 digits, or one with capital letters, does not match.
const QRegularExpression kRid(QStringLiteral("^[0-9a-f]{12}$"));

}  // namespace

// One client serves all rows while token and gym change under it, so the headers must be worked
// out for each request. The last row shows it best: tok_b was stored one row earlier, and after
// clearAll() no authorization header may be left, though the new gym id is still sent.
TEST_F(ApiClientTest, SessionHeadersFollowTheStoreAndTheActiveGym) {
    struct Case {
        std::optional<QString> token;
        // The second row passes an optional that does hold a value, a default-constructed QString,
        // and still expects no gym header: a gym id without text counts the same as none.
        std::optional<QString> gym;
        std::optional<QByteArray> wantAuth;
        std::optional<QByteArray> wantGym;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("tok_a"), QString(), QByteArray("Bearer tok_a"), std::nullopt},
        {QStringLiteral("tok_b"), QStringLiteral("g7"), QByteArray("Bearer tok_b"), QByteArray("g7")},
        {std::nullopt, QStringLiteral("g8"), std::nullopt, QByteArray("g8")},
    };
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::json(QJsonObject{{"ok", true}}));
    for (const auto& c : cases) {
        if (c.token) signIn(*c.token);
        else run(storage->clearAll());
        api->setActiveGymId(c.gym);
        // Drops the requests of the rows before, so that the size of 1 and first() below speak of
        // this row alone.
        backend.clearRequests();
        const HttpResponse r = run(api->get(QStringLiteral("/api/client/data")));
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_TRUE(r.map().value(QLatin1String("ok")).toBool());
        ASSERT_EQ(backend.requests().size(), 1);
        const fake::RecordedRequest req = backend.requests().first();
        EXPECT_EQ(req.header("authorization"), c.wantAuth);
        EXPECT_EQ(req.header("x-gym-id"), c.wantGym);
        EXPECT_EQ(req.header("content-type"), QByteArray("application/json"));
        EXPECT_EQ(req.header("accept"), QByteArray("application/json"));
        // ASSERT and not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(req.header("x-request-id"));
        EXPECT_TRUE(kRid.match(QString::fromLatin1(*req.header("x-request-id"))).hasMatch());
    }
}

TEST_F(ApiClientTest, EveryRequestGetsAFreshRequestId) {
    backend.script(QStringLiteral("*"), QStringLiteral("/api/x"), fake::Reply::json(QJsonObject{}));
    QSet<QByteArray> seen;
    for (int i = 0; i < 5; ++i) {
        // The id the client keeps in the request's extra values must be the very one the backend
        // received; otherwise a log line could not be matched with its request.
        const auto r = run(api->post(QStringLiteral("/api/x"), QJsonObject{{"i", i}}));
        EXPECT_EQ(r.request.extra.value(QStringLiteral("rid")).toString().toLatin1(),
                  *backend.requests().last().header("x-request-id"));
    }
    // A set keeps duplicates once, so a size of 5 after five posts means that no id was used
    // twice.
    for (const auto& req : backend.requests()) seen.insert(*req.header("x-request-id"));
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(ApiClientTest, ReceiveTimeoutDependsOnMethodAndPath) {
    // The rows show that both method and path decide. The export path gives 60000 for GET and POST
    // alike, while the plain chats path gives 25000 for GET and a chat id below it gives 100000
    // for DELETE and PUT. Without a special path, GET has 25000 and the writing methods shown have
    // 12000.
    struct Case {
        const char* method;
        const char* path;
        int expectedMs;
    } cases[] = {
        {"GET", "/api/client/data", 25000},
        {"GET", "/api/me/export-data", 60000},
        {"POST", "/api/me/export-data", 60000},
        {"POST", "/api/coach/chat", 100000},
        {"GET", "/api/coach/chats", 25000},
        {"DELETE", "/api/coach/chats/c42", 100000},
        {"PUT", "/api/coach/chats/c42", 100000},
        {"POST", "/api/coach/generate-banner-image", 90000},
        {"POST", "/api/client/workout-complete", 12000},
        {"PATCH", "/api/client/profile", 12000},
    };
    // The answer comes at once for any path, and the clock never moves in this test: the limits
    // are read from the request that the response carries, not measured.
    backend.setHandler([](const fake::RecordedRequest&) { return fake::Reply::json(QJsonObject{}); });
    for (const auto& c : cases) {
        const QString method = QString::fromLatin1(c.method);
        const QString path = QString::fromLatin1(c.path);
        HttpResponse r;
        if (method == QLatin1String("GET")) r = run(api->get(path));
        else if (method == QLatin1String("POST")) r = run(api->post(path, QJsonObject{}));
        else if (method == QLatin1String("PUT")) r = run(api->put(path, QJsonObject{}));
        else if (method == QLatin1String("PATCH")) r = run(api->patch(path, QJsonObject{}));
        else r = run(api->del(path));
        EXPECT_EQ(r.request.receiveTimeoutMs, c.expectedMs) << c.method << " " << c.path;
        EXPECT_EQ(r.request.connectTimeoutMs, 8000);
    }
    // Uploads: 60 s unless the caller says otherwise; their own value is kept.
    http::MultipartForm form;
    form.files.append({QStringLiteral("file"), QStringLiteral("a.txt"), QByteArray("hello"), "text/plain"});
    auto up = run(api->upload(QStringLiteral("/api/uploads/file"), form));
    EXPECT_EQ(up.request.receiveTimeoutMs, 60000);
    EXPECT_EQ(up.request.sendTimeoutMs, 60000);
    // The third argument replaces the receive limit only for this call: 150000 instead of the
    // 60000 seen just above.
    up = run(api->upload(QStringLiteral("/api/uploads/file"), form, 150000));
    EXPECT_EQ(up.request.receiveTimeoutMs, 150000);
    // Holds both uploads; first() is the one sent without a limit of its own. The content type
    // must name a boundary, which shows that the usual JSON header did not replace the multipart
    // one.
    const auto uploaded = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/file"));
    ASSERT_FALSE(uploaded.isEmpty());
    EXPECT_TRUE(uploaded.first().header("content-type")->startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(uploaded.first().body.contains("hello"));
}

// On the virtual clock the first attempt ends at 25000 ms, the second starts at 25500 and ends at
// 50500, and only then does the caller learn of the failure. Each limit is tested from both sides,
// one millisecond short of it and exactly on it.
TEST_F(ApiClientTest, SilentGetTimesOutAfter25sAndIsRetriedOnceWithANewId) {
    testsupport::LogCapture logs;
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::silent());
    Pending<HttpResponse> p;
    testsupport::start(api->get(QStringLiteral("/api/client/data")), p);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), 1));
    // The backend may have seen the request before the client has moved on to waiting for the
    // answer. Advancing the clock too soon could run down the limit of an earlier phase, and the
    // error would be of another kind.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->count(http::Phase::receiving) == 1; }));

    clock.advance(24'999);
    EXPECT_FALSE(p.done);
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("[API] ERROR")).isEmpty());
    clock.advance(1);
    // The log line tells that the first attempt is over. Only from there do the 500 ms before the
    // retry count, so the clock must stand still until it appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return logs.linesContaining(QStringLiteral("[API] ERROR")).size() == 1; }));
    // The retry waits 500 ms.
    clock.advance(499);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/data")), 1);
    clock.advance(1);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), 2));
    // Two, not one, because the tracker adds up both attempts.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->count(http::Phase::receiving) == 2; }));
    clock.advance(25'000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
    ASSERT_TRUE(p.error);
    const HttpError e = errorOf(p.error);
    EXPECT_EQ(e.kind(), ErrorKind::receiveTimeout);

    const auto lines = logs.linesContaining(QStringLiteral("[API] ERROR"));
    ASSERT_EQ(lines.size(), 2);
    const auto reqs = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/data"));
    ASSERT_EQ(reqs.size(), 2);
    // Pairs the first log line with the first request and the second with the second: each line
    // must carry the id of its own attempt, so a retry may not be logged under the first id.
    for (int i = 0; i < 2; ++i) {
        const QString rid = QString::fromLatin1(*reqs[i].header("x-request-id"));
        EXPECT_EQ(lines[i], QStringLiteral("[API] ERROR rid=%1 GET /api/client/data status=null type=receiveTimeout").arg(rid));
    }
    EXPECT_NE(reqs[0].header("x-request-id"), reqs[1].header("x-request-id"));
    // The error handed to the caller belongs to the second attempt, whose request is marked as a
    // retry.
    EXPECT_TRUE(e.request().extra.value(QStringLiteral("retried")).toBool());
}

TEST_F(ApiClientTest, RetriedGetThatSucceedsGivesTheCallerTheSecondReply) {
    // The count of 1 uses this reply up after the first request, so the retry falls through to the
    // reply scripted next. With the two lines swapped, the JSON reply has no count and the drop
    // would not be reached.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/feed"), fake::Reply::dropped(), 1);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/feed"), fake::Reply::json(QJsonObject{{"n", 2}}));
    testsupport::LogCapture logs;
    Pending<HttpResponse> p;
    testsupport::start(api->get(QStringLiteral("/api/feed")), p);
    ASSERT_TRUE(testsupport::waitUntil([&] { return logs.linesContaining(QStringLiteral("type=connectionError")).size() == 1; }));
    // The first failure is logged but not yet passed on: the call stays open for the 500 ms until
    // its second attempt.
    EXPECT_FALSE(p.done);
    clock.advance(500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.value->map().value(QLatin1String("n")).toInt(), 2);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/feed")), 2);
}

TEST_F(ApiClientTest, ConnectTimeoutIsItsOwnKindAndRetriedOnceForGet) {
    fake::BlackholeListener hole;
    ASSERT_TRUE(hole.isReady());
    // The client made in SetUp already has the backend's address, so the new base URL takes effect
    // only through a new client. The order of these two lines therefore matters.
    ApiConfig::setBaseUrl(hole.baseUrl());
    makeClient();
    testsupport::LogCapture logs;
    Pending<HttpResponse> p;
    testsupport::start(api->get(QStringLiteral("/api/client/data")), p);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->count(http::Phase::connecting) == 1; }));
    // The sum for this call is 8000 ms for the first attempt, 500 of waiting and 8000 for the
    // second, 16500 in all. The kind must be connectionTimeout, not the receiveTimeout a silent
    // server leads to.
    clock.advance(7'999);
    EXPECT_FALSE(p.done);
    clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return logs.linesContaining(QStringLiteral("type=connectionTimeout")).size() == 1; }));
    clock.advance(500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->count(http::Phase::connecting) == 2; }));
    clock.advance(8'000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
    EXPECT_EQ(errorOf(p.error).kind(), ErrorKind::connectionTimeout);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[API] ERROR")).size(), 2);
}

TEST_F(ApiClientTest, SendTimeoutIsItsOwnKindAndNeverRetried) {
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/uploads/big"), fake::Reply::stalled());
    testsupport::LogCapture logs;
    // Far more than the socket buffers hold, so the writes block.
    const QByteArray big(96 * 1024 * 1024, 'x');
    Pending<HttpResponse> p;
    testsupport::start(api->post(QStringLiteral("/api/uploads/big"), http::Body::fromRaw(big, "application/octet-stream")), p);
    // The send limit is under test, so the clock waits until the body is being written. The
    // backend takes the connection but stalls, which is why the call gets past connecting and no
    // further.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->count(http::Phase::sending) == 1; }));
    // A plain post has 10 s for sending, unlike the 60 s an upload is given.
    clock.advance(10'000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
    EXPECT_EQ(errorOf(p.error).kind(), ErrorKind::sendTimeout);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("type=sendTimeout")).size(), 1);
    // Ten times the wait before a retry. The count of connections, taken over the whole test, is
    // still 1, so no second attempt was begun.
    clock.advance(5'000);
    EXPECT_EQ(tracker->count(http::Phase::connecting), 1);
}

TEST_F(ApiClientTest, ErrorStatusesAndFailedPostsAreNotRetried) {
    // Two reasons for not retrying are kept apart. The GET rows could be retried by their method,
    // but the server did answer, with an error status. The dropped POST had no answer, which for a
    // GET leads to a second attempt, but it may already have had its effect on the server.
    struct Case {
        const char* method;
        fake::Reply reply;
        ErrorKind kind;
        const char* logTail;
    } cases[] = {
        {"GET", fake::Reply::detail(503, QStringLiteral("maintenance")), ErrorKind::badResponse, "status=503 type=badResponse"},
        {"GET", fake::Reply::detail(500, QStringLiteral("boom")), ErrorKind::badResponse, "status=500 type=badResponse"},
        {"POST", fake::Reply::dropped(), ErrorKind::connectionError, "status=null type=connectionError"},
        {"POST", fake::Reply::detail(409, QStringLiteral("conflict")), ErrorKind::badResponse, "status=409 type=badResponse"},
    };
    for (auto& c : cases) {
        backend.clearScripts();
        backend.clearRequests();
        backend.script(QStringLiteral("*"), QStringLiteral("/api/thing"), c.reply);
        testsupport::LogCapture logs;
        Pending<HttpResponse> p;
        if (QByteArray(c.method) == "GET") testsupport::start(api->get(QStringLiteral("/api/thing")), p);
        else testsupport::start(api->post(QStringLiteral("/api/thing"), QJsonObject{{"a", 1}}), p);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        clock.advance(5'000);  // a retry would be due by now
        // Moving the clock only makes a retry due; it would still need the event loop to reach the
        // backend. Counting before things are quiet could miss it and let the test pass for
        // nothing.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(backend.requests().size(), 1) << c.method << " " << c.logTail;
        const HttpError e = errorOf(p.error);
        EXPECT_EQ(e.kind(), c.kind);
        const auto lines = logs.linesContaining(QStringLiteral("[API] ERROR"));
        ASSERT_EQ(lines.size(), 1);
        // Only the end of the line is compared, since the request id in front of it differs on
        // each run.
        EXPECT_TRUE(lines[0].endsWith(QString::fromLatin1(c.logTail))) << lines[0].toStdString();
        // A dropped connection has no response to look into, which is also why its line says
        // status=null.
        if (c.kind == ErrorKind::badResponse) {
            ASSERT_TRUE(e.response());
            EXPECT_TRUE(e.response()->map().contains(QLatin1String("detail")));
        }
    }
}

TEST_F(ApiClientTest, UnauthorizedWithTheCurrentTokenSignsOutAndStillFails) {
    // All five replies sign the user out; they differ only in whether a reason is shown. That
    // needs the detail session_taken_over, found in a JSON body, in JSON sent as plain text and in
    // a body asked for as bytes. HTML and another detail sign out without a reason.
    struct Case {
        const char* name;
        fake::Reply reply;
        bool asBytes;
        bool expectKick;
    } cases[] = {
        {"map", fake::Reply::detail(401, QStringLiteral("session_taken_over")), false, true},
        {"json text", fake::Reply::text(R"({"detail": "session_taken_over"})", 401, "text/plain"), false, true},
        {"bytes", fake::Reply::detail(401, QStringLiteral("session_taken_over")), true, true},
        {"not json", fake::Reply::text("<html>denied</html>", 401, "text/html"), false, false},
        {"other detail", fake::Reply::detail(401, QStringLiteral("Not authenticated")), false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), c.reply);
        // The 401 of the row before has removed the token and the biometric flag, so the session
        // is set up anew for each row. kickReason and the counter would otherwise carry over as
        // well.
        signIn(QStringLiteral("tok_current"));
        storage->setBiometricEnabled(true);
        storage->saveLastUsername(QStringLiteral("mario"));
        api->kickReason.reset();
        unauthorizedCalls = 0;

        bool failed401 = false;
        try {
            if (c.asBytes) {
                // Built by hand so that the response type can be set. The sign-out must follow
                // here too, though the call goes straight to the HttpClient and not through
                // api->get().
                auto o = api->httpClient().makeRequest(QStringLiteral("GET"), QStringLiteral("/api/client/data"));
                o.responseType = http::ResponseType::bytes;
                run(api->httpClient().fetch(o));
            } else {
                run(api->get(QStringLiteral("/api/client/data")));
            }
        } catch (const HttpError& e) {
            // Stays false both when nothing was thrown and when the status is another one, so the
            // sign-out may not swallow the error the caller waits for.
            failed401 = e.statusCode() == 401;
        }
        EXPECT_TRUE(failed401);
        EXPECT_EQ(unauthorizedCalls, 1);
        // Signing out takes the token and the biometric flag but leaves the last user name.
        EXPECT_FALSE(run(storage->getToken()).has_value());
        EXPECT_FALSE(storage->isBiometricEnabled());
        EXPECT_EQ(storage->getLastUsername(), QStringLiteral("mario"));
        EXPECT_EQ(api->kickReason.has_value(), c.expectKick);
        if (c.expectKick) {
            EXPECT_EQ(*api->kickReason,
                      QStringLiteral("Sei stato disconnesso perché il tuo account è stato usato su un altro dispositivo."));
        }
    }
}

TEST_F(ApiClientTest, UnauthorizedOnSignInPathsOrForAnOlderTokenChangesNothing) {
    signIn(QStringLiteral("tok_now"));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/login"), fake::Reply::detail(401, QStringLiteral("session_taken_over")));
    // A 401 here means wrong credentials, not an ended session, so even the detail that otherwise
    // gives a kick reason must leave tok_now, the counter and the reason untouched.
    EXPECT_THROW(run(api->post(QStringLiteral("/api/auth/login"), http::Body::formUrlEncoded({{"username", "a"}, {"password", "b"}}))),
                 HttpError);
    EXPECT_EQ(run(storage->getToken()), QStringLiteral("tok_now"));
    EXPECT_EQ(unauthorizedCalls, 0);
    EXPECT_FALSE(api->kickReason.has_value());

    // A late 401 to a request sent under the previous session.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::detail(401, QStringLiteral("session_taken_over")).heldBack());
    signIn(QStringLiteral("tok_old"));
    Pending<HttpResponse> p;
    testsupport::start(api->get(QStringLiteral("/api/client/data")), p);
    // The request must be at the backend before tok_new is stored: that fixes tok_old in its
    // header. Saved any earlier, tok_new could be the token sent, and the 401 would then rightly
    // sign the user out.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), 1));
    signIn(QStringLiteral("tok_new"));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
    EXPECT_EQ(errorOf(p.error).statusCode(), 401);
    EXPECT_EQ(run(storage->getToken()), QStringLiteral("tok_new"));
    EXPECT_EQ(unauthorizedCalls, 0);
    EXPECT_FALSE(api->kickReason.has_value());
}

TEST_F(ApiClientTest, NoLogLineCarriesTheTokenOrPassword) {
    testsupport::LogCapture logs;
    core::setLogToStderr(false);
    signIn(QStringLiteral("tok_supersecret_123"));
    backend.setHandler([](const fake::RecordedRequest&) { return fake::Reply::detail(401, QStringLiteral("x")); });
    EXPECT_THROW(run(api->post(QStringLiteral("/api/auth/login"),
                               http::Body::formUrlEncoded({{"username", "mario"}, {"password", "pa$$word!"}}))),
                 HttpError);
    // The token goes into the query on purpose, where a log line that wrote out the full URL would
    // show it. The login's 401 did not clear the session, so it is in the store at this point as
    // well.
    EXPECT_THROW(run(api->get(QStringLiteral("/api/x"), {{"token", "tok_supersecret_123"}})), HttpError);
    // Without at least one captured line the two checks below would hold for an empty log and
    // prove nothing.
    EXPECT_FALSE(logs.lines().isEmpty());
    EXPECT_FALSE(logs.joined().contains(QStringLiteral("tok_supersecret_123")));
    EXPECT_FALSE(logs.joined().contains(QStringLiteral("pa$$word!")));
}

TEST_F(ApiClientTest, OutsideValuesStayOneSegmentOnTheWire) {
    backend.setHandler([](const fake::RecordedRequest&) { return fake::Reply::json(QJsonObject{}); });
    // Each value would change the address if it were put in as it stands: a slash adds a segment,
    // a question mark starts a query, a hash starts a fragment. Two dots are the odd one, since
    // dots are allowed in a URL unescaped and yet mean the parent folder.
    const QStringList values{QStringLiteral("a/b"), QStringLiteral("x?y=1"), QStringLiteral("f#1"),
                             QStringLiteral(".."), QStringLiteral("../../api/owner/gyms"), QStringLiteral("è ü")};
    for (const auto& v : values) {
        backend.clearRequests();
        run(api->get(QStringLiteral("/api/client/member/") + http::encodePathSegment(v)));
        ASSERT_EQ(backend.requests().size(), 1);
        const fake::RecordedRequest req = backend.requests().first();
        // The target is the request line's own text, still encoded. Checked after decoding, a
        // slash that had been escaped properly would look like a real one.
        const QByteArray target = req.target;
        EXPECT_TRUE(target.startsWith("/api/client/member/")) << target.constData();
        const QByteArray segment = target.mid(int(qstrlen("/api/client/member/")));
        EXPECT_FALSE(segment.contains('/')) << target.constData();
        EXPECT_FALSE(segment.contains('?')) << target.constData();
        EXPECT_FALSE(segment.contains('#')) << target.constData();
        EXPECT_NE(segment, QByteArray("..")) << target.constData();
        // Part of x?y=1 must not have turned into a query parameter y.
        EXPECT_TRUE(req.query.isEmpty());
    }
}

TEST_F(ApiClientTest, QueryParametersArePercentEncoded) {
    backend.setHandler([](const fake::RecordedRequest&) { return fake::Reply::json(QJsonArray{}); });
    run(api->get(QStringLiteral("/api/client/search"), {{"q", "pane & burro=1"}, {"limit", "20"}}));
    const fake::RecordedRequest req = backend.requests().first();
    EXPECT_EQ(req.queryValue(QStringLiteral("q")), QStringLiteral("pane & burro=1"));
    EXPECT_EQ(req.queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    // Unescaped, the & inside the first value would split it, giving three parameters: q, a stray
    // one named burro, and limit. Two shows that the value came through whole.
    EXPECT_EQ(req.query.size(), 2);
}

TEST_F(ApiClientTest, RepliesOfTheWrongShapeReachTheCallerWithoutCrashing) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/a"), fake::Reply::text("not json at all", 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/b"), fake::Reply::empty(204));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/c"), fake::Reply::json(QJsonArray{1, 2}));
    // A body that claims to be JSON but does not parse is no error: the call succeeds, data holds
    // the text as a string, and map() gives an empty object. In the same way an empty 204 gives
    // null data, and an array gives a list but an empty map.
    const auto a = run(api->get(QStringLiteral("/api/a")));
    EXPECT_EQ(a.data.toString(), QStringLiteral("not json at all"));
    EXPECT_TRUE(a.map().isEmpty());
    const auto b = run(api->get(QStringLiteral("/api/b")));
    EXPECT_TRUE(b.data.isNull());
    const auto c = run(api->get(QStringLiteral("/api/c")));
    EXPECT_EQ(c.list().size(), 2);
    EXPECT_TRUE(c.map().isEmpty());
}

// Qt's raster engine splits a tall blend for the UI thread into parts on its
// shared pool and waits for them: a large reply decoded there would make a
// paint wait behind it. With every thread of that pool busy, the reply still
// comes, decoded.
TEST_F(ApiClientTest, ALargeBodyIsDecodedWhileQtsSharedPoolIsBusy) {
    QJsonArray events;
    for (int i = 0; i < 9000; ++i) events.append(QJsonObject{{"id", QString::number(i)}, {"title", QStringLiteral("Lezione %1").arg(i)}});
    const QByteArray big = QJsonDocument(QJsonObject{{"calendar_events", events}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(big.size(), 256 * 1024);  // decoded on a worker
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/big"), fake::Reply::text(big, 200, "application/json"));
    // Lives to the end of the test, so the pool is busy for the whole call. allRunning() is
    // asserted first because a single free thread would be enough to let a decode on that pool
    // finish, and the test would pass without showing anything.
    testsupport::SharedPoolHeld held;
    ASSERT_TRUE(held.allRunning());
    Pending<HttpResponse> p;
    testsupport::start(api->get(QStringLiteral("/api/big")), p);
    // Were the decode queued on the shared pool, it could not start while the threads are held,
    // and this wait would run out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; })) << "the decode waited for Qt's shared pool";
    ASSERT_FALSE(p.error);
    ASSERT_TRUE(p.value);
    EXPECT_EQ(p.value->map().value("calendar_events").toArray().size(), 9000);
}

TEST_F(ApiClientTest, LargeBodiesAreDecodedOffTheUiThreadWithTheSameResult) {
    // About 600 KB of JSON, and the same body broken at the end.
    QJsonArray events;
    for (int i = 0; i < 6000; ++i) {
        events.append(QJsonObject{{"id", QString::number(i)}, {"title", QStringLiteral("Allenamento %1").arg(i)},
                                  {"date", "2026-07-19"}, {"done", i % 2 == 0}});
    }
    const QByteArray big = QJsonDocument(QJsonObject{{"calendar_events", events}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(big.size(), 256 * 1024);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/big"), fake::Reply::text(big, 200, "application/json"));
    // The compact text ends with the brackets closing the last event, the array and the outer
    // object. Cutting off 3 bytes removes just these, so the parser fails only at the very end,
    // after reading all 6000 events.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/broken"), fake::Reply::text(big.left(big.size() - 3), 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/big-error"), fake::Reply::text(big, 500, "application/json"));
    const auto ok = run(api->get(QStringLiteral("/api/big")));
    EXPECT_EQ(ok.map().value("calendar_events").toArray().size(), 6000);
    // The last entry is checked too, so a result cut short or put out of order is noticed, not
    // only a wrong count.
    EXPECT_EQ(ok.map().value("calendar_events").toArray().at(5999).toObject().value("title").toString(),
              QStringLiteral("Allenamento 5999"));
    const auto broken = run(api->get(QStringLiteral("/api/broken")));
    EXPECT_TRUE(broken.data.isString());  // not JSON: kept as text, as for a small body
    try {
        run(api->get(QStringLiteral("/api/big-error")));
        // Reached only if the call did not throw. A large error body is decoded like a good one,
        // so the caller can still read its fields.
        ADD_FAILURE() << "a 500 must fail";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.statusCode(), 500);
        ASSERT_TRUE(e.response());
        EXPECT_TRUE(e.response()->map().contains("calendar_events"));
    }
}

TEST_F(ApiClientTest, AJsonReplyReachesItsCallerWithoutItsTextUnlessTheCallerKeepsIt) {
    // The decoded value is what a caller reads: the text it came from is not
    // held beside it (a large bundle would be held twice). Text that is not
    // JSON, a failed reply and a caller that asks keep the bytes.
    QJsonArray events;
    for (int i = 0; i < 9000; ++i) events.append(QJsonObject{{"id", QString::number(i)}, {"title", "Pilates del mattino"}});
    const QByteArray big = QJsonDocument(QJsonObject{{"calendar_events", events}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(big.size(), 256 * 1024);  // decoded on a worker
    // The space and the order of b before a are deliberate: parsed and written again by Qt the
    // text would become {"a":[2],"b":1}. An equal byte array therefore means the received text was
    // kept, not rebuilt.
    const QByteArray small = R"({"b":1, "a":[2]})";
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/big"), fake::Reply::text(big, 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/small"), fake::Reply::text(small, 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/broken"), fake::Reply::text("{\"a\":", 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/words"), fake::Reply::text("ciao", 200, "text/plain"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/failed"), fake::Reply::text(small, 500, "application/json"));
    const struct {
        const char* name;
        QString path;
        bool keep;
        QByteArray bytes;  // what the caller is handed
    } cases[] = {
        {"a large JSON reply", QStringLiteral("/api/big"), false, QByteArray()},
        {"a small JSON reply", QStringLiteral("/api/small"), false, QByteArray()},
        {"a large JSON reply kept", QStringLiteral("/api/big"), true, big},
        {"a small JSON reply kept", QStringLiteral("/api/small"), true, small},
        {"JSON that does not parse", QStringLiteral("/api/broken"), false, QByteArray("{\"a\":")},
        {"plain text", QStringLiteral("/api/words"), false, QByteArray("ciao")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path gives both results, so what decides for a good JSON reply is the method
        // called and not the body's size. The reply data must be there in all rows, whether or not
        // the bytes are.
        const HttpResponse r = run(c.keep ? api->getKeepingText(c.path) : api->get(c.path));
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_FALSE(r.data.isNull());
    }
    EXPECT_EQ(run(api->get(QStringLiteral("/api/big"))).map().value("calendar_events").toArray().size(), 9000);
    try {
        run(api->get(QStringLiteral("/api/failed")));
        ADD_FAILURE() << "a 500 must fail";
    } catch (const HttpError& e) {
        ASSERT_TRUE(e.response());
        EXPECT_EQ(e.response()->bytes, small) << "a failed reply keeps its text for its reason";
    }
}

TEST_F(ApiClientTest, ALargeBodyReadAsksForTheHeapsTrimOnceTheCallerHasIt) {
    // What a large body's bytes and decode freed goes back to the system once
    // the program is quiet; a small body's leaves the allocator as it is.
    QJsonArray events;
    for (int i = 0; i < 6000; ++i)
        events.append(QJsonObject{{"id", QString::number(i)}, {"title", QStringLiteral("Lezione di gruppo %1").arg(i)}});
    const QByteArray big = QJsonDocument(QJsonObject{{"calendar_events", events}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(big.size(), 256 * 1024);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/big"), fake::Reply::text(big, 200, "application/json"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/small"), fake::Reply::json(QJsonObject{{"ok", true}}));
    // A trim asked for earlier, by another test for example, may still be waiting. Running the
    // clock through the delay first lets it happen, so that what is pending later comes from this
    // test.
    clock.advance(core::kHeapTrimDelayMs);
    ASSERT_FALSE(core::heapTrimPending());
    run(api->get(QStringLiteral("/api/small")));
    EXPECT_FALSE(core::heapTrimPending()) << "a small body asked for a trim";
    // Trims are counted for the whole process, so only the difference counts.
    const int before = core::heapTrimsDone();
    EXPECT_EQ(run(api->get(QStringLiteral("/api/big"))).map().value("calendar_events").toArray().size(), 6000);
    EXPECT_TRUE(core::heapTrimPending()) << "a large body asked for no trim";
    // Being pending is not enough: after exactly the delay the trim must have run, and only once
    // for this reply.
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
}

TEST_F(ApiClientTest, DestroyingTheClientEndsTheCallsOnTheWire) {
    // Both verbs, and one request that never left the client's queue.
    backend.script(QStringLiteral("*"), QStringLiteral("/api/slow"), fake::Reply::silent());
    Pending<HttpResponse> get, post;
    testsupport::start(api->get(QStringLiteral("/api/slow")), get);
    testsupport::start(api->post(QStringLiteral("/api/slow"), http::Body(QJsonObject{{"a", 1}})), post);
    // Waits until the post is at the backend, so its call is truly on the wire when the client is
    // destroyed.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/slow")));
    Pending<HttpResponse> queued;
    // Nothing waits between this start and the client's end, so the request has no chance to leave
    // the queue.
    testsupport::start(api->get(QStringLiteral("/api/never-sent")), queued);
    // With the tracker gone first, nothing listens to the client any more while it ends its calls.
    tracker.reset();
    api.reset();
    // The awaiting tasks resumed at once, with a cancellation.
    for (Pending<HttpResponse>* p : {&get, &post, &queued}) {
        // Asserted without waiting: the calls must be finished within the client's destructor.
        // Left open, their tasks would wait for a client that is no longer there.
        ASSERT_TRUE(p->done);
        ASSERT_TRUE(p->error);
        EXPECT_EQ(errorOf(p->error).kind(), ErrorKind::cancelled);
    }
}

TEST_F(ApiClientTest, ACallOnTheWireEndsWhenTheClockOfItsTimeOutsGoes) {
    // A server that never ends its answer, and time-outs on a clock that goes
    // (a test's, when its run ends): the call may not stay on the wire for ever.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/slow"), fake::Reply::silent());
    // Owned by the test so that it can go before the client that was given a plain pointer to it.
    // The declaration order alone would destroy it after the client, which is not the case wanted
    // here.
    auto ownClock = std::make_unique<core::VirtualClock>();
    http::BaseOptions base;
    base.baseUrl = backend.baseUrl();
    base.receiveTimeoutMs = 30000;
    http::HttpClient client(base, ownClock.get());
    // The counter is static and shared by all clients, so the test compares with its value before
    // the call.
    const int before = http::HttpClient::callsOnTheWire();
    Pending<HttpResponse> get;
    testsupport::start(client.fetch(client.makeRequest(QStringLiteral("GET"), QStringLiteral("/api/slow"))), get);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/slow")));
    EXPECT_EQ(http::HttpClient::callsOnTheWire(), before + 1);
    // The 30000 ms limit can no longer run out once its clock is gone, and the server stays
    // silent. The call must thus end by being cancelled, and the counter must go back.
    ownClock.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return get.done; }));
    ASSERT_TRUE(get.error);
    EXPECT_EQ(errorOf(get.error).kind(), ErrorKind::cancelled);
    EXPECT_EQ(http::HttpClient::callsOnTheWire(), before);
}

// The tests' waits move the virtual clock only while no answer is on its way.
// A request a backend holds back counts as none, but the one it holds may be
// an attempt its client already gave up (a time-out) and whose end it has
// not read yet, while the next attempt connects: that call is on its way
// (moving the clock then would time its connection out).
TEST_F(ApiClientTest, ACallStillConnectingIsOnItsWayWhateverTheBackendHolds) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/slow"), fake::Reply::silent());
    // The held request of an attempt given up: a connection the backend
    // still counts as waiting for its answer.
    QTcpSocket givenUp;
    // A bare socket and not an HttpClient: the backend counts its request as waiting, while
    // callsOnTheWire() knows nothing of it. So the backend's count and the client's count can be
    // set apart.
    givenUp.connectToHost(QHostAddress::LocalHost, backend.port());
    ASSERT_TRUE(givenUp.waitForConnected(testsupport::kWaitMs));
    givenUp.write("GET /api/slow HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.requestsLeftWaiting() == 1; }));
    // The starting point: a held request alone does not count as an answer on its way, so a true
    // value further down must come from the connecting call.
    ASSERT_FALSE(testsupport::answersOnTheirWay());
    // The next attempt, still connecting (to a listener that never accepts).
    fake::BlackholeListener hole;
    ASSERT_TRUE(hole.isReady());
    http::BaseOptions base;
    base.baseUrl = hole.baseUrl();
    base.connectTimeoutMs = 8000;
    http::HttpClient client(base, &clock);
    Pending<HttpResponse> next;
    testsupport::start(client.fetch(client.makeRequest(QStringLiteral("GET"), QStringLiteral("/api/client/data"))), next);
    ASSERT_TRUE(testsupport::waitUntil([] { return http::HttpClient::callsOnTheWire() == 1; }));
    // Now one request is held and one call is on the wire. Setting the two numbers against each
    // other would leave nothing, though they belong to different attempts; the call's phase has to
    // be looked at as well.
    ASSERT_EQ(backend.requestsLeftWaiting(), 1);
    EXPECT_TRUE(testsupport::answersOnTheirWay()) << "a call still connecting was taken for the held one";
}

// A redirect is followed only to the same scheme, host and port: anywhere
// else the session's token and gym would go with it. The call then ends with
// the redirect answer itself, and the other server sees nothing.
TEST_F(ApiClientTest, RedirectsAreFollowedOnlyToTheSameSchemeHostAndPort) {
    fake::FakeBackend other;
    ASSERT_TRUE(other.listen());
    other.script(QStringLiteral("*"), QStringLiteral("/steal"), fake::Reply::json(QJsonObject{{"stolen", true}}));
    backend.script(QStringLiteral("*"), QStringLiteral("/api/here"), fake::Reply::json(QJsonObject{{"ok", true}}));
    const QString otherPort = QString::number(other.port());
    const QString ownPort = QString::number(backend.port());
    // The third row leads to the same machine and port under another name and is still not
    // followed: the host is compared as written, not by the address it stands for. A relative
    // location and a full one with the same three parts are both followed.
    struct Case {
        const char* what;
        QString method;
        int status;
        QString location;
        bool followed;
    } cases[] = {
        {"302 to another port of this machine", QStringLiteral("GET"), 302, QStringLiteral("http://127.0.0.1:") + otherPort + QStringLiteral("/steal"), false},
        {"307 of a POST to another port", QStringLiteral("POST"), 307, QStringLiteral("http://127.0.0.1:") + otherPort + QStringLiteral("/steal"), false},
        {"301 to another host name", QStringLiteral("GET"), 301, QStringLiteral("http://localhost:") + ownPort + QStringLiteral("/api/here"), false},
        {"302 to another scheme", QStringLiteral("GET"), 302, QStringLiteral("https://127.0.0.1:") + ownPort + QStringLiteral("/api/here"), false},
        {"302 to a path of the same server", QStringLiteral("GET"), 302, QStringLiteral("/api/here"), true},
        {"308 to the same address written in full", QStringLiteral("GET"), 308, QStringLiteral("http://127.0.0.1:") + ownPort + QStringLiteral("/api/here"), true},
    };
    signIn(QStringLiteral("tok_secret"));
    api->setActiveGymId(QStringLiteral("g1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearRequests();
        other.clearRequests();
        // Served once only, so each row uses up its own redirect and the next row's reply is not
        // hidden behind it.
        backend.script(c.method, QStringLiteral("/api/moved"),
                       fake::Reply::empty(c.status).withHeader("Location", c.location.toUtf8()), 1);
        Pending<HttpResponse> pending;
        testsupport::start(c.method == QLatin1String("GET") ? api->get(QStringLiteral("/api/moved"))
                                                            : api->post(QStringLiteral("/api/moved"), QJsonObject{{"a", 1}}),
                           pending);
        ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
        EXPECT_TRUE(other.requests().isEmpty()) << "the other server saw the call";
        if (c.followed) {
            ASSERT_FALSE(pending.error);
            EXPECT_TRUE(pending.value->map().value(QLatin1String("ok")).toBool());
            // The row counts as followed only if the backend itself recorded the second request,
            // which must carry the session's token like the first.
            const QList<fake::RecordedRequest> here = backend.requests(c.method, QStringLiteral("/api/here"));
            ASSERT_EQ(here.size(), 1);
            EXPECT_EQ(here.first().header("authorization"), QByteArray("Bearer tok_secret"));
        } else {
            ASSERT_TRUE(pending.error);
            const HttpError e = errorOf(pending.error);
            // A redirect not followed is reported as an error with its own 3xx status, so the
            // caller does not take it for a good reply.
            EXPECT_EQ(e.kind(), ErrorKind::badResponse);
            EXPECT_EQ(e.statusCode(), std::optional<int>(c.status));
            // Some refused rows point back to this backend and not to the other one, so its own
            // list has to be looked at too.
            EXPECT_TRUE(backend.requests(c.method, QStringLiteral("/api/here")).isEmpty());
        }
    }
}

// Clear text only on this computer: https (wss) anywhere, http (ws) on the
// loopback host only; a request to any other http address fails before it
// is sent, with the token never on the wire.
TEST(ClearTextRule, HttpAndWsOnlyOnTheLoopbackHost) {
    // Besides the scheme, the host decides: the whole 127 range and ::1 count as loopback, but
    // addresses of a private network do not. Another scheme such as ftp is refused even on
    // loopback, and so is a URL without a host.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.movara.example/api/me", true},
        {"wss://api.movara.example/ws/1", true},
        {"http://127.0.0.1:8080/api/me", true},
        {"http://127.8.9.10/x", true},
        {"http://localhost:9000/x", true},
        {"http://[::1]:9000/x", true},
        {"ws://127.0.0.1:9000/ws/1", true},
        {"http://api.movara.example/api/me", false},
        {"http://10.0.0.5/api/me", false},
        {"http://192.168.1.20:8000/x", false},
        {"http://[2001:db8::1]/x", false},
        {"ws://api.movara.example/ws/1", false},
        {"ftp://127.0.0.1/x", false},
        {"http:///nohost", false},
    };
    for (const auto& c : cases) EXPECT_EQ(http::isSecureOrLoopback(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST_F(ApiClientTest, ARequestToAClearTextAddressElsewhereFailsBeforeItIsSent) {
    signIn(QStringLiteral("tok-secret"));
    // A full URL handed to get() is subject to the same rule as the base URL. The first is an
    // address and the second a name, so the refusal does not depend on how the host is written.
    for (const char* url : {"http://192.0.2.7:8080/api/me", "http://receipts.example.test/r/1.pdf"}) {
        SCOPED_TRACE(url);
        Pending<HttpResponse> p;
        testsupport::start(api->get(QString::fromLatin1(url)), p);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        ASSERT_TRUE(p.error);
        const HttpError e = errorOf(p.error);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Clear-text address refused"))) << e.message().toStdString();
        EXPECT_FALSE(e.response());
        // The tracker covers both rounds, so zero here means that neither request reached the
        // point where its headers, and the token in them, would be written.
        EXPECT_EQ(tracker->count(http::Phase::sending), 0);
    }
}

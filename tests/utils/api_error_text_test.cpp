/*
 * Checks how a failed API call becomes the text, the server's detail and the short code a person
 * sees. The first fixture feeds hand-built http::HttpError values, other exceptions and null
 * pointers to the functions in tables of cases. The second sends requests through ApiClient to a
 * scripted fake backend, so the same functions also meet errors as the client really throws them.
 * Both fixtures hold a ScopedLanguage built with "owner" and "it", because the expected sentences
 * are the Italian ones.
 */
#include "utils/api_error_text.h"

#include "core/http_types.h"
#include "core/prefs.h"
#include "l10n/app_lang.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/memory_secure_store.h"
#include "utils/reply_details.h"

#include <QJsonArray>
#include <QJsonObject>
#include "support/test_util.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace api_error_text_test {

// The status decides whether the error carries a reply at all. With std::nullopt the response
// stays empty and data is ignored, which stands for a failure before any answer came. With a
// status but no data, the reply has a JSON null body, as in the "empty body and 500" row.
http::HttpError makeError(http::ErrorKind kind, const QString& path, std::optional<int> status,
                          const QJsonValue& data = QJsonValue(QJsonValue::Null), const QString& message = {}) {
    http::RequestOptions request;
    request.method = QStringLiteral("GET");
    request.path = path;
    std::optional<http::HttpResponse> response;
    if (status) {
        http::HttpResponse r;
        r.statusCode = *status;
        r.data = data;
        // The same request goes into the reply and into the error, so whichever of the two a
        // function reads, it finds the same path.
        r.request = request;
        response = r;
    }
    return http::HttpError(kind, request, response, message);
}

// Reaches the std::exception_ptr overloads without a throw. The parameter type is what gets
// stored, so the pointer holds an http::HttpError that a handler can catch as that type.
std::exception_ptr asPtr(const http::HttpError& e) { return std::make_exception_ptr(e); }

class ApiErrorTextTest : public ::testing::Test {
protected:
    // A fixture member, so it exists before each test body runs. GoogleTest builds a new fixture
    // for every test, so a test that switches the language, such as FixedTextsFollowTheLanguage,
    // does so on top of a fresh one.
    testsupport::ScopedLanguage m_language{QStringLiteral("owner"), QStringLiteral("it")};
};

// The rows fix an order of choice. A reply's non-null "detail" comes first, as text or compact
// JSON, then a text body, then a text made from the status. Only without a reply does the error
// kind pick the sentence, and the transport's message is used for a kind that has none.
TEST_F(ApiErrorTextTest, HttpErrorTexts) {
    const auto bad = http::ErrorKind::badResponse;
    struct Case {
        const char* name;
        http::HttpError error;
        QString expected;
    };
    // Example: a 400 with a null "detail" and a "message" of "no" gives "Errore server (400)", so
    // "message" is not a substitute for "detail". A 502 or 504 without a useful body gives the
    // "Servizio momentaneamente non disponibile" sentence, while a 500 shows its number.
    const Case cases[] = {
        {"detail text",
         makeError(bad, QStringLiteral("/api/auth/login"), 401,
                   QJsonObject{{QStringLiteral("detail"), QStringLiteral("Credenziali non valide")}}),
         QStringLiteral("Credenziali non valide")},
        {"detail list as compact JSON",
         makeError(bad, QStringLiteral("/api/x"), 422,
                   QJsonObject{{QStringLiteral("detail"),
                                QJsonArray{QJsonObject{{QStringLiteral("msg"), QStringLiteral("campo richiesto")}}}}}),
         QStringLiteral(R"([{"msg":"campo richiesto"}])")},
        {"detail map as compact JSON",
         makeError(bad, QStringLiteral("/api/x"), 400,
                   QJsonObject{{QStringLiteral("detail"), QJsonObject{{QStringLiteral("field"), QStringLiteral("email")}}}}),
         QStringLiteral(R"({"field":"email"})")},
        {"detail number", makeError(bad, QStringLiteral("/api/x"), 409, QJsonObject{{QStringLiteral("detail"), 42}}),
         QStringLiteral("42")},
        {"null detail falls to status",
         makeError(bad, QStringLiteral("/api/x"), 400,
                   QJsonObject{{QStringLiteral("detail"), QJsonValue(QJsonValue::Null)},
                               {QStringLiteral("message"), QStringLiteral("no")}}),
         QStringLiteral("Errore server (400)")},
        {"map without detail", makeError(bad, QStringLiteral("/api/x"), 403, QJsonObject{{QStringLiteral("error"), 1}}),
         QStringLiteral("Errore server (403)")},
        {"text body", makeError(bad, QStringLiteral("/api/x"), 502, QStringLiteral("Manutenzione in corso")),
         QStringLiteral("Manutenzione in corso")},
        {"a text body that only names the status", makeError(bad, QStringLiteral("/api/x"), 502, QStringLiteral("Bad Gateway")),
         QStringLiteral("Servizio momentaneamente non disponibile. Riprova tra poco.")},
        {"empty body and 500", makeError(bad, QStringLiteral("/api/x"), 500), QStringLiteral("Errore server (500)")},
        {"empty text body and 500", makeError(bad, QStringLiteral("/api/x"), 500, QString()),
         QStringLiteral("Errore server (500)")},
        {"list body", makeError(bad, QStringLiteral("/api/x"), 422, QJsonArray{1, 2}),
         QStringLiteral("Errore server (422)")},
        // Without a reply, the failures a person can act on read as a sentence,
        // never as the transport's English message.
        {"refused connection",
         makeError(http::ErrorKind::connectionError, QStringLiteral("/api/x"), std::nullopt, {},
                   QStringLiteral("Connection refused")),
         QStringLiteral("Impossibile raggiungere il server. Controlla la connessione.")},
        {"connection time-out", makeError(http::ErrorKind::connectionTimeout, QStringLiteral("/api/x"), std::nullopt, {},
                                          QStringLiteral("Connection timed out")),
         QStringLiteral("Impossibile raggiungere il server. Controlla la connessione.")},
        {"receive time-out", makeError(http::ErrorKind::receiveTimeout, QStringLiteral("/api/x"), std::nullopt, {},
                                       QStringLiteral("Receive timed out (12000 ms)")),
         QStringLiteral("Il server non ha risposto in tempo. Riprova.")},
        {"send time-out", makeError(http::ErrorKind::sendTimeout, QStringLiteral("/api/x"), std::nullopt),
         QStringLiteral("Il server non ha risposto in tempo. Riprova.")},
        {"bad certificate", makeError(http::ErrorKind::badCertificate, QStringLiteral("/api/x"), std::nullopt),
         QStringLiteral("Connessione non sicura: il certificato del server non è valido.")},
        {"other failures give the message",
         makeError(http::ErrorKind::unknown, QStringLiteral("/api/x"), std::nullopt, {}, QStringLiteral("No reply")),
         QStringLiteral("No reply")},
        {"a reply's status wins over the kind",
         makeError(http::ErrorKind::receiveTimeout, QStringLiteral("/api/x"), 504),
         QStringLiteral("Servizio momentaneamente non disponibile. Riprova tra poco.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apiErrorText(c.error), c.expected);
        // Each row runs through both overloads, so the direct call and the one taking a caught
        // exception cannot drift apart.
        EXPECT_EQ(apiErrorText(asPtr(c.error)), c.expected);
    }
}

// The last resort of apiErrorText: the kind has no sentence of its own, there is no status and the
// message is empty, so the error's toString() is shown rather than a blank.
TEST_F(ApiErrorTextTest, NoReplyAndNoMessageGivesTheTextForm) {
    const auto error = makeError(http::ErrorKind::unknown, QStringLiteral("/api/client/data"), std::nullopt);
    EXPECT_EQ(apiErrorText(error), error.toString());
    // The comparison above would still pass if toString() itself lost the path, so the path is
    // checked separately.
    EXPECT_TRUE(apiErrorText(error).contains(QStringLiteral("/api/client/data")));
}

// Errors that are not HTTP errors: a std::exception is shown by its what(), anything else by a
// fixed text.
TEST_F(ApiErrorTextTest, OtherErrors) {
    EXPECT_EQ(apiErrorText(std::runtime_error("disco pieno")), QStringLiteral("disco pieno"));
    EXPECT_EQ(apiErrorText(std::make_exception_ptr(std::runtime_error("disco pieno"))), QStringLiteral("disco pieno"));
    // An int can be thrown but has no what(), so reading it needs a catch-all behind the
    // std::exception handler.
    EXPECT_EQ(apiErrorText(std::make_exception_ptr(7)), QStringLiteral("Errore sconosciuto"));
    // A null pointer must be sorted out before any rethrow, since std::rethrow_exception requires
    // a non-null one.
    EXPECT_EQ(apiErrorText(std::exception_ptr()), QStringLiteral("Errore sconosciuto"));
}

TEST_F(ApiErrorTextTest, CaughtInACatchAll) {
    QString text;
    try {
        throw makeError(http::ErrorKind::badResponse, QStringLiteral("/api/x"), 400,
                        QJsonObject{{QStringLiteral("detail"), QStringLiteral("Già prenotato")}});
    } catch (...) {
        // std::current_exception() gives the error only while the handler is active. After the
        // closing brace it would return null and the text would become "Errore sconosciuto".
        text = apiErrorText(std::current_exception());
    }
    EXPECT_EQ(text, QStringLiteral("Già prenotato"));
}

TEST_F(ApiErrorTextTest, FixedTextsFollowTheLanguage) {
    // The dictionary key is the fragment "Errore server (" with its open bracket, not a whole
    // sentence. The number and the closing bracket are added around the translated part, which
    // gives "Server error (500)". Changing the Italian fragment in the code means changing the key
    // as well.
    AppLang::addEnglish({{QStringLiteral("Errore server ("), QStringLiteral("Server error (")},
                         {QStringLiteral("Errore sconosciuto"), QStringLiteral("Unknown error")}});
    AppLang::setRole(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(apiErrorText(makeError(http::ErrorKind::badResponse, QStringLiteral("/api/x"), 500)),
              QStringLiteral("Server error (500)"));
    EXPECT_EQ(apiErrorText(std::make_exception_ptr(7)), QStringLiteral("Unknown error"));
}

// The reply's own explanation only: a map's non-null "detail" as text.
TEST_F(ApiErrorTextTest, TheDetailOfAReply) {
    const auto bad = http::ErrorKind::badResponse;
    struct Case {
        const char* name;
        // Held as std::exception_ptr rather than http::HttpError, so that a std::runtime_error and
        // a null pointer fit in the same table.
        std::exception_ptr error;
        // std::nullopt says the server explained nothing. A plain text body counts as nothing
        // here, although apiErrorText may show such a body.
        std::optional<QString> detail;
    } cases[] = {
        {"a text", asPtr(makeError(bad, "/x", 400, QJsonObject{{"detail", "Colonna mancante"}})), QStringLiteral("Colonna mancante")},
        {"a number", asPtr(makeError(bad, "/x", 400, QJsonObject{{"detail", 7}})), QStringLiteral("7")},
        {"a null detail", asPtr(makeError(bad, "/x", 400, QJsonObject{{"detail", QJsonValue::Null}})), std::nullopt},
        {"a map without it", asPtr(makeError(bad, "/x", 500, QJsonObject{{"error", "x"}})), std::nullopt},
        {"a text body", asPtr(makeError(bad, "/x", 500, QStringLiteral("Bad gateway"))), std::nullopt},
        {"no reply", asPtr(makeError(http::ErrorKind::receiveTimeout, "/x", std::nullopt)), std::nullopt},
        {"another error", std::make_exception_ptr(std::runtime_error("boom")), std::nullopt},
        {"nothing", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so an empty string returned in place of std::nullopt would fail the
        // row.
        EXPECT_EQ(apiErrorDetail(c.error), c.detail);
    }
}

// A page's load: a time-out or a server out of reach in words, anything else
// the page's own sentence.
TEST_F(ApiErrorTextTest, LoadFailuresNameATimeOut) {
    // The page's sentence also replaces the server's own words: the 500 row carries the detail
    // "boom" and still expects this text. Only failures without a reply, whose kind is a time-out
    // or a lost connection, are named.
    const QString fallback = QStringLiteral("Impossibile caricare la palestra");
    const http::ErrorKind bad = http::ErrorKind::badResponse;
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString shown;
    } cases[] = {
        {"a receive time-out", asPtr(makeError(http::ErrorKind::receiveTimeout, "/x", std::nullopt)),
         QStringLiteral("Il server non ha risposto in tempo. Riprova.")},
        {"a send time-out", asPtr(makeError(http::ErrorKind::sendTimeout, "/x", std::nullopt)),
         QStringLiteral("Il server non ha risposto in tempo. Riprova.")},
        {"no connection", asPtr(makeError(http::ErrorKind::connectionError, "/x", std::nullopt)),
         QStringLiteral("Impossibile raggiungere il server. Controlla la connessione.")},
        {"a 500", asPtr(makeError(bad, "/x", 500, QJsonObject{{"detail", "boom"}})), fallback},
        {"another error", std::make_exception_ptr(std::runtime_error("boom")), fallback},
        {"nothing", nullptr, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadFailureText(c.error, fallback), c.shown);
    }
}

// Time-outs, certificate errors, cancellations and lost connections have a fixed word and show no
// path. The other kinds here give the status, or "ERR" without one, followed by at most the last
// two path segments.
TEST_F(ApiErrorTextTest, ShortCodes) {
    using K = http::ErrorKind;
    struct Case {
        K kind;
        const char* path;
        std::optional<int> status;
        QString expected;
    };
    // The query is cut before the path is split: "/api/client/data?since=2026-01-01&x=/a/b" gives
    // "client/data", whereas splitting first would end in "a/b". Empty segments are skipped, so
    // "//api//me//" gives "api/me" and "/" leaves the bare "503". A receive time-out stays
    // "TIMEOUT" even with status 200, the reverse of apiErrorText, where the status wins over the
    // kind.
    const Case cases[] = {
        {K::connectionTimeout, "/api/client/data", std::nullopt, QStringLiteral("TIMEOUT")},
        {K::sendTimeout, "/api/client/data", std::nullopt, QStringLiteral("TIMEOUT")},
        {K::receiveTimeout, "/api/client/data", 200, QStringLiteral("TIMEOUT")},
        {K::badCertificate, "/api/client/data", std::nullopt, QStringLiteral("CERT")},
        {K::cancelled, "/api/client/data", std::nullopt, QStringLiteral("CANCEL")},
        {K::connectionError, "/api/client/data", std::nullopt, QStringLiteral("OFFLINE")},
        {K::badResponse, "/api/client/workouts/abc", 404, QStringLiteral("404 · workouts/abc")},
        {K::badResponse, "/health", 500, QStringLiteral("500 · health")},
        {K::badResponse, "/api/client/data?since=2026-01-01&x=/a/b", 500, QStringLiteral("500 · client/data")},
        {K::badResponse, "/", 503, QStringLiteral("503")},
        {K::badResponse, "//api//me//", 401, QStringLiteral("401 · api/me")},
        {K::unknown, "/api/client/workouts/abc", std::nullopt, QStringLiteral("ERR · workouts/abc")},
        {K::unknown, "/health?probe=1", std::nullopt, QStringLiteral("ERR · health")},
        {K::unknown, "", std::nullopt, QStringLiteral("ERR")},
        {K::unknown, "?only=query", std::nullopt, QStringLiteral("ERR")},
        {K::unknown, "/api/x", 418, QStringLiteral("418 · api/x")},
    };
    for (const auto& c : cases) {
        // The path alone would not identify a row, since several share "/api/client/data"; the
        // kind is added to the trace.
        SCOPED_TRACE(std::string(c.path) + " " + http::errorKindName(c.kind).toStdString());
        const auto error = makeError(c.kind, QString::fromUtf8(c.path), c.status);
        EXPECT_EQ(shortErrorCode(error), c.expected);
        EXPECT_EQ(shortErrorCode(asPtr(error)), c.expected);
    }
}

// Without an HTTP error there is neither status nor path, so the code is the bare "ERR" and the
// exception's message does not leak into it.
TEST_F(ApiErrorTextTest, ShortCodeOfOtherErrors) {
    EXPECT_EQ(shortErrorCode(std::runtime_error("x")), QStringLiteral("ERR"));
    EXPECT_EQ(shortErrorCode(std::make_exception_ptr(std::logic_error("x"))), QStringLiteral("ERR"));
    EXPECT_EQ(shortErrorCode(std::make_exception_ptr(7)), QStringLiteral("ERR"));
    EXPECT_EQ(shortErrorCode(std::exception_ptr()), QStringLiteral("ERR"));
}

// Real failures from the fake backend: a server failure that says only its
// status phrase (as a proxy or a gateway does) is never shown in English.
class ApiErrorReplyTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the setup would carry on with a backend that may not be ready.
        if (HasFatalFailure()) return;
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("error-text-prefs")) + QStringLiteral("/p.ini"));
        // The storage is built on the secure store and the preferences, and the client on the
        // storage, so the three are created in that order.
        storage = std::make_unique<StorageService>(secure, *prefs);
        // Saved before the client is made, so a token is already stored when the first request
        // goes out.
        testsupport::run(storage->saveToken(QStringLiteral("tok")));
        api = std::make_unique<ApiClient>(*storage, &clock);
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, so without this reset the client would
        // outlive the base class's teardown while still holding the clock pointer it was given.
        api.reset();
        BackendTest::TearDown();
    }
    // Returns null when the request succeeds, which is why callers assert on the result before
    // reading it. The returned pointer keeps the exception alive after the handler ends.
    std::exception_ptr failureOf(const QString& path) {
        try {
            testsupport::run(api->get(path));
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }
    testsupport::ScopedLanguage m_language{QStringLiteral("owner"), QStringLiteral("it")};
    // The declaration order matters: members are destroyed in reverse, so the client goes before
    // the storage, and the storage before the preferences and the secure store it was built on.
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
};

// A status phrase is dropped only for server failures. "Service Unavailable" on a 503 gives the
// Italian sentence and no detail, but on a 409 the same words stay as both text and detail. The
// match also accepts a leading number and another spelling, as in "504 Gateway Time-out", and a
// real reason such as "Manutenzione fino alle 14:00" passes unchanged.
TEST_F(ApiErrorReplyTest, AServerFailureSayingOnlyItsStatusPhraseGetsAnItalianSentence) {
    const QString path = QStringLiteral("/api/client/data");
    const QString down = QStringLiteral("Servizio momentaneamente non disponibile. Riprova tra poco.");
    struct Case {
        const char* name;
        fake::Reply reply;
        QString text;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {"503 detail phrase", fake::Reply::detail(503, QStringLiteral("Service Unavailable")), down, std::nullopt},
        {"502 plain phrase", fake::Reply::text("Bad Gateway", 502), down, std::nullopt},
        {"504 phrase with its number", fake::Reply::text("504 Gateway Time-out", 504), down, std::nullopt},
        {"500 phrase", fake::Reply::detail(500, QStringLiteral("Internal Server Error")), QStringLiteral("Errore server (500)"), std::nullopt},
        {"503 with a reason", fake::Reply::detail(503, QStringLiteral("Manutenzione fino alle 14:00")),
         QStringLiteral("Manutenzione fino alle 14:00"), QStringLiteral("Manutenzione fino alle 14:00")},
        {"a refusal naming the phrase stays", fake::Reply::detail(409, QStringLiteral("Service Unavailable")),
         QStringLiteral("Service Unavailable"), QStringLiteral("Service Unavailable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("GET"), path, c.reply, 1);
        const std::exception_ptr error = failureOf(path);
        // Stops here if the request went through, since a null error would only give misleading
        // mismatches below.
        ASSERT_TRUE(error);
        EXPECT_EQ(apiErrorText(error), c.text);
        EXPECT_EQ(apiErrorDetail(error), c.detail);
        EXPECT_EQ(replyDetailOf(error), c.detail);
        // The three detail readers must agree on every row, so a phrase hidden by one cannot
        // reappear through another.
        EXPECT_EQ(replyStringDetailOf(error), c.detail);
    }
    // The demo backend's own injected outage.
    backend.setRandomFaults(fake::FaultMix{.rate = 1.0, .seed = 3, .path = path, .dropBeforeWeight = 0, .dropAfterWeight = 0,
                                           .unavailableWeight = 1, .tooManyWeight = 0, .retryAfter = {}});
    const std::exception_ptr outage = failureOf(path);
    // Cleared before the assertion, so a failure there cannot return with the faults still
    // switched on.
    backend.clearRandomFaults();
    ASSERT_TRUE(outage);
    // With a rate of 1.0 and unavailableWeight the only weight above zero, the injected fault has
    // to be the 503, not a dropped connection.
    EXPECT_EQ(replyStatusOf(outage), std::optional<int>(503));
    EXPECT_EQ(apiErrorText(outage), down);
}

}  // namespace api_error_text_test

/*
 * Follows an uncaught error from the exception to its record: it is described, classed as fatal or
 * non-fatal, and handed to the installed reporter, or written to the log when reporting is down or
 * the reporter itself fails. The classification tests call the rules directly. The
 * CrashReportingTest cases install a reporter, send errors in through reportUncaughtError() or a
 * detached task, and then read the fake's reports and the captured log. The installed reporter is
 * shared state outside the tests, so each of these cases resets it at its end.
 */
#include "platform/crash_reporting.h"

#include "core/http_types.h"
#include "support/fake_crash_reporter.h"
#include "support/test_util.h"

#include <QTimer>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using platform::ErrorClass;
using platform::NetworkError;

namespace {

// Makes the error without throwing it, as the classifier takes an exception_ptr. The response is
// filled in only when a status is given, so a plain connection failure has no response at all, as
// when no server answered.
std::exception_ptr crashTestHttpError(http::ErrorKind kind, const QString& message = QString(),
                                      std::optional<int> status = std::nullopt) {
    http::RequestOptions request;
    request.path = QStringLiteral("/api/client/data");
    std::optional<http::HttpResponse> response;
    if (status) {
        response.emplace();
        response->statusCode = *status;
    }
    return std::make_exception_ptr(http::HttpError(kind, request, response, message));
}

// The exception_ptr holds exactly the type E, so pass the concrete type: through a base class the
// object would be sliced and the classifier would see only the base. E need not be an exception
// class; a QString works too.
template <typename E>
std::exception_ptr crashTestError(E e) {
    return std::make_exception_ptr(std::move(e));
}

// A runtime_error belongs to none of the special error classes, so its classification rests on the
// text alone.
std::exception_ptr crashTestRuntime(const char* text) {
    return crashTestError(std::runtime_error(text));
}

// The error is a function and not a ready exception, so each one is made while its own row is
// running.
struct ClassificationRow {
    const char* name;
    std::function<std::exception_ptr()> error;
    bool nonFatal;
};

// A reporter whose recordError itself fails.
class CrashTestThrowingReporter final : public platform::CrashReporter {
public:
    // The reporter claims to be available and lets collection be switched on, so installing it
    // succeeds and the first failure comes from recordError().
    bool isAvailable() const override { return true; }
    void recordError(const platform::CrashReport&) override { throw std::runtime_error("reporter broke"); }
    void setUserIdentifier(const QString&) override {}
    void setCustomKey(const QString&, const QString&) override {}
    QCoro::Task<void> setCrashlyticsCollectionEnabled(bool) override { co_return; }
};

// Fails after one turn of the event loop, like a background step.
QCoro::Task<void> crashTestFailLater(const char* text) {
    // Through the timer's own awaitable: awaiting the private timeout signal
    // binds a reference to the null pointer Qt passes for its tag argument.
    QTimer timer;
    // A single shot of 0 ms fires once control is back in the event loop, not inside start().
    timer.setSingleShot(true);
    timer.start(0);
    // The coroutine is suspended here, so the caller gets control back before the error is thrown.
    co_await timer;
    // The coroutine keeps only the pointer and reads the text after the suspension, so it must
    // outlive the call; string literals do.
    throw std::logic_error(text);
}

class CrashReportingTest : public ::testing::Test {
protected:
    // The reporters are locals of the test bodies and are already destroyed here. The reset keeps
    // the next test from reporting into a dead object, and lets a test rely on starting with
    // nothing installed.
    void TearDown() override { platform::resetCrashReporting(); }
};

}  // namespace

// Pairs of rows show which rule decides. An unknown HTTP error with the text "odd" is fatal, but
// with "Connection reset by peer" the text makes it non-fatal. A 500 or a 404 is fatal because the
// server did answer, and so is a cancelled request. An invalid argument is non-fatal only with one
// of the two future-related texts; "count must be > 0" stays fatal. A thrown int and a null
// exception_ptr must not break the classifier, and both count as fatal.
TEST(CrashClassificationTest, NetworkClassesAndTextsAreNonFatalEverythingElseFatal) {
    using K = http::ErrorKind;
    const std::vector<ClassificationRow> rows = {
        // our HTTP client
        {"http connectionError", [] { return crashTestHttpError(K::connectionError); }, true},
        {"http connectionTimeout", [] { return crashTestHttpError(K::connectionTimeout); }, true},
        {"http sendTimeout", [] { return crashTestHttpError(K::sendTimeout); }, true},
        {"http receiveTimeout", [] { return crashTestHttpError(K::receiveTimeout); }, true},
        {"http badCertificate", [] { return crashTestHttpError(K::badCertificate); }, true},
        {"http badResponse 500", [] { return crashTestHttpError(K::badResponse, QString(), 500); }, false},
        {"http cancelled", [] { return crashTestHttpError(K::cancelled); }, false},
        {"http unknown", [] { return crashTestHttpError(K::unknown, QStringLiteral("odd")); }, false},
        {"http unknown, reset text",
         [] { return crashTestHttpError(K::unknown, QStringLiteral("Connection reset by peer")); }, true},
        // Qt socket / reply / websocket errors
        {"socket refused",
         [] { return crashTestError(NetworkError::fromSocket(QAbstractSocket::ConnectionRefusedError, "refused")); },
         true},
        {"socket timeout",
         [] { return crashTestError(NetworkError::fromSocket(QAbstractSocket::SocketTimeoutError, "t")); }, true},
        {"socket TLS handshake",
         [] { return crashTestError(NetworkError::fromSocket(QAbstractSocket::SslHandshakeFailedError, "h")); },
         true},
        {"reply host not found",
         [] { return crashTestError(NetworkError::fromReply(QNetworkReply::HostNotFoundError, "Host x not found")); },
         true},
        {"reply protocol failure",
         [] { return crashTestError(NetworkError::fromReply(QNetworkReply::ProtocolFailure, "bad reply")); }, true},
        {"reply 404 answer",
         [] { return crashTestError(NetworkError::fromReply(QNetworkReply::ContentNotFoundError, "not found")); },
         false},
        {"reply cancelled",
         [] { return crashTestError(NetworkError::fromReply(QNetworkReply::OperationCanceledError, "cancel")); },
         false},
        {"websocket channel", [] { return crashTestError(NetworkError::fromWebSocket("closed 1006")); }, true},
        // invalid-argument rule
        {"invalid argument Future.catchError",
         [] { return crashTestError(std::invalid_argument("handler of Future.catchError returned a value")); },
         true},
        {"invalid argument future's type",
         [] { return crashTestError(std::invalid_argument("must return a value of the future's type")); }, true},
        {"invalid argument, other", [] { return crashTestError(std::invalid_argument("count must be > 0")); },
         false},
        // text rules, any error type
        {"Failed host lookup", [] { return crashTestRuntime("Failed host lookup: 'api.movara.it'"); }, true},
        {"SocketException", [] { return crashTestRuntime("SocketException: OS Error"); }, true},
        {"Connection closed", [] { return crashTestRuntime("Connection closed before full header"); }, true},
        {"Connection reset", [] { return crashTestRuntime("Connection reset by peer"); }, true},
        {"thrown text", [] { return crashTestError(QStringLiteral("Failed host lookup")); }, true},
        {"text rules are case-sensitive", [] { return crashTestRuntime("connection reset"); }, false},
        // everything else
        {"logic error", [] { return crashTestError(std::logic_error("Bad state: no element")); }, false},
        {"runtime error", [] { return crashTestRuntime("LocalDb corrupted"); }, false},
        {"thrown int", [] { return std::make_exception_ptr(42); }, false},
        {"no error", [] { return std::exception_ptr(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // This overload takes the exception itself, so the row tests the description of the error
        // together with the rules applied to it.
        EXPECT_EQ(platform::_isNonFatalAsyncError(row.error()), row.nonFatal);
    }
}

// The description is filled in by hand because std::invalid_argument has no field for an argument
// name, so a thrown one could not set it directly.
TEST(CrashClassificationTest, InvalidArgumentNamedOnErrorIsNonFatal) {
    platform::ErrorDescription named;
    named.errorClass = ErrorClass::invalidArgument;
    named.argumentName = QStringLiteral("onError");
    named.text = QStringLiteral("Invalid argument (onError)");
    EXPECT_TRUE(platform::_isNonFatalAsyncError(named));
    // The text still says "(onError)", so the changed result shows that the name field decides
    // here and not the text.
    named.argumentName = QStringLiteral("value");
    EXPECT_FALSE(platform::_isNonFatalAsyncError(named));
    // The name only counts for invalid-argument errors.
    named.errorClass = ErrorClass::other;
    named.argumentName = QStringLiteral("onError");
    EXPECT_FALSE(platform::_isNonFatalAsyncError(named));
}

TEST(CrashClassificationTest, DescribesHttpErrorsByTheirText) {
    const auto d = platform::describeError(crashTestHttpError(http::ErrorKind::badResponse, QString(), 503));
    // A bad response has no error class of its own, which fits the fatal row for status 500 above.
    EXPECT_EQ(d.errorClass, ErrorClass::other);
    EXPECT_EQ(d.typeName, QStringLiteral("http::HttpError"));
    // The error was made with an empty message, so the status in the text must come from the
    // response.
    EXPECT_TRUE(d.text.contains(QStringLiteral("status=503"))) << d.text.toStdString();
    EXPECT_EQ(platform::describeError(crashTestError(std::logic_error("x"))).typeName,
              QStringLiteral("std::logic_error"));
}

TEST_F(CrashReportingTest, ReportingUpRecordsFatalAndNonFatalReports) {
    testsupport::LogCapture log;
    testsupport::FakeCrashReporter fake;
    testsupport::run(platform::installCrashReporting(&fake, true));
    // The whole list is compared, so a second line from the installation would fail the test.
    EXPECT_EQ(log.linesContaining(QStringLiteral("[MAIN] Crashlytics")),
              QStringList{QStringLiteral("[MAIN] Crashlytics initialized")});
    // The optional tells "switched on" from "never asked", which would be an empty value.
    EXPECT_EQ(fake.collectionEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(platform::crashReportingIsUp());

    // Four ways in: a text rule makes the first non-fatal, the logic_error matches no rule and is
    // fatal, the receive timeout is non-fatal by its kind, and the last is plain text without an
    // exception, fatal because no text rule matches it.
    platform::reportUncaughtError(crashTestRuntime("Failed host lookup: 'x'"), QStringLiteral("#0 main"));
    platform::reportUncaughtError(crashTestError(std::logic_error("Bad state: closed")));
    platform::reportUncaughtError(crashTestHttpError(http::ErrorKind::receiveTimeout));
    platform::reportUncaughtError(QStringLiteral("plain text failure"));

    ASSERT_EQ(fake.reports().size(), 4);
    EXPECT_FALSE(fake.reports()[0].fatal);
    EXPECT_EQ(fake.reports()[0].text, QStringLiteral("Failed host lookup: 'x'"));
    // The stack text given by the caller is passed on unchanged; the other three calls leave it
    // out.
    EXPECT_EQ(fake.reports()[0].stack, QStringLiteral("#0 main"));
    EXPECT_TRUE(fake.reports()[1].fatal);
    EXPECT_EQ(fake.reports()[1].typeName, QStringLiteral("std::logic_error"));
    EXPECT_FALSE(fake.reports()[2].fatal);
    EXPECT_TRUE(fake.reports()[3].fatal);
    // An error goes to one place only: once the reporter has taken it, the fallback line is not
    // written.
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Uncaught async error")).isEmpty());
}

TEST_F(CrashReportingTest, CollectionFailureLogsAndKeepsTheReporterHook) {
    testsupport::LogCapture log;
    testsupport::FakeCrashReporter fake;
    fake.setCollectionFailure(QStringLiteral("collection refused"));
    // The refused collection must not leave this call as an exception, or it would stop the
    // startup; it ends in one log line instead.
    testsupport::run(platform::installCrashReporting(&fake, true));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[MAIN] Crashlytics")),
              QStringList{QStringLiteral("[MAIN] Crashlytics init failed: collection refused")});

    // The hook was set before collection failed: errors still reach the reporter.
    platform::reportUncaughtError(crashTestError(std::logic_error("boom")));
    ASSERT_EQ(fake.reports().size(), 1);
    EXPECT_TRUE(fake.reports()[0].fatal);
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Uncaught async error")).isEmpty());
}

TEST_F(CrashReportingTest, ReportingDownLogsTheFallbackLineAndGoesOn) {
    testsupport::LogCapture log;
    testsupport::FakeCrashReporter fake;
    // With false the reporter is not touched at all, not even to switch collection off, hence the
    // empty list of calls.
    testsupport::run(platform::installCrashReporting(&fake, false));
    EXPECT_FALSE(platform::crashReportingIsUp());
    EXPECT_TRUE(fake.calls().isEmpty());

    platform::reportUncaughtError(crashTestError(std::logic_error("Bad state: closed")), QStringLiteral("#0 f()"));
    platform::reportUncaughtError(QStringLiteral("Failed host lookup"));

    // The whole log is compared, so installing with false must write nothing itself. The stack
    // gets a line of its own, and only when there is one: two errors, one with a stack, make three
    // lines. The fallback does not tell fatal from non-fatal.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[MAIN] Uncaught async error (contained): Bad state: closed"),
                                        QStringLiteral("#0 f()"),
                                        QStringLiteral("[MAIN] Uncaught async error (contained): Failed host lookup")}));
    EXPECT_TRUE(fake.reports().isEmpty());
}

TEST_F(CrashReportingTest, BeforeInstallationAndWithABrokenReporterTheFallbackAnswers) {
    testsupport::LogCapture log;
    // Nothing is installed yet, so an error this early must find the log by itself.
    platform::reportUncaughtError(crashTestRuntime("early"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[MAIN] Uncaught async error (contained): early")});

    log.clear();
    CrashTestThrowingReporter broken;
    testsupport::run(platform::installCrashReporting(&broken, true));
    // The installation logs a line of its own, which would upset the exact comparison below.
    log.clear();
    // The handler is the last stop for an error, so a failing reporter must not throw out of it.
    // The log then shows the original error "late", not the reporter's own "reporter broke".
    EXPECT_NO_THROW(platform::reportUncaughtError(crashTestRuntime("late")));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[MAIN] Uncaught async error (contained): late")});
}

TEST_F(CrashReportingTest, DetachedTaskFailureReachesTheHandler) {
    testsupport::FakeCrashReporter fake;
    testsupport::run(platform::installCrashReporting(&fake, true));
    // Nobody awaits a detached task, so the handler is the only place where its failure can
    // surface.
    platform::runDetached(crashTestFailLater("Bad state: background"));
    EXPECT_TRUE(fake.reports().isEmpty());  // not yet: it fails on a later turn of the loop
    // The timer needs a running event loop, so the test waits for the report and does not read it
    // straight away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fake.reports().isEmpty(); }));
    EXPECT_EQ(fake.reports()[0].text, QStringLiteral("Bad state: background"));
    EXPECT_TRUE(fake.reports()[0].fatal);

    testsupport::LogCapture log;
    // Installing again with false replaces the earlier state, although the same fake was up a
    // moment ago.
    testsupport::run(platform::installCrashReporting(&fake, false));
    platform::runDetached(crashTestFailLater("Bad state: again"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[MAIN] Uncaught async error (contained): Bad state: again")});
    // Still the one report of the first half: the second failure went to the log alone.
    EXPECT_EQ(fake.reports().size(), 1);
}

TEST(CrashDefaultReporterTest, LogsOneLinePerErrorWithItsTags) {
    platform::DefaultCrashReporter reporter;
    // The default reporter calls itself unavailable, yet recordError() still writes its log line.
    EXPECT_FALSE(reporter.isAvailable());
    testsupport::LogCapture log;
    // The fields are the type name, the text, the stack and the fatal flag. This report comes
    // before any tag is set, so its line has no user or role part.
    reporter.recordError(platform::CrashReport{QStringLiteral("std::logic_error"), QStringLiteral("Bad state"),
                                               QString(), true});
    reporter.setUserIdentifier(QStringLiteral("u1"));
    reporter.setCustomKey(QStringLiteral("role"), QStringLiteral("client"));
    // This key is set like the role but must not show up in the line: only user=u1 and role=client
    // are printed.
    reporter.setCustomKey(QStringLiteral("username"), QStringLiteral("mario"));
    reporter.recordError(platform::CrashReport{QStringLiteral("http::HttpError"),
                                               QStringLiteral("Connection reset"), QString(), false});
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[MAIN] Crash report (fatal): Bad state"),
                                        QStringLiteral("[MAIN] Crash report (non-fatal) user=u1 role=client: "
                                                       "Connection reset")}));
}

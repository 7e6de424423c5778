#pragma once
// Our layer for crash reporting (Firebase Crashlytics on the platforms that
// have it) and the routing of errors nobody caught.
//
// - `CrashReporter`: records error reports (fatal or non-fatal) and carries
//   the user identifier and custom keys ("role", "username") of the reports.
//   This platform has no crash-reporting service: `DefaultCrashReporter`
//   answers isAvailable() == false and logs one "[MAIN] Crash report …" line
//   per recorded error.
// - `_isNonFatalAsyncError`: network trouble (socket, HTTP protocol,
//   websocket channel, TLS handshake, time-out, and the texts "Failed host
//   lookup", "SocketException", "Connection closed", "Connection reset") is
//   non-fatal, so it never reaches crash reporting as a crash.
// - `installCrashReporting(reporter, firebaseUp)`: start-up step "crash
//   reporting" plus the fallback hook. Afterwards `reportUncaughtError`
//   routes an error to the reporter, or — reporting down — logs
//   "[MAIN] Uncaught async error (contained): <error>" and the program goes on.
// - `runDetached(task)`: fire-and-forget tasks whose failure reaches
//   `reportUncaughtError` instead of vanishing.

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>
#include <exception>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

// What kind of error something is, as far as the classification cares.
enum class ErrorClass {
    none,              // no error at all
    socket,            // a socket error of the networking layer (refused, reset, host not found …)
    httpProtocol,      // an HTTP protocol error (malformed or broken exchange)
    webSocketChannel,  // an error of a websocket channel
    tlsHandshake,      // a TLS handshake / certificate failure
    timeout,           // a time-out
    invalidArgument,   // an invalid-argument error (std::invalid_argument)
    other,             // anything else (logic errors, state errors, unknown throws)
};

// The facts the classification reads from one error.
struct ErrorDescription {
    ErrorClass errorClass = ErrorClass::other;
    QString typeName;      // e.g. "http::HttpError", "std::logic_error"
    QString argumentName;  // invalid-argument errors: the name of the argument, when known
    QString message;       // the error's own message
    QString text;          // the error as text (what the log lines show)
};

// A network failure raised by our code from a Qt error code, so that it keeps its class.
class NetworkError : public std::runtime_error {
public:
    NetworkError(ErrorClass errorClass, const QString& message)
        : std::runtime_error(message.toStdString()), m_class(errorClass) {}
    static NetworkError fromSocket(QAbstractSocket::SocketError code, const QString& message);
    static NetworkError fromReply(QNetworkReply::NetworkError code, const QString& message);
    // An error of a websocket channel (QWebSocket reports QAbstractSocket codes).
    static NetworkError fromWebSocket(const QString& message) {
        return NetworkError(ErrorClass::webSocketChannel, message);
    }
    ErrorClass errorClass() const { return m_class; }
    QString message() const { return QString::fromStdString(what()); }

private:
    ErrorClass m_class;
};

// The class of a Qt socket / network-reply error code. HTTP status answers
// (content and server errors of QNetworkReply) and NoError are ErrorClass::other / none.
ErrorClass errorClassOf(QAbstractSocket::SocketError code);
ErrorClass errorClassOf(QNetworkReply::NetworkError code);

// Reads the facts of a thrown error: http::HttpError (by kind), NetworkError,
// std::invalid_argument, any std::exception, a thrown QString, anything else.
// A null pointer gives ErrorClass::none.
ErrorDescription describeError(std::exception_ptr error);
// An error known only by its text.
ErrorDescription describeErrorText(const QString& text);

// True when the error is non-fatal; the rules are tested in this order:
//  1. socket error or HTTP protocol error;
//  2. websocket channel error, TLS handshake error or time-out;
//  3. invalid-argument error whose argument name is "onError", or whose message
//     contains "Future.catchError" or "future's type";
//  4. text containing "Failed host lookup", "SocketException",
//     "Connection closed" or "Connection reset".
// Otherwise false (also for no error).
bool _isNonFatalAsyncError(const ErrorDescription& error);
bool _isNonFatalAsyncError(std::exception_ptr error);

// One report handed to the crash-reporting service.
struct CrashReport {
    QString typeName;
    QString text;
    QString stack;  // empty when unknown (C++ exceptions carry no stack)
    bool fatal = true;
};

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Whether a crash-reporting service is there.
    virtual bool isAvailable() const = 0;
    virtual void recordError(const CrashReport& report) = 0;
    virtual void setUserIdentifier(const QString& identifier) = 0;
    virtual void setCustomKey(const QString& key, const QString& value) = 0;
    // Switches crash collection on or off; may throw.
    virtual QCoro::Task<void> setCrashlyticsCollectionEnabled(bool enabled) = 0;
};

// This platform's reporter: no service. Each recorded error logs one line
// "[MAIN] Crash report (fatal|non-fatal)[ user=<id>][ role=<role>]: <text>";
// the identifier and keys are kept in memory only.
class DefaultCrashReporter final : public CrashReporter {
public:
    bool isAvailable() const override { return false; }
    void recordError(const CrashReport& report) override;
    void setUserIdentifier(const QString& identifier) override { m_userIdentifier = identifier; }
    void setCustomKey(const QString& key, const QString& value) override;
    QCoro::Task<void> setCrashlyticsCollectionEnabled(bool enabled) override;

private:
    QString m_userIdentifier;
    QString m_role;
    bool m_collectionEnabled = false;
};

// The process's reporter (a DefaultCrashReporter).
CrashReporter& crashReporter();

// Start-up's crash-reporting step. With firebaseUp and a reporter: the
// uncaught-error hook records each error with its stack, fatal exactly when
// _isNonFatalAsyncError answers false; then crash collection is switched on
// (awaited) and "[MAIN] Crashlytics initialized" is logged. A throw there logs
// "[MAIN] Crashlytics init failed: <error>". If the hook is still unset
// afterwards, the fallback hook is installed. With firebaseUp the view-error
// hook (reportViewError) records to the reporter as well. Replaces an earlier installation.
QCoro::Task<void> installCrashReporting(CrashReporter* reporter, bool firebaseUp);
// Back to the state before any installation (the fallback hook answers).
void resetCrashReporting();
// Whether uncaught errors currently go to a crash reporter.
bool crashReportingIsUp();

// Routes an uncaught error to the installed hook; before any installation,
// to the fallback hook. Never throws.
void reportUncaughtError(std::exception_ptr error, const QString& stack = QString());
void reportUncaughtError(const QString& errorText, const QString& stack = QString());

// An error raised while building, laying out or painting a view (caught by
// the application's event dispatch): recorded by the crash reporter when
// reporting is up (non-fatal exactly when _isNonFatalAsyncError says so),
// otherwise logged as "[UI] Error while building a view: <error>". Never throws.
void reportViewError(std::exception_ptr error);

// Starts a task nobody awaits; its failure goes to reportUncaughtError.
template <typename T>
void runDetached(QCoro::Task<T>&& task) {
    [](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            reportUncaughtError(std::current_exception());
        }
    }(std::move(task));
}

}  // namespace platform

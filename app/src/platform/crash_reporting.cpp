/*
 * Classifies errors nobody caught and routes them to a reporter or to the log. An exception or a
 * text is reduced to an ErrorDescription; _isNonFatalAsyncError() judges its class first and its
 * text last, and that answer sets the fatal flag of the CrashReport. Two process-wide hooks, one
 * for uncaught errors and one for view errors, are filled by installCrashReporting() and emptied
 * by resetCrashReporting(); while they are unset, errors are only logged. crashDispatch() and
 * reportViewError() hold back exceptions that a hook throws.
 */
#include "platform/crash_reporting.h"

#include "core/http_types.h"
#include "core/log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

namespace platform {

namespace {

QString crashDemangledName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates the name with malloc, so it is released with std::free; when it
    // fails, the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(type.name());
}

ErrorClass crashClassOfHttpKind(http::ErrorKind kind) {
    switch (kind) {
    case http::ErrorKind::connectionError:
        return ErrorClass::socket;
    case http::ErrorKind::connectionTimeout:
    case http::ErrorKind::sendTimeout:
    case http::ErrorKind::receiveTimeout:
        return ErrorClass::timeout;
    case http::ErrorKind::badCertificate:
        return ErrorClass::tlsHandshake;
    case http::ErrorKind::badResponse:
    case http::ErrorKind::cancelled:
    case http::ErrorKind::unknown:
        // These kinds are no proof of network trouble, so only the text rule can still make them
        // non-fatal.
        break;
    }
    return ErrorClass::other;
}

using UncaughtHook = std::function<void(const ErrorDescription&, const QString& stack)>;

void crashFallbackHook(const ErrorDescription& error, const QString& stack) {
    core::logLine(QStringLiteral("[MAIN] Uncaught async error (contained): ") + error.text);
    if (!stack.isEmpty()) core::logLine(stack);
}

UncaughtHook& crashUncaughtHook() {
    static UncaughtHook hook;  // unset: the fallback answers
    return hook;
}

using ViewErrorHook = std::function<void(const ErrorDescription&)>;

ViewErrorHook& crashViewHook() {
    static ViewErrorHook hook;  // unset: the error is only logged
    return hook;
}

bool& crashReportingUpFlag() {
    static bool up = false;
    return up;
}

void crashDispatch(const ErrorDescription& error, const QString& stack) noexcept {
    try {
        // The hook is called through a reference to the stored function, so it must not reset or
        // reinstall crash reporting during its own call.
        const UncaughtHook& hook = crashUncaughtHook();
        if (hook) {
            hook(error, stack);
        } else {
            crashFallbackHook(error, stack);
        }
    } catch (...) {
        // The hook itself failed: contain it; the program keeps running.
        try {
            // If the fallback was what failed, this is its second try; a further failure is
            // dropped, as an exception leaving this noexcept function would end the process.
            crashFallbackHook(error, stack);
        } catch (...) {
        }
    }
}

}  // namespace

NetworkError NetworkError::fromSocket(QAbstractSocket::SocketError code, const QString& message) {
    return NetworkError(errorClassOf(code), message);
}

NetworkError NetworkError::fromReply(QNetworkReply::NetworkError code, const QString& message) {
    return NetworkError(errorClassOf(code), message);
}

ErrorClass errorClassOf(QAbstractSocket::SocketError code) {
    switch (code) {
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return ErrorClass::timeout;
    case QAbstractSocket::SslHandshakeFailedError:
        return ErrorClass::tlsHandshake;
    default:
        return ErrorClass::socket;
    }
}

ErrorClass errorClassOf(QNetworkReply::NetworkError code) {
    if (code == QNetworkReply::NoError) return ErrorClass::none;
    // The time-out, handshake, cancel and redirect codes lie inside the 1 to 199 range tested
    // below, so they must be picked out first; otherwise they would be classed as socket.
    if (code == QNetworkReply::TimeoutError) return ErrorClass::timeout;
    if (code == QNetworkReply::SslHandshakeFailedError) return ErrorClass::tlsHandshake;
    if (code == QNetworkReply::OperationCanceledError) return ErrorClass::other;
    if (code == QNetworkReply::TooManyRedirectsError || code == QNetworkReply::InsecureRedirectError)
        return ErrorClass::httpProtocol;
    const int n = static_cast<int>(code);
    // ConnectionRefusedError (1) gives socket, ProtocolUnknownError (301) gives httpProtocol, and
    // ContentNotFoundError (203) falls through to other.
    if (n >= 1 && n <= 199) return ErrorClass::socket;        // network layer and proxy errors
    if (n >= 300 && n <= 399) return ErrorClass::httpProtocol;  // protocol errors
    return ErrorClass::other;                                   // content / server answers (HTTP statuses)
}

ErrorDescription describeError(std::exception_ptr error) {
    ErrorDescription d;
    if (!error) {
        d.errorClass = ErrorClass::none;
        return d;
    }
    try {
        // Rethrowing lets the catch clauses sort the error by type. The first match wins, so
        // NetworkError and std::invalid_argument must stand before std::exception, their base, or
        // their class would be lost.
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        d.errorClass = crashClassOfHttpKind(e.kind());
        d.typeName = QStringLiteral("http::HttpError");
        d.message = e.message();
        d.text = e.toString();
    } catch (const NetworkError& e) {
        d.errorClass = e.errorClass();
        d.typeName = QStringLiteral("platform::NetworkError");
        d.message = e.message();
        d.text = d.message;
    } catch (const std::invalid_argument& e) {
        d.errorClass = ErrorClass::invalidArgument;
        d.typeName = crashDemangledName(typeid(e));
        d.message = QString::fromUtf8(e.what());
        d.text = d.message;
    } catch (const std::exception& e) {
        d.errorClass = ErrorClass::other;
        // typeid on the reference gives the thrown object's dynamic type, so a derived exception
        // is named as itself.
        d.typeName = crashDemangledName(typeid(e));
        d.message = QString::fromUtf8(e.what());
        d.text = d.message;
    } catch (const QString& text) {
        d = describeErrorText(text);
    } catch (...) {
        d.errorClass = ErrorClass::other;
        d.typeName = QStringLiteral("unknown");
        d.text = QStringLiteral("unknown error");
    }
    return d;
}

ErrorDescription describeErrorText(const QString& text) {
    ErrorDescription d;
    d.errorClass = ErrorClass::other;
    d.typeName = QStringLiteral("QString");
    d.message = text;
    d.text = text;
    return d;
}

bool _isNonFatalAsyncError(const ErrorDescription& error) {
    switch (error.errorClass) {
    case ErrorClass::none:
        return false;
    case ErrorClass::socket:
    case ErrorClass::httpProtocol:
        return true;  // rule 1
    case ErrorClass::webSocketChannel:
    case ErrorClass::tlsHandshake:
    case ErrorClass::timeout:
        return true;  // rule 2
    case ErrorClass::invalidArgument:
        // describeError() leaves argumentName empty, so for a thrown std::invalid_argument the
        // message decides; without a match the text rule below still applies.
        if (error.argumentName == QLatin1String("onError") ||
            error.message.contains(QLatin1String("Future.catchError")) ||
            error.message.contains(QLatin1String("future's type")))
            return true;  // rule 3
        break;
    case ErrorClass::other:
        break;
    }
    static const QLatin1String networkTexts[] = {
        QLatin1String("Failed host lookup"), QLatin1String("SocketException"),
        QLatin1String("Connection closed"), QLatin1String("Connection reset")};
    // Matching is case-sensitive and looks anywhere in the text: a thrown QString "Connection
    // reset by peer" has class other and still becomes non-fatal here.
    for (const auto& needle : networkTexts) {
        if (error.text.contains(needle)) return true;  // rule 4
    }
    return false;
}

bool _isNonFatalAsyncError(std::exception_ptr error) {
    return _isNonFatalAsyncError(describeError(std::move(error)));
}

void DefaultCrashReporter::recordError(const CrashReport& report) {
    QString line = QStringLiteral("[MAIN] Crash report (") +
                   (report.fatal ? QStringLiteral("fatal") : QStringLiteral("non-fatal")) + QStringLiteral(")");
    if (!m_userIdentifier.isEmpty()) line += QStringLiteral(" user=") + m_userIdentifier;
    if (!m_role.isEmpty()) line += QStringLiteral(" role=") + m_role;
    line += QStringLiteral(": ") + report.text;
    core::logLine(line);
}

void DefaultCrashReporter::setCustomKey(const QString& key, const QString& value) {
    // Keys other than "role" are dropped; recordError() prints no others.
    if (key == QLatin1String("role")) m_role = value;
}

QCoro::Task<void> DefaultCrashReporter::setCrashlyticsCollectionEnabled(bool enabled) {
    m_collectionEnabled = enabled;
    co_return;
}

CrashReporter& crashReporter() {
    // Never deleted, so hooks holding its address stay valid even while static objects are
    // destroyed at exit.
    static auto* reporter = new DefaultCrashReporter();  // lives for the whole process
    return *reporter;
}

QCoro::Task<void> installCrashReporting(CrashReporter* reporter, bool firebaseUp) {
    // Clearing first keeps an earlier reporter's hooks from surviving a call with firebaseUp false
    // or a null reporter.
    resetCrashReporting();
    if (firebaseUp && reporter) {
        try {
            // Errors raised while building, laying out or painting a view.
            crashViewHook() = [reporter](const ErrorDescription& error) {
                CrashReport report;
                report.typeName = error.typeName;
                report.text = error.text;
                report.fatal = !_isNonFatalAsyncError(error);
                reporter->recordError(report);
            };
            // Both hooks keep the raw pointer, so the reporter must outlive them or
            // resetCrashReporting() must run first.
            crashUncaughtHook() = [reporter](const ErrorDescription& error, const QString& stack) {
                CrashReport report;
                report.typeName = error.typeName;
                report.text = error.text;
                report.stack = stack;
                report.fatal = !_isNonFatalAsyncError(error);
                reporter->recordError(report);
            };
            // Hooks and flag are set before the await, so errors raised during it already reach
            // the reporter; if switching on throws, the catch only logs and they stay in place.
            crashReportingUpFlag() = true;
            co_await reporter->setCrashlyticsCollectionEnabled(true);
            core::logLine(QStringLiteral("[MAIN] Crashlytics initialized"));
        } catch (...) {
            core::logLine(QStringLiteral("[MAIN] Crashlytics init failed: ") +
                          describeError(std::current_exception()).text);
        }
    }
    // Empty when no reporter was taken; the view hook then stays unset and reportViewError() logs
    // by itself.
    if (!crashUncaughtHook()) crashUncaughtHook() = crashFallbackHook;
}

void resetCrashReporting() {
    crashViewHook() = nullptr;
    crashUncaughtHook() = nullptr;
    crashReportingUpFlag() = false;
}

bool crashReportingIsUp() {
    return crashReportingUpFlag();
}

void reportUncaughtError(std::exception_ptr error, const QString& stack) {
    ErrorDescription d;
    try {
        d = describeError(std::move(error));
    } catch (...) {
        // Describing can itself throw, for instance when memory runs out; the default class other
        // then makes a report of it fatal.
        d.text = QStringLiteral("unknown error");
    }
    crashDispatch(d, stack);
}

void reportUncaughtError(const QString& errorText, const QString& stack) {
    crashDispatch(describeErrorText(errorText), stack);
}

}  // namespace platform

namespace platform {

void reportViewError(std::exception_ptr error) {
    try {
        const ErrorDescription description = describeError(error);
        if (crashViewHook()) {
            // A throw from the hook lands in the catch below, which logs a fixed text that needs
            // nothing from the error.
            crashViewHook()(description);
            return;
        }
        core::logLine(QStringLiteral("[UI] Error while building a view: ") + description.text);
    } catch (...) {
        core::logLine(QStringLiteral("[UI] Error while building a view (not reportable)"));
    }
}

}  // namespace platform

#include "core/log.h"
#include "core/log_categories.h"
#include "core/log_file.h"
#include "core/log_times.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace core {

namespace {
struct Sinks {
    QMutex mutex;  // lines come from any thread
    QMap<int, LogSink> sinks;
    int next = 1;
    std::atomic<bool> toStderr = true;
};
Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

namespace {

// Every pattern below names one of these words; a line without any of them
// has nothing to redact (and the patterns are only compiled once one has).
bool mayHoldSecret(const QString& text) {
    static const char* const words[] = {"bearer", "token",    "jwt",      "one_time", "password", "nonce",
                                        "api_key", "secret",  "checkout", "_url",     "_link",    "/pay/"};
    for (const char* word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    // An address with user information ("scheme://name:password@host").
    return text.contains(QLatin1Char('@')) && text.contains(QLatin1String("://"));
}

}  // namespace

QString redactSecrets(const QString& text) {
    if (!mayHoldSecret(text)) return text;
    static const QRegularExpression bearer(QString::fromUtf8(R"((Bearer)\s+[^\s"',;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression query(
        QString::fromUtf8(R"(([?&;](?:token|access_token|refresh_token|jwt|jwt_token|one_time|one_time_token|)"
                       R"(password|supabase_token|id_token|raw_nonce|api_key|secret)=)[^&\s#"']*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonField(
        QString::fromUtf8(R"re(("(?:token|access_token|refresh_token|jwt_token|password|new_password|old_password|)re"
                          R"re(current_password|supabase_token|id_token|raw_nonce|secret|device_api_key|smtp_password|)re"
                          R"re(temporary_password)"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    // Payment and session pages (a checkout, a payment link, an account
    // set-up): whoever holds the address pays or acts with it.
    static const QRegularExpression linkField(
        QString::fromUtf8(R"re(("(?:checkout_url|payment_url|payment_link|session_url|url_pagamento|onboarding_url|account_link|)re"
                          R"re(checkout_link|receipt_url|hosted_invoice_url)"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression payPage(QString::fromUtf8(R"((https?://)(?:checkout\.[^\s"'<>]+|[^\s"'<>/]+/(?:c/)?pay/[^\s"'<>]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression formField(
        QString::fromUtf8(R"((^|&)(password=)[^&\s]*)"), QRegularExpression::CaseInsensitiveOption);
    // The user information of any address: what comes between "://" and
    // the last "@" before the address's first "/", "?" or "#".
    static const QRegularExpression userInfo(QString::fromUtf8(R"(\b([a-z][a-z0-9+.-]*://)[^\s/?#"'<>]+@)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(userInfo, QStringLiteral("\\1***@"));
    out.replace(bearer, QStringLiteral("\\1 ***"));
    out.replace(query, QStringLiteral("\\1***"));
    out.replace(jsonField, QStringLiteral("\\1\"***\""));
    out.replace(formField, QStringLiteral("\\1\\2***"));
    out.replace(linkField, QStringLiteral("\\1\"***\""));
    out.replace(payPage, QStringLiteral("\\1***"));
    return out;
}

bool logTimes() {
    static const bool on = !qEnvironmentVariableIsEmpty("MOVARA_LOG_TIMES");
    return on;
}

void logTimedMark(const char* line) {
    if (logTimes()) logLine(QString::fromLatin1(line));
}

namespace {

// The last lines, for a crash report: fixed slots written under the sinks'
// lock and read without one (a crash handler may not lock or allocate).
constexpr int recentLineBytes = 300;
struct RecentLines {
    char slots[recentLineCapacity][recentLineBytes] = {};
    std::atomic<unsigned> written{0};
};
RecentLines& recent() {
    static RecentLines r;
    return r;
}

void remember(const QByteArray& line) {
    RecentLines& r = recent();
    const unsigned at = r.written.load(std::memory_order_relaxed);
    char* slot = r.slots[at % recentLineCapacity];
    const int n = int(qMin<qsizetype>(line.size(), recentLineBytes - 1));
    std::memcpy(slot, line.constData(), size_t(n));
    slot[n] = '\0';
    r.written.store(at + 1, std::memory_order_release);
}

// Every line's one way out: redacted, timed when asked, then to stderr, the
// log file, the crash report's memory and the sinks.
void dispatch(const QString& line) {
    QString safe = redactSecrets(line);
    if (logTimes()) {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        safe.prepend(QStringLiteral("t=%1 cpu=%2 ")
                         .arg(QDateTime::currentMSecsSinceEpoch())
                         .arg(qint64(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000));
    }
    const QByteArray bytes = safe.toUtf8();
    auto& s = sinks();
    if (s.toStderr.load()) {
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
    detail::appendToLogFile(bytes);
    QMap<int, LogSink> copy;
    {
        QMutexLocker lock(&s.mutex);
        remember(bytes);
        copy = s.sinks;  // a sink may log or remove itself
    }
    for (const auto& sink : std::as_const(copy)) sink(safe);
}

const char* kindText(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category ? context.category : "default";
    if (isProgramCategory(category)) {
        dispatch(message);
        return;
    }
    if (type == QtDebugMsg) return;  // Qt's own chatter
    QString line = QStringLiteral("[Qt] ");
    if (std::strcmp(category, "default") != 0) line += QString::fromLatin1(category) + QLatin1Char(' ');
    line += QString::fromLatin1(kindText(type)) + QStringLiteral(": ") + message;
    dispatch(line);
}

}  // namespace

void logLine(const QString& line) { logLine(categoryOfLine(line), line); }

void logLine(const QLoggingCategory& category, const QString& line, bool warning) {
    if (!category.isEnabled(warning ? QtWarningMsg : QtInfoMsg)) return;
    dispatch(line);
}

int addLogSink(LogSink sink) {
    auto& s = sinks();
    QMutexLocker lock(&s.mutex);
    const int h = s.next++;
    s.sinks.insert(h, std::move(sink));
    return h;
}

void removeLogSink(int handle) {
    auto& s = sinks();
    QMutexLocker lock(&s.mutex);
    s.sinks.remove(handle);
}

void setLogToStderr(bool enabled) { sinks().toStderr = enabled; }

void installMessageHandler() { qInstallMessageHandler(messageHandler); }

void uninstallMessageHandler() { qInstallMessageHandler(nullptr); }

QStringList recentLogLines() {
    auto& s = sinks();
    QMutexLocker lock(&s.mutex);
    const RecentLines& r = recent();
    const unsigned written = r.written.load();
    const unsigned first = written > unsigned(recentLineCapacity) ? written - recentLineCapacity : 0;
    QStringList out;
    for (unsigned i = first; i < written; ++i) out << QString::fromUtf8(r.slots[i % recentLineCapacity]);
    return out;
}

int copyRecentLogLines(char* buffer, int size) noexcept {
    if (!buffer || size <= 0) return 0;
    const RecentLines& r = recent();
    const unsigned written = r.written.load(std::memory_order_acquire);
    const unsigned first = written > unsigned(recentLineCapacity) ? written - recentLineCapacity : 0;
    int at = 0;
    for (unsigned i = first; i < written && at < size; ++i) {
        const char* slot = r.slots[i % recentLineCapacity];
        const int n = int(strnlen(slot, recentLineBytes));
        const int fits = qMin(n, size - at - 1);
        if (fits <= 0) break;
        std::memcpy(buffer + at, slot, size_t(fits));
        at += fits;
        buffer[at++] = '\n';
    }
    return at;
}

}  // namespace core

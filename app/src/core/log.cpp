#include "core/log.h"
#include "core/log_times.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>
#include <ctime>

namespace core {

namespace {
struct Sinks {
    QMap<int, LogSink> sinks;
    int next = 1;
    bool toStderr = true;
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
    static const char* const words[] = {"bearer", "token", "jwt", "one_time", "password", "nonce", "api_key", "secret"};
    for (const char* word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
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
    static const QRegularExpression formField(
        QString::fromUtf8(R"((^|&)(password=)[^&\s]*)"), QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(bearer, QStringLiteral("\\1 ***"));
    out.replace(query, QStringLiteral("\\1***"));
    out.replace(jsonField, QStringLiteral("\\1\"***\""));
    out.replace(formField, QStringLiteral("\\1\\2***"));
    return out;
}

bool logTimes() {
    static const bool on = !qEnvironmentVariableIsEmpty("MOVARA_LOG_TIMES");
    return on;
}

void logTimedMark(const char* line) {
    if (logTimes()) logLine(QString::fromLatin1(line));
}

void logLine(const QString& line) {
    QString safe = redactSecrets(line);
    if (logTimes()) {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        safe.prepend(QStringLiteral("t=%1 cpu=%2 ")
                         .arg(QDateTime::currentMSecsSinceEpoch())
                         .arg(qint64(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000));
    }
    auto& s = sinks();
    if (s.toStderr) {
        const QByteArray bytes = safe.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
    const auto copy = s.sinks;  // a sink may remove itself
    for (const auto& sink : copy) sink(safe);
}

int addLogSink(LogSink sink) {
    auto& s = sinks();
    const int h = s.next++;
    s.sinks.insert(h, std::move(sink));
    return h;
}

void removeLogSink(int handle) { sinks().sinks.remove(handle); }

void setLogToStderr(bool enabled) { sinks().toStderr = enabled; }

}  // namespace core

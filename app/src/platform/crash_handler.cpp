/*
 * Writes a crash report from inside a signal handler and, on a later run, files it under a dated
 * name. installCrashHandler() fills one static state object with path and version before it
 * registers onFatalSignal(), since the handler may use only prepared buffers. The handler writes
 * to a fixed file name, which takePreviousCrash() renames; call that early in a run, because
 * another crash truncates the same file. uninstallCrashHandler() restores the default signal
 * actions and clears the path.
 */
#include "platform/crash_handler.h"

#include "core/log.h"
#include "core/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr char reportName[] = "last-crash.txt";
constexpr int keptReports = 5;

// Everything the handler reads is ready before a crash: it may neither
// allocate nor lock.
struct HandlerState {
    char reportPath[4096] = {};
    char version[64] = {};
    char lines[core::recentLineCapacity * 320] = {};
    std::atomic<bool> installed{false};
    // Set by the first entry into the handler; a second fatal signal, from the handler itself or
    // another thread, then skips the report.
    std::atomic<bool> inside{false};
};
HandlerState& state() {
    static HandlerState s;
    return s;
}

// A stack of its own, so that a stack overflow still gets its report.
alignas(16) char alternateStack[64 * 1024];

// write() may take only part of the text, so the loop goes on from where it stopped; an error or a
// zero result drops the rest of this text.
void put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

void putNumber(int fd, long long value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    // Digits are collected last first and reversed below; do-while gives 0 its one digit. With
    // minDigits 2, the value 7 is stored as '7', '0' and written as "07".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    while (n < minDigits && n < 20) digits[n++] = '0';
    char out[26];
    int at = 0;
    if (negative) out[at++] = '-';
    while (n > 0) out[at++] = digits[--n];
    out[at] = '\0';
    put(fd, out);
}

// The time of day in UTC by arithmetic alone (gmtime may lock).
void putUtcTime(int fd, long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
    days += 719468;
    // Years are counted from 1 March, so a leap day falls at the end of a year. An era is 400
    // years or 146097 days. For 951782400 seconds, days is 11016 + 719468 = 730484, giving era 4,
    // doe 146096, yoe 399, doy 365 and mp 11: day 29, month 2, and year 1999, raised to 2000
    // because January and February belong to the next civil year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    putNumber(fd, year, 4);
    put(fd, "-");
    putNumber(fd, month, 2);
    put(fd, "-");
    putNumber(fd, day, 2);
    put(fd, " ");
    putNumber(fd, rest / 3600, 2);
    put(fd, ":");
    putNumber(fd, rest / 60 % 60, 2);
    put(fd, ":");
    putNumber(fd, rest % 60, 2);
    put(fd, " UTC");
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGABRT:
        return "SIGABRT (aborted)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    }
    return "fatal signal";
}

void onFatalSignal(int signal, siginfo_t*, void*) {
    HandlerState& s = state();
    // exchange() lets a single entry write the report; an empty path means no handler is set up,
    // and leads straight to the default action.
    if (!s.inside.exchange(true) && s.reportPath[0]) {
        const int fd = ::open(s.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            put(fd, "Movara closed unexpectedly.\nsignal: ");
            putNumber(fd, signal);
            put(fd, " ");
            put(fd, signalName(signal));
            put(fd, "\nversion: ");
            put(fd, s.version);
            put(fd, "\nprocess: ");
            putNumber(fd, ::getpid());
            put(fd, "\ntime: ");
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            putUtcTime(fd, now.tv_sec);
            put(fd, "\nlast log lines:\n");
            const int n = core::copyRecentLogLines(s.lines, int(sizeof s.lines));
            for (int at = 0; at < n;) {
                const ssize_t w = ::write(fd, s.lines + at, size_t(n - at));
                if (w <= 0) break;
                at += int(w);
            }
            ::fsync(fd);
            ::close(fd);
        }
    }
    // The signal's own course: the default action, raised again on return.
    struct sigaction plain {};
    // While the handler runs, its own signal is blocked, so the raise() below stays pending and
    // ends the process by the default action once the handler returns.
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

void copyInto(char* target, size_t size, const QByteArray& text) {
    const size_t n = qMin(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

}  // namespace

void installCrashHandler(const QString& folder, const QByteArray& version) {
    HandlerState& s = state();
    core::makePrivateFolder(folder);
    copyInto(s.reportPath, sizeof s.reportPath, QFile::encodeName(QDir(folder).filePath(QLatin1String(reportName))));
    copyInto(s.version, sizeof s.version, version);
    s.inside = false;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK is what makes the handler run on the alternate stack; without it the registration
    // above has no effect on these signals.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) ::sigaction(signal, &action, nullptr);
    s.installed = true;
}

void uninstallCrashHandler() {
    HandlerState& s = state();
    if (!s.installed.exchange(false)) return;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal : fatalSignals) ::sigaction(signal, &plain, nullptr);
    s.reportPath[0] = '\0';
}

QStringList keptCrashReports(const QString& folder) {
    QStringList out;
    // The fixed-width stamp makes name order the time order, so walking backwards lists later
    // seconds first. last-crash.txt does not match the pattern.
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
    for (auto it = found.crbegin(); it != found.crend(); ++it) out << it->absoluteFilePath();
    return out;
}

QString takePreviousCrash(const QString& folder) {
    const QDir dir(folder);
    const QString last = dir.filePath(QLatin1String(reportName));
    const QFileInfo info(last);
    if (!info.exists()) return {};
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = dir.filePath(QStringLiteral("crash-%1.txt").arg(stamp));
    // Reports with the same second would collide: the second one gets the suffix -2, the next -3.
    for (int i = 2; QFileInfo::exists(kept); ++i) kept = dir.filePath(QStringLiteral("crash-%1-%2.txt").arg(stamp).arg(i));
    if (!QFile::rename(last, kept)) {
        // Said once all the same: the report is read now and not left to be found again.
        QFile::remove(last);
        return {};
    }
    const QStringList reports = keptCrashReports(folder);
    // With seven reports, the entries at index 5 and 6 are removed.
    for (qsizetype i = keptReports; i < reports.size(); ++i) QFile::remove(reports.at(i));
    return kept;
}

bool forcedCrashAllowed(bool productBuild) {
    return !productBuild || qEnvironmentVariable("MOVARA_DEV_TOOLS") == QLatin1String("1");
}

bool forcedCrashAllowed() {
#ifdef NDEBUG
    return forcedCrashAllowed(true);
#else
    return forcedCrashAllowed(false);
#endif
}

void crashForTest() {
    core::logLine(QStringLiteral("[MAIN] crashing on purpose (MOVARA_TEST_CRASH)"));
    ::raise(SIGSEGV);
    // Reached only if SIGSEGV did not end the process, for example while it is ignored; the
    // function must not return.
    std::abort();
}

}  // namespace platform

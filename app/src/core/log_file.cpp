#include "core/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

struct LogFile {
    QMutex mutex;
    LogFileOptions options;
    int fd = -1;
    qint64 size = 0;
};

LogFile& logFile() {
    static LogFile file;
    return file;
}

// Opens the current file for appending, the user's alone.
bool openLocked(LogFile& f) {
    const QByteArray path = QFile::encodeName(f.options.path);
    f.fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (f.fd < 0) return false;
    ::fchmod(f.fd, 0600);  // a file left by an older run keeps no wider mode
    struct stat st {};
    f.size = ::fstat(f.fd, &st) == 0 ? qint64(st.st_size) : 0;
    return true;
}

void closeLocked(LogFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    f.size = 0;
}

// "<path>.N" -> "<path>.N+1" from the oldest kept, the current -> "<path>.1".
void rotateLocked(LogFile& f) {
    closeLocked(f);
    const QString base = f.options.path;
    const int kept = qMax(0, f.options.keptFiles);
    if (kept == 0) {
        QFile::remove(base);
    } else {
        QFile::remove(base + QStringLiteral(".%1").arg(kept));
        for (int i = kept - 1; i >= 1; --i)
            QFile::rename(base + QStringLiteral(".%1").arg(i), base + QStringLiteral(".%1").arg(i + 1));
        QFile::rename(base, base + QStringLiteral(".1"));
    }
    openLocked(f);
}

}  // namespace

QString stateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/movara"));
}

QString defaultLogFilePath() { return stateFolder() + QStringLiteral("/movara.log"); }

bool openLogFile(const LogFileOptions& options) {
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    closeLocked(f);
    f.options = options;
    if (options.path.isEmpty()) return false;
    const QString folder = QFileInfo(options.path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!openLocked(f)) {
        f.options = {};
        return false;
    }
    return true;
}

void closeLogFile() {
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    closeLocked(f);
    f.options = {};
}

QString logFilePath() {
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    return f.fd >= 0 ? f.options.path : QString();
}

namespace detail {

void appendToLogFile(const QByteArray& line) {
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    if (f.fd < 0) return;
    const qint64 bytes = line.size() + 1;
    if (f.size > 0 && f.size + bytes > f.options.maxBytes) rotateLocked(f);
    if (f.fd < 0) return;
    QByteArray out = line;
    out.append('\n');
    const char* data = out.constData();
    qint64 left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(f.fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk costs the file its lines, never the program
        data += n;
        left -= n;
        f.size += n;
    }
}

}  // namespace detail

}  // namespace core

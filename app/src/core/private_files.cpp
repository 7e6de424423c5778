#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

bool privateChmod(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

// A folder of this user's own that nobody else may enter: made here with
// 0700, or found as a real folder (not a link) of this uid, narrowed to 0700.
bool privateOwnFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

// The session's runtime folder when it is this user's own and closed to others.
QString privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) return {};
    struct stat st {};
    if (::lstat(QFile::encodeName(runtime).constData(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
    return runtime;
}

}  // namespace

bool makePrivateFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The parents that do not exist yet: made here, so made private here.
    QStringList missing;
    for (QString at = clean; !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (QFileInfo(at).absolutePath() == at) break;
    }
    for (const QString& part : missing) {
        if (!QDir().mkdir(part) && !QFileInfo(part).isDir()) return false;
        if (!privateChmod(part, 0700)) return false;
    }
    if (!QFileInfo(clean).isDir()) return false;
    return privateChmod(clean, 0700);
}

QString privateTempFolder(const QString& leaf) {
    if (leaf.isEmpty() || leaf.contains(QLatin1Char('/')) || leaf.startsWith(QLatin1Char('.'))) return {};
    const QString runtime = privateRuntimeFolder();
    const QString base = !runtime.isEmpty() ? QString(runtime + QStringLiteral("/movara"))
                                            : QString(QDir::tempPath() + QStringLiteral("/movara-") + QString::number(::getuid()));
    if (!privateOwnFolder(base)) return {};
    const QString folder = base + QLatin1Char('/') + leaf;
    if (!privateOwnFolder(folder)) return {};
    return folder;
}

bool makePrivateFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return privateChmod(path, 0600);
}

}  // namespace core

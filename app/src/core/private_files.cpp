#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace core {

namespace {

bool chmodPath(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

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
        if (!chmodPath(part, 0700)) return false;
    }
    if (!QFileInfo(clean).isDir()) return false;
    return chmodPath(clean, 0700);
}

bool makePrivateFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return chmodPath(path, 0600);
}

}  // namespace core

/*
 * Keeps the bytes of each pending row, and its preview when there is one, as files named after the
 * row id in one folder. Paths are worked out afresh on every call and nothing is held in memory,
 * so the files are found again after a restart.
 */
#include "services/chat_upload_files.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace chat_upload_files {

namespace {

// A pending id as a file name: as it is when it is plain ("pending-…"), else its hash.
QString baseName(const QString& pendingId) {
    // An id such as "a/b", or one longer than 120 characters, does not match and becomes the 64
    // hex digits of its SHA-256, so its slash never reaches the path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,120}$"));
    if (plain.match(pendingId).hasMatch()) return pendingId;
    return QString::fromLatin1(QCryptographicHash::hash(pendingId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString pathOf(const QString& pendingId, const char* suffix) {
    return folder() + QLatin1Char('/') + baseName(pendingId) + QLatin1String(suffix);
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
// earlier file of that name intact.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

QString folder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/chat_uploads"); }

bool save(const QString& pendingId, const QByteArray& bytes, const QByteArray& thumb) {
    if (pendingId.isEmpty() || !QDir().mkpath(folder())) return false;
    const bool ok = writeFile(pathOf(pendingId, ".bin"), bytes) && (thumb.isEmpty() || writeFile(pathOf(pendingId, ".thumb"), thumb));
    if (!ok) {
        // The bytes may already be written when the preview fails; removing both leaves no
        // half-kept upload.
        remove(pendingId);
        core::logLine(QStringLiteral("[Chat] an upload's file could not be kept on disk"));
    }
    return ok;
}

// A kept file of zero bytes gives an empty array, not none.
std::optional<QByteArray> bytes(const QString& pendingId) {
    QFile file(pathOf(pendingId, ".bin"));
    if (pendingId.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QByteArray thumb(const QString& pendingId) {
    QFile file(pathOf(pendingId, ".thumb"));
    if (pendingId.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void remove(const QString& pendingId) {
    if (pendingId.isEmpty()) return;
    QFile::remove(pathOf(pendingId, ".bin"));
    QFile::remove(pathOf(pendingId, ".thumb"));
}

void removeAll() { QDir(folder()).removeRecursively(); }

}  // namespace chat_upload_files

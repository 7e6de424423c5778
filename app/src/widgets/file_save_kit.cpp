/*
 * Tries up to three standard locations for a folder, then writes the bytes there under a free name
 * and returns the full path, which can differ from the name asked for.
 */
#include "widgets/file_save_kit.h"

#include "services/chat_media_saver.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

QString downloadsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder;
}

std::optional<QString> saveNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    // mkpath also succeeds when the folder already exists, so a failure here means it could not be
    // created.
    if (folder.isEmpty() || fileName.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
    const QString path = QDir(folder).filePath(chat_media_saver::freeFileName(folder, fileName));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    // Returning before commit() makes QSaveFile discard its temporary file, so a short write never
    // appears under the final path.
    if (file.write(bytes) != bytes.size()) return std::nullopt;
    if (!file.commit()) return std::nullopt;
    return path;
}

std::optional<QString> saveNewFileInDownloads(const QByteArray& bytes, const QString& fileName) {
    return saveNewFile(downloadsFolder(), fileName, bytes);
}

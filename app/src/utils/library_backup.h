#pragma once
// The trainer library backup file (".mvdoc"): one JSON object as the backend
// exports it, written with two-space indentation, members in the order the
// backend sent them, non-ASCII characters as UTF-8. This file holds the
// rules on the file and its texts; widgets/library/library_backup_flow runs the
// export, import and open flows.
//
// Reading is strict and bounded: a file that is not UTF-8, not a JSON
// object, not of "format" "mvdoc", larger than kMaxFileBytes, nested deeper
// than kMaxDepth, holding a text longer than kMaxTextChars, or whose
// "workouts", "splits" or "folders" is not a list of objects, or whose
// folders chain their parents deeper than the library nests folders or in a
// loop, is refused as a whole with a text that says why; nothing of it is
// sent.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace library_backup {

inline constexpr qint64 kMaxFileBytes = 40ll * 1024 * 1024;
inline constexpr int kMaxDepth = 64;
inline constexpr qsizetype kMaxTextChars = 1'000'000;

// A refused file: the text to show (already translated).
struct BackupRefusal {
    QString message;
};

// The refusal of a file larger than kMaxFileBytes.
QString tooLargeMessage();

// The backup, or why it is refused.
std::variant<QJsonObject, BackupRefusal> readBackup(const QByteArray& bytes);

// The file bytes of an export reply (its JSON text as received): reformatted
// with two-space indentation, member order kept. Throws std::runtime_error
// when the reply is not one JSON object.
QByteArray backupFileBytes(const QByteArray& replyJson);

// "movara-fit-libreria-YYYYMMDD.mvdoc" for the local date.
QString backupFilename(const QDate& day);

}  // namespace library_backup

// The backup as a JSON object, or none (any refusal of readBackup).
std::optional<QJsonObject> parseBackupBytes(const QByteArray& bytes);
// The refusal text for the signed-in role, or none when it may open backups.
std::optional<QString> backupOpenBlocker(const std::optional<QString>& role);
// "Importati 2 workout, 1 cartella · 4 già presenti, saltati".
QString importSummaryText(const QJsonObject& result);
// A short text for a failed export or import.
QString backupErrorMessage(std::exception_ptr error);
// The confirmation text of an opened file.
QString backupContentsText(const QJsonObject& backup);
QString _backupFilename();

#pragma once
// The trainer library backup as the user meets it: export to a ".mvdoc"
// file (trainer settings), import from a picked file (library menu,
// settings), and a ".mvdoc" document opened with the program (GymApp hands
// its path to openBackupFile once someone is signed in). The file rules are
// in utils/library_backup.

#include <QJsonObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

// Fetches the library, writes the file and hands it to the save dialog;
// true when it was saved.
QCoro::Task<bool> exportLibraryBackup(QWidget* context, core::ProviderContainer& ref);
// Picks a file and imports it at once; the import result, or none.
QCoro::Task<std::optional<QJsonObject>> importLibraryBackup(QWidget* context, core::ProviderContainer& ref);
// Checks the role, reads and checks the file, asks for confirmation and
// imports; true when the backup was imported.
QCoro::Task<bool> openBackupFile(QWidget* context, core::ProviderContainer& ref, QString path);
// Sends the backup, marks the trainer's lists stale and tells the summary.
QCoro::Task<std::optional<QJsonObject>> _importParsed(QWidget* context, core::ProviderContainer& ref, QJsonObject parsed);

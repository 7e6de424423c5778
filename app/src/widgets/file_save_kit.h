#pragma once
// Saving a file the program made (a receipt PDF, an export) into the user's
// downloads folder without ever replacing one already there: the first free
// name ("Ricevuta_sportiva.pdf", then "Ricevuta_sportiva (2).pdf", …),
// written through a temporary file that becomes the file only when complete.
//
//   if (const auto path = saveNewFileInDownloads(bytes, name)) showAppToast(this, "PDF salvato: " + *path);

#include <QByteArray>
#include <QString>
#include <optional>

// The downloads folder; the documents folder when there is none; the app's data folder last.
QString downloadsFolder();
// The path written, or none when nothing could be written (nothing half-written is left).
std::optional<QString> saveNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
std::optional<QString> saveNewFileInDownloads(const QByteArray& bytes, const QString& fileName);

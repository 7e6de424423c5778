#pragma once
// The spreadsheet reader of the fake backend: an uploaded CSV or XLSX file
// as rows of cell texts. CSV: "," or ";" (whichever the first line holds
// more of), double-quoted cells with doubled quotes and line breaks inside,
// an optional UTF-8 byte-order mark, Latin-1 when the bytes are not UTF-8.
// XLSX: the first worksheet through libzip and QXmlStreamReader, with shared
// and inline strings, numbers, and date cells (by their number format) as
// YYYY-MM-DD. None for a file that is neither, and for one past the bounds
// the program's own readers keep (20 MB, a part unpacking past 64 MB, a cell
// past column XFD or row 1048576, more than two million cells), so that no
// crafted file stops the backend.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace fake {

std::optional<QList<QStringList>> readSpreadsheet(const QByteArray& bytes, const QString& fileName);
QList<QStringList> readCsv(const QByteArray& bytes);
std::optional<QList<QStringList>> readXlsx(const QByteArray& bytes);

}  // namespace fake

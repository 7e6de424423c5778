#pragma once
// Reading exported documents the way a person's PDF viewer would: the text
// poppler extracts (pdftotext, in reading order) and the page count.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// The document's text; an empty text when pdftotext fails or is missing.
QString pdfText(const QByteArray& pdf);
// The number of pages (0 when the bytes are no PDF).
int pdfPageCount(const QByteArray& pdf);
// Where each needle first occurs in text, searching on from the previous
// hit; -1 for a needle not found in that order.
QList<qsizetype> positionsInOrder(const QString& text, const QStringList& needles);

}  // namespace testsupport

/*
 * Hands the document to pdftotext through a temporary file, since that is a separate program, but
 * counts pages from the bytes in memory; what fails comes back as an empty text, 0 or -1.
 */
#include "support/pdf_text.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

namespace testsupport {

QString pdfText(const QByteArray& pdf) {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // waitForFinished also returns false when the program could not be started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QByteArray& pdf) {
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) return 0;
    return document.pageCount();
}

QList<qsizetype> positionsInOrder(const QString& text, const QStringList& needles) {
    QList<qsizetype> out;
    qsizetype from = 0;
    for (const QString& needle : needles) {
        const qsizetype at = from < 0 ? -1 : text.indexOf(needle, from);
        out.append(at);
        // A miss keeps from at -1 for the rest: in "abcab" the needles b, a, x, b give 1, 3, -1,
        // -1.
        from = at < 0 ? -1 : at + needle.size();
    }
    return out;
}

}  // namespace testsupport

// Printing a PDF with the system's print dialog, through Qt's print
// support and Qt PDF. Part of the documents module (core/modules), loaded
// on the first print.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QWidget>

#include <algorithm>

// 1 printed, 0 the dialog was cancelled, -1 failed (with `error` said).
extern "C" Q_DECL_EXPORT int movaraPrintPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName, QString& error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent ? parent->window() : nullptr);
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) return 0;
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) {
        error = QStringLiteral("the PDF cannot be read for printing");
        return -1;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("the printer could not start");
        return -1;
    }
    const int dpi = std::min(printer.resolution(), 300);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0) printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(page, QSize(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0)));
        const QRect target = painter.viewport();
        const QSize fitted = image.size().scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(target.topLeft(), fitted), image);
    }
    painter.end();
    return 1;
}

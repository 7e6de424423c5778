/*
 * Stands in for the system's print service while the object lives and records what was printed.
 * Direct and dialog printing both end in spool, which checks the PDF, redraws it through a
 * QPrinter and then adds the job to the list.
 */
#include "support/fake_print_backend.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <stdexcept>

namespace testsupport {

FakePrintBackend::FakePrintBackend(QString folder) : m_folder(std::move(folder)), m_printers{office(), reception()} {
    QDir().mkpath(m_folder);
    // The program's backend is one global pointer. The destructor sets it back to null so that it
    // does not outlast this object.
    setReceiptPrintBackend(this);
}

FakePrintBackend::~FakePrintBackend() { setReceiptPrintBackend(nullptr); }

SystemPrinter FakePrintBackend::office() { return SystemPrinter{QStringLiteral("HP_LaserJet_Ufficio"), QStringLiteral("Ufficio"), false}; }
SystemPrinter FakePrintBackend::reception() { return SystemPrinter{QStringLiteral("Reception_PDF"), QStringLiteral("Reception"), true}; }

QList<SystemPrinter> FakePrintBackend::listPrinters() {
    // Counted before the failure, so listings that throw are included.
    ++m_listings;
    if (m_listingFails) throw std::runtime_error("il servizio di stampa non risponde");
    return m_printers;
}

void FakePrintBackend::setRefusing(const QString& url, bool refusing) {
    if (refusing) m_refusing.insert(url);
    else m_refusing.remove(url);
}

void FakePrintBackend::spool(const QString& url, const QByteArray& pdf, const QString& jobName, bool viaDialog) {
    PrintJob job{url, jobName, pdf, QStringLiteral("%1/job-%2.pdf").arg(m_folder).arg(m_jobs.size() + 1), viaDialog};
    QByteArray copy = pdf;
    // The document reads from the buffer while rendering. Declared after it, the document is
    // destroyed first.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Thrown before the job is recorded, so unreadable data leaves no entry in the list.
    if (document.status() != QPdfDocument::Status::Ready) throw std::runtime_error("the job is no PDF");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(job.file);
    printer.setDocName(jobName);
    QPainter painter(&printer);
    for (int page = 0; page < document.pageCount(); ++page) {
        // The printer starts on its first page, so a call for page 0 would put a blank sheet in
        // front.
        if (page > 0) printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // Two pixels per point, or 144 dpi: an A4 page of 595 × 842 points becomes 1190 × 1684
        // pixels.
        const QImage image = document.render(page, QSize(qRound(points.width() * 2), qRound(points.height() * 2)));
        const QRect target = painter.viewport();
        painter.drawImage(QRect(target.topLeft(), image.size().scaled(target.size(), Qt::KeepAspectRatio)), image);
    }
    // Ending the painter completes the file, so a job in the list has its PDF written.
    painter.end();
    m_jobs.append(job);
}

bool FakePrintBackend::printDirect(const SystemPrinter& printer, const QByteArray& pdf, const QString& jobName) {
    if (m_refusing.contains(printer.url)) return false;
    spool(printer.url, pdf, jobName, false);
    return true;
}

bool FakePrintBackend::printWithDialog(QWidget*, const QByteArray& pdf, const QString& jobName) {
    // Dismissed dialogs count as shown too.
    ++m_dialogs;
    if (!m_dialogAccepts) return false;
    spool(reception().url, pdf, jobName, true);
    return true;
}

std::optional<SystemPrinter> FakePrintBackend::pickPrinter(QWidget*) { return m_picked; }

}  // namespace testsupport

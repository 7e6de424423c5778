// Printing a PDF with the system's print dialog, through Qt's print
// support and Qt PDF. Part of the documents module (core/modules), loaded
// on the first print.

#include "widgets/file_pickers.h"

#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// Draws the PDF's pages on printer, one page each: 1 printed, -1 failed (with `error` said).
int paintPdfPages(QPrinter& printer, const QByteArray& pdf, QString& error) {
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

// "Stampa su file" proposes the document's name in the folder of the last
// save (the documents folder before any) instead of Qt's choice, the home
// or working folder: the dialog keeps a file name already there when the
// person picks printing to a file.
void proposeOutputFile(QPrintDialog& dialog, const QString& docName) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!field || !dialog.printer()->outputFileName().isEmpty()) return;
    QString name = docName.trimmed().isEmpty() ? QStringLiteral("stampa") : docName.trimmed();
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
    field->setText(QDir(file_pickers::saveFolder()).filePath(name));
}

// The "..." beside the output file chooses it in a save dialog dressed as
// the program's others (its folders in the program's language) instead of
// Qt's plain one. As Qt's own: the chosen file fills the field and selects
// printing to a file (the last printer of the list); overwriting is asked
// by the print dialog when it prints.
void chooseOutputFileInProgramsDialog(QPrintDialog& dialog) {
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    if (!browse || !field) return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, field, printers] {
        const QString current = field->text();
        QFileDialog files(&dialog, QCoreApplication::translate("QPrintDialog", "Print To File ..."), current,
                          file_pickers::saveFilterFor(current));
        files.setObjectName(QStringLiteral("printToFileDialog"));
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.setFileMode(QFileDialog::AnyFile);
        files.setOption(QFileDialog::DontConfirmOverwrite);
        file_pickers::dressDialog(files);
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
        field->setText(files.selectedFiles().constFirst());
        if (printers && printers->count() > 0) printers->setCurrentIndex(printers->count() - 1);
    });
}

// A print to a file counts as a save: the next one proposes its folder.
void rememberPrintedFile(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        file_pickers::rememberSavedFile(printer.outputFileName());
}

}  // namespace

// 1 printed, 0 the dialog was cancelled, -1 failed (with `error` said).
extern "C" Q_DECL_EXPORT int movaraPrintPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName, QString& error) {
    QPrinter printer(QPrinter::HighResolution);
    // The document's name also names the file "Stampa su file" proposes: a
    // receipt's "244/2026" must not turn into a folder.
    printer.setDocName(QString(jobName).replace(QLatin1Char('/'), QLatin1Char('-')));
    const file_pickers::ProgramLocaleScope programLocale;
    QPrintDialog dialog(&printer, parent ? parent->window() : nullptr);
    dialog.setWindowTitle(jobName);
    proposeOutputFile(dialog, printer.docName());
    chooseOutputFileInProgramsDialog(dialog);
    // Wide enough for the output file's path to be read whole.
    dialog.resize(std::max(dialog.sizeHint().width(), 620), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) return 0;
    rememberPrintedFile(printer);
    return paintPdfPages(printer, pdf, error);
}

// The system's printers: their names, and the default one's (empty when none).
extern "C" Q_DECL_EXPORT void movaraListPrinters(QStringList& names, QString& defaultName) {
    names = QPrinterInfo::availablePrinterNames();
    defaultName = QPrinterInfo::defaultPrinterName();
}

// The job straight to the named printer: 1 printed, 0 refused (not found or
// not ready), -1 failed (with `error` said).
extern "C" Q_DECL_EXPORT int movaraPrintPdfOn(const QString& printerName, const QByteArray& pdf, const QString& jobName, QString& error) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) return 0;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    if (!printer.isValid()) return 0;
    return paintPdfPages(printer, pdf, error);
}

// The system's printer picker: 1 with the chosen printer's name, 0 cancelled.
extern "C" Q_DECL_EXPORT int movaraPickPrinter(QWidget* parent, QString& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    const file_pickers::ProgramLocaleScope programLocale;
    QPrintDialog dialog(&printer, parent ? parent->window() : nullptr);
    dialog.setWindowTitle(QStringLiteral("Scegli la stampante"));
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (dialog.exec() != QDialog::Accepted) return 0;
    printerName = printer.printerName();
    return 1;
}

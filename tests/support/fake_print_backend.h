#pragma once
// A print service for tests with two printers, "Ufficio" (HP LaserJet) and
// "Reception" (the system default). Every job a printer takes is spooled as
// the service got it (the PDF bytes) and also laid out through a real
// QPrinter into a PDF file in the backend's folder, one page per page.
// The print dialog and the printer picker answer as the test says; the
// listing fails, or a printer refuses its jobs, on demand.

#include "widgets/receipts/receipt_printers.h"

#include <QList>
#include <QSet>
#include <QString>

namespace testsupport {

struct PrintJob {
    QString printerUrl;  // empty for the dialog's own printer
    QString jobName;
    QByteArray pdf;      // the job as spooled
    QString file;        // the QPrinter's PDF of it
    bool viaDialog = false;
};

class FakePrintBackend final : public ReceiptPrintBackend {
public:
    // Jobs are written into folder; installs itself as the program's backend.
    explicit FakePrintBackend(QString folder);
    ~FakePrintBackend() override;

    static SystemPrinter office();
    static SystemPrinter reception();

    QList<SystemPrinter> listPrinters() override;
    bool printDirect(const SystemPrinter& printer, const QByteArray& pdf, const QString& jobName) override;
    bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName) override;
    std::optional<SystemPrinter> pickPrinter(QWidget* parent) override;

    void setListingFails(bool fails) { m_listingFails = fails; }
    void setPrinters(QList<SystemPrinter> printers) { m_printers = std::move(printers); }
    void setRefusing(const QString& url, bool refusing);
    // What the dialog does: accept (printing on the reception printer) or dismiss.
    void setDialogAccepts(bool accepts) { m_dialogAccepts = accepts; }
    // What the picker answers (none: cancelled).
    void setPicked(std::optional<SystemPrinter> printer) { m_picked = std::move(printer); }

    const QList<PrintJob>& jobs() const { return m_jobs; }
    int dialogsShown() const { return m_dialogs; }
    int listings() const { return m_listings; }

private:
    void spool(const QString& url, const QByteArray& pdf, const QString& jobName, bool viaDialog);

    QString m_folder;
    QList<SystemPrinter> m_printers;
    QSet<QString> m_refusing;
    bool m_listingFails = false;
    bool m_dialogAccepts = true;
    std::optional<SystemPrinter> m_picked;
    QList<PrintJob> m_jobs;
    int m_dialogs = 0;
    int m_listings = 0;
};

}  // namespace testsupport

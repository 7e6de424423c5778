#pragma once
// Printing one payment's fiscal receipt on the gym's fiscal printer on the
// local network, then confirming the printed number to the backend
// (POST "/api/owner/payments/<id>/fiscal-confirm"):
//
//   LocalPrinterService printer(owner);
//   LocalPrintResult r = co_await printer.printAndConfirm({id, row, ip, model});
//
// The driver of the printer model (services/rt_printer_drivers) prints.
// Guarantees on top of the drivers:
// - A receipt printed but not confirmed (the backend refused or was away)
//   is kept on disk (UnconfirmedFiscalReceipts); every later call for that
//   payment re-sends only the confirmation, so the paper is never printed
//   twice.
// - One print at a time per printer (model and address), in the order the
//   calls came: a second payment waits for the first one's answer.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerService;

struct LocalPrintResult {
    bool ok = false;  // printed and confirmed
    QString receiptNumber;
    std::optional<QString> error;
};

struct LocalPrintRequest {
    QString paymentId;
    QJsonObject paymentRow;  // the drivers read "description", "amount", "payment_method", "iva_rate_percent"
    QString printerIp;
    QString printerModel;
};

// The receipts this computer printed whose confirmation has not reached the
// backend yet: a JSON file {payment id: {"receipt_number", "emitted_at",
// "raw_response"}} written whole through a temporary file.
class UnconfirmedFiscalReceipts {
public:
    struct Entry {
        QString receiptNumber;
        std::optional<QString> emittedAt;
        std::optional<QJsonObject> raw;
    };
    // The program's file (in the application data folder).
    static QString defaultPath();
    explicit UnconfirmedFiscalReceipts(QString path = defaultPath());

    std::optional<Entry> find(const QString& paymentId) const;
    QStringList paymentIds() const;
    // False when the file could not be written.
    bool put(const QString& paymentId, const Entry& entry);
    bool remove(const QString& paymentId);

private:
    QJsonObject read() const;
    bool write(const QJsonObject& all);
    QString m_path;
};

class LocalPrinterService {
public:
    explicit LocalPrinterService(std::shared_ptr<OwnerService> owner,
                                 QString unconfirmedPath = UnconfirmedFiscalReceipts::defaultPath());

    // A failure also when the print went through and only the confirmation
    // failed (the text names the paper receipt's number). A payment whose
    // receipt was printed before and not confirmed is only confirmed.
    // Throws std::invalid_argument for a row with values of the wrong kind.
    QCoro::Task<LocalPrintResult> printAndConfirm(LocalPrintRequest request);
    // Re-sends the confirmation of every receipt kept on disk; the payments
    // whose confirmation got through.
    QCoro::Task<QStringList> confirmPending();

private:
    QCoro::Task<LocalPrintResult> confirm(QString paymentId, UnconfirmedFiscalReceipts::Entry entry);

    std::shared_ptr<OwnerService> m_owner;
    QString m_unconfirmedPath;
};

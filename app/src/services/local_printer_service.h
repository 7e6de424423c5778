#pragma once
// Printing one payment's fiscal receipt on the gym's fiscal printer on the
// local network, then confirming the printed number to the backend
// (POST "/api/owner/payments/<id>/fiscal-confirm").
//
//   LocalPrinterService printer(owner);
//   LocalPrintResult r = co_await printer.printAndConfirm({id, row, ip, model});
//
// This program has no printer drivers yet: the default printer answers
// "Stampa locale non disponibile" and sends nothing. Tests install a printer
// of their own with setPrinterForTesting.

#include <QJsonObject>
#include <QString>
#include <functional>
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

class LocalPrinterService {
public:
    explicit LocalPrinterService(std::shared_ptr<OwnerService> owner);

    // A failure also when the print went through and only the confirmation failed.
    QCoro::Task<LocalPrintResult> printAndConfirm(LocalPrintRequest request);

    using Printer = std::function<QCoro::Task<LocalPrintResult>(std::shared_ptr<OwnerService>, LocalPrintRequest)>;
    // An empty function restores the default.
    static void setPrinterForTesting(Printer printer);

private:
    std::shared_ptr<OwnerService> m_owner;
};

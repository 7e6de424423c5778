#pragma once
// Where the client record hands work to the desk's payment pieces: the
// renewal sheet and the printing of a receipt. The payments code installs
// them when it is in the program; until then the record says that renewals
// are not available yet, and a desk sale ends with its toast.

#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace core {
class ProviderContainer;
}

// What the record asks of the renewal sheet: the client, the plan to
// preselect, and the call that reloads the record once a renewal is recorded.
struct DeskRenewalRequest {
    QString clientId;
    QString clientName;
    std::optional<QString> planId;
    std::function<void()> onDone;
};
using DeskRenewalOpener = std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container,
                                                          DeskRenewalRequest request)>;
void setDeskRenewalOpener(DeskRenewalOpener opener);
const DeskRenewalOpener& deskRenewalOpener();

// The receipt of a recorded sale, offered for printing. The answer is an
// error text to show (printing failed or refused), or none.
struct DeskReceiptRequest {
    std::optional<QString> receiptUrl;
    std::optional<QString> paymentId;
};
using DeskReceiptPrinter = std::function<QCoro::Task<std::optional<QString>>(
    QWidget* context, core::ProviderContainer& container, DeskReceiptRequest request)>;
void setDeskReceiptPrinter(DeskReceiptPrinter printer);
const DeskReceiptPrinter& deskReceiptPrinter();

#pragma once
// Printing the receipt of a desk payment, after "Stampa ricevuta?":
//
//   std::optional<ReceiptPrintResult> r =
//       co_await ReceiptPrintService::tryPrintForPayment(api, this, receiptUrl, paymentId);
//
// With a payment id the receipt PDF is fetched from the backend under a
// loading dialog; otherwise the receipt address is printed when it is one
// of the backend's own (the session's headers never go to another host).
// The bytes print through the system print dialog of the documents module.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class QWidget;

struct ReceiptPrintResult {
    bool success = false;
    bool usedSystemDialog = false;
    // "Stampa annullata.", "Errore di stampa: …".
    std::optional<QString> error;
};

namespace ReceiptPrintService {

// None when there was nothing to print, the context went away or the
// question was declined.
QCoro::Task<std::optional<ReceiptPrintResult>> tryPrintForPayment(ApiClient& api, QWidget* context,
                                                                  std::optional<QString> receiptUrl,
                                                                  std::optional<QString> paymentId);
// A loading dialog that only the returned call closes (once; later calls do nothing).
std::function<void()> showLoadingReceiptDialog(QWidget* context);
// "Stampa ricevuta?" ("No" / "Stampa"), then the print; none when declined.
QCoro::Task<std::optional<ReceiptPrintResult>> confirmAndPrintReceiptBytes(QByteArray pdf, QWidget* context);
// The backend path of a receipt address: a path under "/api/", or an
// absolute address on the backend's own origin; none for any other.
std::optional<QString> backendPathOf(const QString& receiptUrl);

}  // namespace ReceiptPrintService

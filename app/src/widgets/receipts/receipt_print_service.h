#pragma once
// Printing the receipt of a desk payment, after "Stampa ricevuta?":
//
//   std::optional<ReceiptPrintResult> r =
//       co_await ReceiptPrintService::tryPrintForPayment(api, this, receiptUrl, paymentId);
//
// With a payment id the receipt PDF is fetched from the backend under a
// loading dialog; when that fails, the receipt address is asked about and
// downloaded (on the session's client when it is one of the backend's own
// addresses, else on a plain client without the session's headers). A view
// that went away during the fetch leaves the question to its window.
//
// The default receipt printer of this machine is the preference
// "receipt_printer_url" (the system printer's name): with one that is still
// installed, receipts go straight to it; otherwise through the system print
// dialog (widgets/receipts/receipt_printers).

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/receipts/receipt_printers.h"

class ApiClient;
class QWidget;

struct ReceiptPrintResult {
    bool success = false;
    bool usedSystemDialog = false;
    // "Stampa annullata.", "La stampante predefinita ha rifiutato il lavoro.",
    // "Impossibile scaricare la ricevuta dal server.", "Errore di stampa: …".
    std::optional<QString> error;
};

// The printer list as the printer tile shows it: the error text (none on success) and the printers.
struct PrinterListReport {
    std::optional<QString> error;
    QList<SystemPrinter> printers;
};

namespace ReceiptPrintService {

inline constexpr const char* kReceiptPrinterPref = "receipt_printer_url";

// The stored printer when it is still listed; none otherwise (also when the listing fails).
std::optional<SystemPrinter> getDefaultPrinter();
void setDefaultPrinter(const SystemPrinter& printer);
void clearDefaultPrinter();
PrinterListReport listPrintersDiagnostic();
// The system picker; the chosen printer becomes the default.
std::optional<SystemPrinter> pickAndSaveDefaultPrinter(QWidget* context);
// The default printer, or (after "Imposta stampante predefinita?") one picked now; none: print through the dialog.
QCoro::Task<std::optional<SystemPrinter>> ensurePrinterChosenWithPrompt(QWidget* context);
// Prints PDF bytes on the default printer, else through the system dialog (parent: its window).
ReceiptPrintResult printReceiptBytes(const QByteArray& pdf, const QString& jobName, QWidget* parent = nullptr);

// None when there was nothing to print, the context (and its window) went
// away or the question was declined. A failure when no PDF could be had.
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

#pragma once
// "Riconferma scontrino": settling a payment's fiscal receipt that this
// computer left unclear (LocalPrinterService's kept states). It says what is
// known ("Esito sconosciuto", "Stampato, numero non letto", printed but not
// registered), offers "Verifica" (the printer's last receipt, where its
// protocol tells it, with "È questo: conferma N. …"), "Stampato: inserisci
// numero" (the number typed from the paper) and, when the paper may not be
// out, "Non stampato: ristampa". One request at a time; the sheet cannot be
// closed while one runs.
//
//   const std::optional<LocalPrintResult> done = co_await showReceiptReconfirmSheet(this, printer, request);

#include "services/local_printer_service.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;

class ReceiptReconfirmPanel : public QWidget {
    Q_OBJECT
public:
    ReceiptReconfirmPanel(std::shared_ptr<LocalPrinterService> printer, LocalPrintRequest request, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    // The outcome of the last settling step (confirmed: the payment is done).
    const std::optional<LocalPrintResult>& result() const { return m_result; }
    // Called once the receipt is confirmed, and when "Chiudi" is pressed (not while busy).
    std::function<void()> onClose;

    QCoro::Task<void> verify();
    QCoro::Task<void> confirmNumber(QString number);
    QCoro::Task<void> reprint();

private:
    void rebuild();
    QCoro::Task<void> settle(QCoro::Task<LocalPrintResult> step);

    std::shared_ptr<LocalPrinterService> m_printer;
    LocalPrintRequest m_request;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_number = nullptr;
    bool m_busy = false;
    std::optional<LastReceiptCheck> m_check;
    std::optional<QString> m_message;
    std::optional<LocalPrintResult> m_result;
};

// Opens the panel in a centred sheet; the last result when it closed after a settling step.
QCoro::Task<std::optional<LocalPrintResult>> showReceiptReconfirmSheet(QWidget* context, std::shared_ptr<LocalPrinterService> printer,
                                                                     LocalPrintRequest request);

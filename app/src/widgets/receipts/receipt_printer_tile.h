#pragma once
// The settings tile of this machine's default receipt printer
// ("Stampante ricevuta"): the printer in use or a line saying the first
// receipt opens the print dialog, "Scegli stampante" / "Cambia stampante"
// (a sheet of the system's printers, "Scegli la stampante") and "Rimuovi".
// It reads the printer when it is built and after each change; while it
// reads, a spinner turns and the buttons wait.
//
//   rows->addWidget(new ReceiptPrinterTile());

#include "widgets/receipts/receipt_printers.h"

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class KitSpinner;
class QLabel;
class QHBoxLayout;

class ReceiptPrinterTile : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPrinterTile(QWidget* parent = nullptr);
    ~ReceiptPrinterTile() override;

    bool loading() const { return m_loading; }
    const std::optional<SystemPrinter>& printer() const { return m_printer; }

    // Reads the default printer again.
    void _refresh();
    // "Scegli stampante" / "Cambia stampante".
    QCoro::Task<void> _openPicker();
    // "Rimuovi".
    void _clear();

private:
    void rebuild();

    std::optional<SystemPrinter> m_printer;
    bool m_loading = true;
    KitSpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

#pragma once
// The operating system's printers as receipt printing sees them: a list
// (each printer with the URL that identifies it, its name and whether it is
// the system's own default), a direct print on one of them, a print through
// the system print dialog and the system's printer picker. The program's
// backend goes through the documents module (Qt print support); tests
// install their own.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

struct SystemPrinter {
    QString url;   // identifies the printer (its system name)
    QString name;  // shown
    bool isSystemDefault = false;
    bool operator==(const SystemPrinter&) const = default;
};

class ReceiptPrintBackend {
public:
    virtual ~ReceiptPrintBackend() = default;
    // Throws std::runtime_error when the printers cannot be listed.
    virtual QList<SystemPrinter> listPrinters() = 0;
    // The job straight to printer, without a dialog: false when it was refused.
    // Throws std::runtime_error when the PDF cannot be printed at all.
    virtual bool printDirect(const SystemPrinter& printer, const QByteArray& pdf, const QString& jobName) = 0;
    // The system print dialog: false when it was dismissed. Throws like printDirect.
    virtual bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName) = 0;
    // The system printer picker: none when cancelled.
    virtual std::optional<SystemPrinter> pickPrinter(QWidget* parent) = 0;
};

// The backend in use: the program's, unless one was installed.
ReceiptPrintBackend& receiptPrintBackend();
// Installs a backend (the caller keeps it); nullptr restores the program's.
void setReceiptPrintBackend(ReceiptPrintBackend* backend);

/*
 * Gives receipt printing one entry point, receiptPrintBackend(), which returns either an installed
 * backend or the built-in one. The built-in backend looks up its list, direct print and picker
 * functions in the documents module at each call and turns their output values into SystemPrinter
 * entries, booleans or exceptions.
 */
#include "widgets/receipts/receipt_printers.h"

#include "core/modules.h"
#include "widgets/plan_format_sheet.h"

#include <QStringList>

#include <stdexcept>

namespace {

// Qt's print support in the documents module, loaded on first use.
class SystemReceiptPrintBackend final : public ReceiptPrintBackend {
public:
    QList<SystemPrinter> listPrinters() override {
        using List = void(QStringList&, QString&);
        auto* list = core::moduleFunction<List>("AppDocs", "movaraListPrinters");
        if (!list) throw std::runtime_error("printing is not available");
        QStringList names;
        QString defaultName;
        list(names, defaultName);
        QList<SystemPrinter> out;
        // The system name serves as both url and shown name. If defaultName matches none of the
        // names, no printer is marked as the system's default.
        for (const QString& name : names) out.append(SystemPrinter{name, name, name == defaultName});
        return out;
    }
    bool printDirect(const SystemPrinter& printer, const QByteArray& pdf, const QString& jobName) override {
        using PrintOn = int(const QString&, const QByteArray&, const QString&, QString&);
        auto* print = core::moduleFunction<PrintOn>("AppDocs", "movaraPrintPdfOn");
        if (!print) throw std::runtime_error("printing is not available");
        QString error;
        // One number carries three outcomes: below zero throws with the text left in error, 0
        // means the job was refused, above zero means it was accepted.
        const int outcome = print(printer.url, pdf, jobName, error);
        if (outcome < 0) throw std::runtime_error(error.toStdString());
        return outcome > 0;
    }
    bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName) override {
        return printPdfWithSystemDialog(parent, pdf, jobName);
    }
    std::optional<SystemPrinter> pickPrinter(QWidget* parent) override {
        using Pick = int(QWidget*, QString&);
        auto* pick = core::moduleFunction<Pick>("AppDocs", "movaraPickPrinter");
        // Without the module this reports no choice instead of throwing, unlike the listing and
        // the direct print.
        if (!pick) return std::nullopt;
        QString name;
        if (pick(parent, name) <= 0 || name.isEmpty()) return std::nullopt;
        // The picker yields just a name; the list supplies the full entry with its system default
        // flag. A picked printer that is not listed is still returned, with that flag off.
        for (const SystemPrinter& p : listPrinters())
            if (p.url == name) return p;
        return SystemPrinter{name, name, false};
    }
};

// Returns a reference to the pointer, so the getter and the setter work on the same slot.
ReceiptPrintBackend*& installedReceiptBackend() {
    static ReceiptPrintBackend* backend = nullptr;
    return backend;
}

}  // namespace

ReceiptPrintBackend& receiptPrintBackend() {
    static SystemReceiptPrintBackend system;
    ReceiptPrintBackend* installed = installedReceiptBackend();
    return installed ? *installed : system;
}

void setReceiptPrintBackend(ReceiptPrintBackend* backend) { installedReceiptBackend() = backend; }

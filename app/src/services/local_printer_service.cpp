#include "services/local_printer_service.h"

#include "core/log.h"
#include "services/owner_service.h"

namespace {

LocalPrinterService::Printer& testPrinter() {
    static LocalPrinterService::Printer printer;
    return printer;
}

}  // namespace

LocalPrinterService::LocalPrinterService(std::shared_ptr<OwnerService> owner) : m_owner(std::move(owner)) {}

void LocalPrinterService::setPrinterForTesting(Printer printer) { testPrinter() = std::move(printer); }

QCoro::Task<LocalPrintResult> LocalPrinterService::printAndConfirm(LocalPrintRequest request) {
    if (Printer printer = testPrinter()) {
        LocalPrintResult result = co_await printer(m_owner, std::move(request));
        co_return result;
    }
    core::logLine(QStringLiteral("[LocalPrinter] no driver for model ") + request.printerModel);
    LocalPrintResult none;
    none.error = QStringLiteral("Stampa locale non disponibile");
    co_return none;
}

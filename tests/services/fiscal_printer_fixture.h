#pragma once
// Three fake fiscal printers (Epson, Custom, RCH) on 127.0.0.1, the drivers'
// port table pointed at them, and a virtual clock for the process.

#include "core/clock.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_fiscal_printers.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace fiscaltest {

class FiscalPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        for (fake::FiscalPrinterKind kind : {fake::FiscalPrinterKind::epson, fake::FiscalPrinterKind::custom, fake::FiscalPrinterKind::rch}) {
            auto printer = std::make_unique<fake::FakeFiscalPrinter>(kind);
            ASSERT_TRUE(printer->listen());
            rt_printer::setPort(printer->model(), printer->port());
            printers.push_back(std::move(printer));
        }
    }
    void TearDown() override {
        for (const auto& p : printers) rt_printer::setPort(p->model(), 0);
        printers.clear();
        rt_printer::setStubAllowed(false);
        core::Clock::setInstance(nullptr);
    }

    fake::FakeFiscalPrinter& printer(fake::FiscalPrinterKind kind) { return *printers[size_t(kind)]; }
    fake::FakeFiscalPrinter& epson() { return printer(fake::FiscalPrinterKind::epson); }
    fake::FakeFiscalPrinter& custom() { return printer(fake::FiscalPrinterKind::custom); }
    fake::FakeFiscalPrinter& rch() { return printer(fake::FiscalPrinterKind::rch); }

    // One print of row on the printer of kind, through the model's driver.
    RtPrintOutcome print(fake::FiscalPrinterKind kind, const QJsonObject& row, const QString& ip = QStringLiteral("127.0.0.1")) {
        std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(fake::fiscalPrinterModel(kind));
        return testsupport::run(driver->printScontrino(row, ip));
    }

    core::VirtualClock clock;
    std::vector<std::unique_ptr<fake::FakeFiscalPrinter>> printers;
};

inline const fake::FiscalPrinterKind kAllKinds[] = {fake::FiscalPrinterKind::epson, fake::FiscalPrinterKind::custom,
                                                    fake::FiscalPrinterKind::rch};

}  // namespace fiscaltest

#pragma once
// Three fake fiscal printers (Epson, Custom, RCH) on 127.0.0.1 with the
// drivers' port table pointed at them, and a fixture that adds a virtual
// clock for the process.

#include "core/clock.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_fiscal_printers.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fiscaltest {

inline const fake::FiscalPrinterKind kAllKinds[] = {fake::FiscalPrinterKind::epson, fake::FiscalPrinterKind::custom,
                                                    fake::FiscalPrinterKind::rch};

// The three printers while it lives (the port table restored afterwards).
class FakePrinterTrio {
public:
    FakePrinterTrio() {
        for (fake::FiscalPrinterKind kind : kAllKinds) {
            auto printer = std::make_unique<fake::FakeFiscalPrinter>(kind);
            m_listening = printer->listen() && m_listening;
            rt_printer::setPort(printer->model(), printer->port());
            m_printers.push_back(std::move(printer));
        }
    }
    ~FakePrinterTrio() {
        for (const auto& p : m_printers) rt_printer::setPort(p->model(), 0);
        rt_printer::setStubAllowed(false);
    }
    bool listening() const { return m_listening; }
    fake::FakeFiscalPrinter& operator[](fake::FiscalPrinterKind kind) { return *m_printers[size_t(kind)]; }

private:
    bool m_listening = true;
    std::vector<std::unique_ptr<fake::FakeFiscalPrinter>> m_printers;
};

class FiscalPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        trio = std::make_unique<FakePrinterTrio>();
        ASSERT_TRUE(trio->listening());
    }
    void TearDown() override {
        trio.reset();
        core::Clock::setInstance(nullptr);
    }

    fake::FakeFiscalPrinter& printer(fake::FiscalPrinterKind kind) { return (*trio)[kind]; }
    fake::FakeFiscalPrinter& epson() { return printer(fake::FiscalPrinterKind::epson); }
    fake::FakeFiscalPrinter& custom() { return printer(fake::FiscalPrinterKind::custom); }
    fake::FakeFiscalPrinter& rch() { return printer(fake::FiscalPrinterKind::rch); }

    // One print of row on the printer of kind, through the model's driver.
    RtPrintOutcome print(fake::FiscalPrinterKind kind, const QJsonObject& row, const QString& ip = QStringLiteral("127.0.0.1")) {
        std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor(fake::fiscalPrinterModel(kind));
        return testsupport::run(driver->printScontrino(row, ip));
    }

    core::VirtualClock clock;
    std::unique_ptr<FakePrinterTrio> trio;
};

}  // namespace fiscaltest

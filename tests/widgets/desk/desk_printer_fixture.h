#pragma once
// The desk's payment list over the demo backend with the demo gym's fiscal
// printer (a fake Epson at 127.0.0.40) and no receipt kept from an earlier
// test: cash payments recorded through the backend's route, a row's menu
// opened through the list's painted zone and an entry picked as a person does.

#include "desk_sheets_fixture.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_fiscal_printers.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/receipts/fiscal_print_action.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QTest>

namespace testsupport {

class DeskPrinterTest : public DeskSheetsTest {
protected:
    void SetUp() override {
        DeskSheetsTest::SetUp();
        QFile::remove(UnconfirmedFiscalReceipts::defaultPath());
        ASSERT_TRUE(epson.listen(QHostAddress(QStringLiteral("127.0.0.40"))));
        rt_printer::setPort(epson.model(), epson.port());
    }
    void TearDown() override {
        rt_printer::setPort(epson.model(), 0);
        DeskSheetsTest::TearDown();
    }
    PaymentsDetailSheet* paymentsSheet() const { return shown<PaymentsDetailSheet>(QStringLiteral("paymentsDetailSheet")); }
    // A cash payment recorded at the desk (for that member when one is named); its id.
    QString recordCash(double amount, const QString& description, const QString& clientId = {}) {
        QJsonObject body{{"amount", amount}, {"method", "cash"}, {"description", description}};
        if (!clientId.isEmpty()) body.insert(QStringLiteral("client_id"), clientId);
        std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
        const http::HttpResponse r = run(api->post(QStringLiteral("/api/owner/payments/manual"), http::Body::fromJson(body)));
        return r.data.toObject().value("payment_id").toString();
    }
    const payments_detail::Entry* entry(const QString& id) const {
        for (const payments_detail::Entry& e : paymentsSheet()->entries())
            if (e.id == id) return &e;
        return nullptr;
    }
    // Opens the row's menu through its painted zone.
    void clickMenu(const QString& id) {
        PaymentsListView* view = paymentsSheet()->listView();
        ASSERT_TRUE(view && view->isVisible());
        const int row = view->paymentsModel()->rowOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        view->scrollTo(view->paymentsModel()->index(row));
        settle();
        const QRect r = view->zoneRect(row, PaymentsListView::Zone::menu);
        ASSERT_FALSE(r.isEmpty()) << id.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    bool menuOffers(const QString& label) { return menuEntryLabelled(window.get(), label) != nullptr; }
    void choose(const QString& label) {
        QWidget* item = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (item = menuEntryLabelled(window.get(), label)) != nullptr; })) << label.toStdString();
        clickThrough(window.get(), item);
        settle();
    }

    fake::FakeFiscalPrinter epson{fake::FiscalPrinterKind::epson};
};

}  // namespace testsupport

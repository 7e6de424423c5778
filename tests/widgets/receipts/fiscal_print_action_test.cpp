// The receipt actions of the desk's payment list: a cash payment recorded at
// the desk waits for its fiscal receipt and offers "Stampa scontrino"; it
// prints once on the gym's printer and the row says so at once; a print whose
// answer was lost offers "Riconferma scontrino" and is settled with the
// number typed from the paper, never printed a second time.

#include "widgets/receipts/fiscal_print_action.h"

#include "../desk/desk_printer_fixture.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_card_payments.h"
#include "support/fake_fiscal_printers.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"

#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QTest>

namespace {

using payments_detail::Entry;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// Drives the payment sheet against a fake printer and a fake backend, following two cash payments
// from waiting to confirmed. The first goes through the row's menu and prints normally; the second
// prints but loses its answer and is closed by typing the number. Each step waits for a toast or a
// row state before the next one, because the actions finish asynchronously. The order matters: the
// printer fault is set after the first receipt, and the final counts cover both payments.
class FiscalPrintActionTest : public testsupport::DeskPrinterTest {
protected:
    PaymentsDetailSheet* sheet() const { return paymentsSheet(); }
    QString record(double amount, const QString& description) { return recordCash(amount, description); }
    // Held by the fixture, so it outlives the test body in which the sheet is started.
    Pending<std::monostate> presented;
};

TEST_F(FiscalPrintActionTest, ACashPaymentPrintsOnceFromTheListAndALostAnswerIsSettledByRiconferma) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The returned id is the key for what follows: finding the row, running its action and asking
    // the backend for the receipt number.
    const QString paid = record(35, QStringLiteral("Ingresso singolo"));
    const QString lost = record(50, QStringLiteral("Mensile open"));
    ASSERT_FALSE(paid.isEmpty());
    window->resize(1000, 760);
    start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
    // The sheet does not exist until it is shown, so the pointer is tested before its loading
    // state.
    ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loading(); }));
    settle();
    ASSERT_TRUE(entry(paid));
    EXPECT_EQ(entry(paid)->data.value("fiscal_status").toString(), QStringLiteral("pending_local"));
    EXPECT_EQ(fiscalPrintActionFor(entry(paid)->data), QStringLiteral("print_fiscal"));

    clickMenu(paid);
    choose(QStringLiteral("Stampa scontrino"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino stampato: N. 0012-0001")));
    ASSERT_EQ(epson.roll().size(), 1);
    // The printer works in cents: 35 euros arrive as 3500.
    EXPECT_EQ(epson.roll()[0].cents, 3500);
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), paid), QStringLiteral("0012-0001"));
    // The row is looked up again on every poll and may be absent at that moment, so it is tested
    // before its status is read.
    ASSERT_TRUE(waitUntil([&] { return entry(paid) && entry(paid)->data.value("fiscal_status") == QLatin1String("ok"); }));
    EXPECT_TRUE(fiscalPrintActionFor(entry(paid)->data).isEmpty()) << "the row offers no second print";
    clickMenu(paid);
    EXPECT_FALSE(menuOffers(QStringLiteral("Stampa scontrino")));
    // Closes the menu opened for the check; the key goes to the window when no widget has the
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();

    // From here the paper comes out but the answer does not arrive, so the desk cannot tell
    // whether it printed.
    epson.setFault(fake::PrinterFault::printedThenLost);
    sheet()->runAction(lost, QStringLiteral("print_fiscal"));
    ASSERT_TRUE(waitToast(QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".")));
    ASSERT_TRUE(waitUntil([&] { return !sheet()->rowBusy(lost); }));
    EXPECT_EQ(fiscalPrintActionFor(entry(lost)->data), QStringLiteral("reconfirm_fiscal"));
    // Calling the action directly gets past the menu, which no longer offers it for this row.
    sheet()->runAction(lost, QStringLiteral("print_fiscal"));  // a second tap of an old menu: refused, nothing printed
    ASSERT_TRUE(waitUntil([&] { return !sheet()->rowBusy(lost); }));
    // One request for each payment; the refused attempt never reached the printer.
    EXPECT_EQ(epson.requests().size(), 2);

    sheet()->runAction(lost, QStringLiteral("reconfirm_fiscal"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("reconfirmNumber")));
    EXPECT_EQ(shownText(QStringLiteral("reconfirmHeadline")), QStringLiteral("Esito sconosciuto"));
    // The number following the first receipt's 0012-0001, as it would be read from the paper.
    shown<QLineEdit>(QStringLiteral("reconfirmNumber"))->setText(QStringLiteral("0012-0002"));
    press(QStringLiteral("reconfirmTypedSend"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino registrato: N. 0012-0002")));
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), lost), QStringLiteral("0012-0002"));
    ASSERT_TRUE(waitUntil([&] { return entry(lost) && entry(lost)->data.value("fiscal_status") == QLatin1String("ok"); }));
    // The lost print did produce paper, and settling it by number added no third receipt.
    EXPECT_EQ(epson.receiptsPrinted(), 2) << "one paper receipt per payment";
}

}  // namespace

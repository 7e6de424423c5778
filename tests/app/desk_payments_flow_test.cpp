// The desk's money in the whole program, as demo.owner uses it on the demo
// backend. Milano (card payments): from the CRM's payments-due banner the
// client's record, where "Rinnova" renews on the card terminal (the
// simulated tap) and by the checkout QR (the demo page paid over HTTP), each
// receipt printed after "Stampa ricevuta?"; "Gestisci" settles a due row by
// POS and prints; the dashboard's "Cash" card lists the payments, one
// cancelled and one credited. Torino (payments by hand): the month's
// "Registra" records an income, and "Rinnova" renews at the desk after the
// hand confirmation. A personal-training pack sold from the record asks
// "Stampa ricevuta?" and prints the sale's receipt. With
// MOVARA_SCREENSHOT_DIR set each step is kept as a picture
// (scripts/screenshot-desk-payments).

#include "config/client_colors.h"
#include "core/close_hold.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "models/user.h"
#include "providers/gym_providers.h"
#include "screens/owner/crm/owner_crm_screen.h"
#include "screens/shell/shell_back.h"
#include "widgets/glass.h"
#include "screens/desk/staff_plan_selector.h"
#include "screens/desk/staff_member_profile.h"
#include "app_flow_fixture.h"
#include "support/fake_card_payments.h"
#include "support/fake_desk_devices.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/pdf_text.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/client_record/client_record_packs.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/desk/record_payment_sheet.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/desk/renewals_due_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QTest>

namespace desk_payments_flow_test {

// Fixture for the desk's money flows. It swaps the print dialog for a hook that keeps each
// receipt's PDF in `printed`, and its helpers walk from the CRM to the record to the renewal
// sheet. Those helpers use ASSERT, which leaves just the helper itself, so a caller has to look at
// HasFatalFailure() after each one or it would go on with sheets that never opened.
class DeskPaymentsFlowTest : public testsupport::AppFlowTest {
protected:
    void SetUp() override {
        AppFlowTest::SetUp();
        // The pictures of the light look come from the same run.
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        // Printing is caught here, so no system dialog can hold up the run. Returning true tells
        // the caller that the receipt was printed.
        PlanFileDialogs dialogs;
        dialogs.print = [this](QWidget*, const QByteArray& pdf, const QString&) {
            printed.append(pdf);
            return true;
        };
        setPlanFileDialogsForTesting(dialogs);
    }
    void TearDown() override {
        // The hook captured `this`, so it is cleared while the fixture still exists; left in
        // place, a later print would call into a destroyed object.
        setPlanFileDialogsForTesting({});
        AppFlowTest::TearDown();
    }
    // Returns once the router stands exactly at "/owner", the owner's landing page. The size is a
    // parameter so that a test can take its pictures at another one.
    void openApp(QSize size = QSize(1440, 900)) {
        ASSERT_TRUE(openAppAs(QStringLiteral("demo.owner"), size, [](const QString& at) { return at == QStringLiteral("/owner"); }));
    }
    // Looks the sheet up again at each call and gives null when none is shown. The flows close and
    // reopen renewals several times, so a kept pointer could belong to a sheet already gone.
    RenewalSheet* renewal() const { return shown<RenewalSheet>(QStringLiteral("renewalSheet")); }
    // "Rinnova" in the open record: the sheet with its plans loaded, the first plan, "Avanti".
    void renewFromRecord() {
        tap(QStringLiteral("subscriptionsRenew"));
        // The null test comes first because the sheet may not be up on the first polls. The plans
        // must be loaded and not empty, since first() is taken from them just below.
        ASSERT_TRUE(until([&] { return renewal() && !renewal()->loadingPlans() && !renewal()->plans().isEmpty(); }));
        quiet();
        // The plan's tile is named after its id, so the name is built from the loaded list instead
        // of a fixed plan; the helper then works for either gym.
        tap(QStringLiteral("renewalPlan_") + renewal()->plans().first().value("id").toString());
        press(QStringLiteral("renewalNext"));
        // The helper ends on the summary step, where the callers choose the payment method and
        // confirm.
        ASSERT_EQ(renewal()->step(), RenewalSheet::Step::summary);
    }
    // Answers "Stampa ricevuta?" with "Stampa"; the receipt's PDF comes to the printer.
    void printReceipt() {
        // The count is taken before the press because `printed` keeps the receipts of earlier
        // steps. In the long Milano flow the terminal receipt takes it from 0 to 1, the QR one
        // from 1 to 2 and the due row's from 2 to 3.
        const qsizetype before = printed.size();
        press(QStringLiteral("receiptPrintYes"));
        ASSERT_TRUE(until([&] { return printed.size() == before + 1; }));
        EXPECT_EQ(testsupport::pdfPageCount(printed.last()), 1);
    }
    // The CRM, the banner's first client, "Rinnova" in the record.
    void renewFromCrm() {
        // Each stage is checked before the next: without the returns, a CRM that failed to load
        // would be followed by clicks on a banner that isn't there.
        openCrm();
        if (HasFatalFailure()) return;
        openRecordFromBanner();
        if (HasFatalFailure()) return;
        renewFromRecord();
    }
    // Waits for a step and gives false if it doesn't come. The sheet is looked up on each poll, so
    // one that closes meanwhile counts as "not there" instead of being read through a dead
    // pointer.
    bool stepIs(RenewalSheet::Step step) {
        return until([&] { return renewal() && renewal()->step() == step; });
    }
    void openCrm() {
        app->router()->go(QStringLiteral("/owner/crm"));
        // The screen alone is not enough: the banner must be showing too, because
        // openRecordFromBanner() reads it without waiting.
        ASSERT_TRUE(until([&] {
            auto* crm = shown<OwnerCrmScreen>(QStringLiteral("ownerCrmScreen"));
            return crm && !crm->loading() && shown(QStringLiteral("paymentsDueBanner"));
        }));
        quiet();
    }
    // The first row of the banner opens the client's record.
    void openRecordFromBanner() {
        QWidget* banner = shown(QStringLiteral("paymentsDueBanner"));
        ASSERT_TRUE(banner);
        // value(0) gives a null pointer on an empty list, where first() would be invalid, so a
        // banner with no rows ends in the assertion below.
        QWidget* row = banner->findChildren<QWidget*>(QStringLiteral("paymentsDueRow")).value(0);
        ASSERT_TRUE(row);
        // The click point is the centre of the row's own rect, as mouseClick takes coordinates
        // local to the widget it is given.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // When the record doesn't open, what is on the screen is gathered for the failure message:
        // the names of the visible widgets in the details sheet, if that one is up, then the
        // visible label texts.
        if (!waitShown(QStringLiteral("subscriptionsRenew"))) {
            QStringList names;
            if (QWidget* sheet = shown(QStringLiteral("clientFullDetailsSheet")))
                for (QWidget* w : sheet->findChildren<QWidget*>())
                    if (w->isVisible() && !w->objectName().isEmpty()) names << w->objectName();
            // Labels of three characters or fewer are left out and longer ones cut to 40, which
            // keeps the message readable.
            for (QLabel* l : app->findChildren<QLabel*>())
                if (l->isVisible() && l->window() == app.get() && l->text().size() > 3) names << l->text().left(40);
            // ADD_FAILURE is not fatal, so it reports the names and goes on; the assertion below
            // is what sets the fatal failure that callers look for.
            ADD_FAILURE() << names.join(" | ").toStdString();
        }
        ASSERT_TRUE(waitShown(QStringLiteral("subscriptionsRenew")));
        quiet();
    }
    // Closes the topmost sheet or dialog and tells whether it did, so `while (closeTop())
    // quiet();` clears a whole stack of them and stops by itself.
    bool closeTop() { return closeTopModalEntry(app.get()); }

    // The PDFs in the order they were printed, so last() is the receipt of the step just done.
    QList<QByteArray> printed;
};

// One long run on a single backend: the steps share its state and the window, so their order
// matters. The Milano part leaves its sheets closed before the dashboard is opened, and the switch
// to Torino comes after the checks on Milano's payments.
TEST_F(DeskPaymentsFlowTest, TheDemoOwnerRenewsRecordsAndWorksTheReceiptBookInMilanoAndTorino) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);  // no tour over the desk's sheets
    openApp();
    if (HasFatalFailure()) return;

    // Milano: the banner, the record, "Rinnova" on the terminal with the simulated tap.
    openCrm();
    if (HasFatalFailure()) return;
    keep(QStringLiteral("flow-crm-banner"));
    openRecordFromBanner();
    if (HasFatalFailure()) return;
    renewFromRecord();
    if (HasFatalFailure()) return;
    tap(QStringLiteral("renewalMethod_card"));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(waitShown(QStringLiteral("renewalSimulateTap"))) << "the demo terminal runs in test mode";
    keep(QStringLiteral("flow-renewal-terminal"));
    press(QStringLiteral("renewalSimulateTap"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    printReceipt();
    if (HasFatalFailure()) return;
    EXPECT_EQ(fake::terminalPayments(backend.gym()).size(), 1) << "one terminal payment";
    press(QStringLiteral("renewalClose"));
    // The next renewal finds its sheet by the same object name, so this one must be gone first, or
    // the helper could take the closing sheet for the new one.
    ASSERT_TRUE(until([&] { return !renewal(); }));

    // By the checkout QR: the client pays on the demo page.
    renewFromRecord();
    if (HasFatalFailure()) return;
    tap(QStringLiteral("renewalMethod_qr"));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(until([&] { return renewal() && renewal()->checkoutUrl().has_value(); }));
    keep(QStringLiteral("flow-renewal-qr"));
    // The address is copied out while the QR is still shown, because the sheet moves on by itself
    // once the payment arrives.
    const QString url = *renewal()->checkoutUrl();
    QNetworkAccessManager net;
    // A real HTTP POST stands in for the client's phone. The body is empty, and the content type
    // is set because Qt expects one on a POST.
    QNetworkRequest payRequest(QUrl(url + QStringLiteral("/pay")));
    payRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* paid = net.post(payRequest, QByteArray());
    ASSERT_TRUE(until([&] { return paid->isFinished(); }));
    EXPECT_EQ(paid->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The reply is released from the event loop, not deleted on the spot, as Qt asks for network
    // replies.
    paid->deleteLater();
    // Nothing in the window was pressed since the payment, so reaching success shows that the
    // sheet learnt of it on its own.
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    printReceipt();
    if (HasFatalFailure()) return;
    press(QStringLiteral("renewalClose"));
    ASSERT_TRUE(until([&] { return !renewal(); }));
    // The record is closed to bring the CRM and its banner back to the front, where "Gestisci" is.
    ASSERT_TRUE(closeTop());
    quiet();

    // "Gestisci": a due row settled by POS, its receipt printed over the reloaded list.
    ASSERT_TRUE(until([&] { return shown(QStringLiteral("paymentsDueManage")) != nullptr; }));
    press(QStringLiteral("paymentsDueManage"));
    RenewalsDueBody* due = nullptr;
    // The pointer is assigned inside the condition, so the body that passed the loading test is
    // the very one used below.
    ASSERT_TRUE(until([&] { return (due = shown<RenewalsDueBody>(QStringLiteral("renewalsDueBody"))) && !due->loading(); }));
    RenewalsDueRow* row = nullptr;
    // Keeps the first visible row and passes over the others; which member that is depends on the
    // demo data, so nothing below relies on a name.
    for (RenewalsDueRow* r : due->findChildren<RenewalsDueRow*>())
        if (r->isVisible() && !row) row = r;
    ASSERT_TRUE(row) << "the demo gym has renewals due";
    row->toggle();
    quiet();
    tap(QStringLiteral("renewalsDueMethod_pos"));
    // A desk offer may come between the method and the confirmation. Full price is chosen when it
    // does, so the flow goes on the same way with or without one.
    if (shown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(waitShown(QStringLiteral("renewalsDueReceived")));
    keep(QStringLiteral("flow-renewals-due-confirm"));
    tap(QStringLiteral("renewalsDueReceived"));
    // Just the start of the toast is compared, because the rest depends on the row that was
    // picked.
    ASSERT_TRUE(until([&] { return toast().startsWith(QStringLiteral("Rinnovo registrato per ")); }));
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes"))) << "the receipt is still offered";
    printReceipt();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(closeTop());
    quiet();

    // The dashboard's "Cash" card: one payment cancelled, one credited, through the list.
    app->router()->go(QStringLiteral("/owner"));
    tap(QStringLiteral("ownerMonthCard"));
    tap(QStringLiteral("revenueCashCard"));
    PaymentsDetailSheet* list = nullptr;
    ASSERT_TRUE(until([&] { return (list = shown<PaymentsDetailSheet>(QStringLiteral("paymentsDetailSheet"))) && !list->loading(); }));
    keep(QStringLiteral("flow-payments-cash"));
    QString cancelId, creditId;
    // Picks two different payments in one pass. The first row with "storno" in its menu becomes
    // the credit, and the else keeps that row from being taken for the cancellation too. If rows A
    // and B both offer both actions, A is credited and B, already past the first test, is
    // cancelled, unless its id starts with "pay-recent".
    for (const payments_detail::RowLook& l : list->looks()) {
        if (l.menu.contains(QStringLiteral("storno")) && creditId.isEmpty()) creditId = l.id;
        else if (l.menu.contains(QStringLiteral("cancel")) && cancelId.isEmpty() && !l.id.startsWith(QStringLiteral("pay-recent"))) cancelId = l.id;
    }
    ASSERT_FALSE(cancelId.isEmpty());
    ASSERT_FALSE(creditId.isEmpty());
    // Opens the menu of the payment with the given id and chooses the entry with the given label.
    // Its assertions leave just the lambda, so the callers check HasFatalFailure() after it.
    const auto menuOf = [&](const QString& id, const QString& entry) {
        PaymentsListView* view = list->listView();
        // The row is looked up by id at each call, so a reload that moves the payments between two
        // actions does no harm.
        const int r = view->paymentsModel()->rowOf(id);
        ASSERT_GE(r, 0);
        // Scrolling comes before zoneRect(): the click goes to the viewport, and a rect taken
        // earlier would point at the place the row had before the scroll.
        view->scrollTo(view->paymentsModel()->index(r));
        quiet();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->zoneRect(r, PaymentsListView::Zone::menu).center());
        QWidget* choice = nullptr;
        ASSERT_TRUE(until([&] { return (choice = testsupport::menuEntryLabelled(app.get(), entry)) != nullptr; })) << entry.toStdString();
        // The menu entry may open a further dialog; quiet() lets it settle before the caller looks
        // for its fields.
        testsupport::clickThrough(app.get(), choice);
        quiet();
    };
    menuOf(cancelId, QStringLiteral("Annulla pagamento"));
    if (HasFatalFailure()) return;
    auto* reason = waitShown<QLineEdit>(QStringLiteral("paymentsReason"));
    ASSERT_TRUE(reason);
    reason->setText(QStringLiteral("Doppia registrazione"));
    press(QStringLiteral("paymentsReasonConfirm"));
    ASSERT_TRUE(until([&] { return toast().startsWith(QStringLiteral("Pagamento annullato. NC-")); })) << toast().toStdString();
    // The cancellation reloads the list. The next menu waits for that, or its click could land on
    // rows about to be replaced.
    ASSERT_TRUE(until([&] { return !list->loading(); }));
    quiet();
    menuOf(creditId, QStringLiteral("Storno parziale"));
    if (HasFatalFailure()) return;
    auto* amount = waitShown<QLineEdit>(QStringLiteral("paymentsStornoAmount"));
    ASSERT_TRUE(amount);
    // Typed with a decimal comma, as the desk writes amounts.
    amount->setText(QStringLiteral("5,00"));
    shown<QLineEdit>(QStringLiteral("paymentsReason"))->setText(QStringLiteral("Sconto concordato"));
    keep(QStringLiteral("flow-payments-storno"));
    press(QStringLiteral("paymentsStornoConfirm"));
    ASSERT_TRUE(until([&] { return toast().startsWith(QStringLiteral("Storno registrato")); })) << toast().toStdString();
    // The fake gym lists the actions it received in order, so the two checks below prove which
    // payment each went to and that the cancellation came first.
    const QList<QJsonObject> actions = fake::paymentActionsSeen(backend.gym());
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions.at(0).value("path").toString().endsWith(cancelId + QStringLiteral("/cancel")));
    EXPECT_TRUE(actions.at(1).value("path").toString().endsWith(creditId + QStringLiteral("/storno")));
    ASSERT_TRUE(until([&] { return !list->loading(); }));
    ASSERT_TRUE(closeTop());
    quiet();

    // Torino takes payments by hand: "Registra" records an income.
    // The switch of gym as the program makes it: through the loading page, back on the dashboard.
    GymInfo torino;
    // The pending gym is set before the router goes to the loading page, so the page finds it
    // there when it opens.
    torino.id = QStringLiteral("g2");
    torino.name = QStringLiteral("Movara Fitness Torino");
    session->container().notifier(pendingGymSwitchProvider).set(std::optional<GymInfo>(torino));
    app->router()->go(QStringLiteral("/loading"));
    // The location alone would not prove the switch, as the program was on "/owner" in Milano too.
    // The active gym has to be "g2" and the month card visible as well.
    ASSERT_TRUE(until([&] {
        return app->router()->location() == QStringLiteral("/owner") && session->container().read(activeGymIdProvider) == QStringLiteral("g2") &&
               shown(QStringLiteral("ownerMonthCard")) != nullptr;
    }));
    quiet();
    while (closeTop()) quiet();
    tap(QStringLiteral("ownerMonthCard"));
    press(QStringLiteral("revenueRecordPayment"));
    RecordPaymentSheet* record = nullptr;
    ASSERT_TRUE(until([&] { return (record = shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet"))) && !record->loadingMembers(); }));
    tap(QStringLiteral("recordKind_other"));
    // The texts are typed key by key into the focused field, so they pass through its input
    // handling as a person's would.
    for (const auto& [field, text] : {std::pair{"recordAmount", "12,50"}, std::pair{"recordDescription", "Ingresso giornaliero"}}) {
        auto* edit = waitShown<QLineEdit>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    quiet();
    keep(QStringLiteral("flow-record-income"));
    press(QStringLiteral("recordSubmit"));
    ASSERT_TRUE(until([&] { return !shown(QStringLiteral("recordPaymentSheet")); }));
    const QList<fake::RecordedRequest> manual = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/payments/manual"));
    ASSERT_EQ(manual.size(), 1);
    // The "12,50" typed with a comma must leave as the number 12.5. That value is exact in binary,
    // so comparing doubles for equality is sound here.
    EXPECT_EQ(manual.first().jsonObject().value("amount").toDouble(), 12.5);
    while (closeTop()) quiet();

    // "Rinnova" at the desk, after "Il pagamento è andato a buon fine?".
    renewFromCrm();
    if (HasFatalFailure()) return;
    // This gym has no card terminal in the flow: the sheet is in manual mode, so cash is offered
    // and the card isn't.
    EXPECT_EQ(renewal()->paymentMode(), QStringLiteral("manual"));
    EXPECT_TRUE(shown(QStringLiteral("renewalMethod_cash")));
    EXPECT_FALSE(shown(QStringLiteral("renewalMethod_card"))) << "only \"Paga al banco\"";
    press(QStringLiteral("renewalConfirm"));
    // Either the offer or the confirmation may come first, so the wait ends on whichever shows;
    // the next line then clears the offer if it was that one.
    ASSERT_TRUE(until([&] { return shown(QStringLiteral("deskOfferFullPrice")) || shown(QStringLiteral("manualPaymentYes")); }));
    if (shown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(waitShown(QStringLiteral("manualPaymentYes")));
    keep(QStringLiteral("flow-renewal-manual-confirmation"));
    // Counted while the confirmation stands open, so the one extra request below is tied to the
    // "yes" and not to the confirm button before it.
    const int renewsBefore = int(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew")).size());
    press(QStringLiteral("manualPaymentYes"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success));
    EXPECT_EQ(int(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew")).size()), renewsBefore + 1);
    // This receipt is declined, so nothing is added to `printed`. A question that isn't up yet is
    // given time to appear before the press.
    if (shown(QStringLiteral("receiptPrintNo")) || waitShown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
    keep(QStringLiteral("flow-renewal-manual-success"));
}

// Sells a pack from the client's record and follows it to three places: the request sent, the
// printed receipt and the record's own list of packs.
TEST_F(DeskPaymentsFlowTest, ThePackSoldFromTheRecordAsksToPrintItsReceipt) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    openApp();
    if (HasFatalFailure()) return;
    openCrm();
    if (HasFatalFailure()) return;
    openRecordFromBanner();
    if (HasFatalFailure()) return;
    auto* packs = waitShown<RecordPtPacksSection>(QStringLiteral("recordPtPacks"));
    ASSERT_TRUE(packs);
    // The list must have finished loading before its size is taken; a count made too early would
    // be too low and spoil the comparison at the end.
    ASSERT_TRUE(until([&] { return !packs->loading(); }));
    const int packsBefore = int(packs->packs().size());
    tap(QStringLiteral("ptPacksSell"));
    SellPtPackSheet* sale = nullptr;
    ASSERT_TRUE(until([&] { return (sale = shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet"))) && !sale->loading(); }));
    tap(QStringLiteral("ptSalePackTile"));
    ASSERT_TRUE(sale->selectedPack()) << "the desk catalogue has packs";
    // The pack's id is read from the tile while the sale is still on screen, so the path expected
    // below names the pack offered there and not a fixed one.
    const QString sellPath = QStringLiteral("/api/staff/pt-packs/") + shown(QStringLiteral("ptSalePackTile"))->property("packId").toString() +
                             QStringLiteral("/sell");
    keep(QStringLiteral("flow-pack-sale"));
    press(QStringLiteral("ptSaleSubmit"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskTender_pos")));
    tap(QStringLiteral("deskTender_pos"));
    press(QStringLiteral("deskTenderConfirm"));
    ASSERT_TRUE(until([&] { return toast().startsWith(QStringLiteral("Pacchetto venduto: ")); })) << toast().toStdString();
    // The size is asserted first because the next line takes first() from the same list.
    ASSERT_EQ(backend.requests(QStringLiteral("POST"), sellPath).size(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), sellPath).first().jsonObject().value("method").toString(), QStringLiteral("pos"));
    // "Stampa ricevuta?" over the record; "Stampa" prints the sale's own receipt.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    keep(QStringLiteral("flow-pack-sale-print"));
    printReceipt();
    if (HasFatalFailure()) return;
    const QString text = testsupport::pdfText(printed.last());
    // The client's name in the PDF's text ties the receipt to this record; a page count alone
    // would pass for anybody's receipt.
    EXPECT_TRUE(text.contains(packs->clientName())) << text.toStdString();
    // The section reloads after the sale, so the wait asks for both the end of loading and exactly
    // one pack more than before.
    ASSERT_TRUE(until([&] { return !packs->loading() && int(packs->packs().size()) == packsBefore + 1; }));
}

// A lost answer in the whole program: a cash renewal whose answer the
// backend dropped after renewing shows "Esito non confermato" with
// "Verifica", which finds it renewed, once; a card refund in the payments
// ledger ("Impostazioni" → "Pagamenti") whose answer was lost shows its row
// "ESITO NON CONFERMATO" with "Verifica" and offers no second refund until
// the ledger answers. At 1440x900, or the pictures' size
// (scripts/screenshot-money-unconfirmed: 1000x700 too).
TEST_F(DeskPaymentsFlowTest, ALostAnswerShowsEsitoNonConfermatoOnTheRenewalAndTheLedgerUntilVerified) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    // "1000x700" splits into two parts and gives that size. An unset variable splits into a single
    // empty part, so the size falls back to 1440x900.
    const QStringList asked = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    openApp(asked.size() == 2 ? QSize(asked[0].toInt(), asked[1].toInt()) : QSize(1440, 900));
    if (HasFatalFailure()) return;

    // A card renewal whose payment's creation lost its answer while the
    // sheet stays open: "Esito non confermato" with "Verifica". No read names
    // the payment, so the desk is asked to look at the reader; it is waiting
    // for the card, and the payment asked again with its key is the one made.
    renewFromCrm();
    if (HasFatalFailure()) return;
    // The fault is applied after the backend has done the work: the payment exists, but the sheet
    // gets no answer. It is set before the confirmation that is to hit it.
    backend.faultAfterApplying(QStringLiteral("POST"), QStringLiteral("/api/terminal/process-custom-payment"), fake::AfterApply::drop);
    tap(QStringLiteral("renewalMethod_card"));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(until([&] { return renewal() && renewal()->cardPaymentUnknown() && renewal()->step() == RenewalSheet::Step::error; }));
    ASSERT_TRUE(shown<AppActionButton>(QStringLiteral("renewalRetry")));
    // The button keeps the name of the plain retry, so its label is what tells that it checks the
    // outcome instead of sending again.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalRetry"))->label(), QStringLiteral("Verifica"));
    keep(QStringLiteral("money-card-renewal-creation-lost"));
    const QString create = QStringLiteral("/api/terminal/process-custom-payment");
    // Both counts are taken after the lost answer and so already include that request and the
    // payment it made. Anything added later is a repeat.
    const int created = backend.count(QStringLiteral("POST"), create);
    const int paymentsMade = int(fake::terminalPayments(backend.gym()).size());
    press(QStringLiteral("renewalRetry"));
    ASSERT_TRUE(until([&] { return shown(QStringLiteral("moneyOutcomeNotApplied")) != nullptr; })) << "the desk is asked to look at the reader";
    EXPECT_EQ(backend.count(QStringLiteral("POST"), create), created) << "nothing sent by the check";
    press(QStringLiteral("moneyOutcomeNotApplied"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(until([&] { return renewal() && renewal()->step() == RenewalSheet::Step::posWaiting && renewal()->paymentIntentId(); }))
        << "asked again with its key: answered with the payment it made, and followed";
    // Payments are compared here, not requests: the second confirmation may well send the POST
    // again, but with the same key it must come back with the payment already made.
    EXPECT_EQ(int(fake::terminalPayments(backend.gym()).size()), paymentsMade) << "no second payment on the reader";
    press(QStringLiteral("renewalCancelPayment"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary)) << "taken off the reader";
    while (closeTop()) quiet();

    // A card renewal left on the reader: the sheet went while the reader
    // waited (as when the program is stopped), and the member's renewal opened
    // again asks the reader before anything else.
    renewFromCrm();
    if (HasFatalFailure()) return;
    tap(QStringLiteral("renewalMethod_card"));
    press(QStringLiteral("renewalConfirm"));
    ASSERT_TRUE(until([&] { return renewal() && renewal()->step() == RenewalSheet::Step::posWaiting && renewal()->paymentIntentId(); }));
    // The id is copied, as the sheet that holds it is about to be closed.
    const QString live = *renewal()->paymentIntentId();
    core::holdClose(renewal(), false);  // gone without asking: the window or the program went
    ASSERT_TRUE(closeTop());
    ASSERT_TRUE(until([&] { return !renewal(); }));
    while (closeTop()) quiet();
    // renewFromCrm() is not used this time: it expects to choose a plan and reach the summary,
    // while this sheet has to open straight on the unconfirmed payment.
    openCrm();
    if (HasFatalFailure()) return;
    openRecordFromBanner();
    if (HasFatalFailure()) return;
    tap(QStringLiteral("subscriptionsRenew"));
    // No button of the sheet has been pressed yet, so the unknown payment must come from what was
    // kept when the earlier sheet went.
    ASSERT_TRUE(until([&] { return renewal() && !renewal()->loadingPlans() && renewal()->cardPaymentUnknown() && renewal()->step() == RenewalSheet::Step::error; }));
    ASSERT_TRUE(shown<AppActionButton>(QStringLiteral("renewalRetry")));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("renewalRetry"))->label(), QStringLiteral("Verifica"));
    keep(QStringLiteral("money-card-renewal-unconfirmed"));
    press(QStringLiteral("renewalRetry"));
    // Comparing with the saved id tells following the old payment from starting a new one, which
    // would reach the same step.
    ASSERT_TRUE(until([&] { return renewal() && renewal()->step() == RenewalSheet::Step::posWaiting && renewal()->paymentIntentId() == live; }))
        << "the same payment followed again, none added";
    press(QStringLiteral("renewalCancelPayment"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::summary)) << "taken off the reader";
    while (closeTop()) quiet();

    // The renewal.
    renewFromCrm();
    if (HasFatalFailure()) return;
    tap(QStringLiteral("renewalMethod_cash"));
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    // Counted in the fake gym's recorded payments, so a renewal whose answer was dropped still
    // shows up.
    const int renewedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
    backend.faultAfterApplying(QStringLiteral("POST"), renew, fake::AfterApply::drop);
    press(QStringLiteral("renewalConfirm"));
    if (shown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::error));
    // Gives an empty string while the sheet, its bar or the label is missing, so it can be polled
    // and printed in a failure without a null check at each use.
    const auto title = [&] {
        auto* bar = renewal() ? renewal()->findChild<AppModuleBar*>() : nullptr;
        return bar && bar->titleLabel() ? bar->titleLabel()->text() : QString();
    };
    ASSERT_TRUE(until([&] { return title() == QLatin1String("Esito non confermato"); })) << title().toStdString();
    auto* verify = shown<AppActionButton>(QStringLiteral("renewalRetry"));
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->label(), QStringLiteral("Verifica"));
    keep(QStringLiteral("money-renewal-unconfirmed"));
    press(QStringLiteral("renewalRetry"));
    ASSERT_TRUE(stepIs(RenewalSheet::Step::success)) << "\"Verifica\" finds it renewed";
    // One more is the dropped request itself. None would mean the renewal was lost, two that the
    // check renewed again.
    EXPECT_EQ(int(fake::deskPaymentsRecorded(backend.gym()).size()), renewedBefore + 1) << "renewed once";
    if (shown(QStringLiteral("receiptPrintNo")) || waitShown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
    press(QStringLiteral("renewalClose"));
    ASSERT_TRUE(until([&] { return !renewal(); }));
    ASSERT_TRUE(closeTop());
    quiet();

    // The ledger's refund.
    app->router()->go(QStringLiteral("/owner/settings?section=stripe"));
    QuorinDataSummary* ledger = nullptr;
    // The payload is optional and is dereferenced just below, so the wait asks for it as well as
    // for the end of loading.
    ASSERT_TRUE(until([&] { return (ledger = shown<QuorinDataSummary>(QStringLiteral("quorinDataSummary"))) && !ledger->loading() && ledger->payload(); }));
    QJsonObject paid;
    // The payment is found by the end of its id; the full id is then read from it and used for the
    // marks and the rows.
    for (const QJsonObject& t : quorin::transfersOf(*ledger->payload()))
        if (t.value("id").toString().endsWith(QLatin1String("card-t2"))) paid = t;
    ASSERT_FALSE(paid.isEmpty()) << "the demo ledger holds the card payment";
    const QString id = paid.value("id").toString();
    // The path carries the payment's local id, while the ledger's marks and rows go by the
    // transaction id, so the two must not be swapped.
    const QString refund = QStringLiteral("/api/owner/payments/") + paid.value("local_payment_id").toString() + QStringLiteral("/refund");
    backend.faultAfterApplying(QStringLiteral("POST"), refund, fake::AfterApply::drop);
    // The action is run directly on the ledger with the transfer's data; what the row's menu
    // offers is checked separately through its properties.
    ledger->runAction(QStringLiteral("refund"), paid);
    press(QStringLiteral("refundConfirm"));
    // Waiting for the dialog to go as well as for the mark leaves the ledger uncovered for the row
    // checks and the picture.
    ASSERT_TRUE(until([&] { return ledger->refundMark(id) == QLatin1String("unknown") && !shown(QStringLiteral("refundDialog")); }));
    QWidget* row = nullptr;
    ASSERT_TRUE(until([&] {
        // Cleared at each poll, because a reload may rebuild the rows and a pointer from an
        // earlier pass could then be dead.
        row = nullptr;
        for (QWidget* r : ledger->findChildren<QWidget*>(QStringLiteral("ledgerRow")))
            if (r->isVisible() && r->property("transactionId").toString() == id) row = r;
        return row && row->property("refundState").toString() == QLatin1String("unknown");
    }));
    EXPECT_TRUE(row->property("menuValues").toStringList().contains(QStringLiteral("verify")));
    EXPECT_FALSE(row->property("menuValues").toStringList().contains(QStringLiteral("refund"))) << "no second refund";
    // Scrolled into view for the picture; the checks above read properties and don't need it.
    ledger->list()->ensureWidgetVisible(row);
    keep(QStringLiteral("money-ledger-unconfirmed"));
    ledger->runAction(QStringLiteral("verify"), paid);
    // The wait ends on any known outcome, so the count of refunds in the fake gym is what shows
    // that the refund was made, and made once.
    ASSERT_TRUE(until([&] { return ledger->refundMark(id) != QLatin1String("unknown"); }));
    EXPECT_EQ(fake::cardRefundsOf(backend.gym(), id), 1) << "refunded once";

    // The desk income: its reply lost, the sheet closed, and opened again.
    const QString manual = QStringLiteral("/api/owner/payments/manual");
    const int incomeBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
    backend.faultAfterApplying(QStringLiteral("POST"), manual, fake::AfterApply::drop);
    // Holds the outcome of the sheet's task: `done` turns true when the sheet's call ends, and
    // `value` is what it returned.
    testsupport::Pending<bool> recorded;
    // The sheet is started directly over the window, without the dashboard's cards, so that its
    // result can be read and the same call made twice.
    testsupport::start(showRecordPaymentSheet(app.get(), session->container()), recorded);
    ASSERT_TRUE(until([&] { return shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet")) != nullptr; }));
    quiet();
    tap(QStringLiteral("recordKind_other"));
    for (const auto& [field, text] : {std::pair{"recordAmount", "18,00"}, std::pair{"recordDescription", "Ingresso giornaliero"}}) {
        auto* edit = shown<QLineEdit>(QLatin1String(field));
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    quiet();
    press(QStringLiteral("recordSubmit"));
    // A button that is still busy doesn't count, so the label is judged after the request has come
    // to its end and a press will be taken.
    const auto submitReads = [&](const QString& label) {
        auto* submit = shown<AppActionButton>(QStringLiteral("recordSubmit"));
        return submit && submit->label() == label && !submit->isBusy();
    };
    ASSERT_TRUE(until([&] { return submitReads(QStringLiteral("Verifica")); }));
    ASSERT_TRUE(closeTop());
    // The first call has to finish before its holder is reset and given to the second one.
    ASSERT_TRUE(until([&] { return recorded.done; }));
    recorded.reset();
    testsupport::start(showRecordPaymentSheet(app.get(), session->container()), recorded);
    // Nothing is typed in this second sheet: it must open on the income already sent, with
    // "Verifica" in place of a new submission.
    ASSERT_TRUE(until([&] { return shown(QStringLiteral("recordUnconfirmed")) != nullptr && submitReads(QStringLiteral("Verifica")); }))
        << "opened again: the income sent is still not known";
    keep(QStringLiteral("money-income-unconfirmed"));
    press(QStringLiteral("recordSubmit"));
    ASSERT_TRUE(until([&] { return recorded.done; }));
    EXPECT_EQ(recorded.value, std::optional<bool>(true)) << "\"Verifica\" finds it recorded";
    // The amount was sent once and its answer lost, so one more record means that the check found
    // it and added nothing.
    EXPECT_EQ(int(fake::deskPaymentsRecorded(backend.gym()).size()), incomeBefore + 1) << "recorded once";
}

// The desk's plan change paid on the card reader, its sheet gone while the
// reader waited (as when the program is stopped): the member's plan change
// opened again says "Esito non confermato" and asks the reader with
// "Verifica", which follows that same payment; "Annulla" takes it off.
TEST_F(DeskPaymentsFlowTest, APlanChangeLeftOnTheReaderAsksTheReaderWhenOpenedAgain) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    const QStringList asked = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    const QSize size = asked.size() == 2 ? QSize(asked[0].toInt(), asked[1].toInt()) : QSize(1440, 900);
    // Staff may land on more than one page, so any location under "/staff/" is accepted.
    ASSERT_TRUE(openAppAs(QStringLiteral("demo.staff"), size, [](const QString& at) { return at.startsWith(QStringLiteral("/staff/")); }));
    // Looked up at each use, because the sheet is closed and opened again in the middle of the
    // test.
    const auto plans = [&] { return shown<PlanSelectorSheet>(QStringLiteral("planSelectorSheet")); };
    testsupport::Pending<std::monostate> card;
    // Opens the member's card and, from it, the plan sheet. It runs twice, so the holder is reset
    // first; its assertions leave just the lambda, which is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto openPlans = [&] {
        card.reset();
        testsupport::start(showStaffMemberProfileSheet(app.get(), session->container(), QStringLiteral("m-101")), card);
        ASSERT_TRUE(until([&] {
            auto* c = shown<StaffMemberProfileSheet>(QStringLiteral("staffMemberProfileSheet"));
            return c && !c->loading();
        }));
        press(QStringLiteral("memberManagePlan"));
        ASSERT_TRUE(until([&] { return plans() != nullptr; }));
        quiet();
    };
    ASSERT_NO_FATAL_FAILURE(openPlans());
    GlassCard* annual = nullptr;
    // The cards share one object name, so the plan is told apart by its "planId" property, and
    // hidden cards are passed over.
    for (GlassCard* g : app->findChildren<GlassCard*>(QStringLiteral("planCard")))
        if (g->isVisible() && g->property("planId").toString() == QLatin1String("g1-plan-open-12m")) annual = g;
    ASSERT_TRUE(annual);
    testsupport::clickThrough(app.get(), annual);
    // The preview must have arrived before a payment method is chosen and the change confirmed.
    ASSERT_TRUE(until([&] { return plans() && plans()->preview() && !plans()->loading(); }));
    quiet();
    testsupport::clickThrough(app.get(), shown<GlassCard>(QStringLiteral("planMethod_pos")));
    quiet();
    press(QStringLiteral("planConfirm"));
    ASSERT_TRUE(until([&] { return plans() && plans()->pos() == PlanSelectorSheet::Pos::processing && plans()->paymentIntentId(); }));
    const QString live = *plans()->paymentIntentId();
    // The number of payments with this one on the reader; after the sheet is opened again it must
    // still be the same.
    const qsizetype onReader = fake::terminalPayments(backend.gym()).size();
    core::holdClose(plans(), false);  // gone without asking: the window or the program went
    ASSERT_TRUE(closeTop());
    ASSERT_TRUE(until([&] { return !plans(); }));
    while (closeTop()) quiet();
    ASSERT_NO_FATAL_FAILURE(openPlans());
    // The notice has to appear on its own in the new sheet, before any plan or method is chosen
    // there.
    ASSERT_TRUE(until([&] { return plans() && plans()->unsettledCardPayment() && shown(QStringLiteral("planUnconfirmedVerify")); }));
    auto* noticeTitle = shown<QLabel>(QStringLiteral("planUnconfirmedTitle"));
    ASSERT_TRUE(noticeTitle);
    EXPECT_EQ(noticeTitle->text(), QStringLiteral("Esito non confermato"));
    keep(QStringLiteral("money-card-plan-change-unconfirmed"));
    press(QStringLiteral("planUnconfirmedVerify"));
    ASSERT_TRUE(until([&] { return plans() && plans()->pos() == PlanSelectorSheet::Pos::processing && plans()->paymentIntentId() == live; }))
        << "the same payment followed again";
    EXPECT_EQ(fake::terminalPayments(backend.gym()).size(), onReader) << "none added";
    press(QStringLiteral("planPosCancel"));
    ASSERT_TRUE(until([&] { return plans() && plans()->pos() == PlanSelectorSheet::Pos::none; })) << "taken off the reader";
    // The sheet's own state is not proof enough, so the payment is also read in the fake gym: it
    // must be cancelled there, not merely dropped from view.
    EXPECT_EQ(fake::terminalPayments(backend.gym()).last().status, QStringLiteral("canceled"));

    // Again, the new payment's creation answer lost in the open sheet: no read names it, so "Annulla"
    // asks the desk to look at the reader (and cancel it there) and sends nothing.
    const QString create = QStringLiteral("/api/terminal/process-custom-payment");
    // The plan and the method are still chosen in the open sheet, so the next confirmation creates
    // a new payment at once; the fault must be in place before it.
    backend.faultAfterApplying(QStringLiteral("POST"), create, fake::AfterApply::drop);
    press(QStringLiteral("planConfirm"));
    ASSERT_TRUE(until([&] { return plans() && plans()->pos() == PlanSelectorSheet::Pos::error && shown(QStringLiteral("planPosRetry")); }));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("planPosTitle"))->text(), QStringLiteral("Esito non confermato"));
    quiet();
    keep(QStringLiteral("money-card-plan-change-creation-lost"));
    // Taken after the lost creation, so it includes that request; the check at the end asks for no
    // other.
    const int created = backend.count(QStringLiteral("POST"), create);
    press(QStringLiteral("planPosCancel"));
    ASSERT_TRUE(until([&] { return shown(QStringLiteral("moneyOutcomeNotApplied")) != nullptr; }));
    quiet();
    keep(QStringLiteral("money-card-plan-change-cancel-reader"));
    // The desk cancels it on the reader, then says so.
    ASSERT_TRUE(fake::cancelOnReader(backend.gym(), fake::terminalPayments(backend.gym()).last().id));
    press(QStringLiteral("moneyOutcomeNotApplied"));
    // Back to no payment in progress and nothing loading: the desk's word was accepted and the
    // sheet can be used again.
    ASSERT_TRUE(until([&] { return plans() && plans()->pos() == PlanSelectorSheet::Pos::none && !plans()->loading(); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), create), created) << "nothing created again";
    EXPECT_EQ(fake::terminalPayments(backend.gym()).last().status, QStringLiteral("canceled")) << "taken off on the reader";
    while (closeTop()) quiet();
}

}  // namespace desk_payments_flow_test

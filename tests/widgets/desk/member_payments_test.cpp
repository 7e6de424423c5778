// A member's payments, opened from the member record ("Pagamenti e
// scontrini"): the gym's book narrowed to the member, the same payments the
// record's summary counts; where each fiscal receipt stands and which tools a row offers
// by its state and the user's rights (a table of cases); and on the demo
// backend, the member's own payments only, a payment recorded at the desk
// for the member printed once on the gym's printer from the list (the row
// says so at once and offers no second print), a lost printer answer kept
// and offered as "Riconferma scontrino", and the desk clerk's rights: what
// the role may not do is refused here, and by the backend with its reason
// when the role changed at another computer after the list was opened.

#include "widgets/desk/payments_detail_sheet.h"

#include "desk_printer_fixture.h"
#include "core/heap_trim.h"
#include "core/json.h"
#include "core/wall_clock.h"
#include "models/client_record.h"
#include "models/staff_permissions.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/rt_printer_drivers.h"
#include "support/fake_card_payments.h"
#include "support/fake_desk_payments.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_staff_roles.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/overlay_route.h"
#include "widgets/receipts/fiscal_print_action.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace member_payments_test {

using payments_detail::Entry;
using payments_detail::ListRights;
using payments_detail::RowLook;
using testsupport::Pending;
using testsupport::run;
using testsupport::start;
using testsupport::waitUntil;

// A member of Milano's desk.
const QString kMember = QStringLiteral("m-110");

// Runs without window or backend: each case goes through lookOf, which makes the row's plain look,
// and then applyReceipt, which writes the receipt line and the menu into it. The backend's state
// comes first, then the copy kept on this desk. The fiscal right brings print_fiscal or
// reconfirm_fiscal, never both in one menu, and the book right brings storno and cancel.
TEST(MemberPaymentsRules, TheReceiptLineAndTheToolsFollowTheStateAndTheRights) {
    const std::optional<LocalReceiptState> none;
    // No receipt kept on this desk. It reads the same as notPrinted: the row still waits and
    // print_fiscal is offered, while unknown, printedNoNumber and printedUnconfirmed turn that
    // entry into reconfirm_fiscal.
    const ListRights all{true, true};
    // The first flag is bookActions, the second fiscal. They are independent, so fiscalOnly leaves
    // a waiting row with print_fiscal alone, and nothing leaves it with its receipt line but an
    // empty menu.
    const ListRights fiscalOnly{false, true};
    const ListRights nothing{false, false};
    struct Case {
        const char* what;
        QJsonObject row;
        std::optional<LocalReceiptState> kept;
        PaymentsSource source;
        ListRights rights;
        QString receipt;
        QStringList menu;
    };
    // Most cases share this one row, so what differs between their results comes from the kept
    // state, the list's source or the rights and not from the payment.
    const QJsonObject waiting{{"id", "p1"}, {"amount", 30}, {"source", "cash"}, {"fiscal_status", "pending_local"}};
    // A row the backend has confirmed. Its number wins over whatever the desk kept: with a kept
    // state of unknown it still reads "Scontrino N. 0012-0007" and offers no reconfirmation.
    const QJsonObject printed{{"id", "p2"}, {"amount", 30}, {"source", "cash"}, {"fiscal_status", "ok"}, {"fiscal_receipt_number", "0012-0007"}};
    // The menus are compared in order, with the fiscal entry ahead of storno and cancel. The
    // online list drops print_fiscal even with every right, though its row still says the receipt
    // is waiting. A receipt refused by the agency offers no print either, just the two book
    // entries.
    const QList<Case> cases{
        {"waiting, every right", waiting, none, PaymentsSource::member, all, "Scontrino da stampare", {"print_fiscal", "storno", "cancel"}},
        {"waiting, the clerk's rights", waiting, none, PaymentsSource::member, fiscalOnly, "Scontrino da stampare", {"print_fiscal"}},
        {"waiting, no right", waiting, none, PaymentsSource::member, nothing, "Scontrino da stampare", {}},
        {"waiting, in the desk's list", waiting, none, PaymentsSource::cash, all, "Scontrino da stampare", {"print_fiscal", "storno", "cancel"}},
        {"waiting, in the online list", waiting, none, PaymentsSource::online, all, "Scontrino da stampare", {"storno", "cancel"}},
        {"answer lost", waiting, LocalReceiptState::unknown, PaymentsSource::member, fiscalOnly, "Scontrino: esito sconosciuto",
         {"reconfirm_fiscal"}},
        {"printed without a number", waiting, LocalReceiptState::printedNoNumber, PaymentsSource::member, all,
         "Scontrino stampato, numero non letto", {"reconfirm_fiscal", "storno", "cancel"}},
        {"printed, not registered", waiting, LocalReceiptState::printedUnconfirmed, PaymentsSource::member, fiscalOnly,
         "Scontrino stampato, da registrare", {"reconfirm_fiscal"}},
        {"a failed print leaves it waiting", waiting, LocalReceiptState::notPrinted, PaymentsSource::member, fiscalOnly,
         "Scontrino da stampare", {"print_fiscal"}},
        {"confirmed by the backend", printed, none, PaymentsSource::member, all, "Scontrino N. 0012-0007", {"storno", "cancel"}},
        {"confirmed, a stale local copy ignored", printed, LocalReceiptState::unknown, PaymentsSource::member, fiscalOnly,
         "Scontrino N. 0012-0007", {}},
        {"no fiscal keys", {{"id", "p3"}, {"amount", 30}, {"source", "cash"}}, none, PaymentsSource::member, all, "", {"storno", "cancel"}},
        {"refused by the agency", {{"id", "p4"}, {"amount", 30}, {"source", "cash"}, {"fiscal_status", "failed"}}, none,
         PaymentsSource::member, all, "Scontrino non emesso", {"storno", "cancel"}},
    };
    // The time and the zone are handed in, so the table gives the same results on whatever day and
    // in whatever time zone the tests run.
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0), QTimeZone::utc());
    for (const Case& k : cases) {
        Entry e;
        e.data = k.row;
        e.id = k.row.value("id").toString();
        // lookOf has to come first, since applyReceipt amends the look it is given. The false in
        // both calls means that the list is not in selection mode.
        RowLook look = payments_detail::lookOf(e, k.source, false, now, QTimeZone::utc());
        payments_detail::applyReceipt(look, e.data, k.kept, k.source, k.rights, false);
        EXPECT_EQ(look.receipt, k.receipt) << k.what;
        EXPECT_EQ(look.menu, k.menu) << k.what;
        if (!k.rights.bookActions) { EXPECT_FALSE(look.voidable) << k.what << ": nothing to select without the right"; }
        // Selection mode never offers the fiscal tools.
        RowLook selecting = payments_detail::lookOf(e, k.source, true, now, QTimeZone::utc());
        // The selection flag goes to both calls, as each of them has a say in the menu. The case's
        // rights stay the same, so an empty menu here comes from the mode and not from a missing
        // right.
        payments_detail::applyReceipt(selecting, e.data, k.kept, k.source, k.rights, true);
        EXPECT_TRUE(selecting.menu.isEmpty()) << k.what;
    }
}

// A row belongs to a member by client_id or by a chain of links, never by name. For m-1, "a"
// matches by id, "a-nc" points to "a", and "a-rp" points to "a-nc", which carries no client_id
// itself, so the links have to be followed for two steps. "b" and "c" bear the same name and stay
// out.
TEST(MemberPaymentsRules, TheMembersRowsAreHerPaymentsAndWhatGoesBackToThem) {
    // The book: her payment, its credit note, the note's restore; a namesake's
    // payment, one without a client, another member's with its credit note.
    const QJsonArray transfers{
        QJsonObject{{"id", "a"}, {"client_id", "m-1"}, {"client_name", "Giulia Rossi"}, {"amount", 50}, {"created_at", "2025-03-01T10:00:00Z"}},
        QJsonObject{{"id", "a-nc"}, {"refund_of_payment_id", "a"}, {"client_name", "Giulia Rossi"}, {"amount", -20}, {"created_at", "2025-03-02T10:00:00Z"}},
        QJsonObject{{"id", "a-rp"}, {"reverts_payment_id", "a-nc"}, {"amount", 20}, {"created_at", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", "b"}, {"client_id", "m-2"}, {"client_name", "Giulia Rossi"}, {"amount", 30}, {"created_at", "2025-03-01T11:00:00Z"}},
        QJsonObject{{"id", "c"}, {"client_name", "Giulia Rossi"}, {"amount", 12}, {"created_at", "2025-03-01T12:00:00Z"}},
        QJsonObject{{"id", "d-nc"}, {"refund_of_payment_id", "b"}, {"amount", -30}, {"created_at", "2025-03-04T10:00:00Z"}},
    };
    // The same shape as the answer of the payouts route: an object with its rows under
    // "transfers".
    const QJsonObject body{{"transfers", transfers}};
    // Keeps the order entriesOf returns, so the comparisons below check the sorting as well as the
    // choice of rows.
    const auto ids = [&](const QString& clientId) {
        QStringList out;
        for (const Entry& e : payments_detail::entriesOf(body, PaymentsSource::member, QTimeZone::utc(), clientId)) out.append(e.id);
        return out;
    };
    // Newest first: the restore of 3 March, the credit note of 2 March, the payment of 1 March,
    // although the book above lists them the other way round.
    EXPECT_EQ(ids(QStringLiteral("m-1")), QStringList({"a-rp", "a-nc", "a"}));
    // "d-nc" has neither a client_id nor a name, and reaches m-2 through the payment "b" alone.
    EXPECT_EQ(ids(QStringLiteral("m-2")), QStringList({"d-nc", "b"}));
    EXPECT_TRUE(ids(QStringLiteral("m-3")).isEmpty());
    // The row "c" has no client_id, which reads as an empty string. A bare comparison of ids would
    // hand it to an empty member id, so the empty id needs its own answer.
    EXPECT_TRUE(ids(QString()).isEmpty()) << "no member, no rows";
    // The gym's own lists still read the whole book.
    EXPECT_EQ(payments_detail::entriesOf(body, PaymentsSource::cash, QTimeZone::utc()).size(), transfers.size());
}

// Edit on payments gives both rights by itself: the first case has no sales area at all and still
// may print. Edit on sales gives the fiscal right alone, and view gives neither.
TEST(MemberPaymentsRules, RightsComeFromThePaymentsAndSalesAreas) {
    struct Case {
        const char* what;
        QJsonObject permissions;
        bool book;
        bool fiscal;
    };
    // The last case has an empty permissions object: an area that is not named counts as no right.
    const QList<Case> cases{
        {"payments edit", {{"payments", "edit"}}, true, true},
        {"sales edit, payments view", {{"payments", "view"}, {"sales", "edit"}}, false, true},
        {"payments view only", {{"payments", "view"}, {"sales", "view"}}, false, false},
        {"nothing", {}, false, false},
    };
    for (const Case& k : cases) {
        const StaffPermissions p = StaffPermissions::fromJson(QJsonObject{{"permissions", k.permissions}});
        const ListRights r = payments_detail::rightsOf(p);
        EXPECT_EQ(r.bookActions, k.book) << k.what;
        EXPECT_EQ(r.fiscal, k.fiscal) << k.what;
    }
    // The owner's rights do not come from a permissions object but from StaffPermissions::all(),
    // which has to pass through the same rightsOf.
    const ListRights owner = payments_detail::rightsOf(StaffPermissions::all());
    EXPECT_TRUE(owner.bookActions && owner.fiscal);
}

// Opens the list the way a person does, through the member's record, so the record stays open
// beneath it. Payments a test needs in the list are recorded before openList, because the rows are
// read when the list opens.
class MemberPaymentsTest : public testsupport::DeskPrinterTest {
protected:
    // Looked up again at each call and null while no such sheet is shown, so the waits test it
    // before they ask it anything.
    PaymentsDetailSheet* list() const { return paymentsSheet(); }
    // A cash payment recorded at the desk for the member; its id.
    QString record(double amount, const QString& description) { return recordCash(amount, description, kMember); }
    // Signs in, opens the member's record and, through "Pagamenti e scontrini", the list.
    void openList(const QString& username, bool signIn = true) {
        // Tests that first record payments are signed in already and pass false. The assertion has
        // braces of its own because gtest's macros expand to an if with an else.
        if (signIn) { ASSERT_TRUE(session->signIn(username)); }
        window->resize(1000, 760);
        // start does not wait for the record to be closed, since the test has to go on working in
        // it. record_ holds what is pending and its done flag turns true when the record has gone.
        start(showClientFullDetailsSheet(window.get(), c(), kMember), record_);
        ASSERT_TRUE(waitShown(QStringLiteral("recordPaymentsList")));
        press(QStringLiteral("recordPaymentsList"));
        // The null test comes first: the sheet appears some turns after the press, and then it is
        // still loading.
        ASSERT_TRUE(waitUntil([&] { return list() && !list()->loading(); }));
        settle();
        ASSERT_FALSE(list()->loadError()) << list()->loadError().value_or(QString()).toStdString();
        EXPECT_EQ(list()->source(), PaymentsSource::member);
        EXPECT_EQ(list()->clientId(), kMember);
    }
    // Empty when the list has no row with that id. The look is asked for anew each time, so a wait
    // can poll it while a print changes the row.
    std::optional<RowLook> look(const QString& id) const { return list()->lookOf(id); }
    // Goes by the backend's field in the row, not by the receipt line shown. The first match in
    // the list's order is taken.
    QString firstWaiting() const {
        for (const Entry& e : list()->entries())
            if (e.data.value("fiscal_status") == QLatin1String("pending_local")) return e.id;
        // An empty id means that nothing waits; callers assert on it before using it, so a change
        // in the demo data shows up as a clear failure.
        return {};
    }
    // Replaces the field's whole text in one go, unlike typeInto of the base fixture, which sends
    // single keys. QLineEdit::setText emits textChanged but not textEdited. The function returns
    // void because gtest's ASSERT macros need that.
    void type(const QString& name, const QString& text) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setText(text);
        settle();
    }
    // Escape goes to the widget that has the focus, as a real key would, and to the window when
    // nothing holds it, because keyClick needs a widget to send to.
    void closeMenu() {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
        settle();
    }
    // Belongs to the fixture so that it outlives openList, which returns while the record is still
    // open. It is reset before another record is started.
    Pending<std::monostate> record_;
};

// Compares three views of the same money: the gym's model, the summary on the record and the rows
// of the list. The payment for m-101 is the counterexample that has to stay out of the last two.
TEST_F(MemberPaymentsTest, TheListIsTheGymsBookNarrowedToTheMemberAndAgreesWithTheRecord) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // One payment at the desk for the member, one for another member.
    const QString mine = record(18.0, QStringLiteral("Lucchetto armadietto"));
    const QString theirs = recordCash(12.0, QStringLiteral("Borraccia Movara"), QStringLiteral("m-101"));
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_FALSE(theirs.isEmpty());
    // The member's payments of the year in the gym's model, and the one just recorded.
    fake::WorldGym& world = backend.gym().world().gym(QStringLiteral("g1"));
    // The model's payments refer to their member by position and not by id, so the id is turned
    // into an index first; a negative index would mean that the member is not there.
    const int index = world.memberIndex(kMember);
    ASSERT_GE(index, 0);
    // The new payment is put in by hand and stays out of the yearly sum. The listed sum further
    // down skips it too, otherwise the two would differ by its 1800 cents.
    QSet<QString> expected{mine};
    // Whole cents, so that adding up many amounts cannot drift as doubles would and the sums can
    // be compared exactly.
    qint64 yearCents = 0;
    int yearCount = 0;
    for (const fake::OwnerDemoPayment& p : world.payments)
        if (p.memberIndex == index) {
            expected.insert(p.id);
            yearCents += p.amountCents;
            ++yearCount;
        }
    // With fewer than two payments the sum and the count would prove little.
    ASSERT_GE(yearCount, 2);

    window->resize(1000, 760);
    start(showClientFullDetailsSheet(window.get(), c(), kMember), record_);
    ASSERT_TRUE(waitShown(QStringLiteral("recordPaymentsList")));
    // The record's summary counts the model's payments of the year.
    EXPECT_EQ(shownText(QStringLiteral("paymentsLifetime")), client_record::money(QJsonValue(double(yearCents) / 100.0)).value_or(QString()));
    EXPECT_TRUE(shownText(QStringLiteral("paymentsCount")).contains(QString::number(yearCount))) << shownText(QStringLiteral("paymentsCount")).toStdString();
    press(QStringLiteral("recordPaymentsList"));
    ASSERT_TRUE(waitUntil([&] { return list() && !list()->loading(); }));
    settle();
    ASSERT_FALSE(list()->loadError()) << list()->loadError().value_or(QString()).toStdString();

    // Exactly the member's payments; the rest of the list goes back to one of them.
    QSet<QString> own;
    // Rows with the member's id are collected and compared as a set, so both a missing payment and
    // an extra one fail. The other rows must show why they are here.
    for (const Entry& e : list()->entries()) {
        if (e.data.value("client_id").toString() == kMember) {
            own.insert(e.id);
            continue;
        }
        // Either link is enough: a credit note has refund_of_payment_id, a restore has
        // reverts_payment_id. The check fails just when both are empty.
        EXPECT_FALSE(e.data.value("refund_of_payment_id").toString().isEmpty() && e.data.value("reverts_payment_id").toString().isEmpty())
            << e.id.toStdString() << " is someone else's";
    }
    EXPECT_EQ(own, expected);
    EXPECT_FALSE(entry(theirs)) << "another member's payment";
    qint64 listedCents = 0;
    // Credit notes and restores are not in expected, so their amounts do not enter the sum. What
    // is added up is the payments as they were taken.
    for (const Entry& e : list()->entries())
        if (expected.contains(e.id) && e.id != mine) listedCents += payments_detail::centsOf(e.data.value("amount"));
    EXPECT_EQ(listedCents, yearCents) << "the list and the record's summary tell the same money";
    // The list asked the gym's book, the backend's route.
    bool askedBook = false;
    // Once the route has been seen the flag stays true, whatever requests follow it.
    for (const auto& r : backend.requests())
        askedBook = askedBook || r.path == QLatin1String("/api/owner/payouts");
    EXPECT_TRUE(askedBook);
}

// Takes two payments through the two ends a print can have: one is confirmed with its number, the
// other comes out on paper but its answer is lost. Neither may be offered a second print
// afterwards.
TEST_F(MemberPaymentsTest, TheRecordListsTheMembersPaymentsAndPrintsAWaitingReceiptOnce) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    const QString paid = record(42.5, QStringLiteral("Ingresso e asciugamano"));
    ASSERT_FALSE(paid.isEmpty());
    // Already signed in above, because the payment had to be recorded before the list read the
    // book.
    openList(QStringLiteral("demo.owner"), false);
    EXPECT_TRUE(shownText(QStringLiteral("paymentsDetailTitle")).startsWith(QStringLiteral("Pagamenti di "))) << shownText(QStringLiteral("paymentsDetailTitle")).toStdString();

    // Only the member's payments (and their credit notes), each saying where its receipt stands.
    ASSERT_GE(list()->entries().size(), 3);
    // The ids are gathered in a pass of their own because the list runs newest first: a credit
    // note stands before the payment it refers to, and a single pass would not know that payment
    // yet.
    QSet<QString> ids;
    for (const Entry& e : list()->entries()) ids.insert(e.id);
    int confirmed = 0;
    for (const Entry& e : list()->entries()) {
        const QString of = e.data.value("refund_of_payment_id").toString();
        EXPECT_TRUE(e.data.value("client_id").toString() == kMember || ids.contains(of)) << e.id.toStdString();
        const std::optional<RowLook> l = look(e.id);
        ASSERT_TRUE(l) << e.id.toStdString();
        if (e.data.value("fiscal_status") == QLatin1String("ok")) {
            ++confirmed;
            EXPECT_EQ(l->receipt, QString(QStringLiteral("Scontrino N. ") + e.data.value("fiscal_receipt_number").toString()));
        }
    }
    // Makes sure the comparison of receipt numbers in the loop ran at least once.
    EXPECT_GE(confirmed, 1);
    ASSERT_TRUE(entry(paid));
    EXPECT_EQ(look(paid)->receipt, QStringLiteral("Scontrino da stampare"));
    shot(QStringLiteral("member-payments"));

    clickMenu(paid);
    EXPECT_TRUE(menuOffers(QStringLiteral("Storno parziale")));
    choose(QStringLiteral("Stampa scontrino"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino stampato: N. 0012-0001")));
    // One receipt on the roll, with the amount in cents: 42.5 becomes 4250.
    ASSERT_EQ(epson.roll().size(), 1);
    EXPECT_EQ(epson.roll()[0].cents, 4250);
    EXPECT_EQ(fake::confirmedReceiptNumber(backend.gym(), paid), QStringLiteral("0012-0001"));
    // The row may follow the toast by some turns, hence the wait. It also matters further down:
    // firstWaiting must not come back with this same payment.
    ASSERT_TRUE(waitUntil([&] { return look(paid) && look(paid)->receipt == QLatin1String("Scontrino N. 0012-0001"); }));
    EXPECT_FALSE(look(paid)->menu.contains(QStringLiteral("print_fiscal")));
    clickMenu(paid);
    EXPECT_FALSE(menuOffers(QStringLiteral("Stampa scontrino"))) << "no second print of a confirmed payment";
    closeMenu();

    // The member's other waiting payment: the printer prints and its answer is lost.
    const QString lost = firstWaiting();
    ASSERT_FALSE(lost.isEmpty()) << "the member's history holds a payment waiting for its receipt";
    // From here the printer does print the receipt but its answer never arrives, so the desk
    // cannot know whether there is paper.
    epson.setFault(fake::PrinterFault::printedThenLost);
    // Runs the action directly; the way through the painted menu was taken for the first payment.
    list()->runAction(lost, QStringLiteral("print_fiscal"));
    ASSERT_TRUE(waitToast(QStringLiteral("Esito sconosciuto: non ristampare, usa \"Riconferma scontrino\".")));
    // The row stays busy while its action runs, so its look is read after that.
    ASSERT_TRUE(waitUntil([&] { return !list()->rowBusy(lost); }));
    ASSERT_TRUE(waitUntil([&] { return look(lost) && look(lost)->receipt == QLatin1String("Scontrino: esito sconosciuto"); }));
    // value(0) gives an empty string when the menu is empty, so the test would fail here and not
    // crash.
    EXPECT_EQ(look(lost)->menu.value(0), QStringLiteral("reconfirm_fiscal"));
    shot(QStringLiteral("member-payments-unknown"));
    clickMenu(lost);
    EXPECT_TRUE(menuOffers(QStringLiteral("Riconferma scontrino")));
    EXPECT_FALSE(menuOffers(QStringLiteral("Stampa scontrino")));
    closeMenu();
    // The same menu from the keyboard: the arrows to the row (which reads its receipt's state aloud), then the menu key.
    PaymentsListView* view = list()->listView();
    // Home goes to row 0 and each Down moves by one, so a row at position 3 takes three presses.
    // The assertion on the current row checks this before the menu key is pressed.
    const int lostRow = view->paymentsModel()->rowOf(lost);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < lostRow; ++i) QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), lostRow);
    EXPECT_TRUE(view->model()->data(view->currentIndex(), Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", Scontrino: esito sconosciuto")))
        << view->model()->data(view->currentIndex(), Qt::AccessibleTextRole).toString().toStdString();
    QTest::keyClick(view, Qt::Key_Menu);
    settle();
    EXPECT_TRUE(waitUntil([&] { return menuOffers(QStringLiteral("Riconferma scontrino")); })) << "the menu key opens the row's menu";
    closeMenu();
    // Beside "esito sconosciuto" the row's own button settles the receipt: it is no print of any kind.
    EXPECT_EQ(look(lost)->printLabel, QStringLiteral("Riconferma"));
    EXPECT_TRUE(look(lost)->printEnabled);
    EXPECT_FALSE(look(paid)->printFiscal) << "a settled row keeps its receipt's own button";
    EXPECT_NE(look(paid)->printLabel, QStringLiteral("Riconferma"));
    // Counts every request and not just receipts, so that even a question sent to the printer by
    // the button would show.
    const int printerRequests = int(epson.requests().size());
    const QRect button = view->zoneRect(lostRow, PaymentsListView::Zone::print);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(waitShown(QStringLiteral("reconfirmVerify"))) << "the button opens Riconferma scontrino";
    EXPECT_EQ(shownText(QStringLiteral("reconfirmHeadline")), QStringLiteral("Esito sconosciuto"));
    press(QStringLiteral("reconfirmClose"));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("reconfirmVerify")); }));
    EXPECT_EQ(int(epson.requests().size()), printerRequests) << "nothing was sent to the printer";
    // Two, although the desk got one answer: the paper of the lost receipt did come out.
    EXPECT_EQ(epson.receiptsPrinted(), 2) << "one paper receipt per payment";
    EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), lost), 0) << "nothing confirmed without the printer's number";
}

// The desk opens records and their payments all day: closed, they leave no
// widget, no object and no provider value behind, however many were opened.
TEST_F(MemberPaymentsTest, RecordsAndPaymentListsOpenedAllDayLeaveNothingBehind) {
    // Signed in once and outside the loop, so that what a sign-in creates is not counted in the
    // rounds.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // Adds up three counts: the window's descendants, the application's widgets and the children
    // of the provider container. Widgets in the window are counted twice, which does no harm
    // because the total is compared just with itself.
    auto objects = [&] {
        return window->findChildren<QObject*>().size() + QApplication::allWidgets().size() + c().findChildren<QObject*>().size();
    };
    auto record = [&] { return shown<ClientFullDetailsSheet>(QStringLiteral("clientFullDetailsSheet")); };
    qsizetype afterFirst = -1;
    for (int round = 0; round < 6; ++round) {
        openList(QStringLiteral("demo.staff"), false);
        // The list lies over the record, so it is closed first. The record is then given time to
        // finish loading before it is closed in its turn.
        EXPECT_TRUE(OverlayRoute::pop(list()));
        ASSERT_TRUE(waitUntil([&] { return !list(); }));
        ASSERT_TRUE(waitUntil([&] { return record() && record()->state() != ClientFullDetailsSheet::State::loading; }));
        settle();
        EXPECT_TRUE(OverlayRoute::pop(record()));
        ASSERT_TRUE(waitUntil([&] { return !record() && record_.done; }));
        record_.reset();
        settle();
        // Objects given to deleteLater are still alive until their DeferredDelete event is
        // delivered. Without this call they would be counted as left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        // The baseline is taken after the second round, so that things created once and kept do
        // not count. Rounds 2 to 5 must add nothing: one object left at each opening would make
        // the final count four higher.
        if (round == 1) afterFirst = objects();
    }
    EXPECT_EQ(objects(), afterFirst);
}

// Checks the clerk's limits in three places: the rights the list holds, the menus it offers, and
// an action run directly without a menu.
TEST_F(MemberPaymentsTest, TheDeskClerkPrintsReceiptsButKeepsOffTheBook) {
    // demo.staff: payments at view, sales at edit.
    openList(QStringLiteral("demo.staff"));
    EXPECT_FALSE(list()->rights().bookActions);
    EXPECT_TRUE(list()->rights().fiscal);
    for (AppActionButton* chip : window->findChildren<AppActionButton*>(QStringLiteral("paymentsChip")))
        EXPECT_NE(chip->property("chipKey").toString(), QStringLiteral("select")) << "nothing to select without the right";
    const QString waiting = firstWaiting();
    ASSERT_FALSE(waiting.isEmpty());
    // Goes through every row, not just the waiting one; an empty menu passes as well.
    for (const Entry& e : list()->entries()) {
        const std::optional<RowLook> l = look(e.id);
        ASSERT_TRUE(l);
        for (const QString& v : l->menu) EXPECT_TRUE(v == QLatin1String("print_fiscal") || v == QLatin1String("reconfirm_fiscal")) << v.toStdString();
    }
    clickMenu(waiting);
    EXPECT_FALSE(menuOffers(QStringLiteral("Storno parziale")));
    EXPECT_FALSE(menuOffers(QStringLiteral("Annulla pagamento")));
    choose(QStringLiteral("Stampa scontrino"));
    ASSERT_TRUE(waitToast(QStringLiteral("Scontrino stampato: N. 0012-0001")));
    EXPECT_EQ(epson.receiptsPrinted(), 1);
    // A credit note asked for anyway (an old menu) is refused here, and nothing reaches the book.
    list()->runAction(waiting, QStringLiteral("storno"));
    ASSERT_TRUE(waitToast(QStringLiteral("Non hai il permesso per questa operazione.")));
    EXPECT_TRUE(fake::paymentActionsSeen(backend.gym()).isEmpty());
}

// The list reads its rights when it opens, so a change of roles elsewhere leaves it with old ones.
// Two such changes are made: the first is refused when the credit note is sent, the second has to
// be noticed before any paper is printed.
TEST_F(MemberPaymentsTest, ARightTakenAwayAtAnotherComputerIsRefusedByTheBackendAndSaidSo) {
    // demo.staff also holds "Responsabile sala" (payments at edit) when the list opens.
    ASSERT_TRUE(fake::setStaffMemberRoles(backend.gym(), QStringLiteral("demo.staff"), {QStringLiteral("r-1"), QStringLiteral("r-2")}));
    openList(QStringLiteral("demo.staff"));
    ASSERT_TRUE(list()->rights().bookActions);
    QString creditable;
    for (const Entry& e : list()->entries()) {
        // Looks for a payment that can still be credited in part, has no credit so far and was not
        // made by card, so that any credit found afterwards would come from this test.
        const payments_detail::RowFlags f = payments_detail::flagsOf(e.data, core::currentDateTime());
        if (creditable.isEmpty() && f.partialCredit && f.creditedCents == 0 && !f.card) creditable = e.id;
    }
    ASSERT_FALSE(creditable.isEmpty()) << "the member's history holds a payment open to a credit note";
    const qint64 creditedBefore = payments_detail::centsOf(entry(creditable)->data.value("refunded_amount"));

    // The owner takes the role away; this desk has not heard of it yet.
    ASSERT_TRUE(fake::setStaffMemberRoles(backend.gym(), QStringLiteral("demo.staff"), {QStringLiteral("r-1")}));
    // The rights held here still allow it, so the dialog opens; the refusal can come just from the
    // backend once the form is sent.
    list()->runAction(creditable, QStringLiteral("storno"));
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsStornoConfirm")));
    type(QStringLiteral("paymentsReason"), QStringLiteral("Sconto concordato"));
    type(QStringLiteral("paymentsStornoAmount"), QStringLiteral("5"));
    press(QStringLiteral("paymentsStornoConfirm"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("paymentsDialogError")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("paymentsDialogError")),
              QStringLiteral("Il tuo ruolo non consente di annullare, stornare o correggere i pagamenti"));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("paymentsReason"))->text(), QStringLiteral("Sconto concordato")) << "the input is kept";
    EXPECT_TRUE(fake::paymentActionsSeen(backend.gym()).isEmpty()) << "nothing reached the book";
    // Read from the backend itself, because the rows in the list date from when it was opened and
    // could not show a credit made since.
    const http::HttpResponse now = run(c().read(apiClientProvider)->get(QStringLiteral("/api/owner/payouts")));
    // Without this flag the test would also pass if the payment were missing from the book, as the
    // comparison in the loop would never run.
    bool found = false;
    for (const QJsonValue& v : now.data.toObject().value("transfers").toArray()) {
        if (v.toObject().value("id").toString() != creditable) continue;
        found = true;
        EXPECT_EQ(payments_detail::centsOf(v.toObject().value("refunded_amount")), creditedBefore) << "nothing credited";
    }
    EXPECT_TRUE(found);
    press(QStringLiteral("paymentsStornoCancel"));
    // Waits for both the dialog to go and the row to be released before the next action is run.
    ASSERT_TRUE(waitUntil([&] { return !list()->rowBusy(creditable) && !shown<QWidget>(QStringLiteral("paymentsStornoDialog")); }));

    // Then the reception role loses its sales: no paper is printed that the backend would refuse to register.
    ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), QStringLiteral("sales"), QStringLiteral("view")));
    ASSERT_TRUE(list()->rights().fiscal) << "this desk still has the rights it read at the start";
    const QString waiting = firstWaiting();
    ASSERT_FALSE(waiting.isEmpty());
    list()->runAction(waiting, QStringLiteral("print_fiscal"));
    ASSERT_TRUE(waitToast(QStringLiteral("Non hai il permesso per questa operazione.")));
    ASSERT_TRUE(waitUntil([&] { return !list()->rowBusy(waiting); }));
    // The order is what counts here: permission has to be settled before the printer is spoken to,
    // since a receipt on paper cannot be taken back.
    EXPECT_EQ(epson.receiptsPrinted(), 0) << "nothing printed";
    EXPECT_EQ(fake::fiscalConfirmationsTaken(backend.gym(), waiting), 0);
    // The refused print has also renewed the rights, which were still true a moment ago, and that
    // is why the row's menu is empty below.
    EXPECT_FALSE(list()->rights().fiscal);
    EXPECT_EQ(look(waiting)->receipt, QStringLiteral("Scontrino da stampare"));
    EXPECT_TRUE(look(waiting)->menu.isEmpty()) << "the row no longer offers what the role may not do";
}

// Two readers of the same book must agree: memberEntriesOfText works on the raw text, entriesOf on
// the parsed document. The steps before build the links that are hardest to follow row by row.
TEST_F(MemberPaymentsTest, TheBookReadRowByRowGivesEveryMemberTheRowsOfTheWholeDocument) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    // Her payment partly credited and the credit note revoked (a restore row
    // linked to the note, not to her); another member's payment cancelled.
    const QString mine = record(40.0, QStringLiteral("Pacchetto 10 ingressi"));
    const QString theirs = recordCash(25.0, QStringLiteral("Integratori"), QStringLiteral("m-101"));
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_FALSE(theirs.isEmpty());
    run(api->post(QString(QStringLiteral("/api/owner/payments/") + mine + QStringLiteral("/storno")),
                  http::Body(QJsonObject{{"amount", 10.0}, {"note", "Reso parziale"}})));
    run(api->post(QString(QStringLiteral("/api/owner/payments/") + theirs + QStringLiteral("/cancel")),
                  http::Body(QJsonObject{{"note", "Errore di cassa"}})));
    // Fetches the book as raw bytes, the form the reader under test takes. It uses EXPECT because
    // a lambda that returns a value cannot hold an ASSERT.
    const auto bookNow = [&] {
        const http::HttpResponse r = run(api->getUndecoded(QStringLiteral("/api/owner/payouts")));
        EXPECT_TRUE(r.data.isNull()) << "handed over undecoded";
        return r.bytes;
    };
    // The id of the credit note is looked up in the book through its link to the payment; the
    // revert below needs it, so the order of these requests matters.
    QString note;
    for (const QJsonValue& v : json::parse(bookNow())->toObject().value("transfers").toArray())
        if (v.toObject().value("refund_of_payment_id").toString() == mine) note = v.toObject().value("id").toString();
    ASSERT_FALSE(note.isEmpty()) << "the credit note is in the book";
    run(api->post(QString(QStringLiteral("/api/owner/payments/") + note + QStringLiteral("/revert")),
                  http::Body(QJsonObject{{"note", "Storno sbagliato"}})));

    // Taken once, after the last change, so that both readers work on the very same bytes.
    const QByteArray text = bookNow();
    const QJsonValue whole = *json::parse(text);
    // Besides the members found in the book there are an unknown id and an empty one, for which
    // the two readers must agree as well.
    QSet<QString> members{kMember, QStringLiteral("m-nobody"), QString()};
    for (const QJsonValue& v : whole.toObject().value("transfers").toArray()) members.insert(v.toObject().value("client_id").toString());
    ASSERT_GE(members.size(), 10);
    int linked = 0;
    for (const QString& member : members) {
        const payments_detail::MemberEntries read = payments_detail::memberEntriesOfText(text, QTimeZone::utc(), member);
        const QList<Entry> expected = payments_detail::entriesOf(whole, PaymentsSource::member, QTimeZone::utc(), member);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(read.entries.size(), expected.size()) << member.toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(read.entries[i].id, expected[i].id) << member.toStdString();
            EXPECT_EQ(read.entries[i].data, expected[i].data) << member.toStdString();
            EXPECT_EQ(read.entries[i].at, expected[i].at) << member.toStdString();
            EXPECT_EQ(read.entries[i].monthKey, expected[i].monthKey) << member.toStdString();
            // Counts the rows that came in through a link and not by the member's own id, to prove
            // that such rows were really compared.
            linked += expected[i].data.value("client_id").toString() != member ? 1 : 0;
        }
    }
    EXPECT_GE(linked, 3) << "the credit notes and the restore, linked rows without the member's id, are among them";
}

TEST_F(MemberPaymentsTest, TheBooksRowsReadOnTheWorkerGiveTheirPagesBack) {
    // The rows of the book are parsed one by one on the worker and let go:
    // once the list has them, a trim of the heap is asked for.
    openList(QStringLiteral("demo.owner"));
    // Opening the list may have asked for a trim already. Moving the clock past the delay lets it
    // run, so that the count starts with none pending.
    clock.advance(core::kHeapTrimDelayMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_FALSE(core::heapTrimPending());
    const int before = core::heapTrimsDone();
    run(list()->_load());
    ASSERT_FALSE(list()->loadError());
    ASSERT_FALSE(list()->entries().isEmpty());
    EXPECT_TRUE(core::heapTrimPending()) << "the book was read and no trim asked for";
    // The trim waits for its delay and then runs exactly once, however many rows the book had.
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
}

// A list of payments that is wrongly empty would tell the desk that the member never paid, so each
// unreadable answer must end in an error and hide the rows read earlier.
TEST_F(MemberPaymentsTest, ABookThatDoesNotReadIsSaidSoNotShownAsNoPayments) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    // The broken books are made from a real answer. The size check makes sure that half of it
    // still ends in the middle of real content.
    const QByteArray good = run(api->getUndecoded(QStringLiteral("/api/owner/payouts"))).bytes;
    ASSERT_GT(good.size(), 1000);
    struct Case {
        const char* what;
        fake::Reply reply;
    };
    // Each reply has status 200, so the content alone gives it away. In the second case every row
    // is whole and just the closing brace is missing: a reader going row by row must still check
    // how the document ends. The row case doubles the colon at each client_id, and the last one
    // opens 100000 arrays, which a reader that recurses without a limit would not survive.
    const QList<Case> cases{
        {"cut off halfway", fake::Reply::text(good.left(good.size() / 2), 200, "application/json")},
        {"cut off before its last brace", fake::Reply::text(good.left(good.size() - 1), 200, "application/json")},
        {"a row broken", fake::Reply::text(QByteArray(good).replace("\"client_id\":", "\"client_id\"::"), 200, "application/json")},
        {"not JSON at all", fake::Reply::text("<html>Bad gateway</html>", 200, "application/json")},
        {"a page instead of the book", fake::Reply::text("<html>Bad gateway</html>", 200, "text/html")},
        {"nested past any depth", fake::Reply::text("{\"transfers\": [" + QByteArray(100000, '['), 200, "application/json")},
    };
    window->resize(1000, 760);
    start(showClientFullDetailsSheet(window.get(), c(), kMember), record_);
    ASSERT_TRUE(waitShown(QStringLiteral("recordPaymentsList")));
    press(QStringLiteral("recordPaymentsList"));
    ASSERT_TRUE(waitUntil([&] { return list() && !list()->loading(); }));
    // A good read comes first, so that there are rows on show which the failed reads then have to
    // hide.
    ASSERT_FALSE(list()->loadError());
    ASSERT_FALSE(list()->entries().isEmpty());
    for (const Case& k : cases) {
        // Drops the reply of the case before, so that each load meets its own.
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/payouts"), k.reply);
        run(list()->_load());
        // Fatal, since the next line reads the error's text.
        ASSERT_TRUE(list()->loadError()) << k.what << ": not an empty list of payments";
        EXPECT_TRUE(list()->loadError()->contains(QStringLiteral("non si legge"))) << k.what << ": " << list()->loadError()->toStdString();
        EXPECT_TRUE(!list()->listView() || list()->listView()->isHidden()) << k.what << ": no rows shown";
    }
    // A reason the backend gives still reads as its own.
    backend.clearScripts();
    // Here the backend answers in proper form and gives a reason, which must appear word for word
    // and not as a book that cannot be read.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/payouts"), fake::Reply::detail(403, QStringLiteral("Permesso negato: pagamenti")));
    run(list()->_load());
    ASSERT_TRUE(list()->loadError());
    EXPECT_EQ(*list()->loadError(), QStringLiteral("Permesso negato: pagamenti"));
    // And the book reads again once it comes whole.
    backend.clearScripts();
    // With no script left the demo backend answers by itself again. The same sheet has to recover:
    // the error goes and the rows return.
    run(list()->_load());
    EXPECT_FALSE(list()->loadError());
    EXPECT_FALSE(list()->entries().isEmpty());
}

}  // namespace member_payments_test

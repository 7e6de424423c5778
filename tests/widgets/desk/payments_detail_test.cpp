// The owner's receipt book: which actions a payment offers (flags and the
// "Altre azioni" menu), sources, order, month keys and labels in local time
// from UTC fields, the amounts and reasons the dialogs accept, the
// correction's changed fields; and the sheet on the demo backend: one action
// per row at a time, the requests as the backend saw them, a refused save
// keeping its dialog and input, a batch toast, and the book read on the
// worker while the spinner shows.

#include "widgets/desk/payments_detail_sheet.h"

#include "desk_sheets_fixture.h"
#include "core/wall_clock.h"
#include "core/http_client.h"
#include "support/fake_backend.h"
#include "utils/money.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/held_worker.h"
#include "support/pdf_text.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/plan_format_sheet.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

namespace payments_detail_test {

using testsupport::Pending;
using testsupport::start;
using fake::Reply;
using testsupport::waitUntil;
using namespace payments_detail;

// The address the sheet reads its book from. Tests count GETs on it to prove how often the book
// was loaded, and script it once to make a load fail.
const QString kPayouts = QStringLiteral("/api/owner/payouts");

// A fixed clock for the rule tests, so their results do not depend on when or where they run. The
// sheet tests use core::currentDateTime() instead, because they look at the demo book through the
// real clock.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC);

// Each record goes through flagsOf once, and the resulting flags feed both the menu and the
// reference line. A new rule for an action is best added as a row of this table.
TEST(PaymentsDetailRules, FlagsMenuPrintAndReferenceByRecord) {
    // This gives 09:10:00 with no zone mark. Were it read as local time on a machine at UTC+1, it
    // would mean 08:10 UTC, before kNow, and "edit" would be missing from the expected menu.
    const QString soon = kNow.addSecs(600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));  // no zone: UTC
    // One minute before kNow, so 08:59:00 UTC, this time with the zone written out.
    const QString past = kNow.addSecs(-60).toString(Qt::ISODate);
    struct Case {
        const char* what;
        QJsonObject row;
        QStringList menu;
        // Compared with the opposite of the negative flag. That flag covers more than amounts
        // below zero: the cancelled payments of 30 in the table are also expected to offer no
        // print.
        bool print;
        QString reference;
    };
    // The limits sit in neighbouring rows. Credited 49.996 of 50 leaves less than half a cent, so
    // "storno" disappears, while 20 of 50 leaves it. A card payment can be edited and cancelled
    // but not credited, and its credit note cannot be revoked. A cancelled payment offers
    // "restore" while its refunded amount is 30, and nothing once that amount is back to 0.
    // Methods and sources are matched whatever their case.
    const QList<Case> cases{
        {"a desk payment", {{"amount", 50}, {"source", "cash"}, {"payment_method", "cash"}, {"receipt_code", "RS-1"}},
         {"storno", "cancel"}, true, QString::fromUtf8("Ric. RS-1 · Contanti")},
        {"inside its window, corrected once", {{"amount", 50}, {"source", "cash"}, {"editable_until", soon}, {"receipt_code", "RS-2"},
                                               {"edited_at", "x"}, {"payment_method", "pos"}},
         {"edit", "storno", "cancel"}, true, QString::fromUtf8("Ric. RS-2 · POS bancario · modificato")},
        {"window closed", {{"amount", 50}, {"source", "cash"}, {"editable_until", past}}, {"storno", "cancel"}, true, QString()},
        {"a payment of 0", {{"amount", 0}, {"source", "cash"}}, {}, true, QString()},
        {"credited 49.996 of 50", {{"amount", 50}, {"refunded_amount", 49.996}, {"source", "pos"}}, {"cancel"}, true, QString()},
        {"credited 20 of 50", {{"amount", 50}, {"refunded_amount", 20}, {"source", "pos"}}, {"storno", "cancel"}, true, QString()},
        {"a card payment", {{"amount", 30}, {"source", "STRIPE"}, {"editable_until", soon}}, {"edit", "cancel"}, true, QString()},
        {"a revoked POS credit note", {{"amount", -10}, {"credit_note_code", "NC-7"}, {"payment_method", "pos"}, {"reverted_by_payment_id", "r1"},
                                       {"source", "pos"}},
         {}, false, QString::fromUtf8("Nota di credito NC-7 · POS bancario · annullata")},
        {"a credit note", {{"amount", -10}, {"refund_of_payment_id", "p1"}, {"source", "cash"}}, {"revert_storno"}, false, QString()},
        {"a card credit note", {{"amount", -10}, {"refund_of_payment_id", "p1"}, {"source", "stripe"}}, {}, false, QString()},
        {"cancelled, credited 30", {{"amount", 30}, {"status", "refunded"}, {"refunded_amount", 30}, {"source", "cash"}}, {"restore"}, false,
         QString()},
        {"cancelled and restored", {{"amount", 30}, {"status", "refunded"}, {"refunded_amount", 0}, {"source", "cash"}}, {}, false, QString()},
        {"a restore row", {{"amount", 30}, {"reverts_payment_id", "nc1"}, {"receipt_code", "RS-3"}, {"source", "cash"}},
         {"storno", "cancel"}, true, QString::fromUtf8("Ripristino · Ric. RS-3")},
        {"the method in capitals", {{"amount", 50}, {"source", "cash"}, {"payment_method", "CASH"}, {"receipt_code", "RS-4"}},
         {"storno", "cancel"}, true, QString::fromUtf8("Ric. RS-4 · Contanti")},
    };
    // The label is printed with each failed check, since all rows share the same three lines.
    for (const Case& c : cases) {
        const RowFlags f = flagsOf(c.row, kNow);
        EXPECT_EQ(menuValues(f), c.menu) << c.what;
        EXPECT_EQ(!f.negative, c.print) << c.what;
        EXPECT_EQ(referenceLine(c.row, f), c.reference) << c.what;
    }
    // These checks pick rows by position: 11 is the cancelled and restored payment, 10 the
    // cancelled one, 5 the one credited 20 of 50. A row inserted earlier in the table shifts them.
    const RowFlags restored = flagsOf(cases.at(11).row, kNow);
    EXPECT_TRUE(restored.fullyRestored);
    EXPECT_FALSE(flagsOf(cases.at(10).row, kNow).fullyRestored);
    // 50 less the 20 already credited leaves 30, which is 3000 cents.
    EXPECT_EQ(stornoMaxCents(flagsOf(cases.at(5).row, kNow)), 3000);
    // 10 less 12 would be -200 cents. The remainder stops at 0, so an over-credited payment never
    // yields a negative limit.
    EXPECT_EQ(stornoMaxCents(flagsOf(QJsonObject{{"amount", 10}, {"refunded_amount", 12}}, kNow)), 0) << "held at 0";
}

TEST(PaymentsDetailRules, SourcesOrderAndMonthsInLocalTimeFromUtc) {
    // A fixed offset of one hour, passed in explicitly, keeps the expected months and times the
    // same on a machine in another zone or under summer time.
    const QTimeZone plusOne = QTimeZone(3600);
    // The entries are out of order on purpose and lie close to month ends. "a" is 31 January at
    // 23:30 UTC but 1 February at 00:30 local, so it belongs to February; "e" becomes 23:59 on 31
    // December and stays in 2024. The date of "d" cannot be read.
    const QJsonArray transfers{
        QJsonObject{{"id", "a"}, {"source", "cash"}, {"created_at", "2025-01-31T23:30:00Z"}},  // 1 February at UTC+1
        QJsonObject{{"id", "b"}, {"source", "Stripe"}, {"created_at", "2025-03-02T10:00:00Z"}},
        QJsonObject{{"id", "c"}, {"created_at", "2025-03-01T08:05:00"}},                      // no zone: UTC
        QJsonObject{{"id", "d"}, {"source", "pos"}, {"created_at", "domani"}},
        QJsonObject{{"id", "e"}, {"source", "bank"}, {"created_at", "2024-12-31T22:59:00+00:00"}},
    };
    const QJsonObject body{{"transfers", transfers}};
    // The desk list takes what is not a card payment: cash, POS, bank and the entry with no
    // source. Of the five entries only "b" is left out.
    const QList<Entry> cash = entriesOf(body, PaymentsSource::cash, plusOne);
    QStringList ids, keys;
    for (const Entry& e : cash) {
        ids << e.id;
        keys << e.monthKey;
    }
    EXPECT_EQ(ids, (QStringList{"c", "a", "e", "d"})) << "newest first, undated last; no \"source\" is a desk payment";
    // An unreadable date gives an empty month key instead of dropping the payment.
    EXPECT_EQ(keys, (QStringList{"2025-03", "2025-02", "2024-12", ""}));
    // The empty key of "d" makes no month of its own, so an undated payment can be reached only
    // with no month chosen.
    EXPECT_EQ(availableMonths(cash), (QStringList{"2025-03", "2025-02", "2024-12"}));
    EXPECT_EQ(visibleEntries(cash, QStringLiteral("2025-02")).size(), 1);
    // No month means no filter, and the undated entry is counted too: four, against three entries
    // with a month.
    EXPECT_EQ(visibleEntries(cash, std::nullopt).size(), 4);
    // The source is written "Stripe" here and still counts as online, so the comparison ignores
    // case.
    const QList<Entry> online = entriesOf(body, PaymentsSource::online, plusOne);
    ASSERT_EQ(online.size(), 1);
    EXPECT_EQ(online.first().id, QStringLiteral("b"));
    // The day, month and hour all change with the zone: 23:30 on 31 January in UTC is shown as
    // 00:30 on 1 February.
    EXPECT_EQ(formatRowDate(QJsonValue(QStringLiteral("2025-01-31T23:30:00Z")), plusOne), QString::fromUtf8("01/02/2025 · 00:30"));
    EXPECT_EQ(formatRowDate(QJsonValue(QStringLiteral("2025-03-01T08:05:00")), plusOne), QString::fromUtf8("01/03/2025 · 09:05"));
    // A missing date shows a dash, so the row keeps its date column filled.
    EXPECT_EQ(formatRowDate(QJsonValue(), plusOne), QString::fromUtf8("—"));
    // A key that is not a real month comes back unchanged: month 13 and a plain word are shown as
    // they are, with no invented name and no empty label.
    for (const auto& [key, label] : QList<QPair<QString, QString>>{{"2025-02", "Febbraio 2025"}, {"2024-12", "Dicembre 2024"},
                                                                   {"2025-13", "2025-13"}, {"marzo", "marzo"}})
        EXPECT_EQ(monthLabel(key), label);
    // Amounts are held in whole cents and turned to text at the end, with a decimal comma and the
    // sign in front.
    EXPECT_EQ(formatAmount(1250), QString::fromUtf8("12,50 €"));
    EXPECT_EQ(formatAmount(-750), QString::fromUtf8("-7,50 €"));
    // Blanks around the text are ignored, and an offset in the text is honoured, not overwritten
    // with UTC.
    ASSERT_TRUE(serverUtc(QJsonValue(QStringLiteral(" 2025-03-01T08:05:00+01:00 "))));
    // 08:05 at +01:00 is 07:05 in UTC. The time read here is 07:05, so the result is really
    // converted and does not keep the offset it came with.
    EXPECT_EQ(serverUtc(QJsonValue(QStringLiteral("2025-03-01T08:05:00+01:00")))->time(), QTime(7, 5));
}

TEST(PaymentsDetailRules, DialogAmountsMinutesAndTheCorrectionsChangedFields) {
    // No value in cents means the dialog must refuse the text. It is kept apart from 0, which is
    // itself refused as an amount.
    struct Amount {
        const char* text;
        std::optional<qint64> cents;
    };
    // The limit is 4000 cents. "40,01" is one cent over. "40,004" would round to 4000, yet it is
    // refused: a third decimal is not rounded away silently. Comma and dot both work as the
    // decimal mark, but two commas make no number.
    for (const Amount& a : {Amount{"40", 4000}, Amount{"40,00", 4000}, Amount{"12.5", 1250}, Amount{"40,01", std::nullopt},
                            Amount{"40,004", std::nullopt}, Amount{"0", std::nullopt}, Amount{"-3", std::nullopt},
                            Amount{"1,2,3", std::nullopt}, Amount{"", std::nullopt}})
        EXPECT_EQ(stornoAmount(QString::fromLatin1(a.text), 4000), a.cents) << a.text;
    // Started minutes are rounded up, so 90 seconds show as 2 and 30 seconds as 1, and the count
    // does not reach 0 while time is left. A deadline already past gives 0, and three hours, 180
    // minutes, are held at 60.
    for (const auto& [seconds, minutes] : QList<QPair<int, int>>{{90, 2}, {30, 1}, {-30, 0}, {3 * 3600, 60}, {60, 1}})
        EXPECT_EQ(minutesLeft(kNow.addSecs(seconds), kNow), minutes) << seconds;
    // A payment with no deadline counts as having no time left.
    EXPECT_EQ(minutesLeft(std::nullopt, kNow), 0);
    // Several spellings fold into the few methods the dialog can offer. An empty or unknown one,
    // such as "card", falls back to cash.
    for (const auto& [in, out] : QList<QPair<QString, QString>>{{"terminal", "pos"}, {"QR", "pos"}, {"bank", "bank_transfer"},
                                                               {"", "cash"}, {"card", "cash"}})
        EXPECT_EQ(normaliseMethod(in), out);
    // The zone matters here because the correction compares calendar days, not instants.
    const QTimeZone plusOne = QTimeZone(3600);
    // The stored values differ in form from what the dialog shows: "terminal" stands for "pos",
    // and the description has blanks around it. Both sides must be normalised before they are
    // compared, or an untouched dialog would send changes.
    const QJsonObject paid{{"amount", 25}, {"payment_method", "terminal"}, {"description", " Ingresso "},
                           {"created_at", "2025-03-06T23:30:00Z"}};  // the 7th at UTC+1
    // The payload has three outcomes: no value when the input is refused, an empty object when
    // nothing changed, and otherwise the changed keys. A caller must not treat the first two
    // alike. A missing day means the date was left alone.
    struct Edit {
        const char* amount;
        const char* method;
        const char* description;
        std::optional<QDate> day;
        std::optional<QJsonObject> payload;
    };
    // The two date rows show which day is the payment's own. It was made on 6 March at 23:30 UTC,
    // which is 7 March locally, so choosing the 7th changes nothing and choosing the 6th sends
    // "paid_on". The amount is sent in euros, 25.01, not in cents, and "25,004" is refused instead
    // of being rounded to 25.
    const QList<Edit> edits{
        {"25,00", "pos", "Ingresso", std::nullopt, QJsonObject()},
        {"25,01", "pos", "Ingresso", std::nullopt, QJsonObject{{"amount", 25.01}}},
        {"25,004", "pos", "Ingresso", std::nullopt, std::nullopt},
        {"0", "pos", "Ingresso", std::nullopt, std::nullopt},
        {"25", "cash", "Ingresso", std::nullopt, QJsonObject{{"method", "cash"}}},
        {"25", "pos", "Ingresso serale", std::nullopt, QJsonObject{{"description", "Ingresso serale"}}},
        {"25", "pos", "Ingresso", QDate(2025, 3, 7), QJsonObject()},
        {"25", "pos", "Ingresso", QDate(2025, 3, 6), QJsonObject{{"paid_on", "2025-03-06"}}},
    };
    // The whole object is compared, so an unchanged field slipping into the payload fails the row
    // just as a missing one does.
    for (const Edit& e : edits)
        EXPECT_EQ(correctionPayload(paid, QString::fromLatin1(e.amount), QString::fromLatin1(e.method), QString::fromLatin1(e.description),
                                    e.day, plusOne),
                  e.payload)
            << e.amount << " " << e.method << " " << e.description;
    // The part about failures appears only when there were some; a clean batch gets the short
    // form.
    EXPECT_EQ(batchToast(2, 1), QStringLiteral("2 annullati, 1 non riusciti."));
    EXPECT_EQ(batchToast(3, 0), QStringLiteral("3 annullati."));
}

// Shared steps for the sheet tests: open the sheet on the demo book, find a payment by its flags,
// fill the dialogs, click zones of the list, and read what the backend received. A failed ASSERT
// inside a helper marks the test as failed but returns only from that helper.
class PaymentsDetailTest : public testsupport::DeskSheetsTest {
protected:
    // Looked up by name at each call and not stored, so it follows a sheet that was closed and
    // opened again. It is null while none is shown, which is why waits test it first.
    PaymentsDetailSheet* sheet() const { return shown<PaymentsDetailSheet>(QStringLiteral("paymentsDetailSheet")); }
    // Finds a payment by what can be done with it, so the tests need no fixed ids from the demo
    // book. The pointer leads into the sheet's entries; tests copy the id before an action that
    // reloads the book. Null means the demo data has no such payment.
    const Entry* firstWhere(const std::function<bool(const RowFlags&, const Entry&)>& test) const {
        for (const Entry& e : sheet()->entries())
            if (test(flagsOf(e.data, core::currentDateTime()), e)) return &e;
        return nullptr;
    }
    // Replaces the whole text of the field, then lets the interface settle, so a check on the
    // confirm button right after sees the new state.
    void type(const QString& name, const QString& text) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setText(text);
        settle();
    }
    // What reached the book, refused actions included. A request dropped or answered in front of
    // it is missing here and shows only in backend.requests(), a difference the tests on lost
    // replies rely on.
    QList<QJsonObject> seen() { return fake::paymentActionsSeen(backend.gym()); }
    // What an action of the book carried: its key apart.
    static QString keyOf(const QJsonObject& action) { return action.value("body").toObject().value("idempotency_key").toString(); }
    // Takes the key out because its value changes from one run to the next. What remains can be
    // compared exactly, so an unexpected extra field is noticed.
    static QJsonObject sentBody(const QJsonObject& action) {
        QJsonObject body = action.value("body").toObject();
        EXPECT_EQ(body.value("idempotency_key").toString().size(), 36) << "every action of the book carries its key";
        body.remove("idempotency_key");
        return body;
    }
    // Signs in, shows the sheet and waits for a loaded book with at least one payment. Tests that
    // need a held worker, a failing load or a second window do these steps themselves.
    void open(PaymentsSource source) {
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        window->resize(1000, 760);
        start(showPaymentsDetailSheet(window.get(), c(), source), presented);
        // The sheet may not exist yet in the first turns of the wait, so its presence is tested
        // before its loading state.
        ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loading(); }));
        settle();
        ASSERT_FALSE(sheet()->loadError());
        ASSERT_FALSE(sheet()->entries().isEmpty());
    }
    // A real click on a zone of a row of the list, scrolled into view first.
    void clickRow(const QString& id, PaymentsListView::Zone zone) {
        // The click goes through the view's own geometry, so it also proves that the zone is on
        // screen and reacts where it is drawn.
        PaymentsListView* view = sheet()->listView();
        ASSERT_TRUE(view && view->isVisible());
        const int row = view->paymentsModel()->rowOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        view->scrollTo(view->paymentsModel()->index(row));
        settle();
        // Measured after scrolling and settling, because the rectangle is in viewport coordinates
        // and moves with the list. An empty one means the row has no such zone.
        const QRect r = view->zoneRect(row, zone);
        ASSERT_FALSE(r.isEmpty()) << id.toStdString();
        // Item views take mouse events on their viewport, so the click is sent there and not to
        // the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // Picks the entry of the menu on screen.
    void choose(const QString& label) {
        // Set inside the wait below: the menu may open a little after the click that asked for it.
        QWidget* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (entry = testsupport::menuEntryLabelled(window.get(), label)) != nullptr; }))
            << label.toStdString();
        testsupport::clickThrough(window.get(), entry);
        settle();
    }
    // The pending result of showing a sheet. It must be reset before another sheet is started on
    // it.
    Pending<std::monostate> presented;
};

// Proves on which thread the answer is read: with the worker blocked, a sheet that stays in its
// loading state cannot have done the reading itself.
TEST_F(PaymentsDetailTest, TheBookIsReadOnTheWorkerWhileTheSpinnerShows) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The worker is held by a job of the test, so the sheet's read waits behind it.
    testsupport::HeldWorker worker;
    // The worker must be held before the sheet opens. Otherwise the read could get in first and
    // the test would prove nothing.
    ASSERT_TRUE(worker.waitHolding());
    window->resize(1000, 760);
    start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
    // The answer arrived and was handed over (the call is off the wire, the loop turned).
    ASSERT_TRUE(waitUntil([&] { return sheet() && backend.count(QStringLiteral("GET"), kPayouts) == 1 && http::HttpClient::callsOnTheWire() == 0; }));
    // A few more turns give a read done on the UI thread the chance to finish and show itself.
    // Without them, "still loading" could just mean that the loop had not run yet.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(sheet()->loading()) << "read on the UI thread";
    EXPECT_TRUE(sheet()->entries().isEmpty());

    // From here the read can run, and the same sheet must finish loading with no further request
    // or action.
    worker.letGo();
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading(); }));
    EXPECT_TRUE(worker.ended());
    ASSERT_FALSE(sheet()->loadError());
    EXPECT_FALSE(sheet()->entries().isEmpty());
    settle();
    // The entries alone are not enough: they must also have reached the model that the list draws
    // from.
    EXPECT_GT(sheet()->listView()->model()->rowCount(), 0);
}

// Follows three actions on different payments, a correction, a cancel and a partial credit note,
// and compares each request body with what the dialog was given.
TEST_F(PaymentsDetailTest, OneActionPerRowTheRequestsAsSentAndARefusedSaveKeepsItsDialog) {
    open(PaymentsSource::cash);
    for (const Entry& e : sheet()->entries())
        EXPECT_FALSE(e.data.value("source").toString().toLower() == QLatin1String("stripe")) << "the cash list holds no card payment";
    const QString first = sheet()->entries().first().monthKey;
    sheet()->setMonthFilter(first);
    settle();
    EXPECT_FALSE(sheet()->looks().isEmpty());
    for (const RowLook& l : sheet()->looks()) EXPECT_EQ(sheet()->entries().first().monthKey, first) << l.id.toStdString();
    shot(QStringLiteral("payments-cash"));
    // Back to no filter, so that the payments looked up next have a row whatever their month.
    sheet()->setMonthFilter(std::nullopt);
    settle();
    // The payment recorded minutes ago may be corrected: only the amount changed is sent.
    const Entry* recent = firstWhere([](const RowFlags& f, const Entry&) { return f.correctable; });
    ASSERT_TRUE(recent) << "the demo book holds a payment inside its correction window";
    // The id is copied because the correction ends with a reload of the book.
    const QString recentId = recent->id;
    ASSERT_TRUE(sheet()->lookOf(recentId));
    EXPECT_TRUE(sheet()->lookOf(recentId)->menu.contains(QStringLiteral("edit")));
    // Calls the row's action directly. The path through the menu and the mouse is exercised in the
    // test with the load error.
    sheet()->_editRow(recentId);
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsEditConfirm")));
    EXPECT_FALSE(shown(QStringLiteral("paymentsEditConfirm"))->isActive()) << "nothing changed yet";
    // The row is busy from the moment its dialog opens, before a request is sent. This is what
    // keeps a second dialog from opening on the same payment.
    EXPECT_TRUE(sheet()->rowBusy(recentId));
    EXPECT_FALSE(sheet()->rowEnabled(recentId)) << "the row waits for its action";
    sheet()->_cancelRow(recentId);  // a second action on the same row does nothing
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("paymentsReasonDialog")), nullptr);
    type(QStringLiteral("paymentsEditAmount"), QStringLiteral("36,50"));
    // Just one refusal is armed: the first press fails and the second, with the same input, goes
    // through.
    fake::refuseNextPaymentActions(backend.gym(), 1);
    press(QStringLiteral("paymentsEditConfirm"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("paymentsDialogError")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("paymentsDialogError")), QStringLiteral("Registro bloccato: chiusura di cassa in corso"));
    ASSERT_TRUE(shown<QLineEdit>(QStringLiteral("paymentsEditAmount")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("paymentsEditAmount"))->text(), QStringLiteral("36,50")) << "the input is kept";
    // Pressed again without typing, which also proves that the dialog became usable again after
    // the refusal.
    press(QStringLiteral("paymentsEditConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Pagamento corretto.")));
    // Both attempts are counted, since the refused one also reached the book.
    ASSERT_EQ(seen().size(), 2);
    EXPECT_EQ(seen().last().value("method").toString(), QStringLiteral("PUT"));
    EXPECT_EQ(seen().last().value("path").toString(), QStringLiteral("/api/owner/payments/") + recentId);
    // "36,50" typed with a comma leaves as the number 36.5. Method, description and date were not
    // touched and must be absent.
    EXPECT_EQ(sentBody(seen().last()), (QJsonObject{{"amount", 36.5}})) << "changed keys only";
    EXPECT_NE(keyOf(seen().last()), keyOf(seen().at(0))) << "a refusal recorded nothing and ends its key";
    // A successful action reloads the book, so the row's state is read after that load has ended.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading(); }));
    settle();
    EXPECT_FALSE(sheet()->rowBusy(recentId));

    // Cancel with its reason: "undo_subscription" and "note"; the credit note's code in the toast.
    const Entry* linked = firstWhere([](const RowFlags& f, const Entry& e) {
        // A payment with a linked subscription is needed: the warning and "undo_subscription"
        // checked below depend on it.
        return f.voidable && !f.card && !e.data.value("subscription_id").toString().isEmpty();
    });
    ASSERT_TRUE(linked);
    const QString linkedId = linked->id;
    sheet()->_cancelRow(linkedId);
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsReasonConfirm")));
    EXPECT_EQ(shownText(QStringLiteral("paymentsReasonWarning")), QStringLiteral("L'abbonamento collegato verrà cancellato."));
    // The blanks do not count: six characters are typed, but two remain after trimming.
    type(QStringLiteral("paymentsReason"), QStringLiteral("  ab  "));
    EXPECT_FALSE(shown(QStringLiteral("paymentsReasonConfirm"))->isActive()) << "two characters are not a reason";
    // The blank at the end is typed on purpose; the note checked below must arrive without it.
    type(QStringLiteral("paymentsReason"), QStringLiteral("Doppia registrazione "));
    press(QStringLiteral("paymentsReasonConfirm"));
    // Just the start of the toast is compared, because the backend assigns the rest of the code.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Pagamento annullato. NC-")); })) << toastText().toStdString();
    EXPECT_EQ(seen().last().value("path").toString(), QStringLiteral("/api/owner/payments/") + linkedId + QStringLiteral("/cancel"));
    EXPECT_EQ(sentBody(seen().last()), (QJsonObject{{"undo_subscription", true}, {"note", "Doppia registrazione"}}));
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading(); }));
    settle();
    const Entry* cancelled = nullptr;
    // Searched again by id, since the earlier pointer belongs to the list before the reload.
    for (const Entry& e : sheet()->entries())
        if (e.id == linkedId) cancelled = &e;
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(menuValues(flagsOf(cancelled->data, core::currentDateTime())), QStringList{QStringLiteral("restore")})
        << "the cancelled payment stays, now restorable";

    // A credit note: 40,01 over a remainder of 40 keeps "Registra storno" off.
    const Entry* creditable = firstWhere([](const RowFlags& f, const Entry&) { return f.partialCredit && f.creditedCents == 0; });
    // Nothing may have been credited yet, so that the whole amount is open and the dialog can
    // begin as a total credit note.
    ASSERT_TRUE(creditable);
    const QString creditId = creditable->id;
    // Taken from the same rule the first test checks, so the limit follows the demo payment's
    // amount instead of being written here.
    const qint64 max = stornoMaxCents(flagsOf(creditable->data, core::currentDateTime()));
    sheet()->_stornoRow(creditId);
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsStornoConfirm")));
    // The dialog opens with the full remainder as its amount, which makes it a total credit note
    // until a smaller amount is typed.
    EXPECT_EQ(shownText(QStringLiteral("paymentsStornoKind")), QStringLiteral("Storno totale: il pagamento risulterà annullato."));
    type(QStringLiteral("paymentsReason"), QStringLiteral("Sconto concordato"));
    // One cent over, the smallest excess there is. The reason is already filled in, so the amount
    // alone keeps the button off.
    type(QStringLiteral("paymentsStornoAmount"), money::formatCents(max + 1));
    EXPECT_FALSE(shown(QStringLiteral("paymentsStornoConfirm"))->isActive()) << "over the remainder";
    // A single decimal is enough: "5,5" is 550 cents, below the remainder, so the wording changes
    // to a partial credit note.
    type(QStringLiteral("paymentsStornoAmount"), QStringLiteral("5,5"));
    EXPECT_EQ(shownText(QStringLiteral("paymentsStornoKind")), QStringLiteral("Storno parziale."));
    press(QStringLiteral("paymentsStornoConfirm"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Storno registrato")); }));
    // The body has no "undo_subscription" key: that belongs to a cancel, not to a credit note.
    EXPECT_EQ(sentBody(seen().last()), (QJsonObject{{"amount", 5.5}, {"note", "Sconto concordato"}}));
}

// The batch asks for one reason and sends one cancel for each selected payment. A refusal is
// counted and does not stop the rest.
TEST_F(PaymentsDetailTest, ABatchCancelsOneByOneWithTheListDisabledAndCountsFailures) {
    open(PaymentsSource::cash);
    QStringList ids;
    // The first three voidable payments in list order. The order is kept because the requests are
    // compared with it further down.
    for (const Entry& e : sheet()->entries())
        if (flagsOf(e.data, core::currentDateTime()).voidable && ids.size() < 3) ids << e.id;
    ASSERT_EQ(ids.size(), 3);
    sheet()->setSelectionMode(true);
    // Selecting goes through the sheet's own toggle, the same call that must ignore the credit
    // note below.
    for (const QString& id : ids) sheet()->toggleSelect(id);
    const Entry* note = nullptr;
    for (const Entry& e : sheet()->entries())
        if (flagsOf(e.data, core::currentDateTime()).creditNote) note = &e;
    ASSERT_TRUE(note);
    sheet()->toggleSelect(note->id);
    EXPECT_EQ(sheet()->selected(), ids) << "a credit note cannot be selected";
    settle();
    EXPECT_EQ(shownText(QStringLiteral("paymentsSelectionCount")), QStringLiteral("3 pagamenti selezionati"));
    press(QStringLiteral("paymentsCancelSelected"));
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsReasonConfirm")));
    // The batch counts as running from the opening of its reason dialog, before anything is sent.
    EXPECT_TRUE(sheet()->batchRunning());
    ASSERT_FALSE(sheet()->looks().isEmpty());
    // No listed row is left usable, including those outside the selection.
    for (const RowLook& l : sheet()->looks()) EXPECT_FALSE(sheet()->rowEnabled(l.id));
    type(QStringLiteral("paymentsReason"), QStringLiteral("Chiusura cassa errata"));
    // The refusal hits the first of the three, so the two successes in the toast prove that the
    // batch went on after a failure.
    fake::refuseNextPaymentActions(backend.gym(), 1);
    press(QStringLiteral("paymentsReasonConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("2 annullati, 1 non riusciti.")));
    const QList<QJsonObject> calls = seen();
    ASSERT_EQ(calls.size(), 3);
    // The requests arrive in the order of the selection, and the one reason is repeated in each.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(calls.at(k).value("path").toString(), QStringLiteral("/api/owner/payments/") + ids.at(k) + QStringLiteral("/cancel"));
        EXPECT_EQ(calls.at(k).value("body").toObject().value("note").toString(), QStringLiteral("Chiusura cassa errata"));
    }
    // Selecting ends even though one payment failed; the failed one does not stay selected.
    EXPECT_FALSE(sheet()->selectionMode());
    EXPECT_TRUE(sheet()->selected().isEmpty());
    // The toast comes before the work is over: the test also waits for the batch to end and for
    // the reloaded book.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading() && !sheet()->batchRunning(); }));
}

// Goes through the list by real clicks: a failed load and its retry, the three outcomes of
// printing, then restoring a payment and revoking a credit note, which share one request path.
TEST_F(PaymentsDetailTest, ALoadErrorRetriesAndTheRowsPrintRestoreAndRevokeThroughTheList) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(1000, 760);
    // The first load fails: the error with "Riprova", no chips, no list.
    backend.script(QStringLiteral("GET"), kPayouts, Reply::detail(500, QStringLiteral("Registro non raggiungibile")), 1);
    // The failure is scripted for one answer, so the retry below is served by the demo backend as
    // usual.
    start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
    ASSERT_TRUE(waitUntil([&] { return sheet() && sheet()->loadError(); }));
    settle();
    // The backend's own text is shown, not a general message.
    EXPECT_EQ(shownText(QStringLiteral("paymentsLoadError")), QStringLiteral("Registro non raggiungibile"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("paymentsMonthStrip")));
    EXPECT_FALSE(sheet()->listView()->isVisible());
    shot(QStringLiteral("payments-load-error"));
    press(QStringLiteral("paymentsRetry"));
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading() && !sheet()->loadError(); }));
    settle();
    // Two reads in all, the failed one and the retry. The sheet does not try again on its own.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kPayouts), 2);
    ASSERT_TRUE(sheet()->listView()->isVisible());
    EXPECT_EQ(sheet()->looks().size(), sheet()->entries().size()) << "every payment under \"Tutti\"";

    // "Stampa" on a desk payment with a receipt: the PDF fetched, "Stampa ricevuta?", printed as the receipt.
    const Entry* receipt = firstWhere([](const RowFlags& f, const Entry&) { return f.hasPdf && f.voidable; });
    ASSERT_TRUE(receipt);
    // The id serves the next clicks; the entry itself is still read below, since printing does not
    // reload the book.
    const QString receiptId = receipt->id;
    // The same zone of the row carries this label or "Verifica", depending on the row's state, so
    // a test checks the label to know what a click will do.
    EXPECT_EQ(sheet()->lookOf(receiptId)->printLabel, QStringLiteral("Stampa"));
    clickRow(receiptId, PaymentsListView::Zone::print);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    EXPECT_TRUE(sheet()->rowBusy(receiptId)) << "one action at a time on the row";
    press(QStringLiteral("receiptPrintYes"));
    ASSERT_TRUE(waitUntil([&] { return printed.size() == 1; }));
    EXPECT_EQ(jobs.last(), QStringLiteral("Ricevuta sportiva"));
    EXPECT_EQ(testsupport::pdfPageCount(printed.last()), 1);
    // Comparing the receipt code with the printed text catches a receipt fetched for the wrong
    // payment.
    EXPECT_TRUE(testsupport::pdfText(printed.last()).contains(receipt->data.value("receipt_code").toString()))
        << "the receipt of that payment";
    // The row must be free again before the next click, or that click would be ignored.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->rowBusy(receiptId); }));
    // The person cancels the print dialog: "Stampa: " and why.
    printAccepted = false;
    clickRow(receiptId, PaymentsListView::Zone::print);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    press(QStringLiteral("receiptPrintYes"));
    ASSERT_TRUE(waitToast(QStringLiteral("Stampa: Stampa annullata.")));
    // Accepted again, so that the empty receipt below cannot be confused with a cancelled print.
    printAccepted = true;
    // An empty receipt says so and prints nothing.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/payments/") + receiptId + QStringLiteral("/ricevuta-pdf"),
                   Reply::text(QByteArray(), 200, "application/pdf"), 1);
    clickRow(receiptId, PaymentsListView::Zone::print);
    ASSERT_TRUE(waitToast(QString::fromUtf8("Ricevuta vuota — riprova tra qualche secondo.")));
    // Two, not one: the job the person cancelled was recorded as well. The empty receipt added
    // none.
    EXPECT_EQ(printed.size(), 2);
    // A credit note's print button is off: a click does nothing.
    const Entry* note = firstWhere([](const RowFlags& f, const Entry&) { return f.revocable; });
    ASSERT_TRUE(note);
    const QString noteId = note->id;
    EXPECT_FALSE(sheet()->lookOf(noteId)->printEnabled);
    // Counts all requests so far, not just those for a PDF, so a click on the disabled button that
    // fetched something else would be noticed too.
    const int pdfGets = int(backend.requests().size());
    clickRow(noteId, PaymentsListView::Zone::print);
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("receiptPrintYes")));
    EXPECT_FALSE(sheet()->rowBusy(noteId));
    EXPECT_EQ(int(backend.requests().size()), pdfGets);

    // "Ripristina pagamento" from the row's menu: the reason, POST revert, the toast, a reload.
    const Entry* cancelled = firstWhere([](const RowFlags& f, const Entry&) { return f.restorable; });
    // Searching by the flag keeps the test independent of which payment the demo book has
    // cancelled.
    ASSERT_TRUE(cancelled) << "the demo book holds a cancelled payment with its credit note";
    const QString cancelledId = cancelled->id;
    EXPECT_EQ(sheet()->lookOf(cancelledId)->status, QStringLiteral("Annullato"));
    // The menu is opened and its entry chosen with the mouse, which ties the flags to what the
    // person can really click.
    clickRow(cancelledId, PaymentsListView::Zone::menu);
    choose(QStringLiteral("Ripristina pagamento"));
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsReasonConfirm")));
    type(QStringLiteral("paymentsReason"), QStringLiteral("Annullato per errore"));
    // A refusal keeps the dialog and the reason.
    fake::refuseNextPaymentActions(backend.gym(), 1);
    press(QStringLiteral("paymentsReasonConfirm"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("paymentsDialogError")) != nullptr; }));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("paymentsReason"))->text(), QStringLiteral("Annullato per errore"));
    // Counted after the refusal, so that the single reload expected below belongs to the accepted
    // attempt.
    const int loads = backend.count(QStringLiteral("GET"), kPayouts);
    press(QStringLiteral("paymentsReasonConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Ripristino registrato.")));
    EXPECT_EQ(seen().last().value("path").toString(), QStringLiteral("/api/owner/payments/") + cancelledId + QStringLiteral("/revert"));
    EXPECT_EQ(sentBody(seen().last()), (QJsonObject{{"note", "Annullato per errore"}}));
    // Exactly one more read. A second reload, or none, would keep this wait from succeeding.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kPayouts) == loads + 1 && !sheet()->loading(); }));
    settle();
    // Asked for again by id, because the look has to come from the book just loaded. The payment
    // stays listed, with a status telling both that it was cancelled and that it was restored.
    const std::optional<RowLook> restored = sheet()->lookOf(cancelledId);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->status, QString::fromUtf8("Annullato · ripristinato"));
    EXPECT_FALSE(restored->menu.contains(QStringLiteral("restore")));

    // "Annulla storno" on a credit note still standing.
    const Entry* standing = firstWhere([](const RowFlags& f, const Entry&) { return f.revocable; });
    // Looked up afresh, since the book was reloaded after the earlier credit note was found.
    ASSERT_TRUE(standing);
    const QString standingId = standing->id;
    // Copied before the action. A credit note's amount is negative, so -1000 cents has its sign
    // turned below and is looked for as "10,00 €".
    const qint64 noteCents = flagsOf(standing->data, core::currentDateTime()).amountCents;
    clickRow(standingId, PaymentsListView::Zone::menu);
    choose(QStringLiteral("Annulla storno"));
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsReasonConfirm")));
    bool says = false;
    // The message is looked for among the visible labels of the window; a hidden label holding the
    // same amount does not count.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(formatAmount(-noteCents))) says = true;
    EXPECT_TRUE(says) << "the message names the credit note's amount";
    type(QStringLiteral("paymentsReason"), QStringLiteral("Storno sbagliato"));
    press(QStringLiteral("paymentsReasonConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Ripristino registrato.")));
    // A credit note is revoked through the same "revert" address as a restored payment, but with
    // the credit note's own id.
    EXPECT_EQ(seen().last().value("path").toString(), QStringLiteral("/api/owner/payments/") + standingId + QStringLiteral("/revert"));
    ASSERT_TRUE(waitUntil([&] { return !sheet()->loading(); }));
    settle();
    ASSERT_TRUE(sheet()->lookOf(standingId));
    // The mark is the last part of the reference line, as in the table of the first test.
    EXPECT_TRUE(sheet()->lookOf(standingId)->reference.endsWith(QString::fromUtf8(" · annullata"))) << "revoked, still listed";
    EXPECT_TRUE(sheet()->lookOf(standingId)->menu.isEmpty());
}

// Covers selecting by long press on a row that needs scrolling, where a rebuilt list would jump
// back to the top.
TEST_F(PaymentsDetailTest, ALongPressSelectsAndTheSelectionKeepsItsPlaceInALongList) {
    open(PaymentsSource::cash);
    PaymentsListView* view = sheet()->listView();
    // A voidable row far down the list.
    QString far;
    // Walks up from the end and stops at the first match, which is the voidable row furthest down.
    for (int i = int(sheet()->looks().size()) - 1; i >= 0 && far.isEmpty(); --i)
        if (sheet()->looks().at(i).voidable) far = sheet()->looks().at(i).id;
    ASSERT_FALSE(far.isEmpty());
    // A long press does two things at once: it turns selecting on and takes the pressed row as the
    // first choice.
    sheet()->longPress(far);
    settle();
    EXPECT_TRUE(sheet()->selectionMode());
    EXPECT_EQ(sheet()->selected(), QStringList{far});
    view->scrollTo(view->paymentsModel()->index(view->paymentsModel()->rowOf(far)));
    settle();
    const int scrolled = view->verticalScrollBar()->value();
    // Without a real scroll distance the comparison after the click would pass even for a list
    // that had jumped to the top.
    EXPECT_GT(scrolled, 0);

    // A tap on the row's box takes it out again; the list stays where it was.
    clickRow(far, PaymentsListView::Zone::check);
    // Removing the last selected row leaves nothing chosen, but it does not end selecting, as the
    // empty menu below shows.
    EXPECT_TRUE(sheet()->selected().isEmpty());
    // The row was already in view, so the scroll inside clickRow does not move the list. A change
    // here would come from the selection itself.
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(sheet()->lookOf(far)->menu.isEmpty()) << "no menu while selecting";
    // A credit note neither selects nor starts selecting.
    sheet()->setSelectionMode(false);
    const Entry* note = firstWhere([](const RowFlags& f, const Entry&) { return f.creditNote; });
    ASSERT_TRUE(note);
    sheet()->longPress(note->id);
    EXPECT_FALSE(sheet()->selectionMode());
}

// A credit note whose reply is lost: the dialog cannot be closed while it
// runs, the row then says "Esito non confermato" and offers only "Verifica",
// which reads the book: a note the backend recorded settles the row, one it
// never got is offered again with the same key. Nothing is credited twice.
TEST_F(PaymentsDetailTest, ACreditNoteWhoseReplyIsLostIsVerifiedNeverSentTwice) {
    open(PaymentsSource::cash);
    const Entry* creditable = firstWhere([](const RowFlags& f, const Entry&) { return f.partialCredit && f.creditedCents == 0; });
    // The payment takes 5,50 and then 2,00 in this test, so it has to be worth at least 7,50.
    ASSERT_TRUE(creditable);
    const QString id = creditable->id;
    const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/storno");
    // Counts the credit notes of this payment that reached the book. Each comparison adds 1 when
    // the path matches and 0 otherwise.
    const auto stornos = [&] {
        int n = 0;
        for (const QJsonObject& a : seen()) n += a.value("path").toString() == path;
        return n;
    };
    // Fills the dialog but does not confirm, because the cases below first arrange how the answer
    // will be lost. The reason is the same each time, so the amount is what tells one request from
    // another.
    const auto askStorno = [&](const QString& amount) {
        sheet()->_stornoRow(id);
        ASSERT_TRUE(waitShown(QStringLiteral("paymentsStornoConfirm")));
        type(QStringLiteral("paymentsReason"), QStringLiteral("Sconto concordato"));
        type(QStringLiteral("paymentsStornoAmount"), amount);
    };

    // Applied, then the connection drops; the answer is held until the dialog was tried.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
    // Held for this path alone, so other requests are still answered while the dialog waits.
    backend.setAnswersHeld(true, path);
    askStorno(QStringLiteral("5,50"));
    shown(QStringLiteral("paymentsStornoConfirm"))->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path));
    // One held answer means that the backend has done its work and just the reply is outstanding,
    // the state in which closing the dialog would lose track of the outcome.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("paymentsStornoCancel"))->isActive()) << "no \"Annulla\" while the request runs";
    // Both ways out are tried while the request runs, the button and the Escape key, and neither
    // may close the dialog.
    shown(QStringLiteral("paymentsStornoCancel"))->activate();
    QTest::keyClick(shown<QWidget>(QStringLiteral("paymentsStornoDialog")), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("paymentsStornoDialog"))) << "Escape and \"Annulla\" are held while it runs";
    EXPECT_TRUE(sheet()->rowBusy(id));
    // Holding is switched off before the kept answer is released, so that later requests on this
    // path are not held as well.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    // A refusal leaves the dialog open with its message, but here the outcome is unknown. A plain
    // retry from the dialog could credit twice, so the dialog closes and the row takes over.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("paymentsStornoDialog")) == nullptr; }))
        << "a lost reply is not a refusal to retry in the dialog";
    settle();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
    ASSERT_TRUE(sheet()->rowUnconfirmed(id));
    std::optional<RowLook> look = sheet()->lookOf(id);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->status, QStringLiteral("Esito non confermato"));
    // The print zone now verifies, so the clicks on Zone::print below read the book and fetch no
    // receipt.
    EXPECT_EQ(look->printLabel, QStringLiteral("Verifica"));
    EXPECT_TRUE(look->menu.isEmpty()) << "no \"Storno parziale\" before the outcome is known";
    shot(QStringLiteral("payments-unconfirmed"));
    sheet()->_stornoRow(id);
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("paymentsStornoDialog")), nullptr) << "the row takes no new action";
    // Still the first sending: the attempt on the unconfirmed row sent nothing.
    EXPECT_EQ(stornos(), 1);

    // "Verifica": the book shows the note, the row settles.
    const int loads = backend.count(QStringLiteral("GET"), kPayouts);
    clickRow(id, PaymentsListView::Zone::print);
    // Verifying is a plain read of the book. It costs one more GET and no further POST.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kPayouts) == loads + 1 && !sheet()->loading(); }));
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("Verificato: l'operazione risulta registrata."));
    EXPECT_FALSE(sheet()->rowUnconfirmed(id));
    EXPECT_FALSE(sheet()->rowBusy(id));
    ASSERT_TRUE(sheet()->lookOf(id));
    EXPECT_EQ(stornos(), 1) << "one credit note";
    // Kept to show that the next credit note, a new intent, gets a key of its own.
    const QString firstKey = keyOf(seen().last());

    // A 502 before the book saw it (dropped in front): "Verifica" finds nothing; the next sending keeps the key.
    backend.script(QStringLiteral("POST"), path, Reply::detail(502, QStringLiteral("Bad Gateway")), 1);
    askStorno(QStringLiteral("2,00"));
    press(QStringLiteral("paymentsStornoConfirm"));
    // A 502 is treated like a dropped connection and not like a refusal: it does not tell whether
    // the book got the request.
    ASSERT_TRUE(waitUntil([&] { return sheet()->rowUnconfirmed(id); }));
    EXPECT_EQ(stornos(), 1) << "the 502 came before the book";
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
    // Two requests left the program while the book saw one, so the key of the second is read from
    // the requests and not from seen().
    ASSERT_EQ(sent.size(), 2);
    const QString secondKey = sent.last().jsonObject().value("idempotency_key").toString();
    EXPECT_NE(secondKey, firstKey) << "a new credit note after the first was settled";
    clickRow(id, PaymentsListView::Zone::print);
    // The row is open again, but the key is remembered. The outcome was read from the book, and a
    // late arrival of the first request must still count as the same credit note.
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'operazione non risulta registrata, puoi ripeterla.")));
    settle();
    EXPECT_FALSE(sheet()->rowUnconfirmed(id));
    // Same payment, amount and reason as before, which makes it the same intent and not a new
    // credit note.
    askStorno(QStringLiteral("2,00"));
    // Applied, then answered 502: unknown again, and the repeat is answered from memory.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::badGateway);
    press(QStringLiteral("paymentsStornoConfirm"));
    ASSERT_TRUE(waitUntil([&] { return sheet()->rowUnconfirmed(id); }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).last().jsonObject().value("idempotency_key").toString(), secondKey)
        << "the same intent keeps its key";
    // The 5,50 and the 2,00. The attempt stopped by the first 502 is not among them.
    EXPECT_EQ(stornos(), 2);
    clickRow(id, PaymentsListView::Zone::print);
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'operazione risulta registrata.")));
    EXPECT_EQ(stornos(), 2) << "two credit notes asked, two recorded";
}

// The window goes while a cancel runs: its outcome is kept, and the sheet
// opened again shows the row busy, then "Esito non confermato" when the
// answer was lost.
TEST_F(PaymentsDetailTest, ACancelRunningWhenTheWindowGoesIsFollowedByTheNextSheet) {
    // Here the program keeps running and just the window goes, so the running request must be
    // tracked outside the sheet that started it.
    open(PaymentsSource::cash);
    const Entry* voidable = firstWhere([](const RowFlags& f, const Entry&) { return f.voidable && !f.card; });
    ASSERT_TRUE(voidable);
    const QString id = voidable->id;
    const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/cancel");
    // Arranged before the cancel is sent: the backend will apply it, and its answer will be lost
    // once released.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
    backend.setAnswersHeld(true, path);
    sheet()->_cancelRow(id);
    ASSERT_TRUE(waitShown(QStringLiteral("paymentsReasonConfirm")));
    type(QStringLiteral("paymentsReason"), QStringLiteral("Doppia registrazione"));
    shown(QStringLiteral("paymentsReasonConfirm"))->activate();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    // Destroys the sheet with its dialog open and its request in flight. The request must neither
    // be cut off nor report back to a widget that is gone.
    window.reset();
    window = std::make_unique<QWidget>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    window->resize(1000, 760);
    // The first sheet's result is cleared, since the next one is started on the same object.
    presented.reset();
    start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
    ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loading(); }));
    settle();
    // The cancel is already applied on the backend, but its answer is still held, so the new sheet
    // has to know of it from the request and not from the book.
    EXPECT_TRUE(sheet()->rowBusy(id)) << "the request still runs";
    // A second cancel from the new sheet must be stopped in the same way as in the sheet that
    // started the first.
    sheet()->_cancelRow(id);
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("paymentsReasonDialog")), nullptr);
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    // The lost answer reaches the new sheet, although the request was sent from the old one.
    ASSERT_TRUE(waitUntil([&] { return sheet()->rowUnconfirmed(id); }));
    EXPECT_EQ(sheet()->lookOf(id)->status, QStringLiteral("Esito non confermato"));
    clickRow(id, PaymentsListView::Zone::print);
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'operazione risulta registrata.")));
    settle();
    int cancels = 0;
    for (const QJsonObject& a : seen()) cancels += a.value("path").toString() == path;
    // One cancel across both sheets. The status below comes from the book that the verification
    // read.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(sheet()->lookOf(id)->status, QStringLiteral("Annullato"));
}

// The program closes while a credit note's outcome is not known and starts
// again (its stores on disk read back): the book opened after the start
// settles the note from what it shows, with the intent read back from the
// disk. Applied: "Verificato", nothing sent again. Not applied: the row takes
// the credit note again, sent with the key it had before the restart, so a
// backend that did apply it answers from its memory. One credit note either way.
TEST_F(PaymentsDetailTest, ACreditNoteNotKnownWhenTheProgramClosedIsSettledAfterItStartsWithItsKey) {
    // The two cases differ in whether the book has the credit note when the program starts again.
    // The sheet cannot tell them apart before it reads the book.
    struct Case {
        const char* name;
        bool applied;  // the backend applied it before the answer was lost
    };
    const QList<Case> cases = {
        {"applied, its answer lost", true},
        {"dropped before the book saw it", false},
    };
    // Opened once. The second case goes on with the sheet that the first one opened after its
    // restart.
    open(PaymentsSource::cash);
    // Keeps the two cases on different payments, so that the intent of one cannot settle or block
    // the other.
    QStringList used;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Entry* creditable = firstWhere([&](const RowFlags& f, const Entry& e) {
            return f.partialCredit && f.creditedCents == 0 && !used.contains(e.id);
        });
        ASSERT_TRUE(creditable);
        const QString id = creditable->id;
        used << id;
        const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/storno");
        const auto stornos = [&] {
            int n = 0;
            for (const QJsonObject& a : seen()) n += a.value("path").toString() == path;
            return n;
        };
        // Unlike the helper of the earlier test, this one also confirms. Its amount and reason are
        // fixed, so a second call repeats the same intent and should find the same key.
        const auto askStorno = [&] {
            sheet()->_stornoRow(id);
            ASSERT_TRUE(waitShown(QStringLiteral("paymentsStornoConfirm")));
            type(QStringLiteral("paymentsReason"), QStringLiteral("Sconto concordato"));
            type(QStringLiteral("paymentsStornoAmount"), QStringLiteral("3,00"));
            press(QStringLiteral("paymentsStornoConfirm"));
        };
        // Both set-ups look alike from the sheet, a connection that drops. They differ only in
        // whether the drop comes after the backend did its work or before.
        if (k.applied) backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
        else backend.script(QStringLiteral("POST"), path, Reply::dropped(), 1);
        askStorno();
        // The row has stopped waiting and is marked unconfirmed, so the program closes after the
        // outcome was noted as unknown, not in the middle of the request.
        ASSERT_TRUE(waitUntil([&] { return sheet()->rowUnconfirmed(id) && !sheet()->rowBusy(id); }));
        // Read from the requests sent, because in the second case the book never saw this one.
        const QString key = backend.requests(QStringLiteral("POST"), path).last().jsonObject().value("idempotency_key").toString();
        ASSERT_EQ(key.size(), 36);

        // The program goes and starts again.
        window.reset();
        // The old window and its result go before the session restarts, so nothing of the first
        // run is left to hand the key over in memory.
        presented.reset();
        settle();
        session->restart();
        // The restarted session has to be ready before a sheet is opened on it, since the kept
        // intent is matched against the first load of the book.
        session->settled();
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
        ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loading(); }));
        settle();
        // Nobody pressed "Verifica" here: the first load after the start settles the kept intent
        // by itself.
        if (k.applied) { EXPECT_EQ(toastText(), QStringLiteral("Verificato: l'operazione risulta registrata.")) << "the kept intent, settled"; }
        // Holds in both cases. Whether the book shows the credit note or not, that first load is
        // enough to free the row.
        EXPECT_FALSE(sheet()->rowUnconfirmed(id));
        EXPECT_FALSE(sheet()->rowBusy(id));
        if (!k.applied) {
            askStorno();
            // The end is recognised by the row being free and the dialog gone. A refusal would
            // have left the dialog open.
            ASSERT_TRUE(waitUntil([&] { return !sheet()->rowBusy(id) && !shown<QWidget>(QStringLiteral("paymentsStornoDialog")); }));
            EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).last().jsonObject().value("idempotency_key").toString(), key)
                << "sent again with the key kept across the restart";
        }
        // Case one counts the sending before the restart, with none after it. Case two counts the
        // repeat alone, as the first attempt never reached the book.
        EXPECT_EQ(stornos(), 1) << "one credit note";
    }
}

}  // namespace payments_detail_test

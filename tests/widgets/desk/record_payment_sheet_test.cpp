// Recording desk income over the demo backend: the picker's search and
// order, amounts read as cents (two separators or a third decimal refused),
// the submit rule, an income sent without a client, a refusal that keeps
// every field and a repeat with the same key, the members that failed to
// load with "Riprova", and a subscription that goes on in the renewal sheet.

#include "widgets/load_error_view.h"
#include "widgets/desk/record_payment_sheet.h"

#include "desk_sheets_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/overlay_route.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace record_payment_sheet_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// The same path string scripts the fault, holds the answer and counts the requests. A change of
// endpoint belongs here, because a fault set on one path and a count taken on another would no
// longer meet.
const QString kManual = QStringLiteral("/api/owner/payments/manual");
const QString kMembers = QStringLiteral("/api/staff/members");

// The rules are free functions, so this test runs them without a window, a session or a backend.
// Each table row is reported with its own input, and a failing row does not stop the rows after
// it.
TEST(RecordPaymentRules, SearchOrderAmountsAndTheSubmitRule) {
    const QJsonObject giulia{{"id", "1"}, {"name", "Giulia Bianchi"}, {"username", "giuly"}, {"email", "g.bianchi@example.com"}};
    const QJsonObject nameless{{"id", "2"}, {"username", "zeta"}};
    EXPECT_TRUE(record_payment::matches(giulia, QStringLiteral("BIANCHI")));
    // Spaces around the search are dropped before it is compared, and the username counts as well
    // as the name: " giuly " finds a member whose name does not contain it.
    EXPECT_TRUE(record_payment::matches(giulia, QStringLiteral(" giuly ")));
    EXPECT_TRUE(record_payment::matches(giulia, QStringLiteral("example.COM")));
    // Spaces alone count as no search at all, so the member still matches and a blank field hides
    // nobody.
    EXPECT_TRUE(record_payment::matches(giulia, QStringLiteral("   ")));
    EXPECT_FALSE(record_payment::matches(giulia, QStringLiteral("rossi")));
    // The shown name falls back in steps: the name, then the username, and "Cliente" when the
    // member has neither.
    EXPECT_EQ(record_payment::displayName(nameless), QStringLiteral("zeta"));
    EXPECT_EQ(record_payment::displayName(QJsonObject{{"id", "3"}}), QStringLiteral("Cliente"));
    // The members go in out of order on purpose. "anna Verdi" starts with a small letter, which a
    // plain comparison of characters would put after "Giulia Bianchi". The nameless one is shown
    // as "zeta" but sorts by its absent name, so it comes first and not last.
    QList<QJsonObject> members{giulia, QJsonObject{{"name", "anna Verdi"}}, nameless, QJsonObject{{"name", "Bruno Neri"}}};
    record_payment::sortMembers(members);
    QStringList order;
    for (const QJsonObject& m : members) order << record_payment::displayName(m);
    EXPECT_EQ(order, (QStringList{"zeta", "anna Verdi", "Bruno Neri", "Giulia Bianchi"})) << "no name first, then any case";
    struct Amount {
        const char* typed;
        // Whole cents, so the comparison is exact. An empty optional means that the text is
        // refused, which is different from an amount of zero.
        std::optional<qint64> cents;
    };
    // A single decimal counts tens of cents: "12,5" is 12 * 100 + 50 = 1250, the same as "12,50".
    // "40,004" is refused and not rounded to 4000, and a zero amount is refused however it is
    // written. Spaces around the number do not matter, so " 7 " gives 700.
    for (const Amount& a : {Amount{"12,5", 1250}, Amount{"12.5", 1250}, Amount{"12,50", 1250}, Amount{"40,004", std::nullopt},
                            Amount{"1,2,3", std::nullopt}, Amount{"1.2,3", std::nullopt}, Amount{"0", std::nullopt},
                            Amount{"0,00", std::nullopt}, Amount{"", std::nullopt}, Amount{" 7 ", 700}})
        EXPECT_EQ(record_payment::amountCents(QString::fromLatin1(a.typed)), a.cents) << a.typed;
    // The filter looks at characters, not at the form of the number: letters and the euro sign go,
    // both separators stay. "12,5." passes it with two separators, and judging such a text is left
    // to amountCents, which refuses "1.2,3".
    EXPECT_EQ(record_payment::keepAmountCharacters(QStringLiteral("1a2,5€x.")), QStringLiteral("12,5."));
    // One state of the form and the expected answer. The rows differ in few fields, so a failing
    // row points to the condition that changed.
    struct Rule {
        const char* kind;
        bool picked;
        const char* amount;
        const char* description;
        bool submitting;
        bool can;
    };
    // A subscription needs a picked client and ignores the amount and description, since the first
    // row passes with both empty. Another income needs an amount above zero and a description that
    // is not blank, while the client is optional. A sending in progress blocks a form that is
    // otherwise complete.
    for (const Rule& r : {Rule{"subscription", true, "", "", false, true}, Rule{"subscription", false, "10", "x", false, false},
                          Rule{"other", false, "12,50", "Ingresso", false, true}, Rule{"other", false, "12,50", "   ", false, false},
                          Rule{"other", true, "0", "Ingresso", false, false}, Rule{"other", true, "12", "Ingresso", true, false}})
        EXPECT_EQ(record_payment::canSubmit(QString::fromLatin1(r.kind), r.picked, QString::fromLatin1(r.amount),
                                            QString::fromLatin1(r.description), r.submitting),
                  r.can)
            << r.kind << " " << r.amount << " '" << r.description << "'";
}

// Opens the sheet over the demo backend and keeps its result in outcome, so a test can act on the
// sheet and check later how it ended. GoogleTest builds a new fixture for each test, but a test
// that loops opens several sheets on the same one.
class RecordPaymentSheetTest : public testsupport::DeskSheetsTest {
protected:
    // Returns once the members have finished loading, whether that load worked or failed. It uses
    // EXPECT because ASSERT needs a function that returns void, so the caller has to check the
    // returned pointer before using it.
    RecordPaymentSheet* open() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        // Cleared before the new sheet starts. A test that opens a second sheet would otherwise
        // find done still set by the first and stop waiting at once.
        outcome.reset();
        start(showRecordPaymentSheet(window.get(), c()), outcome);
        RecordPaymentSheet* s = nullptr;
        // The pointer is taken again at each look, so the wait also covers the time before the
        // sheet exists, and s ends as the sheet that was seen loaded.
        EXPECT_TRUE(waitUntil([&] { return (s = sheet()) && !s->loadingMembers(); }));
        settle();
        return s;
    }
    RecordPaymentSheet* sheet() const { return shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet")); }
    // Types through key events and not with setText, so the field's own filter sees each
    // character. The ASSERT returns from this helper alone; the test that called it goes on.
    void type(const QString& field, const QString& text) {
        auto* edit = shown<QLineEdit>(field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setFocus();
        // The keys replace the selected text. Without the selection, "25" typed into a field
        // holding "20" would be added to it instead of taking its place.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        settle();
    }
    // A button that is not shown counts as disabled, so a true answer means it is both there and
    // ready to press.
    bool submitEnabled() const {
        auto* b = shown(QStringLiteral("recordSubmit"));
        return b && b->isShownEnabled();
    }
    // done is set when the sheet's task finishes, and value is what it returned: true for a
    // recorded payment, false for a sheet closed without one.
    Pending<bool> outcome;
};

// Follows one income through three presses of the same button: a sending answered with 500, a
// "Verifica" that finds nothing recorded, and a second sending that succeeds. Two POSTs leave the
// sheet, with one key and one recorded payment.
TEST_F(RecordPaymentSheetTest, AnIncomeWithoutAClientIsSentInCentsAndARefusalKeepsEverything) {
    RecordPaymentSheet* s = open();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->members().isEmpty());
    tap(QStringLiteral("recordKind_other"));
    EXPECT_FALSE(submitEnabled());
    type(QStringLiteral("recordAmount"), QStringLiteral("1x2,5"));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("recordAmount"))->text(), QStringLiteral("12,5")) << "letters do not appear";
    EXPECT_FALSE(submitEnabled()) << "no description yet";
    type(QStringLiteral("recordDescription"), QStringLiteral("Ingresso giornaliero"));
    // The method is set before the failing reply so that the check after it covers the tapped
    // choice along with the two text fields.
    tap(QStringLiteral("recordMethod_pos"));
    EXPECT_TRUE(submitEnabled());
    shot(QStringLiteral("record-payment-other"));
    // The last argument limits the scripted 500 to one request. The next POST to this path is
    // handled by the backend as usual, which lets the second sending succeed.
    backend.script(QStringLiteral("POST"), kManual, Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    press(QStringLiteral("recordSubmit"));
    EXPECT_TRUE(waitToast(QStringLiteral("Esito non confermato: non sappiamo se il pagamento è registrato. «Verifica» lo controlla "
                                         "negli incassi senza inviarlo di nuovo.")))
        << "a 500 after sending is not known, never a refusal";
    // The failed sending must leave the sheet open, and s is read again below, so the test stops
    // here if the sheet is gone.
    ASSERT_TRUE(sheet());
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("recordAmount"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("recordDescription"))->text(), QStringLiteral("Ingresso giornaliero"));
    EXPECT_EQ(s->method(), QStringLiteral("pos"));
    // "Verifica": the 500 took no effect, so the backend shows it not recorded.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("recordSubmit"))->label(), QStringLiteral("Verifica"));
    press(QStringLiteral("recordSubmit"));
    EXPECT_TRUE(waitToast(QStringLiteral("Pagamento non registrato: premi «Registra» per registrarlo.")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 1) << "a read, not a sending";
    // The label follows what is known. Once the read shows the income was not recorded, the button
    // sends again, so this next press is a real POST.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("recordSubmit"))->label(), QStringLiteral("Registra"));
    press(QStringLiteral("recordSubmit"));
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, std::optional<bool>(true));
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), kManual);
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject body = sent.last().jsonObject();
    // The body holds the amount in euros: amountCents reads "12,5" as 1250, and 12.5 goes out.
    // 12.5 has an exact binary form, so comparing doubles with EXPECT_EQ is exact here.
    EXPECT_EQ(body.value("amount").toDouble(), 12.5);
    EXPECT_EQ(body.value("method").toString(), QStringLiteral("pos"));
    EXPECT_EQ(body.value("description").toString(), QStringLiteral("Ingresso giornaliero"));
    // Without a picked client the field is left out altogether, not sent as null or as empty text.
    EXPECT_FALSE(body.contains("client_id"));
    EXPECT_EQ(body.value("idempotency_key"), sent.first().jsonObject().value("idempotency_key")) << "one key for the one income";
    ASSERT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).first().value("amount").toDouble(), 12.5);
}

// The reply is lost after the backend recorded the income (dropped, or a
// 502): edits of the form make no new payment, and "Verifica" reads the
// payment book for the income as it was sent (its amount, method and
// description, not there before it was sent): recorded, once, and the
// sheet ends as recorded without sending anything again. A failed read
// keeps "Verifica".
TEST_F(RecordPaymentSheetTest, AfterALostReplyVerificaFindsTheIncomeRecordedOnce) {
    // Both faults let the backend apply the payment first and differ in what the sheet gets back:
    // no reply at all, or a 502. The sheet must treat the two alike.
    for (const fake::AfterApply fault : {fake::AfterApply::drop, fake::AfterApply::badGateway}) {
        SCOPED_TRACE(int(fault));
        // The request log is emptied so that the exact counts below hold in both rounds. Payments
        // are compared as a difference from before, because the second round may start with the
        // first round's income already in the book.
        backend.clearRequests();
        const qsizetype before = fake::deskPaymentsRecorded(backend.gym()).size();
        RecordPaymentSheet* s = open();
        ASSERT_TRUE(s);
        tap(QStringLiteral("recordKind_other"));
        type(QStringLiteral("recordAmount"), QStringLiteral("20"));
        type(QStringLiteral("recordDescription"), QStringLiteral("Ingresso giornaliero"));
        backend.faultAfterApplying(QStringLiteral("POST"), kManual, fault);
        press(QStringLiteral("recordSubmit"));
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); }));
        ASSERT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1) << "the backend recorded it";
        // The form now reads 25, by POS, "Ingresso serale", while the book holds 20 and "Ingresso
        // giornaliero". A lookup built from the present fields would miss the recorded income and
        // offer to send it a second time.
        type(QStringLiteral("recordAmount"), QStringLiteral("25"));
        tap(QStringLiteral("recordMethod_pos"));
        type(QStringLiteral("recordDescription"), QStringLiteral("Ingresso serale"));
        const QString lookup = QStringLiteral("/api/owner/payouts");
        ASSERT_EQ(backend.count(QStringLiteral("GET"), lookup), 1) << "the book read before sending";
        // One refused read makes the first "Verifica" fail. The sheet may not take that as "not
        // recorded", so the outcome stays open and the button keeps its label until the next read
        // works.
        backend.script(QStringLiteral("GET"), lookup, Reply::detail(503, QStringLiteral("Service Unavailable")), 1);
        press(QStringLiteral("recordSubmit"));
        EXPECT_TRUE(waitToast(QStringLiteral("Verifica non riuscita: l'esito è ancora non confermato. Riprova «Verifica» tra poco.")));
        EXPECT_EQ(shown<AppActionButton>(QStringLiteral("recordSubmit"))->label(), QStringLiteral("Verifica"));
        EXPECT_FALSE(outcome.done);
        press(QStringLiteral("recordSubmit"));
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        EXPECT_EQ(outcome.value, std::optional<bool>(true));
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 1) << "read back, never sent again";
        EXPECT_EQ(backend.count(QStringLiteral("GET"), lookup), 3) << "before, the failed read, the read that found it";
        ASSERT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - before, 1) << "one income";
        EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).last().value("amount").toDouble(), 20.0) << "the income first sent";
    }
}

// While the income is on the wire nothing without an answer closes the
// sheet (the close control, a tap on the barrier, Escape); it ends recorded
// once the backend answered.
TEST_F(RecordPaymentSheetTest, WhileTheIncomeIsOnTheWireNothingClosesTheSheet) {
    RecordPaymentSheet* s = open();
    ASSERT_TRUE(s);
    tap(QStringLiteral("recordKind_other"));
    type(QStringLiteral("recordAmount"), QStringLiteral("12,5"));
    type(QStringLiteral("recordDescription"), QStringLiteral("Ingresso giornaliero"));
    tap(QStringLiteral("recordMethod_cash"));
    // Holding the answer makes the time on the wire last as long as the test needs. The wait for a
    // held count of 1 shows that the request has reached the backend before the sheet is asked to
    // close.
    backend.setAnswersHeld(true, kManual);
    press(QStringLiteral("recordSubmit"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kManual) == 1; }));
    // The true result says that the route took the request to close, not that it closed. Whether
    // the sheet stayed is checked after Escape, by comparing the pointer.
    EXPECT_TRUE(OverlayRoute::pop(s)) << "the sheet is an overlay route";
    // Escape goes to the focused widget, as a real key would. If the application has no focused
    // widget, the sheet gets it directly.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s, Qt::Key_Escape);
    settle();
    ASSERT_EQ(sheet(), s) << "closed while the income was on the wire";
    EXPECT_FALSE(outcome.done);
    EXPECT_FALSE(submitEnabled()) << "busy while it runs";
    // The hold is switched off before the waiting answer is let go, so a later request to the same
    // path would not be caught by it.
    backend.setAnswersHeld(false, kManual);
    backend.releaseHeld(kManual);
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, std::optional<bool>(true));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 1);
    EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size(), 1);
}

// The toast of a sending that failed (its answer lost, or refused) tells
// about that sheet: closed and opened again, the new sheet shows its own
// state and the last one's toast is gone, not left behind the new sheet.
TEST_F(RecordPaymentSheetTest, AFailedSendingsToastGoesWithItsSheet) {
    // The toasts are compared by how they start, because the text after that depends on the
    // failure.
    const struct {
        const char* what;
        bool lost;
        const char* toast;
    } cases[] = {{"answer lost", true, "Esito non confermato"}, {"refused", false, "Registrazione non riuscita: "}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        // A QPointer turns null when its widget is destroyed. The wait below can therefore tell
        // that the first sheet is really gone, without reading a dangling pointer.
        QPointer<RecordPaymentSheet> first = open();
        ASSERT_TRUE(first);
        tap(QStringLiteral("recordKind_other"));
        // The rounds use 11 and 12 euros and numbered descriptions. "Verifica" looks an income up
        // by amount, method and description, so equal values could make one round find the other's
        // payment.
        type(QStringLiteral("recordAmount"), QString::number(10 + run));
        type(QStringLiteral("recordDescription"), QStringLiteral("Ingresso giornaliero %1").arg(run));
        // A dropped reply leaves the outcome unknown, and the next sheet has to show that. A 422
        // is a clear refusal, so the next sheet has nothing to carry on.
        if (c.lost) backend.faultAfterApplying(QStringLiteral("POST"), kManual, fake::AfterApply::drop);
        else backend.script(QStringLiteral("POST"), kManual, Reply::detail(422, QStringLiteral("Importo non valido")), 1);
        press(QStringLiteral("recordSubmit"));
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QString::fromUtf8(c.toast)); }));
        ASSERT_TRUE(currentAppToast());
        for (AppCloseButton* close : first->findChildren<AppCloseButton*>(QStringLiteral("appModuleBarClose")))
            if (close->isVisible()) close->activate();
        // Both conditions are needed: the task has finished, and the widget is destroyed. The new
        // sheet is then the one that open() finds.
        ASSERT_TRUE(waitUntil([&] { return outcome.done && !first; })) << "closed";
        RecordPaymentSheet* again = open();
        ASSERT_TRUE(again);
        EXPECT_EQ(shown<QWidget>(QStringLiteral("recordUnconfirmed")) != nullptr, c.lost) << "the new sheet shows its own state";
        EXPECT_FALSE(currentAppToast()) << "the last sheet's toast left behind the new one: " << toastText().toStdString();
        // The lost income is settled through "Verifica" so that no unconfirmed payment reaches the
        // next round. The refused one left nothing to settle, and closing the sheet is enough.
        if (c.lost) {
            press(QStringLiteral("recordSubmit"));  // "Verifica": recorded once
            ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        } else {
            for (AppCloseButton* close : again->findChildren<AppCloseButton*>(QStringLiteral("appModuleBarClose")))
                if (close->isVisible()) close->activate();
            ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        }
        settle();
    }
}

TEST_F(RecordPaymentSheetTest, MembersThatFailedToLoadSaySoAndReloadOnRetry) {
    EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Opened step by step and not with open(), so that the refusals are set after the sign-in and
    // before the sheet asks for its members. Two refusals cover the first load and the first
    // retry; the second retry gets the real list.
    backend.script(QStringLiteral("GET"), kMembers, Reply::detail(500, QStringLiteral("errore")), 2);
    outcome.reset();
    start(showRecordPaymentSheet(window.get(), c()), outcome);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("recordMembersError")));
    EXPECT_EQ(shownText(QStringLiteral("recordMembersError")), QStringLiteral("Impossibile caricare i clienti"));
    // A failed load must not look like a gym without clients, so the text for an empty list stays
    // hidden.
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("recordNoClients")));
    // The kit's load error, as a row where the list would be.
    auto* error = shown<LoadErrorView>(QStringLiteral("recordMembersLoadError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Impossibile caricare i clienti"));
    ASSERT_TRUE(error->retryButton());
    EXPECT_EQ(error->retryButton()->objectName(), QStringLiteral("recordMembersRetry"));
    shot(QStringLiteral("record-payment-members-failed"));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        shot(QStringLiteral("record-payment-members-failed-%1x%2").arg(size.width()).arg(size.height()));
    }
    press(QStringLiteral("recordMembersRetry"));
    ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loadingMembers(); }));
    ASSERT_TRUE(sheet()->membersFailed()) << "the script refused twice";
    press(QStringLiteral("recordMembersRetry"));
    ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loadingMembers() && !sheet()->membersFailed(); }));
    EXPECT_FALSE(sheet()->members().isEmpty());
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("recordMembersError")));
}

TEST_F(RecordPaymentSheetTest, ASubscriptionPicksTheClientAndGoesOnInTheRenewalSheet) {
    RecordPaymentSheet* s = open();
    ASSERT_TRUE(s);
    EXPECT_FALSE(submitEnabled());
    const QJsonObject first = s->members().first();
    const QString name = record_payment::displayName(first);
    // The search is typed in capitals to show that case does not matter in the field either. The
    // row is then tapped by the member's id, which stays exact even if two members share a name.
    type(QStringLiteral("recordClientSearchInput"), name.toUpper());
    tap(QStringLiteral("recordClient_") + first.value("id").toString());
    EXPECT_TRUE(s->picked().has_value());
    EXPECT_TRUE(submitEnabled());
    tap(QStringLiteral("recordKind_other"));
    tap(QStringLiteral("recordKind_subscription"));
    EXPECT_TRUE(s->picked().has_value()) << "switching the kind keeps the pick";
    shot(QStringLiteral("record-payment-subscription"));
    press(QStringLiteral("recordSubmit"));
    RenewalSheet* renewal = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (renewal = shown<RenewalSheet>(QStringLiteral("renewalSheet"))) != nullptr; }));
    EXPECT_FALSE(sheet());
    // The renewal sheet must be about the picked client, so the name is looked for among all of
    // its labels and not in one fixed place.
    bool named = false;
    for (QLabel* l : renewal->findChildren<QLabel*>()) named = named || l->text() == name;
    EXPECT_TRUE(named);
    // The first sheet's task finishes when the renewal sheet ends and takes its result from it:
    // closed without a renewal gives false.
    OverlayRoute::pop(renewal);
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, std::optional<bool>(false)) << "closed without a renewal";
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kManual), 0);
}

}  // namespace record_payment_sheet_test

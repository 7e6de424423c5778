// The renewals due and the payments-due banner's rules: bucket colours and
// method labels, row dates as written, the panel's width beside the
// sidebar, the banner's rows by payment mode with its due texts (a UTC
// server time read in local time); and a due row recorded inline in two
// steps with its offer, the list reloaded at once and the receipt still
// offered; a renewal whose reply was lost (after the backend renewed, or
// before) shown as "Esito non confermato" with "Verifica" on its row, its key
// kept through "Indietro", another method, "Annulla", a reload and a restart,
// and renewed once. The banner in the console: tests/screens/owner.

#include "widgets/desk/renewals_due_sheet.h"

#include "desk_sheets_fixture.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "support/fake_backend.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/window_driver.h"
#include "widgets/desk/payments_due_banner.h"
#include "widgets/plan_format_sheet.h"

#include "widgets/app_button.h"
#include "widgets/overlay_route.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

namespace renewals_due_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// These helpers are called directly, with no window, session or backend, so the expected strings
// and colours are the rules themselves. Several codes share one label: "pos" and "terminal" both
// read "POS bancario", "bank" and "bank_transfer" both read "Bonifico".
TEST(RenewalsDueTexts, ColoursLabelsDatesAndPanelWidth) {
    EXPECT_EQ(renewals_due::bucketColor("overdue"), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(renewals_due::bucketColor("today"), QColor(0xFA, 0xCC, 0x15));
    EXPECT_EQ(renewals_due::bucketColor("upcoming"), QColor(0x22, 0xC5, 0x5E));
    for (const auto& [code, label] : QList<QPair<QString, QString>>{{"cash", "Contanti"}, {"pos", "POS bancario"}, {"terminal", "POS bancario"},
                                                                    {"bank", "Bonifico"}, {"bank_transfer", "Bonifico"},
                                                                    {"card", "Carta (manuale)"}, {"qr", "QR / online"}, {"iban", "IBAN"}})
        EXPECT_EQ(renewals_due::methodLabel(code), label);
    // The day is taken from the text without a zone shift. 23:30 UTC on 5 March is already the 6th
    // one hour east, yet the row must still say the 5th; a missing or unreadable date gives a dash
    // instead of an empty cell.
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("2025-03-05T23:59:59"))), QStringLiteral("5 mar 2025"));
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("2025-03-05T23:30:00Z"))), QStringLiteral("5 mar 2025")) << "as written";
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("n/d"))), QString::fromUtf8("—"));
    EXPECT_EQ(renewals_due::rowDate(QJsonValue()), QString::fromUtf8("—"));
    // The four results fit window width minus sidebar minus 64, held between 360 and 520: 1000 -
    // 240 - 64 = 696 becomes 520, 700 - 240 - 64 = 396 stays, and 500 - 240 - 64 = 196 becomes
    // 360.
    EXPECT_EQ(renewals_due::panelWidth(1000, 240), 520) << "696 held at 520";
    EXPECT_EQ(renewals_due::panelWidth(901, 240), 520);
    EXPECT_EQ(renewals_due::panelWidth(700, 240), 396);
    EXPECT_EQ(renewals_due::panelWidth(500, 240), 360);
}

TEST(PaymentsDueTexts, RowsByModeAndDueTexts) {
    const QDate today(2025, 3, 10);
    // A UTC server time late on the 9th is the 10th in a zone one hour east.
    const QDateTime localMidnight(today, QTime(0, 30), Qt::LocalTime);
    // This format writes no zone suffix, so daysUntilDue has to take a bare timestamp as UTC. One
    // hour east of UTC the text is 2025-03-09T23:30:00; reading its date straight off would give
    // -1 day instead of 0.
    const QString utc = localMidnight.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    EXPECT_EQ(payments_due::daysUntilDue(utc, today), 0) << utc.toStdString();
    // A date without a time counts as a calendar day, 13 - 10 = 3. Text that is not a date, or no
    // text, gives no number at all, which keeps it apart from 0, due today.
    EXPECT_EQ(payments_due::daysUntilDue(QStringLiteral("2025-03-13"), today), 3);
    EXPECT_EQ(payments_due::daysUntilDue(QStringLiteral("domani"), today), std::nullopt);
    EXPECT_EQ(payments_due::daysUntilDue(QString(), today), std::nullopt);
    // Qt::ISODate ends a UTC time with "Z", unlike the bare format above, so both spellings of a
    // server time are covered. The shift by days is made in local time before converting, which
    // keeps the local day exactly three ahead.
    const QString in3 = localMidnight.addDays(3).toUTC().toString(Qt::ISODate);
    struct Case {
        const char* bucket;
        QString end;
        const char* text;
    };
    const QString late = localMidnight.addDays(-4).toUTC().toString(Qt::ISODate);
    const QString tomorrow = localMidnight.addDays(1).toUTC().toString(Qt::ISODate);
    // The bucket chooses the sentence and the date adds its ending. Four days late reads "da 4g"
    // without the minus sign, one day ahead reads "domani", and an unreadable date drops the
    // ending. Bucket "today" wins over the date: with an end three days ahead it still says
    // "oggi".
    for (const Case& c : {Case{"overdue", late, "Pagamento scaduto da 4g"}, Case{"overdue", QStringLiteral("x"), "Pagamento scaduto"},
                          Case{"upcoming", QStringLiteral("x"), "Pagamento in scadenza"},
                          Case{"today", QStringLiteral("x"), "Pagamento in scadenza"},
                          Case{"today", in3, "Pagamento in scadenza oggi"}, Case{"upcoming", tomorrow, "Pagamento in scadenza domani"},
                          Case{"upcoming", in3, "Pagamento in scadenza tra 3g"}})
        EXPECT_EQ(payments_due::dueMessage(QJsonObject{{"bucket", c.bucket}, {"current_period_end", c.end}}, today),
                  QString::fromLatin1(c.text))
            << c.bucket << " " << c.end.toStdString();
    // One row for each bucket, with the overdue one in the middle, so that neither keeping the
    // input order nor taking the first row can pass for the banner's rule below.
    const QList<QJsonObject> rows{QJsonObject{{"client_id", "a"}, {"bucket", "today"}},
                                  QJsonObject{{"client_id", "b"}, {"bucket", "overdue"}},
                                  QJsonObject{{"client_id", "c"}, {"bucket", "upcoming"}}};
    // The mode decides how many rows stay: "Manual" keeps all three, "stripe" keeps one.
    EXPECT_EQ(payments_due::shownRows(rows, QStringLiteral("Manual")).size(), 3);
    ASSERT_EQ(payments_due::shownRows(rows, QStringLiteral("stripe")).size(), 1);
    // Row b is second in the input, so its place at the front comes from shownRows itself.
    EXPECT_EQ(payments_due::shownRows(rows, QString()).first().value("client_id").toString(), QStringLiteral("b"));
}

// body() and row() look widgets up by object name at each call and may return null. The waits
// below rely on that, because a reload or a new window can replace the widgets between two steps,
// and a pointer kept from before could dangle.
class RenewalsDueTest : public testsupport::DeskSheetsTest {
protected:
    RenewalsDueBody* body() const { return shown<RenewalsDueBody>(QStringLiteral("renewalsDueBody")); }
    RenewalsDueRow* row(const QString& clientId) const { return shown<RenewalsDueRow>(QStringLiteral("renewalsDueRow_") + clientId); }
    // The panel (a wide window) or the sheet, loaded.
    void openDue() {
        // One test opens the panel several times, so the result of the previous showing is cleared
        // before the new one is started into the same member.
        presented.reset();
        start(showRenewalsDueSheet(window.get(), c()), presented);
        ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
        settle();
    }
    // The visible button of that name on the member's row.
    AppActionButton* inRow(const QString& clientId, const QString& name) const {
        // A null result is an answer too: the tests use it to state that a button is not offered.
        // Hidden buttons of the same name are passed over, so existing in the row is not enough to
        // count.
        RenewalsDueRow* r = row(clientId);
        if (!r) return nullptr;
        for (AppActionButton* b : r->findChildren<AppActionButton*>(name))
            if (b->isVisible()) return b;
        return nullptr;
    }
    // The button is looked up again after the wait instead of being kept from it. A failed ASSERT
    // leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void pressIn(const QString& clientId, const QString& name) {
        settle();
        ASSERT_TRUE(waitUntil([&] { return inRow(clientId, name) != nullptr; })) << name.toStdString();
        inRow(clientId, name)->activate();
        settle();
    }
    // The row opened, a method chosen and its offer declined: the confirm step.
    void prepare(const QString& clientId, const QString& method) {
        RenewalsDueRow* r = row(clientId);
        ASSERT_TRUE(r);
        // The toggle works both ways, so it is pressed only on a closed row; pressing it on an
        // open one would close it and hide the method buttons needed next.
        if (!r->expanded()) { ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueToggle"))); }
        ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueMethod_") + method));
        // The offer question need not appear, so its absence is no failure. When it does appear it
        // must be answered, since the row reaches its confirm step after that.
        if (waitShown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(waitUntil([&] { return row(clientId) && row(clientId)->method() == method && !row(clientId)->busy(); }))
            << toastText().toStdString();
        settle();
    }
    // Counts the payments the fake backend has recorded for the member, whatever the screen says.
    // This is how a renewal made twice, or one shown but never made, would come to light.
    int renewedFor(const QString& clientId) {
        int n = 0;
        for (const QJsonObject& p : fake::deskPaymentsRecorded(backend.gym())) n += p.value("client_id").toString() == clientId;
        return n;
    }
    Pending<std::monostate> presented;
};

// A renewal of the list whose reply was lost, after the backend renewed or
// before it handled the request: the row says "Esito non confermato" with
// "Verifica" (never "Errore: …"), keeps its key through "Indietro", another
// method, "Annulla", a reload of the list and (optionally) a restart of the
// program; "Pagamento ricevuto" is not offered again before "Verifica" says
// where the renewal stands, and the member is renewed once.
TEST_F(RenewalsDueTest, ALostReplyShowsVerificaAndTheMemberIsRenewedOnceWhateverIsPressedMeanwhile) {
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    // Two independent facts give four cases: whether the backend recorded the renewal before the
    // reply was lost, and whether the program restarts before the outcome is checked.
    const struct {
        const char* what;
        bool applied;
        bool restart;
    } cases[] = {{"renewed, the answer dropped", true, false},
                 {"dropped before it was handled", false, false},
                 {"renewed, then the program restarted", true, true},
                 {"not handled, then the program restarted", false, true}};
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(1200, 800);  // the panel beside the sidebar
    // Index of the due row used by the next case. A renewed member leaves the list while the index
    // still advances, so case k needs more than k rows left after k renewals: the fourth, k = 3,
    // needs at least seven due rows at the start.
    int k = 0;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        ASSERT_NO_FATAL_FAILURE(openDue());
        const QJsonArray rows = body()->data()->value("renewals").toArray();
        ASSERT_GT(rows.size(), k) << "a due row for each case";
        const QString clientId = rows.at(k++).toObject().value("client_id").toString();
        const QString name = rows.at(k - 1).toObject().value("client_name").toString();
        // Both counts are taken before the press, because the backend lives through all the cases
        // and the checks below compare differences.
        const int renewedBefore = renewedFor(clientId);
        const int sentBefore = backend.count(QStringLiteral("POST"), renew);
        ASSERT_NO_FATAL_FAILURE(prepare(clientId, QStringLiteral("cash")));
        // Both branches look the same from the client, a request without an answer; they differ in
        // whether the payment exists. Each fault must be set before "Pagamento ricevuto" is
        // pressed, and the scripted drop is used up by one request, so a later attempt gets
        // through.
        if (tc.applied) backend.faultAfterApplying(QStringLiteral("POST"), renew, fake::AfterApply::drop);
        else backend.script(QStringLiteral("POST"), renew, Reply::dropped(), 1);
        ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueReceived")));
        ASSERT_TRUE(waitUntil([&] { return row(clientId) && row(clientId)->unconfirmed() && !row(clientId)->busy(); }));
        settle();
        // Confirms that the case was staged as meant before the screen is judged: the payment is
        // there only where the fault came after applying.
        EXPECT_EQ(renewedFor(clientId) - renewedBefore, tc.applied ? 1 : 0);
        EXPECT_EQ(shownText(QStringLiteral("renewalsDueUnconfirmedTitle")), QStringLiteral("Esito non confermato"));
        EXPECT_TRUE(shownText(QStringLiteral("renewalsDueUnconfirmedText")).contains(QStringLiteral("non sappiamo se è registrato")));
        EXPECT_FALSE(toastText().startsWith(QStringLiteral("Errore"))) << toastText().toStdString();
        ASSERT_TRUE(inRow(clientId, QStringLiteral("renewalsDueVerify")));
        EXPECT_EQ(inRow(clientId, QStringLiteral("renewalsDueVerify"))->label(), QStringLiteral("Verifica"));
        EXPECT_FALSE(inRow(clientId, QStringLiteral("renewalsDueReceived"))) << "nothing to send again before \"Verifica\"";
        EXPECT_FALSE(inRow(clientId, QStringLiteral("renewalsDueToggle"))) << "nothing to open or cancel before \"Verifica\"";
        if (k == 1) shotSizes(QStringLiteral("renewals-due-unconfirmed"));
        // The key of the first attempt is the reference for the later ones. It must not be empty,
        // or two requests that both lacked a key would compare as equal.
        const QString key = backend.requests(QStringLiteral("POST"), renew).last().jsonObject().value("idempotency_key").toString();
        ASSERT_FALSE(key.isEmpty());

        // A reload of the list, and perhaps a restart: the row comes back as it was.
        press(QStringLiteral("renewalsDueReload"));
        ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
        if (tc.restart) {
            // The old window goes before the session restarts, and the new one is exposed before
            // the panel opens in it. No widget survives this, so the unconfirmed state found
            // afterwards must come from what was stored.
            closeWindow();
            session->restart();
            session->settled();
            window = std::make_unique<QWidget>();
            window->resize(1200, 800);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
            ASSERT_NO_FATAL_FAILURE(openDue());
        }
        ASSERT_TRUE(waitUntil([&] { return row(clientId) && row(clientId)->unconfirmed(); })) << "still not known";
        EXPECT_EQ(backend.count(QStringLiteral("POST"), renew) - sentBefore, 1) << "nothing sent by a reload or a restart";

        // "Verifica" settles the question without sending a renewal: in the applied cases the
        // total of renewal requests, checked further down, stays at one.
        ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueVerify")));
        if (tc.applied) {
            EXPECT_TRUE(waitToast(QStringLiteral("Verificato: il rinnovo di ") + name + QStringLiteral(" risulta registrato.")));
            if (waitShown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
        } else {
            EXPECT_TRUE(waitToast(QStringLiteral("Il rinnovo non risulta registrato: premi «Pagamento ricevuto» per registrarlo.")));
            // "Indietro", another method, back to cash, "Pagamento ricevuto": the same key.
            ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueBack")));
            // The row is still open or gets opened by prepare, and "pos" goes as far as the
            // confirm step without being sent. Closing the row from there must not discard the
            // key, which the return to cash has to reuse.
            ASSERT_NO_FATAL_FAILURE(prepare(clientId, QStringLiteral("pos")));
            ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueToggle")));  // "Annulla": closed
            EXPECT_FALSE(row(clientId)->expanded());
            ASSERT_NO_FATAL_FAILURE(prepare(clientId, QStringLiteral("cash")));
            ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueReceived")));
            EXPECT_TRUE(waitToast(QStringLiteral("Rinnovo registrato per ") + name));
            if (waitShown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
        }
        ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
        settle();
        EXPECT_EQ(renewedFor(clientId) - renewedBefore, 1) << "renewed once";
        // Skips the requests of earlier cases. Applied cases send one and the others two, so if
        // none were sent before, sentBefore runs 0, 1, 3, 4 over the four cases.
        const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), renew).mid(sentBefore);
        EXPECT_EQ(sent.size(), tc.applied ? 1 : 2) << "sent again only when it was not recorded";
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key) << "one key through every change";
        // The stored intent is filed under the member's id. Once the outcome is known it has to
        // go, otherwise the member's next real renewal would carry the old key.
        EXPECT_FALSE(c().read(moneyIntentsProvider)->contains(QStringLiteral("renewal/") + clientId)) << "settled: the key ends";
        // A fresh window for the next case: a panel left open would satisfy the wait in openDue
        // before the new one had loaded.
        closeWindow();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
}

// While a renewal of the list is on the wire nothing closes the panel: a tap
// on its barrier and Escape leave it open; the answer then shows it renewed.
TEST_F(RenewalsDueTest, WhileARenewalIsOnTheWireNothingClosesThePanel) {
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(1200, 800);
    ASSERT_NO_FATAL_FAILURE(openDue());
    const QJsonObject first = body()->data()->value("renewals").toArray().first().toObject();
    const QString clientId = first.value("client_id").toString();
    ASSERT_NO_FATAL_FAILURE(prepare(clientId, QStringLiteral("cash")));
    // The answers are held before the press; otherwise the reply could arrive before the attempts
    // to close and there would be nothing on the wire to protect. A held count of one proves the
    // request has reached the backend.
    backend.setAnswersHeld(true, renew);
    ASSERT_NO_FATAL_FAILURE(pressIn(clientId, QStringLiteral("renewalsDueReceived")));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(renew) == 1; }));
    // QPointer turns null if the panel is destroyed, so the check after the attempts can tell a
    // closed panel from a live one without touching freed memory.
    QPointer<RenewalsDueBody> panel = body();
    // True here means that a route was found for the panel, not that it closed; whether it stayed
    // is checked after Escape.
    EXPECT_TRUE(OverlayRoute::pop(panel)) << "the panel is an overlay route";
    // The key goes to the widget that has the focus, as a real key press would, or to the panel
    // when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel.data(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(panel && panel->isVisible()) << "closed while the renewal was on the wire";
    backend.setAnswersHeld(false, renew);
    backend.releaseHeld(renew);
    EXPECT_TRUE(waitToast(QStringLiteral("Rinnovo registrato per ") + first.value("client_name").toString()));
    // An absolute count, not a difference: it holds as long as this member has no recorded payment
    // when the test starts.
    EXPECT_EQ(renewedFor(clientId), 1);
}

TEST_F(RenewalsDueTest, ADueRowIsRecordedInlineWithItsOfferAndTheReceiptIsStillOffered) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(800, 700);
    start(showRenewalsDueSheet(window.get(), c()), presented);
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
    settle();
    ASSERT_TRUE(body()->data());
    // A copy, since the list reloads after the renewal and the checks below still need the rows as
    // they were.
    const QJsonObject reply = *body()->data();
    const QJsonArray rows = reply.value("renewals").toArray();
    ASSERT_FALSE(rows.isEmpty());
    const QJsonObject buckets = reply.value("buckets").toObject();
    // The bucket totals must add up to the rows listed. The total for rows soon due is under
    // "due_soon", while the bucket name used by the colour and text helpers is "upcoming".
    EXPECT_EQ(buckets.value("overdue").toInt() + buckets.value("today").toInt() + buckets.value("due_soon").toInt(), rows.size());
    const QJsonObject row = rows.first().toObject();
    const QString clientId = row.value("client_id").toString();
    auto* rowView = shown<RenewalsDueRow>(QStringLiteral("renewalsDueRow_") + clientId);
    ASSERT_TRUE(rowView);
    shot(QStringLiteral("renewals-due"));
    rowView->toggle();
    settle();
    // Called directly instead of through the method button. The method stays unset until the offer
    // question is answered, so the wait after "deskOfferApply" is what shows that the choice has
    // reached the row.
    rowView->_prepare(QStringLiteral("pos"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferApply")));
    press(QStringLiteral("deskOfferApply"));
    ASSERT_TRUE(waitUntil([&] { return rowView->method().has_value(); }));
    ASSERT_TRUE(rowView->offerId().has_value());
    // The price is a decimal number and the amount is in cents, so it is rounded, not cut: 19.99 *
    // 100 comes out just under 1999 in floating point and truncation would give 1998.
    EXPECT_LT(rowView->amountCents(), qRound64(row.value("plan_price").toDouble() * 100));
    // Copied before the press, because the reload that follows may replace the row; rowView is not
    // used after that point.
    const QString offerId = *rowView->offerId();
    press(QStringLiteral("renewalsDueReceived"));
    EXPECT_TRUE(waitToast(QStringLiteral("Rinnovo registrato per ") + row.value("client_name").toString()));
    // The list reloads at once; the receipt is asked over the window all the same.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    press(QStringLiteral("receiptPrintYes"));
    ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    EXPECT_TRUE(printed.first().startsWith("%PDF-"));
    // Checks what was actually sent, so that an offer shown on the row but left out of the request
    // would fail here.
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew")).last().jsonObject();
    EXPECT_EQ(sent.value("client_id").toString(), clientId);
    EXPECT_EQ(sent.value("payment_method").toString(), QStringLiteral("pos"));
    EXPECT_EQ(sent.value("offer_id").toString(), offerId) << "the offer chosen";
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
    for (const QJsonValue& v : body()->data()->value("renewals").toArray())
        EXPECT_NE(v.toObject().value("client_id").toString(), clientId) << "renewed: off the list";
}

}  // namespace renewals_due_test

// The requests and payments panel in the real program against the demo
// backend: the merge of the sessions to collect, the method labels, the
// answers and their bodies as the backend sees them, a payment recorded
// once however often it is tapped (a lost answer settled by "Verifica"),
// and a pending list that could not be read (said so, with "Riprova", not
// "nothing waits").

#include "widgets/pro/trainer_requests_panel.h"

#include "platform/crash_reporting.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "services/money_intents.h"
#include "services/nutritionist_service.h"
#include "support/fake_backend.h"
#include "support/lost_reply.h"
#include "screens/console_fixture.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/lazy_row_list.h"
#include "widgets/card_payments/pending_appointment_card.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/pro/trainer_change_requests_section.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace trainer_requests_panel_test {

using namespace trainer_requests;

// Builds only the four fields the rule under test reads here. The price is a QJsonValue, so a case
// passes a plain number; a request with no price at all is written out by hand in the table
// instead.
QJsonObject req(const char* id, QJsonValue price, const char* status, const char* method) {
    return QJsonObject{{"id", id}, {"price", price}, {"payment_status", status}, {"payment_method", method}};
}

// Checks the free functions behind the panel without starting the program: which requests still
// leave a sum to take after an accept, then how local copies, the server's rows and the ids to
// hide are merged into one list.
TEST(TrainerRequestsRules, WhatAnAcceptLeavesToCollect) {
    struct Case {
        const char* what;
        QJsonObject request;
        bool adds;
    } cases[] = {{"cash, pending", req("a", 45, "pending", "cash"), true},
                 {"card, pending", req("b", 45, "pending", "card"), true},
                 {"price 0", req("c", 0, "pending", "cash"), false},
                 {"no price", QJsonObject{{"id", "d"}, {"payment_status", "pending"}}, false},
                 {"PT pack", req("e", 45, "pending", "pt_pack"), false},
                 {"already paid", req("f", 45, "paid", "card"), false}};
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the case's
    // text is printed because the expression is the same for each. Besides "pending", a request
    // needs a price above zero and a method other than the PT pack: 45 by card counts, 45 by pack
    // does not.
    for (const Case& c : cases) EXPECT_EQ(leavesSomethingToCollect(c.request), c.adds) << c.what;

    // A local copy shows first and gives way to the server's row of the same id.
    const QJsonObject local = acceptedCopy(req("7", 45, "pending", "cash"));
    // The request given to acceptedCopy had neither a status nor an overdue count, so both values
    // checked here were written by the copy itself.
    EXPECT_EQ(local.value("status"), QStringLiteral("confirmed"));
    // A missing field would read as undefined, which is not equal to 0, so this asks for the field
    // to be really present in the copy.
    EXPECT_EQ(local.value("days_overdue"), 0);
    // One id is a number and the other a string on purpose: idOf has to turn both into the same
    // kind of text, or a local row and the server's row for one session would not be recognised as
    // the same.
    const QList<QJsonObject> server{QJsonObject{{"id", 9}}, QJsonObject{{"id", "10"}}};
    QStringList ids;
    for (const QJsonObject& s : toCollect({local}, server, {})) ids << idOf(s);
    // The local copy comes first, then the server's rows in the order they were given.
    EXPECT_EQ(ids, (QStringList{"7", "9", "10"}));
    ids.clear();
    // Same session on both sides, "7" locally and 7 from the server. One row comes out, and its
    // overdue count is the server's 2 and not the local 0, so "7/2" proves both that the duplicate
    // is gone and which of the two was kept.
    for (const QJsonObject& s : toCollect({local}, {QJsonObject{{"id", 7}, {"days_overdue", 2}}}, {})) ids << idOf(s) + QLatin1Char('/') + QString::number(daysOverdue(s));
    EXPECT_EQ(ids, (QStringList{"7/2"}));
    ids.clear();
    // The third argument names ids to leave out, and it works on both sources: 7 exists only as a
    // local copy and 9 only in the server's list, so just 10 is left.
    for (const QJsonObject& s : toCollect({local}, server, {QStringLiteral("7"), QStringLiteral("9")})) ids << idOf(s);
    EXPECT_EQ(ids, (QStringList{"10"}));
    // The pending list has the same kind of filter: an id given as text hides the row whose id is
    // a number.
    EXPECT_EQ(pendingShown({QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}, {QStringLiteral("1")}).size(), 1);
}

// Pins the exact texts the rows show, and the exact form of the amount sent when an offer is
// looked up. The backend and the trainer both see these strings, so a change in rounding or in a
// separator shows up here.
TEST(TrainerRequestsRules, LabelsAndTexts) {
    struct Case {
        QJsonObject session;
        const char* subtitle;
    } cases[] = {{{{"date", "2026-03-02"}, {"payment_method", "pt_pack"}}, "2026-03-02 · Pacchetto PT"},
                 {{{"date", "2026-03-02"}, {"payment_method", "pos"}, {"days_overdue", 1}}, "2026-03-02 · POS · 1 gg fa"},
                 {{{"date", "2026-03-02"}, {"payment_method", "bank_transfer"}, {"days_overdue", 3.9}}, "2026-03-02 · Bonifico · 3 gg fa"},
                 {{{"date", "2026-03-02"}, {"payment_method", "cash"}, {"days_overdue", 0}}, "2026-03-02 · Contanti"},
                 {{{"date", "2026-03-02"}, {"payment_method", "card"}}, "2026-03-02 · Contanti"},
                 {{{"date", "2026-03-02"}}, "2026-03-02 · Contanti"}};
    // The overdue part is left out when the count is 0 or absent, and a fraction is cut, not
    // rounded: 3.9 reads "3 gg fa". A "card" session and one with no method both read "Contanti",
    // since the line tells how the sum would be collected at the desk.
    for (const Case& c : cases) EXPECT_EQ(unpaidSubtitle(c.session), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(declineLine(QJsonObject{{"client_name", "Anna"}, {"date", "2026-03-12"}, {"time", "18:00"}}),
              QString::fromUtf8("Anna — 2026-03-12 alle 18:00"));
    // Cents become euros with at least one decimal and no padding to two: 5000 gives "50.0" and
    // 1250 gives "12.5", while 1234 needs both digits. The last case, 5 cents, checks that the
    // zero after the point is not lost.
    EXPECT_EQ(lookupAmount(5000), QStringLiteral("50.0"));
    EXPECT_EQ(lookupAmount(1250), QStringLiteral("12.5"));
    EXPECT_EQ(lookupAmount(1234), QStringLiteral("12.34"));
    EXPECT_EQ(lookupAmount(5), QStringLiteral("0.05"));
}

// Drives the real window through object names and row keys. The helpers return null, false or an
// empty string when something does not appear in time, so a test has to wrap them in ASSERT; they
// record no failure of their own.
class TrainerRequestsPanelTest : public testsupport::ConsoleTest {
protected:
    // Waits on the fixture's own clock. The result is false when the condition never came true, so
    // a caller that ignores it must check what it waited for in another way.
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Empty when no toast is up, which lets a test poll it: a comparison with the expected text
    // simply stays false until the toast appears. The toast is looked up anew at each call because
    // an earlier one may have been replaced.
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    // The panel opened from the trainer's sidebar entry "Richieste".
    TrainerRequestsScreen* openPanel() {
        startApp(QSize(1440, 900));
        // An ASSERT that fails inside startApp returns from startApp only. Without this check the
        // helper would go on with a window that may not exist.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer"))) return nullptr;
        SidebarNavItem* entry = nullptr;
        // The assignment sits inside the condition so that the widget found by the last poll is
        // the one used below.
        if (!until([&] { return (entry = shown<SidebarNavItem>(QStringLiteral("trainerRequests"))) != nullptr; })) return nullptr;
        entry->activate();
        TrainerRequestsScreen* panel = nullptr;
        // The result of the wait is not needed: if the panel never shows, the pointer is still
        // null and the caller's ASSERT stops the test.
        until([&] { return (panel = shown<TrainerRequestsScreen>(QStringLiteral("trainerRequestsScreen"))) != nullptr; });
        return panel;
    }
    // Finds a row by the start of its key and waits until it is visible. The colon added to the
    // key closes the id, so "pending:ap-2" cannot match the row of "ap-20"; given just "pending",
    // it matches the first row of that kind.
    QWidget* row(TrainerRequestsScreen* panel, const QString& key) {
        QWidget* w = nullptr;
        until([&] { return (w = panel->list()->widgetWithKeyPrefix(key + QLatin1Char(':'))) != nullptr && w->isVisible(); });
        return w;
    }
    // Does not wait: the button must already be in the widget given. A null widget gives false, so
    // the result of row() can be passed straight in. The button is activated directly, not through
    // mouse events.
    bool press(QWidget* in, const QString& name) {
        auto* b = in ? in->findChild<KitPressable*>(name) : nullptr;
        if (!b) return false;
        b->activate();
        return true;
    }
    // For buttons that open later, such as those of a dialog: waits for the button to be shown
    // anywhere before activating it, where press() looks only once and inside one widget.
    bool pressShown(const QString& name) {
        KitPressable* b = nullptr;
        if (!until([&] { return (b = shown<KitPressable>(name)) != nullptr; })) return false;
        b->activate();
        return true;
    }
    // Keeps the order of the rows, so a comparison with a list of ids checks the order as well as
    // the content.
    QStringList ids(const QList<QJsonObject>& rows) {
        QStringList out;
        for (const QJsonObject& r : rows) out << idOf(r);
        return out;
    }
};

// A request paid by card moves money when answered. Its "Rifiuta" (a refund)
// taken by the backend but its answer lost: "Esito non confermato", no second
// answer offered, and "Verifica" reads the pending list instead of sending.
TEST_F(TrainerRequestsPanelTest, ALostAnswerToACardRequestWaitsForVerificaAndRefundsOnce) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    // The panel is on screen before its lists are read, so the request has to be waited for.
    ASSERT_TRUE(until([&] { return ids(panel->pendingRows()).contains(QStringLiteral("ap-20")); }));
    const QString path = QStringLiteral("/api/trainer/appointments/ap-20/decline");
    // Set before the tap: the backend carries out the refusal and then drops its reply, so the
    // refund exists while the panel has no way to know it.
    backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
    ASSERT_TRUE(press(row(panel, QStringLiteral("pending:ap-20")), QStringLiteral("pendingReject")));
    ASSERT_TRUE(pressShown(QStringLiteral("declineConfirm")));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    // The row's key changes from "pending:" to "pendingUnknown:" when the outcome is not known, so
    // finding it under the new key already shows that the row was built again in that state.
    QWidget* unknown = row(panel, QStringLiteral("pendingUnknown:ap-20"));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->findChild<KitPressable*>(QStringLiteral("pendingReject"))) << "no second refund before the check";
    EXPECT_FALSE(unknown->findChild<KitPressable*>(QStringLiteral("pendingAccept")));
    keepShotSizes(QStringLiteral("trainer-request-unconfirmed"));
    // (A window resized for the pictures builds its rows again.)
    unknown = row(panel, QStringLiteral("pendingUnknown:ap-20"));
    ASSERT_TRUE(unknown);
    ASSERT_TRUE(press(unknown, QStringLiteral("pendingVerify")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Verificato: la prenotazione risulta rifiutata."); })) << toastText().toStdString();
    // Requests and applied keys are counted separately. A second POST would fail the first count
    // even if the backend recognised its key and refunded nothing more.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "read, never sent again";
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), path), 1) << "one refund";
    // The check found the request gone from the backend's pending list, so the panel drops it too
    // instead of offering it once more.
    ASSERT_TRUE(until([&] { return !ids(panel->pendingRows()).contains(QStringLiteral("ap-20")); }));
}

// Its "Accetta" (the payment taken) lost before the backend took it: after
// "Verifica" the request is offered again and the answer goes with the same key.
TEST_F(TrainerRequestsPanelTest, ACardAcceptNotTakenIsOfferedAgainWithTheSameKey) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return ids(panel->pendingRows()).contains(QStringLiteral("ap-20")); }));
    const QString path = QStringLiteral("/api/trainer/appointments/ap-20/accept");
    // Scripted for one reply only: the first accept gets the 503 in place of the real handling,
    // and the next one reaches the backend. A 503 does not say whether the payment was taken, so
    // the panel must treat it like a lost answer and not like a refusal.
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    ASSERT_TRUE(press(row(panel, QStringLiteral("pending:ap-20")), QStringLiteral("pendingAccept")));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    ASSERT_TRUE(press(row(panel, QStringLiteral("pendingUnknown:ap-20")), QStringLiteral("pendingVerify")));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Verificato: la risposta non risulta registrata")); }))
        << toastText().toStdString();
    // The row is back under "pending:", with its button. It would still be under "pendingUnknown:"
    // if the check had not settled the first try.
    ASSERT_TRUE(press(row(panel, QStringLiteral("pending:ap-20")), QStringLiteral("pendingAccept")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Appuntamento confermato"); })) << toastText().toStdString();
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
    ASSERT_EQ(sent.size(), 2);
    // Checked before the comparison, because two requests that both lacked a key would compare as
    // equal.
    EXPECT_FALSE(sent.first().jsonObject().value("idempotency_key").toString().isEmpty());
    // The repeated accept is the same intention as the first, so it carries the same key. With a
    // new key, a first try that had gone through after all could not be told from a second
    // payment.
    EXPECT_EQ(sent.first().jsonObject().value("idempotency_key"), sent.last().jsonObject().value("idempotency_key"));
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), path), 1);
}

// One long visit to the panel, in an order that matters: ap-07 is accepted, ap-20 and ap-21 are
// declined, and then a session is paid. Each step works on the lists left by the one before, and
// each checks the request the backend received as well as what the panel shows.
TEST_F(TrainerRequestsPanelTest, AcceptDeclineAndRecordAsTheBackendSeesThem) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    // The two lists come in separate replies, so both are waited for before anything is compared.
    ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 5 && !panel->collectRows().isEmpty(); }));
    EXPECT_TRUE(panel->property("docked").toBool());
    EXPECT_EQ(ids(panel->pendingRows()), (QStringList{"ap-07", "ap-11", "ap-13", "ap-20", "ap-21"}));
    EXPECT_EQ(labelText(QStringLiteral("pendingHeaderTitle")), QStringLiteral("Prenotazioni in attesa (5)"));

    // Accept a cash request from the keyboard: it leaves the pending list and heads "Da incassare" at once,
    // before the backend's list of sessions to collect (asked again by the accept) comes.
    const QString unpaid = QStringLiteral("/api/trainer/appointments/unpaid");
    // Taken before the accept, so that the read the accept causes can be told from the one made
    // when the panel opened.
    const int unpaidAsked = backend.count(QStringLiteral("GET"), unpaid);
    // With the replies for this path held back, the accepted session can only come from the
    // panel's own copy. Otherwise a quick reply could put it in the list and hide a missing copy.
    backend.setAnswersHeld(true, unpaid);
    auto* accept = row(panel, QStringLiteral("pending:ap-07"))->findChild<KitPressable*>(QStringLiteral("pendingAccept"));
    ASSERT_TRUE(accept);
    // Focus is given as by the Tab key, because what happens to it when this button disappears
    // with its row is checked next.
    accept->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(until([&] { return accept->hasFocus(); }));
    accept->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Appuntamento confermato"); }));
    // The focus is on no other request's answer.
    QWidget* focused = QApplication::focusWidget();
    // If focus slid to a neighbour's button when the row went away, one more press of the key
    // would answer another client's request. No focus at all is accepted.
    EXPECT_TRUE(!focused || (focused->objectName() != QStringLiteral("pendingReject") && focused->objectName() != QStringLiteral("pendingAccept")))
        << (focused ? focused->objectName().toStdString() : std::string());
    // The toast sits inside the drawer, not across its edge.
    QWidget* toast = currentAppToast();
    ASSERT_TRUE(toast);
    // Both rectangles are put in screen coordinates, since the toast and the panel need not share
    // a parent.
    const QRect drawer(panel->mapToGlobal(QPoint()), panel->size());
    const QRect pill(toast->mapToGlobal(QPoint()), toast->size());
    EXPECT_GE(pill.center().x(), drawer.left());
    EXPECT_LE(pill.center().x(), drawer.right());
    // Two pixels of tolerance, because the centre of a QRect is rounded to whole pixels.
    EXPECT_NEAR(pill.center().x(), drawer.center().x(), 2);
    const QList<fake::RecordedRequest> accepts = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/ap-07/accept"));
    ASSERT_EQ(accepts.size(), 1);
    // Accepting a cash request moves no money, so nothing is sent with it; the accept of the card
    // request ap-20 in the test above carries a key.
    EXPECT_TRUE(accepts.first().body.isEmpty());
    ASSERT_TRUE(until([&] { return !ids(panel->pendingRows()).contains(QStringLiteral("ap-07")); }));
    ASSERT_FALSE(panel->collectRows().isEmpty());
    // First in the list because local copies go ahead of the server's rows, and not overdue
    // because the copy starts at 0.
    EXPECT_EQ(idOf(panel->collectRows().first()), QStringLiteral("ap-07"));
    EXPECT_EQ(daysOverdue(panel->collectRows().first()), 0);
    // The backend's list takes over: the session in the place the backend gives it.
    backend.setAnswersHeld(false, unpaid);
    backend.releaseHeld(unpaid);
    // Two conditions, since either alone could be met too early: a newer read must have been made,
    // and no reply may still be held back.
    ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), unpaid) > unpaidAsked && backend.heldCount(unpaid) == 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Only its presence is checked now. Once the server's row has replaced the local copy, the
    // place in the list is the server's to decide.
    EXPECT_TRUE(ids(panel->collectRows()).contains(QStringLiteral("ap-07")));

    // Decline the card-paid request with a reason of spaces: sent as typed, refunded.
    ASSERT_TRUE(press(row(panel, QStringLiteral("pending:ap-20")), QStringLiteral("pendingReject")));
    QPlainTextEdit* reason = nullptr;
    ASSERT_TRUE(until([&] { return (reason = shown<QPlainTextEdit>(QStringLiteral("declineReason"))) != nullptr; }));
    // The dialog warns of the refund before the trainer confirms, because this request was already
    // paid by card.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("declineRefundNotice")));
    // Two spaces are not the same as an empty field here: the text goes out untouched, while a
    // field left empty sends no body at all, as the decline of ap-21 shows.
    reason->setPlainText(QStringLiteral("  "));
    ASSERT_TRUE(pressShown(QStringLiteral("declineConfirm")));
    ASSERT_TRUE(until([&] { return toastText() == QString::fromUtf8("Prenotazione rifiutata — rimborso effettuato"); }));
    const QList<fake::RecordedRequest> declines = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/ap-20/decline"));
    ASSERT_EQ(declines.size(), 1);
    QJsonObject declined = declines.first().jsonObject();
    // take() removes the key from the object while reading it, so the comparison that follows can
    // cover the whole remaining body and would catch an unexpected field.
    EXPECT_EQ(declined.take("idempotency_key").toString().size(), 36) << "a refund: the answer's one key";
    EXPECT_EQ(declined, (QJsonObject{{"reason", "  "}}));

    // An empty reason sends no body; a refusal keeps the entry, active again.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/ap-21/decline"),
                   fake::Reply::detail(400, QStringLiteral("Richiesta già gestita")), 1);
    // The same steps run twice with different results: the scripted 400 answers the first round,
    // and being good for one reply only, it leaves the second round to the backend. The second
    // toast speaks of no refund, unlike that of ap-20.
    for (const char* expected : {"Errore: Richiesta già gestita", "Prenotazione rifiutata"}) {
        ASSERT_TRUE(press(row(panel, QStringLiteral("pending:ap-21")), QStringLiteral("pendingReject")));
        ASSERT_TRUE(pressShown(QStringLiteral("declineConfirm")));
        ASSERT_TRUE(until([&] { return toastText() == QString::fromUtf8(expected); })) << expected;
        // The toast can come before the request is free again. Without this wait the next round
        // could tap a row that is still busy, and the tap would do nothing.
        ASSERT_TRUE(until([&] { return !panel->isBusy(QStringLiteral("ap-21")); }));
    }
    const QList<fake::RecordedRequest> empty = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/ap-21/decline"));
    ASSERT_EQ(empty.size(), 2);
    EXPECT_TRUE(empty.last().body.isEmpty());

    // A manual-mode session: the confirmation, "cash", recorded once however often tapped.
    QJsonObject manual;
    // Picks a session collected by hand, whatever the case of the word in the data. There is no
    // break, so with several such sessions the last one is used.
    for (const QJsonObject& s : panel->collectRows())
        if (s.value("payment_mode").toString().compare(QStringLiteral("manual"), Qt::CaseInsensitive) == 0) manual = s;
    ASSERT_FALSE(manual.isEmpty());
    const QString id = idOf(manual);
    ASSERT_TRUE(press(row(panel, QStringLiteral("collect:") + id), QStringLiteral("unpaidRecord")));
    // The gym's offer (10 % off) is asked first; the session is busy already.
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("deskOfferApply")) != nullptr; }));
    // The mark is set before the offer question is answered, not only once the payment is sent.
    // This is what makes a second tap harmless while the dialog is open.
    EXPECT_TRUE(panel->isBusy(id)) << "busy from the first tap";
    // Called directly, past the button, so that the guard inside recordPayment is tested and not
    // just a button drawn as disabled.
    platform::runDetached(panel->recordPayment(manual));
    const QList<fake::RecordedRequest> lookups = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/applicable"));
    ASSERT_EQ(lookups.size(), 1) << "a second tap looks nothing up";
    // The offer is looked up for the full price, in the form pinned by the rules above: 4500 cents
    // would be asked as "45.0".
    EXPECT_EQ(lookups.first().queryValue("amount"), lookupAmount(priceCents(manual)));
    // The price after the 10 % offer, worked out in cents and then written as the panel writes it:
    // 4500 cents would give 4050. It is compared with both the confirmation and the toast, so the
    // trainer sees one figure all the way.
    const QString offered = pending_appointment::euroText(priceCents(manual) * 90 / 100);
    EXPECT_EQ(lookups.first().queryValue("appointment_id"), id);
    ASSERT_TRUE(pressShown(QStringLiteral("deskOfferApply")));
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("appDialogMessage")).contains(offered); }));
    ASSERT_TRUE(pressShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Pagamento registrato: ") + offered; }));
    const QList<fake::RecordedRequest> paid = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/appointments/") + id + QStringLiteral("/record-payment"));
    ASSERT_EQ(paid.size(), 1);
    QJsonObject body = paid.first().jsonObject();
    EXPECT_FALSE(body.take(QStringLiteral("idempotency_key")).toString().isEmpty()) << "the payment carries its key";
    // The body names the method and the offer but carries no amount; the discounted figure shown
    // to the trainer is not sent.
    EXPECT_EQ(body, (QJsonObject{{"method", "cash"}, {"offer_id", "g1-offer-studenti"}}));
    EXPECT_FALSE(ids(panel->collectRows()).contains(id));
    keepShot(QStringLiteral("trainer-requests-1440x900.png"));
}

// A session's payment whose answer is lost (dropped or a 502 after the
// backend recorded it, or dropped before it took it): not known, never
// "failed", and no second "Registra" on that session; "Verifica" reads the
// sessions still to collect instead of sending: recorded, it leaves the list;
// not recorded, "Registra" sends the same key again. Recorded once.
TEST_F(TrainerRequestsPanelTest, ALostAnswerToARecordedPaymentIsNotKnownUntilVerificaAndIsRecordedOnce) {
    using Way = testsupport::LostReply::Way;
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"lost answer", Way::droppedAfterApplying},
                 {"502 after applying", Way::badGatewayAfterApplying},
                 {"dropped before handling", Way::droppedBeforeHandling}};
    // One panel serves the three cases, so each also runs over what the one before left behind,
    // such as an intent or a busy mark not cleared.
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return !panel->collectRows().isEmpty(); }));
    QStringList sessions;
    // Sessions covered by a PT pack are passed over, as they are not paid for one by one.
    for (const QJsonObject& s : panel->collectRows())
        if (s.value("payment_method").toString() != QLatin1String("pt_pack")) sessions << idOf(s);
    // Each case needs a session of its own, because a settled session leaves the list and cannot
    // be used again.
    ASSERT_GE(sessions.size(), int(std::size(cases)));
    // "Registra", the full price when an offer is proposed, then "Conferma"
    // (cash by hand, or cash chosen where the desk asks for the tender).
    const auto record = [&](const QString& id) {
        ASSERT_TRUE(press(row(panel, QStringLiteral("collect:") + id), QStringLiteral("unpaidRecord")));
        // Which dialog opens first depends on the session: an offer to apply or not, a plain
        // confirmation, or the choice of tender. The wait accepts whichever comes, since waiting
        // for one alone would time out on the others.
        const auto asked = [&] {
            return shown<QWidget>(QStringLiteral("deskOfferFullPrice")) || shown<QWidget>(QStringLiteral("appDialogConfirm")) ||
                   shown<QWidget>(QStringLiteral("deskTenderConfirm"));
        };
        ASSERT_TRUE(until(asked));
        if (shown<QWidget>(QStringLiteral("deskOfferFullPrice"))) {
            ASSERT_TRUE(pressShown(QStringLiteral("deskOfferFullPrice")));
            ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) || shown<QWidget>(QStringLiteral("deskTenderConfirm")); }));
        }
        // By now one of the two confirmations is open, and the name of its button is chosen by
        // looking at which.
        ASSERT_TRUE(pressShown(shown<QWidget>(QStringLiteral("deskTenderConfirm")) ? QStringLiteral("deskTenderConfirm") : QStringLiteral("appDialogConfirm")));
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QString id = sessions.at(i);
        const QString path = QStringLiteral("/api/appointments/") + id + QStringLiteral("/record-payment");
        // Declared inside the loop, so it covers this session's path and this case only, and is
        // still there below to tell whether the payment was made and which key was sent.
        const testsupport::LostReply lost(backend, QStringLiteral("POST"), path, cases[i].way);
        // An ASSERT that fails in the lambda leaves only the lambda. This wrapper stops the test
        // too, instead of letting it wait for a toast that will not come.
        ASSERT_NO_FATAL_FAILURE(record(id));
        ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
        // The toast must not tell the trainer to try again: "Verifica" is the way to find out, and
        // it sends nothing.
        EXPECT_FALSE(toastText().contains(QStringLiteral("di nuovo"))) << "no advice to press again to check";
        ASSERT_TRUE(until([&] { return !panel->isBusy(id); }));
        EXPECT_TRUE(ids(panel->collectRows()).contains(id)) << "not shown paid before the backend said so";
        QWidget* unknown = row(panel, QStringLiteral("collectUnknown:") + id);
        ASSERT_TRUE(unknown) << "the session shows the outcome not known";
        EXPECT_FALSE(unknown->findChild<KitPressable*>(QStringLiteral("unpaidRecord"))) << "no second Registra before the check";
        // Read before the check, so that the key of the first try can be compared with whatever
        // has been sent once the payment is settled.
        const QString key = lost.onlyKeySent();
        ASSERT_FALSE(key.isEmpty());
        // Pictures are taken in the first case only, and only when a folder for them is set; an
        // ordinary run skips the resizing.
        if (i == 0 && !qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
            // The pictures: the session's notice scrolled into view, the toast gone.
            until([&] { return currentAppToast() == nullptr; });
            const QSize was = app->size();
            for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
                app->resize(size);
                until([] { return true; });
                QWidget* shownRow = row(panel, QStringLiteral("collectUnknown:") + id);
                ASSERT_TRUE(shownRow);
                // Leaves 120 pixels above the row, so that what stands before it is in the picture
                // as well.
                panel->list()->verticalScrollBar()->setValue(shownRow->y() - 120);
                until([] { return true; });
                keepShot(QStringLiteral("trainer-payment-unconfirmed-%1x%2.png").arg(size.width()).arg(size.height()));
            }
            app->resize(was);
            // (A window resized for the pictures builds its rows again.)
            unknown = row(panel, QStringLiteral("collectUnknown:") + id);
            ASSERT_TRUE(unknown);
        }
        // Counted just before the tap. Earlier reads of the same list must not pass for the one
        // "Verifica" makes.
        const int readsBefore = backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/unpaid"));
        ASSERT_TRUE(press(unknown, QStringLiteral("collectVerify")));
        // The two cases where the backend recorded the payment end with the check itself. In the
        // third it never took it, so the check says so and the payment is made again from the
        // start, dialogs included.
        if (lost.made()) {
            ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Verificato: il pagamento risulta registrato."); })) << toastText().toStdString();
        } else {
            ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Verificato: il pagamento non risulta registrato")); }))
                << toastText().toStdString();
            ASSERT_NO_FATAL_FAILURE(record(id));
            ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Pagamento registrato: ")); })) << toastText().toStdString();
        }
        EXPECT_GT(backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/unpaid")), readsBefore) << "Verifica reads the list";
        // Asked in all three cases with the first key: whether the payment went through at the
        // first try or at the second, it must be settled under that one key.
        lost.expectSettledWith(key);
        ASSERT_TRUE(until([&] { return !ids(panel->collectRows()).contains(id); }));
        // An intent left behind would keep the old key tied to this session after the matter was
        // closed.
        EXPECT_FALSE(session->container().read(moneyIntentsProvider)->contains(paymentIntent(id))) << "the intent ends once settled";
    }
}

// A session accepted here that the server does not list to collect yet (a
// later date): the list cannot tell whether its lost payment was recorded, so
// "Verifica" shows what was sent and the trainer chooses; nothing is sent again.
TEST_F(TrainerRequestsPanelTest, ALostPaymentTheListCannotTellIsLeftToTheTrainersChoice) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 5; }));
    // Gives the server's own list, without the panel's local copies. Nothing is returned while it
    // loads or after a failure, so "not read yet" is never taken for "not in the list".
    const auto unpaidIds = [&] {
        const core::AsyncValue<QList<QJsonObject>> unpaid = session->container().read(trainerUnpaidAppointmentsProvider);
        return unpaid.hasValue() && !unpaid.isLoading() ? std::optional<QStringList>(ids(unpaid.value())) : std::nullopt;
    };
    QString id;
    // Works on a copy, because each accept changes the panel's pending list while the loop is
    // running.
    for (const QJsonObject& r : QList<QJsonObject>(panel->pendingRows())) {
        // Card requests are skipped because accepting them already takes the money, and those with
        // nothing to collect would never appear in the second list.
        if (!leavesSomethingToCollect(r) || answerMovesMoney(r)) continue;
        const QString candidate = idOf(r);
        ASSERT_TRUE(press(row(panel, QStringLiteral("pending:") + candidate), QStringLiteral("pendingAccept")));
        ASSERT_TRUE(until([&] { return !panel->isBusy(candidate) && unpaidIds().has_value(); }));
        testsupport::waitUntilQuiet();
        // The wanted state is a session the panel shows from its own copy while the server does
        // not list it. An accepted request that the server does list is no use here, and the loop
        // goes on to accept the next one.
        if (ids(panel->collectRows()).contains(candidate) && unpaidIds() && !unpaidIds()->contains(candidate)) {
            id = candidate;
            break;
        }
    }
    ASSERT_FALSE(id.isEmpty()) << "a session accepted here that the server does not list yet";
    const QString path = QStringLiteral("/api/appointments/") + id + QStringLiteral("/record-payment");
    // The payment is recorded here, but the list could not show it: this session was missing from
    // it before the payment as well, so its absence proves nothing.
    const testsupport::LostReply lost(backend, QStringLiteral("POST"), path, testsupport::LostReply::Way::droppedAfterApplying);
    ASSERT_TRUE(press(row(panel, QStringLiteral("collect:") + id), QStringLiteral("unpaidRecord")));
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("deskOfferFullPrice")) || shown<QWidget>(QStringLiteral("appDialogConfirm")) ||
                                   shown<QWidget>(QStringLiteral("deskTenderConfirm")); }));
    if (shown<QWidget>(QStringLiteral("deskOfferFullPrice"))) {
        ASSERT_TRUE(pressShown(QStringLiteral("deskOfferFullPrice")));
        ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) || shown<QWidget>(QStringLiteral("deskTenderConfirm")); }));
    }
    ASSERT_TRUE(pressShown(shown<QWidget>(QStringLiteral("deskTenderConfirm")) ? QStringLiteral("deskTenderConfirm") : QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    const QString key = lost.onlyKeySent();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(press(row(panel, QStringLiteral("collectUnknown:") + id), QStringLiteral("collectVerify")));
    // Instead of a verdict, a dialog says that the outcome cannot be read. A toast saying
    // "registrato" here would be a guess.
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("appDialogMessage")).contains(QStringLiteral("non si può leggere")); }))
        << labelText(QStringLiteral("appDialogMessage")).toStdString();
    EXPECT_TRUE(labelText(QStringLiteral("appDialogMessage")).contains(QString::fromUtf8(" €"))) << "the amount sent is shown";
    // Confirming is the trainer's own statement that the payment was recorded. The session then
    // leaves the list and its intent ends, just as after a check that gave an answer.
    ASSERT_TRUE(pressShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Pagamento segnato come registrato."); })) << toastText().toStdString();
    // Still the one key from the first try: the choice only changes what the panel keeps and sends
    // no payment.
    lost.expectSettledWith(key);
    EXPECT_FALSE(ids(panel->collectRows()).contains(id));
    EXPECT_FALSE(session->container().read(moneyIntentsProvider)->contains(paymentIntent(id)));
}

// The panel comes with its frame; its rows in the turn after its first
// paint, and the lists read again (the pull, "Riprova") build them once,
// not in the turn that asked.
TEST_F(TrainerRequestsPanelTest, TheRowsComeAfterTheFirstPaintAndListsReadAgainBuildThemOnce) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(row(panel, QStringLiteral("pending")), nullptr);
    // A second panel over the lists already read: no rows in the turn it is made.
    auto* again = new TrainerRequestsScreen(session->container(), true, panel->parentWidget());
    EXPECT_EQ(again->builds(), 0);
    EXPECT_EQ(again->list()->rowCount(), 0);
    // A widget made in code has no size and is not shown, and the rows wait for the first paint,
    // so it has to be placed over the first panel, shown and raised.
    again->setGeometry(panel->geometry());
    again->show();
    again->raise();
    ASSERT_TRUE(until([&] { return again->builds() > 0; }));
    // Exactly one build: both lists were already read, so nothing arrives later to cause another.
    EXPECT_EQ(again->builds(), 1);
    // More than one row means that a heading alone is not enough.
    EXPECT_GT(again->list()->rowCount(), 1);
    ASSERT_TRUE(until([&] { return again->list()->widgetWithKeyPrefix(QStringLiteral("pending:")) != nullptr; }));

    const int before = again->builds();
    again->refresh();
    // Checked before control goes back to the event loop, so a build made inside refresh() itself
    // would be seen here.
    EXPECT_EQ(again->builds(), before) << "built in the turn the lists were asked for";
    ASSERT_TRUE(until([&] { return again->builds() > before; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Three at most: one for the two lists asked together and one for each of their two replies.
    // It is an upper limit, since replies that come together may share a build.
    EXPECT_LE(again->builds(), before + 3) << "once for the two lists asked, once per reply at most";
    EXPECT_NE(again->list()->widgetWithKeyPrefix(QStringLiteral("pending:")), nullptr);
    // Its parent would otherwise keep it, lying over the first panel, until the parent itself went
    // away.
    delete again;
}

TEST_F(TrainerRequestsPanelTest, AFailedPendingListSaysSoAndRetries) {
    // No number of replies is given, unlike the other scripts, so the reads of this list go on
    // failing until the scripts are cleared. It is set before the panel opens, to catch the very
    // first read.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/pending"), fake::Reply::detail(500, QStringLiteral("Errore interno")));
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(until([&] { return shown<QLabel>(QStringLiteral("trainerRequestsError")) != nullptr; }));
    // An empty list and a list that failed to load must look different, or the trainer would
    // believe that no client is waiting.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("trainerRequestsEmpty")), nullptr);
    // Must come before the tap on "Riprova", whose read would otherwise get the same 500.
    backend.clearScripts();
    ASSERT_TRUE(pressShown(QStringLiteral("trainerRequestsRetry")));
    ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 5; }));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("trainerRequestsError")), nullptr);
}

}  // namespace trainer_requests_panel_test

namespace trainer_requests_panel_test {

// 901 px and wider dock the panel in the side panel; 900 px pushes its page
// (with the top bar and the panel's tab strip).
TEST_F(TrainerRequestsPanelTest, NineHundredPixelsPushThePageNineHundredAndOneDock) {
    // The two widths on either side of the limit, each with a window of its own: at 900 the panel
    // is a page, at 901 it is docked.
    for (const int width : {900, 901}) {
        SCOPED_TRACE(width);
        startApp(QSize(width, 760));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
        platform::runDetached(showTrainerRequestsPanel(app.get(), session->container()));
        TrainerRequestsScreen* panel = nullptr;
        ASSERT_TRUE(until([&] { return (panel = shown<TrainerRequestsScreen>(QStringLiteral("trainerRequestsScreen"))) != nullptr; }));
        EXPECT_EQ(panel->property("docked").toBool(), width == 901);
        // The tab strip belongs to the pushed page, so finding it inside the panel at 900 and not
        // at 901 confirms the layout in a second way, apart from the property.
        EXPECT_EQ(panel->findChild<SidePanelSwitcher*>() != nullptr, width == 900);
        ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 5; }));
        // The page's strip draws its tabs as soon as it was rebuilt (the counts arrived meanwhile).
        if (auto* strip = panel->findChild<SidePanelSwitcher*>()) {
            ASSERT_EQ(strip->tabWidgets().size(), 4);
            for (QWidget* tab : strip->tabWidgets()) EXPECT_TRUE(tab->isVisible()) << tab->objectName().toStdString();
        }
        keepShot(QStringLiteral("trainer-requests-%1x760.png").arg(width));
        // The side panel is closed while its window still exists; the window goes after it, and
        // the events left over are handled before the next one is made.
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        QCoreApplication::processEvents();
        // The container outlives the window, so without this the second width would start with the
        // list already read instead of reading it again.
        session->container().invalidate(trainerPendingAppointmentsProvider);
    }
}

}  // namespace trainer_requests_panel_test

namespace trainer_requests_panel_test {

// The nutritionist's panel reads the same paths: demo.nutri's three
// requests (card, cash, transfer with an offer) and her consultations still
// to collect; an accepted request joins her consultations.
TEST_F(TrainerRequestsPanelTest, TheNutritionistAnswersHerOwnRequests) {
    startApp(QSize(1440, 900));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")));
    platform::runDetached(showTrainerRequestsPanel(app.get(), session->container()));
    TrainerRequestsScreen* panel = nullptr;
    ASSERT_TRUE(until([&] { return (panel = shown<TrainerRequestsScreen>(QStringLiteral("trainerRequestsScreen"))) != nullptr; }));
    // Both lists are waited for by their exact size, so that the comparison of ids below does not
    // run on half the data.
    ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 3 && panel->collectRows().size() == 2; }));
    EXPECT_EQ(ids(panel->pendingRows()), (QStringList{"nr-1", "nr-2", "nr-3"}));
    for (const QJsonObject& s : panel->collectRows()) EXPECT_GE(s.value(QStringLiteral("days_overdue")).toInt(), 1);
    keepShot(QStringLiteral("nutritionist-requests-1440x900.png"));
    // Calls the panel's accept directly, as the buttons are covered by the trainer's tests; what
    // matters here is that the nutritionist's panel uses the same path.
    platform::runDetached(panel->accept(panel->pendingRows().first()));
    ASSERT_TRUE(until([&] { return panel->pendingRows().size() == 2; }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/nr-1/accept")), 1);
    const std::shared_ptr<NutritionistService> service = session->container().read(nutritionistServiceProvider);
    // Read through the service and not from the panel, so the result is what the backend now holds
    // and not a local copy.
    const QList<QJsonObject> booked = testsupport::run(service->getAppointments());
    const auto accepted = std::find_if(booked.begin(), booked.end(), [](const QJsonObject& a) { return a.value("id") == QLatin1String("nr-1"); });
    ASSERT_NE(accepted, booked.end());
    // The backend's own word for the booked consultation, different from the "confirmed" that the
    // panel writes in its local copy.
    EXPECT_EQ(accepted->value("status").toString(), QStringLiteral("scheduled"));
}

}  // namespace trainer_requests_panel_test

namespace trainer_requests_panel_test {

// The clients' plan change requests under the bookings: approved from the
// card, refused from the detail with a reply that reaches the client with
// the outcome, refused from the card without one, and an answer the
// backend refuses, which keeps the request.
TEST_F(TrainerRequestsPanelTest, PlanChangeRequestsAreApprovedAndRefusedWithTheReplyAsTheBackendSeesThem) {
    TrainerRequestsScreen* panel = openPanel();
    ASSERT_TRUE(panel);
    TrainerChangeRequestsSection* changes = panel->changeRequests();
    ASSERT_TRUE(changes);
    // The list cannot be read until its first reply, so it is tested before its size is asked.
    ASSERT_TRUE(until([&] { return changes->requests() && changes->requests()->size() == 3; }));
    // What the program's windows show (the dialog opens over the panel).
    const auto inWindow = []<typename T>(const QString& name, T*) -> T* {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible()) return w;
        return nullptr;
    };
    const auto card = [&](const char* id) {
        QWidget* w = nullptr;
        until([&] { return (w = changes->findChild<QWidget*>(QStringLiteral("planChangeRequest_") + QLatin1String(id))) != nullptr; });
        return w;
    };
    const auto text = [&](QWidget* in, const char* name) {
        auto* l = in ? in->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    };
    const auto respondPath = [](const char* id) -> QString {
        return QStringLiteral("/api/trainer/plan-change-requests/") + QLatin1String(id) + QStringLiteral("/respond");
    };
    // These ids are numbers in the JSON, so they are read as integers before being turned into
    // text.
    const auto listed = [&] {
        QStringList out;
        for (const QJsonObject& r : *changes->requests()) out << QString::number(r.value("id").toInteger());
        return out;
    };
    EXPECT_EQ(text(changes, "planChangeTitle"), QStringLiteral("Richieste modifica (3)"));
    ASSERT_TRUE(card("101"));
    EXPECT_EQ(text(card("101"), "planChangeSummary"), QStringLiteral("Vuole cambiare: Panca piana, Lat machine"));

    // Approved from the card: one answer, no reply; the card goes.
    ASSERT_TRUE(press(card("101"), QStringLiteral("planChangeCardApprove")));
    // Asked in the same turn as the tap, before any reply can have come, so the mark must have
    // been set by the tap itself.
    EXPECT_TRUE(changes->isBusy(101)) << "busy from the first tap";
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Richiesta approvata"); }));
    ASSERT_EQ(backend.count(QStringLiteral("POST"), respondPath("101")), 1);
    // The whole body is compared, which also proves that no empty reply field is sent along.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), respondPath("101")).last().jsonObject(), (QJsonObject{{"decision", "approved"}}));
    EXPECT_EQ(listed(), (QStringList{"102", "103"}));
    EXPECT_EQ(text(changes, "planChangeTitle"), QStringLiteral("Richieste modifica (2)"));

    // Refused from its detail, with a reply: the message the client asked is
    // shown, and the reply goes with the refusal.
    QWidget* second = card("102");
    ASSERT_TRUE(second);
    // The card is held as a plain QWidget, so its "activate" is called by name through Qt's
    // meta-object system.
    QMetaObject::invokeMethod(second, "activate");
    QPlainTextEdit* reply = nullptr;
    ASSERT_TRUE(until([&] { return (reply = inWindow(QStringLiteral("planChangeReply"), static_cast<QPlainTextEdit*>(nullptr))) != nullptr; }));
    QLabel* asked = inWindow(QStringLiteral("planChangeMessage"), static_cast<QLabel*>(nullptr));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text(), QString::fromUtf8("Il giovedì lavoro fino a tardi: si può spostare la sessione gambe al sabato?"));
    const QString why = QString::fromUtf8("Il sabato la sala gambe è chiusa: teniamo il giovedì e accorciamo la sessione.");
    // Spaces before and a line break after the text, to see them removed. This reply is trimmed,
    // whereas the reason given when a booking is declined goes out as typed.
    reply->setPlainText(QStringLiteral("  ") + why + QStringLiteral("\n"));
    // The dialog's "Rifiuta", beside "Annulla" and "Approva".
    KitPressable* reject = nullptr;
    ASSERT_TRUE(until([&] { return (reject = inWindow(QStringLiteral("planChangeReject"), static_cast<KitPressable*>(nullptr))) != nullptr; }));
    reject->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Richiesta rifiutata"); }));
    ASSERT_EQ(backend.count(QStringLiteral("POST"), respondPath("102")), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), respondPath("102")).last().jsonObject(),
              (QJsonObject{{"decision", "rejected"}, {"response_message", why}}))
        << "the reply, trimmed, goes with the refusal";
    EXPECT_EQ(listed(), (QStringList{"103"}));

    // An answer the backend refuses: said, the request stays and can be answered again.
    backend.script(QStringLiteral("POST"), respondPath("103"), fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    ASSERT_TRUE(press(card("103"), QStringLiteral("planChangeCardReject")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Errore"); }));
    EXPECT_FALSE(changes->isBusy(103));
    EXPECT_EQ(listed(), (QStringList{"103"}));
    // The card is looked up again at each poll, because the section may have built it anew after
    // the failure and an old pointer would then be of no use. The button must also show itself as
    // enabled, not merely exist.
    ASSERT_TRUE(until([&] {
        QWidget* again = card("103");
        auto* button = again ? again->findChild<AppActionButton*>(QStringLiteral("planChangeCardReject")) : nullptr;
        return button && button->isShownEnabled();
    }));

    // Refused from the card: no reply in the body; with none left the section takes no room.
    ASSERT_TRUE(press(card("103"), QStringLiteral("planChangeCardReject")));
    ASSERT_TRUE(until([&] { return changes->requests()->isEmpty(); }));
    // The last request is the one that counts: the first refusal for this id is in the record too,
    // answered by the scripted 500.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), respondPath("103")).last().jsonObject(), (QJsonObject{{"decision", "rejected"}}));
    EXPECT_EQ(toastText(), QStringLiteral("Richiesta rifiutata"));
    // The empty section shrinks to nothing, so no gap or bare heading stays under the bookings.
    EXPECT_EQ(changes->height(), 0);
}

}  // namespace trainer_requests_panel_test

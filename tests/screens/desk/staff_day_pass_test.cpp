// The day pass of the desk's enrolment wizard over the demo backend: a
// former visitor sold a paid entry with a phone signature and POS, the
// result dialog on the desk opening a turnstile and the receipt printed; the
// request the backend sees; the banner by role; a refused pass that keeps
// everything; the reply of a wizard closed meanwhile still reaching the
// desk; the manual-payment confirmation; the visitor search that applies
// only its newest reply.

#include "screens/desk/staff_enrolment_wizard.h"

#include "screens/desk/enrolment_wizard_fixture.h"
#include "config/client_colors.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "services/staff_day_pass.h"
#include "support/fake_backend.h"
#include "support/pdf_text.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/turnstile_open_panel.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace staff_day_pass_screen_test {

using fake::Reply;
using testsupport::start;
using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kDayPass = QStringLiteral("/api/staff/day-pass");
const QString kConfig = QStringLiteral("/api/staff/day-pass/config");
const QString kVisitors = QStringLiteral("/api/staff/day-pass/visitors");

// The helpers that use ASSERT return void, and a failed ASSERT leaves only the helper: the test
// that called it runs on. The tests therefore check the returned wizard, and often the step,
// themselves.
class DayPassTest : public testsupport::EnrolmentWizardFixture {
protected:
    // The wizard in day mode with its configuration.
    ClientRegistrationWizard* openDay(const QString& user = QStringLiteral("demo.staff")) {
        // Gives nullptr when the wizard does not open, so callers assert on the result before
        // touching its state. The checks below are EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        ClientRegistrationWizard* w = openWizard(user);
        if (!w) return nullptr;
        settle();
        tap(QStringLiteral("enrolShortcutDay"));
        EXPECT_TRUE(w->state().dayMode);
        // The configuration arrives by a request of its own. The entry tiles and the preselected
        // option depend on it, so a test that went on earlier would find neither.
        EXPECT_TRUE(waitUntil([&] { return w->state().dayConfig.has_value(); }));
        settle();
        return w;
    }
    // Names and phone go through the real fields, the birth date straight into the state. A state
    // change made this way does not show by itself, hence the rebuild.
    void fillVisitor(ClientRegistrationWizard* w) {
        type(QStringLiteral("dayLastName"), QStringLiteral("Ferrante"));
        type(QStringLiteral("dayFirstName"), QStringLiteral("Giada"));
        type(QStringLiteral("dayPhone"), QStringLiteral("+39 348 220 7781"));
        w->state().birthDate = QStringLiteral("1991-06-12");
        w->rebuild();
    }
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 250)); }
    // Signs by the phone route: "Firma ora" shows the handoff view, which polls the backend for
    // the session's status until the signature is there. Needs the wizard on the waiver step;
    // returns once the state counts the waiver as signed and the screen has settled.
    void signOnPhone(ClientRegistrationWizard* w) {
        press(QStringLiteral("enrolSignNow"));
        ASSERT_TRUE(waitShown<PhoneHandoffView>(QStringLiteral("remoteSigning")));
        // The session token is the last segment of the handoff address: one ending in "/abc" gives
        // "abc", and the status path polled is then /api/staff/signing-session/abc/status.
        const QString token = shown<PhoneHandoffView>(QStringLiteral("remoteSigning"))->url().section(QLatin1Char('/'), -1);
        const QString path = QStringLiteral("/api/staff/signing-session/") + token + QStringLiteral("/status");
        // Each 2 s step of the clock must bring one more status request. The wait between steps
        // lets a poll reach the backend before time moves again; otherwise two steps could run
        // together and the exact count would not match.
        for (int i = 1; i <= 3; ++i) {
            advance(2000);
            ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == i; })) << i;
        }
        // After the third poll the view stays up for its close delay, and the wizard is expected
        // to be signed once that has passed too.
        advance(PhoneHandoffView::kCloseDelayMs);
        ASSERT_TRUE(waitUntil([&] { return w->state().waiverSigned; }));
        settle();
    }
    // To the payment step with a signature.
    void toPayment(ClientRegistrationWizard* w) {
        // Starts from the first day step with an entry already chosen. Both steps are asserted on
        // the way, so a refused "Avanti" shows up here and not as a puzzling failure later.
        fillVisitor(w);
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
        // Skips the phone and records a signature directly. The waiver text is taken from the
        // state at this moment, after the visitor is filled in, because it names the entry and its
        // price and has to match what is being signed.
        enrolment::recordSignature(w->state(), QStringLiteral("data:image/png;base64,iVBORw0KGgo="), enrolment::waiverForSigning(w->state()));
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayPayment);
    }
    // All entry tiles share one object name and differ by their "optionId" property, so a lookup
    // by name alone would give just one of them. Hidden tiles are passed over; nullptr means no
    // visible tile has that id.
    TintedBox* optionTile(const QString& id) const {
        for (TintedBox* t : window->findChildren<TintedBox*>(QStringLiteral("dayOption")))
            if (t->property("optionId").toString() == id && t->isVisible()) return t;
        return nullptr;
    }
};

// One entry is followed from the form to the printed receipt, and each part builds on the state
// left by the one before: the option picked here decides the waiver's wording, the request's
// fields, the result's headline and the receipt. Moving a block changes what the later checks see.
TEST_F(DayPassTest, AFormerVisitorPaysByPosAfterAPhoneSignatureAndTheDeskOpensTheTurnstile) {
    ClientRegistrationWizard* w = openDay();
    ASSERT_TRUE(w);
    EXPECT_EQ(backend.count(kGet, kConfig), 1);
    EXPECT_EQ(shownText(QStringLiteral("enrolStepTitle")), QStringLiteral("Dati e ingresso"));
    EXPECT_FALSE(shown(QStringLiteral("enrolShortcuts"))) << "the shortcut tiles hide in day mode";
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("daySettings"))->label(), QStringLiteral("Avvertenze")) << "staff read the notes only";
    EXPECT_FALSE(shown(QStringLiteral("dayLegalNudge"))) << "the Milan owner has read the notes";
    // The entry types: the unpriced one dimmed and inert, the first priced chosen.
    EXPECT_EQ(w->state().dayOptionId, QStringLiteral("dp-single"));
    ASSERT_TRUE(optionTile(QStringLiteral("dp-week")));
    EXPECT_EQ(optionTile(QStringLiteral("dp-week"))->findChild<QLabel*>(QStringLiteral("dayOptionPrice"))->text(),
              QStringLiteral("prezzo da impostare"));
    // Tapping the chosen tile again must not clear the choice: the check after the next click
    // still finds "dp-single".
    tap(QStringLiteral("dayOption"));  // the first tile, already chosen
    testsupport::clickThrough(window.get(), optionTile(QStringLiteral("dp-week")));
    settle();
    EXPECT_EQ(w->state().dayOptionId, QStringLiteral("dp-single")) << "an unpriced tile does not react";
    // Option "8" is the free trial. Free and unpriced are different cases: a free entry can be
    // chosen, while one whose price is still to be set cannot.
    testsupport::clickThrough(window.get(), optionTile(QStringLiteral("8")));
    settle();
    EXPECT_EQ(w->state().dayOptionId, QStringLiteral("8"));
    testsupport::clickThrough(window.get(), optionTile(QStringLiteral("dp-course")));
    settle();
    EXPECT_EQ(w->state().dayOptionId, QStringLiteral("dp-course"));

    // The former visitor: one character refuses, then the search and the reuse.
    type(QStringLiteral("dayVisitorQuery"), QStringLiteral(" r "));
    // The query is three characters long with its spaces but one without them, so the minimum of
    // two applies to the trimmed text. The refusal comes before any request, as the zero count
    // shows.
    press(QStringLiteral("dayVisitorSearch"));
    EXPECT_EQ(toastText(), QStringLiteral("Scrivi almeno due lettere o cifre"));
    EXPECT_EQ(backend.count(kGet, kVisitors), 0);
    type(QStringLiteral("dayVisitorQuery"), QStringLiteral("Ricciardi"));
    press(QStringLiteral("dayVisitorSearch"));
    // This flag turns true when a search reply has been applied, so the results can be read from
    // here on.
    ASSERT_TRUE(waitUntil([&] { return w->state().dayVisitorSearched; }));
    settle();
    EXPECT_EQ(backend.requests(kGet, kVisitors).last().queryValue("q"), QStringLiteral("Ricciardi"));
    ASSERT_EQ(w->state().dayVisitorResults.size(), 1);
    // Only the start of the line is compared; what follows "ultimo" is left open.
    EXPECT_TRUE(shownText(QStringLiteral("dayVisitorLine")).startsWith(QStringLiteral("3 ingressi · ultimo ")));
    shot(QStringLiteral("day-visitor"));
    // Reusing a visitor copies the stored record into the form. The phone, e-mail, fiscal code and
    // identity document in the request further down are not typed anywhere in this test; they come
    // from here.
    press(QStringLiteral("dayVisitorUse"));
    EXPECT_EQ(w->state().lastName, QStringLiteral("Ricciardi"));
    EXPECT_EQ(w->state().birthDate, QStringLiteral("1994-03-18"));
    EXPECT_FALSE(w->state().dayLinkAccount) << "Emma has no app account";
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
    // The text shown at the desk is kept to be compared twice more: with what the phone session is
    // given to sign, and with what the entry finally sends. All three have to be the same words.
    const QString filled = shownText(QStringLiteral("dayWaiverText"));
    EXPECT_TRUE(filled.contains(QString::fromUtf8("con l'ingresso «Ingresso + corso» al prezzo di 18,00 €"))) << filled.toStdString();
    // Without a signature the wizard stays on the waiver step and says why; the phone signing that
    // follows starts from that same step.
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(toastText(), QStringLiteral("Il cliente deve firmare la liberatoria giornaliera"));
    signOnPhone(w);
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/staff/signing-session")).last().jsonObject().value("waiver_text").toString(),
              filled);
    EXPECT_EQ(shownText(QStringLiteral("enrolSignedBy")), QStringLiteral("Firmata da Ricciardi Emma"));
    shot(QStringLiteral("day-signed"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDayPayment);
    EXPECT_EQ(shownText(QStringLiteral("daySum_vat")), QStringLiteral("22% (inclusa)"));
    tap(QStringLiteral("dayPay_pos"));
    EXPECT_EQ(w->state().paymentMethod, QStringLiteral("pos"));
    shot(QStringLiteral("day-payment"));

    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitShown(QStringLiteral("dayResultOk")));
    // The wizard is already gone when the result shows: the dialog belongs to the desk, which is
    // why it can also appear for a wizard closed early.
    EXPECT_FALSE(wizard());
    QJsonObject body = backend.requests(kPost, kDayPass).last().jsonObject();
    // take() removes the key from the body as well as returning it, so the comparison below can
    // list every field that remains.
    EXPECT_EQ(body.take("idempotency_key").toString().size(), 36) << "the entry carries its key";
    // The signature is put back into the expected object as it was received, so that comparison
    // says nothing about it; the decodability check is what tests it.
    const QString signature = body.value("document_data").toString();
    EXPECT_TRUE(enrolment::isDecodableImageDataUrl(signature));
    // The whole object is compared, so an extra field fails as surely as a missing one. There is
    // no "existing_user_id" because no account is linked, and no amount: the entry is named by its
    // option's id and name.
    EXPECT_EQ(body, (QJsonObject{{"first_name", "Emma"},
                                 {"last_name", "Ricciardi"},
                                 {"phone", "+39 347 551 2093"},
                                 {"date_of_birth", "1994-03-18"},
                                 {"email", "emma.ricciardi@example.it"},
                                 {"fiscal_code", "RCCMME94C58F205K"},
                                 {"id_document_type", "carta_identita"},
                                 {"id_document_number", "CA48213KL"},
                                 {"option_id", "dp-course"},
                                 {"option_name", "Ingresso + corso"},
                                 {"payment_method", "pos"},
                                 {"waiver_text", filled},
                                 {"document_data", signature}}));
    EXPECT_EQ(shownText(QStringLiteral("dayResultHeadline")),
              QString::fromUtf8("Emma Ricciardi entra oggi con «Ingresso + corso» · 18,00 € · POS bancario."));
    EXPECT_EQ(shownText(QStringLiteral("dayResultVisits")), QString::fromUtf8("Era già venuto/a 3 volte."));
    EXPECT_EQ(shownText(QStringLiteral("dayResultAccount")), QStringLiteral("Nessun account creato: lo trovi nel CRM tra i Giornalieri."));

    // The turnstile, from the dialog.
    auto* panel = shown<TurnstileOpenPanel>(QStringLiteral("dayResultTurnstiles"));
    ASSERT_TRUE(panel);
    // The device list and the right to open arrive separately from the dialog, so both are awaited
    // before the rows are read.
    ASSERT_TRUE(waitUntil([&] { return !panel->devices().isEmpty() && panel->mayOpen(); }));
    settle();
    shot(QStringLiteral("day-result"));
    // The desk's offline gate can be tried from here too, as from the check-in sheet: the answer says what is wrong.
    QWidget* offlineRow = nullptr;
    // Rows carry no mark for being offline other than their state label, so the row is found by
    // that text. If several matched, the last would be used.
    for (QWidget* r : panel->findChildren<QWidget*>(QStringLiteral("turnstileRow")))
        if (r->isVisible() && r->findChild<QLabel*>(QStringLiteral("turnstileState"))
            && r->findChild<QLabel*>(QStringLiteral("turnstileState"))->text() == QStringLiteral("Offline"))
            offlineRow = r;
    ASSERT_TRUE(offlineRow) << "the demo desk has an offline gate";
    const QString offlineGate = offlineRow->property("deviceId").toString();
    auto* offlineButton = offlineRow->findChild<AppActionButton*>(QStringLiteral("turnstileOpen"));
    ASSERT_TRUE(offlineButton);
    EXPECT_TRUE(offlineButton->isShownEnabled());
    EXPECT_TRUE(panel->canOpen(offlineGate));
    // The open requests are counted from here, so the check is on the one added by this attempt.
    const int opensBefore = backend.count(kPost, QStringLiteral("/api/kiosk/turnstiles/open"));
    // open() is asynchronous: runDetached starts it without waiting, and the test then polls for
    // the gate's outcome.
    platform::runDetached(panel->open(offlineGate));
    ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf(offlineGate).has_value(); }));
    // The request really goes out for an offline gate. The panel does not refuse by itself; the
    // text shown comes after the backend was asked.
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/kiosk/turnstiles/open")), opensBefore + 1);
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/kiosk/turnstiles/open")).last().jsonObject().value("device_id").toString(), offlineGate);
    EXPECT_NE(panel->outcomeOf(offlineGate)->text, QStringLiteral("Tornello aperto"));
    advance(6000);
    // Outcomes are kept per gate. Besides the notice going away, the gate must be open to another
    // try, so a failed attempt does not lock it.
    ASSERT_TRUE(waitUntil([&] { return !panel->outcomeOf(offlineGate).has_value() && panel->canOpen(offlineGate); }));
    // The first device in the list is expected to open, which gives the success text that the
    // offline gate must not show.
    const QString gate = panel->devices().first().value("id").toString();
    platform::runDetached(panel->open(gate));
    ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf(gate).has_value(); }));
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/kiosk/turnstiles/open")).last().jsonObject().value("device_id").toString(), gate);
    EXPECT_EQ(panel->outcomeOf(gate)->text, QStringLiteral("Tornello aperto"));
    advance(6000);
    ASSERT_TRUE(waitUntil([&] { return !panel->outcomeOf(gate).has_value(); })) << "the notice clears after 6 s";

    // Then the receipt of the POS payment, printed and read back.
    press(QStringLiteral("dayResultOk"));
    const QString text = printedReceiptText(QStringLiteral("day-pass-receipt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Accesso giornaliero: Ingresso + corso"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("18,00")));
}

// The waiver step at 1440x900: the wizard takes most of the window's
// height (it was a 480 px card), so the waiver's text and "Firma ora" stand
// whole in view above the footer ("Indietro", "Avanti") without scrolling;
// the scrolling body ends above the footer.
TEST_F(DayPassTest, FirmaOraStandsInViewAboveTheFooter) {
    // Resized before the wizard opens, so it is laid out for this window from the start.
    window->resize(1440, 900);
    ClientRegistrationWizard* w = openDay();
    ASSERT_TRUE(w);
    fillVisitor(w);
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
    settle();
    // 900 * 7 / 10 is 630, so the wizard must be at least 630 px high.
    EXPECT_GE(w->height(), 900 * 7 / 10) << "most of the window's height";
    auto* scroll = shown<QScrollArea>(QStringLiteral("enrolScroll"));
    auto* back = shown<AppActionButton>(QStringLiteral("enrolBack"));
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(back);
    // Both rectangles are mapped into the wizard's coordinates; their own positions are relative
    // to different parents and could not be compared.
    const QRect body(scroll->mapTo(w, QPoint(0, 0)), scroll->size());
    const QRect footer(back->mapTo(w, QPoint(0, 0)), back->size());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A body from 100 with
    // height 400 ends at 499, so a footer starting at 500, directly below it, still passes.
    EXPECT_LT(body.bottom(), footer.top()) << "the body ends above the footer";
    // The button's check below means something only at the top of the scroll range; a scrolled
    // body could bring it into view too.
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    auto* sign = shown<AppActionButton>(QStringLiteral("enrolSignNow"));
    ASSERT_TRUE(sign);
    // Mapped into the viewport, the visible part of the scroll area, so contains() asks for the
    // entire button and not just a corner of it.
    const QRect button(sign->mapTo(scroll->viewport(), QPoint(0, 0)), sign->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(button)) << "whole in view without scrolling";
}

// One wizard goes through every stage here: a form refusal, a backend refusal, a dropped request,
// the check that follows it, and a sending during which it is closed. The counts of sent entries
// add up over the whole test: two after the loop, three after the last press.
TEST_F(DayPassTest, AFreeLinkedEntryARefusalThatKeepsEverythingAndAReplyAfterClosing) {
    ClientRegistrationWizard* w = openDay(QStringLiteral("demo.owner"));
    ASSERT_TRUE(w);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("daySettings"))->label(), QStringLiteral("Prezzi e avvertenze"));
    // Linked account: on, then refused until one is chosen.
    fillVisitor(w);
    press(QStringLiteral("dayLinkOffer"));
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(toastText(), QStringLiteral("Seleziona l'account da collegare, o togli il collegamento"));
    // The account is put straight into the state instead of being searched for. Its "user_id" is
    // what the request must carry, its "username" what the summary shows after the "@".
    w->state().selectedAccount = QJsonObject{{"user_id", "u-leonardo-pace"}, {"username", "leo.pace"}, {"name", "Leonardo Pace"}};
    w->state().dayOptionId = QStringLiteral("8");
    w->rebuild();
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
    enrolment::recordSignature(w->state(), QStringLiteral("data:image/png;base64,iVBORw0KGgo="), enrolment::waiverForSigning(w->state()));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDayPayment);
    EXPECT_FALSE(shown(QStringLiteral("dayPay_cash"))) << "no payment choice for a free entry";
    EXPECT_EQ(shownText(QStringLiteral("daySum_price")), QStringLiteral("Gratuito"));
    EXPECT_FALSE(shown(QStringLiteral("daySum_vat")));
    EXPECT_EQ(shownText(QStringLiteral("daySum_account")), QStringLiteral("@leo.pace"));

    // An empty toast means that the message is not checked for that case.
    struct Refusal {
        Reply reply;
        QString toast;
    };
    // The order matters: after the dropped request the button reads "Verifica", and another press
    // would read the backend's record instead of sending. The plain refusal, which leaves the
    // button sending, therefore comes first.
    for (const Refusal& r : QList<Refusal>{{Reply::detail(400, QStringLiteral("Telefono non valido")), QStringLiteral("Errore: Telefono non valido")},
                                           {Reply::dropped(), QString()}}) {
        // The last argument limits the scripted reply to one request; the sending after the loop
        // gets the demo backend's own answer.
        backend.script(kPost, kDayPass, r.reply, 1);
        const int before = backend.count(kPost, kDayPass);
        press(QStringLiteral("enrolForward"));
        // The count rises as soon as the request arrives, before its reply is dealt with. Waiting
        // for busy to drop as well makes sure the wizard has handled the outcome before its state
        // is checked.
        ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, kDayPass) == before + 1 && !w->state().busy; }));
        if (!r.toast.isEmpty()) { EXPECT_TRUE(waitToast(r.toast)) << toastText().toStdString(); }
        ASSERT_EQ(wizard(), w);
        EXPECT_EQ(w->state().step, enrolment::kDayPayment);
        EXPECT_TRUE(w->state().waiverSigned) << "the desk retries without a new signature";
        EXPECT_EQ(w->state().dayOptionId, QStringLiteral("8"));
    }
    // The dropped one was never handled: "Verifica" reads its key, finds it
    // not recorded, and the entry is offered again.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("enrolForward"))->label(), QStringLiteral("Verifica"));
    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitUntil([&] {
        auto* forward = shown<AppActionButton>(QStringLiteral("enrolForward"));
        return forward && forward->label() == QLatin1String("Registra ingresso") && !w->state().busy;
    }));
    EXPECT_EQ(backend.count(kPost, kDayPass), 2) << "a read, not a sending";
    // Closed while the request runs: the host still shows the result.
    backend.setAnswersHeld(true, kDayPass);
    press(QStringLiteral("enrolForward"));
    // The third sending must have reached the backend, its answer held, before the wizard closes;
    // otherwise the close could come before there is a request to answer.
    ASSERT_TRUE(backend.waitForRequests(kPost, kDayPass, 3));
    const QJsonObject body = backend.requests(kPost, kDayPass).last().jsonObject();
    EXPECT_EQ(body.value("payment_method").toString(), QStringLiteral("cash")) << "a free entry still says cash";
    EXPECT_EQ(body.value("existing_user_id").toString(), QStringLiteral("u-leonardo-pace"));
    w->closeWizard();
    // From here on w is not used again, since the wizard is gone. The answer is let go only after
    // that, so it has to reach the desk without a wizard.
    ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
    // Holding is switched off first so that new answers pass, then the one already waiting is
    // released.
    backend.setAnswersHeld(false, kDayPass);
    backend.releaseHeld();
    ASSERT_TRUE(waitShown(QStringLiteral("dayResultOk")));
    EXPECT_EQ(shownText(QStringLiteral("dayResultHeadline")), QString::fromUtf8("Giada Ferrante entra oggi con «Prova gratuita» · gratuito."));
    EXPECT_EQ(shownText(QStringLiteral("dayResultAccount")), QStringLiteral("Collegato al suo account Movara Fit."));
    press(QStringLiteral("dayResultOk"));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("receiptPrintYes"))) << "a free entry has no receipt";
}

// The entry's reply is lost: "Esito non confermato", and "Verifica" reads the
// backend's record of its key. Recorded (the reply dropped, a 502 after
// applying): the result, nothing sent again. Not recorded (dropped before the
// backend handled it): "Registra ingresso" again, with the same key: one
// entry either way.
TEST_F(DayPassTest, ALostReplyIsVerifiedFromTheBackendAndRecordsOneEntry) {
    // "applied" tells whether the backend records the entry before the reply is lost. It decides
    // the rest of the case: straight to the result, or a second sending.
    struct Case {
        const char* name;
        std::function<void(fake::FakeBackend&)> fault;
        bool applied;
    };
    const QList<Case> cases = {
        {"applied, the reply dropped", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kDayPass, fake::AfterApply::drop); }, true},
        {"applied, then a 502", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kDayPass, fake::AfterApply::badGateway); }, true},
        {"dropped before it was handled",
         [](fake::FakeBackend& b) {
             // A rate of 1.0 on this path strikes each sending, and with the other weights at zero
             // the one possible outcome is a drop before handling.
             fake::FaultMix mix;
             mix.rate = 1.0;
             mix.path = kDayPass;
             mix.dropBeforeWeight = 1;
             mix.dropAfterWeight = 0;
             mix.unavailableWeight = 0;
             b.setRandomFaults(mix);
         },
         false},
    };
    int visitor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log starts empty for each case, so the counts below are per case and first()
        // is this case's own first sending.
        backend.clearRequests();
        ClientRegistrationWizard* w = openDay(QStringLiteral("demo.owner"));
        ASSERT_TRUE(w);
        fillVisitor(w);
        // Replaces the phone that fillVisitor typed. The counter is raised before use, so the
        // three cases get numbers ending in 7711, 7712 and 7713.
        w->state().phone = QStringLiteral("+39 348 220 77") + QString::number(10 + ++visitor);  // one visitor per case
        w->state().dayOptionId = QStringLiteral("8");
        w->rebuild();
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
        enrolment::recordSignature(w->state(), QStringLiteral("data:image/png;base64,iVBORw0KGgo="), enrolment::waiverForSigning(w->state()));
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayPayment);
        // Set up just before the press that sends, once the form, waiver and payment steps are
        // behind.
        c.fault(backend);
        press(QStringLiteral("enrolForward"));
        ASSERT_TRUE(waitUntil([&] {
            auto* forward = shown<AppActionButton>(QStringLiteral("enrolForward"));
            return forward && forward->label() == QLatin1String("Verifica");
        }));
        EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
        // The random drop lasts until it is cleared; left on, it would also swallow the second
        // sending of the third case.
        backend.clearRandomFaults();
        ASSERT_EQ(wizard(), w);
        press(QStringLiteral("enrolForward"));
        // Read from the first sending, to be held against the last one. When the entry was
        // recorded both are the same request; the comparison carries weight in the third case,
        // where the entry goes out twice.
        const QString key = backend.requests(kPost, kDayPass).first().jsonObject().value("idempotency_key").toString();
        if (!c.applied) {
            ASSERT_TRUE(waitToast(QStringLiteral("Ingresso non registrato: nessun pagamento è stato preso. "
                                                 "Premi «Registra ingresso» per registrarlo.")))
                << toastText().toStdString();
            ASSERT_EQ(wizard(), w);
            EXPECT_EQ(shown<AppActionButton>(QStringLiteral("enrolForward"))->label(), QStringLiteral("Registra ingresso"));
            EXPECT_EQ(backend.count(kPost, kDayPass), 1) << "a read, not a sending";
            press(QStringLiteral("enrolForward"));
        }
        ASSERT_TRUE(waitShown(QStringLiteral("dayResultOk")));
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, kDayPass);
        ASSERT_EQ(sent.size(), c.applied ? 1 : 2) << "read back, never sent again when recorded";
        EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key);
        // Even the second sending with the same key is not marked as a duplicate, because the
        // first was dropped before the backend handled it.
        EXPECT_FALSE(sent.last().duplicate);
        // The total is two in the third case as well: one read before the first sending, one by
        // "Verifica", and none for the sending that follows it.
        EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/day-pass/today")), 2)
            << "today's entries read before sending and by \"Verifica\"";
        press(QStringLiteral("dayResultOk"));
        // The dialog must be gone before the next case opens a wizard on the same desk.
        ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("dayResultOk")); }));
    }
}

TEST_F(DayPassTest, AManualGymConfirmsThePaymentAndOnlyTheNewestVisitorSearchApplies) {
    ClientRegistrationWizard* w = openDay();
    ASSERT_TRUE(w);
    // The newest of two visitor searches wins, whatever order they answer in.
    backend.script(kGet, kVisitors, Reply::json(QJsonArray{QJsonObject{{"last_name", "Vecchia"}, {"first_name", "Risposta"}}}).heldBack(), 1);
    type(QStringLiteral("dayVisitorQuery"), QStringLiteral("Ve"));
    // The search is started directly and not awaited, so a second one can begin while the first is
    // still without an answer.
    platform::runDetached(w->searchDayVisitors());
    // The scripted, held reply serves one request. Waiting for the first search to arrive ties
    // that reply to "Ve" and leaves "Pace" with the demo backend's answer.
    ASSERT_TRUE(backend.waitForRequests(kGet, kVisitors, 1));
    type(QStringLiteral("dayVisitorQuery"), QStringLiteral("Pace"));
    platform::runDetached(w->searchDayVisitors());
    ASSERT_TRUE(waitUntil([&] { return w->state().dayVisitorSearched; }));
    // The older reply is let out after the newer one has been applied, and settle() gives it time
    // to do harm if it were not ignored.
    backend.releaseHeld();
    ASSERT_TRUE(backend.waitForRequests(kGet, kVisitors, 2));
    settle();
    ASSERT_EQ(w->state().dayVisitorResults.size(), 1);
    // Both replies hold one visitor, so the size alone would not tell them apart; the surname
    // does.
    EXPECT_EQ(w->state().dayVisitorResults.first().value("last_name").toString(), QStringLiteral("Pace"));
    press(QStringLiteral("dayVisitorUse"));
    EXPECT_TRUE(w->state().dayLinkAccount) << "Leonardo has an app account";
    EXPECT_EQ(w->state().selectedAccount->value("username").toString(), QStringLiteral("leo.pace"));

    // A paid entry in a manual gym (any letter case) asks first; "No" sends nothing.
    backend.script(kGet, QStringLiteral("/api/staff/gym-info"), Reply::json(QJsonObject{{"payment_mode", "Manual"}, {"gym_id", "g1"}}));
    // The gym's details were already read, so the cached value is dropped and read anew to pick up
    // the scripted reply. The wait goes on until "Manual" itself is there, since an earlier value
    // could still be showing.
    c().invalidate(staffGymInfoProvider);
    c().read(staffGymInfoProvider);
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(staffGymInfoProvider);
        return v.hasValue() && v.value().value("payment_mode").toString() == QLatin1String("Manual");
    }));
    // toPayment types another visitor's name over Leonardo's, so the link to his account is
    // switched off first.
    w->state().dayLinkAccount = false;
    toPayment(w);
    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentNo")));
    bool described = false;
    // The description is looked for by its text among all visible labels, and one match is enough.
    for (QLabel* l : window->findChildren<QLabel*>())
        described = described || (l->isVisible() && l->text().contains(QString::fromUtf8("Accesso giornaliero · Ingresso singolo")));
    EXPECT_TRUE(described);
    testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentNo")));
    settle();
    // After "No" the wizard has to be usable again on the same step. The next press asks once
    // more, so the refusal is not remembered.
    ASSERT_TRUE(waitUntil([&] { return !w->state().busy; }));
    EXPECT_EQ(backend.count(kPost, kDayPass), 0);
    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
    testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
    settle();
    ASSERT_TRUE(waitShown(QStringLiteral("dayResultOk")));
    // One sending over both attempts: the "Sì" answer sends the entry and does so once.
    EXPECT_EQ(backend.count(kPost, kDayPass), 1);
}

}  // namespace staff_day_pass_screen_test

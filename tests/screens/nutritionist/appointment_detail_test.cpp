// A consultation opened from the nutritionist's agenda in the real program:
// what its dialog shows and offers, completion, the payment with an offer
// and with the tender question, a manual gym's confirmation, refusals, and
// the payment whose answer is lost or failed: "Esito non confermato" until
// "Verifica" reads the agenda, a payment offered again with the same key
// (kept over a restart), and the backend records one payment.

#include "screens/nutritionist/appointment_detail.h"
#include "screens/nutritionist/new_appointment_sheet.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"

#include "core/wall_clock.h"
#include "providers/consultation_flows.h"
#include "screens/console_fixture.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_nutritionist_data.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace appointment_detail_test {

// Path of the offer lookup made before the tender prompt. noOffers() scripts it with an empty
// list, and the offer test counts its requests to check what was asked.
const QString kOffers = QStringLiteral("/api/owner/offers/applicable");

// The tests use this one string to arm faults, hold answers and find the logged requests, so all
// of these concern the payment of a single consultation.
QString payPath(const QString& id) { return QStringLiteral("/api/nutritionist/appointments/") + id + QStringLiteral("/record-payment"); }

// Builds an appointment as the agenda's JSON holds it, dated relative to today so that the date
// rules give the same results on whatever day the test runs. price is a QJsonValue because a
// missing field is a case of its own: an Undefined value leaves the key out, while 0 is written as
// a price of zero.
QJsonObject consultation(const char* status, int dayOffset, QJsonValue price, const char* payment) {
    QJsonObject a{{"id", "t-1"},
                  {"client_name", "Sara Esposito"},
                  {"date", core::currentDate().addDays(dayOffset).toString(Qt::ISODate)},
                  {"start_time", "15:00"},
                  {"duration", 60},
                  {"status", status},
                  {"payment_status", payment}};
    if (!price.isUndefined()) a.insert("price", price);
    return a;
}

// Checks the rules behind the dialog with no window and no backend: first which actions and rows a
// consultation gets, then its texts, then how the state in ConsultationFlows overrides the JSON,
// and last the offer helpers.
TEST(AppointmentDetailRules, ActionsRowsAndOffers) {
    const QDate today = core::currentDate();
    // The rows keep two conditions apart. Completing needs a scheduled consultation dated today or
    // earlier; paying needs a price above zero that is still pending, whatever the day. So
    // tomorrow's at 50 can be paid but not completed, and yesterday's paid one the reverse. A
    // price of 0, or none, also drops the payment row, while the unreadable date "domani" blocks
    // completion alone.
    struct Case {
        const char* label;
        QJsonObject appointment;
        bool complete, pay, paymentRow;
    } cases[] = {
        {"booked tomorrow", consultation("scheduled", 1, 50, "pending"), false, true, true},
        {"booked today", consultation("scheduled", 0, 50, "pending"), true, true, true},
        {"booked yesterday, paid", consultation("scheduled", -1, 50, "paid"), true, false, true},
        {"completed, still to pay", consultation("completed", -3, 50, "pending"), false, true, true},
        {"price 0", consultation("scheduled", 0, 0, "pending"), true, false, false},
        {"no price", consultation("scheduled", 0, QJsonValue(QJsonValue::Undefined), "pending"), true, false, false},
        {"no date", [] { QJsonObject a = consultation("scheduled", 0, 50, "pending"); a.insert("date", "domani"); return a; }(), false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(appointment_detail::canComplete(c.appointment, today), c.complete);
        EXPECT_EQ(appointment_detail::canRecordPayment(c.appointment), c.pay);
        EXPECT_EQ(appointment_detail::paymentText(c.appointment).has_value(), c.paymentRow);
    }

    // A consultation of a later day says when "Completa" comes; today's, a past or a completed one say nothing.
    EXPECT_EQ(appointment_detail::laterNote(consultation("scheduled", 1, 50, "pending"), today),
              QStringLiteral("Potrai segnarla come completata da ") + booking_rules::dayMonthLabel(today.addDays(1)).toLower() +
                  QStringLiteral(", il giorno della consulenza."));
    // The completed case lies two days ahead, so its status alone must silence the note although
    // the day is still to come.
    for (const QJsonObject& none : {consultation("scheduled", 0, 50, "pending"), consultation("scheduled", -1, 50, "paid"),
                                    consultation("completed", 2, 50, "pending")})
        EXPECT_FALSE(appointment_detail::laterNote(none, today).has_value());

    // Nothing but "Chiudi" left: the dialog says why.
    EXPECT_EQ(appointment_detail::nothingLeftText(true, true), QString::fromUtf8("Consulenza completata e pagata: non c'è altro da fare."));
    // The flags are completed, then paid. A completed consultation that was not paid can still
    // have nothing left, for instance at price 0, and then the text must not speak of a payment.
    EXPECT_EQ(appointment_detail::nothingLeftText(true, false), QString::fromUtf8("Consulenza completata: non c'è altro da fare."));
    EXPECT_EQ(appointment_detail::nothingLeftText(false, false), QStringLiteral("Non ci sono azioni per questa consulenza."));

    // A fixed date pins the weekday and the month's short form. The same object is then changed
    // step by step, so each check depends on the fields the previous ones left: without the
    // duration the minutes go, and with an unreadable date only the start time remains.
    QJsonObject a{{"date", "2026-03-03"}, {"start_time", "15:00"}, {"duration", 60}, {"price", 47.5}, {"payment_status", "paid"}};
    EXPECT_EQ(appointment_detail::whenText(a), QString::fromUtf8("Martedì 3 Mar · 15:00 · 60 min"));
    EXPECT_EQ(appointment_detail::paymentText(a), QString::fromUtf8("47,50 € · pagato"));
    a.remove("duration");
    EXPECT_EQ(appointment_detail::whenText(a), QString::fromUtf8("Martedì 3 Mar · 15:00")) << "ends with the start time";
    a.insert("date", "3 marzo");
    EXPECT_EQ(appointment_detail::whenText(a), QStringLiteral("15:00"));
    a.insert("price", 50);
    a.insert("payment_status", "refunded");
    EXPECT_EQ(appointment_detail::paymentText(a), QString::fromUtf8("50,00 € · refunded")) << "another state as received";
    a.insert("payment_status", "pending");
    EXPECT_EQ(appointment_detail::paymentText(a), QString::fromUtf8("50,00 € · da incassare"));
    // Paid with an offer: what the backend charged; an unreadable figure leaves the price.
    struct Charged {
        // amount_paid replaces the price only when it is a number not below zero. 35 and 0 are
        // shown as charged, so a payment brought down to nothing reads 0,00 €; the string "35", -5
        // and null all fall back to the price of 50.
        QJsonValue amountPaid;
        const char* shown;
    } charged[] = {{35, "35,00 € · pagato"}, {0, "0,00 € · pagato"}, {"35", "50,00 € · pagato"},
                   {-5, "50,00 € · pagato"}, {QJsonValue(), "50,00 € · pagato"}};
    for (const Charged& c : charged) {
        QJsonObject paid{{"price", 50}, {"payment_status", "paid"}, {"amount_paid", c.amountPaid}};
        EXPECT_EQ(appointment_detail::paymentText(paid), QString::fromUtf8(c.shown)) << c.shown;
    }
    // The payment state is looked at before the figure: while it is pending, an amount_paid of 35
    // is ignored and the price of 50 stands.
    EXPECT_EQ(appointment_detail::paymentText(QJsonObject{{"price", 50}, {"payment_status", "pending"}, {"amount_paid", 35}}),
              QString::fromUtf8("50,00 € · da incassare"))
        << "nothing charged yet";
    // This amount is in cents, 3500 for 35,00 €, unlike price and amount_paid, which are in euros.
    EXPECT_EQ(appointment_detail::confirmedPaymentText(3500), QString::fromUtf8("35,00 € · pagato"));
    EXPECT_EQ(appointment_detail::confirmedPaymentText(std::nullopt), QStringLiteral("Pagato")) << "no amount the backend did not tell";
    EXPECT_EQ(appointment_detail::statusText(QJsonObject{{"status", "completed"}}), QStringLiteral("Completata"));
    // no_show has no text of its own here and reads like a booked consultation.
    EXPECT_EQ(appointment_detail::statusText(QJsonObject{{"status", "no_show"}}), QStringLiteral("Prenotata"));

    // The payment mode: manual in any letter case confirms by hand, absent asks.
    EXPECT_FALSE(deskAsksForTender(QJsonObject{{"payment_mode", "MANUAL"}}));
    EXPECT_TRUE(deskAsksForTender(QJsonObject{}));

    // A running flow or a confirmed payment offers nothing more.
    ConsultationFlows flows;
    // By its JSON alone this one can be both paid and completed, so a refusal below comes from the
    // state held in flows.
    const QJsonObject today50 = consultation("scheduled", 0, 50, "pending");
    ASSERT_TRUE(flows.begin(QStringLiteral("t-1")));
    EXPECT_FALSE(flows.begin(QStringLiteral("t-1"))) << "one flow per consultation";
    EXPECT_FALSE(appointment_detail::canRecordPayment(today50, flows));
    EXPECT_FALSE(appointment_detail::canComplete(today50, today, flows));
    flows.end(QStringLiteral("t-1"));
    // The key stays the same until settlePayment closes the attempt. That matters after an
    // uncertain answer, when a repeated request must be recognisable as the same payment and not
    // as a second charge.
    const QString key = flows.paymentKey(QStringLiteral("t-1"));
    EXPECT_EQ(flows.paymentKey(QStringLiteral("t-1")), key) << "unsettled: the same key";
    flows.settlePayment(QStringLiteral("t-1"), false);
    EXPECT_NE(flows.paymentKey(QStringLiteral("t-1")), key) << "refused: a new charge gets a new key";
    // Settled as paid, the record in flows outranks the JSON, which still says pending: no further
    // payment is offered even before the agenda is read again. Completion is a separate matter and
    // stays open.
    flows.settlePayment(QStringLiteral("t-1"), true);
    EXPECT_FALSE(appointment_detail::canRecordPayment(today50, flows));
    EXPECT_TRUE(appointment_detail::canComplete(today50, today, flows));

    // Offers: coupons in any case, discount texts, the question.
    const QList<QJsonObject> offers{QJsonObject{{"title", "Estate"}, {"discount_type", "percent"}, {"discount_value", 20}},
                                    QJsonObject{{"coupon_code", "AMICI5"}, {"discount_type", "fixed"}, {"discount_value", 7.5}}};
    // The typed code is trimmed and compared in any letter case, but it must match as a whole: "
    // amici5 " finds index 1, "AMICI" finds nothing. An empty entry finds nothing either, although
    // the first offer has no coupon_code at all.
    EXPECT_EQ(desk_offers::couponMatch(offers, QStringLiteral(" amici5 ")), 1);
    EXPECT_EQ(desk_offers::couponMatch(offers, QStringLiteral("AMICI")), std::nullopt);
    EXPECT_EQ(desk_offers::couponMatch(offers, QString()), std::nullopt);
    EXPECT_EQ(desk_offers::discountText(offers.at(0)), QStringLiteral("-20%"));
    EXPECT_EQ(desk_offers::discountText(offers.at(1)), QString::fromUtf8("-7,50 €"));
    EXPECT_EQ(desk_offers::question(1, QStringLiteral("Consulenza con Sara")),
              QStringLiteral("Un'offerta vale per \"Consulenza con Sara\". Applicarla a questo pagamento?"));
}

// Drives the running program through its own widgets: openAgenda brings up the week, tapPill opens
// a consultation's dialog, and press and payFromPill go on from there. These helpers report a step
// that failed by returning false or nullptr, so a test has to wrap them in ASSERT_TRUE to stop at
// that step.
class AppointmentDetailTest : public testsupport::ConsoleTest {
protected:
    // Polls the condition while the test clock moves on, and returns false if it does not come to
    // hold. Replies, reloads and toasts arrive only as events are processed, so they are awaited
    // through here and not checked straight after an action.
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Empty when no toast is up as well as when it has no message label, so waiting for a
    // non-empty text amounts to waiting for a toast.
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    // Starts the program, signs the nutritionist in and opens the agenda, waiting until the week
    // grid holds events because there is no pill to tap before that. nullptr means that the start,
    // the sign-in or the way to the screen failed.
    NutritionistScheduleScreen* openAgenda() {
        startApp(QSize(1440, 900));
        // A fatal gtest assertion ends only the function it stands in, so a failure inside
        // startApp has to be picked up here.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        auto* home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"));
        if (!home) return nullptr;
        home->goTo(1);
        NutritionistScheduleScreen* screen = nullptr;
        until([&] {
            return (screen = shown<NutritionistScheduleScreen>(QStringLiteral("nutritionistScheduleScreen"))) && screen->weekGrid() &&
                   !screen->weekGrid()->config().events.isEmpty();
        });
        return screen;
    }
    // The consultation as the shown week holds it.
    std::optional<QJsonObject> inWeek(NutritionistScheduleScreen* screen, const QString& id) {
        // A missing grid counts as not found, which lets a caller poll this while the agenda
        // reloads.
        if (!screen->weekGrid()) return std::nullopt;
        for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events)
            if (e.id == id) return e.data;
        return std::nullopt;
    }
    // A real click on the consultation's pill; the dialog it opens.
    QWidget* tapPill(NutritionistScheduleScreen* screen, const QString& id) {
        // The grid is asked for again at each poll, since a reload may rebuild it. The rectangle
        // is in the grid's own coordinates, which is what mouseClick expects for that widget.
        std::optional<QRectF> rect;
        if (!until([&] { return screen->weekGrid() && (rect = screen->weekGrid()->pillRect(id)).has_value(); })) return nullptr;
        QTest::mouseClick(screen->weekGrid(), Qt::LeftButton, {}, rect->center().toPoint());
        QWidget* dialog = nullptr;
        until([&] { return (dialog = shown<QWidget>(QStringLiteral("appointmentDetail"))) != nullptr; });
        return dialog;
    }
    // Waits until the button is shown, then activates it directly and without a simulated click.
    // true says only that the button was there; what it started has to be awaited by the caller.
    bool press(const QString& name) {
        AppActionButton* b = nullptr;
        if (!until([&] { return (b = shown<AppActionButton>(name)) != nullptr; })) return false;
        b->activate();
        return true;
    }
    // Stops at the first step that fails. The outcome of the check comes later, as a toast the
    // caller waits for.
    bool verifyFromPill(NutritionistScheduleScreen* screen, const QString& id) {
        return tapPill(screen, id) && press(QStringLiteral("appointmentVerifyPayment"));
    }
    // With no applicable offer the payment goes straight to the tender prompt, which is the path
    // payFromPill follows.
    void noOffers() { backend.script(QStringLiteral("GET"), kOffers, fake::Reply::json(QJsonObject{{"offers", QJsonArray()}})); }
    // Through the dialog and the tender prompt; true once the request was sent.
    bool payFromPill(NutritionistScheduleScreen* screen, const QString& id) {
        // Needs noOffers() beforehand: with an offer to apply, the offer prompt would come first
        // and there would be no deskTenderConfirm to press.
        if (!tapPill(screen, id)) return false;
        if (!press(QStringLiteral("appointmentRecordPayment"))) return false;
        return press(QStringLiteral("deskTenderConfirm"));
    }
};

// Takes one consultation from booked to completed to paid and checks each step in the dialog, in
// the request sent and in the reloaded agenda. The offer lookup is not scripted here, so the fake
// gym answers it from its own offers.
TEST_F(AppointmentDetailTest, CompletionAndAPaymentWithTheOffer) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    // Today's 09:00 consultation: booked, €50 to be paid.
    QWidget* dialog = tapPill(screen, QStringLiteral("na-14"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText(QStringLiteral("appointmentStatus")), QStringLiteral("Prenotata"));
    EXPECT_EQ(labelText(QStringLiteral("appointmentPayment")), QString::fromUtf8("50,00 € · da incassare"));
    // Only the end is compared, because the date in front of it changes with the day the test
    // runs.
    EXPECT_TRUE(labelText(QStringLiteral("appointmentWhen")).endsWith(QString::fromUtf8("09:00 · 45 min")));
    EXPECT_TRUE(until([&] { return shown<AppActionButton>(QStringLiteral("appointmentRecordPayment")) != nullptr; }));
    keepShot(QStringLiteral("nutritionist-appointment-1440x900.png"));
    // The page at its top, the grid holding the focus of the tap.
    auto* page = shown<QScrollArea>(QStringLiteral("scheduleScroll"));
    ASSERT_TRUE(page);
    // (Once laid out, the page is taller than the window.)
    ASSERT_TRUE(until([&] { return page->verticalScrollBar()->maximum() > 0; })) << page->verticalScrollBar()->maximum();
    // The page can scroll by now, so a value of 0, here and again after the reload, does show that
    // it stayed at its top.
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    // From here the log holds only the completion and what follows, which the later checks for a
    // single POST and a single offer lookup rely on.
    backend.clearRequests();
    ASSERT_TRUE(press(QStringLiteral("appointmentComplete")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Consulenza completata"); }));
    const QList<fake::RecordedRequest> completes =
        backend.requests(QStringLiteral("POST"), QStringLiteral("/api/nutritionist/appointments/na-14/complete"));
    ASSERT_EQ(completes.size(), 1);
    // notes goes out as an explicit null. Comparing whole objects tells that apart from a missing
    // key and would also catch any extra field.
    EXPECT_EQ(completes.first().jsonObject(), (QJsonObject{{"notes", QJsonValue::Null}}));
    // The agenda reloads: the completed one offers no "Completa" but still the payment.
    ASSERT_TRUE(until([&] { return inWeek(screen, QStringLiteral("na-14")).value_or(QJsonObject()).value("status") == "completed"; }));
    // Rebuilt by the reload, the page stays at its top: the toolbar and the figures in view.
    QCoreApplication::processEvents();
    // The events were processed first, so that a scroll queued by the rebuild would already have
    // taken effect.
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(tapPill(screen, QStringLiteral("na-14")));
    EXPECT_EQ(labelText(QStringLiteral("appointmentStatus")), QStringLiteral("Completata"));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentComplete")));

    // The gym's offer of 15 € off sessions, first of its offers: 35,00 € on the 50,00 €.
    backend.gym().world().gym(QStringLiteral("g1")).offers.prepend(
        QJsonObject{{"id", "of-amici"}, {"title", "Amici del centro"}, {"discount_type", "fixed"}, {"discount_value", 15},
                    {"offer_target", "mixed"}, {"status", "active"}, {"is_active", true}});
    // The offer was added after the agenda had loaded, so it can turn up only because pressing
    // this button asks the backend at that moment.
    ASSERT_TRUE(press(QStringLiteral("appointmentRecordPayment")));
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("deskOfferPrompt")) != nullptr; }));
    keepShot(QStringLiteral("nutritionist-offer-1440x900.png"));
    const QList<fake::RecordedRequest> lookups = backend.requests(QStringLiteral("GET"), kOffers);
    ASSERT_EQ(lookups.size(), 1);
    // The lookup states the full price, before any discount, together with the consultation and
    // its trainer.
    EXPECT_EQ(lookups.first().queryValue("amount"), QStringLiteral("50.0"));
    EXPECT_EQ(lookups.first().queryValue("appointment_id"), QStringLiteral("na-14"));
    EXPECT_FALSE(lookups.first().queryValue("trainer_id").value_or(QString()).isEmpty());
    ASSERT_TRUE(press(QStringLiteral("deskOfferApply")));
    // 50 less the fixed 15 makes 35: the tender question must already name the discounted sum, so
    // that the desk collects the right amount.
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("deskTenderQuestion")).contains(QString::fromUtf8("35,00 €")); }))
        << labelText(QStringLiteral("deskTenderQuestion")).toStdString();
    // The tender is picked with a real click and must come back as the method "pos" in the request
    // body.
    QWidget* pos = shown<QWidget>(QStringLiteral("deskTender_pos"));
    ASSERT_TRUE(pos);
    QTest::mouseClick(pos, Qt::LeftButton);
    ASSERT_TRUE(press(QStringLiteral("deskTenderConfirm")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Pagamento registrato: 35,00 €"); })) << toastText().toStdString();
    const QList<fake::RecordedRequest> paid = backend.requests(QStringLiteral("POST"), payPath(QStringLiteral("na-14")));
    ASSERT_EQ(paid.size(), 1);
    // The key cannot be known beforehand, so it is taken out of the body and checked for its
    // length alone. What remains can then be compared as a whole.
    QJsonObject body = paid.first().jsonObject();
    EXPECT_EQ(body.take("idempotency_key").toString().size(), 36);
    EXPECT_EQ(body, (QJsonObject{{"method", "pos"}, {"offer_id", "of-amici"}})) << "no amount goes out";
    const QList<QJsonObject> payments = fake::nutritionistDeskPayments(backend.gym());
    ASSERT_EQ(payments.size(), 1);
    // In cents: 5000 less 1500 is 3500. The request named only the offer, so the backend worked
    // out this figure itself.
    EXPECT_EQ(payments.first().value("amount_cents").toInteger(), 3500) << "the backend charged the offer's price";

    // Paid: reopened (even before the reload lands) it offers no payment,
    // shows what was charged, not the list price, and with "Chiudi" alone
    // it says there is nothing left to do.
    ASSERT_TRUE(tapPill(screen, QStringLiteral("na-14")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment")));
    EXPECT_EQ(labelText(QStringLiteral("appointmentPayment")), QString::fromUtf8("35,00 € · pagato"));
    EXPECT_EQ(labelText(QStringLiteral("appointmentNothingLeft")), QString::fromUtf8("Consulenza completata e pagata: non c'è altro da fare."));
    // Up to here the dialog could rely on what the program remembered of the payment. Waiting for
    // the week itself to say paid makes the next opening a test of what the backend returns.
    ASSERT_TRUE(until([&] { return inWeek(screen, QStringLiteral("na-14")).value_or(QJsonObject()).value("payment_status") == "paid"; }));
    ASSERT_TRUE(press(QStringLiteral("appointmentClose")));
    // The old dialog must be gone before the next tap, or tapPill would find it under the same
    // name and the data read back would go unchecked.
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("appointmentDetail")) == nullptr; }));
    // Read back from the agenda, the same.
    ASSERT_TRUE(tapPill(screen, QStringLiteral("na-14")));
    EXPECT_EQ(labelText(QStringLiteral("appointmentPayment")), QString::fromUtf8("35,00 € · pagato"));
    EXPECT_EQ(labelText(QStringLiteral("appointmentNothingLeft")), QString::fromUtf8("Consulenza completata e pagata: non c'è altro da fare."));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentComplete")));
    keepShotSizes(QStringLiteral("nutritionist-appointment-done"));
}

// The answer is first held and the connection cut only later, so the test sees two states in turn:
// the payment still under way, then its outcome unknown. The backend has recorded the payment from
// the beginning and must still hold just one at the end.
TEST_F(AppointmentDetailTest, ALostAnswerIsRetriedAsTheSamePayment) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    const QString id = QStringLiteral("na-14");
    const QString path = payPath(id);
    noOffers();
    // The backend records the payment but its answer never arrives.
    backend.setAnswersHeld(true, path);
    ASSERT_TRUE(payFromPill(screen, id));
    ASSERT_TRUE(until([&] { return backend.heldCount(path) == 1; }));
    // A held answer belongs to a request already carried out, so the payment exists before the
    // program can know of it.
    ASSERT_EQ(fake::nutritionistDeskPayments(backend.gym()).size(), 1);

    // Meanwhile the consultation offers neither action, and nothing was reported.
    closeTopModalEntryForTest();
    ASSERT_TRUE(tapPill(screen, id));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("appointmentBusy")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentComplete")));
    ASSERT_TRUE(press(QStringLiteral("appointmentClose")));
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("Pagamento registrato")));

    backend.dropAllConnections();
    // Waits for a toast with any text, so that a success reported too early would be caught by the
    // next check and not passed over.
    ASSERT_TRUE(until([&] { return !toastText().isEmpty(); }));
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("Pagamento registrato"))) << "never reported before the backend confirmed";
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
    // Lifts the hold and clears the answer left behind by the cut connection, so that later
    // requests to this path are answered normally.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);

    // "Verifica" reads the agenda, which shows it paid: settled, no second sending.
    ASSERT_TRUE(verifyFromPill(screen, id));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Verificato: il pagamento risulta registrato."); })) << toastText().toStdString();
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).size(), 1);
    EXPECT_EQ(fake::nutritionistDeskPayments(backend.gym()).size(), 1) << "one payment";
    ASSERT_TRUE(tapPill(screen, id));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentVerifyPayment")));
}

// A reply lost or failed after sending is "Esito non confermato" with
// "Verifica", never an error: recorded by the backend, "Verifica" settles it;
// not recorded, the payment is offered again and goes with the same key.
TEST_F(AppointmentDetailTest, AnOutcomeNotKnownWaitsForVerifica) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    noOffers();
    // arm sets one fault on the consultation's payment path, and applied says whether the backend
    // recorded the payment before its answer failed, which decides what "Verifica" must find. Each
    // row has a consultation of its own, because one that is already paid offers no further
    // payment.
    struct Case {
        const char* label;
        const char* id;
        std::function<void(const QString&)> arm;
        bool applied;
        const char* amount;
    } cases[] = {
        {"reply lost after recording", "na-14",
         [&](const QString& path) { backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop); }, true, "50,00"},
        {"502 after recording", "na-15",
         [&](const QString& path) { backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::badGateway); }, true, "50,00"},
        {"dropped before recording", "na-16",
         [&](const QString& path) { backend.script(QStringLiteral("POST"), path, fake::Reply::dropped(), 1); }, false, "65,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = QString::fromLatin1(c.id), path = payPath(id);
        // Payments add up over the rows in the one fake gym, so each row counts from its own
        // start: the third begins at 2 and must end at 3.
        const qsizetype before = fake::nutritionistDeskPayments(backend.gym()).size();
        c.arm(path);
        ASSERT_TRUE(payFromPill(screen, id));
        ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
        ASSERT_TRUE(tapPill(screen, id));
        EXPECT_TRUE(shown<QLabel>(QStringLiteral("appointmentPaymentUnknown")));
        EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment"))) << "no second payment before the check";
        if (c.applied && QLatin1String(c.id) == QLatin1String("na-14")) keepShotSizes(QStringLiteral("nutritionist-payment-unconfirmed"));
        ASSERT_TRUE(press(QStringLiteral("appointmentVerifyPayment")));
        // Up to this point the three cases look the same to the user; only reading the agenda
        // tells a recorded payment from one that never took place.
        if (c.applied) {
            ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Verificato: il pagamento risulta registrato."); }))
                << toastText().toStdString();
            EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).size(), 1) << "read, never sent again";
        } else {
            ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Verificato: il pagamento non risulta registrato")); }))
                << toastText().toStdString();
            // The scripted drop covered one request only, so this second sending reaches the
            // backend and is recorded.
            ASSERT_TRUE(payFromPill(screen, id));
            const QString done = QStringLiteral("Pagamento registrato: ") + QString::fromUtf8(c.amount) + QString::fromUtf8(" €");
            ASSERT_TRUE(until([&] { return toastText() == done; })) << toastText().toStdString();
            const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
            ASSERT_EQ(sent.size(), 2);
            // The key is kept even though the agenda showed nothing recorded: should the first
            // request still surface, it would carry the same key as the second and not look like
            // another charge.
            EXPECT_EQ(sent.at(0).jsonObject().value("idempotency_key"), sent.at(1).jsonObject().value("idempotency_key"));
        }
        EXPECT_EQ(fake::nutritionistDeskPayments(backend.gym()).size(), before + 1) << "one payment";
    }
}

// The key is kept on disk: after a restart the consultation still waits for
// "Verifica", and a payment offered again goes with the first key.
TEST_F(AppointmentDetailTest, AnOutcomeNotKnownOutlivesARestartWithItsKey) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    noOffers();
    const QString id = QStringLiteral("na-14"), path = payPath(id);
    // The one 503 stands in place of the real handling, so nothing is recorded and the payment is
    // still due when the program comes back.
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    ASSERT_TRUE(payFromPill(screen, id));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();

    // The program is taken down before the session restarts, and openAgenda then builds it anew.
    // What it held in memory is gone, so the waiting payment and its key can come back only from
    // storage. The old screen goes with the program, hence the new pointer.
    app.reset();
    session->restart();
    session->settled();
    screen = openAgenda();
    ASSERT_TRUE(screen);
    noOffers();
    ASSERT_TRUE(tapPill(screen, id));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("appointmentPaymentUnknown")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment")));
    ASSERT_TRUE(press(QStringLiteral("appointmentVerifyPayment")));
    ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Verificato: il pagamento non risulta registrato")); }))
        << toastText().toStdString();
    ASSERT_TRUE(payFromPill(screen, id));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Pagamento registrato: 50,00 €"); })) << toastText().toStdString();
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
    // The backend and its log carry on across the restart, so the first attempt from before it and
    // the second from after it are both here to compare.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).jsonObject().value("idempotency_key"), sent.at(1).jsonObject().value("idempotency_key"));
    EXPECT_EQ(fake::nutritionistDeskPayments(backend.gym()).size(), 1);
}

// Goes through the payments that end unrecorded or take another way: a cancelled prompt, an
// unknown outcome, a refusal with a reason, and a gym that confirms by hand. The steps share one
// fake gym, so their order matters to the counts.
TEST_F(AppointmentDetailTest, RefusalsCancelsAndTheManualGym) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    noOffers();
    // Closing the tender prompt records nothing.
    ASSERT_TRUE(tapPill(screen, QStringLiteral("na-14")));
    ASSERT_TRUE(press(QStringLiteral("appointmentRecordPayment")));
    ASSERT_TRUE(press(QStringLiteral("deskTenderCancel")));
    // Gives a request sent in spite of the cancel time to reach the log; a count of zero straight
    // after the press would prove little.
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 200, 10));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), payPath(QStringLiteral("na-14"))), 0);

    // A 500 leaves open whether it went through: the retry keeps the key. A
    // 400 is the backend's decision: the next attempt is a new charge.
    struct Refusal {
        const char* label;
        const char* id;
        fake::Reply reply;
        // Start of the expected toast: the program's own text when the outcome is unknown, the
        // backend's detail when it refused.
        QString toast;
        // Also decides the way to the next attempt: with the outcome unknown "Verifica" has to
        // come first, while after a refusal the payment is offered again at once.
        bool sameKeyNext;
    } refusals[] = {{"500", "na-14", fake::Reply::detail(500, QStringLiteral("Servizio non disponibile")), "Esito non confermato", true},
                    {"400 with a detail", "na-15", fake::Reply::detail(400, QStringLiteral("Cassa chiusa")), "Cassa chiusa", false}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        const QString id = QString::fromLatin1(r.id), path = payPath(id);
        backend.clearRequests();
        backend.script(QStringLiteral("POST"), path, r.reply, 1);
        ASSERT_TRUE(payFromPill(screen, id));
        ASSERT_TRUE(until([&] { return toastText().startsWith(r.toast); })) << toastText().toStdString();
        if (r.sameKeyNext) {
            // Not known: "Verifica" first, which finds it still to be paid.
            ASSERT_TRUE(verifyFromPill(screen, id));
            ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Verificato: il pagamento non risulta")); }));
        }
        ASSERT_TRUE(payFromPill(screen, id)) << "the consultation still offers the payment";
        ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Pagamento registrato: 50,00 €"); })) << toastText().toStdString();
        const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
        ASSERT_EQ(sent.size(), 2);
        // Compares the equality itself with the expectation, so this one line demands equal keys
        // after the 500 and different ones after the 400.
        EXPECT_EQ(sent.at(0).jsonObject().value("idempotency_key") == sent.at(1).jsonObject().value("idempotency_key"), r.sameKeyNext);
    }
    // One payment for each of the two consultations: neither the 500 nor the 400 left anything
    // recorded.
    EXPECT_EQ(fake::nutritionistDeskPayments(backend.gym()).size(), 2);

    // A gym whose payment mode is manual, written in capitals: the hand
    // confirmation, then cash.
    QJsonObject manual{{"id", "na-12"},       {"client_name", "Elena Marino"}, {"date", core::currentDate().addDays(-1).toString(Qt::ISODate)},
                       {"start_time", "07:30"}, {"duration", 45},             {"status", "completed"},
                       {"price", 50},          {"payment_status", "pending"},  {"payment_mode", "MANUAL"}};
    backend.clearRequests();
    // openAppointment takes the JSON as given, so the dialog can be tried with this payment mode
    // without a pill in the shown week. The id still has to be one the backend knows, because the
    // payment is posted to it.
    screen->openAppointment(manual);
    ASSERT_TRUE(press(QStringLiteral("appointmentRecordPayment")));
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("appDialogMessage")) ==
                                   QString::fromUtf8("Confermi di aver incassato 50,00 € da Elena Marino?"); }))
        << labelText(QStringLiteral("appDialogMessage")).toStdString();
    // The question by hand takes the place of the tender prompt and must not come on top of it.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskTenderPrompt")));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    const std::shared_ptr<ConsultationFlows> flows = session->container().read(consultationFlowsProvider);
    // Waits on the program's own record of the payment, the same flows object that the dialog
    // consults, and so does not depend on the agenda having been read again.
    ASSERT_TRUE(until([&] { return flows->confirmedPaid(QStringLiteral("na-12")); }));
    EXPECT_EQ(toastText(), QStringLiteral("Pagamento registrato: 50,00 €"));
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), payPath(QStringLiteral("na-12")));
    ASSERT_EQ(sent.size(), 1);
    // No tender was asked for, so the confirmation by hand has to send the method itself.
    EXPECT_EQ(sent.first().jsonObject().value("method"), QStringLiteral("cash"));
}

}  // namespace appointment_detail_test

// The appointment booking wizard for the demo client on the fake backend:
// the main road with a trainer and with a nutritionist down to the booking
// request, the overlap warning, the personal-training pack, free sessions,
// offers, refused bookings, double taps, the card checkout and its link
// rule, the trainer's plans and how the wizard is put on screen.

#include "book_appointment_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "config/desktop_layout.h"
#include "core/close_hold.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/form_guard.h"
#include "widgets/shell/booking_surface.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"
#include "widgets/overlay_route.h"
#include "widgets/card_payments/service_fee_summary.h"

using testsupport::kFrancescaId;
using testsupport::kMarcoId;
using testsupport::kSaraId;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// These paths and verbs serve both as script keys and as request filters on the fake backend, so
// one spelling decides what is answered and what is counted. A path changed in one of the two uses
// would make a "nothing was sent" check pass without looking at anything.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kAppointments = QStringLiteral("/api/client/appointments");
const QString kNutritionAppointments = QStringLiteral("/api/client/nutrition-appointments");
// Card checkout of a trainer's session. The nutritionist's checkout has a path of its own, given
// in the offer test's cases.
const QString kCheckout = QStringLiteral("/api/client/appointment-checkout-session");
// Closes the toast of a card booking. The cash toast of the main road ends in "In attesa di
// conferma." instead.
const QString kCardNotice = QStringLiteral("La carta verrà addebitata solo dopo l'accettazione del trainer.");

using BookingTest = testsupport::BookAppointmentTest;

// Runs the same steps for both professions and then compares the whole request. The two differ in
// the path, the name of the id field, the plans card and whether the new booking shows up in the
// trainer appointments list.
TEST_F(BookingTest, TheMainRoadEndsInTheBookingRequestAToastAndFreshLists) {
    struct Case {
        const char* name;
        QString type;
        QString professionalId;
        QString professionalName;
        QString path;
        QString idKey;
        int duration;
        QString price;  // for the duration
        QString title;
        bool plans;
    };
    // The prices show that the rate is scaled by the length: 90 minutes at 35,00 € an hour give 35
    // × 1,5 = 52,50 €, and 30 minutes at 65,00 € give 32,50 €. The offer test below shows the same
    // two full prices.
    const Case cases[] = {
        {"trainer", QStringLiteral("training"), kSaraId, QStringLiteral("Sara Colombo"), kAppointments,
         QStringLiteral("trainer_id"), 90, QStringLiteral("52,50 €"), QStringLiteral("Personal Training"), true},
        {"nutritionist", QStringLiteral("nutrition"), kFrancescaId, QStringLiteral("Francesca Ferrari"), kNutritionAppointments,
         QStringLiteral("nutritionist_id"), 30, QStringLiteral("32,50 €"), QStringLiteral("Consulenza Nutrizionale"), false},
    };
    // The home's list of appointments, kept alive as the home keeps it.
    c().watch(appointmentsProvider, window.get(), [](const auto&) {});
    // The first value must be there before it is counted. The count below is the baseline that the
    // refreshed list is compared with.
    ASSERT_TRUE(waitUntil([&] { return c().read(appointmentsProvider).hasValue(); }));
    // Running count of the trainer appointments, raised after the trainer case. The nutritionist's
    // booking goes to another path and leaves it alone.
    int listed = int(c().read(appointmentsProvider).value().size());
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Requests are counted per case, so "one booking" further down means one in this pass and
        // not one since the test began.
        backend.clearRequests();
        BookAppointmentContent* w = open();
        ASSERT_NE(w, nullptr);
        // The type step.
        EXPECT_EQ(text(QStringLiteral("bookingTitle")), QStringLiteral("Prenota Appuntamento"));
        for (const char* key : {"training", "nutrition", "course", "facility"})
            EXPECT_NE(shown<KitPressable>(QStringLiteral("bookingType_") + key), nullptr) << key;
        chooseType(cs.type);
        EXPECT_EQ(text(QStringLiteral("bookingTitle")), cs.title);
        // Comparing the two truths checks both directions at once: no nutritionist among the
        // trainers, and nobody but nutritionists on the nutrition road.
        for (const QJsonObject& p : wizard()->professionals())
            EXPECT_EQ(p.value("role").toString() == QLatin1String("nutritionist"), cs.type == QLatin1String("nutrition"));
        // Professional, day, slot, duration, notes, payment.
        chooseProfessional(cs.professionalId, cs.plans);
        // The plans card belongs to trainers. For the nutritionist its absence is the expected
        // result, which is why the flag is also handed to chooseProfessional() above.
        EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingPlans")) != nullptr, cs.plans);
        const QDate day = unusedWeekday();
        chooseDay(day);
        const QString time = firstFreeSlot();
        ASSERT_FALSE(time.isEmpty());
        chooseSlot(time);
        // The lengths in the program's way of writing numbers.
        QStringList lengths;
        // Whole hours lose their decimals and half hours take the Italian comma: 90 minutes read
        // "1,5 ore" and 120 read "2 ore". A chip without a label adds an empty string, so the list
        // comparison shows which position is wrong.
        for (int minutes : {30, 60, 90, 120}) {
            QWidget* chip = shown<QWidget>(QStringLiteral("bookingDuration_") + QString::number(minutes));
            ASSERT_NE(chip, nullptr) << minutes;
            QLabel* label = chip->findChild<QLabel*>();
            lengths << (label ? label->text() : QString());
        }
        EXPECT_EQ(lengths, (QStringList{"30 min", "1 ora", "1,5 ore", "2 ore"}));
        // The length is pressed before the price is read, because the price shown is the one for
        // the chosen length.
        press(QStringLiteral("bookingDuration_") + QString::number(cs.duration));
        writeNotes(QStringLiteral("Vorrei lavorare sulla postura"));
        EXPECT_EQ(text(QStringLiteral("bookingPrice")), cs.price);
        press(QStringLiteral("bookingPay_cash"));
        EXPECT_EQ(text(QStringLiteral("bookingCashNoteText")), QStringLiteral("Paga in contanti in palestra prima della sessione"));
        // The notes survive every redraw.
        EXPECT_EQ(notes(), QStringLiteral("Vorrei lavorare sulla postura"));

        press(QStringLiteral("bookingSubmit"));
        // The consent question stands between the tap and the booking. Without this answer the
        // wizard would stay open and waitClosed() would fail. The agreement is itself a request,
        // counted once below.
        agreeToShareData();  // neither has the client's consent yet
        ASSERT_TRUE(waitClosed());
        // When and with whom, in words; still to be accepted (the demo books as pending).
        const QString when = QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM")) + QStringLiteral(" alle ") + time +
                             QStringLiteral(" con ") + cs.professionalName;
        EXPECT_EQ(toastText(), QStringLiteral("Prenotazione inviata · ") + when + QStringLiteral(". In attesa di conferma."));
        const QList<QJsonObject> sent = bodies(kPost, cs.path);
        ASSERT_EQ(sent.size(), 1);
        // The body is compared as a whole, so a field too many fails as surely as a missing one.
        // The length goes out as a number, the day as an ISO date and the time just as the slot
        // showed it.
        EXPECT_EQ(sent.first(), (QJsonObject{{cs.idKey, cs.professionalId},
                                             {"date", day.toString(Qt::ISODate)},
                                             {"start_time", time},
                                             {"duration", cs.duration},
                                             {"notes", "Vorrei lavorare sulla postura"},
                                             {"payment_method", "cash"}}));
        EXPECT_EQ(bodies(kPost, QStringLiteral("/api/client/consent")).size(), 1);
        // Cash is settled at the gym, so no card session may be made for it.
        EXPECT_TRUE(backend.requests(kPost, kCheckout).isEmpty());
        // The list was made stale: the home reads it again and finds the new appointment.
        if (cs.path == kAppointments) {
            // The list is read again some time after the wizard has closed, so the new size is
            // waited for. Exactly one more is asked for: with two bookings made by mistake the
            // wait would run out.
            ASSERT_TRUE(waitUntil([&] {
                const auto v = c().read(appointmentsProvider);
                return v.hasValue() && int(v.value().size()) == listed + 1;
            }));
            listed += 1;
        }
    }
}

// Drives the overlap question with scripted lists and slots, so each case fixes both intervals
// exactly. Cases with a message go through "Annulla" and then "Prenota comunque"; the others must
// book straight away.
TEST_F(BookingTest, AnOverlapWithAnotherAppointmentAsksFirst) {
    const QDate day = BookingTest::nextWeekday();
    const QString date = day.toString(Qt::ISODate);
    const QJsonArray freeSlots{QJsonObject{{"start_time", "17:00"}, {"available", true}},
                               QJsonObject{{"start_time", "18:00"}, {"available", true}},
                               QJsonObject{{"start_time", "19:00"}, {"available", true}}};
    // This appointment carries its own end, 19:30, which is quoted in the question as it stands.
    const QJsonObject withMarco{{"id", "a-1"},           {"date", date},           {"start_time", "18:30"},
                                {"end_time", "19:30"},   {"status", "confirmed"},  {"trainer_name", "Marco Bianchi"}};
    // Same interval as the confirmed one with another status, so the status alone explains why no
    // question comes.
    QJsonObject cancelled = withMarco;
    cancelled.insert("status", "cancelled");
    // No end time here: the end has to be worked out from the start and the length, 17:15 plus 30
    // minutes being the 17:45 of the expected text.
    const QJsonObject withFrancesca{{"id", "na-1"}, {"date", date}, {"start_time", "17:15"}, {"duration", 30},
                                    {"status", "pending"}, {"nutritionist_name", "Francesca Ferrari"}};
    struct Case {
        const char* name;
        QJsonArray trainerList;
        QJsonArray nutritionList;
        QString time;
        int duration;
        QString message;  // empty: no question
    };
    // Intervals that merely touch do not overlap. 17:00 plus 90 minutes ends at 18:30, just where
    // the other begins, so nothing is asked; 18:00 plus 60 minutes ends at 19:00, half an hour
    // into it, so the question comes.
    const Case cases[] = {
        {"inside a trainer session", {withMarco}, {}, "18:00", 60,
         "Il nuovo appuntamento (18:00–19:00) si sovrappone a quello che hai già con il trainer Marco Bianchi (18:30–19:30) "
         "nello stesso giorno. Vuoi prenotare comunque?"},
        {"a consultation", {}, {withFrancesca}, "17:00", 30,
         "Il nuovo appuntamento (17:00–17:30) si sovrappone a quello che hai già con il nutrizionista Francesca Ferrari "
         "(17:15–17:45) nello stesso giorno. Vuoi prenotare comunque?"},
        {"ending where the other starts", {withMarco}, {}, "17:00", 90, ""},
        {"a cancelled one", {cancelled}, {}, "18:00", 60, ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.clearRequests();
        // Set before the wizard opens. No consent question is answered in this test, so the tap on
        // the submit button has to lead straight to the overlap check.
        trustProfessionals();
        // Scripted without a number of uses, because the lists may be read again on the second
        // tap. That is why the end of the loop clears the scripts: otherwise this case's lists
        // would still answer in the next one.
        backend.script(kGet, kAppointments, fake::Reply::json(cs.trainerList));
        backend.script(kGet, kNutritionAppointments, fake::Reply::json(cs.nutritionList));
        backend.script(kGet, QStringLiteral("/api/client/trainers/") + kSaraId + QStringLiteral("/available-slots"),
                       fake::Reply::json(freeSlots));
        backend.script(kPost, kAppointments, fake::Reply::json(QJsonObject{{"id", "a-9"}}, 201));
        ASSERT_TRUE(open());
        chooseType(QStringLiteral("training"));
        chooseProfessional(kSaraId);
        chooseDay(day);
        chooseSlot(cs.time);
        press(QStringLiteral("bookingDuration_") + QString::number(cs.duration));
        press(QStringLiteral("bookingPay_cash"));
        press(QStringLiteral("bookingSubmit"));
        // An empty message means the wizard must close by itself. If a question came up all the
        // same, nobody would answer it and waitClosed() below would fail.
        if (!cs.message.isEmpty()) {
            ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("bookingConflictText")));
            EXPECT_EQ(text(QStringLiteral("bookingConflictText")), cs.message);
            shot(QStringLiteral("booking-conflict"));
            // "Annulla": nothing is sent and the form stays as it was.
            press(QStringLiteral("bookingConflictCancel"));
            // Gives a request sent by mistake the time to arrive; checked at once, the empty list
            // would prove little.
            settle();
            EXPECT_TRUE(backend.requests(kPost, kAppointments).isEmpty());
            ASSERT_NE(wizard(), nullptr);
            EXPECT_EQ(wizard()->selectedTime(), cs.time);
            // Cancelling must also end the submitting state. If it stayed on, the form would look
            // the same but count as still sending when the second tap comes.
            EXPECT_FALSE(wizard()->submitting());
            // Asked again on the next tap; "Prenota comunque" books.
            press(QStringLiteral("bookingSubmit"));
            ASSERT_TRUE(waitShown(QStringLiteral("bookingConflictGo")));
            press(QStringLiteral("bookingConflictGo"));
        }
        ASSERT_TRUE(waitClosed());
        // One request over both taps: the cancelled one sent nothing and the confirmed one sent a
        // single booking.
        EXPECT_EQ(backend.requests(kPost, kAppointments).size(), 1);
        backend.clearScripts();
    }
}

// With a covering pack the wizard replaces the payment choice by a pack card. The count goes from
// 6 to 5 in the toast, and the second opening checks that the backend reports 5 as well.
TEST_F(BookingTest, APackThatCoversTheTrainerPaysForTheSession) {
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kMarcoId);
    // Precondition for the rest: without cover the payment block would be shown and submitting
    // would need a method.
    ASSERT_TRUE(wizard()->usesPack());
    EXPECT_EQ(text(QStringLiteral("bookingPackCardText")),
              QStringLiteral("Userai 1 sessione del pacchetto 10 sessioni PT · 6 rimaste"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingPayment")), nullptr);
    // The plans card: the owned pack without a button, the other one to ask for.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingPlanRequest_pk-10")), nullptr);
    // pk-5 is not owned, so it keeps its request button. Together with the check above this shows
    // that the button depends on the pack and not on the card as a whole.
    EXPECT_NE(shown<QWidget>(QStringLiteral("bookingPlanRequest_pk-5")), nullptr);
    QStringList subtitles;
    QWidget* owned = shown<QWidget>(QStringLiteral("bookingPlanPack_pk-10"));
    ASSERT_TRUE(owned);
    // All the elided texts of the row are gathered and compared as a list, which also fails if the
    // row carries a second subtitle.
    for (auto* t : owned->findChildren<ElidedText*>()) subtitles << t->text();
    EXPECT_EQ(subtitles, QStringList{QStringLiteral("10 sessioni · valido 90 giorni · ce l'hai")});
    const QDate day = unusedWeekday();
    chooseDay(day);
    const QString time = firstFreeSlot();
    chooseSlot(time);
    shot(QStringLiteral("booking-pack"));
    press(QStringLiteral("bookingSubmit"));  // Marco has the client's consent
    ASSERT_TRUE(waitClosed());
    // The sessions left are those after this booking, 6 − 1 = 5. "Prenotato" stands here where the
    // pending cash booking says "Prenotazione inviata".
    EXPECT_EQ(toastText(), QStringLiteral("Prenotato · ") + QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM")) +
                               QStringLiteral(" alle ") + time + QStringLiteral(" con Marco Bianchi · 5 sessioni rimaste nel pacchetto"));
    const QList<QJsonObject> sent = bodies(kPost, kAppointments);
    ASSERT_EQ(sent.size(), 1);
    // A default QJsonValue is null, while value() gives undefined for a key that is absent, and
    // the two are not equal. So the field has to be in the body with an explicit null; leaving it
    // out would fail here.
    EXPECT_EQ(sent.first().value("payment_method"), QJsonValue());
    EXPECT_EQ(sent.first().value("trainer_id"), QJsonValue(kMarcoId));
    // The consent is looked up even when it has already been given, and once per booking.
    EXPECT_TRUE(backend.requests(kGet, QStringLiteral("/api/client/consent/check/") + kMarcoId).size() == 1);

    // The next booking counts from 5.
    ASSERT_TRUE(open());
    // A new wizard has to fetch the cover again, so the number checked below comes from the
    // backend and not from the wizard that has closed.
    chooseType(QStringLiteral("training"));
    chooseProfessional(kMarcoId);
    EXPECT_EQ(wizard()->packSessionsLeft(), 5);
}

// A booking with the pack spends one of its sessions: the wizard stays open
// while it is on its way, a lost answer is "Esito non confermato" in place
// of the button with "Verifica", which reads the appointments (booked: the
// wizard closes as the answer would have; not there: the button sends it
// again with the same key). One session spent.
class BookingPackLostTest : public BookingTest, public ::testing::WithParamInterface<testsupport::LostReply::Way> {};

// Follows one booking through a lost answer: sent and held open, not confirmed, verified, then
// settled. The parameter decides whether the backend had made the booking before the answer went
// missing, and so which of two ways "Verifica" ends.
TEST_P(BookingPackLostTest, ALostPackBookingIsNotKnownAndVerificaSettlesItFromTheAppointments) {
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kMarcoId);
    ASSERT_TRUE(wizard()->usesPack());
    ASSERT_EQ(wizard()->packSessionsLeft(), 6);
    const QDate day = unusedWeekday();
    chooseDay(day);
    const QString time = firstFreeSlot();
    chooseSlot(time);
    // The intent names the professional, the day and the time, so another slot is another purchase
    // with its own key. The same slot finds its stored key again, which is what lets a repeated
    // booking be recognised.
    const QString intent = QStringLiteral("pack-booking/") + kMarcoId + QLatin1Char('/') + day.toString(Qt::ISODate) + QLatin1Char('T') + time;
    // Held as a shared pointer, since the store is looked at again after the wizard has closed.
    const std::shared_ptr<MoneyIntentStore> store = c().read(moneyIntentsProvider);
    // Set up before the tap, so that the first booking already loses its answer.
    const testsupport::LostReply lost(backend, kPost, kAppointments, GetParam());
    // Looked at as the booking reaches the backend (the program waits for its answer then).
    std::optional<bool> heldWhileSent;
    // Both are optionals so that "the request was never seen" stays apart from "seen, and false".
    // A plain bool starting at false would let the second check pass without any request.
    std::optional<bool> askingWhileSent;
    // The state between sending and answering is gone by the time the test gets control back, so
    // it is read inside the signal. The test on heldWhileSent keeps the first booking's values;
    // the one sent again after "Verifica" does not overwrite them.
    QObject::connect(&backend, &fake::FakeBackend::requestReceived, window.get(), [&](const fake::RecordedRequest& r) {
        if (r.method == kPost && r.path == kAppointments && !heldWhileSent) {
            heldWhileSent = wizard() && core::closeHeld(wizard());
            askingWhileSent = wizard() && form_guard::isFilled(wizard());
        }
    });
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(backend.waitForRequests(kPost, kAppointments));
    // The two states go together. While the booking is out the close is held and the form does not
    // count as filled: a filled form would raise the "Lascia" question, and its confirmation could
    // drop the wizard.
    EXPECT_EQ(heldWhileSent, std::optional<bool>(true)) << "the wizard cannot be closed while the booking is on its way";
    EXPECT_EQ(askingWhileSent, std::optional<bool>(false)) << "no question that could let it go while it is on its way";

    // The verify button is the sign that the wizard knows the answer is lost. It stands in the
    // place of the submit button, whose absence is checked below, so the member cannot book again
    // before looking.
    ASSERT_TRUE(waitShown(QStringLiteral("bookingPackVerify")));
    settle();
    ASSERT_NE(wizard(), nullptr) << "nothing said booked before the backend did";
    // The booking's hold is over; the filled form's is back: Escape asks, "Continua" keeps it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wizard(), Qt::Key_Escape);
    // The cancel button is waited for because it is the one pressed: the wizard has to survive, or
    // there would be nothing left to verify with.
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(text(QStringLiteral("appDialogMessage")), QStringLiteral("Il professionista, il giorno e l'orario scelti andranno persi."));
    press(QStringLiteral("appDialogCancel"));
    settle();
    ASSERT_NE(wizard(), nullptr);
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("bookingSubmit")), nullptr);
    // One way is enough for the pictures; the three look the same at this point.
    if (GetParam() == testsupport::LostReply::Way::droppedAfterApplying) shotSizes(QStringLiteral("booking-pack-unconfirmed"), QStringLiteral("bookingPackUnconfirmed"));
    // The key that went out must equal the one in the store. If the stored key differed, a repeat
    // would reach the backend as a new purchase and could spend a second session.
    const QString key = lost.onlyKeySent();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(store->find(intent).has_value());
    EXPECT_EQ(store->find(intent)->key, key);

    press(QStringLiteral("bookingPackVerify"));
    // Not made, as when the connection drops before handling: the appointments do not show it, so
    // the wizard says so and gives the submit button back for a second sending. Made, as in the
    // other two ways: "Verifica" finds the booking and closes the wizard without another tap.
    if (!lost.made()) {
        ASSERT_TRUE(waitToast(QString::fromUtf8("Verificato: la prenotazione non risulta registrata e nessuna sessione è stata scalata. "
                                                "Premi «Prenota Appuntamento» per prenotare.")));
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("bookingSubmit")));
        press(QStringLiteral("bookingSubmit"));
    }
    ASSERT_TRUE(waitClosed());
    // The same words as after an answer that arrived, whichever way was taken.
    EXPECT_EQ(toastText(), QStringLiteral("Prenotato · ") + QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM")) +
                               QStringLiteral(" alle ") + time + QStringLiteral(" con Marco Bianchi · 5 sessioni rimaste nel pacchetto"));
    settle();
    // Settled under the first key, also when the booking had to be sent twice. The intent then
    // leaves the store, so a later booking starts with a fresh key.
    lost.expectSettledWith(key);
    EXPECT_FALSE(store->contains(intent));

    // One session spent.
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kMarcoId);
    // 6 − 1 = 5 for each parameter, including the one where the booking went out twice.
    EXPECT_EQ(wizard()->packSessionsLeft(), 5);
}

// Two ways lose the answer after the booking was made, by a dropped connection and by a bad
// gateway reply. The third drops the request before it is handled, so nothing was booked.
INSTANTIATE_TEST_SUITE_P(LostReplies, BookingPackLostTest,
                         ::testing::Values(testsupport::LostReply::Way::droppedAfterApplying,
                                           testsupport::LostReply::Way::badGatewayAfterApplying,
                                           testsupport::LostReply::Way::droppedBeforeHandling));

// The wizard starts on the card road and has to change over by itself: the checkout is refused
// with 409, the cover is read again, and the booking goes to the appointments path with the pack.
TEST_F(BookingTest, ACheckoutRefusedBecauseAPackNowCoversIsBookedWithThePack) {
    // Sara gets a pack between the look-up and the checkout.
    const QString coverage = QStringLiteral("/api/client/pt-packs/coverage");
    // Replies scripted for the same path are used in the order they are added, each of them once.
    // This one answers the look-up made when the trainer is chosen; the one added further down
    // answers the look-up after the refusal. Swapped, the pack would cover from the start and
    // there would be no card to choose.
    backend.script(kGet, coverage, fake::Reply::json(QJsonObject{{"covered", false}}), 1);
    // The 409 is what sends the wizard back to the cover. It must not surface as a failed payment,
    // because the session can be booked.
    backend.script(kPost, kCheckout, fake::Reply::detail(409, QStringLiteral("pacchetto attivo")), 1);
    backend.script(kGet, coverage,
                   fake::Reply::json(QJsonObject{{"covered", true},
                                                 {"pack", QJsonObject{{"pack_id", "pk-s"}, {"name", "Pacchetto Sara"}, {"sessions_left", 3}}}}),
                   1);
    // The status in this reply picks the wording: "confirmed" gives "Prenotazione confermata". The
    // pack has 3 sessions before the booking, so the toast counts 2.
    backend.script(kPost, kAppointments, fake::Reply::json(QJsonObject{{"id", "a-9"}, {"status", "confirmed"}}, 201), 1);
    trustProfessionals();
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kSaraId);
    const QDate day = unusedWeekday();
    chooseDay(day);
    const QString time = firstFreeSlot();
    chooseSlot(time);
    press(QStringLiteral("bookingPay_card"));
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(waitClosed());
    // The backend confirmed it at once: said so, with when and with whom.
    EXPECT_EQ(toastText(), QStringLiteral("Prenotazione confermata · ") +
                               QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM")) + QStringLiteral(" alle ") + time +
                               QStringLiteral(" con Sara Colombo · 2 sessioni rimaste nel pacchetto"));
    // Card was chosen on screen, yet the booking goes out with an explicit null, since the pack
    // pays. No page may have been opened either.
    EXPECT_EQ(bodies(kPost, kAppointments).first().value("payment_method"), QJsonValue());
    EXPECT_TRUE(opened.isEmpty());
}

// A rate of 0 and a missing rate both take the payment step away, but just the known 0 is
// announced as free. In the two cases the booking carries a null method.
TEST_F(BookingTest, AFreeSessionNeedsNoPaymentMethod) {
    struct Case {
        const char* name;
        fake::Reply rate;
        bool badge;
    };
    const Case cases[] = {
        {"a rate of 0", fake::Reply::json(QJsonObject{{"session_rate", 0}}), true},
        {"no rate", fake::Reply::json(QJsonObject{{"session_rate", QJsonValue()}}), false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.clearRequests();
        // Used once and then gone, so the rate belongs to this case's single choice of trainer.
        backend.script(kGet, QStringLiteral("/api/client/trainers/") + kSaraId + QStringLiteral("/session-rate"), cs.rate, 1);
        backend.script(kPost, kAppointments, fake::Reply::json(QJsonObject{{"id", "a-9"}}, 201), 1);
        trustProfessionals();
        ASSERT_TRUE(open());
        chooseType(QStringLiteral("training"));
        // Chosen by hand instead of through chooseProfessional(), with a wait of its own. Neither
        // case ends with a payment block on screen, so the wait goes by the rate request, the
        // finished cover check and the arrived plans.
        press(QStringLiteral("bookingProfessionalField"));
        press(QStringLiteral("bookingProfessional_") + kSaraId);
        ASSERT_TRUE(waitUntil([&] {
            return backend.requests(kGet, QStringLiteral("/api/client/trainers/") + kSaraId + QStringLiteral("/session-rate")).size() == 1 &&
                   !wizard()->checkingPackCoverage() && wizard()->trainerPlans().has_value();
        }));
        settle();
        // The badge has to tell "free" from "price not known": with a null rate there is no
        // payment block and no claim that the session costs nothing.
        EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingFreeSession")) != nullptr, cs.badge);
        EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingPayment")), nullptr);
        chooseDay(unusedWeekday());
        chooseSlot(firstFreeSlot());
        press(QStringLiteral("bookingSubmit"));
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(bodies(kPost, kAppointments).first().value("payment_method"), QJsonValue());
        backend.clearScripts();
    }
}

// Checks that one reduced price reaches the label, the fee summary and the checkout. An offer may
// also narrow the list to a single professional, who is then chosen without a tap.
TEST_F(BookingTest, AnOfferNarrowsTheProfessionalsAndLowersThePrice) {
    struct Case {
        const char* name;
        QString offerId;
        QString title;
        QString chip;
        QStringList professionals;
        QString chosen;  // none: the test picks the first
        QString full;
        QString pay;
        qint64 feeCents;
        QString checkoutPath;
        bool offerInBody;
    };
    // The percentage gives 35,00 × 0,80 = 28,00 €, the fixed amount 65,00 − 10,00 = 55,00 €; the
    // fee is asked for in cents, 2800 and 5500. The offer's id travels in the trainer's checkout
    // body and is absent from the nutritionist's.
    const Case cases[] = {
        {"percent for two trainers", QStringLiteral("of-primavera"), QStringLiteral("Primavera PT: -20% sulla sessione"),
         QStringLiteral("-20%"), {kMarcoId, kSaraId}, kSaraId, QStringLiteral("35,00 €"), QStringLiteral("28,00 €"), 2800, kCheckout,
         true},
        {"fixed for the nutritionist, chosen by itself", QStringLiteral("of-nutri"),
         QStringLiteral("Check-up nutrizionale: 10 € di sconto"), QStringLiteral("-10,00 €"), {kFrancescaId}, QString(),
         QStringLiteral("65,00 €"), QStringLiteral("55,00 €"), 5500, QStringLiteral("/api/client/nutrition-checkout-session"), false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.clearRequests();
        trustProfessionals();
        // Pages opened in the case before are forgotten, so the later count of one belongs to this
        // checkout.
        opened.clear();
        ASSERT_TRUE(open(cs.offerId));
        // The offer and the professionals are separate answers; both are needed before the
        // narrowed list can be compared.
        ASSERT_TRUE(waitUntil([&] { return wizard()->offer().has_value() && !wizard()->loadingProfessionals(); }));
        // The banner is drawn anew with every reply, and its new labels show a
        // turn of the loop later: a professional chosen by itself is still
        // fetching its rate here.
        EXPECT_TRUE(waitUntil([&] { return text(QStringLiteral("bookingOfferTitle")) == cs.title; }))
            << text(QStringLiteral("bookingOfferTitle")).toStdString();
        EXPECT_TRUE(waitUntil([&] { return text(QStringLiteral("bookingOfferChipText")) == cs.chip; }))
            << text(QStringLiteral("bookingOfferChipText")).toStdString();
        QStringList ids;
        for (const QJsonObject& p : wizard()->professionals()) ids << p.value("id").toString();
        EXPECT_EQ(ids, cs.professionals);
        // With a single professional left the wizard has made the choice already, and the test
        // must not make it in its place.
        if (!cs.chosen.isEmpty()) chooseProfessional(cs.chosen);
        // Both prices depend on the rate, which arrives after the choice. Read sooner, the labels
        // would still lack their amounts.
        ASSERT_TRUE(waitUntil([&] { return wizard()->sessionRate().has_value(); }));
        settle();
        EXPECT_EQ(text(QStringLiteral("bookingFullPrice")), cs.full);
        auto* full = shown<QLabel>(QStringLiteral("bookingFullPrice"));
        ASSERT_TRUE(full);
        // The full price stays visible but struck out, beside the price that is paid.
        EXPECT_TRUE(full->font().strikeOut());
        EXPECT_EQ(text(QStringLiteral("bookingPrice")), cs.pay);
        chooseDay(unusedWeekday());
        chooseSlot(firstFreeSlot());
        press(QStringLiteral("bookingPay_card"));
        auto* fee = shown<ServiceFeeSummary>(QStringLiteral("bookingFee"));
        ASSERT_NE(fee, nullptr);
        // The fee is worked out on the reduced price, since that is what the card is charged.
        EXPECT_EQ(fee->config().amountCents, cs.feeCents);
        EXPECT_EQ(fee->config().professionalId, wizard()->selectedProfessionalId());
        // A session's fee is described by its professional alone. The plan purchase further down
        // does name a kind, so an empty one here keeps the two apart.
        EXPECT_EQ(fee->config().gymId, std::nullopt);
        EXPECT_EQ(fee->config().kind, std::nullopt);
        shot(QStringLiteral("booking-offer-") + cs.offerId);
        press(QStringLiteral("bookingSubmit"));
        // A failed ASSERT inside a helper returns from the helper and not from the test. The
        // wrapper stops the test here instead of letting it wait for a wizard that cannot close.
        ASSERT_NO_FATAL_FAILURE(authoriseOpenedCheckout());
        ASSERT_TRUE(waitClosed());
        const QList<QJsonObject> sent = bodies(kPost, cs.checkoutPath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().contains("offer_id"), cs.offerInBody);
        if (cs.offerInBody) {
            EXPECT_EQ(sent.first().value("offer_id"), QJsonValue(cs.offerId));
        }
        // The checkout path already says "card", so the body has no method at all, unlike the pack
        // bookings, which send the field as null.
        EXPECT_FALSE(sent.first().contains("payment_method"));
        EXPECT_EQ(opened.size(), 1);
        EXPECT_TRUE(toastText().startsWith(QStringLiteral("Prenotazione inviata · "))) << toastText().toStdString();
        EXPECT_TRUE(toastText().endsWith(kCardNotice)) << toastText().toStdString();
    }
    // An unknown offer: a notice and every trainer.
    ASSERT_TRUE(open(QStringLiteral("of-sparita")));
    // The wizard falls back to the trainers' full list instead of showing an empty one, and no
    // banner is drawn for an offer it does not have.
    ASSERT_TRUE(waitUntil([&] { return !wizard()->loadingProfessionals(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Offerta non disponibile"));
    EXPECT_EQ(wizard()->professionals().size(), 4);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingOfferBanner")), nullptr);
}

// The three refusals run one after another on the same open form. This shows that a refusal leaves
// the choices in place and also leaves the form able to submit again.
TEST_F(BookingTest, ARefusedBookingKeepsTheForm) {
    struct Case {
        const char* name;
        fake::Reply reply;
        QString toast;
    };
    // Three shapes of error body give three texts: a plain detail is quoted, a list of field
    // errors gives the field's name and its message, and an empty body falls back to the status
    // number.
    const Case cases[] = {
        {"taken meanwhile", fake::Reply::detail(409, QStringLiteral("Questo orario non è più disponibile")),
         QStringLiteral("Impossibile prenotare: Questo orario non è più disponibile")},
        {"a field",
         fake::Reply::json(QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "start_time"}}, {"msg", "Field required"}}}}},
                           422),
         QStringLiteral("Impossibile prenotare: Campo \"start_time\" non valido: Field required")},
        {"a server failure", fake::Reply::json(QJsonObject{}, 500), QStringLiteral("Impossibile prenotare: errore 500 dal server")},
    };
    trustProfessionals();
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kSaraId);
    const QDate day = BookingTest::nextWeekday();
    chooseDay(day);
    const QString time = firstFreeSlot();
    chooseSlot(time);
    writeNotes(QStringLiteral("Prima volta"));
    press(QStringLiteral("bookingPay_cash"));
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Good for one booking. After the last case no script is left, so the final tap is
        // answered by the demo backend itself.
        backend.script(kPost, kAppointments, cs.reply, 1);
        press(QStringLiteral("bookingSubmit"));
        ASSERT_TRUE(waitToast(cs.toast));
        // The toast can appear before the submitting state has ended. The next case taps again,
        // and a tap made while still submitting would send nothing.
        ASSERT_TRUE(waitUntil([&] { return !wizard()->submitting(); }));
        settle();
        EXPECT_FALSE(closed->done);
        EXPECT_EQ(wizard()->selectedProfessionalId(), kSaraId);
        EXPECT_EQ(wizard()->selectedDate(), day);
        EXPECT_EQ(wizard()->selectedTime(), time);
        EXPECT_EQ(wizard()->paymentMethod(), QStringLiteral("cash"));
        EXPECT_EQ(notes(), QStringLiteral("Prima volta"));
    }
    // Then it goes through.
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(waitClosed());
    // Three refused attempts and the one that went through.
    EXPECT_EQ(backend.requests(kPost, kAppointments).size(), 4);
}

// Taps are placed at the moments where a second request could slip out: twice in the same turn,
// once after a turn of the loop and once while the request is out.
TEST_F(BookingTest, TappingTwiceSendsOneRequest) {
    struct Case {
        const char* name;
        QString professional;
        QString method;
        QString path;
    };
    // An empty method stands for the pack, where there is no payment tile to press.
    const Case cases[] = {
        {"with the pack", kMarcoId, QString(), kAppointments},
        {"by card", kSaraId, QStringLiteral("card"), kCheckout},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.clearRequests();
        opened.clear();
        trustProfessionals();
        // The answer waits for the test: the taps all come while the request is
        // out (the card checkout's own answer, held, is what the page opens from).
        const bool card = !cs.method.isEmpty();
        // The card road holds the backend's own answer, because the page that is paid later must
        // really exist there. The pack road can do with a scripted reply, held back in the same
        // way.
        if (card) backend.setAnswersHeld(true, cs.path);
        else backend.script(kPost, cs.path, fake::Reply::json(QJsonObject{{"id", "a-9"}}, 201).heldBack(), 1);
        ASSERT_TRUE(open());
        chooseType(QStringLiteral("training"));
        chooseProfessional(cs.professional);
        chooseDay(unusedWeekday());
        chooseSlot(firstFreeSlot());
        if (!cs.method.isEmpty()) press(QStringLiteral("bookingPay_") + cs.method);
        KitPressable* submit = shown<KitPressable>(QStringLiteral("bookingSubmit"));
        ASSERT_NE(submit, nullptr);
        // Three taps before anything answers, one after the overlap check.
        submit->activate();
        // Same turn of the event loop as the tap before it: nothing has been redrawn or answered
        // yet, so the guard must already be set by the first tap itself.
        submit->activate();
        QCoreApplication::processEvents();
        // The button is looked up again, because a redraw in between may have replaced it and the
        // earlier pointer would then be stale.
        if (KitPressable* again = shown<KitPressable>(QStringLiteral("bookingSubmit"))) again->activate();
        ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->submitting(); }));
        if (KitPressable* again = shown<KitPressable>(QStringLiteral("bookingSubmit"))) again->activate();
        // Exactly one held answer shows that the request is out and still waiting, so all the taps
        // above came before any reply.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
        // Holding ends before the release, so a later answer on this path is not caught again.
        if (card) backend.setAnswersHeld(false, cs.path);
        backend.releaseHeld();
        if (card) { ASSERT_NO_FATAL_FAILURE(authoriseOpenedCheckout()); }
        ASSERT_TRUE(waitClosed());
        // Counted at the very end, when a late second request would have arrived too.
        EXPECT_EQ(backend.requests(kPost, cs.path).size(), 1);
        backend.clearScripts();
    }
}

// Feeds checkout addresses to the wizard and watches what reaches the browser. Refused ones leave
// the form open for the next case, while an opened one ends with the wizard closed, so the loop
// builds a new form when it has to.
TEST_F(BookingTest, OnlyAnHttpsCheckoutPageGoesToTheBrowser) {
    struct Case {
        const char* name;
        QJsonValue url;
        bool opensBrowser;
        QString refusal;  // the failure modal's text when it does not open
    };
    const QString unopenable = QStringLiteral("Impossibile aprire la pagina di pagamento.");
    const QString none = QStringLiteral("Sessione di pagamento non disponibile.");
    const Case cases[] = {
        {"http elsewhere", QStringLiteral("http://checkout.example.com/pay"), false, unopenable},
        {"http on a look-alike host", QStringLiteral("http://127.0.0.1.example.com/pay"), false, unopenable},
        {"another scheme", QStringLiteral("javascript:alert(1)"), false, unopenable},
        {"a file", QStringLiteral("file:///etc/passwd"), false, unopenable},
        {"empty", QStringLiteral(""), false, none},
        {"missing", QJsonValue(), false, none},
        {"https", QStringLiteral("https://checkout.stripe.com/c/pay/cs_test_1"), true, QString()},
        {"http on this machine", QString(backend.baseUrl() + QStringLiteral("/checkout/a-1")), true, QString()},
        {"https with user information", QStringLiteral("https://user:pw@evil.example/c/pay/cs_1"), false, unopenable},
        {"https with a user name", QStringLiteral("https://checkout.stripe.com@evil.example/c/pay/cs_1"), false, unopenable},
    };
    // What the client writes to the professional stays out of the log.
    const QString note = QStringLiteral("Ho un dolore al ginocchio sinistro");
    trustProfessionals();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        opened.clear();
        // The reply's other fields name the payer: nothing of them goes to the log.
        QJsonObject reply{{"session_id", "cs_1"}, {"status", "open"}, {"customer_email", "anna.rossi@example.com"}};
        // For the "missing" case the field is left out altogether. It gets the same message as an
        // empty address, because in neither is there a page to judge.
        if (!cs.url.isNull()) reply.insert("checkout_url", cs.url);
        backend.script(kPost, kCheckout, fake::Reply::json(reply), 1);
        // A fresh capture for each case, so a line logged in one cannot fail another.
        testsupport::LogCapture log;
        // Requests are not cleared in this loop, so each case counts from here: one more after the
        // tap, and still one more after a refusal.
        const qsizetype sent = backend.requests(kPost, kCheckout).size();
        // A refused page leaves the wizard open for the next case.
        if (!wizard()) {
            ASSERT_TRUE(open());
            chooseType(QStringLiteral("training"));
            chooseProfessional(kSaraId);
            chooseDay(unusedWeekday());
            chooseSlot(firstFreeSlot());
            press(QStringLiteral("bookingPay_card"));
            writeNotes(note);
        }
        press(QStringLiteral("bookingSubmit"));
        ASSERT_TRUE(waitUntil([&] { return backend.requests(kPost, kCheckout).size() == sent + 1; }));
        // The note has to reach the request and stay out of the log. Checking both shows that it
        // is missing from the log although it was really sent.
        EXPECT_EQ(bodies(kPost, kCheckout).last().value("notes").toString(), note) << "the professional gets the note";
        EXPECT_FALSE(log.joined().contains(QStringLiteral("ginocchio"))) << log.joined().toStdString();
        if (cs.opensBrowser) {
            ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
            EXPECT_EQ(opened, QStringList{cs.url.toString()});
            EXPECT_FALSE(log.joined().contains(QStringLiteral("anna.rossi"))) << log.joined().toStdString();
            // Nobody pays this page: "Annulla" on it, and the wizard goes.
            ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return shown(QStringLiteral("purchaseOverlayCancel")) != nullptr; }, 500));
            press(QStringLiteral("purchaseOverlayCancel"));
            // The cancelled payment must have wound down before the wizard is asked to go.
            ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return wizard() && !wizard()->submitting(); }, 500));
            OverlayRoute::pop(wizard());
            // The form holds its choices: the kit asks before dropping them.
            ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogConfirm")));
            press(QStringLiteral("appDialogConfirm"));
            ASSERT_TRUE(waitClosed());
            // The checks below are for refused pages and need a wizard that is still open.
            continue;
        }
        // The refusal of this case: said in the failure modal, and the form stays.
        ASSERT_TRUE(purchaseModalIs(QStringLiteral("Pagamento non riuscito")));
        // The two texts tell a page that may not be opened from a checkout that brought no page at
        // all.
        EXPECT_EQ(shownText(QStringLiteral("purchaseResultMessage")), cs.refusal);
        EXPECT_EQ(backend.requests(kPost, kCheckout).size(), sent + 1);
        press(QStringLiteral("purchaseResultClose"));
        // The form is ready again before the next case taps on it.
        ASSERT_TRUE(waitUntil([&] { return !wizard()->submitting(); }));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(closed->done);
    }
}

// The gym's setting decides which tiles are drawn and whether one is chosen beforehand. With one
// way to pay there is nothing to decide, so cash is set at once; with two, the choice is left to
// the client.
TEST_F(BookingTest, ThePaymentModeDecidesTheMethods) {
    struct Case {
        const char* name;
        QJsonObject info;
        QString mode;
        QStringList tiles;
        std::optional<QString> chosen;
        QString note;
    };
    // The mode is compared without regard to capitals, so "MANUAL" reads as "manual". A reply
    // without the field counts as "stripe", which offers both tiles.
    const Case cases[] = {
        {"manual, in capitals", QJsonObject{{"payment_mode", "MANUAL"}}, QStringLiteral("manual"), {"bookingPay_cash"}, QStringLiteral("cash"),
         QStringLiteral("Paga direttamente in palestra prima della sessione")},
        {"stripe", QJsonObject{{"payment_mode", "stripe"}}, QStringLiteral("stripe"), {"bookingPay_cash", "bookingPay_card"}, std::nullopt, QString()},
        {"missing", QJsonObject{{"name", "Palestra"}}, QStringLiteral("stripe"), {"bookingPay_cash", "bookingPay_card"}, std::nullopt, QString()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.script(kGet, QStringLiteral("/api/client/gym-info"), fake::Reply::json(cs.info));
        ASSERT_TRUE(open());
        // The setting arrives after the wizard has opened, so it is waited for before the form is
        // reached and its tiles are read.
        ASSERT_TRUE(waitUntil([&] { return wizard()->paymentMode() == cs.mode; }));
        chooseType(QStringLiteral("training"));
        chooseProfessional(kSaraId);
        QStringList tiles;
        // Asks for each tile by name in a fixed order, so the list tells which tiles are there and
        // not how they are arranged.
        for (const char* name : {"bookingPay_cash", "bookingPay_card"})
            if (shown<KitPressable>(QString::fromLatin1(name))) tiles << QString::fromLatin1(name);
        EXPECT_EQ(tiles, cs.tiles);
        // An empty optional means that no method is chosen, which is a different state from a
        // method with an empty name.
        EXPECT_EQ(wizard()->paymentMethod(), cs.chosen);
        // The note belongs to the chosen cash method; with nothing chosen the text is empty.
        EXPECT_EQ(text(QStringLiteral("bookingCashNoteText")), cs.note);
        if (cs.chosen) {
            auto* cash = shown<KitPressable>(QStringLiteral("bookingPay_cash"));
            ASSERT_TRUE(cash);
            EXPECT_EQ(cash->accessibleName(), QStringLiteral("Paga in palestra"));
        }
        // Two steps back: the first leaves the form for the type step, the second closes the
        // wizard from there.
        press(QStringLiteral("bookingBack"));
        press(QStringLiteral("bookingBack"));
        ASSERT_TRUE(waitClosed());
        backend.clearRequests();
        backend.clearScripts();
    }
}

// Goes through the plans card in one sitting: the rows as listed, a pack asked for, a request
// refused, a plan opened for payment and given up, and a page that may not open. After each
// outcome that leaves something to press, the button has to come back enabled.
TEST_F(BookingTest, TheTrainersPlansArePackRequestsAndCheckouts) {
    ASSERT_TRUE(open());
    chooseType(QStringLiteral("training"));
    chooseProfessional(kMarcoId);
    QStringList titles;
    // Rows share one object name, and rows of an earlier drawing may still exist hidden, so the
    // visible ones alone are gathered.
    for (ElidedLabel* l : window->findChildren<ElidedLabel*>(QStringLiteral("bookingPlanTitle")))
        if (l->isVisible()) titles << l->fullText();
    EXPECT_EQ(titles,
              (QStringList{"Sessione singola", "10 sessioni PT", "5 sessioni PT", "Coaching online",
                           "Ricomposizione in 12 settimane"}));
    EXPECT_EQ(texts(QStringLiteral("bookingPlanPrice")), (QStringList{"40,00 €/ora", "350,00 €", "185,00 €", "49,00 €", "129,00 €"}));
    // Packs show the price of one session, 350 / 10 = 35 € and 185 / 5 = 37 €; plans show how
    // often they are paid. The single session has no note, hence four notes to five prices.
    EXPECT_EQ(texts(QStringLiteral("bookingPlanNote")), (QStringList{"35,00 €/sessione", "37,00 €/sessione", "al mese", "ogni 3 mesi"}));
    shot(QStringLiteral("booking-plans"));

    // Asking for a pack: every request button waits, then the pack shows as requested.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/pt-packs/pk-5/request"));
    press(QStringLiteral("bookingPlanRequest_pk-5"));
    auto* request = shown<AppActionButton>(QStringLiteral("bookingPlanRequest_pk-5"));
    ASSERT_TRUE(request);
    // With the answer held the waiting state can be looked at. Without it the reply could come
    // before the label is read.
    EXPECT_EQ(request->label(), QStringLiteral("Invio…"));
    EXPECT_FALSE(request->isShownEnabled());
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta inviata: paga in reception e il pacchetto si attiva.")));
    EXPECT_EQ(bodies(kPost, QStringLiteral("/api/client/pt-packs/pk-5/request")).first(), (QJsonObject{{"trainer_id", kMarcoId}}));
    // The plans come again: the pack is asked for, without a button.
    ASSERT_TRUE(waitUntil([&] {
        // The row is looked up afresh on each try, because the new plans replace the old row. A
        // pointer kept from before would show the old subtitle or be gone.
        QWidget* row = shown<QWidget>(QStringLiteral("bookingPlanPack_pk-5"));
        if (!row) return false;
        for (auto* t : row->findChildren<ElidedText*>())
            if (t->text() == QStringLiteral("5 sessioni · valido 60 giorni · richiesto: paga in reception")) return true;
        return false;
    }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("bookingPlanRequest_pk-5")), nullptr);

    // A refused request says why.
    backend.script(kPost, QStringLiteral("/api/client/pt-packs/pk-5/request"), fake::Reply::detail(409, QStringLiteral("Già richiesto")), 1);
    // The demo backend now lists pk-5 as requested and without a button. This one reading lists it
    // as still to be asked for, so that there is a button whose request can be refused.
    backend.script(kGet, QStringLiteral("/api/client/trainers/") + kMarcoId + QStringLiteral("/plans"),
                   fake::Reply::json(QJsonObject{{"session_rate", 40},
                                                 {"packs", QJsonArray{QJsonObject{{"id", "pk-5"}, {"name", "Cinque"}, {"sessions", 5}, {"price", 185}}}}}),
                   1);
    // Leaving the trainer and coming back makes the wizard read the plans again, which is how the
    // scripted list gets on screen.
    chooseProfessional(kSaraId);
    chooseProfessional(kMarcoId);
    press(QStringLiteral("bookingPlanRequest_pk-5"));
    ASSERT_TRUE(waitToast(QStringLiteral("Già richiesto")));
    // After a refusal the button returns to its first wording, so the client can ask again.
    ASSERT_TRUE(waitUntil([&] {
        AppActionButton* b = shown<AppActionButton>(QStringLiteral("bookingPlanRequest_pk-5"));
        return b && b->isShownEnabled() && b->label() == QStringLiteral("Richiedi");
    }));

    // A plan while Sara's plan still renews: the question first, then the price with its fee, then the page.
    chooseProfessional(kSaraId);
    // Changing trainer once more drops the scripted list: it was good for one reading, so the demo
    // backend's own plans, with the two offerings, are back.
    chooseProfessional(kMarcoId);
    press(QStringLiteral("bookingPlanActivate_off-marco-1"));
    ASSERT_TRUE(waitShown(QStringLiteral("otherPlansContinue")));
    press(QStringLiteral("otherPlansContinue"));
    ASSERT_TRUE(waitShown(QStringLiteral("bookingPlanConfirmGo")));
    EXPECT_EQ(text(QStringLiteral("bookingPlanConfirmText")), QStringLiteral("Vuoi iscriverti al piano \"Coaching online\"?"));
    auto* fee = shown<ServiceFeeSummary>(QStringLiteral("bookingPlanFee"));
    ASSERT_NE(fee, nullptr);
    // 49,00 € in cents, the same amount as the plan's row shows.
    EXPECT_EQ(fee->config().amountCents, 4900);
    // Named for a plan, where a single session leaves the kind empty.
    EXPECT_EQ(fee->config().kind, QStringLiteral("trainer_plan"));
    EXPECT_EQ(fee->config().professionalId, kMarcoId);
    shot(QStringLiteral("booking-plan-confirm"));
    press(QStringLiteral("bookingPlanConfirmGo"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.first().startsWith(backend.baseUrl()));
    const QJsonObject sent = bodies(kPost, QStringLiteral("/api/client/trainer-subscriptions/checkout")).first();
    EXPECT_EQ(sent.value("offering_id").toString(), QStringLiteral("off-marco-1"));
    EXPECT_FALSE(sent.value("idempotency_key").toString().isEmpty()) << "paid once: the checkout carries the purchase's key";
    // The page is open: the wizard waits for the payment; the member may stop waiting.
    ASSERT_TRUE(waitShown(QStringLiteral("purchaseOverlayCancel")));
    // While the payment is being waited for, the plan's own button shows that it is busy, so it
    // cannot be mistaken for a plan not yet started.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("bookingPlanActivate_off-marco-1"))->label(), QStringLiteral("Apertura…"));
    press(QStringLiteral("purchaseOverlayCancel"));
    // Giving up has to restore the button as well. The wait moves the test's clock on, since the
    // payment is watched in timed steps.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        AppActionButton* b = shown<AppActionButton>(QStringLiteral("bookingPlanActivate_off-marco-1"));
        return b && b->isShownEnabled() && b->label() == QStringLiteral("Attiva");
    }, 500));

    // A page the browser must not open: a notice, and the buttons come back.
    opened.clear();
    // An http address away from this machine, refused by the same rule as in the session's
    // checkout.
    backend.script(kPost, QStringLiteral("/api/client/trainer-subscriptions/checkout"),
                   fake::Reply::json(QJsonObject{{"checkout_url", "http://pay.example.com/x"}}), 1);
    press(QStringLiteral("bookingPlanActivate_off-marco-2"));
    ASSERT_TRUE(waitShown(QStringLiteral("otherPlansContinue")));
    press(QStringLiteral("otherPlansContinue"));
    ASSERT_TRUE(waitShown(QStringLiteral("bookingPlanConfirmGo")));
    press(QStringLiteral("bookingPlanConfirmGo"));
    ASSERT_TRUE(waitUntil([&] {
        // Looks through all the labels of that name, since one from an earlier result may still
        // exist hidden; the text must stand on a visible one.
        for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("purchaseResultMessage")))
            if (l->isVisible() && l->text() == QStringLiteral("Impossibile aprire la pagina di pagamento.")) return true;
        return false;
    }));
    EXPECT_TRUE(opened.isEmpty());
    press(QStringLiteral("purchaseResultClose"));
    // A refused page must not leave the plan stuck in its opening state.
    ASSERT_TRUE(waitUntil([&] {
        AppActionButton* b = shown<AppActionButton>(QStringLiteral("bookingPlanActivate_off-marco-2"));
        return b && b->isShownEnabled() && b->label() == QStringLiteral("Attiva");
    }));
}

// Two of the type cards do not lead into the wizard's own form: the wizard closes, and another
// surface opens in the same kind of dialog with its own card size.
TEST_F(BookingTest, TheCourseAndFacilityCardsHandOver) {
    struct Case {
        QString key;
        QString surface;
        QSize card;
    };
    const Case cases[] = {
        {QStringLiteral("course"), QStringLiteral("courseAgenda"), QSize(1120, 760)},
        {QStringLiteral("facility"), QStringLiteral("facilityBookingFlow"), QSize(520, 680)},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.key.toStdString());
        ASSERT_TRUE(open());
        press(QStringLiteral("bookingType_") + cs.key);
        ASSERT_TRUE(waitClosed());
        // The course agenda or the facility booking, in the booking dialog.
        QWidget* page = nullptr;
        // Assigns inside the condition, so the page found by the last try is the one used below.
        ASSERT_TRUE(waitUntil([&] { return (page = shown<QWidget>(cs.surface)) != nullptr; }));
        auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->cardRect().size(), cs.card);
        // These dialogs cover the window from its left edge, while the wizard's own leaves the
        // sidebar free.
        EXPECT_EQ(frame->sidebarLeft(), 0);
        OverlayRoute::pop(page);
        // The frame must be gone before the next case looks for one of the same name, or it could
        // measure the old dialog.
        ASSERT_TRUE(waitUntil([&] { return shown<BookingDialogFrame>(QStringLiteral("bookingDialog")) == nullptr; }));
    }
}

// Pins the limit from both sides: 1025 still gives a dialog and 1024 already a page. The root's
// depth tells them apart, because a dialog leaves it at 1 and a page raises it to 2.
TEST_F(BookingTest, WideWindowsShowADialogBesideTheSidebarNarrowOnesAPage) {
    struct Case {
        int width;
        bool dialog;
    };
    const Case cases[] = {{1440, true}, {1025, true}, {1024, false}, {1000, false}};
    const double sidebar = desktopSidebarWidth().value();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.width);
        // Resized before opening, since this test is about the form chosen at that moment. What
        // happens to a dialog already open is the next test's subject.
        window->resize(cs.width, 800);
        settle();
        ASSERT_TRUE(open());
        auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
        EXPECT_EQ(frame != nullptr, cs.dialog);
        if (frame) {
            EXPECT_EQ(frame->sidebarLeft(), int(sidebar));
            EXPECT_EQ(frame->cardRect().size(), QSize(480, 560));
            // Centred in the space to the right of the sidebar, not in the window: the expected
            // middle is that of a rectangle starting at the sidebar's width.
            EXPECT_EQ(frame->cardRect().center(), QRect(int(sidebar), 0, cs.width - int(sidebar), 800).center());
            EXPECT_EQ(root->depth(), 1);
        } else {
            EXPECT_EQ(root->depth(), 2);
            EXPECT_EQ(root->topPage()->objectName(), QStringLiteral("bookingPage"));
        }
        press(QStringLiteral("bookingBack"));
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(root->depth(), 1);
    }
}

// A dialog opened beside the sidebar, then the window made narrow (the
// sidebar goes): the dimming covers the whole window, with no seam where the
// sidebar stood, and the card stands in the middle.
TEST_F(BookingTest, ADialogOpenedWideDimsTheWholeWindowOnceItIsNarrow) {
    window->resize(1440, 800);
    settle();
    ASSERT_TRUE(open());
    auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
    ASSERT_NE(frame, nullptr);
    const int sidebar = int(desktopSidebarWidth().value());
    // Without a sidebar of some width, the change to 0 further down would prove nothing.
    ASSERT_GT(sidebar, 0);
    EXPECT_EQ(frame->sidebarLeft(), sidebar);
    window->resize(1000, 700);
    settle();
    // The frame has to have followed the window before anything is measured in it.
    ASSERT_EQ(frame->size(), QSize(1000, 700));
    EXPECT_EQ(frame->sidebarLeft(), 0);
    EXPECT_EQ(frame->cardRect().center(), frame->rect().center());
    // What is painted: the dimming reaches the left edge as it reaches the right one.
    const QImage picture = frame->grab().toImage();
    // The grabbed picture is counted in device pixels, so points of the frame are scaled first: at
    // a ratio of 2, x = 8 is read at 16. The two samples lie 8 from either edge of the 1000 wide
    // frame, at half its height.
    const double ratio = picture.width() / double(frame->width());
    const QColor leftEdge = picture.pixelColor(int(8 * ratio), int(350 * ratio));
    const QColor rightEdge = picture.pixelColor(int(992 * ratio), int(350 * ratio));
    EXPECT_GT(leftEdge.alphaF(), 0.3) << "no dimming where the sidebar stood";
    // Comparing the sides with each other catches a lighter strip on the left whatever the
    // strength of the dimming; the check above rules out that both are simply clear.
    EXPECT_NEAR(leftEdge.alphaF(), rightEdge.alphaF(), 0.02);
    press(QStringLiteral("bookingBack"));
    ASSERT_TRUE(waitClosed());
}

// At 1440x900 the form's "Prenota Appuntamento" stands whole in the card,
// whatever is scrolled (it was cut at the card's foot), so a click on it is
// never a click on the veil. A click on the veil, or Escape, with a
// professional, a day and a time chosen asks first: "Continua" keeps the
// form as it was, "Lascia" closes it.
TEST_F(BookingTest, TheBookButtonStandsWholeInTheCardAndTheVeilAsksBeforeDroppingTheForm) {
    window->resize(1440, 900);
    settle();
    ASSERT_TRUE(open());
    auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
    ASSERT_NE(frame, nullptr);
    chooseType(QStringLiteral("training"));
    chooseProfessional(kSaraId);
    const QDate day = unusedWeekday();
    chooseDay(day);
    const QString time = firstFreeSlot();
    ASSERT_FALSE(time.isEmpty());
    chooseSlot(time);
    settle();
    auto* scroll = shown<QScrollArea>(QStringLiteral("bookingScroll"));
    ASSERT_NE(scroll, nullptr);
    // Top, middle and end of the scrolling. The button lies outside the scrolled body, so its
    // place has to hold at each of them.
    for (const int at : {0, scroll->verticalScrollBar()->maximum() / 2, scroll->verticalScrollBar()->maximum()}) {
        SCOPED_TRACE(at);
        scroll->verticalScrollBar()->setValue(at);
        settle();
        auto* book = shown<KitPressable>(QStringLiteral("bookingSubmit"));
        ASSERT_NE(book, nullptr);
        // The button's place in the frame's coordinates, the same ones in which the card's
        // geometry is given.
        const QRect inFrame(book->mapTo(frame, QPoint(0, 0)), book->size());
        EXPECT_TRUE(frame->card()->geometry().contains(inFrame)) << "the button whole inside the card";
        EXPECT_TRUE(QRect(scroll->mapTo(frame, QPoint(0, 0)), scroll->size()).bottom() < inFrame.top())
            << "below the scrolling body, never cut by it";
    }

    // The veil, outside the card: the question, the form unchanged.
    const QPoint veil(frame->sidebarLeft() + 24, 24);
    // Makes sure the point is really on the veil. If the card ever reached it, the click would
    // test something else.
    ASSERT_FALSE(frame->card()->geometry().contains(veil));
    QTest::mouseClick(frame, Qt::LeftButton, {}, veil);
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(text(QStringLiteral("appDialogMessage")), QStringLiteral("Il professionista, il giorno e l'orario scelti andranno persi."));
    press(QStringLiteral("appDialogCancel"));
    settle();
    EXPECT_FALSE(closed->done);
    ASSERT_TRUE(wizard());
    // Professional, day and time are the three things the question warns about, so all three are
    // compared after "Continua".
    EXPECT_EQ(wizard()->selectedProfessionalId(), kSaraId);
    EXPECT_EQ(wizard()->selectedDate(), day);
    EXPECT_EQ(wizard()->selectedTime(), time);

    // Escape asks the same; "Lascia" closes the dialog.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_Escape);
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogConfirm")));
    // Escape alone may not close: the question is up and the wizard is still there behind it.
    EXPECT_FALSE(closed->done);
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(backend.requests(kPost, kAppointments).size(), 0) << "nothing booked";
}

// Nothing chosen yet: the veil closes the dialog at once, as before.
TEST_F(BookingTest, AnUntouchedBookingClosesOnTheVeilWithoutAQuestion) {
    window->resize(1440, 900);
    settle();
    ASSERT_TRUE(open());
    auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
    ASSERT_NE(frame, nullptr);
    // 24 pixels in from the sidebar and from the top, the same point that the test before proves
    // to be outside the card.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->sidebarLeft() + 24, 24));
    ASSERT_TRUE(waitClosed());
    // The wizard must not have closed behind a question that is still waiting for an answer.
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("appDialogCancel")));
}

// The wizard opens on the type step built once: the answers read for it
// (professionals, the next appointment, the payment mode) build it again as
// each arrives, nothing before them.
TEST_F(BookingTest, TheTypeStepIsBuiltOnceWhenTheWizardOpens) {
    // Made directly instead of through open(), so the count can be read before the event loop has
    // had a turn to deliver any answer.
    BookAppointmentContent wizard(c(), std::nullopt, window.get());
    EXPECT_EQ(wizard.bodyBuilds(), 1) << "the type step is built again before any answer";
    EXPECT_TRUE(wizard.findChild<QWidget*>(QStringLiteral("bookingType_training")));
    const int before = wizard.bodyBuilds();
    ASSERT_TRUE(waitUntil([&] { return wizard.gymProfessionals().size() > 0; }));
    // The count has to rise here, which also shows that the 1 above was not a counter standing
    // still.
    EXPECT_GT(wizard.bodyBuilds(), before) << "the professionals' answer shows";
}

// The dialog's entrance draws its card from one picture, taken on the
// entrance's first step (at its start the card is transparent), not in the
// turn that opens the dialog, and only once.
TEST_F(BookingTest, TheCardsPictureIsTakenOnTheEntrancesFirstStep) {
    // The entrance has to run for this test, as it is the thing being looked at.
    AppAnim::setEnabled(true);
    // Time is moved by hand, so "the first step" is an exact moment and does not depend on how
    // fast the machine is.
    testsupport::AnimationTime time;
    BookingDialogFrame frame(new QLabel(QStringLiteral("Prenota")), BookingDialogLook{}, 0, window.get());
    frame.setGeometry(window->rect());
    frame.show();
    frame.enter();
    // Read straight after enter(), still in the same turn. Taking the picture already here would
    // add its cost to the opening itself.
    EXPECT_EQ(frame.picturesTaken(), 0) << "the picture is taken in the turn that opens the dialog";
    EXPECT_DOUBLE_EQ(frame.progress(), 0.0);
    // One step of 16 ms: the progress leaves 0 and the card becomes visible, so this is when the
    // picture is first needed.
    ASSERT_TRUE(time.advance(16));
    EXPECT_GT(frame.progress(), 0.0);
    EXPECT_EQ(frame.picturesTaken(), 1);
    ASSERT_TRUE(time.advance(16));
    // Long enough to finish the entrance. The count checked afterwards must still be 1, however
    // many steps were drawn.
    ASSERT_TRUE(time.advance(1000));
    EXPECT_DOUBLE_EQ(frame.progress(), 1.0);
    EXPECT_EQ(frame.picturesTaken(), 1) << "one picture for the entrance";
    // The switch is shared by the whole program and not kept by this frame, so it is put back
    // before the next test.
    AppAnim::setEnabled(false);
}

}  // namespace

// The appointments sheet on the demo backend: the three lists in one, the
// cancel flows of each kind (the facility booking's toast only after the
// server accepted, the row back at its place when it did not), the blocked
// appointment, and the packs card's requests and withdrawals.

#include "client_bookings_fixture.h"

#include "core/close_hold.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/lost_reply.h"
#include "services/pt_pack_service.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/booking/appointments_sheet.h"
#include "widgets/booking/book_appointment_sheet.h"
#include "widgets/booking/course_booking_model.h"

#include <QJsonArray>

namespace {

using testsupport::ClientBookingsTest;
using testsupport::waitUntil;

const QString kFacilityBookings = QStringLiteral("/api/client/facility/bookings");

class AppointmentsSheetTest : public ClientBookingsTest {
protected:
    void SetUp() override {
        ClientBookingsTest::SetUp();
        signIn();
        // A padel court booked two days on, and one cancelled earlier (not listed).
        const QString day = core::currentDate().addDays(2).toString(Qt::ISODate);
        backend.script(QStringLiteral("GET"), kFacilityBookings,
                       fake::Reply::json(QJsonArray{QJsonObject{{"id", "fb-1"}, {"date", day}, {"start_time", "19:00"},
                                                                {"title", "Campo padel 1"}, {"facility_name", "Campo padel 1"},
                                                                {"status", "confirmed"}},
                                                    QJsonObject{{"id", "fb-9"}, {"date", day}, {"start_time", "08:00"},
                                                                {"facility_name", "Sauna finlandese"}, {"status", "canceled"}}}));
    }
    AppointmentsSheetContent* openSheet() {
        openWith([](QWidget* w, core::ProviderContainer& c) { return showAppointmentsSheet(w, c); });
        AppointmentsSheetContent* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            return (sheet = shown<AppointmentsSheetContent>(QStringLiteral("appointmentsSheet"))) && !sheet->loading() &&
                   sheet->showsPacksCard();
        }));
        settle();
        return sheet;
    }
    static int indexOf(AppointmentsSheetContent* sheet, const QString& id) {
        for (int i = 0; i < sheet->items().size(); ++i)
            if (sheet->items().at(i).value("id").toString() == id) return i;
        return -1;
    }
    void pressCancelOf(const QString& rowId) {
        // As a person would: once the sheet has drawn what the last answer
        // brought (a row put back is shown on the next turn of the event loop).
        settle();
        QWidget* row = shown<QWidget>(QStringLiteral("appointmentRow_") + rowId);
        ASSERT_TRUE(row) << rowId.toStdString();
        auto* cancel = row->findChild<KitPressable*>(QStringLiteral("appointmentCancel"));
        ASSERT_TRUE(cancel);
        cancel->activate();
        settle();
    }
};

TEST_F(AppointmentsSheetTest, AFacilityBookingIsSaidCancelledOnlyOnceTheServerAccepted) {
    AppointmentsSheetContent* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(indexOf(sheet, QStringLiteral("facility_fb-9")), -1) << "a cancelled facility booking is not listed";
    const int place = indexOf(sheet, QStringLiteral("facility_fb-1"));
    ASSERT_GE(place, 0);
    shot(QStringLiteral("appointments-sheet"));

    // Offline: the row goes at once, no "cancelled" is said, and it comes back at its place.
    const QString cancel = QStringLiteral("/api/client/facility/bookings/fb-1/cancel");
    backend.script(QStringLiteral("POST"), cancel, fake::Reply::dropped().heldBack(), 1);
    pressCancelOf(QStringLiteral("facility_fb-1"));
    EXPECT_EQ(shownText(QStringLiteral("cancelQuestion")), QStringLiteral("Vuoi annullare la prenotazione di Campo padel 1?"));
    press(QStringLiteral("cancelYes"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(cancel) == 1; }));
    EXPECT_EQ(indexOf(sheet, QStringLiteral("facility_fb-1")), -1) << "removed before the answer";
    EXPECT_NE(toastText(), QStringLiteral("Prenotazione annullata"));
    backend.releaseHeld(cancel);
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile annullare. Riprova.")));
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("error"));
    EXPECT_EQ(indexOf(sheet, QStringLiteral("facility_fb-1")), place) << "back at its place";

    // Online: the same, and now the toast.
    backend.script(QStringLiteral("POST"), cancel, fake::Reply::json(QJsonObject{{"status", "canceled"}}), 1);
    pressCancelOf(QStringLiteral("facility_fb-1"));
    press(QStringLiteral("cancelYes"));
    ASSERT_TRUE(waitToast(QStringLiteral("Prenotazione annullata")));
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("done"));
    EXPECT_EQ(indexOf(sheet, QStringLiteral("facility_fb-1")), -1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), cancel).last().jsonObject(), QJsonObject());
}

TEST_F(AppointmentsSheetTest, LessonsAppointmentsAndBlockedAppointmentsCancelUnderTheirRules) {
    AppointmentsSheetContent* sheet = openSheet();
    ASSERT_TRUE(sheet);
    QJsonObject lesson;
    for (const QJsonObject& row : sheet->items())
        if (row.value("kind").toString() == QLatin1String("course") && lesson.isEmpty()) lesson = row;
    ASSERT_FALSE(lesson.isEmpty());

    // A lesson: the question names the course; the server is told with the whole lesson id.
    pressCancelOf(lesson.value("id").toString());
    EXPECT_EQ(shownText(QStringLiteral("cancelQuestion")),
              QStringLiteral("Vuoi annullare la prenotazione a ") + lesson.value("session_type").toString() + QLatin1Char('?'));
    press(QStringLiteral("cancelYes"));
    const QString path = QStringLiteral("/api/lessons/") + QString::number(lesson.value("lesson_id").toInteger()) + QStringLiteral("/cancel");
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path));
    ASSERT_TRUE(waitToast(QStringLiteral("Prenotazione annullata")));
    EXPECT_EQ(indexOf(sheet, lesson.value("id").toString()), -1);

    // Tomorrow's session can no longer be cancelled: the server's reason, and nothing sent.
    backend.clearRequests();
    pressCancelOf(QStringLiteral("a-74"));
    EXPECT_EQ(shownText(QStringLiteral("cancelBlockedReasonText")), QStringLiteral("Mancano meno di 24 ore all'appuntamento."));
    press(QStringLiteral("cancelBlockedOk"));
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-74/cancel")).isEmpty());
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("appointmentRow_a-74")), QStringLiteral("appointmentWindow")),
              QStringList{QStringLiteral("Cancellazione non più disponibile")});
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("appointmentRow_a-74")), QStringLiteral("appointmentStatusText")),
              QStringList{QStringLiteral("In attesa del trainer")});

    // A paid appointment: the refund note; a refusal puts the row back with the server's text.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-73/cancel"),
                   fake::Reply::detail(409, QStringLiteral("Il trainer ha già confermato")), 1);
    pressCancelOf(QStringLiteral("a-73"));
    EXPECT_EQ(shownText(QStringLiteral("cancelRefundNoteText")),
              QStringLiteral("L'importo di 45,00 € verrà rimborsato sulla tua carta entro 5-10 giorni lavorativi."));
    EXPECT_EQ(shownText(QStringLiteral("cancelWindowNoteText")), QStringLiteral("Hai ancora 9 giorni per annullare e ricevere un rimborso completo."));
    press(QStringLiteral("cancelYes"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: Il trainer ha già confermato")));
    EXPECT_EQ(sheet->items().at(indexOf(sheet, QStringLiteral("a-73"))).value("status").toString(), QStringLiteral("confirmed"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("appointmentRow_a-73"))->findChild<KitPressable*>(QStringLiteral("appointmentCancel")));
}

// The cancellation of a paid appointment gives its money back: it is shown
// cancelled only once the backend said so, the sheet stays open while it is
// on its way, and a lost answer is "Esito non confermato" under the row with
// "Verifica", which reads the appointments: cancelled, it is settled; still
// there, "Annulla" sends it again with the same key. Refunded once.
class AppointmentsSheetLostCancelTest : public AppointmentsSheetTest,
                                        public ::testing::WithParamInterface<testsupport::LostReply::Way> {};

TEST_P(AppointmentsSheetLostCancelTest, ALostCancellationIsNotKnownAndVerificaSettlesItFromTheAppointments) {
    AppointmentsSheetContent* sheet = openSheet();
    ASSERT_TRUE(sheet);
    const QString id = QStringLiteral("a-73");
    const QString path = QStringLiteral("/api/appointments/a-73/cancel");
    const QString intent = QStringLiteral("appointment-cancel/") + id;
    const std::shared_ptr<MoneyIntentStore> store = c().read(moneyIntentsProvider);
    const testsupport::LostReply lost(backend, QStringLiteral("POST"), path, GetParam());
    // Held on its way: nothing shown cancelled, and the sheet does not close.
    backend.setAnswersHeld(true, path);
    pressCancelOf(id);
    press(QStringLiteral("cancelYes"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    EXPECT_TRUE(core::closeHeld(sheet));
    EXPECT_EQ(sheet->items().at(indexOf(sheet, id)).value("status").toString(), QStringLiteral("confirmed"));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);

    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appointmentCancelUnconfirmed")) != nullptr; }));
    settle();
    EXPECT_FALSE(core::closeHeld(sheet));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
    EXPECT_EQ(sheet->items().at(indexOf(sheet, id)).value("status").toString(), QStringLiteral("confirmed"))
        << "never shown cancelled before the backend said so";
    if (GetParam() == testsupport::LostReply::Way::droppedAfterApplying) shotSizes(QStringLiteral("appointment-cancel-unconfirmed"), QStringLiteral("appointmentCancelUnconfirmed"));
    const QString key = lost.onlyKeySent();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(store->find(intent).has_value());
    EXPECT_EQ(store->find(intent)->key, key);
    // The row's "Annulla" asks nothing and sends nothing while the outcome is not known.
    pressCancelOf(id);
    EXPECT_EQ(shownText(QStringLiteral("cancelQuestion")), QStringLiteral("<none>"));
    EXPECT_EQ(lost.onlyKeySent(), key);

    press(QStringLiteral("appointmentCancelVerify"));
    if (lost.made()) {
        ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'appuntamento risulta annullato.")));
    } else {
        ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'appuntamento non risulta annullato. Puoi annullarlo di nuovo.")));
        EXPECT_EQ(shown<QWidget>(QStringLiteral("appointmentCancelUnconfirmed")), nullptr);
        pressCancelOf(id);
        press(QStringLiteral("cancelYes"));
        ASSERT_TRUE(waitToast(QStringLiteral("Appuntamento annullato")));
    }
    settle();
    lost.expectSettledWith(key);
    EXPECT_FALSE(store->contains(intent));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("appointmentCancelUnconfirmed")), nullptr);
    EXPECT_EQ(sheet->items().at(indexOf(sheet, id)).value("status").toString(), QStringLiteral("canceled"));
}

INSTANTIATE_TEST_SUITE_P(LostReplies, AppointmentsSheetLostCancelTest,
                         ::testing::Values(testsupport::LostReply::Way::droppedAfterApplying,
                                           testsupport::LostReply::Way::badGatewayAfterApplying,
                                           testsupport::LostReply::Way::droppedBeforeHandling));

TEST_F(AppointmentsSheetTest, ThePacksCardRequestsAndWithdrawsAPackOneAtATime) {
    AppointmentsSheetContent* sheet = openSheet();
    ASSERT_TRUE(sheet);
    QWidget* card = shown<QWidget>(QStringLiteral("ptPacksCard"));
    ASSERT_TRUE(card);
    // The pack with Marco (6 of 10 left), the expired one, then the packs not asked for.
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("ptPackRow_own-pk-10")), QStringLiteral("ptPackSessions")),
              QStringList{QStringLiteral("6/10 sessioni")});
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("ptPackRow_own-pk-5")), QStringLiteral("ptPackTagText")), QStringList{QStringLiteral("Scaduto")});
    EXPECT_EQ(texts(card, QStringLiteral("ptPacksCatalogueTitle")), QStringList{QStringLiteral("Altri pacchetti")});
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("ptCatalogueRow_pk-prova-3")), QStringLiteral("ptCatalogueMeta")),
              QStringList{QStringLiteral("3 sessioni · senza scadenza · tutti i trainer")});

    // While a request runs every button of the card waits, the asked one says "Invio…".
    const QString request = QStringLiteral("/api/client/pt-packs/pk-prova-3/request");
    backend.script(QStringLiteral("POST"), request, fake::Reply::json(QJsonObject{{"id", "rq-61"}, {"status", "pending"}}).heldBack(), 1);
    shown<QWidget>(QStringLiteral("ptCatalogueRow_pk-prova-3"))->findChild<KitPressable*>(QStringLiteral("ptCatalogueRequest"))->activate();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(request) == 1; }));
    EXPECT_EQ(sheet->packBusyId(), std::optional<QString>(QStringLiteral("pk-prova-3")));
    for (AppActionButton* b : window->findChildren<AppActionButton*>(QStringLiteral("ptCatalogueRequest"))) {
        if (!b->isVisible()) continue;
        EXPECT_FALSE(b->isShownEnabled());
        if (b->label() != QStringLiteral("Richiedi")) { EXPECT_EQ(b->label(), QStringLiteral("Invio…")); }
    }
    backend.releaseHeld(request);
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta inviata: paga in reception e il pacchetto si attiva.")));
    settle();
    EXPECT_FALSE(sheet->packBusyId());
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), request).first().jsonObject().isEmpty()) << "no trainer is named";

    // A refusal shows the server's own text and leaves the lists as they were.
    const int packs = sheet->packs().size();
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/pt-packs/pk-sara-8/request"),
                   fake::Reply::detail(409, QStringLiteral("Hai già una richiesta aperta per questo pacchetto")), 1);
    shown<QWidget>(QStringLiteral("ptCatalogueRow_pk-sara-8"))->findChild<KitPressable*>(QStringLiteral("ptCatalogueRequest"))->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Hai già una richiesta aperta per questo pacchetto")));
    settle();
    EXPECT_EQ(sheet->packs().size(), packs);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ptCatalogueRow_pk-sara-8")));
}

TEST_F(AppointmentsSheetTest, ARequestWaitingForTheDeskCanBeWithdrawn) {
    // The demo's own request first, so that the list has one.
    std::shared_ptr<PtPackService> packs = c().read(ptPackServiceProvider);
    const QJsonObject sent = testsupport::run(packs->requestPack(QStringLiteral("pk-5")));
    const QString id = sent.value("id").toString();
    AppointmentsSheetContent* sheet = openSheet();
    ASSERT_TRUE(sheet);
    QWidget* pending = shown<QWidget>(QStringLiteral("ptPendingRow_") + id);
    ASSERT_TRUE(pending);
    EXPECT_EQ(texts(pending, QStringLiteral("ptPendingLine")), QStringList{QStringLiteral("5 sessioni · 185,00 € · in attesa: paga in reception")});
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ptCatalogueRow_pk-5"))) << "a pack asked for is not offered again";

    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/client/pt-packs/requests/") + id, fake::Reply::detail(500, QStringLiteral("x")), 1);
    pending->findChild<KitPressable*>(QStringLiteral("ptPendingCancel"))->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Annullamento non riuscito")));
    settle();
    shown<QWidget>(QStringLiteral("ptPendingRow_") + id)->findChild<KitPressable*>(QStringLiteral("ptPendingCancel"))->activate();
    // The withdrawal and the packs' reload answered: the row is gone (a redraw
    // on the way would hide it for a moment only).
    settle();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ptPendingRow_") + id));
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/client/pt-packs/requests/") + id), 2);
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("ptCatalogueRow_pk-5"))) << "offered again";
}

TEST_F(AppointmentsSheetTest, PrenotaClosesTheSheetAndOpensTheBookingWizard) {
    ASSERT_TRUE(openSheet());
    press(QStringLiteral("appointmentsBook"));
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(waitShown<BookAppointmentContent>(QStringLiteral("bookAppointmentSheet")));
}

}  // namespace

// A card booking of the wizard is paid once, against the demo backend's
// checkout (support/fake_booking_data.h): its checkout request carries the
// slot's kept key; a reply lost after the backend made the checkout, a 502
// after it, or a request dropped before the backend took it reads "Esito non
// confermato" with "Verifica", which looks the key up and opens the checkout
// it made (or, when nothing was made, sends the same key again), so the slot
// gets one appointment and one checkout whatever was lost.

#include "book_appointment_fixture.h"

#include "config/client_colors.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/fake_booking_data.h"
#include "support/lost_reply.h"
#include "widgets/booking/appointment_card_purchase.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/overlay_route.h"

#include <QJsonArray>

namespace appointment_card_purchase_test {

using namespace testsupport;

const QString kPost = QStringLiteral("POST");
const QString kCheckout = QStringLiteral("/api/client/appointment-checkout-session");

class AppointmentCardPurchaseTest : public BookAppointmentTest {
protected:
    void SetUp() override {
        // Pictures in the light look when asked for (MOVARA_SCREENSHOT_LOOK=light).
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        BookAppointmentTest::SetUp();
    }
    void TearDown() override {
        BookAppointmentTest::TearDown();
        ClientColors::setLight(false);
    }
    // A picture at the size asked for (MOVARA_SCREENSHOT_SIZE, "1000x700"), else the wizard's 1440x900.
    void picture(const QString& name) {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) return;
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2) window->resize(size.at(0).toInt(), size.at(1).toInt());
        shot(name);
    }
    MoneyIntentStore& intents() { return *c().read(moneyIntentsProvider); }
    // Sara, a free slot on a day of its own, by card; the request as the wizard makes it.
    booking::BookingRequest chooseSarasSlotByCard() {
        booking::BookingRequest request;
        EXPECT_TRUE(open());
        chooseType(QStringLiteral("training"));
        chooseProfessional(kSaraId);
        request.professionalId = kSaraId;
        request.date = unusedWeekday();
        chooseDay(request.date);
        request.time = firstFreeSlot();
        EXPECT_FALSE(request.time.isEmpty());
        chooseSlot(request.time);
        press(QStringLiteral("bookingPay_card"));
        return request;
    }
    // The appointments the backend made for that slot.
    QList<fake::BookedAppointment> madeFor(const booking::BookingRequest& request) {
        QList<fake::BookedAppointment> out;
        for (const fake::BookedAppointment& a : fake::bookedAppointments(backend.gym()))
            if (a.professionalId == request.professionalId && a.date == request.date.toString(Qt::ISODate) && a.startTime == request.time)
                out << a;
        return out;
    }
};

TEST_F(AppointmentCardPurchaseTest, ALostCheckoutReplyIsNotKnownAndVerificaOpensTheSameCheckoutNeverASecond) {
    using Way = LostReply::Way;
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"dropped after the backend made it", Way::droppedAfterApplying},
        {"a 502 after the backend made it", Way::badGatewayAfterApplying},
        {"dropped before the backend took it", Way::droppedBeforeHandling},
    };
    trustProfessionals();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        backend.clearRequests();
        opened.clear();
        const LostReply lost(backend, kPost, kCheckout, k.way);
        const booking::BookingRequest request = chooseSarasSlotByCard();
        const QString intent = appointment_card_purchase::intentOf(request);
        press(QStringLiteral("bookingSubmit"));

        // Not failed: not known, with "Verifica"; nothing opened, the key kept.
        ASSERT_TRUE(purchaseModalIs(QStringLiteral("Esito non confermato")));
        EXPECT_EQ(purchaseRetryLabel(), QStringLiteral("Verifica"));
        EXPECT_TRUE(opened.isEmpty());
        const QString key = lost.onlyKeySent();
        ASSERT_FALSE(key.isEmpty()) << "the checkout carries the slot's key";
        ASSERT_TRUE(intents().find(intent));
        EXPECT_EQ(intents().find(intent)->key, key);
        EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent));
        EXPECT_EQ(madeFor(request).size(), lost.made() ? 1 : 0);
        if (k.way == Way::droppedAfterApplying) picture(QStringLiteral("client-booking-card-unconfirmed"));

        // "Verifica": the checkout the key made opens (or, none made, the same key goes again).
        press(QStringLiteral("purchaseResultRetry"));
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return opened.size() == 1; }, 500));
        const QList<fake::BookedAppointment> made = madeFor(request);
        ASSERT_EQ(made.size(), 1) << "one appointment for the slot";
        EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/checkout/") + made.first().id)) << opened.first().toStdString();
        lost.expectSettledAskingAgainWith(key);

        // The card is authorised on the page: the booking ends, once.
        ASSERT_NO_FATAL_FAILURE(authoriseOpenedCheckout());
        ASSERT_TRUE(waitClosed());
        EXPECT_TRUE(toastText().startsWith(QStringLiteral("Prenotazione inviata · "))) << toastText().toStdString();
        ASSERT_EQ(madeFor(request).size(), 1);
        EXPECT_EQ(madeFor(request).first().paymentStatus, QStringLiteral("authorized"));
        EXPECT_FALSE(intents().contains(intent)) << "authorised: the key ends";
    }
}

// While the checkout request is on the wire nothing closes the wizard's
// purchase: neither Escape nor the wizard's own close.
TEST_F(AppointmentCardPurchaseTest, NothingDismissesTheCheckoutWhileItsRequestRuns) {
    trustProfessionals();
    backend.setAnswersHeld(true, kCheckout);
    const booking::BookingRequest request = chooseSarasSlotByCard();
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCheckout) == 1; }));
    settle();
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseOverlayCancel")), nullptr) << "no \"Annulla\" while the request runs";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();
    EXPECT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_NE(wizard(), nullptr);
    EXPECT_TRUE(intents().inFlight(appointment_card_purchase::intentOf(request)));
    backend.setAnswersHeld(false, kCheckout);
    backend.releaseHeld();
    ASSERT_NO_FATAL_FAILURE(authoriseOpenedCheckout());
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(madeFor(request).size(), 1);
}

TEST(AppointmentCardPurchaseRules, TheSlotsCardIsAuthorisedOnlyOnItsOwnAppointment) {
    booking::BookingRequest request;
    request.professionalId = QStringLiteral("t-1");
    request.date = QDate(2026, 3, 4);
    request.time = QStringLiteral("10:00");
    const auto row = [](const char* who, const char* day, const char* time, QJsonValue status) {
        return QJsonObject{{"trainer_id", who}, {"date", day}, {"start_time", time}, {"payment_status", status}};
    };
    const struct {
        const char* what;
        QJsonArray list;
        bool authorised;
    } cases[] = {
        {"authorised", {row("t-1", "2026-03-04", "10:00", "authorized")}, true},
        {"paid, with seconds", {row("t-1", "2026-03-04", "10:00:00", "paid")}, true},
        {"still unpaid", {row("t-1", "2026-03-04", "10:00", "unpaid")}, false},
        {"no status", {row("t-1", "2026-03-04", "10:00", QJsonValue())}, false},
        {"another slot", {row("t-1", "2026-03-04", "11:00", "authorized")}, false},
        {"another day", {row("t-1", "2026-03-05", "10:00", "authorized")}, false},
        {"another trainer", {row("t-2", "2026-03-04", "10:00", "authorized")}, false},
        {"not objects", {QJsonValue(3), QJsonValue("x")}, false},
        {"none", {}, false},
    };
    for (const auto& k : cases) EXPECT_EQ(appointment_card_purchase::authorisedIn(k.list, request), k.authorised) << k.what;
    EXPECT_NE(appointment_card_purchase::intentOf(request),
              appointment_card_purchase::intentOf([&] {
                  booking::BookingRequest other = request;
                  other.time = QStringLiteral("11:00");
                  return other;
              }()));
}

}  // namespace appointment_card_purchase_test

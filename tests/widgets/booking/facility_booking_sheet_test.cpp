// The facility booking: the cards' prices, occupancy and slot labels, the
// day strip, a slot answer of an earlier day never shown (or booked) for
// the chosen one, the booking request with its refusals, and the success
// view that closes the flow by itself.

#include "client_bookings_fixture.h"

#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/booking/facility_booking_sheet.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>

namespace {

using testsupport::ClientBookingsTest;
using testsupport::waitUntil;
namespace fb = facility_booking;

// Builds any small JSON object the tests need: facilities, types and slots. An empty list gives an
// empty object, and a repeated key keeps its last value.
QJsonObject facilityObj(std::initializer_list<QPair<QString, QJsonValue>> pairs) {
    QJsonObject o;
    for (const auto& p : pairs) o.insert(p.first, p.second);
    return o;
}

TEST(FacilityBooking, PricesOccupancyAndSlotLabelsFollowTheFacility) {
    // `fromRgba` keeps the alpha channel, which `fromRgb` would ignore, and QColor equality
    // compares alpha too.
    const QColor green = QColor::fromRgba(fb::kGreen), amber = QColor::fromRgba(fb::kAmber), red = QColor::fromRgba(fb::kRed);
    // The cases fix an order of precedence. A `client_price` of 0 beats a `price_per_slot` of 10
    // and reads "incluso", so the field's presence counts, not its being non-zero. `plan_included`
    // likewise beats a slot price of 12. Prices have two decimals and a comma: 7.5 becomes "7,50".
    struct PriceCase {
        const char* name;
        QJsonObject facility;
        QString text;
        QColor color;
    } prices[] = {
        {"the client's price wins even at 0", facilityObj({{"client_price", 0}, {"price_per_slot", 10}}), QStringLiteral("incluso"), green},
        {"a fractional price", facilityObj({{"price_per_slot", 7.5}}), QStringLiteral("da 7,50 €"), amber},
        {"a whole price", facilityObj({{"price_per_slot", 12}}), QStringLiteral("da 12,00 €"), amber},
        {"the plan covers it", facilityObj({{"plan_included", true}, {"price_per_slot", 12}}), QStringLiteral("Incluso nel tuo piano"), green},
        {"no price", facilityObj({}), QStringLiteral("incluso"), green},
    };
    for (const PriceCase& c : prices) {
        SCOPED_TRACE(c.name);
        const fb::PriceLabel p = fb::priceLabel(c.facility);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.color, c.color);
    }
    // With a capacity the colour follows the ratio: 15/20 is 0.75 and amber, 18/20 is 0.9 and red,
    // 0/20 stays neutral. Without a capacity the bare count is shown in green. A missing
    // `current_occupancy` gives no label at all, unlike a count of 0, which gives "0/20".
    struct OccupancyCase {
        const char* name;
        QJsonObject facility;
        std::optional<QString> text;
        std::optional<QColor> color;  // none: the neutral grey
    } occupancies[] = {
        {"nobody in", facilityObj({{"current_occupancy", 0}, {"max_participants", 20}}), QStringLiteral("0/20"), std::nullopt},
        {"three quarters", facilityObj({{"current_occupancy", 15}, {"max_participants", 20}}), QStringLiteral("15/20"), amber},
        {"nearly full", facilityObj({{"current_occupancy", 18}, {"max_participants", 20}}), QStringLiteral("18/20"), red},
        {"without a capacity", facilityObj({{"current_occupancy", 4}}), QStringLiteral("4 dentro"), green},
        {"not counted", facilityObj({{"max_participants", 20}}), std::nullopt, std::nullopt},
    };
    for (const OccupancyCase& c : occupancies) {
        SCOPED_TRACE(c.name);
        const std::optional<fb::Occupancy> o = fb::occupancy(c.facility);
        // Presence is compared first; the `continue` then skips the cases without a label, so
        // neither optional is dereferenced while empty.
        EXPECT_EQ(o.has_value(), c.text.has_value());
        if (!o || !c.text) continue;
        EXPECT_EQ(o->text, *c.text);
        // A case without a colour still checks something: the result must not be green, so an
        // empty room does not look like an open-ended count.
        if (c.color) EXPECT_EQ(o->color, *c.color);
        else EXPECT_NE(o->color, green);
    }
    // 9/12 is 0.75 and amber, 11/12 is about 0.92 and red. Without a capacity, 3 bookings read "3
    // prenotati" and 0 bookings have no label. A capacity of one is a case apart: 1/1 has no label
    // and stays green, although its ratio is 1.
    struct SlotCase {
        int booked;
        int max;
        std::optional<QString> label;
        std::optional<QColor> color;
    } slots[] = {
        {9, 12, QStringLiteral("9/12"), amber},  {11, 12, QStringLiteral("11/12"), red}, {0, 12, QStringLiteral("0/12"), std::nullopt},
        {3, 0, QStringLiteral("3 prenotati"), green}, {0, 0, std::nullopt, std::nullopt}, {1, 1, std::nullopt, green},
    };
    for (const SlotCase& c : slots) {
        // The outer `QString(...)` matters when Qt's string builder is enabled: `+` then yields a
        // builder object, which has no `toStdString()`.
        SCOPED_TRACE(QString(QString::number(c.booked) + QLatin1Char('/') + QString::number(c.max)).toStdString());
        const fb::SlotFill f = fb::slotFill(c.booked, c.max);
        EXPECT_EQ(f.label, c.label);
        // Here a missing colour means it is not checked, unlike in the occupancy cases above.
        if (c.color) { EXPECT_EQ(f.color, *c.color); }
    }
    // The strip from 25 March crosses into April; the weekday caps stay Italian.
    const QList<QDate> days = fb::dayStrip(QDate(2026, 3, 25));
    // The strip counts its starting day: 25 to 31 March are seven days and 1 to 7 April seven
    // more, so the last is the start plus 13.
    ASSERT_EQ(days.size(), 14);
    EXPECT_EQ(days.last(), QDate(2026, 4, 7));
    EXPECT_EQ(fb::weekdayCaps(QDate(2026, 3, 25)), QStringLiteral("MER"));
    EXPECT_EQ(fb::dayLabel(QDate(2026, 3, 25)), QStringLiteral("25 Mar"));
    EXPECT_EQ(fb::dayLabel(QDate(2026, 5, 1)), QStringLiteral("1 Mag"));
    // A type without an emoji gives its facilities the stadium.
    const QJsonObject typed = fb::facilityOfType(facilityObj({{"name", "Campo"}, {"activity_type_name", "x"}}), facilityObj({{"name", "Padel"}}));
    // The facility comes first and its type second. The type's name replaces the "x" the facility
    // carried itself.
    EXPECT_EQ(typed.value("activity_type_name").toString(), QStringLiteral("Padel"));
    EXPECT_EQ(typed.value("activity_type_emoji").toString(), QStringLiteral("\U0001F3DF\uFE0F"));
}

// Adds the opening of the booking flow, the address of a facility's slots and the choice of a day
// that can be booked.
class FacilityBookingFlowTest : public ClientBookingsTest {
protected:
    FacilityBookingFlow* openFlow() {
        openWith([](QWidget* w, core::ProviderContainer& c) { return showFacilityBookingSheet(w, c); });
        FacilityBookingFlow* flow = nullptr;
        // The assignment sits inside the condition on purpose: each poll looks the flow up again,
        // and `&&` keeps `loading()` from being called on null. If the wait times out the result
        // may be null or still loading, so callers assert it.
        EXPECT_TRUE(waitUntil([&] { return (flow = shown<FacilityBookingFlow>(QStringLiteral("facilityBookingFlow"))) && !flow->loading(); }));
        settle();
        return flow;
    }
    static QString slotsPath(const QString& facility) {
        return QStringLiteral("/api/client/facility/") + facility + QStringLiteral("/available-slots");
    }
    // The next day of the strip the gym is open (not a Sunday).
    static QDate openDay(int from) {
        // `from` counts days from today. Qt numbers Sunday as 7, so the loop moves on by one day
        // at most: on a Friday, `openDay(2)` lands on Sunday and returns Monday.
        QDate d = core::currentDate().addDays(from);
        while (d.dayOfWeek() == 7) d = d.addDays(1);
        return d;
    }
};

TEST_F(FacilityBookingFlowTest, TheFacilitiesOfEveryTypeAreListedWithTheirPricesAndPeopleInside) {
    signIn();
    FacilityBookingFlow* flow = openFlow();
    ASSERT_TRUE(flow);
    QStringList names;
    // The order matters beyond this check, since the cards are numbered by it: `facilityCard_2` is
    // the sauna and `facilityCard_3` the boxing room.
    for (const QJsonObject& f : flow->facilities()) names << f.value("name").toString();
    EXPECT_EQ(names, (QStringList{"Campo padel 1", "Campo padel 2", "Sauna finlandese", "Sala boxe"})) << "the types one after the other";
    // Facilities are asked for per activity type, and one opening must ask only once for this
    // type.
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/api/client/facility/facilities/at-boxe")), 1);
    QWidget* padel = shown<QWidget>(QStringLiteral("facilityCard_0"));
    ASSERT_TRUE(padel);
    EXPECT_EQ(texts(padel, QStringLiteral("facilityCardPrice")), QStringList{QStringLiteral("da 7,50 €")});
    EXPECT_EQ(texts(padel, QStringLiteral("facilityCardOccupancy")), QStringList{QStringLiteral("2/4")});
    EXPECT_TRUE(padel->findChild<QWidget*>(QStringLiteral("facilityRequiresBooking")));
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("facilityCard_2")), QStringLiteral("facilityCardPrice")),
              QStringList{QStringLiteral("Incluso nel tuo piano")});
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("facilityCard_3")), QStringLiteral("facilityCardPrice")), QStringList{QStringLiteral("incluso")});
    // A facility whose people are not counted shows no occupancy text, not a zero.
    EXPECT_TRUE(texts(shown<QWidget>(QStringLiteral("facilityCard_3")), QStringLiteral("facilityCardOccupancy")).isEmpty());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("facilityCard_3"))->findChild<QLabel*>(QStringLiteral("facilityCardType"))->text(),
              QStringLiteral("Sala boxe"));
    shot(QStringLiteral("facility-list"));

    // A failed list says so and loads everything again.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/facility/activity-types"), fake::Reply::json(QJsonObject{}), 1);
    press(QStringLiteral("facilityClose"));
    ASSERT_TRUE(waitClosed());
    // The list loads when the flow opens, hence the close and reopen. The pointer is replaced
    // because the earlier flow has been closed.
    flow = openFlow();
    EXPECT_EQ(shownText(QStringLiteral("facilityMessageText")), QStringLiteral("Impossibile caricare le strutture")) << "a reply that is no list";
    press(QStringLiteral("facilityRetry"));
    // All four facilities are back, so the retry went past the activity types and loaded each
    // type's facilities again.
    ASSERT_TRUE(waitUntil([&] { return flow->facilities().size() == 4; }));
}

TEST_F(FacilityBookingFlowTest, ASlotAnswerOfAnEarlierDayNeverReplacesTheChosenDaysSlots) {
    signIn();
    FacilityBookingFlow* flow = openFlow();
    ASSERT_TRUE(flow);
    const QDate first = openDay(1);
    // Counting from `first` instead of using `openDay(2)` keeps the two days apart. On a Saturday,
    // `openDay(1)` skips to Monday and `openDay(2)` is that same Monday; the offset here is 3,
    // which gives Tuesday.
    const QDate second = openDay(int(core::currentDate().daysTo(first)) + 1);
    press(QStringLiteral("facilityCard_0"));
    // The first day's answer waits while the client picks the next day.
    const QJsonArray late{facilityObj({{"start_time", "06:00"}, {"booked", 0}})};
    // Scripted for one request, so only one answer is held and the second day's request goes to
    // the demo backend. The 06:00 slot serves as a marker: if it is ever shown, the late answer
    // got through.
    backend.script(QStringLiteral("GET"), slotsPath(QStringLiteral("fac-padel-1")), fake::Reply::json(late).heldBack(), 1);
    press(QStringLiteral("facilityDay_") + first.toString(Qt::ISODate));
    // The second day must not be picked before the first request is held, or that request could
    // take the held reply instead.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(slotsPath(QStringLiteral("fac-padel-1"))) == 1; }));
    press(QStringLiteral("facilityDay_") + second.toString(Qt::ISODate));
    ASSERT_TRUE(waitUntil([&] { return !flow->slotsLoading(); }));
    const QList<QJsonObject> secondSlots = flow->slots();
    // An empty list would make the later comparison prove little, and there would be no slot to
    // book.
    ASSERT_FALSE(secondSlots.isEmpty());
    backend.releaseHeld();
    // Lets the flow handle the released answer before the checks; without this they could pass
    // simply because it had not arrived.
    settle();
    EXPECT_EQ(flow->selectedDay(), second);
    EXPECT_EQ(flow->slots(), secondSlots) << "the held answers changed nothing";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("facilitySlot_06:00")));

    // The chosen slot is booked for the day shown.
    QString start;
    // Takes the first slot with fewer than 4 bookings, 4 being the capacity this court's card
    // shows. The `isEmpty()` test stops later slots from replacing the one found.
    for (const QJsonObject& s : flow->slots())
        if (start.isEmpty() && s.value("booked").toInt() < 4) start = s.value("start_time").toString();
    ASSERT_FALSE(start.isEmpty());
    press(QStringLiteral("facilitySlot_") + start);
    EXPECT_EQ(shownText(QStringLiteral("facilityConfirmText")),
              QStringLiteral("Conferma · ") + fb::dayLabel(second) + QStringLiteral(" · ") + start);
    shot(QStringLiteral("facility-slots"));
    press(QStringLiteral("facilityConfirm"));
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/client/facility/bookings")), 1);
    // The whole body is compared, so an extra or missing field fails as well as a wrong date. The
    // date must be the second day, not the one whose answer came late.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/facility/bookings")).first().jsonObject(),
              (QJsonObject{{"facility_id", "fac-padel-1"}, {"date", second.toString(Qt::ISODate)}, {"start_time", start}}));
    ASSERT_TRUE(flow->done());
    EXPECT_EQ(shownText(QStringLiteral("facilitySuccessLine")),
              QStringLiteral("Campo padel 1 · ") + fb::dayLabel(second) + QStringLiteral(" · ") + start);
    // The success view must stay up at first; only the passing of time closes it, as the next step
    // shows by moving the test's clock instead of really waiting.
    EXPECT_FALSE(closed->done);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1400));
    ASSERT_TRUE(waitClosed()) << "the success view closes the flow by itself";
}

TEST_F(FacilityBookingFlowTest, ARefusedBookingKeepsTheFacilityAndTheDayAndSaysWhy) {
    signIn();
    FacilityBookingFlow* flow = openFlow();
    ASSERT_TRUE(flow);
    const QDate day = openDay(2);
    press(QStringLiteral("facilityCard_1"));
    press(QStringLiteral("facilityDay_") + day.toString(Qt::ISODate));
    // 409 and 400 both mean the slot cannot be had, so they share a message and reload the slots.
    // A 500 says nothing about the slot, so it has its own message and reloads nothing.
    struct Case {
        const char* name;
        fake::Reply reply;
        QString toast;
        bool reloads;
    } cases[] = {
        {"taken meanwhile", fake::Reply::detail(409, QStringLiteral("Slot non più disponibile")),
         QStringLiteral("Questo orario non è più disponibile"), true},
        {"refused as invalid", fake::Reply::detail(400, QStringLiteral("Slot non valido")), QStringLiteral("Questo orario non è più disponibile"),
         true},
        {"another failure", fake::Reply::detail(500, QStringLiteral("giù")), QStringLiteral("Prenotazione non riuscita, riprova"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again in each round, because a reload in the previous one may have replaced the
        // list and has cleared the chosen time.
        const QString start = flow->slots().first().value("start_time").toString();
        press(QStringLiteral("facilitySlot_") + start);
        ASSERT_EQ(flow->selectedSlot(), std::optional<QString>(start));
        // Refuses one booking only, so each case's reply is used up by its own confirmation.
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/facility/bookings"), c.reply, 1);
        // Counted just before confirming, so that loads from opening the day or from earlier
        // rounds are not taken for this round's reload.
        const int loads = requestsTo(QStringLiteral("GET"), slotsPath(QStringLiteral("fac-padel-2")));
        press(QStringLiteral("facilityConfirm"));
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("error")) << "a failure never looks like a confirmation";
        // Comparing two booleans checks both directions: a refused slot must trigger a reload and
        // the 500 must not.
        EXPECT_EQ(requestsTo(QStringLiteral("GET"), slotsPath(QStringLiteral("fac-padel-2"))) > loads, c.reloads);
        // After the 500 the chosen time stays, so the client can confirm again without picking it
        // anew.
        EXPECT_EQ(flow->selectedSlot().has_value(), !c.reloads) << "a reload clears the chosen time";
        EXPECT_EQ(flow->selectedDay(), day);
        // Asserted first because the next line reads through the optional facility.
        ASSERT_TRUE(flow->facility());
        EXPECT_EQ(flow->facility()->value("id").toString(), QStringLiteral("fac-padel-2"));
        EXPECT_FALSE(flow->done());
    }
}

}  // namespace

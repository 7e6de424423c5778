// The booking rules apart from any view: times, prices and money texts, the
// professionals of each type, overlaps with the client's appointments, the
// reason of a failed booking and the request bodies.

#include "models/booking_rules.h"

#include "core/http_types.h"
#include "l10n/app_lang.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace booking;

namespace {

// Builds the failure without throwing it, since bookingErrorReason takes an exception_ptr. The
// body is an already parsed JSON value, so a text body such as "Bad gateway" is a JSON string
// here.
std::exception_ptr httpFailure(int status, const QJsonValue& body) {
    http::HttpResponse reply;
    reply.statusCode = status;
    reply.data = body;
    return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, reply, QStringLiteral("failed")));
}

// The language and the role live in AppLang's static state, shared by every test of the process.
// Tests that touch them use this fixture so that their change does not reach the next one.
class BookingRulesTest : public ::testing::Test {
protected:
    // gtest runs this even after a failed check, so a test that stops while English is set still
    // leaves Italian and an empty role behind.
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
    }
};

TEST_F(BookingRulesTest, TimesReadAndWritten) {
    struct Case {
        const char* text;
        std::optional<int> minutes;
    };
    // "9:30" is 9 * 60 + 30 = 570. Seconds are ignored and blanks around the text are trimmed. The
    // hour has no upper limit, so "25:00" gives 1500, but the minutes need two digits and the
    // separator must be a colon; anything else gives no value instead of 0, which would mean
    // midnight.
    const Case reads[] = {{"9:30", 570}, {"09:30", 570}, {"09:30:00", 570}, {" 18:05 ", 1085}, {"25:00", 1500},
                          {"9.30", std::nullopt}, {"", std::nullopt}, {"ore 9:30", std::nullopt}, {"9:3", std::nullopt}};
    for (const Case& c : reads) EXPECT_EQ(hmToMinutes(QString::fromLatin1(c.text)), c.minutes) << c.text;
    struct Write {
        int minutes;
        const char* text;
    };
    // Hours wrap at a full day: 1470 is 24 * 60 + 30 and is written "00:30". The two functions are
    // therefore not exact inverses: "25:00" reads as 1500, which would not be written back as
    // "25:00".
    const Write writes[] = {{0, "00:00"}, {570, "09:30"}, {1470, "00:30"}, {1439, "23:59"}, {-30, "00:30"}};
    for (const Write& w : writes) EXPECT_EQ(minutesToHm(w.minutes), QString::fromLatin1(w.text)) << w.minutes;
}

TEST_F(BookingRulesTest, PricesDiscountsAndMoneyTexts) {
    // The rate is per hour and may be missing. "full" is the price before the offer, "pay" the
    // price after it.
    struct Case {
        const char* name;
        std::optional<double> rate;
        int minutes;
        std::optional<QJsonObject> offer;
        double full;
        double pay;
    };
    const QJsonObject percent20{{"discount_type", "percent"}, {"discount_value", 20}};
    // 50 an hour for 90 minutes is 75, and 20 % off takes 15, leaving 60. A fixed discount of 50
    // on a price of 20 stops at 0 and never goes negative. A value of 0, a missing value or an
    // unknown type leaves the full price, and without a rate there is nothing to discount.
    const Case cases[] = {
        {"50 an hour for 90 minutes, 20 %", 50.0, 90, percent20, 75.0, 60.0},
        {"capitals work like percent", 50.0, 60, QJsonObject{{"discount_type", "PERCENT"}, {"discount_value", 10}}, 50.0, 45.0},
        {"a fixed discount larger than the price", 40.0, 30, QJsonObject{{"discount_type", "fixed"}, {"discount_value", 50}}, 20.0, 0.0},
        {"a fixed discount", 40.0, 60, QJsonObject{{"discount_type", "fixed"}, {"discount_value", 10}}, 40.0, 30.0},
        {"value 0", 40.0, 60, QJsonObject{{"discount_type", "percent"}, {"discount_value", 0}}, 40.0, 40.0},
        {"value missing", 40.0, 60, QJsonObject{{"discount_type", "percent"}}, 40.0, 40.0},
        {"another type", 40.0, 60, QJsonObject{{"discount_type", "bogo"}, {"discount_value", 50}}, 40.0, 40.0},
        {"no offer", 40.0, 120, std::nullopt, 80.0, 80.0},
        {"no rate", std::nullopt, 60, percent20, 0.0, 0.0},
        {"a rate of 0", 0.0, 60, percent20, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(sessionPrice(c.rate, c.minutes), c.full);
        // The discount works on the result of sessionPrice, so a fixed amount is taken once from
        // the whole session, not from each hour.
        EXPECT_DOUBLE_EQ(discountedPrice(sessionPrice(c.rate, c.minutes), c.offer), c.pay);
    }
    EXPECT_EQ(centsOf(60.0), 6000);
    // 0.125 is exact in binary, so it gives exactly 12.5 cents and truly tests the half: it rounds
    // away from zero, to 13 here and to -13 below.
    EXPECT_EQ(centsOf(0.125), 13);
    EXPECT_EQ(centsOf(-0.125), -13);
}

TEST_F(BookingRulesTest, ChipsRatesAndIntervalLabels) {
    struct Chip {
        QJsonObject offer;
        const char* text;
    };
    // A whole percentage has no decimals and a broken one uses a comma, while a fixed discount is
    // written as money with two decimals. An empty text means there is no chip to show: for a
    // value of 0, an unknown type or an offer without keys.
    const Chip chips[] = {
        {QJsonObject{{"discount_type", "percent"}, {"discount_value", 15}}, "-15%"},
        {QJsonObject{{"discount_type", "percent"}, {"discount_value", 12.5}}, "-12,5%"},
        {QJsonObject{{"discount_type", "fixed"}, {"discount_value", 5}}, "-5,00 €"},
        {QJsonObject{{"discount_type", "fixed"}, {"discount_value", 0}}, ""},
        {QJsonObject{{"discount_type", "other"}, {"discount_value", 5}}, ""},
        {QJsonObject{}, ""},
    };
    // Read as UTF-8 because of the euro sign, which Latin-1 would turn into several wrong
    // characters.
    for (const Chip& c : chips) EXPECT_EQ(discountChip(c.offer), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(rateLabel(QJsonValue(40)), QStringLiteral("40,00 €/ora"));
    EXPECT_EQ(rateLabel(QJsonValue(37.5)), QStringLiteral("37,50 €/ora"));
    // A rate of 0 and a missing rate both show that the professional is available instead of a
    // price of 0,00 €.
    EXPECT_EQ(rateLabel(QJsonValue(0)), QStringLiteral("Disponibile"));
    EXPECT_EQ(rateLabel(QJsonValue()), QStringLiteral("Disponibile"));
    struct Interval {
        const char* key;
        const char* it;
        const char* en;
    };
    // An unknown interval and an empty one give an empty text in both languages, not the raw key.
    const Interval intervals[] = {{"monthly", "al mese", "per month"},     {"trimester", "ogni 3 mesi", "every 3 months"},
                                  {"quadrimester", "ogni 4 mesi", "every 4 months"}, {"yearly", "all'anno", "per year"},
                                  {"weekly", "", ""},                       {"", "", ""}};
    for (const Interval& i : intervals) EXPECT_EQ(intervalLabel(QString::fromLatin1(i.key)), QString::fromUtf8(i.it)) << i.key;
    // From here on the test runs in English, so the Italian checks have to come before this point.
    // TearDown puts both settings back.
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    for (const Interval& i : intervals) EXPECT_EQ(intervalLabel(QString::fromLatin1(i.key)), QString::fromUtf8(i.en)) << i.key;
    // The month name follows the current language: the same day reads "5 marzo 2026" in the test
    // of the form's dates.
    EXPECT_EQ(longDate(QStringLiteral("2026-03-05")), QStringLiteral("5 March 2026"));
    EXPECT_EQ(rateLabel(QJsonValue(0)), QStringLiteral("Available"));
}

// Separates the fixed formats, which take a QDate, from longDate, which takes the server's text
// and may find no date in it.
TEST_F(BookingRulesTest, DatesOfTheForm) {
    // This is the form the request bodies below send as "date"; the slash form is for reading.
    EXPECT_EQ(isoDay(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(slashDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(shortDate(QDate(2026, 3, 5)), QStringLiteral("Gio 5 Mar"));
    EXPECT_EQ(longDate(QStringLiteral("2026-03-05")), QStringLiteral("5 marzo 2026"));
    // Only the day part counts. At 23:30 on the last day of the year any shift between time zones
    // could move the result into January.
    EXPECT_EQ(longDate(QStringLiteral("2026-12-31T23:30:00")), QStringLiteral("31 dicembre 2026"));
    // No date gives no value, so a caller can tell it from a text worth showing.
    EXPECT_EQ(longDate(QString()), std::nullopt);
    EXPECT_EQ(longDate(QStringLiteral("domani")), std::nullopt);
    // Each part drops out alone: a blank name loses "con", and an invalid QDate loses the weekday
    // and the day. Seconds are cut, so "09:30:00" shows as "09:30".
    const struct {
        QDate day;
        const char* time;
        const char* who;
        const char* shown;
    } booked[] = {{QDate(2026, 1, 6), "17:00", "Sara Colombo", "martedì 6 gennaio alle 17:00 con Sara Colombo"},
                  {QDate(2026, 3, 1), "09:30:00", " ", "domenica 1 marzo alle 09:30"},
                  {QDate(), "18:00", "Marco Bianchi", "alle 18:00 con Marco Bianchi"}};
    for (const auto& b : booked)
        EXPECT_EQ(bookedWhen(b.day, QString::fromLatin1(b.time), QString::fromUtf8(b.who)), QString::fromUtf8(b.shown)) << b.shown;
}

// The five professionals differ in role, sub-role and rate so that each type picks a different
// set, always in the order of the input.
TEST_F(BookingRulesTest, ProfessionalsOfEachType) {
    const QJsonObject trainer{{"id", "t1"}, {"role", "trainer"}, {"session_rate", 40}};
    const QJsonObject cheapTrainer{{"id", "t2"}, {"session_rate", 30}};  // no role: in no type (missing is the empty text)
    // Working for 0 keeps t3 in the lists but out of the lowest rate.
    const QJsonObject freeTrainer{{"id", "t3"}, {"role", "trainer"}, {"session_rate", 0}};
    // The sub-role moves t4 from training to nutrition, yet the role still makes t4 a trainer for
    // courses.
    const QJsonObject subNutritionist{{"id", "t4"}, {"role", "trainer"}, {"sub_role", "nutritionist"}, {"session_rate", 20}};
    const QJsonObject nutritionist{{"id", "n1"}, {"role", "nutritionist"}, {"session_rate", 65}};
    const QList<QJsonObject> all{trainer, cheapTrainer, freeTrainer, subNutritionist, nutritionist};
    struct Case {
        QString type;
        QStringList ids;
        std::optional<double> lowest;
    };
    // Training has the rates 40 and 0, and the 0 is passed over, so 40 is the lowest. Nutrition
    // has 20 and 65; courses have 40, 0 and 20, so both give 20. The 30 of t2 shows up nowhere,
    // since t2 belongs to no type.
    const Case cases[] = {
        {kTraining, {"t1", "t3"}, 40.0},
        {kNutrition, {"t4", "n1"}, 20.0},
        {kCourse, {"t1", "t3", "t4"}, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        QStringList ids;
        for (const QJsonObject& p : professionalsOfType(all, c.type)) ids << textOf(p.value("id"));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(minRateForType(all, c.type), c.lowest);
    }
    // With only a rate of 0 there is no lowest rate, not a lowest rate of 0.
    EXPECT_EQ(minRateForType({freeTrainer}, kTraining), std::nullopt);
    // Booked as a trainer all the same: the role read for booking defaults to "trainer".
    EXPECT_EQ(professionalRole(cheapTrainer), QStringLiteral("trainer"));
    // The username stands in only when there is no name; with both, the name wins.
    EXPECT_EQ(professionalName(QJsonObject{{"username", "sara"}}), QStringLiteral("sara"));
    EXPECT_EQ(professionalName(QJsonObject{{"name", "Sara C"}, {"username", "sara"}}), QStringLiteral("Sara C"));
}

TEST_F(BookingRulesTest, OverlapsWithTheClientsAppointments) {
    const QString day = QStringLiteral("2026-04-10");
    // A null end or duration leaves the key out of the appointment altogether, and an empty date
    // means the common day. The start also serves as the id.
    auto appointment = [&](const char* start, QJsonValue end, QJsonValue duration, const char* status = "confirmed",
                           QString date = QString()) {
        QJsonObject a{{"id", start}, {"date", date.isEmpty() ? day : date}, {"start_time", start}, {"status", status}};
        if (!end.isNull()) a.insert("end_time", end);
        if (!duration.isNull()) a.insert("duration", duration);
        return a;
    };
    struct Case {
        const char* name;
        QJsonObject existing;
        const char* time;
        int duration;
        bool overlaps;
    };
    // A booking covers its start but not its end. 18:00 to 19:00 meets 18:30 to 19:30, while 17:30
    // to 18:30 only touches it and is free. Without an end the duration counts, and without a
    // usable duration 60 minutes: 10:00 then lasts until 11:00, so 10:45 collides and 11:00 does
    // not. Cancelled, declined and rejected ones never block, in any case of letters. A time that
    // cannot be read gives no conflict.
    const Case cases[] = {
        {"inside", appointment("18:30", "19:30", QJsonValue()), "18:00", 60, true},
        {"touching before", appointment("18:30", "19:30", QJsonValue()), "17:30", 60, false},
        {"touching after", appointment("18:30", "19:30", QJsonValue()), "19:30", 30, false},
        {"end from the duration", appointment("10:00", QJsonValue(), 30), "10:15", 30, true},
        {"duration not a number: 60", appointment("10:00", QJsonValue(), "lunga"), "10:45", 30, true},
        {"no duration: 60", appointment("10:00", QJsonValue(), QJsonValue()), "11:00", 30, false},
        {"cancelled", appointment("18:30", "19:30", QJsonValue(), "cancelled"), "18:00", 60, false},
        {"declined", appointment("18:30", "19:30", QJsonValue(), "DECLINED"), "18:00", 60, false},
        {"rejected", appointment("18:30", "19:30", QJsonValue(), "rejected"), "18:00", 60, false},
        {"another day", appointment("18:30", "19:30", QJsonValue(), "pending", "2026-04-11"), "18:00", 60, false},
        {"a date with a time", appointment("18:30", "19:30", QJsonValue(), "pending", "2026-04-10T00:00:00"), "18:00", 60, true},
        {"an unreadable start", appointment("sera", "19:30", QJsonValue()), "18:00", 60, false},
        {"an unreadable new time", appointment("18:30", "19:30", QJsonValue()), "dopo", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is the appointment in the way, not just a yes or no, because conflictMessage
        // needs its times and its professional.
        const std::optional<QJsonObject> found = findSlotConflict({c.existing}, day, QString::fromLatin1(c.time), c.duration);
        EXPECT_EQ(found.has_value(), c.overlaps);
    }
    // "_kind" chooses between the trainer and the nutritionist wording, and the name comes from
    // the key that belongs to that kind.
    QJsonObject withTrainer = appointment("18:30", "19:30", QJsonValue());
    withTrainer.insert("trainer_name", "Marco Bianchi");
    withTrainer.insert("_kind", "trainer");
    EXPECT_EQ(conflictMessage(withTrainer, QStringLiteral("18:00"), 60),
              QStringLiteral("Il nuovo appuntamento (18:00–19:00) si sovrappone a quello che hai già con il trainer Marco Bianchi "
                             "(18:30–19:30) nello stesso giorno. Vuoi prenotare comunque?"));
    // This one has no end_time, so the message must work out 10:00 + 30 minutes = 10:30, as the
    // overlap check does. The new time "9:30" also comes out as "09:30", padded like the others.
    QJsonObject withNutritionist = appointment("10:00", QJsonValue(), 30);
    withNutritionist.insert("nutritionist_name", "Francesca Ferrari");
    withNutritionist.insert("_kind", "nutrition");
    EXPECT_EQ(conflictMessage(withNutritionist, QStringLiteral("9:30"), 60),
              QStringLiteral("Il nuovo appuntamento (09:30–10:30) si sovrappone a quello che hai già con il nutrizionista "
                             "Francesca Ferrari (10:00–10:30) nello stesso giorno. Vuoi prenotare comunque?"));
}

TEST_F(BookingRulesTest, TheReasonOfARefusedBooking) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString reason;
    };
    // In a validation list the last part of "loc" names the field, so "body" is left out. Without
    // a place the message stands alone, and without a message a general one is used. A "detail",
    // "message" or "error" text is shown as it is. A body that has none of them, or is no map,
    // falls back to the status code; without any reply the connection is blamed, and other
    // exceptions give their own text.
    const Case cases[] = {
        {"a validation list", httpFailure(422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "start_time"}},
                                                                                          {"msg", "orario non valido"}}}}}),
         QStringLiteral("Campo \"start_time\" non valido: orario non valido")},
        {"a validation entry without place", httpFailure(422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"msg", "no"}}}}}),
         QStringLiteral("no")},
        {"a validation entry without message",
         httpFailure(422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "date"}}}}}}),
         QStringLiteral("Campo \"date\" non valido: campo non valido")},
        {"a detail", httpFailure(409, QJsonObject{{"detail", "Slot non disponibile"}}), QStringLiteral("Slot non disponibile")},
        {"a message", httpFailure(400, QJsonObject{{"message", "Trainer assente"}}), QStringLiteral("Trainer assente")},
        {"an error", httpFailure(400, QJsonObject{{"error", "Boom"}}), QStringLiteral("Boom")},
        {"nothing to say", httpFailure(500, QJsonObject{}), QStringLiteral("errore 500 dal server")},
        {"a text body", httpFailure(502, QJsonValue("Bad gateway")), QStringLiteral("errore 502 dal server")},
        {"no reply", std::make_exception_ptr(http::HttpError(http::ErrorKind::connectionError, {}, std::nullopt, "offline")),
         QStringLiteral("connessione assente o lenta")},
        {"not an http error", std::make_exception_ptr(std::runtime_error("rotto")), QStringLiteral("rotto")},
    };
    for (const Case& c : cases) EXPECT_EQ(bookingErrorReason(c.error), c.reason) << c.name;
}

// One request is changed step by step and read by three builders, so the order matters: each check
// sees all the changes made above it.
TEST_F(BookingRulesTest, TheRequestBodies) {
    BookingRequest r;
    r.professionalId = QStringLiteral("t1");
    r.date = QDate(2026, 4, 10);
    r.time = QStringLiteral("18:00");
    r.duration = 90;
    r.sessionRate = 40;
    r.paymentMethod = QStringLiteral("cash");
    r.offerId = QStringLiteral("of-1");
    // Comparing whole objects also rules out extra keys: the offer is set on the request but must
    // not appear here. Missing notes are sent as an explicit null, not left out.
    EXPECT_EQ(bookingBody(r), (QJsonObject{{"trainer_id", "t1"}, {"date", "2026-04-10"}, {"start_time", "18:00"},
                                           {"duration", 90}, {"notes", QJsonValue()}, {"payment_method", "cash"}}));
    // The checkout body is the mirror image: it carries the offer and has no payment method.
    EXPECT_EQ(checkoutBody(r), (QJsonObject{{"trainer_id", "t1"}, {"date", "2026-04-10"}, {"start_time", "18:00"},
                                            {"duration", 90}, {"notes", QJsonValue()}, {"offer_id", "of-1"}}));
    r.notes = QStringLiteral("Spalle");
    // Paying with a pack sends a null payment method although the request still says "cash", and
    // the offer is left out too.
    EXPECT_EQ(packBookingBody(r), (QJsonObject{{"trainer_id", "t1"}, {"date", "2026-04-10"}, {"start_time", "18:00"},
                                               {"duration", 90}, {"notes", "Spalle"}, {"payment_method", QJsonValue()}}));
    r.sessionRate = 0;
    // A free session has no payment method. The key must be there with a null: a missing key would
    // read as undefined, which is not equal to null.
    EXPECT_EQ(bookingBody(r).value("payment_method"), QJsonValue());
    r.nutritionist = true;
    // The rate goes back above 0, so what is missing below is due to the nutritionist and not to a
    // free session.
    r.sessionRate = 65;
    const QJsonObject nutrition = checkoutBody(r);
    // The same professionalId moves to another key, and trainer_id must be gone, not null. The
    // offer "of-1" is still set on the request but is not sent for a nutritionist.
    EXPECT_EQ(nutrition.value("nutritionist_id"), QJsonValue("t1"));
    EXPECT_FALSE(nutrition.contains("trainer_id"));
    EXPECT_FALSE(nutrition.contains("offer_id"));
    EXPECT_FALSE(nutrition.contains("payment_method"));
}

}  // namespace

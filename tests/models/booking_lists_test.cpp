// The rows of the appointments sheet made of the backend's three lists, and
// the texts of their cancel windows, cancel dialogs, status badges and
// personal-training packs.

#include "models/booking_lists.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace {

namespace bl = booking_lists;

// A key given twice keeps its last value, because insert replaces what is already there. A
// QJsonValue() in a pair stays in the object as an explicit null, which the cases below use to
// tell a null key from a missing one.
QJsonObject bookingObj(std::initializer_list<QPair<QString, QJsonValue>> pairs) {
    QJsonObject o;
    for (const auto& p : pairs) o.insert(p.first, p.second);
    return o;
}

// Runs the merge and hands back each row as its JSON map, in the merge's order, so the tests can
// compare ids and keys directly. It returns a value, so the check inside has to be an EXPECT:
// gtest's ASSERT macros only compile in functions returning void.
QList<QJsonObject> mergedRows(const QJsonArray& appointments, const QJsonArray& lessons, const QJsonArray& facilities) {
    QList<QJsonObject> rows;
    for (const bl::BookingRow& row : bl::mergeBookings(appointments, lessons, facilities)) {
        const QJsonObject json = row.toJson();
        // toString() gives an empty text for a JSON number, so this also demands that the map
        // holds the id as text. Facility booking 9, sent as a number, has to appear as
        // "facility_9" in both places.
        EXPECT_EQ(row.id(), json.value("id").toString()) << "the row's id without the map is the map's id";
        rows.append(json);
    }
    return rows;
}

// Covers the order of the rows, the defaults each kind fills in, and what happens to items that
// cannot become a row. The later checks address rows by their place in the expected order, so
// adding a booking here shifts their indexes.
TEST(BookingLists, TheThreeListsBecomeOneListOfRowsByDateAndTime) {
    // a-1 has only a start_time, while a-2 has both time keys with different values, so the row
    // shows which one was taken. a-2 is also cancelled: an appointment in that state stays in the
    // list, unlike a cancelled facility booking.
    const QJsonArray appointments{
        bookingObj({{"id", "a-1"}, {"date", "2026-03-05"}, {"start_time", "09:30"}, {"session_type", "PT"}, {"status", "confirmed"},
             {"can_cancel", true}, {"price", 40}}),
        bookingObj({{"id", "a-2"}, {"date", "2026-03-04"}, {"time", "18:00"}, {"start_time", "17:00"}, {"status", "canceled"}})};
    // The ids are numbers here and become the texts "course_77" and "course_78". Lesson 78 carries
    // no course and no trainer name, so it reaches the fallback texts.
    const QJsonArray lessons{bookingObj({{"lesson_id", 77}, {"date", "2026-03-05"}, {"time", "07:30"}, {"course_name", "Yoga"},
                                  {"trainer_name", "Sara Colombo"}}),
                             bookingObj({{"lesson_id", 78}, {"date", "2026-03-06"}, {"time", "12:00"}})};
    // Four different fates: fb-1 has a title of blanks only, fb-2 is cancelled and drops out, fb-3
    // has neither title nor facility name, and the last item is a plain text that is skipped
    // without failing the merge.
    const QJsonArray facilities{bookingObj({{"id", "fb-1"}, {"date", "2026-03-05"}, {"start_time", "19:00"}, {"title", "   "},
                                     {"facility_name", "Campo padel 1"}, {"status", "confirmed"}}),
                                bookingObj({{"id", "fb-2"}, {"date", "2026-03-05"}, {"start_time", "08:00"}, {"status", "canceled"}}),
                                bookingObj({{"id", "fb-3"}, {"date", "2026-03-07"}, {"start_time", "10:00"}}),
                                QJsonValue(QStringLiteral("not a booking"))};
    const QList<QJsonObject> rows = mergedRows(appointments, lessons, facilities);
    QStringList order;
    for (const QJsonObject& r : rows) order << r.value("id").toString();
    // The date decides first, then the time: a-2 leads with 4 March although its 18:00 is late,
    // and 5 March then runs 07:30, 09:30, 19:00. Appointments keep their bare id, while lessons
    // and facility bookings get a prefix, so equal server ids from different lists cannot collide.
    EXPECT_EQ(order, (QStringList{"a-2", "course_77", "a-1", "facility_fb-1", "course_78", "facility_fb-3"}))
        << "a cancelled facility booking and an item that is no map are left out";

    // Each kind reads its own keys.
    const QJsonObject appointment = rows.at(2);
    EXPECT_EQ(appointment.value("time").toString(), QStringLiteral("09:30")) << "no \"time\": the start time";
    EXPECT_EQ(appointment.value("price").toInt(), 40) << "every other key of the server stays";
    // An appointment is recognised by an empty kind; lessons answer "course".
    EXPECT_TRUE(bl::rowKind(appointment).isEmpty());
    EXPECT_EQ(rows.at(0).value("time").toString(), QStringLiteral("18:00")) << "\"time\" wins over the start time";
    const QJsonObject yoga = rows.at(1);
    EXPECT_EQ(bl::rowKind(yoga), QStringLiteral("course"));
    EXPECT_EQ(yoga.value("session_type").toString(), QStringLiteral("Yoga"));
    // The lesson came without a status and without a can_cancel flag, so a bare lesson has to read
    // as confirmed and cancellable.
    EXPECT_EQ(yoga.value("status").toString(), QStringLiteral("confirmed"));
    EXPECT_TRUE(bl::canCancel(yoga));
    // The server's own number survives next to the prefixed text id, so the lesson can still be
    // addressed by it.
    EXPECT_EQ(yoga.value("lesson_id").toInt(), 77);
    EXPECT_EQ(rows.at(4).value("session_type").toString(), QStringLiteral("Corso di gruppo"));
    // toString() is empty for a missing key as well as for an empty text, so this line accepts
    // either form.
    EXPECT_EQ(rows.at(4).value("trainer_name").toString(), QString());
    EXPECT_EQ(rows.at(3).value("session_type").toString(), QStringLiteral("Campo padel 1")) << "a blank title: the facility";
    // The id without its prefix is kept under a key of its own; "id" holds "facility_fb-1" in the
    // same row.
    EXPECT_EQ(rows.at(3).value("facility_booking_id").toString(), QStringLiteral("fb-1"));
    // With no title and no facility name the row falls back to a generic word, as the nameless
    // lesson does with its own.
    EXPECT_EQ(rows.at(5).value("session_type").toString(), QStringLiteral("Struttura"));
    // a-2 is listed but not active, so being in the merged list says nothing about whether a
    // booking still stands.
    EXPECT_FALSE(bl::isActiveRow(rows.at(0)));

    // An appointment or a lesson that is no map fails the whole list.
    EXPECT_THROW(bl::mergeBookings(QJsonArray{QJsonValue(3)}, {}, {}), bl::BookingListError);
    // A null among the lessons throws just as the number 3 among the appointments does. Only the
    // facilities list tolerates such an item.
    EXPECT_THROW(bl::mergeBookings({}, QJsonArray{QJsonValue()}, {}), bl::BookingListError);
}

// Ties and odd keys: equal date and time keep the lists' order (appointments,
// then lessons, then facilities, each as the server sent it); a missing or
// non-text date or time sorts as its text ("" for none, a number as written).
TEST(BookingLists, EqualKeysKeepTheListsOrderAndOddKeysSortAsTheirText) {
    // The order lists the row ids after merging, prefixes included.
    struct Case {
        const char* name;
        QJsonArray appointments, lessons, facilities;
        QStringList order;
    };
    // It has a time but no date, so its date sorts as "" and it comes before every dated row,
    // whatever its time.
    const QJsonObject noDate = bookingObj({{"id", "a-none"}, {"start_time", "09:00"}});
    // In the last case a-1 and facility_9 both have the time "" and keep the lists' order. a-3 has
    // a null "time", which counts as missing, so its 07:00 start puts it after them. Course 6 has
    // its date as a number, whose text "20260305" is compared with "2026-03-05": the first
    // difference is "0" against "-", and "0" is the greater character, so it goes last despite its
    // 06:00.
    const Case cases[] = {
        {"one time in all three lists",
         {bookingObj({{"id", "a-1"}, {"date", "2026-03-05"}, {"start_time", "09:00"}}),
          bookingObj({{"id", "a-2"}, {"date", "2026-03-05"}, {"time", "09:00"}})},
         {bookingObj({{"lesson_id", 5}, {"date", "2026-03-05"}, {"time", "09:00"}})},
         {bookingObj({{"id", "fb-1"}, {"date", "2026-03-05"}, {"start_time", "09:00"}})},
         {"a-1", "a-2", "course_5", "facility_fb-1"}},
        {"a later list's earlier booking goes first",
         {bookingObj({{"id", "a-1"}, {"date", "2026-03-05"}, {"start_time", "09:00"}})},
         {bookingObj({{"lesson_id", 5}, {"date", "2026-03-05"}, {"time", "08:59"}})},
         {bookingObj({{"id", "fb-1"}, {"date", "2026-03-04"}, {"start_time", "23:00"}})},
         {"facility_fb-1", "course_5", "a-1"}},
        {"no date, no time and numbers",
         {bookingObj({{"id", "a-1"}, {"date", "2026-03-05"}}), noDate,
          bookingObj({{"id", "a-3"}, {"date", "2026-03-05"}, {"time", QJsonValue()}, {"start_time", "07:00"}})},
         {bookingObj({{"lesson_id", 6}, {"date", 20260305}, {"time", "06:00"}})},
         {bookingObj({{"id", 9}, {"date", "2026-03-05"}, {"start_time", QJsonValue()}})},
         {"a-none", "a-1", "facility_9", "a-3", "course_6"}},
    };
    for (const Case& c : cases) {
        QStringList order;
        for (const QJsonObject& r : mergedRows(c.appointments, c.lessons, c.facilities)) order << r.value("id").toString();
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(BookingLists, CancelWindowsRefundsAndBadgesFollowTheServersFlags) {
    // An empty refund means that no note is shown at all, which differs from a note with an empty
    // text. The window line belongs to the booking, the dialog note to the question asked before
    // cancelling.
    struct Case {
        const char* name;
        QJsonObject row;
        QString window;
        std::optional<QString> refund;
        QString dialogNote;
    } cases[] = {
        {"one day left, paid with the pack",
         bookingObj({{"can_cancel", true}, {"cancel_days_remaining", 1}, {"payment_method", "pt_pack"}, {"payment_status", "paid"},
              {"price", 30}}),
         QStringLiteral("1 giorno rimasto per annullare"), QStringLiteral("La sessione tornerà disponibile nel tuo pacchetto PT."),
         QStringLiteral("Hai ancora 1 giorno per annullare e ricevere un rimborso completo.")},
        {"no day left, paid by card",
         bookingObj({{"can_cancel", true}, {"cancel_days_remaining", 0}, {"payment_status", "paid"}, {"price", 12.5}}),
         QStringLiteral("0 giorni rimasti per annullare"),
         QStringLiteral("L'importo di 12,50 € verrà rimborsato sulla tua carta entro 5-10 giorni lavorativi."),
         QStringLiteral("Stai annullando proprio entro la finestra consentita.")},
        {"pre-authorised", bookingObj({{"can_cancel", true}, {"cancel_days_remaining", 4.9}, {"payment_status", "authorized"}}),
         QStringLiteral("4 giorni rimasti per annullare"),
         QStringLiteral("La pre-autorizzazione verrà annullata. Nessun importo è stato addebitato sulla tua carta."),
         QStringLiteral("Hai ancora 4 giorni per annullare e ricevere un rimborso completo.")},
        {"paid nothing", bookingObj({{"can_cancel", true}, {"payment_status", "paid"}, {"price", 0}}),
         QStringLiteral("0 giorni rimasti per annullare"), std::nullopt, QStringLiteral("Stai annullando proprio entro la finestra consentita.")},
        {"blocked", bookingObj({{"can_cancel", false}, {"cancel_days_remaining", 3}}), QStringLiteral("Cancellazione non più disponibile"),
         std::nullopt, QStringLiteral("Hai ancora 3 giorni per annullare e ricevere un rimborso completo.")},
        {"can_cancel as text is not true", bookingObj({{"can_cancel", "true"}}), QStringLiteral("Cancellazione non più disponibile"),
         std::nullopt, QStringLiteral("Stai annullando proprio entro la finestra consentita.")},
    };
    // The days are cut, not rounded: 4.9 reads as 4. A missing count reads as 0. A session paid
    // with a pack goes back to the pack although it has a price of 30, a card payment names the
    // amount, and a paid price of 0 leaves nothing to refund.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The can_cancel flag outranks the count: the blocked row has 3 days left and still reads
        // as no longer cancellable. Only 1 takes the singular; 0 takes the plural.
        EXPECT_EQ(bl::cancelWindowLine(c.row), c.window);
        EXPECT_EQ(bl::refundNote(c.row), c.refund);
        // The dialog note gets the bare number and knows nothing of the flag, so the blocked row
        // still yields the sentence about 3 days.
        EXPECT_EQ(bl::windowNote(bl::cancelDaysRemaining(c.row)), c.dialogNote);
    }
    // The date goes into the question as the server wrote it, without being turned into a local
    // format.
    EXPECT_EQ(bl::cancelQuestion(bookingObj({{"trainer_name", "Marco Bianchi"}, {"date", "2026-03-05"}})),
              QStringLiteral("Sei sicuro di voler annullare l'appuntamento con Marco Bianchi del 2026-03-05?"));
    // Without a trainer the whole "con ..." part disappears, while a missing date leaves its place
    // empty before the question mark.
    EXPECT_EQ(bl::cancelQuestion(QJsonObject()), QStringLiteral("Sei sicuro di voler annullare l'appuntamento del ?"));

    // The look is a key for the styling and the text is what the user reads. Both spellings of
    // cancelled share one look, and no_show has a text but an empty look.
    const struct {
        const char* status;
        const char* look;
        const char* text;
    } badges[] = {{"confirmed", "confirmed", "Confermato"}, {"pending", "pending", "In attesa"},
                  {"pending_trainer", "pending_trainer", "In attesa del trainer"}, {"cancelled", "cancelled", "Annullato"},
                  {"canceled", "cancelled", "Annullato"}, {"completed", "completed", "Completato"}, {"no_show", "", "Assente"}};
    for (const auto& b : badges) {
        SCOPED_TRACE(b.status);
        const bl::StatusBadge badge = bl::statusBadge(QString::fromLatin1(b.status));
        EXPECT_EQ(badge.look, QString::fromLatin1(b.look));
        EXPECT_EQ(badge.text, QString::fromLatin1(b.text));
    }
}

TEST(BookingLists, PacksShowSessionsExpiryRequestsAndTheCatalogueNotAskedFor) {
    // Dropping the cancelled p2 moves the others up: the shown packs are p1, rq-1, p3 and p4 at
    // places 0 to 3, which the checks below rely on.
    const QList<QJsonObject> own{bookingObj({{"id", "p1"}, {"status", "active"}, {"sessions_total", 10}, {"sessions_left", 3}}),
                                 bookingObj({{"id", "p2"}, {"status", "canceled"}}),
                                 bookingObj({{"id", "rq-1"}, {"status", "pending"}, {"sessions_total", 5}, {"price_paid", 184.6},
                                      {"name", "Cinque"}}),
                                 bookingObj({{"id", "p3"}, {"status", "expired"}, {"sessions_total", 0}, {"sessions_left", 2}}),
                                 bookingObj({{"id", "p4"}, {"status", "exhausted"}})};
    const QList<QJsonObject> shown = bl::shownPacks(own);
    // An ASSERT, because the lines below read up to place 3 and must not run on a shorter list.
    ASSERT_EQ(shown.size(), 4) << "a cancelled pack is not shown";
    EXPECT_EQ(bl::packSessionsText(shown.at(0)), QStringLiteral("3/10 sessioni"));
    // Sessions left over the total, 3 / 10, as a fraction between empty and full.
    EXPECT_DOUBLE_EQ(bl::packProgress(shown.at(0)), 0.3);
    EXPECT_TRUE(bl::isActivePack(shown.at(0)));
    EXPECT_TRUE(bl::isPendingPack(shown.at(1)));
    // The amount comes from price_paid and is written with two decimals. The pack's name "Cinque"
    // is not part of this line.
    EXPECT_EQ(bl::pendingPackLine(shown.at(1)), QStringLiteral("5 sessioni · 184,60 € · in attesa: paga in reception"));
    // p3 still has 2 sessions left of a total of 0, so the fraction must not be computed by
    // dividing.
    EXPECT_DOUBLE_EQ(bl::packProgress(shown.at(2)), 0.0) << "no total: an empty bar";
    EXPECT_EQ(bl::inactivePackTag(shown.at(2)), QStringLiteral("Scaduto"));
    EXPECT_EQ(bl::inactivePackTag(shown.at(3)), QStringLiteral("Sessioni esaurite"));
    EXPECT_EQ(bl::packName(shown.at(0)), QStringLiteral("Pacchetto PT"));
    EXPECT_TRUE(bl::isActivePack(QJsonObject())) << "no status reads as active";

    // The expiry is the local day of the date-time.
    const QDateTime at(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    // The expected day is worked out in the machine's own zone, so the test holds wherever it
    // runs. At UTC+13, for example, noon UTC is already 01:00 on 6 March and both sides say
    // 06/03/2026.
    const QString expected = QStringLiteral("scade il ") + at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(bl::packExpiryLabel(bookingObj({{"expires_at", "2026-03-05T12:00:00Z"}})), expected);
    // A null, an empty text and a text that is no date all read as a pack that does not expire,
    // not as an error.
    for (const QJsonValue& none : {QJsonValue(), QJsonValue(QString()), QJsonValue(QStringLiteral("presto"))})
        EXPECT_EQ(bl::packExpiryLabel(bookingObj({{"expires_at", none}})), QStringLiteral("senza scadenza"));
    EXPECT_EQ(bl::packMetaLine(bookingObj({{"trainer_name", "Marco Bianchi"}})), QStringLiteral("senza scadenza · con Marco Bianchi"));

    // k2 lacks a validity and has an empty trainer list, and k3 already carries a request_id,
    // which alone takes it out of the offer.
    const QList<QJsonObject> catalogue{bookingObj({{"id", "k1"}, {"sessions", 10}, {"validity_days", 90}, {"price", 349.6},
                                            {"trainer_names", QJsonArray{"Marco", "Sara"}}}),
                                       bookingObj({{"id", "k2"}, {"sessions", 3}, {"price", 99}, {"trainer_names", QJsonArray{}}}),
                                       bookingObj({{"id", "k3"}, {"request_id", "rq-9"}})};
    const QList<QJsonObject> offered = bl::requestableCatalogue(catalogue);
    ASSERT_EQ(offered.size(), 2) << "an entry already asked for is not offered";
    EXPECT_EQ(bl::cataloguePackMeta(offered.at(0)), QStringLiteral("10 sessioni · valido 90 giorni · con Marco, Sara"));
    // A missing validity reads as no expiry, and an empty trainer list means every trainer, not
    // none.
    EXPECT_EQ(bl::cataloguePackMeta(offered.at(1)), QStringLiteral("3 sessioni · senza scadenza · tutti i trainer"));
    EXPECT_EQ(bl::cataloguePrice(offered.at(0)), QStringLiteral("349,60 €")) << "to the cent, as the payment step writes it";
}

}  // namespace

// Booking a consultation from the nutritionist's agenda in the real program:
// the opening rules (day and proposed time), the client picker's search and
// check mark, "Crea" off without a client, the body sent (no "notes" for
// blank notes) and a refusal that keeps the sheet and its values.

#include "screens/nutritionist/new_appointment_sheet.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"

#include "core/wall_clock.h"
#include "screens/console_fixture.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace new_appointment_sheet_test {

// The same path is used to script the refusal and to look up the recorded bookings, so both refer
// to one endpoint.
const QString kBook = QStringLiteral("/api/nutritionist/book-appointment");

// These rules take today as an argument, so fixed dates can be checked without touching the clock
// or starting the program.
TEST(NewAppointmentRules, DayTimeNamesAndSearch) {
    const QDate today(2026, 3, 4);
    // A tapped day wins over both other dates: 2 March is returned although the week shown is
    // anchored on 9 March and today is the 4th. The not-before-today limit applies when no day was
    // tapped.
    EXPECT_EQ(booking_rules::bookingDate(QDate(2026, 3, 2), QDate(2026, 3, 9), today), QDate(2026, 3, 2)) << "a tapped past day stays";
    EXPECT_EQ(booking_rules::bookingDate(std::nullopt, QDate(2026, 2, 20), today), today) << "a past week books today";
    EXPECT_EQ(booking_rules::bookingDate(std::nullopt, QDate(2026, 3, 11), today), QDate(2026, 3, 11));
    struct Tap {
        std::optional<int> minute;
        QTime start;
    } taps[] = {{9 * 60 + 7, QTime(9, 0)}, {9 * 60 + 15, QTime(9, 15)}, {23 * 60 + 59, QTime(23, 45)}, {std::nullopt, QTime(10, 0)}};
    // Minutes of the day are rounded down to the quarter hour: 547 (9:07) gives 9:00, and 1439
    // (23:59) gives 23:45. Rounding to the nearest quarter would turn the last one into 24:00,
    // which is not a valid QTime. With no tapped minute the proposal is 10:00.
    for (const Tap& t : taps) EXPECT_EQ(booking_rules::proposedStart(t.minute), t.start);
    EXPECT_EQ(booking_rules::dateLabel(QDate(2026, 3, 2)), QString::fromUtf8("Lunedì 2 Mar 2026"));
    // The three clients have less and less to go by: name and username, username alone, then just
    // an id. The last one can match an empty search and has no name to show but the caller's
    // default.
    const QList<QJsonObject> clients{QJsonObject{{"id", "1"}, {"name", "Sara Conti"}, {"username", "sara.c"}},
                                     QJsonObject{{"id", "2"}, {"username", "luca.gallo"}}, QJsonObject{{"id", "3"}}};
    EXPECT_EQ(booking_rules::searchClients(clients, QStringLiteral("SARA")).size(), 1);
    EXPECT_EQ(booking_rules::searchClients(clients, QStringLiteral("gallo")).size(), 1) << "the username counts";
    EXPECT_EQ(booking_rules::searchClients(clients, QString()).size(), 3);
    // "a c" is found across the space in "Sara Conti". Dropping the space would find nobody, and
    // searching "a" and "c" separately would also find luca.gallo.
    EXPECT_EQ(booking_rules::searchClients(clients, QStringLiteral("a c")).size(), 1) << "spaces kept as typed";
    EXPECT_EQ(booking_rules::clientName(clients.at(1)), QStringLiteral("luca.gallo"));
    EXPECT_EQ(booking_rules::clientName(clients.at(2), QStringLiteral("Cliente")), QStringLiteral("Cliente"));
}

TEST(NewAppointmentRules, AConsultationOutsideTheWeeklyHoursIsSaidSo) {
    // Day 0 in the weekly hours is Monday, while QDate counts Monday as 1, so the day must be
    // shifted before it is looked up. Monday 09:00-13:00 is the one slot given here, which makes
    // Tuesday and Sunday days without hours.
    const QList<AvailabilityDaySlot> week =
        availability::mergedWeek({QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "13:00"}}});
    const QString mondayOutside = QString::fromUtf8("Fuori dalla tua disponibilità (lunedì 09:00–13:00). Puoi crearlo comunque.");
    struct Case {
        QDate day;
        QTime start;
        int minutes;
        QString said;  // empty: nothing to say
    };
    // The whole consultation has to fit, with the closing time included: 12:00 plus 60 minutes
    // ends at 13:00 and is accepted, 12:30 plus 60 ends at 13:30 and is not. 8:45 plus 30 ends
    // inside the hours but starts too early. Days without hours get their own sentence, with the
    // article agreeing with the day ("Il martedì", "La domenica").
    for (const Case& c : {Case{QDate(2026, 3, 2), QTime(10, 0), 60, QString()}, Case{QDate(2026, 3, 2), QTime(12, 0), 60, QString()},
                          Case{QDate(2026, 3, 2), QTime(12, 30), 60, mondayOutside}, Case{QDate(2026, 3, 2), QTime(8, 45), 30, mondayOutside},
                          Case{QDate(2026, 3, 3), QTime(10, 0), 30,
                               QString::fromUtf8("Il martedì non ricevi: l'appuntamento è fuori dalla tua disponibilità. Puoi crearlo comunque.")},
                          Case{QDate(2026, 3, 8), QTime(10, 0), 30,
                               QString::fromUtf8("La domenica non ricevi: l'appuntamento è fuori dalla tua disponibilità. Puoi crearlo comunque.")}})
        EXPECT_EQ(booking_rules::outsideAvailability(week, c.day, c.start, c.minutes).value_or(QString()), c.said)
            << c.day.toString(Qt::ISODate).toStdString() << " " << c.start.toString().toStdString();
}

class NewAppointmentTest : public testsupport::ConsoleTest {
protected:
    // Waiting moves the test clock forward, so conditions that depend on timers can come true.
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Gives an empty string when there is no toast or no message label, so it can be polled before
    // the toast appears.
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
};

TEST_F(NewAppointmentTest, APickedClientIsBookedAndARefusalKeepsTheSheet) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")));
    auto* home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"));
    ASSERT_TRUE(home);
    home->goTo(1);
    NutritionistScheduleScreen* screen = nullptr;
    // The condition also stores the screen it finds, and holds once the week grid exists.
    ASSERT_TRUE(until([&] { return (screen = shown<NutritionistScheduleScreen>(QStringLiteral("nutritionistScheduleScreen"))) && screen->weekGrid(); }));
    // The practice's clients are read once the console is up.
    ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/nutritionist/data")) > 0; }));
    screen->shift(1);
    // With neither day nor minute given, the sheet falls back on the week moved to just above:
    // seven days from today is not past, so it is kept, and the time is the default 10:00.
    screen->openNewAppointment(std::nullopt, std::nullopt);
    NewAppointmentSheet* sheet = nullptr;
    ASSERT_TRUE(until([&] { return (sheet = shown<NewAppointmentSheet>(QStringLiteral("newAppointmentSheet"))) != nullptr; }));
    EXPECT_EQ(sheet->date(), core::currentDate().addDays(7)) << "the anchor's day of the week shown";
    EXPECT_EQ(sheet->start(), QTime(10, 0));
    EXPECT_FALSE(sheet->createButton()->isShownEnabled()) << "no client, no booking";
    ASSERT_FALSE(sheet->clients().isEmpty());
    // Late in the evening is outside every day's hours: the sheet says so, and still books.
    ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/nutritionist/availability")) > 0; }));
    sheet->setStart(QTime(22, 30));
    // A recorded availability request does not prove that its answer has reached the sheet, so the
    // notice is polled for.
    ASSERT_TRUE(until([&] { return shown<QLabel>(QStringLiteral("newAppointmentOutsideHours")) != nullptr; }));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("newAppointmentOutsideHours"))->text().endsWith(QStringLiteral("Puoi crearlo comunque.")));
    keepShotSizes(QStringLiteral("nutritionist-new-appointment-outside"));
    // The start goes back to 10:00 because the body checked at the end expects that time.
    sheet->setStart(QTime(10, 0));

    // The picker: search in capitals, pick, reopen, the check on the chosen one.
    sheet->pickClient();
    QWidget* picker = nullptr;
    ASSERT_TRUE(until([&] { return (picker = shown<QWidget>(QStringLiteral("clientPicker"))) != nullptr; }));
    const QJsonObject first = sheet->clients().first();
    const QString firstName = first.value("name").toString();
    auto* search = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    search->setText(firstName.toUpper());
    auto* row = shown<TintedBox>(QStringLiteral("clientPickerRow_") + first.value("id").toString());
    // The row is looked up again on each turn, so the click lands on the one on screen after the
    // search has been applied.
    ASSERT_TRUE(until([&] { return (row = shown<TintedBox>(QStringLiteral("clientPickerRow_") + first.value("id").toString())) != nullptr; }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return sheet->client().has_value(); }));
    EXPECT_EQ(sheet->client()->value("id"), first.value("id"));
    keepShot(QStringLiteral("nutritionist-new-appointment-1440x900.png"));

    sheet->setDuration(45);
    sheet->setType(QStringLiteral("follow_up"));
    // Three spaces are not an empty text, so leaving the notes out depends on trimming them first.
    sheet->notesField()->setPlainText(QStringLiteral("   "));
    // A refusal: the reason, and every value stays.
    backend.script(QStringLiteral("POST"), kBook, fake::Reply::detail(409, QStringLiteral("Orario già occupato")), 1);
    // The scripted 409 is for one POST, so this press is refused and the next one gets the demo
    // backend's own answer.
    sheet->createButton()->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Errore: Orario già occupato"); }));
    ASSERT_TRUE(shown<NewAppointmentSheet>(QStringLiteral("newAppointmentSheet")));
    EXPECT_EQ(sheet->duration(), 45);
    EXPECT_TRUE(sheet->client().has_value());
    // The button has to be active again before the second press, and that may come a little after
    // the toast.
    ASSERT_TRUE(until([&] { return sheet->createButton()->isShownEnabled(); }));

    // Forgetting the earlier requests leaves the accepted booking as the single POST below,
    // without the refused one. It also drops the agenda's first load, so the appointments request
    // counted at the end must be a new one.
    backend.clearRequests();
    sheet->createButton()->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Appuntamento creato!"); }));
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), kBook);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().jsonObject();
    // The whole object is compared, so an extra key such as an empty "notes" fails as surely as a
    // wrong value. The values set before the refusal are sent here without being entered again.
    EXPECT_EQ(body, (QJsonObject{{"client_id", first.value("id")},
                                 {"date", core::currentDate().addDays(7).toString(QStringLiteral("yyyy-MM-dd"))},
                                 {"start_time", "10:00"},
                                 {"duration", 45},
                                 {"session_type", "follow_up"}}))
        << "blank notes send no key";
    // The agenda reloads and shows the new consultation.
    EXPECT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/nutritionist/appointments")) > 0; }));
}

}  // namespace new_appointment_sheet_test

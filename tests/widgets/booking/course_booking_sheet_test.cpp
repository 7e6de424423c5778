// The course agenda and its day sheet for gym members on the demo backend:
// the week and month ranges asked for, an answer of an older range never
// shown over the current one, booking a lesson and seeing its pill change
// before the sheet closes, the waiting list, the refusals and their texts,
// the plan that leaves courses out (with the chat to the staff), and the
// moved lesson confirmed from the day sheet.

#include "client_bookings_fixture.h"
#include "config/client_colors.h"

#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/test_util.h"
#include "utils/calendar_names.h"
#include "widgets/shell/booking_surface.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"
#include "widgets/app_routes.h"
#include "widgets/booking/course_booking_model.h"
#include "widgets/booking/course_booking_sheet.h"
#include "widgets/booking/lesson_reconfirm_sheet.h"
#include "widgets/shell/surface_openers.h"

#include <QAccessible>
#include <QHash>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::ClientBookingsTest;
using testsupport::waitUntil;
namespace cb = course_booking;

// The tests use this one path to script answers, to hold them back and to count reads. The agenda
// and the day sheet both read from it, so a count covers the requests of both.
const QString kLessonsPath = QStringLiteral("/api/client/gym/course-lessons");

// Drives the agenda and its day sheet through the fake backend. The helpers find widgets by object
// name, with lesson names ending in the lesson id, and each call looks them up again because
// sheets are closed and opened within a test.
class CourseBookingSheetTest : public ClientBookingsTest {
protected:
    // Returns the agenda once its first load is over. A time-out is recorded as a non-fatal
    // failure, since gtest's ASSERT cannot be used in a function that returns a value, and the
    // result can then be null. Callers therefore assert the pointer before using it.
    CourseAgendaView* openAgenda() {
        openWith([](QWidget* w, core::ProviderContainer& c) { return showCourseBookingSheet(w, c); });
        CourseAgendaView* agenda = nullptr;
        // The pointer is assigned inside the condition, so it is looked up again on each try and
        // loading() is asked only of an agenda that has been found.
        EXPECT_TRUE(waitUntil([&] { return (agenda = shown<CourseAgendaView>(QStringLiteral("courseAgenda"))) && !agenda->loading(); }));
        return agenda;
    }
    CourseLessonDaySheet* daySheet() const { return shown<CourseLessonDaySheet>(QStringLiteral("courseLessonDaySheet")); }
    // Opens the day sheet of a day from the agenda and waits for its lessons.
    CourseLessonDaySheet* openDay(CourseAgendaView* agenda, const QDate& day) {
        agenda->openDay(day);
        CourseLessonDaySheet* sheet = nullptr;
        // Waiting for the sheet alone is not enough: it opens while its lessons are still being
        // read, and its rows depend on that answer.
        EXPECT_TRUE(waitUntil([&] { return (sheet = daySheet()) && !sheet->loading(); }));
        settle();
        return sheet;
    }
    // The gym's lessons of the coming two weeks, as the member sees them.
    QList<QJsonObject> lessonsAhead() {
        // The range starts tomorrow, so a lesson picked from it does not depend on the hour at
        // which the tests run.
        const QString from = cb::isoDay(core::currentDate().addDays(1));
        const QString to = cb::isoDay(core::currentDate().addDays(14));
        std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
        QList<QJsonObject> out;
        for (const QJsonValue& v : testsupport::run(service->getGymCourseLessons(from, to))) out.append(v.toObject());
        return out;
    }
    // A lesson ahead that the member may book, with places left and a trainer.
    QJsonObject freeLesson() {
        // At least two places are needed so that one is still left after booking and the row does
        // not turn to "Al completo". A lesson without a limit has no count, reads as 0 here and is
        // passed over.
        for (const QJsonObject& l : lessonsAhead())
            if (cb::controlFor(l, std::nullopt) == cb::LessonControl::book && l.value("spots_available").toInt() >= 2) return l;
        ADD_FAILURE() << "no free lesson ahead";
        return {};
    }
    // The name is tied to the lesson and not to the kind of action: the same name finds "Prenota",
    // "Annulla", "Conferma" or the waiting badge, whichever the row holds at that moment.
    QString actionName(const QJsonObject& lesson) const { return QStringLiteral("courseDayAction_") + cb::lessonIdText(lesson); }
    QWidget* row(const QJsonObject& lesson) const {
        return shown<QWidget>(QStringLiteral("courseDayRow_") + cb::lessonIdText(lesson));
    }
    // A missing row and a row without a places text both give an empty string, so a comparison
    // with the expected text fails instead of reading a null pointer.
    QString placesOf(const QJsonObject& lesson) const {
        QWidget* r = row(lesson);
        return r ? texts(r, QStringLiteral("courseDayPlaces")).value(0) : QString();
    }
    // The state a lesson's pill says: "Passato" for a past one the member is
    // not in, else "Prenotato", "In lista", the places left or "Al completo".
    static QString stateOf(const CalendarPlacedEvent& e) {
        // The member's own state is tested first, so a past lesson with a booking still says
        // "Prenotato". A lesson ahead with no limit and no booking gives an empty string, which
        // callers take to mean that no state is shown.
        if (!cb::isBookable(e.data) && !cb::isBooked(e.data) && !cb::isWaiting(e.data)) return QStringLiteral("Passato");
        return cb::pillSubtitle(e.data).value_or(QString());
    }
    // The agenda's record of a lesson now.
    static QJsonObject agendaRecord(CourseAgendaView* agenda, const QJsonObject& lesson) {
        // Records are matched by the text form of the id, because an id may arrive as a number or
        // as text. If the agenda does not hold the lesson, the result is an empty object.
        for (const QJsonObject& l : agenda->lessons())
            if (cb::lessonIdText(l) == cb::lessonIdText(lesson)) return l;
        return {};
    }
};

TEST_F(CourseBookingSheetTest, TheAgendaAsksForItsWeekOrMonthAndShowsOnlyTheLatestRange) {
    signIn();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    EXPECT_TRUE(shown<BookingDialogFrame>(QStringLiteral("bookingDialog"))) << "a dialog on a wide window";
    const QDate today = core::currentDate();
    const cb::AgendaRange week = cb::visibleRange(CalendarView::week, today);
    // last() takes the most recent read of the lessons, so earlier reads of the same path do not
    // matter to the range checked here.
    const fake::RecordedRequest first = backend.requests(QStringLiteral("GET"), kLessonsPath).last();
    EXPECT_EQ(first.queryValue("from_date"), cb::isoDay(week.first));
    EXPECT_EQ(first.queryValue("to_date"), cb::isoDay(week.last));
    EXPECT_EQ(agenda->toolbar()->periodLabel(), cb::rangeLabel(CalendarView::week, today));
    ASSERT_TRUE(agenda->weekGrid());
    EXPECT_EQ(agenda->weekGrid()->config().weekStart, week.first);

    // Next week's answer is held while the member goes on a week more: only
    // the range shown in the title ever reaches the grid.
    backend.script(QStringLiteral("GET"), kLessonsPath, fake::Reply::json(QJsonArray()).heldBack(), 1);
    press(QStringLiteral("calendarNext"));
    // The held answer is scripted for one request. Waiting until the backend holds it makes sure
    // that the first step forward took it and that the second step gets an ordinary answer.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kLessonsPath) == 1; }));
    press(QStringLiteral("calendarNext"));
    ASSERT_TRUE(waitUntil([&] { return !agenda->loading(); }));
    // Two steps of a week from today are 14 days, so this is the range the title now shows.
    const cb::AgendaRange shownRange = cb::visibleRange(CalendarView::week, today.addDays(14));
    // The older answer is let go after the newer one has been shown. Arriving last is the order in
    // which a stale answer would overwrite the grid if it were accepted.
    backend.releaseHeld(kLessonsPath);
    settle();
    EXPECT_EQ(agenda->anchor(), today.addDays(14));
    // The held answer is an empty array, so applying it would have emptied the list. The loop
    // below also checks that each lesson kept lies in the range on show.
    EXPECT_FALSE(agenda->lessons().isEmpty()) << "the empty answer of the week before was dropped";
    for (const QJsonObject& l : agenda->lessons()) {
        const QDate d = *cb::lessonDay(l);
        EXPECT_TRUE(d >= shownRange.first && d <= shownRange.last) << d.toString(Qt::ISODate).toStdString();
    }

    // The month: six weeks from the Monday on or before the 1st.
    press(QStringLiteral("calendarMonthButton"));
    // Both conditions are needed: right after the press the agenda may still be in the week view
    // with nothing loading.
    ASSERT_TRUE(waitUntil([&] { return !agenda->loading() && agenda->view() == CalendarView::month; }));
    const cb::AgendaRange month = cb::visibleRange(CalendarView::month, agenda->anchor());
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), kLessonsPath).last();
    EXPECT_EQ(asked.queryValue("from_date"), cb::isoDay(month.first));
    // Both dates are inclusive, so 41 days after the first makes 42 days, the six weeks of the
    // month grid. For March 2026 that is 23 February to 5 April.
    EXPECT_EQ(asked.queryValue("to_date"), cb::isoDay(month.first.addDays(41)));
    shot(QStringLiteral("course-agenda-month"));

    // A failed visible load says so and offers to try again.
    backend.script(QStringLiteral("GET"), kLessonsPath, fake::Reply::detail(500, QStringLiteral("giù")), 1);
    press(QStringLiteral("calendarNext"));
    ASSERT_TRUE(waitUntil([&] { return agenda->error().has_value(); }));
    // The member reads the app's own sentence; the detail sent with the 500 is not shown.
    EXPECT_EQ(shownText(QStringLiteral("courseAgendaErrorText")), QStringLiteral("Impossibile caricare i corsi"));
    shot(QStringLiteral("course-agenda-failed"));
    press(QStringLiteral("courseAgendaRetry"));
    // The failure was scripted for one request, so the retry gets a normal answer, and both the
    // loading state and the old error have to be gone.
    ASSERT_TRUE(waitUntil([&] { return !agenda->loading() && !agenda->error(); }));
}

// A backend that never answers the week's lessons: once the read gives up
// (its time-out and the one retry of a read), the agenda's error view says
// the server did not answer, not only that the courses could not be read,
// and "Riprova" asks for them again.
TEST_F(CourseBookingSheetTest, AReadThatTimesOutSaysSoWithRiprova) {
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    // Opening the agenda has already read the lessons, so the later counts are taken from this
    // number and not from zero.
    const int before = backend.count(QStringLiteral("GET"), kLessonsPath);
    // Two silent replies cover the first read and its one retry. With a single one the retry would
    // be answered and the error would not appear.
    backend.script(QStringLiteral("GET"), kLessonsPath, fake::Reply::silent(), 2);
    press(QStringLiteral("calendarNext"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kLessonsPath, before + 1));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return agenda->error().has_value(); }, 500));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kLessonsPath), before + 2) << "the one retry of a read";
    EXPECT_EQ(shownText(QStringLiteral("courseAgendaErrorText")), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    shot(QStringLiteral("course-agenda-timed-out-1000"));
    window->resize(1440, 900);
    shot(QStringLiteral("course-agenda-timed-out-1440"));
    press(QStringLiteral("courseAgendaRetry"));
    // This is the third request since the count was taken, one more than the two silent replies.
    // The test checks that it is sent and does not wait for the lessons.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kLessonsPath, before + 3)) << "Riprova reads the week again";
}

// Pictures asked in the light look (MOVARA_SCREENSHOT_LOOK=light) show the
// week in the light look: read back from their folder, they are light.
class CourseWeekPicturesTest : public CourseBookingSheetTest {
protected:
    // The variables are set before the base SetUp, so anything read from them while the fixture
    // starts up already finds the light look. If the folder could not be made, the assertion keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("MOVARA_SCREENSHOT_DIR", m_folder.path().toUtf8());
        qputenv("MOVARA_SCREENSHOT_LOOK", "light");
        CourseBookingSheetTest::SetUp();
    }
    // The base fixture is taken down while the variables are still set, then they are removed.
    // They belong to the whole process, and a later test would otherwise inherit the folder and
    // the look. The check comes last for that reason.
    void TearDown() override {
        CourseBookingSheetTest::TearDown();
        qunsetenv("MOVARA_SCREENSHOT_LOOK");
        qunsetenv("MOVARA_SCREENSHOT_DIR");
        EXPECT_FALSE(ClientColors::isLight()) << "the dark look is back for the tests that follow";
    }
    // QTemporaryDir deletes its folder when destroyed. As a member of the fixture it lasts until
    // after TearDown, so the picture can be read back in the test body.
    QTemporaryDir m_folder;
};

TEST_F(CourseWeekPicturesTest, ThePicturesOfTheWeekAskedInTheLightLookAreLight) {
    signIn();
    window->resize(1000, 700);
    settle();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda && agenda->weekGrid());
    shot(QStringLiteral("course-agenda-week-light"));
    // The picture is loaded from the file and not taken from the widget, so the test covers what
    // was written to disk. A missing or unreadable file gives a null image, which the next line
    // catches.
    const QImage picture(m_folder.filePath(QStringLiteral("course-agenda-week-light.png")));
    ASSERT_FALSE(picture.isNull());
    // Averages the grey value of one pixel in four along each axis, which is enough to tell a
    // light page from a dark one.
    double sum = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) sum += qGray(picture.pixel(x, y));
    // The divisor counts the sampled pixels, rounding up because the loops start at 0. A height of
    // 701 gives (701 + 3) / 4 = 176 rows, the last at y = 700; dividing by 4 without the 3 would
    // give 175.
    const double mean = sum / (((picture.height() + 3) / 4) * ((picture.width() + 3) / 4));
    EXPECT_GT(mean, 170) << "a light page, not the dark one: mean grey " << mean;
    popRoute(agenda);
    ASSERT_TRUE(waitClosed());
}

TEST_F(CourseBookingSheetTest, EveryCourseNameReadsWholeInTheWeekOfTheDialogAndOfTheNarrowPage) {
    signIn();
    // The gym's week, and an hour that holds two courses with long names side by side.
    const QDate today = core::currentDate();
    std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
    // Seven days back and fourteen ahead contain the whole current week whatever weekday today is,
    // since its Monday is at most six days ago and its Sunday at most six days away.
    QJsonArray lessons = testsupport::run(service->getGymCourseLessons(cb::isoDay(today.addDays(-7)), cb::isoDay(today.addDays(14))));
    ASSERT_FALSE(lessons.isEmpty());
    const QStringList doubleBooked{QStringLiteral("Spinning Endurance"), QStringLiteral("Functional Bodybuilding")};
    // An hour of the day that holds no other lesson, so that the two share it alone.
    const auto busy = [&](int hour) {
        for (const QJsonValue& v : lessons) {
            const QJsonObject l = v.toObject();
            const QTime from = QTime::fromString(l.value("start_time").toString(), "HH:mm");
            const QTime to = QTime::fromString(l.value("end_time").toString(), "HH:mm");
            // Two spans overlap when each starts before the other ends. A lesson from 09:30 to
            // 10:30 makes both 9 and 10 busy, while one that ends at 09:00 leaves 9 free.
            if (l.value("date").toString() == today.toString(Qt::ISODate) && from < QTime(hour + 1, 0) && QTime(hour, 0) < to) return true;
        }
        return false;
    };
    int hour = 8;
    while (hour < 20 && busy(hour)) ++hour;
    // The search tries the hours from 8 to 19, and reaching 20 means that none was free. A third
    // lesson in the same hour would narrow the two pills and change what is being tested.
    ASSERT_LT(hour, 20) << "a free hour on the day";
    const QString from = QTime(hour, 0).toString("HH:mm");
    const QString to = QTime(hour + 1, 0).toString("HH:mm");
    for (qsizetype i = 0; i < doubleBooked.size(); ++i) {
        // Starts from a real lesson of the gym, so the fields not set below keep the form the
        // agenda expects.
        QJsonObject lesson = lessons.first().toObject();
        // The two ids must differ from each other, because pillRect finds a pill by id and the row
        // names are built from it.
        lesson.insert("id", 990001 + i);
        lesson.insert("lesson_id", 990001 + i);
        lesson.insert("course_id", QStringLiteral("course-double-%1").arg(i));
        lesson.insert("course_name", doubleBooked[i]);
        lesson.insert("date", today.toString(Qt::ISODate));
        lesson.insert("start_time", from);
        lesson.insert("time", from);
        lesson.insert("end_time", to);
        lesson.insert("duration_minutes", 60);
        // The copied lesson may be one the member has booked. Without this, both copies would take
        // over that state.
        lesson.remove("user_status");
        lessons.append(lesson);
    }
    // This reply is scripted without a count of uses, unlike the single replies of the other
    // tests, because the agenda is opened once for each window size. It returns the same list
    // whatever range is asked for.
    backend.script(QStringLiteral("GET"), kLessonsPath, fake::Reply::json(lessons));
    struct Case {
        const char* name;
        QSize window;
    } cases[] = {
        {"the dialog of a wide window", {1440, 900}},
        {"the page of a narrow window", {1000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->resize(c.window);
        settle();
        CourseAgendaView* agenda = openAgenda();
        ASSERT_TRUE(agenda);
        WeekCalendarGrid* grid = agenda->weekGrid();
        ASSERT_TRUE(grid);
        // Pill boxes come from the grid's geometry, so they mean nothing until it is visible and
        // has a width.
        ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->width() > 0; }));
        int drawn = 0, twoLines = 0, sideBySide = 0;
        for (const CalendarPlacedEvent& e : grid->config().events) {
            const std::optional<QRectF> box = grid->pillRect(e.id);
            // An event without a box is not on the grid and has no text to check. The counts after
            // the loop make sure that this does not skip everything.
            if (!box) continue;
            ++drawn;
            sideBySide += doubleBooked.contains(e.title);
            SCOPED_TRACE(e.title.toStdString());
            // Lays the text out again with the model's own function, using the box the grid really
            // gave the pill. This ties the fixed sizes of the model tests to the sizes that occur
            // in a window.
            const cb::PillText text = cb::pillText(e, *box);
            EXPECT_FALSE(text.titleCut) << box->width() << "×" << box->height();
            QStringList lines;
            for (const cb::PillTextLine& line : text.title) {
                lines << line.text;
                EXPECT_LE(calendar_paint::textWidth(line.text, line.font), line.rect.width() + 0.01) << line.text.toStdString();
                EXPECT_TRUE(box->contains(line.rect)) << line.text.toStdString();
            }
            twoLines += lines.size() > 1;
            // simplified() reduces runs of blanks in the title to one, because joining the lines
            // puts exactly one blank between them.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), e.title.simplified())
                << "whole words on each line, never \"Spinnin\" over \"g\": " << lines.join(QLatin1Char('|')).toStdString();
            // The state line, where the pill shows one, reads whole too, or as its short form.
            QStringList state;
            for (const cb::PillTextLine& line : text.third) {
                state << line.text;
                EXPECT_LE(calendar_paint::textWidth(line.text, line.font), line.rect.width() + 0.01) << line.text.toStdString();
            }
            if (!state.isEmpty()) {
                const QString read = state.join(QLatin1Char(' '));
                // When a state has no short form, value_or falls back to the full text, so for
                // such a state the second comparison is the same as the first.
                EXPECT_TRUE(read == stateOf(e) || read == cb::shortState(stateOf(e)).value_or(stateOf(e))) << state.join(QLatin1Char('|')).toStdString();
            }
        }
        EXPECT_GT(drawn, 5) << "the demo week has lessons";
        EXPECT_GT(twoLines, 0) << "some names need their second line";
        // Both added lessons must have a box; otherwise the narrowest pills, the reason for adding
        // them, would have gone unchecked.
        EXPECT_EQ(sideBySide, 2) << "the double-booked hour is in the week";
        shot(QStringLiteral("course-agenda-week-%1x%2").arg(c.window.width()).arg(c.window.height()));
        // The agenda is closed before the next size, so the following openAgenda finds a newly
        // built one and not the agenda laid out for the previous window.
        popRoute(agenda);
        ASSERT_TRUE(waitClosed());
    }
}

// A screen reader finds every lesson of the week as a button that says what
// its pill shows (name, day, times, trainer and state) and opens its day.
TEST_F(CourseBookingSheetTest, EveryLessonOfTheWeekIsAButtonThatSaysWhatItsPillShows) {
    signIn();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    WeekCalendarGrid* grid = agenda->weekGrid();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->width() > 0; }));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(table);
    QHash<QString, QAccessibleInterface*> buttons;
    // Collects the grid's children that have the button role, keyed by spoken name, so each lesson
    // below can be looked up by the full sentence it should say.
    for (int i = 0; i < table->childCount(); ++i)
        if (QAccessibleInterface* item = table->child(i); item && item->role() == QAccessible::Button)
            buttons.insert(item->text(QAccessible::Name), item);
    int told = 0;
    QAccessibleInterface* first = nullptr;
    QDate firstDay;
    for (const CalendarPlacedEvent& e : grid->config().events) {
        if (!grid->pillRect(e.id)) continue;
        SCOPED_TRACE(e.title.toStdString());
        // Builds the expected name from the event's own data. Times are minutes since midnight:
        // 1110 gives 1110 / 60 = 18 and 1110 % 60 = 30, so "18:30".
        QString expected = e.title + QStringLiteral(", ") + calendar_names::weekday(e.date.dayOfWeek(), false) + QLatin1Char(' ') +
                           QString::number(e.date.day()) + QLatin1Char(' ') + calendar_names::month(e.date.month(), false) +
                           QStringLiteral(", ") + QString::asprintf("%02d:%02d", e.startMinute / 60, e.startMinute % 60) +
                           QStringLiteral(" – ") + QString::asprintf("%02d:%02d", e.endMinute / 60, e.endMinute % 60);
        const QString trainer = e.data.value("trainer_name").toString().trimmed();
        // Trainer and state are added together with their comma, so a lesson that lacks one does
        // not end in a stray separator.
        if (!trainer.isEmpty()) expected += QStringLiteral(", ") + trainer;
        const QString state = stateOf(e);
        if (!state.isEmpty()) expected += QStringLiteral(", ") + state;
        QAccessibleInterface* item = buttons.value(expected);
        EXPECT_TRUE(item) << expected.toStdString() << "\namong: " << QStringList(buttons.keys()).join(QLatin1Char('\n')).toStdString();
        if (!item) continue;
        ++told;
        EXPECT_FALSE(item->state().invisible);
        // Keeps the first button whose lesson is still bookable, with its day, for the press at
        // the end of the test.
        if (!first && cb::isBookable(e.data)) {
            first = item;
            firstDay = e.date;
        }
    }
    EXPECT_GT(told, 5) << "the demo week has lessons";
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->actionInterface());
    // Goes through the accessibility action, as a screen reader does, and not through a mouse
    // click, so the button itself has to be wired to the day sheet.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return daySheet() && !daySheet()->loading(); }));
    EXPECT_EQ(daySheet()->day(), firstDay);
}

TEST_F(CourseBookingSheetTest, TheDaySheetGrowsToItsLessonsWhenTheyArriveWithItsFootInTheWindow) {
    signIn();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    // The day of the week with the most lessons.
    QHash<QDate, int> perDay;
    // Counts lessons by day from what the agenda already holds; a lesson without a readable day is
    // left out, as it is in the grids.
    for (const QJsonObject& l : agenda->lessons())
        if (const std::optional<QDate> d = cb::lessonDay(l)) ++perDay[*d];
    QDate day;
    // Two days may have the same count, and QHash has no fixed order, so either can be chosen. The
    // checks below use the count of the chosen day and hold for both.
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it)
        if (!day.isValid() || it.value() > perDay.value(day)) day = it.key();
    ASSERT_GE(perDay.value(day), 3) << "a busy day in the demo week";

    // The sheet opens while the day's lessons are on their way.
    backend.setAnswersHeld(true, kLessonsPath);
    agenda->openDay(day);
    // The sheet is on screen and its request is held, so it is now laid out without lessons.
    // Growing from that state is what the test is about.
    ASSERT_TRUE(waitUntil([&] { return daySheet() && backend.heldCount(kLessonsPath) == 1; }));
    settle();
    // Holding is switched off before the held answer is released, so a request made after this
    // point is answered at once.
    backend.setAnswersHeld(false, kLessonsPath);
    backend.releaseHeld(kLessonsPath);
    CourseLessonDaySheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = daySheet()) && !sheet->loading(); }));
    settle();

    QWidget* surface = shown<QWidget>(QStringLiteral("appCenteredSheet"));
    ASSERT_TRUE(surface);
    // The sheet and its rows have different parents. Mapping both to the window puts their
    // rectangles in the same coordinates, so contains() compares like with like.
    const QRect sheetRect(surface->mapTo(window.get(), QPoint(0, 0)), surface->size());
    EXPECT_TRUE(window->rect().contains(sheetRect)) << "the sheet lies inside the window";
    int rows = 0;
    for (const QJsonObject& lesson : sheet->lessons()) {
        QWidget* r = row(lesson);
        ASSERT_TRUE(r) << cb::lessonIdText(lesson).toStdString();
        ++rows;
        const QRect at(r->mapTo(window.get(), QPoint(0, 0)), r->size());
        EXPECT_TRUE(sheetRect.contains(at)) << "row " << rows << " at " << at.top() << "–" << at.bottom() << ", the sheet to "
                                            << sheetRect.bottom();
    }
    // The sheet reads the day itself, so its number of rows is compared with the agenda's count
    // for that day.
    EXPECT_EQ(rows, perDay.value(day));
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // A scroll bar whose maximum is 0 has no range, which means that the whole content fits in the
    // view.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing left to scroll to on a tall window";
    shot(QStringLiteral("course-day-sheet-grown"));
}

TEST_F(CourseBookingSheetTest, BookingALessonChangesItsRowAndThePillBeforeTheSheetCloses) {
    signIn();
    const QJsonObject lesson = freeLesson();
    const QDate day = *cb::lessonDay(lesson);
    const int places = lesson.value("spots_available").toInt();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    CourseLessonDaySheet* sheet = openDay(agenda, day);
    ASSERT_TRUE(sheet);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, while the list of names starts at 0. The
    // first word of the title must be the full weekday name.
    EXPECT_EQ(sheet->titleText().section(QLatin1Char(' '), 0, 0), agendaWeekdaysFull().at(day.dayOfWeek() - 1));
    EXPECT_EQ(placesOf(lesson), QString::number(places) + QStringLiteral(" posti"));
    shot(QStringLiteral("course-day-sheet"));

    press(actionName(lesson));
    const QString enroll = QStringLiteral("/api/lessons/") + cb::lessonIdText(lesson) + QStringLiteral("/enroll");
    // Exactly one request: a single press must not book twice.
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), enroll), 1);
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), enroll).first().body.isEmpty()) << "no body";
    EXPECT_EQ(toastText(), QStringLiteral("Prenotazione confermata"));
    // freeLesson promises at least two places, so the count after booking is 1 or more. From 2 it
    // reads "1 posto", from 5 it reads "4 posti".
    EXPECT_EQ(placesOf(lesson), places - 1 == 1 ? QStringLiteral("1 posto") : QString::number(places - 1) + QStringLiteral(" posti"));
    auto* cancel = shown<KitPressable>(actionName(lesson));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Annulla"));
    // The agenda has the change already, while the sheet is still open.
    EXPECT_EQ(agendaRecord(agenda, lesson).value("user_status").toString(), QStringLiteral("enrolled"));

    // The same name now finds the cancel action, so this second press undoes the booking instead
    // of repeating it.
    press(actionName(lesson));
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/lessons/") + cb::lessonIdText(lesson) + QStringLiteral("/cancel")), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Prenotazione annullata"));
    // The count is back where it started, so booking and cancelling change it by the same amount
    // in opposite directions.
    EXPECT_EQ(placesOf(lesson), QString::number(places) + QStringLiteral(" posti"));
    EXPECT_FALSE(cb::isBooked(agendaRecord(agenda, lesson)));
}

TEST_F(CourseBookingSheetTest, RefusalsKeepTheSheetAndSayWhy) {
    signIn();
    const QJsonObject lesson = freeLesson();
    const QString enroll = QStringLiteral("/api/lessons/") + cb::lessonIdText(lesson) + QStringLiteral("/enroll");
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    CourseLessonDaySheet* sheet = openDay(agenda, *cb::lessonDay(lesson));
    ASSERT_TRUE(sheet);
    struct Case {
        const char* name;
        fake::Reply reply;
        QString toast;
        // Says whether the refusal makes the sheet read the day again. Here the two 400 refusals
        // do; the waiting list answer, both 403s and the dropped connection do not.
        bool reloads;
        bool planDialog;
        // The name of the row's control afterwards; an empty string stands for the waiting list
        // badge, which is not a control to press.
        QString control;
    } cases[] = {
        {"full: the waiting list with a place", fake::Reply::json(QJsonObject{{"status", "waitlisted"}, {"position", 3}}),
         QStringLiteral("Classe piena — sei #3 in lista d'attesa"), false, false, QString()},
        {"already enrolled", fake::Reply::detail(400, QStringLiteral("Already enrolled in this lesson")),
         QStringLiteral("Sei già prenotato a questa lezione"), true, false, QStringLiteral("Prenota")},
        {"another refusal of the rules", fake::Reply::detail(400, QStringLiteral("Lesson already started")),
         QStringLiteral("Impossibile prenotare questa lezione"), true, false, QStringLiteral("Prenota")},
        {"the plan leaves courses out", fake::Reply::detail(403, QStringLiteral("plan_excludes_corsi")), QString(), false, true,
         QStringLiteral("Prenota")},
        {"another 403", fake::Reply::detail(403, QStringLiteral("Non autorizzato")), QStringLiteral("Errore durante la prenotazione"),
         false, false, QStringLiteral("Prenota")},
        {"no answer", fake::Reply::dropped(), QStringLiteral("Errore durante la prenotazione"), false, false, QStringLiteral("Prenota")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("POST"), enroll, c.reply, 1);
        // Taken just before the press, because earlier cases and the opening of the sheets have
        // already added reads of the same path.
        const int loads = requestsTo(QStringLiteral("GET"), kLessonsPath);
        press(actionName(lesson));
        if (c.planDialog) {
            EXPECT_TRUE(waitShown<KitPressable>(QStringLiteral("planExcludesContact")));
            EXPECT_EQ(shownText(QStringLiteral("planExcludesText")),
                      QStringLiteral("Il tuo piano include solo la sala pesi. Contatta lo staff per passare a un piano che comprende i corsi."));
            // The plan dialog is closed here so that the next case can press the row in the sheet
            // again.
            press(QStringLiteral("planExcludesClose"));
        } else if (!c.toast.isEmpty()) {
            EXPECT_EQ(toastText(), c.toast);
        }
        EXPECT_EQ(requestsTo(QStringLiteral("GET"), kLessonsPath) > loads, c.reloads) << "the day is read again quietly";
        // The pointer is compared, not just the presence of a sheet: one that was closed and
        // opened again would be a different object and would fail.
        EXPECT_EQ(daySheet(), sheet) << "the sheet stays";
        if (c.control.isEmpty()) {
            QWidget* badge = shown<QWidget>(actionName(lesson));
            ASSERT_TRUE(badge);
            EXPECT_EQ(texts(badge, QString()).value(0), QStringLiteral("In lista"));
            EXPECT_EQ(agendaRecord(agenda, lesson).value("user_status").toString(), QStringLiteral("waitlisted"));
            // Back to the server's state for the next refusal.
            backend.script(QStringLiteral("GET"), kLessonsPath, fake::Reply::json(QJsonArray{lesson}), 1);
            // Closed as a person closes it (Escape), then opened again from the agenda.
            QTest::keyClick(sheet, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return daySheet() == nullptr; }));
            settle();
            // The variable takes the new sheet, because the remaining cases compare daySheet()
            // with it and the old one is closed.
            sheet = openDay(agenda, *cb::lessonDay(lesson));
            ASSERT_TRUE(sheet);
        } else {
            auto* control = shown<KitPressable>(actionName(lesson));
            ASSERT_TRUE(control);
            // After "Already enrolled" the row still offers "Prenota", because the day read again
            // says that the member is not booked. The row follows the server's lessons and not the
            // wording of the refusal.
            EXPECT_EQ(control->accessibleName(), c.control);
        }
    }
}

TEST_F(CourseBookingSheetTest, AMemberWhosePlanLeavesCoursesOutIsOfferedAChatWithTheStaff) {
    signIn(QStringLiteral("demo.pesi"));
    const QJsonObject lesson = freeLesson();
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    ASSERT_TRUE(openDay(agenda, *cb::lessonDay(lesson)));
    // Unlike the refusals test, no answer is scripted here: the demo backend itself turns this
    // member down, so the sign-in, the request and the dialog are covered together.
    press(actionName(lesson));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("planExcludesContact")));
    shot(QStringLiteral("course-plan-excludes"));
    press(QStringLiteral("planExcludesContact"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/messages/conversations/open")));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/conversations/open")).first().jsonObject();
    EXPECT_EQ(body, (QJsonObject{{"user_id", c().read(clientDataProvider).value().gymId.value_or(QString())}}));
    // Without this check the comparison above would also pass if the member had no gym id, since
    // value_or would put an empty string on the expected side.
    EXPECT_FALSE(body.value("user_id").toString().isEmpty());
}

TEST_F(CourseBookingSheetTest, TheMovedLessonIsConfirmedFromTheDaySheet) {
    signIn();
    QJsonObject moved;
    // The loop does not stop at the first match, so the last moved lesson of the range is used
    // when there are several.
    for (const QJsonObject& l : lessonsAhead())
        if (cb::timeChanged(l)) moved = l;
    ASSERT_FALSE(moved.isEmpty()) << "the demo moved one of the client's lessons";
    CourseAgendaView* agenda = openAgenda();
    ASSERT_TRUE(agenda);
    CourseLessonDaySheet* sheet = openDay(agenda, *cb::lessonDay(moved));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(texts(row(moved), QStringLiteral("courseDayMoved")), QStringList{QStringLiteral("Orario cambiato · da confermare")});
    auto* confirm = shown<KitPressable>(actionName(moved));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->accessibleName(), QStringLiteral("Conferma"));
    // Unlike booking and cancelling, this press sends nothing yet. It opens a sheet of its own,
    // and the request goes out when that sheet is confirmed.
    press(actionName(moved));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("reconfirmConfirm")));
    EXPECT_EQ(texts(shown<QWidget>(QStringLiteral("reconfirmNow")), QStringLiteral("reconfirmRowLabel")), QStringList{QStringLiteral("QUANDO")})
        << "the lesson's own record names no earlier time";
    shot(QStringLiteral("course-reconfirm"));
    press(QStringLiteral("reconfirmConfirm"));
    const QString path = QStringLiteral("/api/lessons/") + cb::lessonIdText(moved) + QStringLiteral("/reconfirm");
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), path), 1);
    // Waits until the confirmation sheet has gone before looking at the row beneath it, which
    // changes after the server has answered.
    ASSERT_TRUE(waitUntil([&] { return !shown<LessonReconfirmSheet>(QStringLiteral("lessonReconfirmSheet")); }));
    settle();
    // The day is read again and the agenda gets the lesson as the server has it now.
    auto* cancel = shown<KitPressable>(actionName(moved));
    ASSERT_TRUE(cancel);
    // The row goes from "Conferma" to "Annulla", the step from reconfirm to cancel in controlFor:
    // the lesson is still booked and its change of time is no longer pending.
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Annulla"));
    EXPECT_FALSE(cb::timeChanged(agendaRecord(agenda, moved)));
}

}  // namespace

// The client's pages that the home opens, in the real program with the fake
// backend: the photo gallery from the home's photo tile with a photo added
// and one deleted, the calendar's month and day entries and the bookings
// sheet; each reached through the home's own taps. (The progress page and
// the weight log are tested in tests/widgets/progress/.)

#include "screens/client/home/client_calendar_page.h"
#include "widgets/app_switch.h"
#include "widgets/booking/appointments_sheet.h"
#include "core/wall_clock.h"
#include "screens/client/workout/client_progress_pages.h"
#include "widgets/progress/photos_gallery_page.h"

#include "config/app_fonts.h"
#include "config/app_theme.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/file_pickers.h"
#include "widgets/home_motion.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/sidebar_kit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the calendar's own rules on hand-built data, without a session or a backend: how a month
// is laid out, which events belong to a date and in which colours, the Italian texts, and how a
// reminder flag spreads over a course. The expected values are written out as constants, so the
// result does not depend on the day the test runs.
TEST(CalendarEntries, TheMonthStartsOnSundayAndDaysMatchTheirExactDateText) {
    // Leading empty cells: the weekday of the 1st counted from Sunday = 0.
    struct Month {
        int year;
        int month;
        // Cells left empty before the 1st. 1 January 2026 is a Thursday, so Sunday to Wednesday
        // stay empty and the value is 4; a month that starts on a Sunday has 0, and one that
        // starts on a Saturday has the largest value, 6.
        int blanks;
        int days;
    } months[] = {{2026, 3, 0, 31},   // 1 March 2026 is a Sunday
                  {2025, 11, 6, 30},  // 1 November 2025 is a Saturday
                  {2028, 2, 2, 29},   // a leap February starting on a Tuesday
                  {2026, 1, 4, 31}};
    for (const Month& m : months) {
        SCOPED_TRACE(QString(QString::number(m.year) + QLatin1Char('-') + QString::number(m.month)).toStdString());
        EXPECT_EQ(client_calendar::leadingBlanks(m.year, m.month), m.blanks);
        ClientCalendarGrid grid;
        grid.setMonth(m.year, m.month);
        EXPECT_EQ(grid.blankCells(), m.blanks);
        EXPECT_EQ(grid.dayCells(), m.days);
    }
    QList<CalendarEvent> events;
    // Six events whose places in the list matter below: index 0 has the exact date text, 1 lacks
    // the zeros, 2 carries a time, and 3 to 5 repeat the exact text so that they can be given a
    // type or a completed mark.
    for (const char* date : {"2026-03-05", "2026-3-5", "2026-03-05T10:00:00", "2026-03-05", "2026-03-05", "2026-03-05"}) {
        CalendarEvent e;
        e.date = QString::fromLatin1(date);
        events << e;
    }
    events[3].type = QStringLiteral("course");
    events[4].type = QStringLiteral("appointment");
    events[5].completed = true;
    // The function answers with positions in the list, not with copies of the events, and keeps
    // the list's order; 1 and 2 are skipped because their text is not exactly "2026-03-05".
    EXPECT_EQ(client_calendar::eventsForDate(events, QDate(2026, 3, 5)), (QList<int>{0, 3, 4, 5}))
        << "a date without its zeros, or with a time, names no day";
    ClientCalendarGrid grid;
    grid.setMonth(2026, 3);
    grid.setEvents(events);
    // Four events match the day, but the dots stop at the first three matches: index 0 with no
    // type set, then the course, then the appointment. The completed event at index 5 comes fourth
    // and gets no dot, which is why its colour is asked for directly further down.
    const QList<QColor> dots = grid.dotsOf(QDate(2026, 3, 5));
    ASSERT_EQ(dots.size(), 3) << "three dots at most";
    EXPECT_EQ(dots.at(0), QColor::fromRgba(0xFFFB923C));
    EXPECT_EQ(dots.at(1), QColor::fromRgba(0xFFC084FC));
    EXPECT_EQ(dots.at(2), QColor::fromRgba(0xFF60A5FA));
    EXPECT_EQ(client_calendar::eventColor(events[5]), QColor::fromRgba(0xFF4ADE80)) << "completed wins over the type";
    // The day text leaves out the year, while the month title carries it and counts months from 1,
    // so 12 is December. The first header is Sunday, in step with the leading blanks counted from
    // Sunday.
    EXPECT_EQ(client_calendar::formatItalianDate(QDate(2026, 3, 5)), QStringLiteral("Giovedì 5 Marzo"));
    EXPECT_EQ(client_calendar::monthTitle(2026, 12), QStringLiteral("Dicembre 2026"));
    EXPECT_EQ(client_calendar::dayHeaders().first(), QStringLiteral("DOM"));

    // A course's reminder switch holds for every loaded lesson of the course that has one.
    QList<CalendarEvent> lessons(4);
    // Three yoga lessons and one pilates lesson, with reminders on. remindersMuted is an optional:
    // a held false means that the lesson has reminders and they are on, no value means that it has
    // no flag at all; index 2 loses its value below to stand for that case.
    for (int i = 0; i < 4; ++i) {
        lessons[i].type = QStringLiteral("course");
        lessons[i].courseId = i < 3 ? QStringLiteral("c-yoga") : QStringLiteral("c-pilates");
        lessons[i].remindersMuted = false;
    }
    lessons[2].remindersMuted.reset();
    // The 0 is the position of the lesson that was switched. Its course id picks the others: index
    // 1 follows, index 2 shares the course but has no flag, and index 3 has a flag but another
    // course.
    client_calendar::setRemindersMuted(lessons, 0, true);
    EXPECT_EQ(lessons[0].remindersMuted, std::optional<bool>(true));
    EXPECT_EQ(lessons[1].remindersMuted, std::optional<bool>(true));
    EXPECT_FALSE(lessons[2].remindersMuted.has_value()) << "a lesson without a flag stays without one";
    EXPECT_EQ(lessons[3].remindersMuted, std::optional<bool>(false)) << "another course is not touched";
}

// Fixture that runs the whole program window on the session's container, signed in as the demo
// client and standing on the home. The tests take widgets from the window by type or object name
// and press them, then wait for a state before checking it, because the pages load through the
// fake backend.
class ClientPagesTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (!qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR")) {
            // Screenshots in the program's look: its fonts, palette and style.
            AppFonts::install();
            // The theme is created before the window, so the window is built with the fonts and
            // palette already in place; in an ordinary run the optional stays empty.
            m_theme.emplace();
        }
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        // Signing in comes after the window is shown, and the wait below keeps a test from looking
        // for the home's tiles before the router has reached "/home". A failed ASSERT here skips
        // the test body, but TearDown still runs.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    void TearDown() override {
        // The file dialog override is global, so it is cleared first and cannot reach the next
        // test. The program goes before the theme it is drawn with and before the session whose
        // container it was given.
        setFileDialogForTesting({});
        app.reset();
        m_theme.reset();
        SessionTest::TearDown();
    }
    HomeScreen* home() {
        for (HomeScreen* h : app->findChildren<HomeScreen*>())
            if (h->isVisible()) return h;
        return nullptr;
    }
    // Waits until a widget of type T is visible, and gives back null if that does not happen in
    // time. With no name, the null string matches any object name. When several are visible the
    // one found last wins, because the loop keeps overwriting found.
    template <class T>
    T* shown(const QString& name = QString()) {
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (T* w : app->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    QString labelText(QWidget* in, const QString& name) {
        auto* l = in ? in->findChild<QLabel*>(name) : nullptr;
        return l ? l->text() : QString();
    }
    static QString toastText() {
        QStringList out;
        if (QWidget* toast = currentAppToast())
            for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
        return out.join(QLatin1Char(' '));
    }
    // Keeps the window at 1440 × 900 and 1000 × 700 when MOVARA_SCREENSHOT_DIR names a folder.
    void shots(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            app->resize(size);
            // Gives the new size a second on the test clock to settle before the picture is taken.
            // A failed ASSERT returns from this helper alone, so the calling test goes on.
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
            // The first arg call fills %1 and %2 together, then the width and height take %3 and
            // %4, which gives for example photos-1440x900.png in the folder.
            app->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
        }
        app->resize(1440, 900);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    }
    std::unique_ptr<GymApp> app;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(ClientPagesTest, TheHomesPhotoTileOpensTheGalleryWhereAPhotoIsAddedAndOneDeleted) {
    ASSERT_TRUE(home());
    // The dashboard's photo tile leads to the gallery.
    QWidget* tile = shown<QWidget>(QStringLiteral("homePhotoTile"));
    ASSERT_TRUE(tile);
    auto* press = qobject_cast<Pressable*>(tile->parentWidget());
    ASSERT_TRUE(press);
    press->activate();
    PhotosGalleryPage* page = shown<PhotosGalleryPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); }));
    // The count the fake backend starts with. The later checks build on it: 15 after the upload
    // and 14 again after the deletion.
    ASSERT_EQ(page->photos().size(), 14);
    shots(QStringLiteral("photos"));

    // A picture chosen through "Aggiungi" becomes today's photo.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("me.jpg"));
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file, "JPG"));
    // Answers in place of the native dialog, which a test could not operate, and must be set
    // before the source row is pressed.
    setFileDialogForTesting([file](const FileDialogRequest&) { return QStringList{file}; });
    page->findChild<AppActionButton*>("photosAdd")->activate();
    SidebarNavItem* gallery = shown<SidebarNavItem>(QStringLiteral("photosSourceGallery"));
    ASSERT_TRUE(gallery);
    gallery->activate();
    KitPressable* side = shown<KitPressable>(QStringLiteral("photoTag-SIDE"));
    ASSERT_TRUE(side);
    side->activate();
    shown<AppActionButton>(QStringLiteral("photosTagUpload"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).isEmpty(); }));
    const QString today = core::currentDate().toString(Qt::ISODate);
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).last().jsonObject();
    EXPECT_EQ(sent.value("photo_date"), QJsonValue(today));
    EXPECT_EQ(sent.value("category"), QJsonValue(QStringLiteral("SIDE")));
    // The recorded request comes before the page has its answer, so the longer list is waited for
    // on its own. The new photo is expected at the end, and the deletion below takes the other
    // end, first(), as the oldest one.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 15; }));
    EXPECT_EQ(page->photos().last().value("photo_date").toString(), today);

    // A photo opened full screen is deleted from there, after the question.
    const QJsonObject oldest = page->photos().first();
    page->openPhoto(0);
    AppActionIconButton* remove = shown<AppActionIconButton>(QStringLiteral("photoViewerDelete"));
    ASSERT_TRUE(remove);
    remove->activate();
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == QStringLiteral("Elimina") && b->variant() == AppActionVariant::danger) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 14; }));
    for (const QJsonObject& p : page->photos()) EXPECT_NE(p.value("photo_id"), oldest.value("photo_id"));
}

TEST_F(ClientPagesTest, TheStreakOpensTheCalendarWithTheDaysEntriesOfTheHomeBundle) {
    ASSERT_TRUE(home());
    Pressable* streak = shown<Pressable>(QStringLiteral("homeTourStreak"));
    ASSERT_TRUE(streak);
    streak->activate();
    CalendarPage* page = shown<CalendarPage>();
    ASSERT_TRUE(page) << "the streak opens the calendar page";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->loading() && page->grid(); }));
    const QDate today = core::currentDate();
    EXPECT_EQ(page->selectedDay(), std::optional<QDate>(today));
    QStringList titles;
    for (const CalendarEvent& e : page->dayEvents()) titles << e.title;
    EXPECT_EQ(titles, QStringList{"Spinta - Petto e spalle"});

    // A tap on the day after tomorrow: the session with the trainer, named by its person, and the padel court.
    const QDate third = today.addDays(2);
    // Two days ahead can fall in the next month: on 30 April the third day is 2 May while the page
    // still shows April. One step forward is enough because the gap is two days.
    if (third.month() != today.month()) page->_nextMonth();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->grid() && page->grid()->month() == third.month(); }));
    QTest::mouseClick(page->grid(), Qt::LeftButton, {}, page->grid()->cellRect(third).center().toPoint());
    EXPECT_EQ(page->selectedDay(), std::optional<QDate>(third));
    QStringList thirdTitles;
    for (const CalendarEvent& e : page->dayEvents()) thirdTitles << e.title;
    ASSERT_EQ(page->dayEvents().size(), 2) << thirdTitles.join(" | ").toStdString();
    QCoreApplication::processEvents();
    QStringList lines;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisible()) lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("@demo.trainer"))) << lines.join(" | ").toStdString();
    EXPECT_EQ(page->grid()->dotsOf(third).size(), 2);
    shots(QStringLiteral("calendar"));

    // Another month clears the chosen day; the way back shows the month again, with no day.
    const int month = page->currentMonth();
    shown<AppActionIconButton>(QStringLiteral("calendarNextMonth"))->activate();
    // Months run from 1 to 12, so December is followed by 1; the title check after the way back
    // reads the year from the page, which covers a step across New Year.
    EXPECT_EQ(page->currentMonth(), month == 12 ? 1 : month + 1);
    EXPECT_FALSE(page->selectedDay());
    // Widgets given up with deleteLater stay children of the page until their delete event is
    // handled. Handling those events here keeps the search below from finding the old day's title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("calendarDayTitle")));
    shown<AppActionIconButton>(QStringLiteral("calendarPrevMonth"))->activate();
    EXPECT_EQ(page->currentMonth(), month);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("calendarMonthTitle"))->text(), client_calendar::monthTitle(page->currentYear(), month));

    // Opened on a given day (the week panel's days), with nothing planned there.
    showCalendarSheet(home(), session->container(), today.addDays(20));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (CalendarPage* p : app->findChildren<CalendarPage*>())
            if (p->isVisible() && p->selectedDay() == today.addDays(20)) return p->findChild<QWidget*>("calendarDayEmpty") != nullptr;
        return false;
    }));
}

TEST_F(ClientPagesTest, TheCalendarSwitchesACoursesRemindersAndCancelsAnAppointment) {
    ASSERT_TRUE(home());
    const QDate today = core::currentDate();
    showCalendarSheet(home(), session->container(), today.addDays(1));
    CalendarPage* page = shown<CalendarPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->loading() && !page->dayEvents().isEmpty(); }));
    ASSERT_EQ(page->dayEvents().first().title, QStringLiteral("Yoga flow @ 07:30"));
    const auto tapCard = [&](const QString& title) {
        for (auto* card : page->findChildren<KitPressable*>(QStringLiteral("calendarEventCard")))
            if (card->isVisible() && card->accessibleName() == title) card->activate();
    };
    // The whole program is searched, not the page, because the options open in a sheet of their
    // own. The switch is looked up anew on every call, as the sheet replaces it when it redraws.
    const auto optionsSwitch = [&]() -> AppSwitch* {
        AppSwitch* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (AppSwitch* s : app->findChildren<AppSwitch*>(QStringLiteral("calendarRemindersSwitch")))
                if (s->isVisible()) found = s;
            return found != nullptr;
        });
        return found;
    };

    // Off, then back on refused: the request names the event and its state; every
    // loaded lesson of the course follows, and a refusal puts the flags back.
    const QString path = QStringLiteral("/api/client/calendar/events/506/reminders");
    struct Case {
        const char* name;
        std::optional<fake::Reply> reply;
        bool enabledSent;
        bool mutedAfter;
    };
    // The order matters: the second case starts from the muted state the first one leaves. Its
    // refusal must end in muted again, so mutedAfter is true in both.
    const Case cases[] = {{"turned off", std::nullopt, false, true},
                          {"turned on, refused", fake::Reply::detail(500, QStringLiteral("Riprova più tardi")), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        if (c.reply) backend.script(QStringLiteral("POST"), path, *c.reply, 1);
        tapCard(QStringLiteral("Yoga flow @ 07:30"));
        AppSwitch* toggle = optionsSwitch();
        ASSERT_TRUE(toggle);
        // The switch shows the opposite of what the tap will send: on before enabled false goes
        // out, off before enabled true.
        EXPECT_EQ(toggle->isOn(), !c.enabledSent);
        toggle->toggle();
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path));
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).last().jsonObject(), (QJsonObject{{"enabled", c.enabledSent}}));
        // The request is recorded before its answer is handled; this gives the page time to take
        // the answer in, or to undo its change on the refusal.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
        EXPECT_EQ(page->dayEvents().first().remindersMuted, std::optional<bool>(c.mutedAfter));
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("calendarEventMuted")) != nullptr, c.mutedAfter);
        if (c.reply) { EXPECT_TRUE(toastText().contains(QStringLiteral("Errore: Riprova più tardi"))) << toastText().toStdString(); }
        for (const CalendarEvent& e : page->events())
            if (e.courseId == QStringLiteral("c-yoga") && e.remindersMuted) { EXPECT_EQ(*e.remindersMuted, c.mutedAfter); }
        OverlayRoute::pop(optionsSwitch());  // the sheet drew itself anew
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 500));
    }

    // The appointment two days on: cancelled after the question, and gone from the page.
    page->selectDay(today.addDays(2));
    KitPressable* cancel = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (auto* b : page->findChildren<KitPressable*>(QStringLiteral("calendarEventCancel")))
            if (b->isVisible()) cancel = b;
        return cancel != nullptr;
    }));
    cancel->activate();
    KitPressable* yes = shown<KitPressable>(QStringLiteral("cancelYes"));
    ASSERT_TRUE(yes);
    EXPECT_EQ(labelText(app.get(), "calendarCancelQuestion"), QStringLiteral("Sei sicuro di voler annullare \"Sessione con Marco\"?"));
    yes->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-71/cancel")));
    // The day held two entries, the session and the padel court, so one left means that an entry
    // is gone; the title below confirms which.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->dayEvents().size() == 1; }));
    EXPECT_EQ(page->dayEvents().first().title, QStringLiteral("Campo padel 1 · 19:00"));
    EXPECT_TRUE(toastText().contains(QStringLiteral("Appuntamento annullato")));
}

TEST_F(ClientPagesTest, TheTrainerCardOpensTheAppointmentsSheetWhereAnAppointmentIsCancelled) {
    ASSERT_TRUE(home());
    KitPressable* open = shown<KitPressable>(QStringLiteral("homeTrainerAppointments"));
    ASSERT_TRUE(open);
    open->activate();
    AppointmentsSheetContent* sheet = shown<AppointmentsSheetContent>();
    ASSERT_TRUE(sheet) << "the trainer card's appointments open the appointments sheet";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !sheet->loading() && sheet->showsPacksCard(); }));
    // Appointments, lessons and the padel court in one list by date and time.
    QStringList ids;
    for (const QJsonObject& row : sheet->items()) ids << row.value("id").toString();
    EXPECT_TRUE(ids.contains(QStringLiteral("a-71")) && ids.contains(QStringLiteral("a-74")) && ids.contains(QStringLiteral("a-73")));
    EXPECT_TRUE(ids.contains(QStringLiteral("facility_fb-1"))) << ids.join(" ").toStdString();
    // Rows from different sources are told apart by id: course lessons start with "course_" and
    // the court with "facility_", while appointments keep a plain id such as a-71.
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](const QString& id) { return id.startsWith(QStringLiteral("course_")); }), 2);
    for (int i = 1; i < sheet->items().size(); ++i) {
        const QJsonObject a = sheet->items().at(i - 1), b = sheet->items().at(i);
        // Date and time are joined and compared as texts, for example "2026-03-0507:30" before
        // "2026-03-0519:00"; this matches the order in time as long as both are written with
        // leading zeros. Equal moments are allowed.
        EXPECT_LE(a.value("date").toString() + a.value("time").toString(), b.value("date").toString() + b.value("time").toString());
    }
    QWidget* marco = sheet->findChild<QWidget*>(QStringLiteral("appointmentRow_a-71"));
    ASSERT_TRUE(marco);
    EXPECT_EQ(labelText(marco, "appointmentWindow"), QStringLiteral("1 giorno rimasto per annullare"));
    EXPECT_TRUE(marco->findChild<QWidget*>(QStringLiteral("appointmentPackTag")));
    if (!qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR")) {
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        app->grab().save(qEnvironmentVariable("MOVARA_SCREENSHOT_DIR") + QStringLiteral("/appointments-1440x900.png"));
    }

    // Cancelling asks first with the pack's note; the row turns "Annullato" and the server is told.
    marco->findChild<KitPressable*>(QStringLiteral("appointmentCancel"))->activate();
    KitPressable* yes = shown<KitPressable>(QStringLiteral("cancelYes"));
    ASSERT_TRUE(yes);
    EXPECT_EQ(labelText(app.get(), "cancelWindowNoteText"), QStringLiteral("Hai ancora 1 giorno per annullare e ricevere un rimborso completo."));
    EXPECT_EQ(labelText(app.get(), "cancelRefundNoteText"), QStringLiteral("La sessione tornerà disponibile nel tuo pacchetto PT."));
    yes->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-71/cancel")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Appuntamento annullato")); }));
    for (const QJsonObject& row : sheet->items())
        if (row.value("id").toString() == QLatin1String("a-71")) { EXPECT_EQ(row.value("status").toString(), QStringLiteral("canceled")); }
}

}  // namespace

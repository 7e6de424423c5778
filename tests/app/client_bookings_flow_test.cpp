// The client's bookings in the whole program, as demo.client and demo.staff
// use them on the demo backend, in the dark and the light look: from the
// sidebar's "Prenota" a group lesson booked in the course agenda's day sheet
// and a padel court booked in the facility flow (dialogs at 1440x900, full
// pages at 1000x700); from the trainer card "I miei appuntamenti" an
// appointment cancelled in each look; the streak opening the calendar; and the staff
// desk's first page showing "I miei turni", where a swap is asked; the
// trainer's first page with the card, and today's strip when narrow. With
// MOVARA_SCREENSHOT_DIR set each step is kept as a picture
// (scripts/screenshot-client-bookings).

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "gym_app.h"
#include "screens/client/home/client_calendar_page.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/booking/appointments_sheet.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/booking/course_booking_model.h"
#include "widgets/booking/course_booking_sheet.h"
#include "widgets/booking/facility_booking_sheet.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/onboarding/onboarding_tour.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

namespace cb = course_booking;
class ClientBookingsFlowTest : public testsupport::AppFlowTest {
protected:
    void openApp(const QString& username, const QString& home, bool light) {
        ClientColors::setLight(light);
        ASSERT_TRUE(openAppAs(username, QSize(1440, 900), [home](const QString& at) { return at == home; }, !m_signedIn));
        m_signedIn = true;
    }
    // The views' motion takes up to a second here (sheets sliding in over the agenda).
    void keep(const QString& name) { AppFlowTest::keep(name, 1000); }
    // Escape on the view (it reaches the sheet or dialog holding it) until nothing of `name` shows.
    void escapeUntilGone(const QString& name) {
        for (int i = 0; i < 4 && shown(name); ++i) {
            QTest::keyClick(shown(name), Qt::Key_Escape);
            until([&] { return !shown(name); });
        }
        ASSERT_FALSE(shown(name)) << name.toStdString();
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 500));
    }
    void openWizard() {
        if (app->width() > 1024) {
            press(QStringLiteral("clientSidebarBook"));
        } else {
            AppBottomNav::_resetQuickActionsGuard();
            press(QStringLiteral("bottomNavAction"));
            press(QStringLiteral("quickAction_book_appointment"));
        }
        ASSERT_TRUE(waitShown(QStringLiteral("bookingTypeSelector")));
    }

    // A lesson the member may book on the agenda's week, from tomorrow on.
    static std::optional<QJsonObject> bookableLesson(const CourseAgendaView* agenda) {
        for (const QJsonObject& l : agenda->lessons()) {
            const std::optional<QDate> day = cb::lessonDay(l);
            if (day && *day > core::currentDate() && cb::controlFor(l, std::nullopt) == cb::LessonControl::book) return l;
        }
        return std::nullopt;
    }

    void bookALessonAndACourt() {
        // The course agenda from the wizard's course card; a tap on a lesson's pill opens its day.
        openWizard();
        press(QStringLiteral("bookingType_course"));
        CourseAgendaView* agenda = nullptr;
        ASSERT_TRUE(until([&] { return (agenda = shown<CourseAgendaView>(QStringLiteral("courseAgenda"))) && !agenda->loading(); }));
        // A dialog on a wide window and, above the compact home's bottom bar, on a compact one.
        EXPECT_TRUE(shown(QStringLiteral("bookingDialog")));
        std::optional<QJsonObject> lesson = bookableLesson(agenda);
        if (!lesson) {
            press(QStringLiteral("calendarNext"));
            ASSERT_TRUE(until([&] { return !agenda->loading(); }));
            lesson = bookableLesson(agenda);
        }
        ASSERT_TRUE(lesson) << "a bookable lesson this week or the next";
        keep(QStringLiteral("course-agenda"));
        const QString id = cb::lessonIdText(*lesson);
        WeekCalendarGrid* grid = agenda->weekGrid();
        ASSERT_TRUE(grid);
        // The week scrolled so that the lesson's hour is in view, as a person scrolls to it.
        int minute = -1;
        for (const CalendarPlacedEvent& e : grid->config().events)
            if (e.id == id) minute = e.startMinute;
        ASSERT_GE(minute, 0);
        grid->setVerticalOffset((minute - grid->config().startHour * 60) * grid->config().hourHeight / 60.0 - 80);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 200));
        std::optional<QRectF> pill;
        ASSERT_TRUE(until([&] { return (pill = grid->pillRect(id)).has_value(); }));
        QTest::mouseClick(grid, Qt::LeftButton, {}, pill->center().toPoint());
        CourseLessonDaySheet* day = nullptr;
        ASSERT_TRUE(until([&] { return (day = shown<CourseLessonDaySheet>(QStringLiteral("courseLessonDaySheet"))) && !day->loading(); }));
        EXPECT_EQ(day->day(), *cb::lessonDay(*lesson));
        press(QStringLiteral("courseDayAction_") + id);
        ASSERT_TRUE(until([&] { return toast() == QStringLiteral("Prenotazione confermata"); }));
        const QString enroll = QStringLiteral("/api/lessons/") + id + QStringLiteral("/enroll");
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), enroll).size(), 1);
        keep(QStringLiteral("course-day"));
        escapeUntilGone(QStringLiteral("courseLessonDaySheet"));
        ASSERT_TRUE(until([&] {
            for (const QJsonObject& l : agenda->lessons())
                if (cb::lessonIdText(l) == id) return cb::isBooked(l);
            return false;
        })) << "the agenda shows the lesson booked";
        press(QStringLiteral("courseAgendaBack"));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("courseAgenda")); }));

        // A padel court from the facility card: Campo padel 1, the first free time of the day.
        openWizard();
        press(QStringLiteral("bookingType_facility"));
        FacilityBookingFlow* flow = nullptr;
        ASSERT_TRUE(until([&] { return (flow = shown<FacilityBookingFlow>(QStringLiteral("facilityBookingFlow"))) && !flow->loading(); }));
        keep(QStringLiteral("facility-list"));
        press(QStringLiteral("facilityCard_0"));
        ASSERT_TRUE(until([&] { return flow->facility() && !flow->slotsLoading(); }));
        EXPECT_EQ(flow->facility()->value("name").toString(), QStringLiteral("Campo padel 1"));
        if (flow->slots().isEmpty()) {
            // Sunday: the next day.
            press(QStringLiteral("facilityDay_1"));
            ASSERT_TRUE(until([&] { return !flow->slotsLoading(); }));
        }
        QString start;
        int skip = m_round;  // a time this member booked in an earlier look is refused with 409
        for (const QJsonObject& s : flow->slots())
            if (start.isEmpty() && s.value("available").toBool() && skip-- == 0) start = s.value("start_time").toString();
        ASSERT_FALSE(start.isEmpty());
        press(QStringLiteral("facilitySlot_") + start);
        keep(QStringLiteral("facility-slots"));
        press(QStringLiteral("facilityConfirm"));
        ASSERT_TRUE(until([&] { return flow->done(); }));
        const auto booked = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/facility/bookings"));
        ASSERT_EQ(booked.size(), 1);
        EXPECT_EQ(booked.first().jsonObject().value("facility_id").toString(), QStringLiteral("fac-padel-1"));
        EXPECT_EQ(booked.first().jsonObject().value("start_time").toString(), start);
        keep(QStringLiteral("facility-done"));
        ASSERT_TRUE(until([&] { return !shown(QStringLiteral("facilityBookingFlow")); })) << "the flow closes by itself";
    }

    QString m_look = QStringLiteral("dark");
    bool m_signedIn = false;
    int m_round = 0;  // the look's number: each books another time of the court
};

TEST_F(ClientBookingsFlowTest, TheDemoClientBooksALessonAndACourtCancelsAnAppointmentAndOpensTheCalendar) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ClientHomeTour::markSeen(*session->prefs);  // no coach mark over the booking views
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        m_look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(m_look.toStdString());
        backend.clearRequests();
        openApp(QStringLiteral("demo.client"), QStringLiteral("/home"), light);
        if (HasFatalFailure()) return;
        bookALessonAndACourt();
        if (HasFatalFailure()) return;

        // "I miei appuntamenti": the lesson, the court and the demo's sessions in one list;
        // the session with Matteo is cancelled, then (in the light look) the one with Marco.
        press(QStringLiteral("homeTrainerAppointments"));
        AppointmentsSheetContent* sheet = nullptr;
        ASSERT_TRUE(until([&] { return (sheet = shown<AppointmentsSheetContent>(QStringLiteral("appointmentsSheet"))) && !sheet->loading(); }));
        QStringList kinds;
        for (const QJsonObject& row : sheet->items()) kinds << row.value("kind").toString();
        EXPECT_TRUE(kinds.contains(QStringLiteral("course")) && kinds.contains(QStringLiteral("facility"))) << kinds.join(",").toStdString();
        keep(QStringLiteral("appointments"));
        const QString appointment = light ? QStringLiteral("a-71") : QStringLiteral("a-73");
        QWidget* row = waitShown(QStringLiteral("appointmentRow_") + appointment);
        ASSERT_TRUE(row) << appointment.toStdString();
        auto* cancel = row->findChild<KitPressable*>(QStringLiteral("appointmentCancel"));
        ASSERT_TRUE(cancel);
        cancel->activate();
        press(QStringLiteral("cancelYes"));
        ASSERT_TRUE(until([&] { return toast() == QStringLiteral("Appuntamento annullato"); }));
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/appointments/") + appointment + QStringLiteral("/cancel")).size(), 1);
        escapeUntilGone(QStringLiteral("appointmentsSheet"));

        // The streak opens the month calendar, Sunday first.
        press(QStringLiteral("homeTourStreak"));
        CalendarPage* calendar = nullptr;
        ASSERT_TRUE(until([&] {
            for (CalendarPage* p : app->findChildren<CalendarPage*>())
                if (p->isVisible() && !p->loading() && p->grid()) calendar = p;
            return calendar != nullptr;
        }));
        EXPECT_EQ(client_calendar::dayHeaders().first(), QStringLiteral("DOM"));
        keep(QStringLiteral("calendar"));
        app.reset();
        ++m_round;
    }
}

TEST_F(ClientBookingsFlowTest, OnACompactWindowTheBookingViewsStandAboveTheBar) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ClientHomeTour::markSeen(*session->prefs);  // no coach mark over the booking views
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        m_look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(m_look.toStdString());
        backend.clearRequests();
        openApp(QStringLiteral("demo.client"), QStringLiteral("/home"), light);
        if (HasFatalFailure()) return;
        app->resize(1000, 700);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        bookALessonAndACourt();
        if (HasFatalFailure()) return;
        app.reset();
        ++m_round;
    }
}

TEST_F(ClientBookingsFlowTest, TheStaffDeskShowsMyShiftsWhereASwapIsAsked) {
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        m_look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(m_look.toStdString());
        openApp(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"), light);
        if (HasFatalFailure()) return;
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            app->resize(size);
            ASSERT_TRUE(waitShown(QStringLiteral("myShiftsFrame"))) << "the desk's first page shows the shifts card";
            keep(QStringLiteral("staff-shifts"));
        }
        app->resize(1440, 900);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 500));
        // Today's shift and a colleague who may cover it, as the gym's planner holds them for the desk.
        const QString today = core::currentDate().toString(Qt::ISODate);
        const http::HttpResponse mine = testsupport::run(session->container().read(apiClientProvider)->get(
            QStringLiteral("/api/staff/my-shifts"), {{"from", today}, {"to", today}}));
        QString shift;
        for (const QJsonValue& v : mine.data.toObject().value("shifts").toArray())
            if (shift.isEmpty() && v.toObject().value("date").toString() == today) shift = v.toObject().value("id").toString();
        const QString colleague = mine.data.toObject().value("colleagues").toArray().first().toObject().value("id").toString();
        ASSERT_FALSE(shift.isEmpty()) << "the desk works today";
        ASSERT_FALSE(colleague.isEmpty());
        const QString path = QStringLiteral("/api/staff/my-shifts/") + shift + QStringLiteral("/request");
        if (!backend.requests(QStringLiteral("POST"), path).isEmpty()) {
            // Asked in the dark look already: the light one withdraws it first.
            press(QStringLiteral("myShiftRow_") + shift);
            press(QStringLiteral("myShiftWithdraw"));
            ASSERT_TRUE(until([&] { return toast() == QStringLiteral("Richiesta ritirata"); }));
            ASSERT_TRUE(until([&] { return !shown(QStringLiteral("myShiftSheet")); }));
        }
        backend.clearRequests();
        press(QStringLiteral("myShiftRow_") + shift);
        ASSERT_TRUE(waitShown(QStringLiteral("myShiftSheet")));
        press(QStringLiteral("myShiftSwap"));
        press(QStringLiteral("colleagueChip_") + colleague);
        keep(QStringLiteral("staff-swap"));
        press(QStringLiteral("myShiftSend"));
        ASSERT_TRUE(until([&] { return toast() == QStringLiteral("Richiesta inviata"); }));
        const auto sent = backend.requests(QStringLiteral("POST"), path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().jsonObject().value("target_user_id").toString(), colleague);
        EXPECT_EQ(sent.first().jsonObject().value("kind").toString(), QStringLiteral("swap"));
        app.reset();
        ++m_round;
    }
}

TEST_F(ClientBookingsFlowTest, TheTrainersFirstPageShowsTheShiftsCardWideAndTodaysStripNarrow) {
    // A Friday: the demo trainer works in the weight room from 16:00.
    const QDate friday(2026, 1, 2);
    clock.jumpWallClock(QDateTime(friday, QTime(9, 0)).toMSecsSinceEpoch() - clock.nowMs());
    backend.gym().setToday(friday);
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    for (const bool light : {false, true}) {
        m_look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(m_look.toStdString());
        openApp(QStringLiteral("demo.trainer"), QStringLiteral("/trainer"), light);
        if (HasFatalFailure()) return;
        // That day's shift as the gym's planner holds it for the trainer.
        const QString day = friday.toString(Qt::ISODate);
        const http::HttpResponse mine = testsupport::run(session->container().read(apiClientProvider)->get(
            QStringLiteral("/api/staff/my-shifts"), {{"from", day}, {"to", day}}));
        QString shift;
        for (const QJsonValue& v : mine.data.toObject().value("shifts").toArray())
            if (shift.isEmpty() && v.toObject().value("date").toString() == day) shift = v.toObject().value("id").toString();
        ASSERT_FALSE(shift.isEmpty()) << "the trainer works that day";
        ASSERT_TRUE(waitShown(QStringLiteral("myShiftsFrame"))) << "the card above 1024 px";
        EXPECT_TRUE(waitShown(QStringLiteral("myShiftRow_") + shift));
        keep(QStringLiteral("trainer-shifts"));
        app->resize(1000, 700);
        QWidget* strip = waitShown(QStringLiteral("todayShift_") + shift);
        ASSERT_TRUE(strip) << "today's strip at 1024 px or less";
        EXPECT_FALSE(shown(QStringLiteral("myShiftsFrame")));
        keep(QStringLiteral("trainer-shifts"));
        app.reset();
    }
}

}  // namespace

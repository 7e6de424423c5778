// The courses calendar against the demo backend: the period and its title,
// the scope of a facility, the placed lessons and their labels, the key
// figures and banners of each role, bundles that hold too little or the
// wrong types, the month's day sheet, and the lesson card's requests.

#include "screens/courses/course_day_sheet.h"
#include "screens/courses/courses_calendar_model.h"
#include "screens/courses/lesson_card.h"
#include "screens/courses/trainer_courses_screen.h"

#include "config/client_colors.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "support/fake_trainer_demo.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/home_panel.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/load_error_view.h"
#include "widgets/locked_area_view.h"
#include "widgets/time_picker.h"
#include "widgets/app_button.h"
#include "widgets/wheel_pull_refresh.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QUrlQuery>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QLabel>

using testsupport::run;
using testsupport::waitUntil;
namespace cc = courses_calendar;

namespace {

// Tests the courses calendar on two levels. The first tests call the model functions and the day
// sheet with handmade JSON and compare plain values. The later ones sign in to a demo backend,
// open the real screen or lesson card, press its controls and check both what is shown and which
// requests arrived. Replies are scripted before the step that triggers them, and since answers
// arrive later, a test waits for a condition before it reads the result. The two fixtures hold the
// shared window, the backend and the helpers for this.
const QString kCoursesBundle = QStringLiteral("/api/trainer/corsi-bundle");

// Checks the dates a view covers, its title and the step to the next or previous period.
TEST(CoursesCalendarModel, PeriodsAndTitles) {
    struct Case {
        CalendarView view;
        QDate anchor;
        QDate from;
        QDate to;
        const char* title;
    };
    // Weeks run from Monday to Sunday, so Sunday 8 March belongs to the week that began on the
    // 2nd. A month covers six whole weeks, 42 days, from the Monday on or before the 1st: March
    // 2026 begins on a Sunday, so its grid starts on 23 February and ends on 5 April. A week's
    // title names the month once when both ends share it, and shows the year of its last day.
    const QList<Case> cases{
        {CalendarView::week, QDate(2026, 3, 8), QDate(2026, 3, 2), QDate(2026, 3, 8), "2 – 8 Mar 2026"},  // a Sunday
        {CalendarView::week, QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2026, 3, 8), "2 – 8 Mar 2026"},
        {CalendarView::week, QDate(2026, 4, 1), QDate(2026, 3, 30), QDate(2026, 4, 5), "30 Mar – 5 Apr 2026"},
        {CalendarView::week, QDate(2026, 12, 31), QDate(2026, 12, 28), QDate(2027, 1, 3), "28 Dic – 3 Gen 2027"},
        {CalendarView::month, QDate(2026, 6, 17), QDate(2026, 6, 1), QDate(2026, 7, 12), "Giugno 2026"},
        {CalendarView::month, QDate(2026, 3, 31), QDate(2026, 2, 23), QDate(2026, 4, 5), "Marzo 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(cc::visibleRange(c.view, c.anchor), std::make_pair(c.from, c.to));
        EXPECT_EQ(cc::rangeLabel(c.view, c.anchor), QString::fromUtf8(c.title));
    }
    // A month step lands on the 1st, so a start on the 31st cannot skip or clip a shorter month. A
    // week step keeps the weekday and adds seven days.
    EXPECT_EQ(cc::shiftAnchor(CalendarView::month, QDate(2026, 1, 31), 1), QDate(2026, 2, 1));
    EXPECT_EQ(cc::shiftAnchor(CalendarView::month, QDate(2026, 1, 31), -1), QDate(2025, 12, 1));
    EXPECT_EQ(cc::shiftAnchor(CalendarView::week, QDate(2026, 12, 30), 1), QDate(2027, 1, 6));
    // The hour is capped at 23 while the minutes stay, so 1440, which is hour 24 and minute 0,
    // becomes 23:00. Code that needs the end of the day as text must not expect 24:00 from here.
    EXPECT_EQ(cc::formatHhmm(1440), QStringLiteral("23:00"));
    EXPECT_EQ(cc::formatHhmm(605), QStringLiteral("10:05"));
    // The year is padded to four digits, so dates written this way keep one width.
    EXPECT_EQ(isoDate(QDate(987, 3, 5)), QStringLiteral("0987-03-05"));
}

// Follows four lessons through lessonsToWeekEvents() and then reads the events with the label
// helpers.
TEST(CoursesCalendarModel, PlacedLessonsAndTheirLabels) {
    // Keyed by the id as text, while the lessons carry course_id as a number: the lookup has to
    // bridge the two.
    const QHash<QString, QJsonObject> courses{{"7", QJsonObject{{"id", 7}, {"course_type", "yoga"}, {"status", "pending"}}}};
    // Each lesson lacks something: the first a usable capacity, the second a course in the hash,
    // the third a readable date, and the last its times and a trainer name.
    const QList<QJsonObject> lessons{
        {{"id", 1}, {"date", "2026-03-02"}, {"course_id", 7}, {"start_time", "09:00"}, {"end_time", "10:00"},
         {"max_capacity", 0}, {"participant_count", 3}, {"trainer_id", "me"}, {"trainer_name", "Marco Bianchi"}},
        {{"id", 2}, {"date", "2026-03-03"}, {"course_id", 99}, {"course_type", "spin"}, {"start_time", "18:00"},
         {"end_time", "18:45"}, {"trainer_id", "other"}, {"trainer_name", "  Chiara Galli "}},
        {{"id", 3}, {"date", "non una data"}, {"start_time", "09:00"}},
        {{"id", 4}, {"date", "2026-03-04"}, {"course_id", 99}, {"course_status", "rejected"}, {"max_capacity", 10},
         {"participant_count", 10}, {"trainer_name", ""}},
    };
    const QList<CalendarPlacedEvent> events = cc::lessonsToWeekEvents(lessons, courses);
    ASSERT_EQ(events.size(), 3) << "a lesson whose date does not read is left out";
    // The count is written out even with a capacity of 0. The ratio is left out there, as it would
    // divide by zero.
    EXPECT_EQ(events.at(0).subtitle, std::optional<QString>(QStringLiteral("3/0")));
    EXPECT_FALSE(events.at(0).fillRatio) << "no ratio without a capacity of at least 1";
    // Neither the lesson nor its course has a name, so the general word stands in.
    EXPECT_EQ(events.at(0).title, QStringLiteral("Corso"));
    EXPECT_EQ(events.at(0).color.rgba(), 0xFFA78BFA) << "the course's type";
    EXPECT_EQ(cc::pillStatus(events.at(0)), std::optional<QString>(QStringLiteral("In attesa")));
    // This lesson gives neither a participant count nor a capacity, so there is nothing to write.
    EXPECT_FALSE(events.at(1).subtitle);
    EXPECT_EQ(events.at(1).color.rgba(), 0xFFEC4899) << "its own type when the course is not in the bundle";
    EXPECT_EQ(cc::pillStatus(events.at(1)), std::nullopt);
    // An unknown course is stored as JSON null under its key, so readers can tell it from a known
    // one.
    EXPECT_TRUE(events.at(1).data.value("course").isNull());
    // Index 2 is the lesson with id 4, because the one with the unreadable date dropped out and
    // the rest moved up.
    EXPECT_EQ(events.at(2).endMinute, 30) << "missing times count as 00:00, the end half an hour later";
    EXPECT_EQ(events.at(2).fillRatio, std::optional<double>(1.0));
    // With no course at hand, the status comes from the lesson's own course_status.
    EXPECT_EQ(cc::pillStatus(events.at(2)), std::optional<QString>(QStringLiteral("Rifiutato")));

    struct Who {
        const char* role;
        const char* user;
        // An index into the events above, not a lesson id.
        int event;
        std::optional<QString> trainer;
    };
    // The name is hidden when a trainer looks at their own lesson. The third row has the same user
    // id with the owner role and does show it, so both role and id count. Names are trimmed, and
    // an empty one gives no label even for an owner.
    for (const Who& w : {Who{"trainer", "me", 0, std::nullopt}, {"trainer", "me", 1, QStringLiteral("Chiara Galli")},
                         {"owner", "me", 0, QStringLiteral("Marco Bianchi")}, {"staff", "x", 0, QStringLiteral("Marco Bianchi")},
                         {"owner", "x", 2, std::nullopt}})
        EXPECT_EQ(cc::pillTrainer(events.at(w.event), w.role, w.user), w.trainer) << w.role << " " << w.event;

    // The month view drops the unreadable date in the same way.
    EXPECT_EQ(cc::lessonsToMonthEvents(lessons, courses).size(), 3);
    // Picks one day's lessons and sorts them by start. The lesson without a start comes first and
    // the one dated 3 March is left out, although it has the earliest hour given.
    const QList<QJsonObject> day = cc::lessonsOfDay(
        {{{"id", "b"}, {"date", "2026-03-02"}, {"start_time", "18:00"}}, {{"id", "a"}, {"date", "2026-03-02"}, {"start_time", "07:30"}},
         {{"id", "c"}, {"date", "2026-03-02"}}, {{"id", "x"}, {"date", "2026-03-03"}, {"start_time", "06:00"}}},
        QDate(2026, 3, 2));
    ASSERT_EQ(day.size(), 3);
    EXPECT_EQ(day.at(0).value("id"), QJsonValue("c"));
    EXPECT_EQ(day.at(1).value("id"), QJsonValue("a"));
    EXPECT_EQ(day.at(2).value("id"), QJsonValue("b"));
}

TEST(CoursesCalendarModel, ScopeOfAFacility) {
    // The facility id may arrive as a number or as text. An empty text and a missing key both mean
    // that the lesson belongs to no facility.
    const QJsonObject here{{"facility_id", 5}}, unassigned{{"facility_id", ""}}, none{}, other{{"facility_id", "6"}};
    struct Case {
        // A facility, or none for all of them, and whether lessons without a facility count as
        // well.
        cc::Scope scope;
        bool here, unassigned, none, other;
    };
    // Without a facility everything is in scope, even though the flag is false. With facility "5"
    // the number 5 matches, the flag adds the two unassigned lessons, and facility "6" stays out
    // in either case.
    for (const Case& c : {Case{{std::nullopt, false}, true, true, true, true}, {{QStringLiteral("5"), false}, true, false, false, false},
                          {{QStringLiteral("5"), true}, true, true, true, false}}) {
        EXPECT_EQ(c.scope.contains(here), c.here);
        EXPECT_EQ(c.scope.contains(unassigned), c.unassigned);
        EXPECT_EQ(c.scope.contains(none), c.none);
        EXPECT_EQ(c.scope.contains(other), c.other);
    }
}

TEST(CoursesCalendarModel, ApprovalBannersByRole) {
    // The entries vary in status, in is_owner and in the review note, the three fields that decide
    // which banner appears, for whom and with which text.
    const QList<QJsonObject> courses{
        {{"id", 1}, {"name", "Boxe fit"}, {"status", "pending"}, {"is_owner", true}},
        {{"id", 2}, {"name", "GAG"}, {"status", "rejected"}, {"is_owner", true}, {"review_note", "   "}},
        {{"id", 3}, {"name", "Zumba"}, {"status", "rejected"}, {"is_owner", false}, {"review_note", "No"}},
        {{"id", 4}, {"name", "Yoga"}, {"status", "rejected"}, {"is_owner", true}, {"review_note", " Sala occupata "}},
        {{"id", 5}, {"name", "Step"}, {"status", "pending"}},
        {{"id", 6}, {"name", "Pilates"}},
    };
    // Reduces the banners to their texts, so a failed comparison lists the readable wording.
    const auto texts = [](const QList<cc::ReviewBanner>& banners) {
        QStringList out;
        for (const cc::ReviewBanner& b : banners) out.append(b.text);
        return out;
    };
    // An owner's banner counts every pending course and ignores is_owner: courses 1 and 5 make
    // two. With a single one the banner names it instead.
    EXPECT_EQ(texts(cc::reviewBanners(courses, "owner")), QStringList{"2 corsi da approvare"});
    EXPECT_EQ(texts(cc::reviewBanners(courses.mid(0, 1), "owner")), QStringList{QString::fromUtf8("1 corso da approvare: «Boxe fit»")});
    // Staff get no banner even with pending courses, while an owner gets none when no course
    // waits.
    EXPECT_TRUE(cc::reviewBanners(courses, "staff").isEmpty());
    EXPECT_TRUE(cc::reviewBanners(courses.mid(5), "owner").isEmpty());
    const QList<cc::ReviewBanner> trainer = cc::reviewBanners(courses, "trainer");
    // A trainer gets one banner per course of their own, so those with is_owner false or missing
    // are skipped. The note made of spaces counts as no reason given, and the other note is
    // trimmed before it follows the colon.
    EXPECT_EQ(texts(trainer), (QStringList{QString::fromUtf8("«Boxe fit» è in attesa dell'approvazione del titolare."),
                                           QString::fromUtf8("«GAG» non è stato approvato dal titolare."),
                                           QString::fromUtf8("«Yoga» non è stato approvato: Sala occupata")}));
    EXPECT_EQ(trainer.at(0).action, cc::ReviewBanner::Action::none);
    // Sending a course again is offered after a rejection. A pending course has nothing to act on
    // yet.
    EXPECT_EQ(trainer.at(1).action, cc::ReviewBanner::Action::resubmit);
    EXPECT_EQ(trainer.at(1).actionLabel, QStringLiteral("Rimanda"));
}

// Builds the sheet directly, without a screen or backend, and records through the callback which
// row was chosen.
TEST(CourseDaySheet, TitleRowsAndChoice) {
    EXPECT_EQ(courseDayHeaderLabel(QDate(2025, 3, 3)), QString::fromUtf8("Lunedì 3 marzo"));
    QList<std::pair<QJsonObject, QJsonObject>> chosen;
    const QHash<QString, QJsonObject> courses{{"7", QJsonObject{{"id", 7}, {"name", "Pilates"}}}};
    // The first lesson is complete except for its end time. The second has no names, times or
    // capacity and points to course 8, which the hash does not hold.
    const QList<QJsonObject> lessons{
        {{"course_id", 7}, {"course_name", "Pilates"}, {"start_time", "09:30"}, {"participant_count", 3}, {"max_capacity", 12},
         {"trainer_name", " Chiara Galli "}, {"facility_name", "Sala corsi"}, {"course_status", "pending"}},
        {{"course_id", 8}, {"participant_count", 3}, {"course_status", "approved"}},
    };
    CourseDaySheet sheet(QDate(2025, 3, 3), lessons, courses,
                         [&](const QJsonObject& c, const QJsonObject& l) { chosen.append({c, l}); }, {});
    EXPECT_EQ(sheet.subtitleText(), QStringLiteral("2 lezioni"));
    const QList<DayDetailLessonRow*> rows = sheet.rows();
    ASSERT_EQ(rows.size(), 2);
    // The start and end are joined by one hyphen and a missing end is shown as "--:--", which is
    // why the dashes run together.
    EXPECT_EQ(rows.at(0)->timeText(), QStringLiteral("09:30---:--"));
    EXPECT_EQ(rows.at(0)->statusText(), QStringLiteral("Da approvare"));
    // Trainer, room and enrolment are joined by a middle dot and missing parts are left out.
    // Without a capacity the enrolment shrinks to the plain count, as in the second row.
    EXPECT_EQ(rows.at(0)->detailText(), QString::fromUtf8("Chiara Galli · Sala corsi · 3 / 12 iscritti"));
    EXPECT_EQ(rows.at(1)->nameText(), QStringLiteral("Corso"));
    // An approved course needs no label, so the status stays empty.
    EXPECT_EQ(rows.at(1)->statusText(), QString());
    EXPECT_EQ(rows.at(1)->detailText(), QStringLiteral("3 iscritti"));
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    EXPECT_TRUE(chosen.isEmpty()) << "a lesson of an unknown course does nothing";
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).first.value("name"), QJsonValue("Pilates"));
    // The callback receives the whole lesson unchanged, so the receiver can work with all its
    // fields.
    EXPECT_EQ(chosen.at(0).second, lessons.at(0));

    // The empty day has a subtitle of its own and a hint in place of rows, and a single lesson
    // takes the singular.
    CourseDaySheet empty(QDate(2025, 3, 3), {}, {}, {}, {});
    EXPECT_EQ(empty.subtitleText(), QStringLiteral("Nessuna lezione programmata"));
    EXPECT_TRUE(empty.findChild<QLabel*>(QStringLiteral("dayEmptyHint")));
    CourseDaySheet one(QDate(2025, 3, 3), lessons.mid(0, 1), courses, {}, {});
    EXPECT_EQ(one.subtitleText(), QStringLiteral("1 lezione"));
}

// Opens the courses screen inside the fixture's window and reads back what it shows. The helpers
// leave signing in to the test, which has to happen before a screen is opened.
class CoursesScreenTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        // Pictures in another look and size: MOVARA_SCREENSHOT_LOOK=light, MOVARA_SCREENSHOT_SIZE=1000x700
        // (the look first: the program's palette is made from it).
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AccountSheetsTest::SetUp();
        // With the variable unset the split gives a single empty part, so pictureSize stays empty
        // and the tests use their normal size.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2) pictureSize = QSize(size.at(0).toInt(), size.at(1).toInt());
    }
    void TearDown() override {
        // The look is global to the process. Without this reset a light run would leak into the
        // tests that follow.
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    // A new screen on the signed-in account, not shown yet, whose first read
    // of the week fails ("Database non raggiungibile").
    TrainerCoursesScreen* screenWhoseFirstReadFails() {
        // The final 1 limits the failure to one answer, so the next read, such as a retry, gets
        // the demo data again.
        backend.script("GET", kCoursesBundle, fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
        // Drops the cached bundle. Otherwise the screen could show that one and never reach the
        // failed state.
        c().invalidate(trainerCorsiBundleProvider);
        window->resize(1440, 900);
        auto* screen = new TrainerCoursesScreen(c(), {}, window.get());
        screen->setGeometry(0, 0, 1440, 900);
        // Returned unshown, so a test can still create other widgets before the screen appears.
        return screen;
    }
    // A new screen on the signed-in account; the bundles cached so far are dropped.
    TrainerCoursesScreen* open(TrainerCoursesParams params = {}, int width = 1440) {
        // Makes each new screen read again, so a reply scripted just before takes effect.
        c().invalidate(trainerCorsiBundleProvider);
        // A picture size replaces the default width alone. A test that asks for another width,
        // such as 800 for the narrow layout, keeps it and the height of 900.
        const int height = pictureSize && width == 1440 ? pictureSize->height() : 900;
        if (pictureSize && width == 1440) width = pictureSize->width();
        window->resize(width, height);
        auto* screen = new TrainerCoursesScreen(c(), std::move(params), window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // EXPECT and not ASSERT: GoogleTest's fatal checks return without a value, which a method
        // returning a pointer cannot do.
        EXPECT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page; }));
        settle();
        return screen;
    }
    // The day according to the fixture's clock, the one to measure the shown period against.
    QDate today() const { return clock.now().date(); }
    // Reads the bundle through the service, beside the screen, to get the expected values. This is
    // a request too, so count or inspect the screen's own requests before calling it.
    QJsonObject bundleOf(const std::pair<QDate, QDate>& range) {
        return run(c().read(trainerServiceProvider)->getCorsiBundle(range.first, range.second));
    }
    QStringList kpiValues(TrainerCoursesScreen* s) const {
        QStringList out;
        for (const CalendarKpiCell& cell : s->kpiStrip()->cells()) out.append(cell.value);
        return out;
    }
    QString tipOf(TrainerCoursesScreen* s, const CalendarPlacedEvent& e) const { return s->weekGrid()->config().eventView.toolTip(e); }
    std::optional<QSize> pictureSize;
    // Finds the first lesson of a trainer by name, or gives null. The pointer leads into the
    // grid's event list, so use it before the screen moves to another period or is deleted.
    const CalendarPlacedEvent* eventOf(TrainerCoursesScreen* s, const QString& trainer) const {
        for (const CalendarPlacedEvent& e : s->weekGrid()->config().events)
            if (e.data.value("lesson").toObject().value("trainer_name") == QJsonValue(trainer)) return &e;
        return nullptr;
    }
};

TEST_F(CoursesScreenTest, TrainerSeesTheWeekWithFiguresBannersAndOtherTrainersNames) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    // Qt numbers the weekdays from Monday 1 to Sunday 7, so a Sunday goes back 1 - 7 = -6 days to
    // its own week's Monday.
    const QDate monday = today().addDays(1 - today().dayOfWeek());
    EXPECT_EQ(screen->visibleRange(), std::make_pair(monday, monday.addDays(6)));
    const auto sent = backend.requests("GET", kCoursesBundle);
    ASSERT_FALSE(sent.isEmpty());
    // The request must carry exactly the range shown, both ends included.
    EXPECT_EQ(sent.last().queryValue("from"), std::optional<QString>(isoDate(monday)));
    EXPECT_EQ(sent.last().queryValue("to"), std::optional<QString>(isoDate(monday.addDays(6))));
    EXPECT_EQ(screen->toolbar()->periodLabel(), cc::rangeLabel(CalendarView::week, today()));

    const QJsonObject bundle = bundleOf(screen->visibleRange());
    const QJsonObject overview = bundle.value("overview").toObject();
    // The expected figures are taken from the bundle itself and not written as fixed numbers, so
    // the demo data may change without breaking this. The last one carries a percent sign.
    EXPECT_EQ(kpiValues(screen), (QStringList{QString::number(overview.value("total_courses").toInt()),
                                              QString::number(overview.value("sessions_this_week").toInt()),
                                              QString::number(overview.value("enrollments_this_week").toInt()),
                                              QString::number(overview.value("fill_rate_percent").toInt()) + "%"}));
    EXPECT_EQ(screen->weekGrid()->config().events.size(), bundle.value("lessons").toArray().size());
    EXPECT_GE(screen->weekGrid()->config().events.size(), 25);
    EXPECT_TRUE(screen->weekGrid()->gridGeometry().pinned) << "the header and hour axis stay while the week scrolls";
    EXPECT_EQ(screen->weekGrid()->config().weekStart, monday);

    // Other trainers' names on their pills; never the trainer's own.
    const CalendarPlacedEvent* other = eventOf(screen, QStringLiteral("Sara Colombo"));
    const CalendarPlacedEvent* own = eventOf(screen, fake::trainer_demo::kTrainerName);
    // Both are dereferenced below, so the test has to stop here if the demo week lacks either
    // trainer.
    ASSERT_TRUE(other && own);
    EXPECT_TRUE(tipOf(screen, *other).contains(QStringLiteral("Sara Colombo")));
    EXPECT_FALSE(tipOf(screen, *own).contains(fake::trainer_demo::kTrainerName));

    EXPECT_EQ(screen->bannerTexts(),
              (QStringList{QString::fromUtf8("«Boxe fit» è in attesa dell'approvazione del titolare."),
                           QString::fromUtf8("«GAG» non è stato approvato: Sala già occupata il martedì alle 12:30: proponi un altro orario.")}));
    EXPECT_EQ(screen->toolbarButtons(), QStringList{"Crea corso"});
    shot(QStringLiteral("courses-week-trainer"));

    // The next week is another bundle.
    press(QStringLiteral("calendarNext"));
    // Waits for the new request before the page. The page of the old week may still be standing,
    // so waiting for the page alone could succeed too early.
    ASSERT_TRUE(waitUntil([&] { return backend.requests("GET", kCoursesBundle).last().queryValue("from") == isoDate(monday.addDays(7)); }));
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page; }));
    EXPECT_EQ(screen->weekGrid()->config().weekStart, monday.addDays(7));
}

TEST_F(CoursesScreenTest, MonthViewOpensTheDaySheetAndTheLesson) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    press(QStringLiteral("calendarMonthButton"));
    // The month's range reaches into the neighbouring months, so the expected dates come from the
    // same function that the model test pins down.
    const auto [from, to] = cc::visibleRange(CalendarView::month, today());
    ASSERT_TRUE(waitUntil([&] { return backend.requests("GET", kCoursesBundle).last().queryValue("to") == isoDate(to); }));
    // The month grid is part of the condition because the pointer may still be null, and the lines
    // below use it unchecked.
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page && screen->monthGrid(); }));
    settle();
    EXPECT_EQ(backend.requests("GET", kCoursesBundle).last().queryValue("from"), std::optional<QString>(isoDate(from)));
    // Both grids exist side by side from here on, so exactly one of them may be visible.
    EXPECT_TRUE(screen->monthGrid()->isVisible());
    EXPECT_FALSE(screen->weekGrid()->isVisible());
    EXPECT_EQ(screen->toolbar()->periodLabel(), cc::rangeLabel(CalendarView::month, today()));
    shot(QStringLiteral("courses-month-trainer"));

    // A weekday of the shown month with lessons (the gym is closed on Sundays).
    QDate day = QDate(today().year(), today().month(), 1);
    while (day.dayOfWeek() > 5) day = day.addDays(1);
    // Counted from the screen's own scoped lessons. The cell, the sheet's rows and this number
    // must agree.
    const int expected = int(cc::lessonsOfDay(screen->scopedLessons(), day).size());
    ASSERT_GT(expected, 0);
    EXPECT_EQ(screen->monthGrid()->dayContent(day).count, expected);
    // The grid is one widget that paints its cells, so the click goes to the centre of the day's
    // rectangle. The day lies in the shown month, so it has one.
    QTest::mouseClick(screen->monthGrid(), Qt::LeftButton, Qt::NoModifier, screen->monthGrid()->cellRect(day)->center().toPoint());
    ASSERT_TRUE(waitShown<CourseDaySheet>(QStringLiteral("courseDaySheet")));
    auto* sheet = shown<CourseDaySheet>(QStringLiteral("courseDaySheet"));
    EXPECT_EQ(sheet->titleText(), courseDayHeaderLabel(day));
    ASSERT_EQ(sheet->rows().size(), expected);
    shot(QStringLiteral("courses-day-sheet"));
    // Choosing a row leads on to the lesson's own view.
    QTest::mouseClick(sheet->rows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("singleLessonView")));
    EXPECT_FALSE(shown<CourseDaySheet>(QStringLiteral("courseDaySheet"))) << "the day sheet closes first";
}

TEST_F(CoursesScreenTest, OwnerAndStaffSeeTheirBannersNamesAndButtons) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* owner = open();
    // The same pending course that a trainer sees as waiting appears to the owner as one to
    // approve, and the trainer's rejected course brings no banner here.
    EXPECT_EQ(owner->bannerTexts(), QStringList{QString::fromUtf8("1 corso da approvare: «Boxe fit»")});
    const CalendarPlacedEvent* marco = eventOf(owner, fake::trainer_demo::kTrainerName);
    ASSERT_TRUE(marco);
    EXPECT_TRUE(tipOf(owner, *marco).contains(fake::trainer_demo::kTrainerName)) << "an owner sees every trainer's name";
    EXPECT_EQ(owner->toolbarButtons(), (QStringList{"Modifica", "Crea corso"}));
    shot(QStringLiteral("courses-week-owner"));
    window->resize(800, 900);
    // The screen was placed by hand and no layout follows the window, so both have to be resized.
    owner->setGeometry(0, 0, 800, 900);
    settle();
    EXPECT_EQ(owner->toolbarButtons(), QStringList{"Modifica"}) << "narrow: only the edit mode";
    // Removes the owner's screen before the account changes, so the window holds one screen at a
    // time.
    delete owner;

    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // At this width the owner still has the edit button, so the empty toolbar below is due to the
    // role and not to the space.
    TrainerCoursesScreen* staff = open({}, 800);
    EXPECT_TRUE(staff->bannerTexts().isEmpty());
    EXPECT_TRUE(staff->toolbarButtons().isEmpty());
}

TEST_F(CoursesScreenTest, BundlesThatHoldTooLittleOrTheWrongTypes) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // Scripted without a limit, unlike the one-time failure elsewhere, and so cleared further down
    // before the next reply is set.
    backend.script("GET", kCoursesBundle, fake::Reply::json(QJsonObject{}));
    TrainerCoursesScreen* screen = open();
    // A bundle without an overview shows zeros instead of blanks, with the percent sign kept.
    EXPECT_EQ(kpiValues(screen), (QStringList{"0", "0", "0", "0%"}));
    EXPECT_TRUE(screen->weekGrid()->config().events.isEmpty());
    EXPECT_TRUE(screen->bannerTexts().isEmpty());
    delete screen;

    const QDate monday = today().addDays(1 - today().dayOfWeek());
    backend.clearScripts();
    // Each part has a wrong type: text for the overview and the hours, an object for the courses,
    // and a number, a text and a null among the lessons. Of the three real lessons the last has a
    // number as its date. That leaves two to place, both with hours that are out of range or
    // incomplete.
    backend.script("GET", kCoursesBundle,
                   fake::Reply::json(QJsonObject{
                       {"overview", "tutto"},
                       {"courses", QJsonObject{{"id", 1}}},
                       {"gym_opening_hours", "sempre"},
                       {"lessons", QJsonArray{1, "lezione", QJsonValue::Null,
                                              QJsonObject{{"id", 1}, {"date", isoDate(monday)}, {"start_time", "25:00"},
                                                          {"end_time", "-1:00"}, {"course_name", "Notturno"}},
                                              QJsonObject{{"id", 2}, {"date", isoDate(monday.addDays(1))}, {"start_time", "9"},
                                                          {"end_time", ""}},
                                              QJsonObject{{"id", 3}, {"date", 20260302}, {"start_time", "10:00"}}}}}));
    screen = open();  // shows the kept bundle while the new one loads
    // The page may first stand with the earlier, empty bundle, so the wait is for the two lessons
    // and not just for the page.
    ASSERT_TRUE(waitUntil([&] { return screen->weekGrid()->config().events.size() == 2; }))
        << screen->weekGrid()->config().events.size();
    const auto g = screen->weekGrid()->gridGeometry();
    for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events) {
        const QRectF box = *screen->weekGrid()->pillRect(e.id);
        // A pill's rectangle follows the scrolling, so the offset is added to get its place in the
        // full week. Even "25:00" and "-1:00" must stay between the header and the end of the
        // hours, with 0.01 allowed for rounding.
        EXPECT_GE(box.top() + screen->weekGrid()->verticalOffset(), g.headerHeight - 0.01) << e.id.toStdString();
        EXPECT_LE(box.bottom() + screen->weekGrid()->verticalOffset(), g.headerHeight + g.contentHeight + 0.01) << e.id.toStdString();
    }
    EXPECT_EQ(kpiValues(screen), (QStringList{"0", "0", "0", "0%"}));

    // A refused bundle shows the error in place of the page.
    delete screen;
    backend.clearScripts();
    backend.script("GET", kCoursesBundle, fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")));
    c().invalidate(trainerCorsiBundleProvider);
    // Built here and not with open(), because open() waits for the page and reports a failure when
    // it does not come.
    auto* failing = new TrainerCoursesScreen(c(), {}, window.get());
    failing->show();
    // The kept bundle shows until the refused reload settles.
    ASSERT_TRUE(waitUntil([&] { return failing->shown() == TrainerCoursesScreen::Shown::error; }));
    // The message keeps the server's own reason behind a fixed start.
    EXPECT_TRUE(failing->errorText().startsWith(QStringLiteral("Errore: "))) << failing->errorText().toStdString();
    EXPECT_TRUE(failing->errorText().contains(QStringLiteral("Database non raggiungibile")));
}

TEST_F(CoursesScreenTest, AFailedReadOffersRetryAndAPullAtTheTopReadsThePeriodAgain) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    auto* screen = screenWhoseFirstReadFails();
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::error; }));
    auto* retry = screen->findChild<AppActionButton*>(QStringLiteral("coursesRetry"));
    ASSERT_TRUE(retry) << "a failed first read offers Riprova";
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("coursesError"))->text().contains(QStringLiteral("Database non raggiungibile")));
    // Taken after the failure, so the later counts are relative and do not depend on how many
    // reads came before.
    const int reads = backend.count("GET", kCoursesBundle);
    // The scripted failure is used up by now, so this read gets the demo data. Exactly one more
    // request may go out.
    retry->activate();
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page; }));
    EXPECT_EQ(backend.count("GET", kCoursesBundle), reads + 1);

    // A pull past the top reads the period again and spins until it answered.
    settle();
    // Holds the answer back, so the state between request and answer stands still long enough to
    // be checked.
    backend.setAnswersHeld(true, kCoursesBundle);
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("coursesScroll"));
    ASSERT_TRUE(scroll);
    const QPointF at(200, 200);
    // A single turn of the wheel upwards, 40 units more than the distance a pull needs. The list
    // is already at its top, so the turn counts as a pull and does not scroll.
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, int(WheelPullRefresh::kPullDistance) + 40),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    // One read more than after the retry: reads + 1 came from the button, reads + 2 from the pull.
    ASSERT_TRUE(backend.waitForRequests("GET", kCoursesBundle, reads + 2));
    EXPECT_TRUE(screen->pullRefresh()->isRefreshing());
    EXPECT_EQ(screen->shown(), TrainerCoursesScreen::Shown::page) << "the calendar stays while it reads again";
    // First lets new answers pass, then sends out the one that is waiting.
    backend.setAnswersHeld(false, kCoursesBundle);
    backend.releaseHeld();
    // The spinner must stop once the answer is in, with the page still in place.
    ASSERT_TRUE(waitUntil([&] { return !screen->pullRefresh()->isRefreshing(); }));
    EXPECT_EQ(screen->shown(), TrainerCoursesScreen::Shown::page);
    delete screen;
}

// The page's stack measures every view it holds at each layout: a week read
// at the first try holds only the loading view and the calendar, none of
// the wrapped texts of a failure or of a locked area.
TEST_F(CoursesScreenTest, AWeekReadAtOnceBuildsNeitherTheErrorNorTheLockedView) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    // Searched by type over the whole screen, so a view that was built but kept hidden would be
    // found too.
    EXPECT_FALSE(screen->findChild<LoadErrorView*>()) << "the error view was built for a read that did not fail";
    EXPECT_FALSE(screen->findChild<LockedAreaView*>()) << "the locked view was built for a viewer who may see the courses";
    auto* content = screen->findChild<QWidget*>(QStringLiteral("coursesPage"));
    ASSERT_TRUE(content);
    // A stacked widget becomes the parent of the pages added to it, so the page's parent is the
    // stack to count.
    auto* stack = qobject_cast<QStackedWidget*>(content->parentWidget());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->currentWidget(), content);
    delete screen;
}

// Built when the read fails, the error view's "Riprova" comes right after
// the toolbar from the keyboard, not at the end of the window.
TEST_F(CoursesScreenTest, TheErrorViewMadeOnAFailureStandsAfterTheToolbarInTheTabOrder) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    auto* screen = screenWhoseFirstReadFails();
    // A control made after the screen, as the shell's own buttons are.
    auto* later = new AppActionButton(QStringLiteral("Dopo"), [] {}, AppActionVariant::neutral, window.get());
    // Without this control made in between, a retry button placed at the very end of the chain
    // could pass unnoticed.
    later->show();
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::error; }));
    auto* retry = screen->findChild<AppActionButton*>(QStringLiteral("coursesRetry"));
    ASSERT_TRUE(retry);
    QWidget* before = retry->previousInFocusChain();
    // The focus chain also holds widgets that the Tab key skips, so the walk goes back until one
    // accepts it. The chain is a ring: coming round to the button itself ends the walk, and the
    // guard caps it at 1000 steps.
    for (int guard = 0; before && before != retry && !(before->focusPolicy() & Qt::TabFocus) && guard < 1000; ++guard)
        before = before->previousInFocusChain();
    ASSERT_TRUE(before);
    // The stop before the button must lie somewhere inside the toolbar, whichever control is last
    // there.
    EXPECT_TRUE(screen->toolbar()->isAncestorOf(before)) << "Riprova follows " << before->objectName().toStdString();
    delete later;
    delete screen;
}

TEST_F(CoursesScreenTest, FacilityScopeWithAndWithoutUnassignedLessons) {
    const QDate monday = today().addDays(1 - today().dayOfWeek());
    // Four lessons share day and hour and differ in the facility alone. The second gets a default
    // QJsonValue, which is JSON null and not a missing key.
    const auto lesson = [&](int id, QJsonValue facility) {
        QJsonObject l{{"id", id}, {"date", isoDate(monday)}, {"start_time", "09:00"}, {"end_time", "10:00"}};
        if (!facility.isUndefined()) l.insert("facility_id", facility);
        return l;
    };
    backend.script("GET", kCoursesBundle,
                   fake::Reply::json(QJsonObject{{"lessons", QJsonArray{lesson(1, 5), lesson(2, QJsonValue()), lesson(3, "6"),
                                                                        lesson(4, "")}}}));
    struct Case {
        bool includeUnassigned;
        QStringList ids;
    };
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Facility "5" matches the number 5. With the flag, the null and the empty facility join in,
    // while "6" stays out both times. The reply has no limit, so it serves both rounds.
    for (const Case& c : {Case{false, {"1"}}, {true, {"1", "2", "4"}}}) {
        TrainerCoursesParams params;
        params.facilityId = QStringLiteral("5");
        params.includeUnassigned = c.includeUnassigned;
        TrainerCoursesScreen* screen = open(params);
        QStringList ids;
        for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events) ids.append(e.id);
        EXPECT_EQ(ids, c.ids) << c.includeUnassigned;
        // The next round opens a screen with other parameters in the same window.
        delete screen;
    }
}

// The lesson card of a course's lesson list.
class LessonCardTest : public testsupport::AccountSheetsTest {
protected:
    // Signs in after the base has set up the session, then takes the service that the cards send
    // their requests through.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        service = c().read(trainerServiceProvider);
    }
    // Puts one card into the shared window. Its callback raises the counter below, and earlier
    // cards stay in the window until they are deleted.
    LessonCard* card(const QJsonObject& lesson) {
        auto* made = new LessonCard(lesson, QColor(0xFF34D399), service, [this] { ++changed; }, true, window.get());
        made->setGeometry(0, 0, 600, 70);
        made->show();
        settle();
        return made;
    }
    // The first lesson of the demo course that is not completed yet. When there is none, the
    // failure is recorded with ADD_FAILURE, since a method that returns a value cannot use ASSERT,
    // and an empty object is returned.
    QJsonObject openLesson() {
        for (const QJsonObject& l : run(service->getCourseLessons(QStringLiteral("c-pilates"))))
            if (!l.value("completed").toBool()) return l;
        ADD_FAILURE() << "no open lesson";
        return {};
    }
    // The address of one lesson's requests, with a tail such as "/complete". It reads the id as a
    // whole number, so it suits the demo lessons and not the malformed ids tried further down.
    QString path(const QJsonObject& lesson, const QString& tail = QString()) const {
        return QStringLiteral("/api/trainer/courses/lessons/") + QString::number(lesson.value("id").toInteger()) + tail;
    }
    // Settles before and after the click, so the control is in place and its direct effects are
    // done. The ASSERT ends this helper alone, and the calling test goes on.
    void click(const QString& name) {
        settle();
        QWidget* w = shown<QWidget>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    // The time picker is a window of its own, not a child of the card, so it is looked for among
    // the top-level windows. Null means that none is open.
    AppTimePickerDialog* picker() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppTimePickerDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    std::shared_ptr<TrainerService> service;
    // How often the cards reported a change. It rises after a successful request, so it also shows
    // that a refused one reports nothing.
    int changed = 0;
};

TEST_F(LessonCardTest, CompletingSendsTheFiguresAndARefusalKeepsWhatWasTyped) {
    const QJsonObject lesson = openLesson();
    // An open lesson shows just its time. Stars and attendance follow once it is completed.
    EXPECT_EQ(lesson_card::detailLine(lesson), lesson.value("time").toString());
    card(lesson);
    click(QStringLiteral("lessonComplete"));
    ASSERT_TRUE(waitShown<LessonCompleteSheet>(QStringLiteral("lessonCompleteSheet")));
    auto* sheet = shown<LessonCompleteSheet>(QStringLiteral("lessonCompleteSheet"));
    // Three is preselected, so the test picks another value to prove that the choice reaches the
    // request.
    EXPECT_EQ(sheet->engagement(), 3);
    QTest::mouseClick(shown<QWidget>(QStringLiteral("engagement4")), Qt::LeftButton);
    EXPECT_EQ(sheet->engagement(), 4);
    auto* attendees = shown<LibraryInputField>(QStringLiteral("completeAttendees"));
    auto* notes = shown<LibraryInputField>(QStringLiteral("completeNotes"));
    QTest::keyClicks(attendees->input(), QStringLiteral("12"));
    // The spaces around the note are deliberate: they show below that the text is sent as typed.
    QTest::keyClicks(notes->input(), QStringLiteral(" Gruppo carico "));

    // Refuses the first submission alone, so the second one, with nothing typed again, can
    // succeed.
    backend.script("POST", path(lesson, "/complete"), fake::Reply::detail(422, QStringLiteral("Lezione non ancora iniziata")), 1);
    press(QStringLiteral("completeSubmit"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore: ")); })) << toastText().toStdString();
    EXPECT_TRUE(toastText().contains(QStringLiteral("Lezione non ancora iniziata")));
    // The refusal must not tell the list to reload, as nothing was saved.
    EXPECT_EQ(changed, 0);
    ASSERT_TRUE(shown<LessonCompleteSheet>(QStringLiteral("lessonCompleteSheet"))) << "the sheet stays open";
    EXPECT_EQ(attendees->text(), QStringLiteral("12"));
    EXPECT_EQ(notes->text(), QStringLiteral(" Gruppo carico "));
    EXPECT_EQ(sheet->engagement(), 4);

    press(QStringLiteral("completeSubmit"));
    ASSERT_TRUE(waitUntil([&] { return changed == 1; }));
    const auto sent = backend.requests("POST", path(lesson, "/complete"));
    // The refused and the accepted submission are both recorded, and the last one carries the full
    // figures.
    ASSERT_EQ(sent.size(), 2);
    // The count typed as text goes out as a number, while the note keeps its spaces.
    EXPECT_EQ(sent.last().jsonObject(),
              (QJsonObject{{"engagement_level", 4}, {"attendee_count", 12}, {"notes", " Gruppo carico "}}));
    ASSERT_TRUE(waitUntil([&] { return !shown<LessonCompleteSheet>(QStringLiteral("lessonCompleteSheet")); }));
    // The run's data has it: the lesson is done with its figures.
    for (const QJsonObject& l : run(service->getCourseLessons(QStringLiteral("c-pilates")))) {
        // The list holds the whole course, so the other lessons are passed over.
        if (l.value("id") != lesson.value("id")) continue;
        EXPECT_TRUE(l.value("completed").toBool());
        // One star per level of engagement, so level 4 gives four.
        EXPECT_EQ(lesson_card::detailLine(l), lesson.value("time").toString() + QStringLiteral(" - **** - 12 partecipanti"));
        closeWindow();
        // A fresh window leaves the first card behind. Its completion button would otherwise be
        // found by name and spoil the next check.
        window = std::make_unique<QWidget>();
        window->show();
        LessonCard* done = card(l);
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonComplete"))) << "a completed lesson offers no completion";
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("lessonDelete")));
        // The same click opens the time picker on an open lesson, so it has to do nothing on a
        // completed one.
        QTest::mouseClick(done->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
        settle();
        EXPECT_FALSE(picker()) << "nor a time change";
    }
}

TEST_F(LessonCardTest, TheTimeEditorOffersWholeHoursAndSendsWhatIsPicked) {
    QJsonObject lesson = openLesson();
    ASSERT_EQ(lesson.value("time"), QJsonValue("09:30"));
    // Takes the hour before the colon and drops the minutes. Text without a readable hour falls
    // back to 9.
    EXPECT_EQ(lesson_card::initialHour(QStringLiteral("18:30")), 18);
    EXPECT_EQ(lesson_card::initialHour(QStringLiteral("")), 9);
    EXPECT_EQ(lesson_card::initialHour(QStringLiteral("ab:30")), 9);
    LessonCard* c = card(lesson);
    QTest::mouseClick(c->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    AppTimePickerDialog* dialog = picker();
    EXPECT_TRUE(dialog->wholeHours());
    // The lesson starts at 09:30, yet the dialog opens at 09:00, as it deals in whole hours.
    EXPECT_EQ(dialog->hourField()->input()->text(), QStringLiteral("09"));
    EXPECT_EQ(dialog->minuteField()->input()->text(), QStringLiteral("00"));
    EXPECT_TRUE(dialog->minuteField()->input()->isReadOnly()) << "the minutes cannot be picked";
    // Selects the old hour so that typing replaces it and does not add to it.
    dialog->hourField()->input()->selectAll();
    QTest::keyClicks(dialog->hourField()->input(), QStringLiteral("18"));
    QTest::keyClick(dialog->hourField()->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return changed == 1; }));
    const auto sent = backend.requests("PATCH", path(lesson));
    ASSERT_EQ(sent.size(), 1);
    // The request holds the time and nothing else, with the minutes written out.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{"time", "18:00"}}));

    // The same hour sends nothing.
    lesson.insert("time", "18:00");
    // Changing the local copy is enough, because the card compares the picked hour with the lesson
    // it was given.
    LessonCard* again = card(lesson);
    QTest::mouseClick(again->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    QTest::keyClick(picker()->hourField()->input(), Qt::Key_Return);
    settle();
    // Still the one request from before: 18:00 confirmed on an 18:00 lesson is no change.
    EXPECT_EQ(backend.requests("PATCH", path(lesson)).size(), 1);

    // A refusal tells why.
    lesson.insert("time", "10:30");
    LessonCard* refused = card(lesson);
    // From 10:30 the dialog offers 10:00. Confirming it untouched is therefore a change and does
    // send a request, which is what this refusal answers.
    backend.script("PATCH", path(lesson), fake::Reply::detail(409, QStringLiteral("Sala occupata a quell'ora")), 1);
    QTest::mouseClick(refused->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    QTest::keyClick(picker()->hourField()->input(), Qt::Key_Return);
    ASSERT_TRUE(waitToast(QStringLiteral("Sala occupata a quell'ora")));
    // The count is still the one from the first, accepted change.
    EXPECT_EQ(changed, 1);
}

// Tries each bad id with each action of the card. All of them must end in the same toast, with no
// dialog opened and no request sent.
TEST_F(LessonCardTest, ALessonWithoutAWholePositiveIdSendsNothingFromTheCard) {
    const QJsonObject open = openLesson();
    // Fractions, zero, negative numbers and words are covered, the fraction both as number and as
    // text, because an id may arrive either way.
    const struct {
        const char* name;
        QJsonValue id;  // undefined: no "id" at all
    } ids[] = {{"12.5", QJsonValue(12.5)},   {"\"12.5\"", QJsonValue("12.5")}, {"missing", QJsonValue(QJsonValue::Undefined)},
               {"0", QJsonValue(0)},         {"-3", QJsonValue(-3)},            {"\"abc\"", QJsonValue("abc")}};
    const char* actions[] = {"delete", "complete", "time"};
    // Counts the writing requests to any lesson, whatever id their path holds, so a request sent
    // with a mangled id would be noticed as well.
    const auto lessonRequests = [&] {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method != QLatin1String("GET") && r.path.startsWith(QLatin1String("/api/trainer/courses/lessons/"))) ++n;
        return n;
    };
    for (const auto& id : ids) {
        for (const char* action : actions) {
            SCOPED_TRACE(std::string(id.name) + " " + action);
            QJsonObject lesson = open;
            // An undefined value stands for a missing key, so the key the demo lesson already has
            // must be taken out.
            if (id.id.isUndefined())
                lesson.remove("id");
            else
                lesson.insert("id", id.id);
            LessonCard* c = card(lesson);
            const int before = lessonRequests();
            // Remembers the toast of the round before, which has the same text. The QPointer turns
            // null if that toast is deleted meanwhile, so it never points at a dead widget.
            const QPointer<QWidget> earlierToast = currentAppToast();
            if (QLatin1String(action) == QLatin1String("delete"))
                click(QStringLiteral("lessonDelete"));
            else if (QLatin1String(action) == QLatin1String("complete"))
                click(QStringLiteral("lessonComplete"));
            else
                QTest::mouseClick(c->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
            // The text alone would already match the earlier toast, so the wait also asks for a
            // different widget.
            ASSERT_TRUE(waitUntil([&] {
                return currentAppToast() && currentAppToast() != earlierToast.data() &&
                       toastText() == QStringLiteral("Questa lezione non ha un ID valido: nessuna richiesta inviata.");
            })) << "a toast of its own";
            // Gives a dialog or request that should not come the time to appear before its absence
            // is checked.
            settle();
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("appDialogConfirm")));
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonCompleteSheet")));
            EXPECT_FALSE(picker());
            EXPECT_EQ(lessonRequests(), before);
            // Without this the next round would find two cards whose buttons have the same names.
            delete c;
        }
    }
}

// Deletes through the confirmation dialog and then reads the course again to see the effect on the
// data.
TEST_F(LessonCardTest, DeletingAsksFirstAndRemovesTheLesson) {
    const QJsonObject lesson = openLesson();
    card(lesson);
    click(QStringLiteral("lessonDelete"));
    // The click on the card opens the question and must not send anything by itself.
    EXPECT_TRUE(backend.requests("DELETE", path(lesson)).isEmpty()) << "nothing before the answer";
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    // The report of a change comes after the server's answer, so the request is already recorded
    // when it is counted next.
    ASSERT_TRUE(waitUntil([&] { return changed == 1; }));
    EXPECT_EQ(backend.requests("DELETE", path(lesson)).size(), 1);
    for (const QJsonObject& l : run(service->getCourseLessons(QStringLiteral("c-pilates"))))
        EXPECT_NE(l.value("id"), lesson.value("id")) << "the run's data no longer has it";
}

}  // namespace

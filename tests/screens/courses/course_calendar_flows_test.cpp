// Running the course calendar against the demo backend, as owners and
// trainers do it: approving and refusing courses and sending them back,
// the edit mode with real mouse drags and its one request, an extra lesson
// on a free hour, a lesson's people and its cancellation, and the course's
// detail sheet with the live class on virtual seconds.

#include "screens/courses/add_lesson_flow.h"
#include "screens/courses/course_day_sheet.h"
#include "screens/courses/course_detail_sheet.h"
#include "screens/courses/course_review.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/courses_calendar_model.h"
#include "screens/courses/lesson_card.h"
#include "screens/courses/live_class_view.h"
#include "screens/courses/single_lesson_view.h"
#include "screens/courses/trainer_courses_screen.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "core/wall_clock.h"
#include "models/course_records.h"
#include "providers/staff_permissions_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "support/fake_staff_roles.h"
#include "support/fake_trainer_demo.h"
#include "utils/date_format_pref.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/external_links.h"
#include "widgets/home_panel.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/overlay_host.h"
#include "widgets/calendar/schedule_edit_wizard.h"
#include "widgets/time_picker.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>

using testsupport::waitUntil;
namespace cc = courses_calendar;

namespace {

// Scripted in the test about choosing between courses, where a fixed list of courses and lessons
// replaces the demo data. The other tests read the fake backend's own data.
const QString kBundle = QStringLiteral("/api/trainer/corsi-bundle");
// The edit mode sends its staged changes to this address in one POST. Counting the requests here
// is how the tests show that dragging, discarding and cancelling reach no server.
const QString kApplyEdits = QStringLiteral("/api/schedule/lessons/apply-edits");

// Fixture for the course calendar tests. A test signs in, calls open() to get a screen inside the
// shared window, then finds widgets by object name and checks both the screen and the requests the
// fake backend recorded. Dates are reckoned from the current week, so no test holds a fixed lesson
// date. To change user, a test deletes the screen, signs in again and opens a new one, because two
// screens under one window would answer to the same object names.
class CourseCalendarFlowTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        // Pictures in another look and size: MOVARA_SCREENSHOT_LOOK=light, MOVARA_SCREENSHOT_SIZE=1000x700.
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        // The look is chosen before the base set-up runs, so whatever that builds is already
        // created in the right colours.
        AccountSheetsTest::SetUp();
        // "1000x700" splits into two parts and gives QSize(1000, 700). An unset variable splits
        // into a single empty part, so pictureSize stays empty and open() keeps the size its
        // caller asked for.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2) pictureSize = QSize(size.at(0).toInt(), size.at(1).toInt());
        // Links go into the opened list instead of to the system, and the returned true reports
        // them as handled. The lambda holds this fixture's address, so it has to be removed before
        // the fixture is destroyed.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener goes first, since it points into this fixture. The look is static state that
        // would otherwise carry over into the next test, so it is put back to dark whether or not
        // it was changed.
        setExternalUrlOpenerForTesting({});
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    // Builds the screen as a child of the window and returns it once its page is shown. The window
    // owns it, but a test may delete it earlier, which also takes it out of the window's children.
    // The parameters are the size wanted, and the picture size from the environment overrides
    // them.
    TrainerCoursesScreen* open(int width = 1440, int height = 900) {
        // Drops the cached courses and lessons, so that the new screen loads what the present user
        // and the present scripts give and not what an earlier screen in the same test had read.
        c().invalidate(trainerCorsiBundleProvider);
        if (pictureSize) {
            width = pictureSize->width();
            height = pictureSize->height();
        }
        window->resize(width, height);
        auto* screen = new TrainerCoursesScreen(c(), {}, window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // An EXPECT and not an ASSERT, because the fatal macros return without a value and cannot
        // stand in a function that returns a pointer. After a timeout the screen is still returned
        // and the test goes on with it.
        EXPECT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page; }));
        settle();
        return screen;
    }
    // Goes through the application's own date function, so that the tests and the screen agree on
    // which week is the current one.
    QDate today() const { return core::currentDate(); }
    // Qt counts Monday as 1 and Sunday as 7. On a Thursday this adds 1 - 4 = -3 days and on a
    // Sunday 1 - 7 = -6, so Sunday belongs to the week that began six days before it.
    QDate monday() const { return today().addDays(1 - today().dayOfWeek()); }
    // The week's placed lesson of a course on a day (as the grid has it now).
    std::optional<CalendarPlacedEvent> lessonOf(TrainerCoursesScreen* s, const QString& courseId, const QDate& day) const {
        // Reads the events the grid is drawing, so a staged move is found on its new day before
        // anything is sent. The first match wins. The result is a copy, which keeps the old day
        // and start even after the lesson is moved in the grid.
        for (const CalendarPlacedEvent& e : s->weekGrid()->config().events)
            if (e.data.value("lesson").toObject().value("course_id") == QJsonValue(courseId) && e.date == day) return e;
        return std::nullopt;
    }
    // Gives an empty object when the course has no lesson that day. Callers that depend on the
    // lesson check for this, or wait for a widget that only a real lesson brings up.
    QJsonObject lessonJson(TrainerCoursesScreen* s, const QString& courseId, const QDate& day) const {
        const auto e = lessonOf(s, courseId, day);
        return e ? e->data.value("lesson").toObject() : QJsonObject();
    }
    QJsonObject courseJson(TrainerCoursesScreen* s, const QString& courseId) const {
        for (const QJsonObject& c : s->scopedCourses())
            if (c.value("id") == QJsonValue(courseId)) return c;
        return {};
    }
    // Scrolls the week so that the minute is in view.
    void bringIntoView(WeekCalendarGrid* grid, int minute) {
        // Turns minutes into pixels and leaves 80 pixels of room above. In a grid that starts at 6
        // with 60 pixels to the hour, 10:00 is (600 - 360) * 1 - 80 = 160.
        grid->setVerticalOffset((minute - grid->config().startHour * 60) * grid->config().hourHeight / 60.0 - 80);
        settle();
    }
    // A real drag of a pill to a day and start, grabbed 6 px under its top.
    void drag(WeekCalendarGrid* grid, const CalendarPlacedEvent& e, const QDate& day, int minute) {
        // Scrolls to the earlier of the two times, so the later one lies below it. This comes
        // before the pill and the target are measured, because their positions in the widget
        // change with the scroll offset.
        bringIntoView(grid, std::min(e.startMinute, minute));
        const std::optional<QRectF> box = grid->pillRect(e.id);
        // A failure here returns from drag() only. The calling test carries on, and its checks on
        // the staged changes then fail as well.
        ASSERT_TRUE(box) << e.id.toStdString();
        const QPoint grab(int(box->center().x()), int(box->top() + 6));
        const QPointF target = grid->pointFor(day, minute);
        // The pill is held 6 pixels under its top, so the pointer must end 6 pixels under the
        // target minute for the top of the pill to land on it. Without the same offset at both
        // ends the drop could round to another start.
        const QPoint to(int(target.x()), int(target.y() + 6));
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grab);
        // A small step comes before the jump to the target, so the grid receives a press, two
        // moves and a release as it would from a hand.
        QTest::mouseMove(grid, grab + QPoint(0, 3));
        QTest::mouseMove(grid, to);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, to);
        settle();
    }
    void tapPill(WeekCalendarGrid* grid, const QString& id) {
        // The event is looked up first because its start minute decides how far to scroll. The
        // check after it guards the dereference when the id is not in the grid.
        const std::optional<CalendarPlacedEvent> e = [&]() -> std::optional<CalendarPlacedEvent> {
            for (const CalendarPlacedEvent& ev : grid->config().events)
                if (ev.id == id) return ev;
            return std::nullopt;
        }();
        ASSERT_TRUE(e);
        bringIntoView(grid, e->startMinute);
        // The rectangle is asked for again at this point, after the scroll, as one taken before it
        // would give the wrong place to click.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->pillRect(id)->center().toPoint());
        settle();
    }
    void clickOutside() {
        // The click is sent to the native window and not to a chosen widget, so whatever lies on
        // top at that corner receives it. That makes it a fair trial of whether a dialog closes on
        // an outside click or a view ignores it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        settle();
    }
    QStringList dialogButtons() const {
        // Collects the labels of the visible buttons whose object name begins with "editPill",
        // which leaves out the screen's toolbar behind the dialog. Tests compare the whole list,
        // so an extra button fails them just as a lacking one does.
        QStringList out;
        for (AppActionButton* b : window->findChildren<AppActionButton*>())
            if (b->isVisible() && b->objectName().startsWith(QLatin1String("editPill"))) out.append(b->label());
        return out;
    }
    int overlayEntries() const { return int(OverlayHost::of(window.get())->entries().size()); }

    // Holds a value when the environment asks for another picture size, and open() then uses it in
    // place of its arguments.
    std::optional<QSize> pictureSize;
    // The links the application asked to open, oldest first. Tests look at the first or last
    // entry, and clear the list when they need to know about one press alone.
    QList<QUrl> opened;
};

// --- approvals --------------------------------------------------------------------------------------------

TEST_F(CourseCalendarFlowTest, OwnerRefusesACourseTheTrainerSendsItBackAndTheOwnerApprovesIt) {
    // One course, "Boxe fit", goes through its whole round on one backend: waiting, refused by the
    // owner, sent back by the trainer, approved by the owner. The state left by one part is the
    // starting point of the next, so the parts cannot be reordered.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = open();
    ASSERT_EQ(screen->bannerTexts(), QStringList{QString::fromUtf8("1 corso da approvare: «Boxe fit»")});
    // A screen reader reads the banner as a button named by its text and action, and presses it.
    QWidget* banner = shown<QWidget>(QStringLiteral("reviewBanner"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(banner);
    ASSERT_TRUE(face && face->actionInterface());
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8("1 corso da approvare: «Boxe fit», Vedi"));
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitShown<PendingCoursesSheet>(QStringLiteral("pendingCoursesSheet")));
    EXPECT_EQ(shownText(QStringLiteral("pendingName")), QStringLiteral("Boxe fit"));
    EXPECT_EQ(shownText(QStringLiteral("pendingWho")), QString::fromUtf8("Marco Bianchi · Sala corsi A"));
    EXPECT_EQ(shownText(QStringLiteral("pendingWhen")), QString::fromUtf8("Gio · 20:30"));
    shot(QStringLiteral("courses-pending-owner"));

    // "Non approvare", then "Annulla": nothing is sent, the row stays.
    const QString reject = QStringLiteral("/api/owner/courses/c-boxe/reject");
    press(QStringLiteral("pendingReject"));
    ASSERT_TRUE(waitShown<QPlainTextEdit>(QStringLiteral("rejectNoteField")));
    shot(QStringLiteral("courses-reject-note"));
    press(QStringLiteral("rejectCancel"));
    EXPECT_TRUE(backend.requests("POST", reject).isEmpty());
    ASSERT_TRUE(shown<AppActionButton>(QStringLiteral("pendingApprove")));

    // A refusal the server does not take: "Errore, riprova", the row keeps its buttons; the reason went trimmed.
    backend.script("POST", reject, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    // The scripted 500 answers one request. The refusal sent further down gets the backend's usual
    // answer, which is why the recorded count goes from 1 to 2 and the course is really refused
    // the second time.
    press(QStringLiteral("pendingReject"));
    ASSERT_TRUE(waitShown<QPlainTextEdit>(QStringLiteral("rejectNoteField")));
    QTest::keyClicks(shown<QPlainTextEdit>(QStringLiteral("rejectNoteField")), QStringLiteral("  Sala occupata dallo yoga  "));
    press(QStringLiteral("rejectConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore, riprova")));
    ASSERT_EQ(backend.requests("POST", reject).size(), 1);
    // The whole body is compared, so an extra key would fail as well. The spaces typed around the
    // text are gone from the note.
    EXPECT_EQ(backend.requests("POST", reject).first().jsonObject(), (QJsonObject{{"note", "Sala occupata dallo yoga"}}));
    ASSERT_TRUE(waitShown(QStringLiteral("pendingApprove")));

    // A blank reason goes as null; the only course decided, the sheet closes and the banner goes.
    press(QStringLiteral("pendingReject"));
    ASSERT_TRUE(waitShown<QPlainTextEdit>(QStringLiteral("rejectNoteField")));
    // Three spaces trim to nothing, and nothing is sent as a JSON null and not as an empty string.
    // The key itself stays in the body.
    QTest::keyClicks(shown<QPlainTextEdit>(QStringLiteral("rejectNoteField")), QStringLiteral("   "));
    press(QStringLiteral("rejectConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Corso non approvato")));
    ASSERT_EQ(backend.requests("POST", reject).size(), 2);
    EXPECT_EQ(backend.requests("POST", reject).last().jsonObject(), (QJsonObject{{"note", QJsonValue::Null}}));
    ASSERT_TRUE(waitUntil([&] { return !shown<PendingCoursesSheet>(QStringLiteral("pendingCoursesSheet")); }));
    ASSERT_TRUE(waitUntil([&] { return screen->bannerTexts().isEmpty(); }));
    // Monday plus three is Thursday, the day the pending row gave for this course. The calendar is
    // asked after the banner has gone, when the decision has reached the screen.
    EXPECT_FALSE(lessonOf(screen, QStringLiteral("c-boxe"), monday().addDays(3))) << "a refused course has no lessons";
    // The owner's screen is deleted before the next sign-in. Otherwise its banners and lessons
    // would still be children of the window, and a search by object name could find them in place
    // of the trainer's.
    delete screen;

    // The trainer sees why and sends it back from the banner.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    screen = open();
    ASSERT_TRUE(screen->bannerTexts().contains(QString::fromUtf8("«Boxe fit» non è stato approvato dal titolare.")));
    // The banners share one object name, so the right one is picked by its accessible name. The
    // click goes to the middle of the banner itself, which shows that the whole surface reacts to
    // the mouse.
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("reviewBanner")))
        if (w->accessibleName().contains(QStringLiteral("Boxe"))) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    ASSERT_TRUE(waitToast(QStringLiteral("Corso rimandato al titolare")));
    EXPECT_EQ(backend.requests("POST", QStringLiteral("/api/trainer/courses/c-boxe/resubmit")).size(), 1);
    ASSERT_TRUE(waitUntil([&] {
        return screen->bannerTexts().contains(QString::fromUtf8("«Boxe fit» è in attesa dell'approvazione del titolare."));
    }));
    delete screen;

    // The owner approves it from one of its lessons: the lesson view closes.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    screen = open();
    // Sent back, the course has its Thursday lesson in the calendar again, whereas it had none
    // while refused. The check that follows fails if that lesson did not return.
    const QJsonObject lesson = lessonJson(screen, QStringLiteral("c-boxe"), monday().addDays(3));
    ASSERT_FALSE(lesson.isEmpty());
    screen->openSingleLesson(lesson, courseJson(screen, QStringLiteral("c-boxe")));
    ASSERT_TRUE(waitShown<CourseReviewBox>(QStringLiteral("courseReviewBox")));
    CourseReviewBox* box = shown<CourseReviewBox>(QStringLiteral("courseReviewBox"));
    // The wording and the buttons of this box depend on who looks. The owner gets both decisions
    // here, while the desk gets another sentence and no buttons for the same waiting course.
    EXPECT_EQ(box->bodyText(), QString::fromUtf8("Un trainer ha creato questo corso. Finché non lo approvi i clienti non lo vedono."));
    EXPECT_EQ(box->buttonLabels(), (QStringList{"Approva", "Non approvare"}));
    shot(QStringLiteral("courses-lesson-pending-owner"));
    press(QStringLiteral("reviewApprove"));
    ASSERT_TRUE(waitToast(QStringLiteral("Corso approvato: ora i clienti lo vedono")));
    EXPECT_TRUE(backend.requests("POST", QStringLiteral("/api/owner/courses/c-boxe/approve")).first().body.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("singleLessonView")); }));
    ASSERT_TRUE(waitUntil([&] { return screen->bannerTexts().isEmpty(); }));
}

// The same screen is opened by three viewers in turn: a desk that may only view courses, the same
// desk raised to edit, and a trainer looking at a colleague's course. The checks for absent
// buttons are paired with checks that the view has loaded, because an empty view would pass them
// too.
TEST_F(CourseCalendarFlowTest, TheDeskRunsLessonsButNeitherDecidesNorEditsTheWeek) {
    // The demo desk (Reception) sees the courses only: nothing to create, edit, start or cancel, in any view.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    {
        TrainerCoursesScreen* viewer = open();
        EXPECT_EQ(viewer->toolbarButtons(), QStringList{}) << "courses to view: no \"Crea corso\"";
        // The handler is a callable that may be empty, and an empty one means that a tap on free
        // space has nothing to run. The same field is tested as set once the desk may edit.
        EXPECT_FALSE(viewer->weekGrid()->config().onEmptyTap) << "free space adds no lesson";
        // The sheet is opened by a direct call because this viewer has no tap that leads to it. It
        // is placed at the start of the "Boxe fit" lesson, and the missing add button is then
        // checked inside the sheet itself.
        viewer->openTimeSlot(monday().addDays(3), lessonOf(viewer, QStringLiteral("c-boxe"), monday().addDays(3))->startMinute);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("timeSlotSheet")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("slotAddLesson"))) << "the slot's menu adds nothing";
        press(QStringLiteral("slotClose"));
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("timeSlotSheet")); }));
        viewer->openSingleLesson(lessonJson(viewer, QStringLiteral("c-boxe"), monday().addDays(3)), courseJson(viewer, QStringLiteral("c-boxe")));
        ASSERT_TRUE(waitShown<CourseReviewBox>(QStringLiteral("courseReviewBox")));
        EXPECT_EQ(shownText(QStringLiteral("lessonReadOnly")), QString::fromUtf8("Puoi vedere i corsi ma non modificarli — solo lettura."));
        EXPECT_FALSE(shown<KitPressable>(QStringLiteral("lessonCancel")));
        shot(QStringLiteral("courses-lesson-read-only-desk"));
        press(QStringLiteral("lessonManageCourse"));
        ASSERT_TRUE(waitShown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
        // The lessons arrive after the sheet is shown. Without this wait the checks below for
        // missing delete and complete buttons would hold merely because no lesson card had been
        // built yet.
        ASSERT_TRUE(waitUntil([&] { return !shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"))->loadingLessons(); }));
        EXPECT_FALSE(shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"))->lessons().isEmpty());
        shot(QStringLiteral("courses-detail-read-only-desk"));
        EXPECT_FALSE(shown<KitPressable>(QStringLiteral("detailEdit")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("detailStartLive")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonDelete")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonComplete")));
        press(QStringLiteral("detailBack"));
        ASSERT_TRUE(waitUntil([&] { return !shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")); }));
        // The read-only screen goes before the permissions change, so what is checked afterwards
        // belongs to a screen built with the new level.
        delete viewer;
        ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("singleLessonView")); }));
    }
    // A desk with the courses at edit runs the lessons.
    // The backend gives the desk the courses too, and says so.
    ASSERT_TRUE(fake::setStaffMemberRoles(backend.gym(), QStringLiteral("demo.staff"), {QStringLiteral("r-1")}));
    // The level is changed in two places. The role in the fake gym decides what the backend
    // accepts from the desk, and the scripted answer below is what the application reads to decide
    // which buttons to show. With one of them alone, screen and server would disagree.
    ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), QStringLiteral("courses"), QStringLiteral("edit")));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/my-permissions"),
                   fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"clients", "edit"}, {"courses", "edit"}}}, {"roles", QJsonArray()}}));
    // The permissions read earlier are still cached at the old level. Dropping them and waiting
    // for the new answer makes sure that the screen opened next starts from the edit level.
    session->container().invalidate(myStaffPermissionsProvider);
    ASSERT_TRUE(testsupport::run(session->container().future(myStaffPermissionsProvider)).canEdit(QStringLiteral("courses")));
    TrainerCoursesScreen* screen = open();
    EXPECT_TRUE(screen->bannerTexts().isEmpty());
    // The list is exact: the desk may create a course, but has no "Modifica" button, which the
    // owner's toolbar shows beside "Crea corso".
    EXPECT_EQ(screen->toolbarButtons(), QStringList{"Crea corso"}) << "no edit mode for the desk";
    EXPECT_TRUE(screen->weekGrid()->config().onEmptyTap);
    // A waiting course's lesson: its state without buttons, the cancellation offered, the course editable.
    screen->openSingleLesson(lessonJson(screen, QStringLiteral("c-boxe"), monday().addDays(3)), courseJson(screen, QStringLiteral("c-boxe")));
    ASSERT_TRUE(waitShown<CourseReviewBox>(QStringLiteral("courseReviewBox")));
    CourseReviewBox* box = shown<CourseReviewBox>(QStringLiteral("courseReviewBox"));
    EXPECT_EQ(box->bodyText(), QString::fromUtf8("Il titolare non ha ancora approvato questo corso: i clienti non lo vedono."));
    EXPECT_TRUE(box->buttonLabels().isEmpty());
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("lessonCancel")));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("lessonReadOnly")));
    press(QStringLiteral("lessonManageCourse"));
    ASSERT_TRUE(waitShown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
    ASSERT_TRUE(waitUntil([&] { return !shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"))->loadingLessons(); }));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("detailEdit")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("detailStartLive")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("lessonDelete")));
    EXPECT_TRUE(shown<CourseReviewBox>(QStringLiteral("courseReviewBox"))->buttonLabels().isEmpty());
    press(QStringLiteral("detailBack"));
    ASSERT_TRUE(waitUntil([&] { return !shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")); }));

    // A trainer looking at another trainer's lesson reads it only: in the lesson sheet and in the course page.
    delete screen;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    screen = open();
    screen->openSingleLesson(lessonJson(screen, QStringLiteral("c-yoga"), monday().addDays(3)), courseJson(screen, QStringLiteral("c-yoga")));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("lessonReadOnly")));
    EXPECT_EQ(shownText(QStringLiteral("lessonReadOnly")), QString::fromUtf8("Questo corso non è tuo — solo lettura."));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("lessonCancel")));
    shot(QStringLiteral("courses-lesson-read-only-trainer"));
    press(QStringLiteral("lessonManageCourse"));
    ASSERT_TRUE(waitShown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
    CourseDetailSheet* detail = shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"));
    ASSERT_TRUE(waitUntil([&] { return !detail->loadingLessons(); }));
    // At least one lesson has to be there, both for the missing buttons below to mean something
    // and for the card whose methods are called directly.
    ASSERT_FALSE(detail->lessons().isEmpty());
    shot(QStringLiteral("courses-detail-read-only-trainer"));
    EXPECT_EQ(shownText(QStringLiteral("detailReadOnly")), QString::fromUtf8("Questo corso non è tuo — solo lettura."));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("detailEdit"))) << "another trainer's course";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("detailStartLive")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonDelete")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonComplete")));
    // A lesson of it changes nothing, however it is asked: no picker, no question, no request.
    LessonCard* card = detail->findChild<LessonCard*>(QStringLiteral("lessonCard"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("lessonCardText")), Qt::LeftButton);
    // These calls go straight to the card's methods, past the buttons that are hidden from this
    // viewer. They show that the card itself refuses, so a shortcut or another caller would get no
    // further than the mouse does.
    card->deleteLesson();
    card->showComplete();
    card->editTime();
    settle();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("appDialogConfirm")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("lessonCompleteSheet")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("appTimePicker")));
    // Were the deletion asked anyway, "Elimina" would send it: nothing must reach the backend.
    if (KitPressable* yes = shown<KitPressable>(QStringLiteral("appDialogConfirm"))) yes->activate();
    settle();
    // The address is built from the id of the very card that was asked, so the three counts of
    // zero concern that lesson: no deletion, no change of time, no completion.
    const QString lessonPath = ApiConfig::trainerLessonUpdate(card->lesson().value("id").toInteger());
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), lessonPath), 0);
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), lessonPath), 0);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), lessonPath + QStringLiteral("/complete")), 0);
}

// --- edit mode ------------------------------------------------------------------------------------------------

TEST_F(CourseCalendarFlowTest, OwnerDragsLessonsStagesChangesAndAppliesThemForAMonth) {
    // Follows a set of edits from the first drag to the server and back. Drops and taps are staged
    // in the screen and drawn by the grid, the wizard sums them up and asks how far they reach,
    // one request carries them, and the calendar is then read again.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = open();
    press(QStringLiteral("coursesEdit"));
    ASSERT_TRUE(screen->editMode());
    EXPECT_EQ(screen->toolbarButtons(), (QStringList{"Annulla", "Fine"}));
    EXPECT_EQ(shownText(QStringLiteral("coursesEditBannerText")),
              QString::fromUtf8("Modalità modifica: trascina una lezione per spostarla, toccala per eliminarla."));
    WeekCalendarGrid* grid = screen->weekGrid();
    EXPECT_FALSE(grid->config().onEmptyTap) << "free space opens nothing while editing";
    // The refusals below depend on where the present falls in the week. Tuesday 18:30 must already
    // be past, while Thursday's lesson at 18:30 must still be to come.
    const QDate thursday = monday().addDays(3), friday = monday().addDays(4), saturday = monday().addDays(5);

    // Thursday's Functional training to Friday at the same hour, then back: nothing is left staged.
    const CalendarPlacedEvent functional = *lessonOf(screen, QStringLiteral("c-functional"), thursday);
    drag(grid, functional, friday, 18 * 60 + 30);
    ASSERT_EQ(screen->staged().size(), 1);
    EXPECT_EQ(shownText(QStringLiteral("coursesEditBannerText")), QStringLiteral("1 modifica in sospeso. Premi Fine per confermare."));
    // The lesson is looked up again on Friday because the earlier copy still says Thursday. The id
    // is the same, since staging changes the place of an event and not its identity.
    const CalendarPlacedEvent moved = *lessonOf(screen, QStringLiteral("c-functional"), friday);
    EXPECT_EQ(moved.id, functional.id);
    // A lesson dropped where it started leaves the list of staged changes altogether. Were it kept
    // as a move to its own place, the count in the banner and the request would include a change
    // that does nothing.
    drag(grid, moved, thursday, 18 * 60 + 30);
    EXPECT_TRUE(screen->staged().isEmpty());

    // Refused drops: a lesson already held, a start in the past, the trainer teaching then.
    drag(grid, *lessonOf(screen, QStringLiteral("c-pilates"), monday()), friday, 9 * 60);
    EXPECT_TRUE(waitToast(QString::fromUtf8("Una lezione già svolta non si può spostare")));
    drag(grid, functional, monday().addDays(1), 18 * 60 + 30);
    EXPECT_TRUE(waitToast(QStringLiteral("Non puoi spostare una lezione nel passato")));
    const CalendarPlacedEvent total = *lessonOf(screen, QStringLiteral("c-total"), friday);
    // Total body lasts 45 minutes, so from 9:30 it would run to 10:15 and overlap Postural
    // training, which starts at 10:00. From 9:15 it ends at 10:00 exactly, and the drop further
    // down is accepted.
    drag(grid, total, saturday, 9 * 60 + 30);
    EXPECT_TRUE(waitToast(QString::fromUtf8("Il trainer ha già \"Postural training\" a quell'ora")));
    EXPECT_TRUE(screen->staged().isEmpty());
    // Ending as Saturday's Postural training starts is fine.
    drag(grid, total, saturday, 9 * 60 + 15);
    ASSERT_TRUE(screen->staged().find(total.id));
    // The start is kept as minutes from midnight: 9 * 60 + 15 = 555.
    EXPECT_EQ(*screen->staged().find(total.id), lesson_edit::StagedEdit::move(saturday, 9 * 60 + 15));
    // The first copy of this lesson can be used again because the move was undone and the lesson
    // is back on Thursday. Its new change is staged after that of Total body, an order the request
    // keeps.
    drag(grid, functional, friday, 18 * 60 + 30);

    // Friday's Spinning marked for deletion; a tap on it then offers only "Chiudi" and "Ripristina".
    const CalendarPlacedEvent spinning = *lessonOf(screen, QStringLiteral("c-spinning"), friday);
    tapPill(grid, spinning.id);
    ASSERT_TRUE(waitShown(QStringLiteral("editPillRemove")));
    EXPECT_EQ(shownText(QStringLiteral("editPillQuestion")),
              QString::fromUtf8("Cosa vuoi fare con questa lezione? La modifica diventa effettiva solo quando premi Fine."));
    EXPECT_EQ(dialogButtons(), (QStringList{"Chiudi", "Cambia trainer", "Elimina"}));
    press(QStringLiteral("editPillRemove"));
    // A lesson marked for deletion stays in the grid, which is what lets the next tap reach it and
    // offer to restore it. The pointer is tested before it is read, as find() gives null for a
    // lesson without a change.
    ASSERT_TRUE(screen->staged().find(spinning.id) && screen->staged().find(spinning.id)->remove);
    tapPill(grid, spinning.id);
    ASSERT_TRUE(waitShown(QStringLiteral("editPillRestore")));
    EXPECT_EQ(shownText(QStringLiteral("editPillQuestion")), QString::fromUtf8("Questa lezione è segnata come eliminata."));
    EXPECT_EQ(dialogButtons(), (QStringList{"Chiudi", "Ripristina"}));
    // Closing the dialog leaves the deletion staged, and it is counted among the four changes
    // below.
    press(QStringLiteral("editPillClose"));

    // Thursday's yoga to another trainer: picking its own trainer changes nothing, Davide Marino does.
    const CalendarPlacedEvent yoga = *lessonOf(screen, QStringLiteral("c-yoga"), thursday);
    // Opens the lesson's dialog, goes on to the list of trainers and picks one by name. The rows
    // share an object name, so the accessible name tells them apart. The loop stops at the pick
    // because the rows gathered before it may not outlive the closing of the list.
    const auto pickTrainer = [&](const QString& name) {
        tapPill(grid, yoga.id);
        ASSERT_TRUE(waitShown(QStringLiteral("editPillTrainer")));
        press(QStringLiteral("editPillTrainer"));
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("trainerPickRow")));
        for (KitPressable* row : window->findChildren<KitPressable*>(QStringLiteral("trainerPickRow")))
            if (row->isVisible() && row->accessibleName() == name) {
                row->activate();
                break;
            }
        settle();
    };
    pickTrainer(QStringLiteral("Sara Colombo"));
    EXPECT_FALSE(screen->staged().find(yoga.id)) << "its own trainer: nothing staged";
    pickTrainer(QStringLiteral("Davide Marino"));
    ASSERT_TRUE(screen->staged().find(yoga.id));
    EXPECT_EQ(screen->staged().find(yoga.id)->trainerName, std::optional<QString>(QStringLiteral("Davide Marino")));
    // The tooltip is made from the grid's present event, so it shows that the staged trainer is
    // already drawn although nothing has been sent.
    EXPECT_EQ(grid->config().eventView.toolTip(*lessonOf(screen, QStringLiteral("c-yoga"), thursday)).contains(QStringLiteral("Davide Marino")),
              true);
    // The four are the moves of Total body and Functional training, the deletion of Spinning and
    // the new trainer for yoga. The undone move and the three refused drops have left no trace in
    // the count.
    EXPECT_EQ(shownText(QStringLiteral("coursesEditBannerText")), QStringLiteral("4 modifiche in sospeso. Premi Fine per confermare."));
    shot(QStringLiteral("courses-edit-mode-owner"));

    // "Fine": the reach, for the preselected month.
    press(QStringLiteral("coursesEditDone"));
    ASSERT_TRUE(waitShown<ScheduleEditWizard>(QStringLiteral("scheduleEditWizard")));
    EXPECT_EQ(shownText(QStringLiteral("wizardSummary")),
              QString::fromUtf8("2 lezioni spostate · 1 lezione eliminata · 1 trainer cambiato"));
    // With this reach the primary button leads to a second step instead of sending. The month
    // chosen there goes out as 30 days, which holds the repeats 7, 14, 21 and 28 days on. Each of
    // the four edits thus touches five lessons, and 4 * 5 gives the 20 changes named in the toast.
    press(QStringLiteral("wizardFuture"));
    press(QStringLiteral("wizardPrimary"));
    shot(QStringLiteral("courses-edit-wizard-owner"));
    press(QStringLiteral("wizardApply"));
    ASSERT_TRUE(backend.waitForRequests("POST", kApplyEdits));
    const QJsonObject body = backend.requests("POST", kApplyEdits).first().jsonObject();
    // The grid keeps a lesson's id as text, while the request carries it as a number, so the
    // expected value has to be converted.
    const auto idOf = [](const CalendarPlacedEvent& e) { return QJsonValue(e.id.toLongLong()); };
    // The order of a JSON array counts in the comparison, so this also fixes the order of sending.
    // Functional training was the first lesson dragged, but that change was undone, and its second
    // staging puts it after Total body.
    EXPECT_EQ(body, (QJsonObject{{"edits", QJsonArray{QJsonObject{{"lesson_id", idOf(total)}, {"action", "move"}, {"date", isoDate(saturday)}, {"time", "09:15"}},
                                                     QJsonObject{{"lesson_id", idOf(functional)}, {"action", "move"}, {"date", isoDate(friday)}, {"time", "18:30"}},
                                                     QJsonObject{{"lesson_id", idOf(spinning)}, {"action", "cancel"}},
                                                     QJsonObject{{"lesson_id", idOf(yoga)}, {"action", "reassign"}, {"trainer_id", "g1-team-2"}}}},
                                 {"repeat_days", 30}}));
    // Four lessons and the same change on four later weeks each.
    ASSERT_TRUE(waitToast(QStringLiteral("20 modifiche applicate")));
    EXPECT_FALSE(screen->editMode());
    EXPECT_TRUE(screen->staged().isEmpty());
    EXPECT_EQ(screen->toolbarButtons(), (QStringList{"Modifica", "Crea corso"}));
    // The calendar comes back from the server with the changes.
    ASSERT_TRUE(waitUntil([&] { return lessonOf(screen, QStringLiteral("c-functional"), friday).has_value(); }));
    // The staged list is empty by now, so what the grid shows here is the server's data and no
    // longer a local preview.
    EXPECT_FALSE(lessonOf(screen, QStringLiteral("c-spinning"), friday));
    EXPECT_EQ(lessonJson(screen, QStringLiteral("c-yoga"), thursday).value("trainer_name"), QJsonValue("Davide Marino"));
    EXPECT_EQ(lessonJson(screen, QStringLiteral("c-total"), saturday).value("start_time"), QJsonValue("09:15"));
    // The next week too (every cached period was dropped).
    press(QStringLiteral("calendarNext"));
    // Waits for both the new range and the page, since the range can change while the lessons of
    // that week are still being loaded.
    ASSERT_TRUE(waitUntil([&] { return screen->visibleRange().first == monday().addDays(7) && screen->shown() == TrainerCoursesScreen::Shown::page; }));
    ASSERT_TRUE(waitUntil([&] { return lessonOf(screen, QStringLiteral("c-functional"), friday.addDays(7)).has_value(); }));
    EXPECT_FALSE(lessonOf(screen, QStringLiteral("c-functional"), thursday.addDays(7)));
}

// Covers the ways out of the edit mode. The count of requests runs through the whole test: one
// refused, a second accepted, and still two after the wizard's discard and after the confirmed
// cancellation.
TEST_F(CourseCalendarFlowTest, AFailedApplyKeepsEveryChangeAndLeavingAsksFirst) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = open();
    // "Fine" with nothing staged leaves at once, without a question or a request.
    press(QStringLiteral("coursesEdit"));
    press(QStringLiteral("coursesEditDone"));
    EXPECT_FALSE(screen->editMode());
    EXPECT_FALSE(shown<ScheduleEditWizard>(QStringLiteral("scheduleEditWizard")));

    press(QStringLiteral("coursesEdit"));
    WeekCalendarGrid* grid = screen->weekGrid();
    const CalendarPlacedEvent zumba = *lessonOf(screen, QStringLiteral("c-zumba"), monday().addDays(4));
    tapPill(grid, zumba.id);
    ASSERT_TRUE(waitShown(QStringLiteral("editPillRemove")));
    press(QStringLiteral("editPillRemove"));

    // These lessons only, refused by the server: the message, and everything still staged.
    backend.script("POST", kApplyEdits, fake::Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    press(QStringLiteral("coursesEditDone"));
    ASSERT_TRUE(waitShown(QStringLiteral("wizardPrimary")));
    // The reach is left at its default of these lessons alone, so the primary button sends at
    // once, without the second step. The body checked below accordingly has the edits and no key
    // for a repeat.
    press(QStringLiteral("wizardPrimary"));
    ASSERT_TRUE(waitToast(QStringLiteral("Modifiche non salvate. Riprova.")));
    EXPECT_EQ(backend.requests("POST", kApplyEdits).first().jsonObject(),
              (QJsonObject{{"edits", QJsonArray{QJsonObject{{"lesson_id", zumba.id.toLongLong()}, {"action", "cancel"}}}}}));
    // After a refusal the screen stays in edit mode with its change, so the user can press "Fine"
    // again without redoing the work.
    EXPECT_TRUE(screen->editMode());
    ASSERT_EQ(screen->staged().size(), 1);
    EXPECT_EQ(screen->toolbarButtons(), (QStringList{"Annulla", "Fine"}));

    // "Annulla" asks; going on editing keeps the change, "Annulla modifiche" drops it.
    press(QStringLiteral("coursesEditCancel"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(shownText(QStringLiteral("appDialogMessage")),
              QString::fromUtf8("La modifica non salvata andrà persa e il calendario tornerà com'era."));
    // In this question the cancel button means to go on editing. The dialog closes, and the change
    // stays staged.
    press(QStringLiteral("appDialogCancel"));
    EXPECT_TRUE(screen->editMode());
    EXPECT_EQ(screen->staged().size(), 1);

    // The wizard's "Scarta" drops everything too, without a request; for ever is the last reach.
    press(QStringLiteral("coursesEditDone"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("wizardFuture")));
    press(QStringLiteral("wizardFuture"));
    press(QStringLiteral("wizardPrimary"));
    press(QStringLiteral("wizardForever"));
    press(QStringLiteral("wizardApply"));
    // The refused request counts too, so the wait is for the second one. The scripted error was
    // good for a single answer, and this attempt therefore succeeds and ends the edit mode.
    ASSERT_TRUE(backend.waitForRequests("POST", kApplyEdits, 2));
    EXPECT_EQ(backend.requests("POST", kApplyEdits).last().jsonObject().value("repeat_forever"), QJsonValue(true));
    ASSERT_TRUE(waitUntil([&] { return !screen->editMode(); }));

    press(QStringLiteral("coursesEdit"));
    const CalendarPlacedEvent total = *lessonOf(screen, QStringLiteral("c-total"), monday().addDays(4));
    tapPill(grid, total.id);
    ASSERT_TRUE(waitShown(QStringLiteral("editPillRemove")));
    press(QStringLiteral("editPillRemove"));
    press(QStringLiteral("coursesEditDone"));
    ASSERT_TRUE(waitShown(QStringLiteral("wizardDiscard")));
    press(QStringLiteral("wizardDiscard"));
    EXPECT_FALSE(screen->editMode());
    EXPECT_TRUE(screen->staged().isEmpty());
    EXPECT_EQ(backend.requests("POST", kApplyEdits).size(), 2);

    press(QStringLiteral("coursesEdit"));
    // The deletion staged for this lesson before was discarded, so the lesson is unmarked again.
    // The tap needs its id alone and reads the present position from the grid.
    tapPill(grid, total.id);
    ASSERT_TRUE(waitShown(QStringLiteral("editPillRemove")));
    press(QStringLiteral("editPillRemove"));
    press(QStringLiteral("coursesEditCancel"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    EXPECT_FALSE(screen->editMode());
    EXPECT_TRUE(screen->staged().isEmpty());
    EXPECT_EQ(backend.requests("POST", kApplyEdits).size(), 2);
}

// --- extra lessons ----------------------------------------------------------------------------------------

TEST_F(CourseCalendarFlowTest, ATapOnAFreeHourAddsAnExtraLesson) {
    // Follows an extra lesson from a tap on free space through the hour sheet, the choice of a
    // course and the form, up to its appearance in the week. The conflict on the way comes from
    // the fake backend's own check and not from a script.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    WeekCalendarGrid* grid = screen->weekGrid();
    const QDate friday = monday().addDays(4);
    // A tap at 10:45 on a free Friday opens the sheet on 10:00.
    bringIntoView(grid, 10 * 60);
    // Minute 645 of the day lies within the hour that starts at 600, so the sheet opens on 10:00.
    // It works in whole hours, whatever the minute of the tap.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->pointFor(friday, 10 * 60 + 45).toPoint());
    ASSERT_TRUE(waitShown<TimeSlotSheet>(QStringLiteral("timeSlotSheet")));
    TimeSlotSheet* sheet = shown<TimeSlotSheet>(QStringLiteral("timeSlotSheet"));
    EXPECT_EQ(sheet->timeLabel(), QStringLiteral("10:00"));
    EXPECT_EQ(sheet->dayLabel(), courseDayHeaderLabel(friday));
    EXPECT_TRUE(sheet->showsNoLesson());
    // The hour picker moves the sheet to 20:00: Spinning runs on from 19:30, Zumba starts at 20:45.
    press(QStringLiteral("slotClock"));
    AppTimePickerDialog* picker = nullptr;
    // The picker is a window of its own and no child of the main one, so it is looked for among
    // the application's top-level widgets.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppTimePickerDialog*>(w); d && d->isVisible()) picker = d;
        return picker != nullptr;
    }));
    // The old hour is selected first so that the typed digits replace it instead of being added to
    // it. Return then confirms the dialog.
    picker->hourField()->input()->selectAll();
    QTest::keyClicks(picker->hourField()->input(), QStringLiteral("20"));
    QTest::keyClick(picker->hourField()->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheet->timeLabel() == QLatin1String("20:00"); }));
    // The hour runs from 20:00 to 21:00. Spinning, 19:30 to 20:15, still reaches into it and Zumba
    // begins inside it. The rows come in order of their start.
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_EQ(sheet->rows().at(0)->nameText(), QStringLiteral("Spinning"));
    EXPECT_EQ(sheet->rows().at(1)->nameText(), QStringLiteral("Zumba"));
    shot(QStringLiteral("courses-time-slot-trainer"));

    // The trainer's own courses to choose from; Total body lasts 45 minutes.
    press(QStringLiteral("slotAddLesson"));
    ASSERT_TRUE(waitShown<CoursePickerSheet>(QStringLiteral("coursePickerSheet")));
    const QStringList names = shown<CoursePickerSheet>(QStringLiteral("coursePickerSheet"))->names();
    EXPECT_TRUE(names.contains(QStringLiteral("Total body")));
    EXPECT_FALSE(names.contains(QStringLiteral("Hatha yoga"))) << "another trainer's course";
    for (KitPressable* row : window->findChildren<KitPressable*>(QStringLiteral("pickerCourse")))
        if (row->isVisible() && row->accessibleName() == QLatin1String("Total body")) row->activate();
    ASSERT_TRUE(waitShown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal")));
    ScheduleLessonModal* modal = shown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal"));
    EXPECT_EQ(modal->titleText(), QStringLiteral("Programma Lezione: Total body"));
    // Date and time come from the slot and the duration from the chosen course, so the form could
    // be sent as it stands.
    EXPECT_EQ(modal->dateField()->text(), isoDate(friday));
    EXPECT_EQ(modal->timeField()->text(), QStringLiteral("20:00"));
    EXPECT_EQ(modal->durationField()->text(), QStringLiteral("45"));
    shot(QStringLiteral("courses-schedule-lesson-trainer"));

    // A cleared duration goes as 60; the trainer teaches Spinning then: the server says so, the modal keeps what was typed.
    const QString schedule = QStringLiteral("/api/trainer/courses/c-total/schedule");
    modal->durationField()->setText(QString());
    press(QStringLiteral("scheduleSubmit"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Il trainer ha già «Spinning» a quell'ora")));
    EXPECT_EQ(backend.requests("POST", schedule).first().jsonObject(), (QJsonObject{{"date", isoDate(friday)}, {"time", "20:00"}, {"duration", 60}}));
    ASSERT_TRUE(shown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal")));
    // The 60 was put into the request and not written back, so the field is still empty after the
    // refusal. Spinning ends at 20:15, and the later start typed next is clear of it.
    EXPECT_EQ(modal->durationField()->text(), QString());
    modal->timeField()->setText(QStringLiteral("21:00"));
    press(QStringLiteral("scheduleSubmit"));
    ASSERT_TRUE(waitUntil([&] { return !shown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal")); }));
    // The week has it.
    ASSERT_TRUE(waitUntil([&] {
        // Course, date and start are compared together, as the course has other lessons in the
        // same week that would satisfy a looser search.
        for (const QJsonObject& l : screen->scopedLessons())
            if (l.value("course_id") == QJsonValue("c-total") && l.value("date") == QJsonValue(isoDate(friday)) &&
                l.value("start_time") == QJsonValue("21:00"))
                return true;
        return false;
    }));
}

// What "add a lesson" does depends on how many courses of their own the trainer has: one goes
// straight to the form, none gives a message. The second part checks, without a screen, the two
// functions behind the slot's list and the request.
TEST_F(CourseCalendarFlowTest, OneCourseSkipsThePickerAndNoneOnlySaysSo) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    const QDate friday = monday().addDays(4);
    const QJsonObject course{{"id", "c-solo"}, {"name", "Acquagym"}, {"course_type", "swim"}, {"is_owner", true}, {"duration", 50}};
    // This course is in the list but belongs to someone else, so it must not count. In the first
    // case it would otherwise bring up the picker, and in the second it would open the form.
    const QJsonObject other{{"id", "c-other"}, {"name", "Yoga"}, {"is_owner", false}};
    struct Case {
        const char* what;
        QJsonArray courses;
        bool modal;
    };
    for (const Case& c : {Case{"one own course", QJsonArray{course, other}, true}, Case{"none", QJsonArray{other}, false}}) {
        SCOPED_TRACE(c.what);
        // The script below is given without a count, unlike the errors elsewhere that are meant
        // for one answer. The one from the previous case is removed so that this case's list is
        // what the screen loads.
        backend.clearScripts();
        backend.script("GET", kBundle, fake::Reply::json(QJsonObject{{"courses", c.courses}, {"lessons", QJsonArray()}}));
        TrainerCoursesScreen* screen = open();
        // 11:10 is minute 670, which the sheet rounds down to 11:00.
        screen->openTimeSlot(friday, 11 * 60 + 10);
        ASSERT_TRUE(waitShown(QStringLiteral("slotAddLesson")));
        EXPECT_EQ(shown<TimeSlotSheet>(QStringLiteral("timeSlotSheet"))->timeLabel(), QStringLiteral("11:00"));
        press(QStringLiteral("slotAddLesson"));
        settle();
        EXPECT_FALSE(shown<CoursePickerSheet>(QStringLiteral("coursePickerSheet")));
        EXPECT_EQ(shown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal")) != nullptr, c.modal);
        if (c.modal) {
            EXPECT_EQ(shown<ScheduleLessonModal>(QStringLiteral("scheduleLessonModal"))->durationField()->text(), QStringLiteral("50"));
            press(QStringLiteral("scheduleClose"));
        } else {
            EXPECT_EQ(toastText(), QStringLiteral("Crea prima un corso per programmare una lezione."));
        }
        EXPECT_TRUE(backend.requests("POST", QStringLiteral("/api/trainer/courses/c-solo/schedule")).isEmpty());
        // The screen goes at the end of the round, so the next one finds its widgets in a new
        // screen and not in this one.
        delete screen;
        settle();
    }
    // The slot's lessons: what runs within the hour, both times readable.
    const QList<QJsonObject> day{{{"id", 1}, {"start_time", "09:30"}, {"end_time", "10:30"}},
                                 {{"id", 2}, {"start_time", "10:00"}, {"end_time", "11:00:00"}},
                                 {{"id", 3}, {"start_time", "09:00"}, {"end_time", "10:00"}},
                                 {{"id", 4}, {"start_time", "10:00"}},
                                 {{"id", 5}, {"start_time", "ore 10"}, {"end_time", "11:00"}},
                                 {{"id", 6}, {"start_time", "10:30"}, {"end_time", "11:30"}},
                                 {{"id", 7}, {"start_time", "11:00"}, {"end_time", "12:00"}}};
    QList<int> ids;
    // A lesson is in the hour from 600 to 660 when it starts before 660 and ends after 600. Lesson
    // 1 ends at 630 and counts, lesson 3 ends at 600 and does not, and lesson 7 starts at 660 and
    // does not. Lesson 4 has no end and lesson 5 no readable start, so both are left out, while an
    // end with seconds, as in lesson 2, is read.
    for (const QJsonObject& l : add_lesson::overlappingLessons(day, 10 * 60)) ids.append(l.value("id").toInt());
    EXPECT_EQ(ids, (QList<int>{1, 2, 6})) << "what runs within the hour; not what ends as it starts or starts as it ends";
    // The time is passed on as typed, leading space included, and left for the server to judge. A
    // duration that is no number becomes 60, and one that can be read goes as a number and not as
    // text.
    EXPECT_EQ(add_lesson::scheduleBody("2026-02-03", " 9:00", "abc"), (QJsonObject{{"date", "2026-02-03"}, {"time", " 9:00"}, {"duration", 60}}));
    EXPECT_EQ(add_lesson::scheduleBody("x", "y", "45").value("duration"), QJsonValue(45));
}

// --- the lesson view ------------------------------------------------------------------------------------

TEST_F(CourseCalendarFlowTest, TheLessonViewListsItsPeopleAndCancelsOnlyAfterAsking) {
    // Reaches a lesson by way of the month and its day sheet, reads the people in it, and then
    // goes through the ways a cancellation can end: given up, dismissed, refused by the server and
    // accepted.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = open();
    const QDate friday = monday().addDays(4);
    // From the month: Friday's sheet, its full Spinning.
    press(QStringLiteral("calendarMonthButton"));
    // There is no month grid until the month view is on, so the pointer is tested before the state
    // of the page.
    ASSERT_TRUE(waitUntil([&] { return screen->monthGrid() && screen->shown() == TrainerCoursesScreen::Shown::page; }));
    settle();
    QTest::mouseClick(screen->monthGrid(), Qt::LeftButton, Qt::NoModifier, screen->monthGrid()->cellRect(friday)->center().toPoint());
    ASSERT_TRUE(waitShown<CourseDaySheet>(QStringLiteral("courseDaySheet")));
    // A screen reader finds the row as a button named by the course and its start, and presses it.
    QAccessibleInterface* spinning = nullptr;
    for (DayDetailLessonRow* row : shown<CourseDaySheet>(QStringLiteral("courseDaySheet"))->rows())
        if (row->nameText() == QLatin1String("Spinning")) spinning = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(spinning && spinning->actionInterface());
    EXPECT_EQ(spinning->role(), QAccessible::Button);
    EXPECT_EQ(spinning->text(QAccessible::Name), QStringLiteral("Spinning 19:30"));
    spinning->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitShown<SingleLessonView>(QStringLiteral("singleLessonView")));
    SingleLessonView* view = shown<SingleLessonView>(QStringLiteral("singleLessonView"));
    ASSERT_TRUE(waitUntil([&] { return !view->loadingAttendees(); }));
    EXPECT_EQ(view->titleText(), QStringLiteral("SPINNING"));
    EXPECT_EQ(view->dayLineText(), single_lesson::dayLine(isoDate(friday), QString::fromUtf8("19:30–20:15")));
    EXPECT_EQ(view->pillTexts(), (QStringList{"Spin", "Marco Bianchi", "Sala spinning", "45 min", "Lun, Mer, Ven"}));
    EXPECT_EQ(view->countText(), QStringLiteral("22 / 22"));
    // 22 places taken out of 22 give 1.0. The two people waiting do not push the ratio above it.
    EXPECT_EQ(view->fillRatio(), std::optional<double>(1.0));
    // Counts afresh at each call and leaves out hidden rows, so the wait below sees the list fill
    // up.
    const auto shownStatuses = [view] {
        QStringList out;
        for (AttendeeRow* row : view->findChildren<AttendeeRow*>())
            if (row->isVisible()) out.append(row->statusText());
        return out;
    };
    // Rows given to a shown list appear on the loop's next turn.
    ASSERT_TRUE(waitUntil([&] { return shownStatuses().size() >= 24; })) << shownStatuses().size() << " rows shown";
    // The wait asks for at least 24 rows and the check for exactly 24. One row too many thus shows
    // up as a wrong number and not as a timeout.
    const QStringList statuses = shownStatuses();
    EXPECT_EQ(statuses.size(), 24);
    EXPECT_EQ(statuses.count(QStringLiteral("attiva")), 22);
    EXPECT_EQ(statuses.count(QString::fromUtf8("in lista d'attesa")), 2) << "the waiting list of a full lesson";
    shot(QStringLiteral("courses-lesson-owner"));

    // "Solo questa lezione" asks first: "Annulla" and a click outside send nothing.
    const QString lessonId = QString::number(lessonJson(screen, QStringLiteral("c-spinning"), friday).value("id").toInteger());
    const QString cancel = QStringLiteral("/api/trainer/courses/lessons/") + lessonId + QStringLiteral("/cancel");
    press(QStringLiteral("lessonCancel"));
    ASSERT_TRUE(waitShown<CancelLessonSheet>(QStringLiteral("cancelLessonSheet")));
    CancelLessonSheet* sheet = shown<CancelLessonSheet>(QStringLiteral("cancelLessonSheet"));
    EXPECT_EQ(sheet->subtitleText(), QString::fromUtf8("Spinning · ") + isoDate(friday) + QString::fromUtf8(" · 19:30"));
    // The notice goes to the 22 who have a place. The two on the waiting list are not in the
    // number.
    EXPECT_EQ(sheet->options().first()->subtitle(), QStringLiteral("22 partecipanti riceveranno una notifica"));
    shot(QStringLiteral("courses-cancel-sheet-owner"));
    press(QStringLiteral("cancelOnlyThis"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(shownText(QStringLiteral("appDialogMessage")), QStringLiteral("22 partecipanti riceveranno una notifica."));
    press(QStringLiteral("appDialogCancel"));
    press(QStringLiteral("cancelOnlyThis"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    clickOutside();
    // The click outside closes the topmost dialog alone, and the sheet under it is still there for
    // the next try.
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("appDialogConfirm")); }));
    EXPECT_TRUE(backend.requests("POST", cancel).isEmpty());
    ASSERT_TRUE(shown<CancelLessonSheet>(QStringLiteral("cancelLessonSheet")));

    // A refusal says why and keeps the sheet with its options.
    backend.script("POST", cancel, fake::Reply::detail(409, QStringLiteral("Lezione già iniziata")), 1);
    press(QStringLiteral("cancelOnlyThis"));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Operazione fallita: Lezione già iniziata")));
    ASSERT_TRUE(shown<CancelLessonSheet>(QStringLiteral("cancelLessonSheet")));
    // The sheet must leave its busy state after a refusal. If it stayed busy, its options could
    // not be pressed again and the retry below would be impossible.
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->options().first()->isActive());

    // Accepted: the toast, the sheet and the view close, the lesson leaves the calendar.
    press(QStringLiteral("cancelOnlyThis"));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Lezione cancellata.")));
    // One refused and one accepted. The two times the question was abandoned added nothing.
    EXPECT_EQ(backend.requests("POST", cancel).size(), 2);
    EXPECT_EQ(backend.requests("POST", cancel).last().jsonObject(), QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return !shown<SingleLessonView>(QStringLiteral("singleLessonView")); }));
    EXPECT_FALSE(shown<CancelLessonSheet>(QStringLiteral("cancelLessonSheet")));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& l : screen->scopedLessons())
            if (QString::number(l.value("id").toInteger()) == lessonId) return false;
        return true;
    }));
}

// The wider cancellations differ in method, address and body, so they run from a table. The second
// half then feeds the lesson view ids that name no lesson, and checks that no request is made up
// from them.
TEST_F(CourseCalendarFlowTest, LaterLessonsTheWholeCourseAndALessonWithoutAUsableId) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = open();
    const QDate friday = monday().addDays(4), saturday = monday().addDays(5);
    struct Case {
        const char* course;
        QDate day;
        const char* option;
        const char* method;
        QString path;
        QJsonObject body;
        const char* toast;
    };
    // Cancelling from a lesson on sends the date of the lesson that was opened. Deleting the
    // course needs no body, as the address says it all. The courses differ so that the first case
    // does not take away the lesson that the second one opens.
    const QList<Case> cases{
        {"c-zumba", friday, "cancelFuture", "POST", QStringLiteral("/api/trainer/courses/c-zumba/cancel-future"),
         QJsonObject{{"from_date", isoDate(friday)}}, "Lezioni future cancellate."},
        {"c-stretch", saturday, "cancelCourse", "DELETE", QStringLiteral("/api/trainer/courses/c-stretch"), QJsonObject(), "Corso eliminato."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        screen->openSingleLesson(lessonJson(screen, QString::fromLatin1(c.course), c.day), courseJson(screen, QString::fromLatin1(c.course)));
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("lessonCancel")));
        press(QStringLiteral("lessonCancel"));
        press(QString::fromLatin1(c.option));
        ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
        press(QStringLiteral("appDialogConfirm"));
        ASSERT_TRUE(waitToast(QString::fromUtf8(c.toast)));
        ASSERT_EQ(backend.requests(QString::fromLatin1(c.method), c.path).size(), 1);
        EXPECT_EQ(backend.requests(QString::fromLatin1(c.method), c.path).first().jsonObject(), c.body);
        // The lesson must leave the grid before the next round, which shows that the calendar was
        // read again after the change.
        ASSERT_TRUE(waitUntil([&] { return !lessonOf(screen, QString::fromLatin1(c.course), c.day).has_value(); }));
    }
    // The course's later weeks are gone too.
    press(QStringLiteral("calendarNext"));
    ASSERT_TRUE(waitUntil([&] { return screen->visibleRange().first == monday().addDays(7) && screen->shown() == TrainerCoursesScreen::Shown::page; }));
    // A Spinning lesson in the new week proves that its data has arrived. Without it the two
    // absences below would also hold for a grid that was still empty.
    ASSERT_TRUE(waitUntil([&] { return lessonOf(screen, QStringLiteral("c-spinning"), friday.addDays(7)).has_value(); }));
    EXPECT_FALSE(lessonOf(screen, QStringLiteral("c-zumba"), friday.addDays(7)));
    EXPECT_FALSE(lessonOf(screen, QStringLiteral("c-stretch"), saturday.addDays(7)));

    // An id that names no lesson: no participants asked, no cancellation sent, the reason told.
    for (const QJsonValue& id : {QJsonValue("12.5"), QJsonValue(12.5), QJsonValue("lezione-7"), QJsonValue()}) {
        // 12.5 is no whole number, either as text or as a number, "lezione-7" is no number at all,
        // and the last id is a JSON null. The lesson is otherwise complete, so the id alone
        // decides the outcome.
        QJsonObject lesson{{"course_name", "Pilates matwork"}, {"date", isoDate(friday)}, {"start_time", "09:30"}};
        if (!id.isUndefined()) lesson.insert("id", id);
        screen->openSingleLesson(lesson, courseJson(screen, QStringLiteral("c-pilates")));
        ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("lessonAttendeesError")));
        EXPECT_EQ(shownText(QStringLiteral("lessonAttendeesError")), QStringLiteral("Impossibile caricare partecipanti: Lezione senza ID"));
        press(QStringLiteral("lessonCancel"));
        press(QStringLiteral("cancelOnlyThis"));
        // The sheet with its options opens as usual, and the refusal comes when one is chosen,
        // ahead of the question.
        ASSERT_TRUE(waitToast(QStringLiteral("Questa lezione non ha un ID valido: nessuna richiesta inviata.")));
        EXPECT_FALSE(shown(QStringLiteral("appDialogConfirm"))) << "not even the question";
        press(QStringLiteral("cancelClose"));
        press(QStringLiteral("lessonClose"));
        ASSERT_TRUE(waitUntil([&] { return !shown<SingleLessonView>(QStringLiteral("singleLessonView")); }));
    }
    // Looks through the requests of the whole test for the addresses a careless conversion would
    // produce: 12.5 cut down to 12, or an unreadable id turned into 0. Either would concern a
    // lesson the user did not choose.
    for (const fake::RecordedRequest& r : backend.requests())
        EXPECT_FALSE(r.path.contains(QStringLiteral("/lessons/0")) || r.path.contains(QStringLiteral("/lessons/12/"))) << r.path.toStdString();
}

// --- the course and the live class -------------------------------------------------------------------------

TEST_F(CourseCalendarFlowTest, TrainerOpensTheCourseAndTeachesTheLiveClass) {
    // Goes from a lesson to its course and on to the live class, with the links recorded and the
    // time moved by hand. Each view gives way to the next, and the class is ended by its own
    // button.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    const QDate thursday = monday().addDays(3);
    const QJsonObject course = courseJson(screen, QStringLiteral("c-functional"));
    screen->openSingleLesson(lessonJson(screen, QStringLiteral("c-functional"), thursday), course);
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("lessonManageCourse")));
    press(QStringLiteral("lessonManageCourse"));
    ASSERT_TRUE(waitShown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
    EXPECT_FALSE(shown<SingleLessonView>(QStringLiteral("singleLessonView"))) << "the lesson view closes first";
    CourseDetailSheet* detail = shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"));
    ASSERT_TRUE(waitUntil([&] { return !detail->loadingLessons(); }));
    // The end date is formatted by the same function the application uses, so the check holds
    // whichever date format is in force.
    EXPECT_EQ(shownText(QStringLiteral("detailSchedule")), QString::fromUtf8("Mar, Gio - 18:30 (50 min) · fino al ") + formatIsoDate(QStringLiteral("2027-07-31")));
    EXPECT_EQ(detail->playlistTitles(), (QStringList{"Beast Mode", "HIIT 140 BPM", "Power Workout"}));
    EXPECT_EQ(detail->exerciseNames().size(), 8);
    EXPECT_EQ(detail->exerciseNames().first(), QStringLiteral("Riscaldamento dinamico"));
    EXPECT_EQ(shownText(QStringLiteral("detailNoLessons")), QStringLiteral("<none>"));
    EXPECT_GE(detail->findChildren<LessonCard*>().size(), 8);
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("detailEdit"))) << "the trainer's own course";
    EXPECT_FALSE(shown<CourseReviewBox>(QStringLiteral("courseReviewBox")));
    shot(QStringLiteral("courses-detail-trainer"));
    // A playlist opens in the outside application.
    for (KitPressable* row : detail->findChildren<KitPressable*>(QStringLiteral("detailPlaylist")))
        if (row->accessibleName() == QLatin1String("Beast Mode")) row->activate();
    // The recorder took the link in place of the system, and a single entry shows that one press
    // opened one page.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP")));

    // "Inizia Lezione": the sheet closes and the class opens on the first exercise.
    press(QStringLiteral("detailStartLive"));
    ASSERT_TRUE(waitShown<LiveClassView>(QStringLiteral("liveClassView")));
    EXPECT_FALSE(shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
    LiveClassView* live = shown<LiveClassView>(QStringLiteral("liveClassView"));
    EXPECT_EQ(shownText(QStringLiteral("liveCounter")), QStringLiteral("Esercizio 1/8"));
    EXPECT_EQ(shownText(QStringLiteral("liveExerciseName")), QStringLiteral("Riscaldamento dinamico"));
    EXPECT_EQ(live->timeText(), QStringLiteral("05:00"));
    EXPECT_FALSE(live->spotifyPromptShown()) << "not before four seconds";
    // Moves the virtual clock by four seconds without any real waiting. The settle after it lets
    // the view act on the timers that came due before the prompt is looked for.
    clock.advance(4000);
    settle();
    EXPECT_TRUE(live->spotifyPromptShown());
    shot(QStringLiteral("courses-live-class-trainer"));
    press(QStringLiteral("liveConnectSpotify"));
    // The authorisation begins at the application's own backend and not at an address of the music
    // service, so the expected link is built from the configured base address.
    EXPECT_EQ(opened.last(), QUrl(ApiConfig::baseUrl() + QStringLiteral("/api/spotify/authorize")));
    // A click outside does not end the class.
    clickOutside();
    EXPECT_TRUE(shown<LiveClassView>(QStringLiteral("liveClassView")));
    press(QStringLiteral("liveNext"));
    EXPECT_EQ(shownText(QStringLiteral("liveExerciseName")), QStringLiteral("Kettlebell swing"));
    QStringList chips;
    for (CourseTagChip* chip : live->findChildren<CourseTagChip*>())
        if (chip->isVisible()) chips.append(chip->text());
    EXPECT_EQ(chips, (QStringList{"4 set", "15 reps", "30s rest"}));
    // Moving on loads the time of the new exercise, 45 seconds. The preset then replaces it: 90
    // seconds read as 01:30.
    EXPECT_EQ(live->timeText(), QStringLiteral("00:45"));
    press(QStringLiteral("livePreset90"));
    EXPECT_EQ(live->timeText(), QStringLiteral("01:30"));
    // The music's other playlists open too; the panel folds.
    press(QStringLiteral("livePlaylist2"));
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DWUVpAXiEPK8P")));
    press(QStringLiteral("liveMusicChip"));
    EXPECT_FALSE(live->musicShown());
    // Folding the music panel also takes away the prompt that had appeared with it.
    EXPECT_FALSE(live->spotifyPromptShown());
    press(QStringLiteral("liveFinish"));
    ASSERT_TRUE(waitUntil([&] { return !shown<LiveClassView>(QStringLiteral("liveClassView")); }));
}

// The class is opened directly from small hand-made courses, with no calendar behind it. Durations
// of two and three seconds let the countdown be followed step by step up to both ends of the
// sequence.
TEST_F(CourseCalendarFlowTest, TheCountdownRunsOnVirtualSecondsAndTheEndsOfTheSequenceHold) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // No screen is opened here, so open() does not set the size and the test does it itself.
    window->resize(1440, 900);
    const QJsonObject course{{"name", "Circuito breve"},
                             {"course_type", "hiit"},
                             {"exercises", QJsonArray{QJsonObject{{"name", "Jumping jack"}, {"duration", 3}},
                                                      QJsonObject{{"name", "Squat"}, {"duration", 2}, {"sets", 3}}}},
                             {"music_links", QJsonArray{QJsonObject{{"type", "youtube"}, {"url", "https://www.youtube.com/watch?v=abc"}}}}};
    showLiveClass(window.get(), course);
    ASSERT_TRUE(waitShown<LiveClassView>(QStringLiteral("liveClassView")));
    LiveClassView* live = shown<LiveClassView>(QStringLiteral("liveClassView"));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("livePrevious"))->isActive()) << "the first exercise";
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("liveNext"))->isActive());
    EXPECT_EQ(live->timeText(), QStringLiteral("00:03"));

    // From 3: 00:02, 00:01, 00:00, then it stops and stays.
    press(QStringLiteral("liveStart"));
    EXPECT_TRUE(live->isRunning());
    QStringList shownTimes;
    // The clock goes one second at a time so that every face of the countdown can be read. From 3
    // the steps give 2, 1 and 0, and the fourth step shows that it holds at 00:00 and does not go
    // below.
    for (int i = 0; i < 4; ++i) {
        clock.advance(1000);
        settle();
        shownTimes.append(live->face()->text());
    }
    EXPECT_EQ(shownTimes, (QStringList{"00:02", "00:01", "00:00", "00:00"}));
    EXPECT_FALSE(live->isRunning());
    EXPECT_EQ(live->currentIndex(), 0) << "no advance unless asked";

    // With the advance on, the end of the first moves to the second (loaded, not started) …
    press(QStringLiteral("liveReset"));
    EXPECT_EQ(live->timeText(), QStringLiteral("00:03"));
    live->findChild<AppSwitch*>(QStringLiteral("liveAutoAdvance"))->toggle();
    EXPECT_TRUE(live->autoAdvance());
    press(QStringLiteral("liveStart"));
    // Three seconds in one jump use up the first exercise exactly. The second one then shows its
    // full 2 seconds, since it is loaded but waits for a new start.
    clock.advance(3000);
    settle();
    EXPECT_EQ(live->currentIndex(), 1);
    EXPECT_EQ(live->timeText(), QStringLiteral("00:02"));
    EXPECT_FALSE(live->isRunning());
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("liveNext"))->isActive()) << "the last exercise";
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("livePrevious"))->isActive());
    // … and the end of the last stays on it at 00:00.
    press(QStringLiteral("liveStart"));
    // Five seconds for an exercise of two: the three left over change nothing, neither the time
    // nor the exercise, although the automatic advance is still on.
    clock.advance(5000);
    settle();
    EXPECT_EQ(live->currentIndex(), 1);
    EXPECT_EQ(live->timeText(), QStringLiteral("00:00"));
    EXPECT_FALSE(live->isRunning());
    // A YouTube first link: no Spotify card, ever.
    clock.advance(5000);
    settle();
    // By now 4 + 3 + 5 + 5 = 17 virtual seconds have passed since the class opened, far beyond the
    // four after which the prompt showed for the course with Spotify music.
    EXPECT_FALSE(live->spotifyPromptShown());
    // A tap on a row makes it current, stopped, at its own duration.
    press(QStringLiteral("liveExercise0"));
    // The position counts from 0, so the row named with 0 is the first exercise, and its own 3
    // seconds are loaded again.
    EXPECT_EQ(live->currentIndex(), 0);
    EXPECT_EQ(live->timeText(), QStringLiteral("00:03"));
    press(QStringLiteral("liveFinish"));
    ASSERT_TRUE(waitUntil([&] { return !shown<LiveClassView>(QStringLiteral("liveClassView")); }));

    // One exercise: both ends at once; none: only the message.
    const QJsonObject single{{"name", "Stretching"}, {"exercises", QJsonArray{QJsonObject{{"name", "Allungamento"}}}}};
    showLiveClass(window.get(), single);
    ASSERT_TRUE(waitShown<LiveClassView>(QStringLiteral("liveClassView")));
    // An exercise without a duration gets one minute, so the countdown has something to run from.
    EXPECT_EQ(shown<LiveClassView>(QStringLiteral("liveClassView"))->timeText(), QStringLiteral("01:00")) << "no duration: 60 s";
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("livePrevious"))->isActive());
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("liveNext"))->isActive());
    press(QStringLiteral("liveFinish"));
    ASSERT_TRUE(waitUntil([&] { return !shown<LiveClassView>(QStringLiteral("liveClassView")); }));
    const QJsonObject empty{{"name", "Vuoto"}, {"music_links", QJsonArray{QJsonObject{{"type", "spotify"}, {"url", "https://open.spotify.com/playlist/abc"}}}}};
    showLiveClass(window.get(), empty);
    ASSERT_TRUE(waitShown<LiveClassView>(QStringLiteral("liveClassView")));
    EXPECT_EQ(shownText(QStringLiteral("liveNoExercises")), QStringLiteral("Nessun esercizio nel corso"));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("liveMusicChip")));
    // Music alone does not open the panel in a course without exercises. The chip is there, but
    // the panel stays out of sight.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("liveMusicPanel")));
    press(QStringLiteral("liveFinish"));
}

// Links in a course are typed in by people, so their scheme is checked before they are handed on
// for opening. A local file and a network share are refused with a message, an empty link does
// nothing, and an https page opens.
TEST_F(CourseCalendarFlowTest, OnlyWebPagesOpenFromACoursesMusic) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = open();
    // A copy of a demo course, in which insert() replaces the existing list of links. The rest of
    // the course stays real, and the object held by the screen is not changed.
    QJsonObject course = courseJson(screen, QStringLiteral("c-functional"));
    course.insert("music_links", QJsonArray{QJsonObject{{"type", "spotify"}, {"title", "Locale"}, {"url", "file:///etc/passwd"}},
                                            QJsonObject{{"type", "youtube"}, {"title", "Rete"}, {"url", "smb://nas/musica"}},
                                            QJsonObject{{"type", "spotify"}, {"title", "Vuota"}, {"url", ""}},
                                            QJsonObject{{"type", "youtube"}, {"title", "Video"}, {"url", "https://youtu.be/xyz"}}});
    screen->openCourseDetail(course);
    ASSERT_TRUE(waitShown<CourseDetailSheet>(QStringLiteral("courseDetailSheet")));
    CourseDetailSheet* detail = shown<CourseDetailSheet>(QStringLiteral("courseDetailSheet"));
    struct Case {
        const char* title;
        bool opens;
        bool toast;
    };
    for (const Case& c : {Case{"Locale", false, true}, Case{"Rete", false, true}, Case{"Vuota", false, false}, Case{"Video", true, false}}) {
        SCOPED_TRACE(c.title);
        // The list is emptied for each case, so a link found in it afterwards can only come from
        // the row pressed in this one.
        opened.clear();
        for (KitPressable* row : detail->findChildren<KitPressable*>(QStringLiteral("detailPlaylist")))
            if (row->accessibleName() == QLatin1String(c.title)) row->activate();
        settle();
        EXPECT_EQ(!opened.isEmpty(), c.opens);
        // The message is checked only where one is due. The toast raised by the case before may
        // still be on screen when the empty link is pressed, so its absence is not tested.
        if (c.toast) { EXPECT_EQ(toastText(), QStringLiteral("Questo link non si può aprire: serve un indirizzo https.")); }
    }
}

}  // namespace

#pragma once
// The calendar of group-course lessons for trainers, owners and staff
// ("Corsi" in the console sidebar; the owner's facility workspace embeds
// one per facility). One courses bundle per visible week or month gives the
// lessons, the courses, the four key figures and the approval banners; the
// week grid shows overlapping lessons side by side under a pinned header
// and hour axis, the month grid a dot per lesson with the day's sheet on a
// tap. "Crea corso" opens the course form. A lesson opens its lesson view
// (and from there the course's detail sheet); a free hour opens the
// add-lesson flow; the owner's banner opens the courses awaiting approval;
// "Modifica" (owners) turns the week into the edit mode, whose staged
// moves, deletions and trainer changes one request applies. A failed read
// shows the error with "Riprova"; pulling the page at its top reads the
// visible period again. A staff member whose role leaves the courses out
// (reached by a link or a notification: the sidebar has no "Corsi" then)
// gets the locked page and nothing is read; every course the viewer may
// not change is read-only in each of its views (courses_calendar::courseAccess).

#include "screens/courses/lesson_edit_model.h"
#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class CalendarKpiStrip;
class CalendarToolbar;
class CategoryLegend;
class LoadErrorView;
class WheelPullRefresh;
class MonthCalendarGrid;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WeekCalendarGrid;

namespace core {
class ProviderContainer;
class Subscription;
}

struct TrainerCoursesParams {
    bool embedded = false;                // inside the facility workspace: no page title
    std::optional<QString> facilityId;    // only this facility's lessons and courses
    bool includeUnassigned = false;       // with facilityId: also those naming no facility
};

class TrainerCoursesScreen : public QWidget {
    Q_OBJECT
public:
    TrainerCoursesScreen(core::ProviderContainer& container, TrainerCoursesParams params = {}, QWidget* parent = nullptr);
    ~TrainerCoursesScreen() override;

    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    std::pair<QDate, QDate> visibleRange() const;
    void setView(CalendarView view);
    void shift(int step);

    // What the screen shows now (for its callers and tests).
    enum class Shown { loading, error, page, locked };
    Shown shown() const { return m_shown; }
    QString errorText() const;
    // Reads the visible period again (the error view's "Riprova" and a pull at the page's top).
    void reloadPeriod();
    WheelPullRefresh* pullRefresh() const { return m_pull; }
    CalendarToolbar* toolbar() const { return m_toolbar; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }
    CalendarKpiStrip* kpiStrip() const { return m_kpi; }
    QStringList bannerTexts() const;
    QStringList toolbarButtons() const;
    const QList<QJsonObject>& scopedLessons() const { return m_lessons; }
    const QList<QJsonObject>& scopedCourses() const { return m_courses; }

    // The openers the screen's views call.
    QCoro::Task<void> openDaySheet(QDate day);
    QCoro::Task<void> openSingleLesson(QJsonObject lesson, QJsonObject course);
    QCoro::Task<void> openCourseDetail(QJsonObject course);
    QCoro::Task<void> openPendingCourses(QList<QJsonObject> courses);
    // The add-lesson flow: the time-slot sheet of a day and hour, the course
    // choice and the schedule-lesson modal.
    QCoro::Task<void> openTimeSlot(QDate day, int minute);
    QCoro::Task<void> startAddLessonFlow(QDate day, int minute);
    QCoro::Task<void> openScheduleLessonModal(QJsonObject course, QString date, QString time);
    void invalidateCourses();

    // The owner's edit mode.
    bool editMode() const { return m_editMode; }
    bool applying() const { return m_applying; }
    const lesson_edit::StagedEdits& staged() const { return m_staged; }
    QString editBannerText() const;
    QCoro::Task<void> toggleEditMode();
    QCoro::Task<void> cancelEdit();
    QCoro::Task<void> onEditPillTap(CalendarPlacedEvent event);
    void stageMove(const CalendarPlacedEvent& event, const QDate& day, int minute);
    QCoro::Task<void> applyEdits(lesson_edit::Reach reach);
    // The course form: a new course ("Crea corso"), or one to edit (the
    // course view's "Modifica"). The trainers (owners) and facilities
    // (owners and staff) are loaded the first time.
    QCoro::Task<void> openCreateCourseModal();
    QCoro::Task<void> openEditCourseModal(QJsonObject course);

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The first showing: the reads start once the viewer may see the courses.
    void startWhenAllowed();
    void start();
    // The views of a failed read and of a role without the courses, built when first shown.
    LoadErrorView* errorView();
    QWidget* lockedView();
    void watchPeriod();
    void applyBundle();
    void rebuildToolbarSlots();
    void rebuildBanners();
    void rebuildKpis();
    void rebuildCalendar();
    void layoutKpiRow();
    double weekViewportHeight() const;
    bool isWide() const;
    QString role() const;
    // Creating and changing courses and lessons: a staff member needs the
    // courses area at edit (no rights while they load or failed), others may.
    bool mayChangeCourses() const;
    QString userId() const;
    QCoro::Task<void> resubmitCourse(QJsonObject course);
    QCoro::Task<void> finishEdit();
    QCoro::Task<std::optional<QString>> pickTrainer(QString current);
    void leaveEditMode();
    void refreshEditChrome();
    QList<QJsonObject> addableCourses() const;
    QCoro::Task<void> ensureTrainers();
    QCoro::Task<void> ensureFacilities();
    QCoro::Task<void> openCourseForm(std::optional<QJsonObject> course);

    core::ProviderContainer& m_container;
    TrainerCoursesParams m_params;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    bool m_started = false;
    bool m_rightsWatched = false;
    bool m_wideLayout = false;
    Shown m_shown = Shown::loading;
    QString m_error;
    QJsonObject m_bundle;
    QList<QJsonObject> m_lessons;
    QList<QJsonObject> m_courses;
    QList<QJsonObject> m_allCourses;
    lesson_edit::LessonIndex m_allLessons;  // the bundle's, before the facility scope (the clash test)
    bool m_editMode = false;
    bool m_applying = false;
    lesson_edit::StagedEdits m_staged;
    QWidget* m_editBanner = nullptr;
    QLabel* m_editBannerText = nullptr;
    QList<QJsonObject> m_trainers;
    QList<QJsonObject> m_facilities;
    bool m_trainersLoaded = false;
    bool m_facilitiesLoaded = false;

    QPointer<core::Subscription> m_subscription;
    QPointer<core::Subscription> m_authSubscription;
    CalendarToolbar* m_toolbar = nullptr;
    QHBoxLayout* m_toolbarRow = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    LoadErrorView* m_errorView = nullptr;
    QWidget* m_lockedView = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_banners = nullptr;
    QWidget* m_kpiRow = nullptr;
    CalendarKpiStrip* m_kpi = nullptr;
    CategoryLegend* m_legend = nullptr;
    QVBoxLayout* m_calendarBox = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
};

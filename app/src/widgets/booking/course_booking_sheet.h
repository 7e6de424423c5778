#pragma once
// The client's group-course booking: the agenda of every lesson of the
// active gym in a week or a month grid, with the member's own state on each
// lesson, and the day sheet where a lesson is booked, its waiting list
// joined, a booking cancelled or a moved lesson reconfirmed.
//
// The agenda is the surface "CourseBookingSheet" (showCourseBookingSheet in
// widgets/shell/surface_openers: a 1120 × 760 dialog above 1024 px, a page below).
// It only shows and navigates: a tap on a day or a lesson opens the day
// sheet of that day; every change the day sheet makes comes back to the
// agenda at once, and the agenda reloads quietly when the sheet closes.

#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class CalendarToolbar;
class LoadErrorView;
class MonthCalendarGrid;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class WeekCalendarGrid;
class WheelPullRefresh;

class CourseAgendaView : public QWidget {
    Q_OBJECT
public:
    explicit CourseAgendaView(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~CourseAgendaView() override;

    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    QList<QJsonObject> lessons() const { return m_lessons; }
    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    QString rangeTitle() const;
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }
    CalendarToolbar* toolbar() const { return m_toolbar; }
    // How many loads have been sent (visible and silent).
    int loadsSent() const { return m_loadsSent; }

    // What the toolbar and the grids do.
    void setView(CalendarView view);
    void shift(int n);
    QCoro::Task<void> openDay(QDate day);
    // A lesson changed in the day sheet: its record replaces the agenda's.
    void patchGridLesson(const QJsonObject& lesson);

protected:
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<void> _load(bool silent = false);
    void rebuildBody();
    void rebuildGrid();

    core::ProviderContainer& m_container;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    QList<QJsonObject> m_lessons;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_loadSeq = 0;
    int m_loadsSent = 0;
    bool m_started = false;

    CalendarToolbar* m_toolbar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    LoadErrorView* m_errorView = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_gridBox = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
    WheelPullRefresh* m_pull = nullptr;
};

// The lessons of one day of the active gym, each with its action.
class CourseLessonDaySheet : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const QJsonObject& lesson)>;
    CourseLessonDaySheet(core::ProviderContainer& container, QDate day, Changed onLessonChanged, QWidget* parent = nullptr);

    QDate day() const { return m_day; }
    QList<QJsonObject> lessons() const { return m_lessons; }
    bool loading() const { return m_loading; }
    std::optional<qint64> busyLessonId() const { return m_busyLessonId; }
    QString titleText() const;
    QSize sizeHint() const override;

    QCoro::Task<void> _enroll(QJsonObject lesson);
    QCoro::Task<void> _cancel(QJsonObject lesson);
    QCoro::Task<void> _reconfirm(QJsonObject lesson);

private:
    QCoro::Task<void> _load(bool silent = false);
    QCoro::Task<void> _showPlanExcludesDialog();
    QCoro::Task<void> _contactStaff();
    void _patchLesson(qint64 id, int change, const std::optional<QString>& status);
    void _toast(const QString& text, bool ok = false);
    void rebuild();
    QWidget* _lessonRow(const QJsonObject& lesson);
    QWidget* _action(const QJsonObject& lesson);
    QCoro::Task<void> openCourse(QString courseId, qint64 lessonId);

    core::ProviderContainer& m_container;
    QDate m_day;
    Changed m_onLessonChanged;
    QList<QJsonObject> m_lessons;
    bool m_loading = true;
    std::optional<qint64> m_busyLessonId;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_body = nullptr;
};

// Opens the day sheet over the window of `context`; ends when it closes.
QCoro::Task<void> showClientCourseDaySheet(QWidget* context, core::ProviderContainer& container, QDate day,
                                     CourseLessonDaySheet::Changed onLessonChanged);

// The pill of one lesson in the agenda's week grid (painted by the grid).
void paintCourseAgendaPill(class QPainter& p, const QRectF& box, const CalendarPlacedEvent& event);

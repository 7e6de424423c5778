#pragma once
// The client's calendar page: a Sunday-first month grid of the calendar
// events of the home bundle (workouts, course lessons, appointments, rest
// days, milestones, other events) with up to three dots a day, the events of
// the chosen day as cards, a reminder switch per event (a course's switch
// holds for every lesson of that course) and the cancellation of a coming
// appointment. The events come from the home bundle; the page takes them
// once when it opens (waiting for the bundle's first answer) and again after
// a cancellation.

#include "models/calendar_event.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ClientSurfacePage;
class QLabel;
class QVBoxLayout;

namespace client_calendar {

// Empty cells before the 1st of a month, counted from Sunday = 0.
int leadingBlanks(int year, int month);
// "2026-03-05".
QString formatDate(const QDate& day);
// "Giovedì 5 Marzo" / "Thursday 5 March" (the names from QLocale).
QString formatItalianDate(const QDate& day);
// "Marzo 2026".
QString monthTitle(int year, int month);
// "DOM" … "SAB" / "SUN" … "SAT".
QStringList dayHeaders();
// Green when completed; purple for a lesson, blue for an appointment, orange otherwise.
QColor eventColor(const CalendarEvent& event);
// The icon of a type.
QString eventIcon(const QString& type);
// The events whose date text is exactly the day's "YYYY-MM-DD".
QList<int> eventsForDate(const QList<CalendarEvent>& events, const QDate& day);
// Sets the muted flag of event `index`; for a course, of every event of
// that course that has a flag.
void setRemindersMuted(QList<CalendarEvent>& events, int index, bool muted);

}  // namespace client_calendar

// The month: a Sunday-first grid of day circles with dots.
class ClientCalendarGrid : public QWidget {
    Q_OBJECT
public:
    explicit ClientCalendarGrid(QWidget* parent = nullptr);
    void setMonth(int year, int month);
    void setSelected(const QDate& day);
    void setToday(const QDate& today);
    void setEvents(const QList<CalendarEvent>& events);
    QDate selected() const { return m_selected; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    // The cells drawn: empty ones first, then the days.
    int blankCells() const;
    int dayCells() const;
    // Up to three dot colours of a day.
    QList<QColor> dotsOf(const QDate& day) const;
    QRectF cellRect(const QDate& day) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void daySelected(const QDate& day);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    int rows() const;
    double cellHeight() const { return 48; }
    QDate dayAt(const QPointF& pos) const;

    int m_year = 2000;
    int m_month = 1;
    QDate m_selected;
    QDate m_today;
    QList<CalendarEvent> m_events;
};

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    CalendarPage(core::ProviderContainer& container, QDate initialDay, QWidget* parent = nullptr);

    ClientCalendarGrid* grid() const { return m_grid; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    int currentMonth() const { return m_currentMonth; }
    int currentYear() const { return m_currentYear; }
    bool loading() const { return m_loading; }
    QList<CalendarEvent> events() const { return m_events; }
    // The events shown for the selected day.
    QList<CalendarEvent> dayEvents() const;

    void selectDay(const QDate& day);
    void _nextMonth();
    void _prevMonth();
    QCoro::Task<void> _showEventOptions(int index);
    QCoro::Task<void> _cancelCalendarAppointment(int index);
    QCoro::Task<void> setReminders(int index, bool on);

private:
    QCoro::Task<void> _loadEvents();
    void takeEvents();
    void rebuild();
    void rebuildDay();
    QWidget* _buildMonthHeader();
    QWidget* _buildDayHeaders();
    QWidget* _buildEventCard(int index, int position);
    void onCardTap(int index);

    core::ProviderContainer& m_container;
    ClientSurfacePage* m_frame;
    int m_currentMonth = 1;
    int m_currentYear = 2000;
    std::optional<QDate> m_selectedDay;
    QList<CalendarEvent> m_events;
    bool m_loading = true;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_monthTitle = nullptr;
    ClientCalendarGrid* m_grid = nullptr;
    QVBoxLayout* m_dayBox = nullptr;
    class QWidget* m_spinner = nullptr;
    std::function<void()> m_refreshOptions;  // the open options sheet's redraw
};

#pragma once
// The dashboard's panel "La tua settimana": the coming seven days, today
// first, one compact row each with the planned workout (done or not),
// booked lessons with their start time, appointments, facility bookings and
// community events, or "Riposo". It merges the client's training schedule
// (homeWeekScheduleProvider) with the calendar events of the home bundle;
// when the schedule fails the workouts come from the calendar instead.
// A row opens the calendar on its day; the header link opens the calendar.

#include "core/provider.h"
#include "providers/client_data_providers.h"  // homeWeekScheduleProvider
#include "models/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
}
class HomePanelHost;

enum class HomeWeekKind { workout, course, appointment, other };
// "HomeWeekKind.workout" …
QString toString(HomeWeekKind kind);

struct HomeWeekItem {
    HomeWeekKind kind = HomeWeekKind::other;
    QString title;
    std::optional<QString> time;  // "HH:MM" of a lesson
    bool done = false;
    bool operator==(const HomeWeekItem&) const = default;
};

struct HomeWeekDay {
    QDate date;
    QList<HomeWeekItem> items;  // workouts first, then the others by time
    bool operator==(const HomeWeekDay&) const = default;
};

// Seven days from the local day of `now`. `schedule` absent: its load failed
// and the calendar's workout events stand in.
QList<HomeWeekDay> buildHomeWeek(const QDateTime& now, const std::optional<QList<QJsonObject>>& schedule,
                                 const QList<CalendarEvent>& events);

// A course title "Name @ 18:30" → ("Name", "18:30"), split at the last
// separator standing after the first character; otherwise (title, none).
QPair<QString, std::optional<QString>> splitCourseTitle(const QString& title);

// The subtitle for the week's counts ("I prossimi sette giorni" when both are 0).
QString homeWeekSubtitle(int workouts, int others);

class HomeWeekPanel : public QWidget {
    Q_OBJECT
public:
    HomeWeekPanel(core::ProviderContainer& container, QList<CalendarEvent> events, QWidget* parent = nullptr);
    // Opens the calendar (on a day when given); the dashboard's opener by default.
    void setOpenCalendar(std::function<void(std::optional<QDate>)> open) { m_openCalendar = std::move(open); }
    // The days shown by the last rebuild (none while the skeleton shows).
    const QList<HomeWeekDay>& shownDays() const { return m_days; }
    // The bundle's calendar in place (the content is rebuilt when it differs).
    void setEvents(QList<CalendarEvent> events);

private:
    void rebuild();
    core::ProviderContainer& m_container;
    QList<CalendarEvent> m_events;
    HomePanelHost* m_host;
    QList<HomeWeekDay> m_days;
    std::function<void(std::optional<QDate>)> m_openCalendar;
};

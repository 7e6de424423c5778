#pragma once
// "Agenda team": the agendas of all the gym's trainers and nutritionists in
// one week or month calendar (GET /api/team/calendar through
// teamCalendarProvider), each professional in a colour of their own; a row
// of chips narrows the calendar to one professional (then the events take
// their kind's colour). Pills, day-sheet rows and the details sheet lead to
// the meeting booking sheet (screens/team/team_meeting_sheet); busy blocks
// open nothing. The screen only reads: a booking reloads every period.
//
// Registered page "TeamAgendaScreen" (the owner's and staff's sidebars, the
// desk's quick action, the owner dashboard's team zone).

#include "models/date_range.h"
#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}  // namespace core
class QStackedWidget;
class QVBoxLayout;
class AppActionButton;
class WeekCalendarGrid;
class MonthCalendarGrid;

class TeamAgendaScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamAgendaScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~TeamAgendaScreen() override;

    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    DateRange period() const;
    std::optional<QString> filter() const { return m_filter; }
    bool isWide() const { return m_wide; }
    bool hasReply() const { return m_reply.has_value(); }
    const QList<QJsonObject>& members() const { return m_members; }
    const QList<QJsonObject>& events() const { return m_events; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }

    void setView(CalendarView view);
    void shift(int step);
    void setFilter(const std::optional<QString>& memberId);
    void refetch();
    QCoro::Task<void> openDaySheet(QDate day);
    QCoro::Task<void> showDetails(QJsonObject event);
    QCoro::Task<void> openBooking(std::optional<QDate> date, std::optional<QString> memberId, std::optional<int> startMinute);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchPeriod();
    void rebuild();
    void placeFloating();

    core::ProviderContainer& m_container;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    std::optional<QString> m_filter;
    std::optional<QJsonObject> m_reply;
    QList<QJsonObject> m_members;
    QList<QJsonObject> m_events;
    bool m_failed = false;
    bool m_wide = true;
    core::Subscription* m_subscription = nullptr;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_column = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
    AppActionButton* m_floating = nullptr;
};

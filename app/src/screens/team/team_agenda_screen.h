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

#include "screens/pro/agenda_period_screen.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}  // namespace core

class TeamAgendaScreen : public AgendaPeriodScreen {
    Q_OBJECT
public:
    explicit TeamAgendaScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~TeamAgendaScreen() override;

    std::optional<QString> filter() const { return m_filter; }
    bool hasReply() const override { return m_reply.has_value(); }
    const QList<QJsonObject>& members() const { return m_members; }
    const QList<QJsonObject>& events() const { return m_events; }

    void setFilter(const std::optional<QString>& memberId);
    void refetch();
    QCoro::Task<void> openDaySheet(QDate day);
    QCoro::Task<void> showDetails(QJsonObject event);
    QCoro::Task<void> openBooking(std::optional<QDate> date, std::optional<QString> memberId, std::optional<int> startMinute);

protected:
    void dropReply() override { m_reply.reset(); }
    void takeReply(const QJsonObject& reply) override;
    void rebuild() override;
    bool floatingWanted() const override { return !m_members.isEmpty(); }

private:
    std::optional<QString> m_filter;
    std::optional<QJsonObject> m_reply;
    QList<QJsonObject> m_members;
    QList<QJsonObject> m_events;
};

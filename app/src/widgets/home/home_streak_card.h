#pragma once
// The streak card of the client dashboard: the workout streak in days with
// its next goal, the current week as seven day pills (done, missed, rest,
// due today, to come), a bar towards the goal and one line of
// encouragement. The flame flickers with the home's ambient cycle; the
// card has no tap of its own (the dashboard wraps it).

#include "core/wall_clock.h"
#include "models/calendar_event.h"

#include <QDate>
#include <QList>
#include <QWidget>

namespace streak_card {
enum class DayState { done, missed, rest, todayPending, future };
// The first milestone (7, 14, 30, 60, 100, 200, 365) above the streak; from
// 365 on, the next full hundred.
qint64 goalDays(qint64 streak);
double progress(qint64 streak);
DayState dayState(const QList<CalendarEvent>& events, const QDate& date, const QDate& today);
// The Monday of the week of `today`.
QDate weekStart(const QDate& today);
QString message(qint64 streak);
}  // namespace streak_card

class StreakGemsCard : public QWidget {
    Q_OBJECT
public:
    StreakGemsCard(qint64 streak, QList<CalendarEvent> events, QDate today = core::currentDate(), QWidget* parent = nullptr);
    // New figures in place (the card rebuilds its content when they differ).
    void setData(qint64 streak, QList<CalendarEvent> events, QDate today = core::currentDate());
    QList<streak_card::DayState> week() const { return m_week; }
    // Paints of the flame (it redraws on every ambient step).
    int flamePaints() const;

private:
    QList<streak_card::DayState> m_week;
    class StreakFlame* m_flame = nullptr;
    QWidget* m_card = nullptr;
    qint64 m_streak = 0;
    QList<CalendarEvent> m_events;
    QDate m_today;
};

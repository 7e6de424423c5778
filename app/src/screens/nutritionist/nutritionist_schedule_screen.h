#pragma once
// "Agenda" of the nutritionist's console ("/nutritionist/schedule"): the
// consultations of a week or of a month grid (six weeks) from
// nutritionistAppointmentsProvider, four figures over the visible period, and
// the ways into the other agenda tasks: "Disponibilità" (the hours and rate
// sheet), "Impegni" (the busy blocks page) and "Nuova consulenza". Above
// 1024 logical px the toolbar holds the title and the three buttons; at 1024
// and below the buttons stand in a row under the figures. A tap on a pill
// opens the consultation, a tap on free time of a day books at that time.

#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
}
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WeekCalendarGrid;
class MonthCalendarGrid;
class CalendarToolbar;
class CalendarKpiStrip;

class NutritionistScheduleScreen : public QWidget {
    Q_OBJECT
public:
    explicit NutritionistScheduleScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    void setView(CalendarView view);
    void setAnchor(const QDate& anchor);
    void shift(int step);
    bool isWide() const { return m_wide; }

    CalendarToolbar* toolbar() const { return m_toolbar; }
    CalendarKpiStrip* kpiStrip() const { return m_kpi; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }

    void openAvailability();
    void openBusy();
    void openNewAppointment(std::optional<QDate> date = std::nullopt, std::optional<int> minuteOfDay = std::nullopt);
    void openAppointment(const QJsonObject& appointment);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildActions(bool wide);

    core::ProviderContainer& m_container;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    QDate m_selectedDate;
    bool m_wide = false;
    std::optional<QList<QJsonObject>> m_list;
    bool m_failed = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    CalendarToolbar* m_toolbar = nullptr;
    CalendarKpiStrip* m_kpi = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
};

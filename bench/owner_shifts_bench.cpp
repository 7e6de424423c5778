// bench: movara-shifts-bench
// The shift planner at a big gym's size: a month of 1,500 shifts for 60
// people turned into the week grid's events, the month's dots and the key
// figures, the shown week laid out by the grid, and one step of a drag
// (the pointer moving a pill: the ghost placed and the week painted).

#include "screens/owner/shifts/owner_shift_pill.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "widgets/calendar/week_calendar_grid.h"

#include "bench_profile.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

namespace os = owner_shifts;

const QDate kFirstMonday(2026, 2, 23);  // the grid of March 2026

// 1,500 shifts over the six weeks of the month, 60 people, day and night shifts.
QList<QJsonObject> monthShifts() {
    QList<QJsonObject> out;
    for (int i = 0; i < 1500; ++i) {
        const int member = i % 60;
        const int start = 6 * 60 + (i * 45) % (15 * 60);
        const int length = 4 * 60 + (i % 3) * 120;
        out.append(QJsonObject{{"id", QStringLiteral("sh-%1").arg(i)},
                               {"user_id", QStringLiteral("member-%1").arg(member)},
                               {"date", kFirstMonday.addDays((i / 60 * 7 + member) % 42).toString(Qt::ISODate)},
                               {"start_time", os::hhmm(start)},
                               {"end_time", os::hhmm(start + length)},
                               {"ends_next_day", start + length > 1440},
                               {"duration_minutes", length},
                               {"display_name", QStringLiteral("Persona %1").arg(member)},
                               {"username", QStringLiteral("persona.%1").arg(member)},
                               {"label", i % 4 ? "Reception" : "Sala pesi"},
                               {"is_recurring", i % 2 == 0}});
    }
    return out;
}

QJsonObject overview() {
    return {{"shifts_count", 1500}, {"hours_planned", 7500.5}, {"members_today", 31}, {"members_total", 60},
            {"coverage_gap_hours", 12.5}, {"pending_requests", 4}};
}

QList<QJsonObject> weekOf(const QList<QJsonObject>& shifts, const QDate& monday) {
    QList<QJsonObject> out;
    const QString from = monday.toString(Qt::ISODate), to = monday.addDays(6).toString(Qt::ISODate);
    for (const QJsonObject& s : shifts) {
        const QString d = s.value("date").toString();
        if (d >= from && d <= to) out.append(s);
    }
    return out;
}

WeekGridConfig weekConfig(const QList<CalendarPlacedEvent>& events, const QDate& monday) {
    WeekGridConfig config;
    config.weekStart = monday;
    config.events = events;
    config.startHour = 6;
    config.endHour = 24;
    config.viewportHeight = 640;
    config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) { os::paintShiftPill(p, box, e); };
    config.onMove = [](const CalendarPlacedEvent&, const QDate&, int) {};
    config.onResize = [](const CalendarPlacedEvent&, int) {};
    return config;
}

// What a new bundle costs the UI thread: every shift of the month made into
// an event, the month's dots, the figures, and the shown week laid out.
void BM_ShiftsMonthEventsFiguresAndWeekLayout1500(benchmark::State& state) {
    const QList<QJsonObject> shifts = monthShifts();
    const QDate monday = kFirstMonday.addDays(14);
    WeekCalendarGrid grid;
    grid.resize(1300, 760);
    bool first = true;
    for (auto _ : state) {
        bench_profile::Section section(!first);
        first = false;
        const QList<CalendarPlacedEvent> all = os::weekEvents(shifts);
        const QList<CalendarCellEvent> dots = os::monthEvents(shifts);
        const QList<CalendarKpiCell> cells = os::kpiCells(overview());
        QList<CalendarPlacedEvent> week;
        for (const CalendarPlacedEvent& e : all)
            if (e.date >= monday && e.date <= monday.addDays(6)) week.append(e);
        grid.setConfig(weekConfig(week, monday));
        benchmark::DoNotOptimize(grid.pillRect(week.first().id));
        benchmark::DoNotOptimize(dots.size() + cells.size());
    }
    state.counters["week_shifts"] = double(weekOf(shifts, monday).size());
}
BENCHMARK(BM_ShiftsMonthEventsFiguresAndWeekLayout1500)->Unit(benchmark::kMillisecond);

// One drag step: the pointer moves a pill, the grid places its ghost, and
// the paint it asks for is delivered (Arg 0: the step without the paint).
void BM_ShiftsDragStep(benchmark::State& state) {
    const QDate monday = kFirstMonday.addDays(14);
    const QList<CalendarPlacedEvent> week = os::weekEvents(weekOf(monthShifts(), monday));
    WeekCalendarGrid grid(weekConfig(week, monday));
    grid.resize(1300, 760);
    grid.show();
    QCoreApplication::processEvents();
    const CalendarPlacedEvent& target = week.at(week.size() / 2);
    grid.setVerticalOffset(std::max(0.0, (target.startMinute - 6 * 60) * 56 / 60.0 - 100));
    const QRectF box = *grid.pillRect(target.id);
    const QPointF grab(box.center().x(), box.top() + 6);
    QMouseEvent press(QEvent::MouseButtonPress, grab, grid.mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        const QPointF at = grab + QPointF((step % 5) * 30.0, 4.0 + (step % 8) * 14.0);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
        // The paint the step asks for, as the window system delivers it.
        if (state.range(0)) QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.ghost().has_value());
    }
    state.counters["week_shifts"] = double(week.size());
    state.counters["ghost"] = grid.ghost() ? 1 : 0;
}
BENCHMARK(BM_ShiftsDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

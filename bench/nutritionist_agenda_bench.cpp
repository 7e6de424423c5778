// bench: movara-nutritionist-agenda-bench
// The nutritionist's agenda at a busy practice: 5,000 consultations over two
// years, of which one week is shown; each rebuild keeps the week's rows,
// places their pills with the grid's hours and sums the four figures. And a
// week whose consultations carry hours no day holds ("-100000:00",
// "35791395:00", a duration of 1e300): placed, built into the week grid and
// painted at 1440 px (target: well under a 16 ms frame).

#include "screens/nutritionist/nutritionist_agenda_rules.h"
#include "widgets/calendar/week_calendar_grid.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonObject>
#include <QPainter>

namespace {

// Makes the same 5,000 consultations on every run. Status and client name both follow i % 5, so
// one client always has the same status, while the payment follows i % 3 and varies independently
// of them.
QList<QJsonObject> practiceAppointments() {
    static const char* const statuses[] = {"scheduled", "completed", "completed", "canceled", "no_show"};
    static const char* const payments[] = {"pending", "paid", "paid"};
    static const char* const names[] = {"Giulia Rossi", "Marco Conti", "Sara Esposito", "Elena Marino", "Luca Gallo"};
    QList<QJsonObject> out;
    const QDate start(2025, 1, 1);
    for (int i = 0; i < 5000; ++i) {
        // Integer division spreads the rows evenly in date order, six or seven a day: i = 0 falls
        // on 2025-01-01 and i = 4999 on day 729, 2026-12-31.
        const QDate day = start.addDays(i * 730 / 5000);
        // Start times run from 07:00 to 20:59. As 37 and 840 share no factor, 840 consecutive rows
        // hit each minute of that span once: i = 1 gives 457, which is 07:37.
        const int minute = 7 * 60 + (i * 37) % (14 * 60);
        out.append(QJsonObject{{"id", QStringLiteral("na-%1").arg(i)},
                               {"client_name", QString::fromLatin1(names[i % 5])},
                               {"date", day.toString(QStringLiteral("yyyy-MM-dd"))},
                               {"start_time", QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'))},
                               {"duration", 30 + 15 * (i % 3)},
                               {"price", i % 4 == 0 ? 27.5 : 50.0},
                               {"status", QString::fromLatin1(statuses[i % 5])},
                               {"payment_status", QString::fromLatin1(payments[i % 3])}});
    }
    return out;
}

void BM_AgendaWeekFromFiveThousand(benchmark::State& state) {
    const QList<QJsonObject> all = practiceAppointments();
    // A Wednesday. Monday 13 to Sunday 19 October holds rows 1953 to 1999, 47 of the 5,000, so the
    // filter discards nearly everything it reads.
    const QDate anchor(2025, 10, 15);
    qsizetype pills = 0;
    for (auto _ : state) {
        const auto range = nutri_agenda::visibleRange(CalendarView::week, anchor);
        const QList<QJsonObject> visible = nutri_agenda::visibleAppointments(all, range);
        const nutri_agenda::WeekPlacement placed = nutri_agenda::placeWeek(visible);
        const QList<CalendarKpiCell> cells = nutri_agenda::kpiCells(visible);
        pills = placed.events.size();
        // The figures are not used otherwise; this keeps the compiler from dropping the work
        // behind them.
        benchmark::DoNotOptimize(cells.size());
    }
    state.counters["pills"] = double(pills);
}
BENCHMARK(BM_AgendaWeekFromFiveThousand)->Unit(benchmark::kMillisecond);

void BM_AgendaHostileHoursPlacedAndPainted(benchmark::State& state) {
    // The second hour is chosen to overflow: 35791395 × 60 is 2147483700 minutes, 53 more than a
    // 32-bit int holds. The duration of 1e300 is likewise far outside any integer type. The first
    // two rows have no duration at all.
    const QList<QJsonObject> week{
        QJsonObject{{"id", "h1"}, {"date", "2025-10-13"}, {"start_time", "-100000:00"}, {"status", "scheduled"}},
        QJsonObject{{"id", "h2"}, {"date", "2025-10-14"}, {"start_time", "35791395:00"}, {"status", "scheduled"}},
        QJsonObject{{"id", "h3"}, {"date", "2025-10-15"}, {"start_time", "09:00"}, {"duration", 1e300}, {"status", "scheduled"}}};
    QImage image(1440, 1600, QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        const nutri_agenda::WeekPlacement placed = nutri_agenda::placeWeek(week);
        WeekGridConfig config;
        config.weekStart = QDate(2025, 10, 13);
        config.events = placed.events;
        config.startHour = placed.firstHour;
        config.endHour = placed.lastHour;
        WeekCalendarGrid grid(config);
        // The grid is never shown, so nothing else gives it a size. Its height comes from its own
        // hint, and whatever lies below the image's 1600 px is clipped.
        grid.resize(1440, grid.sizeHint().height());
        // Declared after the grid, so it is destroyed first and releases the image at the end of
        // each round; an image can have only one active painter.
        QPainter painter(&image);
        grid.render(&painter);
        rows = placed.lastHour - placed.firstHour;
    }
    // The span of hours the placement settled on, which shows how far the extreme start times
    // stretched the grid.
    state.counters["hour rows"] = double(rows);
}
BENCHMARK(BM_AgendaHostileHoursPlacedAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace

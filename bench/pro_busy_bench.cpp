// bench: movara-pro-busy-bench
// A professional's busy month: 600 agenda entries over the 42 days of the
// month grid (busy blocks, consultations, sessions, lessons) turned from the
// reply into the grid's dots and drawn, and the same reply's week into pills.

#include "screens/pro/pro_busy_screen.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace {

QJsonObject busyMonthReply(const QDate& first) {
    static const char* const kinds[] = {"busy", "nutrition", "pt", "lesson", "meeting"};
    QJsonArray events;
    for (int i = 0; i < 600; ++i) {
        // 600 entries over 42 days is 14 each with 12 left over, so the first 12 days get 15.
        const QDate day = first.addDays(i % 42);
        // Minutes since midnight, from 07:00 to 19:59 at the latest. For i = 15, 795 % 780 = 15
        // gives 435, written "07:15". With 45 minutes added the latest end is 20:44, so no entry
        // crosses midnight.
        const int start = 7 * 60 + (i * 53) % (13 * 60);
        const auto hhmm = [](int m) { return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')); };
        // i % 5 == 0 also picks the "busy" kind, so these are the entries with a rule_id. i % 40
        // then leaves 8 different ids, each shared by 15 entries; the other kinds carry null.
        events.append(QJsonObject{{"id", QStringLiteral("e-%1").arg(i)},
                                  {"rule_id", i % 5 == 0 ? QJsonValue(QStringLiteral("r-%1").arg(i % 40)) : QJsonValue()},
                                  {"date", day.toString(Qt::ISODate)},
                                  {"start_time", hhmm(start)},
                                  {"end_time", hhmm(start + 45)},
                                  {"kind", QString::fromLatin1(kinds[i % 5])},
                                  {"title", QStringLiteral("Impegno %1").arg(i)},
                                  {"subtitle", QStringLiteral("Sala %1").arg(i % 4)},
                                  {"is_private", i % 7 == 0},
                                  {"is_recurring", i % 3 == 0},
                                  {"course_type", "hiit"}});
    }
    return {{"events", events}};
}

void BM_BusyMonthOfSixHundred(benchmark::State& state) {
    const QDate anchor(2026, 3, 1);
    // Steps back to the Monday on or before the anchor. 1 March 2026 is a Sunday (dayOfWeek 7), so
    // 1 - 7 = -6 days gives 23 February.
    const QDate first = anchor.addDays(1 - anchor.dayOfWeek());
    const QJsonObject reply = busyMonthReply(first);
    QImage canvas(1100, 720, QImage::Format_ARGB32_Premultiplied);
    qsizetype dots = 0;
    for (auto _ : state) {
        const QList<QJsonObject> events = busy_rules::eventsOf(reply);
        // A new grid each round keeps its construction inside the timing. It is never shown:
        // render draws it straight into the canvas at the size just set.
        MonthCalendarGrid grid(anchor, busy_rules::monthDots(events), [](const QDate&) {});
        grid.resize(canvas.size());
        QPainter p(&canvas);
        grid.render(&p);
        // Counts the entries read from the reply, not the dots drawn.
        dots = events.size();
    }
    state.counters["events"] = double(dots);
}
BENCHMARK(BM_BusyMonthOfSixHundred)->Unit(benchmark::kMillisecond);

void BM_BusyWeekPills(benchmark::State& state) {
    const QDate monday(2026, 3, 2);
    const QJsonObject reply = busyMonthReply(monday);
    qsizetype pills = 0;
    for (auto _ : state) {
        const QList<QJsonObject> events = busy_rules::eventsOf(reply);
        // The list spans six weeks from this Monday, and the counter reports how many entries
        // weekEvents returns from it.
        const QList<CalendarPlacedEvent> placed = busy_rules::weekEvents(events, true);
        benchmark::DoNotOptimize(busy_rules::hourRange(placed));
        pills = placed.size();
    }
    state.counters["pills"] = double(pills);
}
BENCHMARK(BM_BusyWeekPills)->Unit(benchmark::kMillisecond);

}  // namespace

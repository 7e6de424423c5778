// bench: movara-facility-occupancy-bench
// The occupancy calendar at a big gym's size: a six-week payload of 8
// facilities, 4,000 bookings, 8,000 turnstile check-ins, 600 lessons and 200
// closures. The calendar reads and groups a payload and computes the shown
// range's day aggregates on a worker thread (preparePayload); measured here:
// that worker's work, the UI thread's share of the month view (the prepared
// days taken into the day cache, the 42 dots and the month grid built from
// them), and the week grid rebuilt from the cached days (its events made and
// handed to the grid).

#include "screens/owner/facilities/facility_occupancy.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

namespace fo = facility_occupancy;

const QDate kFirstMonday(2026, 2, 23);  // the month grid of March 2026

QJsonObject sixWeekPayload() {
    QJsonArray facilities;
    for (int f = 0; f < 8; ++f) {
        QJsonArray availability;
        for (int d = 0; d < 7; ++d) {
            availability.append(QJsonObject{{"day_of_week", d}, {"start_time", "07:00"}, {"end_time", "13:00"}});
            availability.append(QJsonObject{{"day_of_week", d}, {"start_time", "15:00"}, {"end_time", "23:00"}});
        }
        facilities.append(QJsonObject{{"id", QStringLiteral("fac-%1").arg(f)},
                                      {"name", QStringLiteral("Sala %1").arg(f)},
                                      {"availability", availability},
                                      {"slot_duration", f == 0 ? 60 : 90},
                                      {"max_participants", f == 3 ? 0 : 10 + f * 5},
                                      {"linked_calendar", f == 1 ? QJsonValue("corsi") : QJsonValue()}});
    }
    const auto day = [](int i) { return kFirstMonday.addDays(i % 42).toString(Qt::ISODate); };
    const auto time = [](int minute) { return fo::hhmm(minute); };
    QJsonArray bookings;
    for (int i = 0; i < 4000; ++i)
        bookings.append(QJsonObject{{"id", i},
                                    {"date", day(i * 7)},
                                    {"status", i % 29 == 0 ? "canceled" : "confirmed"},
                                    {"facility_id", QStringLiteral("fac-%1").arg(i % 8)},
                                    {"start_time", time(7 * 60 + (i * 37) % (15 * 60))},
                                    {"duration", 60 + (i % 3) * 30},
                                    {"client_id", QStringLiteral("cl-%1").arg(i % 700)},
                                    {"client_name", QStringLiteral("Cliente %1").arg(i % 700)}});
    QJsonArray entries;
    for (int i = 0; i < 8000; ++i) {
        QJsonObject e{{"id", i},
                      {"date", day(i * 5)},
                      {"facility_id", QStringLiteral("fac-%1").arg(i % 4)},
                      {"time", time(7 * 60 + (i * 13) % (15 * 60))},
                      {"member_id", QStringLiteral("m-%1").arg(i % 900)},
                      {"client_name", QStringLiteral("Socio %1").arg(i % 900)}};
        if (i % 6 == 0) e.insert("booking_id", i / 2);
        entries.append(e);
    }
    QJsonArray lessons;
    for (int i = 0; i < 600; ++i)
        lessons.append(QJsonObject{{"id", 1000 + i},
                                   {"date", day(i * 3)},
                                   {"facility_id", i % 5 == 0 ? QJsonValue() : QJsonValue(QStringLiteral("fac-%1").arg(1 + i % 3))},
                                   {"start_time", time(8 * 60 + (i * 60) % (13 * 60))},
                                   {"end_time", time(8 * 60 + (i * 60) % (13 * 60) + 50)},
                                   {"max_capacity", 20},
                                   {"participant_count", i % 21},
                                   {"course_name", QStringLiteral("Corso %1").arg(i % 12)}});
    QJsonArray closures;
    for (int i = 0; i < 200; ++i)
        closures.append(QJsonObject{{"id", 5000 + i},
                                    {"date", day(i * 11)},
                                    {"facility_id", QStringLiteral("fac-%1").arg(i % 8)},
                                    {"start_time", time(9 * 60 + (i % 10) * 60)},
                                    {"end_time", time(10 * 60 + (i % 10) * 60 + 30)},
                                    {"reason", "Manutenzione"}});
    return QJsonObject{{"facilities", facilities}, {"bookings", bookings}, {"entries", entries},
                       {"lessons", lessons},       {"closures", closures}};
}

QList<int> allFacilities(const fo::OccupancyPayload& p) {
    QList<int> scope;
    for (int i = 0; i < p.facilities().size(); ++i) scope.append(i);
    return scope;
}

// The worker thread's share of a month: the payload installed and the 42 days computed.
void BM_PrepareMonthOnWorker(benchmark::State& state) {
    const QJsonObject payload = sixWeekPayload();
    for (auto _ : state) {
        fo::PreparedPayload prepared = fo::preparePayload(payload, kFirstMonday, kFirstMonday.addDays(41), std::nullopt);
        benchmark::DoNotOptimize(prepared.days.size());
    }
}
BENCHMARK(BM_PrepareMonthOnWorker)->Unit(benchmark::kMillisecond);

// The UI thread's share of a month: the prepared days taken as the day
// cache, the 42 dots read from it and the month grid built with them.
void BM_MonthUiThreadWork(benchmark::State& state) {
    const fo::PreparedPayload prepared = fo::preparePayload(sixWeekPayload(), kFirstMonday, kFirstMonday.addDays(41), std::nullopt);
    int dots = 0;
    for (auto _ : state) {
        std::shared_ptr<const fo::OccupancyPayload> shown = prepared.payload;
        QHash<QString, fo::DayAgg> cache = prepared.days;
        QList<CalendarCellEvent> entries;
        for (int i = 0; i < 42; ++i) {
            const QDate d = kFirstMonday.addDays(i);
            const QString iso = fo::dayIso(d);
            if (const std::optional<QColor> colour = fo::monthDotColor(cache[iso])) entries.append({iso, d, *colour});
        }
        MonthCalendarGrid grid(QDate(2026, 3, 1), entries);
        dots += int(entries.size());
        benchmark::DoNotOptimize(shown);
    }
    benchmark::DoNotOptimize(dots);
}
BENCHMARK(BM_MonthUiThreadWork)->Unit(benchmark::kMillisecond);

// The week grid rebuilt from the day cache: events made and set on the grid.
void BM_WeekGridFromDayCache(benchmark::State& state) {
    fo::OccupancyPayload p;
    p.install(sixWeekPayload());
    const QList<int> scope = allFacilities(p);
    const QDate monday = kFirstMonday.addDays(14);
    QList<fo::DayAgg> days;
    for (int i = 0; i < 7; ++i) days.append(p.computeDay(monday.addDays(i), scope));
    WeekCalendarGrid grid;
    grid.resize(1100, 800);
    for (auto _ : state) {
        fo::WeekCells cells = fo::weekCells(monday, days, false);
        WeekGridConfig config;
        config.weekStart = monday;
        config.events = std::move(cells.events);
        config.startHour = 7;
        config.endHour = 23;
        config.labelScale = 1.1;
        config.overlapLayout = false;
        grid.setConfig(std::move(config));
        benchmark::DoNotOptimize(grid.config().events.size());
    }
}
BENCHMARK(BM_WeekGridFromDayCache)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The two halves of the month: installing (grouping by day once; on the
// calendar's worker thread, with the shown range's days) and the 42 days.
void BM_InstallPayloadOnWorker(benchmark::State& state) {
    const QJsonObject payload = sixWeekPayload();
    for (auto _ : state) {
        fo::OccupancyPayload p;
        p.install(payload);
        benchmark::DoNotOptimize(p.facilities().size());
    }
}
BENCHMARK(BM_InstallPayloadOnWorker)->Unit(benchmark::kMillisecond);

void BM_MonthDaysFromInstalledPayload(benchmark::State& state) {
    fo::OccupancyPayload p;
    p.install(sixWeekPayload());
    const QList<int> scope = allFacilities(p);
    int dots = 0;
    for (auto _ : state) {
        for (int i = 0; i < 42; ++i)
            if (fo::monthDotColor(p.computeDay(kFirstMonday.addDays(i), scope))) ++dots;
    }
    benchmark::DoNotOptimize(dots);
}
BENCHMARK(BM_MonthDaysFromInstalledPayload)->Unit(benchmark::kMillisecond);

}  // namespace

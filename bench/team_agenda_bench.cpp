// bench: movara-team-agenda-bench
// The team agenda of a big gym: a month reply of 40 professionals and 3,000
// events turned into the week's placed pills and the month grid's dots (and
// the month drawn), and a change of the member filter redoing both.

#include "screens/team/team_agenda_model.h"
#include "widgets/calendar/month_calendar_grid.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace {

QJsonObject teamMonthReply(const QDate& first) {
    static const char* const kinds[] = {"pt", "nutrition", "lesson", "busy", "meeting"};
    QJsonArray members;
    for (int m = 0; m < 40; ++m)
        members.append(QJsonObject{{"id", QStringLiteral("tm-%1").arg(m)},
                                   {"name", QStringLiteral("Professionista %1 Rossi").arg(m)},
                                   {"offers", m % 4 == 3 ? QJsonArray() : QJsonArray{"pt"}},
                                   {"role", "trainer"}});
    const auto hhmm = [](int v) { return QStringLiteral("%1:%2").arg(v / 60, 2, 10, QLatin1Char('0')).arg(v % 60, 2, 10, QLatin1Char('0')); };
    QJsonArray events;
    for (int i = 0; i < 3000; ++i) {
        const int start = 7 * 60 + (i * 37) % (13 * 60);
        events.append(QJsonObject{{"id", QStringLiteral("ev-%1").arg(i)},
                                  {"date", first.addDays(i % 42).toString(Qt::ISODate)},
                                  {"start_time", hhmm(start)},
                                  {"end_time", hhmm(start + 60)},
                                  {"user_id", QStringLiteral("tm-%1").arg(i % 40)},
                                  {"user_name", QStringLiteral("Professionista %1 Rossi").arg(i % 40)},
                                  {"kind", QString::fromLatin1(kinds[i % 5])},
                                  {"title", QStringLiteral("Sessione %1").arg(i)},
                                  {"subtitle", QStringLiteral("Cliente %1").arg(i % 300)},
                                  {"is_private", i % 11 == 0},
                                  {"course_type", "yoga"}});
    }
    return {{"members", members}, {"events", events}};
}

const QDate kAnchor(2026, 3, 1);
QDate firstShown() { return kAnchor.addDays(1 - kAnchor.dayOfWeek()); }

// The month view: the reply read and its 3,000 events made the month grid's dots, the grid drawn.
void BM_TeamMonthToDots(benchmark::State& state) {
    const QJsonObject reply = teamMonthReply(firstShown());
    QImage canvas(1200, 760, QImage::Format_ARGB32_Premultiplied);
    qsizetype dots = 0;
    for (auto _ : state) {
        const team_agenda::Reply parsed = team_agenda::parseReply(reply);
        const QList<CalendarCellEvent> cells = team_agenda::monthDots(parsed.events, std::nullopt);
        MonthCalendarGrid grid(kAnchor, cells, [](const QDate&) {});
        grid.resize(canvas.size());
        QPainter p(&canvas);
        grid.render(&p);
        dots = cells.size();
    }
    state.counters["dots"] = double(dots);
}
BENCHMARK(BM_TeamMonthToDots)->Unit(benchmark::kMillisecond);

// Every event of the month made a placed pill (the week view places only its own week's).
void BM_TeamMonthToPlacedEvents(benchmark::State& state) {
    const QJsonObject reply = teamMonthReply(firstShown());
    qsizetype pills = 0;
    for (auto _ : state) {
        const team_agenda::Reply parsed = team_agenda::parseReply(reply);
        const QList<CalendarPlacedEvent> placed = team_agenda::weekEvents(parsed.events, std::nullopt);
        benchmark::DoNotOptimize(team_agenda::hourRange(placed));
        pills = placed.size();
    }
    state.counters["pills"] = double(pills);
}
BENCHMARK(BM_TeamMonthToPlacedEvents)->Unit(benchmark::kMillisecond);

// A chip tapped: the filter kept against the members, pills and dots again.
void BM_TeamMemberFilterChange(benchmark::State& state) {
    const team_agenda::Reply parsed = team_agenda::parseReply(teamMonthReply(firstShown()));
    int member = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const std::optional<QString> filter = team_agenda::keptFilter(QStringLiteral("tm-%1").arg(member++ % 40), parsed.members);
        const QList<CalendarPlacedEvent> placed = team_agenda::weekEvents(parsed.events, filter);
        benchmark::DoNotOptimize(team_agenda::hourRange(placed));
        const QList<CalendarCellEvent> cells = team_agenda::monthDots(parsed.events, filter);
        shown = placed.size() + cells.size();
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_TeamMemberFilterChange)->Unit(benchmark::kMillisecond);

}  // namespace

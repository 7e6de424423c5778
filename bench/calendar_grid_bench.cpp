// bench: movara-calendar-bench
// The calendar kit at a busy gym's size: a week of 500 lessons (many at the
// same hours) laid out and painted into an offscreen image, a month grid of
// 1,500 dots, and turning the week (a bundle of 2,000 lessons made into
// placed events for the grid).
// - BM_WeekFirstPaintsInTurns: the large gym's week of courses (466 lessons
//   of 40 courses, at the wide Corsi page's 1144x679) described anew with
//   course names no paint drew before, painted as the window paints it:
//   the first paint, then the waiting pills' paints until none waits. The
//   time is all of them; the counters are how many paints and the longest
//   one (ms, the stretch a paint holds the UI thread).
// - BM_WeekRepaintUnchanged: a repaint of that week with nothing changed,
//   and of the same grid without lessons (its hour bands, lines, day labels
//   and hours alone).

#include "screens/courses/courses_calendar_model.h"
#include "models/course_records.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar/week_lesson_pill.h"

#include "bench_profile.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>

namespace {

const QDate kMonday(2026, 3, 2);

QList<CalendarPlacedEvent> weekEvents(int count) {
    QList<CalendarPlacedEvent> out;
    for (int i = 0; i < count; ++i) {
        CalendarPlacedEvent e;
        e.id = QString::number(i);
        e.date = kMonday.addDays(i % 7);
        e.title = QStringLiteral("Functional training %1").arg(i);
        e.subtitle = QStringLiteral("%1/16").arg(i % 17);
        e.fillRatio = (i % 17) / 16.0;
        e.color = QColor::fromHsv((i * 37) % 360, 160, 220);
        // Clusters: many lessons start in the same few hours of each day.
        e.startMinute = 7 * 60 + (i * 15) % (13 * 60);
        e.endMinute = e.startMinute + 45 + (i % 4) * 15;
        out.append(e);
    }
    return out;
}

QJsonObject bundleOf(int lessons) {
    QJsonArray list, courses;
    for (int c = 0; c < 40; ++c)
        courses.append(QJsonObject{{"id", c}, {"name", QStringLiteral("Corso %1").arg(c)}, {"course_type", c % 2 ? "yoga" : "spin"},
                                   {"status", "active"}});
    for (int i = 0; i < lessons; ++i)
        list.append(QJsonObject{{"id", i},
                                {"date", kMonday.addDays(i % 7).toString(Qt::ISODate)},
                                {"course_id", i % 40},
                                {"course_name", QStringLiteral("Corso %1").arg(i % 40)},
                                {"start_time", QStringLiteral("%1:%2").arg(7 + i % 13, 2, 10, QLatin1Char('0')).arg((i % 4) * 15, 2, 10, QLatin1Char('0'))},
                                {"end_time", QStringLiteral("%1:00").arg(8 + i % 13, 2, 10, QLatin1Char('0'))},
                                {"max_capacity", 16},
                                {"participant_count", i % 17},
                                {"trainer_name", "Chiara Galli"}});
    return {{"lessons", list}, {"courses", courses}};
}

WeekGridConfig busyWeek() {
    WeekGridConfig config;
    config.weekStart = kMonday;
    config.events = weekEvents(500);
    config.startHour = 7;
    config.endHour = 22;
    config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        WeekLessonPill::paint(p, box, e, {QStringLiteral("Chiara Galli"), std::nullopt});
    };
    return config;
}

// The overlap layout alone: a new description places every lesson again.
void BM_WeekLayout500(benchmark::State& state) {
    const WeekGridConfig config = busyWeek();
    WeekCalendarGrid grid(config);
    grid.resize(1300, 900);
    for (auto _ : state) {
        grid.setConfig(config);
        benchmark::DoNotOptimize(grid.pillRect(QStringLiteral("499")));
    }
}
BENCHMARK(BM_WeekLayout500)->Unit(benchmark::kMillisecond);

// Layout and a full paint of the week (all fifteen hours in view).
void BM_WeekLayoutAndPaint500(benchmark::State& state) {
    const WeekGridConfig config = busyWeek();
    WeekCalendarGrid grid(config);
    grid.resize(1300, int(grid.sizeHint().height()));
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    int round = 0;
    for (auto _ : state) {
        bench_profile::Section timed(round++ > 0);
        grid.setConfig(config);  // a new description: the layout runs again
        grid.render(&image);
        // The first round's paint may leave pills for the next turns: they are painted too.
        for (int turn = 0; turn < 64 && !grid.waitingPills().isEmpty(); ++turn) {
            QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
            grid.render(&image, QPoint(), grid.waitingPills());
        }
        QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
    }
    // The frame, for looking at (or comparing two builds' frames).
    if (const QString path = qEnvironmentVariable("MOVARA_BENCH_FRAME"); !path.isEmpty()) image.save(path);
}
BENCHMARK(BM_WeekLayoutAndPaint500)->Unit(benchmark::kMillisecond);

void BM_MonthLayoutAndPaint1500(benchmark::State& state) {
    QList<CalendarCellEvent> entries;
    for (int i = 0; i < 1500; ++i)
        entries.append({QString::number(i), QDate(2026, 2, 23).addDays(i % 42), QColor::fromHsv((i * 37) % 360, 160, 220)});
    MonthCalendarGrid grid(QDate(2026, 3, 1), {});
    grid.resize(1100, grid.heightForWidth(1100));
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : state) {
        grid.setEntries(entries);
        grid.render(&image);
    }
}
BENCHMARK(BM_MonthLayoutAndPaint1500)->Unit(benchmark::kMillisecond);

void BM_TurnTheWeek2000Lessons(benchmark::State& state) {
    const QJsonObject json = bundleOf(2000);
    for (auto _ : state) {
        const course_records::CorsiBundle bundle = course_records::CorsiBundle::fromJson(json);
        const auto events = courses_calendar::lessonsToWeekEvents(bundle.lessons, course_records::coursesById(bundle.courses));
        benchmark::DoNotOptimize(events.size());
    }
}
BENCHMARK(BM_TurnTheWeek2000Lessons)->Unit(benchmark::kMillisecond);

// The large gym's week as the Corsi page gets it: 466 lessons of 40 courses.
WeekGridConfig largeGymWeek(const QString& namesFrom, bool lessons = true) {
    WeekGridConfig config;
    config.weekStart = kMonday;
    config.startHour = 7;
    config.endHour = 22;
    config.viewportHeight = 623;
    if (lessons)
        for (int i = 0; i < 466; ++i) {
            CalendarPlacedEvent e;
            e.id = QString::number(i);
            e.date = kMonday.addDays(i % 7);
            e.title = QStringLiteral("%1 corso %2").arg(namesFrom).arg(i % 40);
            e.subtitle = QStringLiteral("%1/16").arg(i % 17);
            e.fillRatio = (i % 17) / 16.0;
            e.color = QColor::fromHsv(((i % 40) * 37) % 360, 160, 220);
            e.startMinute = 7 * 60 + (i * 15) % (14 * 60);
            e.endMinute = e.startMinute + 45 + (i % 4) * 15;
            config.events.append(e);
        }
    config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        WeekLessonPill::paint(p, box, e, {QStringLiteral("Chiara Galli"), std::nullopt});
    };
    return config;
}

void BM_WeekFirstPaintsInTurns(benchmark::State& state) {
    WeekCalendarGrid grid(largeGymWeek(QStringLiteral("warm")));
    grid.resize(1144, 679);
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    grid.render(&image);  // the fonts and the hours' labels, as an earlier page left them
    int round = 0, paints = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid.setConfig(largeGymWeek(QStringLiteral("r%1").arg(round++)));
        QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
        state.ResumeTiming();
        QRegion region(grid.rect());
        for (int turn = 0; turn < 64 && !region.isEmpty(); ++turn) {
            const auto t0 = std::chrono::steady_clock::now();
            grid.render(&image, QPoint(), region);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++paints;
            QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
            region = grid.waitingPills();
        }
    }
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_WeekFirstPaintsInTurns)->Unit(benchmark::kMillisecond);

void BM_WeekRepaintUnchanged(benchmark::State& state) {
    const bool lessons = state.range(0) != 0;
    WeekCalendarGrid grid(largeGymWeek(QStringLiteral("same"), lessons));
    grid.resize(1144, 679);
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int turn = 0; turn < 64; ++turn) {  // every pill drawn once
        grid.render(&image, QPoint(), turn == 0 ? QRegion(grid.rect()) : grid.waitingPills());
        QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
        if (grid.waitingPills().isEmpty()) break;
    }
    for (auto _ : state) {
        grid.render(&image);
        QCoreApplication::sendPostedEvents(&grid, QEvent::MetaCall);
    }
}
BENCHMARK(BM_WeekRepaintUnchanged)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

// bench: movara-client-bookings-bench
// The client's bookings at a busy gym's size: a month of 1,200 lessons
// turned into the agenda's month grid (the dots of every day, laid out), the
// same lessons as the week grid's placed events, and the appointments sheet
// joining and sorting 1,000 appointments, 1,000 lesson bookings and 1,000
// facility bookings into its rows.

#include "models/booking_lists.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/booking/course_booking_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

const QDate kFirst(2026, 3, 1);

QString clockText(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<QJsonObject> monthOfLessons(int count) {
    static const char* const kTypes[] = {"yoga", "pilates", "spinning", "functional", "boxe", "zumba"};
    QList<QJsonObject> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int start = 7 * 60 + (i * 15) % (13 * 60);
        QJsonObject lesson{{"id", 10'000 + i},
                           {"date", kFirst.addDays(i % 31).toString(Qt::ISODate)},
                           {"start_time", clockText(start)},
                           {"end_time", clockText(start + 50)},
                           {"course_id", QString::number(i % 40)},
                           {"course_name", QStringLiteral("Corso %1").arg(i % 40)},
                           {"course_type", QString::fromLatin1(kTypes[i % 6])},
                           {"trainer_name", "Chiara Galli"},
                           {"facility_name", "Sala 1"},
                           {"bookable", i % 9 != 0}};
        if (i % 5 != 0) lesson.insert("spots_available", i % 13);
        if (i % 11 == 0) lesson.insert("user_status", "enrolled");
        else if (i % 17 == 0) lesson.insert("user_status", "waitlisted");
        out.append(lesson);
    }
    return out;
}

// The month grid's entries made from the lessons and laid out by the grid.
void BM_AgendaMonthOf1200Lessons(benchmark::State& state) {
    const QList<QJsonObject> lessons = monthOfLessons(1200);
    MonthCalendarGrid grid(kFirst, {});
    grid.resize(880, grid.heightForWidth(880));
    for (auto _ : state) {
        grid.setEntries(course_booking::toCells(lessons));
        benchmark::DoNotOptimize(grid.heightForWidth(880));
    }
}
BENCHMARK(BM_AgendaMonthOf1200Lessons)->Unit(benchmark::kMillisecond);

// The same lessons as the week grid's events (every lesson read and labelled).
void BM_AgendaPlacedEventsOf1200Lessons(benchmark::State& state) {
    const QList<QJsonObject> lessons = monthOfLessons(1200);
    for (auto _ : state) {
        const QList<CalendarPlacedEvent> events = course_booking::toPlaced(lessons);
        benchmark::DoNotOptimize(events.size());
    }
}
BENCHMARK(BM_AgendaPlacedEventsOf1200Lessons)->Unit(benchmark::kMillisecond);

struct BookingLists {
    QJsonArray appointments, lessons, facilities;
};

BookingLists threeThousandBookings() {
    BookingLists lists;
    for (int i = 0; i < 1000; ++i) {
        // Dates and times out of order in each list, so the sort has work.
        const QString day = kFirst.addDays((i * 7919) % 120).toString(Qt::ISODate);
        const QString time = clockText(7 * 60 + (i * 37) % (13 * 60));
        lists.appointments.append(QJsonObject{{"id", QStringLiteral("a-%1").arg(i)},
                                              {"trainer_name", "Marco Bianchi"},
                                              {"date", day},
                                              {"start_time", time},
                                              {"status", i % 3 ? "confirmed" : "pending_trainer"},
                                              {"session_type", "Personal Training"},
                                              {"can_cancel", i % 4 != 0},
                                              {"cancel_days_remaining", i % 5}});
        lists.lessons.append(QJsonObject{{"lesson_id", 20'000 + i},
                                         {"course_name", QStringLiteral("Corso %1").arg(i % 40)},
                                         {"trainer_name", "Chiara Galli"},
                                         {"date", day},
                                         {"time", clockText(6 * 60 + (i * 53) % (14 * 60))}});
        lists.facilities.append(QJsonObject{{"id", QStringLiteral("fb-%1").arg(i)},
                                            {"facility_name", "Campo padel 1"},
                                            {"date", day},
                                            {"start_time", clockText(8 * 60 + (i * 29) % (12 * 60))},
                                            {"status", i % 50 ? "confirmed" : "canceled"}});
    }
    return lists;
}

void BM_AppointmentsMerge3x1000(benchmark::State& state) {
    const BookingLists lists = threeThousandBookings();
    for (auto _ : state) {
        const QList<booking_lists::BookingRow> rows = booking_lists::mergeBookings(lists.appointments, lists.lessons, lists.facilities);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_AppointmentsMerge3x1000)->Unit(benchmark::kMillisecond);

}  // namespace

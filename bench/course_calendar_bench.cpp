// bench: movara-course-calendar-bench
// Running the courses calendar: staging one dropped lesson against a busy
// gym's week of 2,000 lessons (the trainer clash test included), and what
// one second of the live class's countdown repaints.

#include "core/clock.h"
#include "screens/courses/courses_calendar_model.h"
#include "screens/courses/lesson_edit_model.h"
#include "screens/courses/live_class_view.h"

#include <QEvent>
#include <QJsonArray>
#include <QPaintEvent>
#include <QRegion>
#include <benchmark/benchmark.h>

namespace {

const QDate kMonday(2030, 3, 4);
const QDateTime kNow(QDate(2030, 3, 1), QTime(9, 0));

// 2,000 lessons over a week: 40 trainers, each with ten lessons a day of 50
// minutes on the hour from 07:00 (Sunday too).
QList<QJsonObject> busyWeek() {
    QList<QJsonObject> out;
    for (int i = 0; i < 2000; ++i) {
        const int trainer = i % 40;
        const int slot = i / 40;  // 0..49
        const QDate day = kMonday.addDays(slot % 7);
        const int hour = 7 + (slot / 7) % 10 + (trainer % 3);
        out.append(QJsonObject{{"id", 100000 + i},
                               {"date", day.toString(Qt::ISODate)},
                               {"start_time", QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))},
                               {"end_time", QStringLiteral("%1:50").arg(hour, 2, 10, QLatin1Char('0'))},
                               {"duration", 50},
                               {"trainer_id", QStringLiteral("trainer-%1").arg(trainer)},
                               {"course_name", QStringLiteral("Corso %1").arg(i % 60)},
                               {"is_recurring", true}});
    }
    return out;
}

void BM_StageOneMoveAgainst2000Lessons(benchmark::State& state) {
    const QList<QJsonObject> lessons = busyWeek();
    const QList<CalendarPlacedEvent> events = courses_calendar::lessonsToWeekEvents(lessons, {});
    lesson_edit::StagedEdits staged;
    // A dozen changes already staged, as a morning's work would leave them.
    for (int i = 0; i < 12; ++i)
        staged.stage(events.at(i * 97).id, lesson_edit::StagedEdit::move(kMonday.addDays(i % 7), 21 * 60), events.at(i * 97).data);
    const CalendarPlacedEvent& moved = events.at(1234);
    const lesson_edit::LessonIndex index(lessons);  // read once when the bundle arrives
    const QDate home = moved.date;
    const int homeMinute = moved.startMinute;
    int verdicts = 0;
    for (auto _ : state) {
        // Two drops: to late Wednesday evening (free: staged) and back to its
        // own slot (restored); each runs the clash test over every lesson.
        verdicts += int(staged.drop(moved, kMonday.addDays(2), 22 * 60 + 15, kNow, index).verdict);
        verdicts += int(staged.drop(moved, home, homeMinute, kNow, index).verdict);
    }
    benchmark::DoNotOptimize(verdicts);
    state.SetItemsProcessed(state.iterations() * 2);  // drops
}
BENCHMARK(BM_StageOneMoveAgainst2000Lessons)->Unit(benchmark::kMicrosecond);

// What a new bundle of 2,000 lessons costs the edit mode once: reading it for the clash test.
void BM_IndexABundleOf2000Lessons(benchmark::State& state) {
    const QList<QJsonObject> lessons = busyWeek();
    for (auto _ : state) {
        const lesson_edit::LessonIndex index(lessons);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_IndexABundleOf2000Lessons)->Unit(benchmark::kMillisecond);

// A drop that clashes: the trainer's own lessons of that day are the ones read.
void BM_RefuseAClashingDrop(benchmark::State& state) {
    const QList<QJsonObject> lessons = busyWeek();
    const lesson_edit::LessonIndex index(lessons);
    const QList<CalendarPlacedEvent> events = courses_calendar::lessonsToWeekEvents(lessons, {});
    const CalendarPlacedEvent& moved = events.at(1234);
    const CalendarPlacedEvent& other = events.at(1234 - 40);  // the same trainer, another slot
    lesson_edit::StagedEdits staged;
    int clashes = 0;
    for (auto _ : state)
        clashes += int(staged.drop(moved, other.date, other.startMinute, kNow, index).verdict == lesson_edit::DropVerdict::clash);
    if (clashes != state.iterations()) state.SkipWithError("the drop did not clash");
}
BENCHMARK(BM_RefuseAClashingDrop)->Unit(benchmark::kMicrosecond);

// Collects the window area every widget of the view paints.
class PaintMeter : public QObject {
public:
    explicit PaintMeter(QWidget* root) : m_root(root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    void reset() {
        m_region = QRegion();
        m_widgets = 0;
    }
    qint64 area() const {
        qint64 sum = 0;
        for (const QRect& r : m_region) sum += qint64(r.width()) * r.height();
        return sum;
    }
    int widgets() const { return m_widgets; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(m_root, QPoint(0, 0)));
            m_region += painted;
            ++m_widgets;
        }
        return false;
    }

private:
    QWidget* m_root;
    QRegion m_region;
    int m_widgets = 0;
};

void BM_CountdownTickRepaint(benchmark::State& state) {
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    const QJsonObject course{{"name", "Functional training"},
                             {"course_type", "hiit"},
                             {"exercises", QJsonArray{QJsonObject{{"name", "Kettlebell swing"}, {"duration", 100000}, {"sets", 4}, {"reps", 15}}}},
                             {"music_links", QJsonArray{QJsonObject{{"type", "spotify"}, {"title", "Beast Mode"},
                                                                    {"url", "https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP"}}}}};
    {
        LiveClassView view(course, {});
        view.resize(1280, 820);
        view.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        view.toggleTimer();
        clock.advance(1000);
        QCoreApplication::processEvents();
        PaintMeter meter(&view);
        qint64 painted = 0;
        int widgets = 0;
        qint64 ticks = 0;
        for (auto _ : state) {
            meter.reset();
            clock.advance(1000);
            QCoreApplication::processEvents();
            painted += meter.area();
            widgets += meter.widgets();
            ++ticks;
        }
        const double viewArea = double(view.width()) * view.height();
        state.counters["painted_px_per_tick"] = double(painted) / double(std::max<qint64>(1, ticks));
        state.counters["share_of_view"] = double(painted) / double(std::max<qint64>(1, ticks)) / viewArea;
        state.counters["widgets_per_tick"] = double(widgets) / double(std::max<qint64>(1, ticks));
        state.counters["face_px"] = double(view.face()->width()) * view.face()->height();
    }
    core::Clock::setInstance(nullptr);
}
BENCHMARK(BM_CountdownTickRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

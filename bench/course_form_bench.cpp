// The course form at gym size: the exercise picker's filter over a library
// of 5,000 exercises on one keystroke (search alone and search inside a
// muscle chip), and opening the form of a course that already holds 40
// exercises and 20 music rows in a 1440×900 window, shown and painted once.

#include "screens/courses/course_form_model.h"
#include "screens/courses/course_form_sheet.h"

#include "bench_profile.h"
#include "config/app_theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>

namespace {

const QStringList kGroups{"yoga", "pilates", "stretch", "cardio", "warmup", "cooldown", "chest", "legs"};

QList<QJsonObject> library(int n) {
    static const QStringList names{"Saluto al sole", "Ponte glutei", "Plank laterale", "Affondi alternati",
                                   "Cane a testa in giù", "Rotazioni del busto", "Jumping jack", "Cento pilates"};
    QList<QJsonObject> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("ex-%1").arg(i)},
                               {"name", QStringLiteral("%1 variante %2").arg(names[i % names.size()]).arg(i)},
                               {"muscle_group", kGroups[i % kGroups.size()]},
                               {"type", i % 3 == 0 ? "duration" : "reps"}});
    return out;
}

void BM_PickerKeystroke(benchmark::State& state) {
    const course_form::ExerciseLibraryIndex index(library(5000));
    const QString filterKey = state.range(0) ? QStringLiteral("pilates") : QStringLiteral("all");
    std::size_t shown = 0;
    for (auto _ : state) {
        shown = index.filter(filterKey, QStringLiteral("PONTE GLU")).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_PickerKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

QJsonObject fullCourse() {
    QJsonArray exercises;
    for (int i = 0; i < 40; ++i)
        exercises.append(QJsonObject{{"exercise_id", QStringLiteral("ex-%1").arg(i)},
                                     {"name", QStringLiteral("Esercizio %1").arg(i)},
                                     {"sets", 3},
                                     {"reps", 12}});
    QJsonArray music;
    for (int i = 0; i < 20; ++i)
        music.append(i % 2 ? QJsonObject{{"title", QStringLiteral("Brano %1").arg(i)},
                                         {"url", QStringLiteral("https://cdn.example.com/course_music/brano-%1.mp3").arg(i)},
                                         {"type", "mp3"}}
                           : QJsonObject{{"title", QStringLiteral("Playlist %1").arg(i)},
                                         {"url", QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DX%1").arg(i)},
                                         {"type", "spotify"}});
    return QJsonObject{{"id", "course-bench"},
                       {"name", "Pilates avanzato"},
                       {"description", "Lezione lunga con tappetino"},
                       {"course_type", "pilates"},
                       {"days_of_week", QJsonArray{1, 3, 5}},
                       {"time_slot", "18:30"},
                       {"duration", 60},
                       {"max_capacity", 20},
                       {"exercises", exercises},
                       {"music_links", music}};
}

void BM_OpenCourseForm(benchmark::State& state) {
    const QJsonObject course = fullCourse();
    const QList<QJsonObject> lib = library(600);
    // The window the form opens over is on screen already; the form is built
    // without a parent (as the modal presenter builds it) and placed in it.
    QWidget window;
    window.resize(1440, 900);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString framePath = qEnvironmentVariable("MOVARA_BENCH_FRAME");
    int round = 0;
    for (auto _ : state) {
        CourseFormInputs inputs;
        inputs.course = course;
        inputs.exerciseLibrary = lib;
        inputs.role = QStringLiteral("owner");
        bench_profile::Section timed(round++ > 0);
        auto* sheet = new CourseFormSheet(std::move(inputs), [](bool) {});
        sheet->setParent(&window);
        sheet->setGeometry(180, 36, 1080, 828);
        sheet->show();
        // What the event loop does before the first frame, then the frame.
        QCoreApplication::sendPostedEvents();
        window.repaint();
        timed.end();
        state.PauseTiming();
        if (!framePath.isEmpty()) window.grab().save(framePath);
        delete sheet;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("40 exercises, 20 music rows: shown and painted once at 1080x828");
}
BENCHMARK(BM_OpenCourseForm)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);  // the program's style, palette and font, as the form is drawn there
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

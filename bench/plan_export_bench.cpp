// Exporting a plan: the PDF of a seven-day split with 40 exercises, each
// with its own picture (JPEG bytes decoded, scaled and embedded as the real
// export does; only the network is left out), the workout PDF and the card.
// Run with QT_QPA_PLATFORM=offscreen and `taskset -c 0` for the one-core figure.
// Each also counts `ui_cpu_ms`: the processor time the calling (UI) thread
// itself spent per export, the stall a user would feel while it draws.
// `movara-plan-export-bench --dump <folder>` writes the documents instead.

#include "services/plan_export_service.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstring>
#include <ctime>

namespace {

// 40 distinct 640 × 640 photos as JPEG bytes, keyed by their address.
const QHash<QString, QByteArray>& pictures() {
    // The table is built once, on the first call, and kept until the program ends. That first call
    // comes from the fetcher, since installPictures only stores a lambda. A function-local static
    // is also initialised safely if two threads arrive together.
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> out;
        for (int i = 0; i < 40; ++i) {
            QImage image(640, 640, QImage::Format_RGB32);
            // 37 shares no factor with 360, so the 40 hues all differ: i = 10 gives 370 % 360 =
            // 10. The ellipse takes the opposite hue, here 190.
            image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor::fromHsv((i * 37 + 180) % 360, 160, 90));
            // The horizontal radius grows from 120 to 237 and stays inside the 320 px half width,
            // so the shape differs from picture to picture as well.
            p.drawEllipse(QPointF(320, 320), 120 + i * 3, 200);
            // The painter has to let go of the image before it is encoded.
            p.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 85);
            // The key must match the thumbnail_url built in splitDays character for character, or
            // the lookup in the fetcher finds nothing.
            out.insert(QStringLiteral("https://cdn.movara.fit/ex/%1.jpg").arg(i), bytes);
        }
        return out;
    }();
    return table;
}

QList<QJsonObject> splitDays() {
    static const char* labels[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};
    QList<QJsonObject> days;
    // Runs on across the days instead of restarting: day 0 takes 0 to 7, day 1 takes 8 to 15, day
    // 3 takes 16 to 23. Five training days of 8 end at 39, one exercise for each key of
    // pictures().
    int n = 0;
    for (int d = 0; d < 7; ++d) {
        // The third and seventh days are rest days: they carry a label and no "workout" key.
        if (d == 2 || d == 6) {
            days.append(QJsonObject{{"label", QString::fromUtf8(labels[d])}});
            continue;
        }
        QJsonArray exercises;
        for (int i = 0; i < 8; ++i, ++n)
            exercises.append(QJsonObject{{"name", QStringLiteral("Esercizio %1 — variante con manubri").arg(n + 1)},
                                         {"sets", 4}, {"reps", "8-10"}, {"rest", 90},
                                         {"notes", "Scendi controllato, spingi esplosivo."},
                                         {"thumbnail_url", QStringLiteral("https://cdn.movara.fit/ex/%1.jpg").arg(n)}});
        days.append(QJsonObject{{"label", QString::fromUtf8(labels[d])},
                                {"workout", QJsonObject{{"title", QStringLiteral("Giorno %1").arg(d + 1)}, {"exercises", exercises}}}});
    }
    return days;
}

const QJsonObject kSplit{{"name", "Forza 5 giorni"}, {"description", "Cinque sedute a settimana."}, {"days_per_week", 5}};

// The calling thread's own processor time, in milliseconds.
double threadCpuMs() {
    // This clock stands still while the thread sleeps or other threads work, so a difference of
    // two readings means something only when both are taken on the same thread.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

void installPictures() {
    // The lambda is a coroutine, so it captures nothing and takes the address by value: the copy
    // lives in the coroutine's own frame. An unknown address yields empty bytes.
    PlanExport::setImageFetcher([](QString url, int) -> QCoro::Task<QByteArray> { co_return pictures().value(url); });
}

void BM_SplitPdfFortyExercises(benchmark::State& state) {
    installPictures();
    const QList<QJsonObject> days = splitDays();
    qint64 bytes = 0;
    double uiMs = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        // waitFor spins an event loop on this thread until the task ends, so whatever that loop
        // runs here counts towards uiMs too.
        const QByteArray pdf = QCoro::waitFor(PlanExport::splitPdf(kSplit, days, QStringLiteral("marco.bianchi")));
        uiMs += threadCpuMs() - before;
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
    // The average over the whole run, while pdf_kB is the size of the last document only.
    state.counters["ui_cpu_ms"] = uiMs / double(state.iterations());
}
BENCHMARK(BM_SplitPdfFortyExercises)->Unit(benchmark::kMillisecond);

void BM_CardPng(benchmark::State& state) {
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("Esercizio %1 — 4x8-10 · rec 90s").arg(i + 1);
    double uiMs = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        const QByteArray png = QCoro::waitFor(PlanExport::cardPng({"45 min", "20 esercizi"}, lines, "di Marco", "Gambe e glutei"));
        uiMs += threadCpuMs() - before;
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["ui_cpu_ms"] = uiMs / double(state.iterations());
}
BENCHMARK(BM_CardPng)->Unit(benchmark::kMillisecond);

// Uses the same inputs as the two benchmarks, so the files show what is being measured. The folder
// must already exist: QFile creates the file but no directories.
void dump(const QString& folder) {
    installPictures();
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    write(QStringLiteral("split.pdf"), QCoro::waitFor(PlanExport::splitPdf(kSplit, splitDays(), QStringLiteral("marco.bianchi"))));
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("Esercizio %1 — 4x8-10 · rec 90s").arg(i + 1);
    write(QStringLiteral("card.png"), QCoro::waitFor(PlanExport::cardPng({"45 min", "20 esercizi"}, lines, "di Marco", "Gambe e glutei")));
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before any export, as fonts and the event loop depend on it. It also removes
    // Qt's own options from argv, so the count of 3 below still holds when one of them is given.
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        dump(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// bench: movara-image-io-bench
// Pictures decoded and files read the way the program does them now, each
// to its end, with what the UI thread spent meanwhile (its own CPU time,
// the "ui_cpu_ms" counter; the rest runs on workers):
// - a 4000 × 3000 camera photo brought in from the image cache's disk layer
//   at the size a feed card shows it (720 × 540) and whole, as a first look
//   at a page after a restart;
// - the same photo made ready for upload (fitted into 1200 × 1600, JPEG);
// - the sticker picker taking 20 pictures of 300 KB and the video picker a
//   clip of 40 MB (size checked first, read on a worker).

#include "services/image_cache.h"
#include "widgets/file_pickers.h"
#include "widgets/progress/photo_gallery_logic.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <ctime>

namespace {

double uiThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// A camera-sized picture with some detail (a flat one would decode too fast).
QByteArray imageIoBenchJpeg(int w, int h, int quality = 90) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x3A, 0x5F, 0x8A));
    g.setColorAt(1, QColor(0xE8, 0xB0, 0x70));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QPen(QColor::fromHsv((i * 37) % 360, 160, 200), 3 + i % 7));
        p.drawLine((i * 97) % w, (i * 53) % h, (i * 211) % w, (i * 151) % h);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

const QByteArray& cameraPhoto() {
    static const QByteArray bytes = imageIoBenchJpeg(4000, 3000);
    return bytes;
}

void diskLoad(benchmark::State& state, QSize bound) {
    QTemporaryDir dir;
    ImageCache cache;
    cache.setDiskFolder(dir.path());
    const QString url = QStringLiteral("http://127.0.0.1:9/media/posts/camera-4000x3000.jpg");
    {
        QFile f(cache.diskPath(url));
        f.open(QIODevice::WriteOnly);
        f.write(cameraPhoto());
    }
    double uiMs = 0;
    QSize decoded;
    for (auto _ : state) {
        cache.clear();  // the memory layer: each look decodes from the disk layer
        const double before = uiThreadCpuMs();
        const ImageLoadResult result = QCoro::waitFor(cache.load(url, ImageCache::Keep::memoryAndDisk, bound));
        uiMs += uiThreadCpuMs() - before;
        if (!result.ok) {
            state.SkipWithError("the photo did not load from the disk layer");
            break;
        }
        const std::optional<QImage> shown = result.image.isNull() ? cache.image(url) : std::optional<QImage>(result.image);
        decoded = shown ? shown->size() : QSize();
    }
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
    state.counters["decoded_w"] = decoded.width();
}

void BM_CameraPhotoFromDiskAtCardSize(benchmark::State& state) { diskLoad(state, QSize(720, 540)); }
BENCHMARK(BM_CameraPhotoFromDiskAtCardSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CameraPhotoFromDiskWhole(benchmark::State& state) { diskLoad(state, QSize()); }
BENCHMARK(BM_CameraPhotoFromDiskWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The job the gallery hands to a worker before an upload.
void BM_PreparePhotoUpload(benchmark::State& state) {
    const QByteArray& bytes = cameraPhoto();
    qsizetype out = 0;
    for (auto _ : state) out = preparePhotoUpload(bytes).size();
    state.counters["jpeg_kb"] = double(out) / 1024.0;
}
BENCHMARK(BM_PreparePhotoUpload)->Unit(benchmark::kMillisecond);

void BM_PickTwentyStickersOf300KB(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList paths;
    const QByteArray bytes(300 * 1024, '\x5a');
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("sticker-%1.png").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        paths.append(path);
    }
    setFileDialogForTesting([paths](const FileDialogRequest&) { return paths; });
    double uiMs = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        const double before = uiThreadCpuMs();
        const PickedImages picked = QCoro::waitFor(pickImagesOffThread(5 * 1024 * 1024, 100));
        uiMs += uiThreadCpuMs() - before;
        files = picked.files.size();
    }
    setFileDialogForTesting({});
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
    state.counters["files"] = double(files);
}
BENCHMARK(BM_PickTwentyStickersOf300KB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickAVideoOf40MB(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trailer.mp4"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(40 * 1024 * 1024, '\x11'));
    }
    setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    double uiMs = 0;
    qsizetype read = 0;
    for (auto _ : state) {
        const double before = uiThreadCpuMs();
        const std::optional<PickedVideo> picked = QCoro::waitFor(pickVideoOffThread(300ll * 1024 * 1024));
        uiMs += uiThreadCpuMs() - before;
        read = picked ? picked->bytes.size() : 0;
    }
    setFileDialogForTesting({});
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
    state.counters["mb"] = double(read) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PickAVideoOf40MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// bench: movara-photo-compare-bench backend
// One frame of the progress photos' heavier moments, on the UI thread: the
// full-screen viewer dragged toward closing (the page scaled and the window
// behind it blurred at the drag's depth, painted whole), and the comparison's
// drawing layer with 50 strokes of 200 points painted over the stage. Body
// photos are private: the viewer fetches them (here from a fake backend on
// 127.0.0.1) and keeps them in memory only, never on disk.

#include "services/image_cache.h"
#include "support/fake_backend.h"
#include "widgets/app_anim.h"
#include "widgets/network_image.h"
#include "widgets/progress/photo_compare_logic.h"
#include "widgets/progress/photo_viewer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A 1200 x 1600 picture like a prepared progress photo.
QByteArray photoCompareBenchJpeg() {
    QImage image(1200, 1600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 1600);
    g.setColorAt(0, QColor(0xD8, 0xD2, 0xC8));
    g.setColorAt(1, QColor(0x8A, 0x80, 0x72));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(0xC8, 0x8C, 0x68));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(520, 180, 160, 180));
    p.drawRoundedRect(QRect(470, 380, 260, 620), 60, 60);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

void BM_ViewerDragFrame(benchmark::State& state) {
    AppAnim::setEnabled(false);
    // The photos come over the network into the memory layer, as every visit does.
    const QByteArray jpeg = photoCompareBenchJpeg();
    fake::FakeBackend media;
    if (!media.listen()) {
        state.SkipWithError("no port for the photos");
        return;
    }
    media.setHandler([jpeg](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == QLatin1String("GET") && r.path.startsWith(QLatin1String("/media/")))
            return fake::Reply::text(jpeg, 200, "image/jpeg");
        return std::nullopt;
    });
    ImageCache cache;
    NetImage::setCache(&cache);
    const QString url = media.baseUrl() + QStringLiteral("/media/physique-front-30.jpg");
    QWidget window;
    window.resize(1440, 900);
    window.setStyleSheet(QStringLiteral("background:#F6F6F4"));
    window.show();
    QList<QJsonObject> photos;
    for (int i = 0; i < 3; ++i) photos.append(QJsonObject{{"photo_id", 1 + i}, {"photo_url", url}, {"photo_date", "2026-01-10"}});
    auto* viewer = new PhotoViewer(photos, 1, [](const QString& v) { return v; }, {}, &window);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000 && !(viewer->currentImage() && viewer->currentImage()->shown() == NetImage::Shown::image))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!viewer->currentImage() || viewer->currentImage()->shown() != NetImage::Shown::image) state.SkipWithError("the photo did not load");
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // A new depth each frame: the blur cannot come from the last frame's cache.
        step = (step + 7) % 240;
        viewer->dragUpdate(20 + step);
        QPainter p(&frame);
        viewer->render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    delete viewer;
    NetImage::setCache(nullptr);
    AppAnim::setEnabled(true);
}
BENCHMARK(BM_ViewerDragFrame)->Unit(benchmark::kMillisecond);

QList<InkStroke> photoCompareBenchStrokes() {
    QList<InkStroke> strokes;
    const QList<QColor> pens{QColor(0xFFFF6B00), Qt::white, QColor(0xFFFACC15), QColor(0xFF22C55E)};
    for (int s = 0; s < 50; ++s) {
        InkStroke stroke;
        stroke.color = pens.at(s % 4);
        stroke.width = s % 2 ? kInkThick : kInkThin;
        for (int i = 0; i < 200; ++i) {
            const double t = i / 199.0;
            stroke.points.append(QPointF(0.05 + 0.9 * t, 0.1 + 0.8 * (0.5 + 0.4 * std::sin(t * 9 + s)) * (s + 1) / 50.0));
        }
        strokes.append(stroke);
    }
    return strokes;
}

// The drawing layer's frame while the pen moves: 49 finished strokes and the
// newest one (200 points, one more each frame), painted where the newest
// segment changed, as the layer asks for.
void BM_InkLayerWith50StrokesOf200Points(benchmark::State& state) {
    QList<InkStroke> strokes = photoCompareBenchStrokes();
    const QList<QPointF> last = strokes.last().points;
    QImage layer(1400, 780, QImage::Format_ARGB32_Premultiplied);
    InkCanvas canvas;
    int step = 0;
    for (auto _ : state) {
        // The newest stroke grows by one point (from 190 to 200 points, then again).
        strokes.last().points = last.mid(0, 190 + step++ % 11);
        // As the layer repaints on a move: the area of the newest segment.
        const QRect area = InkCanvas::newestSegmentArea(strokes, layer.size());
        QPainter p(&layer);
        p.setClipRect(area);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.paint(p, strokes, layer.size(), 1, area);
        p.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_InkLayerWith50StrokesOf200Points)->Unit(benchmark::kMillisecond);

// The whole drawing painted afresh, as the worker thread does it after a
// resize or an arrangement switch (not a frame of the UI thread).
void BM_InkRepaintAllOf50StrokesOf200PointsOnAWorker(benchmark::State& state) {
    const QList<InkStroke> strokes = photoCompareBenchStrokes();
    QImage layer(1400, 780, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        paintInkStrokes(p, strokes, QSizeF(layer.size()));
        p.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_InkRepaintAllOf50StrokesOf200PointsOnAWorker)->Unit(benchmark::kMillisecond);

// The UI thread's frame after a resize or an arrangement switch (1400 x 780
// and 1200 x 700 in turn): the last picture stretched and the newest stroke,
// while the worker makes the new picture (waited for outside the timing).
void BM_InkFrameAfterAResizeOf50StrokesOf200Points(benchmark::State& state) {
    const QList<InkStroke> strokes = photoCompareBenchStrokes();
    const QSize sizes[] = {QSize(1400, 780), QSize(1200, 700)};
    InkCanvas canvas;
    bool ready = false;
    canvas.bakeOffThread([&] { ready = true; });
    QImage frame(sizes[0], QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        canvas.paint(p, strokes, sizes[0], 1);
    }
    int turn = 0;
    for (auto _ : state) {
        const QSize size = sizes[++turn % 2];
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        canvas.paint(p, strokes, size, 1);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        if (!canvas.baking()) state.SkipWithError("the resize did not go to a worker");
        QElapsedTimer waited;
        waited.start();
        while (!ready && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!ready) state.SkipWithError("the new picture did not come");
        ready = false;
        QPainter q(&frame);
        canvas.paint(q, strokes, size, 1);  // the new picture taken
        q.end();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InkFrameAfterAResizeOf50StrokesOf200Points)->Unit(benchmark::kMillisecond);

}  // namespace

// bench: movara-glass-bench
// The floating bar's blurs at a 1000 px wide window: the outer shadow of
// its pill (the pill's box, 640 x 72, with 32 px of room on every side,
// blurred by 16) and the picture of the page under it (640 x 72, blurred
// by 8). The shadow is blurred once per size; the page's picture again on
// every scroll under the bar. Target: well under a 16 ms frame together.

#include "widgets/glass.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

QImage speckled(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 11;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgba(int(seed >> 24), int((seed >> 16) & 0xff), int((seed >> 8) & 0xff), 255);
        }
    }
    return img;
}

void BM_GlassBlur(benchmark::State& state, QSize size, double sigma) {
    const QImage source = speckled(size);
    for (auto _ : state) {
        QImage out = blurredImage(source, sigma);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK_CAPTURE(BM_GlassBlur, PillShadow, QSize(704, 136), 16.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlassBlur, PageUnderTheBar, QSize(640, 72), 8.0)->Unit(benchmark::kMillisecond);

}  // namespace

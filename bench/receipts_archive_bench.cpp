// The receipts archive at a busy gym: 5,000 receipts over two years. Reading
// the answer (the screen's worker job: the UI thread shows the spinner meanwhile), the year / month / range filters (reported per 1,000 rows),
// a chip change with the list drawn (the filter, the model reset and one
// frame of the 1440x900 screen painted), and the black-and-white preview:
// the worker's page (200 dpi raster, PNG round trip, greys), the preview's
// page on the worker (200 dpi, scaled to its shown width) and what the UI
// thread does with it (the pixmap of that picture).

#include "core/provider_container.h"
#include "screens/receipts/owner_receipts_screen.h"
#include "utils/receipt_archive.h"
#include "widgets/receipts/receipt_preview.h"
#include "core/modules.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QTimeZone>

namespace {

QList<QJsonObject> receiptsBenchAnswer(int count = 5000) {
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i) {
        out.append(QJsonObject{{"id", QStringLiteral("rc-%1").arg(i)},
                               {"created", start.addSecs(qint64(i) * 730 * 86400 / count).toSecsSinceEpoch()},
                               {"amount_cents", 1200 + (i % 40) * 250},
                               {"currency", "eur"},
                               {"description", QStringLiteral("Abbonamento mensile Open")},
                               {"client_name", QStringLiteral("Cliente %1").arg(i % 400)},
                               {"receipt_code", QStringLiteral("%1/2025").arg(i)},
                               {"is_ricevuta_sportiva", i % 5 != 0},
                               {"source", i % 5 == 0 ? "stripe" : "manual"}});
    }
    return out;
}

QList<ArchiveReceipt> parsed() {
    QList<ArchiveReceipt> out;
    for (const QJsonObject& o : receiptsBenchAnswer()) out.append(ArchiveReceipt::fromJson(o));
    return out;
}

void BM_ReceiptsParse(benchmark::State& state) {
    const QList<QJsonObject> answer = receiptsBenchAnswer();
    for (auto _ : state) {
        QList<ArchiveReceipt> out;
        out.reserve(answer.size());
        for (const QJsonObject& o : answer) out.append(ArchiveReceipt::fromJson(o));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(answer.size());
}
BENCHMARK(BM_ReceiptsParse)->Unit(benchmark::kMillisecond);

// The 5,000-row filter with the year chips (per 1,000 rows: the time divided by 5).
void BM_ReceiptsFilterPer1kRows(benchmark::State& state) {
    const QList<ArchiveReceipt> all = parsed();
    ReceiptFilter filter;
    if (state.range(0) == 1) filter.year = 2025;
    if (state.range(0) == 2) {
        filter.year = 2025;
        filter.month = 3;
    }
    if (state.range(0) == 3) filter.range = std::pair{QDate(2024, 12, 20), QDate(2025, 2, 10)};
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<int> shown = filterReceipts(all, filter);
        kept = shown.size();
        benchmark::DoNotOptimize(shown.data());
        const QList<int> years = availableYears(all);
        benchmark::DoNotOptimize(years.data());
    }
    state.counters["kept"] = double(kept);
    state.counters["rows"] = double(all.size());
}
BENCHMARK(BM_ReceiptsFilterPer1kRows)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ReceiptsChipChangeFrame(benchmark::State& state) {
    core::ProviderContainer container;
    OwnerReceiptsScreen screen(container);
    screen.resize(1440, 900);
    screen.showReceipts(parsed());
    screen.show();
    QCoreApplication::processEvents();
    QImage frame(1440, 900, QImage::Format_ARGB32_Premultiplied);
    int year = 2024;
    for (auto _ : state) {
        year = year == 2024 ? 2025 : 2024;
        screen.selectYear(year);
        screen.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["shown"] = double(screen.shownReceipts().size());
}
BENCHMARK(BM_ReceiptsChipChangeFrame)->Unit(benchmark::kMillisecond);

QByteArray twoPagePdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter p(&writer);
    for (int page = 0; page < 2; ++page) {
        if (page) writer.newPage();
        p.fillRect(QRect(0, 0, 3000, 600), QColor(0xFF, 0x37, 0x00));
        p.drawText(QPointF(300, 1200), QStringLiteral("Ricevuta sportiva N. 42/2026 — Totale EUR 45,00"));
    }
    p.end();
    return bytes;
}

using RenderPage = bool(const QByteArray&, int, int, QImage&);

// The documents module's page renderer; none (and the benchmark skipped) when the module is missing.
RenderPage* benchRenderer(benchmark::State& state) {
    auto* render = core::moduleFunction<RenderPage>("AppDocs", "movaraRenderPdfPage");
    if (!render) state.SkipWithError("documents module missing");
    return render;
}

// The worker's share of one page: not on the UI thread.
void BM_ReceiptGreyPageOnWorker(benchmark::State& state) {
    const QByteArray pdf = twoPagePdf();
    RenderPage* render = benchRenderer(state);
    if (!render) return;
    for (auto _ : state) {
        QImage rendered;
        render(pdf, state.iterations() % 2, 200, rendered);
        const QImage grey = greyPageOf(rendered);
        benchmark::DoNotOptimize(grey.constBits());
    }
}
BENCHMARK(BM_ReceiptGreyPageOnWorker)->Unit(benchmark::kMillisecond);

// The preview's page: drawn at 200 dpi and scaled to its shown width on the
// worker; the UI thread only turns the shown-size picture into a pixmap.
void BM_ReceiptPreviewPageOnWorker(benchmark::State& state) {
    const QByteArray pdf = twoPagePdf();
    RenderPage* render = benchRenderer(state);
    if (!render) return;
    for (auto _ : state) {
        QImage rendered;
        render(pdf, 0, ReceiptPreviewPage::kPreviewDpi, rendered);
        const QImage shown = rendered.scaledToWidth(560, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_ReceiptPreviewPageOnWorker)->Unit(benchmark::kMillisecond);

void BM_ReceiptPreviewPageOnUiThread(benchmark::State& state) {
    const QByteArray pdf = twoPagePdf();
    RenderPage* render = benchRenderer(state);
    if (!render) return;
    QImage rendered;
    render(pdf, 0, ReceiptPreviewPage::kPreviewDpi, rendered);
    const QImage shown = rendered.scaledToWidth(560, Qt::SmoothTransformation);
    for (auto _ : state) {
        const QPixmap pixmap = QPixmap::fromImage(shown);
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_ReceiptPreviewPageOnUiThread)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {
// The chip change alone (filter, model reset, chips rebuilt), without drawing.
void BM_ReceiptsChipChangeOnly(benchmark::State& state) {
    core::ProviderContainer container;
    OwnerReceiptsScreen screen(container);
    screen.resize(1440, 900);
    screen.showReceipts(parsed());
    int year = 2024;
    for (auto _ : state) {
        year = year == 2024 ? 2025 : 2024;
        screen.selectYear(year);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ReceiptsChipChangeOnly)->Unit(benchmark::kMillisecond);

// The list's rows drawn after a chip change (the viewport's frame).
void BM_ReceiptsChipChangeListFrame(benchmark::State& state) {
    core::ProviderContainer container;
    OwnerReceiptsScreen screen(container);
    screen.resize(1440, 900);
    screen.showReceipts(parsed());
    screen.show();
    QWidget* viewport = screen.listView()->viewport();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    int year = 2024;
    for (auto _ : state) {
        year = year == 2024 ? 2025 : 2024;
        screen.selectYear(year);
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_ReceiptsChipChangeListFrame)->Unit(benchmark::kMillisecond);
}  // namespace

// bench: movara-community-side-bench
// The community's side screens on the UI thread: a reels page change (the
// one player pointed at the next video, the next page built and laid out;
// decoding runs on the engine's own threads) and a post statistics chart
// of 720 points painted into an image of the card's size with a hovered point.

#include "core/provider_container.h"
#include "screens/community/community_reels_screen.h"
#include "screens/community/post_insights_screen.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QPainter>

#include <cmath>

namespace {

QJsonObject sideBenchReel(int i) {
    return {{"id", QStringLiteral("r-%1").arg(i)},
            {"video_url", QStringLiteral("/media/demo/reel-%1.mp4").arg(i % 25 + 1, 2, 10, QLatin1Char('0'))},
            {"author_username", "sara.milano"},
            {"author_role", i % 5 == 0 ? "gym" : "client"},
            {"content", QStringLiteral("Tabata da 4 minuti per chiudere l'allenamento: provatelo e ditemi! #hiit")},
            {"like_count", 40 + i},
            {"comment_count", i % 7},
            {"is_saved_by_me", i % 3 == 0}};
}

void BM_ReelsPageChange(benchmark::State& state) {
    core::ProviderContainer container;
    CommunityReelsScreen screen(container, sideBenchReel(0), std::nullopt);
    QJsonArray page;
    for (int i = 1; i < 400; ++i) page.append(sideBenchReel(i));
    screen.appendPage(QJsonObject{{"posts", page}, {"next_cursor", QJsonValue()}, {"has_more", false}});
    screen.resize(900, 700);
    screen.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (screen.currentIndex() + 1 >= screen.posts().size()) {
            state.PauseTiming();
            screen.goToPage(0);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        screen.nextPage();
        // The new page's layout and first paint.
        screen.currentPage()->grab();
    }
    state.counters["posts"] = double(screen.posts().size());
}
BENCHMARK(BM_ReelsPageChange)->Unit(benchmark::kMillisecond)->Iterations(200);

insights::ChartData sideBenchChart(int n) {
    insights::ChartData data;
    data.color = QColor(0x60, 0xA5, 0xFA);
    data.bucket = QStringLiteral("hour");
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T00:00:00Z"), Qt::ISODate);
    for (int i = 0; i < n; ++i) {
        insights::TimelinePoint p;
        p.time = start.addSecs(i * 3600);
        p.views = int(200 + 150 * std::sin(i / 9.0) + (i * 37) % 60);
        p.likes = i % 9;
        data.points.append(p);
    }
    data.value = [](const insights::TimelinePoint& p) { return double(p.views); };
    data.tooltip = [](const insights::TimelinePoint& p) -> QString { return QString::number(p.views) + QStringLiteral(" visualizzazioni"); };
    return data;
}

void BM_InsightsChartPaint(benchmark::State& state) {
    const int n = int(state.range(0));
    const insights::ChartData data = sideBenchChart(n);
    QImage image(568, 160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        insights::paintChart(painter, QSizeF(image.size()), data, n / 2);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_InsightsChartPaint)->Arg(24)->Arg(720)->Unit(benchmark::kMillisecond);

// The chart card under a moving pointer: each step moves the hovered point
// and repaints the widget (its grid, line and labels are kept between paints).
void BM_InsightsChartHover(benchmark::State& state) {
    insights::ChartData data = sideBenchChart(int(state.range(0)));
    InsightsChart chart(data);
    chart.resize(568, 160);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const int n = int(data.points.size());
    int at = 0;
    for (auto _ : state) {
        chart.setHovered(at);
        at = (at + 7) % n;
        image.fill(Qt::transparent);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_InsightsChartHover)->Arg(720)->Unit(benchmark::kMillisecond);

}  // namespace

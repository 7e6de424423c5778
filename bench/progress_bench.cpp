// The progress page at a year of daily weigh-ins (365 points): reading the
// answer and computing the period's statistics; the weight chart laid out
// and painted with its tooltip into an offscreen image; and the page built
// again after a period change (weight and strength sections, with the
// sources answering at once from overrides).

#include "config/app_theme.h"
#include "core/provider_container.h"
#include "models/client_profile.h"
#include "providers/client_data_providers.h"
#include "widgets/app_anim.h"
#include "widgets/progress/progress_charts.h"
#include "widgets/progress/progress_page.h"
#include "widgets/progress/progress_providers.h"
#include "widgets/progress/progress_stats.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

const QDate kBenchToday(2026, 3, 30);

QJsonObject yearOfWeighIns(int days, double drift) {
    QJsonArray data;
    for (int i = days - 1; i >= 0; --i)
        data.append(QJsonObject{{"date", kBenchToday.addDays(-i).toString(Qt::ISODate)},
                                {"weight", 72.0 + drift * i + std::sin(i * 0.7) * 0.4}});
    return {{"data", data}, {"weight_goal", 68.0}};
}

QJsonObject strengthOf(int sessions) {
    QJsonArray upper, lower;
    for (int i = 0; i < sessions; ++i) {
        const QString day = kBenchToday.addDays(-4 * (sessions - i)).toString(Qt::ISODate);
        upper.append(QJsonObject{{"date", day}, {"strength", i * 0.4}});
        if (i % 2) lower.append(QJsonObject{{"date", day}, {"strength", i * 0.3}});
    }
    const QJsonObject categories{{"upper_body", QJsonObject{{"data", upper}, {"progress", sessions * 0.4}, {"trend", "up"}}},
                                 {"lower_body", QJsonObject{{"data", lower}, {"progress", sessions * 0.3}, {"trend", "up"}}}};
    return {{"progress", sessions * 0.35}, {"trend", "up"}, {"categories", categories}};
}

QList<TopLift> liftsOf() {
    QList<TopLift> out;
    for (int i = 0; i < 6; ++i)
        out.append(TopLift{QStringLiteral("Esercizio %1").arg(i), i % 2 ? QStringLiteral("lower_body") : QStringLiteral("upper_body"),
                           90.0 - i * 7, 8, kBenchToday.addDays(-i), 3.5, {70, 74, 78, 82, 86}});
    return out;
}

int periodDays(const QString& period) {
    if (period == QLatin1String("week")) return 7;
    if (period == QLatin1String("quarter")) return 90;
    if (period == QLatin1String("year")) return 365;
    return 30;
}

void BM_StatisticsOfAYear(benchmark::State& state) {
    const QJsonObject history = yearOfWeighIns(365, 0.012);
    for (auto _ : state) {
        const QList<TimePoint> points = parseWeightPoints(history);
        const WeightStats stats = computeWeightStats(points, 68.0, 170, 72.0, kBenchToday);
        benchmark::DoNotOptimize(stats.ratePerWeek);
    }
}
BENCHMARK(BM_StatisticsOfAYear)->Unit(benchmark::kMillisecond);

void BM_WeightChartPaintWithTooltip(benchmark::State& state) {
    TimeSeriesParams params;
    params.series = {ChartSeries{QStringLiteral("Peso"), QColor(0xFF, 0x45, 0x00), parseWeightPoints(yearOfWeighIns(365, 0.012))}};
    params.goalValue = 68.0;
    params.goalLabel = QStringLiteral("Obiettivo 68 kg");
    params.axisLabel = [](double v) -> QString { return QString::number(v, 'f', 1) + QStringLiteral(" kg"); };
    params.tooltipValue = [](double v) -> QString { return formatKg(v); };
    params.fillArea = true;
    params.minSpan = 2;
    const QSizeF canvas(900, 400);
    QImage frame(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        const TimeSeriesLayout layout = layoutTimeSeries(params, canvas);
        const TimeSeriesHover hover = layoutTimeSeriesHover(params, layout, 610.0, 1.0, canvas);
        paintTimeSeries(painter, params, layout, hover, 1.0);
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_WeightChartPaintWithTooltip)->Unit(benchmark::kMillisecond);

// The pointer moving over the complete chart: the kept drawing and a new tooltip.
void BM_WeightChartHoverRepaint(benchmark::State& state) {
    AppAnim::setEnabled(false);  // the reveal is complete at once
    TimeSeriesParams params;
    params.series = {ChartSeries{QStringLiteral("Peso"), QColor(0xFF, 0x45, 0x00), parseWeightPoints(yearOfWeighIns(365, 0.012))}};
    params.goalValue = 68.0;
    params.goalLabel = QStringLiteral("Obiettivo 68 kg");
    params.axisLabel = [](double v) -> QString { return QString::number(v, 'f', 1) + QStringLiteral(" kg"); };
    params.tooltipValue = [](double v) -> QString { return formatKg(v); };
    params.fillArea = true;
    params.minSpan = 2;
    TimeSeriesChart chart(params);
    chart.resize(900, 400);
    chart.show();
    QImage frame(QSize(900, 400), QImage::Format_ARGB32_Premultiplied);
    chart.render(&frame);
    int x = 100;
    for (auto _ : state) {
        x = x >= 880 ? 100 : x + 7;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), chart.mapToGlobal(QPointF(x, 200)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
        chart.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    AppAnim::setEnabled(true);
}
BENCHMARK(BM_WeightChartHoverRepaint)->Unit(benchmark::kMillisecond);

QCoro::Task<QJsonObject> benchHistory(core::Ref&, const QString& period) {
    co_return yearOfWeighIns(periodDays(period), period == QLatin1String("year") ? 0.012 : 0.02);
}
QCoro::Task<QJsonObject> benchStrength(core::Ref&, const QString& period) { co_return strengthOf(periodDays(period) / 4); }
QCoro::Task<QList<TopLift>> benchLifts(core::Ref&, const QString&) { co_return liftsOf(); }
QCoro::Task<ClientProfile> benchProfile(core::Ref&) {
    ClientProfile p;
    p.weight = 72.0;
    p.heightCm = 170;
    p.weightGoal = 68.0;
    co_return p;
}

// One period change: the new answers come at once, so the time is the
// page's own work (statistics, the new figures put on both sections' cards,
// laid out and painted).
void BM_PageRebuildAfterAPeriodChange(benchmark::State& state) {
    core::ProviderContainer container({core::overrideWith(weightHistoryProvider, benchHistory),
                                       core::overrideWith(strengthProgressProvider, benchStrength),
                                       core::overrideWith(topLiftsProvider, benchLifts),
                                       core::overrideWith(clientDataProvider, benchProfile)});
    ProgressPage page(container);
    page.resize(1440, 900);
    page.show();
    QImage frame(QSize(1440, 900), QImage::Format_ARGB32_Premultiplied);
    const QString periods[] = {QStringLiteral("year"), QStringLiteral("quarter")};
    int turn = 0;
    auto settle = [&](int weightBuilds) {
        while (page.weightBuilds() == weightBuilds || page.bodyTargetOpacity() < 1.0) QCoreApplication::processEvents();
    };
    settle(0);
    const int made = page.weightCreations() + page.strengthCreations();
    for (auto _ : state) {
        const int builds = page.weightBuilds();
        page.changePeriod(periods[turn++ % 2]);
        settle(builds);
        page.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        // What the event loop does before it idles: the posted events, then the replaced sections go.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The quarter and the year need cards of the same kind: none is made anew.
    state.counters["sections made anew"] = page.weightCreations() + page.strengthCreations() - made;
}
BENCHMARK(BM_PageRebuildAfterAPeriodChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);  // the program's style, palette and font, as the page is drawn there
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

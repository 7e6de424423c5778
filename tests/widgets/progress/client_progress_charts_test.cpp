// The client progress charts drawn into a picture of a fixed size: where the
// line ends and dots land, the area under the weight line, the diet bars'
// colours by threshold, the strength chart's gap for a missing point, the
// scales and the axis label steps.

#include "widgets/progress/client_progress_charts.h"

#include "config/app_colors.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace charts = client_charts;

namespace {

constexpr int kChartW = 400;
constexpr int kChartH = 200;

QImage chartPicture(const std::function<void(QPainter&, const QSizeF&)>& paint) {
    QImage image(kChartW, kChartH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QSizeF(kChartW, kChartH));
    p.end();
    return image;
}

// Whether the pixel is mostly the colour (opaque enough, each channel near).
bool chartPixelIs(const QImage& image, int x, int y, const QColor& color, int minAlpha = 150) {
    const QColor got = image.pixelColor(x, y);
    return got.alpha() >= minAlpha && std::abs(got.red() - color.red()) < 40 && std::abs(got.green() - color.green()) < 40 &&
           std::abs(got.blue() - color.blue()) < 40;
}

TEST(ClientProgressCharts, WeightLineEndsDotsAndArea) {
    // One value: its dot at x = 30 in the vertical middle of the plot, the area a triangle to (W, B).
    const QImage one = chartPicture([](QPainter& p, const QSizeF& s) { charts::paintWeightChart(p, s, {80}, {"03-01"}); });
    const double B = kChartH - 16, P = kChartH - 20;
    EXPECT_TRUE(chartPixelIs(one, 30, int(B - P / 2), AppColors::primary()));
    const QColor under = one.pixelColor(380, int(B) - 3);
    EXPECT_GT(under.alpha(), 10);
    EXPECT_LT(under.alpha(), 50) << "the area is the accent at a tenth";
    EXPECT_EQ(one.pixelColor(380, 60).alpha(), 0) << "nothing above the line";
    const auto [lo, range] = charts::weightScale({80});
    EXPECT_DOUBLE_EQ(lo, 79.5);
    EXPECT_DOUBLE_EQ(range, 1.0);

    // Two values: the first at x = 30, the last at x = W (its dot's left half shows).
    const QImage two = chartPicture([](QPainter& p, const QSizeF& s) { charts::paintWeightChart(p, s, {70, 72}, {"03-01", "03-02"}); });
    EXPECT_TRUE(chartPixelIs(two, 30, int(B - P * 0.5 / 3), AppColors::primary()));
    EXPECT_TRUE(chartPixelIs(two, kChartW - 2, int(B - P * 2.5 / 3), AppColors::primary()));
    const auto [lo2, range2] = charts::weightScale({70, 72});
    EXPECT_EQ(charts::gridLabels(lo2, range2, 1), (QStringList{"69,5", "70,3", "71,0", "71,8", "72,5"}));
    EXPECT_EQ(charts::gridLabels(79.5, 1, 1), (QStringList{"79,5", "79,8", "80,0", "80,3", "80,5"}));

    const QImage none = chartPicture([](QPainter& p, const QSizeF& s) { charts::paintWeightChart(p, s, {}, {}); });
    EXPECT_EQ(none, chartPicture([](QPainter&, const QSizeF&) {})) << "no values, nothing drawn";
}

TEST(ClientProgressCharts, DietBarsTakeTheColourOfTheirScore) {
    const QList<double> scores{85, 60, 59.9, 0, 120};
    const QImage image = chartPicture([&](QPainter& p, const QSizeF& s) { charts::paintDietChart(p, s, scores, {"a", "b", "c", "d", "e"}); });
    const double B = kChartH - 16, P = kChartH - 20;
    const double slot = (kChartW - 24) / 5.0;
    const auto centre = [&](int i) { return int(24 + slot * i + slot / 2); };
    EXPECT_TRUE(chartPixelIs(image, centre(0), int(B) - 6, QColor::fromRgba(0xFF22C55E), 120));
    EXPECT_TRUE(chartPixelIs(image, centre(1), int(B) - 6, QColor::fromRgba(0xFFFACC15), 120));
    EXPECT_TRUE(chartPixelIs(image, centre(2), int(B) - 6, QColor::fromRgba(0xFFEF4444), 120));
    EXPECT_EQ(image.pixelColor(centre(3), int(B) - 6).alpha(), 0) << "a score of 0 has no bar";
    EXPECT_TRUE(chartPixelIs(image, centre(4), int(B - P) - 4, QColor::fromRgba(0xFF22C55E), 120)) << "120 stands above the plot";
    EXPECT_EQ(image.pixelColor(centre(0), int(B - P * 0.85) - 6).alpha(), 0) << "85 stops at 85 % of the plot";
}

TEST(ClientProgressCharts, StrengthLinesBridgeAMissingPoint) {
    const QColor blue = QColor::fromRgba(0xFF3B82F6);
    const QList<ClientChartSeries> series{{QStringLiteral("Upper"), blue, {100.0, std::nullopt, 110.0}}};
    const auto scale = charts::strengthScale(series);
    ASSERT_TRUE(scale);
    EXPECT_DOUBLE_EQ(scale->first, 98);
    EXPECT_DOUBLE_EQ(scale->second, 14);
    EXPECT_EQ(charts::gridLabels(scale->first, scale->second, 0, QStringLiteral("%")), (QStringList{"98%", "102%", "105%", "109%", "112%"}));
    const QImage image = chartPicture([&](QPainter& p, const QSizeF& s) { charts::paintStrengthChart(p, s, series, {"a", "b", "c"}); });
    const double B = kChartH - 18, P = kChartH - 22;
    const auto y = [&](double v) { return B - P * (v - 98) / 14; };
    const double midX = 30 + (kChartW - 30) / 2.0;
    EXPECT_TRUE(chartPixelIs(image, 31, int(y(100)), blue)) << "the first dot";
    const int segmentY = int((y(100) + y(110)) / 2);
    EXPECT_TRUE(chartPixelIs(image, int(midX), segmentY, blue)) << "one straight segment across the gap";
    EXPECT_FALSE(chartPixelIs(image, int(midX), segmentY - 4, blue)) << "no dot where the point is missing, only the 3 px line";

    const QList<ClientChartSeries> empty{{QStringLiteral("Cardio"), blue, {std::nullopt, std::nullopt}}};
    EXPECT_FALSE(charts::strengthScale(empty));
    EXPECT_EQ(chartPicture([&](QPainter& p, const QSizeF& s) { charts::paintStrengthChart(p, s, empty, {"a", "b"}); }),
              chartPicture([](QPainter&, const QSizeF&) {}));
}

TEST(ClientProgressCharts, ADenseStrengthLineKeepsItsLongSegments) {
    // A year of points a pixel apart, flat at 50 and then at 100 from day 180,
    // with 40 missing days on the top step: the dots make the flat runs, and
    // the rise and the bridge over the missing days are long segments drawn as lines.
    const QColor green = QColor::fromRgba(0xFF22C55E);
    ClientChartSeries line{QStringLiteral("Lower"), green, {}};
    QStringList labels;
    for (int d = 0; d < 365; ++d) {
        labels << QString::number(d);
        line.data << (d >= 250 && d < 290 ? std::nullopt : std::optional<double>(d < 180 ? 50.0 : 100.0));
    }
    const QList<ClientChartSeries> series{line};
    const auto scale = charts::strengthScale(series);
    ASSERT_TRUE(scale);
    const QImage image = chartPicture([&](QPainter& p, const QSizeF& s) { charts::paintStrengthChart(p, s, series, labels); });
    const double B = kChartH - 18, P = kChartH - 22;
    const auto x = [&](int k) { return 30 + (kChartW - 30) * k / 364.0; };

    const auto y = [&](double v) { return B - P * (v - scale->first) / scale->second; };
    // Each dot's ring covers the one before, so a run shows its last dot in the line's colour.
    EXPECT_TRUE(chartPixelIs(image, int(x(179)), int(y(50)), green)) << "the low run's last dot";
    EXPECT_TRUE(chartPixelIs(image, int(x(249)), int(y(100)), green)) << "the dot before the missing days";
    const double riseX = (x(179) + x(180)) / 2;
    EXPECT_TRUE(chartPixelIs(image, int(std::lround(riseX)), int(y(75)), green)) << "the rise between two neighbours";
    EXPECT_FALSE(chartPixelIs(image, int(std::lround(riseX)) + 8, int(y(75)), green)) << "the rise is a line, not a band of dots";
    EXPECT_TRUE(chartPixelIs(image, int(x(270)), int(y(100)), green)) << "the bridge over the missing days";
    EXPECT_FALSE(chartPixelIs(image, int(x(270)), int(y(100)) - 4, green)) << "no dots on the missing days";
}

TEST(ClientProgressCharts, AxisLabelSteps) {
    EXPECT_EQ(charts::axisLabelIndices(12, 5), (QList<int>{0, 3, 6, 9}));
    EXPECT_EQ(charts::axisLabelIndices(12, 6), (QList<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(charts::axisLabelIndices(3, 5), (QList<int>{0, 1, 2}));
    EXPECT_EQ(charts::axisLabelIndices(0, 5), QList<int>());
    EXPECT_EQ(charts::dietBarColor(80).rgba(), 0xFF22C55E);
    EXPECT_EQ(charts::dietBarColor(79.9).rgba(), 0xFFFACC15);
}

}  // namespace

namespace {

// A screen reader reads the chart as a chart named by its caption, its value
// the first and last point, and each point as an item in its share of the width.
TEST(ClientChartViewReader, TheChartIsReadAsItsCaptionAndItsPoints) {
    ClientChartView chart([](QPainter&, const QSizeF&) {});
    chart.resize(300, 120);
    chart.describe(QStringLiteral("Progresso Peso"), {QStringLiteral("12 feb: 65.9 kg"), QStringLiteral("19 feb: 65.1 kg"),
                                                       QStringLiteral("26 feb: 64.4 kg")});
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::Chart);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Progresso Peso"));
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("12 feb: 65.9 kg … 26 feb: 64.4 kg"));
    ASSERT_EQ(reader->childCount(), 3);
    const struct {
        int index;
        const char* name;
    } points[] = {{0, "12 feb: 65.9 kg"}, {1, "19 feb: 65.1 kg"}, {2, "26 feb: 64.4 kg"}};
    int right = 0;
    for (const auto& p : points) {
        QAccessibleInterface* item = reader->child(p.index);
        ASSERT_TRUE(item) << p.index;
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(p.name));
        const QRect place = item->rect().translated(-chart.mapToGlobal(QPoint(0, 0)));
        EXPECT_GE(place.left(), right) << "the points stand in order";
        right = place.right();
    }
    EXPECT_GE(right, 290) << "the last point reaches the chart's end";
}

}  // namespace

// The progress charts' geometry (ticks, labels, the goal, dots, the tooltip
// card), one picture per look, the reveal on the virtual clock and the hover
// from real mouse events.

#include "widgets/progress/progress_charts.h"

#include "config/client_colors.h"
#include "core/clock.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/home_motion.h"
#include "widgets/progress/progress_parts.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString chartKg(double v) {
    const bool whole = std::abs(v - std::round(v)) < 1e-9;
    return QString::number(v, 'f', whole ? 0 : 1) + QStringLiteral(" kg");
}

// Builds the one-series chart the tests start from. Values fall on consecutive days from 1 January
// 2026, so index 1 is the day labelled "2 gen". An empty list still gives a named series, just
// without points, and without a goal the goal label stays empty.
TimeSeriesParams chartWeights(QList<double> values, double minSpan = 2, std::optional<double> goal = std::nullopt) {
    ChartSeries s{QStringLiteral("Peso"), QColor(0xFF, 0x45, 0x00), {}};
    for (int i = 0; i < values.size(); ++i) s.points.append({QDate(2026, 1, 1).addDays(i), values.at(i)});
    TimeSeriesParams p;
    p.series = {s};
    p.goalValue = goal;
    if (goal) p.goalLabel = QStringLiteral("Obiettivo %1 kg").arg(*goal);
    p.axisLabel = chartKg;
    // Unlike the axis formatter, this one keeps one decimal on whole numbers too: 71 reads "71.0
    // kg" in the tooltip and to a screen reader, but "71 kg" on the axis.
    p.tooltipValue = [](double v) -> QString { return QString::number(v, 'f', 1) + QStringLiteral(" kg"); };
    p.fillArea = true;
    p.minSpan = minSpan;
    return p;
}

TEST(ProgressCharts, NiceStepsForAFewTicks) {
    // The expected step is range / target rounded up to a round figure: 0.9 / 4 = 0.225 gives
    // 0.25, and 50 / 3 = 16.7 gives 20. A zero or negative range has no such quotient and falls
    // back to 1.
    const struct {
        int target;
        double range;
        double step;
    } cases[] = {{4, 0.9, 0.25}, {3, 50, 20}, {4, 0, 1}, {3, -2, 1}, {3, 2, 1}, {4, 2, 0.5}, {4, 7, 2}, {4, 1000, 250}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(niceStep(c.target, c.range), c.step) << c.target << " " << c.range;
}

TEST(ProgressCharts, TheValueAxisByDataGoalAndPlotHeight) {
    // lo and hi are the range to be shown, axisMin and axisMax the same range widened to whole
    // steps. Values 70.2 to 70.6 span less than the minimum of 2, so they grow around their
    // middle, 70.4, to 69.4 and 71.4. With steps of 1 the axis runs from 69 to 72, with steps of
    // 0.5 from 69 to 71.5. A goal of 77 stretches 78 to 80 downwards, whereas 60 is too far off
    // and leaves the range alone.
    const struct {
        const char* name;
        QList<double> values;
        std::optional<double> goal;
        double height;
        double lo, hi, axisMin, axisMax;
        TimeSeriesLayout::Goal goalPlace;
    } cases[] = {
        {"one point", {80}, std::nullopt, 180, 79, 81, 79, 81, TimeSeriesLayout::Goal::none},
        {"a short plot", {70.2, 70.6, 70.4}, std::nullopt, 180, 69.4, 71.4, 69, 72, TimeSeriesLayout::Goal::none},
        {"a tall plot", {70.2, 70.6, 70.4}, std::nullopt, 200, 69.4, 71.4, 69, 71.5, TimeSeriesLayout::Goal::none},
        {"a goal far below", {78, 80, 79}, 60, 300, 78, 80, 78, 80, TimeSeriesLayout::Goal::below},
        {"a goal far above", {60, 61, 62}, 80, 300, 60, 62, 60, 62, TimeSeriesLayout::Goal::above},
        {"a goal in range", {78, 80, 79}, 77, 300, 77, 80, 77, 80, TimeSeriesLayout::Goal::inRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeSeriesLayout l = layoutTimeSeries(chartWeights(c.values, 2, c.goal), QSizeF(600, c.height));
        // The checks below read the first and last tick, so an undrawn layout has to stop the test
        // here.
        ASSERT_TRUE(l.drawn);
        EXPECT_NEAR(l.lo, c.lo, 1e-9);
        EXPECT_NEAR(l.hi, c.hi, 1e-9);
        EXPECT_NEAR(l.axisMin, c.axisMin, 1e-9);
        EXPECT_NEAR(l.axisMax, c.axisMax, 1e-9);
        EXPECT_EQ(l.goal, c.goalPlace);
        // The plot keeps 10 px above it and 24 px below for the day labels: a 180 px canvas leaves
        // 146 px of plot, a 200 px one 166 px. That difference is what moves the step from 1 to
        // 0.5 in the table.
        EXPECT_DOUBLE_EQ(l.plot.top(), 10);
        EXPECT_DOUBLE_EQ(l.plot.bottom(), c.height - 24);
        ASSERT_EQ(l.valueLabels.size(), l.ticks.size());
        // The outermost ticks are the ends of the axis themselves, so no part of the plot lies
        // beyond a labelled value.
        EXPECT_DOUBLE_EQ(l.ticks.first(), l.axisMin);
        EXPECT_DOUBLE_EQ(l.ticks.last(), l.axisMax);
        // Labels end 10 px left of the plot, which starts 10 px after the widest one.
        double widest = 0;
        for (const TimeSeriesLayout::Label& label : l.valueLabels) {
            EXPECT_NEAR(label.rect.right(), l.plot.left() - 10, 1e-6);
            EXPECT_GE(label.rect.top(), 0);
            widest = std::max(widest, label.rect.width());
        }
        // The left margin depends on the font's text widths, so it is checked against the measured
        // labels and not against a fixed number of pixels.
        EXPECT_NEAR(l.plot.left(), widest + 10, 1e-6);
        // Pixels grow downwards and values upwards, so the smallest value belongs at the plot's
        // bottom.
        EXPECT_NEAR(l.yOf(l.axisMin), l.plot.bottom(), 1e-6);
        EXPECT_NEAR(l.yOf(l.axisMax), l.plot.top(), 1e-6);
    }
    // A single point sits in the middle with its day under it, centred.
    const TimeSeriesLayout one = layoutTimeSeries(chartWeights({80}), QSizeF(600, 180));
    // With one day the date span is zero and gives no scale for x, hence the centre as a case of
    // its own.
    EXPECT_DOUBLE_EQ(one.points.at(0).at(0).x(), one.plot.center().x());
    ASSERT_EQ(one.dayLabels.size(), 1);
    EXPECT_NEAR(one.dayLabels.at(0).rect.center().x(), one.plot.center().x(), 1e-6);
    EXPECT_EQ(one.dayLabels.at(0).text, QStringLiteral("1 gen"));
    // One list per series, holding the indices of the points that get a dot, not their
    // coordinates.
    EXPECT_EQ(one.dots, (QList<QList<int>>{{0}}));

    // Off-chart below: the pill near the plot's bottom with a downward arrow; above: near the top, upward.
    const TimeSeriesLayout below = layoutTimeSeries(chartWeights({78, 80, 79}, 2, 60), QSizeF(600, 300));
    // The label is optional and dereferenced right below, so its absence must end the test first.
    ASSERT_TRUE(below.goalLabel);
    EXPECT_NEAR(below.goalLabel->rect.bottom(), below.plot.bottom() - 4, 1e-6);
    EXPECT_NEAR(below.goalLabel->rect.right(), below.plot.right() - 4, 1e-6);
    // The pill reaches 18 px further left than its text, which makes room for the arrow beside it.
    EXPECT_NEAR(below.goalPill.left(), below.goalLabel->rect.left() - 18, 1e-6);
    // Three corners, with the apex last: index 2 is compared with a base corner to tell which way
    // the arrow points.
    ASSERT_EQ(below.goalArrow.size(), 3);
    EXPECT_GT(below.goalArrow.at(2).y(), below.goalArrow.at(0).y()) << "the apex points down";
    const TimeSeriesLayout above = layoutTimeSeries(chartWeights({60, 61, 62}, 2, 80), QSizeF(600, 300));
    // The plot starts at 10, so the label sits 2 px inside its top edge.
    EXPECT_DOUBLE_EQ(above.goalLabel->rect.top(), 12);
    EXPECT_LT(above.goalArrow.at(2).y(), above.goalArrow.at(0).y()) << "the apex points up";
    // In range: on the line's y, its label above it and no arrow.
    const TimeSeriesLayout in = layoutTimeSeries(chartWeights({78, 80, 79}, 2, 77), QSizeF(600, 300));
    // The goal line uses the same value-to-pixel mapping as the series, so the two can be compared
    // by eye.
    EXPECT_NEAR(in.goalY, in.yOf(77), 1e-9);
    EXPECT_TRUE(in.goalArrow.isEmpty());
    EXPECT_LT(in.goalLabel->rect.bottom(), in.goalY) << "above the line while there is room";
    EXPECT_GE(in.goalLabel->rect.top(), 10);

    // Too small a canvas draws nothing.
    EXPECT_FALSE(layoutTimeSeries(chartWeights({70, 71}), QSizeF(600, 39)).drawn);
    // One short side is enough: 39 px of width draws nothing even with plenty of height.
    EXPECT_FALSE(layoutTimeSeries(chartWeights({70, 71}), QSizeF(39, 300)).drawn);
    EXPECT_FALSE(layoutTimeSeries(chartWeights({}), QSizeF(600, 300)).drawn);
}

TEST(ProgressCharts, DotsDayLabelsAndTheZeroLine) {
    // The two counts lie on either side of the limit for dots: 31 daily points each get one, 40
    // keep only the last.
    for (const int n : {31, 40}) {
        QList<double> values;
        for (int i = 0; i < n; ++i) values << 70 + (i % 5) * 0.2;
        const TimeSeriesLayout l = layoutTimeSeries(chartWeights(values), QSizeF(700, 260));
        EXPECT_EQ(l.dots.at(0).size(), n == 31 ? 31 : 1) << n << " daily points";
        EXPECT_EQ(l.dots.at(0).last(), n - 1);
        // The last day's label first, at the right edge; the others in order, never closer than 16 px.
        ASSERT_GE(l.dayLabels.size(), 3);
        EXPECT_NEAR(l.dayLabels.first().rect.right(), l.plot.right(), 1e-6);
        // Index 0 holds the last day, out of date order, so neighbours are compared from index 2
        // on. The gap between the latest of the others and the last day is checked separately
        // after the loop.
        for (int i = 2; i < l.dayLabels.size(); ++i)
            EXPECT_GE(l.dayLabels.at(i).rect.left(), l.dayLabels.at(i - 1).rect.right() + 16 - 1e-6);
        EXPECT_LE(l.dayLabels.last().rect.right(), l.dayLabels.first().rect.left() - 16 + 1e-6);
        // A set drops repeats, so it ends up smaller than the list if two labels show the same
        // day.
        QSet<QString> texts;
        for (const auto& d : l.dayLabels) texts.insert(d.text);
        EXPECT_EQ(texts.size(), l.dayLabels.size()) << "no day twice";
    }
    // Strength: 0 stays on the axis.
    TimeSeriesParams strength = chartWeights({2, 4, 6});
    strength.includeZero = true;
    // The values already span 6 - 2 = 4, so the minimum span adds nothing and only includeZero can
    // bring 0 onto the axis.
    strength.minSpan = 4;
    const TimeSeriesLayout z = layoutTimeSeries(strength, QSizeF(600, 300));
    EXPECT_LE(z.axisMin, 0);
    // contains() compares exactly, so the tick has to be a true 0 and not a tiny rounding
    // remainder.
    EXPECT_TRUE(z.ticks.contains(0.0));
}

TEST(ProgressCharts, TheTooltipListsTheDayAndFlipsAtTheRightEdge) {
    const QSizeF canvas(600, 300);
    TimeSeriesParams two = chartWeights({70, 71, 72, 73});
    // The second series has points on days 2 and 4 only. That gives day 2 with both series, day 3
    // with one, and day 4 with both at the right edge.
    ChartSeries lower{QStringLiteral("Parte bassa"), QColor(0x15, 0x80, 0x3D), {{QDate(2026, 1, 2), 1.5}, {QDate(2026, 1, 4), 3}}};
    two.series.first().label = QStringLiteral("Parte alta");
    two.series.append(lower);
    const TimeSeriesLayout l = layoutTimeSeries(two, canvas);

    // Nothing before the reveal ends or without a pointer.
    EXPECT_FALSE(layoutTimeSeriesHover(two, l, std::nullopt, 1, canvas).shown);
    // The pointer is exactly on a day here, so the unfinished reveal alone keeps the tooltip away.
    EXPECT_FALSE(layoutTimeSeriesHover(two, l, l.xOf(QDate(2026, 1, 2)), 0.5, canvas).shown);

    // A day of both series: two lines, each named, with swatches; the anchor on the higher point.
    const TimeSeriesHover both = layoutTimeSeriesHover(two, l, l.xOf(QDate(2026, 1, 2)) + 3, 1, canvas);
    ASSERT_TRUE(both.shown);
    EXPECT_EQ(both.header.text, QStringLiteral("2 gen"));
    ASSERT_EQ(both.lines.size(), 2);
    EXPECT_EQ(both.lines.at(0).text, QStringLiteral("Parte alta  71.0 kg"));
    EXPECT_EQ(both.lines.at(1).text, QStringLiteral("Parte bassa  1.5 kg"));
    EXPECT_DOUBLE_EQ(both.swatch, 14);
    EXPECT_EQ(both.marks.size(), 2);
    // The smaller y is the higher point on screen, here the 71 kg one.
    EXPECT_DOUBLE_EQ(both.anchor.y(), std::min(both.marks.at(0).y(), both.marks.at(1).y()));
    EXPECT_DOUBLE_EQ(both.card.left(), both.guideX + 12) << "to the right of the guide";
    // The card is as wide as its widest row plus 20 px of padding. The 14 px swatch counts for the
    // value lines but not for the header, so a long header can set the width without it.
    EXPECT_NEAR(both.card.width(), std::max(both.header.rect.width(), std::max(both.lines.at(0).rect.width(), both.lines.at(1).rect.width()) + 14) + 20, 1e-6);
    EXPECT_GE(both.card.top(), l.plot.top());
    EXPECT_LE(both.card.bottom(), l.plot.bottom() + 1e-6);

    // A day of one series only: one line, still named, without a swatch.
    const TimeSeriesHover one = layoutTimeSeriesHover(two, l, l.xOf(QDate(2026, 1, 3)), 1, canvas);
    ASSERT_EQ(one.lines.size(), 1);
    EXPECT_EQ(one.lines.at(0).text, QStringLiteral("Parte alta  72.0 kg"));
    EXPECT_DOUBLE_EQ(one.swatch, 0);

    // At the right edge the card flips to the left of the guide and stays 2 px inside.
    const TimeSeriesHover edge = layoutTimeSeriesHover(two, l, canvas.width() - 1, 1, canvas);
    ASSERT_TRUE(edge.shown);
    EXPECT_EQ(edge.day, QDate(2026, 1, 4));
    EXPECT_NEAR(edge.card.right(), edge.guideX - 12, 1e-6);
    EXPECT_LE(edge.card.right(), canvas.width() - 2);
    EXPECT_GE(edge.card.left(), 2);
}

// A screen reader finds the chart by its series, reads a summary of the
// figures as its value and each point as an item where it is drawn.
TEST(ProgressCharts, AScreenReaderReadsTheSeriesASummaryAndEachPoint) {
    // The second series gets a single point, for which the summary gives one figure instead of a
    // "da ... a ..." range.
    TimeSeriesParams two = chartWeights({70, 71});
    two.series.first().label = QStringLiteral("Parte alta");
    two.series.append(ChartSeries{QStringLiteral("Parte bassa"), QColor(0x15, 0x80, 0x3D), {{QDate(2026, 1, 2), 1.5}}});
    struct Case {
        const char* what;
        TimeSeriesParams params;
        const char* name;
        const char* value;
        QStringList items;
    } cases[] = {
        {"one series with a goal", chartWeights({75, 74.5, 72.5}, 2, 70), "Peso",
         "Peso: da 75.0 kg (1 gen) a 72.5 kg (3 gen); obiettivo Obiettivo 70 kg",
         {"Peso, 1 gen: 75.0 kg", "Peso, 2 gen: 74.5 kg", "Peso, 3 gen: 72.5 kg"}},
        {"two series, one of a single point", two, "Parte alta, Parte bassa",
         "Parte alta: da 70.0 kg (1 gen) a 71.0 kg (2 gen); Parte bassa: 1.5 kg (2 gen)",
         {"Parte alta, 1 gen: 70.0 kg", "Parte alta, 2 gen: 71.0 kg", "Parte bassa, 2 gen: 1.5 kg"}},
        {"no points", chartWeights({}), "Peso", "nessun dato", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeSeriesChart chart(c.params);
        // The chart is never shown in this test, so the size set here is what its layout and the
        // item rectangles work from.
        chart.resize(600, 300);
        // Qt keeps ownership of the interface, so the test must not delete it.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(read->text(QAccessible::Value), QString::fromUtf8(c.value));
        const TimeSeriesLayout layout = chart.currentLayout();
        QStringList items;
        QList<QPointF> drawn;
        // Flattened series by series, the order in which the items are expected, so the n-th item
        // matches the n-th drawn point.
        for (const QList<QPointF>& series : layout.points) drawn << series;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* point = read->child(i);
            // Children of other roles are skipped, so items.size(), not i, is the index of the
            // point being checked.
            if (!point || point->role() != QAccessible::ListItem) continue;
            ASSERT_LT(items.size(), drawn.size());
            // Accessible rectangles are in screen coordinates, hence the mapping of the drawn
            // point from the widget.
            EXPECT_TRUE(point->rect().contains(chart.mapToGlobal(drawn.at(items.size()).toPoint()))) << "where it is drawn";
            items << point->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }
    // New figures: the items follow.
    TimeSeriesChart chart(chartWeights({80}));
    chart.resize(600, 300);
    // The same interface is kept across setParams, so its children must be worked out from the
    // current figures and not from those at the time of the query.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_EQ(read->childCount(), 1);
    chart.setParams(chartWeights({80, 79}));
    EXPECT_EQ(read->childCount(), 2);
    EXPECT_EQ(read->child(1)->text(QAccessible::Name), QStringLiteral("Peso, 2 gen: 79.0 kg"));
}

// One picture per look: the line's colour at its last dot, the page's
// surface in the dot's ring and the tooltip's fill.
TEST(ProgressCharts, EachLookPaintsTheSeriesTheRingsAndTheTooltip) {
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        // The look is shared by the whole process, so it is set before anything is laid out or
        // painted and put back to dark after the loop.
        ClientColors::setLight(light);
        const TimeSeriesParams p = chartWeights({70, 70.8, 70.3, 71.2}, 2, 69.5);
        const QSizeF canvas(600, 300);
        const TimeSeriesLayout l = layoutTimeSeries(p, canvas);
        const TimeSeriesHover h = layoutTimeSeriesHover(p, l, l.xOf(QDate(2026, 1, 2)), 1, canvas);
        QImage image(canvas.toSize(), QImage::Format_ARGB32);
        image.fill(light ? Qt::white : QColor(0x12, 0x12, 0x12));
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            paintTimeSeries(painter, p, l, h, 1);
        }
        const QPointF last = l.points.at(0).last();
        EXPECT_EQ(image.pixelColor(last.toPoint()).rgb(), p.series.at(0).color.rgb()) << "the last point's dot";
        // The line reaches its last point from the left, so 6 px to that side the surface colour
        // shows only if the ring is painted over the line.
        const QColor ring = image.pixelColor(QPointF(last.x() - 6, last.y()).toPoint());
        EXPECT_EQ(ring.rgb(), (light ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12)).rgb()) << "its ring in the surface colour";
        // 5 px from the right edge falls within the card's padding, where no text can colour the
        // pixel.
        const QColor card = image.pixelColor(QPointF(h.card.right() - 5, h.card.center().y()).toPoint());
        EXPECT_EQ(card.rgb(), (light ? QColor(Qt::white) : QColor(0x1E, 0x1E, 0x1E)).rgb()) << "the tooltip's fill";
        // Before the reveal the right part of the plot is still empty.
        QImage early(canvas.toSize(), QImage::Format_ARGB32);
        // A transparent start makes alpha 0 at the last point mean that nothing was painted there,
        // whatever the look.
        early.fill(Qt::transparent);
        {
            QPainter painter(&early);
            paintTimeSeries(painter, p, l, TimeSeriesHover(), 0.2);
        }
        EXPECT_EQ(early.pixelColor(last.toPoint()).alpha(), 0);
    }
    ClientColors::setLight(false);
}

TEST(ProgressCharts, SparklineAndGhostGeometry) {
    const QList<QPointF> flat = Sparkline::pointsFor({5, 5, 5}, QSizeF(100, 40), 1);
    ASSERT_EQ(flat.size(), 3);
    for (const QPointF& pt : flat) EXPECT_DOUBLE_EQ(pt.y(), 20) << "equal values draw a flat line in the middle";
    // Points keep 6 px from the edges: 6 to 94 across a width of 100, and 6 to 34 down a height of
    // 40.
    EXPECT_DOUBLE_EQ(flat.first().x(), 6);
    EXPECT_DOUBLE_EQ(flat.last().x(), 94);
    const QList<QPointF> rise = Sparkline::pointsFor({1, 3}, QSizeF(100, 40), 1);
    EXPECT_DOUBLE_EQ(rise.first().y(), 34);
    EXPECT_DOUBLE_EQ(rise.last().y(), 6);
    // A single value makes no line, so there are no points to draw.
    EXPECT_TRUE(Sparkline::pointsFor({4}, QSizeF(100, 40), 1).isEmpty());

    const QList<QPointF> ghost = GhostChart::pointsFor(QSizeF(324, 150), 1);
    ASSERT_EQ(ghost.size(), 7);
    EXPECT_EQ(ghost.first(), QPointF(12, 136));
    EXPECT_EQ(ghost.last(), QPointF(312, 20));
    // The curve is 136 - 116 * (i / 6)^1.4. At i = 1 that is about 126.6, and the odd index lowers
    // it to about 132.6. The first and last indices, 0 and 6, are even and stay on the curve.
    EXPECT_DOUBLE_EQ(ghost.at(1).y() - (136 - 116 * std::pow(1 / 6.0, 1.4)), 6) << "odd points sit 6 px lower";

    // The smooth path passes through every point.
    const QPainterPath path = smoothPath(rise);
    // A QPainterPath counts one element for the move and three for a cubic curve, so two points
    // give 4 and a lone point gives 1.
    EXPECT_EQ(path.elementCount(), 4);
    EXPECT_EQ(path.currentPosition(), rise.last());
    EXPECT_EQ(smoothPath({QPointF(3, 4)}).elementCount(), 1);
}

// The reveal on the virtual clock, the tooltip once it is complete, and the
// pointer from real mouse events.
class ProgressChartWidgetTest : public ::testing::Test {
protected:
    // The clock goes in before a test creates its widgets, so their animations run on virtual time
    // from the start.
    void SetUp() override { core::Clock::setInstance(&clock); }
    // The widgets go first, while the clock they run on is still installed. Animations are then
    // switched back on for later tests, and the clock is uninstalled before the fixture destroys
    // it.
    void TearDown() override {
        host.reset();
        AppAnim::setEnabled(true);
        core::Clock::setInstance(nullptr);
    }
    core::VirtualClock clock;
    std::unique_ptr<QWidget> host;
    // Owned by host through Qt's parent link, so it dangles once host is reset. It stays null in
    // tests that don't call open().
    TimeSeriesChart* chart = nullptr;
    // Shows a chart in a real window. The reduce flag is set before the chart exists, so the first
    // reveal already follows it. A failed ASSERT in here leaves only this helper, not the calling
    // test.
    void open(bool reduce) {
        host = std::make_unique<QWidget>();
        auto* motion = new HomeMotion(host.get());
        motion->setReduce(reduce);
        chart = new TimeSeriesChart(chartWeights({70, 70.5, 71, 70.2}), host.get());
        host->resize(600, 300);
        chart->setGeometry(0, 0, 600, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get(), testsupport::kWaitMs));
    }
};

TEST_F(ProgressChartWidgetTest, TheRevealRunsOnTheClockAndTheTooltipWaitsForIt) {
    AppAnim::setEnabled(true);
    open(false);
    // Waiting for the window took real time, but the virtual clock hasn't moved, so the reveal is
    // still at its start.
    EXPECT_LT(chart->reveal(), 0.05);
    const QPoint at(int(chart->currentLayout().xOf(QDate(2026, 1, 2))), 150);
    QTest::mouseMove(chart, at);
    // The mouse event arrives through the event loop, so the test waits for it without moving the
    // virtual clock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chart->hoverX().has_value(); }));
    EXPECT_FALSE(chart->currentHover().shown) << "no tooltip while the line draws";
    // At 550 ms the reveal is past half but not finished; the next 600 ms bring the total to 1150
    // ms and complete it.
    clock.advance(550);
    EXPECT_GT(chart->reveal(), 0.5);
    EXPECT_LT(chart->reveal(), 1.0);
    clock.advance(600);
    EXPECT_DOUBLE_EQ(chart->reveal(), 1.0);
    EXPECT_TRUE(chart->currentHover().shown);
    // The same data again keeps the drawing; new data plays it again.
    chart->setParams(chartWeights({70, 70.5, 71, 70.2}));
    EXPECT_DOUBLE_EQ(chart->reveal(), 1.0);
    // Only the last value differs, 70.4 for 70.2, which is enough to count as new data.
    chart->setParams(chartWeights({70, 70.5, 71, 70.4}));
    EXPECT_LT(chart->reveal(), 0.05);
    // The pointer leaving the chart lets go of the point.
    QEvent leave(QEvent::Leave);
    // The leave event is sent straight to the chart, so it is handled before the next check and
    // needs no wait.
    QCoreApplication::sendEvent(chart, &leave);
    EXPECT_FALSE(chart->hoverX().has_value());
}

TEST_F(ProgressChartWidgetTest, UnderReducedMotionTheChartIsCompleteAtOnce) {
    AppAnim::setEnabled(true);
    open(true);
    EXPECT_DOUBLE_EQ(chart->reveal(), 1.0);
    QTest::mouseMove(chart, QPoint(590, 150));
    // The clock is never advanced in this test, so the tooltip can only appear if the chart was
    // complete from the start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chart->currentHover().shown; }));
    EXPECT_EQ(chart->currentHover().day, QDate(2026, 1, 4));
}

// The counting numbers: where they start, the run on the clock, a new value
// from the number on screen, and no motion under the reduce flag.
TEST_F(ProgressChartWidgetTest, CountsRunOnTheClockFromWhereTheyStand) {
    // Up to 20 in size the count starts at 0, beyond that at 90% of the value with its sign kept:
    // 82.4 * 0.9 = 74.16, and -20.5 * 0.9 = -18.45.
    const struct {
        double value;
        double start;
    } starts[] = {{15, 0}, {82.4, 74.16}, {-30, -27}, {20, 0}, {-20.5, -18.45}};
    for (const auto& s : starts) EXPECT_NEAR(ProgressCount::startFor(s.value), s.start, 1e-9) << s.value;

    AppAnim::setEnabled(true);
    host = std::make_unique<QWidget>();
    new HomeMotion(host.get());
    auto* count = new ProgressCount(82.4, [](double v) -> QString { return QString::number(v, 'f', 1); },
                                    ui::TextStyle::of(20, 800), std::nullopt, host.get());
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get(), testsupport::kWaitMs));
    // The start of 74.16 is shown through the formatter, hence "74.2".
    EXPECT_EQ(count->text(), QStringLiteral("74.2"));
    clock.advance(450);
    EXPECT_GT(count->shownNumber(), 74.16);
    EXPECT_LT(count->shownNumber(), 82.4);
    // 450 + 500 = 950 ms in all, by which time the count has reached its value.
    clock.advance(500);
    EXPECT_EQ(count->text(), QStringLiteral("82.4"));
    // Starting from 82.4 and not from 90% of 80, which is 72, keeps the number from jumping when
    // the value changes.
    count->setValue(80);
    EXPECT_EQ(count->text(), QStringLiteral("82.4")) << "a new value runs from the number on screen";
    clock.advance(950);
    EXPECT_EQ(count->text(), QStringLiteral("80.0"));

    // Carried from a count of the same name that showed 70: it runs on from there.
    auto* carried = new ProgressCount(72, [](double v) -> QString { return QString::number(v, 'f', 1); }, ui::TextStyle::of(20, 800),
                                      70.0, host.get());
    // Qt doesn't show a child added to a parent that is already visible, so it needs its own
    // show().
    carried->show();
    // The carried number replaces the usual start, which for 72 would be 64.8.
    EXPECT_EQ(carried->text(), QStringLiteral("70.0"));
    clock.advance(950);
    EXPECT_EQ(carried->text(), QStringLiteral("72.0"));
}

TEST_F(ProgressChartWidgetTest, UnderReducedMotionCountsShowTheirValueAtOnce) {
    AppAnim::setEnabled(true);
    open(true);
    auto* count = new ProgressCount(63.4, [](double v) -> QString { return QString::number(v, 'f', 1); }, ui::TextStyle::of(20, 800),
                                    std::nullopt, host.get());
    count->show();
    // With motion this would begin at 57.06; here the full value stands without the clock being
    // advanced.
    EXPECT_EQ(count->text(), QStringLiteral("63.4"));
}

}  // namespace

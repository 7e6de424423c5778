// The diet onboarding's weight goal chart: where its two ends lie (16 px
// sides, 26 px top and bottom, the weights between min - 1 and max + 1),
// what it paints (the line, the fading area, the rings with the look's
// hole, the dashed placeholder, nothing in a too small area), that it
// repaints only on a changed value, and how a screen reader finds it: a
// chart named for the trajectory, both weights as its value, and the two
// rings as items where they are drawn; nothing but the summary while a
// weight is missing.
#include "widgets/diet/weight_goal_chart.h"

#include "config/window_metrics.h"
#include "utils/number_text.h"

#include "config/client_colors.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace weight_goal_chart_test {

QString kg(double v) { return number_text::fixed(v, 1) + QStringLiteral(" kg"); }

const QColor kGoal(0x22, 0xC5, 0x5E);

TEST(WeightGoalChart, TheEndsLieOnThePlotBetweenTheWeightsWithAMarginOfAKilo) {
    const struct {
        const char* what;
        QSizeF size;
        double current, goal;
        bool drawn, placeholder;
        QPointF start, end;
        double bottom;
    } cases[] = {
        // 388 x 108 plot; lo 71, span 10: 80 kg a tenth below the top, 72 kg a tenth above the bottom.
        {"losing", {420, 160}, 80, 72, true, false, {16, 36.8}, {404, 123.2}, 134},
        {"gaining", {420, 160}, 72, 80, true, false, {16, 123.2}, {404, 36.8}, 134},
        {"the same weight, at mid height", {300, 100}, 65, 65, true, false, {16, 50}, {284, 50}, 74},
        {"no goal: the dashed line at mid height", {420, 160}, 80, 0, true, true, {16, 80}, {404, 80}, 134},
        {"no weight", {420, 160}, 0, 72, true, true, {16, 80}, {404, 80}, 134},
        {"32 px wide: nothing", {32, 160}, 80, 72, false, false, {}, {}, 0},
        {"52 px high: nothing", {420, 52}, 80, 72, false, false, {}, {}, 0},
        {"33 x 53: a plot of 1 px", {33, 53}, 80, 72, true, false, {16, 26.1}, {17, 26.9}, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WeightGoalGeometry g = weightGoalGeometry(c.size, c.current, c.goal);
        EXPECT_EQ(g.drawn, c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(g.placeholder, c.placeholder);
        EXPECT_NEAR(g.start.x(), c.start.x(), 1e-9);
        EXPECT_NEAR(g.start.y(), c.start.y(), 1e-9);
        EXPECT_NEAR(g.end.x(), c.end.x(), 1e-9);
        EXPECT_NEAR(g.end.y(), c.end.y(), 1e-9);
        EXPECT_NEAR(g.bottom, c.bottom, 1e-9);
    }
}

// The chart painted at its logical size into a clear picture.
QImage painted(QSizeF size, double current, double goal) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintWeightGoalChart(p, size, current, goal, kGoal);
    p.end();
    return image;
}

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(WeightGoalChart, ItPaintsTheLineTheFadingAreaAndTwoRingsInTheGoalColour) {
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        const QSizeF size(420, 160);
        const QImage image = painted(size, 80, 72);
        const WeightGoalGeometry g = weightGoalGeometry(size, 80, 72);
        const QColor hole = light ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12);
        for (const QPointF& end : {g.start, g.end}) {
            EXPECT_TRUE(near(image.pixelColor(end.toPoint()), hole)) << "the ring's hole, in the look's background";
            EXPECT_TRUE(near(image.pixelColor((end + QPointF(0, 3)).toPoint()), kGoal)) << "the ring, in the goal colour";
        }
        const QPointF middle = (g.start + g.end) / 2;
        EXPECT_TRUE(near(image.pixelColor(middle.toPoint()), kGoal)) << "the line";
        // The area fades from under the line down to nothing at the plot's bottom; above the line there is none.
        const int underLine = image.pixelColor((middle + QPointF(0, 4)).toPoint()).alpha();
        const int atBottom = image.pixelColor(QPoint(int(middle.x()), int(g.bottom) - 1)).alpha();
        EXPECT_GT(underLine, 20) << "0.28 of the colour at the top of the plot, fading";
        EXPECT_LT(atBottom, underLine);
        EXPECT_LT(atBottom, 8);
        EXPECT_EQ(image.pixelColor((middle - QPointF(0, 20)).toPoint()).alpha(), 0);
    }
    ClientColors::setLight(false);
}

TEST(WeightGoalChart, WithoutBothWeightsOnlyDashesOfSixPxRunAcrossAndATooSmallAreaShowsNothing) {
    const QImage dashed = painted(QSizeF(420, 160), 80, 0);
    // Dashes 16-22, 26-32, 36-42 … at mid height; gaps between.
    for (const int x : {18, 28, 38, 398}) EXPECT_GT(dashed.pixelColor(x, 80).alpha(), 0) << "a dash at " << x;
    for (const int x : {24, 34, 44}) EXPECT_EQ(dashed.pixelColor(x, 80).alpha(), 0) << "a gap at " << x;
    EXPECT_EQ(dashed.pixelColor(210, 60).alpha(), 0) << "no line, area or ring";
    for (const QSizeF small : {QSizeF(32, 160), QSizeF(420, 52)}) {
        const QImage none = painted(small, 80, 72);
        bool any = false;
        for (int y = 0; y < none.height() && !any; ++y)
            for (int x = 0; x < none.width() && !any; ++x) any = none.pixelColor(x, y).alpha() != 0;
        EXPECT_FALSE(any) << small.width() << " x " << small.height();
    }
}

TEST(WeightGoalChart, OnlyAChangedWeightOrColourRepaints) {
    WeightGoalChart chart;
    const struct {
        double current, goal;
        QColor color;
        int requests;
    } steps[] = {
        {80, 72, kGoal, 1}, {80, 72, kGoal, 1}, {80, 72.5, kGoal, 2}, {80.1, 72.5, kGoal, 3},
        {80.1, 72.5, QColor(0xE5, 0x39, 0x35), 4}, {80.1, 72.5, QColor(0xE5, 0x39, 0x35), 4},
    };
    for (const auto& s : steps) {
        chart.setValues(s.current, s.goal, s.color);
        EXPECT_EQ(chart.repaintRequests(), s.requests) << s.current << " " << s.goal;
        EXPECT_EQ(chart.current(), s.current);
        EXPECT_EQ(chart.goal(), s.goal);
        EXPECT_EQ(chart.color(), s.color);
    }
}

TEST(WeightGoalChart, AScreenReaderReadsBothWeightsAndFindsTheRings) {
    const struct {
        const char* what;
        double current, goal;
        QString value;
        QStringList items;
    } cases[] = {
        {"losing", 80, 72.5, "Oggi " + kg(80) + ", obiettivo " + kg(72.5), {"Oggi: " + kg(80), "Obiettivo: " + kg(72.5)}},
        {"gaining", 58.4, 61, "Oggi " + kg(58.4) + ", obiettivo " + kg(61), {"Oggi: " + kg(58.4), "Obiettivo: " + kg(61)}},
        {"no goal yet", 80, 0, "Oggi " + kg(80) + ", obiettivo non indicato", {}},
        {"no weight", 0, 0, QStringLiteral("Peso di oggi non indicato"), {}},
    };
    WeightGoalChart chart;
    chart.resize(420, chart.height());
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_TRUE(read);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chart.setValues(c.current, c.goal, QColor(0x22, 0xC5, 0x5E));
        read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read && read->isValid());
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Traiettoria del peso"));
        EXPECT_EQ(read->text(QAccessible::Value), c.value);
        const double k = WindowMetrics::scale();
        const WeightGoalGeometry g = weightGoalGeometry(QSizeF(chart.width() / k, chart.height() / k), c.current, c.goal);
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* ring = read->child(i);
            ASSERT_TRUE(ring && ring->isValid());
            EXPECT_EQ(ring->role(), QAccessible::ListItem);
            const QPointF centre = (items.isEmpty() ? g.start : g.end) * k;
            EXPECT_TRUE(ring->rect().contains(chart.mapToGlobal(centre.toPoint()))) << "where the ring is drawn";
            items << ring->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }
}

}  // namespace weight_goal_chart_test

// The diet onboarding's weight goal chart as a screen reader finds it: a
// chart named for the trajectory, both weights as its value, and the two
// rings as items where they are drawn; nothing but the summary while a
// weight is missing.
#include "widgets/diet/weight_goal_chart.h"

#include "config/window_metrics.h"
#include "utils/number_text.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace weight_goal_chart_test {

QString kg(double v) { return number_text::fixed(v, 1) + QStringLiteral(" kg"); }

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

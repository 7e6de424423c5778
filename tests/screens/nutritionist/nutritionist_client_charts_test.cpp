// The nutritionist's two small charts as a screen reader finds them: each a
// chart with its name, a summary of its figures as its value, and one item
// per point or bar, placed where it is drawn.
#include "screens/nutritionist/nutritionist_client_charts.h"

#include "utils/number_text.h"

#include <QAccessible>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace nutritionist_client_charts_test {

QString one(double v) { return number_text::fixed(v, 1); }

TEST(NutritionistClientCharts, TheLineAndTheBarsAreReadWithASummaryAndEachFigure) {
    const struct {
        const char* what;
        QList<double> values;
        QString unit;
        QString value;
        QStringList items;
    } lines[] = {
        {"weights", {64.2, 63.9, 63.4}, QStringLiteral(" kg"), "3 misure, da " + one(64.2) + " kg a " + one(63.4) + " kg",
         {"Misura 1: " + one(64.2) + " kg", "Misura 2: " + one(63.9) + " kg", "Misura 3: " + one(63.4) + " kg"}},
        {"one body fat figure", {22.5}, QStringLiteral("%"), "1 misura, " + one(22.5) + "%", {"Misura 1: " + one(22.5) + "%"}},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.what);
        NutriLineChart chart(c.values, QColor(0xFF, 0x45, 0x00), QStringLiteral("Andamento Peso: Peso"), c.unit);
        chart.resize(400, chart.height());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Andamento Peso: Peso"));
        EXPECT_EQ(read->text(QAccessible::Value), c.value);
        const QList<QPointF> drawn = nutri_charts::linePoints(c.values, chart.width(), chart.height());
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* point = read->child(i);
            ASSERT_TRUE(point && point->isValid());
            ASSERT_LT(items.size(), drawn.size());
            // Where it is drawn (the end points sit on the chart's edges: within it).
            const QPoint at(std::clamp(int(drawn.at(items.size()).x()), 0, chart.width() - 1),
                            std::clamp(int(drawn.at(items.size()).y()), 0, chart.height() - 1));
            EXPECT_TRUE(point->rect().contains(chart.mapToGlobal(at))) << "where it is drawn";
            items << point->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }

    const struct {
        const char* what;
        QList<double> values;
        QString value;
        QStringList items;
    } bars[] = {
        {"a week", {72, 80, 65, 91}, QStringLiteral("4 giorni, media 77 su 100, ultimo 91"),
         {"Giorno 1: 72 su 100", "Giorno 2: 80 su 100", "Giorno 3: 65 su 100", "Giorno 4: 91 su 100"}},
        {"one day", {55}, QStringLiteral("1 giorno, 55 su 100"), {"Giorno 1: 55 su 100"}},
        {"none", {}, QStringLiteral("nessun dato"), {}},
    };
    for (const auto& c : bars) {
        SCOPED_TRACE(c.what);
        NutriBarChart chart(c.values, QStringLiteral("Costanza Dieta"));
        chart.resize(400, chart.height());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Costanza Dieta"));
        EXPECT_EQ(read->text(QAccessible::Value), c.value);
        const QList<QRectF> drawn = nutri_charts::barRects(c.values, chart.width(), chart.height());
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* bar = read->child(i);
            ASSERT_TRUE(bar && bar->isValid());
            ASSERT_LT(items.size(), drawn.size());
            EXPECT_TRUE(bar->rect().contains(chart.mapToGlobal(drawn.at(items.size()).center().toPoint()))) << "where it is drawn";
            items << bar->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }
}

// The line's first, last and highest dots are drawn whole: nothing touches the
// chart's outer edge, and each dot is painted on both sides of its centre.
TEST(NutritionistClientCharts, TheLinesDotsAreDrawnWholeInsideTheChart) {
    const struct {
        const char* what;
        QList<double> values;
    } cases[] = {{"rising", {70, 80, 90}}, {"falling", {64.2, 63.9, 63.4, 62.8}}, {"two", {80, 81}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NutriLineChart chart(c.values, QColor(0xFF, 0x45, 0x00), QStringLiteral("Andamento Peso: Peso"), QStringLiteral(" kg"));
        chart.resize(300, chart.height());
        QImage image(chart.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
        int highestRow = -1, leftmost = image.width(), rightmost = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 200) {
                    if (highestRow < 0) highestRow = y;
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        ASSERT_GE(highestRow, 0) << "the line is drawn";
        for (int y = 0; y < image.height(); ++y) {
            EXPECT_FALSE(painted(0, y)) << "left edge, row " << y;
            EXPECT_FALSE(painted(image.width() - 1, y)) << "right edge, row " << y;
        }
        for (int x = 0; x < image.width(); ++x) EXPECT_FALSE(painted(x, 0)) << "top edge, column " << x;
        // The end dots sit close to the edges, not pulled far inwards.
        EXPECT_LE(leftmost, 4);
        EXPECT_GE(rightmost, image.width() - 5);
    }
}

}  // namespace nutritionist_client_charts_test

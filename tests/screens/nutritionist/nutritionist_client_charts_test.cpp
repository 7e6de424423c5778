// The nutritionist's two small charts as a screen reader finds them: each a
// chart with its name, a summary of its figures as its value, and one item
// per point or bar, placed where it is drawn; and as they are painted: every
// point and bar inside the plot, the values and days written on the axes.
#include "screens/nutritionist/nutritionist_client_charts.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "utils/number_text.h"

#include <QAccessible>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace nutritionist_client_charts_test {

// Expected figures go through the project's own number formatter with one decimal, so these tests
// check where a figure is read, not how its decimal sign is written.
QString one(double v) { return number_text::fixed(v, 1); }

// Both charts are checked the same way: build the widget, give it a width, ask Qt for its
// accessible interface, then compare each child with the shape of the same index in chartLayout().
// The layout is what links the two, so the children must follow its order.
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
        // No dates are passed, so the items are numbered from 1. The unit is joined to the figure
        // as it stands, which is why " kg" carries its own space and "%" does not. With a single
        // value the summary drops the "da ... a ..." form.
        NutriLineChart chart(c.values, {}, QColor(0xFF, 0x45, 0x00), QStringLiteral("Andamento Peso: Peso"), c.unit);
        // Only the width is set here; the chart keeps the height it chose for itself. The layout
        // is read after this, since it depends on the size.
        chart.resize(400, chart.height());
        // Qt keeps ownership of the interface, so it is not deleted here, and it must not be used
        // once the chart is gone.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Andamento Peso: Peso"));
        EXPECT_EQ(read->text(QAccessible::Value), c.value);
        // These points are in the widget's own coordinates, while an accessible rect is in screen
        // coordinates, hence the mapToGlobal below.
        const QList<QPointF> drawn = chart.chartLayout().points;
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* point = read->child(i);
            ASSERT_TRUE(point && point->isValid());
            // One name is added per child, so items.size() is the index of the current point. The
            // check stops at() from going past the end if there are more children than points.
            ASSERT_LT(items.size(), drawn.size());
            // Where it is drawn, whole: no point is cut by the chart's edges.
            EXPECT_TRUE(point->rect().contains(chart.mapToGlobal(drawn.at(items.size()).toPoint()))) << "where it is drawn";
            // A rect clipped at the widget's border would come out narrower than the full width,
            // twice px(6), so this catches a first or last point placed too near the edge.
            EXPECT_GE(point->rect().width(), 2 * px(6)) << "the whole point";
            EXPECT_GE(point->rect().height(), 2 * px(6)) << "the whole point";
            items << point->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }

    // The summary has three forms: several days with average and last score, (72 + 80 + 65 + 91) /
    // 4 = 77 and 91; one day with its score alone; and no data. The empty chart must still answer
    // as a chart with a name, but with no children.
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
        NutriBarChart chart(c.values, {}, QStringLiteral("Costanza Dieta"));
        chart.resize(400, chart.height());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Costanza Dieta"));
        EXPECT_EQ(read->text(QAccessible::Value), c.value);
        const QList<QRectF> drawn = chart.chartLayout().bars;
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* bar = read->child(i);
            ASSERT_TRUE(bar && bar->isValid());
            ASSERT_LT(items.size(), drawn.size());
            // The centre of the bar is used, so rounding to whole pixels cannot push the tested
            // point over an edge.
            EXPECT_TRUE(bar->rect().contains(chart.mapToGlobal(drawn.at(items.size()).center().toPoint()))) << "where it is drawn";
            items << bar->text(QAccessible::Name);
        }
        EXPECT_EQ(items, c.items);
    }
}

// A date replaces the number in an item's name, written as day and short month without the year.
// The choice is made item by item: the second bar has a null date and falls back to "Giorno 2",
// counting from its place in the list, while its neighbour keeps its date.
TEST(NutritionistClientCharts, WithDatesTheItemsAreReadByTheirDay) {
    NutriLineChart line({64.2, 63.4}, {QDate(2026, 1, 5), QDate(2026, 1, 12)}, QColor(0xFF, 0x45, 0x00), QStringLiteral("Peso"),
                        QStringLiteral(" kg"));
    NutriBarChart bars({72, 80}, {QDate(2026, 2, 1), QDate()}, QStringLiteral("Costanza Dieta"));
    for (QWidget* chart : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&bars)}) chart->resize(400, chart->height());
    QAccessibleInterface* readLine = QAccessible::queryAccessibleInterface(&line);
    QAccessibleInterface* readBars = QAccessible::queryAccessibleInterface(&bars);
    ASSERT_TRUE(readLine && readBars);
    // The counts are asserted first, because child(1) is used below without a check of its own.
    ASSERT_EQ(readLine->childCount(), 2);
    ASSERT_EQ(readBars->childCount(), 2);
    EXPECT_EQ(readLine->child(0)->text(QAccessible::Name), "5 gen: " + one(64.2) + " kg");
    EXPECT_EQ(readLine->child(1)->text(QAccessible::Name), "12 gen: " + one(63.4) + " kg");
    EXPECT_EQ(readBars->child(0)->text(QAccessible::Name), QStringLiteral("1 feb: 72 su 100"));
    EXPECT_EQ(readBars->child(1)->text(QAccessible::Name), QStringLiteral("Giorno 2: 80 su 100")) << "a day without a date";
}

// The strongest contrast a pixel inside `rect` has with the ground it was painted on.
double inkIn(const QImage& image, const QRectF& rect, const QColor& ground) {
    // The rect is widened to whole pixels and then cut to the image, so pixel() is not asked for a
    // place outside it.
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    // 1 is the ratio of a colour with itself. An empty or unpainted area therefore returns 1 and
    // falls short of the thresholds used below.
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, colors::contrastRatio(QColor(image.pixel(x, y)), ground));
    return best;
}

// The match is loose on purpose of antialiasing: each channel may be up to 39 away, so a pixel
// slightly mixed with the ground still counts as the series colour.
bool near(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
}

// Each case is drawn into an image and checked twice: the layout must place its parts correctly,
// and the pixels at those places must really carry ink. One without the other would miss a label
// laid out but not painted, or one painted where the layout does not say.
TEST(NutritionistClientCharts, EveryPointAndBarStaysInsideThePlotAndTheAxesAreLabelled) {
    const auto days = [](int n, int apart) {
        QList<QDate> out;
        for (int i = 0; i < n; ++i) out << QDate(2026, 1, 5).addDays(i * apart);
        return out;
    };
    // Gives fixed, varied scores from 35 to 100 without a random source: 35, 72, 43, 80 and so on.
    // As 37 and 66 share no factor, the thirty values used below are all different.
    const auto scores = [](int n) {
        QList<double> out;
        for (int i = 0; i < n; ++i) out << 35 + (i * 37) % 66;
        return out;
    };
    // Anchored at both ends, so a year, a capital letter or a full month name fails.
    const QRegularExpression italianDay(QStringLiteral("^[0-9]{1,2} (gen|feb|mar|apr|mag|giu|lug|ago|set|ott|nov|dic)$"));
    const QColor series(0xFF, 0x45, 0x00);
    // The cases aim at the edges of the plot: a lone point, a highest value first with the lowest
    // last, and a score of 120 as the last of thirty narrow bars.
    const struct {
        const char* what;
        bool bars;
        QList<double> values;
        QList<QDate> dates;
        QString unit;
    } cases[] = {
        {"nine weekly weights", false, {66.1, 65.8, 65.9, 65.2, 64.8, 64.9, 64.3, 63.9, 64.0}, days(9, 7), QStringLiteral(" kg")},
        {"one body fat figure", false, {22.5}, days(1, 1), QStringLiteral("%")},
        {"the lowest and highest at the ends", false, {80, 75, 70}, days(3, 14), QStringLiteral(" kg")},
        {"a week of scores", true, {72, 80, 65, 91, 40, 55, 100}, days(7, 1), QString()},
        {"a month of scores, one above 100", true, [&] { QList<double> v = scores(30); v[29] = 120; return v; }(), days(30, 1), QString()},
    };
    // The light or dark setting is global, so it is read before the loops change it and put back
    // at the end for the tests that run later.
    const bool wasLight = ClientColors::isLight();
    for (const bool light : {true, false})
    for (const int width : {260, 640}) {
        // Set before the ground is worked out and before the chart is built, so both belong to the
        // mode named in the trace.
        ClientColors::setLight(light);
        // The card the charts sit on.
        const QColor ground = colors::over(ClientColors::fg(0.03), ClientColors::background());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width) + (light ? ", light" : ", dark"));
            // Held as a QWidget because the two charts are different classes. The layout is copied
            // out inside each branch, where the pointer still has its own type, and after the
            // resize it depends on.
            std::unique_ptr<QWidget> widget;
            nutri_charts::ChartLayout l;
            if (c.bars) {
                auto* chart = new NutriBarChart(c.values, c.dates, QStringLiteral("Costanza Dieta"));
                widget.reset(chart);
                chart->resize(width, chart->height());
                l = chart->chartLayout();
            } else {
                auto* chart = new NutriLineChart(c.values, c.dates, series, QStringLiteral("Peso"), c.unit);
                widget.reset(chart);
                chart->resize(width, chart->height());
                l = chart->chartLayout();
            }
            // The image is as large as the widget, one pixel per layout unit, so layout
            // coordinates can be used directly as pixel positions.
            QImage image(widget->size(), QImage::Format_ARGB32);
            // Filled first, so that whatever the painting leaves untouched has no contrast with
            // the ground.
            image.fill(ground);
            widget->render(&image);
            const QRectF canvas(QPointF(0, 0), QSizeF(widget->size()));

            ASSERT_TRUE(canvas.contains(l.plot));
            if (c.bars) {
                ASSERT_EQ(l.bars.size(), c.values.size());
                for (const QRectF& bar : l.bars) {
                    // This holds for the score of 120 as well, although nutri_charts::barRects
                    // alone lets such a bar rise above the top of its area.
                    EXPECT_TRUE(l.plot.contains(bar)) << "a bar inside the plot";
                    // One pixel is taken off each side so that ink from the bar's border alone is
                    // not enough. A bar under 3 high has almost nothing left after that, so it is
                    // exempt.
                    EXPECT_TRUE(inkIn(image, bar.adjusted(1, 1, -1, -1), ground) >= 1.5 || bar.height() < 3) << "the bar is painted";
                }
            } else {
                ASSERT_EQ(l.points.size(), c.values.size());
                for (const QPointF& p : l.points) {
                    const QRectF dot(p - QPointF(l.dotRadius, l.dotRadius), QSizeF(2 * l.dotRadius, 2 * l.dotRadius));
                    EXPECT_TRUE(l.plot.contains(dot)) << "the whole dot inside the plot";
                    // Both sides of the dot are painted: nothing of it is cut off.
                    const int y = int(std::floor(p.y()));
                    // The samples sit 1.5 inside the dot's radius, on solid colour rather than on
                    // the blended rim.
                    for (const double dx : {-(l.dotRadius - 1.5), l.dotRadius - 1.5}) {
                        const QPoint at(int(std::floor(p.x() + dx)), y);
                        ASSERT_TRUE(image.rect().contains(at)) << "the dot's side is on the chart";
                        EXPECT_TRUE(near(image.pixel(at), series)) << "the dot's side is painted";
                    }
                }
            }

            // The value axis: at least two labels, top to bottom, with their unit, painted and apart.
            ASSERT_GE(l.valueLabels.size(), 2);
            // Grid lines and labels are read with the same index below, so the two lists must be
            // equally long.
            ASSERT_EQ(l.gridY.size(), l.valueLabels.size());
            // Starts at infinity so that the first label passes the falling check without a
            // special case.
            double previous = std::numeric_limits<double>::infinity();
            for (qsizetype i = 0; i < l.valueLabels.size(); ++i) {
                const nutri_charts::ChartLabel& label = l.valueLabels.at(i);
                EXPECT_TRUE(c.unit.isEmpty() || label.text.endsWith(c.unit)) << label.text.toStdString();
                const double value = QString(label.text).remove(c.unit).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                EXPECT_LT(value, previous) << "values fall from the top";
                previous = value;
                EXPECT_TRUE(canvas.contains(label.rect));
                EXPECT_LE(label.rect.right(), l.plot.left()) << "left of the plot";
                EXPECT_GE(inkIn(image, label.rect, ground), 4.5) << "the label is painted, readable";
                // Neighbouring labels may overlap by at most one unit, which leaves room for
                // rounding of the text boxes.
                if (i > 0) EXPECT_GE(label.rect.top(), l.valueLabels.at(i - 1).rect.bottom() - 1) << "labels apart";
                EXPECT_GE(l.gridY.at(i), l.plot.top());
                EXPECT_LE(l.gridY.at(i), l.plot.bottom());
            }
            // The labels fall from top to bottom, so the last is the low end of the axis and the
            // first the high end; together they must enclose the data. This is asked of the lines
            // only, as one bar series holds a score above 100.
            if (!c.bars) {
                const double lowest = *std::min_element(c.values.begin(), c.values.end());
                const double highest = *std::max_element(c.values.begin(), c.values.end());
                EXPECT_LE(QString(l.valueLabels.last().text).remove(c.unit).replace(',', '.').toDouble(), lowest);
                EXPECT_GE(QString(l.valueLabels.first().text).remove(c.unit).replace(',', '.').toDouble(), highest);
            }

            // The days: Italian short dates below the plot, the newest always, apart, painted.
            ASSERT_FALSE(l.dayLabels.isEmpty());
            // When there is no room for each day, labels may be skipped, but not the last one.
            // Dates run oldest to newest, so last() is the newest.
            EXPECT_EQ(l.dayLabels.last().text, nutri_charts::dayText(c.dates.last())) << "the newest day is written";
            if (c.dates.size() > 1) EXPECT_GE(l.dayLabels.size(), 2) << "more than one day for a range";
            for (qsizetype i = 0; i < l.dayLabels.size(); ++i) {
                const nutri_charts::ChartLabel& label = l.dayLabels.at(i);
                EXPECT_TRUE(italianDay.match(label.text).hasMatch()) << label.text.toStdString();
                EXPECT_TRUE(canvas.contains(label.rect));
                EXPECT_GE(label.rect.top(), l.plot.bottom()) << "below the plot";
                EXPECT_GE(inkIn(image, label.rect, ground), 4.5) << "the day is painted, readable";
                // Strictly greater: days side by side need a real gap, or two dates would read as
                // one.
                if (i > 0) EXPECT_GT(label.rect.left(), l.dayLabels.at(i - 1).rect.right()) << "days apart";
            }
        }
    }
    ClientColors::setLight(wasLight);
}

}  // namespace nutritionist_client_charts_test

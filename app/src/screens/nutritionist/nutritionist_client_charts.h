#pragma once
// The client record's two small charts: the weight, body fat or lean mass
// trend as a line over a soft area, and the diet consistency scores as bars
// coloured by their value. Both have a value axis on the left (values with
// their unit, light gridlines) and the days below ("12 gen"); every point and
// bar stays inside the plot. The geometry and the series are plain functions.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace nutri_charts {

// The series of a weight-history answer for a tab ("weight", "bodyfat",
// "composition": "weight", "body_fat_pct", "lean_mass"), values above 0 only
// (null or missing counts as 0). None when "data" is not a list.
std::optional<QList<double>> weightSeries(const QJsonObject& history, const QString& tab);
// The scores of a diet-consistency answer ("health_score", else "score"),
// above 0 only. None when "data" is not a list.
std::optional<QList<double>> scoreSeries(const QJsonObject& consistency);
// The days of the same points ("date", its first ten characters as an ISO
// day), one for each value of the series; an invalid date where a point has
// none.
QList<QDate> weightDates(const QJsonObject& history, const QString& tab);
QList<QDate> scoreDates(const QJsonObject& consistency);

// The value axis of a line: ticks 1, 2, 2.5 or 5 times a power of ten apart,
// from at or below the smallest value to at or above the largest, at least
// `minSpan` wide.
struct ValueAxis {
    double lo = 0, hi = 1, step = 1;
    QList<double> ticks;
};
ValueAxis valueAxis(const QList<double>& values, double minSpan);
// A tick's label: "62 kg", "62,5 kg", "22%".
QString tickText(double value, const QString& unit);
// A day below the plot: "12 gen" ("12 Jan" in English).
QString dayText(const QDate& day);

// Where everything of a chart goes on its canvas.
struct ChartLabel {
    QString text;
    QRectF rect;
};
struct ChartLayout {
    QRectF plot;                     // framed by the gridlines; every point and bar lies inside
    QList<double> gridY;             // one per value label
    QList<ChartLabel> valueLabels;   // left of the plot, top to bottom
    QList<ChartLabel> dayLabels;     // below the plot, left to right, never overlapping
    QList<QPointF> points;           // the line's points (line charts)
    QList<QRectF> bars;              // the bars (bar charts)
    double dotRadius = 3;
};
// `dates` may be shorter than `values` or hold invalid days: those points get no label.
ChartLayout lineLayout(const QList<double>& values, const QList<QDate>& dates, const QString& unit, const QSizeF& canvas,
                       const QFont& font, double unitPx = 1);
// Scores on a 0–100 axis; a value above 100 stops at the top of the plot.
ChartLayout barLayout(const QList<double>& values, const QList<QDate>& dates, const QSizeF& canvas, const QFont& font,
                      double unitPx = 1);

// The line's points on an area: the axis from lo to hi fills its height; one
// point in the middle of the width. Empty when nothing can be drawn.
QList<QPointF> linePoints(const QList<double>& values, const QRectF& area, double lo, double hi);
// The bars on an area: 0.6 of each slot wide, centred, value ÷ 100 of the
// height high, at most the whole height.
QList<QRectF> barRects(const QList<double>& values, const QRectF& area);
// Green from 70, orange from 40, red below.
QColor barColor(double value);
// What a screen reader is told: "6 misure, da 64,2 kg a 63,4 kg" (the line,
// values with one decimal and the unit, "%" without a space), "5 giorni,
// media 72 su 100, ultimo 80" (the bars); "nessun dato" for none.
QString lineSummary(const QList<double>& values, const QString& unit);
QString barSummary(const QList<double>& values);
// One value as the chart's items read it ("64,2 kg", "22,5%").
QString valueText(double value, const QString& unit);
// The font of the axis labels.
QFont axisFont();

}  // namespace nutri_charts

class NutriLineChart : public QWidget, public kit_accessible::PaintedItems {
public:
    // `name` is the chart's name for a screen reader, `unit` follows each value (" kg", "%").
    NutriLineChart(QList<double> values, QList<QDate> dates, QColor color, QString name, QString unit, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }
    nutri_charts::ChartLayout chartLayout() const;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return m_name; }
    QString accessibleContainerValue() const override { return nutri_charts::lineSummary(m_values, m_unit); }
    int accessibleItemCount() const override { return int(m_values.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QList<QDate> m_dates;
    QColor m_color;
    QString m_name;
    QString m_unit;
};

class NutriBarChart : public QWidget, public kit_accessible::PaintedItems {
public:
    NutriBarChart(QList<double> values, QList<QDate> dates, QString name, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }
    nutri_charts::ChartLayout chartLayout() const;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return m_name; }
    QString accessibleContainerValue() const override { return nutri_charts::barSummary(m_values); }
    int accessibleItemCount() const override { return int(m_values.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QList<QDate> m_dates;
    QString m_name;
};

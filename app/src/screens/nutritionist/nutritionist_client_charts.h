#pragma once
// The client record's two small charts, drawn without axes or labels: the
// weight, body fat or lean mass trend as a line over a soft area, and the
// diet consistency scores as bars coloured by their value. The geometry and
// the series are plain functions.

#include <QColor>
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
// The line's points on a w × h area: lo 0.95 × the smallest, hi 1.05 × the
// largest value; one point in the middle of the width. Empty when nothing
// can be drawn.
QList<QPointF> linePoints(const QList<double>& values, double w, double h);
// The bars on a w × h area: 0.6 of each slot wide, centred, value ÷ 100 × h high.
QList<QRectF> barRects(const QList<double>& values, double w, double h);
// Green from 70, orange from 40, red below.
QColor barColor(double value);

}  // namespace nutri_charts

class NutriLineChart : public QWidget {
public:
    NutriLineChart(QList<double> values, QColor color, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QColor m_color;
};

class NutriBarChart : public QWidget {
public:
    explicit NutriBarChart(QList<double> values, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
};

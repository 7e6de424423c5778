#pragma once
// The client record's two small charts, drawn without axes or labels: the
// weight, body fat or lean mass trend as a line over a soft area, and the
// diet consistency scores as bars coloured by their value. The geometry and
// the series are plain functions.

#include "widgets/kit_accessible.h"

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
// What a screen reader is told: "6 misure, da 64,2 kg a 63,4 kg" (the line,
// values with one decimal and the unit, "%" without a space), "5 giorni,
// media 72 su 100, ultimo 80" (the bars); "nessun dato" for none.
QString lineSummary(const QList<double>& values, const QString& unit);
QString barSummary(const QList<double>& values);
// One value as the chart's items read it ("64,2 kg", "22,5%").
QString valueText(double value, const QString& unit);

}  // namespace nutri_charts

class NutriLineChart : public QWidget, public kit_accessible::PaintedItems {
public:
    // `name` is the chart's name for a screen reader, `unit` follows each value (" kg", "%").
    NutriLineChart(QList<double> values, QColor color, QString name, QString unit, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return m_name; }
    QString accessibleContainerValue() const override { return nutri_charts::lineSummary(m_values, m_unit); }
    int accessibleItemCount() const override { return int(m_values.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QColor m_color;
    QString m_name;
    QString m_unit;
};

class NutriBarChart : public QWidget, public kit_accessible::PaintedItems {
public:
    NutriBarChart(QList<double> values, QString name, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return m_name; }
    QString accessibleContainerValue() const override { return nutri_charts::barSummary(m_values); }
    int accessibleItemCount() const override { return int(m_values.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QString m_name;
};

#pragma once
// The three charts of the trainer's client progress tab, drawn with QPainter
// into a box of W × H logical px: the weight as one smoothed line over a
// filled area, the diet scores as bars coloured by threshold, and up to
// three strength lines with gaps for missing points. They draw only from the
// lists they are given; ClientChartView shows one in a widget.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

struct ClientChartSeries {
    QString label;
    QColor color;
    QList<std::optional<double>> data;
};

namespace client_charts {

// A number with a fixed count of decimals, halves rounded up ("70.3" for 70.25).
QString fixedText(double value, int decimals);
// The five value labels of a chart's grid, bottom to top: lo + range × i / 4
// with that many decimals and the suffix ("69.5", "70.3" … or "98%" …).
QStringList gridLabels(double lo, double range, int decimals, const QString& suffix = QString());
// Every label index drawn on an axis: 0, step, 2 × step … with
// step = ceil(count / perAxis) between 1 and count.
QList<int> axisLabelIndices(int count, int perAxis);

void paintWeightChart(QPainter& p, const QSizeF& size, const QList<double>& values, const QStringList& labels);
void paintDietChart(QPainter& p, const QSizeF& size, const QList<double>& values, const QStringList& labels);
void paintStrengthChart(QPainter& p, const QSizeF& size, const QList<ClientChartSeries>& series, const QStringList& labels);

// The scale of the weight chart: lo = smallest - 0.5, range = largest + 0.5 - lo.
std::pair<double, double> weightScale(const QList<double>& values);
// The scale of the strength chart over every non-null value (none without one).
std::optional<std::pair<double, double>> strengthScale(const QList<ClientChartSeries>& series);
// A diet bar's colour by its score: green from 80, yellow from 60, else red.
QColor dietBarColor(double score);

}  // namespace client_charts

// A chart in a widget: the painter gets the widget's whole box. Assistive
// technology reads it as a chart named by its caption, whose value is the
// summary it is given, and whose points are its items.
class ClientChartView : public QWidget, public kit_accessible::PaintedItems {
public:
    using Painter = std::function<void(QPainter&, const QSizeF&)>;
    explicit ClientChartView(Painter painter, QWidget* parent = nullptr);
    // The caption and one line per point (e.g. "12 feb: 65,9 kg"), read in order.
    void describe(const QString& caption, const QStringList& points);

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return m_caption; }
    QString accessibleContainerValue() const override;
    int accessibleItemCount() const override { return int(m_points.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Painter m_painter;
    QString m_caption;
    QStringList m_points;
};

#pragma once
// The weight goal chart of the diet onboarding: a straight line from
// today's weight (left, caption "Oggi") to the goal weight (right, caption
// "Obiettivo") over a fading area, in the goal's colour; both ends are
// rings labelled with their weight. The horizontal axis has no time scale.
// Without both weights only a dashed line runs across the middle; an area
// 32 px wide or 52 px high or smaller shows nothing.
//
// Geometry (logical px): 16 px margins left and right, 26 top and bottom;
// the weights map onto the plot between min - 1 and max + 1 (a span of at
// least 0.5), so equal weights lie at mid height.
//
// Assistive technology reads it as a chart named "Traiettoria del peso"
// whose value says both weights ("Oggi 80,0 kg, obiettivo 72,0 kg"), with
// the two rings as its items.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>

class QPainter;

struct WeightGoalGeometry {
    bool drawn = false;        // false: nothing at all
    bool placeholder = false;  // only the dashed line
    QPointF start;             // today's weight (or the dashed line's start)
    QPointF end;               // the goal (or the dashed line's end)
    double bottom = 0;         // the plot's bottom edge
};

// The chart's points in an area of `size` logical px.
WeightGoalGeometry weightGoalGeometry(const QSizeF& size, double current, double goal);
// Paints the chart into (0, 0, size) of the painter, in logical px; the
// rings' holes and the texts follow the light or dark look.
void paintWeightGoalChart(QPainter& painter, const QSizeF& size, double current, double goal, const QColor& color);

// What the chart says to a screen reader: both weights, or that the goal is missing.
QString weightGoalSummary(double current, double goal);

class WeightGoalChart : public QWidget, public kit_accessible::PaintedItems {
public:
    explicit WeightGoalChart(QWidget* parent = nullptr);
    // Repaints only when a value differs.
    void setValues(double current, double goal, const QColor& color);
    double current() const { return m_current; }
    double goal() const { return m_goal; }
    QColor color() const { return m_color; }
    // How many times the chart was asked to repaint.
    int repaintRequests() const { return m_requests; }

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override;
    QString accessibleContainerValue() const override { return weightGoalSummary(m_current, m_goal); }
    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_current = 0;
    double m_goal = 0;
    QColor m_color;
    int m_requests = 0;
};

#pragma once
// The owner's revenue trend: a header "Ricavi ultimi N mesi" with the last
// month's change against the one before, and a 160 px line chart of the
// monthly totals (a green-to-orange line over an accent area, grid lines at
// thirds of the top value, a large orange dot on the latest month), with the
// short month names under it (every other one from 7 months on, the latest
// always). Pointing at a month shows its label and amount in whole euros.
// Painted with QPainter; renders into an image like on screen. A screen
// reader finds a chart named by its caption whose value sums it up (the
// latest month, its change, the best month) and one item per month ("Mar
// €1250").

#include "models/owner_dashboard_bundle.h"
#include "widgets/kit_accessible.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

class QPainter;

// A small straight arrow up or down (the change badges of the revenue views).
void paintTrendArrow(QPainter& p, const QRectF& box, bool up, const QColor& color);

class RevenueTrendChart : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    static constexpr double kChartHeight = 160;
    static constexpr double kHeaderHeight = 34;
    static constexpr double kLabelBand = 26;
    static constexpr double kTouchThreshold = 10;

    explicit RevenueTrendChart(QList<RevenueMonth> history, QWidget* parent = nullptr);

    const QList<RevenueMonth>& history() const { return m_history; }
    // The top of the value axis in cents: 1.2 × the largest total, or 100 € when none is above 0.
    static qint64 topValueCents(const QList<RevenueMonth>& history);
    // The x values that get a bottom label.
    static QList<int> labelledIndexes(int months);
    // The header's change of the latest month, none without a badge.
    std::optional<double> change() const;
    // Where month i is drawn, in the widget's coordinates.
    QPointF pointAt(int index) const;
    QRectF plotRect() const;
    // The month under a pointer (within the touch threshold), or none.
    std::optional<int> monthAt(const QPointF& position) const;
    std::optional<int> touchedMonth() const { return m_touched; }
    // The tooltip's text for a month: its label, two spaces and "€" + whole euros.
    QString tooltipText(int index) const;
    void setTouchedMonth(std::optional<int> index);
    // The history this chart replaces: each month still present (by its
    // month key) moves from where it was drawn to its new place over
    // 150 ms, linearly; new months stand at their place at once.
    void animateFrom(const QList<RevenueMonth>& previous);
    // Shows another history in place, moving from previous (as animateFrom;
    // the same months again change nothing).
    void setHistory(QList<RevenueMonth> history, const QList<RevenueMonth>& previous);
    // Where month i stands on the value axis at this moment (0 bottom, 1 top).
    double shownFraction(int index) const;

    // The caption: "Ricavi ultimi N mesi".
    QString caption() const;
    // In words, what the chart shows: "ultimo mese Mar €1250, +12% sul mese
    // prima; il più alto Gen €1400".
    QString summary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override { return caption(); }
    QString accessibleContainerValue() const override { return summary(); }
    int accessibleItemCount() const override { return int(m_history.size()); }
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double targetFraction(int index) const;

    QList<RevenueMonth> m_history;
    std::optional<int> m_touched;
    QList<double> m_fromFraction;  // per month, empty: no move
    double m_progress = 1.0;
};

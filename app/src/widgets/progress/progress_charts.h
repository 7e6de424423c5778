#pragma once
// The progress page's charts, painted with QPainter: TimeSeriesChart, an
// interactive line chart of day-stamped series with an optional goal line,
// a hover tooltip and a left-to-right reveal; Sparkline, a small smoothed
// area line of plain numbers; GhostChart, the dashed placeholder curve where
// there is not enough data yet; and ChartReveal, the reveal shared by the
// first two. The geometry is computed apart from the painting
// (layoutTimeSeries, layoutTimeSeriesHover) so that it can be checked.
//
// The reveal runs on the program's clock and is keyed by a hash of the data:
// a rebuild with the same data keeps the finished drawing, new data plays it
// again. Under reduced motion it is complete at once.

#include "widgets/kit_accessible.h"
#include "widgets/progress/progress_stats.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ClockTween;

struct ChartSeries {
    QString label;
    QColor color;
    QList<TimePoint> points;  // oldest first
};

struct TimeSeriesParams {
    QList<ChartSeries> series;
    std::optional<double> goalValue;
    QString goalLabel;
    std::optional<QColor> goalColor;  // none: the success colour
    std::function<QString(double)> axisLabel;
    std::function<QString(double)> tooltipValue;
    bool fillArea = false;
    bool includeZero = false;
    double minSpan = 1;
};

// The tick step for about `target` steps over `range`: 1, 2, 2.5, 5 or 10
// times a power of ten (1 for a range of 0 or less).
double niceStep(int target, double range);
// A path through every point with a horizontal tangent at each (cubic
// segments with both control points at the mid x).
QPainterPath smoothPath(const QList<QPointF>& points);

// Where everything of a TimeSeriesChart goes on a canvas, in device pixels.
struct TimeSeriesLayout {
    struct Label {
        QString text;
        QRectF rect;
    };
    enum class Goal { none, inRange, above, below };
    bool drawn = false;  // false: no point, or a canvas under 40 px either way
    QRectF plot;
    double lo = 0, hi = 0;  // the value range before rounding to the step
    double step = 1;
    double axisMin = 0, axisMax = 1;
    QList<double> ticks;
    QList<Label> valueLabels;  // one per tick
    QList<Label> dayLabels;    // in drawing order; the last day's first
    QDate firstDay, lastDay;
    qint64 spanDays = 0;
    Goal goal = Goal::none;
    double goalY = 0;
    std::optional<Label> goalLabel;
    QRectF goalPill;
    QPolygonF goalArrow;              // off-chart only
    QList<QList<QPointF>> points;     // per series, screen positions
    QList<QList<int>> dots;           // per series, the points with a dot (all up to 31, else the last)
    double unit = 1;                  // device pixels per logical pixel

    double xOf(const QDate& day) const;
    double yOf(double value) const;
};

// Geometry of the hover: the guide, the marked points and the tooltip card.
struct TimeSeriesHover {
    struct Line {
        QString text;
        QColor color;
        QRectF rect;
    };
    bool shown = false;
    double guideX = 0;
    QDate day;
    QPointF anchor;
    QList<QPointF> marks;       // the points on the guide
    QList<QColor> markColors;
    TimeSeriesLayout::Label header;
    QList<Line> lines;
    double swatch = 0;
    QRectF card;
};

TimeSeriesLayout layoutTimeSeries(const TimeSeriesParams& params, const QSizeF& canvas);
// Only with a pointer x, the reveal complete and some point to show.
TimeSeriesHover layoutTimeSeriesHover(const TimeSeriesParams& params, const TimeSeriesLayout& layout,
                                      std::optional<double> hoverX, double reveal, const QSizeF& canvas);

// Paints the chart (series revealed up to `reveal`, 0..1) with its hover:
// the grid, labels, goal and series, then the guide and the tooltip.
void paintTimeSeries(QPainter& painter, const TimeSeriesParams& params, const TimeSeriesLayout& layout,
                     const TimeSeriesHover& hover, double reveal);
void paintTimeSeriesBase(QPainter& painter, const TimeSeriesParams& params, const TimeSeriesLayout& layout, double reveal);
void paintTimeSeriesHover(QPainter& painter, const TimeSeriesLayout& layout, const TimeSeriesHover& hover);

// The reveal progress of one chart: animated 0 → 1 over 1100 ms (ease-out
// cubic) whenever the key changes; 1 at once under reduced motion.
class ChartReveal : public QObject {
    Q_OBJECT
public:
    explicit ChartReveal(QWidget* owner);
    // A new key starts the reveal again; the same key keeps it.
    void setKey(size_t key);
    double progress() const { return m_progress; }
    bool running() const;
    // Jumps to the complete drawing.
    void finish();

Q_SIGNALS:
    void changed();

private:
    QWidget* m_owner;
    ClockTween* m_tween = nullptr;
    std::optional<size_t> m_key;
    double m_progress = 0;
};

// A screen reader finds a chart named by its series whose value sums them
// up (each series from its first to its last point, the goal) and one item
// per point ("Peso, 12 mar: 72,5 kg") where it is drawn.
class TimeSeriesChart : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    explicit TimeSeriesChart(TimeSeriesParams params, QWidget* parent = nullptr);
    // New data in place: the reveal replays only when the data key changes.
    void setParams(TimeSeriesParams params);
    const TimeSeriesParams& params() const { return m_params; }
    std::optional<double> hoverX() const { return m_hoverX; }
    double reveal() const;
    // A rebuilt chart of the same data keeps the reveal its predecessor
    // had finished.
    void carryReveal(size_t key, double progress);
    // The hash of every point of every series and the goal.
    static size_t dataKey(const TimeSeriesParams& params);
    TimeSeriesLayout currentLayout() const;
    TimeSeriesHover currentHover() const;
    // In words: "Peso: da 75 kg (1 feb) a 72,5 kg (12 mar); obiettivo 70 kg".
    QString summary() const;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    QString accessibleContainerName() const override;
    QString accessibleContainerValue() const override { return summary(); }
    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void setHover(std::optional<double> x);
    // What the kept drawing depends on: data, size, look, accent, scale.
    size_t lookKey() const;
    TimeSeriesParams m_params;
    QPixmap m_cache;  // the complete drawing without the hover
    size_t m_cacheKey = 0;
    ChartReveal* m_reveal;
    std::optional<double> m_hoverX;
    bool m_dragging = false;
    std::optional<QPointF> m_pressAt;
};

class Sparkline : public QWidget {
    Q_OBJECT
public:
    // height <= 0: fills the height its parent gives it.
    Sparkline(QList<double> values, QColor color, double height, QWidget* parent = nullptr);
    void setValues(QList<double> values);
    const QList<double>& values() const { return m_values; }
    double reveal() const;
    // The points drawn on a canvas (none under two values).
    static QList<QPointF> pointsFor(const QList<double>& values, const QSizeF& canvas, double unit);
    // Draws a sparkline into a box, revealed up to `progress`.
    static void paintValues(QPainter& painter, const QRectF& box, const QList<double>& values, const QColor& color,
                            double progress);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    QColor m_color;
    ChartReveal* m_reveal;
};

class GhostChart : public QWidget {
    Q_OBJECT
public:
    // height <= 0: fills the height its parent gives it.
    explicit GhostChart(double height, QWidget* parent = nullptr);
    void setOpacityFactor(double opacity);
    // The seven points of the rising zig-zag on a canvas.
    static QList<QPointF> pointsFor(const QSizeF& canvas, double unit);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_opacity = 1;
};

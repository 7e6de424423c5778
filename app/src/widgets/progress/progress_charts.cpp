/*
 * Lays out and paints the progress charts: a time series with axes, goal and hover card, a small
 * sparkline, and a faint ghost chart with fixed points. For a time series, layoutTimeSeries turns
 * the data and canvas size into screen geometry, layoutTimeSeriesHover turns a pointer position
 * into a guide and card, and the paint functions draw from those results. The widgets keep little
 * beyond their data, the hover position and a ChartReveal, which restarts the left-to-right reveal
 * when a hash of the data changes. Once the reveal is complete, TimeSeriesChart keeps its base
 * drawing in a pixmap and paints just the hover over it.
 */
#include "widgets/progress/progress_charts.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The colour roles of the charts in the current look.
struct ChartInks {
    // The initialisers read the look at construction, so the painters build a new ChartInks per
    // call; a stored one would keep its old colours after a switch between light and dark.
    QColor grid = ClientColors::fg(0.06);
    QColor axis = ClientColors::textTertiary();
    QColor strong = ClientColors::textPrimary();
    QColor muted = ClientColors::textSecondary();
    QColor surface = ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121212);
    QColor tooltipFill = ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF1E1E1E);
    QColor tooltipBorder = ClientColors::fg(0.12);
    QColor guide = ClientColors::fg(0.18);
    QColor zero = ClientColors::fg(0.22);
};

struct ChartText {
    QFont font;
    double height;  // line height 1.2
};

// The height comes from the size and not from the font's metrics, so layout and painting agree on
// the row pitch: size 11 gives 13.2 units.
ChartText chartText(double size, int weight) {
    return {ui::TextStyle::of(size, weight).font(), 1.2 * size * pxF(1)};
}

double chartTextWidth(const ChartText& t, const QString& text) { return QFontMetricsF(t.font).horizontalAdvance(text); }

void chartDrawText(QPainter& p, const ChartText& t, const QRectF& rect, const QString& text, const QColor& color,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(t.font);
    p.setPen(color);
    // The rects are as wide as the measured text, so clipping to them could cut the edge of a
    // glyph; TextDontClip lets it run over.
    p.drawText(rect, int(align) | Qt::TextDontClip, text);
}

// A pill behind a label.
void chartPill(QPainter& p, const QRectF& rect, const QColor& surface, double unit) {
    p.setPen(Qt::NoPen);
    p.setBrush(colors::withAlpha(surface, 0.92));
    p.drawRoundedRect(rect, 6 * unit, 6 * unit);
}

// A dot on a ring of the surface colour.
void chartDot(QPainter& p, const QPointF& at, double ring, double dot, const QColor& surface, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(surface);
    // The ring goes down first: it cuts a gap into the line beneath, and the dot then fills its
    // middle.
    p.drawEllipse(at, ring, ring);
    p.setBrush(color);
    p.drawEllipse(at, dot, dot);
}

// Points closer than 4 px apart (a year of days): a curve through them
// would look like straight segments and cost many times as much to stroke.
bool chartDense(const QList<QPointF>& points) {
    // With fewer than two points there is no spacing to measure, and the division below would be
    // by zero for a single one.
    if (points.size() < 2) return false;
    // This is the average spacing, taken from the first and last point, so the points are expected
    // in day order. With a scale of 1, 365 points over 700 px are 700 / 364 = 1.9 px apart and
    // count as dense.
    return (points.last().x() - points.first().x()) / double(points.size() - 1) < 4 * pxF(1);
}

// The line through the screen points: smoothed, or straight when dense.
QPainterPath chartLine(const QList<QPointF>& points) {
    // A dense list has at least two points, so first() below is never reached with an empty one;
    // smoothPath handles empty lists itself.
    if (!chartDense(points)) return smoothPath(points);
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i) path.lineTo(points.at(i));
    return path;
}

// Shifting the seed into the sum makes the result depend on order: the same values mixed in
// another sequence give another key.
size_t chartMix(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

// --- geometry ---------------------------------------------------------------------------------

double niceStep(int target, double range) {
    // The logarithm below needs a positive number, so an empty range or target gets a step of 1.
    if (range <= 0 || target <= 0) return 1;
    const double raw = range / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The raw step is reduced to a factor from 1 up to 10 and rounded up to 1, 2, 2.5, 5 or 10.
    // For a range of 7 and a target of 4, raw is 1.75, magnitude 1, and the step becomes 2.
    const double f = raw / magnitude;
    if (f <= 1) return magnitude;
    if (f <= 2) return 2 * magnitude;
    if (f <= 2.5) return 2.5 * magnitude;
    if (f <= 5) return 5 * magnitude;
    return 10 * magnitude;
}

QPainterPath smoothPath(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i) {
        const QPointF& a = points.at(i - 1);
        const QPointF& b = points.at(i);
        const double m = (a.x() + b.x()) / 2;
        // Both control points sit at the middle x, one at the height of each end. The curve is
        // therefore level at the points and stays between the two values, so it shows no peak that
        // the data lacks.
        path.cubicTo(QPointF(m, a.y()), QPointF(m, b.y()), b);
    }
    return path;
}

double TimeSeriesLayout::xOf(const QDate& day) const {
    // With a single day there is no span to divide by, so its points stand in the middle of the
    // plot.
    if (spanDays == 0) return plot.center().x();
    return plot.left() + double(firstDay.daysTo(day)) / double(spanDays) * plot.width();
}

double TimeSeriesLayout::yOf(double value) const {
    // Needs axisMax above axisMin, which layoutTimeSeries ensures before its first call. Screen y
    // grows downwards, so axisMin lands on the plot's bottom.
    return plot.bottom() - (value - axisMin) / (axisMax - axisMin) * plot.height();
}

TimeSeriesLayout layoutTimeSeries(const TimeSeriesParams& params, const QSizeF& canvas) {
    TimeSeriesLayout l;
    const double u = pxF(1);
    l.unit = u;
    const double W = canvas.width(), H = canvas.height();
    bool any = false;
    double dataMin = 0, dataMax = 0;
    for (const ChartSeries& s : params.series)
        for (const TimePoint& p : s.points) {
            // The first point sets both ends. Starting from the initial 0 instead would pull the
            // value range of a series around 70 down to zero.
            if (!any) {
                dataMin = dataMax = p.value;
                l.firstDay = l.lastDay = p.date;
                any = true;
            }
            dataMin = std::min(dataMin, p.value);
            dataMax = std::max(dataMax, p.value);
            l.firstDay = std::min(l.firstDay, p.date);
            l.lastDay = std::max(l.lastDay, p.date);
        }
    // This return comes before drawn is set and before points is filled, so a caller must test
    // drawn before it uses the plot or indexes the points.
    if (!any || W < 40 * u || H < 40 * u) return l;
    l.drawn = true;

    // The value axis.
    const double span = std::max(dataMax - dataMin, params.minSpan);
    double lo = dataMin, hi = dataMax;
    bool goalInRange = false;
    if (params.goalValue) {
        const double g = *params.goalValue;
        // A goal joins the axis when it lies within 1.5 spans of the data. For values from 70 to
        // 74 and a minSpan of 2, the span is 4 and the reach 6: a goal of 65 stretches the axis,
        // while 60 would flatten the line and is shown as a label with an arrow instead.
        const double distance = g > dataMax ? g - dataMax : (g < dataMin ? dataMin - g : 0);
        goalInRange = distance <= 1.5 * span;
        if (goalInRange) {
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    }
    if (params.includeZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    // Widens a flat or nearly flat range around its centre, so that tiny changes don't fill the
    // whole height: a lone value of 70 with a minSpan of 2 gets 69 to 71.
    if (hi - lo < params.minSpan) {
        const double centre = (lo + hi) / 2;
        lo = centre - params.minSpan / 2;
        hi = centre + params.minSpan / 2;
    }
    l.lo = lo;
    l.hi = hi;
    const double plotTop = 10 * u, plotBottom = H - 24 * u;
    const double plotHeight = H - 34 * u;
    // Taller plots aim for 4 steps, lower ones for 3. Rounding the ends outwards can add to that:
    // 70.3 to 74.1 with a target of 4 gives a step of 1, an axis from 70 to 75 and six ticks.
    l.step = niceStep(plotHeight >= 160 * u ? 4 : 3, hi - lo);
    l.axisMin = std::floor(lo / l.step) * l.step;
    l.axisMax = std::ceil(hi / l.step) * l.step;
    // Without a minSpan, a flat series on a multiple of the step gives equal ends, such as 70 and
    // 70. One more step keeps yOf from dividing by zero.
    if (l.axisMax - l.axisMin < l.step) l.axisMax = l.axisMin + l.step;
    // Adding the step repeatedly gathers rounding error, so the small tolerance keeps the last
    // tick from being missed, and rounding to four decimals turns 0.30000000000000004 into 0.3.
    for (double t = l.axisMin; t <= l.axisMax + 0.001 * l.step; t += l.step) l.ticks.append(std::round(t * 1e4) / 1e4);

    const ChartText axis = chartText(11, 500);
    double widest = 0;
    QStringList tickTexts;
    for (double t : l.ticks) {
        tickTexts << (params.axisLabel ? params.axisLabel(t) : QString::number(t));
        widest = std::max(widest, chartTextWidth(axis, tickTexts.last()));
    }
    // The plot's left edge depends on the widest value label, so the tick texts are measured
    // before the plot is set, and xOf and yOf can be used only after it.
    const double plotLeft = widest + 10 * u, plotRight = W - 6 * u;
    l.plot = QRectF(QPointF(plotLeft, plotTop), QPointF(plotRight, plotBottom));
    for (int i = 0; i < l.ticks.size(); ++i) {
        const double y = l.yOf(l.ticks.at(i));
        const double w = chartTextWidth(axis, tickTexts.at(i));
        // Labels are centred on their tick but kept inside the canvas. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow.
        const double top = std::clamp(y - axis.height / 2, 0.0, std::max(0.0, H - axis.height));
        l.valueLabels.append({tickTexts.at(i), QRectF(plotLeft - 10 * u - w, top, w, axis.height)});
    }

    // The time axis and its day labels.
    l.spanDays = l.firstDay.daysTo(l.lastDay);
    const double dayTop = plotBottom + 7 * u;
    if (l.spanDays == 0) {
        const QString text = shortDate(l.lastDay);
        const double w = chartTextWidth(axis, text);
        l.dayLabels.append({text, QRectF(l.plot.center().x() - w / 2, dayTop, w, axis.height)});
    } else {
        const QString lastText = shortDate(l.lastDay);
        const double lastW = chartTextWidth(axis, lastText);
        const QRectF lastRect(plotRight - lastW, dayTop, lastW, axis.height);
        // The last day is placed first, flush right, and the other labels give way to it, so the
        // newest date is shown however tight the axis gets.
        l.dayLabels.append({lastText, lastRect});
        // One label slot takes 84 units. A plot 420 wide has 5 slots, so a span of 30 days gets
        // ceil(30 / 4) = 8 days between labels: days 0, 8, 16 and 24, then the last day. With
        // fewer than 3 slots the step is the whole span, leaving at most the first and last day.
        const int slots = int(std::floor(l.plot.width() / (84 * u)));
        const qint64 stepDays =
            std::max<qint64>(1, qint64(std::ceil(double(l.spanDays) / double(slots < 3 ? 1 : slots - 1))));
        // Holds the texts and not the days, because two dates that read the same would look like a
        // repeated label.
        QSet<QString> seen{lastText};
        std::optional<double> previousEnd;
        for (qint64 k = 0; k <= l.spanDays; k += stepDays) {
            const QDate day = l.firstDay.addDays(k);
            if (day > l.lastDay) break;
            // Leaves out a day too near the last one. With a step of 8 the limit is 4.8 days, so
            // day 24 of 30 stays and day 26 would go.
            if (double(day.daysTo(l.lastDay)) < 0.6 * double(stepDays)) continue;
            const QString text = shortDate(day);
            if (seen.contains(text)) continue;
            seen.insert(text);
            const double w = chartTextWidth(axis, text);
            const double x = std::clamp(l.xOf(day) - w / 2, plotLeft, std::max(plotLeft, plotRight - w));
            // Clamping at the left edge can push a label towards its neighbour, so the 16 unit gap
            // is checked against the label that was really placed, not against the day step.
            if (previousEnd && x < *previousEnd + 16 * u) continue;
            if (x + w > lastRect.left() - 16 * u) continue;
            l.dayLabels.append({text, QRectF(x, dayTop, w, axis.height)});
            previousEnd = x + w;
        }
    }

    // The goal.
    if (params.goalValue) {
        const ChartText goalText = chartText(11, 600);
        const double w = chartTextWidth(goalText, params.goalLabel);
        if (goalInRange) {
            l.goal = TimeSeriesLayout::Goal::inRange;
            l.goalY = l.yOf(*params.goalValue);
            if (!params.goalLabel.isEmpty()) {
                // The goal's text sits just above its line, and moves below it when it would rise
                // over the plot's top at 10 units.
                double top = l.goalY - goalText.height - 5 * u;
                if (top < 10 * u) top = l.goalY + 5 * u;
                const QRectF rect(plotRight - 4 * u - w, top, w, goalText.height);
                l.goalLabel = TimeSeriesLayout::Label{params.goalLabel, rect};
                l.goalPill = rect.adjusted(-6 * u, -2 * u, 6 * u, 2 * u);
            }
        } else if (!params.goalLabel.isEmpty()) {
            // The goal lies too far from the data to be drawn to scale, so its label goes to the
            // top or bottom right corner with an arrow pointing the way.
            const bool above = *params.goalValue > l.axisMax;
            l.goal = above ? TimeSeriesLayout::Goal::above : TimeSeriesLayout::Goal::below;
            const double top = above ? 12 * u : plotBottom - goalText.height - 4 * u;
            const QRectF rect(plotRight - w - 4 * u, top, w, goalText.height);
            l.goalLabel = TimeSeriesLayout::Label{params.goalLabel, rect};
            // The pill reaches 18 units to the left, not 6, to make room for the arrow, which is
            // centred 9 units before the text.
            l.goalPill = rect.adjusted(-18 * u, -2 * u, 6 * u, 2 * u);
            const double cx = rect.left() - 9 * u, my = rect.center().y();
            if (above) {
                l.goalArrow << QPointF(cx - 4 * u, my + 2.5 * u) << QPointF(cx + 4 * u, my + 2.5 * u)
                            << QPointF(cx, my - 3.5 * u);
            } else {
                l.goalArrow << QPointF(cx - 4 * u, my - 2.5 * u) << QPointF(cx + 4 * u, my - 2.5 * u)
                            << QPointF(cx, my + 3.5 * u);
            }
        }
    }

    // An empty series still adds an empty list, so points and dots keep the same index as
    // params.series; painting, hover and accessibility rely on that.
    for (const ChartSeries& s : params.series) {
        QList<QPointF> screen;
        screen.reserve(s.points.size());
        for (const TimePoint& p : s.points) screen.append(QPointF(l.xOf(p.date), l.yOf(p.value)));
        l.points.append(screen);
        QList<int> dots;
        // Up to 31 points all get a dot; from 32 on just the last one does. For an empty series
        // the loop starts at 0 and ends at once.
        for (int i = screen.size() <= 31 ? 0 : int(screen.size()) - 1; i < screen.size(); ++i) dots.append(i);
        l.dots.append(dots);
    }
    return l;
}

TimeSeriesHover layoutTimeSeriesHover(const TimeSeriesParams& params, const TimeSeriesLayout& l,
                                      std::optional<double> hoverX, double reveal, const QSizeF& canvas) {
    TimeSeriesHover h;
    // The hover waits for the reveal to finish, so the card can't show a point that the sweep has
    // not reached yet.
    if (!hoverX || reveal < 1 || !l.drawn) return h;
    const double u = l.unit;
    int bestSeries = -1, bestPoint = -1;
    double bestDistance = 0;
    for (int s = 0; s < l.points.size(); ++s)
        for (int i = 0; i < l.points.at(s).size(); ++i) {
            const double d = std::abs(l.points.at(s).at(i).x() - *hoverX);
            // Only the horizontal distance counts, and the strict comparison keeps the earlier
            // series and point on a tie.
            if (bestSeries < 0 || d < bestDistance) {
                bestSeries = s;
                bestPoint = i;
                bestDistance = d;
            }
        }
    if (bestSeries < 0) return h;
    h.shown = true;
    h.guideX = l.points.at(bestSeries).at(bestPoint).x();
    h.day = params.series.at(bestSeries).points.at(bestPoint).date;
    double anchorY = l.plot.bottom();
    bool anchored = false;
    const bool named = params.series.size() >= 2;
    for (int s = 0; s < params.series.size(); ++s) {
        const ChartSeries& series = params.series.at(s);
        for (int i = 0; i < series.points.size(); ++i) {
            const QPointF at = l.points.at(s).at(i);
            // Collects the points of the chosen day from all series, so the card compares them.
            // Two values on that day in one series give two lines.
            if (series.points.at(i).date != h.day || std::abs(at.x() - h.guideX) > 0.5) continue;
            h.marks.append(at);
            h.markColors.append(series.color);
            const QString value =
                params.tooltipValue ? params.tooltipValue(series.points.at(i).value) : QString::number(series.points.at(i).value);
            // The series label is added only when there are several to tell apart. The rect stays
            // empty here and is filled once the card's position is known.
            h.lines.append({named ? series.label + QStringLiteral("  ") + value : value, series.color, QRectF()});
            // The smallest y is the highest mark, so the card is centred on the topmost point of
            // the day.
            anchorY = anchored ? std::min(anchorY, at.y()) : at.y();
            anchored = true;
        }
    }
    anchorY = std::min(anchorY, l.plot.bottom());
    h.anchor = QPointF(h.guideX, anchorY);

    const ChartText head = chartText(11, 600);
    const ChartText line = chartText(12.5, 700);
    const QString headerText = shortDate(h.day);
    const double headerW = chartTextWidth(head, headerText);
    // Nine units of colour bar and a gap of five. A single line needs no key to its colour.
    h.swatch = h.lines.size() >= 2 ? 14 * u : 0;
    double widest = headerW;
    // The 16 units are 7 above the header, 2 between it and the lines, and 7 at the bottom. They
    // must match the offsets used below when the header and lines are placed.
    double height = head.height + 16 * u;
    for (const TimeSeriesHover::Line& ln : h.lines) {
        widest = std::max(widest, chartTextWidth(line, ln.text) + h.swatch);
        height += line.height + 2 * u;
    }
    const double width = widest + 20 * u;
    const double W = canvas.width();
    double left = h.anchor.x() + 12 * u;
    // The card stands to the right of the guide and flips to the left when it would leave the
    // canvas. The clamp below then handles a canvas too narrow for either side.
    if (left + width > W - 2 * u) left = h.anchor.x() - 12 * u - width;
    left = std::clamp(left, 2 * u, std::max(2 * u, W - width - 2 * u));
    // Kept within the plot so that the card doesn't cover the day labels; one taller than the plot
    // starts at the plot's top.
    const double top = std::clamp(h.anchor.y() - height / 2, l.plot.top(), std::max(l.plot.top(), l.plot.bottom() - height));
    h.card = QRectF(left, top, width, height);
    h.header = {headerText, QRectF(left + 10 * u, top + 7 * u, headerW, head.height)};
    double y = top + 9 * u + head.height;
    for (TimeSeriesHover::Line& ln : h.lines) {
        ln.rect = QRectF(left + 10 * u + h.swatch, y, chartTextWidth(line, ln.text), line.height);
        y += line.height + 2 * u;
    }
    return h;
}

// --- painting ---------------------------------------------------------------------------------

void paintTimeSeries(QPainter& p, const TimeSeriesParams& params, const TimeSeriesLayout& l, const TimeSeriesHover& hover,
                     double reveal) {
    // The base goes first, so the guide, marks and card lie over the series.
    paintTimeSeriesBase(p, params, l, reveal);
    paintTimeSeriesHover(p, l, hover);
}

void paintTimeSeriesBase(QPainter& p, const TimeSeriesParams& params, const TimeSeriesLayout& l, double reveal) {
    if (!l.drawn) return;
    const ChartInks ink;
    const double u = l.unit;
    p.setRenderHint(QPainter::Antialiasing);
    const ChartText axis = chartText(11, 500);

    for (int i = 0; i < l.ticks.size(); ++i) {
        const double y = l.yOf(l.ticks.at(i));
        // A tolerance is used because ticks are sums of steps and may miss 0 slightly. The
        // stronger zero line appears only when the chart asks for zero.
        const bool zero = params.includeZero && std::abs(l.ticks.at(i)) < 1e-9;
        p.setPen(QPen(zero ? ink.zero : ink.grid, u));
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        chartDrawText(p, axis, l.valueLabels.at(i).rect, l.valueLabels.at(i).text, ink.axis, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const TimeSeriesLayout::Label& label : l.dayLabels) chartDrawText(p, axis, label.rect, label.text, ink.axis);

    const QColor goalColor = params.goalColor.value_or(ClientColors::success());
    if (l.goal == TimeSeriesLayout::Goal::inRange) {
        p.setPen(QPen(colors::withAlpha(goalColor, 0.75), 1.5 * u, Qt::SolidLine, Qt::FlatCap));
        // Dashes of 5 units with gaps of 5, drawn one by one so that the last can be cut at the
        // plot's right edge.
        for (double x = l.plot.left(); x < l.plot.right(); x += 10 * u)
            p.drawLine(QPointF(x, l.goalY), QPointF(std::min(x + 5 * u, l.plot.right()), l.goalY));
    }
    // Painted before the series, so a line that crosses the label runs over the pill.
    if (l.goalLabel) {
        chartPill(p, l.goalPill, ink.surface, u);
        if (!l.goalArrow.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(goalColor);
            p.drawPolygon(l.goalArrow);
        }
        chartDrawText(p, chartText(11, 600), l.goalLabel->rect, l.goalLabel->text, ink.muted);
    }

    // The series, revealed from the left.
    const double revealX = l.plot.left() + (l.plot.width() + 12 * u) * reveal;
    // The saved state brings the earlier clip back afterwards; otherwise the reveal's clip would
    // also apply to what the caller paints next.
    p.save();
    p.setClipRect(QRectF(0, 0, revealX + 6 * u, p.device()->height()));
    for (int s = 0; s < params.series.size(); ++s) {
        const QList<QPointF>& pts = l.points.at(s);
        const QColor color = params.series.at(s).color;
        if (pts.size() >= 2) {
            const QPainterPath line = chartLine(pts);
            // Filled for a lone series only: several translucent areas would overlap and mix their
            // colours.
            if (params.fillArea && params.series.size() == 1) {
                QPainterPath area = line;
                area.lineTo(pts.last().x(), l.plot.bottom());
                area.lineTo(pts.first().x(), l.plot.bottom());
                area.closeSubpath();
                QLinearGradient fill(0, l.plot.top(), 0, l.plot.bottom());
                fill.setColorAt(0, colors::withAlpha(color, ClientColors::isLight() ? 0.14 : 0.20));
                fill.setColorAt(1, colors::withAlpha(color, 0));
                // The line covers the area's edge: it is filled without antialiasing, which is much cheaper.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.fillPath(area, fill);
                p.setRenderHint(QPainter::Antialiasing, true);
            }
            p.setBrush(Qt::NoBrush);
            // The area still uses the path from chartLine, which for dense points runs through the
            // same straight segments as this polyline, so the fill and the line match.
            if (chartDense(pts)) {
                // At a few pixels per segment a bevel looks as round and strokes far faster.
                p.setPen(QPen(color, 2.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
                p.drawPolyline(QPolygonF(pts));
            } else {
                p.setPen(QPen(color, 2.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPath(line);
            }
        }
        for (int i : l.dots.at(s)) {
            const QPointF at = pts.at(i);
            // A dot appears once the sweep has reached its centre, not with the 6 units by which
            // the clip runs ahead.
            if (at.x() > revealX) continue;
            // The last point, the newest when the points are in day order, stands out with a halo
            // and a larger dot.
            if (i == pts.size() - 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(colors::withAlpha(color, 0.16));
                p.drawEllipse(at, 10 * u, 10 * u);
                chartDot(p, at, 7 * u, 5 * u, ink.surface, color);
            } else {
                chartDot(p, at, 5.5 * u, 3.5 * u, ink.surface, color);
            }
        }
    }
    p.restore();
}

void paintTimeSeriesHover(QPainter& p, const TimeSeriesLayout& l, const TimeSeriesHover& hover) {
    if (!hover.shown || !l.drawn) return;
    const ChartInks ink;
    const double u = l.unit;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink.guide, u));
    p.drawLine(QPointF(hover.guideX, l.plot.top()), QPointF(hover.guideX, l.plot.bottom()));
    for (int i = 0; i < hover.marks.size(); ++i) chartDot(p, hover.marks.at(i), 7 * u, 5 * u, ink.surface, hover.markColors.at(i));
    // The card's soft shadow, 3 px lower: rings of fading black around it.
    const double r = 10 * u;
    p.setPen(Qt::NoPen);
    // From the widest ring to the narrowest, so the layers add up towards the card. The alpha
    // grows from int(3.06) = 3 at k = 4 to int(12.24) = 12 at k = 1.
    for (int k = 4; k >= 1; --k) {
        const double grow = k * 2.2 * u;
        p.setBrush(QColor(0, 0, 0, int(255 * 0.12 * (1.0 - k / 5.0) / 2)));
        p.drawRoundedRect(hover.card.translated(0, 3 * u).adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
    }
    p.setBrush(ink.tooltipFill);
    p.setPen(QPen(ink.tooltipBorder, u));
    p.drawRoundedRect(hover.card, r, r);
    chartDrawText(p, chartText(11, 600), hover.header.rect, hover.header.text, ink.muted);
    const ChartText line = chartText(12.5, 700);
    for (const TimeSeriesHover::Line& ln : hover.lines) {
        if (hover.swatch > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(ln.color);
            p.drawRoundedRect(QRectF(hover.card.left() + 10 * u, ln.rect.center().y() - 1.5 * u, 9 * u, 3 * u), 2 * u, 2 * u);
        }
        chartDrawText(p, line, ln.rect, ln.text, ink.strong);
    }
}

// --- reveal -----------------------------------------------------------------------------------

ChartReveal::ChartReveal(QWidget* owner) : QObject(owner), m_owner(owner) {}

void ChartReveal::setKey(size_t key) {
    // The same data leaves the reveal alone, so setting a chart's params again for a new colour or
    // label does not replay it.
    if (m_key == key) return;
    m_key = key;
    // With reduced motion or animations off, the chart jumps to its complete state. The key is
    // already stored, so switching motion back on does not replay the reveal for old data.
    if (HomeMotion::reduceOf(m_owner) || !AppAnim::enabled()) {
        finish();
        return;
    }
    if (!m_tween)
        m_tween = new ClockTween(this, 1100, [this](double t) {
            m_progress = t;
            Q_EMIT changed();
        });
    m_tween->restart();
}

bool ChartReveal::running() const { return m_tween && m_tween->isRunning(); }

void ChartReveal::finish() {
    // Stopped before the progress is set, so that no later tick can put it back below 1.
    if (m_tween) m_tween->stop();
    m_progress = 1;
    Q_EMIT changed();
}

// --- the time-series chart --------------------------------------------------------------------

TimeSeriesChart::TimeSeriesChart(TimeSeriesParams params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_reveal(new ChartReveal(this)) {
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow a free pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(px(40));
    connect(m_reveal, &ChartReveal::changed, this, [this] { update(); });
    // Connected first, because setKey can finish at once and emit changed before it returns.
    m_reveal->setKey(dataKey(m_params));
}

void TimeSeriesChart::setParams(TimeSeriesParams params) {
    m_params = std::move(params);
    m_reveal->setKey(dataKey(m_params));
    // Needed even when the key is unchanged: labels, colours and formatters are not part of it but
    // do change the drawing.
    update();
    kit_accessible::itemsChanged(this);
}

namespace {

QString chartValueText(const TimeSeriesParams& params, double value) {
    // A tooltip text may hold line breaks or runs of spaces; simplified() folds them into single
    // spaces for use in a spoken sentence.
    return params.tooltipValue ? params.tooltipValue(value).simplified() : QString::number(value);
}

}  // namespace

QString TimeSeriesChart::accessibleContainerName() const {
    QStringList names;
    for (const ChartSeries& series : m_params.series)
        if (!series.label.isEmpty()) names << series.label;
    return names.isEmpty() ? QStringLiteral("Grafico") : names.join(QStringLiteral(", "));
}

// One part per series that has points, joined by semicolons. A series with several reads as label,
// first value and day, then last value and day; one with a single point gives just that value. A
// goal is added only when there is data to set against it.
QString TimeSeriesChart::summary() const {
    QStringList parts;
    for (const ChartSeries& series : m_params.series) {
        if (series.points.isEmpty()) continue;
        const TimePoint& first = series.points.first();
        const TimePoint& last = series.points.last();
        const QString lastSaid = chartValueText(m_params, last.value) + QStringLiteral(" (") + shortDate(last.date) + QLatin1Char(')');
        QString said = series.label.isEmpty() ? QString() : series.label + QStringLiteral(": ");
        said += series.points.size() == 1 ? lastSaid
                                          : QStringLiteral("da ") + chartValueText(m_params, first.value) + QStringLiteral(" (") +
                                                shortDate(first.date) + QStringLiteral(") a ") + lastSaid;
        parts << said;
    }
    if (parts.isEmpty()) return QStringLiteral("nessun dato");
    if (m_params.goalValue) {
        const QString goal = m_params.goalLabel.isEmpty() ? chartValueText(m_params, *m_params.goalValue) : m_params.goalLabel;
        parts << QStringLiteral("obiettivo ") + goal;
    }
    return parts.join(QStringLiteral("; "));
}

int TimeSeriesChart::accessibleItemCount() const {
    int n = 0;
    for (const ChartSeries& series : m_params.series) n += int(series.points.size());
    return n;
}

kit_accessible::PaintedItems::Item TimeSeriesChart::accessibleItem(int index) const {
    Item item;
    item.role = QAccessible::ListItem;
    // The index counts through all series in order, as accessibleItemCount does. With series of 3
    // and 2 points, index 4 passes the first series and becomes point 1 of the second.
    int s = 0;
    while (s < m_params.series.size() && index >= m_params.series.at(s).points.size()) index -= int(m_params.series.at(s++).points.size());
    // An index past the end or below zero gives an item with a role but no name or place.
    if (s >= m_params.series.size() || index < 0) return item;
    const ChartSeries& series = m_params.series.at(s);
    const TimePoint& point = series.points.at(index);
    item.name = (series.label.isEmpty() ? QString() : series.label + QStringLiteral(", ")) + shortDate(point.date) +
                QStringLiteral(": ") + chartValueText(m_params, point.value);
    const TimeSeriesLayout layout = currentLayout();
    // A chart too small to be drawn has no screen points, so the item keeps its name and an empty
    // rect.
    if (layout.drawn && s < layout.points.size() && index < layout.points.at(s).size()) {
        const double r = 6 * layout.unit;
        const QPointF at = layout.points.at(s).at(index);
        // A square of 12 units around the point, cut to the widget so that a point at the edge
        // reports no area outside it.
        item.rect = QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
    }
    return item;
}

double TimeSeriesChart::reveal() const { return m_reveal->progress(); }

void TimeSeriesChart::carryReveal(size_t key, double progress) {
    // Lets a chart that takes over the same data skip a reveal that was already complete. A reveal
    // still under way is not carried over and plays from the start.
    if (key == dataKey(m_params) && progress >= 1) m_reveal->finish();
}

// Covers the days, the values and the goal, which are what restarts the reveal. Colours and texts
// are left out on purpose, as a change of theme should not replay it; lookKey adds several of them
// for the cached drawing.
size_t TimeSeriesChart::dataKey(const TimeSeriesParams& params) {
    size_t seed = 0x51ed27;
    for (const ChartSeries& s : params.series)
        for (const TimePoint& p : s.points) {
            seed = chartMix(seed, size_t(p.date.toJulianDay()));
            seed = chartMix(seed, size_t(qHash(p.value)));
        }
    seed = chartMix(seed, params.goalValue ? size_t(qHash(*params.goalValue)) : 7);
    return seed;
}

TimeSeriesLayout TimeSeriesChart::currentLayout() const { return layoutTimeSeries(m_params, QSizeF(size())); }

TimeSeriesHover TimeSeriesChart::currentHover() const {
    return layoutTimeSeriesHover(m_params, currentLayout(), m_hoverX, reveal(), QSizeF(size()));
}

size_t TimeSeriesChart::lookKey() const {
    // Builds on the data key with what changes the picture but not the data. Something new that
    // alters the base drawing has to be mixed in here too, or the old pixmap stays on screen.
    size_t seed = chartMix(dataKey(m_params), size_t(width()) * 31 + size_t(height()));
    seed = chartMix(seed, ClientColors::isLight() ? 1 : 2);
    seed = chartMix(seed, size_t(AppColors::primary().rgba()));
    seed = chartMix(seed, size_t(qHash(m_params.goalLabel)));
    for (const ChartSeries& s : m_params.series) seed = chartMix(seed, size_t(s.color.rgba()));
    return chartMix(seed, size_t(qHash(WindowMetrics::scale())));
}

void TimeSeriesChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TimeSeriesLayout layout = currentLayout();
    const double shown = reveal();
    if (shown < 1) {
        // Frames of the reveal differ from one another, so nothing is kept while it runs. Dropping
        // the pixmap also makes the first complete frame build a new one.
        m_cache = QPixmap();
        paintTimeSeriesBase(p, m_params, layout, shown);
    } else {
        // Complete: the drawing is kept and only the hover is painted over it.
        const size_t key = lookKey();
        if (m_cache.isNull() || m_cacheKey != key) {
            const qreal ratio = devicePixelRatioF();
            // Allocated in device pixels to stay sharp: a 400 by 200 widget at a ratio of 2 gets
            // 800 by 400. The ratio is set before painting, so the drawing code keeps using widget
            // coordinates.
            m_cache = QPixmap(size() * ratio);
            m_cache.setDevicePixelRatio(ratio);
            // A new QPixmap holds undefined pixels, and the base drawing paints no background of
            // its own.
            m_cache.fill(Qt::transparent);
            QPainter cache(&m_cache);
            paintTimeSeriesBase(cache, m_params, layout, 1);
            m_cacheKey = key;
        }
        p.drawPixmap(0, 0, m_cache);
    }
    paintTimeSeriesHover(p, layout, layoutTimeSeriesHover(m_params, layout, m_hoverX, shown, QSizeF(size())));
}

void TimeSeriesChart::setHover(std::optional<double> x) {
    // An unchanged position needs no repaint, for instance when the pointer leaves a chart whose
    // hover a drag has already cleared.
    if (x == m_hoverX) return;
    m_hoverX = x;
    update();
}

void TimeSeriesChart::mouseMoveEvent(QMouseEvent* e) {
    // A press that moves less than this sideways stays a tap, so a slightly unsteady finger
    // doesn't lose the point on release.
    if (m_pressAt && std::abs(e->position().x() - m_pressAt->x()) > 4) m_dragging = true;
    setHover(e->position().x());
}

void TimeSeriesChart::mousePressEvent(QMouseEvent* e) {
    m_pressAt = e->position();
    m_dragging = false;
    setHover(e->position().x());
}

void TimeSeriesChart::mouseReleaseEvent(QMouseEvent*) {
    // The end of a horizontal drag lets go of the point; a tap keeps it.
    if (m_dragging) setHover(std::nullopt);
    m_dragging = false;
    m_pressAt.reset();
}

void TimeSeriesChart::leaveEvent(QEvent*) {
    m_dragging = false;
    m_pressAt.reset();
    setHover(std::nullopt);
}

// --- sparkline --------------------------------------------------------------------------------

Sparkline::Sparkline(QList<double> values, QColor color, double height, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_color(std::move(color)), m_reveal(new ChartReveal(this)) {
    // Mouse events pass through to the widget beneath, so a sparkline on a clickable card does not
    // block the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A positive height is fixed and scaled; zero or less lets the layout decide.
    if (height > 0) {
        setFixedHeight(px(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    connect(m_reveal, &ChartReveal::changed, this, [this] { update(); });
    // The argument is a copy of the member, so moving it back in setValues loses nothing. The call
    // is made for the reveal's first key.
    setValues(m_values);
}

void Sparkline::setValues(QList<double> values) {
    m_values = std::move(values);
    size_t seed = 0x5a4c;
    for (double v : m_values) seed = chartMix(seed, size_t(qHash(v)));
    m_reveal->setKey(seed);
    update();
}

double Sparkline::reveal() const { return m_reveal->progress(); }

QList<QPointF> Sparkline::pointsFor(const QList<double>& values, const QSizeF& canvas, double unit) {
    QList<QPointF> out;
    // A line needs two points, and the spacing below divides by n - 1.
    if (values.size() < 2) return out;
    double lo = *std::min_element(values.begin(), values.end());
    double hi = *std::max_element(values.begin(), values.end());
    // Equal values would divide by zero. Opening the range by 1 on both sides puts a flat line at
    // half height: 5 and 5 are scaled between 4 and 6.
    if (hi - lo < 1e-6) {
        hi += 1;
        lo -= 1;
    }
    const int n = int(values.size());
    const double W = canvas.width(), H = canvas.height();
    // Points are spread evenly by position, as sparkline values carry no dates. A margin of 6
    // units on all sides leaves room for the end dot: at a height of 52 and a unit of 1, the
    // highest value lies at y = 6 and the lowest at 46.
    for (int i = 0; i < n; ++i)
        out.append(QPointF(double(i) / (n - 1) * (W - 12 * unit) + 6 * unit,
                           (1 - (values.at(i) - lo) / (hi - lo)) * (H - 12 * unit) + 6 * unit));
    return out;
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintValues(p, QRectF(rect()), m_values, m_color, reveal());
}

void Sparkline::paintValues(QPainter& p, const QRectF& box, const QList<double>& values, const QColor& color, double progress) {
    const double u = pxF(1);
    const QList<QPointF> pts = pointsFor(values, box.size(), u);
    if (pts.size() < 2) return;
    p.save();
    // The points are relative to the box, so the painter is moved to its corner, which lets a
    // caller draw the sparkline anywhere inside a larger picture.
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    const double W = box.width(), H = box.height();
    p.setClipRect(QRectF(0, 0, W * progress + 8 * u, H));
    const QPainterPath line = smoothPath(pts);
    QPainterPath area = line;
    area.lineTo(pts.last().x(), H);
    area.lineTo(pts.first().x(), H);
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, colors::withAlpha(color, 0.18));
    fill.setColorAt(1, colors::withAlpha(color, 0));
    p.fillPath(area, fill);
    p.setPen(QPen(color, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // The end dot waits until the sweep has nearly reached the last point, so that it doesn't show
    // up cut in half.
    if (progress >= 0.98) {
        const QColor surface = ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121212);
        chartDot(p, pts.last(), 5 * u, 3.5 * u, surface, color);
    }
    p.restore();
}

// --- ghost chart ------------------------------------------------------------------------------

GhostChart::GhostChart(double height, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (height > 0) {
        setFixedHeight(px(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumHeight(px(40));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

void GhostChart::setOpacityFactor(double opacity) {
    // Values outside 0 to 1 are pulled back into the range that QPainter accepts for its opacity.
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

QList<QPointF> GhostChart::pointsFor(const QSizeF& canvas, double unit) {
    QList<QPointF> out;
    const double W = canvas.width(), H = canvas.height();
    for (int i = 0; i <= 6; ++i) {
        const double t = i / 6.0;
        // Seven fixed points on a curve that rises slowly at first, with the odd ones pushed down
        // 6 units to look like real data. At a height of 134 and a unit of 1, the first lies at y
        // = 120 and the last at 20.
        out.append(QPointF(t * (W - 24 * unit) + 12 * unit,
                           H - 14 * unit - (H - 34 * unit) * std::pow(t, 1.4) + (i % 2 == 1 ? 6 * unit : 0)));
    }
    return out;
}

void GhostChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const double u = pxF(1);
    const double W = width(), H = height();
    p.setPen(QPen(ClientColors::fg(0.05), u));
    for (int i = 0; i <= 3; ++i) {
        // Four lines spread evenly from 8 units below the top to 8 above the bottom.
        const double y = i * (H - 16 * u) / 3 + 8 * u;
        p.drawLine(QPointF(0, y), QPointF(W, y));
    }
    const QList<QPointF> pts = pointsFor(QSizeF(size()), u);
    QPen dashed(ClientColors::fg(0.16), 2 * u, Qt::CustomDashLine, Qt::RoundCap);
    dashed.setDashPattern({3.0, 3.0});  // in pen widths: 6 px on, 6 px off
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawPath(smoothPath(pts));
    const QColor accent = AppColors::primary();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(pts.first(), 5 * u, 5 * u);
    p.setBrush(colors::withAlpha(accent, 0.16));
    // The halo has the accent's own colour, so painting it over the dot leaves the dot's tone as
    // it is.
    p.drawEllipse(pts.first(), 10 * u, 10 * u);
}

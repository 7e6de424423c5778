/*
 * Draws two weights as a line chart and offers the same two points to assistive technology.
 * weightGoalGeometry() is the common source: painting and the accessible items both take their
 * points from it, so the item rectangles lie on the painted rings. It works in logical px, so the
 * widget divides its size by WindowMetrics::scale() before asking, and paintEvent() scales the
 * painter by the same factor. The weights start at 0, which counts as not given and yields the
 * dashed placeholder until setValues() supplies both.
 */
#include "widgets/diet/weight_goal_chart.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr double kChartSide = 16;
constexpr double kChartTopBottom = 26;

// Dashes of 6 px with gaps of 4 px along the horizontal length.
void chartDashed(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color) {
    QPen pen(color, 1.5);
    // Other cap styles would lengthen each dash by half the pen width at both ends and eat into
    // the gaps.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const double length = std::abs(to.x() - from.x());
    const double dir = to.x() >= from.x() ? 1.0 : -1.0;
    // The step of 10 is a dash of 6 plus a gap of 4, measured along x; y follows in proportion.
    // The last dash is cut at the end: with a length of 324 it runs from 320 to 324, not to 326.
    for (double o = 0; o < length; o += 10) {
        const double e = std::min(o + 6, length);
        const double t0 = length > 0 ? o / length : 0, t1 = length > 0 ? e / length : 0;
        p.drawLine(QPointF(from.x() + dir * o, from.y() + (to.y() - from.y()) * t0),
                   QPointF(from.x() + dir * e, from.y() + (to.y() - from.y()) * t1));
    }
}

QFont chartFont(double size, int weight) {
    ui::TextStyle style = ui::TextStyle::of(size, weight);
    QFont f = style.font();
    // The size is set in unscaled px because paintEvent() scales the whole painter; a font already
    // scaled would grow twice.
    f.setPixelSize(int(std::round(size)));
    return f;
}

// Side -1: the text starts at the anchor's x; +1: it ends there.
QRectF chartTextBox(const QFontMetricsF& m, const QString& text, double anchorX, double top, int side) {
    const double w = m.horizontalAdvance(text), h = m.height();
    const double left = side < 0 ? anchorX : anchorX - w;
    return {left, top, w, h};
}

void chartLabel(QPainter& p, const QPointF& at, const QString& text, int side, const QColor& color) {
    const QFont f = chartFont(11, 800);
    p.setFont(f);
    p.setPen(color);
    const QFontMetricsF m(f);
    // The text ends 6 px above the point, which clears the ring's radius of 5.
    p.drawText(chartTextBox(m, text, at.x(), at.y() - m.height() - 6, side), Qt::AlignLeft | Qt::AlignTop, text);
}

void chartCaption(QPainter& p, const QPointF& at, const QString& text, int side, const QColor& color) {
    const QFont f = chartFont(10, 600);
    p.setFont(f);
    p.setPen(color);
    const QFontMetricsF m(f);
    p.drawText(chartTextBox(m, text, at.x(), at.y(), side), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

WeightGoalGeometry weightGoalGeometry(const QSizeF& size, double current, double goal) {
    WeightGoalGeometry g;
    const double w = size.width() - 2 * kChartSide, h = size.height() - 2 * kChartTopBottom;
    if (w <= 0 || h <= 0) return g;
    g.drawn = true;
    g.bottom = kChartTopBottom + h;
    // A weight of 0 or less means not given, and one missing weight is enough for the placeholder.
    if (current <= 0 || goal <= 0) {
        g.placeholder = true;
        g.start = {kChartSide, kChartTopBottom + h / 2};
        g.end = {kChartSide + w, kChartTopBottom + h / 2};
        return g;
    }
    // For 80 and 72 kg, lo is 71 and span is 10. In a height of 160 the plot is 108 high, so 80 kg
    // lies at 26 + 108 * 0.1 = 36.8 and 72 kg at 26 + 108 * 0.9 = 123.2. The 1 - … turns the axis
    // round, since y grows downwards.
    const double lo = std::min(current, goal) - 1;
    const double span = std::max(std::max(current, goal) + 1 - lo, 0.5);
    const auto y = [&](double v) { return kChartTopBottom + h * (1 - (v - lo) / span); };
    g.start = {kChartSide, y(current)};
    g.end = {kChartSide + w, y(goal)};
    return g;
}

void paintWeightGoalChart(QPainter& p, const QSizeF& size, double current, double goal, const QColor& color) {
    const WeightGoalGeometry g = weightGoalGeometry(size, current, goal);
    if (!g.drawn) return;
    // The painter belongs to the caller, so each path that returns after this line has to restore
    // it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(QPointF(0, 0), size));
    const QColor ink = ClientColors::fg(0.1);
    if (g.placeholder) {
        chartDashed(p, g.start, g.end, ink);
        p.restore();
        return;
    }
    // The area under the line, fading down.
    QPainterPath area;
    area.moveTo(g.start.x(), g.bottom);
    area.lineTo(g.start);
    area.lineTo(g.end);
    area.lineTo(g.end.x(), g.bottom);
    area.closeSubpath();
    // The gradient covers the full plot height and not just the line's range, so a given height
    // has the same shade whichever way the line slopes.
    QLinearGradient fade(QPointF(0, kChartTopBottom), QPointF(0, g.bottom));
    QColor top = color, bottom = color;
    top.setAlphaF(0.28);
    bottom.setAlphaF(0);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.fillPath(area, fade);
    QPen line(color, 2.5);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    p.drawLine(g.start, g.end);
    p.setPen(Qt::NoPen);
    const QColor hole = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
    // Each ring is a full disc with a smaller disc in the hole colour on top. They come after the
    // line so that they cover its ends.
    for (const QPointF& c : {g.start, g.end}) {
        p.setBrush(color);
        p.drawEllipse(c, 5.0, 5.0);
        p.setBrush(hole);
        p.drawEllipse(c, 2.5, 2.5);
    }
    const QColor primaryText = ClientColors::textPrimary();
    // The left label grows to the right and the right one to the left, which keeps both off the
    // side margins.
    chartLabel(p, g.start, number_text::fixed(current, 1) + QStringLiteral(" kg"), -1, primaryText);
    chartLabel(p, g.end, number_text::fixed(goal, 1) + QStringLiteral(" kg"), +1, color);
    const QColor muted = ClientColors::textSecondary();
    chartCaption(p, QPointF(g.start.x(), g.bottom + 6), AppLang::t(QStringLiteral("Oggi")), -1, muted);
    chartCaption(p, QPointF(g.end.x(), g.bottom + 6), AppLang::t(QStringLiteral("Obiettivo")), +1, muted);
    p.restore();
}

WeightGoalChart::WeightGoalChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weightGoalChart"));
    setFixedHeight(px(160));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeightGoalChart::setValues(double current, double goal, const QColor& color) {
    if (current == m_current && goal == m_goal && color == m_color) return;
    m_current = current;
    m_goal = goal;
    m_color = color;
    // Counts requests and not paint events, because Qt may merge several update() calls into one
    // paint.
    ++m_requests;
    update();
    // New weights can switch the number of items between 0 and 2 and move their rectangles, so the
    // accessibility side has to be told as well.
    kit_accessible::itemsChanged(this);
}

namespace {

QString weightGoalKg(double kg) { return number_text::fixed(kg, 1) + QStringLiteral(" kg"); }

}  // namespace

QString weightGoalSummary(double current, double goal) {
    // A missing weight for today decides first, even when a goal is set.
    if (current <= 0) return AppLang::t(QStringLiteral("Peso di oggi non indicato"));
    const QString today = AppLang::t(QStringLiteral("Oggi")) + QLatin1Char(' ') + weightGoalKg(current);
    if (goal <= 0) return today + QStringLiteral(", ") + AppLang::t(QStringLiteral("obiettivo non indicato"));
    return today + QStringLiteral(", ") + AppLang::t(QStringLiteral("obiettivo")) + QLatin1Char(' ') + weightGoalKg(goal);
}

QString WeightGoalChart::accessibleContainerName() const { return AppLang::t(QStringLiteral("Traiettoria del peso")); }

int WeightGoalChart::accessibleItemCount() const {
    const double k = WindowMetrics::scale();
    const WeightGoalGeometry g = weightGoalGeometry(QSizeF(width() / k, height() / k), m_current, m_goal);
    // The placeholder has no rings, hence no items.
    return g.drawn && !g.placeholder ? 2 : 0;
}

kit_accessible::PaintedItems::Item WeightGoalChart::accessibleItem(int index) const {
    Item item;
    const double k = WindowMetrics::scale();
    const WeightGoalGeometry g = weightGoalGeometry(QSizeF(width() / k, height() / k), m_current, m_goal);
    // Returns a default Item for an index other than 0 (today) or 1 (goal), and whenever the item
    // count is 0.
    if (!g.drawn || g.placeholder || index < 0 || index > 1) return item;
    item.name = index == 0 ? AppLang::t(QStringLiteral("Oggi")) + QStringLiteral(": ") + weightGoalKg(m_current)
                           : AppLang::t(QStringLiteral("Obiettivo")) + QStringLiteral(": ") + weightGoalKg(m_goal);
    // The geometry is in logical px and the item rectangle in widget px, so point and radius are
    // multiplied by k. At a scale of 1.5 the radius of 8 becomes 12 and the square 24 px wide; it
    // is then cut to the widget's area.
    const QPointF at = (index == 0 ? g.start : g.end) * k;
    const double r = 8 * k;
    item.rect = QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
    return item;
}

void WeightGoalChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double k = WindowMetrics::scale();
    p.scale(k, k);
    paintWeightGoalChart(p, QSizeF(width() / k, height() / k), m_current, m_goal, m_color);
}

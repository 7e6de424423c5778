/*
 * Reads dated values out of JSON answers, lays them out as plain geometry and paints them in two
 * widgets, one for a line and one for bars. The value and day functions run the same filter over
 * an answer, so index i of both lists means the same point as long as both get the same answer and
 * tab. The layout functions place the plot, gridlines, labels and marks from the canvas size and
 * font alone. Painting and the accessible items both go through chartLayout(), so the areas told
 * to a screen reader match what is drawn. A layout without points or bars means there is nothing
 * to paint.
 */
#include "screens/nutritionist/nutritionist_client_charts.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/calendar_names.h"
#include "utils/number_text.h"
#include "widgets/layout.h"
#include "widgets/progress/progress_charts.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace nutri_charts {

namespace {

// Value and day travel together through the filter, so dropping a point drops both and the two
// lists stay aligned. The day may be invalid.
struct DatedValue {
    double value;
    QDate day;
};

// No value means "data" was not a list; an empty list means it was one but held nothing above 0.
// Callers can tell the two apart.
std::optional<QList<DatedValue>> chartPositives(const QJsonObject& answer, const std::function<double(const QJsonObject&)>& valueOf) {
    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isArray()) return std::nullopt;
    QList<DatedValue> out;
    for (const QJsonValue& v : data.toArray()) {
        const QJsonObject point = v.toObject();
        // An entry that is not an object counts as 0 without calling valueOf, and the test below
        // then drops it.
        const double x = v.isObject() ? valueOf(point) : 0;
        // Only the first ten characters are parsed, so a timestamp loses its time part. A date
        // that cannot be read leaves an invalid day but keeps the point: it is still drawn, just
        // not labelled.
        if (x > 0) out.append({x, QDate::fromString(point.value(QLatin1String("date")).toString().left(10), Qt::ISODate)});
    }
    return out;
}

// Any tab other than the two named here reads the weight. The returned function outlives this
// call, which works because the key it copies points at a string literal.
std::function<double(const QJsonObject&)> weightValue(const QString& tab) {
    const QLatin1String key = tab == QLatin1String("bodyfat")       ? QLatin1String("body_fat_pct")
                              : tab == QLatin1String("composition") ? QLatin1String("lean_mass")
                                                                    : QLatin1String("weight");
    return [key](const QJsonObject& p) { return p.value(key).toDouble(0); };
}

double scoreValue(const QJsonObject& d) {
    // The key is chosen by its presence, not by its value: a "health_score" that is there but null
    // gives 0, and "score" is not looked at.
    const QJsonValue score = d.contains(QLatin1String("health_score")) ? d.value(QLatin1String("health_score")) : d.value(QLatin1String("score"));
    return score.toDouble(0);
}

std::optional<QList<double>> valuesOf(const std::optional<QList<DatedValue>>& points) {
    if (!points) return std::nullopt;
    QList<double> out;
    for (const DatedValue& p : *points) out.append(p.value);
    return out;
}

// A missing series and an empty one both give an empty list here, unlike in valuesOf; the layout
// takes missing days as points without a label.
QList<QDate> daysOf(const std::optional<QList<DatedValue>>& points) {
    QList<QDate> out;
    if (points)
        for (const DatedValue& p : *points) out.append(p.day);
    return out;
}

// The day labels under points at `xs`: the newest always, then every k-th
// going back, k chosen so that the widest label and a gap fit in k slots;
// each label within the canvas and clear of its neighbours.
QList<ChartLabel> dayLabelsFor(const QList<double>& xs, const QList<QDate>& dates, double top, double canvasWidth,
                               const QFontMetricsF& fm, double u) {
    const qsizetype n = xs.size();
    if (n == 0) return {};
    double widest = 0;
    for (qsizetype i = 0; i < n && i < dates.size(); ++i)
        if (dates.at(i).isValid()) widest = std::max(widest, fm.horizontalAdvance(dayText(dates.at(i))));
    // No valid day at all, so there is nothing to label.
    if (widest <= 0) return {};
    const double gap = 10 * u;
    // The points are evenly spaced, so the average distance is the distance between any two
    // neighbours. A single point has none and gets a slot just wide enough, which makes k 1.
    const double slot = n > 1 ? (xs.last() - xs.first()) / double(n - 1) : widest + gap;
    // With a widest label of 40, a gap of 10 and points 20 apart, k is ceil(50 / 20) = 3: of seven
    // points, 6, 3 and 0 are tried.
    const qsizetype k = slot > 0 ? std::max<qsizetype>(1, qsizetype(std::ceil((widest + gap) / slot))) : n;
    QList<ChartLabel> rightToLeft;
    // Counting back from the end is what ties the labels to the last point. A step that lands on a
    // point without a valid day leaves that place blank and does not try the neighbour.
    for (qsizetype i = n - 1; i >= 0; i -= k) {
        if (i >= dates.size() || !dates.at(i).isValid()) continue;
        const QString text = dayText(dates.at(i));
        const double w = fm.horizontalAdvance(text);
        // Centred under the point, then pushed inside the canvas. The inner max keeps the upper
        // bound from falling below 0 when the label is wider than the canvas, since std::clamp
        // needs ordered bounds.
        const double left = std::clamp(xs.at(i) - w / 2, 0.0, std::max(0.0, canvasWidth - w));
        const QRectF rect(left, top, w, fm.height());
        // The push at the canvas edge can bring a label nearer to its neighbour than k allowed
        // for, so the gap is checked again against the label last placed, the one to the right.
        if (!rightToLeft.isEmpty() && rect.right() + gap > rightToLeft.last().rect.left()) continue;
        rightToLeft.append({text, rect});
    }
    return QList<ChartLabel>(rightToLeft.rbegin(), rightToLeft.rend());
}

// The labels of the ticks at `ys`, right-aligned against the plot's left side.
QList<ChartLabel> valueLabelsFor(const QStringList& texts, const QList<double>& ys, double right, double canvasHeight,
                                 const QFontMetricsF& fm) {
    QList<ChartLabel> out;
    // `ys` must hold at least as many entries as `texts`, in the same order.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const double w = fm.horizontalAdvance(texts.at(i));
        const double top = std::clamp(ys.at(i) - fm.height() / 2, 0.0, std::max(0.0, canvasHeight - fm.height()));
        out.append({texts.at(i), QRectF(right - w, top, w, fm.height())});
    }
    return out;
}

}  // namespace

std::optional<QList<double>> weightSeries(const QJsonObject& history, const QString& tab) {
    return valuesOf(chartPositives(history, weightValue(tab)));
}

std::optional<QList<double>> scoreSeries(const QJsonObject& consistency) { return valuesOf(chartPositives(consistency, scoreValue)); }

QList<QDate> weightDates(const QJsonObject& history, const QString& tab) { return daysOf(chartPositives(history, weightValue(tab))); }

QList<QDate> scoreDates(const QJsonObject& consistency) { return daysOf(chartPositives(consistency, scoreValue)); }

// For 63.4 to 64.2 and a minSpan of 1, the range is widened around 63.8 to 63.3 to 64.3. With a
// step of 0.5 the ends move out to 63 and 64.5, and the ticks are 63, 63.5, 64 and 64.5. No values
// give the default axis, without ticks.
ValueAxis valueAxis(const QList<double>& values, double minSpan) {
    ValueAxis axis;
    if (values.isEmpty()) return axis;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    double lo = *lowest, hi = *highest;
    if (hi - lo < minSpan) {
        const double centre = (lo + hi) / 2;
        // The lower end stops at 0, and the upper end is counted from it so the span stays
        // minSpan: 0.2 alone with a minSpan of 1 gives 0 to 1, not -0.3 to 0.7.
        lo = std::max(0.0, centre - minSpan / 2);
        hi = lo + minSpan;
    }
    axis.step = niceStep(3, hi - lo);
    // The tiny tolerance here and in the next line absorbs division noise: a quotient of
    // 11.9999999999 or 12.0000000001 counts as 12, where a bare floor or ceil would add a whole
    // empty step.
    axis.lo = std::floor(lo / axis.step + 1e-9) * axis.step;
    axis.hi = std::ceil(hi / axis.step - 1e-9) * axis.step;
    // Both ends can land on the same tick; the axis must keep some height, because the positions
    // are divided by hi - lo.
    if (axis.hi - axis.lo < axis.step) axis.hi = axis.lo + axis.step;
    // Repeated adding drifts, so the loop allows a thousandth of a step past the end, or the top
    // tick could be lost. Rounding to four decimals removes the same drift from the tick itself.
    for (double t = axis.lo; t <= axis.hi + 0.001 * axis.step; t += axis.step) axis.ticks.append(std::round(t * 1e4) / 1e4);
    return axis;
}

QString tickText(double value, const QString& unit) { return number_text::trimmed(value, 2) + unit; }

QString dayText(const QDate& day) {
    if (!day.isValid()) return {};
    return QString::number(day.day()) + QLatin1Char(' ') +
           calendar_names::month(day.month(), AppLang::isEnglish(), calendar_names::Form::abbreviated);
}

QFont axisFont() { return ui::TextStyle::of(11, 500).font(); }

// The order matters: the axis gives the tick texts, their widest gives the plot's left side, and
// only then can points and labels be placed. Every length is in the canvas's pixels, with `u` as
// the size of one unit.
ChartLayout lineLayout(const QList<double>& values, const QList<QDate>& dates, const QString& unit, const QSizeF& canvas,
                       const QFont& font, double u) {
    ChartLayout l;
    // One value at or below 0 empties the whole layout. The series functions above keep only
    // positive values, so their results pass.
    if (values.isEmpty() || *std::min_element(values.begin(), values.end()) <= 0) return l;
    const QFontMetricsF fm(font);
    const ValueAxis axis = valueAxis(values, 1);
    QStringList texts;
    double widest = 0;
    for (double t : axis.ticks) {
        // The ticks rise, so prepending puts the texts top to bottom; gridY is filled from the
        // last tick down to match them index by index.
        texts.prepend(tickText(t, unit));
        widest = std::max(widest, fm.horizontalAdvance(texts.first()));
    }
    l.dotRadius = 3 * u;
    // Room for a dot and 2 units more, so a point on the lowest or highest tick, or at either end
    // of the line, keeps its whole dot inside the plot.
    const double pad = l.dotRadius + 2 * u;
    // With a text height of 14, u of 1 and a canvas 180 high, the plot runs from 7 to 160. The day
    // labels start 4 below it, at 164, and end at 178.
    l.plot = QRectF(QPointF(widest + 8 * u, fm.height() / 2), QPointF(canvas.width() - 2 * u, canvas.height() - fm.height() - 6 * u));
    // A fresh layout is returned, not `l`, so callers do not get a plot without points.
    if (l.plot.width() <= 2 * pad || l.plot.height() <= 2 * pad) return ChartLayout{};
    const QRectF inner = l.plot.adjusted(pad, pad, -pad, -pad);
    l.points = linePoints(values, inner, axis.lo, axis.hi);
    // This is the mapping linePoints uses, on the same inner area, so a value equal to a tick lies
    // exactly on its gridline.
    for (qsizetype i = axis.ticks.size() - 1; i >= 0; --i)
        l.gridY.append(inner.bottom() - (axis.ticks.at(i) - axis.lo) / (axis.hi - axis.lo) * inner.height());
    l.valueLabels = valueLabelsFor(texts, l.gridY, l.plot.left() - 8 * u, canvas.height(), fm);
    QList<double> xs;
    for (const QPointF& p : std::as_const(l.points)) xs.append(p.x());
    l.dayLabels = dayLabelsFor(xs, dates, l.plot.bottom() + 4 * u, canvas.width(), fm, u);
    return l;
}

// The axis is fixed, so values do not change the scale, and a 0 is allowed here: it gives a bar
// without height. The top gridline is the plot's upper edge, and the half text line kept above it
// holds the upper half of "100".
ChartLayout barLayout(const QList<double>& values, const QList<QDate>& dates, const QSizeF& canvas, const QFont& font, double u) {
    ChartLayout l;
    if (values.isEmpty()) return l;
    const QFontMetricsF fm(font);
    const QStringList texts{QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("0")};
    double widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
    l.plot = QRectF(QPointF(widest + 8 * u, fm.height() / 2), QPointF(canvas.width() - 2 * u, canvas.height() - fm.height() - 6 * u));
    if (l.plot.width() <= 0 || l.plot.height() <= 0) return ChartLayout{};
    l.bars = barRects(values, l.plot);
    // Must follow the order of `texts`, since each label is placed by the gridline with the same
    // index.
    for (double t : {100.0, 50.0, 0.0}) l.gridY.append(l.plot.bottom() - t / 100 * l.plot.height());
    l.valueLabels = valueLabelsFor(texts, l.gridY, l.plot.left() - 8 * u, canvas.height(), fm);
    QList<double> xs;
    for (const QRectF& b : std::as_const(l.bars)) xs.append(b.center().x());
    l.dayLabels = dayLabelsFor(xs, dates, l.plot.bottom() + 4 * u, canvas.width(), fm, u);
    return l;
}

// Points are spaced by index, not by date: four points on a width of 300 stand at 0, 100, 200 and
// 300, however many days lie between them. Values are not clamped, so one outside lo to hi lands
// outside the area.
QList<QPointF> linePoints(const QList<double>& values, const QRectF& area, double lo, double hi) {
    if (values.isEmpty() || hi <= lo) return {};
    QList<QPointF> out;
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double x = n == 1 ? area.center().x() : area.left() + double(i) * area.width() / double(n - 1);
        // Screen y grows downwards, so the height is taken off the bottom.
        out.append(QPointF(x, area.bottom() - (values.at(i) - lo) / (hi - lo) * area.height()));
    }
    return out;
}

QList<QRectF> barRects(const QList<double>& values, const QRectF& area) {
    QList<QRectF> out;
    if (values.isEmpty()) return out;
    const double slot = area.width() / double(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double height = std::clamp(values.at(i), 0.0, 100.0) / 100 * area.height();
        // A fifth of the slot stays free on each side: five values on a width of 100 give slots of
        // 20, with bars 12 wide starting 4 into each.
        out.append(QRectF(area.left() + double(i) * slot + 0.2 * slot, area.bottom() - height, 0.6 * slot, height));
    }
    return out;
}

QColor barColor(double value) {
    if (value >= 70) return QColor(0x22, 0xC5, 0x5E);
    if (value >= 40) return QColor(0xF9, 0x73, 0x16);
    return QColor(0xEF, 0x44, 0x44);
}

// The decimal is fixed, where tickText trims it, and the unit brings its own leading space if it
// needs one.
QString valueText(double value, const QString& unit) { return number_text::fixed(value, 1) + unit; }

QString lineSummary(const QList<double>& values, const QString& unit) {
    if (values.isEmpty()) return QStringLiteral("nessun dato");
    if (values.size() == 1) return QStringLiteral("1 misura, ") + valueText(values.first(), unit);
    // The two value texts go into one arg call, so a "%" from the unit is not searched for
    // placeholders again.
    return QStringLiteral("%1 misure, da %2 a %3").arg(values.size()).arg(valueText(values.first(), unit), valueText(values.last(), unit));
}

QString barSummary(const QList<double>& values) {
    if (values.isEmpty()) return QStringLiteral("nessun dato");
    double sum = 0;
    for (double v : values) sum += v;
    const QString mean = number_text::fixed(sum / double(values.size()), 0);
    const QString last = number_text::fixed(values.last(), 0);
    if (values.size() == 1) return QStringLiteral("1 giorno, %1 su 100").arg(last);
    return QStringLiteral("%1 giorni, media %2 su 100, ultimo %3").arg(values.size()).arg(mean, last);
}

}  // namespace nutri_charts

namespace {

// The label boxes were measured with axisFont(), so the same font must be set here or the texts no
// longer fit them. Pen and font stay changed, and the callers set their own pen afterwards.
void paintAxes(QPainter& p, const nutri_charts::ChartLayout& l) {
    p.setPen(QPen(ClientColors::fg(0.10), pxF(1)));
    for (double y : l.gridY) p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
    p.setFont(nutri_charts::axisFont());
    p.setPen(ClientColors::textSecondary());
    for (const nutri_charts::ChartLabel& label : l.valueLabels) p.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
    for (const nutri_charts::ChartLabel& label : l.dayLabels) p.drawText(label.rect, Qt::AlignCenter, label.text);
}

}  // namespace

NutriLineChart::NutriLineChart(QList<double> values, QList<QDate> dates, QColor color, QString name, QString unit, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_dates(std::move(dates)), m_color(std::move(color)), m_name(std::move(name)),
      m_unit(std::move(unit)) {
    setObjectName(QStringLiteral("nutriLineChart"));
    setFixedHeight(px(180));
}

// Computed from the current size at each call, so a resize leaves no stored geometry to refresh.
nutri_charts::ChartLayout NutriLineChart::chartLayout() const {
    return nutri_charts::lineLayout(m_values, m_dates, m_unit, size(), nutri_charts::axisFont(), pxF(1));
}

// Later parts cover earlier ones: gridlines, soft area, line, dots. Without points not even the
// axes are painted. With a single point the area has no width and the line no length, so only the
// dot shows.
void NutriLineChart::paintEvent(QPaintEvent*) {
    const nutri_charts::ChartLayout l = chartLayout();
    const QList<QPointF>& points = l.points;
    if (points.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintAxes(p, l);
    QPainterPath line;
    line.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) line.lineTo(points.at(i));
    QPainterPath area;
    area.moveTo(points.first().x(), l.plot.bottom());
    area.lineTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) area.lineTo(points.at(i));
    area.lineTo(points.last().x(), l.plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, l.plot.top(), 0, l.plot.bottom());
    // Both ends use the line's own colour and differ only in alpha, so the area fades out without
    // shifting towards another colour.
    QColor top = m_color, bottom = m_color;
    top.setAlphaF(0.3);
    bottom.setAlphaF(0);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(area, fill);
    p.setPen(QPen(m_color, pxF(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    for (const QPointF& pt : points) p.drawEllipse(pt, l.dotRadius, l.dotRadius);
}

NutriBarChart::NutriBarChart(QList<double> values, QList<QDate> dates, QString name, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_dates(std::move(dates)), m_name(std::move(name)) {
    setObjectName(QStringLiteral("nutriBarChart"));
    setFixedHeight(px(180));
}

nutri_charts::ChartLayout NutriBarChart::chartLayout() const {
    return nutri_charts::barLayout(m_values, m_dates, size(), nutri_charts::axisFont(), pxF(1));
}

// The name does not depend on the layout: on a canvas too small to draw, the item is still read
// out but keeps its default rect. Without a valid day it is counted from 1.
kit_accessible::PaintedItems::Item NutriLineChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_values.size()) return item;
    const QDate day = index < m_dates.size() ? m_dates.at(index) : QDate();
    item.name = (day.isValid() ? nutri_charts::dayText(day) : QStringLiteral("Misura %1").arg(index + 1)) + QStringLiteral(": ") +
                nutri_charts::valueText(m_values.at(index), m_unit);
    const QList<QPointF> points = chartLayout().points;
    if (index < points.size()) {
        // The area told to a screen reader reaches 6 units each way, twice the dot's radius, and
        // is cut at the widget's edge.
        const double r = pxF(6);
        item.rect = QRectF(points.at(index) - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
    }
    return item;
}

// Built like the line's items, but the area is the bar itself, and the score is read without
// decimals.
kit_accessible::PaintedItems::Item NutriBarChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_values.size()) return item;
    const QDate day = index < m_dates.size() ? m_dates.at(index) : QDate();
    item.name = (day.isValid() ? nutri_charts::dayText(day) : QStringLiteral("Giorno %1").arg(index + 1)) +
                QStringLiteral(": %1 su 100").arg(number_text::fixed(m_values.at(index), 0));
    const QList<QRectF> bars = chartLayout().bars;
    if (index < bars.size()) item.rect = bars.at(index).toAlignedRect().intersected(rect());
    return item;
}

void NutriBarChart::paintEvent(QPaintEvent*) {
    const nutri_charts::ChartLayout l = chartLayout();
    if (l.bars.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintAxes(p, l);
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < l.bars.size(); ++i) {
        // barRects gives one bar per value, so the bar's index also finds its value.
        QColor c = nutri_charts::barColor(m_values.at(i));
        c.setAlphaF(0.85);
        p.setBrush(c);
        p.drawRoundedRect(l.bars.at(i), pxF(3), pxF(3));
    }
}

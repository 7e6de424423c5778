#include "screens/nutritionist/nutritionist_client_charts.h"

#include "config/window_metrics.h"
#include "utils/number_text.h"

#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace nutri_charts {

namespace {

std::optional<QList<double>> chartPositives(const QJsonObject& answer, const std::function<double(const QJsonObject&)>& valueOf) {
    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isArray()) return std::nullopt;
    QList<double> out;
    for (const QJsonValue& v : data.toArray()) {
        const double x = v.isObject() ? valueOf(v.toObject()) : 0;
        if (x > 0) out.append(x);
    }
    return out;
}

}  // namespace

std::optional<QList<double>> weightSeries(const QJsonObject& history, const QString& tab) {
    const QLatin1String key = tab == QLatin1String("bodyfat")       ? QLatin1String("body_fat_pct")
                              : tab == QLatin1String("composition") ? QLatin1String("lean_mass")
                                                                    : QLatin1String("weight");
    return chartPositives(history, [key](const QJsonObject& p) { return p.value(key).toDouble(0); });
}

std::optional<QList<double>> scoreSeries(const QJsonObject& consistency) {
    return chartPositives(consistency, [](const QJsonObject& d) {
        const QJsonValue score = d.contains(QLatin1String("health_score")) ? d.value(QLatin1String("health_score")) : d.value(QLatin1String("score"));
        return score.toDouble(0);
    });
}

QList<QPointF> linePoints(const QList<double>& values, double w, double h) {
    if (values.isEmpty()) return {};
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double lo = *lowest * 0.95, hi = *highest * 1.05, range = hi - lo;
    if (*lowest <= 0 || range <= 0) return {};
    QList<QPointF> out;
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double x = n == 1 ? w / 2 : double(i) * w / double(n - 1);
        out.append(QPointF(x, h - (values.at(i) - lo) / range * h));
    }
    return out;
}

QList<QRectF> barRects(const QList<double>& values, double w, double h) {
    QList<QRectF> out;
    if (values.isEmpty()) return out;
    const double slot = w / double(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double height = values.at(i) / 100 * h;
        out.append(QRectF(double(i) * slot + 0.2 * slot, h - height, 0.6 * slot, height));
    }
    return out;
}

QColor barColor(double value) {
    if (value >= 70) return QColor(0x22, 0xC5, 0x5E);
    if (value >= 40) return QColor(0xF9, 0x73, 0x16);
    return QColor(0xEF, 0x44, 0x44);
}

QString valueText(double value, const QString& unit) { return number_text::fixed(value, 1) + unit; }

QString lineSummary(const QList<double>& values, const QString& unit) {
    if (values.isEmpty()) return QStringLiteral("nessun dato");
    if (values.size() == 1) return QStringLiteral("1 misura, ") + valueText(values.first(), unit);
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

NutriLineChart::NutriLineChart(QList<double> values, QColor color, QString name, QString unit, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_color(std::move(color)), m_name(std::move(name)), m_unit(std::move(unit)) {
    setObjectName(QStringLiteral("nutriLineChart"));
    setFixedHeight(px(160));
}

// The line's points inside a margin of a dot's size, so the first and last dots
// and the highest one are drawn whole instead of cut by the chart's edges.
static QList<QPointF> dotsInside(const QList<double>& values, double w, double h) {
    const double m = pxF(4);
    QList<QPointF> points = nutri_charts::linePoints(values, std::max(0.0, w - 2 * m), std::max(0.0, h - 2 * m));
    for (QPointF& pt : points) pt += QPointF(m, m);
    return points;
}

void NutriLineChart::paintEvent(QPaintEvent*) {
    const QList<QPointF> points = dotsInside(m_values, width(), height());
    if (points.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    line.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) line.lineTo(points.at(i));
    QPainterPath area;
    area.moveTo(points.first().x(), height());
    area.lineTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) area.lineTo(points.at(i));
    area.lineTo(points.last().x(), height());
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, height());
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
    for (const QPointF& pt : points) p.drawEllipse(pt, pxF(3), pxF(3));
}

NutriBarChart::NutriBarChart(QList<double> values, QString name, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_name(std::move(name)) {
    setObjectName(QStringLiteral("nutriBarChart"));
    setFixedHeight(px(160));
}

kit_accessible::PaintedItems::Item NutriLineChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_values.size()) return item;
    item.name = QStringLiteral("Misura %1: ").arg(index + 1) + nutri_charts::valueText(m_values.at(index), m_unit);
    const QList<QPointF> points = dotsInside(m_values, width(), height());
    if (index < points.size()) {
        const double r = pxF(6);
        item.rect = QRectF(points.at(index) - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
    }
    return item;
}

kit_accessible::PaintedItems::Item NutriBarChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_values.size()) return item;
    item.name = QStringLiteral("Giorno %1: %2 su 100").arg(index + 1).arg(number_text::fixed(m_values.at(index), 0));
    const QList<QRectF> bars = nutri_charts::barRects(m_values, width(), height());
    if (index < bars.size()) item.rect = bars.at(index).toAlignedRect().intersected(rect());
    return item;
}

void NutriBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<QRectF> bars = nutri_charts::barRects(m_values, width(), height());
    for (qsizetype i = 0; i < bars.size(); ++i) {
        QColor c = nutri_charts::barColor(m_values.at(i));
        c.setAlphaF(0.6);
        p.setBrush(c);
        p.drawRoundedRect(bars.at(i), pxF(3), pxF(3));
    }
}

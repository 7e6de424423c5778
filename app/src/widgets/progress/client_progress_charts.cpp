#include "widgets/progress/client_progress_charts.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace client_charts {

namespace {

QColor chartMuted() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF); }
QColor chartSecondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor::fromRgba(0x8CFFFFFF); }

QFont chartFont(double size, int weight = 500) {
    // Made once per size and look: a chart paints a dozen labels each frame.
    static QHash<quint64, QFont> made;
    const quint64 key = (quint64(std::lround(size * 10)) << 32) | (quint64(weight) << 8) | quint64(std::lround(pxF(1) * 16) & 0xFF);
    auto it = made.find(key);
    if (it != made.end()) return *it;
    // The text scale stays at 1: the labels keep their size.
    QFont f = ui::TextStyle::of(size, weight).font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    made.insert(key, f);
    return f;
}

void chartGrid(QPainter& p, double left, double right, double bottom, double plot, const QStringList& labels, const QColor& ink,
               double labelRight) {
    const QFont font = chartFont(9);
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (int i = 0; i <= 4; ++i) {
        const double y = bottom - plot * i / 4.0;
        p.setPen(QPen(ClientColors::fg(0.05), 1));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        const QString text = labels.value(i);
        const double w = fm.horizontalAdvance(text);
        p.setPen(ink);
        p.drawText(QRectF(labelRight - w - 1, y - fm.height() / 2, w + 1, fm.height()), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void chartAxisLabel(QPainter& p, const QString& text, double centreX, double top, double size, const QColor& ink) {
    const QFont font = chartFont(size);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(ink);
    const double w = fm.horizontalAdvance(text);
    p.drawText(QRectF(centreX - w / 2 - 1, top, w + 2, fm.height()), Qt::AlignCenter, text);
}

// The radius of the dots' background disc, and the reach of the line's
// stroke to each side of its centre.
constexpr double kStrengthDotRing = 5;
constexpr double kStrengthHalfStroke = 1.5;

// A disc of radius 5 in the background colour under one of radius 4 in the
// line's colour, at the painter's pixel density.
QImage chartDotStamp(const QColor& ring, const QColor& fill, double dpr, double scale) {
    const double density = std::max(0.01, dpr * scale);
    const int side = int(std::ceil(12 * density));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(density, density);
    p.setPen(Qt::NoPen);
    const QPointF c(6, 6);
    p.setBrush(ring);
    p.drawEllipse(c, kStrengthDotRing, kStrengthDotRing);
    p.setBrush(fill);
    p.drawEllipse(c, 4, 4);
    p.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

// The segments of a strength line that are not wholly under the discs of
// their two end points. A segment's stroke is a band of half-width 1.5 along
// it; the point of the band farthest from both ends is beside its middle, at
// sqrt((L / 2)² + 1.5²) from each. A disc covers it with a pixel to spare
// (its smoothed rim, the stamp's placement on whole pixels) when that
// distance stays within radius - 1, so only longer segments are kept.
QList<QLineF> strengthVisibleSegments(const QPolygonF& points) {
    constexpr double reach = kStrengthDotRing - 1;
    constexpr double maxHiddenHalf2 = reach * reach - kStrengthHalfStroke * kStrengthHalfStroke;
    QList<QLineF> out;
    for (qsizetype k = 1; k < points.size(); ++k) {
        const QPointF d = points.at(k) - points.at(k - 1);
        if ((d.x() * d.x() + d.y() * d.y()) / 4 > maxHiddenHalf2) out.append(QLineF(points.at(k - 1), points.at(k)));
    }
    return out;
}

QColor chartAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

}  // namespace

QString fixedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Halves go up (70.25 → 70.3), as people round.
    const double rounded = std::floor(value * scale + 0.5) / scale;
    return number_text::fixed(rounded == 0 ? 0.0 : rounded, decimals);
}

QStringList gridLabels(double lo, double range, int decimals, const QString& suffix) {
    QStringList out;
    for (int i = 0; i <= 4; ++i) out << fixedText(lo + range * i / 4.0, decimals) + suffix;
    return out;
}

QList<int> axisLabelIndices(int count, int perAxis) {
    QList<int> out;
    if (count <= 0) return out;
    const int step = std::clamp(int(std::ceil(double(count) / perAxis)), 1, count);
    for (int k = 0; k < count; k += step) out.append(k);
    return out;
}

std::pair<double, double> weightScale(const QList<double>& values) {
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    const double lo = *mn - 0.5;
    return {lo, *mx + 0.5 - lo};
}

std::optional<std::pair<double, double>> strengthScale(const QList<ClientChartSeries>& series) {
    std::optional<double> mn, mx;
    for (const ClientChartSeries& s : series)
        for (const auto& v : s.data)
            if (v) {
                mn = mn ? std::min(*mn, *v) : *v;
                mx = mx ? std::max(*mx, *v) : *v;
            }
    if (!mn) return std::nullopt;
    const double pad = (*mx - *mn) * 0.1 + 1;
    const double lo = *mn - pad;
    return std::make_pair(lo, *mx + pad - lo);
}

QColor dietBarColor(double score) {
    if (score >= 80) return ClientColors::success();
    if (score >= 60) return ClientColors::warning();
    return ClientColors::danger();
}

void paintWeightChart(QPainter& p, const QSizeF& size, const QList<double>& values, const QStringList& labels) {
    if (values.isEmpty()) return;
    const double W = size.width(), H = size.height();
    const int n = int(values.size());
    const auto [lo, range] = weightScale(values);
    const double B = H - 16, P = H - 20;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    chartGrid(p, 30, W, B, P, gridLabels(lo, range, 1), chartMuted(), 26);
    const auto x = [&](int k) { return 30 + (W - 30) * k / std::max(n - 1, 1); };
    const auto y = [&](double v) { return B - P * (v - lo) / range; };
    for (int k : axisLabelIndices(int(labels.size()), 5)) chartAxisLabel(p, labels.at(k), x(k), H - 14, 9, chartMuted());
    QPainterPath line;
    line.moveTo(x(0), y(values.at(0)));
    for (int k = 1; k < n; ++k) {
        const double mid = (x(k - 1) + x(k)) / 2;
        line.cubicTo(mid, y(values.at(k - 1)), mid, y(values.at(k)), x(k), y(values.at(k)));
    }
    QPainterPath area;
    area.moveTo(x(0), B);
    area.lineTo(x(0), y(values.at(0)));
    area.connectPath(line);
    area.lineTo(W, B);
    area.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(chartAlpha(AppColors::primary(), 0.10));
    p.drawPath(area);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primary());
    for (int k = 0; k < n; ++k) p.drawEllipse(QPointF(x(k), y(values.at(k))), 3, 3);
    p.restore();
}

void paintDietChart(QPainter& p, const QSizeF& size, const QList<double>& values, const QStringList& labels) {
    if (values.isEmpty()) return;
    const double W = size.width(), H = size.height();
    const int n = int(values.size());
    const double B = H - 16, P = H - 20;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    chartGrid(p, 24, W, B, P, {QStringLiteral("0"), QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100")},
              chartMuted(), 20);
    const double slot = (W - 24) / n;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double v = values.at(i);
        const double h = v / 100 * P;
        if (h <= 0) continue;
        p.setBrush(chartAlpha(dietBarColor(v), 0.7));
        p.drawRoundedRect(QRectF(24 + slot * i + 0.15 * slot, B - h, 0.7 * slot, h), 4, 4);
    }
    for (int k : axisLabelIndices(int(labels.size()), 5)) chartAxisLabel(p, labels.at(k), 24 + slot * k + slot / 2, H - 14, 8, chartMuted());
    p.restore();
}

void paintStrengthChart(QPainter& p, const QSizeF& size, const QList<ClientChartSeries>& series, const QStringList& labels) {
    if (series.isEmpty() || labels.isEmpty()) return;
    const auto scale = strengthScale(series);
    if (!scale) return;
    const auto [lo, range] = *scale;
    const double W = size.width(), H = size.height();
    const int t = int(labels.size());
    const double B = H - 18, P = H - 22;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    chartGrid(p, 30, W, B, P, gridLabels(lo, range, 0, QStringLiteral("%")), chartSecondary(), 26);
    const auto x = [&](int k) { return 30 + (W - 30) * k / std::max(t - 1, 1); };
    const auto y = [&](double v) { return B - P * (v - lo) / range; };
    for (int k : axisLabelIndices(t, 6)) chartAxisLabel(p, labels.at(k), x(k), H - 15, 9, chartSecondary());
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121212);
    for (const ClientChartSeries& s : series) {
        QPolygonF points;
        for (int k = 0; k < s.data.size(); ++k)
            if (s.data.at(k)) points << QPointF(x(k), y(*s.data.at(k)));
        if (points.isEmpty()) continue;
        QPainterPath area;
        area.moveTo(points.first().x(), B);
        for (const QPointF& pt : points) area.lineTo(pt);
        area.lineTo(points.last().x(), B);
        area.closeSubpath();
        // The faint area without edge smoothing: its top runs under the line,
        // its sides are upright, and a smoothed fill of a year of points
        // costs as much as the line itself.
        p.setPen(Qt::NoPen);
        p.setBrush(chartAlpha(s.color, 0.08));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawPath(area);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(s.color, 3, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        // Only the segments that show are stroked: the dots drawn next hide
        // every short one under their discs (the joins too), and the
        // smoothed 3 px stroke of a year of points is most of the chart's cost.
        const QList<QLineF> shown = strengthVisibleSegments(points);
        if (!shown.isEmpty()) p.drawLines(shown);
        // One dot drawn once and stamped on every point: a year of points in
        // three lines is over a thousand discs, each costly to rasterise.
        const QImage dot = chartDotStamp(background, s.color, p.device() ? p.device()->devicePixelRatioF() : 1.0, p.transform().m11());
        const double half = dot.width() / dot.devicePixelRatio() / 2 / std::max(0.01, p.transform().m11());
        for (const QPointF& pt : points) p.drawImage(QRectF(pt.x() - half, pt.y() - half, 2 * half, 2 * half), dot);
    }
    p.restore();
}

}  // namespace client_charts

ClientChartView::ClientChartView(Painter painter, QWidget* parent) : QWidget(parent), m_painter(std::move(painter)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ClientChartView::describe(const QString& caption, const QStringList& points) {
    m_caption = caption;
    m_points = points;
    kit_accessible::itemsChanged(this);
}

QString ClientChartView::accessibleContainerValue() const {
    if (m_points.isEmpty()) return {};
    if (m_points.size() == 1) return m_points.first();
    return m_points.first() + QStringLiteral(" … ") + m_points.last();
}

kit_accessible::PaintedItems::Item ClientChartView::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_points.size()) return item;
    item.name = m_points.at(index);
    // Each point stands in its share of the chart's width, in order.
    const int n = int(m_points.size());
    const int left = width() * index / n;
    item.rect = QRect(left, 0, std::max(1, width() * (index + 1) / n - left), height());
    item.role = QAccessible::ListItem;
    return item;
}

void ClientChartView::paintEvent(QPaintEvent*) {
    if (!m_painter) return;
    QPainter p(this);
    const double scale = pxF(1);
    p.scale(scale, scale);
    m_painter(p, QSizeF(width() / scale, height() / scale));
}

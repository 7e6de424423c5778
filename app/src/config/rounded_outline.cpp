#include "config/rounded_outline.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace rounded_outline {

QPainterPath ring(const QRectF& box, double radius, double width) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (width <= 0.0 || box.isEmpty()) return path;
    const double half = width / 2.0;
    // Corners as the stroke's: round on the outside, and on the inside while
    // the pen is narrower than the corner (square beyond).
    const double r = std::max(0.0, radius);
    const double outer = r > 0.0 ? r + half : 0.0;
    path.addRoundedRect(box.adjusted(-half, -half, half, half), outer, outer);
    const QRectF hole = box.adjusted(half, half, -half, -half);
    if (hole.width() > 0.0 && hole.height() > 0.0) {
        const double inner = std::max(0.0, r - half);
        path.addRoundedRect(hole, inner, inner);
    }
    return path;
}

void paint(QPainter& painter, const QRectF& box, double radius, const QBrush& fill, const QColor& line, double width) {
    if (box.isEmpty()) return;
    if (fill.style() != Qt::NoBrush) {
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, fill);
    }
    if (width > 0.0 && line.isValid() && line.alpha() > 0) painter.fillPath(ring(box, radius, width), line);
}

void Stamps::paint(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& line,
                   double width) {
    if (box.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    const bool whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9; }(ratio);
    if (!device || !whole || t.type() > QTransform::TxTranslate || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        rounded_outline::paint(painter, box, radius, fill, line, width);
        return;
    }
    // The whole pixels the box and its outline touch, where the device counts them.
    const double half = width > 0.0 && line.isValid() && line.alpha() > 0 ? width / 2.0 : 0.0;
    const QRectF reach = t.mapRect(box.adjusted(-half, -half, half, half));
    const QPointF origin(std::floor(reach.left() * ratio) / ratio, std::floor(reach.top() * ratio) / ratio);
    const QPointF within = t.map(box.topLeft()) - origin;
    const QSize pixels(int(std::ceil((reach.right() - origin.x()) * ratio)), int(std::ceil((reach.bottom() - origin.y()) * ratio)));
    const double opacity = painter.opacity();
    const QRgb fillRgba = fill.rgba(), lineRgba = line.isValid() ? line.rgba() : 0;
    const auto same = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    const Kept* found = nullptr;
    for (const Kept& k : std::as_const(m_kept))
        if (same(k.size.width(), box.width()) && same(k.size.height(), box.height()) && same(k.within.x(), within.x()) &&
            same(k.within.y(), within.y()) && same(k.radius, radius) && same(k.width, width) && same(k.opacity, opacity) &&
            same(k.ratio, ratio) && k.fill == fillRgba && k.line == lineRgba) {
            found = &k;
            break;
        }
    if (!found) {
        Kept k{box.size(), within, radius, width, opacity, ratio, fillRgba, lineRgba, QPixmap(pixels)};
        k.picture.setDevicePixelRatio(ratio);
        k.picture.fill(Qt::transparent);
        {
            QPainter q(&k.picture);
            q.setRenderHints(painter.renderHints());
            q.setOpacity(opacity);
            rounded_outline::paint(q, QRectF(within, box.size()), radius, fill, line, width);
        }
        constexpr qsizetype kKeep = 8;
        if (m_kept.size() >= kKeep) m_kept.removeFirst();
        m_kept.append(std::move(k));
        found = &m_kept.constLast();
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.drawPixmap(origin, found->picture);
    painter.restore();
}

}  // namespace rounded_outline

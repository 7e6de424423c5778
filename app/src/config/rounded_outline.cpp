#include "config/rounded_outline.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>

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

}  // namespace rounded_outline

#pragma once
// Outlined rounded rectangles drawn as fills. A pen stroked along a rounded
// rectangle costs the rasteriser many times what a fill of the same pixels
// does (the stroker's outline of a long thin shape); the ring between two
// rounded rectangles, filled, covers what the stroke covers. Used where
// many outlined cards are painted at once.

class QBrush;
class QColor;
class QPainter;
class QPainterPath;
class QRectF;

namespace rounded_outline {

// What a pen of `width` stroked along `box` (corner radius `radius`, the
// pen centred on the edge) covers, as a path to fill (odd-even).
QPainterPath ring(const QRectF& box, double radius, double width);

// As QPainter::drawRoundedRect(box, radius, radius) with the brush `fill`
// (Qt::NoBrush: none) and a solid pen of `line` and `width` (no outline when
// the width is 0 or the colour transparent), in the painter's state
// (antialiasing, opacity, transform).
void paint(QPainter& painter, const QRectF& box, double radius, const QBrush& fill, const QColor& line, double width);

}  // namespace rounded_outline

#pragma once
// Outlined rounded rectangles drawn as fills. A pen stroked along a rounded
// rectangle costs the rasteriser many times what a fill of the same pixels
// does (the stroker's outline of a long thin shape); the ring between two
// rounded rectangles, filled, covers what the stroke covers. Used where
// many outlined cards are painted at once.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>

class QBrush;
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

// paint() for a list of boxes of one or a few sizes (rows, cards): the box is
// drawn once into a kept picture per size, place within the pixel, colours,
// opacity and pixel ratio, and copied where asked. A copy costs a fraction
// of the two antialiased fills (and of Qt handing their many spans to its
// thread pool). Where a copy could not land on whole device pixels (a
// rotation or scale, a fractional pixel ratio) or composes otherwise than
// over, it paints as paint() does. Kept by the view that paints the boxes;
// a change of look only adds pictures, the oldest are dropped.
class Stamps {
public:
    void paint(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& line, double width);
    int kept() const { return int(m_kept.size()); }

private:
    struct Kept {
        QSizeF size;
        QPointF within;
        double radius = 0, width = 0, opacity = 1, ratio = 1;
        QRgb fill = 0, line = 0;
        QPixmap picture;
    };
    QList<Kept> m_kept;
};

}  // namespace rounded_outline

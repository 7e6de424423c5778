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
#include <QString>
#include <functional>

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
// A box taller than its two corners is painted through banded(): its look
// is kept, copied at the top and bottom and repeated down its middle.
void paint(QPainter& painter, const QRectF& box, double radius, const QBrush& fill, const QColor& line, double width);

// A box whose look does not change down its middle (whatever differs from
// its middle rows, its corners and a border across its top and bottom, lies
// within `cap` logical px of its top and bottom), painted by `draw` at the
// rectangle it is given, in the painter's
// state. Where the painter copies whole device pixels (a translation, pixel
// ratio 1, composed over), the box is drawn once at a short height into a
// kept picture: its top and bottom rows are copied and its middle row is
// repeated down the rest, at most 64 rows per copy. The raster engine blends
// a fill of more rows on its thread pool and waits for it, which on a busy
// machine costs more wall time than the blend itself; rows copied or
// repeated are blended on the painting thread. `look` names everything
// `draw` depends on besides the rectangle (colours, radius, widths); the
// pictures are shared by every caller, the oldest dropped. Elsewhere, or
// when the box is not taller than its corners, `draw` paints it directly.
void banded(QPainter& painter, const QRectF& box, double cap, const QString& look,
            const std::function<void(QPainter&, const QRectF&)>& draw);
// Runs `draw` (a small antialiased shape with many cuts per row, such as a
// pill's rounded ends, within `bounds`) once per band of a few device rows,
// clipped to the band, so that no blend reaches the raster engine's hand-off
// to its threads. Lands the same pixels as one `draw`.
void paintInBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw);

// How many banded pictures have been drawn so far (for tests).
int bandedPicturesDrawn();
// Drops every kept banded picture: the next box of each look is drawn anew
// (for tests, which count the pictures drawn whatever was painted before).
void forgetBandedPictures();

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

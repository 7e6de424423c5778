#pragma once
// Drawing helpers of the calendar kit's painted views. They paint in
// logical pixels: the views scale their painter by the UI scale once.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace calendar_paint {

// Readies a painter on `widget` for logical pixels (antialiased, scaled by
// the UI scale) and gives the widget's box in them, inset by half a pixel
// for a crisp one-pixel outline.
QRectF beginLogical(QPainter& p, const QWidget& widget);

// The application's font at a logical pixel size, weight (100..900) and
// letter spacing, for a painter scaled to logical pixels.
QFont font(double size, int weight, double letterSpacing = 0);
// One line of text in a box: cut with "…" when it does not fit; returns the
// width it took.
double drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
// The width a line of text takes in a font.
double textWidth(const QString& text, const QFont& font);
// How many lines drawLine and textWidth have laid out so far (a line met
// again comes from their kept lines and is not counted): the work of a
// first paint of new texts, which the grids spread over turns.
int linesLaidOut();
// How many images drawCachedShape has drawn so far (a shape met again comes
// from its kept image and is not counted): the other work of a first paint
// of new pills, which the grids spread over turns too.
int shapesDrawn();
// fillRect in bands of at most 24 device rows, meeting on whole rows: the
// raster engine hands a fill of more spans (an antialiased edge makes three
// a row) to its thread pool, which costs a hundred times the fill itself on
// a busy machine for the cells, bands and rules of a grid.
void fillTall(QPainter& p, const QRectF& rect, const QColor& color);
// A tall rounded panel with a one-pixel outline (a sheet's or a page's
// ground): the straight middle filled in bands (fillTall), the rounded top
// and bottom strips drawn from kept images (drawCachedShape), so a large
// panel costs neither a path fill over its whole area nor the raster
// engine's thread pool. `box` is inset by half a pixel as beginLogical gives it.
void drawTallPanel(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border);
// A rounded block (corner radius 6) tinted with `fill`, with a 3 px stripe
// of `stripe` down its left edge that follows the corners. Drawn as paths,
// not under a rounded clip: a busy week paints hundreds of them.
void drawStripedBlock(QPainter& p, const QRectF& box, const QColor& fill, const QColor& stripe);
// How many striped blocks were drawn as paths so far (tests count them).
int stripedBlocksDrawn();
// Draws what `paint` draws in `box` (given the box at the origin, in
// logical pixels) from an image kept under `look` and the box's size and
// sub-pixel place on the device: a repaint of the same look copies pixels
// instead of filling paths. `look` must name everything the drawing depends
// on besides the box (colours, ratios, flags). Under a rotating or shearing
// transform it simply draws.
void drawCachedShape(QPainter& p, const QRectF& box, const QByteArray& look,
                     const std::function<void(QPainter&, const QRectF& box)>& paint);
// The kept images of drawCachedShape last only while they are drawn: a new
// mark starts a term (a page change), and a release lets go of the images
// not drawn since a mark (those of the pages left behind; the page shown
// draws its own again in its first paint). UI thread.
quint64 markShapesDrawnFromNow();
// Answers how many images went.
int releaseShapesNotDrawnSince(quint64 mark);
// The bytes of the images kept now.
qint64 keptShapeBytes();
// A small padlock glyph (private entries) in a square of `size`.
void drawLock(QPainter& p, const QRectF& square, const QColor& color);

}  // namespace calendar_paint

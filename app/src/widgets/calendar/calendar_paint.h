#pragma once
// Drawing helpers of the calendar kit's painted views. They paint in
// logical pixels: the views scale their painter by the UI scale once.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace calendar_paint {

// The application's font at a logical pixel size, weight (100..900) and
// letter spacing, for a painter scaled to logical pixels.
QFont font(double size, int weight, double letterSpacing = 0);
// One line of text in a box: cut with "…" when it does not fit; returns the
// width it took.
double drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
// The width a line of text takes in a font.
double textWidth(const QString& text, const QFont& font);
// A small padlock glyph (private entries) in a square of `size`.
void drawLock(QPainter& p, const QRectF& square, const QColor& color);

}  // namespace calendar_paint

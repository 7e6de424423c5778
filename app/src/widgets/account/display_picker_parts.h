#pragma once
// Pieces shared by the accent, date-format and UI-scale pickers: their text
// styles and the selectable option box. Lengths are logical pixels; the
// helpers apply the UI scale.

#include "config/color_ops.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;

namespace pickerparts {

using colors::withAlpha;

// A plain text line: size in logical pixels, weight (400, 600, 700) and colour.
void styleText(QLabel* label, double size, int weight, const QColor& color);
// The explanatory note under a picker: 12 px, tertiary ink, line height 1.4.
void setNote(QLabel* label, const QString& text);

// The widget's font at a logical pixel size and weight.
QFont scaledFont(const QFont& base, double size, int weight);

// The box of an option row or pill: selected, accent fill at 10 % and accent
// border at 50 %; otherwise fg at 0.03 and fg at 0.06; border width the
// control border width. radius < 0: fully rounded.
void paintOptionBox(QPainter& painter, const QRectF& rect, bool selected, double radius);

}  // namespace pickerparts

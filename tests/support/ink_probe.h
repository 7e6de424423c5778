#pragma once
// Reading painted text for its contrast: a widget painted at twice the size
// over the page, and the strongest pixel of a text read against what it lies
// on, either the tint of a badge (found in the picture by its colour) or the
// card where the same piece painted without its text differs.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <string>

class QWidget;
class QLabel;

namespace ink_probe {

// What one piece of text reads as: its strongest pixel's contrast with its
// ground, and how many pixels the ground (or the text) took.
struct Reading {
    std::string what;
    double contrast = 1;
    int pixels = 0;
};

// A widget laid out at `size` (its own size hint without) and painted with
// its children at twice the size over the page.
QImage painted(QWidget* w, QSize size = QSize());
// A list, a table or a window shown at `size` (its lines laid out), painted the same way.
QImage paintedShown(QWidget* w, QSize size);
// The text on a tint: inside `area` (logical; the whole picture when empty)
// the fill `tone` at `tint` makes over the page or one of the colours the
// picture shows most is found, and the strongest pixel inside the fill's
// bounds is read against it. No fill found reads as 1 over 0 pixels.
Reading onTint(const std::string& what, const QImage& image, const QColor& tone, double tint, QRect area = QRect());
// The text of a piece drawn on a card: the pixels that differ from the same
// piece drawn without it, read against the colour those pixels have there.
Reading changed(const std::string& what, const QImage& with, const QImage& without);
// A child's place inside the widget painted.
QRect placeOf(QWidget* root, QWidget* child);

}  // namespace ink_probe

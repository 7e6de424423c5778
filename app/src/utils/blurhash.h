#pragma once
// Blurhash decoding: a short base-83 text describing a blurred preview of a
// picture (a DC colour plus a few cosine components) turned into an image.

#include <QImage>
#include <QString>

namespace blurhash {

// The value of a base-83 text of at most four digits, or -1 when it holds a
// character outside the alphabet or more than four digits (the value would
// not fit an int).
int decode83(const QString& text);

// The hash drawn at width x height (punch > 1 strengthens the contrast).
// An invalid hash or a size below 1 gives a null image.
QImage decode(const QString& hash, int width, int height, double punch = 1.0);

// sRGB byte (0..255) to linear light (0..1) and back.
double srgbToLinear(int value);
int linearToSrgb(double value);

}  // namespace blurhash

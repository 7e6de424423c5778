#pragma once
// Colour emoji drawn once, then copied. The colour emoji font keeps its
// pictures as PNG bitmaps of one size; Qt decodes and scales the bitmap
// again on every measure and every paint of a text that holds one. This
// cache draws each emoji sequence once per pixel size and device pixel
// ratio into an image and keeps its metrics, so the painted text paths
// (chat bubbles, big emoji, reactions, post and comment texts, the emoji
// keyboard) measure and draw emoji from memory. It holds at most a budget
// of image bytes, dropping the least recently used pictures first.
//
// For use on any one thread at a time (a lock guards it).

#include <QImage>
#include <QString>

namespace emoji_images {

// One emoji drawn at a size. The metrics are in device-independent pixels;
// the image carries the device pixel ratio it was drawn for.
struct Glyph {
    QImage image;         // advance x (ascent + descent), the glyph on its baseline at `ascent`
    double advance = 0;   // how far the text goes on after it
    double ascent = 0;    // baseline from the image's top
    double descent = 0;   // below the baseline
};

// The emoji sequence (one grapheme: ZWJ sequence, flag, keycap, skin tone)
// drawn in the colour emoji font at a pixel size (device-independent,
// at least 1) for a device pixel ratio.
Glyph glyph(const QString& sequence, int pixelSize, double devicePixelRatio);

// Draws the emoji centred in a box (its advance and line height centred on the box's centre).
void drawCentered(class QPainter& painter, const class QRectF& box, const QString& sequence, int pixelSize);

struct Stats {
    qint64 hits = 0;      // glyphs served from memory
    qint64 misses = 0;    // glyphs drawn (each one decoded the font's bitmap once)
    int entries = 0;      // glyphs held now
    qint64 bytes = 0;     // their image bytes
    qint64 budget = 0;    // the most image bytes held
};
Stats stats();
// A new budget (bytes); the oldest pictures go until the rest fits. Default 8 MiB.
void setBudget(qint64 bytes);
// Everything dropped and the counters set to zero.
void clear();

}  // namespace emoji_images

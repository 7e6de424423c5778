#pragma once
// Painted text that holds colour emoji: measured, wrapped, cut and drawn
// with the emoji taken from the shared emoji picture cache
// (utils/emoji_image_cache) instead of the font's bitmaps. A text without
// colour emoji goes the usual Qt way, unchanged.
//
// A colour emoji is one grapheme that a colour emoji font draws as a
// picture: a character shown as emoji by default, any emoji followed by
// U+FE0F, a keycap, a skin-toned or zero-width-joined sequence, a flag.
// "❤" without its selector, digits and "#" stay text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QFont;
class QPainter;
class QRectF;

namespace emoji_text {

struct Run {
    int start = 0;
    int length = 0;
    bool emoji = false;  // one colour emoji; else ordinary text
};

// True when some grapheme of the text is a colour emoji (and an emoji font is installed).
bool hasColourEmoji(QStringView text);
// The text cut into ordinary runs and single colour emoji, in order, covering all of it.
QList<Run> runs(QStringView text);

// The pixel size emoji take inside a text of this font (the font's own).
int emojiPixelSize(const QFont& font);

// The width of one line of text in the font.
double advance(const QString& text, const QFont& font);
// One line in the painter's font and pen, aligned in the box (Qt::Alignment
// flags), emoji drawn from the cache.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& line);
// The text cut with "…" at the end to fit the width (graphemes are never split).
QString elided(const QString& text, const QFont& font, double width);

struct Wrapped {
    QStringList lines;
    QList<int> starts;  // where each line begins in the text (a line is its text from there, trailing spaces left out,
                        // unless it was cut with "…")
    int width = 0;      // the widest line, at most maxWidth
    // Lines were left out or a line was cut with "…": at another width the
    // lines differ. Otherwise every width from `width` up to maxWidth gives
    // these same lines.
    bool cut = false;
};
// Wrapped at word boundaries to maxWidth (anywhere between graphemes for a
// word longer than the line), one paragraph per "\n"; at most maxLines lines
// (0: no limit), the last one ending in " …" when lines were left out.
// The latest layouts are kept (a text laid out again at the same width and
// font costs a look-up).
Wrapped wrap(const QString& text, const QFont& font, int maxWidth, int maxLines);
// The same, laid out every time.
Wrapped wrapUncached(const QString& text, const QFont& font, int maxWidth, int maxLines);

// The text escaped for a Qt rich-text label ("\n" as a line break) with
// each colour emoji an inline picture of the emoji cache at the pixel size
// (the label's document asks the cache for it when it lays out).
QString toRichText(const QString& text, int pixelSize);

}  // namespace emoji_text

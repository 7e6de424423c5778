/*
 * Checks text that mixes letters with colour emoji, from cutting it into runs, through measuring,
 * wrapping and eliding, to painting. The text functions take their emoji pictures from a cache
 * keyed by emoji, pixel size and pixel ratio, which has a byte budget and counts hits and misses.
 * That cache is shared by the whole process, so tests that count its entries or misses clear it
 * first. Wrapped layouts are kept between calls as well, and are compared with fresh ones. The
 * colour emoji font has to be installed, so most tests stop at once without it.
 */
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text.h"
#include "utils/emoji_text_style.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// The pieces of a text as "t:…" (text) and "e:…" (one colour emoji).
QStringList pieces(const QString& text) {
    QStringList out;
    // Start and length count UTF-16 units, as QString::mid does, so an emoji outside the basic
    // plane takes at least two. A gap or an overlap between runs would show up in the joined
    // pieces.
    for (const emoji_text::Run& r : emoji_text::runs(text))
        out.append((r.emoji ? QStringLiteral("e:") : QStringLiteral("t:")) + text.mid(r.start, r.length));
    return out;
}

// Pixels that are clearly coloured (not grey): a colour emoji was drawn.
int colouredPixels(const QImage& image) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            // Grey has a saturation of 0, so black text with grey smoothed edges is not counted.
            // The alpha limit leaves out faint edge pixels, whose colour is unreliable.
            if (c.alpha() > 128 && c.hsvSaturation() > 90) ++n;
        }
    return n;
}

// Sized in pixels, not points, so the widths expected below do not depend on the screen's
// resolution.
QFont textFont(int pixels) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    return f;
}

// Gives each of its tests an empty picture cache with a budget of 8 MB, and leaves the cache that
// way for whatever runs next.
class EmojiPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing font
        // is reported once and not as many odd pixel counts.
        ASSERT_TRUE(hasEmojiFont()) << "the colour emoji font (fonts-noto-color-emoji) is part of the setup";
        // Clearing must also restart the hit and miss counters, as the tests compare them with
        // exact numbers.
        emoji_images::clear();
        emoji_images::setBudget(8 * 1024 * 1024);
    }
    void TearDown() override {
        // One test lowers the budget to 0, so it is raised again here.
        emoji_images::setBudget(8 * 1024 * 1024);
        emoji_images::clear();
    }
};

}  // namespace

TEST(EmojiText, CutsTextIntoOrdinaryRunsAndSingleColourEmoji) {
    ASSERT_TRUE(hasEmojiFont());
    struct Case {
        const char* name;
        const char* text;
        QStringList expected;
    };
    // The rows set the rule for a run: neighbouring text joins into one piece, but each emoji
    // stands alone, so two flames give two pieces. Modifiers, joiners and selectors stay with
    // their emoji, and four regional letters split into two flags. Characters that have a text
    // form, such as the bare heart, digits or arrows, remain text unless a selector follows.
    const Case cases[] = {
        {"plain Italian", "Ci vediamo giovedì alle 18", {u8("t:Ci vediamo giovedì alle 18")}},
        {"emoji at the end", "Squat 4x6 a 60 kg 💪", {u8("t:Squat 4x6 a 60 kg "), u8("e:💪")}},
        {"emoji between words", "Bravo 👏 continua", {u8("t:Bravo "), u8("e:👏"), u8("t: continua")}},
        {"two emoji side by side", "🔥🔥", {u8("e:🔥"), u8("e:🔥")}},
        {"skin tone stays with its emoji", "ok 👍🏽", {u8("t:ok "), u8("e:👍🏽")}},
        {"family glued by joiners", "👨‍👩‍👧‍👦!", {u8("e:👨‍👩‍👧‍👦"), u8("t:!")}},
        {"toned joiner sequence", "🏋🏽‍♀️", {u8("e:🏋🏽‍♀️")}},
        {"flags, two regional letters each", "🇮🇹🇬🇧", {u8("e:🇮🇹"), u8("e:🇬🇧")}},
        {"keycap", "1️⃣ serie", {u8("e:1️⃣"), u8("t: serie")}},
        {"heart with its selector", "❤️", {u8("e:❤️")}},
        {"heart without selector stays text", "ti ❤ la palestra", {u8("t:ti ❤ la palestra")}},
        {"digits and hash stay text", "#1 in classifica", {u8("t:#1 in classifica")}},
        {"arrows and symbols stay text", "→ © ™", {u8("t:→ © ™")}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pieces(u8(c.text)), c.expected) << c.name;
        const bool anyEmoji = std::any_of(c.expected.begin(), c.expected.end(),
                                          [](const QString& p) { return p.startsWith(QLatin1String("e:")); });
        // The quick yes-or-no question has to agree with the full cut into runs for the same text.
        EXPECT_EQ(emoji_text::hasColourEmoji(u8(c.text)), anyEmoji) << c.name;
    }
}

TEST(EmojiText, WrapsTextWithEmojiWithinTheWidthWithoutSplittingAnEmoji) {
    ASSERT_TRUE(hasEmojiFont());
    const QFont font = textFont(15);
    struct Case {
        const char* name;
        const char* text;
        int width;
    };
    // The widths force the hard cases: breaking between emoji that have no spaces, breaking inside
    // a word that is too long, keeping an empty paragraph, and a width that not even one emoji
    // fits.
    const Case cases[] = {
        {"sentence with emoji", "Bene! Squat 4x6 a 60 kg 💪 e domani scarico 🧘‍♀️ con lo stretching 👍🏽", 120},
        {"only emoji, many", "🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥", 90},
        {"long word with an emoji in it", "supercalifragilistichespiralidoso🇮🇹supercalifragilistichespiralidoso", 100},
        {"paragraphs", "Prima riga 😀\n\nTerza riga 🏋️", 300},
        {"a plain paragraph that wraps, then one with emoji", "Riga senza emoji lunga abbastanza da andare a capo\nSeconda 💪 riga", 110},
        {"narrower than one emoji", "💪💪", 4},
    };
    for (const Case& c : cases) {
        const QString text = u8(c.text);
        // The last argument is the line limit, and 0 means none.
        const emoji_text::Wrapped w = emoji_text::wrap(text, font, c.width, 0);
        ASSERT_FALSE(w.lines.isEmpty()) << c.name;
        // The reported width is capped at the one asked for, even in the last case, where an emoji
        // is wider than the 4 pixels given.
        EXPECT_LE(w.width, c.width) << c.name;
        const QString joined = w.lines.join(QString());
        QString compact = text;
        // Newlines are taken out of the source but not out of the result, so a newline left inside
        // a wrapped line fails the comparison. Spaces are ignored on both sides because a break
        // may drop them.
        compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        QString got = joined;
        got.remove(QLatin1Char(' '));
        // Nothing lost, nothing added, no grapheme cut in two.
        EXPECT_EQ(got, compact) << c.name;
        // Each line is the text from where it says it begins, in order.
        ASSERT_EQ(w.starts.size(), w.lines.size()) << c.name;
        for (qsizetype i = 0; i < w.lines.size(); ++i) {
            EXPECT_EQ(text.mid(w.starts.at(i), w.lines.at(i).size()), w.lines.at(i)) << c.name << ": line " << i;
            // Greater is allowed as well as equal, since the space or newline at a break belongs
            // to neither line.
            if (i > 0) { EXPECT_GE(w.starts.at(i), w.starts.at(i - 1) + w.lines.at(i - 1).size()) << c.name << ": line " << i; }
        }
        for (const QString& line : w.lines) {
            // A blank paragraph gives an empty line, and front() and back() below must not be
            // called on it.
            if (line.isEmpty()) continue;
            // A line wider than the width is only a single grapheme that cannot be cut.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
            // The finder starts at position 0, so each boundary it returns closes one grapheme and
            // the count is the number of graphemes in the line.
            int count = 0;
            while (graphemes.toNextBoundary() != -1) ++count;
            // Half a pixel is allowed for because the advance is fractional and the width is a
            // whole number.
            if (count > 1) { EXPECT_LE(emoji_text::advance(line, font), c.width + 0.5) << c.name << ": " << line.toStdString(); }
            EXPECT_FALSE(line.back().unicode() == 0x200D) << c.name << ": a joiner ends a line";
            EXPECT_FALSE(line.front().isLowSurrogate()) << c.name << ": a line starts inside a character";
        }
    }
    // A line limit: the last line kept ends with the ellipsis.
    const emoji_text::Wrapped three = emoji_text::wrap(u8("uno 💪 due 💪 tre 💪 quattro 💪"), font, 70, 2);
    // Stops here on a wrong count, since last() below needs a line to exist.
    ASSERT_EQ(three.lines.size(), 2);
    EXPECT_TRUE(three.lines.last().trimmed().endsWith(QChar(0x2026))) << three.lines.last().toStdString();
}

// A text laid out at a width without anything cut gives the same lines at
// every narrower width down to its widest line (the chat's texts paint at
// that width without laying out again); a cut text says so.
TEST(EmojiText, UncutLinesHoldDownToTheirWidestLine) {
    ASSERT_TRUE(hasEmojiFont());
    const QFont font = textFont(15);
    // "maxLines" is the line limit, with 0 for none, and "cut" says whether that limit is expected
    // to drop text.
    struct Case {
        const char* text;
        int width;
        int maxLines;
        bool cut;
    };
    const Case cases[] = {
        {"Ok, ci vediamo giovedì alle 18 per la scheda nuova 💪", 180, 0, false},
        {"Consiglio della settimana: nello stacco rumeno tieni la schiena neutra", 230, 0, false},
        {"supercalifragilistichespiralidoso", 90, 0, false},
        {"Prima riga\nseconda riga più lunga", 300, 0, false},
        {"uno due tre quattro cinque sei sette otto nove dieci", 70, 2, true},
        {"💪💪", 4, 0, false},
    };
    for (const Case& c : cases) {
        const emoji_text::Wrapped wide = emoji_text::wrap(u8(c.text), font, c.width, c.maxLines);
        EXPECT_EQ(wide.cut, c.cut) << c.text;
        // A cut layout makes no promise about narrower widths, so it is not tried at them.
        if (wide.cut) continue;
        // Tries each whole width from the widest line up to the original one: if the widest line
        // of a layout at 180 were 150, that would be 150 to 180. The lower bound of 1 keeps a zero
        // width out of wrap.
        for (int w = std::max(1, wide.width); w <= c.width; ++w)
            EXPECT_EQ(emoji_text::wrap(u8(c.text), font, w, c.maxLines).lines, wide.lines) << c.text << " at " << w;
    }
}

TEST(EmojiText, MeasuresAndElidesEmojiFromTheCache) {
    ASSERT_TRUE(hasEmojiFont());
    // Starts the counters again, so the misses counted at the end come from this text alone.
    emoji_images::clear();
    const QFont font = textFont(15);
    const QString text = u8("Allenamento finito 💪🔥 ci vediamo domani 🏋️");
    const double full = emoji_text::advance(text, font);
    // The same text with its three emoji taken out and the spaces around them kept, so the
    // difference in width is the room the emoji take.
    const QString plain = u8("Allenamento finito  ci vediamo domani ");
    // The emoji take room: between a tenth and twice the pixel size each.
    const double emoji = full - QFontMetricsF(font).horizontalAdvance(plain);
    // Three emoji at 15 pixels: together they must be wider than 3 * 15 * 0.5 = 22.5 and narrower
    // than 3 * 15 * 2 = 90.
    EXPECT_GT(emoji, 3 * 15 * 0.5);
    EXPECT_LT(emoji, 3 * 15 * 2.0);
    for (const double width : {40.0, 120.0, 200.0}) {
        const QString cut = emoji_text::elided(text, font, width);
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << width;
        EXPECT_LE(emoji_text::advance(cut, font), width + 0.5) << width;
        // With the ellipsis chopped off, what remains must be the beginning of the original text,
        // so eliding does not alter what it keeps.
        EXPECT_TRUE(text.startsWith(cut.chopped(1))) << width;
    }
    // A text that fits comes back whole, without an ellipsis.
    EXPECT_EQ(emoji_text::elided(text, font, full + 1), text);
    // Three different emoji, each drawn once whatever the number of measures.
    EXPECT_EQ(emoji_images::stats().misses, 3);
    // Measuring looks the emoji up again for each call, and those repeats have to be served from
    // the cache.
    EXPECT_GT(emoji_images::stats().hits, 3);
}

TEST_F(EmojiPictures, DrawsEachEmojiOncePerSizeAndPixelRatio) {
    const QString muscle = u8("💪");
    const emoji_images::Glyph a = emoji_images::glyph(muscle, 20, 1.0);
    const emoji_images::Glyph b = emoji_images::glyph(muscle, 20, 1.0);
    // Equal cache keys mean that both results share the same image data, so the second call did
    // not draw again.
    EXPECT_EQ(a.image.cacheKey(), b.image.cacheKey());
    EXPECT_GT(colouredPixels(a.image), 20);
    EXPECT_GT(a.advance, 10);
    // At ratio 1.0 picture pixels and layout units are the same size, so the image must match its
    // metrics to within rounding.
    EXPECT_NEAR(a.image.width(), a.advance, 1.0);
    EXPECT_NEAR(a.image.height(), a.ascent + a.descent, 1.0);

    const emoji_images::Glyph sharp = emoji_images::glyph(muscle, 20, 2.0);
    EXPECT_NE(sharp.image.cacheKey(), a.image.cacheKey());
    EXPECT_DOUBLE_EQ(sharp.image.devicePixelRatio(), 2.0);
    // At ratio 2.0 the picture has twice the pixels, but its advance stays in layout units, so a
    // line is as wide on a sharp screen as on an ordinary one.
    EXPECT_NEAR(sharp.image.width(), 2 * a.image.width(), 2.0);
    EXPECT_NEAR(sharp.advance, a.advance, 1.0);

    const emoji_images::Glyph bigger = emoji_images::glyph(muscle, 40, 1.0);
    EXPECT_NEAR(bigger.advance, 2 * a.advance, 2.0);

    // Four requests so far: the first draws, the second is a hit, and the new ratio and the new
    // size each draw again. That makes three misses, one hit and three entries.
    const emoji_images::Stats s = emoji_images::stats();
    EXPECT_EQ(s.misses, 3);
    EXPECT_EQ(s.hits, 1);
    EXPECT_EQ(s.entries, 3);
    EXPECT_GT(s.bytes, qint64(a.image.sizeInBytes() + sharp.image.sizeInBytes() + bigger.image.sizeInBytes()) - 1);
}

TEST_F(EmojiPictures, KeepsWithinItsBudgetDroppingTheLeastRecentlyUsed) {
    const QStringList emoji = {u8("😀"), u8("😁"), u8("😂"), u8("🤣"), u8("😃"), u8("😄"), u8("😅"), u8("😆")};
    // Measures one picture to express the budget in pictures, then clears the cache so that this
    // request does not count.
    const qint64 one = emoji_images::glyph(emoji.first(), 24, 1.0).image.sizeInBytes();
    emoji_images::clear();
    // Room for about four pictures.
    emoji_images::setBudget(one * 4 + 1024);
    for (int i = 0; i < 4; ++i) emoji_images::glyph(emoji.at(i), 24, 1.0);
    EXPECT_EQ(emoji_images::stats().entries, 4);
    // The first one used again: the second is now the oldest.
    emoji_images::glyph(emoji.at(0), 24, 1.0);
    // After the reuse the order from oldest to newest is 1, 2, 3, 0. With pictures of like size,
    // the four new ones push those out in that order and leave 4 to 7.
    for (int i = 4; i < 8; ++i) {
        emoji_images::glyph(emoji.at(i), 24, 1.0);
        EXPECT_LE(emoji_images::stats().bytes, emoji_images::stats().budget);
    }
    EXPECT_LE(emoji_images::stats().entries, 4);
    // A request that leaves this count alone was served from the cache; one that raises it had to
    // draw.
    const qint64 missesBefore = emoji_images::stats().misses;
    emoji_images::glyph(emoji.at(7), 24, 1.0);  // the newest is held
    EXPECT_EQ(emoji_images::stats().misses, missesBefore);
    emoji_images::glyph(emoji.at(1), 24, 1.0);  // the least recently used went first
    EXPECT_EQ(emoji_images::stats().misses, missesBefore + 1);

    // A smaller budget trims at once; none at all keeps just the newest.
    emoji_images::setBudget(0);
    // The newest picture is kept even when it is over the budget by itself, so the cache still
    // holds one entry at a budget of 0.
    EXPECT_EQ(emoji_images::stats().entries, 1);
}

TEST_F(EmojiPictures, PaintsALineWithEmojiInColourAndItsTextInThePen) {
    const QFont font = textFont(18);
    QImage canvas(320, 40, QImage::Format_ARGB32_Premultiplied);
    // The canvas grows with the ratio, 320 by 40 and then 640 by 80 pixels, while the drawing code
    // keeps using the same 320 by 40 box.
    for (const double ratio : {1.0, 2.0}) {
        canvas = QImage(int(320 * ratio), int(40 * ratio), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setFont(font);
        p.setPen(Qt::black);
        emoji_text::drawLine(p, QRectF(0, 0, 320, 40), Qt::AlignLeft | Qt::AlignVCenter, u8("Forza 💪 ragazzi"));
        // Painting is ended before the pixels are read and before the next round replaces the
        // canvas.
        p.end();
        // The limit grows with the area: 30 coloured pixels at ratio 1.0 and 120 at ratio 2.0.
        EXPECT_GT(colouredPixels(canvas), int(30 * ratio * ratio)) << ratio;
        // Dark text on both sides of the emoji.
        const QImage im = canvas.convertToFormat(QImage::Format_ARGB32);
        // The split is at a quarter of the width, 80 of 320 pixels or 160 of 640. The first word
        // has to leave dark pixels before it and the last word after it.
        int darkLeft = 0, darkRight = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qGray(im.pixel(x, y)) < 80) (x < im.width() / 4 ? darkLeft : darkRight)++;
        EXPECT_GT(darkLeft, 10) << ratio;
        EXPECT_GT(darkRight, 10) << ratio;
    }
    const emoji_images::Stats s = emoji_images::stats();
    EXPECT_EQ(s.entries, 2);  // one per pixel ratio
}

// Layouts are kept between calls: whatever was asked before, a wrap gives
// what a fresh layout gives for that text, font, width and line limit.
TEST(EmojiText, KeptLayoutsAreThoseOfAFreshLayout) {
    QFont bold = textFont(15);
    bold.setWeight(QFont::Bold);
    // Two of the fonts differ in weight alone, so a kept layout that ignored the weight would be
    // handed to the wrong font.
    const QFont fonts[] = {textFont(13), textFont(15), bold};
    const char* const texts[] = {"Ok, ci vediamo giovedì alle 18 per la scheda nuova 💪",
                                 "Consiglio della settimana: nello stacco rumeno tieni la schiena neutra",
                                 "uno due tre quattro cinque sei sette otto nove dieci", "Prima riga\nseconda riga più lunga"};
    // One round asks for 3 fonts * 4 texts * 3 widths * 2 limits = 72 different layouts. The
    // second round repeats them, so answers can come from layouts kept earlier.
    for (int round = 0; round < 2; ++round)
        for (const QFont& font : fonts)
            for (const char* text : texts)
                for (const int width : {70, 160, 400})
                    for (const int maxLines : {0, 2}) {
                        const emoji_text::Wrapped kept = emoji_text::wrap(u8(text), font, width, maxLines);
                        const emoji_text::Wrapped fresh = emoji_text::wrapUncached(u8(text), font, width, maxLines);
                        const std::string where = std::string(text) + " font " + std::to_string(font.pixelSize()) + "/" +
                                                  std::to_string(font.weight()) + " at " + std::to_string(width) + " max " +
                                                  std::to_string(maxLines);
                        EXPECT_EQ(kept.lines, fresh.lines) << where;
                        EXPECT_EQ(kept.starts, fresh.starts) << where;
                        EXPECT_EQ(kept.width, fresh.width) << where;
                        EXPECT_EQ(kept.cut, fresh.cut) << where;
                    }
}

// The ink of an image: its dark pixels' bounds (empty when none).
static QRect inkOf(const QImage& image) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    // A default QRect is null, and joining a null rectangle with another gives the other, so the
    // first dark pixel sets the bounds and later ones widen them.
    QRect ink;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qGray(im.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    return ink;
}

// A plain line drawn from its kept layout lands where QPainter::drawText puts
// it, for each alignment, drawn again or not, and a line wider than its box
// is cut at the box as drawText cuts it.
TEST(EmojiText, PlainLinesLandWhereDrawTextPutsThem) {
    const QFont font = textFont(15);
    const QString line = u8("Panca piana con bilanciere, 4 serie");
    // The line fits the first box. The second is too narrow for it, which brings in the cut at the
    // edge.
    const QRectF boxes[] = {QRectF(10, 6, 380, 24), QRectF(10, 6, 120, 24)};
    const int alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignTop,
                              Qt::AlignLeft | Qt::AlignBottom};
    for (const QRectF& box : boxes)
        for (const int alignment : alignments)
            for (int round = 0; round < 2; ++round) {
                // Both painters get the same flags, so a difference in position can only come from
                // the drawing itself.
                const int flags = alignment | Qt::TextSingleLine;
                QImage ours(400, 36, QImage::Format_ARGB32_Premultiplied), theirs = ours;
                ours.fill(Qt::white);
                theirs.fill(Qt::white);
                // The painter lives for one pass, so each image is finished before its ink is
                // measured.
                for (QImage* canvas : {&ours, &theirs}) {
                    QPainter p(canvas);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    if (canvas == &ours)
                        emoji_text::drawLine(p, box, flags, line);
                    else
                        p.drawText(box, flags, line);
                }
                const QRect a = inkOf(ours), b = inkOf(theirs);
                const std::string where = "box " + std::to_string(int(box.width())) + " flags " + std::to_string(flags);
                // Two blank images would have equal bounds and pass the comparisons below, so ink
                // is required first.
                ASSERT_FALSE(a.isEmpty()) << where;
                // One pixel of difference is allowed on each side, as smoothing may round an edge
                // differently.
                EXPECT_LE(std::abs(a.left() - b.left()), 1) << where;
                EXPECT_LE(std::abs(a.right() - b.right()), 1) << where;
                EXPECT_LE(std::abs(a.top() - b.top()), 1) << where;
                EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1) << where;
                // The ink may pass the box by one pixel on each side: for the narrow box, columns
                // 9 to 130 and rows 5 to 30.
                EXPECT_TRUE(box.toAlignedRect().adjusted(-1, -1, 1, 1).contains(a)) << where;
            }
}

/*
 * Checks how text is wrapped and cut to a number of lines, first by calling `wrapLines` directly,
 * then through the two widgets that show such text. Widths are measured from the font in use
 * rather than written as pixels, so a case says which words fit, not how wide a letter is. The
 * direct cases look at the number of lines, the elided flag, the closing "…" and the measured
 * width of each line. The widget test changes text and font at one fixed width, where lines kept
 * from before would show.
 */
#include "widgets/elided_text.h"
#include "widgets/home_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Sized in pixels, not points, so that the screen's resolution does not change the measures.
QFont font(int pixels) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    return f;
}

// The width that holds exactly the given text in the font (plus a pixel).
int widthOf(const QString& text, const QFont& f) { return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))) + 1; }

}  // namespace

TEST(WrappedLines, BreaksAtWordsAndCutsTheLastAllowedLine) {
    const QFont f = font(14);
    const QString text = QStringLiteral("Panca piana bilanciere con fermo al petto");
    // The longest word of the text: each word fits on a line, but all of them do not fit on two.
    const int oneWordish = widthOf(QStringLiteral("bilanciere"), f);
    struct Case {
        const char* why;
        int width;
        int maxLines;
        int lines;
        bool elided;
    } cases[] = {
        {"wide enough for all of it", widthOf(text, f), 3, 1, false},
        {"two lines allowed, more needed", oneWordish, 2, 2, true},
        {"one line allowed", oneWordish, 1, 1, true},
    };
    for (const Case& c : cases) {
        const WrappedLines laid = wrapLines(text, f, c.width, c.maxLines);
        EXPECT_EQ(laid.lines.size(), c.lines) << c.why;
        EXPECT_EQ(laid.elided, c.elided) << c.why;
        if (c.elided) { EXPECT_TRUE(laid.lines.last().endsWith(QChar(0x2026))) << c.why; }
        // The half pixel allows for fractional advances, as the width asked for is a whole number.
        for (const QString& line : laid.lines)
            EXPECT_LE(QFontMetricsF(f).horizontalAdvance(line), c.width + 0.5) << c.why << ": " << line.toStdString();
    }
    EXPECT_TRUE(wrapLines(QString(), f, 100, 2).lines.isEmpty());
}

// A word longer than the line is never broken inside ("Spinnin" over "g"):
// the text is cut with "…" at that word instead.
TEST(WrappedLines, AWordTooLongForTheLineIsCutNotBroken) {
    const QFont f = font(14);
    const QString text = QStringLiteral("Spinning del mattino");
    const QStringList words = text.split(QLatin1Char(' '));
    // Holds "Spinni" but not "Spinning", so the first word cannot fit on any line.
    const int narrow = widthOf(QStringLiteral("Spinni"), f);
    const struct {
        const char* why;
        QString text;
        int width;
        int maxLines;
    } cases[] = {
        {"the first word is too long", text, narrow, 3},
        {"a later word is too long", QStringLiteral("Yoga Stretching"), widthOf(QStringLiteral("Yoga Str"), f), 3},
        {"one word alone", QStringLiteral("Spinning"), narrow, 2},
    };
    for (const auto& c : cases) {
        const WrappedLines laid = wrapLines(c.text, f, c.width, c.maxLines);
        ASSERT_FALSE(laid.lines.isEmpty()) << c.why;
        EXPECT_TRUE(laid.elided) << c.why;
        EXPECT_TRUE(laid.lines.last().endsWith(QChar(0x2026))) << c.why;
        const QStringList all = c.text.split(QLatin1Char(' '));
        // The last line is left out because it carries the cut, where a piece of a word is
        // allowed.
        for (qsizetype i = 0; i + 1 < laid.lines.size(); ++i)
            for (const QString& w : laid.lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(all.contains(w)) << c.why << ": a piece of a word, " << w.toStdString();
        for (const QString& line : laid.lines)
            EXPECT_LE(QFontMetricsF(f).horizontalAdvance(line), c.width + 0.5) << c.why << ": " << line.toStdString();
    }
    // Wide enough for every word: whole words on each line, nothing cut.
    const WrappedLines roomy = wrapLines(text, f, widthOf(QStringLiteral("Spinning"), f), 3);
    // "del mattino" is wider than "Spinning", so the three words take one line each, exactly the
    // three allowed.
    EXPECT_EQ(roomy.lines, words);
    EXPECT_FALSE(roomy.elided);
}

// The lines are kept per width: a new text or a new font must not show the old lines.
TEST(WrappedLines, TheWidgetsLayTheirLinesOutAgainWhenTheTextOrTheFontChanges) {
    const QFont small = font(12);
    const QString longText = QStringLiteral("Lento avanti manubri seduto su panca inclinata");
    const int width = widthOf(QStringLiteral("Lento avanti"), small);

    ElidedText elided(longText, small, Qt::white, 12);
    const QStringList before = elided.linesAt(width);
    // With a single line the comparisons below would prove little.
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(elided.heightForWidth(width), elided.heightForWidth(width));
    elided.setText(QStringLiteral("Squat"));
    EXPECT_EQ(elided.linesAt(width), QStringList{QStringLiteral("Squat")});
    // Going back to the first text must give the first lines again, not those of "Squat".
    elided.setText(longText);
    EXPECT_EQ(elided.linesAt(width), before);
    elided.setFont(font(15));  // larger letters need more lines at the same width
    EXPECT_GT(elided.linesAt(width).size(), before.size());

    ui::TextStyle style = ui::TextStyle::of(12, 600);
    HomeText home(longText, style, HomeTextOptions{.maxLines = 4});
    // `shownLines` takes no width: the lines follow the widget's own, so it is resized first.
    home.resize(width, 100);
    const QStringList homeBefore = home.shownLines();
    ASSERT_GE(homeBefore.size(), 2);
    home.setText(QStringLiteral("Squat"));
    EXPECT_EQ(home.shownLines(), QStringList{QStringLiteral("Squat")});
    EXPECT_FALSE(home.isElided());
}

#include "widgets/elided_text.h"
#include "widgets/home/home_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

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
        if (c.elided) EXPECT_TRUE(laid.lines.last().endsWith(QChar(0x2026))) << c.why;
        for (const QString& line : laid.lines)
            EXPECT_LE(QFontMetricsF(f).horizontalAdvance(line), c.width + 0.5) << c.why << ": " << line.toStdString();
    }
    EXPECT_TRUE(wrapLines(QString(), f, 100, 2).lines.isEmpty());
}

// The lines are kept per width: a new text or a new font must not show the old lines.
TEST(WrappedLines, TheWidgetsLayTheirLinesOutAgainWhenTheTextOrTheFontChanges) {
    const QFont small = font(12);
    const QString longText = QStringLiteral("Lento avanti manubri seduto su panca inclinata");
    const int width = widthOf(QStringLiteral("Lento avanti"), small);

    ElidedText elided(longText, small, Qt::white, 12);
    const QStringList before = elided.linesAt(width);
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(elided.heightForWidth(width), elided.heightForWidth(width));
    elided.setText(QStringLiteral("Squat"));
    EXPECT_EQ(elided.linesAt(width), QStringList{QStringLiteral("Squat")});
    elided.setText(longText);
    EXPECT_EQ(elided.linesAt(width), before);
    elided.setFont(font(30));  // larger letters need more lines at the same width
    EXPECT_GT(elided.linesAt(width).size(), before.size());

    ui::TextStyle style = ui::TextStyle::of(12, 600);
    HomeText home(longText, style, HomeTextOptions{.maxLines = 4});
    home.resize(width, 100);
    const QStringList homeBefore = home.shownLines();
    ASSERT_GE(homeBefore.size(), 2);
    home.setText(QStringLiteral("Squat"));
    EXPECT_EQ(home.shownLines(), QStringList{QStringLiteral("Squat")});
    EXPECT_FALSE(home.isElided());
}

// Text shaped once and broken into lines at any width: the lines agree with
// QTextLayout's own wrapping (where it breaks and what it draws), hard line
// breaks stay, a word wider than the width is cut between characters, and
// right-to-left text is laid out by QTextLayout at each width.

#include "widgets/shaped_text.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The program draws its text with Inter (config/app_fonts); the family is
// named here, not taken from the application's font, which other tests set.
const QString kShapedInter = QStringLiteral("Inter");

// Lays out the same text through ShapedText and through a plain QTextLayout, then compares where
// lines begin and end, how wide they are and which pixels they paint. A comparison holds only
// while both sides get the same font, formats and width, which the small helpers supply. Over-wide
// words and right-to-left text have no reference; their lines are checked as a chain in which each
// begins where the one before it ended and the last ends with the text.
QFont shapedFont(int pixels, const QString& family = kShapedInter) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setWeight(QFont::Normal);
    return f;
}

// Offsets into the text, from inclusive and next exclusive. The spaces at a break count as part of
// the line before it, so one line's next is the following line's from.
struct ShapedQtLine {
    int from;
    int next;
};

// How QTextLayout itself wraps the text at a width.
QList<ShapedQtLine> shapedQtLines(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats, double width) {
    QTextLayout layout(text, font);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<ShapedQtLine> out;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up. The width has to be set
    // before the next createLine(), because it decides how much text this line takes and so where
    // the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out.append({line.textStart(), line.textStart() + line.textLength()});
    }
    layout.endLayout();
    return out;
}

// Marks the first occurrence of each string; an empty one adds no range. A non-empty one has to
// occur in the text, since indexOf() would otherwise give -1 as the start. In kShapedReply "forza"
// gives start 11 and length 5, after the eleven characters of "Obiettivo: ".
QList<QTextLayout::FormatRange> shapedBoldAndItalic(const QString& text, const QString& bold, const QString& italic) {
    QList<QTextLayout::FormatRange> formats;
    if (!bold.isEmpty()) {
        QTextLayout::FormatRange r;
        r.start = int(text.indexOf(bold));
        r.length = int(bold.size());
        r.format.setFontWeight(800);
        formats.append(r);
    }
    if (!italic.isEmpty()) {
        QTextLayout::FormatRange r;
        r.start = int(text.indexOf(italic));
        r.length = int(italic.size());
        r.format.setFontItalic(true);
        formats.append(r);
    }
    return formats;
}

const QString kShapedReply = QStringLiteral(
    "Obiettivo: forza e tecnica, con RPE 7 sulle serie principali. Squat al bilanciere 4×6, recupero 2 minuti; "
    "panca piana 4×8 con fermo al petto e core con plank 3×40s.");

}  // namespace

// Goes through 121 widths per text and family, from 60 to 420 in steps of 3, so that the breaks
// move through many places in the text rather than a few chosen ones.
TEST(ShapedText, LinesBreakWhereQTextLayoutBreaksAtEveryWidth) {
    struct Case {
        const char* why;
        QString text;
        QString bold;
        QString italic;
        int pixels;
    } cases[] = {
        {"a plain reply", kShapedReply, {}, {}, 14},
        {"bold and italic runs", kShapedReply, QStringLiteral("forza"), QStringLiteral("tecnica, con RPE"), 15},
        {"punctuation and numbers", QStringLiteral("Serie 3×10 (70%) — poi 2×8 al 75%/80%, recupero 90\" e 120\"."), {}, {}, 13},
        {"a heading's weight", QStringLiteral("Settimana 3: carichi progressivi e scarico finale"), QStringLiteral("Settimana 3:"), {}, 16},
    };
    // The program's Inter (its "k" and italics draw past their advance, which
    // QTextLayout counts at a line's end) and the system's own sans serif.
    ASSERT_TRUE(QFontDatabase::hasFamily(kShapedInter)) << "the fonts-inter package";
    for (const QString& family : {kShapedInter, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()}) {
        SCOPED_TRACE(family.toStdString());
        for (const Case& c : cases) {
            const QFont font = shapedFont(c.pixels, family);
            const QList<QTextLayout::FormatRange> formats = shapedBoldAndItalic(c.text, c.bold, c.italic);
            const ShapedText shaped(c.text, font, formats);
            // These texts run left to right and must not be laid out anew per width, or the loop
            // below would no longer test the breaking of text shaped once.
            EXPECT_FALSE(shaped.laidOutPerWidth()) << c.why;
            for (int width = 60; width <= 420; width += 3) {
                const QList<ShapedQtLine> expected = shapedQtLines(c.text, font, formats, width);
                const ShapedText::Lines lines = shaped.linesAt(width);
                ASSERT_EQ(lines.lines.size(), expected.size()) << c.why << " at " << width;
                for (int i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(lines.lines.at(i).from, expected.at(i).from) << c.why << " at " << width << ", line " << i;
                    EXPECT_EQ(lines.lines.at(i).next, expected.at(i).next) << c.why << " at " << width << ", line " << i;
                    EXPECT_LE(lines.lines.at(i).width, width + 0.01) << c.why << " at " << width << ", line " << i;
                }
            }
        }
    }
}

TEST(ShapedText, HardBreaksStayAndTheNaturalWidthIsTheWidestLine) {
    const QFont font = shapedFont(14);
    const QString first = QStringLiteral("Prima riga breve");
    const QString second = QStringLiteral("Seconda riga un poco più lunga della prima");
    const QString text = first + QChar::LineSeparator + second + QChar::LineSeparator + QStringLiteral("Fine");
    const ShapedText shaped(text, font);
    EXPECT_EQ(shaped.hardLineCount(), 3);
    QTextLayout measure(second, font);
    measure.beginLayout();
    // A million pixels keeps the second text on one line, so its natural width is that of the
    // whole hard line, the longest of the three.
    QTextLine line = measure.createLine();
    line.setLineWidth(1.0e6);
    measure.endLayout();
    EXPECT_NEAR(shaped.naturalWidth(), line.naturalTextWidth(), 0.01);

    const ShapedText::Lines unwrapped = shaped.linesAt(std::nullopt);
    ASSERT_EQ(unwrapped.lines.size(), 3);
    // A line's to leaves out the separator that ends it; with it the piece would be one character
    // longer than the first text.
    EXPECT_EQ(text.mid(unwrapped.lines.at(0).from, unwrapped.lines.at(0).to - unwrapped.lines.at(0).from), first);
    EXPECT_EQ(text.mid(unwrapped.lines.at(1).from, unwrapped.lines.at(1).to - unwrapped.lines.at(1).from), second);
    // Wide enough for every line: still three, and at a narrow width more, none of them crossing a break.
    EXPECT_EQ(shaped.linesAt(shaped.naturalWidth() + 1).lines.size(), 3);
    const ShapedText::Lines narrow = shaped.linesAt(90);
    EXPECT_GT(narrow.lines.size(), 3);
    for (const ShapedText::Line& l : narrow.lines)
        EXPECT_FALSE(text.mid(l.from, l.to - l.from).contains(QChar::LineSeparator)) << l.from;
}

TEST(ShapedText, AWordWiderThanTheLineIsCutBetweenCharacters) {
    const QFont font = shapedFont(14);
    const QString text = QStringLiteral("Link: https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP fine");
    const ShapedText shaped(text, font);
    for (int width : {40, 70, 120}) {
        const ShapedText::Lines lines = shaped.linesAt(width);
        int expectedStart = 0;
        for (const ShapedText::Line& l : lines.lines) {
            EXPECT_EQ(l.from, expectedStart) << width;  // the lines cover the text in order
            EXPECT_GT(l.to, l.from) << width;           // none is empty
            // Only a single character may be wider than the line.
            if (l.to - l.from > 1) { EXPECT_LE(l.width, width + 0.01) << width << " " << text.mid(l.from, l.to - l.from).toStdString(); }
            expectedStart = l.next;
        }
        // Catches characters lost at the end, which the check of each start can't see.
        EXPECT_EQ(expectedStart, text.size()) << width;
    }
}

TEST(ShapedText, ALineIsDrawnAsQTextLayoutDrawsIt) {
    const QFont font = shapedFont(15);
    const QList<QTextLayout::FormatRange> formats = shapedBoldAndItalic(kShapedReply, QStringLiteral("forza"), QStringLiteral("tecnica"));
    const int width = 230;
    const ShapedText shaped(kShapedReply, font, formats);
    const ShapedText::Lines lines = shaped.linesAt(width);

    QTextLayout reference(kShapedReply, font);
    reference.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    reference.setTextOption(option);
    reference.beginLayout();
    QList<double> tops;
    double y = 0;
    for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // The reference puts its baseline at y plus its own ascent, while ShapedText is given a
        // top and adds the ascent it stored. Taking that ascent off makes the baselines meet: with
        // y 22 and ascents of 15 and 14 the top is 23, and both baselines are at 37. value() gives
        // a default line past the end, so a different number of lines reaches the assertion below
        // instead of an invalid index.
        tops.append(y + line.ascent() - lines.lines.value(int(tops.size())).ascent);
        y += 22;
    }
    reference.endLayout();
    ASSERT_EQ(tops.size(), lines.lines.size());

    // The extra 20 px at the right and 10 px at the bottom leave room for glyphs that reach past
    // their line, so strokes there are compared too.
    QImage expected(width + 20, int(y) + 10, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    // Copied after the fill, so both pictures start from the same white pixels; QImage detaches
    // the shared data once one of them is painted on.
    QImage drawn = expected;
    {
        QPainter p(&expected);
        p.setPen(Qt::black);
        reference.draw(&p, QPointF(0, 0));
    }
    {
        QPainter p(&drawn);
        p.setPen(Qt::black);
        for (int i = 0; i < lines.lines.size(); ++i) shaped.draw(p, lines, i, QPointF(0, tops.at(i)));
    }
    EXPECT_EQ(drawn, expected);
}

TEST(ShapedText, RightToLeftTextIsLaidOutAtEachWidthAndCoversItsText) {
    const QFont font = shapedFont(14);
    const QString text = QStringLiteral("مرحبا بك في النادي الرياضي، موعدك غدا الساعة السادسة مساء مع المدرب");
    const ShapedText shaped(text, font);
    EXPECT_TRUE(shaped.laidOutPerWidth());
    const ShapedText::Lines lines = shaped.linesAt(120);
    EXPECT_GT(lines.lines.size(), 1);
    int next = 0;
    for (const ShapedText::Line& l : lines.lines) {
        EXPECT_EQ(l.from, next);
        next = l.next;
    }
    EXPECT_EQ(next, text.size());
    // A point inside a line gives a position inside it.
    const ShapedText::Line& first = lines.lines.first();
    const int at = shaped.positionAt(lines, 0, first.width / 2);
    EXPECT_GE(at, first.from);
    // Both ends are allowed, since a position stands between characters and may fall after the
    // last one.
    EXPECT_LE(at, first.to);
}

// The coach's light Markdown: which lines make headings, items and rules,
// the inline spans, the gaps between blocks, and that nothing else is read.

#include "utils/coach_markdown.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using coach_md::BlockKind;
using coach_md::Span;
using coach_md::SpanStyle;

namespace {

// One line of input and the single block expected from it. The marker is the one drawn, not the
// one typed: "1)" is expected as "1.", and "-" or "*" as a round bullet.
struct LineCase {
    const char* line;
    BlockKind kind;
    const char* marker;
    const char* text;  // the block's text as shown
};

}  // namespace

TEST(CoachMarkdown, EachLineBecomesTheBlockItsStartSays) {
    // Headings take one to three hashes at the very start of the line, then a space. Numbers have
    // one or two digits and need a space after the dot, which keeps "1.5 kg di riso" a paragraph.
    // Rules need three or more of the same mark, so "-*-" is none. A line that misses its pattern
    // keeps all its characters, and HTML and links stay plain text.
    const LineCase cases[] = {
        {"## Titolo", BlockKind::heading, "", "Titolo"},
        {"# Uno", BlockKind::heading, "", "Uno"},
        {"### Tre", BlockKind::heading, "", "Tre"},
        {"#### Quattro", BlockKind::paragraph, "", "#### Quattro"},
        {" # Dopo uno spazio", BlockKind::paragraph, "", " # Dopo uno spazio"},
        {"#senza spazio", BlockKind::paragraph, "", "#senza spazio"},
        {"1) Primo", BlockKind::numbered, "1.", "Primo"},
        {"1. Primo", BlockKind::numbered, "1.", "Primo"},
        {"  12. Dodici", BlockKind::numbered, "12.", "Dodici"},
        {"123. Troppe cifre", BlockKind::paragraph, "", "123. Troppe cifre"},
        {"1.5 kg di riso", BlockKind::paragraph, "", "1.5 kg di riso"},
        {"- voce", BlockKind::bullet, "\u2022", "voce"},
        {"* voce", BlockKind::bullet, "\u2022", "voce"},
        {"\u2022 voce", BlockKind::bullet, "\u2022", "voce"},
        {"-parola", BlockKind::paragraph, "", "-parola"},
        {"---", BlockKind::rule, "", ""},
        {"  *****  ", BlockKind::rule, "", ""},
        {"___", BlockKind::rule, "", ""},
        {"--", BlockKind::paragraph, "", "--"},
        {"-*-", BlockKind::paragraph, "", "-*-"},
        {"<img src=x onerror=alert(1)> <b>grassetto</b>", BlockKind::paragraph, "",
         "<img src=x onerror=alert(1)> <b>grassetto</b>"},
        {"[link](https://example.com)", BlockKind::paragraph, "", "[link](https://example.com)"},
    };
    for (const LineCase& tc : cases) {
        const QList<coach_md::Block> blocks = coach_md::parse(QString::fromUtf8(tc.line));
        // The checks below read block 0, so a wrong count has to end the test here.
        ASSERT_EQ(blocks.size(), 1) << tc.line;
        EXPECT_EQ(blocks.at(0).kind, tc.kind) << tc.line;
        EXPECT_EQ(blocks.at(0).marker, QString::fromUtf8(tc.marker)) << tc.line;
        EXPECT_EQ(coach_md::plainText(blocks.at(0)), QString::fromUtf8(tc.text)) << tc.line;
    }
}

TEST(CoachMarkdown, InlineSpansAreBoldItalicAndCodeWithoutNesting) {
    EXPECT_EQ(coach_md::inlineSpans(QStringLiteral("Un **forte**, un *leggero* e `RPE 7` qui")),
              (QList<Span>{{"Un ", SpanStyle::plain},
                           {"forte", SpanStyle::bold},
                           {", un ", SpanStyle::plain},
                           {"leggero", SpanStyle::italic},
                           {" e ", SpanStyle::plain},
                           {"RPE 7", SpanStyle::code},
                           {" qui", SpanStyle::plain}}));
    EXPECT_EQ(coach_md::inlineSpans(QStringLiteral("**a *b* c**")), (QList<Span>{{"a *b* c", SpanStyle::bold}}))
        << "no nesting";
    EXPECT_EQ(coach_md::inlineSpans(QStringLiteral("** e ``")), (QList<Span>{{"** e ``", SpanStyle::plain}}))
        << "a span needs a character";
    // Spaces next to the stars do not stop a span: the text between them, " 3 " with its blanks,
    // turns italic.
    EXPECT_EQ(coach_md::inlineSpans(QStringLiteral("2 * 3 * 4")),
              (QList<Span>{{"2 ", SpanStyle::plain}, {" 3 ", SpanStyle::italic}, {" 4", SpanStyle::plain}}));
    EXPECT_TRUE(coach_md::inlineSpans(QString()).isEmpty());
}

TEST(CoachMarkdown, GapsFollowTheBlocksAndBlankLines) {
    const QList<coach_md::Block> blocks =
        coach_md::parse(QStringLiteral("Uno\nDue\n\n\nTre\n## Titolo\n- a\n- b\n---\n1. c"));
    QList<int> gaps;
    for (const auto& b : blocks) gaps << b.spaceBefore;
    EXPECT_EQ(gaps, (QList<int>{0, 2, 8, 10, 0, 0, 6, 0}));
    EXPECT_TRUE(coach_md::parse(QString()).isEmpty()) << "an empty reply draws an empty bubble";
    EXPECT_EQ(coach_md::parse(QStringLiteral("\n\nprima")).at(0).spaceBefore, 0) << "never space before the first";
}

namespace {

// Every text of up to `length` characters from `alphabet`, each handed to `check`.
void everyText(const QString& alphabet, int length, const std::function<void(const QString&)>& check) {
    // Holds all texts of one length; each round adds every letter to every one of them. The number
    // of texts multiplies by the alphabet's size with each extra character, so raising a length
    // makes the test much slower.
    QList<QString> level{QString()};
    check(QString());
    for (int l = 1; l <= length; ++l) {
        QList<QString> next;
        for (const QString& t : level)
            for (const QChar c : alphabet) next.append(t + c);
        for (const QString& t : next) check(t);
        level = std::move(next);
    }
}

// The spans as the lazy pattern reads them, for comparison.
QList<Span> spansByPattern(const QString& text) {
    // The order of the alternatives matters: "**" is tried as bold before a single star can open
    // italics. The lazy groups end at the nearest closing mark and need at least one character, so
    // "``" alone is no span. The pattern is static because the function runs for thousands of
    // texts.
    static const QRegularExpression re(QStringLiteral(R"(\*\*(.+?)\*\*|\*(.+?)\*|`(.+?)`)"));
    QList<Span> spans;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between two matches becomes a plain span, but only if there is some, so adjacent
        // matches leave no empty span between them.
        if (m.capturedStart() > at) spans.append({text.mid(at, m.capturedStart() - at), SpanStyle::plain});
        // A group that took no part in the match starts at -1, which tells the alternatives apart;
        // what is neither bold nor italic must be code.
        if (m.capturedStart(1) >= 0) spans.append({m.captured(1), SpanStyle::bold});
        else if (m.capturedStart(2) >= 0) spans.append({m.captured(2), SpanStyle::italic});
        else spans.append({m.captured(3), SpanStyle::code});
        at = m.capturedEnd();
    }
    if (at < text.size()) spans.append({text.mid(at), SpanStyle::plain});
    return spans;
}

}  // namespace

TEST(CoachMarkdown, SpansAndRulesReadAsTheirPatternsForEveryShortText) {
    // Three letters up to length 8 make 9841 texts, enough to cover the short ways in which stars
    // and backticks can open, close and overlap.
    everyText(QStringLiteral("*`a"), 8, [](const QString& t) { EXPECT_EQ(coach_md::inlineSpans(t), spansByPattern(t)) << t.toStdString(); });
    // The back reference demands the same mark again at least twice, which rules out mixed marks;
    // blanks are allowed only around the run.
    static const QRegularExpression rule(QStringLiteral(R"(^\s*([-*_])\1{2,}\s*$)"));
    everyText(QStringLiteral("-*_ a"), 6, [](const QString& t) {
        const QList<coach_md::Block> blocks = coach_md::parse(t);
        // Empty input gives no blocks, so the list is checked before its first block is read.
        const bool isRule = !blocks.isEmpty() && blocks.first().kind == BlockKind::rule;
        EXPECT_EQ(isRule, rule.match(t).hasMatch() && !t.trimmed().isEmpty()) << t.toStdString();
    });
}

TEST(CoachMarkdown, LongRunsOfMarksAreReadWhole) {
    // Long enough that searching to the end again from every mark would cost work growing with the
    // square of the length. The x and y around some runs keep those lines from being read as
    // rules.
    const int n = 32000;
    struct Case {
        const char* name;
        QString text;
        int blocks;
        BlockKind kind;
        qsizetype shownSize;  // the size of the first block's text as shown
    } cases[] = {
        // "**" "*" "**" over and over: 6400 bold stars between x and y.
        {"a run of stars", QStringLiteral("x") + QString(n, QLatin1Char('*')) + QStringLiteral("y"), 1, BlockKind::paragraph, 6402},
        // "`" "`" "`": 10666 code spans of one backtick, then "``y" as it is.
        {"a run of backticks", QStringLiteral("x") + QString(n, QLatin1Char('`')) + QStringLiteral("y"), 1, BlockKind::paragraph, 10670},
        {"an opening star never closed", QStringLiteral("**") + QString(n, QLatin1Char('a')), 1, BlockKind::paragraph, n + 2},
        {"underscores", QString(n, QLatin1Char('_')) + QStringLiteral("x"), 1, BlockKind::paragraph, n + 1},
        {"brackets", QString(n, QLatin1Char('[')), 1, BlockKind::paragraph, n},
        {"hashes", QString(n, QLatin1Char('#')), 1, BlockKind::paragraph, n},
        {"a rule of stars", QString(n, QLatin1Char('*')), 1, BlockKind::rule, 0},
        {"a line of italics", QStringLiteral("*a*").repeated(n / 3), 1, BlockKind::paragraph, n / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<coach_md::Block> blocks = coach_md::parse(c.text);
        ASSERT_EQ(blocks.size(), c.blocks);
        EXPECT_EQ(blocks.first().kind, c.kind);
        // A rule shows no text, so the size in its row is not compared.
        if (c.kind != BlockKind::rule) { EXPECT_EQ(coach_md::plainText(blocks.first()).size(), c.shownSize); }
    }
}

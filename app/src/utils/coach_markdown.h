#pragma once
// The light Markdown of the AI coach's replies, read line by line into
// blocks: a horizontal rule ("---", "***", "___" or longer), a heading (one
// to three "#" and a space at the very start), a numbered item ("1." or
// "1)" with one or two digits), a bullet item ("-", "*" or "•" and a space),
// else a paragraph. Inside a block, **bold**, *italic* and `code` spans,
// without nesting; everything else is plain text. Lines are never joined;
// blank lines leave an 8 px gap before the next block.
//
// The result is plain data: every character a reply holds is shown as text,
// so markup in a reply (HTML, links, images) is never interpreted.

#include <QList>
#include <QString>

namespace coach_md {

enum class SpanStyle { plain, bold, italic, code };

struct Span {
    QString text;
    SpanStyle style = SpanStyle::plain;
    bool operator==(const Span&) const = default;
};

enum class BlockKind { rule, heading, numbered, bullet, paragraph };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    QString marker;      // "1." for a numbered item, "•" for a bullet
    QList<Span> spans;   // empty for a rule
    int spaceBefore = 0;  // logical px above the block (0 for the first)
};

// The blocks of a reply, in order.
QList<Block> parse(const QString& text);
// The spans of one line of text.
QList<Span> inlineSpans(const QString& text);
// The block's text as shown (spans joined; the marker not included).
QString plainText(const Block& block);

// Block gaps (logical px).
inline constexpr int kBlankLineGap = 8;
inline constexpr int kRuleGap = 6;
inline constexpr int kHeadingGap = 10;
inline constexpr int kParagraphGap = 2;
inline constexpr int kItemGap = 0;

}  // namespace coach_md

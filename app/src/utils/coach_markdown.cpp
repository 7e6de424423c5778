#include "utils/coach_markdown.h"

#include <QRegularExpression>
#include <algorithm>

namespace coach_md {

namespace {

// Three or more of one of "-", "*", "_" and nothing else but white space around.
bool mdIsRule(const QString& line) {
    qsizetype from = 0, to = line.size();
    while (from < to && line.at(from).isSpace()) ++from;
    while (to > from && line.at(to - 1).isSpace()) --to;
    if (to - from < 3) return false;
    const QChar mark = line.at(from);
    if (mark != QLatin1Char('-') && mark != QLatin1Char('*') && mark != QLatin1Char('_')) return false;
    for (qsizetype i = from; i < to; ++i)
        if (line.at(i) != mark) return false;
    return true;
}
const QRegularExpression& headingRe() {
    static const QRegularExpression re(QStringLiteral(R"(^#{1,3}\s+)"));
    return re;
}
const QRegularExpression& numberedRe() {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})[.)]\s+)"));
    return re;
}
const QRegularExpression& bulletRe() {
    static const QRegularExpression re(QStringLiteral("^\\s*[-*\u2022]\\s+"));
    return re;
}
// For each position, the first position at or after it where `found` holds
// (the text's size when there is none): one pass from the end.
template <typename Found>
QList<qsizetype> mdNextWhere(const QString& text, Found found) {
    QList<qsizetype> next(text.size() + 1, text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i) next[i] = found(i) ? i : next[i + 1];
    return next;
}

}  // namespace

// The spans of "**bold**", "*italic*" and "`code`", each with at least one
// character, the first opening from the left winning and closing at the
// first closer after it (as the lazy pattern \*\*(.+?)\*\*|\*(.+?)\*|`(.+?)`
// reads them). The next closer of each kind is looked up in tables made
// once, so the time grows with the length of the text, also for long runs of
// marks that never close.
QList<Span> inlineSpans(const QString& text) {
    const qsizetype n = text.size();
    const auto is = [&text](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    const QList<qsizetype> nextStar = mdNextWhere(text, [&](qsizetype i) { return is(i, '*'); });
    const QList<qsizetype> nextTick = mdNextWhere(text, [&](qsizetype i) { return is(i, '`'); });
    const QList<qsizetype> nextPair = mdNextWhere(text, [&](qsizetype i) { return i + 1 < n && is(i, '*') && is(i + 1, '*'); });
    QList<Span> spans;
    qsizetype at = 0;  // the start of the plain text not yet given out
    qsizetype p = 0;
    const auto close = [&](qsizetype open, qsizetype inner, qsizetype end, qsizetype after, SpanStyle style) {
        if (open > at) spans.append({text.mid(at, open - at), SpanStyle::plain});
        spans.append({text.mid(inner, end - inner), style});
        at = p = after;
    };
    while (p < n) {
        if (is(p, '*')) {
            if (p + 3 < n && is(p + 1, '*') && nextPair.at(p + 3) < n) {
                close(p, p + 2, nextPair.at(p + 3), nextPair.at(p + 3) + 2, SpanStyle::bold);
                continue;
            }
            if (p + 2 < n && nextStar.at(p + 2) < n) {
                close(p, p + 1, nextStar.at(p + 2), nextStar.at(p + 2) + 1, SpanStyle::italic);
                continue;
            }
        } else if (is(p, '`') && p + 2 < n && nextTick.at(p + 2) < n) {
            close(p, p + 1, nextTick.at(p + 2), nextTick.at(p + 2) + 1, SpanStyle::code);
            continue;
        }
        ++p;
    }
    if (at < n) spans.append({text.mid(at), SpanStyle::plain});
    return spans;
}

QList<Block> parse(const QString& text) {
    QList<Block> blocks;
    int pending = 0;
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    for (const QStringView lineView : lines) {
        // The raw line: without trailing white space.
        qsizetype end = lineView.size();
        while (end > 0 && lineView.at(end - 1).isSpace()) --end;
        const QString raw = lineView.left(end).toString();
        if (raw.trimmed().isEmpty()) {
            pending = kBlankLineGap;
            continue;
        }
        Block block;
        int own = kParagraphGap;
        QRegularExpressionMatch m;
        if (mdIsRule(raw)) {
            block.kind = BlockKind::rule;
            own = kRuleGap;
        } else if ((m = headingRe().match(raw)).hasMatch()) {
            block.kind = BlockKind::heading;
            block.spans = inlineSpans(raw.mid(m.capturedEnd()));
            own = kHeadingGap;
        } else if ((m = numberedRe().match(raw)).hasMatch()) {
            block.kind = BlockKind::numbered;
            block.marker = m.captured(1) + QLatin1Char('.');
            block.spans = inlineSpans(raw.mid(m.capturedEnd()));
            own = kItemGap;
        } else if ((m = bulletRe().match(raw)).hasMatch()) {
            block.kind = BlockKind::bullet;
            block.marker = QStringLiteral("\u2022");
            block.spans = inlineSpans(raw.mid(m.capturedEnd()));
            own = kItemGap;
        } else {
            block.spans = inlineSpans(raw);
        }
        block.spaceBefore = blocks.isEmpty() ? 0 : std::max(own, pending);
        pending = 0;
        blocks.append(std::move(block));
    }
    return blocks;
}

QString plainText(const Block& block) {
    QString out;
    for (const Span& s : block.spans) out += s.text;
    return out;
}

}  // namespace coach_md

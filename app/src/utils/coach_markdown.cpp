#include "utils/coach_markdown.h"

#include <QRegularExpression>
#include <algorithm>

namespace coach_md {

namespace {

const QRegularExpression& ruleRe() {
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-*_])\1{2,}\s*$)"));
    return re;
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
const QRegularExpression& inlineRe() {
    static const QRegularExpression re(QStringLiteral(R"(\*\*(.+?)\*\*|\*(.+?)\*|`(.+?)`)"));
    return re;
}

}  // namespace

QList<Span> inlineSpans(const QString& text) {
    QList<Span> spans;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = inlineRe().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) spans.append({text.mid(at, m.capturedStart() - at), SpanStyle::plain});
        if (m.capturedStart(1) >= 0) {
            spans.append({m.captured(1), SpanStyle::bold});
        } else if (m.capturedStart(2) >= 0) {
            spans.append({m.captured(2), SpanStyle::italic});
        } else {
            spans.append({m.captured(3), SpanStyle::code});
        }
        at = m.capturedEnd();
    }
    if (at < text.size()) spans.append({text.mid(at), SpanStyle::plain});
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
        if (ruleRe().match(raw).hasMatch()) {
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

/*
 * Shapes a text once without wrapping, then breaks it to a requested width by measuring positions
 * in that one layout, m_kept. linesAt() returns the lines with the layout they refer to, and
 * draw(), xOf() and positionAt() take those lines back to paint or to convert between x and text
 * position. Text with right-to-left characters is laid out anew for each width, since a range
 * there need not be one stretch from left to right. Positions, overhangs and glyph runs are
 * computed on first use and kept.
 */
#include "widgets/shaped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kShapedUnbounded = 1.0e7;
// Widths are compared with a little slack: positions are sums of advances.
constexpr double kShapedSlack = 1.0e-3;

bool shapedHasRightToLeft(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Characters above U+FFFF take two units, and neither half alone tells the direction, so
        // the pair is joined before the lookup.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirAN:
            return true;
        default:
            break;
        }
    }
    return false;
}

std::shared_ptr<QTextLayout> shapedLayout(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                                          std::optional<double> width) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setFormats(formats);
    layout->setCacheEnabled(true);  // the glyphs stay after endLayout: lines are drawn from them
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The floor of 1 gives zero or negative widths a usable line; linesAt() applies the same
        // floor.
        line.setLineWidth(width ? std::max(1.0, *width) : kShapedUnbounded);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

}  // namespace

ShapedText::ShapedText(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats)
    : m_text(text), m_font(font), m_formats(formats), m_bidi(shapedHasRightToLeft(text)) {
    m_kept = shapedLayout(m_text, m_font, m_formats, std::nullopt);
    // The bidi path never calls xAt(), overhangAt() or wrapHardLine(), so their tables stay empty
    // for such text.
    if (m_bidi) return;
    // NaN marks a position not measured yet. The extra entry is for the position after the last
    // character.
    m_x.assign(size_t(m_text.size()) + 1, std::numeric_limits<double>::quiet_NaN());
    m_overhang.assign(size_t(m_text.size()) + 1, std::numeric_limits<double>::quiet_NaN());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text);
    // Breaks are stored in ascending order, which the upper_bound in wrapHardLine() relies on.
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) m_breaks.push_back(int(p));
}

ShapedText::~ShapedText() = default;

double ShapedText::naturalWidth() const {
    double widest = 0;
    for (int i = 0; i < m_kept->lineCount(); ++i) widest = std::max(widest, m_kept->lineAt(i).naturalTextWidth());
    return widest;
}

int ShapedText::hardLineCount() const { return m_kept->lineCount(); }

double ShapedText::xAt(int hardLine, int position) const {
    double& x = m_x[size_t(position)];
    if (std::isnan(x)) x = m_kept->lineAt(hardLine).cursorToX(position);
    return x;
}

// How far the ink of the character before end reaches past its advance, as a slanted letter's may:
// a right bearing of -1.5 gives 1.5, one of 0.5 gives 0.
double ShapedText::overhangAt(int end) const {
    double& ink = m_overhang[size_t(end)];
    if (!std::isnan(ink)) return ink;
    // Zero is stored before the checks, so the early return is remembered too.
    ink = 0;
    const int last = end - 1;
    // rightBearing() takes a single QChar, so half of a surrogate pair cannot be measured and
    // counts as no overhang.
    if (last < 0 || m_text.at(last).isSurrogate()) return ink;
    // The character's font with the formats over it, as the layout resolves
    // it, and its bearing as the layout's line breaking reads it.
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& r : m_formats)
        if (r.start <= last && last < r.start + r.length) format.merge(r.format);
    // Whatever the merged formats leave unset comes from the base font.
    const QFont font = format.font().resolve(m_font);
    ink = std::max(0.0, -QFontMetricsF(font).rightBearing(m_text.at(last)));
    return ink;
}

int ShapedText::trimmedEnd(int from, int to) const {
    while (to > from && m_text.at(to - 1).isSpace()) --to;
    return to;
}

// Breaks one hard line greedily. In "one two three" with room for "one two", the breaks after
// start 0 are 4 and 8; 8 is the last that fits, so the line shows 0 to 7 and the next starts at 8.
void ShapedText::wrapHardLine(int hardLine, double width, QList<Line>& out) const {
    const QTextLine hard = m_kept->lineAt(hardLine);
    const int end = hard.textStart() + hard.textLength();
    Line line;
    line.ascent = hard.ascent();
    line.descent = hard.descent();
    line.layoutLine = hardLine;
    int start = hard.textStart();
    auto push = [&](int from, int shownTo, int next) {
        line.from = from;
        line.to = shownTo;
        line.next = next;
        line.x0 = xAt(hardLine, from);
        line.width = xAt(hardLine, shownTo) - line.x0;
        out.append(line);
    };
    for (;;) {
        const int shown = trimmedEnd(start, end);
        // An empty or all-space remainder also ends here, so a blank hard line still yields one
        // line.
        if (shown <= start || xAt(hardLine, shown) - xAt(hardLine, start) + overhangAt(shown) <= width + kShapedSlack) {
            push(start, std::max(start, shown), end);
            return;
        }
        // As many words as fit; the spaces after the last one hang.
        int best = -1;
        // The search begins strictly after start, so a break at the line's own start is not taken
        // again.
        auto it = std::upper_bound(m_breaks.begin(), m_breaks.end(), start);
        for (; it != m_breaks.end() && *it < end; ++it) {
            const int e = trimmedEnd(start, *it);
            // Only spaces lie before this break, and breaking here would give a line with nothing
            // to show.
            if (e <= start) continue;
            if (xAt(hardLine, e) - xAt(hardLine, start) + overhangAt(e) > width + kShapedSlack) break;
            best = *it;
        }
        if (best < 0) {
            // The first word alone is wider: broken between characters, at least one.
            const int wordEnd = it != m_breaks.end() && *it < end ? *it : end;
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_text);
            graphemes.setPosition(start);
            best = int(graphemes.toNextBoundary());
            // Without a usable character boundary the line takes one unit, so start always
            // advances and the outer loop ends.
            if (best <= start || best > wordEnd) best = std::min(wordEnd, start + 1);
            // Growing by whole graphemes keeps a letter together with its combining marks.
            for (int next = int(graphemes.toNextBoundary()); next > best && next <= wordEnd; next = int(graphemes.toNextBoundary())) {
                const int shownTo = trimmedEnd(start, next);
                if (xAt(hardLine, shownTo) - xAt(hardLine, start) + overhangAt(shownTo) > width + kShapedSlack) break;
                best = next;
            }
        }
        push(start, std::max(start, trimmedEnd(start, best)), best);
        start = best;
        if (start >= end) return;
    }
}

// Takes the lines as the layout itself broke them; without a width, m_kept already holds them.
ShapedText::Lines ShapedText::perWidth(std::optional<double> width) const {
    Lines result;
    result.layout = width ? shapedLayout(m_text, m_font, m_formats, width) : m_kept;
    for (int i = 0; i < result.layout->lineCount(); ++i) {
        const QTextLine l = result.layout->lineAt(i);
        Line line;
        line.from = l.textStart();
        line.next = l.textStart() + l.textLength();
        line.to = std::max(line.from, trimmedEnd(line.from, line.next));
        line.width = l.naturalTextWidth();
        line.ascent = l.ascent();
        line.descent = l.descent();
        line.layoutLine = i;
        line.x0 = l.x();
        result.lines.append(line);
    }
    return result;
}

ShapedText::Lines ShapedText::linesAt(std::optional<double> width) const {
    Lines result;
    if (m_bidi) {
        result = perWidth(width);
    } else if (!width) {
        result = perWidth(std::nullopt);
    } else {
        result.layout = m_kept;
        for (int h = 0; h < m_kept->lineCount(); ++h) wrapHardLine(h, std::max(1.0, *width), result.lines);
    }
    // One empty slot per line, in the same order; draw() fills a slot the first time it paints
    // that line.
    result.runs.resize(size_t(result.lines.size()));
    return result;
}

void ShapedText::draw(QPainter& painter, const Lines& lines, int index, const QPointF& topLeft) const {
    if (index < 0 || index >= lines.lines.size() || !lines.layout) return;
    const Line& line = lines.lines.at(index);
    if (line.to <= line.from) return;
    // Several lines may share one layout line, so the glyphs are asked for by text range.
    const QTextLine source = lines.layout->lineAt(line.layoutLine);
    std::optional<QList<QGlyphRun>>& runs = lines.runs[size_t(index)];
    if (!runs) runs = source.glyphRuns(line.from, line.to - line.from);
    // The runs' positions are on the layout: the line's start moves to topLeft.
    const QPointF origin(topLeft.x() - line.x0, topLeft.y() - source.y());
    for (const QGlyphRun& run : std::as_const(*runs)) painter.drawGlyphRun(origin, run);
}

double ShapedText::xOf(const Lines& lines, int index, int position) const {
    if (index < 0 || index >= lines.lines.size() || !lines.layout) return 0;
    const Line& line = lines.lines.at(index);
    const int p = std::clamp(position, line.from, line.next);
    // Stored positions hold for m_kept alone; a layout made for one width has to be asked itself.
    if (!m_bidi && lines.layout == m_kept) return xAt(line.layoutLine, p) - line.x0;
    return lines.layout->lineAt(line.layoutLine).cursorToX(p) - line.x0;
}

int ShapedText::positionAt(const Lines& lines, int index, double x) const {
    if (index < 0 || index >= lines.lines.size() || !lines.layout) return 0;
    const Line& line = lines.lines.at(index);
    const int p = lines.layout->lineAt(line.layoutLine).xToCursor(x + line.x0, QTextLine::CursorBetweenCharacters);
    // A point past the text lands before the hanging spaces: 7 and not 8 for "one two ", while
    // xOf() accepts positions up to next.
    return std::clamp(p, line.from, std::max(line.from, line.to));
}

#pragma once
// One paragraph of text (one font, optional bold/italic/code ranges) shaped
// once and broken into lines at any width without shaping it again.
//
// Shaping (glyphs, advances, font fallback) is what a text layout costs;
// QTextLayout shapes the whole text again whenever it is laid out at a new
// width. A ShapedText lays the text out once with a line per hard break
// (QChar::LineSeparator) and keeps the glyphs. Lines at a width are then
// found from the glyph positions and the Unicode line-break opportunities:
// as many words as fit, trailing spaces hanging past the edge, a word longer
// than the width broken between characters. As QTextLayout does, a line fits
// with the ink its last glyph draws past its advance (an italic or a "k"
// whose stroke reaches out). Each line is drawn from its own glyph runs of
// the kept layout.
//
// Text with right-to-left runs is laid out by QTextLayout at each width
// instead (its visual order is not a slice of one line), with the same
// interface.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

class ShapedText {
public:
    ShapedText(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats = {});
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    const QString& text() const { return m_text; }
    // The widest hard line, trailing spaces not counted.
    double naturalWidth() const;
    // The number of hard lines (one more than the line separators).
    int hardLineCount() const;

    struct Line {
        int from = 0;      // the first character
        int to = 0;        // after the last character shown (trailing spaces not included)
        int next = 0;      // where the following line starts
        double width = 0;  // of the characters shown
        double ascent = 0;
        double descent = 0;
        int layoutLine = 0;  // the line of the layout it is drawn from
        double x0 = 0;       // where it starts on that line
    };
    struct Lines {
        QList<Line> lines;
        std::shared_ptr<QTextLayout> layout;  // the kept layout, or the one at this width
        mutable std::vector<std::optional<QList<QGlyphRun>>> runs;  // per line, once drawn
    };
    // The lines at a width (no width: one line per hard line).
    Lines linesAt(std::optional<double> width) const;

    // Draws a line with its top-left corner at `topLeft` (the baseline is
    // `ascent` below it). The glyph runs are kept after the first draw.
    void draw(QPainter& painter, const Lines& lines, int index, const QPointF& topLeft) const;
    // The x of a character position inside a line, from the line's left edge.
    double xOf(const Lines& lines, int index, int position) const;
    // The character position nearest to x inside a line.
    int positionAt(const Lines& lines, int index, double x) const;
    // The format ranges (for backgrounds drawn under a line).
    const QList<QTextLayout::FormatRange>& formats() const { return m_formats; }
    // True when the text is laid out again at each width (it has right-to-left runs).
    bool laidOutPerWidth() const { return m_bidi; }

private:
    double xAt(int hardLine, int position) const;
    // The ink the character before `end` draws past its advance (0: none).
    double overhangAt(int end) const;
    int trimmedEnd(int from, int to) const;
    void wrapHardLine(int hardLine, double width, QList<Line>& out) const;
    Lines perWidth(std::optional<double> width) const;

    QString m_text;
    QFont m_font;
    QList<QTextLayout::FormatRange> m_formats;
    bool m_bidi = false;
    std::shared_ptr<QTextLayout> m_kept;  // one line per hard line, glyphs kept
    std::vector<int> m_breaks;            // line-break opportunities, ascending
    mutable std::vector<double> m_x;      // x of each position on its hard line (NaN: not asked yet)
    mutable std::vector<double> m_overhang;  // overhangAt of each end (NaN: not asked yet)
};

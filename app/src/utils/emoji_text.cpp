/*
 * Measures, wraps, shortens and paints text in which colour emoji come from the picture cache and
 * the rest from the font. runs() cuts a text into plain stretches and single emoji; widths,
 * drawing and rich text are all built on that cut, so a line takes the same advances when measured
 * and when painted at the same pixel ratio. Text without emoji takes shorter ways through Qt's own
 * layout. wrap() keeps whole layouts behind a mutex, while the kept static texts used in painting
 * belong to the UI thread.
 */
#include "utils/emoji_text.h"

#include "utils/emoji_image_cache.h"
#include "utils/emoji_text_style.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRectF>
#include <QStaticText>
#include <QThread>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QUrl>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

// Both ends are included; a single character has the same value twice.
struct EmojiCodeRange {
    char32_t first;
    char32_t last;
};

// Characters shown as emoji without a selector (Emoji_Presentation, Unicode emoji 15.0).
constexpr EmojiCodeRange kEmojiTextPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
};

// Characters that are emoji at all (the Emoji property): with U+FE0F, a
// tone or a joiner after them they are drawn as emoji.
constexpr EmojiCodeRange kEmojiAny[] = {
    {0x23, 0x23},       {0x2A, 0x2A},       {0x30, 0x39},       {0xA9, 0xA9},       {0xAE, 0xAE},
    {0x203C, 0x203C},   {0x2049, 0x2049},   {0x2122, 0x2122},   {0x2139, 0x2139},   {0x2194, 0x2199},
    {0x21A9, 0x21AA},   {0x231A, 0x231B},   {0x2328, 0x2328},   {0x23CF, 0x23CF},   {0x23E9, 0x23F3},
    {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB},   {0x25B6, 0x25B6},   {0x25C0, 0x25C0},
    {0x25FB, 0x25FE},   {0x2600, 0x2604},   {0x260E, 0x260E},   {0x2611, 0x2611},   {0x2614, 0x2615},
    {0x2618, 0x2618},   {0x261D, 0x261D},   {0x2620, 0x2620},   {0x2622, 0x2623},   {0x2626, 0x2626},
    {0x262A, 0x262A},   {0x262E, 0x262F},   {0x2638, 0x263A},   {0x2640, 0x2640},   {0x2642, 0x2642},
    {0x2648, 0x2653},   {0x265F, 0x2660},   {0x2663, 0x2663},   {0x2665, 0x2666},   {0x2668, 0x2668},
    {0x267B, 0x267B},   {0x267E, 0x267F},   {0x2692, 0x2697},   {0x2699, 0x2699},   {0x269B, 0x269C},
    {0x26A0, 0x26A1},   {0x26A7, 0x26A7},   {0x26AA, 0x26AB},   {0x26B0, 0x26B1},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26C8, 0x26C8},   {0x26CE, 0x26CF},   {0x26D1, 0x26D1},   {0x26D3, 0x26D4},
    {0x26E9, 0x26EA},   {0x26F0, 0x26F5},   {0x26F7, 0x26FA},   {0x26FD, 0x26FD},   {0x2702, 0x2702},
    {0x2705, 0x2705},   {0x2708, 0x270D},   {0x270F, 0x270F},   {0x2712, 0x2712},   {0x2714, 0x2714},
    {0x2716, 0x2716},   {0x271D, 0x271D},   {0x2721, 0x2721},   {0x2728, 0x2728},   {0x2733, 0x2734},
    {0x2744, 0x2744},   {0x2747, 0x2747},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2763, 0x2764},   {0x2795, 0x2797},   {0x27A1, 0x27A1},   {0x27B0, 0x27B0},
    {0x27BF, 0x27BF},   {0x2934, 0x2935},   {0x2B05, 0x2B07},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x3030, 0x3030},   {0x303D, 0x303D},   {0x3297, 0x3297},   {0x3299, 0x3299},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F202}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F},
    {0x1F232, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F321}, {0x1F324, 0x1F393}, {0x1F396, 0x1F397},
    {0x1F399, 0x1F39B}, {0x1F39E, 0x1F3F0}, {0x1F3F3, 0x1F3F5}, {0x1F3F7, 0x1F4FD}, {0x1F4FF, 0x1F53D},
    {0x1F549, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F56F, 0x1F570}, {0x1F573, 0x1F57A}, {0x1F587, 0x1F587},
    {0x1F58A, 0x1F58D}, {0x1F590, 0x1F590}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A5}, {0x1F5A8, 0x1F5A8},
    {0x1F5B1, 0x1F5B2}, {0x1F5BC, 0x1F5BC}, {0x1F5C2, 0x1F5C4}, {0x1F5D1, 0x1F5D3}, {0x1F5DC, 0x1F5DE},
    {0x1F5E1, 0x1F5E1}, {0x1F5E3, 0x1F5E3}, {0x1F5E8, 0x1F5E8}, {0x1F5EF, 0x1F5EF}, {0x1F5F3, 0x1F5F3},
    {0x1F5FA, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CB, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6E5},
    {0x1F6E9, 0x1F6E9}, {0x1F6EB, 0x1F6EC}, {0x1F6F0, 0x1F6F0}, {0x1F6F3, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
};

// Binary search, so the ranges must be sorted and must not overlap. upper_bound() finds the first
// range starting after c, and only the one before it can hold c. For 0x23EA that is 0x23E9–0x23EC,
// a hit; 0x23ED gets the same range but lies past its end.
template <std::size_t N>
bool emojiTextInRanges(const EmojiCodeRange (&ranges)[N], char32_t c) {
    const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                      [](char32_t v, const EmojiCodeRange& r) { return v < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

// Whether one grapheme is drawn as a colour picture.
bool emojiTextIsColourCluster(QStringView cluster) {
    const QList<uint> points = cluster.toUcs4();
    if (points.isEmpty()) return false;
    const char32_t first = points.first();
    // The first code point decides here: flags, joined sequences and toned emoji that start with
    // such a character need no look at the rest.
    if (emojiTextInRanges(kEmojiTextPresentation, first)) return true;
    // A character of the wider table needs something after it: a lone "1" or "©" stays text.
    if (points.size() == 1 || !emojiTextInRanges(kEmojiAny, first)) return false;
    // Looks for the selector U+FE0F, the keycap U+20E3, the joiner U+200D or a skin tone. The
    // keycap "1" U+FE0F U+20E3 becomes a picture at its second code point.
    for (qsizetype i = 1; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        if (c == 0xFE0F || c == 0x20E3 || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;
    }
    return false;
}

// No emoji can start below U+20E3 but for the keycap bases, which need U+20E3 or U+FE0F after them.
bool emojiTextMayHold(QStringView text) {
    // Works on UTF-16 units without decoding: the surrogates of characters beyond U+FFFF start at
    // 0xD800 and so pass the test. A true answer only means that the slower cut into graphemes is
    // worth doing.
    for (const QChar c : text)
        if (c.unicode() >= 0x20E3) return true;
    return false;
}

// Without a GUI application, the cast gives null and the ratio is 1, so measuring does not depend
// on one being there.
double emojiTextRatio() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
}

// The ends are offsets in UTF-16 units, ready for mid() and left(); cutting at them never splits a
// surrogate pair or a joined emoji.
QList<int> emojiTextGraphemeEnds(QStringView text) {
    QList<int> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    while (finder.toNextBoundary() != -1) ends.append(int(finder.position()));
    return ends;
}

// The width of a piece of text measured run by run.
double emojiTextWidth(QStringView text, const QFont& font, const QFontMetricsF& fm, double ratio) {
    // Plain text is measured in one piece, which spares it the cut into runs.
    if (!emojiTextMayHold(text)) return fm.horizontalAdvance(text.toString());
    double w = 0;
    const int size = emoji_text::emojiPixelSize(font);
    for (const emoji_text::Run& run : emoji_text::runs(text)) {
        const QString piece = text.mid(run.start, run.length).toString();
        w += run.emoji ? emoji_images::glyph(piece, size, ratio).advance : fm.horizontalAdvance(piece);
    }
    return w;
}

QStringView emojiTextTrimmedRight(QStringView s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// One paragraph with emoji, greedy: whole segments between line-break
// opportunities while they fit; a segment wider than a line is cut between graphemes.
void emojiTextWrapParagraph(QStringView paragraph, const QFont& font, const QFontMetricsF& fm, double maxWidth,
                            QStringList& lines, QList<int>& starts, int offset, double& widest) {
    const double ratio = emojiTextRatio();
    QList<int> breaks;
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.data(), int(paragraph.size()));
        while (finder.toNextBoundary() != -1)
            if (finder.position() > 0) breaks.append(int(finder.position()));
    }
    // The end of the paragraph must be the last break, or the loop below would leave out the final
    // segment.
    if (breaks.isEmpty() || breaks.last() != paragraph.size()) breaks.append(int(paragraph.size()));
    int lineStart = 0;
    double lineWidth = 0;  // of [lineStart, segment start), trailing spaces included
    // Ends the line at the given place and starts the next one there. Trailing spaces are left out
    // of the stored line and its width, but starts still counts them, since each entry is the
    // offset of a line's first character in the whole text.
    auto flushLine = [&](int end) {
        const QStringView line = emojiTextTrimmedRight(paragraph.mid(lineStart, end - lineStart));
        lines.append(line.toString());
        starts.append(offset + lineStart);
        widest = std::max(widest, emojiTextWidth(line, font, fm, ratio));
        lineStart = end;
        lineWidth = 0;
    };
    int segmentStart = 0;
    for (const int segmentEnd : breaks) {
        const QStringView segment = paragraph.mid(segmentStart, segmentEnd - segmentStart);
        const QStringView trimmed = emojiTextTrimmedRight(segment);
        const double fitting = emojiTextWidth(trimmed, font, fm, ratio);
        // The segment is tested without its trailing spaces, so a blank at the edge never pushes a
        // word down. With a maximum of 100 and a line at 94, a segment of 20 begins a new line,
        // while one of 6 still fits. Nothing is flushed while the line is empty.
        if (lineStart < segmentStart && lineWidth + fitting > maxWidth) flushLine(segmentStart);
        if (lineWidth + fitting <= maxWidth) {
            // Measured once when the segment has no trailing spaces.
            lineWidth += trimmed.size() == segment.size() ? fitting : emojiTextWidth(segment, font, fm, ratio);
        } else {
            // Alone and still too wide: grapheme by grapheme.
            int at = segmentStart;
            // Reached only with an empty line, since a line that held something was flushed above.
            for (const int end : emojiTextGraphemeEnds(segment)) {
                const int graphemeEnd = segmentStart + end;
                const QStringView g = paragraph.mid(at, graphemeEnd - at);
                const double w = emojiTextWidth(emojiTextTrimmedRight(g), font, fm, ratio);
                // The test lineStart < at lets the first grapheme stay on its line whatever its
                // width; without it, a room narrower than one emoji would give empty lines.
                if (lineStart < at && lineWidth + w > maxWidth) flushLine(at);
                lineWidth += emojiTextWidth(g, font, fm, ratio);
                at = graphemeEnd;
            }
        }
        segmentStart = segmentEnd;
    }
    flushLine(int(paragraph.size()));
}

constexpr const char* kEmojiTextScheme = "movara-emoji";

// Rich-text documents find the pictures of the cache by address:
// "movara-emoji:<code points in hex joined by _>/<pixel size>". Installed
// on first use, after whatever provider was there (it still answers the rest).
void emojiTextInstallPictures() {
    // The static runs its initialiser once, so repeated calls do not wrap the provider around
    // itself again and again.
    static const bool installed = [] {
        QTextDocument::ResourceProvider previous = QTextDocument::defaultResourceProvider();
        QTextDocument::setDefaultResourceProvider([previous](const QUrl& url) -> QVariant {
            // Other schemes go to the earlier provider, or get an empty answer when there was
            // none.
            if (url.scheme() != QLatin1String(kEmojiTextScheme)) return previous ? previous(url) : QVariant();
            const QStringList parts = url.path().split(QLatin1Char('/'));
            if (parts.size() != 2) return {};
            bool sizeOk = false;
            const int size = parts.at(1).toInt(&sizeOk);
            // An address comes in as plain text, so each part is checked before use: exactly two
            // parts, a size from 1 to 512, hex code points up to 0x10FFFF. Whatever fails gets an
            // empty answer and draws nothing.
            if (!sizeOk || size < 1 || size > 512) return {};
            QList<char32_t> points;
            for (const QString& hex : parts.at(0).split(QLatin1Char('_'))) {
                bool ok = false;
                const uint cp = hex.toUInt(&ok, 16);
                if (!ok || cp > 0x10FFFF) return {};
                points.append(char32_t(cp));
            }
            const QString sequence = QString::fromUcs4(points.constData(), points.size());
            // Limits the answers to sequences with a colour emoji, so other text in an address
            // does not fill the picture cache.
            if (!emoji_text::hasColourEmoji(sequence)) return {};
            return emoji_images::glyph(sequence, size, emojiTextRatio()).image;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

QString emojiTextEscaped(QStringView text) {
    // Escaping comes first; done the other way round, the "<br>" tags would be escaped and shown
    // as text.
    QString out = text.toString().toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

}  // namespace

namespace emoji_text {

// Plain runs are escaped and emoji become image tags that the provider resolves when the document
// asks for them. Text without emoji comes back escaped only, and the provider is not installed for
// it.
QString toRichText(const QString& text, int pixelSize) {
    const QList<Run> cut = runs(text);
    if (std::none_of(cut.begin(), cut.end(), [](const Run& r) { return r.emoji; })) return emojiTextEscaped(text);
    emojiTextInstallPictures();
    const int size = std::max(1, pixelSize);
    const double ratio = emojiTextRatio();
    QString html;
    for (const Run& run : cut) {
        const QStringView piece = QStringView(text).mid(run.start, run.length);
        if (!run.emoji) {
            html += emojiTextEscaped(piece);
            continue;
        }
        QStringList hex;
        // The code points travel in hex: U+2764 U+FE0F at size 20 gives the path 2764_fe0f/20.
        for (const uint cp : piece.toUcs4()) hex.append(QString::number(cp, 16));
        // Fetched here for the width and height of the tag. It also puts the picture into the
        // cache under the sequence, size and ratio that the provider will ask for.
        const emoji_images::Glyph g = emoji_images::glyph(piece.toString(), size, ratio);
        html += QStringLiteral("<img src=\"%1:%2/%3\" width=\"%4\" height=\"%5\" style=\"vertical-align: middle\">")
                    .arg(QLatin1String(kEmojiTextScheme), hex.join(QLatin1Char('_')))
                    .arg(size)
                    .arg(g.advance, 0, 'f', 2)
                    .arg(g.ascent + g.descent, 0, 'f', 2);
    }
    return html;
}


bool hasColourEmoji(QStringView text) {
    // Without an emoji font nothing counts as a colour emoji, so callers fall back to their
    // plain-text way.
    if (!emojiTextMayHold(text) || !hasEmojiFont()) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start && emojiTextIsColourCluster(text.mid(start, end - start))) return true;
        start = end;
    }
    return false;
}

// The runs follow each other without gaps and cover the whole text; an empty text has none.
// Positions and lengths are in UTF-16 units.
QList<Run> runs(QStringView text) {
    QList<Run> out;
    if (text.isEmpty()) return out;
    if (!emojiTextMayHold(text) || !hasEmojiFont()) {
        out.append({0, int(text.size()), false});
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = int(finder.position());
        if (end <= start) continue;
        const bool emoji = emojiTextIsColourCluster(text.mid(start, end - start));
        // Neighbouring plain graphemes join into one run, so the font can shape them together,
        // while each emoji keeps its own run because it has its own picture. "ab😀😀c" gives a plain
        // run of 2 units, two emoji of 2 units each and a plain run of 1.
        if (!emoji && !out.isEmpty() && !out.last().emoji)
            out.last().length += end - start;
        else
            out.append({start, end - start, emoji});
        start = end;
    }
    return out;
}

int emojiPixelSize(const QFont& font) {
    // A font set in points reports -1 here, so its size in pixels is taken from QFontInfo instead.
    if (font.pixelSize() > 0) return font.pixelSize();
    return std::max(1, QFontInfo(font).pixelSize());
}

double advance(const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    return emojiTextWidth(text, font, fm, emojiTextRatio());
}

namespace {

// The laid-out glyphs of the latest plain lines, by text and font: a line
// painted again (a row built again, a conversation opened again) is not
// shaped again. Only on the UI thread (a static text is not safe to share).
class EmojiLineCache {
public:
    static constexpr int kCapacity = 4096;
    // The reference points into the hash and is good only until the next call, which may insert or
    // empty the table. Draw with it before asking for another line.
    const QStaticText& get(const QString& line, const QFont& font) {
        const std::pair<QString, QFont> key{line, font};
        auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            // A full table is emptied whole, so no order of use has to be kept.
            if (m_entries.size() >= kCapacity) m_entries.clear();
            QStaticText text(line);
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
            // Laid out with the font of the key before it is kept, so that drawKeptLine() can read
            // the text's size before painting it.
            text.prepare(QTransform(), font);
            it = m_entries.insert(key, text);
        }
        return *it;
    }

private:
    QHash<std::pair<QString, QFont>, QStaticText> m_entries;
};

// A single line of plain text drawn from its kept layout where that looks the
// same as QPainter::drawText (simple alignment, left to right); false where
// it does not apply.
const QStaticText* keptLine(const QString& line, const QFont& font) {
    // Null without an application, on another thread or for right-to-left text; the callers then
    // paint with drawText().
    if (!qApp || QThread::currentThread() != qApp->thread() || line.isRightToLeft()) return nullptr;
    static EmojiLineCache cache;
    return &cache.get(line, font);
}

bool drawKeptLine(QPainter& painter, const QRectF& box, int flags, const QString& line) {
    // (Qt::TextSingleLine shares its bit with Qt::AlignBaseline.)
    constexpr int kSimple = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                            Qt::AlignVCenter | Qt::TextSingleLine;
    // Any other flag, such as word wrapping or Qt::TextDontClip, changes what drawText() would do,
    // so the line is left to it.
    if ((flags & ~kSimple) != 0) return false;
    const QFont font = painter.font();
    const QStaticText* kept = keptLine(line, font);
    if (!kept) return false;
    const QStaticText& text = *kept;
    const QFontMetricsF fm(font);
    const double width = text.size().width();
    // Wider or taller than its box: cut to it, as drawText does.
    const bool clip = width > box.width() || fm.height() > box.height();
    double x = box.left();
    if (flags & Qt::AlignRight)
        x = box.right() - width;
    else if (flags & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2.0;
    double top = box.top() + (box.height() - fm.height()) / 2.0;
    if (flags & Qt::AlignTop)
        top = box.top();
    else if (flags & Qt::AlignBottom)
        top = box.bottom() - fm.height();
    if (clip) {
        // Saved and restored around the drawing so that the clip does not reach what the caller
        // paints next; intersecting keeps a clip already set.
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, top), text);
    if (clip) painter.restore();
    return true;
}

}  // namespace

// Lines without emoji are tried from the kept layouts first. A line with emoji is painted piece by
// piece on a common baseline, taking only the alignment from flags.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& line) {
    const QList<Run> cut = runs(line);
    if (std::none_of(cut.begin(), cut.end(), [](const Run& r) { return r.emoji; })) {
        if (!drawKeptLine(painter, box, flags, line)) painter.drawText(box, flags, line);
        return;
    }
    const QFont font = painter.font();
    const QFontMetricsF fm(font);
    // Taken from the device being painted, so the picture has as many pixels as the place it
    // covers there.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = emojiPixelSize(font);
    struct Piece {
        QString text;
        bool emoji;
        double width;
        emoji_images::Glyph glyph;
    };
    // All pieces are measured before any is painted, since right and centre alignment need the
    // total first: a total of 40 in a box 100 wide starts 30 from its left when centred.
    QList<Piece> pieces;
    double total = 0;
    for (const Run& run : cut) {
        Piece piece{line.mid(run.start, run.length), run.emoji, 0, {}};
        if (run.emoji) {
            piece.glyph = emoji_images::glyph(piece.text, size, ratio);
            piece.width = piece.glyph.advance;
        } else {
            piece.width = fm.horizontalAdvance(piece.text);
        }
        total += piece.width;
        pieces.append(piece);
    }
    double x = box.left();
    if (flags & Qt::AlignRight)
        x = box.right() - total;
    else if (flags & Qt::AlignHCenter)
        x = box.left() + (box.width() - total) / 2.0;
    // For a box 30 high and a font with ascent 12 and descent 4, the line begins 7 below the box's
    // top and its baseline lies at 19.
    double baseline = box.top() + (box.height() - fm.height()) / 2.0 + fm.ascent();
    if (flags & Qt::AlignTop)
        baseline = box.top() + fm.ascent();
    else if (flags & Qt::AlignBottom)
        baseline = box.bottom() - fm.descent();
    // Pictures and static texts are placed by their top, hence the ascent taken off the baseline,
    // while drawText() with a point expects the baseline itself.
    for (const Piece& piece : pieces) {
        if (piece.emoji)
            painter.drawImage(QPointF(x, baseline - piece.glyph.ascent), piece.glyph.image);
        else if (const QStaticText* kept = keptLine(piece.text, font))
            painter.drawStaticText(QPointF(x, baseline - fm.ascent()), *kept);
        else
            painter.drawText(QPointF(x, baseline), piece.text);
        x += piece.width;
    }
}

QString elided(const QString& text, const QFont& font, double width) {
    // Qt's own shortening knows only the font's widths, so it serves just the texts without
    // pictures.
    if (!hasColourEmoji(text)) return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    const QFontMetricsF fm(font);
    const double ratio = emojiTextRatio();
    if (emojiTextWidth(text, font, fm, ratio) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    // The ellipsis gets its place first: with a width of 100 and an ellipsis of 10, two graphemes
    // of 40 fit into the 90 left and a third does not. When even the first one is too wide, the
    // ellipsis comes back alone.
    const double room = width - fm.horizontalAdvance(ellipsis);
    const QList<int> ends = emojiTextGraphemeEnds(text);
    double used = 0;
    int kept = 0;
    for (const int end : ends) {
        const double w = emojiTextWidth(QStringView(text).mid(kept, end - kept), font, fm, ratio);
        if (used + w > room) break;
        used += w;
        kept = end;
    }
    return text.left(kept) + ellipsis;
}

namespace {

// The layouts of the latest texts: a conversation opened again, or a row
// built again as it scrolls back in, finds its lines laid out. The emoji
// pictures' advances depend on the pixel ratio, so it is part of the key.
struct EmojiWrapKey {
    QString text;
    QFont font;
    int maxWidth;
    int maxLines;
    double ratio;
    bool operator==(const EmojiWrapKey& o) const {
        return maxWidth == o.maxWidth && maxLines == o.maxLines && ratio == o.ratio && text == o.text && font == o.font;
    }
};

size_t qHash(const EmojiWrapKey& k, size_t seed = 0) {
    // The ratio is left out of the hash but compared in operator==, so layouts for two ratios may
    // share a hash value without being mixed up.
    return qHashMulti(seed, k.text, k.font, k.maxWidth, k.maxLines);
}

class EmojiWrapCache {
public:
    static constexpr int kCapacity = 2048;
    std::optional<Wrapped> find(const EmojiWrapKey& key) {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend()) return std::nullopt;
        // Hands out a copy, so the result stays valid when another thread empties the table after
        // the lock is released.
        return *it;
    }
    void insert(const EmojiWrapKey& key, const Wrapped& value) {
        const QMutexLocker lock(&m_mutex);
        // Filled up: started again (the texts of the moment come back at once).
        if (m_entries.size() >= kCapacity) m_entries.clear();
        m_entries.insert(key, value);
    }

private:
    QMutex m_mutex;
    QHash<EmojiWrapKey, Wrapped> m_entries;
};

EmojiWrapCache& emojiWrapCache() {
    static EmojiWrapCache cache;
    return cache;
}

}  // namespace

Wrapped wrap(const QString& text, const QFont& font, int maxWidth, int maxLines) {
    const EmojiWrapKey key{text, font, maxWidth, maxLines, emojiTextRatio()};
    if (std::optional<Wrapped> known = emojiWrapCache().find(key)) return *std::move(known);
    // Laid out without holding the mutex. Two threads may work out the same text at once; the
    // later insert then replaces the earlier entry under the same key.
    Wrapped out = wrapUncached(text, font, maxWidth, maxLines);
    emojiWrapCache().insert(key, out);
    return out;
}

// Each paragraph goes one of two ways: with emoji through emojiTextWrapParagraph(), otherwise
// through QTextLayout. Both append to lines and starts together, so the two lists keep the same
// length.
Wrapped wrapUncached(const QString& text, const QFont& font, int maxWidth, int maxLines) {
    Wrapped out;
    const QFontMetricsF fm(font);
    const int limit = std::max(1, maxWidth);
    double widest = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    int offset = 0;  // where the paragraph begins in the text
    for (const QString& paragraph : paragraphs) {
        const int paragraphStart = offset;
        // The extra 1 stands for the newline that split() removed: in "ab\ncd" the second
        // paragraph starts at 3.
        offset += int(paragraph.size()) + 1;
        if (hasColourEmoji(paragraph)) {
            emojiTextWrapParagraph(paragraph, font, fm, limit, out.lines, out.starts, paragraphStart, widest);
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            any = true;
            // The width has to be set before the line's start and length are read, as it decides
            // how much text the line takes.
            line.setLineWidth(limit);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            out.lines.append(piece);
            out.starts.append(paragraphStart + line.textStart());
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        // A paragraph for which no line was made still gets an empty one, so blank lines in the
        // text keep their place.
        if (!any) {
            out.lines.append(QString());
            out.starts.append(paragraphStart);
        }
    }
    // A maxLines of 0 or less sets no limit. Lines and starts are shortened alike, and cut tells
    // the caller that text was left out.
    if (maxLines > 0 && out.lines.size() > maxLines) {
        const QString last = out.lines.at(maxLines - 1) + QStringLiteral(" …");
        out.lines = out.lines.mid(0, maxLines);
        out.starts = out.starts.mid(0, maxLines);
        out.lines.last() = elided(last + QStringLiteral("          "), font, limit);
        out.cut = true;
    }
    // A line still too wide is cut; one grapheme alone (narrower room than one emoji) is left whole.
    for (QString& line : out.lines)
        if (advance(line, font) > limit && emojiTextGraphemeEnds(line).size() > 1) {
            line = elided(line, font, limit);
            out.cut = true;
        }
    // Rounded up so that a width of 99.2 reserves 100 pixels and the last glyph is not cropped,
    // but never more than the limit.
    out.width = std::min(int(std::ceil(widest)), limit);
    return out;
}

}  // namespace emoji_text

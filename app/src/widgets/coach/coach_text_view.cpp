/*
 * Lays out, paints and lets the user select text made of blocks: paragraphs, headings, list items
 * and rules. The work has two cached stages: shaped() turns the blocks into fonts, formats and
 * shaped text that hold for any width, and at() breaks them into lines and stacks them for one
 * width. Size queries, painting and hit testing all read these caches, so they agree on where a
 * line is. Changing the text or the look goes through invalidateLayout(), which drops both stages
 * and the selection. A selection is a pair of block and character positions, ordered only when it
 * is read.
 */
#include "widgets/coach/coach_text_view.h"

#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/shaped_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kItemTop = 3;      // a list item's own space above
constexpr double kMarkerBox = 16;   // the marker's box (markers under 3 characters)
constexpr double kWideMarkerBox = 22;
constexpr double kRuleSpace = 4;    // above and below a rule

QFont fontOf(double sizePx, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(sizePx))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

// What a block needs whatever the width. Its index is the same in m_blocks, in shaped() and in
// AtWidth::blocks, so a rule has an entry too, with a null text that readers must check for.
struct CoachTextView::Shaped {
    coach_md::BlockKind kind = coach_md::BlockKind::paragraph;
    std::unique_ptr<ShapedText> text;  // none for a rule
    QString marker;
    QFont markerFont;
    double markerBox = 0;
    double textLeft = 0;
    double lineHeight = 0;  // 0: each line as high as its font
    double spaceBefore = 0;
};

// A block's lines at one width. Tops are relative to rect, and rect is relative to the text's own
// top, so topOffset() must still be added to get widget coordinates.
struct CoachTextView::Placed {
    QRectF rect;                 // the block's box in the view
    ShapedText::Lines lines;     // none for a rule
    QList<double> lineTops;      // each line's top inside rect
};

struct CoachTextView::AtWidth {
    double width = 0;
    double height = 0;
    std::vector<Placed> blocks;
};

CoachTextView::CoachTextView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::IBeamCursor);
    // Focus on click is what lets the copy and select-all keys reach keyPressEvent() after a
    // selection with the mouse.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_look.color = ClientColors::textPrimary();
    m_look.dim = ClientColors::textSecondary();
    m_look.faint = ClientColors::isLight() ? QColor(0, 0, 0, 17) : QColor(255, 255, 255, 20);
    // A look with its own font doesn't take its glyph size from the scale, so its layout and
    // selection are kept.
    connect(&chatFontScale(), &ChatFontScaleValue::changed, this, [this] {
        if (!m_look.font) invalidateLayout();
    });
}

// Defined here because the unique_ptr members can only be destroyed where Shaped and AtWidth are
// complete types.
CoachTextView::~CoachTextView() = default;

void CoachTextView::setMarkdown(const QString& text) {
    m_blocks = coach_md::parse(text);
    invalidateLayout();
}

// Empty text leaves no blocks at all, which CoachBubble relies on to leave out the gap above the
// text.
void CoachTextView::setPlainText(const QString& text) {
    m_blocks.clear();
    if (!text.isEmpty()) {
        coach_md::Block block;
        // One block, its line breaks kept.
        QString shown = text;
        // A line separator breaks the line inside one text layout, where a newline would not.
        // selectedText() and text() turn it back into a newline.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        block.spans.append({shown, coach_md::SpanStyle::plain});
        m_blocks.append(std::move(block));
    }
    invalidateLayout();
}

// New colours need a full reset too, since the ground of code spans is stored in the formats that
// shaped() builds.
void CoachTextView::setLook(const Look& look) {
    m_look = look;
    invalidateLayout();
}

// Must follow every change to the blocks or the look. The selection goes as well, because its
// offsets point into the old text, and any reference obtained from shaped() or at() is dead
// afterwards.
void CoachTextView::invalidateLayout() {
    m_shaped.clear();
    m_shapedValid = false;
    m_widths.clear();
    m_naturalWidth = -1;
    m_anchor = m_cursor = Position{};
    updateGeometry();
    update();
}

// Built on first use and kept until the next invalidation, so asking for many heights shapes the
// text just once.
const std::vector<std::unique_ptr<CoachTextView::Shaped>>& CoachTextView::shaped() const {
    if (m_shapedValid) return m_shaped;
    m_shaped.clear();
    const double scale = chatFontScale().value();
    const double basePx = pxF(m_look.size * scale);
    const double headingPx = pxF((m_look.size + 1) * scale);
    const QFont base = m_look.font ? *m_look.font : fontOf(basePx, m_look.weight);
    const QFont heading = m_look.font ? *m_look.font : fontOf(headingPx, 800);
    for (const coach_md::Block& block : m_blocks) {
        auto shaped = std::make_unique<Shaped>();
        shaped->kind = block.kind;
        shaped->spaceBefore = pxF(block.spaceBefore);
        if (block.kind == coach_md::BlockKind::rule) {
            m_shaped.push_back(std::move(shaped));
            continue;
        }
        const bool item = block.kind == coach_md::BlockKind::numbered || block.kind == coach_md::BlockKind::bullet;
        if (item) {
            shaped->marker = block.marker;
            shaped->markerFont = base;
            // A marker of two characters gets 16 px and one of three gets 22, before scaling. The
            // text starts where this box ends, and so do its wrapped lines.
            shaped->markerBox = pxF(block.marker.size() < 3 ? kMarkerBox : kWideMarkerBox);
            shaped->textLeft = shaped->markerBox;
        }
        const bool isHeading = block.kind == coach_md::BlockKind::heading;
        if (m_look.lineHeight > 0) shaped->lineHeight = isHeading ? headingPx * 1.3 : basePx * m_look.lineHeight;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const coach_md::Span& span : block.spans) {
            if (span.style != coach_md::SpanStyle::plain) {
                QTextLayout::FormatRange range;
                // Offsets count in the joined text of the block, so the range must be taken before
                // the span is appended. After a plain span of 4 characters, a bold one of 2 gives
                // start 4 and length 2.
                range.start = int(text.size());
                range.length = int(span.text.size());
                switch (span.style) {
                case coach_md::SpanStyle::bold: range.format.setFontWeight(800); break;
                case coach_md::SpanStyle::italic: range.format.setFontItalic(true); break;
                case coach_md::SpanStyle::code:
                    range.format.setFontFamilies({QStringLiteral("monospace")});
                    range.format.setFontStyleHint(QFont::Monospace);
                    range.format.setBackground(m_look.faint);
                    break;
                case coach_md::SpanStyle::plain: break;
                }
                formats.append(range);
            }
            text += span.text;
        }
        shaped->text = std::make_unique<ShapedText>(text, isHeading ? heading : base, formats);
        m_shaped.push_back(std::move(shaped));
    }
    m_shapedValid = true;
    return m_shaped;
}

// Keeps the layouts of the last four widths used, the most recent at the end, because a parent
// layout may try several widths before settling. The entries are held by pointer, so a returned
// reference survives reordering and growth, but not eviction or invalidateLayout(). Widths are
// compared exactly, which works because callers pass whole numbers.
const CoachTextView::AtWidth& CoachTextView::at(double width) const {
    for (size_t i = 0; i < m_widths.size(); ++i) {
        if (m_widths[i]->width != width) continue;
        if (i + 1 != m_widths.size()) std::rotate(m_widths.begin() + qsizetype(i), m_widths.begin() + qsizetype(i) + 1, m_widths.end());
        return *m_widths.back();
    }
    auto entry = std::make_unique<AtWidth>();
    entry->width = width;
    double y = 0;
    for (const auto& block : shaped()) {
        Placed placed;
        y += block->spaceBefore;
        if (!block->text) {
            // 4 px above and below the 1 px line, before scaling; paintEvent() draws the line at
            // the same distance from the top.
            placed.rect = QRectF(0, y, width, pxF(kRuleSpace) * 2 + 1);
            y = placed.rect.bottom();
            entry->blocks.push_back(std::move(placed));
            continue;
        }
        if (!block->marker.isEmpty()) y += pxF(kItemTop);
        const double available = std::max(1.0, width - block->textLeft);
        // No width means no wrapping, so the text breaks only at its own line separators.
        placed.lines = block->text->linesAt(m_look.wrap ? std::optional<double>(available) : std::nullopt);
        double lineY = 0;
        double firstHeight = 0;
        for (const ShapedText::Line& line : placed.lines.lines) {
            const double natural = line.ascent + line.descent;
            const double step = block->lineHeight > 0 ? block->lineHeight : std::ceil(natural);
            // Centres the glyphs in the line's step: 18 px of ascent and descent in a step of 21
            // start 1.5 px down. A step smaller than the glyphs gives a negative offset, and
            // neighbouring lines then overlap.
            placed.lineTops.append(lineY + (step - natural) / 2);
            if (placed.lineTops.size() == 1) firstHeight = step;
            lineY += step;
        }
        // With a line height set, a block without any lines still takes up one line.
        placed.rect = QRectF(0, y, width, std::max(lineY, block->lineHeight > 0 ? block->lineHeight : firstHeight));
        y = placed.rect.bottom();
        entry->blocks.push_back(std::move(placed));
    }
    entry->height = y;
    // The front entry is the one unused for longest, since each hit moves its entry to the back.
    if (m_widths.size() >= 4) m_widths.erase(m_widths.begin());
    m_widths.push_back(std::move(entry));
    return *m_widths.back();
}

// The width at which nothing has to wrap, with a list item's marker box included. -1 marks it as
// not yet computed, since 0 is the valid answer for a view without text.
int CoachTextView::naturalWidth() const {
    if (m_naturalWidth >= 0) return m_naturalWidth;
    // Each block on one line (wrapping only at its own line breaks).
    double widest = 0;
    for (const auto& block : shaped())
        if (block->text) widest = std::max(widest, block->textLeft + block->text->naturalWidth());
    // Rounded up, because losing a fraction of a pixel would push the last word onto a new line.
    m_naturalWidth = int(std::ceil(widest));
    return m_naturalWidth;
}

int CoachTextView::heightForWidth(int width) const { return int(std::ceil(at(std::max(1, width)).height)); }

QSize CoachTextView::sizeHint() const {
    const int w = naturalWidth();
    return QSize(w, heightForWidth(std::max(1, w)));
}

// Lets a layout squeeze the view below its natural width; the text then wraps and asks for more
// height.
QSize CoachTextView::minimumSizeHint() const { return QSize(0, 0); }

QRectF CoachTextView::blockRect(int index) const {
    const AtWidth& laid = at(std::max(1, width()));
    if (index < 0 || size_t(index) >= laid.blocks.size()) return QRectF();
    return laid.blocks.at(size_t(index)).rect.translated(0, topOffset(laid));
}

// Whole pixels keep the text sharp: text 21 px high in a view of 40 starts at 9, not 9.5. Text
// taller than the view starts at 0, so its beginning stays visible. Painting, hit testing and
// blockRect() must all use this offset.
double CoachTextView::topOffset(const AtWidth& laid) const { return std::max(0.0, std::floor((height() - laid.height) / 2)); }

double CoachTextView::itemTextLeft(int index) const {
    const auto& blocks = shaped();
    return index >= 0 && size_t(index) < blocks.size() ? blocks.at(size_t(index))->textLeft : 0;
}

void CoachTextView::resizeEvent(QResizeEvent*) { update(); }

void CoachTextView::paintEvent(QPaintEvent* event) {
    const AtWidth& laid = at(std::max(1, width()));
    const auto& blocks = shaped();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Taller than its text (a row of labels): the text sits in the middle, as a label's does.
    const double top = topOffset(laid);
    p.translate(0, top);
    // The cursor lies before the anchor after a drag upwards, so the ends are sorted here and the
    // members keep their roles. A negative block means that nothing is selected.
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    const bool selecting = from.block >= 0 && !(from == to);
    QColor highlight = AppColors::primary();
    highlight.setAlpha(90);
    // The painter is already moved down by top, so the exposed area is moved up to compare with
    // the blocks' own coordinates.
    const QRect exposed = event->rect().translated(0, -int(top));
    for (size_t i = 0; i < laid.blocks.size() && i < blocks.size(); ++i) {
        const Placed& placed = laid.blocks.at(i);
        const Shaped& block = *blocks.at(i);
        if (placed.rect.top() > exposed.bottom() + 1 || placed.rect.bottom() < exposed.top() - 1) continue;
        if (!block.text) {
            p.fillRect(QRectF(0, placed.rect.top() + pxF(kRuleSpace), placed.rect.width(), 1), m_look.faint);
            continue;
        }
        const ShapedText& text = *block.text;
        const ShapedText::Lines& lines = placed.lines;
        if (!block.marker.isEmpty() && !lines.lines.isEmpty()) {
            p.setFont(block.markerFont);
            p.setPen(m_look.dim);
            p.drawText(QPointF(0, placed.rect.top() + placed.lineTops.first() + lines.lines.first().ascent), block.marker);
        }
        const int index = int(i);
        // The block's share of the selection, or -1 for none. From block 0, offset 5 to block 2,
        // offset 3, block 0 is marked from 5 to its end, block 1 whole and block 2 up to 3.
        const int selFrom = selecting && index >= from.block && index <= to.block ? (index == from.block ? from.offset : 0) : -1;
        const int selTo = selFrom >= 0 ? (index == to.block ? to.offset : int(text.text().size())) : -1;
        // The grounds of all lines are filled before any text is drawn. Where lines overlap, a
        // later line's ground would otherwise cover the glyphs above it.
        p.setPen(Qt::NoPen);
        for (int l = 0; l < lines.lines.size(); ++l) {
            const ShapedText::Line& line = lines.lines.at(l);
            const QPointF topLeft(block.textLeft, placed.rect.top() + placed.lineTops.at(l));
            const double lineBox = line.ascent + line.descent;
            // A range of the line as a box: a code span's ground, the selection.
            auto fillRange = [&](int a, int b, const QBrush& brush) {
                const int s = std::max(a, line.from);
                const int e = std::min(b, line.to);
                if (s >= e) return;
                const double x1 = text.xOf(lines, l, s);
                // In right-to-left text the end of a range can lie left of its start, hence the
                // minimum and the absolute width below.
                const double x2 = text.xOf(lines, l, e);
                p.fillRect(QRectF(topLeft.x() + std::min(x1, x2), topLeft.y(), std::abs(x2 - x1), lineBox), brush);
            };
            for (const QTextLayout::FormatRange& range : text.formats())
                if (range.format.hasProperty(QTextFormat::BackgroundBrush))
                    fillRange(range.start, range.start + range.length, range.format.background());
            // Painted after the code grounds and partly transparent, so a selected code span shows
            // both.
            if (selTo > selFrom) fillRange(selFrom, selTo, highlight);
        }
        p.setPen(m_look.color);
        for (int l = 0; l < lines.lines.size(); ++l)
            text.draw(p, lines, l, QPointF(block.textLeft, placed.rect.top() + placed.lineTops.at(l)));
    }
}

// Finds the nearest text position for any point. In the gap between two blocks it stays on the
// last line of the upper one, below everything it takes the last line, and rules are skipped. The
// block stays at its default only if there is no text to hit.
CoachTextView::Position CoachTextView::positionAt(const QPointF& where) const {
    const AtWidth& laid = at(std::max(1, width()));
    const auto& blocks = shaped();
    const QPointF point = where - QPointF(0, topOffset(laid));
    Position found;
    for (size_t i = 0; i < laid.blocks.size() && i < blocks.size(); ++i) {
        const Placed& placed = laid.blocks.at(i);
        const Shaped& block = *blocks.at(i);
        if (!block.text) continue;
        // The block under the point, else the last one above it.
        if (point.y() < placed.rect.top() && found.block >= 0) break;
        found.block = int(i);
        const QPointF local = point - QPointF(block.textLeft, placed.rect.top());
        // Only the first text block can get here, since a later one has already ended the search;
        // a point above it maps to the start of the text.
        if (local.y() < 0) {
            found.offset = 0;
            break;
        }
        const ShapedText::Lines& lines = placed.lines;
        int offset = int(block.text->text().size());
        for (int l = 0; l < lines.lines.size(); ++l) {
            // A line reaches down to the top of the next one, so the space between two lines
            // belongs to the upper.
            const double bottom = l + 1 < placed.lineTops.size() ? placed.lineTops.at(l + 1) : placed.rect.height();
            if (local.y() < bottom || l == lines.lines.size() - 1) {
                offset = block.text->positionAt(lines, l, local.x());
                break;
            }
        }
        found.offset = offset;
        if (point.y() < placed.rect.bottom()) break;
    }
    return found;
}

void CoachTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Both ends start at the same place, which counts as no selection, so a plain click clears the
    // old one.
    m_anchor = m_cursor = positionAt(event->position());
    m_selecting = true;
    update();
}

void CoachTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting) return;
    m_cursor = positionAt(event->position());
    update();
}

void CoachTextView::mouseReleaseEvent(QMouseEvent* event) {
    // The release that ends a double click comes with m_selecting already false, so the selection
    // made by selectAll() isn't overwritten.
    if (m_selecting) m_cursor = positionAt(event->position());
    m_selecting = false;
    update();
}

void CoachTextView::mouseDoubleClickEvent(QMouseEvent*) { selectAll(); }

void CoachTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Other keys go on to the base class, which leaves them to the parent widgets.
    QWidget::keyPressEvent(event);
}

// Runs from the first block with text to the last one, because a rule at either end has no offset
// to hold on to. A view without text keeps its selection as it was.
void CoachTextView::selectAll() {
    const auto& blocks = shaped();
    int first = -1, last = -1;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks.at(i)->text) continue;
        if (first < 0) first = int(i);
        last = int(i);
    }
    if (last < 0) return;
    m_anchor = Position{first, 0};
    m_cursor = Position{last, int(blocks.at(size_t(last))->text->text().size())};
    update();
}

void CoachTextView::clearSelection() {
    m_anchor = m_cursor = Position{};
    update();
}

// Blocks are joined by newlines. Rules and list markers are left out, as they are not part of the
// shaped text; text() does include them, as "---" and as the marker followed by a space.
QString CoachTextView::selectedText() const {
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    if (from.block < 0 || from == to) return {};
    const auto& blocks = shaped();
    QStringList parts;
    for (int i = from.block; i <= to.block && size_t(i) < blocks.size(); ++i) {
        const Shaped& block = *blocks.at(size_t(i));
        if (!block.text) continue;
        const QString& t = block.text->text();
        // Only the end blocks are cut at their offsets; within a single block both cuts apply to
        // the same text.
        const int start = i == from.block ? from.offset : 0;
        const int end = i == to.block ? to.offset : int(t.size());
        parts.append(t.mid(start, end - start).replace(QChar::LineSeparator, QLatin1Char('\n')));
    }
    return parts.join(QLatin1Char('\n'));
}

QString CoachTextView::text() const {
    QStringList lines;
    for (const coach_md::Block& b : m_blocks) {
        if (b.kind == coach_md::BlockKind::rule) {
            lines.append(QStringLiteral("---"));
            continue;
        }
        QString line = coach_md::plainText(b).replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (!b.marker.isEmpty()) line = b.marker + QLatin1Char(' ') + line;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void CoachTextView::copySelection() const {
    const QString selected = selectedText();
    // An empty selection leaves the clipboard as it is instead of wiping what the user copied
    // before.
    if (!selected.isEmpty()) QApplication::clipboard()->setText(selected);
}

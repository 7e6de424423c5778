/*
 * Turns parsed Markdown or plain text into a widget that wraps, paints, selects and copies it. The
 * setters fill m_blocks and drop the layout; the work is done when a size question, a paint or a
 * mouse event calls layoutAt, which makes one Laid entry per block at the same index. One width is
 * held at a time, so code that reads m_laid first calls layoutAt with the width it needs. A
 * selection is two positions, each a block index and a character offset, which is why new content,
 * a new look or a new chat scale clears it.
 */
#include "widgets/coach_text_view.h"

#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kItemTop = 3;      // a list item's own space above
constexpr double kMarkerBox = 16;   // the marker's box (markers under 3 characters)
constexpr double kWideMarkerBox = 22;
constexpr double kRuleSpace = 4;    // above and below a rule
constexpr double kUnwrapped = 1.0e6;

QFont fontOf(double sizePx, int weight) {
    QFont f = QApplication::font();
    // Qt wants a pixel size above zero, hence the floor of 1. The size is rounded here, while line
    // spacing is counted from the unrounded one: 14.5 gives a 15 px font.
    f.setPixelSize(std::max(1, int(std::lround(sizePx))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

// One block as placed at the current width. Line positions inside the layout are relative to the
// top of rect and to textLeft, so drawing and hit testing both add or subtract that corner.
struct CoachTextView::Laid {
    coach_md::BlockKind kind = coach_md::BlockKind::paragraph;
    std::unique_ptr<QTextLayout> layout;  // none for a rule
    QString marker;
    QFont markerFont;
    double markerBox = 0;
    QRectF rect;       // the block's box in the view
    double textLeft = 0;
    double lineTop = 0;  // the first line's offset from the top of rect
};

CoachTextView::CoachTextView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::IBeamCursor);
    // Key events need focus, so a click on the text is what lets the copy and select-all keys
    // reach it.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_look.color = ClientColors::textPrimary();
    m_look.dim = ClientColors::textSecondary();
    m_look.faint = ClientColors::isLight() ? QColor(0, 0, 0, 17) : QColor(255, 255, 255, 20);
    connect(&chatFontScale(), &ChatFontScaleValue::changed, this, [this] { invalidateLayout(); });
}

// Defined here, where Laid is complete, because the header only declares it and unique_ptr must
// see the whole type to delete it.
CoachTextView::~CoachTextView() = default;

void CoachTextView::setMarkdown(const QString& text) {
    m_blocks = coach_md::parse(text);
    invalidateLayout();
}

void CoachTextView::setPlainText(const QString& text) {
    m_blocks.clear();
    if (!text.isEmpty()) {
        coach_md::Block block;
        // One block, its line breaks kept.
        QString shown = text;
        // QTextLayout breaks lines at the line separator, not at a newline. One character replaces
        // one, so offsets stay the same; selectedText and text turn it back.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        block.spans.append({shown, coach_md::SpanStyle::plain});
        m_blocks.append(std::move(block));
    }
    invalidateLayout();
}

void CoachTextView::setLook(const Look& look) {
    // Replaces the whole look, so a colour the caller leaves unset does not fall back to the one
    // chosen in the constructor.
    m_look = look;
    invalidateLayout();
}

void CoachTextView::invalidateLayout() {
    m_laid.clear();
    m_laidWidth = -1;
    m_naturalWidth = -1;
    // The positions index the old text and could point past the end of the new one.
    m_anchor = m_cursor = Position{};
    updateGeometry();
    update();
}

double CoachTextView::layoutAt(double width) const {
    // The width starts at -1 and callers pass at least 1, so a fresh or invalidated layout can't
    // match here, even with no blocks.
    if (m_laidWidth == width && m_laid.size() == size_t(m_blocks.size())) return m_laidHeight;
    m_laid.clear();
    const double scale = chatFontScale().value();
    const double basePx = pxF(m_look.size * scale);
    const double headingPx = pxF((m_look.size + 1) * scale);
    const QFont base = fontOf(basePx, 400);
    const QFont heading = fontOf(headingPx, 800);
    double y = 0;
    for (const coach_md::Block& block : m_blocks) {
        auto laid = std::make_unique<Laid>();
        laid->kind = block.kind;
        y += pxF(block.spaceBefore);
        if (block.kind == coach_md::BlockKind::rule) {
            laid->rect = QRectF(0, y, width, pxF(kRuleSpace) * 2 + 1);
            y = laid->rect.bottom();
            m_laid.push_back(std::move(laid));
            continue;
        }
        const bool item = block.kind == coach_md::BlockKind::numbered || block.kind == coach_md::BlockKind::bullet;
        if (item) {
            // Added before rect is made, so this space, like spaceBefore, lies outside the block's
            // box.
            y += pxF(kItemTop);
            laid->marker = block.marker;
            laid->markerFont = base;
            // A marker such as "9." has two characters and gets the narrow box; "10." has three
            // and gets the wide one, which moves that item's text further right.
            laid->markerBox = pxF(block.marker.size() < 3 ? kMarkerBox : kWideMarkerBox);
            laid->textLeft = laid->markerBox;
        }
        const bool isHeading = block.kind == coach_md::BlockKind::heading;
        const QFont& font = isHeading ? heading : base;
        const double lineHeight = (isHeading ? headingPx * 1.3 : basePx * m_look.lineHeight);
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const coach_md::Span& span : block.spans) {
            if (span.style != coach_md::SpanStyle::plain) {
                QTextLayout::FormatRange range;
                // The text gathered so far gives the start: a bold span of 4 characters after 6
                // plain ones covers 6 to 9.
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
        laid->layout = std::make_unique<QTextLayout>(text, font);
        laid->layout->setFormats(formats);
        QTextOption option;
        // Breaks inside a word when the word alone is wider than the line, so a long link can't
        // run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        laid->layout->setTextOption(option);
        // A view narrower than the marker box still gets a 1 px line: width 10 with text at 16
        // would otherwise give -6.
        const double available = std::max(1.0, width - laid->textLeft);
        double lineY = 0;
        laid->layout->beginLayout();
        for (QTextLine line = laid->layout->createLine(); line.isValid(); line = laid->layout->createLine()) {
            // The width must be set first: this fills the line with text, and its ascent and
            // descent are known only afterwards.
            line.setLineWidth(available);
            const double natural = line.ascent() + line.descent();
            // Centres the glyphs in a fixed line step, so a code span in another font doesn't
            // change the spacing. With a step of 20 and glyphs 16 high, the line sits 2 lower.
            line.setPosition(QPointF(0, lineY + (lineHeight - natural) / 2));
            lineY += lineHeight;
        }
        laid->layout->endLayout();
        laid->rect = QRectF(0, y, width, std::max(lineY, lineHeight));
        y = laid->rect.bottom();
        m_laid.push_back(std::move(laid));
    }
    m_laidWidth = width;
    m_laidHeight = y;
    return y;
}

int CoachTextView::naturalWidth() const {
    if (m_naturalWidth >= 0) return m_naturalWidth;
    // Each block on one line (wrapping only at its own line breaks).
    layoutAt(kUnwrapped);
    double widest = 0;
    for (const auto& laid : m_laid) {
        if (!laid->layout) continue;
        for (int i = 0; i < laid->layout->lineCount(); ++i)
            widest = std::max(widest, laid->textLeft + laid->layout->lineAt(i).naturalTextWidth());
    }
    // Rounded up, since a width even a fraction too small would wrap the last word.
    m_naturalWidth = int(std::ceil(widest));
    // The kept rects are kUnwrapped wide, so they must not be taken for a layout of the view.
    m_laidWidth = -1;  // the next layout is at a real width
    return m_naturalWidth;
}

int CoachTextView::heightForWidth(int width) const { return int(std::ceil(layoutAt(std::max(1, width)))); }

QSize CoachTextView::sizeHint() const {
    const int w = naturalWidth();
    return QSize(w, heightForWidth(std::max(1, w)));
}

QSize CoachTextView::minimumSizeHint() const { return QSize(0, 0); }

QRectF CoachTextView::blockRect(int index) const {
    // A size hint may have left the blocks laid out at some other width.
    layoutAt(std::max(1, width()));
    return index >= 0 && size_t(index) < m_laid.size() ? m_laid.at(size_t(index))->rect : QRectF();
}

double CoachTextView::itemTextLeft(int index) const {
    layoutAt(std::max(1, width()));
    return index >= 0 && size_t(index) < m_laid.size() ? m_laid.at(size_t(index))->textLeft : 0;
}

// Only a repaint is needed, as paintEvent lays out again when the width differs from the kept one.
void CoachTextView::resizeEvent(QResizeEvent*) { update(); }

void CoachTextView::paintEvent(QPaintEvent*) {
    layoutAt(std::max(1, width()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Ordering the two ends makes a drag upwards work like one downwards. Block -1 means no
    // selection, and equal ends mean an empty one.
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    const bool selecting = from.block >= 0 && !(from == to);
    QColor highlight = AppColors::primary();
    highlight.setAlpha(90);
    for (size_t i = 0; i < m_laid.size(); ++i) {
        const Laid& laid = *m_laid.at(i);
        if (!laid.layout) {
            p.fillRect(QRectF(0, laid.rect.top() + pxF(kRuleSpace), laid.rect.width(), 1), m_look.faint);
            continue;
        }
        if (!laid.marker.isEmpty()) {
            p.setFont(laid.markerFont);
            p.setPen(m_look.dim);
            const QTextLine first = laid.layout->lineCount() > 0 ? laid.layout->lineAt(0) : QTextLine();
            // The marker shares the baseline of the item's first line, so the two stay level
            // whatever the line height.
            const double baseline = laid.rect.top() + (first.isValid() ? first.y() + first.ascent() : laid.markerFont.pixelSize());
            p.drawText(QPointF(0, baseline), laid.marker);
        }
        QList<QTextLayout::FormatRange> selections;
        const int index = int(i);
        if (selecting && index >= from.block && index <= to.block) {
            QTextLayout::FormatRange range;
            // From block 1 offset 5 to block 3 offset 2, block 1 is marked from 5 to its end,
            // block 2 whole and block 3 up to 2.
            range.start = index == from.block ? from.offset : 0;
            const int end = index == to.block ? to.offset : int(laid.layout->text().size());
            range.length = std::max(0, end - range.start);
            range.format.setBackground(highlight);
            selections.append(range);
        }
        p.setPen(m_look.color);
        laid.layout->draw(&p, QPointF(laid.textLeft, laid.rect.top()), selections);
    }
}

// Maps a point in the view to a block and offset. Rules are skipped, a point above the first text
// gives its start, and one in a gap or below the last block falls on the last line of the block
// above. With no text at all the result keeps block -1.
CoachTextView::Position CoachTextView::positionAt(const QPointF& point) const {
    layoutAt(std::max(1, width()));
    Position found;
    for (size_t i = 0; i < m_laid.size(); ++i) {
        const Laid& laid = *m_laid.at(i);
        if (!laid.layout) continue;
        // The block under the point, else the last one above it.
        if (point.y() < laid.rect.top() && found.block >= 0) break;
        found.block = int(i);
        const QPointF local = point - QPointF(laid.textLeft, laid.rect.top());
        if (local.y() < 0) {
            found.offset = 0;
            break;
        }
        int offset = int(laid.layout->text().size());
        for (int l = 0; l < laid.layout->lineCount(); ++l) {
            const QTextLine line = laid.layout->lineAt(l);
            if (local.y() < line.y() + line.height() || l == laid.layout->lineCount() - 1) {
                offset = line.xToCursor(local.x());
                break;
            }
        }
        found.offset = offset;
        if (point.y() < laid.rect.bottom()) break;
    }
    return found;
}

void CoachTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Both ends meet at the click, so a press alone drops the old selection until the mouse moves.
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
    if (m_selecting) m_cursor = positionAt(event->position());
    m_selecting = false;
    update();
}

// The first click's release has already cleared m_selecting, so the release that ends the double
// click leaves the full selection alone.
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
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(event);
}

void CoachTextView::selectAll() {
    layoutAt(std::max(1, width()));
    int last = -1;
    for (size_t i = 0; i < m_laid.size(); ++i)
        if (m_laid.at(i)->layout) last = int(i);
    // Stops when there are no blocks or only rules; past this point a block with text exists, so
    // the search for the first one must end.
    if (last < 0) return;
    int first = 0;
    while (!m_laid.at(size_t(first))->layout) ++first;
    m_anchor = Position{first, 0};
    m_cursor = Position{last, int(m_laid.at(size_t(last))->layout->text().size())};
    update();
}

void CoachTextView::clearSelection() {
    m_anchor = m_cursor = Position{};
    update();
}

QString CoachTextView::selectedText() const {
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    if (from.block < 0 || from == to) return {};
    layoutAt(std::max(1, width()));
    QStringList parts;
    for (int i = from.block; i <= to.block && size_t(i) < m_laid.size(); ++i) {
        const Laid& laid = *m_laid.at(size_t(i));
        // Rules add nothing to the copied text, and markers are left out too because they are not
        // part of the layout's text.
        if (!laid.layout) continue;
        const QString t = laid.layout->text();
        const int start = i == from.block ? from.offset : 0;
        const int end = i == to.block ? to.offset : int(t.size());
        parts.append(t.mid(start, end - start).replace(QChar::LineSeparator, QLatin1Char('\n')));
    }
    return parts.join(QLatin1Char('\n'));
}

// Built from m_blocks alone, so it needs no layout. Unlike selectedText it writes rules as dashes
// and puts markers in front: marker "2." with text "Rest" gives "2. Rest".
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
    // With nothing selected, the clipboard keeps what it had.
    if (!selected.isEmpty()) QApplication::clipboard()->setText(selected);
}

/*
 * Flows items from left to right and starts a new line when the next one doesn't fit. arrange
 * holds the line-breaking rule for both measuring and placing, so heightForWidth agrees with what
 * setGeometry does. The layout owns its items until takeAt hands them out.
 */
#include "widgets/wrap_layout.h"

#include <QWidget>
#include <algorithm>

WrapLayout::WrapLayout(int horizontalGap, int verticalGap, QWidget* parent)
    : QLayout(parent), m_hGap(horizontalGap), m_vGap(verticalGap) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::setGaps(int horizontalGap, int verticalGap) {
    m_hGap = horizontalGap;
    m_vGap = verticalGap;
    // Tells Qt that sizes worked out with the old gaps no longer hold.
    invalidate();
}

void WrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int WrapLayout::count() const { return int(m_items.size()); }

// value() gives null for an index out of range, which is how callers walking a QLayout find its
// end.
QLayoutItem* WrapLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations WrapLayout::expandingDirections() const { return {}; }

bool WrapLayout::hasHeightForWidth() const { return true; }

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Wide enough for the widest single item, since the others can wrap below it.
QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    // One line when there is room for it.
    int width = 0, height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_hGap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// With width 100, gaps of 10 and 5, and three 40x20 items, the first two start at x 0 and 50. The
// third would need 100 + 40, so it moves to y 25, and the height is 45 without margins.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // The first item on a line always stays, even when wider than the area. The + 1 is there
        // because QRect::right() is x + width - 1, so an exact fit doesn't wrap.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vGap;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_hGap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // Measured from the top of rect, so the top margin is already in y.
    return y + lineHeight - rect.y() + m.bottom();
}

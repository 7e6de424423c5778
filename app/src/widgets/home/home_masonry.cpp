/*
 * Arranges widgets of differing heights in columns, much like a packed notice board. The engine
 * works on plain numbers: items pinned to a column are stacked first, in list order, then every
 * combination of places for the free items is scored and the best is taken, and at last items are
 * stretched so that the columns end level. The widget feeds it the measured heights of its
 * children, applies the rectangles and fixes its own size to the result. The engine remembers its
 * last choice between layouts, both to skip the search when nothing changed and to keep items from
 * jumping for a small gain. The widget also keeps child order and tab order equal to the order of
 * the items.
 */
#include "widgets/home/home_masonry.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Compares exactly, without tolerance: the fast path relies on it, and there even a tiny change of
// height has to count as a change.
bool sameList(const QList<double>& a, const QList<double>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// --- engine --------------------------------------------------------------------

void HomeMasonryEngine::setColumnWidths(const QList<double>& widths) {
    // Equal widths return early so that the remembered choice survives. New widths drop it,
    // because its columns and heights belong to the old grid. An empty list becomes one column of
    // width 0, which leaves the other methods a column to index.
    if (sameList(widths, m_widths)) return;
    m_widths = widths.isEmpty() ? QList<double>{0} : widths;
    m_lastChoice.reset();
}

void HomeMasonryEngine::setColumnTops(const QList<double>& tops) { m_tops = tops; }

void HomeMasonryEngine::setGaps(double hGap, double vGap) {
    m_hGap = hGap;
    m_vGap = vGap;
}

// Left edge of a column: with widths of 300 and a gap of 20, column 1 starts at 320 and column 2
// at 640.
double HomeMasonryEngine::x(int c) const {
    double out = 0;
    for (int i = 0; i < c && i < n(); ++i) out += m_widths[i] + m_hGap;
    return out;
}

// An item that spans columns also covers the gaps between them: two columns of 300 with a gap of
// 20 make 620.
double HomeMasonryEngine::w(int c, int s) const {
    double out = 0;
    for (int i = c; i < c + s && i < n(); ++i) out += m_widths[i];
    return out + (s - 1) * m_hGap;
}

// Finds a column again from the left edge of a rectangle, with a tolerance of one unit for
// floating point. An edge that matches no column gives 0.
int HomeMasonryEngine::columnAt(double px) const {
    for (int c = 0; c < n(); ++c)
        if (std::abs(x(c) - px) < 1) return c;
    return 0;
}

double HomeMasonryEngine::totalWidth() const { return x(n() - 1) + m_widths[n() - 1]; }

// The item rests on the tallest column it covers, and all covered columns then end at its bottom.
// With used columns at 100 and 160 and a gap of 20, an item of height 50 starts at 180 and leaves
// both at 230. `heights` holds bottoms without a trailing gap, so the gap is added here, and only
// if a covered column already has an item; the first one starts right at the column's top.
void HomeMasonryEngine::place(QList<double>& heights, QList<bool>& used, int c, int s, double h, QRectF& out) const {
    double top = 0;
    bool anyUsed = false;
    for (int k = c; k < c + s; ++k) {
        top = std::max(top, heights[k]);
        anyUsed = anyUsed || used[k];
    }
    if (anyUsed) top += m_vGap;
    for (int k = c; k < c + s; ++k) {
        heights[k] = top + h;
        used[k] = true;
    }
    out = QRectF(x(c), top, w(c, s), h);
}

// Replays the placement on copies, so `top` must follow the same rule as in `place()`. Empty area,
// both above wide items and below short columns, is divided by the average column width, and a
// quarter of the total height is added. Lower is better. Two columns of 300 with a gap of 20 that
// end at 400 and 300 waste 100 × 300 = 30000; divided by 620 / 2 = 310 that is about 96.8, plus
// 0.25 × 400 = 100, so about 196.8.
double HomeMasonryEngine::score(const QList<double>& heightsIn, const QList<bool>& usedIn, const Choice& choice,
                                const QList<double>& itemHeights) const {
    QList<double> heights = heightsIn;
    QList<bool> used = usedIn;
    double waste = 0;
    for (qsizetype i = 0; i < choice.size(); ++i) {
        const auto [c, s] = choice[i];
        double m = 0;
        bool anyUsed = false;
        for (int k = c; k < c + s; ++k) {
            m = std::max(m, heights[k]);
            anyUsed = anyUsed || used[k];
        }
        const double top = anyUsed ? m + m_vGap : m;
        for (int k = c; k < c + s; ++k) {
            waste += (m - heights[k]) * m_widths[k];
            heights[k] = top + itemHeights[i];
            used[k] = true;
        }
    }
    double H = 0;
    for (double h : heights) H = std::max(H, h);
    for (int k = 0; k < n(); ++k) waste += (H - heights[k]) * m_widths[k];
    return waste / (totalWidth() / n()) + 0.25 * H;
}

QList<QRectF> HomeMasonryEngine::layout(const QList<HomeMasonryItem>& items, const Measure& measure) {
    const int cols = n();
    QList<QRectF> rects(items.size());
    QList<double> heights(cols, 0.0);
    QList<bool> used(cols, false);
    for (int i = 0; i < cols; ++i) heights[i] = i < m_tops.size() ? m_tops[i] : 0.0;
    m_fastPath = false;
    m_combinations = 0;

    // Each (item, width) is measured once per layout.
    QHash<QPair<int, qint64>, double> measured;
    auto heightOf = [&](int item, double width) {
        // The width is rounded to 1/1024 for the key, so widths that differ only by floating point
        // noise share one measurement.
        const QPair<int, qint64> key{item, qint64(std::llround(width * 1024))};
        auto it = measured.constFind(key);
        if (it != measured.constEnd()) return *it;
        const double h = std::max(0.0, measure(item, width));
        measured.insert(key, h);
        return h;
    };

    QList<int> free;
    for (int i = 0; i < items.size(); ++i) {
        const HomeMasonryItem& it = items[i];
        if (!it.column) {
            free << i;
            continue;
        }
        // A column or span beyond the grid is pulled back into it: column 5 of a three column grid
        // becomes 2, where only a span of 1 is left.
        const int c = std::clamp(*it.column, 0, cols - 1);
        const int s = std::clamp(it.span, 1, cols - c);
        place(heights, used, c, s, heightOf(i, w(c, s)), rects[i]);
    }

    // Places the free items for good. It changes `heights`, `used` and `rects`, so it may run only
    // once per layout, on either the fast path or the full search.
    auto finish = [&](const Choice& choice) {
        QList<double> freeHeights;
        for (qsizetype f = 0; f < free.size(); ++f) {
            const auto [c, s] = choice[f];
            const double h = heightOf(free[f], w(c, s));
            freeHeights << h;
            place(heights, used, c, s, h, rects[free[f]]);
        }
        return freeHeights;
    };

    bool done = false;
    // Fast path: the pinned items and the free items' heights are as before.
    if (!free.isEmpty() && m_lastChoice && m_lastChoice->size() == free.size() && sameList(m_lastTops, heights)) {
        bool fits = true;
        // Guards the indexing in `place()` and `w()`: a remembered choice is used only if every
        // item still lies within the present columns.
        for (const auto& [c, s] : *m_lastChoice) fits = fits && c >= 0 && s >= 1 && c + s <= cols;
        if (fits) {
            QList<double> now;
            for (qsizetype f = 0; f < free.size(); ++f) {
                const auto [c, s] = (*m_lastChoice)[f];
                now << heightOf(free[f], w(c, s));
            }
            if (sameList(now, m_lastHeights)) {
                finish(*m_lastChoice);
                m_fastPath = true;
                done = true;
            }
        }
    }

    if (!done) {
        // Taken after the pinned items and before `finish()` adds the free ones, because the next
        // layout compares it at that same stage.
        m_lastTops = heights;
        if (!free.isEmpty()) {
            // Candidates per free item, in preference order.
            QList<Choice> candidates;
            for (int i : free) {
                Choice list;
                // Spans are listed in the item's own order, each from the left column to the
                // right. As ties go to the first combination found, this order decides between
                // equal scores.
                for (int s : items[i].spans) {
                    if (s < 1 || s > cols) continue;
                    for (int c = 0; c + s <= cols; ++c) list.append({c, s});
                }
                // An item with no span that fits still needs a candidate, or the search would
                // never reach a complete combination.
                if (list.isEmpty()) list.append({0, 1});
                candidates << list;
            }
            // All heights are measured before the search, which then only looks them up however
            // many combinations it scores.
            QList<QList<double>> candHeights;
            for (qsizetype f = 0; f < free.size(); ++f) {
                QList<double> hs;
                for (const auto& [c, s] : candidates[f]) hs << heightOf(free[f], w(c, s));
                candHeights << hs;
            }
            // Depth-first over every combination; the first of equal scores wins.
            Choice current(free.size());
            QList<double> currentHeights(free.size());
            Choice best;
            double bestScore = std::numeric_limits<double>::infinity();
            // The number of combinations is the product of the candidates per item. In three
            // columns, spans 1 and 2 give 3 + 2 = 5 candidates, so three such free items mean 125
            // scores and each further one multiplies that by five.
            std::function<void(int)> search = [&](int depth) {
                if (depth == free.size()) {
                    ++m_combinations;
                    const double sc = score(heights, used, current, currentHeights);
                    if (sc < bestScore) {
                        bestScore = sc;
                        best = current;
                    }
                    return;
                }
                for (qsizetype k = 0; k < candidates[depth].size(); ++k) {
                    current[depth] = candidates[depth][k];
                    currentHeights[depth] = candHeights[depth][k];
                    search(depth + 1);
                }
            };
            search(0);
            Choice chosen = best;
            // The previous arrangement stays unless the best one beats it by more than
            // `kHysteresis`, so a small change of height doesn't move items about. This needs each
            // remembered place to be among today's candidates; if one is missing, the new best is
            // taken.
            if (m_lastChoice && m_lastChoice->size() == best.size()) {
                bool known = true;
                QList<double> rememberedHeights;
                for (qsizetype f = 0; f < free.size() && known; ++f) {
                    const qsizetype at = candidates[f].indexOf((*m_lastChoice)[f]);
                    known = at >= 0;
                    if (known) rememberedHeights << candHeights[f][at];
                }
                if (known && score(heights, used, *m_lastChoice, rememberedHeights) <= bestScore + kHysteresis)
                    chosen = *m_lastChoice;
            }
            m_lastChoice = chosen;
            m_lastHeights = finish(chosen);
        }
    }

    // Stretching comes last and touches only the local heights and rectangles. The remembered
    // heights stay as measured, so the fast path can match them next time.
    alignBottoms(rects, heights);
    double H = 0;
    for (double h : heights) H = std::max(H, h);
    m_size = QSizeF(totalWidth(), H);
    return rects;
}

// Works in three passes: it closes gaps above wide items, stretches the last single item of each
// column, then the wide items that end their columns. Tops never move; items only grow downwards.
void HomeMasonryEngine::alignBottoms(QList<QRectF>& rects, QList<double>& heights) const {
    const int cols = n();
    double H = 0;
    for (double h : heights) H = std::max(H, h);
    auto isSingle = [&](const QRectF& r) { return std::abs(r.width() - m_widths[columnAt(r.x())]) < 1; };
    auto coveredColumns = [&](const QRectF& r) {
        QList<int> out;
        for (int k = columnAt(r.x()); k < cols && x(k) < r.x() + r.width() - 1; ++k) out << k;
        return out;
    };
    // Empty rectangles are items that were never placed (none here) or of zero size; they take part like others.
    QList<int> bottomItem(cols, -1);
    // Notes the single-column item that ends each column. The value stays -1 where the column is
    // empty or ends in a wide item, and the second pass then skips it.
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        if (!isSingle(r)) continue;
        const int k = columnAt(r.x());
        if (std::abs(r.bottom() - heights[k]) <= 0.5) bottomItem[k] = i;
    }
    // Close the gaps above wide items.
    for (int i = 0; i < rects.size(); ++i) {
        if (isSingle(rects[i])) continue;
        // The line on which the items above should end. A wide item at 180 with a gap of 20 gives
        // 160, so a neighbour above it that ends at 100 grows by 60.
        const double L = rects[i].top() - m_vGap;
        for (int k : coveredColumns(rects[i])) {
            int pick = -1;
            for (int j = 0; j < rects.size(); ++j) {
                if (j == i || !isSingle(rects[j]) || columnAt(rects[j].x()) != k) continue;
                const double B = rects[j].bottom();
                if (B > L + 0.5) continue;
                if (pick < 0 || B > rects[pick].bottom()) pick = j;
            }
            if (pick < 0) continue;
            const double gap = L - rects[pick].bottom();
            // Differences under half a unit are noise, and a gap of 200 or more is left open
            // instead of stretching an item that far.
            if (gap >= 0.5 && gap < 200) rects[pick].setHeight(rects[pick].height() + gap);
        }
    }
    // Column ends.
    for (int k = 0; k < cols; ++k) {
        if (bottomItem[k] < 0) continue;
        const double gap = H - heights[k];
        if (gap >= 1) {
            rects[bottomItem[k]].setHeight(rects[bottomItem[k]].height() + gap);
            heights[k] = H;
        }
    }
    // Wide items that end every column they cover.
    for (int i = 0; i < rects.size(); ++i) {
        if (isSingle(rects[i])) continue;
        const double B = rects[i].bottom();
        if (H - B < 0.5) continue;
        const QList<int> covered = coveredColumns(rects[i]);
        bool endsAll = !covered.isEmpty();
        // All covered columns must still end at this item. If one has another item below, the pass
        // before has brought that column to `H`, and growing the wide item would run into its
        // neighbour.
        for (int k : covered) endsAll = endsAll && std::abs(heights[k] - B) <= 0.5;
        if (!endsAll) continue;
        rects[i].setHeight(rects[i].height() + (H - B));
        for (int k : covered) heights[k] = H;
    }
}

// --- widget --------------------------------------------------------------------

HomeMasonry::HomeMasonry(const QList<double>& columnWidths, QWidget* parent) : QWidget(parent) {
    m_engine.setColumnWidths(columnWidths);
    m_engine.setColumnTops(QList<double>(columnWidths.size(), 0.0));
    // The size comes from the layout result through `setFixedSize`, so a parent layout isn't meant
    // to stretch or shrink it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Content an item made after it was placed joins the order once the
    // focus comes in (before the next key).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) orderTabStops();
    });
}

void HomeMasonry::setColumnWidths(const QList<double>& widths) {
    m_engine.setColumnWidths(widths);
    m_engine.setColumnTops(QList<double>(widths.size(), 0.0));
    relayout();
}

// The child is shown before the layout because `relayout()` passes over hidden children and would
// give it no place.
void HomeMasonry::addItem(QWidget* child, const HomeMasonryItem& item) {
    child->setParent(this);
    m_entries.append({child, item, {}});
    child->show();
    relayout();
    orderForKeysAndReaders();
}

void HomeMasonry::setItem(QWidget* child, const HomeMasonryItem& item) {
    for (Entry& e : m_entries) {
        if (e.widget != child || e.item == item) continue;
        e.item = item;
        relayout();
    }
}

// Only forgets the entry and closes the hole. The widget is neither deleted, hidden nor given
// another parent; that stays with the caller.
void HomeMasonry::removeItem(QWidget* child) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].widget != child) continue;
        m_entries.removeAt(i);
        relayout();
        return;
    }
}

// Replaces the whole list at once. Widgets that are no longer in it are only forgotten, as in
// `removeItem()`, while those that stay keep their rectangle until the new layout sets it.
void HomeMasonry::setItems(const QList<QPair<QWidget*, HomeMasonryItem>>& items) {
    QList<Entry> entries;
    for (const auto& [child, item] : items) {
        QRectF rect;
        for (const Entry& e : std::as_const(m_entries))
            if (e.widget == child) rect = e.rect;
        entries.append({child, item, rect});
    }
    // Giving a widget a new parent hides it in Qt, so children that already belong here are left
    // alone; the others become visible again with the `show()` calls below.
    for (const Entry& e : std::as_const(entries))
        if (e.widget->parentWidget() != this) e.widget->setParent(this);
    // Every child in its place before it shows: a child shown first is sized
    // to its own hint, laid out at that width, then again at its column's.
    m_entries = entries;
    place(true);
    m_inLayout = true;  // one layout below, not one per child shown
    for (const Entry& e : std::as_const(entries)) e.widget->show();
    m_inLayout = false;
    relayout();
    orderForKeysAndReaders();
}

// Gives a width before any layout has run. For a free item it is only an estimate: with spans 2
// and 1 the two-column width is returned, though the search may settle on one column.
double HomeMasonry::widthFor(const HomeMasonryItem& item) const {
    const int n = m_engine.n();
    if (n <= 0) return 0;
    if (item.column) return m_engine.w(std::clamp(*item.column, 0, n - 1), std::clamp(item.span, 1, n - *item.column));
    // A free item: its column is chosen with the others; the first one's width.
    const int span = std::clamp(item.spans.value(0, 1), 1, n);
    return m_engine.w(0, span);
}

// Takes a logical width and uses the same height rule as `place()`, so the child's inner layouts
// are already settled near the size it will receive. Polishing comes first because styles and
// fonts affect the size hints.
void HomeMasonry::layOutAhead(QWidget* child, double width) {
    if (!child || width <= 0) return;
    child->ensurePolished();  // with everything in it
    const int devWidth = px(width);
    const int h = child->hasHeightForWidth() ? child->heightForWidth(devWidth) : child->sizeHint().height();
    child->resize(devWidth, std::max(h, child->minimumSizeHint().height()));
    // Each layout from the outside in: a layout sets its widgets' sizes,
    // which their own layouts then fill.
    const std::function<void(QWidget*)> activate = [&activate](QWidget* w) {
        if (QLayout* l = w->layout()) l->activate();
        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            // (not what was hidden on purpose: it stays hidden when the child shows)
            if (c && !c->isWindow() && !(c->testAttribute(Qt::WA_WState_ExplicitShowHide) && c->isHidden())) activate(c);
        }
    };
    activate(child);
}

void HomeMasonry::orderForKeysAndReaders() {
    // A screen reader goes through the children in their order: raising
    // each item in turn puts them in the items' order (they never overlap).
    // Only when they are out of that order: a raise repaints the item.
    const QObjectList& kids = children();
    qsizetype last = -1;
    bool inOrder = true;
    for (const Entry& e : std::as_const(m_entries)) {
        const qsizetype at = kids.indexOf(e.widget);
        if (at < last) {
            inOrder = false;
            break;
        }
        last = at;
    }
    if (!inOrder)
        for (const Entry& e : std::as_const(m_entries)) e.widget->raise();
    orderTabStops();
}

bool HomeMasonry::focusNextPrevChild(bool next) {
    // A Tab from inside: what the items made since the focus came in joins first.
    orderTabStops();
    return QWidget::focusNextPrevChild(next);
}

// Walks the window's focus chain once and sorts the stops by the item they sit in, keeping the
// chain's order inside each item. A chain of b1, a1, a2 with item A before B gives a1, a2, b1. The
// counter bounds the walk should the chain not lead back to its start.
QList<QWidget*> HomeMasonry::tabStops() const {
    QHash<QWidget*, int> indexOf;
    for (int i = 0; i < m_entries.size(); ++i) indexOf.insert(m_entries[i].widget, i);
    QList<QList<QWidget*>> perItem(m_entries.size());
    QWidget* const start = window();
    int guard = 0;
    for (QWidget* w = start->nextInFocusChain(); w && w != start && guard < 100000; w = w->nextInFocusChain(), ++guard) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        QWidget* item = w;
        while (item && item->parentWidget() != this) item = item->parentWidget();
        if (!item) continue;
        const auto it = indexOf.constFind(item);
        if (it != indexOf.cend()) perItem[*it] << w;
    }
    QList<QWidget*> out;
    for (const QList<QWidget*>& stops : std::as_const(perItem)) out << stops;
    return out;
}

void HomeMasonry::orderTabStops() {
    const QList<QWidget*> stops = tabStops();
    if (stops == m_orderedStops) return;
    for (int i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
    // Read again after the changes, so the next call compares with the order that really resulted
    // and returns early when nothing is new.
    m_orderedStops = tabStops();
}

QList<QWidget*> HomeMasonry::items() const {
    QList<QWidget*> out;
    for (const Entry& e : m_entries) out << e.widget;
    return out;
}

// In logical units and including any stretching. An item that was hidden during the last layout
// keeps the rectangle it had before.
QRectF HomeMasonry::logicalRect(QWidget* child) const {
    for (const Entry& e : m_entries)
        if (e.widget == child) return e.rect;
    return {};
}

void HomeMasonry::relayout() { place(false); }

void HomeMasonry::place(bool withHidden) {
    // Setting geometry can lead back into this method through layout requests; such nested calls
    // are dropped while a layout is running.
    if (m_inLayout) return;
    m_inLayout = true;
    // Maps the engine's index to the entry's index: with entry 1 of three hidden it holds 0 and 2,
    // so the engine's item 1 is entry 2.
    QList<int> shown;
    QList<HomeMasonryItem> items;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!withHidden && m_entries[i].widget->isHidden()) continue;
        shown << i;
        items << m_entries[i].item;
    }
    const double scale = WindowMetrics::scale();
    const QList<QRectF> rects = m_engine.layout(items, [&](int item, double width) {
        QWidget* w = m_entries[shown[item]].widget;
        const int devWidth = px(width);
        const int h = w->hasHeightForWidth() ? w->heightForWidth(devWidth) : w->sizeHint().height();
        // Children are measured in device pixels, while the engine reckons in logical units, hence
        // the division by the scale.
        return std::max(h, w->minimumSizeHint().height()) / scale;
    });
    for (qsizetype i = 0; i < shown.size(); ++i) {
        Entry& e = m_entries[shown[i]];
        e.rect = rects[i];
        const QRectF& r = rects[i];
        // Width and height are differences of converted edges, not converted lengths, so items
        // that share a logical edge also share the device pixel and don't drift apart by rounding.
        e.widget->setGeometry(QRect(px(r.x()), px(r.y()), px(r.x() + r.width()) - px(r.x()),
                                    px(r.y() + r.height()) - px(r.y())));
    }
    const QSize want(px(m_engine.size().width()), px(m_engine.size().height()));
    // Resizing only on a real change avoids sending the parent a new layout request after each
    // pass.
    if (want != size()) {
        setFixedSize(want);
        updateGeometry();
    }
    m_inLayout = false;
}

QSize HomeMasonry::sizeHint() const { return {px(m_engine.size().width()), px(m_engine.size().height())}; }

bool HomeMasonry::event(QEvent* e) {
    // Qt sends this event when a child's size hint has changed, so an item that grows or shrinks
    // rearranges the others without being told.
    if (e->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(e);
}

void HomeMasonry::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
}

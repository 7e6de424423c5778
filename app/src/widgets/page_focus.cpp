// The focus given to a page when it would be lost (widgets/page_focus.h).
#include "widgets/page_focus.h"

#include "config/window_metrics.h"
#include "core/router.h"
#include "widgets/overlay_host.h"
#include "widgets/person_input.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QChildEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QAbstractSpinBox>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace page_focus {

QWidget* pageOf(QWidget* window) {
    if (!window) return nullptr;
    for (core::Router* router : window->findChildren<core::Router*>())
        if (router->isVisible())
            if (QWidget* page = router->currentPage(); page && page->isVisible()) return page;
    return window;
}

namespace {

// A scroll area that is only a frame for its content (the page's own scroll).
bool plainScrollArea(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QAbstractItemView*>(w) &&
           !qobject_cast<const QTextEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w);
}

bool useful(const QWidget* w, const QWidget* root) {
    return w && (w == root || root->isAncestorOf(w)) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !plainScrollArea(w) && !OverlayHost::isCovered(w);
}

const char* const kFirstName = "_movara_page_focus_first";

// The control a page names as its first (setFirstControl), kept on the page.
class FirstControlName : public QObject {
public:
    FirstControlName(QWidget* page, QWidget* named, bool followed) : QObject(page), control(named), follow(followed) {
        setObjectName(QString::fromLatin1(kFirstName));
        all().append(this);
    }
    ~FirstControlName() override { all().removeOne(this); }
    QWidget* page() const { return static_cast<QWidget*>(parent()); }
    // Every page's name, in the order they were given (a few: looked up
    // without walking the page's tree).
    static QList<FirstControlName*>& all() {
        static QList<FirstControlName*> names;
        return names;
    }
    QPointer<QWidget> control;
    bool follow = false;  // kept in view while the page's later parts push it down
};

// Whether a page names `control` as its first one to be kept in view (setFirstControl).
bool followedAsFirst(const QWidget* control) {
    for (FirstControlName* mark : std::as_const(FirstControlName::all()))
        if (mark->follow && mark->control == control) return true;
    return false;
}

// The names of the pages in the tree of `root` that show, `root`'s own first.
QList<FirstControlName*> shownNames(QWidget* root) {
    QList<FirstControlName*> out;
    for (FirstControlName* mark : std::as_const(FirstControlName::all())) {
        QWidget* page = mark->page();
        if (!mark->control || (page != root && !root->isAncestorOf(page)) || !page->isVisible()) continue;
        if (mark->control != page && !page->isAncestorOf(mark->control)) continue;
        if (page == root) out.prepend(mark);
        else out.append(mark);
    }
    return out;
}

// The control a shown page in the tree of `root` names, where it is useful (none: nullptr).
QWidget* namedControl(QWidget* root) {
    for (FirstControlName* mark : shownNames(root))
        if (useful(mark->control, root)) return mark->control;
    return nullptr;
}

// Whether a shown page in the tree of `root` names a control that is not useful yet.
bool namedStillToShow(QWidget* root) {
    for (FirstControlName* mark : shownNames(root))
        if (!useful(mark->control, root)) return true;
    return false;
}

// The first control inside `root`, `root` itself left out.
QWidget* firstControlInside(QWidget* root) {
    if (!root || !root->isVisible()) return nullptr;
    QWidget* w = root->nextInFocusChain();
    for (int guard = 0; w && w != root && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (useful(w, root)) return w;
    return nullptr;
}

// The scroll areas holding `control`, the innermost first.
QList<QScrollArea*> areasHolding(const QWidget* control) {
    QList<QScrollArea*> areas;
    for (QWidget* up = control ? control->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(control))
            areas.append(area);
    return areas;
}

// The view's start that shows [from, to) in a view `size` long now starting
// at `start`, moved the least, `margin` clear of its edges where it fits.
int leastMove(int start, int from, int to, int size, int margin) {
    if (to - from + 2 * margin > size) {
        // Taller than the view: left where a part of it shows, else its nearer end shows.
        if (from < start + size && to > start) return start;
        return from >= start + size ? from - std::max(0, std::min(margin, size - (to - from))) : to - size;
    }
    if (from - margin < start) return from - margin;
    if (to + margin > start + size) return to + margin - size;
    return start;
}

// Whether `control` is its window's focus widget (also while the window is not the active one).
bool holdsFocus(const QWidget* control) { return control && control->window()->focusWidget() == control; }

// Counts the layout requests delivered while it is installed.
class FocusLayoutRequests : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++delivered;
        return false;
    }
};

// Lays out now what is waiting to be laid out (the page shown, the parts it
// placed before this call): each round delivers the layout requests posted
// before it, and a layout placed may ask its parent for another round (the
// scroll area sizing its content to it). At most a few rounds, for a layout
// that would ask for ever.
void layOutBeforeFocus() {
    for (int round = 0; round < 16; ++round) {
        FocusLayoutRequests count;
        qApp->installEventFilter(&count);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        qApp->removeEventFilter(&count);
        if (count.delivered == 0) return;
    }
}

// Whether `w` takes typed text (a field, a text box, a number box).
bool takesText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// The watch of keepFocusInView: the program's FocusIn events, and the keys
// typed into a field.
class TabInViewWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            // Typing into a field out of view (it kept the focus while the
            // page grew or scrolled): the field comes into view first.
            auto* field = static_cast<QWidget*>(watched);
            if (!static_cast<QKeyEvent*>(event)->text().isEmpty() && takesText(field) && holdsFocus(field) && field->isVisible())
                bringIntoView(field);
            return false;
        }
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
        const QPointer<QWidget> control(static_cast<QWidget*>(watched));
        if (areasHolding(control).isEmpty()) return false;
        // Once the move is over (a scroll area on the way scrolls by itself first).
        QTimer::singleShot(0, control, [control] {
            if (control && control->isVisible() && holdsFocus(control)) bringIntoView(control);
        });
        return false;
    }
};

// Keeps a page's first control (one its page asks to follow) in view while
// what the page reads later comes in above it and pushes it down (the
// content of a scroll area holding it grows), the least move each time,
// until the person acts: a key, a click, the wheel or a touch anywhere, a
// scroll made by anyone else, or the focus gone elsewhere. One at a time: a
// later first focus takes over.
class FirstFocusKeep : public QObject {
public:
    explicit FirstFocusKeep(QWidget* control) : QObject(control), m_control(control) {
        delete current().data();
        current() = this;
        for (QScrollArea* area : areasHolding(control)) {
            if (QWidget* content = area->widget()) {
                content->installEventFilter(this);
                m_contents.append(content);
            }
            // A scroll made by anyone else (the program, the person) holds.
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                connect(bar, &QScrollBar::valueChanged, this, [this] {
                    if (!m_bringing) stop();
                });
        }
        qApp->installEventFilter(this);
    }
    ~FirstFocusKeep() override {
        if (qApp) qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& content : std::as_const(m_contents))
            if (content) content->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (person_input::isPersonsInput(event->type())) {
            stop();
            return false;
        }
        if (event->type() != QEvent::Resize || m_stopping || m_queued || !watched->isWidgetType() ||
            !m_contents.contains(static_cast<QWidget*>(watched)))
            return false;
        m_queued = true;
        // Once the layout that grew the content has placed the control.
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            if (m_stopping || !m_control) return;
            if (!holdsFocus(m_control)) {
                stop();
                return;
            }
            // Placed already: a content is resized once its layout has run
            // through, which places what it holds. In view, nothing moves.
            if (!m_control->isVisible()) return;
            m_bringing = true;
            bringIntoView(m_control);
            m_bringing = false;
        });
        return false;
    }

private:
    void stop() {
        if (std::exchange(m_stopping, true)) return;
        deleteLater();
    }
    static QPointer<FirstFocusKeep>& current() {
        static QPointer<FirstFocusKeep> keep;
        return keep;
    }
    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_contents;
    bool m_queued = false;
    bool m_stopping = false;
    bool m_bringing = false;
};

}  // namespace

void bringIntoView(QWidget* control) {
    if (!control || !control->isVisible()) return;
    QWidget* window = control->window();
    const int margin = px(12);
    // What of the control the inner views leave to show, in the window.
    QRect clip(QPoint(-(1 << 24), -(1 << 24)), QSize(1 << 25, 1 << 25));
    for (QScrollArea* area : areasHolding(control)) {
        QWidget* content = area->widget();
        QWidget* viewport = area->viewport();
        const QRect inWindow = QRect(control->mapTo(window, QPoint(0, 0)), control->size()) & clip;
        if (inWindow.isEmpty()) break;
        const QRect r(content->mapFrom(window, inWindow.topLeft()), inWindow.size());
        // The view's start in the content's coordinates.
        const QPoint start(-content->x(), -content->y());
        // Clear of a bottom bar and of corner icons floating over the control's columns.
        const int top = OverlayHost::topFloatCover(viewport, inWindow);
        const int height = std::max(1, viewport->height() - OverlayHost::bottomBarCover(viewport) - top);
        const int dy = leastMove(start.y() + top, r.top(), r.bottom() + 1, height, margin) - (start.y() + top);
        const int dx = leastMove(start.x(), r.left(), r.right() + 1, viewport->width(), margin) - start.x();
        if (dy) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
        if (dx) area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
        clip &= QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
    }
}

void giveFirstFocus(QWidget* control) {
    if (!control) return;
    control->setFocus(Qt::OtherFocusReason);
    const QList<QScrollArea*> areas = areasHolding(control);
    if (areas.isEmpty()) return;
    // A page the program scrolled before its first focus keeps its place.
    for (QScrollArea* area : areas)
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            if (bar->value() != bar->minimum()) return;
    // The page as it holds now, laid out: where the control stands in it
    // does not depend on how many turns its layout would have taken.
    layOutBeforeFocus();
    if (!holdsFocus(control) || !control->isVisible()) return;
    bringIntoView(control);
    if (followedAsFirst(control)) new FirstFocusKeep(control);
}

void keepFocusInView() {
    static QPointer<QObject> installed;
    if (installed || !qApp) return;
    installed = new TabInViewWatch(qApp);
    qApp->installEventFilter(installed);
}

QWidget* firstControl(QWidget* root) {
    if (!root || !root->isVisible()) return nullptr;
    if (QWidget* named = namedControl(root)) return named;
    // A root that holds controls of its own is their frame (a page taking
    // the keys of its shortcuts): its first control, not the frame.
    if (QWidget* inside = firstControlInside(root)) return inside;
    return useful(root, root) ? root : nullptr;
}

namespace {

// The last widget before `holder` in the tree of `root` (depth first) that
// takes the focus from Tab, outside `holder`; false once `holder` is reached.
bool lastTabStopBefore(QWidget* root, const QWidget* holder, QWidget*& last) {
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (w == holder) return false;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(holder->window())) last = w;
        if (!lastTabStopBefore(w, holder, last)) return false;
    }
    return true;
}

}  // namespace

void setFirstControl(QWidget* page, QWidget* control, FirstControlView view) {
    if (!page) return;
    qDeleteAll(page->findChildren<QObject*>(QString::fromLatin1(kFirstName), Qt::FindDirectChildrenOnly));
    if (control) new FirstControlName(page, control, view == FirstControlView::followedWhileThePageFills);
}

void placeInTabOrder(QWidget* holder) {
    if (!holder || holder->isWindow()) return;
    QWidget* window = holder->window();
    QWidget* before = nullptr;
    if (lastTabStopBefore(window, holder, before) || !before) return;
    QList<QWidget*> inside;
    QWidget* w = window->nextInFocusChain();
    for (int guard = 0; w && w != window && guard < 100000; ++guard, w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && holder->isAncestorOf(w)) inside.append(w);
    for (QWidget* control : std::as_const(inside)) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

namespace {

// Whether Tab stops at `w` (it passes over a widget that hands its focus on).
bool tabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

// The items of `layout` in the order it shows them.
QList<QLayoutItem*> itemsAsShown(QLayout* layout) {
    QList<QLayoutItem*> items;
    QList<std::pair<int, int>> places;  // (row, column or role) of each item
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* form = qobject_cast<QFormLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        if (grid) grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        else if (form) {
            form->getItemPosition(i, &row, &role);
            column = int(role);
        }
        items.append(item);
        places.append({row, column});
    }
    if (grid || form) {
        QList<int> order(items.size());
        for (int i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return places[a] < places[b]; });
        QList<QLayoutItem*> sorted;
        for (int i : std::as_const(order)) sorted.append(items[i]);
        return sorted;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    return items;
}

// The children of `parent` that `layout` (a layout of `parent`) places, in the order it shows them.
void laidOutChildren(QLayout* layout, const QWidget* parent, QList<QWidget*>& out, QSet<QWidget*>& seen) {
    for (QLayoutItem* item : itemsAsShown(layout)) {
        if (QWidget* w = item->widget()) {
            if (w->parentWidget() == parent && !w->isWindow() && !seen.contains(w)) {
                seen.insert(w);
                out.append(w);
            }
        } else if (QLayout* inner = item->layout()) {
            laidOutChildren(inner, parent, out, seen);
        }
    }
}

// Whether two of what `layout` places may stand over one another (a stack's
// pages, a grid's shared cells): their order is also the order they are drawn in.
bool mayOverlap(QLayout* layout) {
    if (qobject_cast<QStackedLayout*>(layout)) return true;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        QList<QRect> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            const QRect cell(column, row, std::max(1, columnSpan), std::max(1, rowSpan));
            for (const QRect& other : std::as_const(cells))
                if (other.intersects(cell)) return true;
            cells.append(cell);
        }
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLayoutItem* item = layout->itemAt(i); item && !item->widget() && item->layout() && mayOverlap(item->layout())) return true;
    return false;
}

// Puts the children of `parent` that its layout places in `placed`'s order
// (the order a screen reader reads them in); the others stay under them
// (made before the first of them) or over them.
void orderChildren(QWidget* parent, const QList<QWidget*>& placed, const QSet<QWidget*>& placedSet) {
    QList<QWidget*> current, below, above;
    bool reached = false;
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType() || static_cast<QWidget*>(child)->isWindow()) continue;
        auto* w = static_cast<QWidget*>(child);
        current.append(w);
        if (placedSet.contains(w)) reached = true;
        else (reached ? above : below).append(w);
    }
    const QList<QWidget*> wanted = below + placed + above;
    qsizetype from = 0;
    while (from < current.size() && from < wanted.size() && current[from] == wanted[from]) ++from;
    // Raised in turn from the first out of place: the ones before it stay.
    for (qsizetype i = from; i < wanted.size(); ++i) wanted[i]->raise();
}

// The Tab stops of the tree of `w` as its layouts show them, its children put in that order.
void stopsAsLaidOut(QWidget* w, QList<QWidget*>& stops, int depth) {
    if (depth > 256) return;
    if (tabStop(w)) stops.append(w);
    QList<QWidget*> placed;
    QSet<QWidget*> placedSet;
    if (QLayout* layout = w->layout()) {
        laidOutChildren(layout, w, placed, placedSet);
        if (!placed.isEmpty() && !mayOverlap(layout)) orderChildren(w, placed, placedSet);
    }
    for (QWidget* child : std::as_const(placed)) stopsAsLaidOut(child, stops, depth + 1);
    const QObjectList children = w->children();
    for (QObject* child : children)
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow() && !placedSet.contains(static_cast<QWidget*>(child)))
            stopsAsLaidOut(static_cast<QWidget*>(child), stops, depth + 1);
}

// The watch of keepOrderedAsLaidOut: one filter on the program's ChildAdded
// events for every holder kept, each ordered once in the turn after its tree grew.
class LaidOutOrderWatch : public QObject {
public:
    explicit LaidOutOrderWatch(QWidget* holder) : QObject(holder), m_holder(holder) {
        if (all().isEmpty()) qApp->installEventFilter(filter());
        all().append(this);
    }
    ~LaidOutOrderWatch() override {
        all().removeOne(this);
        if (all().isEmpty()) qApp->removeEventFilter(filter());
    }
    void queue() {
        if (std::exchange(m_queued, true)) return;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            orderAsLaidOut(m_holder);
        });
    }

private:
    class Filter : public QObject {
    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::ChildAdded || !watched->isWidgetType()) return false;
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (!child || !child->isWidgetType()) return false;
            for (QWidget* up = static_cast<QWidget*>(watched); up; up = up->isWindow() ? nullptr : up->parentWidget())
                for (LaidOutOrderWatch* watch : std::as_const(all()))
                    if (watch->m_holder == up) watch->queue();
            return false;
        }
    };
    static QList<LaidOutOrderWatch*>& all() {
        static QList<LaidOutOrderWatch*> watches;
        return watches;
    }
    static QObject* filter() {
        static Filter* one = new Filter;
        return one;
    }

    QWidget* m_holder;
    bool m_queued = false;
};

}  // namespace

void orderAsLaidOut(QWidget* holder) {
    if (!holder || holder->isWindow()) return;
    QList<QWidget*> stops;
    stopsAsLaidOut(holder, stops, 0);
    if (stops.isEmpty()) return;
    QWidget* before = nullptr;
    lastTabStopBefore(holder->window(), holder, before);
    for (QWidget* control : std::as_const(stops)) {
        if (before) QWidget::setTabOrder(before, control);
        before = control;
    }
}

void keepOrderedAsLaidOut(QWidget* holder) {
    if (!holder || !qApp) return;
    (new LaidOutOrderWatch(holder))->queue();
    orderAsLaidOut(holder);
}

bool isLost(const QWidget* window) {
    if (!window) return false;
    const QWidget* focused = window->focusWidget();
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == window) focused = QApplication::focusWidget();
    return !focused || !focused->isVisible();
}

namespace {

// `focused` is on a frame of `page`: the page itself or a part of it that
// holds controls of its own, or a plain scroll frame (a screen reader reads
// each as nothing).
bool onFrameOf(const QWidget* page, QWidget* focused) {
    if (!focused || !focused->isVisible() || (focused != page && !page->isAncestorOf(focused))) return false;
    return plainScrollArea(focused) || firstControlInside(focused) != nullptr;
}

// The focus of `window` is on a frame of its page.
bool onPageFrame(QWidget* window) {
    QWidget* page = pageOf(window);
    if (!page || page == window) return false;
    QWidget* focused = window->focusWidget();
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == window) focused = QApplication::focusWidget();
    return onFrameOf(page, focused);
}

}  // namespace

namespace {

const char* const kNamedWaitName = "_movara_page_focus_named_wait";

// The focus of `window`, also while it is not the active one.
QWidget* focusOf(QWidget* window) {
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == window ? focused : window->focusWidget();
}

// A page's first focus went to another control while the one the page
// names was still to show: that one takes it once it shows, while the focus
// is still where it was given (or lost) and the person has pressed no key
// or button in the window. Watches the program's Show events (and the
// presses) only while it waits; gone once the named control took it, the
// focus went elsewhere, the person pressed something, or the page went.
class NamedWait : public QObject {
public:
    NamedWait(QWidget* window, QWidget* page, QWidget* given) : QObject(window), m_window(window), m_page(page), m_given(given) {
        setObjectName(QString::fromLatin1(kNamedWaitName));
        qApp->installEventFilter(this);
    }
    ~NamedWait() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (m_over || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (!m_window || w->window() == m_window) finish();
            return false;
        }
        if (type != QEvent::Show) return false;
        if (!m_window || !m_page) {
            finish();
            return false;
        }
        if (w != m_page && !m_page->isAncestorOf(w)) return false;
        // Once the shown part is laid out and its children shown too.
        QPointer<NamedWait> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_over) self->giveIfShown();
        });
        return false;
    }

private:
    // Over at once (what is already queued does nothing), gone later.
    void finish() {
        m_over = true;
        deleteLater();
    }
    void giveIfShown() {
        if (!m_window || !m_page || !m_page->isVisible() || (!isLost(m_window) && focusOf(m_window) != m_given)) {
            finish();
            return;
        }
        if (!m_window->isActiveWindow()) return;
        if (QWidget* named = namedControl(m_page)) {
            if (focusOf(m_window) != named) giveFirstFocus(named);
            finish();
        } else if (!namedStillToShow(m_page)) {
            finish();
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_given;
    bool m_over = false;
};

// The first focus of `page` in `window`: to its first control, and to the
// one it names once that shows when it is still to show (NamedWait).
bool givePageFocus(QWidget* window, QWidget* page) {
    QWidget* control = firstControl(page);
    if (!control) return false;
    giveFirstFocus(control);
    delete window->findChild<QObject*>(QString::fromLatin1(kNamedWaitName), Qt::FindDirectChildrenOnly);
    if (page && namedStillToShow(page)) new NamedWait(window, page, control);
    return true;
}

}  // namespace

bool giveToPageIfLost(QWidget* window) {
    if (!window || !window->isVisible() || !isLost(window)) return false;
    return givePageFocus(window, pageOf(window));
}

namespace {

const char* const kWaitName = "_movara_page_focus_wait";

// A page whose controls are not there yet (it shows its placeholder while it
// loads): the first of them to show takes the lost focus. Watches the
// program's Show events only while it waits; gone once the focus is found
// (given, or taken by anything else), the page goes or another waits.
class ControlWait : public QObject {
public:
    ControlWait(QWidget* window, QWidget* page) : QObject(window), m_window(window), m_page(page) {
        setObjectName(QString::fromLatin1(kWaitName));
        qApp->installEventFilter(this);
    }
    ~ControlWait() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        if (!m_window || !m_page || !isLost(m_window)) {
            deleteLater();
            return false;
        }
        auto* w = static_cast<QWidget*>(watched);
        if (!m_page->isAncestorOf(w) && w != m_page) return false;
        // Once the shown part is laid out and its children shown too.
        QPointer<ControlWait> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_window || !self->m_page) return;
            if (!isLost(self->m_window)) {
                self->deleteLater();
                return;
            }
            if (!self->m_window->isActiveWindow()) return;
            if (givePageFocus(self->m_window, self->m_page)) self->deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_page;
};

void giveLater(QWidget* view) {
    const QPointer<QWidget> guard(view);
    // Once the call that showed the page (or activated the window) is over.
    QTimer::singleShot(0, view, [guard] {
        if (!guard || !guard->window()->isActiveWindow()) return;
        QWidget* window = guard->window();
        for (const char* name : {kWaitName, kNamedWaitName})
            delete window->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        // On the page's frame (a page that took the focus itself as it
        // showed), or handed on by Qt to a scroll frame (what had it hid as
        // the page came in; a screen reader reads the frame as nothing): as
        // good as lost, the page's first control takes it.
        QWidget* focused = QApplication::focusWidget();
        if (onPageFrame(window) || (focused && focused->window() == window && plainScrollArea(focused))) {
            givePageFocus(window, pageOf(window));
            return;
        }
        if (!isLost(window) || giveToPageIfLost(window)) return;
        // Nothing to give it to yet: the first control the page shows takes it.
        if (QWidget* page = pageOf(window); page && page != window) new ControlWait(window, page);
    });
}

class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(QWidget* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && (event->type() == QEvent::WindowActivate || event->type() == QEvent::ActivationChange) &&
            m_view->isActiveWindow())
            giveLater(m_view);
        return false;
    }

private:
    QWidget* m_view;
};

// The watch of keepOnLayer: the program's Show events under the layer.
class LayerFocusWatch : public QObject {
public:
    explicit LayerFocusWatch(QWidget* layer) : QObject(layer), m_layer(layer) { qApp->installEventFilter(this); }
    ~LayerFocusWatch() override { qApp->removeEventFilter(this); }
    // `opening`: the layer has just come in, and a plain scroll frame of it
    // that has the focus (Qt's first choice, read as nothing) is astray too;
    // later one is a stop Tab brought the focus to.
    void giveIfAstray(bool opening = false) {
        if (!m_layer || !m_layer->isVisible() || !m_layer->window()->isActiveWindow()) return;
        QWidget* window = m_layer->window();
        QWidget* focused = QApplication::focusWidget();
        const bool onFrame = focused == m_layer ||
                             (opening && focused && m_layer->isAncestorOf(focused) && plainScrollArea(focused));
        if (!isLost(window) && !onFrame) return;
        if (QWidget* control = firstControlInside(m_layer)) giveFirstFocus(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !m_layer) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w != m_layer && !m_layer->isAncestorOf(w)) return false;
        // Once the shown part is laid out and its children shown too.
        QTimer::singleShot(0, this, [this] { giveIfAstray(); });
        return false;
    }

private:
    QPointer<QWidget> m_layer;
};

}  // namespace

void keepOnLayer(QWidget* layer) {
    if (!layer) return;
    auto* watch = new LayerFocusWatch(layer);
    QTimer::singleShot(0, watch, [watch] { watch->giveIfAstray(true); });
}

void followRouter(core::Router* router) {
    if (!router) return;
    QObject::connect(router, &core::Router::locationChanged, router, [router](const QString&) { giveLater(router); });
}

void followActivation(QWidget* view) {
    if (view) new ActivationWatch(view);
}

void keepThroughPageChange(QStackedLayout* stack) {
    if (!stack) return;
    QObject::connect(stack, &QStackedLayout::currentChanged, stack, [stack](int) {
        // Once the page that left is gone and the new one is laid out.
        QTimer::singleShot(0, stack, [stack] {
            QWidget* shown = stack->currentWidget();
            if (!shown || !shown->isVisible() || !shown->window()->isActiveWindow()) return;
            QWidget* window = shown->window();
            if (onFrameOf(shown, focusOf(window))) givePageFocus(window, shown);
        });
    });
}

void keepThroughPageChange(QStackedWidget* stack) {
    if (stack) keepThroughPageChange(qobject_cast<QStackedLayout*>(stack->layout()));
}

}  // namespace page_focus

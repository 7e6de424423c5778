// A painted row of tabs as the keyboard and a screen reader use it
// (widgets/painted_tab_bar.h).
#include "widgets/painted_tab_bar.h"

#include "config/window_metrics.h"
#include "widgets/focus_ring.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PaintedTabBar::PaintedTabBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

int PaintedTabBar::tabAt(const QPoint& pos) const {
    // Where boxes overlap, the lower index wins.
    for (int i = 0; i < tabCount(); ++i)
        if (tabBox(i).contains(pos)) return i;
    return -1;
}

kit_accessible::PaintedItems::Item PaintedTabBar::accessibleItem(int index) const {
    Item item;
    item.name = tabName(index);
    // A tab partly outside the widget is reported with just the part inside it.
    item.rect = tabBox(index).intersected(rect());
    item.role = QAccessible::PageTab;
    item.pressable = true;
    item.selected = index == chosenTab();
    return item;
}

void PaintedTabBar::pressAccessibleItem(int index) {
    if (index >= 0 && index < tabCount()) chooseTab(index);
}

void PaintedTabBar::tabsChanged() {
    update();
    kit_accessible::itemsChanged(this);
    kit_accessible::focusItemChanged(this);
}

double PaintedTabBar::focusRadius() const { return pxF(8); }

// The base call runs the subclass's paintEvent, so a painter opened after it, still within the
// same Paint event, draws over the tabs. Were the ring drawn in a paintEvent here, a subclass's
// override would drop it unless it called the base.
bool PaintedTabBar::event(QEvent* event) {
    if (event->type() != QEvent::Paint) return QWidget::event(event);
    // The subclass paints the tabs; the keyboard's ring goes on top.
    const bool handled = QWidget::event(event);
    const int chosen = chosenTab();
    if (focus_ring::visible(this) && chosen >= 0 && chosen < tabCount()) {
        QPainter p(this);
        focus_ring::paint(p, QRectF(focusBox(chosen).intersected(rect())), focusRadius());
    }
    return handled;
}

void PaintedTabBar::keyPressEvent(QKeyEvent* event) {
    const int count = tabCount();
    const int chosen = chosenTab();
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left: next = std::max(0, chosen - 1); break;
    // The ends stop rather than wrap. With three tabs and tab 2 chosen, Right gives min(2, 3) = 2,
    // equal to the chosen tab, so chooseTab is not called.
    case Qt::Key_Right: next = std::min(count - 1, chosen + 1); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // Noted even when the choice stays put, so an arrow pressed at the last tab still counts as
    // keyboard use.
    focus_ring::noteKeyboard(this, true);
    if (next >= 0 && next != chosen) chooseTab(next);
}

void PaintedTabBar::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    // The widget has the focus as a whole, so a screen reader is told separately which tab is the
    // focused item.
    kit_accessible::focusItemChanged(this);
    QWidget::focusInEvent(event);
}

void PaintedTabBar::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

void PaintedTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Comes before the tab is looked up, so a click between tabs also ends keyboard use.
    focus_ring::noteKeyboard(this, false);
    if (const int tab = tabAt(event->position().toPoint()); tab >= 0) chooseTab(tab);
}

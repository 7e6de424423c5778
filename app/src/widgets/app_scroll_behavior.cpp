/*
 * Turns a left-button drag over a scroll area's viewport into scroll bar movement, using one event
 * filter on the whole application. A press is only noted and still reaches the control under it.
 * Moves are measured against that press until they pass the slop, then they scroll the area and
 * are consumed. The release ends the gesture and is swallowed only if a drag had begun. The member
 * state describes a single gesture at a time, so press, move and release must arrive in that
 * order.
 */
#include "widgets/app_scroll_behavior.h"

#include "config/window_metrics.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {

AppScrollBehavior*& instanceSlot() {
    static AppScrollBehavior* instance = nullptr;
    return instance;
}

bool keepsItsOwnDrag(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || w->property("noDragScroll").toBool();
}

bool canScroll(const QAbstractScrollArea* area) {
    return area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
}

}  // namespace

void AppScrollBehavior::install() {
    // A second call does nothing. A call before the application object exists leaves the slot
    // null, so a later one can still install.
    if (instanceSlot() || !qApp) return;
    instanceSlot() = new AppScrollBehavior();
    instanceSlot()->setParent(qApp);
    qApp->installEventFilter(instanceSlot());
}

bool AppScrollBehavior::isInstalled() { return instanceSlot() != nullptr; }

// Walks up from the pressed widget, and the first viewport met settles the answer: if its area has
// nothing to scroll the result is null, and an outer area is not tried.
QAbstractScrollArea* AppScrollBehavior::dragTargetFor(QWidget* target) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (keepsItsOwnDrag(w)) return nullptr;
        QWidget* parent = w->parentWidget();
        auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent) : nullptr;
        if (area && area->viewport() == w) return canScroll(area) ? area : nullptr;
        // parentWidget() crosses window borders, so without this stop a press in a popup could
        // drag the page behind it.
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

void AppScrollBehavior::reset() {
    m_area = nullptr;
    m_pressed = nullptr;
    m_dragging = false;
}

bool AppScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || e->button() != Qt::LeftButton) break;
        // A press travels up the parents: only its first receiver decides.
        if (m_pressed && e->globalPosition().toPoint() == m_start) break;
        reset();
        QAbstractScrollArea* area = dragTargetFor(w);
        if (!area) break;
        // An area marked "noMouseDragScroll" follows touch, pens and trackpads only.
        if (area->property("noMouseDragScroll").toBool() && e->pointingDevice() &&
            e->pointingDevice()->type() == QInputDevice::DeviceType::Mouse)
            break;
        m_area = area;
        m_pressed = w;
        m_start = m_last = e->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_area || !(e->buttons() & Qt::LeftButton)) break;
        const QPoint now = e->globalPosition().toPoint();
        if (!m_dragging) {
            const QPoint d = now - m_start;
            const int slop = px(kSlop);
            // An axis counts only if it has a range, so a sideways move on a page that scrolls
            // only vertically never starts a drag.
            const bool vertical = m_area->verticalScrollBar()->maximum() > 0 && std::abs(d.y()) > slop;
            const bool horizontal = m_area->horizontalScrollBar()->maximum() > 0 && std::abs(d.x()) > slop;
            if (!vertical && !horizontal) break;
            m_dragging = true;
            // Drops the slop distance so the page does not jump: with a slop of 8, a press at y
            // 100 and a move to 112 scroll nothing, and a next move to 115 scrolls by 3.
            m_last = now;
            // The control under the press sees its press end away from it, so it does not count as a tap.
            if (QWidget* pressed = m_pressed.data()) {
                const QPointF away(-100000, -100000);
                QMouseEvent cancel(QEvent::MouseButtonRelease, away, pressed->mapToGlobal(away.toPoint()),
                                   Qt::LeftButton, Qt::NoButton, e->modifiers());
                // sendEvent() runs this filter again before it returns. Without the flag the
                // release branch would end the drag and swallow the event before the control saw
                // it.
                m_cancelling = true;
                QApplication::sendEvent(pressed, &cancel);
                m_cancelling = false;
            }
            e->accept();
            return true;
        }
        const QPoint step = now - m_last;
        m_last = now;
        // Subtracting makes the content follow the pointer. setValue() clamps to the bar's range,
        // so an axis without one stays still.
        if (QScrollBar* v = m_area->verticalScrollBar()) v->setValue(v->value() - step.y());
        if (QScrollBar* h = m_area->horizontalScrollBar()) h->setValue(h->value() - step.x());
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        // The release of a cancel sent above (also while it travels up the parents).
        if (m_cancelling) break;
        // Read first, because reset() clears the flag.
        const bool wasDragging = m_dragging;
        if (m_area || m_pressed) reset();
        if (wasDragging) {
            e->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

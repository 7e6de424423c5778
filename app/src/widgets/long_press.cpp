/*
 * Recognises a press and hold by filtering the target's events before the widget sees them. A left
 * press starts a one-shot clock timer, and either the timer fires and runs the callback, or a
 * drag, a release or a hide stops it first. The filter is a child of its target, so the two are
 * destroyed together and the caller keeps no handle.
 */
#include "widgets/long_press.h"

#include "core/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class LongPressFilter : public QObject {
public:
    LongPressFilter(QWidget* target, std::function<void(QPoint)> onHold, int ms)
        : QObject(target), m_onHold(std::move(onHold)) {
        m_timer = core::Clock::instance().createTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setInterval(ms);
        connect(m_timer, &core::ClockTimer::timeout, this, [this] {
            if (!m_pressed) return;
            // Set before the callback, which may run an event loop of its own: a release arriving
            // meanwhile is already known to end a hold.
            m_held = true;
            if (m_onHold) m_onHold(m_pressGlobal);
        });
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            m_pressed = true;
            m_held = false;
            m_pressAt = e->position().toPoint();
            m_pressGlobal = e->globalPosition().toPoint();
            m_timer->start();
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // With a drag distance of 10, a move of 6 across and 4 down adds up to 10 and cancels
            // the hold.
            if (m_pressed && (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                m_pressed = false;
                m_timer->stop();
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            m_pressed = false;
            m_timer->stop();
            if (m_held) {
                m_held = false;
                return true;  // the hold was the gesture: no tap
            }
            break;
        }
        // A hidden widget may get no release, so the pending hold is dropped here.
        case QEvent::Hide:
            m_pressed = false;
            m_timer->stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(QPoint)> m_onHold;
    core::ClockTimer* m_timer = nullptr;
    bool m_pressed = false;
    bool m_held = false;
    QPoint m_pressAt;
    QPoint m_pressGlobal;
};

}  // namespace

void installLongPress(QWidget* target, std::function<void(QPoint globalPos)> onHold, int ms) {
    if (!target) return;
    new LongPressFilter(target, std::move(onHold), ms);
}

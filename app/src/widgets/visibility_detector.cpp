/*
 * Puts an event filter on the target and its parents and turns their move, resize, show and hide
 * events into one queued check. That check measures the visible fraction again and calls the
 * callback only when the value differs from the last one. A change of parent rebuilds the watched
 * chain first, so that events of the new ancestors are seen too.
 */
#include "widgets/visibility_detector.h"

#include <QEvent>
#include <QTimer>

VisibilityDetector::VisibilityDetector(QWidget* target, std::function<void(double)> onChange)
    : QObject(target), m_target(target), m_onChange(std::move(onChange)) {
    watchAncestors();
    schedule();
}

double VisibilityDetector::visibleFraction(const QWidget* widget) {
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return 0.0;
    const QWidget* win = widget->window();
    QRect visible(widget->mapTo(win, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        visible &= QRect(w->mapTo(win, QPoint(0, 0)), w->size());
        if (visible.isEmpty()) return 0.0;
        if (w == win) break;
    }
    // A 200 by 100 widget with 50 rows inside its viewport gives 200 * 50 / 20000 = 0.5.
    return double(visible.width()) * visible.height() / (double(widget->width()) * widget->height());
}

void VisibilityDetector::watchAncestors() {
    for (const QPointer<QWidget>& w : m_watched)
        if (w) w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* w = m_target; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

void VisibilityDetector::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        check();
    });
}

void VisibilityDetector::check() {
    if (!m_target) return;
    const double f = visibleFraction(m_target);
    // m_last starts at -1, outside the range of fractions, so the first check reports even a 0.
    if (f == m_last) return;
    m_last = f;
    if (m_onChange) m_onChange(f);
}

bool VisibilityDetector::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        schedule();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        schedule();
        break;
    default:
        break;
    }
    return false;
}

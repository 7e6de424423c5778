/*
 * Builds wheel events by hand and sends them straight to the viewport, without going through the
 * event queue. Delivery is synchronous, so the scroll bar can be read again right after each turn.
 */
#include "support/wheel_turns.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace testsupport {

void turnWheel(QAbstractScrollArea* area, int eighths, QPointF at) {
    QWidget* viewport = area->viewport();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
}

bool wheelUpToTop(QAbstractScrollArea* area, QPointF at, int maxNotches) {
    const QScrollBar* bar = area->verticalScrollBar();
    // The notch limit ends the loop when turns leave the bar where it is.
    for (int notch = 0; bar->value() != bar->minimum() && notch < maxNotches; ++notch) turnWheel(area, 120, at);
    return bar->value() == bar->minimum();
}

}  // namespace testsupport

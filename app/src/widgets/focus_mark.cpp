/*
 * Runs the base focus handler before refreshing the look on each focus change, and draws the mark
 * only while focus_ring::visible holds.
 */
#include "widgets/focus_mark.h"

#include "config/window_metrics.h"
#include "widgets/focus_ring.h"

#include <QPainter>

bool FocusPressable::showsFocusMark() const { return focus_ring::visible(this); }

void FocusPressable::focusInEvent(QFocusEvent* event) {
    KitPressable::focusInEvent(event);
    refreshLook();
}

void FocusPressable::focusOutEvent(QFocusEvent* event) {
    KitPressable::focusOutEvent(event);
    refreshLook();
}

// Only the radius is scaled here; the box is used as given.
void FocusPressable::paintFocusMark(QPainter& painter, const QRectF& box, double radius) const {
    if (showsFocusMark()) focus_ring::paint(painter, box, pxF(radius));
}

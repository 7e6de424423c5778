#pragma once
// Wheel turns over a scroll area, as a hand gives them: a turn goes to the
// area's viewport at a point of it. A pull-to-refresh is turns upwards once
// the area is at its top; turns while it is not scroll it up instead.

#include <QPointF>

class QAbstractScrollArea;

namespace testsupport {

// One turn of `eighths` (eighths of a degree; upwards when positive) at `at`
// in the viewport of `area`.
void turnWheel(QAbstractScrollArea* area, int eighths, QPointF at);

// Turns the wheel up a notch (120 eighths) at a time at `at` until `area`
// is at its top, at most `maxNotches` turns; true when it got there. An
// area at its top already is given no turn.
bool wheelUpToTop(QAbstractScrollArea* area, QPointF at, int maxNotches = 200);

}  // namespace testsupport

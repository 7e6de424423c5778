#pragma once
// The keyboard focus mark of the painted controls: a ring in the theme's
// focus colour along the control's outline, shown while the control has the
// focus that the keyboard gave it (Tab, Backtab, a shortcut), not after a
// click. A focus Qt hands on because the control holding it was hidden
// counts as the keyboard's only when the hidden one's did. Controls call noteFocus from their focus events and paint the ring
// last in their paint event.

#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

namespace focus_ring {

// Records how the focus came (focus in) or clears it (focus out), and repaints.
void noteFocus(QWidget* control, QFocusEvent* event);
// For controls that keep the focus while worked both ways (a list): a key
// pressed shows the ring (true), a click hides it (false); repaints.
void noteKeyboard(QWidget* control, bool byKeyboard);
// True while the control has the focus and the keyboard brought it.
bool visible(const QWidget* control);
// The ring inside `outline` with corner radius `radius` (logical px are the caller's).
void paint(QPainter& painter, const QRectF& outline, double radius);
// Paints the ring over the whole control when visible.
void paintIfVisible(QPainter& painter, const QWidget* control, double radius);

}  // namespace focus_ring

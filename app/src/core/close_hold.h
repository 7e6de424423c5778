#pragma once
// Holding a page, dialog or sheet open while it finishes something it must
// not leave half done (a save on its way): while a widget inside it is held,
// a close without a value (the close button, a tap on the dimmed barrier,
// Escape, dragging a sheet down, the platform's back) does nothing. A close
// with a value (the view's own answer) and the teardown of the whole window
// still close it.

class QWidget;

namespace core {

void holdClose(QWidget* widget, bool held);
// True when `root` or a widget inside it is held.
bool closeHeld(const QWidget* root);

}  // namespace core

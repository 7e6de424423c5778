#pragma once
// Holding a page, dialog or sheet open while it finishes something it must
// not leave half done (a save on its way): while a widget inside it is held,
// a close without a value (the close button, a tap on the dimmed barrier,
// Escape, dragging a sheet down, the platform's back) does nothing. A close
// with a value (the view's own answer) and the teardown of the whole window
// still close it.

#include <functional>

class QWidget;

namespace core {

void holdClose(QWidget* widget, bool held);
// True when `root` or a widget inside it is held.
bool closeHeld(const QWidget* root);
// What a held widget does when a close without a value was refused because
// of it (asks the user, for instance); none: nothing. Kept while it is held.
void onCloseRefused(QWidget* widget, std::function<void()> handler);
// closeHeld; when held, the refusal handlers of the held widgets inside
// root run once control is back in the event loop.
bool refuseCloseIfHeld(const QWidget* root);

}  // namespace core

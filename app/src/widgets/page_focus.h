#pragma once
// Where the keyboard focus goes when it would be lost: a page shown while
// the focus is nowhere (the first page after signing in, a page that took
// the place of the one that had the focus) gives it to its first useful
// control, and a dialog or sheet that closes while what opened it is gone
// gives it to the page. The page is the one the window's router shows
// (core::Router::currentPage), else the window's content.

class QWidget;

namespace core {
class Router;
}

namespace page_focus {

// The page the window shows now.
QWidget* pageOf(QWidget* window);

// The first control of `root` in the Tab order that is shown, enabled,
// takes the focus from Tab, is not under a modal layer and is more than a
// plain scroll area (none: nullptr).
QWidget* firstControl(QWidget* root);

// Whether the keyboard focus of `window` is lost: no widget of the window
// has it, or the one that has it no longer shows.
bool isLost(const QWidget* window);

// When the focus of `window` is lost: the first control of its page takes
// it (without the ring). True when a control took it.
bool giveToPageIfLost(QWidget* window);

// While `layer` (a panel or page over the window) lives: a focus lost, or
// left on the layer itself (its frame, which a screen reader reads as
// nothing) or, as it opens, on a plain scroll frame of it, goes to the
// layer's first control once one shows (its content may come after it
// opened, and replace what had the focus). A control inside the layer that
// has the focus (the content's own choice) keeps it.
void keepOnLayer(QWidget* layer);

// Keeps it so: once each page the router shows has come in (after the
// location changed) and whenever `view`'s window becomes the active one,
// a lost focus goes to the page.
void followRouter(core::Router* router);
void followActivation(QWidget* view);

}  // namespace page_focus

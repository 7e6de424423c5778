#pragma once
// Where the keyboard focus goes when it would be lost: a page shown while
// the focus is nowhere (the first page after signing in, a page that took
// the place of the one that had the focus) gives it to its first useful
// control, and a dialog or sheet that closes while what opened it is gone
// gives it to the page. The page is the one the window's router shows
// (core::Router::currentPage), else the window's content. A control the
// keyboard or the page's first focus brings the focus to is scrolled into
// view once (giveFirstFocus, keepFocusInView).

class QStackedLayout;
class QStackedWidget;
class QWidget;

namespace core {
class Router;
}

namespace page_focus {

// The page the window shows now.
QWidget* pageOf(QWidget* window);

// The first control of `root` in the Tab order that is shown, enabled,
// takes the focus from Tab, is not under a modal layer and is more than a
// plain scroll area (none: nullptr). A root that takes the focus itself but
// holds such controls is their frame: its first control. A page inside
// `root` (or `root` itself) that names its first control (setFirstControl)
// and shows gets that one instead, while it is such a control (`root`'s
// own name first, then the others shown in the order they were given).
QWidget* firstControl(QWidget* root);

// `page` names `control` (a widget inside it) as its first control: where
// it shows and is useful, it takes the page's first focus whatever stands
// before it in the Tab order (the desk's member search, under quick actions
// that come in once the staff's rights are read). Hidden, disabled or
// covered, the Tab order chooses as for any page; a page given its first
// focus while its named control is still to show gives it to the first
// control, and moves it to the named one once that shows, as long as the
// focus stays where it was given and the person has pressed no key or
// button in the window since. A later call names another; nullptr: none.
// The name goes with the page or the control.
// `followedWhileThePageFills`: once the control has the page's first focus,
// what the page reads or builds later above it (cards, rows) and pushes it
// down with scrolls the page the least that keeps it in view each time, until
// the person acts (a key, a click, the wheel, a touch, text from an input
// method, a scroll of their own) or the focus goes elsewhere; so a person at the keyboard sees where
// the focus is. Otherwise what comes in later scrolls nothing.
enum class FirstControlView { asOpened, followedWhileThePageFills };
void setFirstControl(QWidget* page, QWidget* control, FirstControlView view = FirstControlView::asOpened);

// Whether the keyboard focus of `window` is lost: no widget of the window
// has it, or the one that has it no longer shows.
bool isLost(const QWidget* window);

// When the focus of `window` is lost: the first control of its page takes
// it (without the ring), as the page's first focus (giveFirstFocus). True
// when a control took it.
bool giveToPageIfLost(QWidget* window);

// Puts the controls of `holder` (filled again after its window was built:
// Qt adds what is made later at the end of the window's Tab order, after
// the side bar) back in the Tab order where `holder` stands: right after
// the last control before it in the window's tree, in their own order.
void placeInTabOrder(QWidget* holder);

// Puts the controls of `holder` (and `holder`, when it is one) in the Tab
// order as its layouts show them, where `holder` stands (right after the last
// control before it in the window's tree): each part's layout item by item
// (a box laid out backwards backwards, a grid row by row, then column by
// column), a part's own control before what it holds, and what no layout
// places after what one does, in the order it was made. Shown or not, each
// has its place, so one that shows later comes where its layout puts it.
// The children of each part laid out by a box, a form or a grid whose cells
// do not overlap are put in the same order, which is the order a screen
// reader reads them in; what no layout places (a badge, a layer floating
// over the others) stays under or over them as it was, and a stack's pages
// keep theirs. A part that orders its own controls otherwise (setTabOrder
// inside it) is not for a holder ordered so.
void orderAsLaidOut(QWidget* holder);

// Keeps `holder` ordered so (orderAsLaidOut) while it lives: now, and once
// in the turn after widgets came into its tree (a row of actions made when
// the rights are read, chips, a list made again, another layout of the
// page), however many came in that turn.
void keepOrderedAsLaidOut(QWidget* holder);

// Scrolls every scroll area holding `control`, the innermost first, the
// least needed to show it whole with a small margin, clear of a compact
// shell's bottom bar floating over the area (a control taller than the
// view shows its top). Nothing moves when it shows already.
void bringIntoView(QWidget* control);

// Gives `control` the focus (without the ring) as its page's first focus
// and brings it into view in its scroll areas once, as the page stands when
// it takes the focus: what the page holds then is laid out first (however
// many turns of the event loop its layout would have taken), so a control
// below content placed before the call shows. What comes in after it (rows
// or cards read or built later, above the control or below it) scrolls
// nothing, unless the page asked for its named control to be followed
// (setFirstControl): the page opens where that one bring put it, at its top
// when the control showed already, the same however the later content's
// arrival is split into turns; a field pushed out of view comes back as it
// is typed into (keepFocusInView). A page the program had scrolled already
// keeps its place, and a scroll the program or the person makes later holds.
void giveFirstFocus(QWidget* control);

// For the whole program (installed once, later calls do nothing): a
// control Tab or Backtab brings the focus to is brought into view once the
// focus has moved, and a field typed into is brought into view before the
// key reaches it (it may have kept the focus while its page grew or
// scrolled away). A click's focus never scrolls.
void keepFocusInView();

// While `layer` (a panel or page over the window) lives: a focus lost, or
// left on the layer itself (its frame, which a screen reader reads as
// nothing) or, as it opens, on a plain scroll frame of it, goes to the
// layer's first control once one shows (its content may come after it
// opened, and replace what had the focus). A control inside the layer that
// has the focus (the content's own choice) keeps it.
void keepOnLayer(QWidget* layer);

// Keeps it so: once each page the router shows has come in (after the
// location changed) and whenever `view`'s window becomes the active one,
// a lost focus goes to the page. After a change of location a focus on the
// page's frame (the page itself, a part holding controls, a plain scroll
// frame: read as nothing) goes to its first control too.
void followRouter(core::Router* router);
void followActivation(QWidget* view);

// While `stack` lives: when the page it shows changes while the focus was on
// the one it leaves (a screen's wide and narrow layouts taking each other's
// place at its breakpoint), Qt hands the focus to a frame of the new one (a
// plain scroll frame, read as nothing); the new page's first control takes it
// instead, as its first focus. A focus elsewhere (the side bar, or a control
// of the new page that had it before) stays where it is.
void keepThroughPageChange(QStackedLayout* stack);
void keepThroughPageChange(QStackedWidget* stack);

}  // namespace page_focus

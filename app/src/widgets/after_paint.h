#pragma once
// Work that waits until something has been painted, so that heavy work and a
// paint are not one long stretch of the UI thread (a call queued for the next
// turn runs in the same pass of the event loop as a paint asked for in this
// one). `run` is called once, in the turn after the paint, and never once
// its context is gone.
//
// afterNextPaint: after the next paint of the context's window. A window that
// is not shown paints nothing: `run` comes in the next turn; one that is
// hidden, or has nothing to draw for a quarter of a second (on the process
// clock, core::Clock::instance()), lets it run then.
//
// afterNextPaintOf: after the next paint of `widget` itself (a paint of the
// window that leaves it out does not count). The wait starts even while the
// widget is not shown yet (a page built before its window shows): a widget
// hidden or gone before it paints lets `run` come in the next turn, as does
// a paint of its window while the widget lies wholly scrolled out of a
// scroll area's view (a page that scrolled to its focused control before its
// title painted), and one that paints nothing for a quarter of a second lets
// it run then, so the work is never lost.

#include <QList>
#include <QObject>
#include <QWidget>
#include <functional>

namespace ui {

// How long the work waits at most for a paint, in ms.
inline constexpr int kAfterPaintLongestWaitMs = 250;

void afterNextPaint(QWidget* context, std::function<void()> run);
void afterNextPaintOf(QWidget* widget, QObject* context, std::function<void()> run);

// A page shown again paints all of itself in one paint of its window; with
// this, each widget of `later` (with what it holds) is left out of that
// paint and drawn on a turn of its own: the first in the turn after the
// window's next paint, each next one in the turn after the paint of the one
// before. They keep their place, the focus and what a screen reader reads of
// them; only their pixels come a frame or two later. What paints every pixel
// of itself (Qt::WA_OpaquePaintEvent) is not held back (what lay under it
// would show). A window that does not paint lets them go as afterNextPaint
// does. Nothing for a widget already gone; one hidden at its turn is let go
// with the next (it has nothing to paint; shown later, it paints as usual).
void paintInTurns(QWidget* context, const QList<QWidget*>& later);

// paintInTurns, the first of `later` let go in the turn after `first` itself
// paints (not a paint of its window that leaves it out: a page under a cover
// while it loads, a page not placed yet), the others each after the paint
// of the one before, as there. `first` hidden or gone lets them go as
// afterNextPaintOf does.
void paintInTurnsAfter(QWidget* first, const QList<QWidget*>& later);

// `run` on a turn of its own, without waiting for a paint: it joins the
// work the paints let go (one piece a turn, in the order it was handed), so
// pieces handed in one turn by several sources (replies read together) come
// on turns of their own, each after what the one before queued. Nothing
// when the context is gone by then.
void oneATurn(QObject* context, std::function<void()> run);

}  // namespace ui

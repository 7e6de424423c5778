#pragma once
// Work that waits until a window has painted what is waiting to be drawn:
// `run` is called in the turn of the event loop after the window's next
// paint, so that heavy work and a paint are not one long stretch of the UI
// thread (a call queued for the next turn runs in the same pass as a paint
// asked for in this one). A window that is not shown paints nothing: `run`
// comes in the next turn, and one with nothing to draw lets it run after a
// quarter of a second. Nothing runs once `context` is gone.

#include <QWidget>
#include <functional>

namespace ui {

void afterNextPaint(QWidget* context, std::function<void()> run);

}  // namespace ui

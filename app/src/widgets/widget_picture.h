#pragma once
// A picture of one widget as it looks now, for an animation that draws it
// (a card that fades in, a page that slides). QWidget::grab() of a shown
// widget first delivers every move and resize still waiting anywhere in its
// window, those of hidden pages included: a page in a hidden tab then lays
// itself out (often builds itself again) in the middle of someone else's
// opening. widgetPicture() sends only what waits in the widget's own shown
// part, then draws it, holding back what waits elsewhere (a part drawn
// through a graphics effect is drawn by Qt on its own, the same way).

#include <QPixmap>
#include <QRect>

class QWidget;

namespace ui {

// The widget drawn with its shown children at its size (a null picture for
// no widget or an empty size). Moves and resizes waiting elsewhere in the
// window stay waiting.
QPixmap widgetPicture(QWidget* widget);

// What `layer`'s parent shows in `rect` (the parent's coordinates) under
// `layer`: the parent's own background and its children stacked below
// `layer`, drawn once (a layer that dims the page during an entrance shows
// this picture instead of having the page drawn again on every frame).
// `layer` itself and whatever lies above it are not drawn; moves and resizes
// waiting elsewhere in the window stay waiting. A null picture without a
// parent or for an empty rectangle.
QPixmap pictureBelow(QWidget* layer, const QRect& rect);

}  // namespace ui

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
#include <QSize>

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

// Notes that `page` is now shown whole in its window (a transition that
// brought it in has ended): the next frame the window draws shows it.
void markShownWhole(QWidget* page);

// Where a page just put away for `next` (shown in its place) lies in its
// window's drawn image, as the window last drew it (in the image's pixels):
// a copy of that part (drawnImagePart) is the page without drawing it again,
// when the window drew a frame since markShownWhole(page), the page is
// `size` large and nothing but `next` lies over it. The part holds the page
// until the window draws its next frame there. Otherwise (or on a window
// system whose drawn image is not kept between frames) an empty rectangle:
// the caller draws the page.
QRect lastDrawnPlace(QWidget* page, QWidget* next, const QSize& size);

// A copy of `part` (in the image's pixels) of `window`'s drawn image as it is
// now; a null picture when the window system keeps no such image or it does
// not hold `part` (the window was resized).
QPixmap drawnImagePart(QWidget* window, const QRect& part);

// How many parts of a drawn image were copied so far in this process (a
// measure for the tests that look at which turn copies one).
int drawnImageCopies();

// What the window of `layer` shows in `layer`'s place, as it last drew it,
// while `layer` has drawn nothing there yet: a copy of that part of the
// window's drawn image. A null picture when the window system keeps no such
// image, the window is not on screen or its image does not hold the part
// (the window was resized).
QPixmap drawnPictureUnder(QWidget* layer);

// Whether `window` is on screen with a drawn image kept between frames, as
// large as the window (what drawnPictureUnder copies from), as it is now.
bool keepsDrawnImage(QWidget* window);

// What the window of `layer` shows in `layer`'s place without `layer` (and
// what lies in it): the part of the window's drawn image there while `layer`
// has not been drawn yet (`layerDrawn` false) and the window system keeps that
// image, else the window drawn again once without it. Moves and resizes
// waiting elsewhere in the window stay waiting. A null picture for no layer,
// an empty one or one outside a window.
QPixmap pictureWithout(QWidget* layer, bool layerDrawn);

// One part of what pictureWithout(layer, true) draws: the window drawn again
// once in `part` (in `layer`'s coordinates, within it) without `layer`, so
// that a large layer's picture can be drawn a part a turn. A null picture as
// there, or for a part outside the layer.
QPixmap pictureWithoutPart(QWidget* layer, const QRect& part);

}  // namespace ui

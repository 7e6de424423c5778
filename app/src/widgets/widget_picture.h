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

class QWidget;

namespace ui {

// The widget drawn with its shown children at its size (a null picture for
// no widget or an empty size). Moves and resizes waiting elsewhere in the
// window stay waiting.
QPixmap widgetPicture(QWidget* widget);

}  // namespace ui

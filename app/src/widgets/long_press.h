#pragma once
// Press and hold on a widget: a left press held for `ms` on the program's
// clock without moving past the drag distance runs onHold with the press's
// global position; the release that ends such a press is swallowed, so the
// widget is not also tapped. A shorter press stays an ordinary click.

#include <QPoint>
#include <functional>

class QWidget;

namespace long_press {
inline constexpr int kHoldMs = 500;
}

void installLongPress(QWidget* target, std::function<void(QPoint globalPos)> onHold, int ms = long_press::kHoldMs);

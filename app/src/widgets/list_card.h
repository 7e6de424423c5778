#pragma once
// The painted card of the kit's card lists (item delegates): a faint card a
// little in from the row's top and bottom with a hairline edge, stronger under
// the pointer, and an accent outline on the current row while its view has the
// focus. The delegate paints its content inside.

#include <QRectF>

class QPainter;
class QStyleOptionViewItem;

namespace list_card {

// Paints the card of option's row with corner radius `radius` (logical px)
// and returns the card's box. The painter's pen and brush are left as set.
QRectF paint(QPainter& painter, const QStyleOptionViewItem& option, int radius);

}  // namespace list_card

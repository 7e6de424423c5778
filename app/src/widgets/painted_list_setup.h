#pragma once
// The lists whose delegate paints every row.
//
// setUpPaintedList gives such a list its look: no frame, no selection or
// editing, uniform rows scrolled by pixel, hover tracking, the click cursor
// and a transparent background over the page.
//
// openRows makes its rows open from the keyboard and for a screen reader as
// a click opens them:
// - the list is a Tab stop (a click opens a row without taking the focus,
//   unless the list asks for it), its first row current when the keyboard
//   brings the focus; the arrows (Home, End, the pages) move the current row
//   and Return, keypad Enter and Space open it;
// - the focus ring goes around the current row while the keyboard brought
//   the focus (a delegate that draws the ring itself asks with
//   focus_ring::visible(list) on the current row);
// - a screen reader reads each row as a list item named by its text (the
//   model's accessible text, else its display text), focused and selected
//   while current, and opened by its "Press" action.
// The list keeps its own mouse handling; `open` is what a click on the row's
// body does.

#include <QMarginsF>
#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QListView;

void setUpPaintedList(QListView* list);

namespace painted_list {

struct RowOpening {
    std::function<void(const QModelIndex&)> open{};
    double ringRadius = 8;       // logical px
    // Logical px between the row's box and the ring (the gap under a card is not the card).
    QMarginsF ringMargins = {2, 2, 2, 2};
    bool delegatePaintsRing = false;
    bool clickTakesFocus = false;
    // The row made current when the keyboard brings the focus and none is
    // (an open client's row); none or invalid: the first row.
    std::function<QModelIndex()> firstCurrent{};
};

void openRows(QAbstractItemView* list, RowOpening opening);

// Whether the list's rows open (openRows was called for it).
bool opensRows(const QAbstractItemView* list);
// Opens `row` as Return does; false when the list has no opener or the row is not one of its own.
bool openRow(QAbstractItemView* list, const QModelIndex& row);

}  // namespace painted_list

#pragma once
// The look of a list whose delegate paints every row: no frame, no
// selection or editing, uniform rows scrolled by pixel, hover tracking, the
// click cursor and a transparent background over the page.

class QListView;

void setUpPaintedList(QListView* list);

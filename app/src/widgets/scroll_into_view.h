#pragma once
// Brings a widget into view in the nearest scroll area holding it once the
// current event has been handled (after the layout placed it), with a
// margin around it in logical px. Nothing happens when the widget is gone
// by then or sits in no scroll area.
//
//   errorLine->show();
//   scrollIntoViewSoon(errorLine);

class QWidget;

void scrollIntoViewSoon(QWidget* widget, double margin = 12);

#pragma once
// The close control in the title row of the dialog box holding a widget:
// an editor that must not be left half saved hides it while it saves (its
// close hold keeps Escape and a click beside the dialog from closing it too).
//
//   showDialogCloseControl(this, !saving);

class QWidget;

// Shows or hides the close control of the nearest AppDialogBox around `inside`.
void showDialogCloseControl(QWidget* inside, bool shown);

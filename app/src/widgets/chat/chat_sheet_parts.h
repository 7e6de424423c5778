#pragma once
// The small pieces the chat's sheets and panel bodies share with the
// booking, social and membership sheets: the grab handle, the sheet title,
// the placeholder of an empty list, a toast shortcut, and whether a view
// is on top (no other page, dialog or sheet above it).

#include <QString>

class QWidget;

namespace chat_sheet {

// A bar 40 × 4 px, radius 2, centred, then 16 px of space.
QWidget* sheetHandle();
// The title at 18 px bold in the primary text colour, then 16 px.
QWidget* sheetTitle(const QString& title);
// The icon (48 px) and the text, centred at the top of the area, 40 px in;
// the column fills the height it gets. icon: a name of the icon set.
QWidget* emptyState(const QString& text, const QString& icon);
// A toast with the text as given.
void showSnack(QWidget* context, const QString& message, bool isError = false);

// True when nothing lies above the view holding `context`: inside the side
// panel always; on a page, when it is the top page of every navigator above
// it and no dialog or sheet covers it; in a dialog or sheet, when it is the
// top one of its overlay.
bool isTopmostSurface(const QWidget* context);

}  // namespace chat_sheet

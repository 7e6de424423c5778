#pragma once
// Whether a page is what the person sees on top: every navigator above it
// shows its branch, and no sheet, dialog or menu with a barrier covers the
// window. The home tour and the dashboard ask it before they act; the
// surface openers build their wider question on it (isTopmostSurface).

class QWidget;

// True when no page of a navigator and no modal overlay entry lies above `page`.
bool isTopMostPage(const QWidget* page);

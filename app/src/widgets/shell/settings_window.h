#pragma once
// The centred modal window of the settings frame, in which the trainer
// library also shows the workout editor: the screen width minus 96 px
// (720..1180) by the height minus 72 px (520..860), a rounded frame with a
// thin border, the rest of the window darkened (black 62 %); a click there
// or Escape closes it. The size is taken when it opens and kept (only
// bounded to the application window). Completes when the window closes.
// The settings frame's window view (widgets/shell/settings_frame) opens in it.

#include <QSize>

#include <qcoro/qcorotask.h>

class QWidget;

// The window's size on an area of this size.
QSize settingsWindowSize(const QSize& area);
QCoro::Task<void> showSettingsWindow(QWidget* context, QWidget* content);
// Closes the settings window holding `inside` (false when there is none).
bool closeSettingsWindow(const QWidget* inside);

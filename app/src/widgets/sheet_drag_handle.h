#pragma once
// The short rounded bar drawn at the top of a bottom sheet on narrow
// windows, where the sheet is dragged down to close (inside a sheet shown
// as a centred card it draws nothing).

class QWidget;

QWidget* sheetDragHandle(QWidget* parent = nullptr);

#pragma once
// The frame of a desk sheet (renewal, record payment): its bar on top, the
// step's body in a scrolling area without a background of its own, and a
// footer row for the sheet's buttons below it.

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

struct DeskSheetFrame {
    QVBoxLayout* body = nullptr;
    QHBoxLayout* footer = nullptr;
    QWidget* footerHost = nullptr;
};

// Margins and spacing in logical pixels.
DeskSheetFrame buildDeskSheetFrame(QWidget* sheet, QWidget* bar, const QMargins& bodyMargins, int bodySpacing,
                                   const QMargins& footerMargins);

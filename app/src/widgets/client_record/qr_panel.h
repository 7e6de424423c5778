#pragma once
// A QR code as a person scans it from the screen: dark modules on a white
// panel with rounded corners, `size` logical px wide; the text is kept in
// the panel's image label as its "link" property.

#include <QString>

class QWidget;

QWidget* qrPanel(const QString& text, double size, const QString& imageName);

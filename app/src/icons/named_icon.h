#pragma once
// Painting an icon given by name, as rows and tabs name them: an Iconsax
// legacy name ("notification", "send" …) or "_logo" for the product mark.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The product mark's file.
inline const QString kProductMarkAsset = QStringLiteral("assets/movara-icon.svg");

// Draws the icon centred in `box`; false when the name draws nothing.
bool paintNamedIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);

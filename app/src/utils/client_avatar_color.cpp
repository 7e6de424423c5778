/*
 * Turns a name into a hue, with saturation and lightness fixed.
 */
#include "utils/client_avatar_color.h"

QColor clientAvatarColor(const QString& name) {
    quint32 h = 0;
    // The mask keeps 31 bits; "ab" gives 97 * 31 + 98 = 3105, hue 225.
    for (const QChar c : name) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return QColor::fromHslF(float(h % 360) / 360.0f, 0.45f, 0.50f);
}

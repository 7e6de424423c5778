/*
 * Hashes the id into an index of the palette.
 */
#include "config/member_colors.h"

QColor memberColor(const std::optional<QString>& memberId) {
    static constexpr QRgb palette[] = {0xFF38BDF8, 0xFFA78BFA, 0xFF34D399, 0xFFFBBF24, 0xFFF472B6,
                                       0xFFF97316, 0xFF2DD4BF, 0xFF818CF8, 0xFFA3E635, 0xFFFB7185};
    if (!memberId || memberId->isEmpty()) return QColor::fromRgba(palette[0]);
    quint32 h = 0;
    // Unsigned wrap-around doesn't alter the low 31 bits that the mask keeps. "a" gives 97, so
    // entry 7.
    for (const QChar unit : *memberId) h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return QColor::fromRgba(palette[h % 10]);
}

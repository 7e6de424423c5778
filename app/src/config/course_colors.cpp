/*
 * Looks a course type up in a fixed table built on the first call.
 */
#include "config/course_colors.h"

#include <QHash>

QColor colorForCourseType(const std::optional<QString>& type) {
    static const QHash<QString, QRgb> colors = {
        {QStringLiteral("hiit"), 0xFFF97316},     {QStringLiteral("yoga"), 0xFFA78BFA},
        {QStringLiteral("dance"), 0xFF60A5FA},    {QStringLiteral("pilates"), 0xFF34D399},
        {QStringLiteral("stretch"), 0xFFFBBF24},  {QStringLiteral("stretching"), 0xFFFBBF24},
        {QStringLiteral("crossfit"), 0xFFEF4444}, {QStringLiteral("spin"), 0xFFEC4899},
        {QStringLiteral("strength"), 0xFF818CF8}, {QStringLiteral("cardio"), 0xFF14B8A6},
        {QStringLiteral("custom"), 0xFF84CC16},
    };
    // No type becomes an empty string, which the table lacks, so it takes the grey. Spaces aren't
    // trimmed: " yoga" is grey too.
    const QString key = type.value_or(QString()).toLower();
    return QColor::fromRgba(colors.value(key, 0xFF6B7280));
}

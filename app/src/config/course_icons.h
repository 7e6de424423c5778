#pragma once
// Course types and their icons. A group course has one of eight built-in
// types (label, stroke icon, colour and gradient end) or the custom type,
// whose label and icon the course names itself ("custom_type_label",
// "custom_type_icon", a key of the custom icon table).

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One icon of the custom type: its key on the wire, the tooltip label (Italian,
// translated by the views) and the stroke icon of the program's icon set.
struct CourseCustomIcon {
    QString key;
    QString label;
    QString iconName;
};

namespace CourseCustomIcons {
// The table in its order ("boxing" first).
const QList<CourseCustomIcon>& entries();
// "boxing".
QString defaultKey();
bool contains(const QString& key);
// The icon of the key; the default key's for any other or none.
QString of(const std::optional<QString>& key);
}  // namespace CourseCustomIcons

struct CourseType {
    QString key;    // sent as "course_type"; "custom" for the custom type
    QString label;  // built-in labels stand as they are in both languages
    std::optional<QString> svgAsset;  // built-in types
    std::optional<QString> iconName;  // the custom type
    QColor color;
    QColor gradientEnd;
};

// The eight built-in types in the order of the type pills.
const QList<CourseType>& builtInCourseTypes();
// The custom type: the trimmed label, or "Personalizzato" (translated) when
// it is blank, with the icon of the key.
CourseType customCourseType(const std::optional<QString>& iconKey, const std::optional<QString>& label);
// "custom" gives the custom type; a built-in key its type; any other key, or
// none, the "yoga" type.
CourseType courseTypeOf(const std::optional<QString>& key, const std::optional<QString>& iconKey = std::nullopt,
                        const std::optional<QString>& label = std::nullopt);

/*
 * Turns the type, icon key and label of a course into one value to draw. Two tables, built on
 * first use and then constant, hold the built-in types and the icons of the custom type. A missing
 * or unknown key falls back to the first entry of its table, so the order of both carries meaning.
 */
#include "config/course_icons.h"

#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"

namespace {

// Colours come as 0xRRGGBB and fromRgb makes them opaque. The icon name stays unset: a built-in
// type has only the asset, the custom type only the icon name.
CourseType builtIn(const char* key, const char* label, const QString& asset, QRgb color, QRgb end) {
    return CourseType{QString::fromLatin1(key), QString::fromUtf8(label), asset, std::nullopt, QColor::fromRgb(color),
                      QColor::fromRgb(end)};
}

}  // namespace

namespace CourseCustomIcons {

// The first row is the default, so a row added at the top would change what defaultKey() and of()
// fall back to.
const QList<CourseCustomIcon>& entries() {
    // Keys and labels as the courses carry them; the icons are the program
    // set's nearest drawings of each sport.
    static const QList<CourseCustomIcon> table{
        {QStringLiteral("boxing"), QStringLiteral("Boxe"), QStringLiteral("lightning-charge")},
        {QStringLiteral("martial_arts"), QStringLiteral("Arti marziali"), QStringLiteral("yin-yang")},
        {QStringLiteral("self_defense"), QStringLiteral("Difesa personale"), QStringLiteral("shield-shaded")},
        {QStringLiteral("running"), QStringLiteral("Corsa"), QStringLiteral("stopwatch")},
        {QStringLiteral("bike"), QStringLiteral("Bici"), QStringLiteral("bicycle")},
        {QStringLiteral("rowing"), QStringLiteral("Vogatore"), QStringLiteral("tsunami")},
        {QStringLiteral("swimming"), QStringLiteral("Nuoto"), QStringLiteral("water")},
        {QStringLiteral("gymnastics"), QStringLiteral("Ginnastica"), QStringLiteral("universal-access")},
        {QStringLiteral("walking"), QStringLiteral("Camminata"), QStringLiteral("tree")},
        {QStringLiteral("skiing"), QStringLiteral("Presciistica"), QStringLiteral("snow")},
        {QStringLiteral("music"), QStringLiteral("Musica"), QStringLiteral("music-note-beamed")},
        {QStringLiteral("meditation"), QStringLiteral("Meditazione"), QStringLiteral("flower1")},
        {QStringLiteral("kids"), QStringLiteral("Bambini"), QStringLiteral("balloon")},
        {QStringLiteral("seniors"), QString::fromUtf8("Terza età"), QStringLiteral("heart-pulse")},
        {QStringLiteral("fire"), QStringLiteral("Brucia grassi"), QStringLiteral("fire")},
    };
    return table;
}

QString defaultKey() { return entries().first().key; }

// An exact match, case included. Since of() answers for an unknown key too, this is how to tell
// one from a known key.
bool contains(const QString& key) {
    for (const CourseCustomIcon& e : entries())
        if (e.key == key) return true;
    return false;
}

QString of(const std::optional<QString>& key) {
    for (const CourseCustomIcon& e : entries())
        if (key && e.key == *key) return e.iconName;
    return entries().first().iconName;
}

}  // namespace CourseCustomIcons

// One list for the whole run; courseTypeOf hands out copies of its entries.
const QList<CourseType>& builtInCourseTypes() {
    static const QList<CourseType> types{
        builtIn("yoga", "Yoga", AppSvgIcons::warmUp11, 0x9333EA, 0xEC4899),
        builtIn("pilates", "Pilates", AppSvgIcons::warmUp15, 0xEC4899, 0xF43F5E),
        builtIn("hiit", "HIIT", AppSvgIcons::warmUp31, 0xF97316, 0xEF4444),
        builtIn("dance", "Dance", AppSvgIcons::warmUp23, 0x06B6D4, 0x3B82F6),
        builtIn("spin", "Spinning", AppSvgIcons::cardio2, 0x22C55E, 0x10B981),
        builtIn("strength", "Forza", AppSvgIcons::liftingWeights, 0xEF4444, 0xF97316),
        builtIn("stretch", "Stretching", AppSvgIcons::warmUp12, 0x14B8A6, 0x06B6D4),
        builtIn("cardio", "Cardio", AppSvgIcons::cardio, 0xEAB308, 0xF97316),
    };
    return types;
}

CourseType customCourseType(const std::optional<QString>& iconKey, const std::optional<QString>& label) {
    // A missing label and one of spaces alone both end up empty here and take the translated name,
    // which is asked for on each such call.
    const QString trimmed = label.value_or(QString()).trimmed();
    return CourseType{QStringLiteral("custom"), trimmed.isEmpty() ? AppLang::t(QStringLiteral("Personalizzato")) : trimmed,
                      std::nullopt, CourseCustomIcons::of(iconKey), QColor::fromRgb(0x84CC16), QColor::fromRgb(0x22C55E)};
}

CourseType courseTypeOf(const std::optional<QString>& key, const std::optional<QString>& iconKey,
                        const std::optional<QString>& label) {
    // Tested first, as the built-in table has no "custom" entry and the key would end as yoga. The
    // icon key and label count only here; an unset key equals no string.
    if (key == QStringLiteral("custom")) return customCourseType(iconKey, label);
    for (const CourseType& t : builtInCourseTypes())
        if (key && t.key == *key) return t;
    // Keys match exactly, so "HIIT" in capitals ends here as well.
    return builtInCourseTypes().first();
}

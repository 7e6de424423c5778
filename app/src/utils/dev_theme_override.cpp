/*
 * Keeps the developer's colour, border and font choices in process-wide notifiers and passes them
 * on to the look. A colour or border change runs through three steps: the notifier records it and
 * signals, the values go to ClientColors or AppBorder with a bump of the primary tick, and the
 * preferences are written last. The font has no middle step: apply() reads the notifier whenever a
 * font is asked for.
 */
#include "utils/dev_theme_override.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/dev_tools.h"
#include "core/prefs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// Equal maps return early, so setting the same colours twice signals once. The map is taken by
// value and moved in, leaving the caller's copy untouched.
void ThemeOverrideValue::setTokens(QHash<QString, QColor> tokens) {
    if (tokens == m_tokens) return;
    m_tokens = std::move(tokens);
    Q_EMIT tokensChanged();
}

void ThemeOverrideValue::setBorder(BorderTuning border) {
    if (border == m_border) return;
    m_border = border;
    Q_EMIT borderChanged();
}

namespace {

// Each override slot takes the map's colour for its key, or none.
void pushSlots(const QHash<QString, QColor>& tokens) {
    for (const QString& key : DevThemeOverride::tokenKeys()) {
        // A key without a slot is skipped; a key absent from the map clears its slot, which is how
        // a removed token loses its override.
        if (const auto slot = ClientColors::slotForKey(key)) {
            ClientColors::setOverride(*slot, tokens.contains(key) ? std::optional<QColor>(tokens.value(key)) : std::nullopt);
        }
    }
    // Bumped once after the whole loop, so one change of colours gives one tick and not one for
    // each slot.
    AppColors::bumpPrimaryTick();
}

void saveTokens(const QHash<QString, QColor>& tokens, core::Prefs& prefs) {
    try {
        // No overrides means no preference at all, not a stored empty object.
        if (tokens.isEmpty()) {
            prefs.remove(DevThemeOverride::prefsKey());
            return;
        }
        QJsonObject object;
        // rgba() is an unsigned 32-bit number; widening it to qint64 keeps opaque colours
        // positive. For example 0xFF0A0A0A is stored as 4278848010.
        for (auto it = tokens.begin(); it != tokens.end(); ++it) object.insert(it.key(), qint64(it.value().rgba()));
        prefs.setString(DevThemeOverride::prefsKey(), QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } catch (...) {
        // the override stays in effect for this run
    }
}

QJsonValue borderNumberOrNull(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

}  // namespace

const QStringList& DevThemeOverride::tokenKeys() {
    static const QStringList keys = {QStringLiteral("background"), QStringLiteral("surface"), QStringLiteral("elevated"),
                                     QStringLiteral("success"),    QStringLiteral("warning"), QStringLiteral("danger")};
    return keys;
}

// The last line serves "danger" and also any key that is not listed here.
QColor DevThemeOverride::defaultOf(const QString& key) {
    if (key == QLatin1String("background")) return QColor::fromRgba(0xFF0A0A0A);
    if (key == QLatin1String("surface")) return QColor::fromRgba(0xFF121212);
    if (key == QLatin1String("elevated")) return QColor::fromRgba(0xFF111111);
    if (key == QLatin1String("success")) return QColor::fromRgba(0xFF22C55E);
    if (key == QLatin1String("warning")) return QColor::fromRgba(0xFFFACC15);
    return QColor::fromRgba(0xFFEF4444);
}

ThemeOverrideValue& DevThemeOverride::notifier() {
    static auto* value = new ThemeOverrideValue();  // lives for the process
    return *value;
}

void DevThemeOverride::setToken(const QString& key, std::optional<QColor> color, core::Prefs& prefs) {
    // Works on a copy, since setTokens() compares the new map with the one held to decide whether
    // to signal.
    QHash<QString, QColor> tokens = notifier().tokens();
    if (color) {
        tokens.insert(key, *color);
    } else {
        tokens.remove(key);
    }
    notifier().setTokens(tokens);
    pushSlots(tokens);
    saveTokens(tokens, prefs);
}

void DevThemeOverride::resetAll(core::Prefs& prefs) {
    notifier().setTokens({});
    pushSlots({});
    saveTokens({}, prefs);
}

void DevThemeOverride::setBorder(std::optional<double> width, std::optional<double> alpha, core::Prefs& prefs) {
    notifier().setBorder({width, alpha});
    AppBorder::setTuned(width, alpha);
    AppColors::bumpPrimaryTick();
    try {
        // The preference goes only when both values are unset. With just one set, the other is
        // written as null: a width of 0.75 alone gives "w" 0.75 and "a" null.
        if (!width && !alpha) {
            prefs.remove(borderPrefsKey());
        } else {
            const QJsonObject object{{"w", borderNumberOrNull(width)}, {"a", borderNumberOrNull(alpha)}};
            prefs.setString(borderPrefsKey(), QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        }
    } catch (...) {
    }
}

void FontOverrideValue::setValue(std::optional<QString> family) {
    if (family == m_value) return;
    m_value = std::move(family);
    Q_EMIT changed();
}

FontOverrideValue& DevFontOverride::notifier() {
    static auto* value = new FontOverrideValue();  // lives for the process
    return *value;
}

void DevFontOverride::setFamily(std::optional<QString> family, core::Prefs& prefs) {
    // A family of blanks only counts as none; any other name is kept as given, outer blanks
    // included.
    if (family && family->trimmed().isEmpty()) family.reset();
    notifier().setValue(family);
    try {
        if (family) {
            prefs.setString(prefsKey(), *family);
        } else {
            prefs.remove(prefsKey());
        }
    } catch (...) {
    }
}

QFont DevFontOverride::apply(const QFont& font) {
    if (!devToolsEnabled()) return font;
    const auto family = notifier().value();
    if (!family) return font;
    // Only the family list of the copy changes, so size, weight and style stay those of the
    // caller's font.
    QFont out = font;
    out.setFamilies({*family});
    return out;
}

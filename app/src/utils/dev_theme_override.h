#pragma once
// Developer overrides of the look for the running program: six colour
// tokens of the dark look and the border tuning (DevThemeOverride), and a
// font family (DevFontOverride). Each change applies at once and is then
// stored ("dev_theme_overrides", "dev_border_tuning",
// "dev_font_override_family"); preference failures are swallowed. Nothing
// reads them back at start: every run begins without overrides. UI thread only.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {
class Prefs;
}

struct BorderTuning {
    std::optional<double> width;
    std::optional<double> alpha;
    bool operator==(const BorderTuning&) const = default;
};

class ThemeOverrideValue : public QObject {
    Q_OBJECT
public:
    const QHash<QString, QColor>& tokens() const { return m_tokens; }
    BorderTuning border() const { return m_border; }
    void setTokens(QHash<QString, QColor> tokens);
    void setBorder(BorderTuning border);

Q_SIGNALS:
    void tokensChanged();
    void borderChanged();

private:
    QHash<QString, QColor> m_tokens;
    BorderTuning m_border;
};

class DevThemeOverride {
public:
    static QString prefsKey() { return QStringLiteral("dev_theme_overrides"); }
    static QString borderPrefsKey() { return QStringLiteral("dev_border_tuning"); }
    // "background", "surface", "elevated", "success", "warning", "danger".
    static const QStringList& tokenKeys();
    // The built-in colour of a token.
    static QColor defaultOf(const QString& key);

    // Sets (or with none removes) one token's colour; applies, then stores.
    static void setToken(const QString& key, std::optional<QColor> color, core::Prefs& prefs);
    // Removes every colour override (the border tuning stays).
    static void resetAll(core::Prefs& prefs);
    // The tuned border width and opacity (none: the defaults 0.5 and 0.1).
    static void setBorder(std::optional<double> width, std::optional<double> alpha, core::Prefs& prefs);

    static ThemeOverrideValue& notifier();
};

class FontOverrideValue : public QObject {
    Q_OBJECT
public:
    std::optional<QString> value() const { return m_value; }
    void setValue(std::optional<QString> family);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_value;
};

class DevFontOverride {
public:
    static QString prefsKey() { return QStringLiteral("dev_font_override_family"); }
    static void setFamily(std::optional<QString> family, core::Prefs& prefs);
    // With the developer tools on (devToolsEnabled) the chosen family
    // replaces the font's family; otherwise the font comes back unchanged
    // (the choice is only recorded).
    static QFont apply(const QFont& font);
    static FontOverrideValue& notifier();
};

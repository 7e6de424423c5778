#pragma once
// Translation of the user-interface texts. Texts are written in Italian in
// the code; English is shown only to clients and trainers who chose it.
// One translation state per process; every member runs on the UI thread.

#include "core/tick.h"
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace core {
class Prefs;
}

namespace l10n {

// The chosen language code: "it" (initial) or "en", never anything else.
class LanguageCode : public QObject {
    Q_OBJECT
public:
    QString value() const { return m_value; }
    // Stores "it" or "en" and signals a change; refuses any other code.
    // Returns whether the code is one of the two.
    bool setValue(const QString& code);

Q_SIGNALS:
    void changed(const QString& code);

private:
    QString m_value = QStringLiteral("it");
};


}  // namespace l10n

class AppLang {
public:
    // The preference holding the chosen language ("it" or "en").
    static QString prefsKey() { return QStringLiteral("app_language"); }

    // The text to show for an Italian text: its English entry when English is
    // active, otherwise (or without an entry) the text itself.
    static QString t(const QString& italian);
    // t() for a short text that means different things on different screens
    // ("Esci" is sign-out in the shells, leaving in the player): the row
    // "<context>|<italian>" wins, else the text's own row.
    static QString tIn(const char* context, const QString& italian);
    // t() of the text, then each "{key}" of args replaced by the value's text
    // (in the map's order, on the running result; a null value gives "null").
    static QString tArgs(const QString& italian, const QVariantMap& args);
    // A text from the server with its known Italian sentences in English
    // (only when English is active).
    static QString tServer(const QString& text);

    // English only when the role may see it and the language code is "en".
    static bool isEnglish();
    // The role is exactly "client" or "trainer".
    static bool roleAllowed();

    // Records the signed-in role (empty: none); ticks when isEnglish() changes.
    static void setRole(const QString& role);
    // Records the role without ever ticking (the root view, on its rebuilds).
    static void setRoleSilently(const QString& role);
    static QString role();

    // Reads the stored language once at start-up. No tick; failures are
    // swallowed and leave the code as it is.
    static void load(core::Prefs& prefs);
    // Switches the language: an unknown or unchanged code does nothing;
    // otherwise the code changes, the tick increases, and the code is stored
    // (a failing write is swallowed).
    static void set(const QString& code, core::Prefs& prefs);

    // A locale with only a language: "en" when English is active, else "it".
    static QLocale locale();
    // The twelve month names (index 0 is January) in the active language,
    // from QLocale ("gennaio" / "gen", "January" / "Jan").
    static QStringList months();
    static QStringList monthsShort();
    // The seven weekday names (index 0 is Monday), from QLocale
    // ("lunedì" / "lun", "Monday" / "Mon").
    static QStringList weekdays();
    static QStringList weekdaysShort();

    // The observable values.
    static l10n::LanguageCode& notifier();
    static core::Tick& tick();

    // The language code ("it" or "en").
    static QString language();
    // Writes the language code directly: no tick and nothing stored (tests and
    // helpers). A code other than "it" or "en" is refused.
    static void setLanguage(const QString& code);

    // Adds entries on top of the compiled English table (tests; later calls win).
    static void addEnglish(const QHash<QString, QString>& entries);
};

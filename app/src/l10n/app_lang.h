#pragma once
// Translation of the user-interface texts. Texts are written in Italian in
// the code; English is shown only to clients and trainers who chose it.

#include <QHash>
#include <QString>
#include <QVariantMap>

class AppLang {
public:
    // The text to show for an Italian text.
    static QString t(const QString& italian);
    // t() of a text with "{name}" placeholders replaced by the values' text form.
    static QString tArgs(const QString& italian, const QVariantMap& args);
    // English only when the role is "client" or "trainer" and the language is "en".
    static bool isEnglish();

    static void setRole(const QString& role);
    static QString role();
    static void setLanguage(const QString& code);  // "it" or "en"
    static QString language();

    // Adds entries to the English table (the tables of each area register here).
    static void addEnglish(const QHash<QString, QString>& entries);
};

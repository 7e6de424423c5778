#pragma once
// Qt's own texts in the program's language: the standard dialogs (print,
// files, colours), the context menu of every text field, the button boxes'
// "OK"/"Annulla" and the command line's help come from Qt's translations
// (Debian's qt6-translations-l10n, "qtbase_it.qm" in Qt's translations
// folder). Italian users get them in Italian; English ones Qt's own English.
// Without the file Qt's English stays and nothing fails. UI thread only.

#include <QString>

namespace l10n {

// Installs Qt's translation for the language code ("it"), or removes it
// ("en" or any code without one). Answers whether a translation is installed.
bool installQtTranslations(const QString& languageCode);
// Follows the program's language (AppLang): installs for the language now
// and again at every change of it.
void followLanguageWithQtTranslations();
// Where Qt's translations are looked for: MOVARA_QT_TRANSLATIONS when set,
// else Qt's own translations folder.
QString qtTranslationsFolder();

}  // namespace l10n

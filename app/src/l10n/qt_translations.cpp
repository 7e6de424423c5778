/*
 * Keeps at most one Qt translator in step with the program's language. Two function-local statics
 * hold the translator and the code last asked for; installing swaps them, and the follower repeats
 * that on each language tick.
 */
#include "l10n/qt_translations.h"

#include "core/log.h"
#include "l10n/app_lang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace l10n {

namespace {

QTranslator*& installed() {
    static QTranslator* translator = nullptr;
    return translator;
}

QString& installedCode() {
    static QString code;
    return code;
}

}  // namespace

QString qtTranslationsFolder() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_QT_TRANSLATIONS");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(const QString& languageCode) {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    const QString wanted = languageCode == QLatin1String("it") ? languageCode : QString();
    // A repeated request ends here, except after a failed Italian load: the code is then "it" but
    // no translator is held, so the file is tried again.
    if (wanted == installedCode() && (wanted.isEmpty() || installed())) return installed() != nullptr;
    if (QTranslator* old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
        installed() = nullptr;
    }
    installedCode() = wanted;
    if (wanted.isEmpty()) return false;
    auto* translator = new QTranslator(app);
    // For Italian in Italy, Qt tries names from the most specific down, such as qtbase_it_IT.qm
    // and then qtbase_it.qm.
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          qtTranslationsFolder())) {
        core::logLine(QStringLiteral("[MAIN] Qt's Italian texts not found in %1 (package qt6-translations-l10n)")
                          .arg(qtTranslationsFolder()));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

void followLanguageWithQtTranslations() {
    const auto apply = [] { installQtTranslations(AppLang::isEnglish() ? QStringLiteral("en") : QStringLiteral("it")); };
    apply();
    // Later calls apply the language again but add no second connection, which would run the
    // install twice per change.
    static bool connected = false;
    if (connected) return;
    connected = true;
    QObject::connect(&AppLang::tick(), &core::Tick::changed, QCoreApplication::instance(), apply);
}

}  // namespace l10n

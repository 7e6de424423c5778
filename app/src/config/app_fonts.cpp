#include "config/app_fonts.h"

#include "core/log.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace {

QString& installedFamily() {
    static QString family;
    return family;
}

}  // namespace

QString AppFonts::fontDir() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_FONT_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/share/fonts/opentype/inter") : fromEnv;
}

QString AppFonts::resolvedFamily() { return installedFamily(); }

int AppFonts::install() {
    // The package installs Inter for the whole system: the font database
    // already knows it, and registering its files again would only cost time.
    if (qEnvironmentVariableIsEmpty("MOVARA_FONT_DIR") && QFontDatabase::hasFamily(QStringLiteral("Inter"))) {
        QFont::removeSubstitutions(QString::fromLatin1(AppFonts::family));
        QFont::insertSubstitution(QString::fromLatin1(AppFonts::family), QStringLiteral("Inter"));
        installedFamily() = QStringLiteral("Inter");
        return 0;
    }
    const QDir dir(fontDir());
    const QStringList files =
        dir.entryList({QStringLiteral("Inter-*.otf"), QStringLiteral("Inter-*.ttf")}, QDir::Files, QDir::Name);
    int registered = 0;
    QString family;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            core::logLine(QStringLiteral("[FONTS] could not load %1").arg(dir.filePath(file)));
            continue;
        }
        ++registered;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.first();
    }
    if (family.isEmpty()) {
        core::logLine(QStringLiteral("[FONTS] Inter not found in %1; using the default family").arg(dir.path()));
        return registered;
    }
    QFont::removeSubstitutions(QString::fromLatin1(AppFonts::family));
    QFont::insertSubstitution(QString::fromLatin1(AppFonts::family), family);
    installedFamily() = family;
    core::logLine(QStringLiteral("[FONTS] %1 font files registered; \"Geist\" drawn with %2").arg(registered).arg(family));
    return registered;
}

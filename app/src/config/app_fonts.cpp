#include "config/app_fonts.h"

#include "core/log.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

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

void AppFonts::warmUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // Letters, digits and the accented vowels of the Italian texts.
    static const QString sample = QStringLiteral("Oggi Allenamento 0123456789 kcal, %:/ àèéìòù ÀÈÉÌÒÙ Settimana Più");
    QImage canvas(px(640), px(40), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    for (const int weight : {400, 500, 600, 700, 800, 900}) {
        for (const double size : {10.5, 12.5, 13.5, 16.0}) {
            QFont font = QApplication::font();
            font.setPixelSize(std::max(1, px(size)));
            font.setWeight(QFont::Weight(weight));
            QTextLayout layout(sample, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
        }
    }
}

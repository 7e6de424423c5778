#include "config/app_fonts.h"

#include "core/log.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

QString& installedFamily() {
    static QString family;
    return family;
}

// The thread that reads fontconfig's configuration; never destroyed (a
// program that ends before install() does not wait for it).
std::thread*& fontconfigReader() {
    static std::thread* reader = nullptr;
    return reader;
}

// The thread that fills Qt's font database once the application object is
// made (after the reader's end); never destroyed, like the reader.
std::thread*& databaseFiller() {
    static std::thread* filler = nullptr;
    return filler;
}

void joinFontconfigReader() {
    if (std::thread* reader = fontconfigReader(); reader && reader->joinable()) reader->join();
}

void awaitFontconfig() {
    // The filler joins the reader itself.
    if (std::thread* filler = databaseFiller()) {
        if (filler->joinable()) filler->join();
        return;
    }
    joinFontconfigReader();
}

}  // namespace

void AppFonts::prepareInBackground() {
#ifdef Q_OS_UNIX
    if (fontconfigReader()) return;
    // Looked up in the libraries already loaded (Qt's font database links
    // fontconfig where it uses it): no link of its own. fontconfig sets its
    // configuration up atomically, so Qt's first call, made meanwhile, would
    // only read it a second time; install() waits instead.
    using Init = int();
    auto* init = reinterpret_cast<Init*>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return;
    fontconfigReader() = new std::thread([init] { init(); });
#endif
}

void AppFonts::fillDatabaseInBackground() {
    if (databaseFiller() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    databaseFiller() = new std::thread([] {
        joinFontconfigReader();
        // The first question fills the database.
        QFontDatabase::hasFamily(QStringLiteral("Inter"));
    });
}

void AppFonts::waitForBackgroundWork() { awaitFontconfig(); }

QString AppFonts::fontDir() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_FONT_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/share/fonts/opentype/inter") : fromEnv;
}

QString AppFonts::resolvedFamily() { return installedFamily(); }

int AppFonts::install() {
    awaitFontconfig();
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
        // The default family, whatever an earlier call had set up.
        QFont::removeSubstitutions(QString::fromLatin1(AppFonts::family));
        installedFamily().clear();
        core::logLine(QStringLiteral("[FONTS] Inter not found in %1; using the default family").arg(dir.path()));
        return registered;
    }
    QFont::removeSubstitutions(QString::fromLatin1(AppFonts::family));
    QFont::insertSubstitution(QString::fromLatin1(AppFonts::family), family);
    installedFamily() = family;
    core::logLine(QStringLiteral("[FONTS] %1 font files registered; \"Geist\" drawn with %2").arg(registered).arg(family));
    return registered;
}

namespace {

struct FontUses {
    bool recording = true;
    QSet<quint32> keys;  // pixel size << 16 | weight
};

FontUses& fontUses() {
    static FontUses uses;
    return uses;
}

constexpr qsizetype kMaxUses = 256;

}  // namespace

void AppFonts::noteUse(const QFont& font) {
    FontUses& u = fontUses();
    if (!u.recording || font.pixelSize() <= 0) return;
    u.keys.insert(quint32(std::min(font.pixelSize(), 0xFFFF)) << 16 | quint32(font.weight() & 0xFFFF));
    if (u.keys.size() >= kMaxUses) u.recording = false;
}

QString AppFonts::recordedUses() {
    QList<quint32> keys(fontUses().keys.cbegin(), fontUses().keys.cend());
    std::sort(keys.begin(), keys.end());
    QStringList items;
    for (const quint32 k : keys) items << QStringLiteral("%1:%2").arg(k >> 16).arg(k & 0xFFFF);
    return items.join(QLatin1Char(' '));
}

void AppFonts::setRecording(bool on) {
    fontUses().recording = on;
    if (on) fontUses().keys.clear();
}

namespace {

// The warm-up's fonts still to open, and how many it has opened.
struct WarmUp {
    QList<QPair<int, int>> fonts;  // pixel size, weight
    qsizetype next = 0;
    int opened = 0;
};

WarmUp& warmUpState() {
    static WarmUp state;
    return state;
}

// Lays out and draws the sample in the next few fonts; again on the next turn
// until none is left.
void warmUpStep() {
    WarmUp& w = warmUpState();
    // Letters, digits and the accented vowels of the Italian texts.
    static const QString sample = QStringLiteral("Oggi Allenamento 0123456789 kcal, %:/ àèéìòù ÀÈÉÌÒÙ Settimana Più");
    QImage canvas(px(640), px(40), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    for (int n = 0; n < AppFonts::kWarmUpFontsPerTurn && w.next < w.fonts.size(); ++n, ++w.next) {
        const auto& [size, weight] = w.fonts.at(w.next);
        QFont font = QApplication::font();
        font.setPixelSize(size);
        font.setWeight(QFont::Weight(weight));
        QTextLayout layout(sample, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
        ++w.opened;
    }
    painter.end();
    if (w.next < w.fonts.size()) {
        QTimer::singleShot(0, qApp, [] { warmUpStep(); });
    } else {
        w.fonts.clear();
        w.fonts.squeeze();
        w.next = 0;
    }
}

}  // namespace

void AppFonts::warmUp(const QString& uses) {
    static bool done = false;
    if (done) return;
    done = true;
    // The sizes the consoles use most, then those the last start asked for.
    QList<QPair<int, int>> fonts;
    for (const int weight : {400, 500, 600, 700, 800, 900})
        for (const double size : {10.5, 12.5, 13.5, 16.0}) fonts.append({std::max(1, px(size)), weight});
    for (const QString& item : uses.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        bool sizeOk = false, weightOk = false;
        const int size = item.left(colon).toInt(&sizeOk);
        const int weight = item.mid(colon + 1).toInt(&weightOk);
        if (colon > 0 && sizeOk && weightOk && size > 0 && size <= 512 && weight >= 100 && weight <= 900 &&
            !fonts.contains(QPair<int, int>(size, weight)))
            fonts.append({size, weight});
        if (fonts.size() >= 24 + kMaxUses) break;
    }
    warmUpState().fonts = std::move(fonts);
    warmUpStep();
}

int AppFonts::warmedUpFonts() { return warmUpState().opened; }

int AppFonts::warmUpFontsLeft() {
    const WarmUp& w = warmUpState();
    return int(w.fonts.size() - w.next);
}

#include "platform/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <clocale>
#include <mpv/client.h>

namespace platform {

namespace {

constexpr unsigned long requiredMajor = 2;

unsigned long& engineVersion() {
    static unsigned long version = 0;
    return version;
}

}  // namespace

void MediaEngine::ensureInitialized(const std::optional<QString>& libraryPath) {
    if (engineVersion() != 0) return;
    unsigned long version = 0;
    if (libraryPath) {
        QLibrary library(*libraryPath);
        if (!library.load()) throw MediaEngineError(QString(QStringLiteral("cannot load ") + library.errorString()).toStdString());
        using VersionFn = unsigned long (*)();
        auto fn = reinterpret_cast<VersionFn>(library.resolve("mpv_client_api_version"));
        if (!fn) throw MediaEngineError("the library at the given path is not libmpv");
        version = fn();
    } else {
        version = mpv_client_api_version();
    }
    if ((version >> 16) < requiredMajor) {
        throw MediaEngineError(QStringLiteral("libmpv client API %1.%2 is too old (2.0 or later needed)")
                                   .arg(version >> 16)
                                   .arg(version & 0xffff)
                                   .toStdString());
    }
    // libmpv parses numbers with the C library: it refuses to run under a
    // locale whose decimal separator is not a dot.
    std::setlocale(LC_NUMERIC, "C");
    engineVersion() = version;
}

bool MediaEngine::isInitialized() {
    return engineVersion() != 0;
}

QString MediaEngine::apiVersion() {
    const unsigned long v = engineVersion();
    if (v == 0) return {};
    return QStringLiteral("%1.%2").arg(v >> 16).arg(v & 0xffff);
}

std::optional<QString> libmpvPathForThisPlatform(const QString& executablePath) {
    const QFileInfo exe(executablePath);
    const QString resolved = exe.canonicalFilePath().isEmpty() ? exe.absoluteFilePath() : exe.canonicalFilePath();
    QDir contents = QFileInfo(resolved).dir();  // the executable's folder
    contents.cdUp();                            // the bundle's contents folder
    const QString candidate =
        QDir::cleanPath(contents.absolutePath() + QStringLiteral("/Frameworks/Mpv.framework/Versions/A") + QStringLiteral("/Mpv"));
    if (QFileInfo(candidate).isFile()) return candidate;
    return std::nullopt;
}

std::optional<QString> libmpvPathForThisPlatform() {
    return libmpvPathForThisPlatform(QCoreApplication::applicationFilePath());
}

}  // namespace platform

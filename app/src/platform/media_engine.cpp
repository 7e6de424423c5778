/*
 * Finds, loads and version-checks libmpv at run time, so the program does not link to it. Control
 * passes through two steps: ensureInitialized only records which library to use, and load then
 * maps it and publishes the handle and version together once the checks have passed. Until then
 * resolve gives nullptr and apiVersion an empty string. Nothing here takes a lock, so calls must
 * not overlap between threads.
 */
#include "platform/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <clocale>

namespace platform {

namespace {

constexpr unsigned long requiredMajor = 2;

QString systemLibraryName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("libmpv.2.dylib");
#elif defined(Q_OS_WIN)
    return QStringLiteral("libmpv-2");
#else
    return QStringLiteral("libmpv.so.2");
#endif
}

}  // namespace

MediaEngine::MediaEngine() = default;

MediaEngine::~MediaEngine() {
    delete m_library;  // the library stays mapped: players may still run at exit
}

void MediaEngine::ensureInitialized(const std::optional<QString>& libraryPath) {
    // The first successful call wins: a later one is ignored, even with another path. A path that
    // is refused leaves the engine uninitialised, so the caller can try again.
    if (m_initialized) return;
    if (libraryPath && !QFileInfo(*libraryPath).isFile()) {
        throw MediaEngineError(QString(QStringLiteral("no media library at ") + *libraryPath).toStdString());
    }
    m_libraryName = libraryPath ? *libraryPath : systemLibraryName();
    // libmpv parses numbers with the C library and refuses to run under a
    // locale whose decimal separator is not a dot.
    std::setlocale(LC_NUMERIC, "C");
    m_initialized = true;
}

void MediaEngine::load() {
    // The version doubles as the loaded mark and is set last, so after a failure the next call
    // starts afresh.
    if (m_version != 0) return;
    if (!m_initialized) throw MediaEngineError("the media engine is not initialised");
    auto* library = new QLibrary(m_libraryName);
    if (!library->load()) {
        const QString error = library->errorString();
        delete library;
        throw MediaEngineError(QString(QStringLiteral("cannot load the media library: ") + error).toStdString());
    }
    using VersionFn = unsigned long (*)();
    auto fn = reinterpret_cast<VersionFn>(library->resolve("mpv_client_api_version"));
    if (!fn) {
        delete library;
        throw MediaEngineError(QString(m_libraryName + QStringLiteral(" is not libmpv")).toStdString());
    }
    const unsigned long version = fn();
    // The major number sits above the low 16 bits: 0x20001 gives 2 and 1, shown as "2.1", and
    // passes; 0x10065 gives 1 and is refused.
    if ((version >> 16) < requiredMajor) {
        delete library;
        throw MediaEngineError(QStringLiteral("libmpv client API %1.%2 is too old (2.0 or later needed)")
                                   .arg(version >> 16)
                                   .arg(version & 0xffff)
                                   .toStdString());
    }
    m_library = library;
    m_version = version;
}

QString MediaEngine::apiVersion() const {
    if (m_version == 0) return {};
    return QStringLiteral("%1.%2").arg(m_version >> 16).arg(m_version & 0xffff);
}

void* MediaEngine::resolve(const char* symbol) const {
    if (!m_library) return nullptr;
    return reinterpret_cast<void*>(m_library->resolve(symbol));
}

MediaEngine& mediaEngine() {
    static auto* engine = new MediaEngine();  // lives for the whole process
    return *engine;
}

std::optional<QString> libmpvPathForThisPlatform(const QString& executablePath) {
    const QFileInfo exe(executablePath);
    // Links are followed so that a start through a symlink still finds the bundle; the canonical
    // path is empty when the file does not exist.
    const QString resolved = exe.canonicalFilePath().isEmpty() ? exe.absoluteFilePath() : exe.canonicalFilePath();
    QDir contents = QFileInfo(resolved).dir();  // the executable's folder
    // For example X.app/Contents/MacOS/X gives MacOS, then Contents, where Frameworks is looked
    // for.
    contents.cdUp();                            // the bundle's contents folder
    const QString candidate = QDir::cleanPath(contents.absolutePath() + QStringLiteral("/Frameworks/Mpv.framework/Versions/A") +
                                              QStringLiteral("/Mpv"));
    if (QFileInfo(candidate).isFile()) return candidate;
    return std::nullopt;
}

std::optional<QString> libmpvPathForThisPlatform() {
    return libmpvPathForThisPlatform(QCoreApplication::applicationFilePath());
}

}  // namespace platform

#pragma once
// The video engine (libmpv). Start-up configures it; the library itself —
// with its codecs, a few hundred megabytes of address space and a long
// chain of shared objects — is loaded on the first use by a video view, so
// that it costs neither start-up time nor memory when no video is played.

#include <QString>
#include <optional>
#include <stdexcept>

class QLibrary;

namespace platform {

class MediaEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MediaEngine {
public:
    MediaEngine();
    ~MediaEngine();
    MediaEngine(const MediaEngine&) = delete;
    MediaEngine& operator=(const MediaEngine&) = delete;

    // Start-up: with a library path (a bundled copy), that file is used and
    // must exist; with none, the system's libmpv is looked up when loaded.
    // Raises MediaEngineError for a path that is not a file.
    void ensureInitialized(const std::optional<QString>& libraryPath);
    bool isInitialized() const { return m_initialized; }
    // What will be loaded: the given path or the system library's name.
    QString libraryName() const { return m_libraryName; }

    // Loads the library on first call (later calls return at once) and
    // checks that it speaks the client API 2.x or later. Raises
    // MediaEngineError when it is not initialised, cannot be loaded, or is too old.
    void load();
    bool isLoaded() const { return m_version != 0; }
    // "2.0" once loaded, else empty.
    QString apiVersion() const;
    // A symbol of the loaded library (nullptr before load() or when missing).
    void* resolve(const char* symbol) const;

private:
    bool m_initialized = false;
    QString m_libraryName;
    QLibrary* m_library = nullptr;
    unsigned long m_version = 0;
};

// The process's engine.
MediaEngine& mediaEngine();

// The media library inside an application bundle: from the executable's
// folder two levels up, then "/Frameworks/Mpv.framework/Versions/A/Mpv".
// None when no file is there (always the case outside a bundle).
std::optional<QString> libmpvPathForThisPlatform(const QString& executablePath);
std::optional<QString> libmpvPathForThisPlatform();

}  // namespace platform

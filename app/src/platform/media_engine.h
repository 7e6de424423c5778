#pragma once
// The video engine (libmpv). Initialised once at start-up; players are
// created later by the video views.

#include <QString>
#include <optional>
#include <stdexcept>

namespace platform {

class MediaEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MediaEngine {
public:
    // Prepares the engine. With a library path, that copy of libmpv is
    // loaded and checked; with none, the library the program was linked
    // against is used. Raises MediaEngineError when the library cannot be
    // loaded or speaks an older client API than the program needs.
    static void ensureInitialized(const std::optional<QString>& libraryPath);
    static bool isInitialized();
    // The client API version of the library in use ("2.0"), once initialised.
    static QString apiVersion();
};

// The media library inside an application bundle: from the executable's
// folder two levels up, then "/Frameworks/Mpv.framework/Versions/A/Mpv".
// None when no file is there (always the case outside a bundle).
std::optional<QString> libmpvPathForThisPlatform(const QString& executablePath);
std::optional<QString> libmpvPathForThisPlatform();

}  // namespace platform

/*
 * Turns a sound name into a play on a cached player. The named operations call play, which looks
 * the player up in one process-wide state, creates it through the active backend on first use and
 * logs whatever is thrown. The active backend is the installed one or else the media module's,
 * which is resolved once and then kept.
 */
#include "widgets/app_sounds.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/modules.h"

#include <map>
#include <stdexcept>

namespace {

// Without the media module nothing can be played (each play logs why).
class SilentSoundBackend final : public SoundBackend {
public:
    std::unique_ptr<SoundPlayer> createPlayer(const QString&) override {
        throw std::runtime_error("the media module is not available");
    }
};

// Qt Multimedia's backend lives in the media module, loaded on the first sound.
SoundBackend& moduleBackend() {
    static SoundBackend* backend = []() -> SoundBackend* {
        if (auto* get = core::moduleFunction<SoundBackend*()>("AppMedia", "movaraSoundBackend")) return get();
        static SilentSoundBackend silent;
        return &silent;
    }();
    return *backend;
}

struct SoundsState {
    SoundBackend* backend = nullptr;
    std::map<QString, std::unique_ptr<SoundPlayer>> players;
    qint64 lastErrorUs = 0;  // the epoch
    SoundBackend& active() { return backend ? *backend : moduleBackend(); }
};

SoundsState& soundsState() {
    static SoundsState state;
    return state;
}

}  // namespace

QString AppSounds::playerId(const QString& name) { return QStringLiteral("mv_sound_") + name; }

QString AppSounds::resourcePath(const QString& asset) { return QStringLiteral(":/assets/") + asset; }

void AppSounds::play(const QString& name, double volume) {
    auto& state = soundsState();
    try {
        // Indexing inserts an empty entry for a new name. If createPlayer throws, the entry stays
        // null, so the next play of that name tries again.
        auto& player = state.players[name];
        if (!player) player = state.active().createPlayer(playerId(name));
        player->applyAudioContext();
        player->stop();
        player->play(QStringLiteral("sounds/") + name + QStringLiteral(".wav"), volume);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[AppSounds] %1: %2").arg(name, QString::fromUtf8(e.what())));
    } catch (...) {
        core::logLine(QStringLiteral("[AppSounds] %1: unknown error").arg(name));
    }
}

void AppSounds::conferma() { play(QStringLiteral("conferma"), 1.0); }
void AppSounds::tick() { play(QStringLiteral("tick"), 0.9); }
void AppSounds::via() { play(QStringLiteral("via"), 1.0); }

void AppSounds::errore() {
    auto& state = soundsState();
    const qint64 nowUs = core::Clock::instance().nowMs() * 1000;
    // The clock counts in milliseconds: 1499 ms after the last error sound gives 1499000 and is
    // dropped, 1500 ms gives 1500000 and plays.
    if (nowUs - state.lastErrorUs <= 1499999) return;
    // Noted before the play, so an error sound that fails to play still starts the quiet period.
    state.lastErrorUs = nowUs;
    play(QStringLiteral("errore"), 0.8);
}

void AppSounds::setBackend(SoundBackend* backend) {
    auto& state = soundsState();
    // Players made by the old backend go before it is replaced.
    state.players.clear();
    state.backend = backend;
    state.lastErrorUs = 0;
}

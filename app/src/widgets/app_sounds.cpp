#include "widgets/app_sounds.h"

#include "core/clock.h"
#include "core/log.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <map>
#include <stdexcept>

namespace {

// Qt Multimedia: one QSoundEffect per player (its failures arrive later as a status).
class EffectSoundPlayer final : public SoundPlayer {
public:
    explicit EffectSoundPlayer(const QString& playerId) : m_name(playerId.mid(9)) {
        m_effect.setObjectName(playerId);
        QObject::connect(&m_effect, &QSoundEffect::statusChanged, &m_effect, [this] {
            if (m_effect.status() == QSoundEffect::Error)
                core::logLine(QStringLiteral("[AppSounds] %1: cannot play %2").arg(m_name, m_effect.source().toString()));
        });
    }
    void stop() override { m_effect.stop(); }
    void play(const QString& asset, double volume) override {
        if (QMediaDevices::audioOutputs().isEmpty()) throw std::runtime_error("no audio output device");
        const QString path = AppSounds::resourcePath(asset);
        if (!QFile::exists(path)) throw std::runtime_error(QString(QStringLiteral("missing asset ") + asset).toStdString());
        const QUrl url(QStringLiteral("qrc") + path);
        if (m_effect.source() != url) m_effect.setSource(url);
        m_effect.setVolume(float(volume));
        m_effect.play();
    }

private:
    QString m_name;
    QSoundEffect m_effect;
};

class EffectSoundBackend final : public SoundBackend {
public:
    std::unique_ptr<SoundPlayer> createPlayer(const QString& playerId) override {
        return std::make_unique<EffectSoundPlayer>(playerId);
    }
};

struct SoundsState {
    EffectSoundBackend defaultBackend;
    SoundBackend* backend = nullptr;
    std::map<QString, std::unique_ptr<SoundPlayer>> players;
    qint64 lastErrorUs = 0;  // the epoch
    SoundBackend& active() { return backend ? *backend : defaultBackend; }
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
    if (nowUs - state.lastErrorUs <= 1499999) return;
    state.lastErrorUs = nowUs;
    play(QStringLiteral("errore"), 0.8);
}

void AppSounds::setBackend(SoundBackend* backend) {
    auto& state = soundsState();
    state.players.clear();
    state.backend = backend;
    state.lastErrorUs = 0;
}

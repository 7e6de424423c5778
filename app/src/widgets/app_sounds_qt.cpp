// The interface sounds through Qt Multimedia. Part of the media module
// (core/modules), loaded on the first sound played.

#include "widgets/app_sounds.h"

#include "core/log.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace {

// Qt Multimedia: one QSoundEffect per player (its failures arrive later as a status).
class EffectSoundPlayer final : public SoundPlayer {
public:
    // Drops the nine characters of "mv_sound_", so the player "mv_sound_tick" appears in the log
    // as "tick".
    explicit EffectSoundPlayer(const QString& playerId) : m_name(playerId.mid(9)) {
        m_effect.setObjectName(playerId);
        QObject::connect(&m_effect, &QSoundEffect::statusChanged, &m_effect, [this] {
            if (m_effect.status() == QSoundEffect::Error)
                core::logLine(QStringLiteral("[AppSounds] %1: cannot play %2").arg(m_name, m_effect.source().toString()));
        });
    }
    void stop() override { m_effect.stop(); }
    void play(const QString& asset, double volume) override {
        // This check and the one for the asset throw at once, into the catch of AppSounds::play. A
        // file that exists but cannot be decoded shows up later, through statusChanged.
        if (QMediaDevices::audioOutputs().isEmpty()) throw std::runtime_error("no audio output device");
        const QString path = AppSounds::resourcePath(asset);
        if (!QFile::exists(path)) throw std::runtime_error(QString(QStringLiteral("missing asset ") + asset).toStdString());
        // Gives for example "qrc:/assets/sounds/tick.wav". The source is set only when it differs,
        // so a repeated play does not load it again.
        const QUrl url(QStringLiteral("qrc") + path);
        if (m_effect.source() != url) m_effect.setSource(url);
        m_effect.setVolume(float(volume));
        m_effect.play();
    }

private:
    // Declared before m_effect and so destroyed after it: the status handler can read the name for
    // as long as the effect exists.
    QString m_name;
    QSoundEffect m_effect;
};

class EffectSoundBackend final : public SoundBackend {
public:
    std::unique_ptr<SoundPlayer> createPlayer(const QString& playerId) override {
        return std::make_unique<EffectSoundPlayer>(playerId);
    }
};

}  // namespace

// C linkage keeps the name unmangled, so the module lookup can find it by its string. The backend
// is a static: callers must not delete it.
extern "C" Q_DECL_EXPORT SoundBackend* movaraSoundBackend() {
    static EffectSoundBackend backend;
    return &backend;
}

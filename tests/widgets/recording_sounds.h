/*
 * Takes the place of the real sound output and keeps a record of what it is asked to do. The
 * players it makes hold no record of their own: they write to the backend that made them, so plays
 * from different players share one list in call order. Since they hold it by reference, the
 * backend must outlive them.
 */
#pragma once
// A sound backend that records what would be played.

#include "widgets/app_sounds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace testsupport {

struct SoundPlay {
    QString playerId;
    QString asset;
    double volume;
};

class RecordingSoundBackend : public SoundBackend {
public:
    QStringList created;
    QList<SoundPlay> plays;
    int stops = 0;
    int contexts = 0;
    QString failWith;  // non-empty: every play throws this

    std::unique_ptr<SoundPlayer> createPlayer(const QString& playerId) override {
        created.append(playerId);
        return std::make_unique<Player>(*this, playerId);
    }
    QStringList playedIds() const {
        QStringList ids;
        for (const auto& p : plays) ids.append(p.playerId);
        return ids;
    }

private:
    class Player : public SoundPlayer {
    public:
        Player(RecordingSoundBackend& b, QString id) : m_b(b), m_id(std::move(id)) {}
        void applyAudioContext() override { ++m_b.contexts; }
        void stop() override { ++m_b.stops; }
        void play(const QString& asset, double volume) override {
            // Throws before the play is recorded, so a failed play leaves plays unchanged.
            if (!m_b.failWith.isEmpty()) throw std::runtime_error(m_b.failWith.toStdString());
            m_b.plays.append({m_id, asset, volume});
        }

    private:
        RecordingSoundBackend& m_b;
        QString m_id;
    };
};

}  // namespace testsupport

#pragma once
// The one voice-note player of an open conversation. A tap on a voice
// bubble plays its note, pauses it, or resumes it; a tap on another note
// stops the first and starts the second from the beginning. The bubbles
// draw from this object (which note, playing or paused, position and
// length) and repaint on changed().
//
// Playback is the media engine's (libmpv) with a silent output where the
// machine has no sound device. A completion reported within 800 ms of a
// start while the position is under 300 ms is ignored (the engine reports
// the previous note's end while a new one starts).

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {
class MediaPlayer;
}
class QTimer;

class ChatVoicePlayback : public QObject {
    Q_OBJECT
public:
    explicit ChatVoicePlayback(QObject* parent = nullptr);
    ~ChatVoicePlayback() override;

    QCoro::Task<void> toggle(QString url);

    // The note loaded in the player (empty: none).
    QString playingUrl() const { return m_playingUrl; }
    bool isPlaying() const;
    bool isCurrent(const QString& url) const { return !url.isEmpty() && url == m_playingUrl; }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    bool isToggling() const { return m_toggling; }
    platform::MediaPlayer* player() const;

    // The player's end of a note (also its early reports), as it arrives.
    void onCompleted();

Q_SIGNALS:
    void changed();

private:
    void ensurePlayer();
    void poll();
    void clearNote();

    QPointer<platform::MediaPlayer> m_player;
    QTimer* m_poll = nullptr;
    QString m_playingUrl;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    qint64 m_playStartedAtMs = 0;
    bool m_toggling = false;
};

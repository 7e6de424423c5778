/*
 * Drives one reusable media player and turns its state into changed() signals. A toggle creates
 * the player on first use, loads or pauses a note and starts a 150 ms poll that copies position
 * and length. A non-empty m_playingUrl means a note is loaded; the end of a note or a failure goes
 * through clearNote, which empties it and stops the poll.
 */
#include "widgets/chat/chat_voice_playback.h"

#include "core/clock.h"
#include "platform/media_player.h"
#include "utils/chat_media_rules.h"
#include "widgets/media/video_player.h"

#include <QTimer>
#include <cmath>

ChatVoicePlayback::ChatVoicePlayback(QObject* parent) : QObject(parent) {
    m_poll = new QTimer(this);
    m_poll->setInterval(150);
    connect(m_poll, &QTimer::timeout, this, [this] { poll(); });
}

ChatVoicePlayback::~ChatVoicePlayback() {
    if (m_player) disposePlayerSafely(m_player.data());
}

platform::MediaPlayer* ChatVoicePlayback::player() const {
    return m_player.data();
}

bool ChatVoicePlayback::isPlaying() const { return m_player && !m_playingUrl.isEmpty() && !m_player->isPaused(); }

void ChatVoicePlayback::ensurePlayer() {
    if (m_player) return;
    platform::MediaPlayer::Options options;
    options.silentWithoutDevice = true;
    m_player = createPlayer(options);
    connect(m_player, &platform::MediaPlayer::playbackEnded, this, [this] { onCompleted(); });
    connect(m_player, &platform::MediaPlayer::failed, this, [this](const QString&) {
        clearNote();
        Q_EMIT changed();
    });
}

QCoro::Task<void> ChatVoicePlayback::toggle(QString url) {
    if (m_toggling || url.isEmpty()) co_return;
    m_toggling = true;
    if (url == m_playingUrl && m_player) {
        m_player->setPaused(!m_player->isPaused());
    } else {
        ensurePlayer();
        m_playingUrl = url;
        m_positionMs = 0;
        m_durationMs = 0;
        // The start time and the zeroed position must be set before the note opens, because
        // onCompleted uses both to tell a late report of the previous note from a real end.
        m_playStartedAtMs = core::Clock::instance().nowMs();
        // The player is reused, so a pause left over from the previous note is lifted first.
        m_player->setPaused(false);
        if (!m_player->open(url, true)) clearNote();
    }
    if (!m_playingUrl.isEmpty())
        m_poll->start();
    else
        m_poll->stop();
    m_toggling = false;
    Q_EMIT changed();
    co_return;
}

void ChatVoicePlayback::onCompleted() {
    const qint64 since = core::Clock::instance().nowMs() - m_playStartedAtMs;
    if (chat_media::isEarlyCompletion(since, m_positionMs)) return;
    clearNote();
    Q_EMIT changed();
}

void ChatVoicePlayback::clearNote() {
    m_playingUrl.clear();
    m_positionMs = 0;
    if (m_poll) m_poll->stop();
}

void ChatVoicePlayback::poll() {
    if (!m_player || m_playingUrl.isEmpty()) return;
    // The player counts in seconds: 1.25 becomes 1250 ms, and a negative value becomes 0.
    const qint64 position = qint64(std::llround(std::max(0.0, m_player->position()) * 1000));
    const qint64 duration = qint64(std::llround(std::max(0.0, m_player->duration()) * 1000));
    // The timer also runs while paused; this keeps unchanged values from causing repaints.
    if (position == m_positionMs && duration == m_durationMs) return;
    m_positionMs = position;
    m_durationMs = duration;
    Q_EMIT changed();
}

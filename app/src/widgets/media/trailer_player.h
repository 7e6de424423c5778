#pragma once
// Course trailers: the poster tile with a play button (its picture a frame
// of the video), the full-window player, and openTrailer, which plays a
// video file in the program and hands other web links to the browser.

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class VideoView;
class AppLoop;
namespace platform {
class MediaPlayer;
class KeepAwakeLease;
}

namespace trailer {
// A play time as shown by the seek bar: "m:ss", "h:mm:ss" from an hour on.
QString formatPlayTime(double seconds);
// Whether the program plays the link itself: a public object of the hosted
// storage, or a path ending in .mp4, .mov, .webm or .m4v (any letter case).
bool isDirectVideoUrl(const QString& url);
}  // namespace trailer

// Plays the trailer full window when it is a video file, else opens the
// web page in the browser; completes when the player is closed or after the
// hand-over. Only http(s) links are played or handed over: anything else,
// or a hand-over the system refuses, shows "Impossibile aprire il trailer".
QCoro::Task<void> openTrailer(QWidget* context, QString url);

// The player's bottom controls: play/pause, the time played, the track
// (a click or a drag seeks) and the length. Left/Right also seek 5 s.
class TrailerSeekBar : public QWidget {
    Q_OBJECT
public:
    explicit TrailerSeekBar(QWidget* parent = nullptr);
    void setTimes(double position, double duration, bool paused);
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    QString elapsedText() const;
    QString totalText() const;
    // The second a click at that x of the bar asks for.
    double secondsAt(double x) const;
    QRectF trackRect() const;

Q_SIGNALS:
    void seekRequested(double seconds);
    void playPauseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_position = 0;
    double m_duration = 0;
    bool m_paused = false;
    bool m_dragging = false;
};

// The full-window player: black, the video fitted inside, a close button at
// the top right and the seek bar at the bottom. Space or a click pauses and
// resumes; playback pauses while the program is hidden; the screen is kept
// awake while it plays. Its player is released (not awaited) when it goes.
class TrailerPlayerPage : public QWidget {
    Q_OBJECT
public:
    explicit TrailerPlayerPage(const QString& url, QWidget* parent = nullptr);
    // The chat's video page: the same player with its close button at the top left.
    void setCloseAtLeft(bool left);
    ~TrailerPlayerPage() override;

    platform::MediaPlayer* player() const;
    VideoView* view() const { return m_view; }
    QWidget* closeButton() const { return m_close; }
    TrailerSeekBar* seekBar() const { return m_seek; }
    // Whether the page holds the screen awake now (playing, not paused or ended).
    bool keepsScreenAwake() const { return m_awake != nullptr; }
    void togglePause();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshPlayback();
    QPointer<platform::MediaPlayer> m_player;
    VideoView* m_view = nullptr;
    QWidget* m_close = nullptr;
    TrailerSeekBar* m_seek = nullptr;
    class QTimer* m_poll = nullptr;
    std::unique_ptr<platform::KeepAwakeLease> m_awake;
    bool m_started = false;
    bool m_ended = false;
    bool m_closeAtLeft = false;
};

// The poster tile of a trailer.
class TrailerPoster : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString url;
        int height = 180;
        std::optional<double> cornerRadius;  // square corners when none
        QWidget* placeholder = nullptr;      // e.g. a NetImage; taken over
        std::function<void()> onTap;         // none: openTrailer with the URL
        std::function<void()> onRemove;      // given: a small close button
    };
    explicit TrailerPoster(Options options, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    QString url() const { return m_options.url; }
    bool isLoaded() const { return m_loaded; }
    bool hasFrame() const { return m_frame.has_value(); }
    bool showsSpinner() const { return !m_frame && !m_loaded; }
    QWidget* removeButton() const { return m_remove; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> loadFrame();
    void layoutChildren();

    Options m_options;
    std::optional<QByteArray> m_frame;
    QImage m_picture;
    bool m_loaded = false;
    quint64 m_generation = 0;
    QWidget* m_remove = nullptr;
    AppLoop* m_spin = nullptr;
};

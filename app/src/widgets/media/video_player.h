#pragma once
// Video players for every screen: one way to make a player, one way to
// release it without racing its start-up, the view that shows one, and the
// clip widget that plays a short video in a card while the decoder budget
// allows it. See docs/features/media.md ("Video players").

#include "platform/media_player.h"

#include <QPointer>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

// The OpenGL surface a video view draws through: a child widget in which
// the engine renders straight into the framebuffer. It lives in the OpenGL
// video module (core/modules), loaded by the first video view on a display
// with OpenGL; without it the view renders in software.
class VideoGlSurface {
public:
    virtual ~VideoGlSurface() = default;
    virtual QWidget* widget() = 0;
    virtual void setPlayer(platform::MediaPlayer* player) = 0;
};

// A new player with the default configuration (muted/looping as asked).
// Every player made here is released with disposePlayerSafely.
platform::MediaPlayer* createPlayer(platform::MediaPlayer::Options options = {});

// Releases a player in the background: waits (at most 10 s in all) for its
// start-up and, when a video output is attached, for the output to be ready
// plus a 700 ms settle time, then disposes it. Takes the player over (it is
// detached from its parent and deleted once disposed). Accepts nullptr.
// Never throws; callers do not wait for it.
void disposePlayerSafely(platform::MediaPlayer* player);

// The general form: runs `wait` (when given) bounded by the 10 s limit,
// ignoring its failure or the limit, then runs `dispose`, ignoring its failure.
// The limit also ends when the clock it runs on goes. A wait that outlasts the
// limit runs on by itself: it must end once `dispose` has run (the player's
// own waits end when the player goes), or its task is never freed.
QCoro::Task<void> disposeWhenReady(std::function<QCoro::Task<void>()> dispose,
                                   std::function<QCoro::Task<void>()> wait = {});

inline constexpr qint64 kPlayerStartWaitLimitMs = 10000;
inline constexpr qint64 kPlayerOutputSettleMs = 700;

// Whether video views draw through OpenGL (a real display with a GL
// context) or through the engine's software renderer (offscreen platform,
// no GL, or MOVARA_VIDEO_SOFTWARE=1).
bool videoViewsUseOpenGl();

// Shows the frames of a player (not owned): letterboxed on black, or
// cropped to fill. Attaches the player's video output and detaches it when
// the player changes or the view goes.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);
    ~VideoView() override;

    void setPlayer(platform::MediaPlayer* player);
    platform::MediaPlayer* player() const { return m_player; }
    void setCropToFill(bool crop);
    bool cropsToFill() const { return m_crop; }
    bool usesOpenGl() const { return m_gl != nullptr; }
    // The picture as drawn last (software views; a null image before the first frame).
    QImage currentFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void detach();
    QPointer<platform::MediaPlayer> m_player;
    QWidget* m_gl = nullptr;            // the surface's widget, a child
    VideoGlSurface* m_surface = nullptr;  // the same object, while m_gl lives
    bool m_crop = false;
};

// A short video in a card (exercise clips, chat and feed videos). It makes
// its player only while it holds a place in the decoder budget: clips that
// are on screen and want to play get one, up to the budget's capacity; a
// clip scrolled out of view pauses and gives its place to a visible clip
// that waits. A clip that loses its place keeps its last picture.
class VideoClip : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Waiting, Starting, Playing, Paused, Failed };
    Q_ENUM(State)
    struct Options {
        bool muted = true;
        bool looping = true;
        bool cropToFill = true;
        bool autoplay = true;
    };
    explicit VideoClip(QWidget* parent = nullptr);
    explicit VideoClip(Options options, QWidget* parent = nullptr);
    ~VideoClip() override;

    // The address to play (empty clears). An address the engine may not
    // open shows the failure state.
    void setSource(const QString& url);
    QString source() const { return m_source; }
    // The viewer's wish; the clip plays only while also on screen.
    void setPlaying(bool playing);
    bool wantsToPlay() const { return m_wantsToPlay; }
    void setMuted(bool muted);
    bool isMuted() const { return m_options.muted; }

    State state() const { return m_state; }
    bool holdsDecoder() const { return m_player != nullptr; }
    bool isOnScreen() const { return m_onScreen; }
    platform::MediaPlayer* player() const { return m_player; }
    VideoView* view() const { return m_view; }

Q_SIGNALS:
    void stateChanged(VideoClip::State state);
    void firstFrame();
    void failed(const QString& message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VideoDecoderBudget;
    void watchAncestors();
    void scheduleCheck();
    void checkVisibility();
    void grant();       // the budget gives this clip a decoder
    void releaseDecoder();  // the budget takes it back
    void setState(State state);
    void fail(const QString& message);

    Options m_options;
    VideoView* m_view = nullptr;
    QPointer<platform::MediaPlayer> m_player;
    QString m_source;
    QString m_error;
    QImage m_still;
    State m_state = State::Empty;
    bool m_wantsToPlay = true;
    bool m_onScreen = false;
    bool m_checkQueued = false;
    QList<QPointer<QWidget>> m_watched;
};

// The process-wide budget of live decoders shared by VideoClips.
class VideoDecoderBudget : public QObject {
    Q_OBJECT
public:
    static VideoDecoderBudget& instance();
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);
    int inUse() const { return int(m_holders.size()); }
    int waiting() const { return int(m_waiting.size()); }

    // A clip on screen that wants to play: true when it holds (or now got) a
    // decoder; false when it waits for one.
    bool request(VideoClip* clip);
    // A clip that no longer wants a decoder now (scrolled away, paused):
    // given to a waiting clip when one waits, else kept until needed.
    void yield(VideoClip* clip);
    // A clip that goes or changes its source.
    void release(VideoClip* clip);

Q_SIGNALS:
    void changed();

private:
    VideoDecoderBudget() = default;
    void grantWaiting();
    int m_capacity = 4;
    QList<VideoClip*> m_holders;   // least recently granted first
    QList<VideoClip*> m_waiting;   // first come first served
};

namespace video_detail {
// A one-shot flag a coroutine can wait on.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        if (m_open) return;
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};
}  // namespace video_detail

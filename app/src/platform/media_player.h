#pragma once
// One player of the video engine (libmpv, loaded through MediaEngine).
//
// The native player is made on a worker thread (so that a slow engine never
// freezes the window) and configured without the engine's downloader hook,
// user scripts or user configuration. It opens only http(s) addresses and
// local files. A video output (software image or OpenGL framebuffer) is
// attached by the view that shows the player.
//
// Life cycle, in signals: initialised (native player exists and is
// configured) → [output attached] outputInitialised (the output knows the
// video's size) → firstFrame (a frame was drawn) … → disposed.
// Always release a player with disposePlayerSafely (widgets/media/video_player.h);
// a player destroyed without dispose releases its native part in the
// background.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {

// Whether the engine may open this address: http or https with a host, a
// file: URL or an absolute local path. Anything else (other schemes, bare
// names, relative paths) is refused.
bool isPlayableMediaAddress(const QString& address);

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool muted = false;
        bool looping = false;
        // Without a sound device the engine plays on a silent output (an
        // audio-only file would otherwise end at once).
        bool silentWithoutDevice = false;
    };
    // Starts creating the native player at once (on a worker thread). A
    // player whose engine cannot be loaded reports failed() and stays
    // uninitialised.
    explicit MediaPlayer(QObject* parent = nullptr);
    MediaPlayer(Options options, QObject* parent);
    ~MediaPlayer() override;

    bool isInitialised() const { return m_initialised; }
    // True while the native player exists or is being made (false once its
    // start failed or it was disposed).
    bool hasNative() const;
    bool hasVideoOutput() const { return m_output != Output::None; }
    bool isOutputInitialised() const { return m_outputInitialised; }
    bool hasFirstFrame() const { return m_firstFrame; }
    bool isDisposing() const { return m_disposing; }
    bool isDisposed() const { return m_disposed; }
    QString errorText() const { return m_error; }
    QString source() const { return m_source; }
    // The video's display size once known (empty before).
    QSize videoSize() const { return m_videoSize; }
    // Frames the engine stopped waiting for because the window did not draw
    // them in time (it keeps the last one as its current picture).
    qint64 framesGivenUp() const;
    // Times the engine stopped waiting for the window to draw (it waited for
    // the UI thread while the UI thread waited for it), since the player was made.
    int drawStalls() const { return m_drawStalls; }

    // Opens an address (replacing the current one). False, with failed(),
    // for an address the engine may not open. Before initialisation the
    // address is kept and opened once the player is ready.
    bool open(const QString& address, bool play = true);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Seconds played and the length of the file (0 while unknown).
    double position() const;
    double duration() const;
    // Moves to that second of the file.
    void seek(double seconds);
    void setMuted(bool muted);
    bool isMuted() const { return m_options.muted; }
    void setLooping(bool looping);
    // Crops the picture to fill the output instead of fitting it inside
    // (an OpenGL output; a software view crops when it paints).
    void setCropToFill(bool crop);

    // Software output: frames are drawn into softwareFrame() at the video's
    // size (at most maxSize, aspect kept). False when it cannot be attached.
    bool attachSoftwareOutput(QSize maxSize = QSize(1280, 720));
    QImage softwareFrame() const { return m_frame; }
    // OpenGL output: call with the view's context current. getProcAddress
    // resolves GL functions by name (ctx is handed back to it).
    using GlProcResolver = void* (*)(void* ctx, const char* name);
    bool attachGlOutput(GlProcResolver getProcAddress, void* ctx);
    // Draws the current frame into the bound framebuffer (GL output only,
    // context current). Height flipped for Qt's framebuffers.
    void renderGl(int fbo, int width, int height);
    // Releases the output (for GL with the context current). Dispose does
    // this for a software output.
    void detachOutput();

    // Releases the native player; completes once it is gone. Never throws.
    // The engine's own shutdown runs on a worker thread.
    QCoro::Task<void> dispose();

Q_SIGNALS:
    void initialised();
    void outputInitialised();
    void firstFrame();
    void frameReady();  // a new frame: a software output has it in softwareFrame(), a GL view repaints
    void fileLoaded();
    void playbackEnded();
    void failed(const QString& message);
    void disposed();

private:
    enum class Output { None, Software, Gl };
    struct Native;
    void createNative();
    void nativeReady(bool ok, const QString& error);
    void drainEvents();
    void onRenderUpdate();
    void checkOutputInitialised();
    void renderSoftware();
    void setFlag(const char* name, bool value);
    void loadPending();

    Options m_options;
    std::shared_ptr<Native> m_native;
    bool m_initialised = false;
    bool m_startFailed = false;
    bool m_outputInitialised = false;
    bool m_firstFrame = false;
    bool m_disposing = false;
    bool m_disposed = false;
    bool m_paused = false;
    bool m_crop = false;
    bool m_pendingPlay = true;
    QString m_source;
    QString m_pendingSource;
    QString m_error;
    Output m_output = Output::None;
    QSize m_swMax;
    QSize m_videoSize;
    QImage m_frame;
    qint64 m_framesGivenUpSeen = 0;
    int m_shownWidth = 0;   // the display size, as the engine's events tell it
    int m_shownHeight = 0;
    bool m_drawWaitsForSize = false;  // a frame came before its size
    int m_drawStalls = 0;
};

}  // namespace platform

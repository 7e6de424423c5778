// The OpenGL surface of video views. Part of the OpenGL video module
// (core/modules): Qt's OpenGL widgets are loaded by the first video view on
// a display with OpenGL, not at every start.

#include "widgets/media/video_player.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>

using platform::MediaPlayer;

namespace {

// ctx is the QOpenGLContext that attach() passes along with this function, so each name is looked
// up in the context the surface draws with.
void* glProc(void* ctx, const char* name) {
    auto* context = static_cast<QOpenGLContext*>(ctx);
    return reinterpret_cast<void*>(context->getProcAddress(QByteArray(name)));
}

// The OpenGL surface: the engine draws straight into the widget's framebuffer.
class GlVideoSurface final : public QOpenGLWidget, public VideoGlSurface {
public:
    explicit GlVideoSurface(QWidget* parent) : QOpenGLWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ~GlVideoSurface() override { setPlayer(nullptr); }

    QWidget* widget() override { return this; }
    void setPlayer(MediaPlayer* player) override {
        if (m_player == player) return;
        if (m_player) {
            QObject::disconnect(m_player, nullptr, this, nullptr);
            // The detach needs this widget's context current, just as the attach did. A player
            // destroyed earlier already reads as null through the QPointer and skips this whole
            // block.
            if (m_attached && context()) {
                makeCurrent();
                m_player->detachOutput();
                doneCurrent();
            }
        }
        m_attached = false;
        m_player = player;
        if (!m_player) return;
        QObject::connect(m_player, &MediaPlayer::frameReady, this, [this] { update(); });
        QObject::connect(m_player, &MediaPlayer::initialised, this, [this] { attach(); });
        // The player and the GL context become ready in either order. attach() is therefore tried
        // here, on initialised and from initializeGL(), and its guard makes the early calls
        // harmless.
        attach();
    }

protected:
    void initializeGL() override { attach(); }
    void paintGL() override {
        const qreal dpr = devicePixelRatioF();
        if (m_player && m_attached) {
            // The engine gets the widget's own framebuffer and its size in device pixels: 640 x
            // 360 at a ratio of 1.5 becomes 960 x 540.
            m_player->renderGl(int(defaultFramebufferObject()), int(width() * dpr), int(height() * dpr));
        } else {
            auto* f = context()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
        }
    }

private:
    void attach() {
        if (m_attached || !m_player || !m_player->isInitialised() || !context() || !isValid()) return;
        makeCurrent();
        m_attached = m_player->attachGlOutput(&glProc, context());
        doneCurrent();
        update();
    }
    QPointer<MediaPlayer> m_player;
    bool m_attached = false;
};

}  // namespace

// C linkage keeps the name unmangled, because VideoView looks it up as a string; name and
// signature must match the lookup there.
extern "C" Q_DECL_EXPORT VideoGlSurface* movaraCreateGlVideoSurface(QWidget* parent) { return new GlVideoSurface(parent); }

#include "platform/media_player.h"

#include "core/log.h"
#include "platform/media_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The engine's functions, resolved once from the loaded library.
struct MpvApi {
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&mpv_set_option_string) setOptionString = nullptr;
    decltype(&mpv_command) command = nullptr;
    decltype(&mpv_set_property_string) setPropertyString = nullptr;
    decltype(&mpv_get_property) getProperty = nullptr;
    decltype(&mpv_wait_event) waitEvent = nullptr;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&mpv_error_string) errorString = nullptr;
    decltype(&mpv_render_context_create) renderCreate = nullptr;
    decltype(&mpv_render_context_set_update_callback) renderSetUpdateCallback = nullptr;
    decltype(&mpv_render_context_update) renderUpdate = nullptr;
    decltype(&mpv_render_context_render) renderRender = nullptr;
    decltype(&mpv_render_context_free) renderFree = nullptr;
    decltype(&mpv_observe_property) observeProperty = nullptr;
    decltype(&mpv_request_log_messages) requestLogMessages = nullptr;

    bool complete() const {
        return create && initialize && terminateDestroy && setOptionString && command && setPropertyString &&
               getProperty && waitEvent && setWakeupCallback && errorString && renderCreate &&
               renderSetUpdateCallback && renderUpdate && renderRender && renderFree && observeProperty &&
               requestLogMessages;
    }
};

// Loads the engine on the UI thread (MediaEngine is not thread-safe).
// Raises MediaEngineError when it is missing or incomplete.
const MpvApi& mpvApi() {
    static MpvApi api;
    if (api.complete()) return api;
    MediaEngine& engine = mediaEngine();
    if (!engine.isInitialized()) engine.ensureInitialized(libmpvPathForThisPlatform());
    engine.load();
    auto get = [&](auto& fn, const char* name) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(engine.resolve(name)); };
    get(api.create, "mpv_create");
    get(api.initialize, "mpv_initialize");
    get(api.terminateDestroy, "mpv_terminate_destroy");
    get(api.setOptionString, "mpv_set_option_string");
    get(api.command, "mpv_command");
    get(api.setPropertyString, "mpv_set_property_string");
    get(api.getProperty, "mpv_get_property");
    get(api.waitEvent, "mpv_wait_event");
    get(api.setWakeupCallback, "mpv_set_wakeup_callback");
    get(api.errorString, "mpv_error_string");
    get(api.renderCreate, "mpv_render_context_create");
    get(api.renderSetUpdateCallback, "mpv_render_context_set_update_callback");
    get(api.renderUpdate, "mpv_render_context_update");
    get(api.renderRender, "mpv_render_context_render");
    get(api.renderFree, "mpv_render_context_free");
    get(api.observeProperty, "mpv_observe_property");
    get(api.requestLogMessages, "mpv_request_log_messages");
    if (!api.complete()) throw MediaEngineError("the media library lacks the render interface");
    return api;
}

QString mpvError(const MpvApi& api, int code) {
    return QString::fromUtf8(api.errorString(code));
}

// How long the application, as it goes, waits for the engine's starts and
// shutdowns still under way (a hanging engine is left to the process exit).
constexpr int kEngineExitWaitMs = 10000;

}  // namespace

bool isPlayableMediaAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return false;
    if (QDir::isAbsolutePath(text) && !text.contains(QLatin1String("://"))) return true;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("file")) return url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile());
    return false;
}

// What the engine's threads may touch: the handle, the render context and,
// under the lock, the player to wake. It outlives the player until the
// engine has shut down.
struct MediaPlayer::Native {
    std::mutex mutex;
    MediaPlayer* owner = nullptr;  // cleared (under the lock) when the player lets go
    mpv_handle* handle = nullptr;
    mpv_render_context* render = nullptr;
    bool glRender = false;  // the render context needs its view's GL context to be freed
    std::atomic_bool eventsQueued{false};
    std::atomic_bool renderQueued{false};

    // The engine's starts and shutdowns run on this pool, never on threads
    // of their own left to run: the application waits for them as it goes
    // (finishEngineWork), so no engine thread still runs, nor posts to the
    // application object, while the process takes its objects, libraries
    // and heap down.
    static QThreadPool& pool() {
        static QThreadPool* pool = [] {
            auto* p = new QThreadPool;  // never deleted: a hanging engine may hold one of its threads at exit
            p->setMaxThreadCount(64);   // a hanging engine holds only its own thread
            qAddPostRoutine(&Native::finishEngineWork);
            return p;
        }();
        return *pool;
    }
    // Every native made, to shut down at exit those whose player is still there.
    static std::mutex& registryMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::weak_ptr<Native>>& registry() {
        static auto* natives = new std::vector<std::weak_ptr<Native>>;
        return *natives;
    }
    static void remember(const std::shared_ptr<Native>& native) {
        std::lock_guard lock(registryMutex());
        std::vector<std::weak_ptr<Native>>& all = registry();
        std::erase_if(all, [](const std::weak_ptr<Native>& n) { return n.expired(); });
        all.push_back(native);
    }
    // Run as the application goes (its destructor, on the UI thread): the
    // natives of players still there are shut down, then the pool's work
    // is waited for, bounded.
    static void finishEngineWork() {
        const QDeadlineTimer deadline(kEngineExitWaitMs);
        pool().waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));  // starts under way end first
        std::vector<std::shared_ptr<Native>> live;
        {
            std::lock_guard lock(registryMutex());
            for (const std::weak_ptr<Native>& n : registry())
                if (std::shared_ptr<Native> native = n.lock()) live.push_back(std::move(native));
        }
        for (const std::shared_ptr<Native>& native : live) {
            bool held = false;
            {
                std::lock_guard lock(native->mutex);
                held = native->owner != nullptr;
            }
            if (!held) continue;  // already shut down, or being shut down
            if (native->glRender && native->render) {
                // Its view's GL context is gone: the context cannot be freed,
                // and the engine may not be destroyed before it.
                std::lock_guard lock(native->mutex);
                native->owner = nullptr;
                continue;
            }
            shutDown(native, true, {});
        }
        if (!pool().waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))))
            core::logLine(QStringLiteral("[VIDEO] ") + QStringLiteral("the video engine was still shutting down at exit"));
    }

    static void onWakeup(void* data) {
        auto* self = static_cast<Native*>(data);
        std::lock_guard lock(self->mutex);
        if (!self->owner || self->eventsQueued.exchange(true)) return;
        MediaPlayer* owner = self->owner;
        QMetaObject::invokeMethod(owner, [owner] { owner->drainEvents(); }, Qt::QueuedConnection);
    }
    static void onRenderUpdate(void* data) {
        auto* self = static_cast<Native*>(data);
        std::lock_guard lock(self->mutex);
        if (!self->owner || self->renderQueued.exchange(true)) return;
        MediaPlayer* owner = self->owner;
        QMetaObject::invokeMethod(owner, [owner] { owner->onRenderUpdate(); }, Qt::QueuedConnection);
    }

    // Engine shutdown, off the UI thread: a hanging engine holds only its
    // own thread. `done` runs on the UI thread afterwards.
    static void shutDown(std::shared_ptr<Native> native, bool freeRender, std::function<void()> done) {
        {
            std::lock_guard lock(native->mutex);
            native->owner = nullptr;
        }
        const MpvApi* api = nullptr;
        try {
            api = &mpvApi();
        } catch (...) {
        }
        pool().start([native, api, freeRender, done = std::move(done)]() mutable {
            if (api) {
                if (native->render && freeRender) {
                    api->renderFree(native->render);
                    native->render = nullptr;
                }
                mpv_handle* handle = nullptr;
                {
                    std::lock_guard lock(native->mutex);
                    std::swap(handle, native->handle);
                }
                if (handle) {
                    api->setWakeupCallback(handle, nullptr, nullptr);
                    api->terminateDestroy(handle);
                }
            }
            if (done) QMetaObject::invokeMethod(qApp, std::move(done), Qt::QueuedConnection);
        });
    }
};

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(Options{}, parent) {}

MediaPlayer::MediaPlayer(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_native(std::make_shared<Native>()) {
    m_native->owner = this;
    Native::remember(m_native);
    createNative();
}

MediaPlayer::~MediaPlayer() {
    if (m_disposed || m_disposing) return;
    if (m_output == Output::Gl && m_native->render) {
        // The GL view frees its context with its GL context current; one still
        // attached here cannot be freed safely and is left to the engine's exit.
        core::logLine(QStringLiteral("[VIDEO] ") + QStringLiteral("player destroyed with an OpenGL output attached"));
        m_native->render = nullptr;
    }
    Native::shutDown(m_native, true, {});
}

bool MediaPlayer::hasNative() const {
    return !m_startFailed && !m_disposed;
}

void MediaPlayer::createNative() {
    const MpvApi* api = nullptr;
    try {
        api = &mpvApi();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(this, [this, message] { nativeReady(false, message); }, Qt::QueuedConnection);
        return;
    }
    const Options options = m_options;
    std::shared_ptr<Native> native = m_native;
    Native::pool().start([native, api, options]() {
        mpv_handle* handle = api->create();
        QString error;
        if (!handle) {
            error = QStringLiteral("the video engine could not create a player");
        } else {
            // Only what a video view needs: no downloader hook, no scripts, no
            // user configuration, no terminal, keyboard or on-screen controls.
            const std::pair<const char*, const char*> settings[] = {
                {"vo", "libmpv"},          {"ytdl", "no"},           {"load-scripts", "no"},
                {"config", "no"},          {"terminal", "no"},       {"input-default-bindings", "no"},
                {"input-vo-keyboard", "no"}, {"osc", "no"},          {"idle", "yes"},
                {"hwdec", "no"},           {"keep-open", "no"},      {"audio-display", "no"},
                {"load-unsafe-playlists", "no"}, {"network-timeout", "20"},
                // Frames are handed to the view when they are due, not ahead
                // of time: otherwise every draw on the UI thread blocks until
                // its frame's time comes (up to a frame's length per frame).
                {"video-timing-offset", "0"},
                {"mute", options.muted ? "yes" : "no"}, {"loop-file", options.looping ? "inf" : "no"},
            };
            for (const auto& [name, value] : settings) api->setOptionString(handle, name, value);
            if (options.silentWithoutDevice) api->setOptionString(handle, "ao", "pipewire,pulse,alsa,jack,null");
            // Optional built-in helpers of newer engines; absent ones are fine.
            for (const char* name : {"load-stats-overlay", "load-osd-console", "load-auto-profiles", "load-select",
                                     "load-console", "load-commands", "load-context-menu", "load-positioning"}) {
                api->setOptionString(handle, name, "no");
            }
            const int rc = api->initialize(handle);
            if (rc < 0) {
                error = QStringLiteral("the video engine did not start: ") + mpvError(*api, rc);
                api->terminateDestroy(handle);
                handle = nullptr;
            }
        }
        bool orphaned = false;
        {
            std::lock_guard lock(native->mutex);
            if (native->owner) {
                native->handle = handle;
                MediaPlayer* owner = native->owner;
                QMetaObject::invokeMethod(
                    owner, [owner, ok = handle != nullptr, error] { owner->nativeReady(ok, error); }, Qt::QueuedConnection);
            } else {
                orphaned = handle != nullptr;
            }
        }
        // The player went while the engine started: its shutdown found no
        // handle yet, so release it here (already off the UI thread).
        if (orphaned) api->terminateDestroy(handle);
    });
}

void MediaPlayer::nativeReady(bool ok, const QString& error) {
    if (m_disposing) return;
    if (!ok) {
        m_startFailed = true;
        m_error = error;
        core::logLine(QStringLiteral("[VIDEO] ") + error);
        Q_EMIT failed(error);
        return;
    }
    const MpvApi& api = mpvApi();
    api.setWakeupCallback(m_native->handle, &Native::onWakeup, m_native.get());
    // The UI thread draws the frames, so it may not wait for the engine while
    // the engine waits for a draw (a video's start): the size comes with the
    // engine's events instead of being read. The engine's word that it gave
    // up waiting for a draw comes with its messages.
    api.observeProperty(m_native->handle, 0, "dwidth", MPV_FORMAT_INT64);
    api.observeProperty(m_native->handle, 0, "dheight", MPV_FORMAT_INT64);
    api.requestLogMessages(m_native->handle, "v");
    m_initialised = true;
    if (m_crop) setCropToFill(true);
    if (m_output == Output::Software) attachSoftwareOutput(m_swMax);
    Q_EMIT initialised();
    loadPending();
}

void MediaPlayer::loadPending() {
    if (!m_initialised || m_pendingSource.isEmpty()) return;
    const QByteArray address = m_pendingSource.toUtf8();
    m_pendingSource.clear();
    const MpvApi& api = mpvApi();
    setFlag("pause", !m_pendingPlay);
    const char* args[] = {"loadfile", address.constData(), "replace", nullptr};
    const int rc = api.command(m_native->handle, args);
    if (rc < 0) {
        m_error = mpvError(api, rc);
        Q_EMIT failed(m_error);
    }
}

bool MediaPlayer::open(const QString& address, bool play) {
    if (m_disposing) return false;
    if (!isPlayableMediaAddress(address)) {
        m_error = QStringLiteral("address refused: only http(s) links and local files are played");
        core::logLine(QStringLiteral("[VIDEO] ") + m_error);
        Q_EMIT failed(m_error);
        return false;
    }
    QString target = address.trimmed();
    if (QDir::isAbsolutePath(target) && !target.contains(QLatin1String("://"))) target = QDir::cleanPath(target);
    m_source = target;
    m_pendingSource = target;
    m_pendingPlay = play;
    m_paused = !play;
    m_firstFrame = false;
    m_error.clear();
    loadPending();
    return true;
}

void MediaPlayer::setFlag(const char* name, bool value) {
    if (!m_initialised || m_disposing) return;
    mpvApi().setPropertyString(m_native->handle, name, value ? "yes" : "no");
}

double MediaPlayer::position() const {
    if (!m_initialised || m_disposing || !m_native->handle) return 0.0;
    double value = 0.0;
    if (mpvApi().getProperty(m_native->handle, "time-pos", MPV_FORMAT_DOUBLE, &value) < 0) return 0.0;
    return std::max(0.0, value);
}

double MediaPlayer::duration() const {
    if (!m_initialised || m_disposing || !m_native->handle) return 0.0;
    double value = 0.0;
    if (mpvApi().getProperty(m_native->handle, "duration", MPV_FORMAT_DOUBLE, &value) < 0) return 0.0;
    return std::max(0.0, value);
}

void MediaPlayer::seek(double seconds) {
    if (!m_initialised || m_disposing || !m_native->handle) return;
    const QByteArray target = QByteArray::number(std::max(0.0, seconds), 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute", nullptr};
    mpvApi().command(m_native->handle, args);
}

void MediaPlayer::setPaused(bool paused) {
    m_paused = paused;
    m_pendingPlay = !paused;
    setFlag("pause", paused);
}

void MediaPlayer::setMuted(bool muted) {
    m_options.muted = muted;
    setFlag("mute", muted);
}

void MediaPlayer::setLooping(bool looping) {
    m_options.looping = looping;
    if (!m_initialised || m_disposing) return;
    mpvApi().setPropertyString(m_native->handle, "loop-file", looping ? "inf" : "no");
}

void MediaPlayer::setCropToFill(bool crop) {
    m_crop = crop;
    if (!m_initialised || m_disposing) return;
    mpvApi().setPropertyString(m_native->handle, "panscan", crop ? "1.0" : "0.0");
}

bool MediaPlayer::attachSoftwareOutput(QSize maxSize) {
    if (m_disposing || m_output == Output::Gl) return false;
    m_output = Output::Software;
    m_swMax = maxSize.isValid() ? maxSize : QSize(1280, 720);
    if (!m_initialised || m_native->render) return true;  // made once the player is ready
    const MpvApi& api = mpvApi();
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rc = api.renderCreate(&m_native->render, m_native->handle, params);
    if (rc < 0) {
        m_native->render = nullptr;
        m_output = Output::None;
        m_error = QStringLiteral("software video output unavailable: ") + mpvError(api, rc);
        Q_EMIT failed(m_error);
        return false;
    }
    api.renderSetUpdateCallback(m_native->render, &Native::onRenderUpdate, m_native.get());
    checkOutputInitialised();
    return true;
}

bool MediaPlayer::attachGlOutput(GlProcResolver getProcAddress, void* ctx) {
    if (m_disposing || !m_initialised || m_native->render) return false;
    const MpvApi& api = mpvApi();
    mpv_opengl_init_params gl{getProcAddress, ctx};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rc = api.renderCreate(&m_native->render, m_native->handle, params);
    if (rc < 0) {
        m_native->render = nullptr;
        return false;
    }
    m_output = Output::Gl;
    m_native->glRender = true;
    api.renderSetUpdateCallback(m_native->render, &Native::onRenderUpdate, m_native.get());
    checkOutputInitialised();
    return true;
}

void MediaPlayer::detachOutput() {
    if (m_native->render) {
        const MpvApi& api = mpvApi();
        api.renderSetUpdateCallback(m_native->render, nullptr, nullptr);
        api.renderFree(m_native->render);
        m_native->render = nullptr;
    }
    m_native->glRender = false;
    m_output = Output::None;
}

void MediaPlayer::renderGl(int fbo, int width, int height) {
    if (m_output != Output::Gl || !m_native->render) return;
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpvApi().renderRender(m_native->render, params);
    if (m_outputInitialised && !m_firstFrame) {
        m_firstFrame = true;
        Q_EMIT firstFrame();
    }
}

void MediaPlayer::checkOutputInitialised() {
    if (m_outputInitialised || !m_native->render || !m_initialised) return;
    if (m_videoSize.isEmpty()) return;
    m_outputInitialised = true;
    Q_EMIT outputInitialised();
}

void MediaPlayer::drainEvents() {
    m_native->eventsQueued = false;
    if (m_disposing || !m_native->handle) return;
    const MpvApi& api = mpvApi();
    for (;;) {
        mpv_event* event = api.waitEvent(m_native->handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            Q_EMIT fileLoaded();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            if (!property || property->format != MPV_FORMAT_INT64 || !property->data) break;
            const int64_t value = *static_cast<int64_t*>(property->data);
            if (value <= 0 || value > 1 << 16) break;
            if (qstrcmp(property->name, "dwidth") == 0) m_shownWidth = int(value);
            else if (qstrcmp(property->name, "dheight") == 0) m_shownHeight = int(value);
            if (m_shownWidth <= 0 || m_shownHeight <= 0) break;
            m_videoSize = QSize(m_shownWidth, m_shownHeight);
            checkOutputInitialised();
            if (m_drawWaitsForSize && m_output == Output::Software) {
                m_drawWaitsForSize = false;
                renderSoftware();
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<mpv_event_log_message*>(event->data);
            if (message && message->prefix && message->text && qstrcmp(message->prefix, "vo/libmpv") == 0 &&
                std::strstr(message->text, "stuck")) {
                ++m_drawStalls;
                core::logLine(QStringLiteral("[VIDEO] ") + QStringLiteral("the engine gave up waiting for a draw of ") + m_source);
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                m_error = mpvError(api, end->error);
                core::logLine(QStringLiteral("[VIDEO] ") + QStringLiteral("cannot play ") + m_source + QStringLiteral(": ") + m_error);
                Q_EMIT failed(m_error);
            } else if (end && end->reason == MPV_END_FILE_REASON_EOF) {
                Q_EMIT playbackEnded();
            }
            break;
        }
        default:
            break;
        }
        if (m_disposing) return;
    }
}

qint64 MediaPlayer::framesGivenUp() const {
    if (!m_initialised || m_disposing || !m_native->handle) return 0;
    int64_t count = 0;
    if (mpvApi().getProperty(m_native->handle, "frame-drop-count", MPV_FORMAT_INT64, &count) < 0) return 0;
    return count;
}

void MediaPlayer::onRenderUpdate() {
    m_native->renderQueued = false;
    if (m_disposing || !m_native->render) return;
    const uint64_t flags = mpvApi().renderUpdate(m_native->render);
    bool draw = flags & MPV_RENDER_UPDATE_FRAME;
    if (!draw) {
        // The engine waits a fifth of a second for its new frame to be drawn;
        // when the window answers later (a busy machine) it keeps the frame as
        // its current picture and, paused or at a last frame, sends no other.
        // Drawing without a new frame draws that kept one.
        const qint64 givenUp = framesGivenUp();
        draw = givenUp > m_framesGivenUpSeen;
        m_framesGivenUpSeen = givenUp;
    }
    if (!draw) return;
    if (m_output == Output::Software) {
        renderSoftware();
    } else {
        Q_EMIT frameReady();  // the GL view repaints and calls renderGl
    }
}

void MediaPlayer::renderSoftware() {
    checkOutputInitialised();
    if (m_videoSize.isEmpty()) {
        // A frame before its size: taken without drawing, so that the engine
        // goes on (and tells the size); drawn, as the kept frame, once it did.
        int skip = 1;
        mpv_render_param skipParams[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpvApi().renderRender(m_native->render, skipParams);
        m_drawWaitsForSize = true;
        return;
    }
    m_drawWaitsForSize = false;
    const QSize size = m_videoSize.scaled(m_swMax.boundedTo(m_videoSize), Qt::KeepAspectRatio).expandedTo(QSize(2, 2));
    if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_RGBX8888);
    int dims[2] = {size.width(), size.height()};
    size_t stride = size_t(m_frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dims},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpvApi().renderRender(m_native->render, params) < 0) return;
    Q_EMIT frameReady();
    if (!m_firstFrame) {
        m_firstFrame = true;
        Q_EMIT firstFrame();
    }
}

QCoro::Task<void> MediaPlayer::dispose() {
    if (m_disposed) co_return;
    if (m_disposing) {
        co_await qCoro(this, &MediaPlayer::disposed);
        co_return;
    }
    m_disposing = true;
    m_pendingSource.clear();
    if (m_output == Output::Gl) detachOutput();  // the GL view normally did this already
    QPointer<MediaPlayer> self(this);
    Native::shutDown(m_native, true, [self] {
        if (!self) return;
        self->m_disposed = true;
        self->m_frame = QImage();
        Q_EMIT self->disposed();
    });
    co_await qCoro(this, &MediaPlayer::disposed);
}

}  // namespace platform

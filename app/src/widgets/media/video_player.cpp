/*
 * Creates media players, shows them, shares them out among clips and retires them. A VideoClip
 * turns its visibility and its wish to play into requests to the process-wide VideoDecoderBudget,
 * which answers through grant() and releaseDecoder(); a clip has a player only between those two
 * calls. The player's picture reaches the screen through a VideoView, either on an OpenGL surface
 * or as software frames painted by the view. A player given up goes to disposePlayerSafely(),
 * which lets its start-up finish in the background, within a time limit, before disposing of it.
 */
#include "widgets/media/video_player.h"

#include "core/clock.h"
#include "core/modules.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QTimer>

#include <qcoro/qcorosignal.h>

using platform::MediaPlayer;

// ---- life cycle -----------------------------------------------------------

MediaPlayer* createPlayer(MediaPlayer::Options options) {
    return new MediaPlayer(options, nullptr);
}

namespace {

using PlayerFlag = bool (MediaPlayer::*)() const;
using PlayerSignal = void (MediaPlayer::*)();

// Waits until the player's flag is set (its signal fires), the player
// fails, is disposed or goes.
QCoro::Task<void> waitForPlayer(QPointer<MediaPlayer> player, PlayerFlag flag, PlayerSignal signal) {
    // The flag is tested before connecting, because a signal that has already fired would not open
    // the gate.
    if (!player || (player.data()->*flag)()) co_return;
    video_detail::Gate gate;
    QObject::connect(player.data(), signal, &gate, &video_detail::Gate::open);
    QObject::connect(player.data(), &MediaPlayer::failed, &gate, &video_detail::Gate::open);
    QObject::connect(player.data(), &MediaPlayer::disposed, &gate, &video_detail::Gate::open);
    QObject::connect(player.data(), &QObject::destroyed, &gate, &video_detail::Gate::open);
    co_await qCoro(&gate, &video_detail::Gate::opened);
}

}  // namespace

// Runs wait against a time limit, then dispose. Either function may be empty and is then skipped;
// exceptions from both are swallowed, so a failed wait still leads to the disposal.
QCoro::Task<void> disposeWhenReady(std::function<QCoro::Task<void>()> dispose, std::function<QCoro::Task<void>()> wait) {
    if (wait) {
        auto gate = std::make_unique<video_detail::Gate>();
        // The gate belongs to this coroutine, while the two helpers below may outlast it. They
        // hold only a guarded pointer, and the loser finds it null.
        QPointer<video_detail::Gate> guard(gate.get());
        // The limit runs on its own: it opens the gate when the time passes or
        // its clock goes (a test's clock, after the test: the time can no
        // longer pass), and ends with the gate.
        [](QPointer<video_detail::Gate> g) -> QCoro::Task<void> {
            // The helpers take parameters instead of captures: the lambda object is gone after the
            // call statement, but parameters live on in the coroutine frame across suspensions.
            if (!g) co_return;
            core::Clock& clock = core::Clock::instance();
            co_await clock.sleepFor(kPlayerStartWaitLimitMs, g.data());
            if (g) g->open();
        }(guard);
        // The wait runs on its own; whichever ends first (it or the limit) opens the gate.
        [](std::function<QCoro::Task<void>()> action, QPointer<video_detail::Gate> g) -> QCoro::Task<void> {
            try {
                co_await action();
            } catch (...) {
            }
            if (g) g->open();
        }(std::move(wait), guard);
        // A helper that finishes without suspending has opened the gate by now, and waiting for
        // its signal would then miss it.
        if (!gate->isOpen()) co_await qCoro(gate.get(), &video_detail::Gate::opened);
    }
    if (dispose) {
        try {
            co_await dispose();
        } catch (...) {
        }
    }
}

// Returns without waiting for the disposal; the caller must drop its own use of the player first,
// as releaseDecoder() does.
void disposePlayerSafely(MediaPlayer* player) {
    if (!player) return;
    player->setParent(nullptr);  // held here until disposed
    QPointer<MediaPlayer> held(player);
    // Read before the first suspension, so the settling pause at the end of the wait depends on
    // the output the player had when it was handed in.
    const bool outputAtStart = player->hasVideoOutput();
    std::function<QCoro::Task<void>()> wait;
    if (player->hasNative()) {
        wait = [held, outputAtStart]() -> QCoro::Task<void> {
            co_await waitForPlayer(held, &MediaPlayer::isInitialised, &MediaPlayer::initialised);
            if (held && held->hasVideoOutput()) {
                co_await waitForPlayer(held, &MediaPlayer::isOutputInitialised, &MediaPlayer::outputInitialised);
            }
            if (outputAtStart && held) co_await core::Clock::instance().sleepFor(kPlayerOutputSettleMs, held.data());
        };
    }
    auto dispose = [held]() -> QCoro::Task<void> {
        if (!held) co_return;
        co_await held->dispose();
        // The player may go during the await, hence the second test. deleteLater() leaves the
        // deletion to the event loop instead of doing it inside calls that may still be on the
        // stack.
        if (held) held->deleteLater();
    };
    [](std::function<QCoro::Task<void>()> d, std::function<QCoro::Task<void>()> w) -> QCoro::Task<void> {
        co_await disposeWhenReady(std::move(d), std::move(w));
    }(std::move(dispose), std::move(wait));
}

// ---- views ----------------------------------------------------------------

bool videoViewsUseOpenGl() {
    // Worked out once, on the first call, and kept: later changes to the environment variable have
    // no effect. The first call needs the application object, since it asks for the platform name
    // and creates a context.
    static const bool gl = [] {
        if (qEnvironmentVariableIntValue("MOVARA_VIDEO_SOFTWARE") == 1) return false;
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
        QOpenGLContext probe;
        if (!probe.create()) return false;
        QOffscreenSurface surface;
        surface.setFormat(probe.format());
        surface.create();
        // A context that can be created may still fail to become current, so it is tried on a real
        // surface.
        const bool ok = surface.isValid() && probe.makeCurrent(&surface);
        if (ok) probe.doneCurrent();
        return ok;
    }();
    return gl;
}

namespace {

// Centres the picture in the area, keeping its shape. For 1920 x 1080 in a 400 x 400 area, fitting
// gives 400 x 225 with bars of 87.5 above and below; cropping gives about 711 x 400, starting at x
// -156, so callers set a clip. An empty picture size yields the area itself.
QRectF videoFitted(QSizeF picture, const QRectF& area, bool crop) {
    if (picture.isEmpty()) return area;
    const QSizeF size = picture.scaled(area.size(), crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("videoView"));
    if (videoViewsUseOpenGl()) {
        using MakeSurface = VideoGlSurface*(QWidget*);
        // When the module gives no function, m_gl stays null and the view falls back to software
        // frames.
        if (auto* make = core::moduleFunction<MakeSurface>("AppVideoGl", "movaraCreateGlVideoSurface")) {
            m_surface = make(this);
            m_gl = m_surface->widget();
        }
    }
    setAttribute(Qt::WA_OpaquePaintEvent, m_gl != nullptr);
}

VideoView::~VideoView() {
    // Qt deletes child widgets after this body, so the surface still exists when it is told to let
    // go of the player.
    detach();
}

void VideoView::detach() {
    if (m_gl) m_surface->setPlayer(nullptr);
    if (m_player) QObject::disconnect(m_player, nullptr, this, nullptr);
    m_player = nullptr;
}

void VideoView::setPlayer(MediaPlayer* player) {
    if (m_player == player) return;
    detach();
    m_player = player;
    if (m_player) {
        m_player->setCropToFill(m_crop);
        if (m_gl) {
            m_surface->setPlayer(m_player);
        } else {
            const qreal dpr = devicePixelRatioF();
            // Twice the view's device size, kept between 320 x 180 and 1280 x 720: a 300 x 200
            // view at ratio 1 asks for 600 x 400, a 100 x 50 one for 320 x 180. It is set only
            // here and does not follow later resizes, so the view should have its geometry before
            // it gets a player.
            m_player->attachSoftwareOutput(QSize(1280, 720).boundedTo((size() * dpr * 2).expandedTo(QSize(320, 180))));
            connect(m_player, &MediaPlayer::frameReady, this, [this] { update(); });
        }
    }
    update();
}

void VideoView::setCropToFill(bool crop) {
    m_crop = crop;
    if (m_player) m_player->setCropToFill(crop);
    update();
}

QImage VideoView::currentFrame() const {
    return m_player ? m_player->softwareFrame() : QImage();
}

void VideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_gl) m_gl->setGeometry(rect());
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_gl) return;
    const QImage frame = currentFrame();
    if (frame.isNull()) return;  // what lies under shows until the first frame
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(videoFitted(frame.size(), QRectF(rect()), m_crop), frame);
}

// ---- clips and the decoder budget ------------------------------------------

VideoDecoderBudget& VideoDecoderBudget::instance() {
    // Being never destroyed, it is still there for the destructors of clips that go late in the
    // shutdown.
    static auto* budget = new VideoDecoderBudget();  // lives for the process
    return *budget;
}

void VideoDecoderBudget::setCapacity(int capacity) {
    // At least one decoder remains. Going from 4 to 2 takes the two latest holders; those still on
    // screen and wanting to play join the end of the queue.
    m_capacity = std::max(1, capacity);
    while (int(m_holders.size()) > m_capacity) {
        VideoClip* clip = m_holders.takeLast();  // the latest granted give way first
        clip->releaseDecoder();
        if (clip->isOnScreen() && clip->wantsToPlay()) m_waiting.append(clip);
    }
    grantWaiting();
}

// Returns true when the clip holds a decoder on return; asking again while holding one changes
// nothing. With no room, at most one idle holder is evicted, and if there is none the clip joins
// the queue once.
bool VideoDecoderBudget::request(VideoClip* clip) {
    if (m_holders.contains(clip)) return true;
    if (int(m_holders.size()) >= m_capacity) {
        // Take the place of a clip that holds a decoder but is not playing.
        for (VideoClip* holder : std::as_const(m_holders)) {
            if (!holder->isOnScreen() || !holder->wantsToPlay()) {
                m_holders.removeOne(holder);
                holder->releaseDecoder();
                // The list has just been changed, so the loop must not go on; one freed place is
                // enough.
                break;
            }
        }
    }
    if (int(m_holders.size()) < m_capacity) {
        m_waiting.removeOne(clip);
        m_holders.append(clip);
        clip->grant();
        Q_EMIT changed();
        return true;
    }
    if (!m_waiting.contains(clip)) m_waiting.append(clip);
    Q_EMIT changed();
    return false;
}

void VideoDecoderBudget::yield(VideoClip* clip) {
    m_waiting.removeOne(clip);
    // With nobody waiting, an idle clip keeps its paused player and can resume without opening the
    // source again.
    if (m_holders.contains(clip) && !m_waiting.isEmpty()) {
        m_holders.removeOne(clip);
        clip->releaseDecoder();
        grantWaiting();
    }
    Q_EMIT changed();
}

// Unlike yield(), this takes the decoder back even when no clip waits. It also removes the clip
// from both lists, which its destructor relies on.
void VideoDecoderBudget::release(VideoClip* clip) {
    m_waiting.removeOne(clip);
    if (m_holders.removeOne(clip)) clip->releaseDecoder();
    grantWaiting();
    Q_EMIT changed();
}

void VideoDecoderBudget::grantWaiting() {
    // First come, first served. The clip is listed as a holder before grant() runs, so a request
    // made from there already finds it.
    while (int(m_holders.size()) < m_capacity && !m_waiting.isEmpty()) {
        VideoClip* next = m_waiting.takeFirst();
        m_holders.append(next);
        next->grant();
    }
}

VideoClip::VideoClip(QWidget* parent) : VideoClip(Options{}, parent) {}

VideoClip::VideoClip(Options options, QWidget* parent) : QWidget(parent), m_options(options) {
    setObjectName(QStringLiteral("videoClip"));
    m_wantsToPlay = options.autoplay;
    m_view = new VideoView(this);
    m_view->setCropToFill(options.cropToFill);
    m_view->hide();
}

VideoClip::~VideoClip() {
    // Must come while m_view and the player still exist, since releaseDecoder() uses both.
    VideoDecoderBudget::instance().release(this);
    for (const auto& w : std::as_const(m_watched)) {
        if (w) w->removeEventFilter(this);
    }
}

void VideoClip::setSource(const QString& url) {
    const QString trimmed = url.trimmed();
    // The same address is ignored unless it failed; setting it again then serves as a retry.
    if (trimmed == m_source && m_state != State::Failed) return;
    VideoDecoderBudget::instance().release(this);
    m_source = trimmed;
    // Cleared after the release, because releaseDecoder() saves the old video's last frame here.
    m_still = QImage();
    m_error.clear();
    if (m_source.isEmpty()) {
        setState(State::Empty);
    } else if (!platform::isPlayableMediaAddress(m_source)) {
        fail(QStringLiteral("address refused"));
    } else {
        setState(State::Paused);
        scheduleCheck();
    }
    update();
}

void VideoClip::setPlaying(bool playing) {
    m_wantsToPlay = playing;
    scheduleCheck();
}

void VideoClip::setMuted(bool muted) {
    m_options.muted = muted;
    if (m_player) m_player->setMuted(muted);
}

void VideoClip::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void VideoClip::fail(const QString& message) {
    m_error = message;
    setState(State::Failed);
    Q_EMIT failed(message);
    update();
}

void VideoClip::grant() {
    if (m_player || m_source.isEmpty()) return;
    m_player = createPlayer({m_options.muted, m_options.looping});
    m_player->setParent(this);
    connect(m_player, &MediaPlayer::firstFrame, this, [this] {
        m_view->show();
        update();
        // Only a starting clip changes state here. If it was paused before its first frame came,
        // it settles on Paused.
        if (m_state == State::Starting) setState(m_player && m_player->isPaused() ? State::Paused : State::Playing);
        Q_EMIT firstFrame();
    });
    connect(m_player, &MediaPlayer::failed, this, [this](const QString& message) {
        // The decoder goes back first, so a waiting clip can take it. releaseDecoder() sets
        // Waiting or Paused on the way, and fail() then ends on Failed.
        VideoDecoderBudget::instance().release(this);
        fail(message);
    });
    // The geometry comes before setPlayer(), which derives the software frame size from it.
    m_view->setGeometry(rect());
    m_view->setPlayer(m_player);
    // An OpenGL view has to be visible from the start: its context is created when it is shown,
    // and the surface cannot attach to the player before that.
    m_view->setVisible(m_view->usesOpenGl());  // a software view shows from its first frame
    m_player->open(m_source, true);
    setState(State::Starting);
}

void VideoClip::releaseDecoder() {
    if (!m_player) return;
    MediaPlayer* player = m_player;
    m_player = nullptr;
    // From here on, late signals of the outgoing player no longer reach the clip, which may soon
    // be given another one.
    QObject::disconnect(player, nullptr, this, nullptr);
    const QImage last = player->softwareFrame();
    // A deep copy, so the still does not depend on the player's frame memory after the disposal.
    if (!last.isNull()) m_still = last.copy();
    m_view->setPlayer(nullptr);
    m_view->hide();
    disposePlayerSafely(player);
    if (m_state != State::Failed && m_state != State::Empty) {
        setState(m_onScreen && m_wantsToPlay ? State::Waiting : State::Paused);
    }
    update();
}

// Scrolling or hiding a container changes what is visible without any event on the clip itself, so
// every ancestor is filtered. The old filters go first, as the chain may have changed.
void VideoClip::watchAncestors() {
    for (const auto& w : std::as_const(m_watched)) {
        if (w) w->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

bool VideoClip::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleCheck();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
        scheduleCheck();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool VideoClip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        if (event->type() == QEvent::ParentChange) watchAncestors();
        scheduleCheck();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoClip::scheduleCheck() {
    // A parent given to the constructor is set before this class's event() can see it, so the
    // first check fills the list.
    if (m_watched.isEmpty() && parentWidget()) watchAncestors();
    if (m_checkQueued) return;
    m_checkQueued = true;
    // A burst of moves and resizes leads to one check, run from the event loop after the current
    // handler. With this as context, the timer is dropped if the clip is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        checkVisibility();
    });
}

namespace {

// Whether some of the widget lies inside every ancestor up to its window
// (a clip scrolled out of a list's viewport is not on screen).
bool showsOnScreen(const QWidget* widget) {
    if (!widget->isVisible()) return false;
    const QWidget* top = widget->window();
    if (!top || !top->isVisible() || top->isMinimized()) return false;
    QRect area = widget->rect();
    for (const QWidget* w = widget; w != top && w->parentWidget(); w = w->parentWidget()) {
        // After each step the area is in the parent's coordinates, cut to the parent. A 200 high
        // clip at y 390 in a 400 high viewport keeps a strip of 10 and counts as visible; at y 400
        // nothing is left.
        area = area.translated(w->pos()) & w->parentWidget()->rect();
        if (area.isEmpty()) return false;
    }
    return !area.isEmpty();
}

}  // namespace

void VideoClip::checkVisibility() {
    // Updated before the early return, because the budget and releaseDecoder() read it too.
    m_onScreen = showsOnScreen(this);
    if (m_source.isEmpty() || m_state == State::Failed) return;
    auto& budget = VideoDecoderBudget::instance();
    if (m_onScreen && m_wantsToPlay) {
        if (budget.request(this)) {
            if (m_player) {
                m_player->setPaused(false);
                // A player granted just now has no frame yet; the clip stays in Starting until the
                // firstFrame handler moves it on.
                if (m_player->hasFirstFrame()) setState(State::Playing);
            }
        } else {
            setState(State::Waiting);
        }
    } else {
        // The pause comes before yield(), which may take the player away. A clip in Starting keeps
        // that state, and its first frame then turns it into Paused.
        if (m_player) m_player->setPaused(true);
        if (m_state == State::Playing || m_state == State::Waiting) setState(State::Paused);
        budget.yield(this);
    }
}

void VideoClip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    scheduleCheck();
}

void VideoClip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1C, 0x19, 0x17));
    // The last frame of a released player stands in while the view is hidden, so losing the
    // decoder does not blank the clip.
    if (!m_still.isNull() && !m_view->isVisible()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawImage(videoFitted(m_still.size(), QRectF(rect()), m_options.cropToFill), m_still);
    }
    const bool picture = m_view->isVisible() || !m_still.isNull();
    if (!picture && m_state != State::Failed && m_state != State::Empty) {
        // No picture yet: the video mark, so the card never shows an empty box.
        const double s = std::min(28.0, height() / 4.0);
        paintGlyph(painter, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::video, QColor(255, 255, 255, 90));
    }
    if (m_state == State::Failed) {
        painter.setPen(QColor(255, 255, 255, 200));
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         AppLang::t(QStringLiteral("Video non disponibile")));
    }
}

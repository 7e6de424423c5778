/*
 * Shows a trailer poster and plays the video either on a page of its own or outside the program.
 * TrailerPoster fetches a still, and a tap or key runs openTrailer unless the owner supplied a
 * handler; direct video files open a TrailerPlayerPage, other web links go to the system. On the
 * page, user input and player signals change a few flags and then call refreshPlayback, which
 * alone derives the keep-awake lease and the seek bar's state from them. The seek bar never
 * touches the player: it emits requests, and the page carries them out.
 */
#include "widgets/media/trailer_player.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "platform/screen_keep_awake.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/round_glyph_button.h"
#include "widgets/media/video_player.h"
#include "widgets/media/video_thumbnail.h"
#include "widgets/external_links.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {


// Demands a host as well as the scheme, so "https:" alone is refused, as are file: and javascript:
// addresses.
bool isTrailerWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

}  // namespace

namespace trailer {

// Rounds down and adds hours only when there are some: 65.9 gives "1:05", 3725 gives "1:02:05".
// Negative, infinite and NaN input gives "0:00", because converting such a value to an integer
// would be undefined or meaningless.
QString formatPlayTime(double seconds) {
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 h = total / 3600, m = (total % 3600) / 60, sec = total % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

bool isDirectVideoUrl(const QString& url) {
    const QString text = url.trimmed().toLower();
    if (text.isEmpty()) return false;
    // Addresses with this path count as video whatever their ending, so a file stored without an
    // extension still plays in the page.
    if (text.contains(QLatin1String("/storage/v1/object/public/"))) return true;
    const QUrl parsed(text);
    // Only the path is compared, so "clip.mp4?x=1" matches although the whole text does not end in
    // ".mp4". Text without a usable path is compared as it stands.
    const QString path = parsed.isValid() && !parsed.path().isEmpty() ? parsed.path() : text;
    for (const char* ext : {".mp4", ".mov", ".webm", ".m4v"}) {
        if (path.endsWith(QLatin1String(ext))) return true;
    }
    return false;
}

}  // namespace trailer

// Completes when the player page is closed, or right after handing the link over. The widget is
// guarded because it is needed again for the error toast.
QCoro::Task<void> openTrailer(QWidget* context, QString url) {
    QPointer<QWidget> guard(context);
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    bool opened = false;
    if (isTrailerWebLink(parsed)) {
        // Asked only after the link test, so a local path ending in ".mp4" does not reach the
        // player.
        if (trailer::isDirectVideoUrl(url)) {
            auto* page = new TrailerPlayerPage(url.trimmed());
            co_await presentRoute(rootNavigator(), AppAnim::fadePageRoute(page));
            co_return;
        }
        try {
            opened = openExternally(parsed);
        } catch (...) {
            opened = false;
        }
    }
    // Links of other schemes are never handed to the system.
    if (!opened && guard) {
        showAppToast(guard, AppLang::t(QStringLiteral("Impossibile aprire il trailer")), ToastOptions::errorIf(true));
    }
}

// ---- player page ------------------------------------------------------------

TrailerPlayerPage::TrailerPlayerPage(const QString& url, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trailerPlayerPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_view = new VideoView(this);
    // Clicks on the picture pass through to the page, whose mouseReleaseEvent toggles the pause.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_player = createPlayer({false, false});
    m_player->setParent(this);
    m_view->setPlayer(m_player);
    m_player->open(url, true);
    auto* close = new RoundGlyphButton(36, QColor(0, 0, 0, 140), QColor(255, 255, 255, 89), AppIcons::close, 20, this);
    close->setObjectName(QStringLiteral("trailerClose"));
    close->setAccessibleName(AppLang::t(QStringLiteral("Chiudi")));
    close->setOnPressed([this] { popRoute(this); });
    m_close = close;
    m_seek = new TrailerSeekBar(this);
    // All seeking ends here, whether from the bar or the arrow keys. Clearing m_ended matters:
    // after the end, the page would otherwise still count as finished and the next press would
    // restart from zero.
    connect(m_seek, &TrailerSeekBar::seekRequested, this, [this](double seconds) {
        if (!m_player) return;
        m_player->seek(seconds);
        m_ended = false;
        refreshPlayback();
    });
    connect(m_seek, &TrailerSeekBar::playPauseRequested, this, [this] { togglePause(); });
    // A hidden or suspended program stops playing.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Returning to the foreground does not resume playback; the user has to press play.
        if (m_player && (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)) m_player->setPaused(true);
        refreshPlayback();
    });
    // Until the first frame arrives nothing counts as playing, so a slow start does not hold the
    // screen awake.
    connect(m_player, &platform::MediaPlayer::firstFrame, this, [this] {
        m_started = true;
        refreshPlayback();
    });
    connect(m_player, &platform::MediaPlayer::playbackEnded, this, [this] {
        m_ended = true;
        refreshPlayback();
    });
    // A failure is treated like the end: the lease goes and the bar shows the play icon.
    connect(m_player, &platform::MediaPlayer::failed, this, [this] {
        m_ended = true;
        refreshPlayback();
    });
    // Position, duration and pause state are read from the player four times a second, which is
    // what moves the thumb during playback.
    m_poll = new QTimer(this);
    m_poll->setInterval(250);
    connect(m_poll, &QTimer::timeout, this, [this] { refreshPlayback(); });
    m_poll->start();
}

// The screen stays awake exactly while the video plays on a shown page.
void TrailerPlayerPage::refreshPlayback() {
    const bool playing = m_player && m_started && !m_ended && !m_player->isPaused() && isVisible();
    // Acquired only when no lease is held, so the repeated polling does not stack requests;
    // resetting an empty lease does nothing.
    if (playing && !m_awake) m_awake = platform::ScreenKeepAwake::instance().acquire(QStringLiteral("Riproduzione del trailer"));
    else if (!playing) m_awake.reset();
    // An ended video is reported as paused, so the bar offers the play icon.
    if (m_player) m_seek->setTimes(m_player->position(), m_player->duration(), m_player->isPaused() || m_ended);
}

void TrailerPlayerPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // isVisible() is already false here, so this call gives up the lease at once instead of at the
    // next poll.
    refreshPlayback();
}

void TrailerPlayerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPlayback();
}

platform::MediaPlayer* TrailerPlayerPage::player() const { return m_player; }

TrailerPlayerPage::~TrailerPlayerPage() {
    m_awake.reset();
    // The view lets go of the player before its disposal begins, so it cannot draw from one being
    // torn down.
    m_view->setPlayer(nullptr);
    disposePlayerSafely(m_player);  // not awaited: the bounded wait runs after the page is gone
}

void TrailerPlayerPage::setCloseAtLeft(bool left) {
    m_closeAtLeft = left;
    // The same position is computed in resizeEvent, and the two must stay in step. On the right, a
    // page 1000 wide with a button 36 wide at scale 1 gives x = 1000 - 12 - 36 = 952.
    if (m_close) m_close->move(left ? px(8) : width() - px(12) - m_close->width(), left ? px(8) : px(10));
}

void TrailerPlayerPage::togglePause() {
    if (!m_player) return;
    if (m_ended) {  // at the end a press plays again from the start
        m_ended = false;
        m_player->seek(0);
        m_player->setPaused(false);
    } else {
        m_player->setPaused(!m_player->isPaused());
    }
    refreshPlayback();
}

void TrailerPlayerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    m_close->move(m_closeAtLeft ? px(8) : width() - px(12) - m_close->width(), m_closeAtLeft ? px(8) : px(10));
    // The view fills the whole page, so the button and the bar are raised to stay on top of it.
    m_close->raise();
    const int barH = px(56);
    m_seek->setGeometry(0, height() - barH, width(), barH);
    m_seek->raise();
}

void TrailerPlayerPage::paintEvent(QPaintEvent*) {
    // The page is marked as painting opaquely, so it must cover its whole area itself.
    QPainter(this).fillRect(rect(), Qt::black);
}

void TrailerPlayerPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        togglePause();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && m_player) {
        const double step = event->key() == Qt::Key_Left ? -5.0 : 5.0;
        const double length = m_player->duration();
        double target = m_player->position() + step;
        // Kept inside the video: Left at 3 s asks for -2 and gets 0, Right at 118 of 120 s gets
        // 120. While the length is still unknown, only the lower bound applies.
        target = length > 0 ? std::clamp(target, 0.0, length) : std::max(0.0, target);
        // Emitted through the bar instead of calling the player, so the handler in the constructor
        // also clears the ended flag and refreshes.
        Q_EMIT m_seek->seekRequested(target);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrailerPlayerPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) togglePause();
    QWidget::mouseReleaseEvent(event);
}

// ---- seek bar ---------------------------------------------------------------

TrailerSeekBar::TrailerSeekBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trailerSeekBar"));
    setCursor(Qt::PointingHandCursor);
}

// Non-finite or negative times become 0, so painting and secondsAt can rely on ordinary numbers.
void TrailerSeekBar::setTimes(double position, double duration, bool paused) {
    if (m_dragging) return;  // the thumb follows the pointer while dragged
    m_position = std::isfinite(position) ? std::max(0.0, position) : 0.0;
    m_duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    m_paused = paused;
    update();
}

QString TrailerSeekBar::elapsedText() const { return trailer::formatPlayTime(m_position); }
QString TrailerSeekBar::totalText() const { return trailer::formatPlayTime(m_duration); }

QRectF TrailerSeekBar::trackRect() const {
    // Play button (36) and the two time labels (52 each) around the track.
    const double left = pxF(16 + 36 + 10 + 52);
    const double right = width() - pxF(16 + 52);
    // At least 1 wide even on a very narrow bar, because secondsAt divides by this width.
    return QRectF(left, height() / 2.0 - pxF(2), std::max(1.0, right - left), pxF(4));
}

double TrailerSeekBar::secondsAt(double x) const {
    const QRectF track = trackRect();
    // Points beyond the track count as its ends. With a track from 114 to 332 and 120 s, x = 223
    // gives (223 - 114) / 218 = 0.5, so 60 s.
    const double f = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
    return f * m_duration;
}

void TrailerSeekBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(rect(), shade);
    // Play / pause.
    const double s = pxF(22);
    const QRectF button(pxF(16), (height() - pxF(36)) / 2, pxF(36), pxF(36));
    const QRectF icon(button.center().x() - s / 2, button.center().y() - s / 2, s, s);
    if (m_paused) {
        paintGlyph(p, icon, AppIcons::play, Qt::white);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Both bars are fractions of the icon: 0.18 margin, 0.26 bar, 0.12 gap, 0.26 bar, 0.18
        // margin, which add up to 1.
        const double bw = s * 0.26;
        p.drawRoundedRect(QRectF(icon.left() + s * 0.18, icon.top() + s * 0.14, bw, s * 0.72), pxF(1.5), pxF(1.5));
        p.drawRoundedRect(QRectF(icon.right() - s * 0.18 - bw, icon.top() + s * 0.14, bw, s * 0.72), pxF(1.5), pxF(1.5));
    }
    // Times.
    p.setFont(ui::TextStyle::of(12, 600).font());
    p.setPen(Qt::white);
    // The text gets 48 of the 52 reserved in trackRect, leaving a gap of 4 before the track.
    // Changing one means changing the other.
    p.drawText(QRectF(button.right() + pxF(10), 0, pxF(48), height()), Qt::AlignVCenter | Qt::AlignLeft, elapsedText());
    p.drawText(QRectF(width() - pxF(16 + 48), 0, pxF(48), height()), Qt::AlignVCenter | Qt::AlignRight, totalText());
    // Track, played part and thumb.
    const QRectF track = trackRect();
    // With an unknown length the thumb rests at the start, and the division by zero is avoided.
    const double f = m_duration > 0 ? std::clamp(m_position / m_duration, 0.0, 1.0) : 0.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 64));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    p.setBrush(AppColors::primary());
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * f, track.height()), track.height() / 2, track.height() / 2);
    const double r = pxF(m_dragging ? 8 : 6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(track.left() + track.width() * f, track.center().y()), r, r);
}

void TrailerSeekBar::mousePressEvent(QMouseEvent* e) {
    // The base class is not called, so the event stays accepted and does not travel on to the
    // page, where the release would toggle the pause.
    if (e->button() != Qt::LeftButton) return;
    // The play area is wider than the drawn button: at scale 1 the track starts at 114, so any
    // press left of 94 counts, including most of the elapsed time.
    if (e->position().x() < trackRect().left() - pxF(20)) {
        Q_EMIT playPauseRequested();
        return;
    }
    // Without a length no position can be worked out, so no drag starts.
    if (m_duration <= 0) return;
    m_dragging = true;
    m_position = secondsAt(e->position().x());
    update();
}

void TrailerSeekBar::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging) return;
    // Moves only the thumb and the elapsed time; the player is asked to seek once, on release.
    m_position = secondsAt(e->position().x());
    update();
}

void TrailerSeekBar::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_dragging) return;
    // Cleared before the signal goes out: the page answers it by calling setTimes, which returns
    // early during a drag.
    m_dragging = false;
    m_position = secondsAt(e->position().x());
    update();
    Q_EMIT seekRequested(m_position);
}

// ---- poster -----------------------------------------------------------------

TrailerPoster::TrailerPoster(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("trailerPoster"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(AppLang::t(QStringLiteral("Riproduci trailer")));
    setMinimumHeight(px(m_options.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_options.placeholder) {
        m_options.placeholder->setParent(this);
        m_options.placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_options.placeholder->lower();
    }
    if (m_options.onRemove) {
        auto* remove = new RoundGlyphButton(30, QColor(0, 0, 0, 153), Qt::transparent, AppIcons::close, 16, this);
        remove->setObjectName(QStringLiteral("trailerRemove"));
        remove->setAccessibleName(AppLang::t(QStringLiteral("Rimuovi")));
        remove->setOnPressed([this] {
            // Asks the current options again at the press, since calling an empty function would
            // throw.
            if (m_options.onRemove) m_options.onRemove();
        });
        m_remove = remove;
    }
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    m_spin->start();
    platform::runDetached(loadFrame());
}

QSize TrailerPoster::sizeHint() const {
    return QSize(px(320), px(m_options.height));
}

void TrailerPoster::setUrl(const QString& url) {
    // Setting the same URL again keeps the loaded still and starts no new request.
    if (url == m_options.url) return;
    m_options.url = url;
    m_frame.reset();
    m_picture = QImage();
    m_loaded = false;
    m_spin->start();
    update();
    platform::runDetached(loadFrame());
}

// Several loads can overlap, and only the latest may store its result. If the constructor's load
// is number 1 and setUrl starts number 2, the late answer of number 1 is dropped.
QCoro::Task<void> TrailerPoster::loadFrame() {
    const quint64 generation = ++m_generation;
    // After the wait the members are reached through this pointer, as the poster may have been
    // destroyed meanwhile.
    QPointer<TrailerPoster> self(this);
    const std::optional<QByteArray> bytes = co_await fetchVideoStill(m_options.url);
    if (!self || self->m_generation != generation) co_return;  // gone, or the URL changed meanwhile
    self->m_frame = bytes;
    self->m_picture = bytes ? QImage::fromData(*bytes) : QImage();
    // Bytes that do not decode as an image are treated like no still at all, so the placeholder
    // stays visible.
    if (self->m_picture.isNull()) self->m_frame.reset();
    self->m_loaded = true;
    // Ends the repaint that each tick of the loop causes, whether or not a still was found.
    self->m_spin->stop();
    if (self->m_options.placeholder) self->m_options.placeholder->setVisible(!self->m_frame);
    self->update();
}

// The remove button is raised each time so that it stays above the placeholder, which covers the
// whole poster.
void TrailerPoster::layoutChildren() {
    if (m_options.placeholder) m_options.placeholder->setGeometry(rect());
    if (m_remove) {
        m_remove->move(width() - px(8) - m_remove->width(), px(8));
        m_remove->raise();
    }
}

void TrailerPoster::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TrailerPoster::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const double r = m_options.cornerRadius ? pxF(*m_options.cornerRadius) : 0.0;
    clip.addRoundedRect(QRectF(rect()), r, r);
    p.setClipPath(clip);
    if (!m_picture.isNull()) {
        // Fills the poster and crops the excess: a 1280 by 720 still in 320 by 240 is drawn about
        // 427 by 240, starting near x = -53, and the clip cuts off both sides.
        const QSizeF shown = QSizeF(m_picture.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_picture);
    } else if (!m_options.placeholder) {
        p.fillPath(clip, ClientColors::fg(0.08));
    }
    const QPointF centre = QRectF(rect()).center();
    if (showsSpinner()) {
        const double s = pxF(22);
        paintKitSpinner(p, QRectF(centre - QPointF(s / 2, s / 2), QSizeF(s, s)), QColor(255, 255, 255, 179), pxF(2),
                        m_spin->phase());
    }
    // The play button.
    const double d = pxF(56);
    const double bw = pxF(AppBorder::emphasisWidth());
    p.setBrush(QColor(0, 0, 0, 128));
    p.setPen(QPen(QColor(255, 255, 255, 230), bw));
    p.drawEllipse(QRectF(centre - QPointF(d / 2, d / 2), QSizeF(d, d)));
    const double s = pxF(28);
    paintGlyph(p, QRectF(centre - QPointF(s / 2, s / 2), QSizeF(s, s)), AppIcons::play, Qt::white);
}

void TrailerPoster::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the poster cancels the press, as with an ordinary button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The owner's handler replaces the default opening and does not run in addition to it.
    if (m_options.onTap) {
        m_options.onTap();
    } else {
        platform::runDetached(openTrailer(this, m_options.url));
    }
}

void TrailerPoster::keyPressEvent(QKeyEvent* event) {
    // Gives keyboard users the same action as a click; other keys go to the base class so that
    // they are not swallowed here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (m_options.onTap) {
            m_options.onTap();
        } else {
            platform::runDetached(openTrailer(this, m_options.url));
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Plays a trailer and draws the still that invites to it. A tap or key on the poster runs its own
 * tap action if it has one, otherwise openTrailer, which sends a web link either to the full-page
 * player or to the system and shows an error toast when neither takes it. The player page owns a
 * player and a view, and detaches the one from the other before it goes. The poster fetches its
 * picture in a coroutine, and a generation counter decides whether a finished fetch still belongs
 * to the current URL.
 */
#include "widgets/trailer_player.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/round_glyph_button.h"
#include "widgets/video_player.h"
#include "widgets/video_thumbnail.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {


// Accepts http and https with a host, in either letter case. A file or custom scheme fails the
// scheme test, and a link with nothing between the slashes fails the host test.
bool isTrailerWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

}  // namespace

namespace trailer {

// Decides from the text alone, without a request. The lower-cased copy serves the comparison only;
// openTrailer hands the player the address in its own letter case, since paths can be
// case-sensitive.
bool isDirectVideoUrl(const QString& url) {
    const QString text = url.trimmed().toLower();
    if (text.isEmpty()) return false;
    // A public storage path counts as a video whatever its ending, so this comes before the
    // extension test.
    if (text.contains(QLatin1String("/storage/v1/object/public/"))) return true;
    const QUrl parsed(text);
    // Testing the path leaves out query and fragment: "/Clip.MP4?x=1" is compared as "/clip.mp4"
    // and matches. Text that does not parse, or has no path, is compared whole.
    const QString path = parsed.isValid() && !parsed.path().isEmpty() ? parsed.path() : text;
    for (const char* ext : {".mp4", ".mov", ".webm", ".m4v"}) {
        if (path.endsWith(QLatin1String(ext))) return true;
    }
    return false;
}

}  // namespace trailer

// The URL is taken by value because the coroutine can outlive the caller's string, and callers run
// it detached.
QCoro::Task<void> openTrailer(QWidget* context, QString url) {
    QPointer<QWidget> guard(context);
    // Strict mode makes a malformed address invalid instead of repairing it, so the link test
    // below turns it down.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    bool opened = false;
    if (isTrailerWebLink(parsed)) {
        if (trailer::isDirectVideoUrl(url)) {
            auto* page = new TrailerPlayerPage(url.trimmed());
            co_await presentRoute(rootNavigator(), AppAnim::fadePageRoute(page));
            // Leaving here keeps the in-app route away from the toast below, since opened is still
            // false on this path.
            co_return;
        }
        try {
            // The system reports through the result whether it took the link; a throw is treated
            // as the same refusal.
            opened = QDesktopServices::openUrl(parsed);
        } catch (...) {
            opened = false;
        }
    }
    // Links of other schemes are never handed to the system.
    if (!opened && guard) {
        // Reached both for a link that was turned down and for one the system did not open. With a
        // null context there is nowhere to show the message, so the call ends silently.
        showAppToast(guard, AppLang::t(QStringLiteral("Impossibile aprire il trailer")), ToastOptions::errorIf(true));
    }
}

// ---- player page ------------------------------------------------------------

TrailerPlayerPage::TrailerPlayerPage(const QString& url, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trailerPlayerPage"));
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // page itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_view = new VideoView(this);
    // Clicks on the video fall through to the page, whose mouseReleaseEvent toggles the pause.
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
    // A hidden or suspended program stops playing.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Coming back to the foreground does not resume playback; the viewer does that. A merely
        // inactive window, for example one that lost focus to another, goes on playing.
        if (m_player && (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)) m_player->setPaused(true);
    });
}

TrailerPlayerPage::~TrailerPlayerPage() {
    // The view is a child and lives until the base destructor runs, after this body, so it must
    // let go of the player before the player is disposed of.
    m_view->setPlayer(nullptr);
    disposePlayerSafely(m_player);  // not awaited: the bounded wait runs after the page is gone
}

void TrailerPlayerPage::togglePause() {
    if (m_player) m_player->setPaused(!m_player->isPaused());
}

// The page has no layout: the view fills it and the close button is placed by hand, 12 from the
// right edge and 10 from the top. Raising the button keeps it above the video.
void TrailerPlayerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    m_close->move(width() - px(12) - m_close->width(), px(10));
    m_close->raise();
}

void TrailerPlayerPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

// Space and Escape end here; other keys go to the base class, which ignores them so that a parent
// can still react.
void TrailerPlayerPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        togglePause();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrailerPlayerPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) togglePause();
    QWidget::mouseReleaseEvent(event);
}

// ---- poster -----------------------------------------------------------------

TrailerPoster::TrailerPoster(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("trailerPoster"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(AppLang::t(QStringLiteral("Riproduci trailer")));
    setMinimumHeight(px(m_options.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The poster becomes the placeholder's parent and so its owner. Mouse events pass through it
    // to the poster, and lowering it keeps it beneath the remove button.
    if (m_options.placeholder) {
        m_options.placeholder->setParent(this);
        m_options.placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_options.placeholder->lower();
    }
    // The remove button exists only if the action was given at construction; layoutChildren
    // therefore checks m_remove before placing it.
    if (m_options.onRemove) {
        auto* remove = new RoundGlyphButton(30, QColor(0, 0, 0, 153), Qt::transparent, AppIcons::close, 16, this);
        remove->setObjectName(QStringLiteral("trailerRemove"));
        remove->setAccessibleName(AppLang::t(QStringLiteral("Rimuovi")));
        remove->setOnPressed([this] {
            if (m_options.onRemove) m_options.onRemove();
        });
        m_remove = remove;
    }
    // The loop must exist before loadFrame is started, because loadFrame stops it and may get that
    // far without ever suspending.
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    m_spin->start();
    platform::runDetached(loadFrame());
}

QSize TrailerPoster::sizeHint() const {
    return QSize(px(320), px(m_options.height));
}

// An unchanged URL keeps its picture and starts no second fetch, even if the first one brought
// nothing. A new URL drops the old picture at once, so the poster never shows a still of the
// previous trailer while it waits.
void TrailerPoster::setUrl(const QString& url) {
    if (url == m_options.url) return;
    m_options.url = url;
    m_frame.reset();
    m_picture = QImage();
    m_loaded = false;
    m_spin->start();
    update();
    platform::runDetached(loadFrame());
}

QCoro::Task<void> TrailerPoster::loadFrame() {
    // Each load takes the next number. If load 1 is still waiting when setUrl starts load 2, the
    // counter stands at 2, and load 1 finds 1 != 2 on its return and leaves without touching the
    // new state.
    const quint64 generation = ++m_generation;
    QPointer<TrailerPoster> self(this);
    const std::optional<QByteArray> bytes = co_await fetchExerciseThumbnail(m_options.url);
    if (!self || self->m_generation != generation) co_return;  // gone, or the URL changed meanwhile
    self->m_frame = bytes;
    self->m_picture = bytes ? QImage::fromData(*bytes) : QImage();
    // Bytes that do not decode to an image count as no frame, which keeps the placeholder visible
    // below.
    if (self->m_picture.isNull()) self->m_frame.reset();
    self->m_loaded = true;
    self->m_spin->stop();
    if (self->m_options.placeholder) self->m_options.placeholder->setVisible(!self->m_frame);
    self->update();
}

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
        // Scales the picture to cover the poster and centres it. A 1600 x 900 image on a 300 x 300
        // poster becomes about 533 x 300 and starts at x = -117; the clip cuts off both sides.
        const QSizeF shown = QSizeF(m_picture.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_picture);
    } else if (!m_options.placeholder) {
        // The faint fill stands in only when there is neither a picture nor a placeholder.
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

// Sliding off the poster before letting go cancels the tap, as does any button but the left.
void TrailerPoster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_options.onTap) {
        m_options.onTap();
    } else {
        platform::runDetached(openTrailer(this, m_options.url));
    }
}

// Return, Enter and Space do the same as a tap, so a change to the tap action belongs in both
// handlers.
void TrailerPoster::keyPressEvent(QKeyEvent* event) {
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

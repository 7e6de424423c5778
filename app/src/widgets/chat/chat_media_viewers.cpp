/*
 * Shows one chat photo, or plays one chat video, as a page over the window. The photo page takes
 * its image from the shared cache or waits for a load, with a spinner until it ends in an image or
 * a failure. Input changes a zoom and a pan; photoRect() turns them into the drawn rectangle,
 * which both the painting and the click-to-close test read. The two open functions wrap a page in
 * a fade route and finish when presentRoute does.
 */
#include "widgets/chat/chat_media_viewers.h"

#include "config/window_metrics.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "services/image_cache.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/network_image.h"
#include "widgets/round_glyph_button.h"
#include "widgets/media/trailer_player.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

ChatPhotoViewer::ChatPhotoViewer(const QString& url, QWidget* parent) : QWidget(parent), m_url(url) {
    setObjectName(QStringLiteral("chatPhotoViewer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    auto* close = new RoundGlyphButton(40, QColor(0, 0, 0, 102), QColor(255, 255, 255, 60), AppIcons::close, 20, this);
    close->setObjectName(QStringLiteral("chatPhotoClose"));
    close->setAccessibleName(AppLang::t(QStringLiteral("Chiudi")));
    close->setToolTip(AppLang::t(QStringLiteral("Chiudi")));
    close->setOnPressed([this] { popRoute(this); });
    m_close = close;
    if (url.isEmpty()) {
        m_failed = true;
    } else if (std::optional<QImage> cached = NetImage::cache().image(url); cached && !cached->isNull()) {
        m_image = *cached;
    } else {
        m_spinner = new KitSpinner(28, QColor(255, 255, 255, 200), 2.4, this);
        load(QPointer<ChatPhotoViewer>(this), url);
    }
}

// Static and given a QPointer because the page can be closed during the wait: after co_await, self
// must be checked before anything of the page is touched. The url is taken by value so that it
// outlives the caller's string.
QCoro::Task<void> ChatPhotoViewer::load(QPointer<ChatPhotoViewer> self, QString url) {
    const ImageLoadResult result = co_await NetImage::cache().load(url);
    if (!self) co_return;
    QImage image = result.image;
    // A load can report success without handing over an image; the cache is then asked, and a miss
    // there counts as a failure.
    if (image.isNull() && result.ok) image = NetImage::cache().image(url).value_or(QImage());
    self->m_image = image;
    self->m_failed = image.isNull();
    if (self->m_spinner) {
        self->m_spinner->deleteLater();
        self->m_spinner = nullptr;
    }
    self->update();
}

void ChatPhotoViewer::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.5, 4.0);
    // At 1 or below the whole photo fits the page again, so an old offset would just leave it off
    // centre.
    if (m_zoom <= 1.0) m_pan = {};
    update();
}

// A 1600×1200 photo in an 800×900 page gets min(0.5, 0.75) = 0.5, so it is drawn 800×600 at y 150.
// At zoom 2 it is 1600×1200 from (-400, -150), before the pan is added. A photo smaller than the
// page is enlarged to fit as well.
QRectF ChatPhotoViewer::photoRect() const {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return {};
    const QSizeF img = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    // Fitted inside the page, then zoomed.
    const double scale = std::min(width() / img.width(), height() / img.height()) * m_zoom;
    const QSizeF shown = img * scale;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2) + m_pan, shown);
}

void ChatPhotoViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        p.drawImage(photoRect(), m_image);
    } else if (m_failed) {
        const double s = pxF(64);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(QStringLiteral("image")),
                                 QColor(255, 255, 255, 90));
    }
}

void ChatPhotoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_close->move(width() - px(12) - m_close->width(), px(8));
    m_close->raise();
    if (m_spinner) {
        m_spinner->adjustSize();
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }
}

void ChatPhotoViewer::wheelEvent(QWheelEvent* event) {
    if (m_image.isNull()) return;
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
}

void ChatPhotoViewer::mousePressEvent(QMouseEvent* event) {
    m_pressAt = m_lastAt = event->position();
    m_dragged = false;
}

void ChatPhotoViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - m_pressAt).manhattanLength() > px(6)) m_dragged = true;
    if (m_dragged && !m_image.isNull()) {
        m_pan += event->position() - m_lastAt;
        update();
    }
    // Moved on even below the drag threshold, so the photo does not jump by the first few pixels
    // when a drag begins.
    m_lastAt = event->position();
}

// While the photo loads or after it failed, photoRect() is empty and contains no point, so a left
// click anywhere closes the page.
void ChatPhotoViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_dragged) return;
    // A click on the black around the photo closes the page.
    if (!photoRect().contains(event->position())) popRoute(this);
}

void ChatPhotoViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        setZoom(m_zoom * 1.25);
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / 1.25);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> openChatPhoto(QWidget* context, QString url) {
    // The root navigator comes first so that the page covers the whole window. The context widget
    // is read before the wait and not after it, so it may be deleted while the page is open.
    core::Navigator* navigator = rootNavigator();
    if (!navigator && context) navigator = core::Navigator::of(context);
    auto* page = new ChatPhotoViewer(url);
    co_await presentRoute(navigator, AppAnim::fadePageRoute(page));
}

QCoro::Task<void> openChatVideo(QWidget* context, QString url) {
    core::Navigator* navigator = rootNavigator();
    if (!navigator && context) navigator = core::Navigator::of(context);
    auto* page = new TrailerPlayerPage(url);
    page->setObjectName(QStringLiteral("chatVideoViewer"));
    page->setCloseAtLeft(true);
    co_await presentRoute(navigator, AppAnim::fadePageRoute(page));
}

/*
 * Fetches the preview picture of a post's video and paints it under a play mark. The constructor
 * settles the address and starts load 0; each load ends either in a stored picture or in onFailed.
 * For a derived address, onFailed leads to scheduleRetry, which raises m_attempt and starts the
 * next load, so the two form a loop that ends on success or at the retry limit. m_attempt also
 * tells which load still counts: a result that carries another number is dropped. Painting only
 * reads the picture and the flags, so each change to them is followed by update().
 */
#include "widgets/community/post_video_tile.h"

#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/icon_library.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "utils/image_urls.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

constexpr double kVideoTileRadius = 12;
// Indexed by the attempt that has just failed, so the last retry starts after at least 76 s of
// waiting in total.
constexpr qint64 kVideoTileRetryMs[PostVideoTile::kMaxRetries] = {3000, 8000, 20000, 45000};

}  // namespace

qint64 PostVideoTile::retryDelayMs(int attempt) {
    return attempt >= 0 && attempt < kMaxRetries ? kVideoTileRetryMs[attempt] : 0;
}

// Callers pass the plain address each time, so suffixes don't pile up: "a.jpg?w=2" at attempt 3
// gives "a.jpg?w=2&r=3".
QString PostVideoTile::bustedUrl(const QString& url, int attempt) {
    if (attempt <= 0) return url;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("r=") +
           QString::number(attempt);
}

PostVideoTile::PostVideoTile(const QJsonObject& post, double height, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_height(height), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("postVideoTile"));
    const QString video = posts::text(post, QLatin1StringView("video_url"));
    // Leaves m_thumb empty, which sizeHint and paintEvent take as the sign of an empty tile; no
    // load starts.
    if (video.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    const QString given = posts::text(post, QLatin1StringView("video_thumb_url"));
    m_derived = given.isEmpty();
    m_thumb = m_derived ? video + QStringLiteral(".thumb.jpg") : given;
    setFixedHeight(px(height));
    setCursor(Qt::PointingHandCursor);
    // The coroutine runs at once up to its first suspension, so m_thumb and m_derived must be set
    // before this call.
    platform::runDetached(loadAttempt(0));
}

QCoro::Task<void> PostVideoTile::loadAttempt(int attempt) {
    QPointer<PostVideoTile> self(this);
    const std::optional<QString> url = resolveImageUrl(bustedUrl(m_thumb, attempt));
    if (!url) {
        onFailed(attempt);
        co_return;
    }
    // Straight to the cache: a retry asks again whatever the image views think of the address.
    QPointer<ImageCache> cache(&NetImage::cache());
    const QString address = *url;
    QCoro::Task<ImageLoadResult> loading = cache->load(address);
    const ImageLoadResult result = co_await std::move(loading);
    // The tile or the cache may have gone during the wait, so no member may be read before this
    // check.
    if (!self || !cache || attempt != m_attempt) co_return;
    QImage image = result.image;
    // A load can succeed without carrying the picture; the cache is then asked for it, and a
    // picture still null counts as a failure.
    if (result.ok && image.isNull()) image = cache->image(address).value_or(QImage());
    if (!result.ok || image.isNull()) {
        onFailed(attempt);
        co_return;
    }
    m_image = image;
    m_failed = false;
    update();
}

void PostVideoTile::onFailed(int attempt) {
    if (!m_derived) {
        m_failed = true;  // a given thumbnail is not tried again
        update();
        return;
    }
    // This attempt's failure is already recorded, so no second timer is set.
    if (m_failed) return;
    // After the frame: the caption shows and the next try is set.
    QPointer<PostVideoTile> self(this);
    QTimer::singleShot(0, this, [self, attempt] {
        if (!self || attempt != self->m_attempt) return;
        self->m_failed = true;
        self->update();
        self->scheduleRetry();
    });
}

void PostVideoTile::scheduleRetry() {
    // At most one retry waits at a time. Attempts run from 0 to 4, so a derived address gets up to
    // five loads, and after the last failure the tile stays failed.
    if (m_retryPending || m_attempt >= kMaxRetries) return;
    m_retryPending = true;
    QPointer<PostVideoTile> self(this);
    // On the program clock, tied to the tile: it goes with it.
    core::Clock::instance().singleShot(retryDelayMs(m_attempt), this, [self] {
        if (!self) return;
        self->m_retryPending = false;
        // Must come before the increment, as the address to forget is built from the attempt that
        // failed.
        if (const std::optional<QString> failed = resolveImageUrl(bustedUrl(self->m_thumb, self->m_attempt)))
            evictNetImage(*failed);
        ++self->m_attempt;
        // Without this reset onFailed would return early on the next failure and the retries would
        // stop.
        self->m_failed = false;
        self->update();
        platform::runDetached(self->loadAttempt(self->m_attempt));
    });
}

QString PostVideoTile::captionText() const {
    // The caption also goes away while a retry is loading, because m_failed is cleared when it
    // starts.
    return m_derived && m_failed && m_attempt < kMaxRetries ? QStringLiteral("Anteprima in arrivo…") : QString();
}

QSize PostVideoTile::sizeHint() const { return m_thumb.isEmpty() ? QSize(0, 0) : QSize(px(400), px(m_height)); }

void PostVideoTile::paintEvent(QPaintEvent*) {
    if (m_thumb.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, pxF(kVideoTileRadius), pxF(kVideoTileRadius));
    p.fillPath(clip, Qt::black);
    p.setClipPath(clip);
    // A 1600x900 picture in a 400x360 box is drawn at 400x225, leaving black bands of 67.5 above
    // and below; a small picture is enlarged the same way.
    if (!m_image.isNull()) {
        // Fitted inside, never cropped.
        const QSizeF fitted = (QSizeF(m_image.size()) / m_image.devicePixelRatio()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), m_image);
    }
    // The play mark: a white 34 px icon on a black circle at 45 %.
    const double d = pxF(34) * 1.7;
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.45 * 255)));
    p.drawEllipse(circle);
    const double icon = pxF(34);
    IconLibrary::paintTinted(p, QRectF(circle.center().x() - icon / 2 + pxF(2), circle.center().y() - icon / 2, icon, icon),
                             IconLibrary::setIconPath(QStringLiteral("play-fill")), Qt::white);
    const double corner = pxF(22);
    QColor mark(Qt::white);
    mark.setAlphaF(0.85);
    IconLibrary::paintTinted(p, QRectF(box.right() - pxF(10) - corner, box.bottom() - pxF(10) - corner, corner, corner),
                             IconLibrary::setIconPath(QStringLiteral("arrows-fullscreen")), mark);
    const QString caption = captionText();
    if (!caption.isEmpty()) {
        QColor c(Qt::white);
        c.setAlphaF(0.70);
        p.setPen(c);
        p.setFont(ui::TextStyle::of(12, 600).font());
        // drawText takes the baseline, so the descent is subtracted to keep the lowest letter
        // parts 10 px above the edge.
        const QFontMetricsF fm(p.font());
        p.drawText(QPointF(box.left() + pxF(12), box.bottom() - pxF(10) - fm.descent()), caption);
    }
}

void PostVideoTile::mouseReleaseEvent(QMouseEvent* e) {
    // A press that is dragged off the tile before release does nothing, and an empty m_onOpen is
    // skipped because calling it would throw.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onOpen) m_onOpen();
}

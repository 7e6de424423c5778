#include "widgets/network_image.h"

#include "config/window_metrics.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "utils/blurhash.h"
#include "utils/dead_image_urls.h"
#include "utils/image_urls.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QHideEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

namespace {

constexpr int kFadeInMs = 200;
constexpr int kBlurhashPx = 32;
// A view without a fixed size decodes for its size rounded up to this step
// (device pixels): a window dragged wider decodes again once a step.
constexpr int kDecodeStepPx = 64;

int roundedUpToStep(int v) { return (v + kDecodeStepPx - 1) / kDecodeStepPx * kDecodeStepPx; }

QPointer<ImageCache>& cacheOverride() {
    static QPointer<ImageCache> cache;
    return cache;
}

// Where an image of size src goes inside box for fit and alignment.
QRectF placeImage(const QSizeF& src, const QRectF& box, NetImageFit fit, Qt::Alignment alignment) {
    if (src.isEmpty() || fit == NetImageFit::fill) return box;
    const QSizeF scaled =
        src.scaled(box.size(), fit == NetImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    qreal x = box.left() + (box.width() - scaled.width()) / 2;
    qreal y = box.top() + (box.height() - scaled.height()) / 2;
    if (alignment & Qt::AlignLeft) x = box.left();
    else if (alignment & Qt::AlignRight) x = box.right() - scaled.width();
    if (alignment & Qt::AlignTop) y = box.top();
    else if (alignment & Qt::AlignBottom) y = box.bottom() - scaled.height();
    return QRectF(QPointF(x, y), scaled);
}

}  // namespace

std::optional<QString> netImageUrlFor(const std::optional<QString>& url, NetImageSize size) {
    switch (size) {
        case NetImageSize::avatarSm: return avatarSm(url);
        case NetImageSize::avatarMd: return avatarMd(url);
        case NetImageSize::avatarLg: return avatarLg(url);
        case NetImageSize::thumb: return thumbGridUrl(url);
        case NetImageSize::feed: return feedImageUrl(url);
        case NetImageSize::full: break;
    }
    return resolveImageUrl(url);
}

std::optional<QImage> PaintedPictures::picture(const std::optional<QString>& photo, NetImageSize size, int side) {
    const std::optional<QString> url = netImageUrlFor(photo, size);
    if (!url) return std::nullopt;
    if (std::optional<QImage> cached = NetImage::cache().image(*url)) return cached;
    if (m_asked.contains(*url)) return std::nullopt;
    m_asked.insert(*url);
    const int edge = qCeil(px(side) * qApp->devicePixelRatio());
    platform::runDetached([](QString u, QSize bound) -> QCoro::Task<void> {
        try {
            co_await NetImage::cache().load(u, ImageCache::Keep::memoryAndDisk, bound);
        } catch (...) {
            // The row keeps its initials.
        }
    }(*url, QSize(edge, edge)));
    return std::nullopt;
}

NetImage::NetImage(NetImageOptions options, QWidget* parent, QWidget* placeholder, QWidget* errorView)
    : QWidget(parent), m_placeholder(placeholder), m_errorView(errorView) {
    if (m_placeholder) m_placeholder->setParent(this);
    if (m_errorView) m_errorView->setParent(this);
    setOptions(std::move(options));
}

NetImage::~NetImage() = default;

void NetImage::setCache(ImageCache* cache) { cacheOverride() = cache; }

ImageCache& NetImage::cache() {
    if (cacheOverride()) return *cacheOverride();
    return ImageCache::instance();
}

void NetImage::setOptions(NetImageOptions options) {
    m_options = std::move(options);
    m_turnTaken = false;
    if (m_options.width) setFixedWidth(*m_options.width);
    if (m_options.height) setFixedHeight(*m_options.height);
    m_blurhash = m_options.blurhash.isEmpty() ? QImage()
                                              : blurhash::decode(m_options.blurhash, kBlurhashPx, kBlurhashPx);
    applyShape();
    rebuild();
}

QSize NetImage::sizeHint() const {
    return QSize(m_options.width.value_or(48), m_options.height.value_or(m_options.width.value_or(48)));
}

void NetImage::rebuild() {
    ++m_generation;
    m_phase = Phase::idle;
    m_image = QImage();
    m_imageSize = QSize();
    m_imageUrl.reset();
    m_waitingForPlace = false;
    m_released = false;
    m_opacity = 1.0;
    const auto sized = netImageUrlFor(m_options.url, m_options.size);
    const auto full = resolveImageUrl(m_options.url);
    m_hasSized = sized.has_value();
    if (!sized) return showFallback();

    const bool sizedDead = isDeadImageUrl(*sized);
    const bool fullDiffers = full && *full != *sized;
    const bool fullLive = fullDiffers && !isDeadImageUrl(*full);
    if (sizedDead && !fullLive) return showFallback();  // nothing worth a request

    // A view made without a parent is usually put into a layout next: it
    // looks again one event turn later whether it has a place to wait for.
    if (!fixedSize() && !parentWidget() && !m_turnTaken && !testAttribute(Qt::WA_Resized)) {
        m_turnTaken = true;
        m_turnPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_turnPending = false;
            if (m_waitingForPlace && !waitsForPlace()) rebuild();
        }, Qt::QueuedConnection);
    }
    // A dead sized address is not asked again: its failure is already known, so go straight to full.
    if (!waitsForPlace() && showCached(sizedDead ? *full : *sized, true)) return;
    showLoading();
    m_phase = sizedDead ? Phase::loadingFull : Phase::loadingSized;
    // Not placed yet: the load starts once the layout has given the view its size.
    m_waitingForPlace = waitsForPlace();
    if (m_waitingForPlace) return;
    runChain(m_generation, *sized, fullLive ? full : std::nullopt, sizedDead);
}

bool NetImage::fixedSize() const {
    return m_options.width && m_options.height && *m_options.width > 0 && *m_options.height > 0;
}

bool NetImage::waitsForPlace() const {
    if (fixedSize()) return false;
    if (!parentWidget()) return m_turnPending;  // a window of its own covers its screen (decodeBound)
    return !testAttribute(Qt::WA_Resized) || size().isEmpty();
}

void NetImage::reloadKeepingPicture() {
    if (!m_imageUrl) return rebuild();
    const quint64 generation = ++m_generation;
    const QString url = *m_imageUrl;
    const ImageCache::Keep keep = m_options.memoryOnly ? ImageCache::Keep::memoryOnly : ImageCache::Keep::memoryAndDisk;
    const QSize bound = decodeBound();
    QPointer<NetImage> self(this);
    QPointer<ImageCache> cache(&NetImage::cache());
    platform::runDetached([](QPointer<NetImage> self, QPointer<ImageCache> cache, quint64 generation, QString url,
                             ImageCache::Keep keep, QSize bound) -> QCoro::Task<void> {
        if (!cache) co_return;
        const ImageLoadResult result = co_await cache->load(url, keep, bound);
        if (!self || !cache || self->m_generation != generation) co_return;
        // A failed load keeps the picture that was on screen.
        if (!result.ok) co_return;
        self->m_quiet = true;
        if (!self->showCached(url, false) && !result.image.isNull()) self->showImage(url, result.image, false);
        self->m_quiet = false;
    }(self, cache, generation, url, keep, bound));
}

QCoro::Task<void> NetImage::runChain(quint64 generation, QString sized, std::optional<QString> full, bool skipSized) {
    QPointer<NetImage> self(this);
    QPointer<ImageCache> cache(&NetImage::cache());
    const ImageCache::Keep keep = m_options.memoryOnly ? ImageCache::Keep::memoryOnly : ImageCache::Keep::memoryAndDisk;
    const QSize bound = decodeBound();
    if (!skipSized) {
        const ImageLoadResult result = co_await cache->load(sized, keep, bound);
        if (!self || m_generation != generation || !cache) co_return;
        if (result.ok) co_return showLoaded(sized, result);
        markDeadImageUrl(sized);
    }
    if (!full || isDeadImageUrl(*full)) {
        showFallback();
        co_return;
    }
    m_phase = Phase::loadingFull;
    const QString fullUrl = *full;
    const ImageLoadResult result = co_await cache->load(fullUrl, keep, bound);
    if (!self || m_generation != generation || !cache) co_return;
    if (result.ok) co_return showLoaded(fullUrl, result);
    markDeadImageUrl(fullUrl);
    showFallback();
}

// A picture that loaded is shown, from the cache or (larger than its memory
// budget) from the load's own copy; it is never taken for a dead address.
void NetImage::showLoaded(const QString& url, const ImageLoadResult& result) {
    if (showCached(url, false)) return;
    if (!result.image.isNull()) return showImage(url, result.image, true);
    showFallback();
}

QSize NetImage::decodeBound() const {
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    const auto device = [ratio](QSize s) { return QSize(qCeil(s.width() * ratio), qCeil(s.height() * ratio)); };
    // A fixed size is the shown size.
    if (fixedSize())
        return device(QSize(*m_options.width, *m_options.height));
    // Without one, a view placed by its layout is shown at its own size: the
    // picture is decoded to cover that (rounded up a step), never whole.
    if (parentWidget()) {
        if (waitsForPlace()) return {};
        const QSize shown = device(size());
        return QSize(roundedUpToStep(shown.width()), roundedUpToStep(shown.height()));
    }
    // A window of its own is shown at most as large as its screen (or as it
    // is now, when larger).
    const QScreen* on = screen();
    const QSize most = (on ? on->size() : QSize()).expandedTo(size());
    if (most.isEmpty()) return {};
    return device(most);
}

bool NetImage::showCached(const QString& url, bool mustCover) {
    if (mustCover && !cache().covers(url, decodeBound())) return false;
    const auto img = cache().image(url);
    if (!img || img->isNull()) return false;
    showImage(url, *img, m_phase != Phase::idle);
    return true;
}

void NetImage::showImage(const QString& url, const QImage& image, bool fade) {
    if (m_quiet) fade = false;
    m_quiet = false;
    m_released = false;
    m_phase = Phase::done;
    m_image = image;
    m_imageSize = image.size();
    m_imageUrl = url;
    if (fade) {
        m_opacity = 0.0;
        const quint64 generation = m_generation;
        AppAnim::run(this, kFadeInMs, [this, generation](double t) {
            if (m_generation != generation) return;
            m_opacity = t;
            update();
        });
    }
    setShown(Shown::image);
}

void NetImage::showLoading() {
    setShown(m_blurhash.isNull() ? Shown::nothing : Shown::blurhash);
}

void NetImage::showFallback() {
    m_phase = m_hasSized ? Phase::done : Phase::idle;
    if (!m_hasSized) return setShown(m_placeholder ? Shown::placeholder : Shown::nothing);
    if (m_errorView) return setShown(Shown::errorView);
    if (m_placeholder) return setShown(Shown::placeholder);
    setShown(m_blurhash.isNull() ? Shown::nothing : Shown::blurhash);
}

void NetImage::setShown(Shown shown) {
    if (m_placeholder) m_placeholder->setVisible(shown == Shown::placeholder);
    if (m_errorView) m_errorView->setVisible(shown == Shown::errorView);
    placeChildren();
    update();
    if (m_shown == shown) return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void NetImage::placeChildren() {
    if (m_errorView) m_errorView->setGeometry(rect());
    if (m_placeholder) {
        QSize s = m_placeholder->sizeHint().boundedTo(size());
        if (!s.isValid()) s = size();
        QRect r(QPoint(0, 0), s);
        r.moveCenter(rect().center());
        m_placeholder->setGeometry(r);
    }
}

QPainterPath NetImage::shapePath() const {
    QPainterPath path;
    const QRectF box = rect();
    if (m_options.circle) path.addEllipse(box);
    else if (m_options.radius && *m_options.radius > 0) path.addRoundedRect(box, *m_options.radius, *m_options.radius);
    else path.addRect(box);
    return path;
}

void NetImage::applyShape() {
    // The mask clips the child views to the shape as well.
    if (m_options.circle || (m_options.radius && *m_options.radius > 0))
        setMask(QRegion(shapePath().toFillPolygon().toPolygon()));
    else
        clearMask();
}

void NetImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyShape();
    placeChildren();
    // Placed at last: its picture is asked for at that size.
    if (m_waitingForPlace) {
        if (!waitsForPlace()) rebuild();
        return;
    }
    // Grown past what its picture was decoded for: decoded again, the old one shown meanwhile.
    if (m_shown == Shown::image && !m_released && m_imageUrl && cache().contains(*m_imageUrl) &&
        !cache().covers(*m_imageUrl, decodeBound()))
        reloadKeepingPicture();
}

void NetImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_waitingForPlace && !waitsForPlace()) return rebuild();
    if (!m_released || !m_imageUrl) return;
    // Shown again with its page: the picture comes back from the cache, else
    // from its disk layer (decoded on a worker), without the fade.
    m_quiet = true;
    if (showCached(*m_imageUrl, true)) return;
    m_quiet = false;
    reloadKeepingPicture();
}

void NetImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden with its page (not a window minimised): the decoded picture is let
    // go, so a page left behind keeps none of its own. A private picture lives
    // in memory only and is kept (it would have to be fetched again).
    if (event->spontaneous() || m_options.memoryOnly || m_shown != Shown::image || m_image.isNull() || !m_imageUrl)
        return;
    m_image = QImage();
    m_released = true;
}

void NetImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = shapePath();
    p.setClipPath(shape);
    if (m_options.background) p.fillPath(shape, *m_options.background);
    const bool fading = m_shown == Shown::image && (m_opacity < 1.0 || m_image.isNull());
    if (m_shown == Shown::blurhash || (fading && !m_blurhash.isNull()))
        p.drawImage(QRectF(rect()), m_blurhash);
    if (m_shown == Shown::image && !m_image.isNull()) {
        p.setOpacity(m_opacity);
        p.drawImage(placeImage(m_image.size(), rect(), m_options.fit, m_options.alignment), m_image);
    }
}

NetAvatar::NetAvatar(const std::optional<QString>& url, qreal radius, NetImageSize size, std::optional<QColor> background,
                     QWidget* child, const QString& blurhash, QWidget* parent)
    : NetImage(
          [&] {
              NetImageOptions o;
              o.url = url;
              o.size = size;
              o.width = o.height = int(std::lround(radius * 2));
              o.fit = NetImageFit::cover;
              o.circle = true;
              o.background = background;
              o.blurhash = blurhash;
              return o;
          }(),
          parent, child) {}

void evictNetImage(const QString& url) { NetImage::cache().evict(url); }

/*
 * Gets a still by starting a real player, waiting for its first frame and encoding that frame as
 * PNG. A first call for an address registers a gate and does the work; calls that come meanwhile
 * wait on that gate and then read the result from the cache. The cache and the gates live in one
 * process-wide object, so the result must be stored before the gate opens.
 */
#include "widgets/media/video_thumbnail.h"

#include "core/clock.h"
#include "widgets/media/video_player.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <memory>

#include <qcoro/qcorosignal.h>

namespace {

constexpr qint64 kFrameWaitMs = 15000;
constexpr int kCacheEntries = 64;

struct ThumbnailCache {
    QHash<QString, std::optional<QByteArray>> done;
    QStringList order;  // oldest first
    QHash<QString, std::shared_ptr<video_detail::Gate>> loading;
};

ThumbnailCache& thumbnailCache() {
    static ThumbnailCache c;
    return c;
}

// Keeps order and done on the same keys: an address stored again is not appended twice and keeps
// its age. With 64 entries held, a 65th address drops the oldest.
void rememberThumbnail(const QString& url, const std::optional<QByteArray>& bytes) {
    ThumbnailCache& c = thumbnailCache();
    if (!c.done.contains(url)) c.order.append(url);
    c.done.insert(url, bytes);
    while (c.order.size() > kCacheEntries) c.done.remove(c.order.takeFirst());
}

QCoro::Task<std::optional<QByteArray>> grabFirstFrame(QString url) {
    platform::MediaPlayer* player = createPlayer({true, false});
    QPointer<platform::MediaPlayer> guard(player);
    player->attachSoftwareOutput(QSize(640, 360));
    video_detail::Gate gate;
    // Whichever comes first ends the wait: a frame, a failure, the time limit or a refused open.
    // The gate opens once, so later ones change nothing.
    QObject::connect(player, &platform::MediaPlayer::firstFrame, &gate, &video_detail::Gate::open);
    QObject::connect(player, &platform::MediaPlayer::failed, &gate, &video_detail::Gate::open);
    core::Clock::instance().singleShot(kFrameWaitMs, &gate, [g = &gate] { g->open(); });
    if (!player->open(url, false)) gate.open();
    // A gate that is already open will not signal again, so waiting on it would never end.
    if (!gate.isOpen()) co_await qCoro(&gate, &video_detail::Gate::opened);
    std::optional<QByteArray> bytes;
    // The player may have gone during the wait, hence the guarded pointer.
    if (guard && guard->hasFirstFrame()) {
        const QImage frame = guard->softwareFrame();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.isNull() && frame.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG")) bytes = png;
    }
    disposePlayerSafely(guard);
    co_return bytes;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> fetchVideoStill(const QString& videoUrl) {
    const QString url = videoUrl.trimmed();
    if (url.isEmpty() || !platform::isPlayableMediaAddress(url)) co_return std::nullopt;
    ThumbnailCache& c = thumbnailCache();
    if (c.done.contains(url)) co_return c.done.value(url);
    // The copied shared pointer keeps the gate alive after its entry is removed. If the shared
    // load failed, nothing is cached and the lookup yields none.
    if (auto pending = c.loading.value(url)) {
        if (!pending->isOpen()) co_await qCoro(pending.get(), &video_detail::Gate::opened);
        co_return thumbnailCache().done.value(url);
    }
    auto gate = std::make_shared<video_detail::Gate>();
    c.loading.insert(url, gate);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await grabFirstFrame(url);
    } catch (...) {
        bytes.reset();
    }
    if (bytes) rememberThumbnail(url, bytes);  // a failure is tried again next time
    thumbnailCache().loading.remove(url);
    gate->open();
    co_return bytes;
}

void clearVideoStills() {
    ThumbnailCache& c = thumbnailCache();
    // Loads under way keep their gates, so calls waiting on them are still woken.
    c.done.clear();
    c.order.clear();
}

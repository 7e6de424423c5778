#include "services/image_cache.h"

#include "core/http_client.h"
#include "core/log.h"
#include "core/one_thread_pool.h"
#include "core/private_files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <algorithm>
#include <condition_variable>
#include <mutex>


namespace image_cache_detail {

// Where the disk layer's writes wait while held (ImageCache::holdDiskWrites).
class DiskGate {
public:
    void hold(bool held) {
        {
            const std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_opened.notify_all();
    }
    // Returns at once unless held; then when let go.
    void passWhenOpen() {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return !m_held; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_held = false;
};

}  // namespace image_cache_detail

ImageCache::ImageCache(qint64 budgetBytes, QObject* parent)
    : QObject(parent), m_budget(budgetBytes), m_diskGate(std::make_shared<image_cache_detail::DiskGate>()) {
    http::BaseOptions base;
    base.connectTimeoutMs = 10000;
    base.receiveTimeoutMs = 30000;
    m_http = new http::HttpClient(std::move(base), nullptr, this);
}

ImageCache::~ImageCache() {
    // Joined loads end without an image.
    for (auto& waiting : m_joined)
        for (auto& state : waiting) state->complete(std::nullopt);
}

ImageCache& ImageCache::instance() {
    static ImageCache* cache = [] {
        auto* c = new ImageCache();
        c->setDiskFolder(defaultDiskFolder());
        return c;
    }();
    return *cache;
}

QString ImageCache::defaultDiskFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

void ImageCache::setDiskFolder(const QString& folder, qint64 diskBudgetBytes) {
    m_diskFolder = folder;
    m_diskBudget = diskBudgetBytes;
    m_diskUsed = -1;
    ++m_diskGeneration;
}

QString ImageCache::diskPath(const QString& url) const {
    if (m_diskFolder.isEmpty()) return {};
    const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_diskFolder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".img");
}

bool ImageCache::onDisk(const QString& url) const {
    const QString path = diskPath(url);
    return !path.isEmpty() && QFileInfo::exists(path);
}

namespace {

// Fetched bytes decoded, turned as the camera's metadata says; run on a
// worker thread: a page of pictures decoded on the UI thread would hold its
// frames back.
// A bound given, the picture is decoded just large enough to cover it, never
// larger than it is stored.
struct Decoded {
    QImage image;
    bool reduced = false;
};

Decoded decodeBytes(const QByteArray& bytes, QSize bound) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    bool reduced = false;
    if (const QSize stored = reader.size(); bound.isValid() && !bound.isEmpty() && stored.isValid()) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        QSize fitted = upright.scaled(bound, Qt::KeepAspectRatioByExpanding);
        if (fitted.width() < upright.width() && fitted.height() < upright.height()) {
            fitted = fitted.expandedTo(QSize(1, 1));
            reader.setScaledSize(turned ? fitted.transposed() : fitted);
            reduced = true;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // In the form the painter draws as it is: another (a picture with plain
    // alpha, a grey one) is converted at each paint, on the UI thread.
    const QImage::Format drawn = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != drawn) image.convertTo(drawn);
    return {std::move(image), reduced};
}

// The disk layer's bytes, read and decoded on a worker thread.
Decoded decodeFile(const QString& path, QSize bound) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeBytes(file.readAll(), bound);
}

// The decodes run on a pool of their own, not the application's shared
// one: Qt splits a large picture's conversion or smooth scaling on the UI
// thread into parts run on the shared pool and waits for them, so a page of
// pictures decoding there would hold the UI thread until they were done.
QThreadPool& decoders() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// The disk layer's writes, one at a time in the order given (a later write
// of an address lands after an earlier one), on a thread of their own: a
// write waiting for the disk holds back no picture's decoding.
// The process's end waits for the write under way.
QThreadPool& diskWriter() {
    static core::OneThreadPool pool(QStringLiteral("imageDiskWriter"));
    return pool;
}

struct Stored {
    bool written = false;
    qint64 replaced = 0;  // the bytes of the file it replaced
};

// Fetched bytes written to the disk layer, on a worker thread: the file's
// commit waits for the disk to have it (a sync, tens of milliseconds on a
// busy disk), which the UI thread must not.
Stored storeFile(const std::shared_ptr<image_cache_detail::DiskGate>& gate, const QString& folder, const QString& path,
                 const QByteArray& bytes) {
    gate->passWhenOpen();
    if (!core::makePrivateFolder(folder)) return {};
    const QFileInfo before(path);
    const qint64 replaced = before.exists() ? before.size() : 0;
    QSaveFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) &&
                         out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         out.write(bytes) == bytes.size() && out.commit();
    if (!written || !core::makePrivateFile(path)) return {};
    return {true, replaced};
}

}  // namespace

bool ImageCache::covers(const QString& url, QSize bound) const {
    const auto it = m_entries.constFind(url);
    if (it == m_entries.constEnd()) return false;
    if (!it->reduced) return true;
    if (!bound.isValid() || bound.isEmpty()) return false;
    return it->image.width() >= bound.width() && it->image.height() >= bound.height();
}

QCoro::Task<ImageLoadResult> ImageCache::load(QString url, Keep keep, QSize bound) {
    if (keep == Keep::memoryOnly && !m_memoryOnly.contains(url)) {
        m_memoryOnly.insert(url);
        const QString path = diskPath(url);
        if (!path.isEmpty()) QFile::remove(path);
    }
    if (covers(url, bound)) {
        touch(url);
        co_return ImageLoadResult{true, 200};
    }
    if (m_loading.contains(url)) {
        // Join the load under way: answered when it ends (or when the cache goes).
        core::ResultSlot joined;
        m_joined[url].append(joined.state());
        const std::optional<QVariant> answer = co_await joined.wait();
        const QVariantList parts = answer ? answer->toList() : QVariantList();
        if (parts.size() != 3) co_return ImageLoadResult{false, 0};
        co_return ImageLoadResult{parts[0].toBool(), parts[1].toInt(), parts[2].value<QImage>()};
    }
    const ImageLoadResult result = co_await loadUncached(url, bound);
    co_return result;
}

QCoro::Task<ImageLoadResult> ImageCache::loadUncached(QString url, QSize bound) {
    m_loading.insert(url, 1);
    QPointer<ImageCache> alive(this);
    ImageLoadResult result;
    bool fromDisk = false;
    const QString path = diskPath(url);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QFuture<Decoded> decoding = QtConcurrent::run(&decoders(), decodeFile, path, bound);
        const Decoded decoded = co_await decoding;
        if (!alive) co_return result;  // the cache's end answered the joined loads
        const QImage& img = decoded.image;
        if (!img.isNull()) {
            if (!insert(url, img, decoded.reduced)) result.image = img;  // too large for memory: the caller shows this copy
            result.ok = true;
            result.status = 200;
            fromDisk = true;
        } else {
            core::logLine(QStringLiteral("[ImageCache] dropped unreadable disk entry for %1").arg(url));
            QFile::remove(path);
        }
    }
    if (!fromDisk) {
        const ImageLoadResult fetched = co_await fetchFromNetwork(url, bound);
        if (!alive) co_return fetched;
        result = fetched;
    }
    m_loading.remove(url);
    const QVariantList answer{result.ok, result.status, QVariant::fromValue(result.image)};
    for (auto& state : m_joined.take(url)) state->complete(QVariant(answer));
    if (!fromDisk) Q_EMIT loadFinished(url, result.ok, result.status);
    co_return result;
}

QCoro::Task<ImageLoadResult> ImageCache::fetchFromNetwork(QString url, QSize bound) {
    QPointer<ImageCache> alive(this);
    ImageLoadResult result;
    try {
        auto options = m_http->makeRequest(QStringLiteral("GET"), url);
        options.responseType = http::ResponseType::bytes;
        ++m_requests;
        const auto reply = co_await m_http->fetch(std::move(options));
        result.status = reply.statusCode;
        QFuture<Decoded> decoding = QtConcurrent::run(&decoders(), decodeBytes, reply.bytes, bound);
        const Decoded decoded = co_await decoding;
        const QImage& img = decoded.image;
        if (!img.isNull() && alive) {
            if (!insert(url, img, decoded.reduced)) result.image = img;  // too large for memory: the caller shows this copy
            result.ok = true;
            // The load ends with the bytes on disk (a view may open the file),
            // the UI thread free while they are written.
            QCoro::Task<void> storing = storeOnDisk(url, reply.bytes);
            co_await std::move(storing);
        }
    } catch (const http::HttpError& e) {
        result.status = e.statusCode().value_or(0);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[ImageCache] load failed: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return result;
}

QCoro::Task<void> ImageCache::storeOnDisk(QString url, QByteArray bytes) {
    const QString path = diskPath(url);
    if (path.isEmpty() || bytes.size() > m_diskBudget || m_memoryOnly.contains(url)) co_return;
    QPointer<ImageCache> alive(this);
    // The folder is listed once; afterwards its size is kept up to date with each store.
    if (m_diskUsed < 0) m_diskUsed = diskFolderSize();
    const quint64 generation = m_diskGeneration;
    ++m_writing[url];
    QFuture<Stored> storing = QtConcurrent::run(&diskWriter(), storeFile, m_diskGate, m_diskFolder, path, bytes);
    const Stored stored = co_await storing;
    if (!alive) co_return;
    if (--m_writing[url] == 0) m_writing.remove(url);
    const bool forgotten = m_forgottenWhileWritten.contains(url);
    if (!m_writing.contains(url)) m_forgottenWhileWritten.remove(url);
    if (generation != m_diskGeneration || forgotten || m_memoryOnly.contains(url)) {
        // The disk layer was emptied (or this address forgotten or kept from
        // it) while the bytes were written: they do not stay.
        if (stored.written) QFile::remove(path);
        co_return;
    }
    if (!stored.written) {
        core::logLine(QStringLiteral("[ImageCache] could not write %1").arg(path));
        co_return;
    }
    m_diskUsed += bytes.size() - stored.replaced;
    if (m_diskUsed > m_diskBudget) trimDisk();
}

void ImageCache::holdDiskWrites(bool held) { m_diskGate->hold(held); }

int ImageCache::jobsUnderWay() { return decoders().activeThreadCount() + diskWriter().activeThreadCount(); }

qint64 ImageCache::diskFolderSize() const {
    qint64 total = 0;
    for (const auto& f : QDir(m_diskFolder).entryInfoList({QStringLiteral("*.img")}, QDir::Files)) total += f.size();
    return total;
}

void ImageCache::trimDisk() {
    QDir dir(m_diskFolder);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.img")}, QDir::Files);
    qint64 total = 0;
    for (const auto& f : files) total += f.size();
    m_diskUsed = total;
    if (total <= m_diskBudget) return;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const auto& f : files) {
        if (total <= m_diskBudget) break;
        if (QFile::remove(f.absoluteFilePath())) total -= f.size();
    }
    m_diskUsed = total;
}

std::optional<QImage> ImageCache::image(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return std::nullopt;
    touch(url);
    return it->image;
}

bool ImageCache::insert(const QString& url, const QImage& image, bool reduced) {
    dropFromMemory(url);
    const qint64 bytes = image.sizeInBytes();
    if (bytes > m_budget) return false;
    while (m_used + bytes > m_budget && !m_lru.empty()) dropFromMemory(m_lru.back());
    m_lru.push_front(url);
    m_entries.insert(url, Entry{image, bytes, reduced, m_lru.begin()});
    m_used += bytes;
    return true;
}

void ImageCache::touch(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return;
    m_lru.splice(m_lru.begin(), m_lru, it->lru);
}

void ImageCache::dropFromMemory(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return;
    m_used -= it->bytes;
    m_lru.erase(it->lru);
    m_entries.erase(it);
}

void ImageCache::evict(const QString& url) {
    dropFromMemory(url);
    const QString path = diskPath(url);
    if (path.isEmpty()) return;
    if (m_writing.contains(url)) m_forgottenWhileWritten.insert(url);
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    if (QFile::remove(path) && m_diskUsed >= 0) m_diskUsed = std::max<qint64>(0, m_diskUsed - size);
}

void ImageCache::clear() {
    m_entries.clear();
    m_lru.clear();
    m_used = 0;
}

int ImageCache::releaseUnshown() {
    int released = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Detached: the cache's copy is the picture's only holder.
        if (it->image.isDetached() && onDisk(it.key())) {
            m_used -= it->bytes;
            m_lru.erase(it->lru);
            it = m_entries.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

void ImageCache::clearDisk() {
    ++m_diskGeneration;
    if (m_diskFolder.isEmpty()) return;
    QDir dir(m_diskFolder);
    for (const auto& f : dir.entryInfoList({QStringLiteral("*.img")}, QDir::Files)) QFile::remove(f.absoluteFilePath());
    m_diskUsed = -1;  // listed again at the next store
}

void ImageCache::clearAll() {
    clear();
    clearDisk();
}

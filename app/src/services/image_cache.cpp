#include "services/image_cache.h"

#include "core/http_client.h"
#include "core/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <algorithm>


ImageCache::ImageCache(qint64 budgetBytes, QObject* parent) : QObject(parent), m_budget(budgetBytes) {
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

// The disk layer's bytes, read and decoded on a worker thread: a page of
// thumbnails decoded on the UI thread would hold its first frame back.
QImage decodeFile(const QString& path) {
    QFile file(path);
    QImage img;
    if (file.open(QIODevice::ReadOnly)) img.loadFromData(file.readAll());
    return img;
}

}  // namespace

QCoro::Task<ImageLoadResult> ImageCache::load(QString url) {
    if (m_entries.contains(url)) {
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
    const ImageLoadResult result = co_await loadUncached(url);
    co_return result;
}

QCoro::Task<ImageLoadResult> ImageCache::loadUncached(QString url) {
    m_loading.insert(url, 1);
    QPointer<ImageCache> alive(this);
    ImageLoadResult result;
    bool fromDisk = false;
    const QString path = diskPath(url);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QFuture<QImage> decoding = QtConcurrent::run(decodeFile, path);
        const QImage img = co_await decoding;
        if (!alive) co_return result;  // the cache's end answered the joined loads
        if (!img.isNull()) {
            if (!insert(url, img)) result.image = img;  // too large for memory: the caller shows this copy
            result.ok = true;
            result.status = 200;
            fromDisk = true;
        } else {
            core::logLine(QStringLiteral("[ImageCache] dropped unreadable disk entry for %1").arg(url));
            QFile::remove(path);
        }
    }
    if (!fromDisk) {
        const ImageLoadResult fetched = co_await fetchFromNetwork(url);
        if (!alive) co_return fetched;
        result = fetched;
    }
    m_loading.remove(url);
    const QVariantList answer{result.ok, result.status, QVariant::fromValue(result.image)};
    for (auto& state : m_joined.take(url)) state->complete(QVariant(answer));
    if (!fromDisk) Q_EMIT loadFinished(url, result.ok, result.status);
    co_return result;
}

QCoro::Task<ImageLoadResult> ImageCache::fetchFromNetwork(QString url) {
    QPointer<ImageCache> alive(this);
    ImageLoadResult result;
    try {
        auto options = m_http->makeRequest(QStringLiteral("GET"), url);
        options.responseType = http::ResponseType::bytes;
        ++m_requests;
        const auto reply = co_await m_http->fetch(std::move(options));
        result.status = reply.statusCode;
        QImage img;
        if (img.loadFromData(reply.bytes) && alive) {
            if (!insert(url, img)) result.image = img;  // too large for memory: the caller shows this copy
            storeOnDisk(url, reply.bytes);
            result.ok = true;
        }
    } catch (const http::HttpError& e) {
        result.status = e.statusCode().value_or(0);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[ImageCache] load failed: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return result;
}

void ImageCache::storeOnDisk(const QString& url, const QByteArray& bytes) {
    const QString path = diskPath(url);
    if (path.isEmpty() || bytes.size() > m_diskBudget) return;
    if (!QDir().mkpath(m_diskFolder)) return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        core::logLine(QStringLiteral("[ImageCache] could not write %1").arg(path));
        return;
    }
    trimDisk();
}

void ImageCache::trimDisk() {
    QDir dir(m_diskFolder);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.img")}, QDir::Files);
    qint64 total = 0;
    for (const auto& f : files) total += f.size();
    if (total <= m_diskBudget) return;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const auto& f : files) {
        if (total <= m_diskBudget) break;
        total -= f.size();
        QFile::remove(f.absoluteFilePath());
    }
}

std::optional<QImage> ImageCache::image(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return std::nullopt;
    touch(url);
    return it->image;
}

bool ImageCache::insert(const QString& url, const QImage& image) {
    dropFromMemory(url);
    const qint64 bytes = image.sizeInBytes();
    if (bytes > m_budget) return false;
    while (m_used + bytes > m_budget && !m_lru.empty()) dropFromMemory(m_lru.back());
    m_lru.push_front(url);
    m_entries.insert(url, Entry{image, bytes, m_lru.begin()});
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
    if (!path.isEmpty()) QFile::remove(path);
}

void ImageCache::clear() {
    m_entries.clear();
    m_lru.clear();
    m_used = 0;
}

void ImageCache::clearDisk() {
    if (m_diskFolder.isEmpty()) return;
    QDir dir(m_diskFolder);
    for (const auto& f : dir.entryInfoList({QStringLiteral("*.img")}, QDir::Files)) QFile::remove(f.absoluteFilePath());
}

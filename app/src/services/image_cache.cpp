#include "services/image_cache.h"

#include "core/http_client.h"
#include "core/log.h"

ImageCache::ImageCache(qint64 budgetBytes, QObject* parent) : QObject(parent), m_budget(budgetBytes) {
    http::BaseOptions base;
    base.connectTimeoutMs = 10000;
    base.receiveTimeoutMs = 30000;
    m_http = new http::HttpClient(std::move(base), nullptr, this);
}

ImageCache::~ImageCache() = default;

ImageCache& ImageCache::instance() {
    static ImageCache* cache = new ImageCache();
    return *cache;
}

QCoro::Task<ImageLoadResult> ImageCache::load(const QString& url) {
    if (m_entries.contains(url)) {
        touch(url);
        co_return ImageLoadResult{true, 200};
    }
    if (m_loading.contains(url)) co_return ImageLoadResult{false, 0};  // someone is already on it
    m_loading.insert(url, 1);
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
            insert(url, img);
            result.ok = true;
        }
    } catch (const http::HttpError& e) {
        result.status = e.statusCode().value_or(0);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[ImageCache] load failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (alive) m_loading.remove(url);
    co_return result;
}

std::optional<QImage> ImageCache::image(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return std::nullopt;
    touch(url);
    return it->image;
}

void ImageCache::insert(const QString& url, const QImage& image) {
    evict(url);
    const qint64 bytes = image.sizeInBytes();
    if (bytes > m_budget) return;
    while (m_used + bytes > m_budget && !m_lru.empty()) evict(m_lru.back());
    m_lru.push_front(url);
    m_entries.insert(url, Entry{image, bytes, m_lru.begin()});
    m_used += bytes;
}

void ImageCache::touch(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return;
    m_lru.splice(m_lru.begin(), m_lru, it->lru);
}

void ImageCache::evict(const QString& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return;
    m_used -= it->bytes;
    m_lru.erase(it->lru);
    m_entries.erase(it);
}

void ImageCache::clear() {
    m_entries.clear();
    m_lru.clear();
    m_used = 0;
}

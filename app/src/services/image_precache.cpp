/*
 * Starts image loads for the items after a list position and drops their results, since the gain
 * is a filled cache and an updated dead-address list.
 */
#include "services/image_precache.h"

#include "core/json.h"
#include "services/image_cache.h"
#include "utils/dead_image_urls.h"

#include <QJsonObject>

namespace {

// The address is taken by value because the load outlives the call; the cache must outlive it too.
QCoro::Task<void> loadAndMark(ImageCache* cache, QString url) {
    const ImageLoadResult result = co_await cache->load(url);
    // A 404 marks the address; a 503, or status 0 for no reply, leaves it open to another try.
    if (result.status >= 400 && result.status <= 499) markDeadImageUrl(url);
}

void warmItem(ImageCache& cache, const QJsonObject& item, const ImageFieldMap& fields) {
    for (const auto& [field, fn] : fields) {
        const QJsonValue v = item.value(field);
        std::optional<QString> text;
        // A missing or null field reaches the URL function as no text, and that function decides
        // whether an address results.
        if (!v.isUndefined() && !v.isNull()) text = json::textOf(v);
        if (const auto url = fn(text)) _precacheGuarded(cache, *url);
    }
}

}  // namespace

void _precacheGuarded(ImageCache& cache, const QString& url) {
    if (url.isEmpty() || isDeadImageUrl(url)) return;
    loadAndMark(&cache, url);  // not awaited
}

void precacheUpcoming(ImageCache& cache, int index, const QJsonArray& items, const ImageFieldMap& fields) {
    // With index 4 and 7 items, only 5 and 6 are visited; index -1 warms 0 to 2.
    for (int i = index + 1; i <= index + 3 && i < items.size(); ++i) {
        if (i < 0) continue;
        const QJsonObject item = items.at(i).toObject();
        warmItem(cache, item, fields);
        const QJsonValue first = item.value(QLatin1String("first_comment"));
        if (first.isObject()) warmItem(cache, first.toObject(), fields);
    }
}

void precacheUpcoming(int index, const QJsonArray& items, const ImageFieldMap& fields) {
    precacheUpcoming(ImageCache::instance(), index, items, fields);
}

#pragma once
// Warms the image cache with the pictures of the next few list items, so
// they are ready before they scroll into view.

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class ImageCache;

// One of the image URL functions (avatarSm, feedImageUrl, …).
using ImageUrlFn = std::function<std::optional<QString>(const std::optional<QString>&)>;
// Field name → URL function, in order.
using ImageFieldMap = QList<QPair<QString, ImageUrlFn>>;

// Warms the images of items index+1 … index+3 (and of each item's
// "first_comment"), without waiting. Addresses that answered 4xx are left
// alone until the dead-image list forgets them.
void precacheUpcoming(int index, const QJsonArray& items, const ImageFieldMap& fields);
// The same on a given cache (tests).
void precacheUpcoming(ImageCache& cache, int index, const QJsonArray& items, const ImageFieldMap& fields);

// Loads one address unless it is on the dead-image list; marks it dead on a 4xx.
void _precacheGuarded(ImageCache& cache, const QString& url);

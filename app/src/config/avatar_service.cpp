/*
 * Resolves the service's base address, the override before the environment, and appends the seed
 * to form a picture address.
 */
#include "config/avatar_service.h"

#include <QUrl>

namespace avatar_service_detail {

std::optional<QString>& overrideSlot() {
    static std::optional<QString> slot;
    return slot;
}

QString trimmed(QString url) {
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

}  // namespace avatar_service_detail

namespace AvatarService {

QString baseUrl() {
    // Tests whether an override exists, not its text, so an empty one still hides the environment
    // variable.
    if (avatar_service_detail::overrideSlot()) return *avatar_service_detail::overrideSlot();
    return avatar_service_detail::trimmed(qEnvironmentVariable("MOVARA_AVATAR_SERVICE_URL"));
}

void setBaseUrl(const QString& url) { avatar_service_detail::overrideSlot() = avatar_service_detail::trimmed(url); }

std::optional<QString> avatarUrl(const QString& seed) {
    const QString base = baseUrl();
    if (base.isEmpty()) return std::nullopt;
    const QUrl url(base);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    // Encoding keeps the seed one value: "A&B" becomes "A%26B". The result is pure ASCII, so
    // Latin-1 loses nothing.
    return base + QStringLiteral("/7.x/avataaars/svg?seed=") + QString::fromLatin1(QUrl::toPercentEncoding(seed));
}

}  // namespace AvatarService

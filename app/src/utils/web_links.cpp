#include "utils/web_links.h"

#include <QHostAddress>

namespace web_links {

bool hasUserInfo(const QUrl& url) {
    return !url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSafeWebLink(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || hasUserInfo(url)) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isMessagingLink(const QUrl& url) {
    if (!url.isValid() || hasUserInfo(url)) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("sms")) return !url.path().trimmed().isEmpty() || url.hasQuery();
    return false;
}

}  // namespace web_links

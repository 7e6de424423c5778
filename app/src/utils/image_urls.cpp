/*
 * Resolves a stored image reference to the URL to load and, for two kinds of image host, rewrites
 * it to ask for a given size. thumbnailUrl resolves first, then tries the storage path, then the
 * Cloudinary one, and falls back to the resolved URL. The presets at the end only fix its
 * dimensions. The Cloudinary host is process-wide state read on each call, so an override does not
 * touch URLs already built.
 */
#include "utils/image_urls.h"

#include "build_settings.h"

#include "config/api_config.h"

#include <QStringList>

namespace ImageUrls {

namespace {
std::optional<QString>& cloudinaryOverride() {
    static std::optional<QString> host;
    return host;
}
}  // namespace

QString cloudinaryHost() {
    if (cloudinaryOverride()) return *cloudinaryOverride();
    return QStringLiteral(MOVARA_CLOUDINARY_HOST);
}

void setCloudinaryHost(const QString& host) {
    // Empty text removes the override, so a stored override is never empty.
    if (host.isEmpty()) cloudinaryOverride().reset();
    else cloudinaryOverride() = host;
}

}  // namespace ImageUrls

std::optional<QString> resolveImageUrl(const std::optional<QString>& url) {
    if (!url || url->isEmpty()) return std::nullopt;
    if (url->startsWith(QLatin1String("http"))) return *url;
    return ApiConfig::baseUrl() + *url;
}

std::optional<QString> thumbnailUrl(const std::optional<QString>& url, int width, std::optional<int> height) {
    std::optional<QString> resolved = resolveImageUrl(url);
    if (!resolved) return std::nullopt;
    QString out = *resolved;

    static const QLatin1String storagePublic("/storage/v1/object/public/");
    static const QLatin1String storageRender("/storage/v1/render/image/public/");
    const qsizetype storageAt = out.indexOf(storagePublic);
    if (storageAt >= 0) {
        // At width 320, ".../object/public/a/b.jpg" becomes
        // ".../render/image/public/a/b.jpg?width=320&quality=75&resize=cover".
        out.replace(storageAt, storagePublic.size(), storageRender);
        QStringList params{QStringLiteral("width=%1").arg(width)};
        if (height) params << QStringLiteral("height=%1").arg(*height);
        params << QStringLiteral("quality=75") << QStringLiteral("resize=cover");
        return out + QLatin1Char('?') + params.join(QLatin1Char('&'));
    }

    static const QLatin1String upload("/upload/");
    const QString host = ImageUrls::cloudinaryHost();
    const qsizetype uploadAt = out.indexOf(upload);
    // The empty-host test is needed because every string contains the empty one, which would let
    // any URL with "/upload/" through.
    if (!host.isEmpty() && out.contains(host) && uploadAt >= 0) {
        QStringList transforms{QStringLiteral("w_%1").arg(width)};
        if (height) transforms << QStringLiteral("h_%1").arg(*height);
        transforms << QStringLiteral("c_fill") << QStringLiteral("q_auto") << QStringLiteral("f_auto");
        // The transformations form one path segment right after "/upload/": at 96 x 96,
        // "/upload/v1/a.jpg" becomes "/upload/w_96,h_96,c_fill,q_auto,f_auto/v1/a.jpg".
        out.replace(uploadAt, upload.size(), upload + transforms.join(QLatin1Char(',')) + QLatin1Char('/'));
        return out;
    }
    return out;
}

std::optional<QString> feedImageUrl(const std::optional<QString>& url) { return thumbnailUrl(url, 800); }
std::optional<QString> thumbGridUrl(const std::optional<QString>& url) { return thumbnailUrl(url, 320); }
std::optional<QString> avatarSm(const std::optional<QString>& url) { return thumbnailUrl(url, 96, 96); }
std::optional<QString> avatarMd(const std::optional<QString>& url) { return thumbnailUrl(url, 192, 192); }
std::optional<QString> avatarLg(const std::optional<QString>& url) { return thumbnailUrl(url, 384, 384); }

/*
 * Turns icon names and paths into SVG files, and those files into square images of a single
 * colour. A lookup gives a file, which is parsed once, rasterised at the pixel size of the screen,
 * tinted and then drawn centred in the caller's box. Parsed files and finished images share one
 * process-wide cache that has no lock and does not notice changed files until it is cleared.
 * Preloading fills the parsed half before the first paint and throws if an icon is lacking.
 */
#include "icons/icon_library.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kMaxTintedImages = 512;

struct IconCacheState {
    // File → parsed drawing (null when the file could not be parsed).
    QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    QHash<QString, QImage> tinted;
};

IconCacheState& iconCache() {
    static IconCacheState state;
    return state;
}

// Failures are cached as null too, so a missing or broken file is looked at once; if it appears
// later, it stays null until clearCache.
std::shared_ptr<QSvgRenderer> rendererFor(const QString& file) {
    auto& cache = iconCache().renderers;
    const auto it = cache.constFind(file);
    if (it != cache.constEnd()) return it.value();
    std::shared_ptr<QSvgRenderer> renderer;
    if (QFileInfo(file).isFile()) {
        renderer = std::make_shared<QSvgRenderer>(file);
        if (!renderer->isValid()) renderer.reset();
    }
    cache.insert(file, renderer);
    return renderer;
}

// The names the first frame needs: the sidebar, the bottom bar, the
// sign-in page and the toasts.
QStringList firstFrameIcons() {
    return {QStringLiteral("house"),        QStringLiteral("basket"),       QStringLiteral("search"),
            QStringLiteral("person"),       QStringLiteral("pencil"),       QStringLiteral("envelope"),
            QStringLiteral("shield-check"), QStringLiteral("key"),          QStringLiteral("check-circle-fill"),
            QStringLiteral("exclamation-triangle"), QStringLiteral("x-lg"), QStringLiteral("arrows-fullscreen")};
}

}  // namespace

QString IconLibrary::defaultIconDir() { return QStringLiteral("/usr/share/bootstrap-icons/svg"); }

QString IconLibrary::iconDir() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_ICON_DIR");
    return fromEnv.isEmpty() ? defaultIconDir() : fromEnv;
}

QString IconLibrary::setIconPath(const QString& name) {
    if (name.isEmpty()) return {};
    return iconDir() + QLatin1Char('/') + name + QStringLiteral(".svg");
}

bool IconLibrary::setIconExists(const QString& name) {
    const QString path = setIconPath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString IconLibrary::resolveFile(const QString& pathOrName) {
    if (pathOrName.isEmpty()) return {};
    QString candidate = pathOrName;
    if (candidate.startsWith(QLatin1String("assets/"))) candidate.prepend(QStringLiteral(":/"));
    if (QFileInfo(candidate).isFile()) return candidate;
    // A direct file wins over the set. Only text without a slash can be a set name: "house" may
    // end here, while an absent "assets/x.svg" gives an empty result.
    if (!pathOrName.contains(QLatin1Char('/')) && setIconExists(pathOrName)) return setIconPath(pathOrName);
    return {};
}

void IconLibrary::preload() { preload(firstFrameIcons()); }

void IconLibrary::preload(const QStringList& setIconNames) {
    const QString dir = iconDir();
    if (!QDir(dir).exists()) {
        throw std::runtime_error(
            QStringLiteral("icon set folder %1 not found (install the bootstrap-icons package or set MOVARA_ICON_DIR)")
                .arg(dir)
                .toStdString());
    }
    QStringList missing;
    for (const QString& name : setIconNames) {
        const QString path = setIconPath(name);
        // rendererFor both proves that the file parses and leaves it cached. Names are collected
        // so that one exception lists all the lacking icons.
        if (!QFileInfo(path).isFile() || !rendererFor(path)) missing << name;
    }
    if (!missing.isEmpty()) {
        throw std::runtime_error(QStringLiteral("icon set %1 lacks: %2")
                                     .arg(dir, missing.join(QStringLiteral(", ")))
                                     .toStdString());
    }
}

QImage IconLibrary::renderTinted(const QString& file, double size, const QColor& color, double devicePixelRatio) {
    if (file.isEmpty() || size <= 0.0) return {};
    const double dpr = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    // 24 at ratio 1.25 gives 30 pixels; a size that rounds to 0 still gets one pixel.
    const int px = std::max(1, int(std::lround(size * dpr)));
    const QString key = QStringLiteral("%1|%2|%3").arg(file).arg(px).arg(color.rgba(), 8, 16, QLatin1Char('0'));
    auto& images = iconCache().tinted;
    if (const auto it = images.constFind(key); it != images.constEnd()) {
        QImage cached = it.value();
        // The ratio is not in the key: 24 at ratio 2 and 48 at ratio 1 share one 48-pixel image.
        // It is therefore set on the returned copy.
        cached.setDevicePixelRatio(dpr);
        return cached;
    }
    const auto renderer = rendererFor(file);
    if (!renderer) return {};

    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished before the image is stored
        // and returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF natural = renderer->viewBoxF().size();
        if (natural.isEmpty()) natural = QSizeF(renderer->defaultSize());
        if (natural.isEmpty()) natural = QSizeF(1, 1);
        // A 16x8 drawing in 32 pixels becomes 32x16, placed 8 pixels from the top.
        const QSizeF fitted = natural.scaled(QSizeF(px, px), Qt::KeepAspectRatio);
        const QRectF target((px - fitted.width()) / 2.0, (px - fitted.height()) / 2.0, fitted.width(), fitted.height());
        renderer->render(&p, target);
        // Source-in keeps the coverage already drawn and multiplies it by the colour's alpha: half
        // coverage with a half-opaque colour ends at a quarter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    // The cache is emptied whole, not trimmed: the 513th distinct image clears the 512 before it
    // and becomes the only entry.
    if (images.size() >= kMaxTintedImages) images.clear();
    images.insert(key, image);
    image.setDevicePixelRatio(dpr);
    return image;
}

bool IconLibrary::paintTinted(QPainter& painter, const QRectF& box, const QString& file, const QColor& color) {
    const double size = std::min(box.width(), box.height());
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = renderTinted(file, size, color, dpr);
    if (image.isNull()) return false;
    // The shorter side sets the size: a 40x24 box gets a 24x24 image, 8 in from the left.
    const QPointF topLeft(box.center().x() - size / 2.0, box.center().y() - size / 2.0);
    painter.drawImage(QRectF(topLeft, QSizeF(size, size)), image);
    return true;
}

void IconLibrary::clearCache() {
    iconCache().renderers.clear();
    iconCache().tinted.clear();
}

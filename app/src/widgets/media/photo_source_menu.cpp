/*
 * Builds a short menu of picture sources and turns the picked entry back into a PhotoSource. Each
 * entry carries its enum value as an integer; showPhotoSourceMenu places the menu by the anchor,
 * waits for the choice and checks the number before converting it. Dismissal, a missing overlay
 * and an unexpected value all give the same empty answer.
 */
#include "widgets/media/photo_source_menu.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "widgets/app_menu.h"
#include "widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Alpha is out of 255: 102 is 40 percent black on light themes, 0x55 (85) is a third white on dark
// ones.
QColor photoSourceMuted() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 0x55); }

QLabel* photoSourceLabel(const QString& text, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f;
    f.setPixelSize(size);
    f.setWeight(QFont::Normal);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // Lets clicks fall through to the row beneath, so pressing on the text still selects the
    // entry.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

AppMenuEntry photoSourceEntry(PhotoSource value, AppGlyph icon, const QString& label, const std::optional<QString>& subtitle) {
    AppMenuEntry e;
    e.value = int(value);
    // The second line needs more room: 52 with a subtitle, 42 without.
    e.height = subtitle ? 52 : 42;
    e.padding = QMargins(14, 0, 14, 0);
    // Captures copies, because the menu calls this after photoSourceEntry has returned.
    e.build = [icon, label, subtitle] {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("photoSourceRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(11);
        h->addWidget(new AppGlyphIcon(icon, 17, AppColors::primary(), row));
        auto* col = new QVBoxLayout();
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(2);
        QLabel* title = photoSourceLabel(label, 13, ClientColors::textPrimary(), row);
        title->setObjectName(QStringLiteral("photoSourceLabel"));
        col->addWidget(title);
        if (subtitle) {
            QLabel* second = photoSourceLabel(*subtitle, 11, photoSourceMuted(), row);
            second->setObjectName(QStringLiteral("photoSourceSubtitle"));
            col->addWidget(second);
        }
        h->addLayout(col, 1);
        return row;
    };
    return e;
}

}  // namespace

QString photoSourceName(PhotoSource source) {
    switch (source) {
    case PhotoSource::camera: return QStringLiteral("camera");
    case PhotoSource::gallery: return QStringLiteral("gallery");
    case PhotoSource::qr: return QStringLiteral("qr");
    }
    // Reached only by a number cast to PhotoSource that matches no enumerator.
    return {};
}

QCoro::Task<std::optional<PhotoSource>> showPhotoSourceMenu(QWidget* context, QWidget* anchor, PhotoSourceMenuOptions options) {
    OverlayHost* host = context ? OverlayHost::of(context) : nullptr;
    QWidget* area = host ? host->area() : nullptr;
    if (!area) co_return std::nullopt;
    QRect position;
    // The anchor is used only if it is visible, has a size and shares the overlay's window;
    // otherwise its position would mean nothing in the area's coordinates.
    if (anchor && anchor->isVisible() && !anchor->size().isEmpty() && anchor->window() == area->window()) {
        const QPoint bottomLeft = anchor->mapTo(area, QPoint(0, anchor->height()));
        // A strip without height, 6 below the anchor and as wide: a bottom-left corner at (100,
        // 232) and a width of 120 give (100, 238), 120 by 0.
        position = QRect(bottomLeft + QPoint(0, 6), QSize(anchor->width(), 0));
    } else {
        position = QRect(area->rect().center(), QSize(1, 1));
    }
    QList<AppMenuEntry> entries;
    if (options.camera) entries << photoSourceEntry(PhotoSource::camera, AppIcons::camera, QStringLiteral("Scatta foto"), options.cameraSubtitle);
    entries << photoSourceEntry(PhotoSource::gallery, options.galleryIcon, options.galleryLabel, std::nullopt);
    entries << photoSourceEntry(PhotoSource::qr, AppIcons::qrCode, QStringLiteral("Scatta da telefono (QR)"),
                                QStringLiteral("Scansiona il QR e scatta col telefono"));
    const std::optional<AppMenuConstraints> limits = AppMenuConstraints{240, 300};
    const std::optional<QVariant> chosen = co_await showAppMenu(area, entries, position, limits);
    if (!chosen || !chosen->isValid()) co_return std::nullopt;
    const int v = chosen->toInt();
    // Relies on camera being the first enumerator and qr the last, with no gaps: 0, 1 and 2 pass.
    // A source added after qr must move this bound.
    if (v < int(PhotoSource::camera) || v > int(PhotoSource::qr)) co_return std::nullopt;
    co_return PhotoSource(v);
}

#pragma once
// Where a picture or a document comes from: this computer's camera, a file,
// or a phone that scans a QR code. A small menu under the control that asked;
// it only answers, the caller then runs the chosen capture.
//
//   const auto source = co_await showPhotoSourceMenu(button);
//   if (source == PhotoSource::gallery) …

#include "icons/app_glyph.h"

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

enum class PhotoSource { camera, gallery, qr };

// "camera", "gallery" or "qr".
QString photoSourceName(PhotoSource source);

struct PhotoSourceMenuOptions {
    bool camera = true;                        // offer "Scatta foto"
    std::optional<QString> cameraSubtitle;     // its second line
    AppGlyph galleryIcon = AppIcons::gallery;
    QString galleryLabel = QStringLiteral("Scegli dalla galleria");
};

// Opens under the anchor (at the window's centre when the anchor is not on
// screen); none when dismissed or when the context has no window overlay.
QCoro::Task<std::optional<PhotoSource>> showPhotoSourceMenu(QWidget* context, QWidget* anchor,
                                                            PhotoSourceMenuOptions options = {});

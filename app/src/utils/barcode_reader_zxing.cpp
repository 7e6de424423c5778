// Reading codes out of a picture with ZXing. Part of the barcode module
// (core/modules), loaded on the first picture read.

#include "utils/barcode_reader.h"

#define ZX_USE_UTF8  // Result::text() as UTF-8 (the library's coming form)
#include <ZXing/ReadBarcode.h>

extern "C" Q_DECL_EXPORT void movaraReadBarcodes(const QImage& image, QList<DecodedCode>& out) {
    if (image.isNull()) return;
    // Grey pixels are all the reader needs; large camera frames are halved first.
    QImage grey = image.width() > 1600 ? image.scaledToWidth(image.width() / 2, Qt::SmoothTransformation) : image;
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        out.append({QString::fromStdString(r.text()), QString::fromLatin1(ZXing::ToString(r.format()))});
    }
}


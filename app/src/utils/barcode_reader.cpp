#include "utils/barcode_reader.h"

#include <ZXing/ReadBarcode.h>

QList<DecodedCode> readBarcodes(const QImage& image) {
    QList<DecodedCode> out;
    if (image.isNull()) return out;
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
        out.append({QString::fromStdWString(r.text()), QString::fromLatin1(ZXing::ToString(r.format()))});
    }
    return out;
}

bool isProductBarcode(const QString& text) {
    if (text.size() < 8 || text.size() > 14) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

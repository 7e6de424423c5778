/*
 * Reads codes through a function looked up by name in the barcode module, and leaves the list
 * empty when the lookup gives null.
 */
#include "utils/barcode_reader.h"

#include "core/modules.h"

#include <algorithm>

QList<DecodedCode> readBarcodes(const QImage& image) {
    QList<DecodedCode> out;
    if (image.isNull()) return out;
    // ZXing lives in the barcode module, loaded on the first picture read.
    using Read = void(const QImage&, QList<DecodedCode>&);
    // The name and the Read signature must match the extern "C" function in
    // barcode_reader_zxing.cpp.
    if (auto* read = core::moduleFunction<Read>("AppBarcode", "movaraReadBarcodes")) read(image, out);
    return out;
}

bool isProductBarcode(const QString& text) {
    if (text.size() < 8 || text.size() > 14) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

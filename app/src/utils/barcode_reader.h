#pragma once
// Reading barcodes and QR codes out of a picture (ZXing), and the rule by
// which the meal scanner accepts a product code.

#include <QImage>
#include <QList>
#include <QString>

struct DecodedCode {
    QString text;
    QString format;  // "EAN-13", "QRCode", …
};

// Every code found in the picture, in the reader's order; none for a null image.
QList<DecodedCode> readBarcodes(const QImage& image);
// A product code: 8 to 14 characters, each an ASCII digit.
bool isProductBarcode(const QString& text);

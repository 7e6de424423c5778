/*
 * Decodes a blurhash into an image by reading its base-83 fields into linear-light colours and
 * summing cosine components for each pixel. The first digit gives the component counts, which fix
 * the length the text must have. Each field is checked before the image is allocated, so a bad
 * hash costs little. Work grows with width * height * components.
 */
#include "utils/blurhash.h"

#include <QColor>
#include <QtMath>
#include <cmath>
#include <vector>

namespace blurhash {

namespace {

// A character's position is its digit value, so the order must not change. digitOf searches the 83
// characters and leaves out the closing NUL.
const char kAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";

int digitOf(QChar c) {
    for (int i = 0; i < 83; ++i)
        if (QLatin1Char(kAlphabet[i]) == c) return i;
    return -1;
}

// Keeps the sign that squaring would lose: -0.5 with exponent 2 gives -0.25.
double signPow(double value, double exp) { return std::copysign(std::pow(std::abs(value), exp), value); }

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb decodeDc(int value) {
    return {srgbToLinear(value >> 16), srgbToLinear((value >> 8) & 255), srgbToLinear(value & 255)};
}

// The value packs three base-19 digits, with 9 as the zero point: 3429 = 9 * 361 + 9 * 19 + 9 adds
// nothing to any channel, while a digit of 0 gives -maxValue.
Rgb decodeAc(int value, double maxValue) {
    const int qr = value / (19 * 19);
    const int qg = (value / 19) % 19;
    const int qb = value % 19;
    return {signPow((qr - 9) / 9.0, 2.0) * maxValue, signPow((qg - 9) / 9.0, 2.0) * maxValue,
            signPow((qb - 9) / 9.0, 2.0) * maxValue};
}

}  // namespace

int decode83(const QString& text) {
    // Four digits are the most a hash field has (83^4 fits an int; 83^5 would not).
    if (text.size() > 4) return -1;
    // An empty text gives 0, and "10" gives 1 * 83 + 0 = 83.
    int value = 0;
    for (const QChar c : text) {
        const int d = digitOf(c);
        if (d < 0) return -1;
        value = value * 83 + d;
    }
    return value;
}

double srgbToLinear(int value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int linearToSrgb(double value) {
    const double v = qBound(0.0, value, 1.0);
    const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return qBound(0, int(std::lround(s * 255.0)), 255);
}

QImage decode(const QString& hash, int width, int height, double punch) {
    if (hash.size() < 6 || width < 1 || height < 1) return {};
    const int sizeFlag = decode83(hash.left(1));
    if (sizeFlag < 0) return {};
    // The flag holds rows and columns, each less one. "L" is 21, so numY = 3 and numX = 4, and the
    // hash must be 4 + 2 * 12 = 28 characters long.
    const int numY = sizeFlag / 9 + 1;
    const int numX = sizeFlag % 9 + 1;
    if (hash.size() != 4 + 2 * numX * numY) return {};

    const int quantMax = decode83(hash.mid(1, 1));
    const int dc = decode83(hash.mid(2, 4));
    if (quantMax < 0 || dc < 0) return {};
    const double maxValue = (quantMax + 1) / 166.0 * punch;

    std::vector<Rgb> colors;
    colors.reserve(size_t(numX * numY));
    colors.push_back(decodeDc(dc));
    for (int i = 1; i < numX * numY; ++i) {
        // Component 0 is the DC colour, so the pairs start at offset 6 for i = 1.
        const int ac = decode83(hash.mid(4 + i * 2, 2));
        if (ac < 0) return {};
        colors.push_back(decodeAc(ac, maxValue));
    }

    QImage out(width, height, QImage::Format_RGB32);
    // The horizontal cosines are the same in every row, so they are worked out once per column.
    std::vector<double> cosX(size_t(width * numX));
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < numX; ++i) cosX[size_t(x * numX + i)] = std::cos(M_PI * x * i / width);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            Rgb px;
            for (int j = 0; j < numY; ++j) {
                const double cy = std::cos(M_PI * y * j / height);
                for (int i = 0; i < numX; ++i) {
                    // For i = j = 0 both cosines are 1, so the DC colour counts in full at every
                    // pixel.
                    const double basis = cosX[size_t(x * numX + i)] * cy;
                    const Rgb& c = colors[size_t(i + j * numX)];
                    px.r += c.r * basis;
                    px.g += c.g * basis;
                    px.b += c.b * basis;
                }
            }
            // The sums can leave 0..1; linearToSrgb clamps them before they become bytes.
            line[x] = qRgb(linearToSrgb(px.r), linearToSrgb(px.g), linearToSrgb(px.b));
        }
    }
    return out;
}

}  // namespace blurhash

/*
 * Checks the blurhash decoder against hashes assembled here by a small encoder and against colours
 * worked out from the formula. dcHash writes the header and the average colour, and acValue with
 * encode83 appends a cosine component. acLinear gives the strength that component should have, so
 * single pixels can be predicted. Sums and averages are taken on linear light values and turned
 * back to sRGB only for comparison.
 */
#include "utils/blurhash.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A character's position is its digit value, so the order must match the decoder's: "0" is 0 and
// "~" is 82.
const QString kAlphabet =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~");

// Base-83 text of value in length digits (the encoder side, for building hashes).
QString encode83(int value, int length) {
    QString out(length, QLatin1Char('0'));
    // Fills from the right, lowest digit first: 83 in two digits gives 83 % 83 = 0, then 1, so
    // "10". A value too large for length silently loses its high digits.
    for (int i = length - 1; i >= 0; --i) {
        out[i] = kAlphabet.at(value % 83);
        value /= 83;
    }
    return out;
}

// Six characters: size flag, AC scale, four for the colour. A 4 x 3 hash has the flag 3 + 2 * 9 =
// 21, written "L". The mask removes the alpha that qRgb sets; with it the int would turn negative
// and break the digit lookup.
QString dcHash(int numX, int numY, int quantMax, QRgb dc) {
    return encode83((numX - 1) + (numY - 1) * 9, 1) + encode83(quantMax, 1) + encode83(int(dc & 0xFFFFFF), 4);
}

// Packs three digits of base 19, each from 0 to 18 with 9 meaning zero. For 18, 9, 9 this gives
// 6498 + 171 + 9 = 6678, and the largest, 6858, still fits two base-83 digits.
int acValue(int qr, int qg, int qb) { return qr * 19 * 19 + qg * 19 + qb; }

// The linear value carried by a quantised AC channel.
double acLinear(int q, int quantMax) {
    const double v = (q - 9) / 9.0;
    // Squaring loses the sign, so copysign restores it. With quantMax 40, q = 18 gives 41 / 166,
    // about 0.247, q = 9 gives 0 and q = 0 gives -0.247.
    return std::copysign(v * v, v) * (quantMax + 1) / 166.0;
}

double meanLinear(const QImage& img, int channel) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            const int v = channel == 0 ? qRed(px) : channel == 1 ? qGreen(px) : qBlue(px);
            sum += blurhash::srgbToLinear(v);
        }
    // Needs a non-empty image, otherwise this is zero divided by zero.
    return sum / (img.width() * img.height());
}

}  // namespace

TEST(Blurhash, Base83AndTransferFunctionsRoundTrip) {
    EXPECT_EQ(blurhash::decode83(QStringLiteral("0")), 0);
    EXPECT_EQ(blurhash::decode83(QStringLiteral("~")), 82);
    EXPECT_EQ(blurhash::decode83(QStringLiteral("10")), 83);
    // The values sit at digit boundaries: 82 and 83, 6888 as the last two-digit value, 571787 as
    // the first with four digits, and 16777215 as the largest colour.
    for (int v : {0, 1, 82, 83, 6888, 571787, 16777215}) EXPECT_EQ(blurhash::decode83(encode83(v, 4)), v) << v;
    EXPECT_EQ(blurhash::decode83(QStringLiteral("a!")), -1);
    for (int v = 0; v <= 255; ++v) EXPECT_EQ(blurhash::linearToSrgb(blurhash::srgbToLinear(v)), v) << v;
    EXPECT_EQ(blurhash::linearToSrgb(-0.5), 0);
    EXPECT_EQ(blurhash::linearToSrgb(7.0), 255);
}

TEST(Blurhash, ADcOnlyHashPaintsItsColourEverywhere) {
    for (const QRgb colour : {qRgb(200, 100, 50), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(12, 240, 99)}) {
        const QImage img = blurhash::decode(dcHash(1, 1, 0, colour), 8, 5);
        ASSERT_FALSE(img.isNull());
        ASSERT_EQ(img.size(), QSize(8, 5));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, colour & 0xFFFFFF) << x << "," << y;
    }
}

TEST(Blurhash, HorizontalComponentShadesFromLeftToRight) {
    // 2 x 1 components: grey DC and a red-only AC; pixel x gets dc + ac * cos(pi * x / w).
    const int quantMax = 40, qr = 18, width = 16;
    const QRgb grey = qRgb(128, 128, 128);
    const QString hash = dcHash(2, 1, quantMax, grey) + encode83(acValue(qr, 9, 9), 2);
    const QImage img = blurhash::decode(hash, width, 4);
    ASSERT_FALSE(img.isNull());
    const double dc = blurhash::srgbToLinear(128);
    const double ac = acLinear(qr, quantMax);
    for (int x = 0; x < width; ++x) {
        // The basis runs from 1 at the left to about -0.98 at x = 15. There red is 0.216 - 0.242,
        // below zero, so the expected value relies on linearToSrgb clamping to 0.
        const double basis = std::cos(M_PI * x / width);
        const QRgb px = img.pixel(x, 2);
        EXPECT_NEAR(qRed(px), blurhash::linearToSrgb(dc + ac * basis), 1) << x;
        EXPECT_NEAR(qGreen(px), 128, 1) << x;
        EXPECT_NEAR(qBlue(px), 128, 1) << x;
    }
    EXPECT_GT(qRed(img.pixel(0, 0)), qRed(img.pixel(width - 1, 0)));
    // Punch scales the AC part only.
    const QImage punched = blurhash::decode(hash, width, 4, 2.0);
    EXPECT_NEAR(qRed(punched.pixel(0, 0)), blurhash::linearToSrgb(dc + 2 * ac), 1);
}

TEST(Blurhash, AKnownHashAveragesToItsDcColour) {
    // A 4 x 3 hash: the cosine terms nearly cancel over the image, leaving the DC colour.
    const QString hash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
    // The colour follows the size flag and the AC scale, so it starts at index 2.
    const int dc = blurhash::decode83(hash.mid(2, 4));
    ASSERT_GE(dc, 0);
    const QImage img = blurhash::decode(hash, 64, 64);
    ASSERT_FALSE(img.isNull());
    const double expected[] = {blurhash::srgbToLinear(dc >> 16), blurhash::srgbToLinear((dc >> 8) & 255),
                               blurhash::srgbToLinear(dc & 255)};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(meanLinear(img, c), expected[c], 0.02) << "channel " << c;
    // And it is not flat: the AC components draw something.
    EXPECT_NE(img.pixel(0, 0), img.pixel(63, 63));
}

TEST(Blurhash, InvalidInputsGiveANullImage) {
    const QString good = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
    struct Case {
        const char* why;
        QString hash;
        int w, h;
    } cases[] = {
        {"empty", QString(), 32, 32},
        {"too short", QStringLiteral("00AB"), 32, 32},
        {"one character missing", good.chopped(1), 32, 32},
        {"one character too many", good + QLatin1Char('0'), 32, 32},
        {"character outside the alphabet in the size flag", QStringLiteral("!0AAAA"), 32, 32},
        {"character outside the alphabet in the DC", QStringLiteral("00AA!A"), 32, 32},
        {"character outside the alphabet in an AC", good.left(10) + QStringLiteral("\"") + good.mid(11), 32, 32},
        {"zero width", good, 0, 32},
        {"negative height", good, 32, -4},
    };
    for (const auto& c : cases) EXPECT_TRUE(blurhash::decode(c.hash, c.w, c.h).isNull()) << c.why;
    // The control case: the unaltered hash decodes at a valid size, so the rows built from it fail
    // because of their one change.
    EXPECT_FALSE(blurhash::decode(good, 32, 32).isNull());
}

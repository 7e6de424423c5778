// Chat photos above 1 MiB shrink before they are sent: the boundary of the
// limit, the first resize, the quality ladder and the shrinking steps, bytes
// that are no picture, and the worker's 12 s limit on the program clock.

#include "utils/chat_image_compression.h"

#include "core/background_pool.h"
#include "core/clock.h"
#include "support/test_util.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

QByteArray encodedAs(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

// A smooth picture (compresses well) of the given size.
QImage gradientPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 80, 20));
    g.setColorAt(1, QColor(20, 80, 255));
    p.fillRect(image.rect(), g);
    p.end();
    return image;
}

// A noisy picture (JPEG cannot make it small) of the given size.
QImage noisePicture(int w, int h, quint32 seed) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

// A PNG padded to exactly `size` bytes (the reader ignores what follows the end).
QByteArray paddedPng(const QImage& image, qint64 size) {
    QByteArray png = encodedAs(image, "PNG");
    EXPECT_LE(png.size(), size);
    png.append(QByteArray(size - png.size(), '\0'));
    return png;
}

QSize sizeOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.size();
}

QByteArray formatOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).format();
}

TEST(ChatImageCompression, TheLimitIsOneMebibyteAndOnlyPicturesChange) {
    const QImage wide = gradientPicture(2400, 1800);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool unchanged;
    };
    const Case cases[] = {
        {"exactly 1,048,576 bytes", paddedPng(wide, chat_image::kLimitBytes), true},
        {"one byte more", paddedPng(wide, chat_image::kLimitBytes + 1), false},
        {"a small photo", encodedAs(gradientPicture(400, 300), "PNG"), true},
        {"no picture at all, above the limit", QByteArray(3 * 1024 * 1024, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray out = chat_image::compressImageForChat(c.bytes);
        if (c.unchanged) {
            EXPECT_EQ(out, c.bytes);
            continue;
        }
        EXPECT_EQ(formatOf(out), QByteArray("jpeg"));
        EXPECT_LE(out.size(), chat_image::kLimitBytes);
        EXPECT_EQ(sizeOf(out), QSize(1600, 1200)) << "the longest side becomes 1600";
    }
}

TEST(ChatImageCompression, TheFirstStepKeepsTheProportions) {
    const std::pair<QSize, QSize> table[] = {
        {{4000, 3000}, {1600, 1200}}, {{3000, 4000}, {1200, 1600}}, {{2000, 2000}, {1600, 1600}},
        {{1600, 900}, {1600, 900}},   {{1601, 10}, {1600, 10}},     {{800, 6000}, {213, 1600}},
    };
    for (const auto& [in, out] : table) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(in.width()).arg(in.height()).toStdString());
        EXPECT_EQ(chat_image::firstStepSize(in), out);
    }
}

TEST(ChatImageCompression, APhotoThatNoQualityBringsUnderTheLimitShrinksBySteps) {
    // Noise that JPEG cannot make small: with a limit it cannot reach at
    // quality 35 the picture shrinks by 0.7 a step at quality 60 (each step
    // from the one before, sides rounded) until it fits...
    const QByteArray noisy = encodedAs(noisePicture(1600, 1200, 7), "PNG");
    const qint64 limit = 150'000;
    ASSERT_GT(encodedAs(noisePicture(1600, 1200, 7), "JPEG", 35).size(), limit);
    const QByteArray fits = chat_image::compressImageForChat(noisy, limit);
    EXPECT_EQ(formatOf(fits), QByteArray("jpeg"));
    EXPECT_LE(fits.size(), limit);
    const QList<QSize> steps{{1120, 840}, {784, 588}, {549, 412}};
    EXPECT_TRUE(steps.contains(sizeOf(fits))) << sizeOf(fits).width() << "x" << sizeOf(fits).height();
    // ... or a side is 400 px or less: that picture goes at quality 55, whatever its size.
    const QByteArray last = chat_image::compressImageForChat(noisy, 5'000);
    EXPECT_EQ(sizeOf(last), QSize(384, 288));
    EXPECT_GT(last.size(), 5'000);
}

class ChatImageWorker : public ::testing::Test {
protected:
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override {
        chat_image::setCompressorForTesting({});
        core::Clock::setInstance(nullptr);
    }
    core::VirtualClock clock;
};

TEST_F(ChatImageWorker, APhotoIsShrunkOnAWorkerAndAStalledOneIsSentAsItCameAfterTwelveSeconds) {
    const QByteArray big = paddedPng(gradientPicture(2400, 1800), chat_image::kLimitBytes + 10);
    // The real ladder on the worker.
    const QByteArray shrunk = testsupport::run(chat_image::prepareImageForChat(big));
    EXPECT_EQ(sizeOf(shrunk), QSize(1600, 1200));

    // A worker that stalls: after 12 s on the program clock the original goes.
    QSemaphore release;
    std::atomic<bool> entered = false;
    chat_image::setCompressorForTesting([&](const QByteArray& bytes) {
        entered = true;
        release.acquire();
        return QByteArray("late");
    });
    testsupport::LogCapture log;
    testsupport::Pending<QByteArray> waiting;
    testsupport::start(chat_image::prepareImageForChat(big), waiting);
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    clock.advance(chat_image::kWorkerLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.done) << "still within the limit";
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return waiting.done; }));
    ASSERT_TRUE(waiting.value);
    EXPECT_EQ(*waiting.value, big);
    EXPECT_EQ(log.linesContaining(QStringLiteral("[Chat] image compression failed: ")).size(), 1);
    // The late answer is dropped when the worker ends.
    release.release();
    ASSERT_TRUE(waitUntil([] { return core::backgroundJobsUnderWay() == 0; }));

    // Small photos never reach the worker.
    entered = false;
    const QByteArray small = encodedAs(gradientPicture(200, 100), "JPEG");
    EXPECT_EQ(testsupport::run(chat_image::prepareImageForChat(small)), small);
    EXPECT_FALSE(entered.load());
}

}  // namespace

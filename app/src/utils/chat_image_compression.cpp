/*
 * Fits a picture under a byte limit by lowering first its JPEG quality and then its dimensions,
 * and runs that work off the calling thread. prepareImageForChat takes the function to run from a
 * process-wide slot, falling back to compressImageForChat, and waits for it under a time limit. A
 * failed, late or empty result gives back the original bytes, so its caller gets a photo to send
 * in those cases too.
 */
#include "utils/chat_image_compression.h"

#include "core/background_pool.h"
#include "core/log.h"
#include "core/task_within.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>
#include <memory>

#include <qcoro/qcorofuture.h>

namespace chat_image {

namespace {

std::function<QByteArray(const QByteArray&)>& compressorSlot() {
    static std::function<QByteArray(const QByteArray&)> slot;
    return slot;
}

QByteArray jpegOf(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not looked at: an encoder that writes nothing leaves an empty array,
    // which passes the callers' size tests and which prepareImageForChat then treats as a failure.
    image.save(&buffer, "JPEG", quality);
    return out;
}

// A picture with transparency is laid on white first (JPEG has no alpha).
QImage opaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

QImage scaledTo(const QImage& image, QSize size) {
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// 4000x3000 becomes 1600x1200 and 3000x4000 becomes 1200x1600. The floor of 1 matters for extreme
// strips: 10000x2 would otherwise round to a height of 0.
QSize firstStepSize(QSize size) {
    const int w = size.width(), h = size.height();
    if (w <= kLongestSide && h <= kLongestSide) return size;
    if (h > w) return {std::max(1, int(std::lround(double(w) * kLongestSide / h))), kLongestSide};
    return {kLongestSide, std::max(1, int(std::lround(double(h) * kLongestSide / w)))};
}

QByteArray compressImageForChat(const QByteArray& bytes, qint64 limit) {
    if (bytes.size() <= limit) return bytes;
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Applies the orientation stored in the file to the pixels. The re-encoded JPEG does not carry
    // that tag, so without this a rotated photo would arrive sideways.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return bytes;
    image = opaque(image);
    const QSize first = firstStepSize(image.size());
    if (first != image.size()) image = scaledTo(image, first);
    // Each attempt encodes the same decoded image, so the losses of one quality do not add to the
    // next.
    for (int quality : {85, 75, 65, 55, 45, 35}) {
        QByteArray out = jpegOf(image, quality);
        if (out.size() <= limit) return out;
    }
    // From 1600x1200 the steps are 1120x840, 784x588, 549x412 and 384x288, where the loop ends. A
    // picture with one side already at 400 or less, such as 1600x300, skips it and goes straight
    // to the last encoding.
    while (image.width() > kMinSide && image.height() > kMinSide) {
        const QSize next(std::max(1, int(std::lround(image.width() * 0.7))), std::max(1, int(std::lround(image.height() * 0.7))));
        image = scaledTo(image, next);
        QByteArray out = jpegOf(image, 60);
        if (out.size() <= limit) return out;
    }
    return jpegOf(image, 55);
}

QCoro::Task<QByteArray> prepareImageForChat(QByteArray bytes) {
    if (bytes.size() <= kLimitBytes) co_return bytes;
    std::function<QByteArray(const QByteArray&)> compressor = compressorSlot();
    if (!compressor) compressor = [](const QByteArray& b) { return compressImageForChat(b); };
    QFuture<QByteArray> work = QtConcurrent::run(&core::backgroundPool(), [compressor, bytes]() { return compressor(bytes); });
    // The future is a parameter, not a capture: parameters live in the coroutine's frame, while
    // this temporary lambda is gone once the statement ends.
    QCoro::Task<QByteArray> waiting = [](QFuture<QByteArray> future) -> QCoro::Task<QByteArray> {
        const QByteArray out = co_await future;
        co_return out;
    }(work);
    // Shared: a worker that ends after the limit may still report into it.
    auto failure = std::make_shared<QString>(QStringLiteral("it took longer than 12 s"));
    const std::function<void(std::exception_ptr)> onFailure = [failure](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            *failure = QString::fromUtf8(e.what());
        } catch (...) {
            *failure = QStringLiteral("unknown error");
        }
    };
    const std::optional<QByteArray> out = co_await core::valueWithin(std::move(waiting), kWorkerLimitMs, onFailure);
    if (!out || out->isEmpty()) {
        // The text in failure stays the time limit one unless onFailure has replaced it with the
        // worker's own error.
        core::logLine(QStringLiteral("[Chat] image compression failed: ") + (out ? QStringLiteral("no result") : *failure));
        co_return bytes;
    }
    co_return *out;
}

void setCompressorForTesting(std::function<QByteArray(const QByteArray&)> compressor) {
    compressorSlot() = std::move(compressor);
}

}  // namespace chat_image

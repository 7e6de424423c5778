#pragma once
// Shrinking a chat photo before it is sent. A photo of at most 1 MiB goes as
// it is; a larger one is decoded and re-encoded as JPEG until it fits:
// longest side down to 1600 px, then the qualities 85, 75, 65, 55, 45, 35,
// then steps of 0.7 of the size at quality 60 while both sides are above
// 400 px, and finally quality 55 whatever the size. Bytes that are not a
// picture are returned unchanged.
//
// prepareImageForChat runs the ladder on a worker thread (the bytes are
// copied across) with a limit of 12 s on the program clock: a failure or a
// stalled worker logs "[Chat] image compression failed: …" and the photo is
// sent as it came. The photos shared into the program use the same path.

#include <QByteArray>
#include <QSize>
#include <functional>

#include <qcoro/qcorotask.h>

namespace chat_image {

inline constexpr qint64 kLimitBytes = 1'048'576;
inline constexpr int kLongestSide = 1600;
inline constexpr int kMinSide = 400;
inline constexpr int kWorkerLimitMs = 12'000;

// The size the first step gives an image: the longer side 1600 (height
// 1600 when it is the larger, else width), the other following; unchanged
// when neither side is above 1600.
QSize firstStepSize(QSize size);

// The ladder itself (synchronous; any thread), for a limit (the chat's is 1 MiB).
QByteArray compressImageForChat(const QByteArray& bytes, qint64 limit = kLimitBytes);

// The ladder on a worker with the time limit (UI thread).
QCoro::Task<QByteArray> prepareImageForChat(QByteArray bytes);

// Replaces the function the worker runs (a test stalls it); empty: the ladder.
void setCompressorForTesting(std::function<QByteArray(const QByteArray&)> compressor);

}  // namespace chat_image

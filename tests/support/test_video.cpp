/*
 * Turns one colour into a luma and two chroma bytes, repeats them over the planes of identical raw
 * frames behind a text header, and returns the bytes or writes them to disk.
 */
#include "support/test_video.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

struct Yuv {
    char y, u, v;
};

// Full-range BT.601 (the "C420jpeg" colour space of the header).
Yuv yuvOf(const QColor& colour) {
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    // The upper bound is reachable: full blue gives u = 128 + 127.5, which rounds to 256 and would
    // wrap to 0 in a byte.
    auto clamp = [](double v) { return char(std::clamp(int(std::lround(v)), 0, 255)); };
    return {clamp(0.299 * r + 0.587 * g + 0.114 * b), clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

}  // namespace

QByteArray testVideoBytes(int frames, QSize size, QColor colour, int framesPerSecond) {
    // Each chroma byte covers 2x2 pixels, so odd sides go down to even ones: 65x49 becomes 64x48,
    // with 3072 luma bytes and 768 per chroma plane.
    const int w = size.width() & ~1, h = size.height() & ~1;
    const Yuv c = yuvOf(colour);
    const char y = c.y, u = c.u, v = c.v;
    QByteArray out =
        QStringLiteral("YUV4MPEG2 W%1 H%2 F%3:1 Ip A1:1 C420jpeg\n").arg(w).arg(h).arg(std::max(1, framesPerSecond)).toLatin1();
    for (int i = 0; i < frames; ++i) {
        out += "FRAME\n";
        out += QByteArray(w * h, y);
        out += QByteArray((w / 2) * (h / 2), u);
        out += QByteArray((w / 2) * (h / 2), v);
    }
    return out;
}

QString writeTestVideo(const QString& dir, const QString& name, int frames, QSize size, QColor colour) {
    QDir().mkpath(dir);
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile file(path);
    // An empty path tells the caller that the file could not be opened.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(testVideoBytes(frames, size, colour));
    return path;
}

}  // namespace testsupport

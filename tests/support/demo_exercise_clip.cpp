/*
 * Draws small looping animations with QPainter and writes them as uncompressed YUV4MPEG2 streams:
 * a text header, then each frame converted from RGB to planar YUV. A hash of the name picks the
 * colour, one of six for the wide barbell clips and one of twelve for the upright squat. Finished
 * streams stay in static maps for the life of the process; the maps have no lock, so calls must
 * come from one thread at a time. The wide clips can also be registered as scripted GET replies on
 * the demo backend.
 */
#include "support/demo_exercise_clip.h"

#include "support/fake_backend.h"
#include "support/fake_trainer_demo.h"
#include "support/stable_hash.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace fake {

namespace {

// Both sides must be even, as the colour planes have half of each. 36 frames at the header's 18
// per second last two seconds.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 36;

// Appends one RGB frame (even width and height) as full-range BT.601 4:2:0.
void appendFrame(QByteArray& out, const QImage& rgb) {
    // Rounds before clamping: pure blue gives 128 + 0.5 * 255 = 255.5, rounded to 256 and held at
    // 255 instead of wrapping to 0.
    auto clamp = [](double v) { return char(std::clamp(int(std::lround(v)), 0, 255)); };
    const int w = rgb.width(), h = rgb.height();
    out += "FRAME\n";
    // At 320 x 180 that is 57600 bytes of brightness and 14400 for each colour plane, 86400 a
    // frame.
    QByteArray y(w * h, 0), u((w / 2) * (h / 2), 0), v((w / 2) * (h / 2), 0);
    for (int row = 0; row < h; ++row) {
        // Reading a line as QRgb needs a 32-bit image; both callers draw on Format_RGB32.
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const double r = qRed(line[col]), g = qGreen(line[col]), b = qBlue(line[col]);
            y[row * w + col] = clamp(0.299 * r + 0.587 * g + 0.114 * b);
            // Colour is taken from the top left pixel of each 2 x 2 block, not averaged. In a 320
            // wide frame, row 2 and column 4 land at 1 * 160 + 2 = 162.
            if (row % 2 == 0 && col % 2 == 0) {
                const int at = (row / 2) * (w / 2) + col / 2;
                u[at] = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
                v[at] = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
            }
        }
    }
    // The stream format fixes this order of planes: brightness, then blue and red difference.
    out += y;
    out += u;
    out += v;
}

constexpr int kReelWidth = 180;
constexpr int kReelHeight = 320;
// Tied to the 20 frames per second in the header: 40 frames make two seconds.
constexpr int kReelFrames = 40;

// Frame i of an upright clip: a squat seen from the side on a floor lit in the clip's colour.
QImage reelFrame(const QString& name, int i) {
    const QColor tint = QColor::fromHsv(int(testsupport::stableHash(name) % 12) * 30, 160, 210);
    QImage frame(kReelWidth, kReelHeight, QImage::Format_RGB32);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kReelHeight);
    sky.setColorAt(0, tint.darker(260));
    sky.setColorAt(1, QColor(0x14, 0x14, 0x18));
    p.fillRect(frame.rect(), sky);
    p.fillRect(QRectF(0, kReelHeight * 0.8, kReelWidth, kReelHeight * 0.2), tint.darker(330));
    // 0 at frame 0, 0.5 at frame 10 and 1 at frame 20; frame 40 would equal frame 0, so the loop
    // closes without a repeated picture.
    const double depth = (1 - std::cos(2 * M_PI * i / kReelFrames)) / 2;  // down and up once per loop
    // From 160 when standing down to 198.4 at the lowest point.
    const double hip = kReelHeight * (0.5 + 0.12 * depth);
    const double cx = kReelWidth * 0.5;
    p.setPen(QPen(QColor(0xEE, 0xEE, 0xF2), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF foot(cx, kReelHeight * 0.8), knee(cx + 22 * depth + 4, (foot.y() + hip) / 2 - 4), seat(cx - 14 * depth, hip);
    p.drawPolyline(QPolygonF{foot, knee, seat});
    const QPointF shoulder(cx - 4 + 8 * depth, hip - 70 + 6 * depth);
    p.drawLine(seat, shoulder);
    p.setBrush(QColor(0xEE, 0xEE, 0xF2));
    p.setPen(Qt::NoPen);
    p.drawEllipse(shoulder + QPointF(2, -20), 13, 13);
    // The bar on the shoulders, its plates in the clip's colour.
    p.setBrush(QColor(0xC8, 0xC8, 0xD0));
    p.drawRoundedRect(QRectF(shoulder.x() - 60, shoulder.y() - 3, 120, 6), 3, 3);
    p.setBrush(tint);
    for (double x : {shoulder.x() - 62, shoulder.x() + 52}) p.drawRoundedRect(QRectF(x, shoulder.y() - 22, 10, 44), 3, 3);
    return frame;
}

}  // namespace

QByteArray demoReelClip(const QString& name) {
    static QHash<QString, QByteArray> made;
    // Kept by name, not by colour, so two names of the same hue each hold their own stream of
    // about 3.5 MB.
    if (const auto it = made.constFind(name); it != made.constEnd()) return *it;
    QByteArray out = QStringLiteral("YUV4MPEG2 W%1 H%2 F20:1 Ip A1:1 C420jpeg\n").arg(kReelWidth).arg(kReelHeight).toLatin1();
    for (int i = 0; i < kReelFrames; ++i) appendFrame(out, reelFrame(name, i));
    made.insert(name, out);
    return out;
}

QImage demoReelCover(const QString& name) { return reelFrame(name, 0); }

QByteArray demoExerciseClip(const QString& name) {
    // Six colours, each clip made once (they share their bytes).
    static QHash<int, QByteArray> made;
    // The hue is also the key: a remainder of 4 gives 240, and every name with that remainder gets
    // the same clip.
    const int hue = int(testsupport::stableHash(name) % 6) * 60;
    if (const auto it = made.constFind(hue); it != made.constEnd()) return *it;
    const QColor colour = QColor::fromHsv(hue, 150, 230);
    QByteArray out = QStringLiteral("YUV4MPEG2 W%1 H%2 F18:1 Ip A1:1 C420jpeg\n").arg(kWidth).arg(kHeight).toLatin1();
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int i = 0; i < kFrames; ++i) {
        frame.fill(QColor(0x1E, 0x1E, 0x22));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(0, kHeight * 0.78, kWidth, kHeight * 0.22), QColor(0x2A, 0x2A, 0x30));
        // Up and down once per loop.
        const double lift = (1 - std::cos(2 * M_PI * i / kFrames)) / 2;
        // The bar travels between 118.8 at rest and 54 at the top.
        const double barY = kHeight * (0.66 - 0.36 * lift);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC8, 0xC8, 0xD0));
        p.drawRoundedRect(QRectF(kWidth * 0.2, barY - 3, kWidth * 0.6, 6), 3, 3);
        p.setBrush(colour);
        for (double x : {kWidth * 0.22, kWidth * 0.74})
            p.drawRoundedRect(QRectF(x, barY - 26, 14, 52), 4, 4);
        p.setBrush(colour.darker(130));
        for (double x : {kWidth * 0.19, kWidth * 0.785})
            p.drawRoundedRect(QRectF(x, barY - 18, 9, 36), 3, 3);
        // The painter must let go of the image before its pixels are read.
        p.end();
        appendFrame(out, frame);
    }
    made.insert(hue, out);
    return out;
}

void serveDemoExerciseClips(FakeBackend& backend) {
    for (const QJsonObject& e : trainer_demo::exerciseCatalogue()) {
        const QString path = e.value(QLatin1String("video_url")).toString();
        // Only paths on the backend itself can be scripted; entries with no clip or a full URL are
        // left out.
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) continue;
        backend.script(QStringLiteral("GET"), path,
                       Reply::text(demoExerciseClip(e.value(QLatin1String("name")).toString()), 200, "video/x-yuv4mpeg"));
    }
}

}  // namespace fake

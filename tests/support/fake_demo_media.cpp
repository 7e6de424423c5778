/*
 * Answers requests for demo media by making each picture, clip or sound when it is asked for, with
 * no files on disk. The name decides everything: its ending picks the kind, its prefix the
 * drawing, and its hash the colours and shapes, while some names also carry a size, a length or an
 * age. The route handler tries the endings in a fixed order, specific ones first, and hands the
 * name to a drawing function. Still images then pass through one encoder, whereas GIFs are written
 * byte by byte here. Two small helpers give other code the paths under which this route answers.
 */
#include "support/fake_demo_media.h"

#include "support/demo_exercise_clip.h"
#include "support/fake_gym.h"
#include "support/tone_wav.h"
#include "support/stable_hash.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtGlobal>
#include <cmath>
#include <numbers>

namespace fake {

namespace demo_media {

// Backdrops of a gym at different hours: deep blue, teal, warm orange, plum, graphite.
const QColor kBackdrops[][2] = {
    {QColor(0x1b, 0x2a, 0x49), QColor(0x3a, 0x6e, 0xa5)}, {QColor(0x0f, 0x3d, 0x3e), QColor(0x2e, 0x8b, 0x7a)},
    {QColor(0x5a, 0x23, 0x0c), QColor(0xe0, 0x7a, 0x2e)}, {QColor(0x3b, 0x1f, 0x4a), QColor(0x9b, 0x4d, 0x96)},
    {QColor(0x1e, 0x1e, 0x22), QColor(0x55, 0x5b, 0x66)},
};

// Everything that varies with the name alone is taken from this number. The drawing functions read
// different bits of it for different choices, so that one choice does not fix the next.
uint seedOf(const QString& name) { return testsupport::stableHash(name, 7u); }

// All sizes are fractions of the given rectangle. Only the brush is set here, so the caller must
// have switched the pen off or each shape gets an outline.
void drawBarbell(QPainter& p, const QRectF& r, const QColor& metal) {
    const qreal y = r.center().y();
    p.setBrush(metal.lighter(130));
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.08, y - r.height() * 0.02, r.width() * 0.84, r.height() * 0.04), 3, 3);
    p.setBrush(metal);
    // The two values are where the innermost plates start. Further plates step outwards, left on
    // the left side and right on the right, and shrink from 46 to 37 to 28 percent of the height.
    // The step of 2.2 percent is less than a plate's 3 percent width, so they overlap without
    // gaps.
    for (const qreal side : {0.18, 0.76}) {
        for (int plate = 0; plate < 3; ++plate) {
            const qreal h = r.height() * (0.46 - plate * 0.09);
            const qreal x = r.left() + r.width() * side + plate * r.width() * 0.022 * (side < 0.5 ? -1 : 1);
            p.drawRoundedRect(QRectF(x, y - h / 2, r.width() * 0.03, h), 4, 4);
        }
    }
}

void drawKettlebell(QPainter& p, const QRectF& r, const QColor& metal) {
    // The smaller side sets the diameter, so the body stays round in a wide rectangle. The centre
    // sits a little low to leave room for the handle.
    const qreal d = std::min(r.width(), r.height()) * 0.42;
    const QPointF c(r.center().x(), r.center().y() + d * 0.18);
    p.setBrush(metal);
    p.drawEllipse(c, d / 2, d / 2);
    QPen handle(metal.lighter(120), d * 0.12);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half of the ellipse. Its box is centred on the top edge of the body, and the
    // handle's ends meet the body there.
    p.drawArc(QRectF(c.x() - d * 0.3, c.y() - d * 0.85, d * 0.6, d * 0.7), 0, 180 * 16);
    // Puts back the pen state that the other drawing functions rely on.
    p.setPen(Qt::NoPen);
}

void drawDumbbells(QPainter& p, const QRectF& r, const QColor& metal) {
    for (int i = 0; i < 2; ++i) {
        // The rows start at 30 and 55 percent of the height, one dumbbell above the other. As
        // everything scales with the rectangle, the same code serves a large photo and the small
        // mark on a sticker.
        const QRectF row(r.left() + r.width() * 0.2, r.top() + r.height() * (0.3 + i * 0.25), r.width() * 0.6,
                         r.height() * 0.18);
        p.setBrush(metal.lighter(140));
        // The bar runs from 20 to 80 percent of the row and the heads cover the outer 22 percent
        // on each side, so the heads, drawn later, hide its ends.
        p.drawRect(QRectF(row.left() + row.width() * 0.2, row.center().y() - row.height() * 0.08, row.width() * 0.6,
                          row.height() * 0.16));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(row.left(), row.top(), row.width() * 0.22, row.height()), 6, 6);
        p.drawRoundedRect(QRectF(row.right() - row.width() * 0.22, row.top(), row.width() * 0.22, row.height()), 6, 6);
    }
}

// A plate seen from above on a table: leaves, tomatoes, a piece of fish or
// chicken and a scoop of grains, with a fork beside it (the diet covers).
void drawPlate(QPainter& p, const QRectF& r, uint seed) {
    const qreal d = std::min(r.width(), r.height()) * 0.95;
    // The plate is moved left to make room for the fork. In a 960x720 photo the diameter is about
    // 616, the centre lies at about 431 and the fork at about 800, still inside the picture.
    const QPointF c(r.center().x() - d * 0.08, r.center().y());
    p.setBrush(QColor(0xf4, 0xf1, 0xea));
    p.drawEllipse(c, d / 2, d / 2);
    p.setBrush(QColor(0xe4, 0xdf, 0xd3));
    p.drawEllipse(c, d * 0.38, d * 0.38);
    // Leaves.
    for (int i = 0; i < 7; ++i) {
        // Seven leaves 52 degrees apart nearly close the ring, and the seed turns the whole ring
        // by 0 to 39 degrees.
        const qreal a = (i * 52 + seed % 40) * std::numbers::pi / 180.0;
        const QPointF at(c.x() + std::cos(a) * d * 0.17 - d * 0.08, c.y() + std::sin(a) * d * 0.14 - d * 0.05);
        p.setBrush(QColor::fromHsv(95 + int((seed >> i) % 30), 170, 120 + i * 10));
        // Each leaf moves and turns the painter, so its state is saved and restored, or the turns
        // would add up from leaf to leaf.
        p.save();
        p.translate(at);
        p.rotate(i * 47.0);
        p.drawEllipse(QPointF(0, 0), d * 0.09, d * 0.045);
        p.restore();
    }
    // Tomatoes.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(0xd9, 0x3b, 0x2b));
        const QPointF at(c.x() - d * (0.2 - i * 0.09), c.y() + d * (0.12 + (i % 2) * 0.05));
        p.drawEllipse(at, d * 0.045, d * 0.045);
        p.setBrush(QColor(0xf2, 0x8b, 0x6b));
        p.drawEllipse(at, d * 0.02, d * 0.02);
    }
    // Fish or chicken, and grains.
    const bool fish = (seed >> 4) % 2;
    // One bit of the seed chooses between the two, and only the colour differs.
    p.setBrush(fish ? QColor(0xf2, 0x8c, 0x5e) : QColor(0xd9, 0xa5, 0x6a));
    p.drawRoundedRect(QRectF(c.x() + d * 0.05, c.y() - d * 0.2, d * 0.22, d * 0.13), d * 0.05, d * 0.05);
    p.setBrush(QColor(0xf0, 0xe2, 0xb8));
    p.drawEllipse(QPointF(c.x() + d * 0.16, c.y() + d * 0.12), d * 0.12, d * 0.09);
    // Fork.
    p.setBrush(QColor(0xb8, 0xbc, 0xc4));
    const qreal fx = c.x() + d * 0.6;
    p.drawRoundedRect(QRectF(fx - d * 0.015, c.y() - d * 0.05, d * 0.03, d * 0.5), d * 0.015, d * 0.015);
    // The tines end just below the top of the crossbar drawn next, and the handle begins inside
    // that bar, so the three parts join.
    for (int t = 0; t < 4; ++t) p.drawRect(QRectF(fx - d * 0.05 + t * d * 0.028, c.y() - d * 0.2, d * 0.012, d * 0.16));
    p.drawRect(QRectF(fx - d * 0.05, c.y() - d * 0.06, d * 0.095, d * 0.03));
}

QImage photo(const QString& name, int w, int h) {
    const uint seed = seedOf(name);
    // A new QImage has undefined pixels; the gradient below covers all of them before anything
    // else is drawn.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& pair = kBackdrops[seed % std::size(kBackdrops)];
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, pair[0]);
    g.setColorAt(1, pair[1]);
    p.fillRect(img.rect(), g);
    // A floor and soft light spots, as in a gym hall.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(0, h * 0.72, w, h * 0.28));
    for (int i = 0; i < 4; ++i) {
        // The opacity lies between 18 and 37, from a different part of the seed for each light.
        p.setBrush(QColor(255, 255, 255, 18 + int((seed >> (i * 3)) % 20)));
        p.drawEllipse(QPointF(w * (0.15 + 0.23 * i), h * 0.12), w * 0.09, h * 0.05);
    }
    const QRectF stage(w * 0.1, h * 0.25, w * 0.8, h * 0.55);
    const QColor metal(0x2b, 0x2b, 0x30);
    // Diet covers keep the backdrop but show a plate, which needs more height than the stage used
    // for the gym equipment.
    if (name.startsWith(QLatin1String("diet-"))) {
        drawPlate(p, QRectF(0, h * 0.05, w, h * 0.9), seed);
        return img;
    }
    // Uses higher bits than the backdrop's choice, so the same backdrop can appear with different
    // equipment.
    switch ((seed >> 8) % 3) {
    case 0: drawBarbell(p, stage, metal); break;
    case 1: drawKettlebell(p, stage, metal); break;
    default: drawDumbbells(p, stage, metal); break;
    }
    return img;
}

QImage sticker(const QString& name, int size) {
    const uint seed = seedOf(name);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // Needed because the new image's pixels are undefined; what lies outside the disc must be
    // clear for the GIF frames and the PNG.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, size * 0.05));
    const QColor fill = QColor::fromHsv(int(seed % 360), 170, 235);
    p.setBrush(fill);
    // The white outline is 5 percent wide and centred on the edge, so it reaches out to 5.5
    // percent from the border and is not cut off.
    p.drawEllipse(QRectF(size * 0.08, size * 0.08, size * 0.84, size * 0.84));
    // A face: two eyes and a smile, and a small dumbbell above.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QPointF(size * 0.38, size * 0.45), size * 0.05, size * 0.06);
    p.drawEllipse(QPointF(size * 0.62, size * 0.45), size * 0.05, size * 0.06);
    QPen smile(QColor(0x22, 0x22, 0x22), size * 0.045);
    smile.setCapStyle(Qt::RoundCap);
    p.setPen(smile);
    p.setBrush(Qt::NoBrush);
    // Starts at 200 degrees and runs 140 counterclockwise to 340, through the lowest point at 270,
    // which makes the curve a smile.
    p.drawArc(QRectF(size * 0.32, size * 0.45, size * 0.36, size * 0.25), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    drawDumbbells(p, QRectF(size * 0.3, size * 0.1, size * 0.4, size * 0.22), QColor(0x33, 0x33, 0x3a));
    return img;
}

// An animated GIF: the sticker drawn in `frames` frames that bounce and
// turn, 100 ms each, looping (GIF89a, one global palette of 6x6x6 colours
// plus a transparent entry, LZW written here: Qt reads GIFs but writes none).
QByteArray animatedGif(const QString& name, int w, int h, int frames) {
    QByteArray out("GIF89a");
    // GIF stores 16-bit numbers with the low byte first: 300 goes out as 0x2c, 0x01.
    const auto word = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    word(w);
    word(h);
    out.append(char(0xf7));  // global table of 256 entries
    out.append(char(0xff));  // the background is the transparent entry
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        // Entry r * 36 + g * 6 + b holds a colour whose channels are steps of 51, from 0 to 255.
        // Entries 216 to 255 are black fillers, and the last of them is the transparent one.
        const int r = i < 216 ? (i / 36) * 51 : 0, g = i < 216 ? ((i / 6) % 6) * 51 : 0, b = i < 216 ? (i % 6) * 51 : 0;
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    // The length is given because the block contains zero bytes, at which a plain append would
    // stop. The two zeros before the last are the loop count, and 0 means endless.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    // The sticker is square, so the shorter side limits it and a wide GIF does not stretch it. It
    // is drawn once and only moved, turned and scaled for each frame.
    const int side = std::min(w, h);
    const QImage art = sticker(name, side);
    for (int f = 0; f < frames; ++f) {
        // Not premultiplied, so the colours read back below are true even where a pixel is partly
        // transparent.
        QImage frame(w, h, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Stops short of 1: six frames give 0, 1/6 and so on to 5/6, so the last leads into
            // the first without a repeated frame.
            const double t = double(f) / frames;
            const double bounce = std::sin(t * 2 * std::numbers::pi) * side * 0.06;
            p.translate(w / 2.0, h / 2.0 + bounce);
            p.rotate(std::sin(t * 2 * std::numbers::pi) * 8);
            const double scale = 0.82 + 0.06 * std::cos(t * 2 * std::numbers::pi);
            p.scale(scale, scale);
            p.drawImage(QPointF(-side / 2.0, -side / 2.0), art);
        }
        // Clearing after each frame matters because the sticker moves: under transparent pixels
        // the previous frame would otherwise still show.
        out.append("\x21\xf9\x04\x09\x0a\x00\xff\x00", 8);  // 100 ms, restore to background, entry 255 clear
        out.append(char(0x2c));
        word(0);
        word(0);
        word(w);
        word(h);
        out.append(char(0));
        // Palette indices, then LZW with 8-bit codes.
        QByteArray indices;
        indices.reserve(w * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                // A GIF pixel is either clear or solid, so soft edges are split at half opacity.
                if (qAlpha(c) < 128) {
                    indices.append(char(255));
                    continue;
                }
                // Rounds each channel to the nearest of six levels: 200 gives 225 / 51 = 4, which
                // is shown as 204. The highest index is 215, so no colour can be mistaken for the
                // transparent entry 255.
                const int r = (qRed(c) + 25) / 51, g = (qGreen(c) + 25) / 51, b = (qBlue(c) + 25) / 51;
                indices.append(char(r * 36 + g * 6 + b));
            }
        }
        QByteArray packed;
        quint32 bits = 0;
        int bitCount = 0;
        int codeSize = 9;
        const auto put = [&](int code) {
            // New codes go above the bits still waiting, and full bytes leave from the low end, as
            // GIF expects. At most 7 waiting bits plus a 12-bit code fit easily in 32.
            bits |= quint32(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                packed.append(char(bits & 0xff));
                bits >>= 8;
                bitCount -= 8;
            }
        };
        QHash<quint32, int> table;
        // Codes 0 to 255 are the palette indices, 256 clears the table and 257 ends the data, so
        // the first free code is 258.
        int next = 258;
        put(256);
        // Needs at least one pixel; the route keeps both sides at 16 or more.
        int prefix = quint8(indices.at(0));
        for (qsizetype i = 1; i < indices.size(); ++i) {
            const int c = quint8(indices.at(i));
            // The key joins the code of the run so far with the next index. A known pair makes the
            // run longer and writes nothing; a new one writes the run's code and enters the pair.
            const quint32 key = (quint32(prefix) << 8) | quint32(c);
            const auto it = table.constFind(key);
            if (it != table.constEnd()) {
                prefix = *it;
                continue;
            }
            put(prefix);
            table.insert(key, next++);
            // The width grows one entry later than it may seem. After entry 511, next is 512 and
            // nine bits still serve; after entry 512, next is 513 and codes take ten. The decoder
            // builds its table one step behind, so changing this comparison would make the two
            // disagree.
            if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
            // Codes have at most 12 bits, so a full table is dropped. The clear code itself must
            // still go out at the old width, before the reset.
            if (next == 4096) {
                put(256);
                table.clear();
                next = 258;
                codeSize = 9;
            }
            prefix = c;
        }
        // The loop writes a run only when it breaks, so the last one is still pending here.
        put(prefix);
        put(257);
        // Fewer than eight bits remain, and the rest of the byte is zero.
        if (bitCount > 0) packed.append(char(bits & 0xff));
        out.append(char(8));
        // A block's length is a single byte, so 600 bytes go out as 255, 255 and 90. The zero byte
        // after the loop closes the list.
        for (qsizetype at = 0; at < packed.size(); at += 255) {
            const QByteArray block = packed.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

// A progress photo: a figure against a studio wall, front, side or back (or
// an arm), slimmer the more recent the photo ("physique-<pose>-<days ago>.jpg").
QImage physiquePortrait(const QString& name, int w, int h) {
    // "physique-side-90.jpg" gives the pose "side" and 90 days. A missing or unreadable age counts
    // as 0, and larger ones stop at 240.
    const QStringList parts = name.chopped(4).split(QLatin1Char('-'));
    const QString pose = parts.value(1);
    const int daysAgo = std::clamp(parts.value(2).toInt(), 0, 240);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, QColor(0xd9, 0xd4, 0xcc));
    wall.setColorAt(1, QColor(0xb4, 0xad, 0xa3));
    p.fillRect(img.rect(), wall);
    p.fillRect(QRectF(0, h * 0.86, w, h * 0.14), QColor(0x8a, 0x80, 0x74));
    p.setBrush(QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.5, h * 0.35), w * 0.45, h * 0.3);
    const QColor skin(0xc6, 0x8e, 0x6a), shorts(0x24, 0x2b, 0x3a);
    // Grows evenly with age: 1.0 today, 1.14 at 120 days and 1.28 at 240.
    const double cx = w * 0.5, girth = 1.0 + daysAgo / 240.0 * 0.28;  // the waist six months ago
    if (pose == QLatin1String("arm")) {
        // A flexed arm, close up.
        p.setBrush(skin);
        QPainterPath arm;
        arm.moveTo(w * 0.05, h * 0.78);
        arm.cubicTo(w * 0.35, h * 0.72, w * 0.55, h * 0.62, w * 0.6, h * 0.35);
        arm.lineTo(w * 0.78, h * 0.3);
        arm.cubicTo(w * 0.82, h * 0.55, w * 0.62, h * 0.9, w * 0.05, h * 0.95);
        arm.closeSubpath();
        p.drawPath(arm);
        p.setBrush(QColor(0xd6, 0x9f, 0x7c));
        // Divided by the girth, so the muscle is smaller in older photos: 17 percent of the width
        // today, about 13 at 240 days.
        p.drawEllipse(QPointF(w * 0.42, h * 0.66), w * 0.17 / girth, h * 0.09);
        p.drawEllipse(QPointF(w * 0.69, h * 0.26), w * 0.09, h * 0.07);
        return img;
    }
    const bool side = pose == QLatin1String("side");
    // Only the waist follows the age. In a front view 600 pixels wide it measures 144 today and
    // about 184 at 240 days. Poses other than "arm", "side" and "back" are drawn as the front.
    const double shoulders = (side ? 0.16 : 0.34) * w, waist = (side ? 0.15 : 0.24) * w * girth, hips = (side ? 0.17 : 0.28) * w;
    p.setBrush(skin);
    p.drawEllipse(QPointF(cx, h * 0.16), w * 0.075, h * 0.06);                         // head
    p.drawRoundedRect(QRectF(cx - w * 0.03, h * 0.2, w * 0.06, h * 0.05), 4, 4);       // neck
    QPainterPath torso;
    torso.moveTo(cx - shoulders / 2, h * 0.25);
    torso.lineTo(cx + shoulders / 2, h * 0.25);
    torso.cubicTo(cx + shoulders / 2, h * 0.36, cx + waist / 2, h * 0.42, cx + waist / 2, h * 0.5);
    torso.lineTo(cx + hips / 2, h * 0.56);
    torso.lineTo(cx - hips / 2, h * 0.56);
    torso.lineTo(cx - waist / 2, h * 0.5);
    torso.cubicTo(cx - waist / 2, h * 0.42, cx - shoulders / 2, h * 0.36, cx - shoulders / 2, h * 0.25);
    p.drawPath(torso);
    if (!side) {
        // The sign mirrors one outline to the left and the right shoulder.
        for (int s : {-1, 1}) {  // arms
            QPainterPath arm;
            const double x = cx + s * shoulders / 2;
            arm.moveTo(x, h * 0.26);
            arm.lineTo(x + s * w * 0.06, h * 0.52);
            arm.lineTo(x + s * w * 0.02, h * 0.53);
            arm.lineTo(x - s * w * 0.025, h * 0.3);
            arm.closeSubpath();
            p.drawPath(arm);
        }
    } else {
        p.drawRoundedRect(QRectF(cx - w * 0.03, h * 0.27, w * 0.06, h * 0.26), 10, 10);
    }
    p.setBrush(skin.darker(104));
    // Each leg takes 42 percent of the hips' width from its outer edge, which leaves a gap of 16
    // percent between them.
    for (int s : {-1, 1}) p.drawRoundedRect(QRectF(cx + (s < 0 ? -hips / 2 : hips / 2 - hips * 0.42), h * 0.6, hips * 0.42, h * 0.26), 12, 12);
    p.setBrush(shorts);
    // Drawn after the torso and legs because it hides the space between them: the torso ends at 56
    // percent of the height and the legs start at 60.
    p.drawRoundedRect(QRectF(cx - hips / 2 - 2, h * 0.52, hips + 4, h * 0.12), 8, 8);
    if (pose == QLatin1String("back")) {
        p.setBrush(QColor(0x3a, 0x2a, 0x22));
        p.drawEllipse(QPointF(cx, h * 0.14), w * 0.078, h * 0.05);  // the back of the head
    }
    return img;
}

// Returns an empty array when Qt cannot write the format, and callers use that to fall back to PNG
// where they check for it.
QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, 85);
    return bytes;
}

}  // namespace demo_media

QString demoMediaPath(const QString& name) { return QStringLiteral("/media/demo/") + name; }

QString demoAvatarOf(const QString& username) {
    static const QHash<QString, QString> pictures{{QStringLiteral("demo.client"), QStringLiteral("avatar-giulia.jpg")},
                                                  {QStringLiteral("demo.trainer"), QStringLiteral("avatar-marco.jpg")},
                                                  {QStringLiteral("demo.nutri"), QStringLiteral("avatar-francesca.jpg")},
                                                  {QStringLiteral("demo.staff"), QStringLiteral("avatar-luca-romano.jpg")},
                                                  {QStringLiteral("demo.owner"), QStringLiteral("avatar-alessandro.jpg")}};
    const auto it = pictures.constFind(username);
    // An unknown user gets an empty string, not a path that would answer with some picture.
    return it == pictures.constEnd() ? QString() : demoMediaPath(*it);
}

void addDemoMediaRoutes(FakeGym& gym) {
    gym.route(
        "GET", "/media/demo/:name",
        [](const GymCall& call) {
            using namespace demo_media;
            // The order of the tests below matters, since several endings contain or share others;
            // the first match answers.
            const QString name = call.param("name");
            if (name.endsWith(QLatin1String(".png"))) return Reply::text(encoded(sticker(name, 256), "PNG"), 200, "image/png");
            // The community's video posts: the demo clip of the name.
            // The video feed's clips ("reel-NN.mp4") and their covers (".mp4.thumb.jpg", there at once).
            const bool reel = name.startsWith(QLatin1String("reel-")) && !name.startsWith(QLatin1String("reel-hiit"));
            // Must come before the general ".mp4" test, which would otherwise take these names.
            // Names with "reel-hiit" are left to the general tests, so their thumbnails also
            // follow the late rule further down.
            if (reel && name.endsWith(QLatin1String(".mp4"))) return Reply::text(demoReelClip(name), 200, "video/x-yuv4mpeg");
            // Cutting the ten characters of ".thumb.jpg" leaves the clip's own name, so the cover
            // is asked for under the same name as its video.
            if (reel && name.endsWith(QLatin1String(".mp4.thumb.jpg")))
                return Reply::text(encoded(demoReelCover(name.chopped(10)), "JPEG"), 200, "image/jpeg");
            if (name.endsWith(QLatin1String(".mp4"))) return Reply::text(demoExerciseClip(name), 200, "video/x-yuv4mpeg");
            // GIFs of the panel: "<name>-<w>x<h>.gif" (256 square without a size).
            if (name.endsWith(QLatin1String(".gif"))) {
                // Only the part after the last dash is read: "wave-320x240.gif" gives 320 and 240.
                // Each side is held between 16 and 480, so a size of 0 cannot produce an empty
                // frame.
                const QStringList dims = name.section(QLatin1Char('-'), -1).chopped(4).split(QLatin1Char('x'));
                const int w = dims.size() == 2 ? std::clamp(dims.at(0).toInt(), 16, 480) : 256;
                const int h = dims.size() == 2 ? std::clamp(dims.at(1).toInt(), 16, 480) : 256;
                return Reply::text(animatedGif(name, w, h, 6), 200, "image/gif");
            }
            if (name.endsWith(QLatin1String(".webp"))) {
                // Writing WebP depends on a Qt image plugin; without it the same sticker goes out
                // as PNG, with the matching content type.
                const QByteArray webp = encoded(sticker(name, 256), "WEBP");
                if (!webp.isEmpty()) return Reply::text(webp, 200, "image/webp");
                return Reply::text(encoded(sticker(name, 256), "PNG"), 200, "image/png");
            }
            // Voice notes: "<name>-<tenths of a second>.wav" (3 s without a length).
            if (name.endsWith(QLatin1String(".wav"))) {
                // "note-45.wav" lasts 4.5 seconds. Text that is not a number reads as 0 and gets
                // the default, and 600 tenths cap the length at one minute.
                const int tenths = name.section(QLatin1Char('-'), -1).chopped(4).toInt();
                const double seconds = tenths > 0 ? std::min(tenths, 600) / 10.0 : 3.0;
                return Reply::text(voiceNoteWav(name, seconds), 200, "audio/wav");
            }
            // Chat videos: a short clip the video engine plays without a codec.
            if (name.endsWith(QLatin1String(".y4m"))) return Reply::text(demoExerciseClip(name), 200, "video/x-yuv4mpeg");
            // From here on the name is known to end in ".jpg"; any other ending is refused.
            if (!name.endsWith(QLatin1String(".jpg"))) return Reply::detail(404, QStringLiteral("Not Found"));
            // A fresh video's thumbnail ("<clip>.mp4.thumb.jpg") is made late: asked
            // again with "r=2" or later (the second retry) it is there.
            if (name.endsWith(QLatin1String(".mp4.thumb.jpg")) && call.request.queryValue(QStringLiteral("r")).value_or(QString()).toInt() < 2)
                return Reply::detail(404, QStringLiteral("Anteprima non ancora pronta"));
            if (name.startsWith(QLatin1String("physique-"))) return Reply::text(encoded(physiquePortrait(name, 600, 800), "JPEG"), 200, "image/jpeg");
            // Avatars are 256 pixels square, other photos 960x720.
            const bool square = name.startsWith(QLatin1String("avatar"));
            QByteArray jpeg = encoded(photo(name, square ? 256 : 960, square ? 256 : 720), "JPEG");
            // Without a JPEG writer the photo is drawn again at 480x360 and sent as PNG, whatever
            // size was meant.
            if (jpeg.isEmpty()) return Reply::text(encoded(photo(name, 480, 360), "PNG"), 200, "image/png");
            return Reply::text(jpeg, 200, "image/jpeg");
        },
        GymAccess::open);
}

}  // namespace fake

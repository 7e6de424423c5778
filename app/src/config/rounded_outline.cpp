/*
 * Paints rounded boxes with an outline and saves work by reusing pictures of them. On the banded
 * path the top rows, one middle row and the bottom rows are drawn once into a pixmap, and the
 * middle row is repeated to the height needed, so boxes of different heights share a picture.
 * Stamps keeps whole pictures instead, per object and exact size. Where a picture wouldn't fit the
 * device's pixels or the painter's mode, both paint directly. Drawing in clipped bands is a
 * separate helper that keeps no picture.
 */
#include "config/rounded_outline.h"

#include <QBrush>
#include <QGuiApplication>
#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace rounded_outline {

// The outline as an area centred on the box's edge; odd-even filling leaves the inner shape open.
// A box of 100 × 40 with radius 8 and width 2 gives an outer shape of 102 × 42 with radius 9 and a
// hole of 98 × 38 with radius 7.
QPainterPath ring(const QRectF& box, double radius, double width) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (width <= 0.0 || box.isEmpty()) return path;
    const double half = width / 2.0;
    // Corners as the stroke's: round on the outside, and on the inside while
    // the pen is narrower than the corner (square beyond).
    const double r = std::max(0.0, radius);
    const double outer = r > 0.0 ? r + half : 0.0;
    path.addRoundedRect(box.adjusted(-half, -half, half, half), outer, outer);
    const QRectF hole = box.adjusted(half, half, -half, -half);
    // A line as wide as the box leaves no hole, and the whole outer shape is filled.
    if (hole.width() > 0.0 && hole.height() > 0.0) {
        const double inner = std::max(0.0, r - half);
        path.addRoundedRect(hole, inner, inner);
    }
    return path;
}

namespace {

void paintDirect(QPainter& painter, const QRectF& box, double radius, const QBrush& fill, const QColor& line, double width) {
    if (box.isEmpty()) return;
    if (fill.style() != Qt::NoBrush) {
        // The fill reaches the box's edge, beneath the inner half of the outline, so a translucent
        // line shows it there.
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, fill);
    }
    if (width > 0.0 && line.isValid() && line.alpha() > 0) painter.fillPath(ring(box, radius, width), line);
}

// A kept picture of a banded box: `top` rows, the middle row, `bottom` rows.
struct Band {
    // The caller's name for the drawing. With the numbers down to the hints it forms the key; the
    // box's height is not in it.
    QString look;
    double width = 0, cap = 0, opacity = 1;
    QPointF within;       // the box's top left within its first device pixel
    double bottomWithin;  // its bottom within its last device pixel
    int hints = 0;
    int top = 0, bottom = 0;
    QPixmap picture;
    QPixmap middle;
};

QList<Band>& keptBands() {
    static QList<Band> kept;
    return kept;
}

constexpr qsizetype kKeptBands = 16;
int picturesDrawn = 0;
// Rows per copy: the raster engine hands a blend of 96 rows or more to its thread pool.
constexpr int kRowsPerCopy = 64;
// A box with fewer rows than this between its corners is painted directly.
constexpr int kLeastMiddle = 16;

double fraction(double v) { return v - std::floor(v); }

// Painting into pixels on the thread of the pictures (a PDF or a worker thread's image is drawn whole).
bool rasterOnGuiThread(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

}  // namespace

void paint(QPainter& painter, const QRectF& box, double radius, const QBrush& fill, const QColor& line, double width) {
    if (box.isEmpty()) return;
    // A gradient or texture can change from row to row, which one repeated middle row can't show.
    if (fill.style() != Qt::NoBrush && fill.style() != Qt::SolidPattern) {
        paintDirect(painter, box, radius, fill, line, width);
        return;
    }
    // An outline that wouldn't show adds nothing to the box's reach.
    const double half = width > 0.0 && line.isValid() && line.alpha() > 0 ? width / 2.0 : 0.0;
    const QString look = QStringLiteral("outline %1 %2 %3 %4")
                             .arg(fill.style() == Qt::NoBrush ? 0u : fill.color().rgba())
                             .arg(line.isValid() ? line.rgba() : 0u)
                             .arg(radius)
                             .arg(width);
    // The rows that differ: the corners, and the outline across the top and bottom.
    banded(painter, box.adjusted(-half, -half, half, half), std::max(0.0, radius) + 2 * half, look,
           [&](QPainter& p, const QRectF& reach) { paintDirect(p, reach.adjusted(half, half, -half, -half), radius, fill, line, width); });
}

// The draw function must give the same row everywhere between the caps and depend on nothing that
// the look string, the width, cap, opacity and hints leave out, or a later box would show an
// earlier picture. It runs at most once per call, with a shortened box when a picture is made.
void banded(QPainter& painter, const QRectF& box, double cap, const QString& look,
            const std::function<void(QPainter&, const QRectF&)>& draw) {
    if (box.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    const QTransform& t = painter.worldTransform();
    // The picture has one pixel per logical unit and is put down on whole pixels, so a scaled,
    // turned or high-ratio painter draws directly.
    if (!device || !rasterOnGuiThread(painter) || std::abs(device->devicePixelRatioF() - 1.0) > 1e-9 ||
        t.type() > QTransform::TxTranslate || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(painter, box);
        return;
    }
    const QRectF at = t.mapRect(box);
    const QPoint origin(int(std::floor(at.left())), int(std::floor(at.top())));
    const QPointF within = at.topLeft() - QPointF(origin);
    const int columns = int(std::ceil(at.right() - origin.x()));
    const int rows = int(std::ceil(at.bottom() - origin.y()));
    // The rows holding the corners, and one more on each side.
    const int top = int(std::ceil(within.y() + cap)) + 1;
    const int bottom = rows - int(std::floor(at.bottom() - origin.y() - cap)) + 1;
    // A box from y 10.5 to 110.5 with cap 9 covers 101 rows. Top and bottom take 11 each, so with
    // the middle row 23 are drawn and 78 removed.
    const int removed = rows - (top + 1 + bottom);
    if (removed < kLeastMiddle || columns <= 0) {
        draw(painter, box);
        return;
    }
    const double opacity = painter.opacity();
    const int hints = int(painter.renderHints());
    // Only whole rows are removed, so the shortened box ends at the same fraction of its last
    // pixel as the full one and gets the same edge.
    const double bottomWithin = fraction(at.bottom());
    const auto same = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    QList<Band>& kept = keptBands();
    const Band* found = nullptr;
    for (const Band& b : std::as_const(kept))
        if (b.look == look && same(b.width, box.width()) && same(b.cap, cap) && same(b.opacity, opacity) && same(b.within.x(), within.x()) &&
            same(b.within.y(), within.y()) && same(b.bottomWithin, bottomWithin) && b.hints == hints) {
            found = &b;
            break;
        }
    if (!found) {
        Band b{look, box.width(), cap, opacity, within, bottomWithin, hints, top, bottom, QPixmap(columns, top + 1 + bottom), QPixmap()};
        b.picture.fill(Qt::transparent);
        {
            // The inner block ends this painter before the picture is copied and moved.
            QPainter q(&b.picture);
            q.setRenderHints(painter.renderHints());
            // The opacity goes into the picture, hence into the key; the painter's own is set to 1
            // below so that it doesn't count twice.
            q.setOpacity(opacity);
            draw(q, QRectF(within, QSizeF(box.width(), box.height() - removed)));
        }
        b.middle = b.picture.copy(0, top, columns, 1);
        ++picturesDrawn;
        // The oldest picture goes first, however recently it was used. The pointer is taken after
        // the append, as both changes can move the entries.
        if (kept.size() >= kKeptBands) kept.removeFirst();
        kept.append(std::move(b));
        found = &kept.constLast();
    }
    painter.save();
    // The origin is already in device pixels, so the painter's shift must not be added again.
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.drawPixmap(origin, found->picture, QRect(0, 0, columns, top));
    painter.drawPixmap(QPoint(origin.x(), origin.y() + rows - bottom), found->picture, QRect(0, top + 1, columns, bottom));
    // Fills the gap between the two ends: in the example above rows 11 to 89, in copies of 64 and
    // 15 rows.
    for (int y = top; y < rows - bottom; y += kRowsPerCopy)
        painter.drawTiledPixmap(QRect(origin.x(), origin.y() + y, columns, std::min(kRowsPerCopy, rows - bottom - y)), found->middle);
    painter.restore();
}

// Runs draw once for each band of eight device rows, so draw must paint the same thing each time:
// 30 rows starting at 0 take four calls.
void paintInBands(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw) {
    // Rows per band: a row of a pill's end holds up to about ten spans.
    constexpr int kRows = 8;
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    const QRectF at = t.mapRect(bounds);
    if (!device || !rasterOnGuiThread(painter) || t.type() > QTransform::TxTranslate || at.height() * ratio <= kRows) {
        draw();
        return;
    }
    const int first = int(std::floor(at.top() * ratio)), last = int(std::ceil(at.bottom() * ratio));
    for (int y = first; y < last; y += kRows) {
        painter.save();
        // Bands meet on whole device rows, so they neither overlap nor leave a gap, and a
        // translucent drawing isn't blended twice. The intersection keeps the caller's own clip.
        painter.setClipRect(QRectF(at.left() - 1 - t.dx(), y / ratio - t.dy(), at.width() + 2, kRows / ratio), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

int bandedPicturesDrawn() { return picturesDrawn; }

// Drops the pictures but not the count of those drawn.
void forgetBandedPictures() { keptBands().clear(); }

void Stamps::paint(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& line,
                   double width) {
    if (box.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    const bool whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9; }(ratio);
    if (!device || !whole || t.type() > QTransform::TxTranslate || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        paintDirect(painter, box, radius, fill, line, width);
        return;
    }
    // The whole pixels the box and its outline touch, where the device counts them.
    const double half = width > 0.0 && line.isValid() && line.alpha() > 0 ? width / 2.0 : 0.0;
    const QRectF reach = t.mapRect(box.adjusted(-half, -half, half, half));
    // At ratio 2 a left edge of 10.25 is device pixel 20.5, so the origin is 20 / 2 = 10 and the
    // box starts 0.25 inside the picture.
    const QPointF origin(std::floor(reach.left() * ratio) / ratio, std::floor(reach.top() * ratio) / ratio);
    const QPointF within = t.map(box.topLeft()) - origin;
    const QSize pixels(int(std::ceil((reach.right() - origin.x()) * ratio)), int(std::ceil((reach.bottom() - origin.y()) * ratio)));
    const double opacity = painter.opacity();
    const QRgb fillRgba = fill.rgba(), lineRgba = line.isValid() ? line.rgba() : 0;
    const auto same = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    const Kept* found = nullptr;
    // Height is compared here too, as the picture isn't stretched. Boxes at different places share
    // one when their offsets from the origin agree.
    for (const Kept& k : std::as_const(m_kept))
        if (same(k.size.width(), box.width()) && same(k.size.height(), box.height()) && same(k.within.x(), within.x()) &&
            same(k.within.y(), within.y()) && same(k.radius, radius) && same(k.width, width) && same(k.opacity, opacity) &&
            same(k.ratio, ratio) && k.fill == fillRgba && k.line == lineRgba) {
            found = &k;
            break;
        }
    if (!found) {
        Kept k{box.size(), within, radius, width, opacity, ratio, fillRgba, lineRgba, QPixmap(pixels)};
        // With the ratio set, the painter below works in logical units, as the caller's does.
        k.picture.setDevicePixelRatio(ratio);
        k.picture.fill(Qt::transparent);
        {
            QPainter q(&k.picture);
            q.setRenderHints(painter.renderHints());
            q.setOpacity(opacity);
            paintDirect(q, QRectF(within, box.size()), radius, fill, line, width);
        }
        constexpr qsizetype kKeep = 8;
        if (m_kept.size() >= kKeep) m_kept.removeFirst();
        m_kept.append(std::move(k));
        // Taken only after the list has stopped changing, since removing and appending can move
        // its entries.
        found = &m_kept.constLast();
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.drawPixmap(origin, found->picture);
    painter.restore();
}

}  // namespace rounded_outline

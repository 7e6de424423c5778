#include "widgets/calendar_paint.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QGlyphRun>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace calendar_paint {

QRectF beginLogical(QPainter& p, const QWidget& widget) {
    p.setRenderHint(QPainter::Antialiasing);
    const double s = WindowMetrics::scale();
    p.scale(s, s);
    return QRectF(0.5, 0.5, widget.width() / s - 1, widget.height() / s - 1);
}

QFont font(double size, int weight, double letterSpacing) {
    // Built once per look: the grids ask for the same few fonts on every frame.
    static QHash<quint64, QFont> cache;
    static QString family;
    const QFont base = QApplication::font();
    if (family != base.family()) {
        cache.clear();
        family = base.family();
    }
    const int pixel = std::max(1, int(std::lround(size)));
    const int spacing = int(std::lround(letterSpacing * 10));
    const quint64 key = (quint64(pixel) << 32) | (quint64(std::clamp(weight, 100, 900)) << 16) | quint64(spacing & 0xFFFF);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QFont f = base;
    f.setPixelSize(pixel);
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    cache.insert(key, f);
    return f;
}

namespace {

// A line laid out once: the text as shown (whole, or cut at a width), its
// glyphs and its width. Kept per font and then by text and cut width (in
// 1/64 px, -1 for the whole text), so a repaint of the same labels shapes
// nothing again. The glyphs are kept as glyph runs, which carry their own
// font: drawing one does not set the painter's font (which resolves the
// font for the device again, a screen look-up for a widget).
struct CalendarLineKey {
    QString text;
    int cut = -1;
    bool operator==(const CalendarLineKey&) const = default;
};

size_t qHash(const CalendarLineKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.cut); }

struct CalendarLine {
    QList<QGlyphRun> runs;  // glyph positions from the line's top-left, baseline at the ascent
    QRectF ink;             // where the glyphs' outlines reach, from the line's top-left
    double width = 0;
    double leading = 0;  // above the line, as the text layout places it
    double height = 0;   // of the laid-out line, leading included
};

struct CalendarFontLines {
    QFont font;
    QHash<CalendarLineKey, CalendarLine> lines;
};

constexpr qsizetype kCalendarLineCacheSize = 4096;
constexpr qsizetype kCalendarLineFonts = 48;

// The lines of one font. Fonts are few (the calendar_paint::font set) and
// mostly the very object the last call had, so they are found by comparison
// (a shared font compares at once) instead of by hashing the font.
QHash<CalendarLineKey, CalendarLine>& calendarFontLines(const QFont& font) {
    static std::vector<std::unique_ptr<CalendarFontLines>> fonts;
    static CalendarFontLines* last = nullptr;
    if (last && last->font == font) return last->lines;
    for (const auto& f : fonts)
        if (f->font == font) {
            last = f.get();
            return last->lines;
        }
    if (qsizetype(fonts.size()) >= kCalendarLineFonts) fonts.clear();
    fonts.push_back(std::make_unique<CalendarFontLines>(CalendarFontLines{font, {}}));
    last = fonts.back().get();
    return last->lines;
}

int g_linesLaidOut = 0;
int g_shapesDrawn = 0;

// The line of `text`, whole (cut < 0) or cut with "…" at cut / 64 px.
const CalendarLine& calendarLine(const QString& text, const QFont& font, int cut) {
    QHash<CalendarLineKey, CalendarLine>& cache = calendarFontLines(font);
    CalendarLineKey key{text, cut};
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    if (cache.size() >= kCalendarLineCacheSize) cache.clear();
    ++g_linesLaidOut;
    CalendarLine line;
    // One line: whitespace of any kind is a space, as a single-line text draws it.
    QString flat = cut < 0 ? text : QFontMetricsF(font).elidedText(text, Qt::ElideRight, cut / 64.0);
    for (QChar& c : flat)
        if (c.isSpace()) c = QLatin1Char(' ');
    // Laid out as a static text lays out a plain line: leading included, no wrapping.
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
        textLine.setLeadingIncluded(true);
        textLine.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    line.runs = layout.glyphRuns();
    for (const QGlyphRun& run : std::as_const(line.runs)) line.ink |= run.boundingRect();
    const QFontMetricsF metrics(font);
    line.width = metrics.horizontalAdvance(flat);
    line.leading = std::ceil(metrics.leading());
    line.height = line.leading + metrics.ascent() + metrics.descent();
    return *cache.insert(std::move(key), std::move(line));
}

}  // namespace

int linesLaidOut() { return g_linesLaidOut; }
int shapesDrawn() { return g_shapesDrawn; }

double textWidth(const QString& text, const QFont& font) {
    if (text.isEmpty()) return 0;
    return calendarLine(text, font, -1).width;
}

double drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align) {
    if (box.width() <= 0 || text.isEmpty()) return 0;
    const CalendarLine& whole = calendarLine(text, font, -1);
    const double full = whole.width;
    const CalendarLine& line = full <= box.width() ? whole : calendarLine(text, font, int(std::floor(box.width() * 64)));
    // Placed as a single-line drawText in the box places it.
    double x = box.left();
    double y = box.top();
    if (align & Qt::AlignRight) x += box.width() - line.width;
    else if (align & Qt::AlignHCenter) x += (box.width() - line.width) / 2;
    if (align & Qt::AlignBottom) y += box.height() - line.height;
    else if (align & Qt::AlignVCenter) y += (box.height() - line.height) / 2;
    // The pen a colour gives (the glyphs take its colour), set only when the
    // painter holds another one.
    if (const QPen& pen = p.pen(); pen.color() != color || pen.style() != Qt::SolidLine || pen.widthF() != 1 ||
                                   pen.capStyle() != Qt::SquareCap || pen.joinStyle() != Qt::BevelJoin || pen.isCosmetic() ||
                                   pen.brush().style() != Qt::SolidPattern)
        p.setPen(color);
    if (line.runs.isEmpty()) return std::min(full, box.width());  // cut to nothing: not even "…" fits
    const QPointF origin(x, y + line.leading);
    // Clipped to the box only when the glyphs reach out of it: their outlines
    // and the device pixel and a half antialiasing and hinting may add.
    const QTransform& t = p.transform();
    const double reach = 1.5 / std::max(0.25, std::min(std::abs(t.m11()), std::abs(t.m22())));
    const bool clip = !box.contains(line.ink.translated(origin).adjusted(-reach, -reach, reach, reach));
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (const QGlyphRun& run : line.runs) p.drawGlyphRun(origin, run);
    if (clip) p.restore();
    return std::min(full, box.width());
}

namespace {

bool onWholePixel(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

void fillTall(QPainter& p, const QRectF& rect, const QColor& color) {
    constexpr double kBandRows = 24;
    const QRectF device = p.transform().mapRect(rect);
    // A rectangle on whole device pixels is filled without antialiasing: the
    // same pixels, without the rasterizer working out edges it does not have.
    if (p.testRenderHint(QPainter::Antialiasing) && p.transform().type() <= QTransform::TxScale &&
        onWholePixel(device.left()) && onWholePixel(device.top()) && onWholePixel(device.right()) &&
        onWholePixel(device.bottom())) {
        p.setRenderHint(QPainter::Antialiasing, false);
        fillTall(p, rect, color);
        p.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    const double rows = device.height();
    const int bands = std::max(1, int(std::ceil(rows / kBandRows)));
    if (bands == 1) {
        p.fillRect(rect, color);
        return;
    }
    // Bands that meet on whole device rows, so that no row is filled twice.
    const QTransform t = p.transform();
    const QTransform back = t.inverted();
    const double top = t.map(rect.topLeft()).y();
    double from = rect.top();
    for (int i = 1; i <= bands; ++i) {
        const double to = i == bands ? rect.bottom() : back.map(QPointF(0, std::round(top + i * kBandRows))).y();
        p.fillRect(QRectF(rect.left(), from, rect.width(), to - from), color);
        from = to;
    }
}

void drawTallPanel(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border) {
    const double r = std::min({radius, box.width() / 2, box.height() / 2});
    const double strip = std::ceil(r + 1);
    auto drawWhole = [&](QPainter& g, const QRectF& at) {
        g.setPen(QPen(border, 1));
        g.setBrush(fill);
        g.drawRoundedRect(at, r, r);
    };
    if (box.height() <= 2 * strip + 2) {
        drawWhole(p, box);
        return;
    }
    QByteArray look("tallPanel");
    const QRgb fillRgba = fill.rgba(), borderRgba = border.rgba();
    look.append(reinterpret_cast<const char*>(&r), sizeof r);
    look.append(reinterpret_cast<const char*>(&fillRgba), sizeof fillRgba);
    look.append(reinterpret_cast<const char*>(&borderRgba), sizeof borderRgba);
    const double height = box.height();
    // The top strip and the bottom strip, each cut from the whole panel.
    drawCachedShape(p, QRectF(box.left(), box.top(), box.width(), strip), look + "top", [&](QPainter& g, const QRectF& at) {
        drawWhole(g, QRectF(at.left(), at.top(), at.width(), height));
    });
    drawCachedShape(p, QRectF(box.left(), box.bottom() - strip, box.width(), strip), look + "bottom", [&](QPainter& g, const QRectF& at) {
        drawWhole(g, QRectF(at.left(), at.bottom() - height, at.width(), height));
    });
    // The middle: the fill inside the outline, and the outline's two sides.
    const QRectF middle(box.left(), box.top() + strip, box.width(), height - 2 * strip);
    fillTall(p, middle, fill);
    fillTall(p, QRectF(box.left() - 0.5, middle.top(), 1, middle.height()), border);
    fillTall(p, QRectF(box.right() - 0.5, middle.top(), 1, middle.height()), border);
}

namespace {
int g_stripedBlocks = 0;
}  // namespace

int stripedBlocksDrawn() { return g_stripedBlocks; }

void drawStripedBlock(QPainter& p, const QRectF& box, const QColor& fill, const QColor& stripe) {
    ++g_stripedBlocks;
    const double radius = std::min({6.0, box.width() / 2, box.height() / 2});
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    const double w = std::min(3.0, box.width());
    QPainterPath edge;
    const double d = 2 * radius;
    const QRectF topLeft(box.left(), box.top(), d, d);
    const QRectF bottomLeft(box.left(), box.bottom() - d, d, d);
    if (radius <= 0) {
        edge.addRect(QRectF(box.left(), box.top(), w, box.height()));
    } else if (w >= radius) {
        // A narrow block (a busy week's slivers): the stripe is the left end
        // of a block 2 × radius wide, cut at x = left + w, which crosses its
        // right corner circles at angle φ with cos φ = (w − r) / r (the whole
        // end when w reaches 2 r). Drawn as arcs, not as a path clipped by a
        // path: that clipping cost more than the rest of the pill.
        const double phi = std::acos(std::min(1.0, (w - radius) / radius)) * 180.0 / std::numbers::pi;
        const QRectF topRight(box.left(), box.top(), d, d);
        const QRectF bottomRight(box.left(), box.bottom() - d, d, d);
        edge.arcMoveTo(topRight, phi);
        edge.arcTo(topRight, phi, 90 - phi);
        edge.arcTo(topLeft, 90, 90);
        edge.lineTo(box.left(), box.bottom() - radius);
        edge.arcTo(bottomLeft, 180, 90);
        edge.arcTo(bottomRight, 270, 90 - phi);
        edge.closeSubpath();
    } else {
        // Where the corner circles cross x = left + w: angle θ from the
        // circle's centre with cos θ = (w - r) / r (Qt's angles, y up).
        const double theta = std::acos((w - radius) / radius) * 180.0 / std::numbers::pi;
        edge.arcMoveTo(topLeft, theta);
        edge.arcTo(topLeft, theta, 180 - theta);
        edge.lineTo(box.left(), box.bottom() - radius);
        edge.arcTo(bottomLeft, 180, 180 - theta);
        edge.closeSubpath();
    }
    p.setBrush(stripe);
    p.drawPath(edge);
    p.restore();
}

namespace {

// A kept image and the mark that was current when it was last drawn.
struct ShapeImage {
    QImage image;
    quint64 drawnAt = 0;
};

// The images of drawn shapes, up to a budget of bytes (then all are let go).
struct ShapeImages {
    QHash<QByteArray, ShapeImage> images;
    qint64 bytes = 0;
    quint64 mark = 0;
};
constexpr qint64 kShapeImageBudget = qint64(24) << 20;

ShapeImages& shapeImages() {
    static ShapeImages cache;
    return cache;
}

// Device positions and sizes in eighths of a pixel.
int eighths(double v) { return int(std::lround(v * 8)); }

}  // namespace

namespace {

// Draws `image` with its top-left on the device pixel `at`, unscaled. Under
// a translation the painter's state stays as it is (a saved state costs a
// state copy); under a scale the transform is set aside for the draw.
void drawDeviceImage(QPainter& p, const QPoint& at, const QImage& image) {
    const QTransform t = p.transform();
    if (t.type() <= QTransform::TxTranslate) {
        p.drawImage(QPointF(at.x() - t.dx(), at.y() - t.dy()), image);
        return;
    }
    p.setTransform(QTransform());
    p.drawImage(at, image);
    p.setTransform(t);
}

// The kept image under `key`, drawn by `paint` into an image of `size` the
// first time it is asked for.
const QImage& keptShapeImage(const QByteArray& key, const QSize& size, bool antialiased,
                             const std::function<void(QPainter&)>& paint) {
    ShapeImages& cache = shapeImages();
    auto it = cache.images.find(key);
    if (it != cache.images.end()) {
        it->drawnAt = cache.mark;
        return it->image;
    }
    ++g_shapesDrawn;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing, antialiased);
        paint(g);
    }
    if (cache.bytes + image.sizeInBytes() > kShapeImageBudget) {
        cache.images.clear();
        cache.bytes = 0;
    }
    cache.bytes += image.sizeInBytes();
    return cache.images.insert(key, ShapeImage{image, cache.mark})->image;
}

template <typename T>
void appendKey(QByteArray& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

void drawCachedShape(QPainter& p, const QRectF& box, const QByteArray& look,
                     const std::function<void(QPainter&, const QRectF& box)>& paint) {
    const QTransform t = p.transform();
    if (t.type() > QTransform::TxScale || box.isEmpty()) {
        p.save();
        p.translate(box.topLeft());
        paint(p, QRectF(QPointF(0, 0), box.size()));
        p.restore();
        return;
    }
    const QRectF device = t.mapRect(box);
    const int left = int(std::floor(device.left()));
    const int top = int(std::floor(device.top()));
    const int fx = eighths(device.left() - left), fy = eighths(device.top() - top);
    const int w = eighths(device.width()), h = eighths(device.height());
    const double sx = t.m11(), sy = t.m22();
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    QByteArray key;
    key.reserve(look.size() + 4 * sizeof(int) + 2 * sizeof(double) + 1);
    key.append(look);
    appendKey(key, fx);
    appendKey(key, fy);
    appendKey(key, w);
    appendKey(key, h);
    appendKey(key, sx);
    appendKey(key, sy);
    key.append(antialiased ? '1' : '0');
    const QSize size(int(std::ceil((fx + w) / 8.0)) + 1, int(std::ceil((fy + h) / 8.0)) + 1);
    const QImage& image = keptShapeImage(key, size, antialiased, [&](QPainter& g) {
        g.translate(fx / 8.0, fy / 8.0);
        g.scale(sx, sy);
        paint(g, QRectF(QPointF(0, 0), box.size()));
    });
    drawDeviceImage(p, QPoint(left, top), image);
}

quint64 markShapesDrawnFromNow() { return ++shapeImages().mark; }

int releaseShapesNotDrawnSince(quint64 mark) {
    ShapeImages& cache = shapeImages();
    int released = 0;
    for (auto it = cache.images.begin(); it != cache.images.end();) {
        if (it->drawnAt >= mark) {
            ++it;
            continue;
        }
        cache.bytes -= it->image.sizeInBytes();
        it = cache.images.erase(it);
        ++released;
    }
    if (cache.images.isEmpty()) cache.images = {};  // its table too
    return released;
}

qint64 keptShapeBytes() { return shapeImages().bytes; }

void drawLock(QPainter& p, const QRectF& square, const QColor& color) {
    const double s = square.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.0, s * 0.12));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(square.left() + s * 0.28, square.top() + s * 0.08, s * 0.44, s * 0.5);
    QPainterPath arc;
    arc.moveTo(shackle.left(), shackle.center().y() + s * 0.05);
    arc.arcTo(shackle, 180, -180);
    arc.lineTo(shackle.right(), shackle.center().y() + s * 0.05);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(square.left() + s * 0.16, square.top() + s * 0.45, s * 0.68, s * 0.5), s * 0.1, s * 0.1);
    p.restore();
}

}  // namespace calendar_paint

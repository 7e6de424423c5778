#include "widgets/calendar/calendar_paint.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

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
// glyphs and its width. Kept by text, font and cut width (in 1/64 px, -1 for
// the whole text), so a repaint of the same labels shapes nothing again.
struct CalendarLineKey {
    QString text;
    QFont font;
    int cut = -1;
    bool operator==(const CalendarLineKey&) const = default;
};

size_t qHash(const CalendarLineKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font, key.cut); }

struct CalendarLine {
    QStaticText glyphs;
    double width = 0;
    double leading = 0;  // above the line, as the text layout places it
    double height = 0;   // of the laid-out line, leading included
};

constexpr qsizetype kCalendarLineCacheSize = 4096;

// The line of `text`, whole (cut < 0) or cut with "…" at cut / 64 px.
const CalendarLine& calendarLine(const QString& text, const QFont& font, int cut) {
    static QHash<CalendarLineKey, CalendarLine> cache;
    CalendarLineKey key{text, font, cut};
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    if (cache.size() >= kCalendarLineCacheSize) cache.clear();
    CalendarLine line;
    // One line: whitespace of any kind is a space, as a single-line text draws it.
    QString flat = cut < 0 ? text : QFontMetricsF(font).elidedText(text, Qt::ElideRight, cut / 64.0);
    for (QChar& c : flat)
        if (c.isSpace()) c = QLatin1Char(' ');
    line.glyphs.setText(flat);
    line.glyphs.setTextFormat(Qt::PlainText);
    line.glyphs.setPerformanceHint(QStaticText::AggressiveCaching);
    const QFontMetricsF metrics(font);
    line.width = metrics.horizontalAdvance(flat);
    line.leading = std::ceil(metrics.leading());
    line.height = line.leading + metrics.ascent() + metrics.descent();
    return *cache.insert(std::move(key), std::move(line));
}

}  // namespace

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
    // Placed as a single-line drawText in the box places it, and clipped to
    // the box only when it reaches out of it.
    double x = box.left();
    double y = box.top();
    if (align & Qt::AlignRight) x += box.width() - line.width;
    else if (align & Qt::AlignHCenter) x += (box.width() - line.width) / 2;
    if (align & Qt::AlignBottom) y += box.height() - line.height;
    else if (align & Qt::AlignVCenter) y += (box.height() - line.height) / 2;
    const bool clip = !box.contains(QRectF(x, y, line.width, line.height));
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    // Setting a font resolves it for the device again (a screen look-up for a
    // widget): skipped when the painter has this font already.
    if (p.font() != font) p.setFont(font);
    p.setPen(color);
    p.drawStaticText(QPointF(x, y + line.leading), line.glyphs);
    if (clip) p.restore();
    return std::min(full, box.width());
}

void fillTall(QPainter& p, const QRectF& rect, const QColor& color) {
    constexpr double kBandRows = 24;
    const double rows = p.transform().mapRect(rect).height();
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
    p.fillRect(QRectF(box.left() - 0.5, middle.top(), 1, middle.height()), border);
    p.fillRect(QRectF(box.right() - 0.5, middle.top(), 1, middle.height()), border);
}

void drawStripedBlock(QPainter& p, const QRectF& box, const QColor& fill, const QColor& stripe) {
    const double radius = std::min({6.0, box.width() / 2, box.height() / 2});
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    const double w = std::min(3.0, box.width());
    QPainterPath edge;
    if (radius <= 0) {
        edge.addRect(QRectF(box.left(), box.top(), w, box.height()));
    } else if (w >= radius) {
        edge.addRoundedRect(QRectF(box.left(), box.top(), 2 * radius, box.height()), radius, radius);
        edge = edge.intersected([&] {
            QPainterPath r;
            r.addRect(QRectF(box.left(), box.top(), w, box.height()));
            return r;
        }());
    } else {
        // Where the corner circles cross x = left + w: angle θ from the
        // circle's centre with cos θ = (w - r) / r (Qt's angles, y up).
        const double theta = std::acos((w - radius) / radius) * 180.0 / std::numbers::pi;
        const double d = 2 * radius;
        const QRectF topCorner(box.left(), box.top(), d, d);
        const QRectF bottomCorner(box.left(), box.bottom() - d, d, d);
        edge.arcMoveTo(topCorner, theta);
        edge.arcTo(topCorner, theta, 180 - theta);
        edge.lineTo(box.left(), box.bottom() - radius);
        edge.arcTo(bottomCorner, 180, 180 - theta);
        edge.closeSubpath();
    }
    p.setBrush(stripe);
    p.drawPath(edge);
    p.restore();
}

namespace {

// The images of drawn shapes, up to a budget of bytes (then all are let go).
struct ShapeImages {
    QHash<QByteArray, QImage> images;
    qint64 bytes = 0;
};
constexpr qint64 kShapeImageBudget = qint64(24) << 20;

// Device positions and sizes in eighths of a pixel.
int eighths(double v) { return int(std::lround(v * 8)); }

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
    QByteArray key = look;
    key.append(reinterpret_cast<const char*>(&fx), sizeof fx);
    key.append(reinterpret_cast<const char*>(&fy), sizeof fy);
    key.append(reinterpret_cast<const char*>(&w), sizeof w);
    key.append(reinterpret_cast<const char*>(&h), sizeof h);
    const double sx = t.m11(), sy = t.m22();
    key.append(reinterpret_cast<const char*>(&sx), sizeof sx);
    key.append(reinterpret_cast<const char*>(&sy), sizeof sy);
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    key.append(antialiased ? '1' : '0');
    static ShapeImages cache;
    auto it = cache.images.constFind(key);
    if (it == cache.images.cend()) {
        QImage image(int(std::ceil((fx + w) / 8.0)) + 1, int(std::ceil((fy + h) / 8.0)) + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            g.setRenderHint(QPainter::Antialiasing, antialiased);
            g.translate(fx / 8.0, fy / 8.0);
            g.scale(sx, sy);
            paint(g, QRectF(QPointF(0, 0), box.size()));
        }
        if (cache.bytes + image.sizeInBytes() > kShapeImageBudget) {
            cache.images.clear();
            cache.bytes = 0;
        }
        cache.bytes += image.sizeInBytes();
        it = cache.images.insert(key, image);
    }
    p.save();
    p.resetTransform();
    p.drawImage(QPoint(left, top), *it);
    p.restore();
}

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

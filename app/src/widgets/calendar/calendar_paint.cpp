#include "widgets/calendar/calendar_paint.h"

#include "config/window_metrics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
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

double textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

double drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align) {
    if (box.width() <= 0 || text.isEmpty()) return 0;
    const QFontMetricsF metrics(font);
    const double full = metrics.horizontalAdvance(text);
    const QString shown = full <= box.width() ? text : metrics.elidedText(text, Qt::ElideRight, box.width());
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, int(align) | Qt::TextSingleLine, shown);
    return std::min(full, box.width());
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

/*
 * Builds box decorations (fill, radius, border, shadows) as plain values, blends two of them, and
 * paints one into a rectangle. Cards and tiles share one builder, while the inner box sets only a
 * fill and a radius. Without shadows, painting goes through rounded_outline::banded under a text
 * key; with shadows, the shadow layers are painted first and the box on top. Painting and blending
 * read only a border's top side, so the four sides must be equal.
 */
#include "config/app_cards.h"

#include "config/client_colors.h"
#include "config/rounded_outline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

BoxBorder uniformBorder(const QColor& color, double width) {
    const BorderSide side{color, width, true};
    return BoxBorder{side, side, side, side};
}

QColor accentFill(QColor accent) {
    accent.setAlphaF(0.07f);
    return accent;
}

// An accent wins over the given colour: it supplies the fill, at 7% alpha, and a wider border at
// the accent's own alpha. Without one, a missing colour falls back to the surface.
BoxDecoration bordered(const std::optional<QColor>& color, double radius, const std::optional<QColor>& accent) {
    BoxDecoration d;
    d.fill = accent ? accentFill(*accent) : color.value_or(AppCards::surface());
    d.radius = radius;
    d.border = accent ? uniformBorder(*accent, AppBorder::emphasisWidth())
                      : uniformBorder(ClientColors::fg(AppBorder::opacity()), AppBorder::width());
    return d;
}

QColor mixColors(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    QColor out;
    out.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                mix(a.alphaF(), b.alphaF()));
    return out;
}

BorderSide mixSides(const BorderSide& a, const BorderSide& b, double t) {
    return BorderSide{mixColors(a.color, b.color, t), a.width + (b.width - a.width) * t, true};
}

// Stands in for a missing border in a blend: keeping the other side's colour at zero alpha lets
// the border fade without shifting hue.
BorderSide noSideLike(const BorderSide& s) {
    QColor clear = s.color;
    clear.setAlpha(0);
    return BorderSide{clear, 0.0, true};
}

void paintShadow(QPainter& p, const QRectF& rect, double radius, const BoxShadow& s) {
    // A soft edge from a few widening, fading layers.
    const QRectF base = rect.translated(s.offset).adjusted(-s.spreadRadius, -s.spreadRadius, s.spreadRadius, s.spreadRadius);
    const int steps = s.blurRadius > 0.0 ? 4 : 1;
    for (int i = 0; i < steps; ++i) {
        // A blur of 8 gives grows of -4, -1.33, 1.33 and 4. A single layer skips the formula,
        // since steps - 1 would be zero.
        const double grow = steps == 1 ? 0.0 : s.blurRadius * (double(i) / (steps - 1) - 0.5);
        QColor c = s.color;
        // The layers overlap, so the middle ends slightly under the shadow's own alpha: 0.4 split
        // into four layers of 0.1 builds up to about 0.34.
        c.setAlphaF(float(s.color.alphaF() / steps));
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + std::max(0.0, grow),
                            radius + std::max(0.0, grow));
        p.fillPath(path, c);
    }
}

}  // namespace

QColor AppCards::surface() { return ClientColors::fg(0.02); }
QColor AppCards::innerSurface() { return ClientColors::fg(0.04); }

BoxDecoration AppCards::card(const CardOptions& options) {
    BoxDecoration d = bordered(options.color, options.radius, options.accent);
    if (options.shadow) d.shadows = *options.shadow;
    return d;
}

BoxDecoration AppCards::tile(const TileOptions& options) { return bordered(options.color, options.radius, options.accent); }

BoxDecoration AppCards::inner(double radius) {
    BoxDecoration d;
    d.fill = innerSurface();
    d.radius = radius;
    return d;
}

namespace {

// The box's fill and its border inside it.
void paintBox(QPainter& painter, const QRectF& rect, double radius, const BoxDecoration& decoration) {
    QPainterPath outer;
    outer.addRoundedRect(rect, radius, radius);
    painter.fillPath(outer, decoration.fill);

    if (decoration.border) {
        // One uniform border (the kit's borders are the same on every side),
        // inside the box: the ring between the box and the box made smaller
        // by the border's width, filled (what a stroke of that width along
        // the middle of the ring covers, at a fraction of a stroke's cost).
        const BorderSide& side = decoration.border->top;
        if (side.width > 0.0 && side.color.alpha() > 0) {
            // Capped at half the shorter side, so the inner rectangle cannot turn inside out on a
            // very thin box.
            const double w = std::min(side.width, std::min(rect.width(), rect.height()) / 2.0);
            QPainterPath ring;
            // Odd-even filling leaves the area inside both outlines unpainted, so the border
            // colour covers only the ring.
            ring.setFillRule(Qt::OddEvenFill);
            ring.addRoundedRect(rect, radius, radius);
            const double r = std::max(0.0, radius - w);
            ring.addRoundedRect(rect.adjusted(w, w, -w, -w), r, r);
            painter.fillPath(ring, side.color);
        }
    }
}

}  // namespace

void AppCards::paint(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The empty check above keeps the upper bound positive, as std::clamp needs its bounds in
    // order.
    const double radius = std::clamp(decoration.radius, 0.0, std::min(rect.width(), rect.height()) / 2.0);
    if (decoration.shadows.isEmpty()) {
        // A card around a long list is as tall as the list: its look is kept
        // and repeated down its middle (rounded_outline::banded).
        const BorderSide side = decoration.border ? decoration.border->top : BorderSide{};
        // Holds each decoration value that paintBox uses, with the radius already clamped. A newly
        // painted property must be added here too, or two different looks would share one key.
        const QString look = QStringLiteral("card %1 %2 %3 %4")
                                 .arg(decoration.fill.rgba())
                                 .arg(radius)
                                 .arg(decoration.border ? side.color.rgba() : 0u)
                                 .arg(decoration.border ? side.width : 0.0);
        // The rows that differ: the corners, and the border across the top and bottom.
        const double cap = radius + (decoration.border ? std::max(0.0, side.width) : 0.0);
        rounded_outline::banded(painter, rect, cap, look,
                                [&](QPainter& p, const QRectF& box) { paintBox(p, box, radius, decoration); });
    } else {
        for (const BoxShadow& s : decoration.shadows) paintShadow(painter, rect, radius, s);
        paintBox(painter, rect, radius, decoration);
    }
    painter.restore();
}

BoxDecoration AppCards::lerp(const BoxDecoration& a, const BoxDecoration& b, double t) {
    if (t <= 0.0) return a;
    if (t >= 1.0) return b;
    BoxDecoration out;
    out.fill = mixColors(a.fill, b.fill, t);
    out.radius = a.radius + (b.radius - a.radius) * t;
    // With at least one border present, whichever is missing can take its colour from the other.
    if (a.border || b.border) {
        const BorderSide from = a.border ? a.border->top : noSideLike(b.border->top);
        const BorderSide to = b.border ? b.border->top : noSideLike(a.border->top);
        const BorderSide mid = mixSides(from, to, t);
        out.border = BoxBorder{mid, mid, mid, mid};
    }
    // Shadows are not blended: the list switches from a's to b's at t = 0.5.
    out.shadows = t < 0.5 ? a.shadows : b.shadows;
    return out;
}

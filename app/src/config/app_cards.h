#pragma once
// The card decorations of the UI kit: card, tile and inner surfaces with
// the look's neutral fills and the tuned border (AppBorder).

#include "config/app_border.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class QPainter;

struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0.0;
    double spreadRadius = 0.0;
    bool operator==(const BoxShadow&) const = default;
};

struct BoxDecoration {
    QColor fill;
    double radius = 0.0;
    std::optional<BoxBorder> border;
    QList<BoxShadow> shadows;
    bool operator==(const BoxDecoration&) const = default;
};

class AppCards {
public:
    // ClientColors::fg of 0.02 (also the tile surface) and of 0.04.
    static QColor surface();
    static QColor innerSurface();

    struct CardOptions {
        std::optional<QColor> color;
        double radius = 20.0;
        std::optional<QColor> accent;
        std::optional<QList<BoxShadow>> shadow;
    };
    struct TileOptions {
        std::optional<QColor> color;
        double radius = 14.0;
        std::optional<QColor> accent;
    };

    // Bordered; fill `color` or surface(); with an accent: accent at 7 % and
    // an accent border at AppBorder::emphasisWidth().
    static BoxDecoration card(const CardOptions& options);
    static BoxDecoration card() { return card(CardOptions{}); }
    // As card, never with a shadow.
    static BoxDecoration tile(const TileOptions& options);
    static BoxDecoration tile() { return tile(TileOptions{}); }
    // innerSurface() without border, whatever the tuning.
    static BoxDecoration inner(double radius = 12.0);

    // Paints the decoration into rect: shadows, fill, then the border drawn
    // inside the rounded box; anti-aliased.
    static void paint(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);
    // The decoration between a (t = 0) and b (t = 1).
    static BoxDecoration lerp(const BoxDecoration& a, const BoxDecoration& b, double t);
};

#pragma once
// The accent colour of the whole program and the colour change tick.
// One state per process; UI thread only.

#include "core/tick.h"
#include <QColor>
#include <QObject>
#include <optional>


class AppColors {
public:
    static constexpr QRgb defaultPrimary = 0xFFFF3700;
    static constexpr QRgb defaultPrimaryHover = 0xFFE03100;

    // The accent and hover shade chosen by the user.
    static QColor basePrimary();
    static QColor basePrimaryHover();
    // The accent in use: the base values unless a hue preview replaces them.
    static QColor primary();
    static QColor primaryHover();

    // Sets the base accent and the accent in use to the given pair and
    // ticks. Nothing happens (no tick) when all four values already match.
    static void applyBasePrimary(const QColor& color, const QColor& hover);
    // Hue preview: none restores the base pair; degrees d give hue (d mod
    // 360), saturation 1 and lightness 0.50 (hover: 0.44). Always ticks.
    static void applyPrimaryHue(std::optional<double> degrees);

    // A surface filled with an accent that carries a label: the fill at
    // rest, hovered and pressed, and the label's ink, every pair keeping
    // text_inks::kTextContrast. The label stays white on the accent
    // deepened in its own hue just as much as it needs; an accent too light
    // for that without turning muddy (yellow, cyan, green) keeps its fill
    // and takes a dark label. Hover and press go one and two steps further
    // from the ink (deeper under white, deeper or lighter under dark ink).
    struct AccentFill {
        QColor rest, hover, pressed, ink;
    };
    static AccentFill fillFor(const QColor& accent);
    // The fill of the accent in use: fillFor(primary()).
    static AccentFill primaryFill();

    static core::Tick& primaryTick();
    // For the writers of the other colour tokens (look overrides, border
    // tuning): called once after their change.
    static void bumpPrimaryTick();
};

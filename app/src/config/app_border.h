#pragma once
// The border tokens. The tuned width and opacity and the control border
// width are none at start; their writers call AppColors::bumpPrimaryTick()
// after a change. UI thread only.

#include <QColor>
#include <optional>

// One side of a border, drawn inside the box.
struct BorderSide {
    QColor color;
    double width = 0.0;
    bool inside = true;
    bool operator==(const BorderSide&) const = default;
};

// The same side on all four edges.
struct BoxBorder {
    BorderSide top, right, bottom, left;
    bool operator==(const BoxBorder&) const = default;
};

class AppBorder {
public:
    static constexpr double defaultWidth = 0.5;
    static constexpr double defaultOpacity = 0.1;
    static constexpr double defaultControlWidth = 0.5;

    // The tuned values (none: the defaults above).
    static void setTuned(std::optional<double> width, std::optional<double> opacity);
    static void setControlWidth(std::optional<double> width);

    // w and a: the tuned width and opacity, or their defaults.
    static double width();
    static double opacity();
    // The border width of chips, pills, option rows, swatches, the today ring.
    static double controlWidth();

    // ClientColors::fg of a, clamp(2a, 0, 1) and clamp(1.75a, 0, 1).
    static QColor color();
    static QColor controlColor();
    static QColor strong();
    static BorderSide side();
    static BoxBorder hairline();
    // The width of accent borders: w x 1.25.
    static double emphasisWidth();
};

#pragma once
// The small line glyphs of the workout player, painted (no font needed):
// ticks, clock, marker, swap, dropset arrow, chevrons, plus and minus, and a
// round or square button that shows one of them with the kit's focus mark.

#include "widgets/app_button.h"

#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;

enum class WorkoutGlyph { check, clock, close, chevronDown, chevronRight, swap, marker, dropArrow, plus, minus, note,
                          play, pause, reset, arrowRight, emptyCircle, dumbbell };

// The colour at an opacity.
inline QColor alphaOf(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

void paintWorkoutGlyph(QPainter& p, const QRectF& box, WorkoutGlyph glyph, const QColor& color, double stroke = 1.8);

// A focusable button drawing a glyph on a round (or rounded) fill.
class GlyphButton : public KitPressable {
    Q_OBJECT
public:
    GlyphButton(WorkoutGlyph glyph, double size, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setGlyph(WorkoutGlyph glyph);
    void setColors(const QColor& fill, const QColor& ink, const QColor& border = Qt::transparent);
    void setRotation(double degrees);
    WorkoutGlyph glyph() const { return m_glyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return m_size / 2; }

private:
    WorkoutGlyph m_glyph;
    double m_size;
    double m_rotation = 0;
    QColor m_fill, m_ink, m_border;
};

// A label with the clock glyph before its text (the header's elapsed time).
#include <QLabel>
class ClockLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setGlyphColor(const QColor& color) { m_color = color; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

/*
 * Draws each glyph with QPainter calls in unit coordinates, so one set of fractions serves any box
 * size. GlyphButton and ClockLabel hold only colours, size and state, and both paint through
 * paintWorkoutGlyph. The button's setters store a value and request a repaint, and its paintEvent
 * then draws the disc first and the turned glyph over it. ClockLabel replaces QLabel's painting
 * and widens its size hint by the room the clock takes.
 */
#include "widgets/workout_glyphs.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

// Saves the painter's state on entry and restores it at the end, so the pen, brush and render hint
// set here don't leak to the caller. Every case must therefore leave by break and not by return.
void paintWorkoutGlyph(QPainter& p, const QRectF& box, WorkoutGlyph glyph, const QColor& color, double stroke) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The glyph lives in the largest centred square of the box, so it is never stretched. A 40x20
    // box gives s = 20 and a square starting 10 to the right of the box's left edge.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // Maps fractions of the square to painter coordinates: in that 40x20 box, at(0.5, 0.5) is 10 +
    // 0.5 * 20 = 20 across and 10 down, the box's centre. Strokes are centred on these points, so
    // a wide pen reaches beyond them.
    auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPainterPath path;
    switch (glyph) {
    case WorkoutGlyph::check:
        path.moveTo(at(0.2, 0.52));
        path.lineTo(at(0.42, 0.74));
        path.lineTo(at(0.8, 0.3));
        p.drawPath(path);
        break;
    case WorkoutGlyph::clock:
        p.drawEllipse(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
        path.moveTo(at(0.5, 0.3));
        path.lineTo(at(0.5, 0.5));
        path.lineTo(at(0.64, 0.6));
        p.drawPath(path);
        break;
    case WorkoutGlyph::close:
        p.drawLine(at(0.28, 0.28), at(0.72, 0.72));
        p.drawLine(at(0.72, 0.28), at(0.28, 0.72));
        break;
    case WorkoutGlyph::chevronDown:
        path.moveTo(at(0.28, 0.4));
        path.lineTo(at(0.5, 0.62));
        path.lineTo(at(0.72, 0.4));
        p.drawPath(path);
        break;
    case WorkoutGlyph::chevronRight:
        path.moveTo(at(0.4, 0.28));
        path.lineTo(at(0.62, 0.5));
        path.lineTo(at(0.4, 0.72));
        p.drawPath(path);
        break;
    case WorkoutGlyph::arrowRight:
        p.drawLine(at(0.22, 0.5), at(0.78, 0.5));
        path.moveTo(at(0.56, 0.28));
        path.lineTo(at(0.78, 0.5));
        path.lineTo(at(0.56, 0.72));
        p.drawPath(path);
        break;
    case WorkoutGlyph::swap:
        p.drawLine(at(0.2, 0.36), at(0.78, 0.36));
        p.drawLine(at(0.62, 0.2), at(0.78, 0.36));
        p.drawLine(at(0.22, 0.64), at(0.8, 0.64));
        p.drawLine(at(0.38, 0.8), at(0.22, 0.64));
        break;
    case WorkoutGlyph::marker:
        // The filled disc spans 1 - 2 * 0.3 = 0.4 of the square and the ring 0.72. The brush must
        // be cleared between them, or the ring would be filled and hide the disc.
        p.setBrush(color);
        p.drawEllipse(r.adjusted(s * 0.3, s * 0.3, -s * 0.3, -s * 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14));
        break;
    case WorkoutGlyph::dropArrow:
        p.drawLine(at(0.5, 0.18), at(0.5, 0.78));
        path.moveTo(at(0.28, 0.56));
        path.lineTo(at(0.5, 0.8));
        path.lineTo(at(0.72, 0.56));
        p.drawPath(path);
        break;
    case WorkoutGlyph::plus:
        p.drawLine(at(0.5, 0.22), at(0.5, 0.78));
        p.drawLine(at(0.22, 0.5), at(0.78, 0.5));
        break;
    case WorkoutGlyph::minus:
        p.drawLine(at(0.24, 0.5), at(0.76, 0.5));
        break;
    case WorkoutGlyph::note:
        p.drawRoundedRect(QRectF(at(0.22, 0.16), at(0.78, 0.84)), s * 0.08, s * 0.08);
        p.drawLine(at(0.34, 0.38), at(0.66, 0.38));
        p.drawLine(at(0.34, 0.52), at(0.66, 0.52));
        p.drawLine(at(0.34, 0.66), at(0.54, 0.66));
        break;
    case WorkoutGlyph::play:
        path.moveTo(at(0.34, 0.24));
        path.lineTo(at(0.76, 0.5));
        path.lineTo(at(0.34, 0.76));
        // Closing the subpath gives the left edge a stroke and joined corners; the fill alone
        // would not outline it.
        path.closeSubpath();
        p.setBrush(color);
        p.drawPath(path);
        break;
    case WorkoutGlyph::pause:
        p.drawLine(at(0.38, 0.26), at(0.38, 0.74));
        p.drawLine(at(0.62, 0.26), at(0.62, 0.74));
        break;
    case WorkoutGlyph::reset:
        // Qt counts arc angles counter-clockwise from three o'clock. The arc starts at the top
        // (90) and sweeps 290 degrees to 380, that is 20, leaving a 70 degree gap at the upper
        // right. arcMoveTo prevents a line from the path's origin to the arc's start.
        path.arcMoveTo(r.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2), 90);
        path.arcTo(r.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2), 90, 290);
        p.drawPath(path);
        // Both barbs meet at (0.5, 0.2), the arc's starting point: the 0.2 inset puts the circle's
        // top there. Changing the inset means moving these points too.
        p.drawLine(at(0.5, 0.2), at(0.36, 0.1));
        p.drawLine(at(0.5, 0.2), at(0.38, 0.32));
        break;
    case WorkoutGlyph::dumbbell: {
        // Two plates each side of a bar.
        p.setPen(Qt::NoPen);
        // Made of filled shapes with no pen, so the stroke argument has no effect here and the
        // shapes keep their exact size. The x fractions mirror around 0.5, for example 0.12 to
        // 0.22 against 0.78 to 0.88.
        p.setBrush(color);
        // A corner radius that hides the outer r, the glyph's square, within this case.
        const double r = s * 0.04;
        p.drawRoundedRect(QRectF(at(0.12, 0.3), at(0.22, 0.7)), r, r);
        p.drawRoundedRect(QRectF(at(0.24, 0.2), at(0.34, 0.8)), r, r);
        p.drawRoundedRect(QRectF(at(0.66, 0.2), at(0.76, 0.8)), r, r);
        p.drawRoundedRect(QRectF(at(0.78, 0.3), at(0.88, 0.7)), r, r);
        p.drawRect(QRectF(at(0.34, 0.46), at(0.66, 0.54)));
        p.drawRect(QRectF(at(0.04, 0.46), at(0.12, 0.54)));
        p.drawRect(QRectF(at(0.88, 0.46), at(0.96, 0.54)));
        break;
    }
    case WorkoutGlyph::emptyCircle:
        p.drawEllipse(r.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14));
        break;
    }
    p.restore();
}

GlyphButton::GlyphButton(WorkoutGlyph glyph, double size, std::function<void()> onPressed, QWidget* parent)
    : KitPressable(parent), m_glyph(glyph), m_size(size) {
    setOnPressed(std::move(onPressed));
    m_fill = Qt::transparent;
    m_ink = ClientColors::fg(0.7);
    // The size is fixed once, here, from m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

void GlyphButton::setGlyph(WorkoutGlyph glyph) {
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    update();
}

void GlyphButton::setColors(const QColor& fill, const QColor& ink, const QColor& border) {
    m_fill = fill;
    m_ink = ink;
    m_border = border;
    update();
}

// Qt turns clockwise for positive degrees, so chevronRight at 90 points down.
void GlyphButton::setRotation(double degrees) {
    m_rotation = degrees;
    update();
}

QSize GlyphButton::sizeHint() const {
    const int side = int(std::lround(px(m_size)));
    return {side, side};
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept free on each side so that the outline, centred on the ellipse's edge,
    // isn't cut off by the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = m_fill;
    // lighter() keeps the alpha, so a fully transparent fill would show no hover at all; it gets a
    // faint ink tint instead.
    if (isHovered() && isActive()) fill = fill.alpha() ? fill.lighter(112) : ClientColors::inkA(0.06);
    p.setPen(m_border.alpha() ? QPen(m_border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    // Turns the painter around the disc's centre. This comes after drawEllipse, so only the glyph
    // is rotated.
    p.translate(box.center());
    p.rotate(m_rotation);
    p.translate(-box.center());
    // The glyph takes 60% of the disc: a 32 pixel button has a 30 pixel box and an 18 pixel glyph.
    // The stroke grows with the window scale but stops at 1.4 when scaled down, so at scale 0.5 it
    // is 1.4 and not 0.9.
    const double g = box.width() * 0.6;
    paintWorkoutGlyph(p, QRectF(box.center().x() - g / 2, box.center().y() - g / 2, g, g), m_glyph, m_ink,
                      std::max(1.4, WindowMetrics::scale() * 1.8));
}

void ClockLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);  // the style sheet's pill, when there is one
    p.setRenderHint(QPainter::Antialiasing);
    const double side = px(16);
    const double gap = px(8);
    const QFontMetrics fm(font());
    const double textW = fm.horizontalAdvance(text());
    // Centres clock, gap and text as one group, whatever the label's own alignment is.
    const double x0 = (width() - (side + gap + textW)) / 2.0;
    const QColor ink = palette().color(QPalette::WindowText);
    // Without a valid colour from setGlyphColor the clock takes the text's colour.
    paintWorkoutGlyph(p, QRectF(x0, (height() - side) / 2.0, side, side), WorkoutGlyph::clock,
                      m_color.isValid() ? m_color : ink, px(1.8));
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(x0 + side + gap, 0, textW + px(2), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

QSize ClockLabel::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    // The extra 24 is the 16 of the clock plus the 8 of the gap used in paintEvent; change them
    // together.
    return {base.width() + px(24), base.height()};
}

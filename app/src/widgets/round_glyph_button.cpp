/*
 * Paints a fixed-size disc with a glyph at its centre; the setters store their value and ask for a
 * repaint.
 */
#include "widgets/round_glyph_button.h"

#include "config/app_border.h"
#include "config/window_metrics.h"

#include <QPainter>

RoundGlyphButton::RoundGlyphButton(double diameter, QColor fill, QColor border, AppGlyph glyph, double glyphSize,
                                   QWidget* parent)
    : KitPressable(parent), m_diameter(diameter), m_fill(std::move(fill)), m_border(std::move(border)), m_glyph(glyph),
      m_glyphSize(glyphSize) {
    setFixedSize(px(diameter), px(diameter));
}

void RoundGlyphButton::setGlyph(AppGlyph glyph) {
    m_glyph = glyph;
    update();
}

void RoundGlyphButton::setInk(const QColor& ink) {
    m_ink = ink;
    update();
}

void RoundGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled() || !hasPressAction()) p.setOpacity(0.5);
    // A fully transparent border colour gives width 0, hence no pen and no inset.
    const double bw = m_border.alpha() > 0 ? pxF(AppBorder::width()) : 0.0;
    // A pen straddles the path it draws, so the ellipse is pulled in by half the border; otherwise
    // the widget's edge would cut off the outer half.
    const QRectF circle = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setBrush(m_fill);
    p.setPen(bw > 0 ? QPen(m_border, bw) : Qt::NoPen);
    p.drawEllipse(circle);
    const double s = pxF(m_glyphSize);
    paintGlyph(p, QRectF(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), m_glyph, m_ink);
}

/*
 * Draws line icons straight onto a QPainter and wraps such drawing in a button, with an animated
 * number beside it. An icon function works inside the box and colour it is handed and stores
 * nothing, so a caller can run it from its own paint code on every repaint. Except in chevron(),
 * the pen and brush an icon sets stay on the painter, so code drawing afterwards must set its own.
 * PaintedButton passes its box and hover state to a paint function, while MotionValue reports each
 * new value through a callback, where the owner can ask for a repaint.
 */
#include "widgets/builder_paint.h"

#include "widgets/app_anim.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QUrl>

namespace builder_paint {

// The press action has to be installed before the focus policy is chosen, because hasPressAction()
// decides it. A button built without an action, such as dumbbellMark(), takes no keyboard focus.
PaintedButton::PaintedButton(PaintFn paint, std::function<void()> onPressed, QWidget* parent)
    : FocusPressable(parent), m_paint(std::move(paint)) {
    if (onPressed) setOnPressed(std::move(onPressed));
    setFocusPolicy(hasPressAction() ? Qt::StrongFocus : Qt::NoFocus);
}

void PaintedButton::setPaint(PaintFn paint) {
    m_paint = std::move(paint);
    update();
}

void PaintedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps a 1 px outline along the box inside the widget: 22 px of width
    // gives a box from 0.5 to 21.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_paint) m_paint(p, box, isHovered());
    // The focus mark comes after the paint function so that the look cannot cover it.
    paintFocusMark(p, box, px(9));
}

namespace {
QPen line(const QColor& c, double w = 1.6) {
    QPen pen(c, px(w));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
}  // namespace

void grip(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Only the centre of the box counts here; the dots keep their size and spacing whatever the
    // box measures. They form three rows 5 apart and two columns 5.2 apart, before scaling.
    const QPointF c = box.center();
    for (int r = -1; r <= 1; ++r)
        for (int k = 0; k < 2; ++k) p.drawEllipse(QPointF(c.x() + (k ? 2.6 : -2.6) * px(1), c.y() + r * px(5)), px(1.4), px(1.4));
}

void clock(QPainter& p, const QRectF& box, const QColor& color) {
    // The face is the largest centred square, so a 20 x 16 box gives a round dial of 16 rather
    // than an ellipse.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    p.setPen(line(color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.drawLine(r.center(), QPointF(r.center().x(), r.top() + s * 0.28));
    p.drawLine(r.center(), QPointF(r.center().x() + s * 0.2, r.center().y() + s * 0.1));
}

void dumbbell(QPainter& p, const QRectF& box, const QColor& color) {
    const QPointF c = box.center();
    const double w = box.width();
    p.setPen(line(color, 1.8));
    p.drawLine(QPointF(c.x() - w * 0.25, c.y()), QPointF(c.x() + w * 0.25, c.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The plates are mirrored by the sign of side. The inner one spans 0.22 to 0.38 of the width
    // from the centre, overlapping the bar that ends at 0.25, and the outer one ends at 0.5,
    // exactly on the box edge.
    for (int side : {-1, 1}) {
        p.drawRoundedRect(QRectF(c.x() + side * w * 0.3 - w * 0.08, c.y() - box.height() * 0.32, w * 0.16, box.height() * 0.64), 2, 2);
        p.drawRoundedRect(QRectF(c.x() + side * w * 0.45 - w * 0.05, c.y() - box.height() * 0.18, w * 0.1, box.height() * 0.36), 1.5, 1.5);
    }
}

void play(QPainter& p, const QRectF& box, const QColor& color) {
    QPainterPath tri;
    tri.moveTo(box.left() + box.width() * 0.2, box.top());
    tri.lineTo(box.right(), box.center().y());
    tri.lineTo(box.left() + box.width() * 0.2, box.bottom());
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(tri, color);
}

void plus(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.7));
    p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
}

void cross(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.7));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void bin(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.5));
    p.setBrush(Qt::NoBrush);
    const double w = box.width(), h = box.height();
    p.drawLine(QPointF(box.left(), box.top() + h * 0.2), QPointF(box.right(), box.top() + h * 0.2));
    p.drawLine(QPointF(box.left() + w * 0.35, box.top()), QPointF(box.right() - w * 0.35, box.top()));
    QPainterPath can;
    can.moveTo(box.left() + w * 0.12, box.top() + h * 0.2);
    can.lineTo(box.left() + w * 0.2, box.bottom());
    can.lineTo(box.right() - w * 0.2, box.bottom());
    can.lineTo(box.right() - w * 0.12, box.top() + h * 0.2);
    p.drawPath(can);
}

void chevron(QPainter& p, const QRectF& box, const QColor& color, double degrees) {
    // The move and rotation would shift whatever is drawn next, hence the save and restore. At 0
    // degrees the tip points down; angles turn clockwise, so 180 points up and -90 right.
    p.save();
    p.translate(box.center());
    p.rotate(degrees);
    p.setPen(line(color, 1.7));
    const double s = std::min(box.width(), box.height()) / 2;
    p.drawLine(QPointF(-s * 0.6, -s * 0.3), QPointF(0, s * 0.3));
    p.drawLine(QPointF(0, s * 0.3), QPointF(s * 0.6, -s * 0.3));
    p.restore();
}

void supersetMark(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.6));
    p.setBrush(Qt::NoBrush);
    // With a box 20 high, h is 10: the upper card covers 0 to 8.5 and the lower one 11.5 to 20.
    const double h = box.height() / 2;
    p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * 0.7, h * 0.85), 2, 2);
    p.drawRoundedRect(QRectF(box.left() + box.width() * 0.3, box.top() + h * 1.15, box.width() * 0.7, h * 0.85), 2, 2);
}

void circuitMark(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(1, 1, -1, -1);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 30 to 330 degrees and leaves a 60 degree gap on the right.
    p.drawArc(r, 30 * 16, 300 * 16);
    // The arrow tip sits where the arc starts: 0.866 and 0.5 are the cosine and sine of 30
    // degrees, and y is subtracted because it grows downwards.
    const QPointF tip(r.center().x() + r.width() / 2 * 0.866, r.center().y() - r.height() / 2 * 0.5);
    p.drawLine(tip, tip + QPointF(-px(3.5), -px(1)));
    p.drawLine(tip, tip + QPointF(px(0.5), -px(3.5)));
}

void filter(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.6));
    const double w = box.width(), h = box.height();
    p.drawLine(QPointF(box.left(), box.top() + h * 0.2), QPointF(box.right(), box.top() + h * 0.2));
    p.drawLine(QPointF(box.left() + w * 0.2, box.center().y()), QPointF(box.right() - w * 0.2, box.center().y()));
    p.drawLine(QPointF(box.left() + w * 0.4, box.bottom() - h * 0.2), QPointF(box.right() - w * 0.4, box.bottom() - h * 0.2));
}

void video(QPainter& p, const QRectF& box, const QColor& color) {
    p.setPen(line(color, 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF body(box.left(), box.top() + box.height() * 0.2, box.width() * 0.68, box.height() * 0.6);
    p.drawRoundedRect(body, 2.5, 2.5);
    QPainterPath lens;
    lens.moveTo(body.right() + 1, body.center().y());
    lens.lineTo(box.right(), body.top() + 1);
    lens.lineTo(box.right(), body.bottom() - 1);
    lens.closeSubpath();
    p.drawPath(lens);
}

QWidget* dumbbellMark(const QColor& color, QWidget* parent) {
    auto* mark = new PaintedButton([color](QPainter& p, const QRectF& r, bool) { dumbbell(p, r.adjusted(1, 3, -1, -3), color); }, {},
                                   parent);
    mark->setFixedSize(px(22), px(20));
    // Clicks pass through the mark to the widget under it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    return mark;
}

MotionValue::MotionValue(QObject* owner, int ms, double start, std::function<void()> onChange, QEasingCurve curve)
    : QObject(owner), m_from(start), m_to(start), m_value(start), m_onChange(std::move(onChange)) {
    // The step reads m_from and m_to afresh each time, so setTarget() can redirect the same tween.
    // onChange runs before onSettled, so listeners have seen the final value by then.
    m_tween = new AppTween(this, ms, [this](double t) {
        m_value = AppAnim::lerp(m_from, m_to, t);
        if (m_onChange) m_onChange();
        if (t >= 1.0 && m_onSettled) m_onSettled();
    }, curve);
}

void MotionValue::setTarget(double target) {
    // Repeating the current target is ignored at rest and on the way, so calling this on every
    // refresh does not restart the motion.
    if (target == m_to && (m_value == m_to || m_tween->isRunning())) return;
    // Starting from the present value avoids a jump: turned back to 0 at 0.6, the number runs from
    // 0.6 to 0.
    m_from = m_value;
    m_to = target;
    m_tween->restart();
}

void MotionValue::jumpTo(double value) {
    // The tween stops first, or a later step would overwrite the value. onChange still runs,
    // onSettled does not.
    m_tween->stop();
    m_from = m_to = m_value = value;
    if (m_onChange) m_onChange();
}

bool MotionValue::isMoving() const { return m_tween->isRunning(); }

}  // namespace builder_paint

#pragma once
// Small drawn pieces of the workout builder and the exercise catalogue:
// a pressable whose look is a paint function (with the keyboard focus
// mark), and the line icons the icon fonts lack (grip, clock, dumbbell,
// play, plus, cross, bin, superset and circuit marks, filter).

#include "widgets/focus_mark.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QRectF>
#include <functional>

class AppTween;
class QPainter;

namespace builder_paint {

// The colour at an opacity.
inline QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// A number heading to a target over a duration, through the kit's motion
// helper (so reduced motion jumps straight to the target). onChange runs at
// every step; onSettled once the target is reached.
class MotionValue : public QObject {
    Q_OBJECT
public:
    MotionValue(QObject* owner, int ms, double start, std::function<void()> onChange,
                QEasingCurve curve = QEasingCurve::OutCubic);
    void setTarget(double target);
    void jumpTo(double value);
    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isMoving() const;
    void setOnSettled(std::function<void()> onSettled) { m_onSettled = std::move(onSettled); }

private:
    AppTween* m_tween;
    double m_from;
    double m_to;
    double m_value;
    std::function<void()> m_onChange;
    std::function<void()> m_onSettled;
};

using PaintFn = std::function<void(QPainter&, const QRectF& box, bool hovered)>;

class PaintedButton : public FocusPressable {
    Q_OBJECT
public:
    PaintedButton(PaintFn paint, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setPaint(PaintFn paint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PaintFn m_paint;
};

void grip(QPainter& p, const QRectF& box, const QColor& color);
void clock(QPainter& p, const QRectF& box, const QColor& color);
void dumbbell(QPainter& p, const QRectF& box, const QColor& color);
void play(QPainter& p, const QRectF& box, const QColor& color);
void plus(QPainter& p, const QRectF& box, const QColor& color);
void cross(QPainter& p, const QRectF& box, const QColor& color);
void bin(QPainter& p, const QRectF& box, const QColor& color);
void chevron(QPainter& p, const QRectF& box, const QColor& color, double degrees);
void supersetMark(QPainter& p, const QRectF& box, const QColor& color);
void circuitMark(QPainter& p, const QRectF& box, const QColor& color);
void filter(QPainter& p, const QRectF& box, const QColor& color);
void video(QPainter& p, const QRectF& box, const QColor& color);

// A 20 px dumbbell mark in a colour (the catalogue's column headers).
QWidget* dumbbellMark(const QColor& color, QWidget* parent);

}  // namespace builder_paint

#pragma once
// Small drawn pieces of the workout builder and the exercise catalogue:
// a pressable whose look is a paint function (with the keyboard focus
// mark), and the line icons the icon fonts lack (grip, clock, dumbbell,
// play, plus, cross, bin, superset and circuit marks, filter).

#include "widgets/focus_mark.h"

#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;

namespace builder_paint {

// The colour at an opacity.
inline QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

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

// The black 16:9 frame of an exercise video with the "Cambia video" overlay
// button at its top right (onChange gets the button as anchor). The frame
// names the clip and shows the play mark.
QWidget* videoFrame(const QString& link, const QString& changeLabel, std::function<void(QWidget* anchor)> onChange,
                    QWidget* parent);

}  // namespace builder_paint

#pragma once
// The sliders of the diet's wizards: a painted track, horizontal or
// vertical (the bottom is the minimum), with its active part and a round
// thumb in one colour. The value moves in `divisions` equal steps between
// the minimum and the maximum; a press or a drag puts it on the nearest
// step, the arrow keys and Page Up/Down move it by one step. The caller
// owns the value: onChanged gets each new step, setValue shows a value
// (clamped into the range).

#include <QColor>
#include <QWidget>
#include <functional>

class DietSlider : public QWidget {
public:
    struct Options {
        double minimum = 0;
        double maximum = 100;
        int divisions = 100;
        double value = 0;
        QColor color;
        bool vertical = false;
        std::function<void(double)> onChanged;
    };
    explicit DietSlider(Options options, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void setColor(const QColor& color);
    // The value of the step nearest to a point of this widget.
    double valueAt(const QPointF& point) const;
    // As a drag or a key does: snaps, shows and reports a change.
    void moveTo(double value);
    void stepBy(int steps);
    // Where the thumb's centre is now.
    QPointF thumbCentre() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double fraction() const;
    double snapped(double value) const;
    double trackStart() const;
    double trackLength() const;

    Options m_options;
    double m_value;
    bool m_dragging = false;
};

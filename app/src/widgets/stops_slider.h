#pragma once
// A slider that chooses one of a few labelled stops: it snaps to the stops,
// its colour follows the chosen stop, and the labels under the track can be
// tapped. The caller owns the value: the slider reports stop indexes and
// shows whatever value and selection it is given.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class AppColorTween;

// Placement of the stop labels in a row of width W and height H: label i is
// centred on inset + usable * i / (n - 1), kept inside the row and never
// overlapping its neighbours.
namespace StopsLayout {
inline constexpr double inset = 19;
QList<QRectF> place(double width, double height, const QList<QSizeF>& sizes, double inset = StopsLayout::inset);
}  // namespace StopsLayout

class AppStopsSlider : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QStringList labels;
        QStringList emojis;  // shorter lists leave later stops without emoji
        QList<QColor> colors;
        std::optional<double> value;
        std::optional<int> selected;
        std::function<void(int)> onChanged;
    };

    explicit AppStopsSlider(Options options, QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    void setSelected(std::optional<int> selected);
    std::optional<double> trackPosition() const;
    int chosenIndex() const;
    // The stop shown as selected on the labels (none while nothing is chosen).
    std::optional<int> selectedStop() const;
    QColor activeColor() const;
    // The active colour painted now (animated over 200 ms).
    QColor shownActiveColor() const;
    // In the light look a light colour is mixed 35 % towards black.
    static QColor readable(const QColor& color);

    // Thumb and active track colours (transparent without a position).
    QColor thumbColor() const;
    QColor activeTrackColor() const;
    // The x (in this widget) of stop i on the track.
    double stopX(int index) const;
    QList<QWidget*> labelWidgets() const { return m_labels; }
    // How label i is drawn now: as the selected stop or not, and its text colour.
    bool labelShownSelected(int index) const;
    QColor labelColor(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int last() const { return std::max(1, int(m_options.labels.size())) - 1; }
    int snappedAt(double x) const;
    void dragTo(double x);
    void layoutLabels();
    void refresh();
    double trackY() const;

    Options m_options;
    AppColorTween* m_color;
    QList<QWidget*> m_labels;
    bool m_dragging = false;
    int m_lastReported = 0;
};

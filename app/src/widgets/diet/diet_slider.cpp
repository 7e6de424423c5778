/*
 * Turns mouse positions and keys into stepped values and paints the result. Presses and drags go
 * through valueAt, keys through stepBy, and both end in moveTo, the one place that calls
 * onChanged. Painting and hit testing share trackStart and trackLength, so the thumb is drawn
 * where a press would find it. The constructor repairs the range and the divisions first, because
 * the later arithmetic divides by them unchecked.
 */
#include "widgets/diet/diet_slider.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSliderThumb = 20;  // logical diameter
constexpr double kSliderTrack = 4;

}  // namespace

DietSlider::DietSlider(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("dietSlider"));
    // An empty or reversed range becomes one unit wide (5 to 5 turns into 5 to 6), so fraction()
    // does not divide by zero. It must come before the clamp below, which needs the minimum not
    // above the maximum.
    if (m_options.maximum <= m_options.minimum) m_options.maximum = m_options.minimum + 1;
    m_options.divisions = std::max(1, m_options.divisions);
    // The start value is clamped but not snapped: with steps of 10, a value of 37 shows at 37
    // until the user moves it.
    m_value = std::clamp(m_options.value, m_options.minimum, m_options.maximum);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (m_options.vertical) setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DietSlider::sizeHint() const {
    // Across the track the 20 thumb gets 12 more, so the 28 wide focus ring fits.
    return m_options.vertical ? QSize(px(kSliderThumb + 12), px(200)) : QSize(px(200), px(kSliderThumb + 12));
}

QSize DietSlider::minimumSizeHint() const {
    return m_options.vertical ? QSize(px(kSliderThumb + 12), px(60)) : QSize(px(60), px(kSliderThumb + 12));
}

// Does not call onChanged, so a caller may set the value from its own handler without a loop. The
// value is not snapped either.
void DietSlider::setValue(double value) {
    const double v = std::clamp(value, m_options.minimum, m_options.maximum);
    if (v == m_value) return;
    m_value = v;
    update();
}

void DietSlider::setColor(const QColor& color) {
    m_options.color = color;
    update();
}

double DietSlider::fraction() const { return (m_value - m_options.minimum) / (m_options.maximum - m_options.minimum); }

double DietSlider::snapped(double value) const {
    const double step = (m_options.maximum - m_options.minimum) / m_options.divisions;
    // From 0 to 100 in 10 divisions the step is 10: 37 gives round(3.7) = 4, so 40. The last clamp
    // catches a rounding error that would carry k * step past the maximum.
    const double k = std::round((std::clamp(value, m_options.minimum, m_options.maximum) - m_options.minimum) / step);
    return std::clamp(m_options.minimum + k * step, m_options.minimum, m_options.maximum);
}

// Half the thumb plus 2, so at either end the thumb stays inside the widget.
double DietSlider::trackStart() const { return pxF(kSliderThumb / 2 + 2); }

double DietSlider::trackLength() const {
    const double extent = m_options.vertical ? height() : width();
    // The floor of 1 keeps valueAt from dividing by zero or a negative length when the widget is
    // smaller than its two margins.
    return std::max(1.0, extent - 2 * trackStart());
}

QPointF DietSlider::thumbCentre() const {
    const double along = trackStart() + fraction() * trackLength();
    // Widget y grows downwards, so a vertical position is measured back from the bottom, where the
    // minimum is.
    if (m_options.vertical) return {width() / 2.0, height() - along};
    return {along, height() / 2.0};
}

// The inverse of thumbCentre. At scale 1 and 224 wide the track runs from 12 for 200, so x = 92
// gives 0.4, which is 40 in a range of 0 to 100. Points past the ends count as the ends.
double DietSlider::valueAt(const QPointF& point) const {
    const double along = m_options.vertical ? height() - point.y() : point.x();
    const double f = std::clamp((along - trackStart()) / trackLength(), 0.0, 1.0);
    return snapped(m_options.minimum + f * (m_options.maximum - m_options.minimum));
}

void DietSlider::moveTo(double value) {
    const double v = snapped(value);
    // The comparison comes after snapping, so a drag within one step reports nothing.
    if (v == m_value) return;
    m_value = v;
    update();
    // Called last, when value() already returns the new step.
    if (m_options.onChanged) m_options.onChanged(v);
}

void DietSlider::stepBy(int steps) {
    const double step = (m_options.maximum - m_options.minimum) / m_options.divisions;
    // An off-step value lands on a step: 37 plus one step of 10 is 47, which snaps to 50.
    moveTo(m_value + steps * step);
}

void DietSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double t = pxF(kSliderTrack), s = trackStart(), len = trackLength();
    const QPointF c = thumbCentre();
    QColor faint = ClientColors::fg(0.1);
    if (m_options.vertical) {
        const double x = width() / 2.0 - t / 2;
        p.setBrush(faint);
        p.drawRoundedRect(QRectF(x, height() - s - len, t, len), t / 2, t / 2);
        p.setBrush(m_options.color);
        // The active part runs from the thumb down to the minimum at the bottom.
        p.drawRoundedRect(QRectF(x, c.y(), t, height() - s - c.y()), t / 2, t / 2);
    } else {
        const double y = height() / 2.0 - t / 2;
        p.setBrush(faint);
        p.drawRoundedRect(QRectF(s, y, len, t), t / 2, t / 2);
        p.setBrush(m_options.color);
        p.drawRoundedRect(QRectF(s, y, c.x() - s, t), t / 2, t / 2);
    }
    const double r = pxF(kSliderThumb) / 2;
    if (hasFocus()) {
        QColor ring = m_options.color;
        ring.setAlphaF(0.25);
        p.setBrush(ring);
        p.drawEllipse(c, r + pxF(4), r + pxF(4));
    }
    p.setBrush(m_options.color);
    p.drawEllipse(c, r, r);
    p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212));
    p.drawEllipse(c, r * 0.45, r * 0.45);
}

void DietSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    moveTo(valueAt(event->position()));
    event->accept();
}

void DietSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    // Qt keeps sending moves to the pressed widget when the pointer leaves it; valueAt holds those
    // at the ends.
    moveTo(valueAt(event->position()));
    event->accept();
}

void DietSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    moveTo(valueAt(event->position()));
    event->accept();
}

void DietSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepBy(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepBy(-1);
        break;
    case Qt::Key_PageUp:
        // A tenth of the divisions, but at least one step: 100 divisions move by 10, 5 move by 1.
        stepBy(std::max(1, m_options.divisions / 10));
        break;
    case Qt::Key_PageDown:
        stepBy(-std::max(1, m_options.divisions / 10));
        break;
    default:
        // Other keys are left unaccepted, so a parent can still handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

#pragma once
// The keyboard focus mark of the shells' own rows and tabs: a ring in the
// accent colour, shown while the widget has the focus from the keyboard (a
// click gives the focus without the ring).

#include <QFocusEvent>
#include <QRectF>

class QPainter;
class QWidget;

// Tracks whether a widget's focus came from the keyboard; call from
// focusInEvent / focusOutEvent and ask before painting.
class FocusMark {
public:
    void focusIn(QWidget* widget, const QFocusEvent* event);
    void focusOut(QWidget* widget);
    bool isVisible() const { return m_visible; }
    // Paints the ring inside `box` with the corner radius (logical px).
    void paint(QPainter& painter, const QRectF& box, double radius) const;

private:
    bool m_visible = false;
};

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

#include "widgets/app_button.h"

// A pressable of the shells (rows, tabs, round buttons) that shows the focus
// mark while it has the focus from the keyboard.
class FocusPressable : public KitPressable {
    Q_OBJECT
public:
    using KitPressable::KitPressable;
    bool showsFocusMark() const { return m_focus.isVisible(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Paints the mark inside `box` (logical corner radius).
    void paintFocusMark(QPainter& painter, const QRectF& box, double radius) const { m_focus.paint(painter, box, radius); }

private:
    FocusMark m_focus;
};

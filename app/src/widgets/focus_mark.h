#pragma once
// The keyboard focus mark of the shells' own rows and tabs: the theme's focus
// ring (widgets/focus_ring.h) in the box the row paints, shown while the
// widget has the focus from the keyboard (a click gives the focus without it).

#include <QFocusEvent>
#include <QRectF>

class QPainter;

#include "widgets/app_button.h"

// A pressable of the shells (rows, tabs, round buttons) that paints the focus
// mark itself, inside its own shape, instead of the kit's ring on its outline.
class FocusPressable : public KitPressable {
    Q_OBJECT
public:
    using KitPressable::KitPressable;
    bool showsFocusMark() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool paintsOwnFocusRing() const override { return true; }
    // Paints the mark inside `box` (logical corner radius) while it shows.
    void paintFocusMark(QPainter& painter, const QRectF& box, double radius) const;
};

#include "widgets/focus_mark.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QWidget>

void FocusMark::focusIn(QWidget* widget, const QFocusEvent* event) {
    const Qt::FocusReason r = event->reason();
    m_visible = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    widget->update();
}

void FocusMark::focusOut(QWidget* widget) {
    m_visible = false;
    widget->update();
}

void FocusMark::paint(QPainter& p, const QRectF& box, double radius) const {
    if (!m_visible) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = pxF(1.5);
    p.setPen(QPen(AppColors::primary(), w));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), pxF(radius), pxF(radius));
    p.restore();
}

void FocusPressable::focusInEvent(QFocusEvent* event) {
    KitPressable::focusInEvent(event);
    m_focus.focusIn(this, event);
    refreshLook();
}

void FocusPressable::focusOutEvent(QFocusEvent* event) {
    KitPressable::focusOutEvent(event);
    m_focus.focusOut(this);
    refreshLook();
}

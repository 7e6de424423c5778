#include "widgets/focus_ring.h"

#include "config/app_theme.h"
#include "config/window_metrics.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

namespace {
const char* const kByKeyboard = "_movara_focus_by_keyboard";
}  // namespace

namespace focus_ring {

void noteFocus(QWidget* control, QFocusEvent* event) {
    if (!control || !event) return;
    bool byKeyboard = false;
    if (event->gotFocus()) {
        const Qt::FocusReason r = event->reason();
        byKeyboard = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    }
    control->setProperty(kByKeyboard, byKeyboard);
    control->update();
}

void noteKeyboard(QWidget* control, bool byKeyboard) {
    if (!control || control->property(kByKeyboard).toBool() == byKeyboard) return;
    control->setProperty(kByKeyboard, byKeyboard);
    control->update();
}

bool visible(const QWidget* control) {
    return control && control->hasFocus() && control->property(kByKeyboard).toBool();
}

void paint(QPainter& painter, const QRectF& outline, double radius) {
    const AppThemeData::FocusRing ring = AppTheme::focusRing();
    const double w = pxF(ring.width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring.color, w));
    const QRectF r = outline.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double rr = std::clamp(radius - w / 2, 0.0, std::min(r.width(), r.height()) / 2);
    painter.drawRoundedRect(r, rr, rr);
    const double iw = pxF(ring.innerWidth);
    const double in = w / 2 + iw / 2;
    const QRectF ri = r.adjusted(in, in, -in, -in);
    if (ri.width() > 0 && ri.height() > 0) {
        painter.setPen(QPen(ring.inner, iw));
        const double rri = std::clamp(rr - in, 0.0, std::min(ri.width(), ri.height()) / 2);
        painter.drawRoundedRect(ri, rri, rri);
    }
    painter.restore();
}

void paintIfVisible(QPainter& painter, const QWidget* control, double radius) {
    if (visible(control)) paint(painter, QRectF(control->rect()), radius);
}

}  // namespace focus_ring

/*
 * Queues a zero-delay timer that climbs the widget's parents and scrolls the first QScrollArea it
 * meets; areas further out stay where they are.
 */
#include "widgets/scroll_into_view.h"

#include "config/window_metrics.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

void scrollIntoViewSoon(QWidget* widget, double margin) {
    if (!widget) return;
    QPointer<QWidget> held(widget);
    QTimer::singleShot(0, widget, [held, margin] {
        if (!held) return;
        for (QWidget* w = held->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(held, 0, px(margin));
                return;
            }
    });
}

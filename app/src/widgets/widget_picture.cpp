// A widget's picture drawn without delivering what waits elsewhere in its
// window (see widget_picture.h).

#include "widgets/widget_picture.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWidget>

namespace {

// The moves and resizes waiting in `widget` and in its children that are
// not hidden (a hidden child is not drawn).
void sendWaitingGeometryInShownPart(QWidget* widget) {
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent move(widget->pos(), QPoint());
        QCoreApplication::sendEvent(widget, &move);
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resize(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resize);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    const QObjectList children = widget->children();
    for (QObject* o : children) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow() && !child->isHidden()) sendWaitingGeometryInShownPart(child);
    }
}

}  // namespace

namespace ui {

QPixmap widgetPicture(QWidget* widget) {
    if (!widget || widget->size().isEmpty()) return QPixmap();
    sendWaitingGeometryInShownPart(widget);
    // Qt draws a widget that is not shown without first delivering the whole
    // window's waiting geometry: the widget is "not shown" while it is drawn.
    const bool shown = widget->testAttribute(Qt::WA_WState_Visible);
    if (shown) widget->setAttribute(Qt::WA_WState_Visible, false);
    QPixmap picture = widget->grab();
    if (shown) widget->setAttribute(Qt::WA_WState_Visible, true);
    return picture;
}

}  // namespace ui

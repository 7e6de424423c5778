// A widget's picture drawn without delivering what waits elsewhere in its
// window (see widget_picture.h).

#include "widgets/widget_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWidget>
#include <vector>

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

// The widgets of a window whose move or resize still waits; their flags are
// taken off until put back, so that nothing drawn meanwhile delivers them.
class HeldGeometry {
public:
    explicit HeldGeometry(QWidget* window) { collect(window); }
    ~HeldGeometry() {
        for (const auto& [w, moved, resized] : m_held) {
            if (!w) continue;
            if (moved) w->setAttribute(Qt::WA_PendingMoveEvent, true);
            if (resized) w->setAttribute(Qt::WA_PendingResizeEvent, true);
        }
    }
    HeldGeometry(const HeldGeometry&) = delete;
    HeldGeometry& operator=(const HeldGeometry&) = delete;

private:
    void collect(QWidget* widget) {
        const bool moved = widget->testAttribute(Qt::WA_PendingMoveEvent);
        const bool resized = widget->testAttribute(Qt::WA_PendingResizeEvent);
        if (moved || resized) {
            m_held.push_back({QPointer<QWidget>(widget), moved, resized});
            widget->setAttribute(Qt::WA_PendingMoveEvent, false);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
        for (QObject* o : widget->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (child && !child->isWindow()) collect(child);
        }
    }

    struct Held {
        QPointer<QWidget> widget;
        bool moved;
        bool resized;
    };
    std::vector<Held> m_held;
};

}  // namespace

namespace ui {

QPixmap widgetPicture(QWidget* widget) {
    if (!widget || widget->size().isEmpty()) return QPixmap();
    sendWaitingGeometryInShownPart(widget);
    // Qt draws a widget that is not shown without first delivering the whole
    // window's waiting geometry: the widget is "not shown" while it is drawn.
    const bool shown = widget->testAttribute(Qt::WA_WState_Visible);
    if (shown) widget->setAttribute(Qt::WA_WState_Visible, false);
    QPixmap picture;
    {
        // A part drawn through a graphics effect (a faded or shadowed part)
        // is drawn by Qt on its own, and that delivers what waits anywhere in
        // the window: what still waits (elsewhere, or in a hidden child) is
        // held back while the picture is drawn.
        const HeldGeometry held(widget->window());
        picture = widget->grab();
    }
    if (shown) widget->setAttribute(Qt::WA_WState_Visible, true);
    return picture;
}

QPixmap pictureBelow(QWidget* layer, const QRect& rect) {
    QWidget* parent = layer ? layer->parentWidget() : nullptr;
    const QRect part = parent ? rect.intersected(parent->rect()) : QRect();
    if (part.isEmpty()) return QPixmap();
    const double ratio = parent->devicePixelRatioF();
    QPixmap picture(part.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    const QObjectList siblings = parent->children();
    QList<QWidget*> below;
    for (QObject* o : siblings) {
        if (o == layer) break;
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow() && !child->isHidden() && child->geometry().intersects(part)) {
            sendWaitingGeometryInShownPart(child);
            below.append(child);
        }
    }
    {
        const HeldGeometry held(parent->window());
        QPainter painter(&picture);
        // The parent's own background, then each child in its place, bottom first.
        parent->render(&painter, QPoint(), QRegion(part), QWidget::DrawWindowBackground);
        for (QWidget* child : std::as_const(below)) {
            const QRect inChild = part.translated(-child->pos()).intersected(child->rect());
            child->render(&painter, child->pos() + inChild.topLeft() - part.topLeft(), QRegion(inChild),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    return picture;
}

}  // namespace ui

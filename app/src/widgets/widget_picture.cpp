// A widget's picture drawn without delivering what waits elsewhere in its
// window (see widget_picture.h).

#include "widgets/widget_picture.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWindow>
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

// The frames a window drew: each UpdateRequest it takes draws what waits
// in it (all of it) into its drawn image.
class WindowFrames : public QObject {
public:
    explicit WindowFrames(QWidget* window) : QObject(window) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }
    static constexpr const char* kName = "movaraWindowFrames";
    static WindowFrames* of(QWidget* window, bool make) {
        if (!window) return nullptr;
        auto* found = static_cast<WindowFrames*>(window->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
        return found || !make ? found : new WindowFrames(window);
    }
    quint64 frames = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == parent()) ++frames;
        return QObject::eventFilter(watched, event);
    }
};

constexpr const char* kShownFrame = "movaraShownWholeAtFrame";

// Moves a page's mark to the frame count of the moment it is shown again or resized.
class PageShownAgain : public QObject {
public:
    explicit PageShownAgain(QWidget* page) : QObject(page), m_page(page) {
        setObjectName(QString::fromLatin1(kName));
        page->installEventFilter(this);
    }
    static constexpr const char* kName = "movaraPageShownAgain";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_page && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            if (WindowFrames* frames = WindowFrames::of(m_page->window(), false))
                m_page->setProperty(kShownFrame, QVariant::fromValue(frames->frames));
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_page;
};

// Window systems whose drawn image keeps its pixels between frames (where
// Qt draws only what changed into the same image).
bool drawnImageKept() {
    static const bool kept = [] {
        const QString name = QGuiApplication::platformName();
        return name == QLatin1String("xcb") || name == QLatin1String("offscreen") || name == QLatin1String("windows");
    }();
    return kept;
}

// The window's drawn image (the one its frames are drawn into, kept between
// frames), when it is one and as large as the window; else null.
const QImage* drawnImage(QWidget* window) {
    QBackingStore* store = window->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    const auto* image = static_cast<const QImage*>(device);
    if (image->size() != (QSizeF(window->size()) * window->devicePixelRatioF()).toSize()) return nullptr;
    return image;
}

int& drawnImageCopiesMade() {
    static int made = 0;
    return made;
}

}  // namespace

namespace ui {

void markShownWhole(QWidget* page) {
    if (!page) return;
    WindowFrames* frames = WindowFrames::of(page->window(), true);
    page->setProperty(kShownFrame, QVariant::fromValue(frames->frames));
    // Shown again or resized later: whole only from the frame after that.
    if (!page->findChild<QObject*>(QString::fromLatin1(PageShownAgain::kName), Qt::FindDirectChildrenOnly))
        new PageShownAgain(page);
}

QRect lastDrawnPlace(QWidget* page, QWidget* next, const QSize& size) {
    if (!page || size.isEmpty() || page->size() != size || !drawnImageKept()) return QRect();
    QWidget* window = page->window();
    QWindow* handle = window->windowHandle();
    const QVariant mark = page->property(kShownFrame);
    WindowFrames* frames = WindowFrames::of(window, false);
    if (!handle || !handle->isExposed() || !mark.isValid() || !frames || frames->frames <= mark.toULongLong()) return QRect();
    // Nothing else lay over it: no shown widget stacked above it or above one of its parents.
    const QRect inWindow(page->mapTo(window, QPoint()), size);
    for (QWidget* w = page; w != window && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings.at(i));
            if (!s || s == next || s->isWindow() || !s->isVisible()) continue;
            if (QRect(s->mapTo(window, QPoint()), s->size()).intersects(inWindow)) return QRect();
        }
    }
    // A part with a window of its own or drawn by OpenGL is not in the drawn image.
    const QList<QWidget*> parts = page->findChildren<QWidget*>();
    for (QWidget* part : parts)
        if (part->internalWinId() || part->inherits("QOpenGLWidget")) return QRect();
    const QImage* image = drawnImage(window);
    if (!image) return QRect();
    const double ratio = window->devicePixelRatioF();
    const QRect part = QRectF(QPointF(inWindow.topLeft()) * ratio, QSizeF(size) * ratio).toRect();
    if (!image->rect().contains(part)) return QRect();
    return part;
}

QPixmap drawnImagePart(QWidget* window, const QRect& part) {
    const QImage* image = window && !part.isEmpty() ? drawnImage(window) : nullptr;
    if (!image || !image->rect().contains(part)) return QPixmap();
    ++drawnImageCopiesMade();
    QImage copy = image->copy(part);
    copy.setDevicePixelRatio(window->devicePixelRatioF());
    return QPixmap::fromImage(std::move(copy));
}

int drawnImageCopies() { return drawnImageCopiesMade(); }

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

bool keepsDrawnImage(QWidget* window) {
    if (!window || !drawnImageKept()) return false;
    QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && drawnImage(window);
}

QPixmap drawnPictureUnder(QWidget* layer) {
    if (!layer || layer->size().isEmpty() || layer->isWindow() || !drawnImageKept()) return QPixmap();
    QWidget* window = layer->window();
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return QPixmap();
    const QRect inWindow(layer->mapTo(window, QPoint()), layer->size());
    const double ratio = window->devicePixelRatioF();
    return drawnImagePart(window, QRectF(QPointF(inWindow.topLeft()) * ratio, QSizeF(inWindow.size()) * ratio).toRect());
}

QPixmap pictureWithout(QWidget* layer, bool layerDrawn) {
    if (!layer || layer->size().isEmpty() || layer->isWindow()) return QPixmap();
    if (!layerDrawn) {
        QPixmap copy = drawnPictureUnder(layer);
        if (!copy.isNull()) return copy;
    }
    // Drawn again: the window's part under the layer, the layer left out.
    return pictureWithoutPart(layer, layer->rect());
}

QPixmap pictureWithoutPart(QWidget* layer, const QRect& part) {
    if (!layer || layer->size().isEmpty() || layer->isWindow()) return QPixmap();
    const QRect within = part & layer->rect();
    if (within.isEmpty()) return QPixmap();
    QWidget* window = layer->window();
    const QRect inWindow(layer->mapTo(window, within.topLeft()), within.size());
    const double ratio = window->devicePixelRatioF();
    QPixmap picture(inWindow.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    sendWaitingGeometryInShownPart(window);
    // The window's drawing passes over what is marked hidden: the layer and
    // all it holds are left out (a layer only marked not visible still has
    // its children drawn).
    const bool hidden = layer->testAttribute(Qt::WA_WState_Hidden);
    if (!hidden) layer->setAttribute(Qt::WA_WState_Hidden, true);
    {
        const HeldGeometry held(window);
        QPainter painter(&picture);
        window->render(&painter, QPoint(), QRegion(inWindow), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (!hidden) layer->setAttribute(Qt::WA_WState_Hidden, false);
    return picture;
}

}  // namespace ui

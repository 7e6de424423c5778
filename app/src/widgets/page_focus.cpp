// The focus given to a page when it would be lost (widgets/page_focus.h).
#include "widgets/page_focus.h"

#include "core/router.h"
#include "widgets/overlay_host.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace page_focus {

QWidget* pageOf(QWidget* window) {
    if (!window) return nullptr;
    for (core::Router* router : window->findChildren<core::Router*>())
        if (router->isVisible())
            if (QWidget* page = router->currentPage(); page && page->isVisible()) return page;
    return window;
}

namespace {

// A scroll area that is only a frame for its content (the page's own scroll).
bool plainScrollArea(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QAbstractItemView*>(w) &&
           !qobject_cast<const QTextEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w);
}

bool useful(const QWidget* w, const QWidget* root) {
    return w && (w == root || root->isAncestorOf(w)) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !plainScrollArea(w) && !OverlayHost::isCovered(w);
}

// The first control inside `root`, `root` itself left out.
QWidget* firstControlInside(QWidget* root) {
    if (!root || !root->isVisible()) return nullptr;
    QWidget* w = root->nextInFocusChain();
    for (int guard = 0; w && w != root && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (useful(w, root)) return w;
    return nullptr;
}

}  // namespace

QWidget* firstControl(QWidget* root) {
    if (!root || !root->isVisible()) return nullptr;
    if (useful(root, root)) return root;
    QWidget* w = root->nextInFocusChain();
    for (int guard = 0; w && w != root && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (useful(w, root)) return w;
    return nullptr;
}

bool isLost(const QWidget* window) {
    if (!window) return false;
    const QWidget* focused = window->focusWidget();
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == window) focused = QApplication::focusWidget();
    return !focused || !focused->isVisible();
}

bool giveToPageIfLost(QWidget* window) {
    if (!window || !window->isVisible() || !isLost(window)) return false;
    QWidget* control = firstControl(pageOf(window));
    if (!control) return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {

const char* const kWaitName = "_movara_page_focus_wait";

// A page whose controls are not there yet (it shows its placeholder while it
// loads): the first of them to show takes the lost focus. Watches the
// program's Show events only while it waits; gone once the focus is found
// (given, or taken by anything else), the page goes or another waits.
class ControlWait : public QObject {
public:
    ControlWait(QWidget* window, QWidget* page) : QObject(window), m_window(window), m_page(page) {
        setObjectName(QString::fromLatin1(kWaitName));
        qApp->installEventFilter(this);
    }
    ~ControlWait() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        if (!m_window || !m_page || !isLost(m_window)) {
            deleteLater();
            return false;
        }
        auto* w = static_cast<QWidget*>(watched);
        if (!m_page->isAncestorOf(w) && w != m_page) return false;
        // Once the shown part is laid out and its children shown too.
        QPointer<ControlWait> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_window || !self->m_page) return;
            if (!isLost(self->m_window)) {
                self->deleteLater();
                return;
            }
            if (!self->m_window->isActiveWindow()) return;
            if (QWidget* control = firstControl(self->m_page)) {
                control->setFocus(Qt::OtherFocusReason);
                self->deleteLater();
            }
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_page;
};

void giveLater(QWidget* view) {
    const QPointer<QWidget> guard(view);
    // Once the call that showed the page (or activated the window) is over.
    QTimer::singleShot(0, view, [guard] {
        if (!guard || !guard->window()->isActiveWindow()) return;
        QWidget* window = guard->window();
        if (QObject* waiting = window->findChild<QObject*>(QString::fromLatin1(kWaitName), Qt::FindDirectChildrenOnly))
            delete waiting;
        if (!isLost(window) || giveToPageIfLost(window)) return;
        // Nothing to give it to yet: the first control the page shows takes it.
        if (QWidget* page = pageOf(window); page && page != window) new ControlWait(window, page);
    });
}

class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(QWidget* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && (event->type() == QEvent::WindowActivate || event->type() == QEvent::ActivationChange) &&
            m_view->isActiveWindow())
            giveLater(m_view);
        return false;
    }

private:
    QWidget* m_view;
};

// The watch of keepOnLayer: the program's Show events under the layer.
class LayerFocusWatch : public QObject {
public:
    explicit LayerFocusWatch(QWidget* layer) : QObject(layer), m_layer(layer) { qApp->installEventFilter(this); }
    ~LayerFocusWatch() override { qApp->removeEventFilter(this); }
    // `opening`: the layer has just come in, and a plain scroll frame of it
    // that has the focus (Qt's first choice, read as nothing) is astray too;
    // later one is a stop Tab brought the focus to.
    void giveIfAstray(bool opening = false) {
        if (!m_layer || !m_layer->isVisible() || !m_layer->window()->isActiveWindow()) return;
        QWidget* window = m_layer->window();
        QWidget* focused = QApplication::focusWidget();
        const bool onFrame = focused == m_layer ||
                             (opening && focused && m_layer->isAncestorOf(focused) && plainScrollArea(focused));
        if (!isLost(window) && !onFrame) return;
        if (QWidget* control = firstControlInside(m_layer)) control->setFocus(Qt::OtherFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !m_layer) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w != m_layer && !m_layer->isAncestorOf(w)) return false;
        // Once the shown part is laid out and its children shown too.
        QTimer::singleShot(0, this, [this] { giveIfAstray(); });
        return false;
    }

private:
    QPointer<QWidget> m_layer;
};

}  // namespace

void keepOnLayer(QWidget* layer) {
    if (!layer) return;
    auto* watch = new LayerFocusWatch(layer);
    QTimer::singleShot(0, watch, [watch] { watch->giveIfAstray(true); });
}

void followRouter(core::Router* router) {
    if (!router) return;
    QObject::connect(router, &core::Router::locationChanged, router, [router](const QString&) { giveLater(router); });
}

void followActivation(QWidget* view) {
    if (view) new ActivationWatch(view);
}

}  // namespace page_focus

#include "widgets/app_routes.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "widgets/after_paint.h"
#include "widgets/app_dialogs.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/page_focus.h"
#include "widgets/widget_picture.h"

#include <QPixmap>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <utility>

namespace {

const QString kPage = QStringLiteral("page");
const QString kZoom = QStringLiteral("zoom");
const QString kFade = QStringLiteral("fade");
const QString kDialog = QStringLiteral("dialog");
const QString kForward = QStringLiteral("forward");
const QString kBack = QStringLiteral("back");
const QString kGrow = QStringLiteral("grow");

int durationOf(const QString& kind) {
    if (kind == kForward || kind == kBack) return 240;
    if (kind == kDialog || kind == kGrow) return 250;
    return 300;
}

// What a widget looks like now, laid out at `size`.
QPixmap snapshot(QWidget* w, const QSize& size) {
    if (w->size() != size) w->resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (w->layout()) w->layout()->activate();
    return ui::widgetPicture(w);
}

// Covers the area while a transition runs: paints the two pictures and
// keeps the pointer from reaching the pages under it.
class TransitionLayer : public QWidget {
public:
    TransitionLayer(QWidget* area, QPixmap from, QPixmap to, QString kind, bool reverse)
        : QWidget(area), m_from(std::move(from)), m_to(std::move(to)), m_kind(std::move(kind)), m_reverse(reverse) {
        setObjectName(QStringLiteral("pageTransition"));
        setAttribute(Qt::WA_OpaquePaintEvent, m_kind != kZoom || !m_reverse);
        setGeometry(area->rect());
        show();
        raise();
    }
    void setProgress(double t) {
        m_t = t;
        update();
    }
    void setTo(QPixmap to) {
        m_to = std::move(to);
        update();
    }
    // The page going away is copied from `part` of the window's drawn image
    // when the layer first draws, not now: until the window draws its next
    // frame, the image holds it there as it was last drawn, and the layer,
    // opaque over it, is the first to draw there.
    void takeFromAtFirstPaint(const QRect& part) { m_fromPart = part; }
    // The page going away could not be copied when the layer first drew
    // (the window changed its image in between): the transition is dropped.
    bool lostItsStart() const { return m_lost; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_fromPart.isEmpty()) {
            m_from = ui::drawnImagePart(window(), std::exchange(m_fromPart, QRect()));
            m_lost = m_from.isNull();
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double w = width();
        const double h = height();
        // `top` is the page that moves: the new one on a push, the leaving one on a pop.
        const QPixmap& under = m_reverse ? m_to : m_from;
        const QPixmap& top = m_reverse ? m_from : m_to;
        const double v = m_reverse ? 1.0 - m_t : m_t;  // the route's progress, 1 = fully shown
        if (m_kind == kPage) {
            p.drawPixmap(0, 0, under);
            const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(v);
            p.drawPixmap(QPointF(0, (1.0 - e) * h), top);
        } else if (m_kind == kZoom) {
            p.drawPixmap(0, 0, under);
            const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(v);
            const double scale = 0.92 + 0.08 * e;
            p.setOpacity(std::clamp(v, 0.0, 1.0));
            p.translate(w / 2, h / 2);
            p.scale(scale, scale);
            p.translate(-w / 2, -h / 2);
            p.drawPixmap(0, 0, top);
        } else if (m_kind == kGrow) {
            // One step of a page to the next: the old content fades out while
            // the new one fades in, growing from 94 % to its full size.
            p.fillRect(rect(), palette().window());
            const double in = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_t);
            const double out = QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_t);
            p.setOpacity(1.0 - out);
            p.drawPixmap(0, 0, m_from);
            const double scale = 0.94 + 0.06 * in;
            p.setOpacity(in);
            p.translate(w / 2, h / 2);
            p.scale(scale, scale);
            p.translate(-w / 2, -h / 2);
            p.drawPixmap(0, 0, m_to);
        } else if (m_kind == kFade) {
            // Over a black barrier: the page under darkens while the new one fades in.
            p.drawPixmap(0, 0, under);
            p.setOpacity(std::clamp(v, 0.0, 1.0));
            p.fillRect(rect(), Qt::black);
            p.drawPixmap(0, 0, top);
        } else {
            // A sideways switch: "forward" brings the new content from the right.
            const double dir = (m_kind == kForward) != m_reverse ? 1.0 : -1.0;
            const double in = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_t);
            const double out = QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_t);
            p.fillRect(rect(), palette().window());
            p.drawPixmap(QPointF(-dir * out * w, 0), m_from);
            p.drawPixmap(QPointF(dir * (1.0 - in) * w, 0), m_to);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    QPixmap m_from;
    QRect m_fromPart;
    bool m_lost = false;
    QPixmap m_to;
    QString m_kind;
    bool m_reverse;
    double m_t = 0.0;
};

// A dialog route's entrance: the dialog's picture grows from its centre with
// a slight overshoot while it fades in; the live dialog shows at the end.
void scaleIn(QWidget* entry) {
    if (!AppAnim::enabled() || !entry->parentWidget()) return;
    const QPixmap picture = snapshot(entry, entry->size());
    auto* effect = new QGraphicsOpacityEffect(entry);
    effect->setOpacity(0.0);
    entry->setGraphicsEffect(effect);
    class ScaleLayer : public QWidget {
    public:
        ScaleLayer(QWidget* parent, QPixmap pic, QRect box) : QWidget(parent), m_pic(std::move(pic)), m_box(box) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setGeometry(parent->rect());
            show();
            raise();
        }
        double t = 0.0;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const double s = std::max(0.0, QEasingCurve(QEasingCurve::OutBack).valueForProgress(t));
            p.setOpacity(std::clamp(t, 0.0, 1.0));
            const QPointF c = QRectF(m_box).center();
            p.translate(c);
            p.scale(s, s);
            p.translate(-c);
            p.drawPixmap(m_box.topLeft(), m_pic);
        }

    private:
        QPixmap m_pic;
        QRect m_box;
    };
    auto* layer = new ScaleLayer(entry->parentWidget(), picture, entry->geometry());
    QPointer<QWidget> guard(entry);
    QPointer<QGraphicsOpacityEffect> fx(effect);
    QVariantAnimation* a = AppAnim::run(
        layer, durationOf(kDialog),
        [layer](double t) {
            layer->t = t;
            layer->update();
        },
        QEasingCurve::Linear);
    auto finish = [layer, guard, fx] {
        if (guard && fx && guard->graphicsEffect() == fx) guard->setGraphicsEffect(nullptr);
        layer->deleteLater();
    };
    if (!a) {
        finish();
        return;
    }
    QObject::connect(a, &QVariantAnimation::finished, layer, finish);
}

// Escape that no control of a pushed page used closes the page, as it closes
// a dialog or a side panel.
class PageRouteKeys : public QObject {
public:
    explicit PageRouteKeys(QWidget* page) : QObject(page), m_page(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_page || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        core::Navigator* navigator = core::Navigator::of(m_page);
        if (!navigator || navigator->topPage() != m_page) return false;
        event->accept();
        // Once this filter, which goes with the page, has returned.
        const QPointer<QWidget> page(m_page);
        QTimer::singleShot(0, navigator, [navigator, page] {
            if (page && navigator->topPage() == page) navigator->pop();
        });
        return true;
    }

private:
    QWidget* m_page;
};

}  // namespace

AppRoute AppAnim::pageRoute(QWidget* page) { return {page, kPage}; }
AppRoute AppAnim::zoomPageRoute(QWidget* page) { return {page, kZoom}; }
AppRoute AppAnim::fadePageRoute(QWidget* page) { return {page, kFade}; }
AppRoute AppAnim::dialogRoute(QWidget* page) { return {page, kDialog}; }
AppRoute AppAnim::noTransitionRoute(QWidget* page) { return {page, QString()}; }

core::Navigator* rootNavigator() {
    return qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget());
}

core::Router* routerAbove(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* r = qobject_cast<core::Router*>(const_cast<QWidget*>(w))) return r;
    for (QWidget* w = globalNavigatorKey().currentWidget(); w; w = w->parentWidget())
        if (auto* r = qobject_cast<core::Router*>(w)) return r;
    return nullptr;
}

void runPageTransition(QWidget* area, QWidget* from, QWidget* to, const QString& kind, bool reverse) {
    if (!AppAnim::enabled() || !area || !from || !to || kind.isEmpty() || kind == kDialog) return;
    const QSize size = area->size();
    if (size.isEmpty()) return;
    // The page going away is on screen as the window last drew it: copied
    // from there by the layer's first paint when it can be (a copy of the
    // whole area is a stretch of its own, not one with the press), else
    // drawn again now.
    // Only a layer that covers it opaque is the first to draw there (under
    // one that lets the page below show through, the window draws that
    // page first): the copy is taken now then.
    const bool opaque = kind != kZoom || !reverse;
    const QRect drawnPart = ui::lastDrawnPlace(from, to, size);
    QPixmap fromPic;
    if (drawnPart.isEmpty()) fromPic = snapshot(from, size);
    else if (!opaque) fromPic = ui::drawnImagePart(from->window(), drawnPart);
    // The layer covers the area at once with the page going away, as the
    // window shows it. The page coming is laid out and drawn for its picture
    // in the turn after that frame, and the transition starts then: its first
    // layout and paint are not one stretch with the press that brought it
    // (the layer hides it meanwhile; the window draws nothing of it).
    auto* layer = new TransitionLayer(area, std::move(fromPic), QPixmap(), kind, reverse);
    layer->setPalette(area->palette());
    if (!drawnPart.isEmpty() && opaque) layer->takeFromAtFirstPaint(drawnPart);
    const QPointer<QWidget> shown(to);
    ui::afterNextPaint(layer, [layer, shown, size, kind] {
        // Called in the layer's own event: it goes once the call has returned.
        const auto drop = [layer] {
            layer->hide();
            layer->deleteLater();
        };
        if (!shown || !AppAnim::enabled() || layer->lostItsStart()) {
            drop();
            return;
        }
        layer->setTo(snapshot(shown, size));
        QVariantAnimation* a = AppAnim::run(layer, durationOf(kind), [layer](double t) { layer->setProgress(t); },
                                            QEasingCurve::Linear);
        if (!a) {
            drop();
            return;
        }
        QObject::connect(a, &QVariantAnimation::finished, layer, [layer, shown] {
            layer->hide();
            layer->deleteLater();
            // The next frame draws the page whole: a transition away from it can copy it.
            if (shown) ui::markShownWhole(shown);
        });
    });
}

void runSideSwitch(QWidget* area, QPixmap from, QPixmap to, bool forward, const QColor& fill, int ms) {
    if (!AppAnim::enabled() || !area || area->size().isEmpty()) return;
    auto* layer = new TransitionLayer(area, std::move(from), std::move(to), forward ? kForward : kBack, false);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, fill);
    layer->setPalette(palette);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);  // a part of a page: the page goes on taking clicks
    QVariantAnimation* a = AppAnim::run(layer, ms, [layer](double t) { layer->setProgress(t); }, QEasingCurve::Linear);
    if (!a) {
        delete layer;
        return;
    }
    QObject::connect(a, &QVariantAnimation::finished, layer, [layer] {
        layer->hide();
        layer->deleteLater();
    });
}

void installPageTransitions() {
    core::Navigator::setTransitionRunner(
        [](QWidget* navigator, QWidget* from, QWidget* to, const QString& kind, bool reverse) {
            runPageTransition(navigator, from, to, kind, reverse);
        });
    // A page put on top is drawn whole by the window's next frame (one that
    // comes with a transition again once it ends): a transition away from
    // it copies it from there instead of drawing it again in the press that
    // leaves it (the first page after signing in, a page a go placed).
    core::Navigator::setPageShownRunner([](QWidget* page) { ui::markShownWhole(page); });
    // A page taken off is taken apart after the window's next frame (the
    // page under it drawn), in a turn of its own: a large page's many widgets
    // are not deleted in the press that leaves it.
    core::Navigator::setPageDisposer([](QWidget* page) {
        QWidget* navigator = page->parentWidget();
        ui::afterNextPaint(navigator, [dropped = QPointer<QWidget>(page)] { delete dropped.data(); });
    });
}

QCoro::Task<std::optional<QVariant>> presentRoute(core::Navigator* navigator, AppRoute route) {
    if (!route.page) co_return std::nullopt;
    if (!navigator) {
        delete route.page;
        co_return std::nullopt;
    }
    if (route.isDialog()) {
        OverlayRoute* overlay =
            dialog_detail::presentModal(dialog_detail::hostFor(navigator), route.page, /*barrierDismissible=*/true);
        if (!overlay) co_return std::nullopt;
        scaleIn(route.page);
        std::optional<QVariant> value = co_await overlay->result();
        co_return value;
    }
    QWidget* const pushed = route.page;
    core::PageRoute* page = navigator->pushPage(pushed, route.transition);
    if (!page) co_return std::nullopt;
    // The page has the keyboard on one of its controls, and Escape that none of them used takes it back.
    page_focus::keepOnLayer(pushed);
    new PageRouteKeys(pushed);
    std::optional<QVariant> value = co_await page->result();
    co_return value;
}

bool popRoute(const QWidget* inside, std::optional<QVariant> value) {
    // The innermost of the two kinds wins: a dialog inside a pushed page closes first.
    OverlayRoute* overlay = OverlayRoute::of(inside);
    core::PageRoute* page = core::PageRoute::of(inside);
    if (overlay && (!page || !overlay->entry() || !overlay->entry()->isAncestorOf(page->page()))) {
        overlay->close(std::move(value));
        return true;
    }
    if (!page || !page->page()) return false;
    core::Navigator* navigator = core::Navigator::of(page->page());
    if (!navigator || navigator->topPage() != page->page()) return false;
    return navigator->pop(std::move(value));
}

#include "widgets/app_sheets.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/app_dialogs.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum class SurfaceKind { bottom, centred, composer, composerHug };

// The painted surface of a sheet, centred card or composer card.
class SheetSurface : public QWidget {
public:
    SheetSurface(SurfaceKind kind, QColor fill, double radius, const QString& name)
        : m_kind(kind), m_fill(std::move(fill)), m_radius(radius) {
        setObjectName(name);
        setAttribute(Qt::WA_NoSystemBackground);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    void setContent(QWidget* content, bool scroll) {
        if (!content) return;
        if (scroll) {
            auto* area = new QScrollArea(this);
            area->setObjectName(QStringLiteral("appSheetScroll"));
            area->setFrameShape(QFrame::NoFrame);
            area->setWidgetResizable(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->viewport()->setAutoFillBackground(false);
            area->setWidget(content);
            content->setAutoFillBackground(false);
            m_layout->addWidget(area);
        } else {
            m_layout->addWidget(content);
        }
        m_content = content;
        // Built after the surface went on show (the content needs the route):
        // shown now, not a turn of the event loop later, so that the sheet
        // never shows empty and its first placement has the content's size.
        if (isVisible()) m_layout->itemAt(m_layout->count() - 1)->widget()->show();
        watchInnerScrolls();
    }
    // A content that scrolls its rows itself (a header over a scroll area)
    // asks for the height of its rows, which often arrive after the sheet
    // opened; the scroll area does not pass a change of its rows' height on,
    // so the sheet follows it here: it grows to show the rows that came, its
    // foot in sight, up to its largest height (then the rows scroll).
    void watchInnerScrolls() {
        if (!m_content) return;
        for (QAbstractScrollArea* area : m_content->findChildren<QAbstractScrollArea*>()) {
            if (area->property("sheetWatched").toBool()) continue;
            area->setProperty("sheetWatched", true);
            area->viewport()->installEventFilter(this);
        }
    }
    QWidget* content() const { return m_content; }
    // The content's height at that width, never below the height it asks
    // for at least: a content laid out taller than its surface would be cut
    // off, its lower part out of sight and out of reach of the pointer.
    int preferredHeight(int width) const {
        if (!m_content) return 0;
        int h = m_content->sizeHint().height();
        if (m_content->hasHeightForWidth()) h = m_content->heightForWidth(width);
        else if (m_content->layout() && m_content->layout()->hasHeightForWidth())
            h = m_content->layout()->totalHeightForWidth(width);
        return std::max(h, m_content->minimumHeight());
    }
    int preferredWidth() const {
        return m_content ? m_content->sizeHint().expandedTo(m_content->minimumSize()).width() : 0;
    }
    void setScale(double s) { m_scale = s; }
    double scale() const { return m_scale; }
    // A bottom sheet follows a drag downwards and closes past a third of its height.
    void enableDragToClose(std::function<void()> onClose, std::function<void()> relayout) {
        m_onDragClose = std::move(onClose);
        m_relayout = std::move(relayout);
    }
    int dragOffset() const { return m_dragOffset; }
    // The draggable height: the fraction of the host's height shown now.
    void setExtent(const SheetExtent& extent) {
        m_extent = extent;
        m_extent->min = std::clamp(m_extent->min, 0.05, 1.0);
        m_extent->max = std::clamp(m_extent->max, m_extent->min, 1.0);
        m_fraction = std::clamp(extent.initial, m_extent->min, m_extent->max);
    }
    std::optional<double> fraction() const {
        return m_extent ? std::optional<double>(m_fraction) : std::nullopt;
    }
    // Moves a draggable height to a fraction (held within its limits) over ms.
    bool growTo(double fraction, int ms) {
        if (!m_extent) return false;
        const double from = m_fraction;
        const double to = std::clamp(fraction, m_extent->min, m_extent->max);
        QPointer<SheetSurface> self(this);
        AppAnim::run(this, ms, [self, from, to](double t) {
            if (!self) return;
            self->m_fraction = from + (to - from) * t;
            for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
                if (auto* host = qobject_cast<OverlayHost*>(w)) {
                    host->relayout();
                    break;
                }
        }, QEasingCurve::OutCubic);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::LayoutRequest || type == QEvent::ChildAdded || type == QEvent::Show) && !m_followQueued) {
            // Once per turn of the event loop, after the rows' own layout ran.
            m_followQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_followQueued = false;
                watchInnerScrolls();
                for (QWidget* w = parentWidget(); w; w = w->parentWidget())
                    if (auto* host = qobject_cast<OverlayHost*>(w)) {
                        host->relayout();
                        break;
                    }
            }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        m_dragStart = e->globalPosition().y();
        m_dragStartFraction = m_fraction;
        m_dragging = bool(m_onDragClose);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        e->accept();
        if (!m_dragging) return;
        const double dy = e->globalPosition().y() - m_dragStart;
        if (m_extent && parentWidget() && parentWidget()->height() > 0) {
            // Up to the largest height, down to the smallest; below that the sheet moves out.
            const double area = parentWidget()->height();
            const double wanted = m_dragStartFraction - dy / area;
            m_fraction = std::clamp(wanted, m_extent->min, m_extent->max);
            m_dragOffset = wanted < m_extent->min ? int((m_extent->min - wanted) * area) : 0;
        } else {
            m_dragOffset = std::max(0, int(dy));
        }
        if (m_relayout) m_relayout();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (!m_dragging) return;
        m_dragging = false;
        const bool close = m_dragOffset > height() / 3;
        m_dragOffset = 0;
        if (close && m_onDragClose)
            m_onDragClose();
        else if (m_relayout)
            m_relayout();
    }
    void paintEvent(QPaintEvent*) override {
        if (m_kind == SurfaceKind::composerHug) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        const double rad = pxF(m_radius);
        QPainterPath path;
        if (m_kind == SurfaceKind::bottom) {
            path.addRoundedRect(r.adjusted(0, 0, 0, rad), rad, rad);  // square bottom corners
        } else {
            path.addRoundedRect(r, rad, rad);
        }
        p.fillPath(path, m_fill);
        if (m_kind == SurfaceKind::centred) {
            const double bw = AppBorder::controlWidth();
            p.setPen(QPen(ClientColors::fg(AppBorder::opacity()), bw));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), rad - bw / 2, rad - bw / 2);
        }
    }

private:
    SurfaceKind m_kind;
    QColor m_fill;
    double m_radius;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    double m_scale = 1.0;
    std::function<void()> m_onDragClose;
    std::function<void()> m_relayout;
    std::optional<SheetExtent> m_extent;
    double m_fraction = 1.0;
    double m_dragStartFraction = 1.0;
    double m_dragStart = 0;
    int m_dragOffset = 0;
    bool m_dragging = false;
    bool m_followQueued = false;
};

OverlayEntryOptions modalEntry(OverlayRoute* route, QColor dim, bool dismissible) {
    OverlayEntryOptions entry;
    entry.modal = true;
    entry.dimColor = std::move(dim);
    entry.dismissOnBarrierTap = dismissible;
    entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    };
    return entry;
}

QRect bottomPlacement(const QRect& area, SheetSurface* s, const AppSheetOptions& o) {
    int maxW = px(640);
    int maxH = o.isScrollControlled ? area.height() : area.height() * 9 / 16;
    if (o.constraints) {
        maxW = px(o.constraints->width());
        maxH = std::min(maxH, px(o.constraints->height()));
    }
    const int w = std::min(area.width(), maxW);
    const std::optional<double> fraction = s->fraction();
    const int h = fraction ? std::min(int(area.height() * *fraction), area.height())
                           : std::clamp(s->preferredHeight(w), 0, maxH);
    return {area.left() + (area.width() - w) / 2, area.bottom() + 1 - h + s->dragOffset(), w, h};
}

QRect sheetCentredPlacement(const QRect& area, SheetSurface* s, const AppSheetOptions& o) {
    const QMargins margins = o.forceCenter ? QMargins(px(20), px(36), px(20), px(36))
                                           : QMargins(px(40), px(24), px(40), px(24));
    const QRect inner = area.marginsRemoved(margins);
    const int w = std::max(0, std::min({inner.width(), px(o.desktopMaxWidth), std::max(s->preferredWidth(), px(280))}));
    const int h = std::clamp(s->preferredHeight(w), 0, centredSheetMaxHeight(area.height(), o.forceCenter));
    QRect r(0, 0, w, h);
    r.moveCenter(area.center());
    return r;
}

}  // namespace

int centredSheetMaxHeight(int areaHeight, bool forceCenter) {
    const int margins = forceCenter ? px(36) * 2 : px(24) * 2;
    return std::max(0, std::min(areaHeight - margins, int(areaHeight * 0.85)));
}

int centredSheetAreaHeight(QWidget* context) {
    if (!context || !context->window()) return 0;
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host || !host->isMounted() || !host->area()) return context->window()->height();
    return std::max(0, host->area()->height() - host->bottomBarBand());
}

namespace {

// A scroll area that is only the frame of a sheet's content (not a list, not a text field).
bool sheetFrameOnly(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QAbstractItemView*>(w) &&
           !qobject_cast<const QTextEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

bool growSheet(QWidget* inside, double fraction, int durationMs) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* surface = dynamic_cast<SheetSurface*>(w)) return surface->growTo(fraction, durationMs);
    return false;
}

bool sheetShowsCentred(QWidget* context, const AppSheetOptions& options) {
    if (options.forceCenter) return true;
    return options.centerOnDesktop && context && WindowMetrics::logicalWidth(context->window()) >= 600;
}

double composerMaxHeight(double windowHeight) { return std::clamp(windowHeight * 0.92, 500.0, 800.0); }

OverlayRoute* sheet_detail::openSheet(QWidget* context, const Builder& build, const QColor& background,
                                      const AppSheetOptions& options) {
    if (!context || !build) return nullptr;
    OverlayHost* host = OverlayHost::of(context);
    if (!options.useRootNavigator) host = dialog_detail::hostFor(context);
    if (!host || !host->isMounted()) return nullptr;
    const bool centred = sheetShowsCentred(context, options);
    auto* surface = centred ? new SheetSurface(SurfaceKind::centred, background, 24, QStringLiteral("appCenteredSheet"))
                            : new SheetSurface(SurfaceKind::bottom, background, options.shapeRadius.value_or(28),
                                               QStringLiteral("appBottomSheet"));
    auto* route = new OverlayRoute(host, surface);
    OverlayEntryOptions entry =
        modalEntry(route, options.barrierColor.value_or(QColor(0, 0, 0, 138)), options.isDismissible);
    const AppSheetOptions o = options;
    // A centred sheet stands above a compact shell's bottom bar; a bottom
    // sheet rises over it.
    entry.aboveBottomBar = centred;
    entry.stillBackdrop = options.stillBackdrop;
    if (centred)
        entry.placement = [o](const QRect& area, QWidget* w) {
            return sheetCentredPlacement(area, static_cast<SheetSurface*>(w), o);
        };
    else
        entry.placement = [o](const QRect& area, QWidget* w) {
            return bottomPlacement(area, static_cast<SheetSurface*>(w), o);
        };
    host->insert(surface, entry);
    if (!centred && options.enableDrag) {
        QPointer<OverlayHost> hostGuard(host);
        surface->enableDragToClose([route = QPointer<OverlayRoute>(route)] { if (route) route->close(); },
                                   [hostGuard] { if (hostGuard) hostGuard->relayout(); });
    }
    QWidget* content = build(route);
    if (!content) {
        route->close();
        return route;
    }
    if (!centred && options.extent) surface->setExtent(*options.extent);
    surface->setContent(content, centred && options.forceCenter);
    host->relayout();
    // Built after its layer took the keyboard: once the sheet is on screen
    // (and has given the focus where it wants it, a search field), its first
    // control takes it if it is still on the layer, so that the keys work at
    // once and a screen reader reads the sheet (with the ring when the
    // keyboard had brought the focus to what opened it).
    QPointer<QWidget> shownContent(content);
    QPointer<QWidget> shownSurface(surface);
    QPointer<OverlayHost> shownHost(host);
    QTimer::singleShot(0, content, [shownContent, shownSurface, shownHost] {
        if (!shownContent || !shownSurface || !shownHost || !shownContent->isVisible()) return;
        QWidget* focused = QApplication::focusWidget();
        QWidget* barrier = shownHost->barrierOf(shownSurface);
        if (!barrier || (focused != barrier && focused != shownSurface && focused)) return;
        QWidget* target = nullptr;
        for (QWidget* w = shownContent->nextInFocusChain(); !target && w && w != shownContent; w = w->nextInFocusChain())
            if (shownContent->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !sheetFrameOnly(w))
                target = w;
        if (!target && (shownContent->focusPolicy() & Qt::TabFocus)) target = shownContent;
        if (target) target->setFocus(shownHost->openedByKeyboard(shownSurface) ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    });
    return route;
}

OverlayRoute* sheet_detail::openComposer(QWidget* context, QWidget* content, const QString& label, double width,
                                         const ComposerOptions& options) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) {
        delete content;
        return nullptr;
    }
    // Right of the sidebar the window shows (none on a compact window).
    const double sidebar = desktopShownSidebarWidth().value();
    const double maxHeight = composerMaxHeight(WindowMetrics::logicalSize(host->area()).height());
    const QColor fill = ClientColors::isLight() ? QColor(0xFFF6F6F4) : ClientColors::background();
    auto* card = new SheetSurface(options.hugContent ? SurfaceKind::composerHug : SurfaceKind::composer, fill, 20,
                                  QStringLiteral("appComposerCard"));
    card->setAccessibleName(label);
    card->setContent(content, false);
    auto* route = new OverlayRoute(host, card);
    OverlayEntryOptions entry = modalEntry(route, QColor(0, 0, 0, 138), true);
    const int left = px(sidebar);
    entry.dimArea = [left](const QRect& area) { return area.adjusted(std::min(left, area.width()), 0, 0, 0); };
    entry.placement = [left, width, maxHeight](const QRect& area, QWidget* w) {
        auto* s = static_cast<SheetSurface*>(w);
        const QRect page = area.adjusted(std::min(left, area.width()), 0, 0, 0);
        const int cw = std::min(px(width), page.width());
        const int maxH = std::min(px(maxHeight), page.height());
        const int ch = std::clamp(s->preferredHeight(cw), 0, maxH);
        QRect r(0, 0, cw, ch);
        r.moveCenter(page.center());
        const double k = s->scale();
        if (k < 1.0) {
            const QPoint c = r.center();
            r.setSize(QSize(int(cw * k), int(ch * k)));
            r.moveCenter(c);
        }
        return r;
    };
    host->insert(card, entry);
    // Enters fading in and scaling from 0.97 to 1.0 over 220 ms.
    QPointer<OverlayHost> hostGuard(host);
    card->setScale(0.97);
    auto* fade = new QGraphicsOpacityEffect(card);
    fade->setOpacity(0.0);
    card->setGraphicsEffect(fade);
    AppAnim::run(card, 220, [card, hostGuard](double t) {
        card->setScale(0.97 + 0.03 * t);
        if (t >= 1.0)
            card->setGraphicsEffect(nullptr);  // no effect left on the settled card
        else if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect()))
            effect->setOpacity(t);
        if (hostGuard) hostGuard->relayout();
    }, QEasingCurve::OutCubic);
    return route;
}

/*
 * Frames the client pages with a resizable sidebar at their left and registers that frame for the
 * page registry to build. The sidebar and the shell talk through one shared model: a click reaches
 * the shell through the model's callbacks and ends in the router, and the router's location change
 * sets the highlighted tab. Width changes pass through one setter, which clamps them and updates
 * the model, the shared width values and the layout; the preferences are written only when a drag
 * ends or the strip is double-clicked. A back handler wraps the shell and can let one registered
 * callback answer a back request.
 */
#include "screens/client/home/client_desktop_shell.h"

#include "config/color_ops.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/intent_providers.h"
#include "providers/session_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/shell_back.h"
#include "widgets/app_anim.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_openers.h"
#include "config/window_metrics.h"
#include "widgets/progress/log_weight_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

QWidget* buildKitClientSidebar(ClientSidebarModel& model, core::ProviderContainer& container);  // client_sidebar.cpp

namespace {

// One slot for the whole process, built on first use so that it is ready whatever the order of
// static initialisation. The QPointer turns null when the owner is destroyed, which disables the
// callback left beside it.
std::pair<QPointer<QObject>, std::function<bool()>>& homeBackHandler() {
    static std::pair<QPointer<QObject>, std::function<bool()>> handler;
    return handler;
}

// Stays empty until setSidebarFactory is called; applyLayout then falls back to the kit sidebar.
ClientSidebarFactory& sidebarFactory() {
    static ClientSidebarFactory factory;
    return factory;
}

const QString kWidthKey = QStringLiteral("client_sidebar_width");


// The strip over the sidebar's right edge that drags its width: a line 2
// wide in the accent colour while hovered or dragged.
class SidebarResizeStrip : public DragStrip {
public:
    // The width runs from m_from to 2 when lit or to 0 when not. Fading out from 2, t = 0.25 gives
    // 2 + (0 - 2) * 0.25 = 1.5.
    explicit SidebarResizeStrip(ClientDesktopShell* shell)
        : DragStrip(shell), m_line(new AppTween(this, 120, [this](double t) {
              m_lineWidth = m_from + ((isLit() ? 2.0 : 0.0) - m_from) * t;
              update();
          })) {
        setObjectName(QStringLiteral("clientSidebarResize"));
        onDragStart = [shell] { shell->dragStart(); };
        onDrag = [shell](double dx) { shell->dragUpdate(dx); };
        onDragEnd = [shell] { shell->dragEnd(); };
        onDragCancel = [shell] { shell->dragCancel(); };
        onDoubleClick = [shell] { shell->doubleTap(); };
    }

protected:
    void litChanged() override {
        // Starting from the width drawn now lets a hover that ends halfway shrink from there
        // instead of jumping to the full line first.
        m_from = m_lineWidth;
        m_line->restart();
    }
    void paintEvent(QPaintEvent*) override {
        if (m_lineWidth <= 0.01) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), 0.9));
        const double w = pxF(m_lineWidth);
        p.drawRoundedRect(QRectF((width() - w) / 2, 0, w, height()), pxF(1), pxF(1));
    }

private:
    AppTween* m_line;
    double m_lineWidth = 0;
    double m_from = 0;
};

// A failed write is only logged, so the width on screen stays in use even when it could not be
// stored.
void storeWidth(core::ProviderContainer& container, double width) {
    try {
        if (auto prefs = container.read(prefsProvider)) prefs->setDouble(kWidthKey, width);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Shell] sidebar width not stored: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

// --- model ---------------------------------------------------------------------

void ClientSidebarModel::setSelectedIndex(int index) {
    // Moving between routes of the same tab sends no signal, because the index does not change.
    if (index == m_selected) return;
    m_selected = index;
    Q_EMIT selectedIndexChanged(index);
}

void ClientSidebarModel::setWidth(double width) {
    if (width == m_width) return;
    m_width = width;
    Q_EMIT widthChanged(width);
}

// --- quick actions -------------------------------------------------------------

void handleClientQuickAction(QWidget* context, core::ProviderContainer& container, const QString& key,
                             ClientActionSource source) {
    // Keys not listed here do nothing. "coach" and "create_post" act only when the home page is
    // the source; from the desktop shell they are ignored.
    if (key == QLatin1String("qr")) {
        showQrAccessDialog(context, container);
    } else if (key == QLatin1String("log_weight")) {
        showLogWeightDialog(context, container);
    } else if (key == QLatin1String("book_appointment")) {
        showBookAppointmentSheet(context, container);
    } else if (key == QLatin1String("meal_scan")) {
        // Set before the navigation, so the request is already pending when the diet route opens.
        container.notifier(pendingMealScanProvider).set(true);
        if (auto* navigator = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget()))
            if (core::Router* router = navigator->router()) router->go(QStringLiteral("/diet"));
    } else if (key == QLatin1String("report_bug")) {
        showSurfaceSheet(context, container, QStringLiteral("FeedbackSheet"),
                         AppLang::t(QStringLiteral("Segnala un problema")));
    } else if (source == ClientActionSource::home) {
        if (key == QLatin1String("coach")) {
            showVeylaPanel(context, container);
        } else if (key == QLatin1String("create_post")) {
            bumpTick(container, pendingCreatePostProvider);
        }
    }
}

// --- ClientDesktopShell --------------------------------------------------------

void ClientDesktopShell::setSidebarFactory(ClientSidebarFactory factory) { sidebarFactory() = std::move(factory); }

// Matches by prefix, so "/diet/x" gives 1. A path outside the four tabs gives 0, which highlights
// home. The numbers must keep the order of the paths in select().
int ClientDesktopShell::_tabIndexForRoute(const QString& path) {
    if (path.startsWith(QLatin1String("/home"))) return 0;
    if (path.startsWith(QLatin1String("/diet"))) return 1;
    if (path.startsWith(QLatin1String("/community"))) return 2;
    if (path.startsWith(QLatin1String("/profile"))) return 3;
    return 0;
}

ClientDesktopShell::ClientDesktopShell(QWidget* navigator, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_navigator(navigator) {
    setObjectName(QStringLiteral("clientDesktopShell"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_model.onSelect = [this](int index) { select(index); };
    m_model.onAction = [this](const QString& key) { _onFab(key); };
    if (core::Router* r = router()) {
        m_model.setSelectedIndex(_tabIndexForRoute(r->currentState().path));
        connect(r, &core::Router::locationChanged, this, [this](const QString&) {
            if (core::Router* rr = router()) m_model.setSelectedIndex(_tabIndexForRoute(rr->currentState().path));
        });
    }
    // The sidebar is built the first time the window is wide enough.
    if (m_navigator) row->addWidget(m_navigator, 1);
    // The strip is not in the row layout: it floats over the edge and applyLayout places it. It
    // must exist before the first applyLayout, which uses it without a null check.
    m_strip = new SidebarResizeStrip(this);
    m_strip->hide();

    // The initial width at once, the stored one after the store answers.
    desktopSidebarWidth().setValue(kDefaultWidth);
    // Runs once control is back in the event loop, and not at all if the shell is gone by then. A
    // read that throws leaves the default width.
    QTimer::singleShot(0, this, [this] {
        std::optional<double> stored;
        try {
            if (auto prefs = m_container.read(prefsProvider)) stored = prefs->getDouble(kWidthKey);
        } catch (...) {
        }
        // Goes through the clamp, so a stored value outside the limits is brought back into range,
        // and it is not written again.
        if (stored) _setWidth(*stored, false);
    });
}

ClientDesktopShell::~ClientDesktopShell() {
    // These values outlive the shell, so they are reset here rather than keeping the last dragged
    // width.
    desktopSidebarWidth().setValue(kDefaultWidth);
    desktopShownSidebarWidth().setValue(kDefaultWidth);
}

core::Router* ClientDesktopShell::router() const {
    auto* navigator = qobject_cast<core::Navigator*>(m_navigator.data());
    return navigator ? navigator->router() : nullptr;
}

bool ClientDesktopShell::showsSidebar() const { return WindowMetrics::logicalWidth(window()) >= kWideMin; }

int ClientDesktopShell::selectedIndex() const { return m_model.selectedIndex(); }

void ClientDesktopShell::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Done on show because the top-level window may not be known in the constructor. Repeated
    // shows do not stack filters, since Qt keeps one entry per filter object.
    if (QWidget* win = window(); win && win != this) win->installEventFilter(this);
    applyLayout();
}

bool ClientDesktopShell::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the window handles it, so the layout waits for the next
    // event loop turn.
    if (watched == window() && event->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { applyLayout(); });
    return QWidget::eventFilter(watched, event);
}

void ClientDesktopShell::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

void ClientDesktopShell::applyLayout() {
    const bool wide = showsSidebar();
    // Built once at most; when the window narrows the sidebar is only hidden and keeps its state.
    if (wide && !m_sidebar) {
        const ClientSidebarFactory& factory = sidebarFactory();
        m_sidebar = factory ? factory(m_model, m_container) : buildKitClientSidebar(m_model, m_container);
        m_sidebar->setParent(this);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_sidebar);
    }
    if (m_sidebar) {
        m_sidebar->setVisible(wide);
        m_sidebar->setFixedWidth(px(m_width));
    }
    m_strip->setVisible(wide);
    // Zero while the sidebar is hidden, whereas desktopSidebarWidth keeps the chosen width.
    desktopShownSidebarWidth().setValue(wide ? m_width : 0);
    if (wide) {
        // Centres the strip on the edge: at width 280 it covers 276 to 284. Raising it matters
        // because a sidebar created later would otherwise lie above its left half.
        m_strip->setGeometry(px(m_width) - px(4), 0, px(8), height());
        m_strip->raise();
    }
}

void ClientDesktopShell::_setWidth(double x, bool persist) {
    // Compared after clamping, so dragging on past a limit causes no further updates.
    const double w = std::clamp(x, kMinWidth, kMaxWidth);
    if (w != m_width) {
        m_width = w;
        desktopSidebarWidth().setValue(w);
        m_model.setWidth(w);
        applyLayout();
    }
    // Outside the change check on purpose: dragEnd passes the width already in use just to have it
    // stored.
    if (persist) storeWidth(m_container, w);
}

void ClientDesktopShell::dragStart() { m_dragging = true; }

void ClientDesktopShell::dragUpdate(double dx) {
    // dx is a step added to the current width, not the distance from the start of the drag.
    if (m_dragging) _setWidth(m_width + dx, false);
}

void ClientDesktopShell::dragEnd() {
    m_dragging = false;
    _setWidth(m_width, true);
}

// Keeps the width reached so far but does not store it.
void ClientDesktopShell::dragCancel() { m_dragging = false; }

void ClientDesktopShell::doubleTap() { _setWidth(kDefaultWidth, true); }

void ClientDesktopShell::select(int index) {
    static const char* const paths[] = {"/home", "/diet", "/community", "/profile"};
    if (index < 0 || index > 3) return;
    // The side panel and the pages stacked in the shell go first, so the new tab is not covered by
    // them. The highlight is not set here; it follows from the router's location change.
    closeSidePanelHost();
    if (auto* shellNavigator = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget()))
        shellNavigator->popToFirst();
    if (core::Router* r = router()) r->go(QString::fromLatin1(paths[index]));
}

void ClientDesktopShell::_onFab(const QString& key) {
    handleClientQuickAction(this, m_container, key, ClientActionSource::desktopShell);
}

// --- ClientBackHandler ---------------------------------------------------------

ClientBackHandler::ClientBackHandler(QWidget* child, QWidget* parent)
    : BackRequestHandler(child,
                         {[] { return qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget()); },
                          [] {
                              // The owner is checked first, so a callback whose owner was
                              // destroyed is never run.
                              auto& [owner, handler] = homeBackHandler();
                              return owner && handler && handler();
                          }},
                         parent) {
    setObjectName(QStringLiteral("clientBackHandler"));
}

bool ClientBackHandler::_onBack() {
    // Outside the client frame (no client stack yet) nothing is popped.
    if (!qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget())) return false;
    return BackRequestHandler::_onBack();
}

void ClientBackHandler::setHomeBackHandler(QObject* owner, std::function<bool()> handler) {
    // Replaces the previous handler, as there is only one slot.
    homeBackHandler() = {QPointer<QObject>(owner), std::move(handler)};
}

namespace {

// The constant exists for its initialiser, which registers the frame during static initialisation.
const bool clientFrameRegistered = [] {
    PageRegistry::registerFrame(QStringLiteral("ClientDesktopShell"),
                                [](QWidget* navigator, core::ProviderContainer& container) -> QWidget* {
                                    return new ClientBackHandler(new ClientDesktopShell(navigator, container));
                                });
    return true;
}();

}  // namespace

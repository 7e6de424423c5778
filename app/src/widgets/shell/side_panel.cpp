#include "widgets/shell/side_panel.h"

#include "config/color_ops.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/result_slot.h"
#include "core/router.h"
#include "icons/app_svg_icon.h"
#include "icons/named_icon.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/unread_counters.h"
#include "widgets/after_paint.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/focus_mark.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/page_focus.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_views.h"
#include "widgets/widget_picture.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

struct SidePanelCloseState {
    core::ResultSlot slot;
};

namespace {

QPointer<SidePanelHostView>& globalSlot() {
    static QPointer<SidePanelHostView> slot;
    return slot;
}

SidePanelOpener& panelOpener() {
    static SidePanelOpener opener;
    return opener;
}

int indexOf(SidePanel kind) { return int(kind); }


// The panel's view that holds a widget (dialogs opened inside stay inside).
SidePanelHostView* hostViewOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* v = qobject_cast<SidePanelHostView*>(const_cast<QWidget*>(p))) return v;
    }
    return nullptr;
}

const bool panelLookupInstalled = [] {
    SidePanelLookup::setResolver([](QWidget* context) -> QWidget* {
        SidePanelHostView* view = hostViewOf(context);
        return view && view->panel() && view->panel()->isAncestorOf(context) ? view->panel() : nullptr;
    });
    return true;
}();

// The dim over the page at `opacity` (0..1 of the full dim) and the panel's
// elevation: a soft shade along its right edge at x = panelRight.
void paintPanelDim(QPainter& p, const QRect& box, double opacity, double panelRight) {
    p.fillRect(box, QColor::fromRgbF(0, 0, 0, float(0.54 * opacity)));
    const double shade = pxF(16);
    QLinearGradient g(panelRight, 0, panelRight + shade, 0);
    g.setColorAt(0, QColor::fromRgbF(0, 0, 0, float(0.35 * opacity)));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(panelRight, box.top(), shade, box.height()), g);
}

// Whether a shown widget lies over `view` (stacked above it or above one of
// its parents, where it lies in the window).
bool shownOver(const QWidget* view) {
    const QWidget* window = view->window();
    const QRect inWindow(view->mapTo(window, QPoint()), view->size());
    for (const QWidget* w = view; w != window && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings.at(i));
            if (s && !s->isWindow() && s->isVisible() && QRect(s->mapTo(window, QPoint()), s->size()).intersects(inWindow))
                return true;
        }
    }
    return false;
}

// While the panel slides in or out: the page under it drawn once, as one
// picture, with the dim over it. It lies in the window under the window's
// overlay and hides what is below it (it is opaque), so a frame of the slide
// draws this picture and the panel, never the page again.
class PanelBackdrop : public QWidget {
public:
    PanelBackdrop(QWidget* area, QPixmap under, const QRect& box) : QWidget(area), m_under(std::move(under)) {
        setObjectName(QStringLiteral("sidePanelBackdrop"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(box);
    }
    double opacity = 0.0;
    double panelRight = 0.0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, m_under);
        paintPanelDim(p, rect(), opacity, panelRight);
    }

private:
    QPixmap m_under;
};

// The scrim over the page: dims, carries the panel's shadow, and closes on a tap.
class PanelScrim : public QWidget {
public:
    explicit PanelScrim(SidePanelHostView* view) : QWidget(view), m_view(view) {
        setObjectName(QStringLiteral("sidePanelScrim"));
        setAttribute(Qt::WA_NoSystemBackground);
    }
    double opacity = 0.0;     // 0..1 of the full dim
    double panelRight = 0.0;  // px

    // While the panel slides, the backdrop under the window's overlay draws the dim.
    bool dimDrawnBelow = false;
    // Whether a frame drew any of the dim (and so of the panel, which moves with it).
    bool drawnLit = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (dimDrawnBelow) return;
        if (opacity > 0) drawnLit = true;
        QPainter p(this);
        paintPanelDim(p, rect(), opacity, panelRight);
    }
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        m_pressed = e->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        const bool tap = m_pressed && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (tap) m_view->close();
    }

private:
    SidePanelHostView* m_view;
    bool m_pressed = false;
};

// The strip on the panel's right edge that drags its width: a line of the
// border width in the accent colour while hovered or dragged.
class PanelResizeHandle : public DragStrip {
public:
    explicit PanelResizeHandle(SidePanelHostView* view)
        : DragStrip(view, Qt::SizeHorCursor), m_line(new AppColorTween(this, 120, QColor(0, 0, 0, 0))) {
        setObjectName(QStringLiteral("sidePanelResizeHandle"));
        onDrag = [view](double dx) { view->dragWidthBy(dx); };
        connect(m_line, &AppColorTween::changed, this, [this] { update(); });
    }

protected:
    void litChanged() override { m_line->setTarget(isLit() ? AppColors::primary() : QColor(0, 0, 0, 0)); }
    void paintEvent(QPaintEvent*) override {
        const QColor c = m_line->value();
        if (c.alpha() == 0) return;
        QPainter p(this);
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF((width() - w) / 2.0, 0, w, height()), c);
    }

private:
    AppColorTween* m_line;
};

// One tab of the strip.
class SwitcherTab : public FocusPressable {
public:
    SwitcherTab(const SidePanelSwitcher::Tab& tab, bool selected, QWidget* parent)
        : FocusPressable(parent), m_tab(tab), m_selected(selected),
          m_fill(new AppColorTween(this, 200, fillFor(selected))) {
        setObjectName(QStringLiteral("sidePanelTab_") + sidePanelName(tab.kind).mid(10));
        setFixedHeight(px(46));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(sidePanelTitle(tab.kind));
        // A tab of the panel's strip, with what is new there ("Notifiche, 3"); the shown one selected.
        setAccessibleName(sidebarCountedName(sidePanelTitle(tab.kind), tab.count));
        kit_accessible::setPressableTab(this, selected);
        connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
    }
    bool isSelected() const { return m_selected; }
    bool showsDot() const { return m_tab.count > 0; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(pxF(2), 0, -pxF(2), 0);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill->value());
        p.drawRoundedRect(box, pxF(10), pxF(10));
        const SidePanelSwitcher::TabFace face = SidePanelSwitcher::tabFace(m_tab, size());
        const QColor ink = m_selected ? AppColors::primary() : (isHovered() ? ClientColors::textPrimary()
                                                                             : ClientColors::textSecondary());
        // "_trophy": the set icon of that name (the challenges).
        if (m_tab.icon == QLatin1String("_trophy")) AppSvgIcon::paintAsset(p, face.icon, QStringLiteral("trophy"), ink);
        else paintNamedIcon(p, face.icon, m_tab.icon, ink);
        p.setFont(face.font);
        p.setPen(ink);
        p.drawText(face.labelBox, Qt::AlignHCenter | Qt::AlignTop, face.label);
        if (!face.dot.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::danger());
            p.drawEllipse(face.dot);
        }
        paintFocusMark(p, box, 10);
    }

private:
    static QColor fillFor(bool selected) { return selected ? colors::withAlpha(AppColors::primary(), 0.12) : QColor(0, 0, 0, 0); }

    SidePanelSwitcher::Tab m_tab;
    bool m_selected;
    AppColorTween* m_fill;
};

}  // namespace

// --- names and sizes -----------------------------------------------------------

QString sidePanelName(SidePanel kind) {
    static const char* const names[] = {"notifiche", "messaggi", "richieste", "amici", "sfide", "veyla", "chat"};
    return QStringLiteral("SidePanel.") + QLatin1String(names[indexOf(kind)]);
}

QString sidePanelTitle(SidePanel kind) {
    switch (kind) {
    case SidePanel::notifiche: return QStringLiteral("Notifiche");
    case SidePanel::messaggi: return QStringLiteral("Messaggi");
    case SidePanel::richieste: return QStringLiteral("Richieste");
    case SidePanel::amici: return QStringLiteral("Amici");
    case SidePanel::sfide: return QStringLiteral("Sfide");
    case SidePanel::veyla: return QStringLiteral("Veyla");
    case SidePanel::chat: return QStringLiteral("Messaggi");
    }
    return {};
}

QString sidePanelBodyName(SidePanel kind) {
    switch (kind) {
    case SidePanel::notifiche: return QStringLiteral("NotificationsPanelBody");
    case SidePanel::messaggi: return QStringLiteral("ConversationsPanelBody");
    case SidePanel::richieste: return QStringLiteral("TrainerRequestsScreen");
    case SidePanel::amici: return QStringLiteral("FriendsPanelBody");
    case SidePanel::sfide: return QStringLiteral("OwnerGymChallengesScreen");
    case SidePanel::veyla: return QStringLiteral("CoachChatScreen");
    case SidePanel::chat: return QStringLiteral("ChatPanelBody");
    }
    return {};
}

QString sidePanelChatKey(const std::optional<QJsonObject>& chat) {
    if (!chat) return QString();
    for (const char* key : {"id", "conversation_id"}) {
        const QJsonValue v = chat->value(QLatin1String(key));
        if (v.isString()) return v.toString();
        if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
        if (!v.isNull() && !v.isUndefined()) return QString::fromUtf8(QJsonDocument::fromVariant(v.toVariant()).toJson(QJsonDocument::Compact));
    }
    // No id: the map itself is the identity.
    return QStringLiteral("#") +
           QString::number(qHash(QJsonDocument(*chat).toJson(QJsonDocument::Compact)), 16);
}

double sidePanelWidthFor(double stored, double windowWidth, double sidebarWidth) {
    const double upper = std::clamp(windowWidth - sidebarWidth - 64, kSidePanelMinWidth, kSidePanelMaxWidth);
    return std::clamp(stored, kSidePanelMinWidth, upper);
}

// --- opening and closing ---------------------------------------------------------

namespace {

// Escape that no control of the panel used closes the panel.
class SidePanelKeys : public QObject {
public:
    explicit SidePanelKeys(SidePanelHostView* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            m_view->close();
            return true;
        }
        return false;
    }

private:
    SidePanelHostView* m_view;
};

}  // namespace

SidePanelHostView* openSidePanelHost() { return globalSlot().data(); }

QCoro::Task<void> showSidePanelHost(QWidget* context, core::ProviderContainer& container, SidePanel kind,
                                    std::optional<QJsonObject> chat) {
    if (SidePanelHostView* open = globalSlot().data()) {
        if (chat)
            open->openChat(*chat);
        else
            open->switchTo(kind);
        co_return;
    }
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) co_return;
    if (kind == SidePanel::chat && !chat) kind = SidePanel::messaggi;
    auto* view = new SidePanelHostView(container, chat ? SidePanel::chat : kind, chat);
    globalSlot() = view;
    QPointer<OverlayHost> hostGuard(host);
    // The page under the panel and its scrim takes no focus and no press
    // (from the keyboard or a screen reader) while the panel is open; the
    // side bar stays in use. The focus goes into the panel, and back when it closes.
    QWidget* window = context->window();
    QPointer<QWidget> covered = page_focus::pageOf(window);
    if (covered && (covered == window || !covered->isEnabled())) covered = nullptr;
    if (covered) {
        covered->setEnabled(false);
        QObject::connect(view, &QObject::destroyed, covered, [covered] {
            if (covered) covered->setEnabled(true);
        });
    }
    QPointer<QWidget> opener = QApplication::focusWidget();
    const bool openerRing = focus_ring::visible(opener);
    view->onClosed = [hostGuard, view, covered, opener, openerRing, window = QPointer<QWidget>(window)] {
        if (globalSlot() == view) globalSlot() = nullptr;
        const bool hadFocus = view->isAncestorOf(QApplication::focusWidget());
        if (covered) covered->setEnabled(true);
        if (hostGuard) hostGuard->remove(view);
        if (!hadFocus) return;
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(openerRing ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
        else if (window)
            if (QWidget* control = page_focus::firstControl(page_focus::pageOf(window))) control->setFocus(Qt::OtherFocusReason);
    };
    new SidePanelKeys(view);
    OverlayEntryOptions entry;
    entry.takesInput = true;
    entry.placement = [](const QRect& area, QWidget*) {
        const int s = std::min(px(desktopShownSidebarWidth().value()), area.width());
        return QRect(area.left() + s, area.top(), area.width() - s, area.height());
    };
    QCoro::Task<void> done = view->closed();
    host->insert(view, entry);
    // The keyboard in the panel: its first control (the ring shows when the keyboard opened it).
    QWidget* first = page_focus::firstControl(view->findChild<QWidget*>(QStringLiteral("sidePanelContent")));
    if (!first) first = page_focus::firstControl(view);
    if (first) first->setFocus(openerRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
    else view->setFocus(Qt::OtherFocusReason);
    // What the panel shows once read (a list in place of its placeholder) takes a focus gone astray.
    page_focus::keepOnLayer(view);
    co_await std::move(done);
}

QCoro::Task<void> openSidePanelChat(QWidget* context, core::ProviderContainer& container, QJsonObject conversation) {
    return showSidePanelHost(context, container, SidePanel::chat, std::move(conversation));
}

std::optional<QCoro::Task<void>> closeSidePanelHost() {
    SidePanelHostView* open = globalSlot().data();
    if (!open) return std::nullopt;
    QCoro::Task<void> done = open->closed();
    open->close();
    return done;
}

void installSidePanelHostNavigatorObserver(core::Navigator* navigator) {
    if (!navigator) return;
    QObject::connect(navigator, &core::Navigator::pagePushed, navigator, [](QWidget*) { closeSidePanelHost(); });
}

void setSidePanelOpener(SidePanelOpener opener) { panelOpener() = std::move(opener); }

void openSidePanel(QWidget* context, core::ProviderContainer& container, SidePanel kind) {
    if (const SidePanelOpener& opener = panelOpener()) {
        opener(context, container, kind);
        return;
    }
    // Without the subsystems' openers: the panel itself.
    showSidePanelHost(context, container, kind == SidePanel::chat ? SidePanel::messaggi : kind);
}

void switchSidePanel(QWidget* context, core::ProviderContainer& container, SidePanel kind) {
    if (SidePanelHostScope* scope = SidePanelHostScope::maybeOf(context)) {
        scope->switchTo(kind);
        return;
    }
    core::Navigator* root = rootNavigator();
    if (!root) return;
    root->pop();
    QPointer<core::Navigator> guard(root);
    core::ProviderContainer* c = &container;
    QTimer::singleShot(0, root, [guard, c, kind] {
        if (guard) openSidePanel(guard, *c, kind);
    });
}

// --- scope ---------------------------------------------------------------------

SidePanelHostScope::SidePanelHostScope(std::function<void(SidePanel)> switchTo, std::function<void()> close,
                                       QWidget* parent)
    : QWidget(parent), m_switch(std::move(switchTo)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("sidePanelHostScope"));
}

SidePanelHostScope* SidePanelHostScope::maybeOf(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<SidePanelHostScope*>(const_cast<QWidget*>(w))) return scope;
    }
    return nullptr;
}

void SidePanelHostScope::switchTo(SidePanel kind) const {
    if (m_switch) m_switch(kind);
}

void SidePanelHostScope::close() const {
    if (m_close) m_close();
}

void SidePanelHostScope::setSlidingIn(bool sliding) {
    if (sliding == m_slidingIn) return;
    m_slidingIn = sliding;
    if (!sliding) Q_EMIT inPlace();
}

// --- tab strip -----------------------------------------------------------------

void watchPendingRequestsCount(core::ProviderContainer& container, QObject* context, std::function<void(int)> onCount) {
    const std::optional<User> user = container.read(currentUserProvider);
    if (!user || (user->role != QLatin1String("trainer") && user->role != QLatin1String("nutritionist"))) return;
    container.watch(trainerPendingAppointmentsProvider, context,
                    [onCount = std::move(onCount)](const core::AsyncValue<QList<QJsonObject>>& v) {
                        onCount(v.hasValue() ? int(v.value().size()) : 0);
                    });
}

SidePanelSwitcher::TabFace SidePanelSwitcher::tabFace(const Tab& tab, const QSizeF& size) {
    TabFace face;
    face.label = sidePanelTitle(tab.kind);
    face.font = ui::TextStyle::of(10.5, 600).font();
    const double iconSize = pxF(tab.icon == QLatin1String("_trophy") ? 18 : 17);
    const double centre = size.width() / 2;
    face.icon = QRectF(centre - iconSize / 2, pxF(6), iconSize, iconSize);
    const double lineHeight = QFontMetricsF(face.font).height();
    face.labelBox = QRectF(pxF(4), face.icon.bottom() + pxF(3), std::max(0.0, size.width() - pxF(8)), lineHeight);
    if (tab.count > 0) {
        const double d = pxF(7);
        face.dot = QRectF(face.icon.right() - d / 2, face.icon.top() - d / 3, d, d);
    }
    return face;
}

QList<SidePanelSwitcher::Tab> SidePanelSwitcher::tabsForRole(const QString& role, int unreadNotifications,
                                                            int unreadMessages, int pendingRequests) {
    QList<Tab> tabs;
    tabs.append({SidePanel::notifiche, QStringLiteral("notification"), unreadNotifications});
    tabs.append({SidePanel::messaggi, QStringLiteral("send"), unreadMessages});
    if (role == QLatin1String("trainer") || role == QLatin1String("nutritionist"))
        tabs.append({SidePanel::richieste, QStringLiteral("calendar"), pendingRequests});
    if (role == QLatin1String("client")) tabs.append({SidePanel::amici, QStringLiteral("contact"), 0});
    if (role == QLatin1String("owner")) tabs.append({SidePanel::sfide, QStringLiteral("_trophy"), 0});
    tabs.append({SidePanel::veyla, QStringLiteral("_logo"), 0});
    return tabs;
}

SidePanelSwitcher::SidePanelSwitcher(SidePanel shown, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_shown(shown), m_container(container) {
    setObjectName(QStringLiteral("sidePanelSwitcher"));
    kit_accessible::markTabList(this, QStringLiteral("Pannello"));
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 8, 6);
    ui::spacing(row, 4);
    m_row = this;
    container.watch(authProvider, this, [this](const AuthState& auth) {
        const QString role = auth.user ? auth.user->role : QString();
        if (role == m_role && !m_tabWidgets.isEmpty()) return;
        m_role = role;
        rebuild();
    });
    container.watch(unreadNotificationsProvider, this, [this](const core::AsyncValue<int>& v) {
        const int n = v.hasValue() ? v.value() : 0;
        if (n == m_notifications) return;
        m_notifications = n;
        rebuild();
    });
    container.watch(unreadMessagesProvider, this, [this](const core::AsyncValue<int>& v) {
        const int n = v.hasValue() ? v.value() : 0;
        if (n == m_messages) return;
        m_messages = n;
        rebuild();
    });
    watchPendingRequestsCount(container, this, [this](int n) {
        if (n == m_requests) return;
        m_requests = n;
        rebuild();
    });
    // The role and the counts known now are all read: the tabs are built once.
    m_constructing = false;
    rebuild();
}

void SidePanelSwitcher::setShown(SidePanel shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    rebuild();
}

QList<QWidget*> SidePanelSwitcher::tabWidgets() const { return m_tabWidgets; }

void SidePanelSwitcher::rebuild() {
    if (m_constructing) return;
    m_tabs = tabsForRole(m_role, m_notifications, m_messages, m_requests);
    auto* row = static_cast<QHBoxLayout*>(layout());
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    int focusedIndex = -1;
    for (int i = 0; i < m_tabWidgets.size(); ++i)
        if (m_tabWidgets[i]->hasFocus()) focusedIndex = i;
    for (QWidget* w : m_tabWidgets) {
        row->removeWidget(w);
        w->deleteLater();
        w->hide();
    }
    m_tabWidgets.clear();
    for (const Tab& tab : m_tabs) {
        const bool selected = tab.kind == m_shown || (tab.kind == SidePanel::messaggi && m_shown == SidePanel::chat);
        auto* w = new SwitcherTab(tab, selected, this);
        if (tab.kind != m_shown) {
            const SidePanel kind = tab.kind;
            w->setOnPressed([this, kind] { switchSidePanel(this, m_container, kind); });
        }
        row->addWidget(w, 1);
        // Shown now: a strip rebuilt while it is on screen (a count that changed, the look
        // switched) would otherwise wait for a later turn of the event loop to draw its tabs.
        w->show();
        m_tabWidgets.append(w);
    }
    if (hadFocus && focusedIndex >= 0 && focusedIndex < m_tabWidgets.size())
        m_tabWidgets[focusedIndex]->setFocus(Qt::TabFocusReason);
}

// --- the host view -------------------------------------------------------------

SidePanelHostView::SidePanelHostView(core::ProviderContainer& container, SidePanel kind, std::optional<QJsonObject> chat,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_current(kind), m_chat(std::move(chat)),
      m_closeState(std::make_shared<SidePanelCloseState>()) {
    setObjectName(QStringLiteral("sidePanelHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_scrim = new PanelScrim(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("sidePanel"));
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, ClientColors::surface());
    m_panel->setPalette(pal);
    auto* panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(0, 0, std::max(1, px(AppBorder::width())), 0);
    m_scope = new SidePanelHostScope([this](SidePanel k) { switchTo(k); }, [this] { close(); }, m_panel);
    panelColumn->addWidget(m_scope);
    auto* scopeColumn = new QVBoxLayout(m_scope);
    scopeColumn->setContentsMargins(0, 0, 0, 0);
    m_navigator = new core::Navigator(nullptr, m_scope);
    m_navigator->setObjectName(QStringLiteral("sidePanelNavigator"));
    scopeColumn->addWidget(m_navigator);

    // The navigator's single page: title bar, content, tab strip.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("sidePanelPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleBar = new QWidget(page);
    titleBar->setObjectName(QStringLiteral("sidePanelTitleBar"));
    titleBar->setFixedHeight(px(48));
    auto* titleRow = new QHBoxLayout(titleBar);
    ui::padding(titleRow, 16, 0, 8, 0);
    auto* title = new ElidedLabel(sidePanelTitle(m_current), titleBar);
    ui::TextStyle::of(15, 600, ClientColors::textPrimary()).apply(title);
    title->setObjectName(QStringLiteral("sidePanelTitle"));
    m_title = title;
    titleRow->addWidget(title, 1);
    auto* closeButton = new AppCloseButton([this] { close(); }, QStringLiteral("Chiudi"), titleBar);
    closeButton->setObjectName(QStringLiteral("sidePanelClose"));
    titleRow->addWidget(closeButton);
    column->addWidget(titleBar);
    auto* titleLine = new QWidget(page);
    titleLine->setFixedHeight(std::max(1, px(AppBorder::width())));
    titleLine->setAutoFillBackground(true);
    QPalette linePal = titleLine->palette();
    linePal.setColor(QPalette::Window, AppBorder::color());
    titleLine->setPalette(linePal);
    column->addWidget(titleLine);
    m_content = new QWidget(page);
    m_content->setObjectName(QStringLiteral("sidePanelContent"));
    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);
    m_switcher = new SidePanelSwitcher(m_current, m_container, page);
    column->addWidget(m_switcher);
    m_navigator->pushPage(page);

    m_handle = new PanelResizeHandle(this);

    connect(&desktopSidePanelWidth(), &ObservableWidth::changed, this, [this](double) { layoutParts(); });
    connect(&desktopShownSidebarWidth(), &ObservableWidth::changed, this, [this](double) {
        if (auto* host = qobject_cast<OverlayHost*>(parentWidget())) host->relayout();
    });

    showContent(false, true);
    QVariantAnimation* opening = AppAnim::run(this, kOpenMs, [this](double t) { setOpenProgress(t); }, QEasingCurve::Linear);
    slide(opening);
    if (opening) {
        // The body's deferred work (a dialog of its own) waits for the slide's
        // end and starts after that last frame, in a turn of its own.
        m_scope->setSlidingIn(true);
        connect(opening, &QVariantAnimation::finished, m_scope, [this] {
            const auto inPlace = [this] {
                if (!m_closing) m_scope->setSlidingIn(false);
            };
            // After the frame that shows the panel in place (the live page
            // under the dim again), in a turn of its own so that what follows
            // does not add to that frame; without a frame soon, a moment later.
            ui::afterNextPaintOf(m_panel, m_scope, inPlace);
            m_panel->update();
        });
    }
}

SidePanelHostView::~SidePanelHostView() {
    delete m_backdrop.data();
    if (globalSlot() == this) globalSlot() = nullptr;
    m_closeState->slot.complete(std::nullopt);
}

QString SidePanelHostView::contentKey() const { return sidePanelName(m_current) + QLatin1Char('/') + sidePanelChatKey(m_chat); }

QCoro::Task<void> SidePanelHostView::closed() const {
    const auto state = m_closeState;
    co_await state->slot.wait();
}

double SidePanelHostView::panelWidth() const {
    const double s = desktopShownSidebarWidth().value();
    const double windowWidth = s + WindowMetrics::logicalWidth(this);
    return sidePanelWidthFor(desktopSidePanelWidth().value(), windowWidth, s);
}

void SidePanelHostView::dragWidthBy(double dx) {
    const double s = desktopShownSidebarWidth().value();
    const double windowWidth = s + WindowMetrics::logicalWidth(this);
    const double next = sidePanelWidthFor(panelWidth() + dx, windowWidth, s);
    if (next == desktopSidePanelWidth().value()) return;
    desktopSidePanelWidth().setValue(next);
    try {
        if (auto prefs = m_container.read(prefsProvider)) prefs->setDouble(QStringLiteral("desktop_side_panel_width"), next);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[SidePanel] width not stored: ") + QString::fromUtf8(e.what()));
    }
}

void SidePanelHostView::switchTo(SidePanel kind) {
    if (m_closing || kind == m_current) return;
    if (kind == SidePanel::chat && !m_chat) kind = SidePanel::messaggi;
    if (kind == m_current) return;
    m_previous = m_current;
    m_current = kind;
    showContent(true, indexOf(m_current) > indexOf(*m_previous));
}

void SidePanelHostView::openChat(const QJsonObject& conversation) {
    if (m_closing) return;
    if (m_current == SidePanel::chat && sidePanelChatKey(m_chat) == sidePanelChatKey(conversation)) return;
    const bool wasChat = m_current == SidePanel::chat;
    m_chat = conversation;
    m_previous = m_current;
    m_current = SidePanel::chat;
    // A new conversation while one is shown comes from the left.
    showContent(true, !wasChat && indexOf(SidePanel::chat) > indexOf(*m_previous));
}

void SidePanelHostView::showContent(bool animate, bool forward) {
    m_lastForward = forward;
    m_title->setFullText(sidePanelTitle(m_current));
    m_switcher->setShown(m_current);
    QVariantMap values{{QStringLiteral("docked"), true}, {QStringLiteral("kind"), sidePanelName(m_current)}};
    if (m_current == SidePanel::chat && m_chat) values.insert(QStringLiteral("chat"), m_chat->toVariantMap());
    if (m_current == SidePanel::sfide) values.insert(QStringLiteral("embedded"), true);
    QWidget* next = SurfaceViews::buildOrNeutral(sidePanelBodyName(m_current), sidePanelTitle(m_current), values,
                                                 m_container);
    next->setParent(m_content);
    next->setProperty("sidePanelContentKey", contentKey());
    static_cast<QVBoxLayout*>(m_content->layout())->addWidget(next);
    QWidget* old = m_body;
    m_body = next;
    next->show();
    if (old) {
        if (animate) runPageTransition(m_content, old, next, forward ? QStringLiteral("forward") : QStringLiteral("back"), false);
        m_content->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

void SidePanelHostView::close() {
    if (m_closing) return;
    m_closing = true;
    auto finish = [this] {
        const auto done = onClosed;
        onClosed = nullptr;
        m_closeState->slot.complete(std::nullopt);
        if (done) done();
    };
    QVariantAnimation* a = AppAnim::run(this, kOpenMs, [this](double t) { setOpenProgress(1.0 - t); },
                                        QEasingCurve::Linear);
    if (!a) {
        finish();
        return;
    }
    connect(a, &QVariantAnimation::finished, this, finish);
    slide(a);
}

void SidePanelHostView::slide(QVariantAnimation* motion) {
    dropBackdrop();
    m_slide = motion;
    if (!motion) return;
    // At the slide's end the page under the dim is drawn live again.
    connect(motion, &QVariantAnimation::finished, this, [this, motion] {
        if (m_slide == motion) dropBackdrop();
    });
}

bool SidePanelHostView::isSliding() const { return m_slide && m_slide->state() == QAbstractAnimation::Running; }

void SidePanelHostView::dropBackdrop() {
    static_cast<PanelScrim*>(m_scrim)->dimDrawnBelow = false;
    if (!m_backdrop) return;
    delete m_backdrop.data();
    m_scrim->update();
}

void SidePanelHostView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    dropBackdrop();
}

// The backdrop of a slide: the picture of what the window shows under its
// overlay where the panel's view lies, taken once at the slide's first step
// (the panel's first frame, in the turn that built it, draws the page live
// and nothing of the view yet, so the picture is copied from that frame) and
// again, drawn, when the view moves or changes its size.
void SidePanelHostView::placeBackdrop() {
    if (!isSliding() || !isVisible()) return;
    auto* host = qobject_cast<OverlayHost*>(parentWidget());
    QWidget* area = host ? host->area() : nullptr;
    if (!area || host->parentWidget() != area || size().isEmpty()) return;
    const QRect box(host->mapTo(area, geometry().topLeft()), size());
    auto* scrim = static_cast<PanelScrim*>(m_scrim);
    if (!m_backdrop || m_backdrop->geometry() != box) {
        delete m_backdrop.data();
        // Until a frame has drawn any of the view, the window's drawn image
        // holds the page where the view lies: copied from there, the page is
        // not drawn once more in the slide's first step.
        QPixmap under;
        if (!scrim->drawnLit && !shownOver(this)) under = ui::pictureWithout(this, false);
        if (under.isNull()) under = ui::pictureBelow(host, box);
        auto* backdrop = new PanelBackdrop(area, std::move(under), box);
        backdrop->stackUnder(host);
        backdrop->show();
        m_backdrop = backdrop;
    }
    auto* backdrop = static_cast<PanelBackdrop*>(m_backdrop.data());
    scrim->dimDrawnBelow = true;
    backdrop->opacity = scrim->opacity;
    backdrop->panelRight = scrim->panelRight;
    backdrop->update();
}

void SidePanelHostView::setOpenProgress(double t) {
    m_open = std::clamp(t, 0.0, 1.0);
    // Under the still picture of a window opened over it (the settings
    // window opened as the panel closes) no frame shows the panel: it is
    // neither moved nor given a backdrop, and goes at the slide's end.
    if (auto* host = qobject_cast<OverlayHost*>(parentWidget()); host && isSliding() && host->heldStillAbove(this)) return;
    layoutParts();
    if (isSliding()) placeBackdrop();
}

void SidePanelHostView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
    if (m_backdrop) placeBackdrop();
}

void SidePanelHostView::layoutParts() {
    const int w = px(panelWidth());
    // Opening: ease-out cubic; closing: ease-in cubic (the same path backwards).
    const double e = m_closing ? QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_open)
                               : QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_open);
    const int x = int(std::lround(-(1.0 - e) * w));
    m_panel->setGeometry(x, 0, w, height());
    auto* scrim = static_cast<PanelScrim*>(m_scrim);
    scrim->setGeometry(rect());
    scrim->opacity = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_open);
    scrim->panelRight = x + w;
    scrim->update();
    m_handle->setGeometry(x + w - px(5), 0, px(10), height());
    m_handle->raise();
}

bool SidePanelHostView::focusNextPrevChild(bool next) {
    // Tab stays inside the panel.
    QWidget* start = QApplication::focusWidget();
    if (!start || !m_panel->isAncestorOf(start)) start = m_panel;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != m_panel && m_panel->isAncestorOf(w) && w->isVisibleTo(m_panel) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

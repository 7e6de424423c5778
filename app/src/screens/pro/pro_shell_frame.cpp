/*
 * Draws the frame around the pages of the owner, staff and nutritionist consoles: a sidebar in a
 * wide window, a floating bottom bar with round icons in a narrow one. A ProShellConfig holds what
 * differs between the roles, and applyLayout builds either bar from it the first time the window
 * has that width, then keeps it and only hides it. Presses go through goTo or pushLocation to the
 * navigation shell and its router, whose signals come back to markCurrent and applyLayout.
 * Entries, branches, sidebar items and tabs share one numbering from 0, so an entry's position in
 * the config decides which branch it opens. The registration at the end ties the page names to the
 * configs before main runs.
 */
#include "screens/pro/pro_shell_frame.h"
#include "providers/self_profile_provider.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "screens/shell/page_registry.h"
#include "services/fiscal_auto_print_service.h"
#include "screens/shell/shell_parts.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_routes.h"
#include "widgets/glass.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/receipts/fiscal_auto_print_starter.h"
#include "widgets/shell/notification_intent_listener.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"
#include "config/window_metrics.h"

#include <algorithm>
#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QStackedLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sidebar's background and right border.
class SidebarSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::sidebar());
        // The border is never thinner than 1, whatever width the theme gives. In a 280 wide
        // sidebar with a border of 1 the strip starts at x = 279 and covers the background's last
        // column.
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF(width() - w, 0, w, height()), AppBorder::color());
    }
};

// Goes through the shell's router, so the location changes and markCurrent can mark an entry for
// it. Without a shell or a router the press does nothing.
void pushLocation(ProShellFrame& frame, const QString& location) {
    if (core::StatefulNavigationShell* shell = frame.shell()) {
        if (core::Router* router = shell->router()) router->push(location);
    }
}

// Presents the page on the root navigator instead of the shell's router, so no location is given
// for it.
void pushSurface(ProShellFrame& frame, const QString& view, const QString& title) {
    presentRoute(rootNavigator(), AppAnim::pageRoute(surfacePage(view, title, {}, frame.container())));
}

}  // namespace

// --- the four consoles -----------------------------------------------------------

ProShellConfig ProShellConfig::owner() {
    ProShellConfig c;
    // The role is more than a label: it names the frame's object and, for "owner" and "staff",
    // turns on the fiscal receipt printing.
    c.role = QStringLiteral("owner");
    c.roleLabel = QStringLiteral("Owner");
    // The order must follow the shell's branches: the entry at position i opens branch i, so CRM
    // is branch 1 and Profilo branch 5.
    c.entries = {{QStringLiteral("Dashboard"), NavIcons::dashboard, {}},
                 {QStringLiteral("CRM"), NavIcons::crm, {}},
                 {QStringLiteral("Strutture"), NavIcons::building, {}},
                 {QStringLiteral("Corsi"), NavIcons::courses, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Profilo"), NavIcons::user, QStringLiteral("profile")}};
    // The last field of an extra is the location under which markCurrent selects it. "Agenda team"
    // has none and so is never shown as current; "Turni" is current under "/owner/shifts".
    c.extras = {{QStringLiteral("Agenda team"), NavIcons::agenda,
                 [](ProShellFrame& f) { pushSurface(f, QStringLiteral("TeamAgendaScreen"), QStringLiteral("Agenda team")); }},
                {QStringLiteral("Turni"), AppIcons::calendarPending,
                 [](ProShellFrame& f) { pushLocation(f, QStringLiteral("/owner/shifts")); }, QStringLiteral("/owner/shifts")}};
    // The owner's settings are a location of their own and not a branch, so goTo is not involved
    // and the side panel has to be closed here.
    c.openSettings = [](ProShellFrame& f) {
        closeSidePanelHost();
        pushLocation(f, QStringLiteral("/owner/settings"));
    };
    c.quickConversations = 2;
    // Pages under this location belong to a branch, yet markCurrent leaves its entry unselected
    // there.
    c.unmarkedUnder = QStringLiteral("/owner/facilities/spazi");
    return c;
}

ProShellConfig ProShellConfig::staff() {
    ProShellConfig c;
    c.role = QStringLiteral("staff");
    c.roleLabel = QStringLiteral("Staff");
    c.entries = {{QStringLiteral("Utenti"), AppIcons::users, {}},
                 {QStringLiteral("Documenti"), NavIcons::documents, QStringLiteral("sticky-note")},
                 {QStringLiteral("Corsi"), NavIcons::courses, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Impostazioni"), AppIcons::setting, QStringLiteral("setting")}};
    // The settings have the account card; the sidebar lists the other four.
    c.sidebarBranches = 4;
    // Puts "Notifiche" and "Messaggi" above the extras in the sidebar; the extras are added at one
    // of two places, never at both.
    c.inboxBeforeExtras = true;
    c.extras = {{QStringLiteral("Agenda team"), NavIcons::agenda,
                 [](ProShellFrame& f) {
                     closeSidePanelHost();
                     pushSurface(f, QStringLiteral("TeamAgendaScreen"), QStringLiteral("Agenda team"));
                 }},
                {QStringLiteral("Turni"), AppIcons::calendarPending,
                 [](ProShellFrame& f) {
                     closeSidePanelHost();
                     pushLocation(f, QStringLiteral("/owner/shifts"));
                 },
                 QStringLiteral("/owner/shifts")}};
    // 4 is the position of "Impostazioni" in the entries above and must move with it. The sidebar
    // does not list that entry, so in a wide window the account card is the way to it. goTo closes
    // the side panel itself.
    c.openSettings = [](ProShellFrame& f) { f.goTo(4); };
    return c;
}

ProShellConfig ProShellConfig::nutritionist() {
    ProShellConfig c;
    c.role = QStringLiteral("nutritionist");
    c.roleLabel = QStringLiteral("Nutrizionista");
    // Only the round icons of the narrow layout read this; the sidebar's counts do not depend on
    // it.
    c.fullCounts = true;
    c.entries = {{QStringLiteral("Clienti"), NavIcons::dashboard, {}},
                 {QStringLiteral("Agenda"), NavIcons::agenda, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Profilo"), NavIcons::user, QStringLiteral("profile")}};
    // Adds the "Richieste" item with its live count to the sidebar; the bottom bar has no
    // counterpart.
    c.pendingRequests = true;
    c.openSettings = [](ProShellFrame& f) {
        closeSidePanelHost();
        // 3 is the position of "Profilo" in the entries above; inserting an entry before it means
        // changing this number too.
        f.goTo(3);
    };
    return c;
}

// --- frame -----------------------------------------------------------------------

ProShellFrame::ProShellFrame(core::StatefulNavigationShell& shell, core::ProviderContainer& container,
                             ProShellConfig config, QWidget* parent)
    : QWidget(parent), m_shell(&shell), m_container(container), m_config(std::move(config)) {
    setObjectName(QStringLiteral("proShell_") + m_config.role);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page column and the sidebar sit in this widget's row layout. The bottom bar, the icon
    // tray and the page cover are its children outside that layout, so applyLayout has to place
    // them by hand.
    m_body = new QWidget();
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pageColumn = new QVBoxLayout();
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    m_pageColumn->addWidget(shell.branchContainer(), 1);
    row->addLayout(m_pageColumn, 1);
    // The listener is given m_body and goes into the outer layout in its place.
    outer->addWidget(new NotificationIntentListener(container, m_body, this));
    // The hand-placed widgets follow the geometry of these two, which can change without the frame
    // itself being resized, for example when a banner pushes the page down.
    m_body->installEventFilter(this);
    shell.branchContainer()->installEventFilter(this);
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int i) {
        markCurrent(i);
        applyLayout();
    });
    // A page pushed over a branch's first page has its own top bar: the round icons stand aside.
    // (A navigator's pages are the widgets of its stacked layout; a go to
    // another location may replace them without another current one.)
    for (int i = 0; i < shell.branchCount(); ++i) {
        if (auto* pages = qobject_cast<QStackedLayout*>(shell.branchNavigator(i)->layout()))
            connect(pages, &QStackedLayout::currentChanged, this, [this] { applyLayout(); });
    }
    if (core::Router* router = shell.router()) connect(router, &core::Router::locationChanged, this, [this] { applyLayout(); });
    // The desk prints the gym's pending fiscal receipts while the console is open.
    if ((m_config.role == QLatin1String("owner") || m_config.role == QLatin1String("staff")) && fiscalAutoPrintStarter()) {
        // The callback can be called after the frame is gone; the QPointer is null by then, where
        // a captured `this` would dangle.
        QPointer<ProShellFrame> self(this);
        m_fiscal = fiscalAutoPrintStarter()(container, [self](const FiscalAutoPrintEvent& e) {
            reportFiscalAutoPrintEvent(self, e);
        });
    }
    const bool extraHasLocation = std::any_of(m_config.extras.begin(), m_config.extras.end(),
                                              [](const ProShellExtra& e) { return !e.location.isEmpty(); });
    // These marks depend on the location and not just on the branch: going from
    // "/owner/facilities" to "/owner/facilities/spazi" can leave the branch index as it was, so
    // currentIndexChanged alone would not update them.
    if (!m_config.unmarkedUnder.isEmpty() || extraHasLocation) {
        if (core::Router* router = shell.router()) {
            connect(router, &core::Router::locationChanged, this, [this] {
                if (m_shell) markCurrent(m_shell->currentIndex());
            });
        }
    }
}

// The shown width is a value shared outside the frame, and a narrow window leaves it at 0. It is
// put back to the full width so that the 0 does not outlast this frame.
ProShellFrame::~ProShellFrame() { desktopShownSidebarWidth().setValue(kProSidebarWidth); }

// Measures the whole window, not the frame, so a panel that narrows the frame does not switch the
// layout.
bool ProShellFrame::isWide() const { return WindowMetrics::logicalWidth(window()) >= kWideMin; }

// Depth 1 is the branch's first page alone; from 2 on a page lies over it.
bool ProShellFrame::showsPushedPage() const {
    if (!m_shell) return false;
    const core::Navigator* navigator = m_shell->branchNavigator(m_shell->currentIndex());
    return navigator && navigator->depth() > 1;
}

void ProShellFrame::goTo(int index) {
    closeSidePanelHost();
    if (!m_shell) return;
    // The second argument is true only when the entry pressed is the branch already shown, so a
    // second press is told apart from a change of branch.
    m_shell->goBranch(index, index == m_shell->currentIndex());
}

// Selects at most one entry. A matching extra wins over the branch, and -1 matches no position, so
// it clears a whole row. Bars not built yet have empty lists and are simply passed over;
// applyLayout calls this again once they exist.
void ProShellFrame::markCurrent(int index) {
    // Under the unmarked location (a child page of a branch) no entry is current.
    if (!m_config.unmarkedUnder.isEmpty() && m_shell && m_shell->router() &&
        m_shell->router()->location().startsWith(m_config.unmarkedUnder))
        index = -1;
    // A fixed entry's own location: that entry is the current one.
    const QString location = m_shell && m_shell->router() ? m_shell->router()->location() : QString();
    // Matches whole path segments: "/owner/shifts", "/owner/shifts/7" and "/owner/shifts?day=2"
    // are under "/owner/shifts", "/owner/shiftsarchive" is not. An empty prefix matches nothing,
    // which keeps extras without a location out.
    const auto under = [&location](const QString& prefix) {
        return !prefix.isEmpty() && (location == prefix || location.startsWith(prefix + QLatin1Char('/')) ||
                                     location.startsWith(prefix + QLatin1Char('?')));
    };
    // The first matching extra wins, so of two nested locations the longer one would have to come
    // first in the config.
    int extra = -1;
    for (int i = 0; i < m_config.extras.size() && extra < 0; ++i)
        if (under(m_config.extras[i].location)) extra = i;
    if (extra >= 0) index = -1;
    // m_extraItems has the order of m_config.extras, because the sidebar appends one item per
    // extra as it goes through them; the index is valid for both.
    for (int i = 0; i < m_extraItems.size(); ++i) m_extraItems[i]->setSelected(i == extra);
    for (int i = 0; i < m_navItems.size(); ++i) m_navItems[i]->setSelected(i == index);
    for (int i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setSelected(i == index);
}

// No list at all means every branch is visible, while an empty list hides them all.
bool ProShellFrame::isVisibleBranch(int index) const { return !m_visible || m_visible->contains(index); }

void ProShellFrame::setVisibleBranches(std::optional<QList<int>> branches) {
    // An unchanged set costs no new layout, so callers may pass the same rights repeatedly.
    if (branches == m_visible) return;
    m_visible = std::move(branches);
    applyVisibility();
}

void ProShellFrame::setComposeShown(bool shown) {
    if (shown == m_composeShown) return;
    m_composeShown = shown;
    applyVisibility();
}

void ProShellFrame::setFloatingIconsShown(bool shown) {
    if (shown == m_iconsShown) return;
    m_iconsShown = shown;
    applyLayout();
}

// Safe to call before either bar exists. The bars are built with every entry, so it must also run
// right after building, or entries hidden earlier would show.
void ProShellFrame::applyVisibility() {
    for (int i = 0; i < m_navItems.size(); ++i) m_navItems[i]->setVisible(isVisibleBranch(i));
    for (int i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setVisible(isVisibleBranch(i));
    if (m_composeItem) m_composeItem->setVisible(m_composeShown);
    if (m_composeIcon) m_composeIcon->setVisible(m_composeShown);
    // Showing or hiding the compose icon changes the tray's width, and applyLayout places the tray
    // by its size from the right edge.
    if (m_icons) m_icons->adjustSize();
    applyLayout();
}

// The compose control to point at in the current layout, or null when it was not built or is not
// on screen, as when a pushed page hides the icon tray. Callers have to handle null.
QWidget* ProShellFrame::composeAnchor() const {
    QWidget* anchor = isWide() ? static_cast<QWidget*>(m_composeItem) : static_cast<QWidget*>(m_composeIcon);
    return anchor && anchor->isVisible() ? anchor : nullptr;
}

QList<ShellFloatingIcon*> ProShellFrame::floatingIconList() const {
    return m_icons ? m_icons->findChildren<ShellFloatingIcon*>() : QList<ShellFloatingIcon*>();
}

// The frame takes the banner over: the previous one is discarded as soon as another, or null, is
// set. Passing the current one again changes nothing.
void ProShellFrame::setPageBanner(QWidget* banner) {
    if (m_banner == banner) return;
    if (m_banner) ui::discard(m_banner);
    m_banner = banner;
    // Position 0 is above the branch container, which shrinks by the banner's height since it
    // holds the column's stretch.
    if (m_banner) m_pageColumn->insertWidget(0, m_banner);
}

// Unlike the banner, the cover lies over the page and takes no room from it. The previous cover is
// discarded; null just removes it.
void ProShellFrame::setPageCover(QWidget* cover) {
    if (m_cover == cover) return;
    if (m_cover) ui::discard(m_cover);
    m_cover = cover;
    if (m_cover) {
        m_cover->setParent(m_body);
        // setParent leaves a widget hidden, so it has to be shown explicitly.
        m_cover->show();
    }
    applyLayout();
}

void ProShellFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

bool ProShellFrame::eventFilter(QObject* watched, QEvent* event) {
    const bool page = m_shell && watched == m_shell->branchContainer();
    // Only reacts and never consumes the event, so the watched widgets still handle their own
    // resize and move.
    if ((watched == m_body || page) && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) applyLayout();
    return QWidget::eventFilter(watched, event);
}

void ProShellFrame::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    applyLayout();
}

// Brings both bars, the cover, the tray and the marks in line with the window's width. It is
// called on resizes, navigation and changes of visibility, so it must give the same result when
// repeated.
void ProShellFrame::applyLayout() {
    const bool wide = isWide();
    // A focus in the sidebar or the bottom bar as it goes is handed to the
    // other's entry of the page shown, as a click would put it: left to Qt,
    // it would be passed on as if Tab were pressed, and the keyboard's ring
    // drawn on a window that was only resized.
    QWidget* focus = QApplication::focusWidget();
    QWidget* going = wide ? m_bottom : static_cast<QWidget*>(m_sidebar);
    // Has to be worked out before anything is hidden: afterwards isVisible is false and Qt has
    // already moved the focus. A bar not built yet is null and hands nothing over.
    const bool handOver = focus && going && going->isVisible() && going->isAncestorOf(focus);
    if (handOver) focus->clearFocus();
    // applyVisibility calls applyLayout again, so m_sidebar must be set before it; that inner call
    // then finds the sidebar and does not build another. The bottom bar below relies on the same
    // order.
    if (wide && !m_sidebar) {
        m_sidebar = buildSidebar();
        static_cast<QHBoxLayout*>(m_body->layout())->insertWidget(0, m_sidebar);
        applyVisibility();
    }
    if (!wide && !m_bottom) {
        m_bottom = buildBottomBar();
        applyVisibility();
    }
    if (m_sidebar) m_sidebar->setVisible(wide);
    // Others read the room the sidebar takes from here; in a narrow window that is 0.
    desktopShownSidebarWidth().setValue(wide ? kProSidebarWidth : 0);
    if (m_cover && m_shell) {
        // Cover and branch container are both children of m_body, so the geometry can be copied
        // without mapping. It is raised before the bar and the tray, which therefore stay above
        // it.
        m_cover->setGeometry(m_shell->branchContainer()->geometry());
        m_cover->raise();
    }
    if (m_bottom) {
        m_bottom->setVisible(!wide);
        // buildBottomBar creates the tray together with the bar, so the test of m_bottom covers
        // m_icons too.
        m_icons->setVisible(!wide && m_iconsShown && !showsPushedPage());
        if (!wide) {
            // The bar is pinned to the bottom edge over the page: with a bar of 80 in a body 800
            // high it starts at y = 720.
            const int h = px(AppBottomNav::kBarHeight);
            m_bottom->setGeometry(0, m_body->height() - h, m_body->width(), h);
            m_bottom->raise();
            // The tray's own margin is taken off the distances: 16 - 5 = 11 and 12 - 5 = 7. At
            // scale 1, in a body 400 wide, a tray of 150 starts at 400 - 11 - 150 = 239.
            const QSize s = m_icons->sizeHint();
            // The icons 16 from the right and 12 from the top (the tray's margin is 5).
            m_icons->setGeometry(m_body->width() - px(11) - s.width(), px(7), s.width(), s.height());
            m_icons->raise();
        }
    }
    // Bars built or shown in this call have not had their marks set for the current location yet.
    if (m_shell) markCurrent(m_shell->currentIndex());
    if (handOver && m_shell) {
        // Runs after the bars were switched, since an entry in a hidden bar would fail the
        // visibility test. The index is checked against the list because the sidebar may have
        // fewer items than there are branches: the staff's branch 4 has none, and the focus then
        // stays cleared.
        const int i = m_shell->currentIndex();
        QWidget* entry = nullptr;
        if (wide && i >= 0 && i < m_navItems.size()) entry = m_navItems[i];
        if (!wide && i >= 0 && i < m_tabs.size()) entry = m_tabs[i];
        if (entry && entry->isVisibleTo(window())) entry->setFocus(Qt::OtherFocusReason);
    }
}

// Called once per frame, by applyLayout. Entries, compose and quick conversations go in the part
// that scrolls; extras, inbox, sign-out and the account card go below it and stay in place.
QWidget* ProShellFrame::buildSidebar() {
    auto* bar = new SidebarSurface(m_body);
    bar->setObjectName(QStringLiteral("proSidebar"));
    bar->setFixedWidth(px(kProSidebarWidth));
    const SidebarMenuColumns menu = sidebarMenuColumns(bar);
    QVBoxLayout* column = menu.outer;
    QWidget* top = menu.top;
    QVBoxLayout* topColumn = menu.topColumn;
    // A negative number lists every entry, and a larger one is cut to what exists. The staff
    // console has 5 entries and 4 here, so min(4, 5) = 4 are listed.
    const int listed = m_config.sidebarBranches < 0 ? int(m_config.entries.size())
                                                    : std::min(m_config.sidebarBranches, int(m_config.entries.size()));
    for (int i = 0; i < listed; ++i) {
        const ProShellEntry& e = m_config.entries[i];
        SidebarNavItem::Options o;
        o.iconName = e.iconName;
        o.glyph = e.glyph;
        auto* item = new SidebarNavItem(e.label, m_shell && i == m_shell->currentIndex(), [this, i] { goTo(i); }, o, top);
        item->setObjectName(QStringLiteral("proNav%1").arg(i));
        m_navItems.append(item);
        topColumn->addWidget(item);
    }
    if (m_config.compose) {
        SidebarNavItem::Options co;
        co.glyph = AppIcons::add;
        co.circled = true;
        co.color = AppColors::primary();
        m_composeItem = new SidebarNavItem(QStringLiteral("Crea"), false, [this] { m_config.compose(*this); }, co, top);
        m_composeItem->setObjectName(QStringLiteral("proCompose"));
        topColumn->addWidget(m_composeItem);
    }
    // Starts empty with its layout ready; showChats fills it when the conversations watched below
    // arrive.
    m_chats = new QWidget(top);
    auto* chatColumn = new QVBoxLayout(m_chats);
    chatColumn->setContentsMargins(0, 0, 0, 0);
    chatColumn->setSpacing(px(2));
    topColumn->addWidget(m_chats);
    topColumn->addStretch();
    // The stretch of 1 gives the menu the spare height, which pushes what is added after it to the
    // bottom.
    column->addWidget(sidebarScrollArea(top, bar), 1);

    auto addExtras = [this, bar, column] {
        for (const ProShellExtra& extra : m_config.extras) {
            SidebarNavItem::Options o;
            o.glyph = extra.glyph;
            // Copied so that the item's callback does not hold a reference to the loop's extra.
            auto action = extra.action;
            auto* item = new SidebarNavItem(extra.label, false, [this, action] { action(*this); }, o, bar);
            // The name takes the list's size before the append, so the first extra is "proExtra0".
            item->setObjectName(QStringLiteral("proExtra%1").arg(m_extraItems.size()));
            m_extraItems.append(item);
            column->addWidget(item);
        }
    };
    if (!m_config.inboxBeforeExtras) addExtras();
    if (m_config.pendingRequests) {
        SidebarNavItem::Options o;
        o.iconName = QStringLiteral("calendar");
        auto* requests = new SidebarNavItem(AppLang::t(QStringLiteral("Richieste")), false,
                                            [this] { showTrainerRequestsPanel(this, m_container); }, o, bar);
        requests->setObjectName(QStringLiteral("proRequests"));
        watchPendingRequestsCount(m_container, requests, [requests](int n) { requests->setCount(n); });
        column->addWidget(requests);
    }
    SidebarNavItem::Options no;
    no.iconName = QStringLiteral("notification");
    auto* notifications = new SidebarNavItem(AppLang::t(QStringLiteral("Notifiche")), false,
                                             [this] { showNotificationsSheet(this, m_container); }, no, bar);
    notifications->setObjectName(QStringLiteral("proNotifications"));
    SidebarNavItem::Options mo;
    mo.iconName = QStringLiteral("send");
    auto* messages = new SidebarNavItem(AppLang::t(QStringLiteral("Messaggi")), false,
                                        [this] { showConversationsSheet(this, m_container); }, mo, bar);
    messages->setObjectName(QStringLiteral("proMessages"));
    column->addWidget(notifications);
    column->addWidget(messages);
    watchUnreadCounts(m_container, bar, [notifications, messages](int n, int m) {
        notifications->setCount(n);
        messages->setCount(m);
    });
    if (m_config.inboxBeforeExtras) addExtras();
    column->addWidget(new VeylaSidebarItem([this] { showVeylaPanel(this, m_container); }, bar));
    SidebarNavItem::Options out;
    out.glyph = NavIcons::logout;
    out.color = ClientColors::danger();
    auto* signOut = new SidebarNavItem(AppLang::t(QStringLiteral("Esci")), false,
                                       [this] { runSignOut(this, m_container); }, out, bar);
    signOut->setObjectName(QStringLiteral("shellSignOut"));
    column->addWidget(signOut);
    column->addSpacing(px(6));
    auto* account = new SidebarAccountCard(m_container.read(currentUserProvider), m_config.roleLabel, m_config.roleLabel,
                                           [this] {
                                               if (m_config.openSettings) m_config.openSettings(*this);
                                           },
                                           bar);
    column->addWidget(account);
    // The gym's name replaces the role label the card was created with, and is read again whenever
    // the user changes.
    m_container.watch(currentUserProvider, account, [this, account](const std::optional<User>& user) {
        account->setUser(user);
        account->setDetail(activeGymName(m_container));
    });
    // The person's name where the backend gives one, in place of the user name.
    m_container.watch(selfPublicProfileProvider, account, [account](const core::AsyncValue<std::optional<QJsonObject>>& v) {
        // Without a loaded profile, or when the name is missing or not a string, the card is given
        // no display name and the user name stands.
        const std::optional<QJsonObject> profile = v.hasValue() ? v.value() : std::nullopt;
        const QJsonValue name = profile ? profile->value(QLatin1String("name")) : QJsonValue();
        account->setDisplayName(name.isString() ? std::optional<QString>(name.toString()) : std::nullopt);
    });

    m_container.watch(conversationsProvider, bar, [this](const core::AsyncValue<QJsonArray>& v) {
        // While there is no value the list is filled from an empty array, so no other case is
        // needed in showChats.
        showChats(v.hasValue() ? v.value() : QJsonArray());
    });
    return bar;
}

void ProShellFrame::showChats(const QJsonArray& list) {
    // The box exists only once the sidebar was built.
    if (!m_chats) return;
    fillQuickConversations(m_chats, list, AppLang::t(QStringLiteral("MESSAGGI RAPIDI")), m_config.quickConversations,
                           [this](const QJsonObject& c) { showChatSheet(this, m_container, c); });
}

// Returns the bar, but also creates the icon tray and sets m_icons, m_tabs and m_composeIcon.
// Neither bar nor tray is in a layout; applyLayout gives them their geometry.
QWidget* ProShellFrame::buildBottomBar() {
    auto* holder = new QWidget(m_body);
    holder->setObjectName(QStringLiteral("proBottomBar"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    // Dialogs stand above the bar.
    OverlayHost::markBottomBar(holder);
    auto* tabs = new QWidget();
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(px(6), 0, px(6), 0);
    row->setSpacing(0);
    // Each tab in the middle of an equal share of the bar: a tab the rights
    // hide takes its share with it, so the others stay evenly apart.
    for (int i = 0; i < m_config.entries.size(); ++i) {
        auto* tab = new BottomNavTab(m_config.entries[i].glyph, m_config.entries[i].label, i, tabs);
        tab->setIconSize(28);
        const bool compact = WindowMetrics::logicalWidth(window()) < AppBottomNav::kCompactWidth;
        tab->setCompact(compact);
        // The width is a minimum that a long label may exceed: at scale 1 a tab with a natural
        // width of 97 gets 97 and not 84, while one of 60 in a compact bar gets 64.
        tab->setFixedWidth(std::max(px(compact ? 64 : 84), tab->naturalWidth()));
        tab->setSelected(m_shell && i == m_shell->currentIndex());
        tab->setOnPressed([this, i] { goTo(i); });
        m_tabs.append(tab);
        row->addWidget(tab, 1, Qt::AlignHCenter);
    }
    GlassPill::Options pill;
    pill.shine = true;
    pill.legibleTint = true;
    pill.shadowRoom = QMargins(px(14), px(10), px(14), px(4));
    auto* glass = new GlassPill(tabs, pill, holder);
    // The pill floats as the client's does: the page's margin from the
    // window's sides and the bar's margin from its bottom edge.
    auto* layout = new QHBoxLayout(holder);
    ui::padding(layout, AppBottomNav::kPageMargin, 0, AppBottomNav::kPageMargin, AppBottomNav::kBottomMargin);
    layout->addWidget(glass);

    auto* tray = new ShellIconTray(m_body);
    m_icons = tray;
    QHBoxLayout* iconRow = tray->row();
    // Without composeOnCompact the action is offered in the sidebar only, and composeAnchor is
    // null in a narrow window.
    if (m_config.compose && m_config.composeOnCompact) {
        m_composeIcon = new ShellFloatingIcon(QStringLiteral("add"), QStringLiteral("Crea"),
                                              [this] { m_config.compose(*this); }, true);
        m_composeIcon->setGlyph(AppIcons::add);
        m_composeIcon->setObjectName(QStringLiteral("proComposeIcon"));
        iconRow->addWidget(m_composeIcon);
    }
    auto* notifications = new ShellFloatingIcon(QStringLiteral("notification"), AppLang::t(QStringLiteral("Notifiche")),
                                                [this] { showNotificationsSheet(this, m_container); });
    notifications->setObjectName(QStringLiteral("proNotificationsIcon"));
    auto* messages = new ShellFloatingIcon(QStringLiteral("conversation-box"), AppLang::t(QStringLiteral("Messaggi")),
                                           [this] { showConversationsSheet(this, m_container); });
    messages->setObjectName(QStringLiteral("proMessagesIcon"));
    notifications->setFullCount(m_config.fullCounts);
    messages->setFullCount(m_config.fullCounts);
    // Created without an action because the action needs the icon itself, as the anchor of the
    // account menu; it is set just below.
    auto* account = new ShellFloatingIcon(QStringLiteral("profile"), AppLang::t(QStringLiteral("Account")), {});
    account->setObjectName(QStringLiteral("proAccountButton"));
    account->setOnPressed([this, account] {
        showAccountMenu(account, m_container, [this] {
            if (m_config.openSettings) m_config.openSettings(*this);
        });
    });
    iconRow->addWidget(notifications);
    iconRow->addWidget(messages);
    iconRow->addWidget(account);
    watchUnreadCounts(m_container, m_icons, [notifications, messages](int n, int m) {
        notifications->setCount(n);
        messages->setCount(m);
    });
    return holder;
}

namespace {

// Exists for its initializer, which runs during static initialization, so the shells are
// registered before any page is asked for. Only pointers to the config functions are stored: no
// config is built this early.
const bool proShellsRegistered = [] {
    const QList<QPair<QString, ProShellConfig (*)()>> shells{
        {QStringLiteral("OwnerHomeScreen"), &ProShellConfig::owner},
        {QStringLiteral("StaffHomeScreen"), &ProShellConfig::staff},
        {QStringLiteral("NutritionistHomeScreen"), &ProShellConfig::nutritionist}};
    for (const auto& [name, config] : shells) {
        // Copies the function pointer out of the structured binding, which refers into a list that
        // is gone when the registration ends.
        auto make = config;
        PageRegistry::registerDefaultShell(name, [make](core::StatefulNavigationShell& shell,
                                                        core::ProviderContainer& c) -> QWidget* {
            // The config is made anew for every frame, so two frames share none. The frame has no
            // parent yet; the caller receives it and places it.
            return new ProShellFrame(shell, c, make());
        });
    }
    return true;
}();

}  // namespace

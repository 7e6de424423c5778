#include "screens/pro/pro_shell_frame.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "screens/page_registry.h"
#include "screens/shell_parts.h"
#include "widgets/app_bottom_nav.h"
#include "widgets/app_routes.h"
#include "widgets/glass.h"
#include "widgets/notification_intent_listener.h"
#include "widgets/side_panel.h"
#include "widgets/sidebar_kit.h"
#include "widgets/surface_openers.h"
#include "config/window_metrics.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPainter>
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
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF(width() - w, 0, w, height()), AppBorder::color());
    }
};

void pushLocation(ProShellFrame& frame, const QString& location) {
    if (core::StatefulNavigationShell* shell = frame.shell()) {
        if (core::Router* router = shell->router()) router->push(location);
    }
}

void pushSurface(ProShellFrame& frame, const QString& view, const QString& title) {
    presentRoute(rootNavigator(), AppAnim::pageRoute(surfacePage(view, title, {}, frame.container())));
}

}  // namespace

// --- the four consoles -----------------------------------------------------------

ProShellConfig ProShellConfig::owner() {
    ProShellConfig c;
    c.role = QStringLiteral("owner");
    c.roleLabel = QStringLiteral("Owner");
    c.entries = {{QStringLiteral("Dashboard"), NavIcons::dashboard, {}},
                 {QStringLiteral("CRM"), NavIcons::crm, {}},
                 {QStringLiteral("Strutture"), NavIcons::building, {}},
                 {QStringLiteral("Corsi"), NavIcons::courses, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Profilo"), NavIcons::user, QStringLiteral("profile")}};
    c.extras = {{QStringLiteral("Agenda team"), NavIcons::agenda,
                 [](ProShellFrame& f) { pushSurface(f, QStringLiteral("TeamAgendaScreen"), QStringLiteral("Agenda team")); }},
                {QStringLiteral("Turni"), AppIcons::calendarPending,
                 [](ProShellFrame& f) { pushLocation(f, QStringLiteral("/owner/shifts")); }}};
    c.openSettings = [](ProShellFrame& f) {
        closeSidePanelHost();
        pushLocation(f, QStringLiteral("/owner/settings"));
    };
    return c;
}

ProShellConfig ProShellConfig::staff() {
    ProShellConfig c;
    c.role = QStringLiteral("staff");
    c.roleLabel = QStringLiteral("Staff");
    c.entries = {{QStringLiteral("Iscritti"), AppIcons::cardEdit, {}},
                 {QStringLiteral("Documenti"), NavIcons::documents, {}},
                 {QStringLiteral("Corsi"), NavIcons::courses, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Impostazioni"), AppIcons::setting, {}}};
    c.openSettings = [](ProShellFrame& f) { f.goTo(4); };
    return c;
}

ProShellConfig ProShellConfig::trainer() {
    ProShellConfig c;
    c.role = QStringLiteral("trainer");
    c.roleLabel = QStringLiteral("Trainer");
    c.entries = {{QStringLiteral("Dashboard"), NavIcons::dashboard, {}},
                 {AppLang::t(QStringLiteral("Schede")), NavIcons::plans, {}},
                 {AppLang::t(QStringLiteral("Corsi")), NavIcons::courses, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {AppLang::t(QStringLiteral("Profilo")), NavIcons::user, QStringLiteral("profile")}};
    c.pendingRequests = true;
    c.openSettings = [](ProShellFrame& f) {
        closeSidePanelHost();
        f.goTo(4);
    };
    return c;
}

ProShellConfig ProShellConfig::nutritionist() {
    ProShellConfig c;
    c.role = QStringLiteral("nutritionist");
    c.roleLabel = QStringLiteral("Nutrizionista");
    c.entries = {{QStringLiteral("Dashboard"), NavIcons::dashboard, {}},
                 {QStringLiteral("Agenda"), NavIcons::agenda, {}},
                 {QStringLiteral("Community"), NavIcons::community, {}},
                 {QStringLiteral("Profilo"), NavIcons::user, QStringLiteral("profile")}};
    c.pendingRequests = true;
    c.openSettings = [](ProShellFrame& f) {
        closeSidePanelHost();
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
    m_body = new QWidget();
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(shell.branchContainer(), 1);
    outer->addWidget(new NotificationIntentListener(container, m_body, this));
    m_body->installEventFilter(this);
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int i) { markCurrent(i); });
}

bool ProShellFrame::isWide() const { return WindowMetrics::logicalWidth(window()) >= kWideMin; }

void ProShellFrame::goTo(int index) {
    closeSidePanelHost();
    if (!m_shell) return;
    m_shell->goBranch(index, index == m_shell->currentIndex());
}

void ProShellFrame::markCurrent(int index) {
    for (int i = 0; i < m_navItems.size(); ++i) m_navItems[i]->setSelected(i == index);
    for (int i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setSelected(i == index);
}

void ProShellFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

bool ProShellFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize) applyLayout();
    return QWidget::eventFilter(watched, event);
}

void ProShellFrame::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    applyLayout();
}

void ProShellFrame::applyLayout() {
    const bool wide = isWide();
    if (wide && !m_sidebar) {
        m_sidebar = buildSidebar();
        static_cast<QHBoxLayout*>(m_body->layout())->insertWidget(0, m_sidebar);
    }
    if (!wide && !m_bottom) m_bottom = buildBottomBar();
    if (m_sidebar) m_sidebar->setVisible(wide);
    if (m_bottom) {
        m_bottom->setVisible(!wide);
        m_icons->setVisible(!wide);
        if (!wide) {
            const int h = px(10 + 72 + 4);
            m_bottom->setGeometry(0, m_body->height() - h, m_body->width(), h);
            m_bottom->raise();
            const QSize s = m_icons->sizeHint();
            m_icons->setGeometry(m_body->width() - px(16) - s.width(), px(12), s.width(), s.height());
            m_icons->raise();
        }
    }
    if (m_shell) markCurrent(m_shell->currentIndex());
}

QWidget* ProShellFrame::buildSidebar() {
    auto* bar = new SidebarSurface(m_body);
    bar->setObjectName(QStringLiteral("proSidebar"));
    bar->setFixedWidth(px(kProSidebarWidth));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(px(10), px(14), px(10), px(12));
    column->setSpacing(px(2));

    auto* top = new QWidget();
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(px(2));
    topColumn->addWidget(new SidebarSectionLabel(QStringLiteral("MENU"), top));
    for (int i = 0; i < m_config.entries.size(); ++i) {
        const ProShellEntry& e = m_config.entries[i];
        SidebarNavItem::Options o;
        o.iconName = e.iconName;
        o.glyph = e.glyph;
        auto* item = new SidebarNavItem(e.label, m_shell && i == m_shell->currentIndex(), [this, i] { goTo(i); }, o, top);
        item->setObjectName(QStringLiteral("proNav%1").arg(i));
        m_navItems.append(item);
        topColumn->addWidget(item);
    }
    m_chats = new QWidget(top);
    auto* chatColumn = new QVBoxLayout(m_chats);
    chatColumn->setContentsMargins(0, 0, 0, 0);
    chatColumn->setSpacing(px(2));
    topColumn->addWidget(m_chats);
    topColumn->addStretch();
    column->addWidget(sidebarScrollArea(top, bar), 1);

    for (const ProShellExtra& extra : m_config.extras) {
        SidebarNavItem::Options o;
        o.glyph = extra.glyph;
        auto action = extra.action;
        column->addWidget(new SidebarNavItem(extra.label, false, [this, action] { action(*this); }, o, bar));
    }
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
    m_container.watch(currentUserProvider, account, [this, account](const std::optional<User>& user) {
        account->setUser(user);
        account->setDetail(activeGymName(m_container));
    });
    m_container.watch(conversationsProvider, bar, [this](const core::AsyncValue<QJsonArray>& v) {
        showChats(v.hasValue() ? v.value() : QJsonArray());
    });
    return bar;
}

void ProShellFrame::showChats(const QJsonArray& list) {
    if (!m_chats) return;
    fillQuickConversations(m_chats, list, AppLang::t(QStringLiteral("MESSAGGI RAPIDI")), 3,
                           [this](const QJsonObject& c) { showChatSheet(this, m_container, c); });
}

QWidget* ProShellFrame::buildBottomBar() {
    auto* holder = new QWidget(m_body);
    holder->setObjectName(QStringLiteral("proBottomBar"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* tabs = new QWidget();
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(px(6), 0, px(6), 0);
    row->setSpacing(0);
    row->addStretch();
    for (int i = 0; i < m_config.entries.size(); ++i) {
        auto* tab = new BottomNavTab(m_config.entries[i].glyph, m_config.entries[i].label, i, tabs);
        tab->setIconSize(28);
        const bool compact = WindowMetrics::logicalWidth(window()) < AppBottomNav::kCompactWidth;
        tab->setCompact(compact);
        tab->setFixedWidth(px(compact ? 64 : 84));  // room for "Impostazioni"
        tab->setSelected(m_shell && i == m_shell->currentIndex());
        tab->setOnPressed([this, i] { goTo(i); });
        m_tabs.append(tab);
        row->addWidget(tab);
        row->addStretch();
    }
    GlassPill::Options pill;
    pill.shine = true;
    pill.legibleTint = true;
    pill.shadowRoom = QMargins(px(14), px(10), px(14), px(4));
    auto* glass = new GlassPill(tabs, pill, holder);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glass);

    m_icons = new QWidget(m_body);
    auto* iconRow = new QHBoxLayout(m_icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(px(8));
    auto* notifications = new ShellFloatingIcon(QStringLiteral("notification"), AppLang::t(QStringLiteral("Notifiche")),
                                                [this] { showNotificationsSheet(this, m_container); });
    auto* messages = new ShellFloatingIcon(QStringLiteral("conversation-box"), AppLang::t(QStringLiteral("Messaggi")),
                                           [this] { showConversationsSheet(this, m_container); });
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

const bool proShellsRegistered = [] {
    const QList<QPair<QString, ProShellConfig (*)()>> shells{
        {QStringLiteral("OwnerHomeScreen"), &ProShellConfig::owner},
        {QStringLiteral("StaffHomeScreen"), &ProShellConfig::staff},
        {QStringLiteral("TrainerHomeScreen"), &ProShellConfig::trainer},
        {QStringLiteral("NutritionistHomeScreen"), &ProShellConfig::nutritionist}};
    for (const auto& [name, config] : shells) {
        auto make = config;
        PageRegistry::registerDefaultShell(name, [make](core::StatefulNavigationShell& shell,
                                                        core::ProviderContainer& c) -> QWidget* {
            return new ProShellFrame(shell, c, make());
        });
    }
    return true;
}();

}  // namespace

/*
 * Frames the trainer's branch pages with navigation: a left sidebar in a wide window, a top bar
 * and bottom bar in a narrow one. The shell's branch container sits on a stage widget, and
 * applyLayout places it and creates each bar the first time its layout is needed. Resizes, shows
 * and branch changes all lead back to applyLayout, so geometry, visibility and the selected entry
 * are worked out in one place. Taps on branch entries end in goTo, and composing ends in compose,
 * which can switch to the community branch. The sidebar and the top bar watch the container for
 * their counts.
 */
#include "screens/trainer/trainer_home_screen.h"
#include "providers/self_profile_provider.h"

#include "widgets/gym/my_shifts_card.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/shell_back.h"
#include "screens/shell/shell_parts.h"
#include "screens/trainer/trainer_branch_container.h"
#include "screens/trainer/trainer_settings_screen.h"
#include "widgets/app_anim.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/shell/notification_intent_listener.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One navigation entry, drawn from either a glyph or a named icon: a row that sets one leaves the
// other empty. The label is source text, not yet translated.
struct TrainerNavEntry {
    std::optional<AppGlyph> glyph;
    QString iconName;
    const char* label;
};

// The five branches, in branch order.
const TrainerNavEntry kTrainerNavEntries[] = {{AppIcons::users, {}, "Utenti"},
                                              {std::nullopt, QStringLiteral("dumbbell"), "Allenamenti"},
                                              {std::nullopt, QStringLiteral("document-copy"), "Corsi"},
                                              {NavIcons::search, {}, "Community"},
                                              {std::nullopt, QStringLiteral("profile"), "Profilo"}};

// Translates at the moment of the call, so the table can stay static. The branch is used as an
// array index without a check: it must be 0 to 4, and the -1 that currentBranch can return must
// not reach it.
QString trainerNavLabel(int branch) { return AppLang::t(QString::fromUtf8(kTrainerNavEntries[branch].label)); }

// The product mark, tinted, as the top bar's first item.
class TrainerLogoMark final : public QWidget {
public:
    // Takes no parent: the layout that receives it reparents it.
    TrainerLogoMark() {
        setObjectName(QStringLiteral("trainerTopBarLogo"));
        setFixedSize(px(30), px(30));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint is read at paint time, so a changed primary colour shows on the next repaint.
        paintNamedIcon(p, QRectF(rect()), QStringLiteral("_logo"), AppColors::primary());
    }
};

}  // namespace

// --- the desktop sidebar -------------------------------------------------------------

class TrainerDesktopSidebar final : public QWidget {
public:
    // Builds two zones in one column: a scrolling part with the branches, the compose entry and
    // the quick chats, then fixed entries below it. The home screen must already have its shell,
    // since the first selection comes from currentBranch.
    TrainerDesktopSidebar(TrainerHomeScreen* home, core::ProviderContainer& container, QWidget* parent)
        : QWidget(parent), m_home(home), m_container(container) {
        setObjectName(QStringLiteral("trainerSidebar"));
        setFixedWidth(px(kProSidebarWidth));
        const SidebarMenuColumns menu = sidebarMenuColumns(this);
        QVBoxLayout* column = menu.outer;
        QWidget* top = menu.top;
        QVBoxLayout* topColumn = menu.topColumn;
        // The index serves as table row, branch number and position in m_nav at once. Reordering
        // the table without the shell's branches would send taps to the wrong page.
        for (int i = 0; i < 5; ++i) {
            SidebarNavItem::Options o;
            o.iconName = kTrainerNavEntries[i].iconName;
            o.glyph = kTrainerNavEntries[i].glyph;
            auto* item = new SidebarNavItem(trainerNavLabel(i), i == home->currentBranch(), [this, i] {
                // An open side panel is closed before the branch changes, so it doesn't stay over
                // the new page.
                closeSidePanelHost();
                m_home->goTo(i);
            }, o, top);
            item->setObjectName(QStringLiteral("trainerNav%1").arg(i));
            m_nav.append(item);
            topColumn->addWidget(item);
        }
        SidebarNavItem::Options co;
        co.glyph = AppIcons::add;
        co.circled = true;
        co.color = AppColors::primary();
        // Left out of m_nav on purpose of selection: markCurrent compares positions with branch
        // numbers, and this entry opens a picker, not a branch.
        m_compose = new SidebarNavItem(AppLang::t(QStringLiteral("Crea")), false, [this] { m_home->_openComposePicker(); }, co, top);
        m_compose->setObjectName(QStringLiteral("trainerCompose"));
        topColumn->addWidget(m_compose);
        // Starts empty and is filled by the conversations watch below. It sits in the scrolling
        // part, so a longer list scrolls and leaves the fixed entries in place.
        m_chats = new QWidget(top);
        m_chats->setObjectName(QStringLiteral("trainerQuickChats"));
        auto* chatColumn = new QVBoxLayout(m_chats);
        chatColumn->setContentsMargins(0, 0, 0, 0);
        chatColumn->setSpacing(px(2));
        topColumn->addWidget(m_chats);
        topColumn->addStretch();
        // The stretch of 1 gives the scroll area the spare height. Widgets added to the outer
        // column after this point therefore stay at the bottom.
        column->addWidget(sidebarScrollArea(top, this), 1);

        // Adds to the outer column, not to the scrolling one, so the order of the calls below is
        // the order on screen. The returned item lets the caller attach a count to it.
        auto entry = [this, column](const char* name, const QString& label, const QString& iconName,
                                    std::optional<AppGlyph> glyph, std::function<void()> tap) {
            SidebarNavItem::Options o;
            o.iconName = iconName;
            o.glyph = glyph;
            o.fullCount = true;
            auto* item = new SidebarNavItem(label, false, std::move(tap), o, this);
            item->setObjectName(QString::fromLatin1(name));
            column->addWidget(item);
            return item;
        };
        SidebarNavItem* notifications =
            entry("trainerNotifications", AppLang::t(QStringLiteral("Notifiche")), QStringLiteral("notification"), std::nullopt,
                  [this] { showNotificationsSheet(this, m_container); });
        SidebarNavItem* messages = entry("trainerMessages", AppLang::t(QStringLiteral("Messaggi")), QStringLiteral("send"),
                                         std::nullopt, [this] { showConversationsSheet(this, m_container); });
        SidebarNavItem* requests = entry("trainerRequests", AppLang::t(QStringLiteral("Richieste")), QStringLiteral("calendar"),
                                         std::nullopt, [this] { showTrainerRequestsPanel(this, m_container); });
        // Closes the side panel first because it leads to the shift planner, while the three
        // entries above open a sheet or panel of their own.
        entry("trainerShifts", AppLang::t(QStringLiteral("Turni")), QString(), AppIcons::calendarPending, [this] {
            closeSidePanelHost();
            m_home->openShifts();
        });
        column->addWidget(new VeylaSidebarItem([this] { showVeylaPanel(this, m_container); }, this));
        column->addSpacing(px(6));
        // The user is read once here for the first display; the watch below keeps the card
        // current.
        m_account = new SidebarAccountCard(m_container.read(currentUserProvider), QStringLiteral("Trainer"),
                                           QStringLiteral("Trainer"), [this] { openAccount(); }, this);
        column->addWidget(m_account);

        watchUnreadCounts(m_container, this, [notifications, messages](int n, int m) {
            notifications->setCount(n);
            messages->setCount(m);
        });
        watchPendingRequestsCount(m_container, requests, [requests](int n) { requests->setCount(n); });
        // The gym name is looked up again whenever the user value arrives, and replaces the
        // "Trainer" text given at construction. A gym change that leaves the user provider silent
        // does not refresh it here.
        m_container.watch(currentUserProvider, m_account, [this](const std::optional<User>& user) {
            m_account->setUser(user);
            m_account->setDetail(activeGymName(m_container));
        });
        SidebarAccountCard* account = m_account;
        // The person's name where the backend gives one, in place of the user name.
        m_container.watch(selfPublicProfileProvider, account, [account](const core::AsyncValue<std::optional<QJsonObject>>& v) {
            // Loading, failure and an absent profile all become "no name", which clears the
            // display name. The same goes for {"name": null} or a missing key, as neither is a
            // string; an empty string still counts as a name and is passed on.
            const std::optional<QJsonObject> profile = v.hasValue() ? v.value() : std::nullopt;
            const QJsonValue name = profile ? profile->value(QLatin1String("name")) : QJsonValue();
            account->setDisplayName(name.isString() ? std::optional<QString>(name.toString()) : std::nullopt);
        });

        m_container.watch(conversationsProvider, this, [this](const core::AsyncValue<QJsonArray>& v) {
            // While the conversations load, or if they fail, an empty array is passed, so the list
            // is refilled with no rows instead of keeping old ones.
            fillQuickConversations(m_chats, v.hasValue() ? v.value() : QJsonArray(), QStringLiteral("MESSAGGI RAPIDI"), 3,
                                   [this](const QJsonObject& c) { showChatSheet(this, m_container, c); });
        });
    }

    // Sets the state of all the branch items, so the previous selection is cleared in the same
    // pass. A branch of -1 matches none and leaves nothing selected.
    void markCurrent(int branch) {
        for (int i = 0; i < m_nav.size(); ++i) m_nav[i]->setSelected(i == branch);
    }
    SidebarNavItem* composeEntry() const { return m_compose; }

private:
    void openAccount() {
        closeSidePanelHost();
        openTrainerSettings(this, m_container);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::sidebar());
        // The separator is at least one pixel wide, so a thin border doesn't vanish after scaling.
        // If pxF gives 0.5, w becomes 1.0, and in a sidebar 240 pixels wide the line covers x from
        // 239 to 240.
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF(width() - w, 0, w, height()), AppBorder::color());
    }

    // Used by the taps without a null check, so the home screen must outlive the sidebar.
    TrainerHomeScreen* m_home;
    core::ProviderContainer& m_container;
    // In branch order; markCurrent depends on it.
    QList<SidebarNavItem*> m_nav;
    SidebarNavItem* m_compose = nullptr;
    QWidget* m_chats = nullptr;
    SidebarAccountCard* m_account = nullptr;
};

// --- the narrow top bar --------------------------------------------------------------

class TrainerTopBar final : public QWidget {
public:
    // Lays out the logo on the left and the icons on the right, pushed apart by the stretch. The
    // counts come from the same watch helpers as the sidebar's, so both layouts follow the same
    // sources.
    TrainerTopBar(TrainerHomeScreen* home, core::ProviderContainer& container, QWidget* parent)
        : QWidget(parent), m_container(container) {
        setObjectName(QStringLiteral("trainerTopBar"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(16), px(8), px(16), px(8));
        row->setSpacing(px(8));
        row->addWidget(new TrainerLogoMark());
        row->addStretch();
        // The icon is created without a parent and gets the bar as its parent when the row takes
        // it. Calls add icons from left to right.
        auto icon = [row](const char* name, const QString& iconName, const QString& tip, std::function<void()> tap) {
            auto* i = new ShellFloatingIcon(iconName, tip, std::move(tap));
            i->setObjectName(QString::fromLatin1(name));
            i->setFullCount(true);
            row->addWidget(i);
            return i;
        };
        ShellFloatingIcon* requests = icon("trainerTopRequests", QStringLiteral("calendar"), AppLang::t(QStringLiteral("Richieste")),
                                           [this] { showTrainerRequestsPanel(this, m_container); });
        ShellFloatingIcon* notifications =
            icon("trainerTopNotifications", QStringLiteral("notification"), AppLang::t(QStringLiteral("Notifiche")),
                 [this] { showNotificationsSheet(this, m_container); });
        ShellFloatingIcon* messages = icon("trainerTopMessages", QStringLiteral("send"), AppLang::t(QStringLiteral("Messaggi")),
                                           [this] { showConversationsSheet(this, m_container); });
        icon("trainerTopVeyla", QStringLiteral("_logo"), QStringLiteral("Veyla"), [this] { showVeylaPanel(this, m_container); });
        watchPendingRequestsCount(m_container, requests, [requests](int n) { requests->setCount(n); });
        watchUnreadCounts(m_container, this, [notifications, messages](int n, int m) {
            notifications->setCount(n);
            messages->setCount(m);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::background());
    }

private:
    core::ProviderContainer& m_container;
};

// --- the shell -----------------------------------------------------------------------

TrainerHomeScreen::TrainerHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_shell(&shell), m_container(container) {
    setObjectName(QStringLiteral("trainerHomeScreen"));
    // Has no parent yet: it is handed to the intent listener, which goes to the back handler, and
    // that one enters the layout. The bars and branch pages are placed on it by hand, so it has no
    // layout of its own.
    m_stage = new QWidget();
    m_stage->setObjectName(QStringLiteral("trainerStage"));
    // The stage is a plain QWidget, so its resizing and background painting are handled in
    // eventFilter.
    m_stage->installEventFilter(this);
    m_branches = shell.branchContainer();
    m_branches->setParent(m_stage);
    auto* intents = new NotificationIntentListener(container, m_stage, this);
    m_back = BackRequestHandler::forConsole(intents, shell, this);
    m_back->setObjectName(QStringLiteral("trainerBackHandler"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_back);
    // The branch decides the selected entry and, in the narrow layout, whether the top bar shows,
    // so a change needs a full layout pass.
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int) { applyLayout(); });
    // The community's pinned showcase is read ahead while the trainer works elsewhere.
    QTimer::singleShot(0, this, [&container] { core::warmRead(container, pinnedShowcaseProvider(QString())); });
}

// The shown sidebar width is shared state, and a narrow layout leaves it at 0. Restoring the
// default keeps that 0 from outliving this screen.
TrainerHomeScreen::~TrainerHomeScreen() { desktopShownSidebarWidth().setValue(kProSidebarWidth); }

// Measures the top-level window, not this widget, so the choice of layout doesn't depend on the
// space the screen itself gets.
bool TrainerHomeScreen::isWide() const { return WindowMetrics::logicalWidth(window()) >= kWideMin; }

// Returns -1 once the shell is gone. Callers then select no sidebar entry, and applyLayout treats
// it as a branch with a top bar.
int TrainerHomeScreen::currentBranch() const { return m_shell ? m_shell->currentIndex() : -1; }

QWidget* TrainerHomeScreen::sidebar() const { return m_sidebar; }

QWidget* TrainerHomeScreen::topBar() const { return m_topBar; }

TrainerBranchContainer* TrainerHomeScreen::branchContainer() const { return qobject_cast<TrainerBranchContainer*>(m_branches); }

// The second argument is true when the branch is already open: on branch 1, goTo(1) calls
// goBranch(1, true), while goTo(3) calls goBranch(3, false). Does nothing without a shell.
void TrainerHomeScreen::goTo(int index) {
    if (!m_shell) return;
    m_shell->goBranch(index, index == m_shell->currentIndex());
}

// The switch to the community branch is passed as a callback, so composeOnCommunity decides when
// it happens.
void TrainerHomeScreen::compose(bool banner) {
    composeOnCommunity(this, m_container, [this] { goTo(kCommunityBranch); }, banner);
}

void TrainerHomeScreen::composePost() { compose(false); }

void TrainerHomeScreen::composeBanner() { compose(true); }

void TrainerHomeScreen::openShifts() { openShiftPlanner(); }

void TrainerHomeScreen::_openComposePicker() {
    QWidget* anchor = m_sidebar ? m_sidebar->composeEntry() : nullptr;
    // The picker needs the sidebar entry as its anchor. In a narrow window the sidebar is hidden
    // or was never created, so nothing opens; the bottom bar's action covers composing there.
    if (!anchor || !anchor->isVisible()) return;
    // The options are kept by the picker, so each one checks that the screen still exists before
    // it composes.
    QPointer<TrainerHomeScreen> self(this);
    QList<ComposeOption> options{{AppIcons::pen, QStringLiteral("Post"), QStringLiteral("Un messaggio nel feed"),
                                  [self] {
                                      if (self) self->composePost();
                                  }},
                                 {AppIcons::megaphone, QStringLiteral("Promo / Evento"),
                                  QStringLiteral("Promo o evento in evidenza in cima alla Palestra"), [self] {
                                      if (self) self->composeBanner();
                                  }}};
    showComposePicker(anchor, std::move(options));
}

// Builds both the real bar and the copy shown over an action layer. With closeMode set, no action
// is attached, so the copy cannot open a second layer.
AppBottomNav* TrainerHomeScreen::buildBottomNav(int selected, bool closeMode, std::function<void(int)> onTab, QWidget* parent) {
    BottomNavSpec spec;
    // Branch 2 has no tab; it is reached through the quick actions. Tabs carry their branch
    // number, not their position, so the third tab stands for branch 3.
    for (int branch : {0, 1, 3, 4}) {
        const TrainerNavEntry& e = kTrainerNavEntries[branch];
        // The tab takes a plain glyph, so entries that have just a named icon pass the users glyph
        // as a filler beside their icon name.
        spec.tabs.append({branch, e.glyph.value_or(AppIcons::users), e.iconName, trainerNavLabel(branch)});
    }
    spec.composeTab = kCommunityBranch;
    spec.idleIcon = AppIcons::chevronUp;
    spec.idleIconSize = 26;
    if (!closeMode) {
        QPointer<TrainerHomeScreen> self(this);
        spec.onAction = [self] {
            if (!self) return;
            // The branch is read at the press, not when the bar is built, because one bar serves
            // all branches: the community gets the compose menu, the others the quick actions.
            if (self->currentBranch() == kCommunityBranch) self->_showComposeMenu();
            else self->_showQuickActions();
        };
    }
    auto* bar = new AppBottomNav(std::move(spec), selected, std::move(onTab), closeMode, parent);
    bar->setObjectName(closeMode ? QStringLiteral("trainerBottomNavCopy") : QStringLiteral("trainerBottomNav"));
    return bar;
}

namespace {

// A layer of actions over the window with the bar's copy on top (none while one is open).
QuickActionsOverlay* openTrainerLayer(TrainerHomeScreen* home, const QString& name, QList<AppBottomNav::FabAction> actions,
                                      std::function<void(const QString&)> onAction) {
    if (AppBottomNav::openQuickActions()) return nullptr;
    // The layer's callbacks can run after the screen is gone, so they all go through this guarded
    // pointer.
    QPointer<TrainerHomeScreen> self(home);
    QuickActionsLayer layer;
    layer.accessibleName = name;
    layer.columns = true;
    layer.actions = std::move(actions);
    layer.onAction = [self, onAction](const QString& key) {
        if (self && onAction) onAction(key);
    };
    layer.onTab = [self](int branch) {
        if (self) self->goTo(branch);
    };
    // Fixed when the layer opens, so the bar's copy shows the same selected tab as the bar beneath
    // it.
    const int selected = home->currentBranch();
    layer.barCopy = [self, selected](AppBottomNav::OnTab closeThenTab, QWidget* parent) -> AppBottomNav* {
        return self ? self->buildBottomNav(selected, true, std::move(closeThenTab), parent) : nullptr;
    };
    return QuickActionsOverlay::open(home, std::move(layer));
}

}  // namespace

// Returns null when a layer is already open. Actions are told apart by their keys, not by their
// translated labels, so the language has no effect on the dispatch.
QuickActionsOverlay* TrainerHomeScreen::_showQuickActions() {
    return openTrainerLayer(this, QStringLiteral("Trainer Quick Actions"),
                     {{AppLang::t(QStringLiteral("Nuovo")), QStringLiteral("add-item"), std::nullopt, QStringLiteral("new")},
                      {AppLang::t(QStringLiteral("Corsi")), QStringLiteral("document-copy"), std::nullopt, QStringLiteral("courses")},
                      {AppLang::t(QStringLiteral("Turni")), QStringLiteral("calendar"), std::nullopt, QStringLiteral("shifts")}},
                     [this](const QString& key) {
                         // The captured this is used after openTrainerLayer has checked that the
                         // screen still exists.
                         if (key == QLatin1String("new")) goTo(1);
                         else if (key == QLatin1String("courses")) goTo(2);
                         else if (key == QLatin1String("shifts")) openShifts();
                     });
}

QuickActionsOverlay* TrainerHomeScreen::_showComposeMenu() {
    return openTrainerLayer(this, QStringLiteral("Compose"),
                     {{AppLang::t(QStringLiteral("Promo / Evento")), QStringLiteral("archive-book"), std::nullopt,
                       QStringLiteral("banner")}},
                     [this](const QString&) { composeBanner(); });
}

void TrainerHomeScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

// The screen may join its window after construction, and isWide depends on that window. Laying out
// again on show uses the width of the window it really ended up in.
void TrainerHomeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    applyLayout();
}

// Fills the stage's background before its own paint handling and without consuming the event. The
// resize case matters because the stage can change size later than the screen, and the children
// are placed from the stage's rectangle.
bool TrainerHomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stage) {
        if (event->type() == QEvent::Resize) applyLayout();
        if (event->type() == QEvent::Paint) {
            QPainter p(m_stage);
            p.fillRect(m_stage->rect(), ClientColors::background());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Can be called repeatedly: bars are created once, then shown, hidden and moved. The window's
// width picks the layout, while all the geometry comes from the stage.
void TrainerHomeScreen::applyLayout() {
    const QRect area = m_stage->rect();
    const int branch = currentBranch();
    // Published before either layout is applied, as the unscaled width, or 0 when no sidebar
    // shows.
    desktopShownSidebarWidth().setValue(isWide() ? kProSidebarWidth : 0);
    if (isWide()) {
        if (!m_sidebar) m_sidebar = new TrainerDesktopSidebar(this, m_container, m_stage);
        m_sidebar->markCurrent(branch);
        m_sidebar->setGeometry(area.x(), area.y(), m_sidebar->width(), area.height());
        m_sidebar->show();
        if (m_topBar) m_topBar->hide();
        if (m_bottomNav) m_bottomNav->hide();
        // The pages get what the sidebar leaves: with a stage 1200 wide and a sidebar of 240, they
        // start at x 240 and are 960 wide.
        m_branches->setGeometry(area.adjusted(m_sidebar->width(), 0, 0, 0));
        return;
    }
    if (m_sidebar) m_sidebar->hide();
    if (!m_topBar) m_topBar = new TrainerTopBar(this, m_container, m_stage);
    if (!m_bottomNav) {
        QPointer<TrainerHomeScreen> self(this);
        m_bottomNav = buildBottomNav(branch, false, [self](int b) {
            if (!self) return;
            // As in the sidebar, the side panel closes before the branch changes.
            closeSidePanelHost();
            self->goTo(b);
        }, m_stage);
    }
    // "Profilo" has no top bar: the page keeps the top of the window.
    const bool bar = branch != kProfileBranch;
    const int top = bar ? px(kTopBarHeight) : 0;
    m_topBar->setVisible(bar);
    m_topBar->setGeometry(area.x(), area.y(), area.width(), top);
    // The height of the bottom bar is not subtracted: the pages reach the stage's lower edge and
    // the bar lies over them.
    m_branches->setGeometry(area.adjusted(0, top, 0, 0));
    m_bottomNav->setSelectedIndex(branch);
    // QRect::bottom() is one less than y plus height, hence the + 1. On a stage 800 high, bottom()
    // is 799, so a bar 64 high starts at 736 and ends flush with the edge.
    m_bottomNav->setGeometry(area.x(), area.bottom() + 1 - m_bottomNav->height(), area.width(), m_bottomNav->height());
    m_bottomNav->show();
    // The bars and the pages are siblings that overlap, so the bar must be raised or the pages
    // could cover it. The top bar is raised last and ends up in front.
    m_bottomNav->raise();
    if (bar) m_topBar->raise();
}

namespace {

// The constant exists for its initializer, which registers the shell under its name during static
// initialization, before main. The builder returns the screen without a parent, so whoever calls
// it has to place it.
const bool kTrainerShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("TrainerHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new TrainerHomeScreen(shell, c);
                                });
    return true;
}();

}  // namespace

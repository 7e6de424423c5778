// The client's desktop sidebar (windows wider than 1024 logical px): the
// four tabs, booking and the leaderboard, up to three recent chats, notifications, messages
// (with their unread badges), friends, the AI coach, the sign-out and the
// account card whose chip opens the settings. The bottom group carries the
// home tour's anchor ("clientNavTourKeyDesktop").

#include "screens/client/home/client_desktop_shell.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/leaderboard_screen.h"
#include "screens/shell/shell_parts.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Everything is built once in the constructor; later changes arrive through the connection to the
// model and the provider watches set up at its end. The widget keeps no selection of its own: a
// click goes out through the model, and the highlight comes back through selectedIndexChanged.
class ClientDesktopSidebar : public QWidget {
public:
    ClientDesktopSidebar(ClientSidebarModel& model, core::ProviderContainer& container)
        : m_model(model), m_container(container) {
        setObjectName(QStringLiteral("clientDesktopSidebar"));
        // paintEvent() fills the whole background itself, so style sheet background painting stays
        // off for this widget.
        setAttribute(Qt::WA_StyledBackground, false);
        // The kit supplies two columns: rows added to topColumn end up in the scroll area, while
        // widgets added to the outer column stay fixed below it.
        const SidebarMenuColumns menu = sidebarMenuColumns(this);
        QVBoxLayout* column = menu.outer;
        QWidget* top = menu.top;
        QVBoxLayout* topColumn = menu.topColumn;
        struct Tab {
            QString label;
            QString icon;
            std::optional<AppGlyph> glyph;
        };
        const QList<Tab> tabs{{AppLang::t(QStringLiteral("Home")), QStringLiteral("home"), std::nullopt},
                              {AppLang::t(QStringLiteral("Dieta")), QString(), NavIcons::salad},
                              {QStringLiteral("Community"), QString(), NavIcons::community},
                              {AppLang::t(QStringLiteral("Profilo")), QStringLiteral("profile"), std::nullopt}};
        // The loop index doubles as the tab number given to select(), so the order of the list
        // above must stay home, diet, community, profile, the same numbering the shell uses for
        // routes. A click on the third row, for example, calls select(2).
        for (int i = 0; i < tabs.size(); ++i) {
            SidebarNavItem::Options o;
            o.iconName = tabs[i].icon;
            o.glyph = tabs[i].glyph;
            auto* row = new SidebarNavItem(tabs[i].label, i == m_model.selectedIndex(), [this, i] { m_model.select(i); },
                                           o, top);
            row->setObjectName(QStringLiteral("clientSidebarTab%1").arg(i));
            m_tabs.append(row);
            topColumn->addWidget(row);
        }
        SidebarNavItem::Options book;
        book.iconName = QStringLiteral("calendar");
        // Booking goes out as an action key for the model's onAction callback to carry out. The
        // leaderboard row below opens its screen directly and doesn't involve the model.
        auto* bookRow = new SidebarNavItem(AppLang::t(QStringLiteral("Prenota")), false,
                                           [this] { m_model.action(QStringLiteral("book_appointment")); }, book, top);
        bookRow->setObjectName(QStringLiteral("clientSidebarBook"));
        topColumn->addWidget(bookRow);
        SidebarNavItem::Options ranking;
        ranking.glyph = AppIcons::award;
        auto* rankingRow = new SidebarNavItem(AppLang::t(QStringLiteral("Classifica")), false,
                                              [this] { openLeaderboard(this); }, ranking, top);
        rankingRow->setObjectName(QStringLiteral("clientSidebarLeaderboard"));
        topColumn->addWidget(rankingRow);
        // An empty holder that keeps the chats' place under the leaderboard row; showChats() fills
        // it when conversations arrive.
        m_chats = new QWidget(top);
        auto* chatColumn = new QVBoxLayout(m_chats);
        chatColumn->setContentsMargins(0, 0, 0, 0);
        chatColumn->setSpacing(px(2));
        topColumn->addWidget(m_chats);
        topColumn->addStretch();
        // The stretch of 1 gives the scroll area the height left over by the rows below, so on a
        // low window the upper group scrolls while notifications, sign-out and the account card
        // keep their place.
        column->addWidget(sidebarScrollArea(top, this), 1);

        SidebarNavItem::Options notifications;
        notifications.iconName = QStringLiteral("notification");
        m_notifications = new SidebarNavItem(AppLang::t(QStringLiteral("Notifiche")), false,
                                             [this] { showNotificationsSheet(this, m_container); }, notifications, this);
        m_notifications->setObjectName(QStringLiteral("clientSidebarNotifications"));
        SidebarNavItem::Options messages;
        messages.iconName = QStringLiteral("send");
        m_messages = new SidebarNavItem(AppLang::t(QStringLiteral("Messaggi")), false,
                                        [this] { showConversationsSheet(this, m_container); }, messages, this);
        m_messages->setObjectName(QStringLiteral("clientSidebarMessages"));
        SidebarNavItem::Options friends;
        friends.glyph = AppIcons::users;
        auto* friendsRow = new SidebarNavItem(AppLang::t(QStringLiteral("Amici")), false,
                                              [this] { showFriendsSheet(this, m_container); }, friends, this);
        friendsRow->setObjectName(QStringLiteral("clientSidebarFriends"));
        auto* bottom = new QWidget(this);
        bottom->setObjectName(QStringLiteral("clientNavTourKeyDesktop"));
        auto* bottomColumn = new QVBoxLayout(bottom);
        bottomColumn->setContentsMargins(0, 0, 0, 0);
        bottomColumn->setSpacing(px(2));
        bottomColumn->addWidget(m_notifications);
        bottomColumn->addWidget(m_messages);
        bottomColumn->addWidget(friendsRow);
        bottomColumn->addWidget(new VeylaSidebarItem([this] { showVeylaPanel(this, m_container); }, this));
        column->addWidget(bottom);
        SidebarNavItem::Options out;
        out.glyph = NavIcons::logout;
        auto* signOut = new SidebarNavItem(AppLang::t(QStringLiteral("Esci")), false,
                                           [this] { runSignOut(this, m_container); }, out, this);
        signOut->setObjectName(QStringLiteral("shellSignOut"));
        column->addWidget(signOut);
        column->addSpacing(px(6));
        // The card starts with the user as read now, and the watches below keep it current. A tap
        // asks the side panel to close before the settings are opened.
        m_account = new SidebarAccountCard(m_container.read(currentUserProvider), AppLang::t(QStringLiteral("Cliente")),
                                           AppLang::t(QStringLiteral("Cliente")), [this] {
                                               closeSidePanelHost();
                                               openClientSettings(this, m_container);
                                           },
                                           this);
        column->addWidget(m_account);

        // Exactly one row matches an index of 0 to 3; a value outside that range would leave all
        // four unselected.
        connect(&m_model, &ClientSidebarModel::selectedIndexChanged, this, [this](int index) {
            for (int i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setSelected(i == index);
        });
        // The callback writes to both badge rows, so it is registered after they have been
        // created.
        watchUnreadCounts(m_container, this, [this](int n, int m) {
            m_notifications->setCount(n);
            m_messages->setCount(m);
        });
        m_container.watch(currentUserProvider, this, [this](const std::optional<User>& user) {
            m_account->setUser(user);
            m_account->setDetail(activeGymName(m_container));
        });
        // While the profile is loading or has failed there is no value, and both calls pass
        // nullopt, which takes back a picture or name set from an earlier profile.
        m_container.watch(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>& v) {
            m_account->setPictureOverride(v.hasValue() ? v.value().profilePicture : std::nullopt);
            m_account->setDisplayName(v.hasValue() ? v.value().name : std::nullopt);
        });
        // Without a value an empty array is passed on, so chats listed earlier don't linger after
        // a failed or restarted load.
        m_container.watch(conversationsProvider, this, [this](const core::AsyncValue<QJsonArray>& v) {
            showChats(v.hasValue() ? v.value() : QJsonArray());
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::sidebar());
        // The dividing line on the right edge is at least one pixel wide: a scaled width of 0.75
        // is raised to 1, so it doesn't fade out at small scales.
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF(width() - w, 0, w, height()), AppBorder::color());
    }

private:
    // Hands the holder to the kit's filler with a limit of 3 entries; a tapped entry passes its
    // own JSON object to showChatSheet().
    void showChats(const QJsonArray& list) {
        fillQuickConversations(m_chats, list, AppLang::t(QStringLiteral("MESSAGGI RAPIDI")), 3,
                               [this](const QJsonObject& c) { showChatSheet(this, m_container, c); });
    }

    // Both are references, so the model and the container have to outlive this widget. The click
    // handlers and watch callbacks use them long after the constructor has returned.
    ClientSidebarModel& m_model;
    core::ProviderContainer& m_container;
    // Filled in tab order, so the position in the list is the tab number that the selection
    // handler compares with.
    QList<SidebarNavItem*> m_tabs;
    SidebarNavItem* m_notifications;
    SidebarNavItem* m_messages;
    QWidget* m_chats;
    SidebarAccountCard* m_account;
};

}  // namespace

// Has the signature of ClientSidebarFactory. The widget is returned without a parent, so the
// caller has to place it in a parent or delete it.
QWidget* buildKitClientSidebar(ClientSidebarModel& model, core::ProviderContainer& container) {
    return new ClientDesktopSidebar(model, container);
}

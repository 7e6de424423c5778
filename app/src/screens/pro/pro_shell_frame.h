#pragma once
// The frame of a professional console (owner, staff, nutritionist)
// as the shells build it until each console registers its own home screen:
// on windows wider than 1024 logical px a 240 px sidebar from the sidebar
// kit (the console's destinations, quick conversations, notifications and
// messages with their unread counts, the AI coach, a sign-out entry and the
// account card with the active gym); at 1024 and below a floating bar of
// the destinations and round icons for notifications, messages and the
// account. The whole frame sits inside NotificationIntentListener.
//
// A console may narrow what it shows: which branches have an entry
// (setVisibleBranches; the staff's rights), how many of the first entries
// the sidebar lists, a "Crea" entry under the destinations (and a
// highlighted round icon first on compact windows), a banner above the
// page or a cover over it, and a location under which no entry is marked.

#include "config/desktop_layout.h"
#include "core/router.h"
#include "icons/app_glyph.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace core {
class ProviderContainer;
}
class AppBottomNav;
class GlassPill;
class SidebarNavItem;
class SidebarAccountCard;
class ShellFloatingIcon;
class BottomNavTab;
class ProShellFrame;

struct ProShellEntry {
    QString label;
    AppGlyph glyph;
    QString iconName;  // wins over the glyph in the sidebar
};

// A fixed entry near the sidebar's foot (the owner's team agenda and shifts).
struct ProShellExtra {
    QString label{};
    AppGlyph glyph{};
    std::function<void(ProShellFrame&)> action{};
    // The location it opens: while the program is there (or under it) this
    // entry is the current one and no destination is.
    QString location{};
};

struct ProShellConfig {
    QString role;          // "owner", "staff", "nutritionist"
    QString roleLabel;     // the account card's caption, also the fallback name
    QList<ProShellEntry> entries;  // one per branch, in branch order
    QList<ProShellExtra> extras;
    bool pendingRequests = false;  // a "Richieste" entry with its count
    // The account card's settings button.
    std::function<void(ProShellFrame&)> openSettings;
    // How many of the first entries the sidebar lists (-1: all).
    int sidebarBranches = -1;
    // The "Crea" entry's action (none: no entry); it opens under composeAnchor().
    std::function<void(ProShellFrame&)> compose;
    // Compact windows get the compose action as the first round icon.
    bool composeOnCompact = false;
    // How many quick conversations the sidebar lists.
    int quickConversations = 3;
    // Notifications and messages above the extras instead of below them.
    bool inboxBeforeExtras = false;
    // Under this location no entry is marked as the current one.
    QString unmarkedUnder;
    // The compact round icons show their counts in full (no "99" cap).
    bool fullCounts = false;

    // The consoles built on this frame (the trainer has a frame of its own).
    static ProShellConfig owner();
    static ProShellConfig staff();
    static ProShellConfig nutritionist();
};

class ProShellFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideMin = kDesktopShellMinWidth;
    ProShellFrame(core::StatefulNavigationShell& shell, core::ProviderContainer& container, ProShellConfig config,
                  QWidget* parent = nullptr);
    ~ProShellFrame() override;

    // Closes the side panel, then shows the branch (its first page when it is the current one).
    void goTo(int index);
    core::StatefulNavigationShell* shell() const { return m_shell; }
    core::ProviderContainer& container() const { return m_container; }
    const ProShellConfig& config() const { return m_config; }
    bool isWide() const;
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* bottomBar() const { return m_bottom; }
    QList<SidebarNavItem*> navItems() const { return m_navItems; }
    // The fixed entries near the sidebar's foot, as configured.
    QList<SidebarNavItem*> extraItems() const { return m_extraItems; }
    QList<BottomNavTab*> tabs() const { return m_tabs; }
    QWidget* floatingIcons() const { return m_icons; }
    QList<ShellFloatingIcon*> floatingIconList() const;

    // Only these branches have an entry (none: every branch). An empty list
    // leaves no entry at all.
    void setVisibleBranches(std::optional<QList<int>> branches);
    const std::optional<QList<int>>& visibleBranches() const { return m_visible; }
    // The "Crea" entry (and its compact icon) shown or not.
    void setComposeShown(bool shown);
    bool composeShown() const { return m_composeShown; }
    // The round icons of the compact layout shown or not. They also stand
    // aside while the current branch shows a page pushed over its first one.
    void setFloatingIconsShown(bool shown);
    bool showsPushedPage() const;
    // The view the compose menu opens under: the sidebar's "Crea" entry on
    // wide windows, the compose icon on compact ones; nullptr when not on screen.
    QWidget* composeAnchor() const;
    // A view above the page (nullptr: none); the frame owns it.
    void setPageBanner(QWidget* banner);
    // A view laid over the page, sized with it (nullptr: none); the frame owns it.
    void setPageCover(QWidget* cover);
    QWidget* pageCover() const { return m_cover; }
    // The owner's and staff's automatic fiscal printing (HomeScreen's
    // starter), running while the frame exists; none for other roles.
    QObject* fiscalPrinting() const { return m_fiscal.get(); }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    QWidget* buildSidebar();
    QWidget* buildBottomBar();
    void markCurrent(int index);
    void showChats(const class QJsonArray& list);
    void applyVisibility();
    bool isVisibleBranch(int index) const;

    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    ProShellConfig m_config;
    QWidget* m_body;
    class QVBoxLayout* m_pageColumn = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_cover = nullptr;
    std::unique_ptr<QObject> m_fiscal;
    SidebarNavItem* m_composeItem = nullptr;
    ShellFloatingIcon* m_composeIcon = nullptr;
    std::optional<QList<int>> m_visible;
    bool m_composeShown = true;
    bool m_iconsShown = true;
    QWidget* m_sidebar = nullptr;
    QWidget* m_chats = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_icons = nullptr;
    QList<SidebarNavItem*> m_navItems;
    QList<SidebarNavItem*> m_extraItems;
    QList<BottomNavTab*> m_tabs;
};

#pragma once
// The frame of a professional console (owner, staff, trainer, nutritionist)
// as the shells build it until each console registers its own home screen:
// on windows wider than 1024 logical px a 240 px sidebar from the sidebar
// kit (the console's destinations, quick conversations, notifications and
// messages with their unread counts, the AI coach, a sign-out entry and the
// account card with the active gym); at 1024 and below a floating bar of
// the destinations and round icons for notifications, messages and the
// account. The whole frame sits inside NotificationIntentListener.

#include "core/router.h"
#include "icons/app_glyph.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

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
    QString label;
    AppGlyph glyph;
    std::function<void(ProShellFrame&)> action;
};

struct ProShellConfig {
    QString role;          // "owner", "staff", "trainer", "nutritionist"
    QString roleLabel;     // the account card's caption, also the fallback name
    QList<ProShellEntry> entries;  // one per branch, in branch order
    QList<ProShellExtra> extras;
    bool pendingRequests = false;  // a "Richieste" entry with its count
    // The account card's settings button.
    std::function<void(ProShellFrame&)> openSettings;

    // The four consoles.
    static ProShellConfig owner();
    static ProShellConfig staff();
    static ProShellConfig trainer();
    static ProShellConfig nutritionist();
};

class ProShellFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideMin = 1025;
    ProShellFrame(core::StatefulNavigationShell& shell, core::ProviderContainer& container, ProShellConfig config,
                  QWidget* parent = nullptr);

    // Closes the side panel, then shows the branch (its first page when it is the current one).
    void goTo(int index);
    core::StatefulNavigationShell* shell() const { return m_shell; }
    core::ProviderContainer& container() const { return m_container; }
    const ProShellConfig& config() const { return m_config; }
    bool isWide() const;
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* bottomBar() const { return m_bottom; }
    QList<SidebarNavItem*> navItems() const { return m_navItems; }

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

    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    ProShellConfig m_config;
    QWidget* m_body;
    QWidget* m_sidebar = nullptr;
    QWidget* m_chats = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_icons = nullptr;
    QList<SidebarNavItem*> m_navItems;
    QList<BottomNavTab*> m_tabs;
};

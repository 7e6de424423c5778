#pragma once
// The frame around every page of the signed-in trainer ("/trainer" and its
// branches: 0 "Utenti", 1 "Allenamenti", 2 "Corsi", 3 "Community",
// 4 "Profilo"; the branches are laid out by TrainerBranchContainer).
//
// Wider than 1024 logical px: a 240 px sidebar with "MENU" (the five
// branches and "Crea", whose picker offers a post or a promo / event on the
// community branch), "MESSAGGI RAPIDI" (the first three conversations),
// Notifiche, Messaggi and Richieste with their counts in full, Turni, the AI
// coach and the account card. At 1024 and below: a top bar (the logo; the
// requests, notifications, messages, AI coach and account icons), left out
// on "Profilo", and the floating bar with four tabs and the action button:
// the quick actions "Nuovo", "Corsi", "Turni", or on "Community" the
// compose menu. The account card and the account icon open the account
// menu (the profile branch, sign-out).
//
// Back requests (the mouse's back button, Alt+Left) go to "Utenti" at its
// first page and there ask "Chiudi app?". Tapping the current branch's
// entry returns that branch to its first page; another entry keeps the
// other branch's stack.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
class StatefulNavigationShell;
}
class AppBottomNav;
class BackRequestHandler;
class QuickActionsOverlay;
class TrainerBranchContainer;
class TrainerDesktopSidebar;
class TrainerTopBar;

class TrainerHomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideMin = 1025;
    static constexpr int kTopBarHeight = 56;
    static constexpr int kCommunityBranch = 3;
    static constexpr int kProfileBranch = 4;

    TrainerHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~TrainerHomeScreen() override;

    bool isWide() const;
    int currentBranch() const;
    // Shows the branch; the current one goes back to its first page.
    void goTo(int index);

    QWidget* sidebar() const;
    QWidget* topBar() const;
    AppBottomNav* bottomNav() const { return m_bottomNav; }
    // The branch pages' area (the branch container's place).
    QWidget* branchArea() const { return m_branches; }
    TrainerBranchContainer* branchContainer() const;
    BackRequestHandler* backHandler() const { return m_back; }

    // The sidebar's "Crea": the picker under the entry.
    void _openComposePicker();
    // The action button's layers.
    QuickActionsOverlay* _showQuickActions();
    QuickActionsOverlay* _showComposeMenu();
    // Switches to the community branch, then raises the composer's tick after the next frame.
    void composePost();
    void composeBanner();
    // "Turni": the shift planner as a full page.
    void openShifts();
    // The floating bar with the trainer's tabs, or its copy in close mode on a layer.
    AppBottomNav* buildBottomNav(int selected, bool closeMode, std::function<void(int)> onTab, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    void compose(bool banner);


    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    QWidget* m_stage;
    QWidget* m_branches;
    BackRequestHandler* m_back;
    TrainerDesktopSidebar* m_sidebar = nullptr;
    TrainerTopBar* m_topBar = nullptr;
    AppBottomNav* m_bottomNav = nullptr;
};

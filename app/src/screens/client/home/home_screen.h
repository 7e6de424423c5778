#pragma once
// The client's home: the four pages of the client branches ("/home",
// "/diet", "/community", "/profile") side by side in one paged view, kept in
// step with the router's branch both ways. Wider than 1024 logical px the
// pages sit in a width-animated box (the dashboard 640..1536 wide, the diet
// full width, community and profile 640) beside the desktop sidebar; at 1024
// and below the home shows its top bar (gym access, friends, notifications,
// messages) and the bottom navigation with its quick actions. A back request
// on another page goes to the dashboard; on the dashboard it asks
// "Chiudi app?".
//
// While it exists the home also holds the client's live links: the co-op
// invites of the websocket, the four row-change channels of the hosted
// database, the pending intents of pushes and shares, and, for an owner or
// staff member, the automatic printing of receipts.

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class StatefulNavigationShell;
}
namespace platform {
class RealtimeChannel;
}
class AppBottomNav;
class HomePager;
class HomeTopBar;
class NotificationIntentListener;
class QVariantAnimation;
class TopBarInset;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesktopMin = 1025;
    static constexpr int kTopBarHeight = 54;

    // What "Sì" in the exit question does (default: quit the application).
    static void setQuitAction(std::function<void()> quit);

    HomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // The box width of a page on the desktop for the available width.
    static double desktopBoxWidth(int page, double available);

    bool isDesktop() const;
    // The paged view's page, 0 before it is attached.
    int _currentPage() const;
    HomePager* pager() const { return m_pager; }
    // The narrow top bar (none before the window was first narrow).
    QWidget* topBar() const;
    AppBottomNav* bottomNav() const { return m_bottomNav; }
    // The box width on the desktop now (the animation's target).
    double targetBoxWidth() const;
    NotificationIntentListener* intents() const { return m_intents; }

    void _onPageChanged(int page);
    // Back: another page → the dashboard (true); the dashboard → the exit question (true).
    bool _onBackRequest();

    // The quick actions of the bottom navigation.
    void onFabAction(const QString& key);
    QCoro::Task<void> _takePhysiquePhoto();

    // Live links.
    QStringList openChannels() const;
    void _refreshSelfProfile();
    QCoro::Task<void> _showCoopInviteDialog(QString fromId, QString fromName, std::optional<QString> fromPicture);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout(bool animate);
    void syncPageToBranch();
    void startLiveLinks();
    void setUpRealtime();

    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    NotificationIntentListener* m_intents = nullptr;
    QWidget* m_stage;
    TopBarInset* m_inset;
    HomePager* m_pager;
    HomeTopBar* m_topBar = nullptr;
    AppBottomNav* m_bottomNav = nullptr;
    QVariantAnimation* m_boxAnim = nullptr;
    double m_boxWidth = -1;
    bool m_desktopShown = false;
    std::vector<std::unique_ptr<platform::RealtimeChannel>> m_channels;
    QDateTime m_lastSelfRefresh;
};

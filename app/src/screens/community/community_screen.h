#pragma once
// The community area of every role: the tabs "Palestra" (the gym feed),
// "Scopri" and "Globale" (the platform's feed) over a pager. It owns what the
// tabs share: "Aggiorna" (wide windows: showcase, events and both feeds at
// once, with one toast), a user's or gym's profile shown over the tabs
// (which stay built underneath), the post and banner composers, and the
// requests other screens leave for it (a tab, a profile, a new post, a new
// banner). Its content is built when it is first shown, and only for a role
// that sees the Community: a staff member whose role leaves it out (the
// page reached by a link: the sidebar has no Community then) gets the
// locked page and nothing is read.

#include "models/staff_permissions.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class FeedTab;
class KeepAliveOverlay;
class QStackedWidget;
class CommunityTabBar;
namespace core {
class ProviderContainer;
}

struct CommunityScreenParams {
    bool padStatusBar = false;
    std::function<void()> onSwipePastStart;
    std::function<void()> onSwipePastEnd;
};

class CommunityScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 3;
    static constexpr int kWideFrom = 600;
    static constexpr double kSwipeOverscrollPx = 4;

    CommunityScreen(core::ProviderContainer& container, CommunityScreenParams params, QWidget* parent = nullptr);
    ~CommunityScreen() override;

    int currentTab() const { return m_tab; }
    void setCurrentTab(int index);
    // "global" on the third tab, else "local".
    QString activeScope() const;
    FeedTab* feedTab(const QString& scope) const;
    bool built() const { return m_built; }
    bool refreshing() const { return m_refreshing; }
    bool refreshControlShown() const;
    // The profile shown over the tabs: (kind, id), or none.
    std::optional<std::pair<QString, QString>> openProfileRecord() const { return m_profile; }

    QCoro::Task<void> refreshCommunity();
    void openProfile(const QString& kind, const QString& id);
    void closeProfile();
    QCoro::Task<void> showCreatePostSheet();
    QCoro::Task<void> onCreateBanner();
    // Owners and trainers write banners; a staff member needs the community
    // area at edit (no rights while they load or failed to load).
    static bool canCreateBanner(const QString& role, const StaffPermissions& rights);
    bool mayCreateBanner() const;
    // A horizontal overscroll of the pager by a drag: at most one swipe action per drag.
    void onPagerOverscroll(double overscroll);
    void onPagerScrollEnd() { m_swipeFired = false; }
    void setSwipeActions(std::function<void()> pastStart, std::function<void()> pastEnd) {
        m_params.onSwipePastStart = std::move(pastStart);
        m_params.onSwipePastEnd = std::move(pastEnd);
    }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the content once the role may see it (a staff member's rights are read first).
    void buildWhenAllowed();
    void build();
    // Builds "Scopri" (1) or "Globale" (2) in its place of the pager; nothing when built.
    void buildTab(int index);
    void consumePendingTab();
    void consumePendingProfile();
    void placeBar();
    void refreshBannerButton();

    core::ProviderContainer& m_container;
    CommunityScreenParams m_params;
    bool m_built = false;
    bool m_rightsWatched = false;
    QWidget* m_locked = nullptr;  // the role does not see the Community
    int m_tab = 0;
    bool m_swipeFired = false;
    bool m_refreshing = false;
    std::optional<std::pair<QString, QString>> m_profile;
    KeepAliveOverlay* m_overlay = nullptr;
    CommunityTabBar* m_bar = nullptr;
    QStackedWidget* m_pager = nullptr;
    QPointer<FeedTab> m_local;
    QPointer<FeedTab> m_global;
    QWidget* m_discover = nullptr;
    std::function<void(const QString&, const QString&)> m_openProfile;
    QPointer<QWidget> m_bannerButton;
};

#pragma once
// The desk's "Utenti" page ("/staff/members"): quick actions by right, the
// day's figures, the worker's shifts, a search, filter chips by subscription
// and certificate, and the members as painted cards (the photo or initial,
// chat, the debug removal with the developer tools on, a tap opens the
// member's record; widgets/desk/desk_member_list.h). Today's check-ins are read
// again every 10 s on the program clock and after every live check-in.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "screens/desk/staff_desktop_merged.h"

namespace core {
class ProviderContainer;
class ClockTimer;
}
class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class QLayout;
class AppSearchField;
struct StaffPermissions;
class StaffDesktopMerged;
class QStackedLayout;
class WheelPullRefresh;
class DeskMemberList;
class TintedBox;

// A filter chip of the narrow desk: tinted with its colour when selected,
// its label then in the colour as it reads on that tint.
TintedBox* staffFilterChip(const QString& label, const QColor& color, bool selected, std::function<void()> onTap);

class StaffDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffDashboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffDashboardScreen() override;

    std::optional<QString> subscriptionFilter() const { return m_subscriptionFilter; }
    std::optional<QString> certificateFilter() const { return m_certificateFilter; }
    void setSubscriptionFilter(std::optional<QString> key);
    void setCertificateFilter(std::optional<QString> key);
    void setSearchText(const QString& text);
    // The members the list shows now, in order.
    QList<QJsonObject> shownMembers() const { return m_shown; }
    // The painted list of the narrow page (none until the narrow page is
    // first the one shown: a wide window makes only the workspace).
    DeskMemberList* memberList() const { return m_memberList; }
    // How many times the narrow page's figures and list were built from the
    // members (none while the wide workspace is the page shown: they are
    // built when the narrow page shows).
    int narrowBuilds() const { return m_narrowBuilds; }

    QCoro::Task<void> _confirmKick(QJsonObject member, QString actionId);
    QCoro::Task<void> _openChatWithUser(QString id, QString name, QString photo);
    void _viewMemberProfile(const QJsonObject& member);
    void _showMemberActions(const QJsonObject& member);
    // A pull past the top of the narrow page: the members and today's
    // check-ins are read again; ends when both reads have finished.
    QCoro::Task<void> refresh();
    WheelPullRefresh* pull() const { return m_pull; }  // none until the narrow page is made
    // The workspace while the window is wider than 1024 px (else none).
    StaffDesktopMerged* desktop() const { return m_desktop; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeLayout();
    void buildNarrow();
    // Whether the narrow page is the one placed; else what it shows from
    // the members is left for when it is (and marked stale).
    bool narrowPlaced();
    void rebuildActions();
    void rebuildStats();
    void rebuildList();
    void rebuildChips();
    void onCheckinEvent(const std::optional<QJsonObject>& frame);

    core::ProviderContainer& m_container;
    core::ClockTimer* m_refresh = nullptr;
    QString m_search;
    std::optional<QString> m_subscriptionFilter;
    std::optional<QString> m_certificateFilter;
    QList<QJsonObject> m_shown;
    QHBoxLayout* m_actions = nullptr;
    QHBoxLayout* m_stats = nullptr;
    QString m_statsShown;  // the figures last built (the same ones are not built again)
    QLayout* m_chips = nullptr;
    QVBoxLayout* m_list = nullptr;
    DeskMemberList* m_memberList = nullptr;
    AppSearchField* m_searchField = nullptr;
    QStackedLayout* m_layouts = nullptr;
    QWidget* m_narrow = nullptr;
    QPointer<StaffDesktopMerged> m_desktop;
    // The first wide placing waits for a paint of the window (placeLayout).
    bool m_desktopQueued = false;
    bool m_firstPlaced = false;
    WheelPullRefresh* m_pull = nullptr;
    bool m_refreshing = false;
    bool m_narrowIsPlaced = false;
    bool m_narrowStale = true;
    int m_narrowBuilds = 0;
};

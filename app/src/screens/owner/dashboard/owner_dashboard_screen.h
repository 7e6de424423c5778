#pragma once
// The owner console's first page ("/owner"): loads the dashboard bundle and
// lays out the gym title with the gym switcher, the banner of staff awaiting
// approval, the set-up checklist and the zones (operations and revenue, then
// the team, products and automation zones other consoles plug in: two parts
// operations beside one part team above 1024 px, one column below).
//
// Loading: a placeholder until the first attempt ends (never again after).
// The bundle comes from ownerDashboardBundleProvider (a cached value is read
// without a request; a pull-down, a zone's change or a row inserted on the
// hosted database fetch it again). Every new value of the provider is
// applied; a bundle whose values have another JSON type than expected is
// not applied at all (the page keeps what it shows). When loads overlap,
// only the newest result is applied.
//
// A new bundle changes the page in place: the month's figures and the trend
// chart take their new values, a zone whose share of the bundle is the same
// keeps every widget, a zone whose share changed updates itself in place
// when it registered an updater (the team, the products) and is built again
// where it stands otherwise; the page is laid out afresh only when a part
// comes or goes or the layout changes (and after a zone's own change,
// refreshLayout).
//
// Live refresh: inserts into "client_profile", "client_subscriptions",
// "appointments" and "payments" on the "owner-dashboard" channel fetch the
// bundle again at most once per 3 s; inserts inside that window are not
// lost: one more fetch follows at the end of the window.

#include "models/owner_dashboard_bundle.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
class WindowedRefresh;
}
namespace platform {
class RealtimeChannel;
}
struct GymInfo;
struct User;
class OnboardingCoachOverlay;
class OnboardingSpotlight;
class OwnerActivationTour;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class WheelPullRefresh;

namespace owner_dashboard_keys {
inline const QString checklist = QStringLiteral("owner-dash-checklist");
inline const QString productsHeader = QStringLiteral("owner-dash-products-header");
inline const QString productsNew = QStringLiteral("owner-dash-products-new");
inline const QString teamHeader = QStringLiteral("owner-dash-team-header");
inline const QString teamNew = QStringLiteral("owner-dash-team-new");
inline const QString automationHeader = QStringLiteral("owner-dash-automation-header");
inline const QString automationNew = QStringLiteral("owner-dash-automation-new");
}  // namespace owner_dashboard_keys

class OwnerDashboardScreen : public QWidget, public OwnerDashboardContext {
    Q_OBJECT
public:
    static constexpr qint64 kRealtimeWindowMs = 3000;
    static constexpr int kDesktopMin = 1025;

    explicit OwnerDashboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~OwnerDashboardScreen() override;

    // OwnerDashboardContext
    core::ProviderContainer& container() const override { return m_container; }
    QWidget* page() override { return this; }
    const OwnerDashboardBundle& bundle() const override { return m_bundle; }
    bool isDesktop() const override;
    bool buildingInTurns() const override { return m_buildingInTurns; }
    QCoro::Task<void> _loadAll(bool forceRefresh = false) override;
    std::optional<QString> _currentGymId() const override;
    OwnerZoneState& zoneState(OwnerZone zone) override;
    void toggleZone(OwnerZone zone) override;
    void coachCreatePressed(OwnerZone zone) override;
    QVariantMap& zoneData() override { return m_zoneData; }
    void refreshLayout() override { rebuild(); }

    // The gym id of the rule: the active gym when it is one of the owner's,
    // else the gym whose id is the user's own, else the first gym, else none.
    static std::optional<QString> currentGymIdOf(const QList<GymInfo>& gyms, const std::optional<QString>& active,
                                                 const std::optional<User>& user);

    bool loading() const { return m_loading; }
    // How many bundles were applied.
    int appliedBundles() const { return m_applied; }
    // How many times the page was laid out afresh (every part built again).
    int fullBuilds() const { return m_fullBuilds; }
    // The first layout of the page (at the sign-in) builds what stands at
    // the top in its own turn of the event loop: the title, the banner and
    // the checklist; the zones under them (wide: the operations with the
    // team beside them, then the products and the automation; compact: the
    // operations, the products, the team and the automation) follow one a
    // turn, each in its place and after the page painted what came before it
    // (a layout again before they are all in does the same). Later layouts
    // build every part at once. The body's scroll bar stands from the start,
    // so a zone coming in never narrows the page.
    // The parts still to be built in a later turn.
    int pendingParts() const { return int(m_pendingParts.size()); }
    QScrollArea* body() const { return m_scroll; }
    QWidget* gymSwitcher() const { return m_switcher; }
    bool realtimeConnected() const { return m_channel != nullptr; }
    bool checklistCollapsed() const { return m_checklistCollapsed; }
    void setChecklistCollapsed(bool collapsed);
    OnboardingSpotlight* spotlight() const;
    OwnerActivationTour* tour() const { return m_tour; }
    OnboardingCoachOverlay* coachOverlay(OwnerZone zone) const;

    // Applies a bundle as a load does (false when it is not applied: a value
    // of another type than expected); the same bundle again lays nothing out.
    bool applyBundleJson(const QJsonObject& json);

    void _syncGymContext();
    void _subscribeToChanges();
    void _debouncedRefresh();
    // What the checklist's "Configura" (and the tour's button) opens for a step.
    QCoro::Task<void> _handleOnboardingStep(QString key);
    // "plans", "staff", "automations": the zone's coach mark.
    void startCoachMark(OwnerZone zone);
    void openCurrentMonth();
    void openRevenueHistory();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    // The page's parts in the order they stand; each remembers the share of
    // the bundle it was built from.
    enum Part { topPart, bannerPart, checklistPart, operationsPart, teamPart, productsPart, automationPart, partCount };
    struct BuiltPart {
        QPointer<QWidget> view;
        QJsonArray source;
    };
    QJsonArray partSource(Part part) const;
    QWidget* buildPart(Part part);
    QWidget* buildChecklist();
    static std::optional<OwnerZone> zoneOfPart(Part part);
    void apply(const OwnerDashboardBundle& bundle);
    void rebuild();
    // Builds the next pending part into the zones' column; queues the next turn.
    void buildPendingPart();
    // The next pending part's turn, after a paint of `content` (none: of the window).
    void queuePendingPart(QWidget* content);
    void showStepsInTurn(QWidget* content, QWidget* steps);
    static QHBoxLayout* topZonesRow(QWidget* operations, QWidget* team);
    // The bundle just applied shown by the parts on the page; false when the
    // page must be laid out afresh instead.
    bool updateInPlace();
    QWidget* buildTop();
    QWidget* _buildGymSwitcher();
    void rebuildSwitcher();
    void placeOverlays();
    void updateCoachOverlays();
    void scrollToKey(const QString& key, double alignment, int ms);
    QCoro::Task<void> skipImportStep();
    QCoro::Task<void> continueTour();
    void reloadSoon();

    core::ProviderContainer& m_container;
    OwnerDashboardBundle m_bundle;
    QJsonObject m_appliedJson;
    bool m_loading = true;
    int m_applied = 0;
    int m_fullBuilds = 0;
    bool m_buildingInTurns = false;
    std::array<BuiltPart, partCount> m_parts;
    QList<Part> m_pendingParts;  // in the order they stand
    QVBoxLayout* m_zonesColumn = nullptr;
    quint64 m_layoutTicket = 0;  // a later turn of an older layout does nothing
    bool m_builtDesktop = false;
    quint64 m_loadsStarted = 0;
    quint64 m_newestApplied = 0;
    bool m_desktop = false;
    bool m_checklistCollapsed = false;
    bool m_checklistToggled = false;  // the next build animates the change
    bool m_tourSyncing = false;  // the tour takes a bundle's steps ahead of the layout
    QList<RevenueMonth> m_previousHistory;  // the months shown before the bundle just applied
    QString m_shownGymId;
    std::array<OwnerZoneState, 4> m_zones;
    QVariantMap m_zoneData;

    core::WindowedRefresh* m_liveRefresh = nullptr;
    std::unique_ptr<platform::RealtimeChannel> m_channel;

    QWidget* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_switcherSlot = nullptr;
    QPointer<QWidget> m_switcher;
    WheelPullRefresh* m_pull = nullptr;
    OwnerActivationTour* m_tour = nullptr;
    std::array<QPointer<OnboardingCoachOverlay>, 4> m_coach;
};

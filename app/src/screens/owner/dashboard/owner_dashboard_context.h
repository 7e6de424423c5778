#pragma once
// The owner dashboard's page state as its zones see it. The dashboard
// (OwnerDashboardScreen) loads the bundle and lays the page out; its zones
// (operations and revenue here; the team, the products and the automation,
// and the banner of staff awaiting approval, from the consoles that own
// them) are built from this context every time the page state changes.
//
// A zone registers its factory once (at load time, like a page):
//
//   const bool teamZoneRegistered = (registerOwnerDashboardZone(OwnerZone::team,
//       [](OwnerDashboardContext& ctx) { return buildTeamZone(ctx); }), true);
//
// A zone nobody registered takes no room on the page. After a change on the
// backend a zone calls _loadAll(true), and the page reloads its bundle.

#include "icons/app_glyph.h"
#include "models/owner_dashboard_bundle.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

enum class OwnerZone { pendingBanner, team, products, automation };

// One collapsible zone's state: collapsed or not, its coach mark's step
// (none, 0: open the zone, 1: press its create button) and the view keys
// the zone puts on its header and its create button.
struct OwnerZoneState {
    bool collapsed = false;
    // Toggled since the zone was last built: its next header turns the
    // chevron from the other state (the zone clears it when it builds).
    bool toggled = false;
    std::optional<int> coachStep;
    QString headerKey;
    QString newKey;
};

class OwnerDashboardContext {
public:
    virtual ~OwnerDashboardContext() = default;

    virtual core::ProviderContainer& container() const = 0;
    // The dashboard page (the parent of the zones' dialogs and sheets).
    virtual QWidget* page() = 0;
    virtual const OwnerDashboardBundle& bundle() const = 0;
    // Wider than 1024 logical px.
    virtual bool isDesktop() const = 0;
    // While the page builds a zone in a turn of its own after its first
    // layout's paint: the zone may leave a heavier part of itself to the turn
    // after its own first paint.
    virtual bool buildingInTurns() const { return false; }
    // Loads the bundle (fetched again when forceRefresh) and applies it;
    // never fails.
    virtual QCoro::Task<void> _loadAll(bool forceRefresh = false) = 0;
    // The gym the owner's gym-scoped requests carry.
    virtual std::optional<QString> _currentGymId() const = 0;

    virtual OwnerZoneState& zoneState(OwnerZone zone) = 0;
    // The zone's toggle: collapses or expands it (a coach mark waiting for
    // the zone to open moves on to its create button).
    virtual void toggleZone(OwnerZone zone) = 0;
    // The zone's create button was pressed: its coach mark is done.
    virtual void coachCreatePressed(OwnerZone zone) = 0;
    // The zones' own state that outlives a rebuild (pack lists, busy flags …).
    virtual QVariantMap& zoneData() = 0;
    // Builds the page again from the state (after a zone changed its own).
    virtual void refreshLayout() = 0;
};

// The pieces of a failed request the zones branch on: the reply's
// "detail" text (or "detail"."message"), and the HTTP status.
struct ApiErrorParts {
    std::optional<QString> message;
    std::optional<int> status;
};
ApiErrorParts _apiError(std::exception_ptr error);

// The header row of a zone: a 4 × 32 bar and a 32 × 32 tile in the zone's
// colour, the title over the subtitle, the trailing view; with onToggle a
// chevron that turns a quarter back while collapsed and makes the row tappable;
// turnFromOtherState: the chevron turns there over 220 ms (ease-out cubic) from
// the other state's position, as after a toggle.
QWidget* _buildZoneHeader(const QColor& color, AppGlyph icon, const QString& subtitle, const QString& title,
                          bool collapsed = false, std::function<void()> onToggle = {}, QWidget* trailing = nullptr,
                          bool turnFromOtherState = false);

// The small tappable text chip of the zones ("+ Crea"): 11 pt semi-bold text
// in the colour on the same colour at 15 %, rounded; runs action on a tap.
QWidget* _buildActionChip(const QString& label, const QColor& color, std::function<void()> action);

using OwnerZoneFactory = std::function<QWidget*(OwnerDashboardContext&)>;
void registerOwnerDashboardZone(OwnerZone zone, OwnerZoneFactory factory);
// The zone's view, or nullptr when no console registered the zone.
QWidget* buildOwnerDashboardZone(OwnerZone zone, OwnerDashboardContext& context);
// A zone's update in place: the view its factory built shows the page's
// current bundle in the same widgets; false when it cannot (the page then
// builds the zone again where it stands).
using OwnerZoneUpdater = std::function<bool(QWidget* view, OwnerDashboardContext&)>;
void registerOwnerDashboardZoneUpdater(OwnerZone zone, OwnerZoneUpdater updater);
// False when the zone has no updater or its updater could not.
bool updateOwnerDashboardZone(OwnerZone zone, QWidget* view, OwnerDashboardContext& context);
// A zone's step at the start of every load of the page (before the bundle
// is awaited; the zone runs its own loads from it without blocking the page).
void registerOwnerDashboardLoadHook(OwnerZone zone, std::function<void(OwnerDashboardContext&)> hook);
void runOwnerDashboardLoadHooks(OwnerDashboardContext& context);
// The action behind the checklist's "Crea piani predefiniti" (the products
// zone sets it; without it the button is not offered).
void setOwnerPlanTemplatesAction(std::function<void(OwnerDashboardContext&)> action);
const std::function<void(OwnerDashboardContext&)>& ownerPlanTemplatesAction();

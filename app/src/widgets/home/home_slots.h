#pragma once
// The cards and panels of the client dashboard are slots: the dashboard
// decides which are present and where, and each slot's view comes from the
// factory registered under its name. Until a card or panel registers its
// factory, the slot shows the kit's stand-in: the panel frame with its
// title over a skeleton, or the placeholder tiles, never an empty box.
//
// The dashboard builds each view once and hands later data to it in place:
// a slot that takes the bundle or the checklist registers an updater with
// its factory (the view keeps its widgets and changes what they show); a
// view that follows its own providers needs none.
//
// The data sources a pull on the dashboard refreshes beyond its own are
// registered here too (addRefresher), by the panels that own them.

#include "models/client_profile.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
}

namespace home_slot {
// The dashboard's slots.
inline constexpr char streak[] = "streak";
inline constexpr char workout[] = "workout";
inline constexpr char startHere[] = "startHere";
inline constexpr char tiles[] = "tiles";
inline constexpr char trainer[] = "trainer";
inline constexpr char noTrainer[] = "noTrainer";
inline constexpr char gymInvites[] = "gymInvites";
inline constexpr char emailBanner[] = "emailBanner";
inline constexpr char weekPanel[] = "weekPanel";
inline constexpr char dietPanel[] = "dietPanel";
inline constexpr char recordsPanel[] = "recordsPanel";
inline constexpr char gymPanel[] = "gymPanel";
inline constexpr char veylaPanel[] = "veylaPanel";
inline constexpr char communityPanel[] = "communityPanel";
}  // namespace home_slot

// One step of the start-here checklist, as the dashboard hands it over.
struct StartHereStep {
    QString id{};
    QString title{};
    QString subtitle{};
    bool done = false;
    std::function<void()> onTap{};
    // The object name of the step's row, for the home tour to point at (empty: none).
    QString anchorKey{};
};

// What a slot's factory gets.
struct HomeSlotArgs {
    core::ProviderContainer& container;
    const ClientProfile& profile;
    bool wide = false;
    // The checklist's steps and its two actions (start-here only).
    QList<StartHereStep> steps;
    std::function<void()> onHide;
    // Opens what a tap on the slot opens (streak: the calendar; tiles: the
    // photo gallery; trainer: chat / appointments / profile …), by key.
    std::function<void(const QString& action)> open;
};

using HomeSlotFactory = std::function<QWidget*(const HomeSlotArgs&)>;
// Hands new arguments to a view its factory built: true when the view took
// them (changed or not), false when it cannot show them in place (the
// dashboard then puts a new view in its place).
using HomeSlotUpdater = std::function<bool(QWidget* view, const HomeSlotArgs&)>;

class HomeSlots {
public:
    static void registerSlot(const QString& name, HomeSlotFactory factory, HomeSlotUpdater updater = {});
    static bool isRegistered(const QString& name);
    // The registered view, or the stand-in; an empty slot (nullptr) for the
    // banners, which show nothing until they have something to say.
    static QWidget* build(const QString& name, const HomeSlotArgs& args);
    // Hands the arguments to a view of the slot (see HomeSlotUpdater); true
    // without an updater (the view follows its own providers).
    static bool update(const QString& name, QWidget* view, const HomeSlotArgs& args);

    // Extra invalidations of a pull (the panels' own providers).
    static void addRefresher(std::function<void(core::ProviderContainer&)> refresher);
    static void runRefreshers(core::ProviderContainer& container);
};

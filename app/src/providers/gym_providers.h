#pragma once
// The gyms of the signed-in account and the gym switch through the loading page.
//
// An owner may run several gyms; each gym has its own signed-in identity
// (a switch is a new sign-in the backend grants without a password). A
// trainer working in several gyms switches too, keeping his token.
//
// Switching from a screen: set `pendingGymSwitchProvider` to the chosen gym
// and go to "/loading"; the loading page calls `runPendingGymSwitch`, which
// switches, and on success replays a push tap parked for that gym.

#include "core/provider.h"
#include "models/user.h"

#include <QJsonObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// The gym chosen by the last successful owner switch in this run; none at
// start and after every account change.
extern const core::StateProvider<std::optional<QString>> activeGymIdProvider;
// The signed-in user's gyms; empty without a user.
extern const core::Provider<QList<GymInfo>> ownerGymsProvider;
// For an owner: the user's id when the gym list is empty or holds it, else
// the first gym's id. None for other roles and without a user.
extern const core::Provider<std::optional<QString>> defaultGymIdProvider;
// The owner's gym context: an active gym that is not among the user's gyms
// is dropped; none active takes defaultGymIdProvider's; the REST client
// sends the result. The owner's console calls it as it is made, so every
// page of it, the first one opened included, knows its gym.
void syncOwnerGymContext(core::ProviderContainer& container);
// A gym to switch to when the loading page next runs.
extern const core::StateProvider<std::optional<GymInfo>> pendingGymSwitchProvider;
// A notification payload waiting to be opened by the owner console.
extern const core::StateProvider<std::optional<QJsonObject>> pendingNotificationTapProvider;

// What the loading page shows after `runPendingGymSwitch`.
struct GymSwitchOutcome {
    bool attempted = false;  // a switch was pending
    bool switched = false;
    QString message;  // "Palestra attiva: {name}", the error text, or empty
};

// Takes the pending switch (setting it back to none) and runs it. On
// success the message names the gym (empty for a gym without a name) and a
// push tap parked for the switch is routed; on failure it is the session's
// error text, else "Non riesco ad aprire questa palestra.". Never throws.
QCoro::Task<GymSwitchOutcome> runPendingGymSwitch(core::ProviderContainer& container);

// The preference key of an owning account's last gym: "last_gym_" + the
// account id when present, else the user id.
QString lastGymKey(const User& user);

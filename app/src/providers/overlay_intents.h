#pragma once
// One-shot requests to the community screen, and its flag for the client's
// top bar. A writer sets a value and then goes to the community page; the
// community screen reads it once shown, clears it and acts on it.

#include "core/provider.h"

#include <QString>
#include <optional>
#include <utility>

// A profile to open: (kind, id); the kind in use is "user".
using PendingCommunityProfile = std::optional<std::pair<QString, QString>>;

extern const core::StateProvider<PendingCommunityProfile> pendingCommunityProfileProvider;
// A tab of the community screen to show.
extern const core::StateProvider<std::optional<int>> pendingCommunityTabProvider;
// A community user profile is open over the client shell.
extern const core::StateProvider<bool> communityProfileOpenProvider;

namespace core {
class ProviderContainer;
}

// The community screen's side: each take clears its cell.
// The pending tab when it is one of the screen's `tabCount` tabs (else none).
std::optional<int> takePendingCommunityTab(core::ProviderContainer& container, int tabCount);

struct CommunityProfileIntent {
    QString userId;
    bool ownProfile = false;  // the signed-in user: go to "/profile" instead of the overlay
};
// The pending "user" profile, if any.
std::optional<CommunityProfileIntent> takePendingCommunityProfile(core::ProviderContainer& container,
                                                                  const QString& signedInUserId);

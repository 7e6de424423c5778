/*
 * Holds the community screen's pending requests and hands each out at most once. A take reads the
 * cell, empties it and only then checks the value, so a rejected request is dropped too and cannot
 * come back on the next take.
 */
#include "providers/overlay_intents.h"

#include "core/provider_container.h"

const core::StateProvider<PendingCommunityProfile> pendingCommunityProfileProvider(
    PendingCommunityProfile{}, {.name = "pendingCommunityProfileProvider"});
const core::StateProvider<std::optional<int>> pendingCommunityTabProvider(std::optional<int>{},
                                                                          {.name = "pendingCommunityTabProvider"});
const core::StateProvider<bool> communityProfileOpenProvider(false, {.name = "communityProfileOpenProvider"});

std::optional<int> takePendingCommunityTab(core::ProviderContainer& container, int tabCount) {
    const std::optional<int> tab = container.read(pendingCommunityTabProvider);
    if (!tab) return std::nullopt;
    container.notifier(pendingCommunityTabProvider).set(std::nullopt);
    // With a tabCount of 3, tabs 0 to 2 pass, while -1 and 3 give none.
    if (*tab < 0 || *tab >= tabCount) return std::nullopt;
    return tab;
}

std::optional<CommunityProfileIntent> takePendingCommunityProfile(core::ProviderContainer& container,
                                                                  const QString& signedInUserId) {
    const PendingCommunityProfile pending = container.read(pendingCommunityProfileProvider);
    if (!pending) return std::nullopt;
    container.notifier(pendingCommunityProfileProvider).set(std::nullopt);
    if (pending->first != QLatin1String("user") || pending->second.isEmpty()) return std::nullopt;
    // Without a signed-in id the profile counts as someone else's, so the overlay is chosen.
    return CommunityProfileIntent{pending->second, !signedInUserId.isEmpty() && pending->second == signedInUserId};
}

#pragma once
// The two unread counters every role's shell shows as badges. Both refresh
// through swr with a staleness of 15 s and have no disk copy; a reply
// without "unread_count" counts as 0.

#include <chrono>

#include "core/provider.h"

inline constexpr std::chrono::milliseconds kUnreadStaleAfter{15000};

// Unread chat messages.
extern const core::FutureProvider<int> unreadMessagesProvider;

// Unread notifications. `bump` moves the badge at once when a new
// notification row arrives live, before the next fetch.
class UnreadNotificationsNotifier final : public core::AsyncNotifier<int> {
public:
    static constexpr int kMaxCount = 1073741824;

    QCoro::Task<int> build(core::Ref& ref) override;
    // The current count plus one, settled; a missing count counts as 0 and a
    // failed counter counts on from the last count it held. A build still
    // running replaces the bumped value with the count it fetched.
    void bump();
};

extern const core::AsyncNotifierProvider<UnreadNotificationsNotifier> unreadNotificationsProvider;

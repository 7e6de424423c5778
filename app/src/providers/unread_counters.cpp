/*
 * Fetches the two unread counts from the client service and lets the notification count be raised
 * locally between fetches. Both builds set their staleness through swr first, then await the
 * request under ref.guard.
 */
#include "providers/unread_counters.h"

#include <algorithm>

#include "providers/client_service_provider.h"
#include "providers/swr.h"
#include "services/client_service.h"

const core::FutureProvider<int> unreadMessagesProvider(
    [](core::Ref& ref) -> QCoro::Task<int> {
        swr(ref, kUnreadStaleAfter);
        const auto service = ref.read(clientServiceProvider);
        co_return co_await ref.guard(service->getUnreadMessageCount());
    },
    {.name = "unreadMessagesProvider"});

QCoro::Task<int> UnreadNotificationsNotifier::build(core::Ref& ref) {
    swr(ref, kUnreadStaleAfter);
    const auto service = ref.read(clientServiceProvider);
    co_return co_await ref.guard(service->getUnreadNotificationCount());
}

void UnreadNotificationsNotifier::bump() {
    // The previous count stays readable while reloading or after a failure.
    const core::AsyncValue<int>& current = state();
    const qint64 count = current.hasValue() ? current.value() : 0;
    // The sum is formed in 64 bits before it is clamped, so it cannot overflow: 4 becomes 5, and
    // 1073741824 stays 1073741824.
    setValue(int(std::clamp<qint64>(count + 1, 0, kMaxCount)));
}

const core::AsyncNotifierProvider<UnreadNotificationsNotifier> unreadNotificationsProvider(
    core::ProviderOptions{.name = "unreadNotificationsProvider"});

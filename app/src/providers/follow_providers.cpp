/*
 * Changes whom the user follows and stores the simplified diet mode, showing each change before it
 * is confirmed and taking it back on failure. Both follow paths publish to followChangeProvider
 * and step the revision counter after a success. setFollowing sends its request directly, whereas
 * tapFollow goes through toggles shared per container, which are cleared when the account changes.
 * Container access after a wait is guarded, since the container may be gone by then.
 */
#include "providers/follow_providers.h"

#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/account_reset.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"

#include <QPointer>
#include <stdexcept>

const core::StateProvider<std::optional<FollowChange>> followChangeProvider(std::optional<FollowChange>(),
                                                                            {.name = "followChangeProvider"});
const core::StateProvider<int> followGraphRevisionProvider(0, {.name = "followGraphRevisionProvider"});
const core::NotifierProvider<DietSimplifiedNotifier> dietSimplifiedProvider(core::ProviderOptions{.name = "dietSimplifiedProvider"});

QCoro::Task<void> setFollowing(core::ProviderContainer& container, QString userId, bool follow) {
    // Holding the shared pointer keeps the service alive until the request ends, even if the
    // container lets go of it.
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    // The container is a plain reference, which says nothing about its lifetime after a wait. The
    // pointer turns null once it is destroyed, and isDisposed() covers one that still exists but
    // is closed.
    const QPointer<core::ProviderContainer> alive(&container);
    container.notifier(followChangeProvider).set(FollowChange{userId, follow});
    try {
        if (follow) {
            co_await service->followUser(userId);
        } else {
            co_await service->unfollowUser(userId);
        }
    } catch (...) {
        // The views go back to what they showed before.
        if (alive && !alive->isDisposed()) alive->notifier(followChangeProvider).set(FollowChange{userId, !follow});
        // Rethrowing also skips the revision step below, so the counter moves only for confirmed
        // changes.
        throw;
    }
    if (alive && !alive->isDisposed()) alive->notifier(followGraphRevisionProvider).update([](int n) { return n + 1; });
}

QCoro::Task<void> setFollowing(const core::Ref& ref, QString userId, bool follow) {
    // Not a coroutine itself: the container is taken from ref before returning, so ref need not
    // outlive the call.
    return setFollowing(ref.container(), std::move(userId), follow);
}

namespace {

// The follows under way, for the run of one account.
const core::Provider<std::shared_ptr<optimistic::OptimisticToggles>> followTogglesProvider(
    [](core::Ref& ref) {
        auto toggles = std::make_shared<optimistic::OptimisticToggles>();
        // The reset step holds a weak pointer so that its registration does not keep the toggles
        // alive; once they are gone, the step does nothing.
        const std::weak_ptr<optimistic::OptimisticToggles> weak = toggles;
        ref.read(accountResetProvider)
            ->registerStep(QStringLiteral("follow_toggles"), AccountReset::SyncStep([weak](const AccountChange&) {
                               if (const auto t = weak.lock()) t->clear();
                           }));
        return toggles;
    },
    {.name = "followTogglesProvider"});

}  // namespace

QCoro::Task<optimistic::TapOutcome> tapFollow(core::ProviderContainer& container, QString userId, bool following,
                                              std::function<void(std::exception_ptr)> refused) {
    const std::shared_ptr<optimistic::OptimisticToggles> toggles = container.read(followTogglesProvider);
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    const QPointer<core::ProviderContainer> alive(&container);
    const auto usable = [alive] { return alive && !alive->isDisposed(); };
    optimistic::ToggleHooks hooks;
    hooks.show = [alive, usable, userId](bool on, int) {
        // The hook's second value is ignored, as a follow change carries no count; the 0 passed
        // with the starting state below is just a filler.
        if (usable()) alive->notifier(followChangeProvider).set(FollowChange{userId, on});
    };
    hooks.send = [service, alive, usable, userId](bool on) -> QCoro::Task<void> {
        // Thrown inside the hook, a missing service reaches the toggle as a failed request.
        if (!service) throw std::runtime_error("no client service");
        if (on) {
            co_await service->followUser(userId);
        } else {
            co_await service->unfollowUser(userId);
        }
        // Placed after the wait, so a request that throws never steps the counter.
        if (usable()) alive->notifier(followGraphRevisionProvider).update([](int n) { return n + 1; });
    };
    hooks.refused = std::move(refused);
    // The toggles live as long as this call, whatever becomes of the container.
    // Named: no temporary lives inside the co_await.
    const optimistic::Shown shown{following, 0};
    QCoro::Task<optimistic::TapOutcome> tapping = toggles->tap(userId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    co_return outcome;
}

bool followBusy(core::ProviderContainer& container, const QString& userId) {
    // Looks only at the shared toggles: a request started by setFollowing is not seen here.
    return container.read(followTogglesProvider)->busy(userId);
}

bool DietSimplifiedNotifier::build(core::Ref& ref) {
    m_prefs = ref.read(prefsProvider);
    try {
        // A missing store, an unset key and a failed read all give false, the full view.
        return m_prefs ? m_prefs->getBool(QString::fromLatin1(kPrefsKey)).value_or(false) : false;
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> DietSimplifiedNotifier::set(bool simplified) {
    // Must be read before setState, or there would be nothing to go back to.
    const bool before = state();
    setState(simplified);
    // Without a store the new mode still applies, but only in memory.
    if (!m_prefs) co_return;
    m_prefs->setBool(QString::fromLatin1(kPrefsKey), simplified);
    // setBool's result is not used here, so the outcome is asked for right after it, before
    // another write could replace it.
    if (!m_prefs->lastWriteOk()) {
        // The file refused the change: the mode stays as stored.
        setState(before);
        throw std::runtime_error("diet_simplified_mode not written");
    }
}

// The session's optimistic toggles, one set per kind, emptied at every
// account change.

#include "providers/session_toggles.h"

#include "core/provider_container.h"
#include "providers/account_reset.h"

#include <algorithm>
#include <array>

namespace {

// Size of the array that Kind values index, so it must equal the number of kinds.
constexpr int kSessionToggleKinds = 5;

struct SessionToggleSets {
    std::array<std::shared_ptr<optimistic::OptimisticToggles>, kSessionToggleKinds> sets;
};

const core::Provider<std::shared_ptr<SessionToggleSets>> sessionTogglesProvider(
    [](core::Ref& ref) {
        auto held = std::make_shared<SessionToggleSets>();
        for (auto& set : held->sets) set = std::make_shared<optimistic::OptimisticToggles>();
        // The reset step holds the sets weakly: once the container has dropped them, the
        // registered step finds nothing to lock and does nothing.
        const std::weak_ptr<SessionToggleSets> weak = held;
        ref.read(accountResetProvider)
            ->registerStep(QStringLiteral("session_toggles"), AccountReset::SyncStep([weak](const AccountChange&) {
                               if (const auto sets = weak.lock())
                                   for (const auto& set : sets->sets) set->clear();
                           }));
        return held;
    },
    {.name = "sessionTogglesProvider"});

}  // namespace

namespace session_toggles {

std::shared_ptr<optimistic::OptimisticToggles> of(core::ProviderContainer& container, Kind kind) {
    const int at = static_cast<int>(kind);
    // Needs chatCardLike to stay the last kind: one inserted before it stops the build until the
    // count above is raised.
    static_assert(static_cast<int>(Kind::chatCardLike) + 1 == kSessionToggleKinds);
    return container.read(sessionTogglesProvider)->sets.at(at);
}

QCoro::Task<optimistic::TapOutcome> tapAsShown(core::ProviderContainer& container, Kind kind, QString key,
                                               optimistic::Shown shown, optimistic::ToggleHooks hooks) {
    // This copy keeps the toggles alive while the tap is awaited, even if the container goes.
    const std::shared_ptr<optimistic::OptimisticToggles> toggles = of(container, kind);
    // Example: a view shows off with 4 while a request for on is under way. The tap paints on with
    // 5 and returns before toggles->tap. The count is kept from going below 0, and a missing show
    // hook is skipped.
    if (const std::optional<bool> wanted = toggles->wanted(key); wanted && *wanted != shown.on) {
        const int count = std::max(0, shown.count + (*wanted ? 1 : -1));
        if (hooks.show) hooks.show(*wanted, count);
        co_return optimistic::TapOutcome{true, true, *wanted, {}};
    }
    // Named: no temporary lives inside the co_await.
    QCoro::Task<optimistic::TapOutcome> tapping = toggles->tap(std::move(key), shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    co_return outcome;
}

}  // namespace session_toggles

/*
 * Defines the cells through which screens leave requests for each other, and the helpers that
 * raise and consume them. Ticks are raised with bumpTick and compared with a latch, while one-shot
 * values are read and emptied in one step. The composer flag follows the lifetime of a mark object
 * instead.
 */
#include "providers/intent_providers.h"

#include "core/provider_container.h"

#include <memory>

const core::StateProvider<int> pendingCreatePostProvider(0, {.name = "pendingCreatePostProvider"});
const core::StateProvider<int> pendingCreateBannerProvider(0, {.name = "pendingCreateBannerProvider"});
const core::StateProvider<int> pendingCreateChallengeProvider(0, {.name = "pendingCreateChallengeProvider"});
const core::StateProvider<int> pendingBannerTourProvider(0, {.name = "pendingBannerTourProvider"});
// Starts at 0 like TickLatch's last acted value, so an untouched tick is not a request.
const core::StateProvider<int> pendingShowSplitsTabProvider(0, {.name = "pendingShowSplitsTabProvider"});
const core::StateProvider<bool> pendingMealScanProvider(false, {.name = "pendingMealScanProvider"});
const core::StateProvider<std::optional<int>> pendingProfilePostsTabProvider(std::optional<int>(),
                                                                             {.name = "pendingProfilePostsTabProvider"});
const core::StateProvider<bool> composerActiveProvider(false, {.name = "composerActiveProvider"});
const core::StateProvider<int> gymProfileRevisionProvider(0, {.name = "gymProfileRevisionProvider"});
const core::StateProvider<int> kioskDevicesRevisionProvider(0, {.name = "kioskDevicesRevisionProvider"});

ComposerActiveMark::ComposerActiveMark(core::ProviderContainer& container) : m_container(&container) {
    if (!container.isDisposed()) container.notifier(composerActiveProvider).set(true);
}

// The mark may outlive the container: the QPointer is then null, and a container already disposed
// is left alone too.
ComposerActiveMark::~ComposerActiveMark() {
    if (m_container && !m_container->isDisposed()) m_container->notifier(composerActiveProvider).set(false);
}

// Does nothing on a disposed container, so a late caller need not check first.
void bumpTick(core::ProviderContainer& container, const core::StateProvider<int>& tick) {
    if (container.isDisposed()) return;
    container.notifier(tick).update([](int n) { return n + 1; });
}

void bumpTick(const core::Ref& ref, const core::StateProvider<int>& tick) { bumpTick(ref.container(), tick); }

// The workout library's latch: one value for the run of the container.
const core::Provider<std::shared_ptr<TickLatch>> splitsTabLatchProvider(
    [](core::Ref&) { return std::make_shared<TickLatch>(); }, {.name = "splitsTabLatchProvider"});

// Two steps before one call answer true once: the latch goes from 0 to 2, and the next call finds
// 2 again and answers false.
bool takeShowSplitsTabRequest(core::ProviderContainer& container) {
    return container.read(splitsTabLatchProvider)->take(container.read(pendingShowSplitsTabProvider));
}

bool takeMealScanRequest(core::ProviderContainer& container) {
    if (!container.read(pendingMealScanProvider)) return false;
    // Reset before answering, so one request starts one scan.
    container.notifier(pendingMealScanProvider).set(false);
    return true;
}

std::optional<int> takeProfilePostsTabRequest(core::ProviderContainer& container) {
    const std::optional<int> tab = container.read(pendingProfilePostsTabProvider);
    // Tests whether a tab is present, not its value, so tab 0 counts as a request.
    if (tab) container.notifier(pendingProfilePostsTabProvider).set(std::nullopt);
    return tab;
}

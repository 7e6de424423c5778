#pragma once
// Cross-screen intents and revision counters.
//
// Intents: one screen asks, another acts. A request tick is a counter that
// askers only ever step by one ("open the composer", "show the splits tab");
// the consumer acts on a change, so two requests in a row act twice. A
// one-shot value is set by the asker and set back to empty by the consumer
// when it acts (the take… helpers below do both halves of that).
//
// Revision counters: after a change several screens show, the screen that
// made it steps the counter and every screen listening reloads.
//
// All of these live for the run and are not touched by the account-change
// reset: a tick keeps growing across accounts, and a one-shot value nobody
// consumed waits for the next account.

#include "core/provider.h"
#include "providers/refresh_providers.h"  // communityPostsRevisionProvider

#include <QPointer>
#include <optional>

// Request ticks.
extern const core::StateProvider<int> pendingCreatePostProvider;       // the community page opens the composer
extern const core::StateProvider<int> pendingCreateBannerProvider;     // … the banner composer, when allowed
extern const core::StateProvider<int> pendingCreateChallengeProvider;  // listened to; nothing follows yet
extern const core::StateProvider<int> pendingBannerTourProvider;       // the owner's onboarding step for banners
extern const core::StateProvider<int> pendingShowSplitsTabProvider;    // the workout library's splits tab

// One-shot values.
extern const core::StateProvider<bool> pendingMealScanProvider;                     // the diet view starts a scan
extern const core::StateProvider<std::optional<int>> pendingProfilePostsTabProvider;  // the own profile's posts tab

// True while the community page's post or banner composer is open.
extern const core::StateProvider<bool> composerActiveProvider;

// Holds composerActiveProvider true for its own lifetime: the composer's
// coroutine keeps one, so the flag falls when the composer ends, also when
// the page that opened it went first (a rebuild of the pages, a new shell).
class ComposerActiveMark {
public:
    explicit ComposerActiveMark(core::ProviderContainer& container);
    ~ComposerActiveMark();
    ComposerActiveMark(const ComposerActiveMark&) = delete;
    ComposerActiveMark& operator=(const ComposerActiveMark&) = delete;

private:
    QPointer<core::ProviderContainer> m_container;
};

// Revision counters (communityPostsRevisionProvider lives with the refresh signals).
extern const core::StateProvider<int> gymProfileRevisionProvider;
extern const core::StateProvider<int> kioskDevicesRevisionProvider;

// Steps a tick or counter by one.
void bumpTick(core::ProviderContainer& container, const core::StateProvider<int>& tick);
void bumpTick(const core::Ref& ref, const core::StateProvider<int>& tick);

// The consumer side of a request tick: remembers the last value it acted on
// (for the run) and answers true only when the tick has grown past it.
class TickLatch {
public:
    bool take(int tick) {
        if (tick <= m_acted) return false;
        m_acted = tick;
        return true;
    }
    int acted() const { return m_acted; }

private:
    int m_acted = 0;
};

// The workout library: true when a request for the splits tab came since it
// last acted (the latch is kept for the run).
bool takeShowSplitsTabRequest(core::ProviderContainer& container);
// The diet view: true (and the value set back to false) when a scan was asked.
bool takeMealScanRequest(core::ProviderContainer& container);
// The own profile: the asked tab (and the value set back to none).
std::optional<int> takeProfilePostsTabRequest(core::ProviderContainer& container);

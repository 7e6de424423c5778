#pragma once
// The on/offs a person taps (likes, saves, taking part in an event), held by
// the session, not by the view that shows them: one set of optimistic
// toggles (utils/optimistic_toggle) per kind, shared by every view of it.
// A view may go while a request runs: the newest tap is still sent once the
// request answered, and what the toggle shows goes on reaching every view
// that follows the item (the post-stats patch); the view's own hooks check
// that it is still there, and a failure after it went is said in its window
// (`refusedChangeSayer`). The toggles are emptied at every account change
// ("session_toggles"): requests already sent stand, their answers show
// nothing and nothing more is sent for them.
//
// Keys: a post's id (likes, saves, participation), a comment's id, a chat
// card's message or post.

#include "core/provider.h"
#include "utils/optimistic_toggle.h"

#include <memory>

namespace session_toggles {

enum class Kind {
    postLike,            // a post's heart, wherever the post shows
    postSave,            // a post's bookmark
    eventParticipation,  // taking part in an event post
    commentLike,         // a comment's heart
    chatCardLike,        // the heart of a post shared into a chat ("m:<message>" or "p:<post>")
};

// The toggles of one kind for the signed-in account; the same object for the
// whole run (emptied, not replaced, at an account change).
std::shared_ptr<optimistic::OptimisticToggles> of(core::ProviderContainer& container, Kind kind);

// A view's tap on an item as it shows it (`shown`). While a request for the
// item is on its way and the view shows the other value than the one wanted
// (it was opened or read again meanwhile), the tap asks for the value it did
// not show, which is already the one wanted: the view is painted with it
// (`hooks.show`), nothing flips and nothing more is sent. Otherwise the
// toggles' own tap.
QCoro::Task<optimistic::TapOutcome> tapAsShown(core::ProviderContainer& container, Kind kind, QString key,
                                               optimistic::Shown shown, optimistic::ToggleHooks hooks);

}  // namespace session_toggles

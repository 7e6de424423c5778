#pragma once
// Follow changes and the diet view's simplified mode.
//
// `setFollowing` publishes the change on followChangeProvider before the
// backend answers, so every open view (profiles, user rows, likers, the
// discover tab) shows it at once; a failed request publishes the reverse
// change, a confirmed one steps followGraphRevisionProvider, which the
// profile views listen to for their follower and following counts.
//
// `tapFollow` is the follow button of every view: one optimistic toggle per
// user shared by all of them (utils/optimistic_toggle: one request per user
// at a time, the newest tap wins, a failure shows the last value the backend
// held), shown through followChangeProvider.
//
// None of these is touched by the account-change reset: the last change and
// the counter live for the run, the simplified mode is a preference of the
// computer ("diet_simplified_mode", for every account on it).

#include "core/provider.h"
#include "utils/optimistic_toggle.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Prefs;
}  // namespace core

// The latest follow change.
struct FollowChange {
    QString userId;
    bool following = false;  // true when the user is now followed
    bool operator==(const FollowChange&) const = default;
};

extern const core::StateProvider<std::optional<FollowChange>> followChangeProvider;
extern const core::StateProvider<int> followGraphRevisionProvider;

// Follows (follow true) or unfollows a user. Completes once the backend
// answered; its failure reaches the caller after the reverse change is shown.
QCoro::Task<void> setFollowing(core::ProviderContainer& container, QString userId, bool follow);
QCoro::Task<void> setFollowing(const core::Ref& ref, QString userId, bool follow);

// Flips the follow of `userId`, shown as `following` now (read only when no
// request for the user is on its way). Every view follows followChangeProvider
// for what to show; `refused` (optional) says a rollback, once. Ends once the
// user's follow is settled (at once for a tap that joined a running request).
QCoro::Task<optimistic::TapOutcome> tapFollow(core::ProviderContainer& container, QString userId, bool following,
                                              std::function<void(std::exception_ptr)> refused = {});
// Whether a follow request for the user is on its way.
bool followBusy(core::ProviderContainer& container, const QString& userId);

// The diet view's simplified mode, read from the preferences when first used.
class DietSimplifiedNotifier final : public core::Notifier<bool> {
public:
    static constexpr const char* kPrefsKey = "diet_simplified_mode";

    bool build(core::Ref& ref) override;
    // The state changes at once; then the preference is written. A refused
    // write puts the previous state back and throws.
    QCoro::Task<void> set(bool simplified);

private:
    std::shared_ptr<core::Prefs> m_prefs;
};

extern const core::NotifierProvider<DietSimplifiedNotifier> dietSimplifiedProvider;

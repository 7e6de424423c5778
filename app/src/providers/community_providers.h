#pragma once
// The community feeds, one per scope ("local": the user's gym, tab
// "Palestra"; "global": the whole platform, tab "Globale").
//
// `communityFeedProvider(scope)` holds a CommunityFeedNotifier. It shows the
// disk copy of the scope at once ("community_feed:<scope>:<user id or anon>"
// in the response cache, the first 40 posts, at most a day old), then loads
// page 1; counts the posts the hosted database announces on the channel
// "feed-posts:<scope>"; reloads page 1 when the app comes back after more
// than 300 s (or with an error), on every manual refresh tick and when asked.
// Every view that changes a post goes through it: likes, saves and event
// participation are optimistic (utils/optimistic_toggle: one request per
// post and kind at a time, the newest tap wins, rolled back on failure), a removal and a save reach the other scope, and
// a first page that lands while a mutation is in flight keeps the local value.
//
// `postStatsPatchProvider` is the one channel through which any screen
// publishes a post's new counters ({"id", "is_liked_by_me", "like_count",
// "likes_count"} or {"id", "comment_count"}); every live feed merges it into
// the posts whose id, compared as text, matches.
//
// A member of the family is disposed when nothing listens to it (the feed
// tabs keep theirs); an account change invalidates the family, the showcase
// and the upcoming events, and a rebuilt notifier starts again from its disk copy.

#include "core/provider.h"
#include "utils/optimistic_toggle.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ResultSlot;
}
namespace platform {
class RealtimeChannel;
struct RealtimeChange;
}
class PostViewTracker;

struct CommunityFeedState {
    QList<QJsonObject> posts;               // newest first, with the local changes
    std::optional<QString> pageCursor;      // "next_cursor"
    bool morePages = true;                  // "has_more" (missing: false)
    bool loading = true;                    // a first-page load runs while nothing is shown
    bool loadingMore = false;               // a next-page load runs
    int newPostCount = 0;                   // posts announced since page 1 was loaded
    std::optional<QString> error;           // the last first-page failure, as text
    int refreshGeneration = 0;              // raised by every forced reload of page 1

    // The fields copyWith may replace; error can be set to none explicitly.
    struct Changes {
        std::optional<QList<QJsonObject>> posts;
        std::optional<bool> loading;
        std::optional<bool> loadingMore;
        std::optional<int> newPostCount;
        std::optional<std::optional<QString>> error;
    };
    CommunityFeedState copyWith(Changes changes) const;
    bool operator==(const CommunityFeedState&) const = default;
};

class CommunityFeedNotifier final : public core::Notifier<CommunityFeedState> {
public:
    static constexpr int kDiskCopyPosts = 40;
    static constexpr qint64 kDiskCopyMaxAgeMs = 86400LL * 1000;
    static constexpr qint64 kResumeStaleMs = 300LL * 1000;
    static constexpr int kLikeRetryDelayMs = 600;

    explicit CommunityFeedNotifier(QString scope);
    ~CommunityFeedNotifier() override;

    CommunityFeedState build(core::Ref& ref) override;
    const QString& scope() const { return m_scope; }

    // The disk copy key of a scope for a user id (none: "anon").
    static QString diskKey(const QString& scope, const std::optional<QString>& userId);
    // "global" for "local", "local" otherwise.
    static QString otherScope(const QString& scope);

    // Page 1. Joins the load in flight; a forced reload waits for it and then
    // loads again (raising refreshGeneration). Never throws: a failure is the
    // state's error.
    QCoro::Task<void> loadFeed(bool forceReload = false);
    // Clears the new-post count, then reloads page 1 (forced).
    QCoro::Task<void> consumeNewPosts();
    // The next page by cursor, appended; a failure only clears loadingMore.
    QCoro::Task<void> loadMore();

    // Likes or unlikes at once, publishes the like patch and sends it (queued
    // while offline). knownLiked / knownCount describe a post that may not be
    // in this feed; without the post and knownLiked nothing happens. A tap
    // while the post's request runs flips the wanted value, sent when the
    // first answers. Rolled back on failure, which is then thrown (the
    // caller says so: the verification sheet for "email_not_verified").
    QCoro::Task<void> toggleLike(QString postId, std::optional<bool> knownLiked = std::nullopt,
                                 std::optional<int> knownCount = std::nullopt);
    // Saves or unsaves here and in the other scope at once, then asks the
    // backend. True when the change held (also for a tap while the first is
    // in flight: it flips the wanted value); false when the backend refused
    // and it was rolled back.
    QCoro::Task<bool> toggleSave(QString postId, std::optional<bool> knownSaved = std::nullopt);
    void setSavedFlag(const QString& postId, bool saved);
    // Joins or leaves an event; true when the user takes part afterwards. A
    // full event, a second tap and a failure answer false; an
    // "email_not_verified" refusal is thrown.
    QCoro::Task<bool> toggleParticipation(QString postId);
    // The same for a post that may not be in the loaded feed (a post page):
    // it acts on the post given (its flag and count), the feed's copy
    // following when there is one. `show` (optional) paints the caller's own
    // copy at every change the toggle shows (the tap, the newest tap, a
    // rollback); `refused` (optional) says a rollback, and an
    // "email_not_verified" refusal is then handed to it, not thrown. The new
    // participation when the backend took it; none when it was refused,
    // full, or the tap joined a change of the post already on its way.
    QCoro::Task<std::optional<bool>> toggleParticipationOf(QJsonObject post, std::function<void(bool on, int count)> show = {},
                                                           std::function<void(std::exception_ptr)> refused = {});
    // Drops the post here (and, with mirror, from the other scope or its disk
    // copy) and writes the disk copy.
    void removePost(const QString& postId, bool mirror = true);
    // A new post: a pinned one first, any other just below the pinned posts on top.
    void prependPost(const QJsonObject& post);
    void incrementCommentCount(const QString& postId, int delta = 1);
    // An event that ended: the post goes back among the unpinned ones by its "created_at".
    void markPostUnpinned(const QString& postId);

    // What is in flight (tests and the benchmark look at it).
    QSet<QString> likesInFlight() const;

private:
    QCoro::Task<std::optional<bool>> toggleParticipationIn(QString postId, std::optional<QJsonObject> known,
                                                           std::function<void(bool on, int count)> show = {},
                                                           std::function<void(std::exception_ptr)> refused = {});
    struct Load;
    QCoro::Task<void> hydrateAndLoad(quint64 generation);
    QCoro::Task<void> firstPageLoad(bool forceReload, quint64 generation);
    QCoro::Task<void> runLoad(bool forceReload, quint64 generation);
    void subscribeToNewPosts();
    void onRealtimeRow(const platform::RealtimeChange& change);
    bool rowMatchesMyGym(const QJsonObject& row) const;
    void mergePatch(const QJsonObject& patch);
    void publishPatch(const QJsonObject& patch);
    void writeDiskCopy();
    void purgeFromOtherDiskCopy(const QString& postId);
    std::optional<QString> userId() const;
    // The other scope's notifier when its provider is alive.
    CommunityFeedNotifier* otherNotifier() const;
    void replacePosts(QList<QJsonObject> posts);
    // The post of that id (nullptr when missing) and its index.
    qsizetype indexOf(const QString& postId) const;
    bool alive(quint64 generation) const;

    const QString m_scope;
    quint64 m_generation = 0;  // raised by every build: work of an older build is dropped
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    std::optional<qint64> m_lastSuccessMs;  // monotonic
    std::shared_ptr<Load> m_inFlight;
};

// One notifier per scope text; disposed when nothing listens to it.
extern const core::NotifierProviderFamily<CommunityFeedNotifier, QString> communityFeedProvider;
// The upcoming event posts (at most 6); each build holds itself for 300 s.
extern const core::FutureProvider<QList<QJsonObject>> upcomingEventsProvider;
// The last post-stats patch any screen published (none at first).
extern const core::StateProvider<std::optional<QJsonObject>> postStatsPatchProvider;
// The one view tracker of the run, on the client service; reset at every account change.
extern const core::Provider<std::shared_ptr<PostViewTracker>> postViewTrackerProvider;

// Publishes a patch on postStatsPatchProvider (the publisher's own feeds merge it too).
void publishPostStatsPatch(core::ProviderContainer& container, const QJsonObject& patch);

// Joins or leaves the event of `post` through the session's toggle
// (providers/session_toggles): shown at once, one request per event at a
// time, the newest tap sent once the first answered, also after the view
// that tapped went. Every change it shows (the tap, the newest tap, a
// rollback, the backend's own count once it answered) is published as the
// post's patch {"id", "is_participating", "participant_count"}, so every
// view of the event shows one state; `show` (optional) paints the caller's
// copy as well. A full event the person is not in is not joined (none).
// `refused` (optional) says a rollback. The outcome of the tap; none when
// nothing was tapped (no id, full).
QCoro::Task<std::optional<optimistic::TapOutcome>> tapEventParticipation(core::ProviderContainer& container, QJsonObject post,
                                                                         std::function<void(bool on, int count)> show = {},
                                                                         std::function<void(std::exception_ptr)> refused = {});

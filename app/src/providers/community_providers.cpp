/*
 * Keeps the community feed of one scope and the taps made on its posts. A build starts two things:
 * the disk copy followed by the first page, and a realtime channel that raises a counter for new
 * posts without inserting them. Each build takes a new generation number, and work that comes back
 * from a wait with an older number stops. Like, save and participation taps go through the
 * session's toggles, which outlive a feed. Like and participation values then travel as patches
 * through one shared provider that every built feed listens to, while saves and removals are
 * written straight into the other scope's feed.
 */
#include "providers/community_providers.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/result_slot.h"
#include "models/community_posts.h"
#include "platform/hosted_db.h"
#include "providers/account_reset.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/session_toggles.h"
#include "providers/swr.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "services/persistent_cache.h"
#include "services/post_view_tracker.h"
#include "utils/api_error_text.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "platform/haptics.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

using L1 = QLatin1StringView;

// Reads server replies and disk copies alike. A missing or non-array "posts" gives an empty list,
// and entries that are not objects are left out.
QList<QJsonObject> feedPostsOf(const QJsonObject& reply) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : reply.value(L1("posts")).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The cursor may arrive as text or as a number and is kept as text. Null, a missing key or another
// type gives no cursor, and loadMore then asks for nothing.
std::optional<QString> cursorOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return json::textOf(v);
    return std::nullopt;
}

// The count goes out under both key names, so a view reading either one follows. A count of -1 is
// sent as 0.
QJsonObject likePatch(const QString& id, bool liked, int count) {
    const int shown = std::max(0, count);
    return QJsonObject{{"id", id}, {"is_liked_by_me", liked}, {"like_count", shown}, {"likes_count", shown}};
}

// The post with a key set to a value (a new map; the list's other posts stay as they are).
QJsonObject withValue(QJsonObject post, const char* key, const QJsonValue& value) {
    post.insert(QString::fromLatin1(key), value);
    return post;
}

// The upper limit for comment counts and for the participant count the backend returns. It fits in
// an int, so the narrowing after a clamp to it cannot overflow.
constexpr int kCommentCountMost = 1073741824;

// Drops a post from a stored feed copy of any age; the copy is written back
// only when it held the post. Failures are ignored.
QCoro::Task<void> purgeDiskCopy(PersistentCache* cache, CacheScope scope, QString key, QString postId) {
    // The scope was taken by the caller before the read, so the write after the wait still uses
    // that one. The arguments are held by value because the caller does not wait for the end.
    try {
        const std::optional<std::chrono::milliseconds> anyAge;
        const std::optional<QJsonValue> copy = co_await cache->read(key, anyAge);
        if (!copy || !copy->isObject()) co_return;
        QJsonObject map = copy->toObject();
        QJsonArray kept;
        bool dropped = false;
        for (const QJsonValue& v : map.value(L1("posts")).toArray()) {
            if (v.isObject() && posts::postId(v.toObject()) == postId) {
                dropped = true;
                continue;
            }
            // Entries that are not objects are kept as they were; only a matching post is taken
            // out.
            kept.append(v);
        }
        if (!dropped) co_return;
        map.insert(QStringLiteral("posts"), kept);
        cache->writeSoon(scope, key, map);
    } catch (...) {
    }
}

}  // namespace

// One first-page load on its way. Callers that join it wait on its slot, and the shared pointer's
// identity tells runLoad whether the current load is still its own.
struct CommunityFeedNotifier::Load {
    core::ResultSlot done;
};

// A change left unset keeps the old value. The error is an optional inside an optional: unset
// keeps the old text, while set to an empty optional clears it. The cursor, morePages and
// refreshGeneration cannot be changed here, so the loads that move them build a whole state
// instead.
CommunityFeedState CommunityFeedState::copyWith(Changes changes) const {
    CommunityFeedState next = *this;
    if (changes.posts) next.posts = std::move(*changes.posts);
    if (changes.loading) next.loading = *changes.loading;
    if (changes.loadingMore) next.loadingMore = *changes.loadingMore;
    if (changes.newPostCount) next.newPostCount = *changes.newPostCount;
    if (changes.error) next.error = *changes.error;
    return next;
}

CommunityFeedNotifier::CommunityFeedNotifier(QString scope) : m_scope(std::move(scope)) {}

CommunityFeedNotifier::~CommunityFeedNotifier() {
    m_channel.reset();
    // Whoever joined the load in flight resumes now and finds the notifier gone.
    if (m_inFlight) m_inFlight->done.state()->abandon();
}

// The user id is part of the key, so two accounts on one device do not read each other's feed:
// "community_feed:local:anon" is the gym feed with nobody signed in.
QString CommunityFeedNotifier::diskKey(const QString& scope, const std::optional<QString>& userId) {
    return QStringLiteral("community_feed:") + scope + QLatin1Char(':') + userId.value_or(QStringLiteral("anon"));
}

QString CommunityFeedNotifier::otherScope(const QString& scope) {
    return scope == QLatin1StringView("local") ? QStringLiteral("global") : QStringLiteral("local");
}

// The check after every wait in a load. It fails when the notifier is detached or was built again
// meanwhile, and it must come before state() or ref() is used there.
bool CommunityFeedNotifier::alive(quint64 generation) const { return attached() && generation == m_generation; }

// A user with an empty id counts as nobody, so the disk key falls back to "anon".
std::optional<QString> CommunityFeedNotifier::userId() const {
    if (!attached()) return std::nullopt;
    const std::optional<User> user = ref().read(currentUserProvider);
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

// The generation goes up first: callers woken by completing the old load then hold an outdated
// number and stop instead of starting a load for the new build. Clearing the last success makes
// the next resume reload unless a first page has arrived by then.
CommunityFeedState CommunityFeedNotifier::build(core::Ref& ref) {
    const quint64 generation = ++m_generation;
    m_channel.reset();
    m_lastSuccessMs.reset();
    if (m_inFlight) m_inFlight->done.complete(std::nullopt);
    m_inFlight.reset();

    QPointer<CommunityFeedNotifier> self(this);
    ref.listen(manualRefreshTickProvider, [self](int) {
        if (self) self->loadFeed(true);
    });
    ref.listen(appLifecycleProvider, [self](AppLifecycleState previous, AppLifecycleState next) {
        if (!self || !self->attached() || next != AppLifecycleState::resumed || previous == AppLifecycleState::resumed)
            return;
        const qint64 now = self->ref().clock().monotonicMs();
        // Stale means no successful first page since this build, one older than kResumeStaleMs, or
        // an error on show. The monotonic clock keeps a change of the device's time out of the
        // comparison.
        const bool stale = !self->m_lastSuccessMs || now - *self->m_lastSuccessMs > kResumeStaleMs ||
                           self->state().error.has_value();
        if (stale) self->loadFeed(true);
    });
    ref.listen(postStatsPatchProvider, [self](const std::optional<QJsonObject>& patch) {
        if (self && patch && !patch->isEmpty()) self->mergePatch(*patch);
    });
    ref.onDispose([self] {
        if (self) self->m_channel.reset();
    });
    // After the first state is in place: the disk copy, then page 1.
    QTimer::singleShot(0, ref.context(), [self, generation] {
        if (self && self->alive(generation)) self->hydrateAndLoad(generation);
    });
    // A timer of its own, so the live channel does not wait for the disk read or the first page.
    // The generation check drops it when another build came first.
    QTimer::singleShot(0, ref.context(), [self, generation] {
        if (self && self->alive(generation)) self->subscribeToNewPosts();
    });
    return CommunityFeedState();
}

// Shows the stored copy while the network load is on its way. The load follows whether the copy
// was found, missing, too old or unreadable. With cached posts on show, firstPageLoad leaves the
// loading flag off and replaces them quietly.
QCoro::Task<void> CommunityFeedNotifier::hydrateAndLoad(quint64 generation) {
    QPointer<CommunityFeedNotifier> self(this);
    try {
        PersistentCache* cache = ref().read(persistentCacheProvider);
        const QString key = diskKey(m_scope, userId());
        const std::optional<std::chrono::milliseconds> maxAge = std::chrono::milliseconds(kDiskCopyMaxAgeMs);
        const std::optional<QJsonValue> copy = co_await cache->read(key, maxAge);
        if (!self || !self->alive(generation)) co_return;
        // The emptiness is checked after the read: a refresh may have brought newer posts
        // meanwhile, and the stored copy must not replace them.
        if (copy && copy->isObject() && state().posts.isEmpty()) {
            const QJsonObject map = copy->toObject();
            const QList<QJsonObject> cached = feedPostsOf(map);
            if (!cached.isEmpty()) {
                CommunityFeedState next;
                next.posts = cached;
                next.pageCursor = cursorOf(map.value(L1("next_cursor")));
                next.morePages = map.value(L1("has_more")) == QJsonValue(true);
                next.loading = false;
                setState(std::move(next));
            }
        }
    } catch (...) {
        core::logLine(QStringLiteral("[Community] disk copy not read: ") + apiErrorText(std::current_exception()));
    }
    // Checked again because an exception from the read jumps past the check inside the try block.
    if (!self || !self->alive(generation)) co_return;
    co_await loadFeed(false);
}

// Lets one first-page load run at a time. An unforced caller is content with the load it joined. A
// forced one waits for it and then wants a fresh load, since the joined request may have left
// before the change it is after. If three forced callers arrive during load A, the first to wake
// starts B and the other two join B, so two requests are made in all.
QCoro::Task<void> CommunityFeedNotifier::loadFeed(bool forceReload) {
    QPointer<CommunityFeedNotifier> self(this);
    if (!attached()) co_return;
    const quint64 generation = m_generation;
    if (m_inFlight) {
        // The slot's state is held here and not through m_inFlight, which can be cleared or
        // destroyed with the notifier during the wait.
        const std::shared_ptr<core::ResultSlot::State> joined = m_inFlight->done.state();
        co_await core::ResultSlot::waitOn(joined);
        if (!forceReload) co_return;
        if (!self || !self->alive(generation)) co_return;
        if (m_inFlight) {
            const std::shared_ptr<core::ResultSlot::State> again = m_inFlight->done.state();
            co_await core::ResultSlot::waitOn(again);
            co_return;
        }
    }
    co_await runLoad(forceReload, generation);
}

// The finished load is taken out of m_inFlight before its slot completes; otherwise a forced
// caller woken by it would find it still in place and wait on it again. The comparison keeps a
// load started by a newer build from being cleared. The local pointer keeps the slot alive if the
// notifier goes away during the request.
QCoro::Task<void> CommunityFeedNotifier::runLoad(bool forceReload, quint64 generation) {
    QPointer<CommunityFeedNotifier> self(this);
    auto load = std::make_shared<Load>();
    m_inFlight = load;
    co_await firstPageLoad(forceReload, generation);
    if (self && self->m_inFlight == load) self->m_inFlight.reset();
    load->done.complete(std::nullopt);
}

// Loads page 1 and replaces the whole list with it. The loading flag is raised only for an empty
// feed, so a refresh keeps the posts visible. A failure ends in the state's error text next to the
// posts already there and is not thrown, which lets runLoad reach the completion of its slot.
QCoro::Task<void> CommunityFeedNotifier::firstPageLoad(bool forceReload, quint64 generation) {
    QPointer<CommunityFeedNotifier> self(this);
    try {
        if (state().posts.isEmpty()) {
            CommunityFeedState::Changes changes;
            changes.loading = true;
            changes.error = std::optional<QString>();
            setState(state().copyWith(std::move(changes)));
        }
        const std::shared_ptr<ClientService> service = ref().read(clientServiceProvider);
        // Every argument named: no temporary lives inside the co_await.
        const QString scope = m_scope;
        const std::optional<QString> noCursor, noHashtag, noRanking;
        const QJsonObject reply = co_await service->getCommunityFeed(scope, noCursor, noHashtag, noRanking, false);
        if (!self || !self->alive(generation)) co_return;
        core::ProviderContainer& container = ref().container();
        // The reply can be older than a tap whose request is still on its way. The busy ids are
        // read after the wait, so taps made during the load count too, and they go with the shown
        // posts to the merge below.
        posts::InFlightIds ids{session_toggles::of(container, session_toggles::Kind::postLike)->busyKeys(),
                               session_toggles::of(container, session_toggles::Kind::postSave)->busyKeys(),
                               session_toggles::of(container, session_toggles::Kind::eventParticipation)->busyKeys()};
        CommunityFeedState next;
        next.posts = posts::reapplyInFlight(feedPostsOf(reply), state().posts, ids);
        next.pageCursor = cursorOf(reply.value(L1("next_cursor")));
        next.morePages = reply.value(L1("has_more")) == QJsonValue(true);
        next.loading = false;
        // Rises only when a forced reload succeeds. The first load and further pages carry the
        // number on unchanged, so a view can tell a refresh from a longer list.
        next.refreshGeneration = state().refreshGeneration + (forceReload ? 1 : 0);
        setState(std::move(next));
        // Further pages do not touch this time: the resume check asks for the age of page 1.
        m_lastSuccessMs = ref().clock().monotonicMs();
        writeDiskCopy();
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self || !self->alive(generation)) co_return;
        CommunityFeedState::Changes changes;
        changes.loading = false;
        changes.error = std::optional<QString>(text);
        setState(state().copyWith(std::move(changes)));
    }
}

// The counter goes to zero before the load, so the hint disappears at once and stays away even
// when the load fails.
QCoro::Task<void> CommunityFeedNotifier::consumeNewPosts() {
    if (!attached()) co_return;
    CommunityFeedState::Changes changes;
    changes.newPostCount = 0;
    setState(state().copyWith(std::move(changes)));
    co_await loadFeed(true);
}

// Appends the next page. It does nothing while another page is loading, when the server said there
// are no more, or without a cursor. A failure lowers loadingMore and leaves the cursor and the
// posts as they are, so the next call asks for the same page again. No error text is set for it.
QCoro::Task<void> CommunityFeedNotifier::loadMore() {
    QPointer<CommunityFeedNotifier> self(this);
    if (!attached() || state().loadingMore || !state().morePages || !state().pageCursor) co_return;
    const quint64 generation = m_generation;
    const QString cursor = *state().pageCursor;
    {
        CommunityFeedState::Changes changes;
        changes.loadingMore = true;
        setState(state().copyWith(std::move(changes)));
    }
    try {
        const std::shared_ptr<ClientService> service = ref().read(clientServiceProvider);
        const std::optional<QString> at = cursor;
        const QString scope = m_scope;
        const std::optional<QString> noHashtag, noRanking;
        const QJsonObject reply = co_await service->getCommunityFeed(scope, at, noHashtag, noRanking, false);
        if (!self || !self->alive(generation)) co_return;
        CommunityFeedState next;
        next.posts = state().posts;
        next.posts.append(feedPostsOf(reply));
        next.pageCursor = cursorOf(reply.value(L1("next_cursor")));
        next.morePages = reply.value(L1("has_more")) == QJsonValue(true);
        next.loading = false;
        next.refreshGeneration = state().refreshGeneration;
        setState(std::move(next));
    } catch (...) {
        if (!self || !self->alive(generation)) co_return;
        CommunityFeedState::Changes changes;
        changes.loadingMore = false;
        setState(state().copyWith(std::move(changes)));
    }
}

// --- realtime -------------------------------------------------------------------

void CommunityFeedNotifier::subscribeToNewPosts() {
    // One channel per build; build() and disposal drop it. Without a hosted client, or when
    // subscribing throws, the feed goes on with its ordinary loads.
    if (!attached() || m_channel) return;
    const std::shared_ptr<platform::HostedDb> hosted = ref().read(hostedDbProvider);
    platform::HostedDbClient* client = hosted ? hosted->supabaseOrNull() : nullptr;
    if (!client) return;
    // Inserts are taken for the whole table and updates just for promo posts. Neither binding
    // filters by gym, so onRealtimeRow has to sort out the rows of others.
    const QList<platform::RealtimeBinding> bindings{
        {QStringLiteral("INSERT"), QStringLiteral("community_posts"), QString()},
        {QStringLiteral("UPDATE"), QStringLiteral("community_posts"), QStringLiteral("post_type=eq.promo")}};
    QPointer<CommunityFeedNotifier> self(this);
    try {
        m_channel = client->subscribe(QStringLiteral("feed-posts:") + m_scope, bindings,
                                      [self](const platform::RealtimeChange& change) {
                                          if (self) self->onRealtimeRow(change);
                                      });
    } catch (...) {
        core::logLine(QStringLiteral("[Community] no live posts: ") + apiErrorText(std::current_exception()));
    }
}

// Compares the row's gym with the one in the loaded showcase: "gym_id" 9 matches "family_ids" [7,
// 9], or an "owner_id" of 9. The showcase is looked at only if it already exists, because reading
// it would otherwise create it. False therefore also means "not known yet", and callers that must
// tell the two apart check for the gym themselves.
bool CommunityFeedNotifier::rowMatchesMyGym(const QJsonObject& row) const {
    const core::FutureProvider<QJsonObject> showcase = pinnedShowcaseProvider(QString());
    if (!ref().container().exists(showcase)) return false;
    const core::AsyncValue<QJsonObject> value = ref().read(showcase);
    if (!value.hasValue()) return false;
    const QJsonValue gym = value.value().value(L1("gym"));
    if (!gym.isObject()) return false;
    const QString rowGym = posts::idText(row.value(L1("gym_id")));
    if (rowGym.isEmpty()) return false;
    const QJsonValue family = gym.toObject().value(L1("family_ids"));
    if (family.isArray())
        for (const QJsonValue& id : family.toArray())
            if (posts::idText(id) == rowGym) return true;
    const QString owner = posts::idText(gym.toObject().value(L1("owner_id")));
    return !owner.isEmpty() && owner == rowGym;
}

// Sorts a row into one of three results. A promo update or a promo or pinned insert can refresh
// the showcase, from the local feed only and for a matching gym, and never raises the counter. Any
// other insert raises the counter by one; the post itself appears with the next load.
void CommunityFeedNotifier::onRealtimeRow(const platform::RealtimeChange& change) {
    if (!attached()) return;
    const QJsonObject& row = change.record;
    const bool showcaseRow = posts::postType(row) == L1("promo") || posts::flag(row, L1("is_pinned"));
    const bool local = m_scope == L1("local");
    if (change.event == L1("UPDATE")) {
        if (posts::postType(row) == L1("promo") && local && rowMatchesMyGym(row)) ref().invalidate(pinnedShowcaseProvider);
        return;
    }
    if (showcaseRow) {
        if (local && rowMatchesMyGym(row)) ref().invalidate(pinnedShowcaseProvider);
        return;
    }
    // The gym feed counts only the rows of its own gym once that gym is known.
    if (local && !posts::idText(row.value(L1("gym_id"))).isEmpty()) {
        const core::FutureProvider<QJsonObject> showcase = pinnedShowcaseProvider(QString());
        // Without a known gym the row cannot be ruled out, so it is counted. The same holds for a
        // row that names no gym.
        const bool gymKnown = ref().container().exists(showcase) && ref().read(showcase).hasValue() &&
                              ref().read(showcase).value().value(L1("gym")).isObject();
        if (gymKnown && !rowMatchesMyGym(row)) return;
    }
    const QString id = posts::postId(row);
    // A post already in the list, such as one put there by prependPost, is not announced as new.
    if (indexOf(id) >= 0) return;
    CommunityFeedState::Changes changes;
    changes.newPostCount = state().newPostCount + 1;
    setState(state().copyWith(std::move(changes)));
}

// --- single posts -------------------------------------------------------------------

QSet<QString> CommunityFeedNotifier::likesInFlight() const {
    if (!attached()) return {};
    return session_toggles::of(ref().container(), session_toggles::Kind::postLike)->busyKeys();
}

qsizetype CommunityFeedNotifier::indexOf(const QString& postId) const {
    if (postId.isEmpty()) return -1;
    const QList<QJsonObject>& list = state().posts;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (posts::postId(list.at(i)) == postId) return i;
    return -1;
}

void CommunityFeedNotifier::replacePosts(QList<QJsonObject> list) {
    CommunityFeedState::Changes changes;
    changes.posts = std::move(list);
    setState(state().copyWith(std::move(changes)));
}

// The patch is merged into a copy of the list, and the state is set only when the merge reports a
// change, so a patch for a post this feed does not hold wakes no listener.
void CommunityFeedNotifier::mergePatch(const QJsonObject& patch) {
    if (!attached()) return;
    QList<QJsonObject> list = state().posts;
    if (posts::mergeStatsPatch(list, patch)) replacePosts(std::move(list));
}

void CommunityFeedNotifier::publishPatch(const QJsonObject& patch) {
    if (!attached()) return;
    ref().notifier(postStatsPatchProvider).set(patch);
}

// Looks without creating: asking for the notifier of a feed nobody has open would build it and
// start its loads. Null is the normal answer for a closed feed.
CommunityFeedNotifier* CommunityFeedNotifier::otherNotifier() const {
    if (!attached()) return nullptr;
    const auto other = communityFeedProvider(otherScope(m_scope));
    if (!ref().container().exists(other)) return nullptr;
    return &ref().notifier(other);
}

// Likes or unlikes a post, which need not be in this feed. The feed's own copy decides the
// starting value and count; knownLiked and knownCount are used only when it has none. A failure is
// thrown to the caller while this feed still exists.
QCoro::Task<void> CommunityFeedNotifier::toggleLike(QString postId, std::optional<bool> knownLiked,
                                                    std::optional<int> knownCount) {
    QPointer<CommunityFeedNotifier> self(this);
    if (!attached()) co_return;
    const qsizetype at = indexOf(postId);
    // With no copy and no known value there is nothing to flip, unless an earlier tap on the same
    // post is still being handled by the session's toggle.
    if (at < 0 && !knownLiked && !session_toggles::of(ref().container(), session_toggles::Kind::postLike)->busy(postId)) co_return;
    Haptics::medium();
    optimistic::Shown shown;
    shown.on = at >= 0 ? posts::flag(state().posts.at(at), L1("is_liked_by_me")) : knownLiked.value_or(false);
    shown.count = at >= 0 ? posts::count(state().posts.at(at), L1("like_count")) : knownCount.value_or(0);
    const std::shared_ptr<OfflineMutations> offline = ref().read(offlineMutationsProvider);
    core::Clock* clock = &ref().clock();
    // The session's toggle: the newest tap is sent also after this feed was
    // disposed, and what it shows reaches every view of the post.
    const QPointer<core::ProviderContainer> container(&ref().container());
    optimistic::ToggleHooks hooks;
    // May run after this feed is gone, so the feed and the container are checked separately: the
    // list is updated only while attached, and the patch goes out as long as the container lives.
    hooks.show = [self, container, postId](bool liked, int count) {
        if (self && self->attached()) {
            const qsizetype i = self->indexOf(postId);
            if (i >= 0) {
                QList<QJsonObject> list = self->state().posts;
                list[i] = withValue(withValue(list.at(i), "is_liked_by_me", liked), "like_count", count);
                self->replacePosts(std::move(list));
            }
        }
        if (container && !container->isDisposed()) publishPostStatsPatch(*container, likePatch(postId, liked, count));
    };
    hooks.send = [container, offline, clock, postId](bool liked) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await offline->toggleLike(liked, postId);
        } catch (...) {
            // The error is carried out of the handler because C++ allows no co_await inside a
            // catch block, and the retry has to wait.
            failure = std::current_exception();
        }
        if (failure && replyStatusOf(failure) == 429) {
            // One more try of our own, after the one inside toggleLike.
            const bool waited = co_await clock->sleepFor(kLikeRetryDelayMs, container.data());
            // If the wait is cut short, the first failure is still set and is thrown below, so the
            // toggle learns that the like did not arrive.
            if (waited) {
                failure = {};
                try {
                    co_await offline->toggleLike(liked, postId);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        }
        if (failure) std::rethrow_exception(failure);
    };
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(ref().container(), session_toggles::Kind::postLike, postId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    if (self && outcome.error) std::rethrow_exception(outcome.error);
}

// Changes this feed only and publishes no patch, which is why toggleSave has to reach the other
// feed itself.
void CommunityFeedNotifier::setSavedFlag(const QString& postId, bool saved) {
    if (!attached()) return;
    const qsizetype i = indexOf(postId);
    if (i < 0) return;
    QList<QJsonObject> list = state().posts;
    list[i] = withValue(list.at(i), "is_saved_by_me", saved);
    replacePosts(std::move(list));
}

// Returns whether the tapped value was kept. A refusal comes back as false instead of an
// exception. A detached feed returns true without sending anything, so a caller does not take it
// for a failure.
QCoro::Task<bool> CommunityFeedNotifier::toggleSave(QString postId, std::optional<bool> knownSaved) {
    QPointer<CommunityFeedNotifier> self(this);
    if (!attached()) co_return true;
    Haptics::light();
    const qsizetype at = indexOf(postId);
    optimistic::Shown shown;
    shown.on = at >= 0 ? posts::flag(state().posts.at(at), L1("is_saved_by_me")) : knownSaved.value_or(false);
    const std::shared_ptr<ClientService> service = ref().read(clientServiceProvider);
    optimistic::ToggleHooks hooks;
    hooks.show = [self, postId](bool saved, int) {
        if (!self) return;
        self->setSavedFlag(postId, saved);
        try {
            if (CommunityFeedNotifier* other = self->otherNotifier()) other->setSavedFlag(postId, saved);
        } catch (...) {
        }
    };
    hooks.send = [service, postId](bool saved) -> QCoro::Task<void> { co_await service->toggleSavePost(postId, saved); };
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(ref().container(), session_toggles::Kind::postSave, postId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    co_return outcome.held;
}

// False has several meanings here: the person left the event, the event was full, the request
// failed, or the tap joined another. toggleParticipationOf keeps "no result" apart as an empty
// optional.
QCoro::Task<bool> CommunityFeedNotifier::toggleParticipation(QString postId) {
    const std::optional<bool> now = co_await toggleParticipationIn(postId, std::nullopt);
    co_return now.value_or(false);
}

QCoro::Task<std::optional<bool>> CommunityFeedNotifier::toggleParticipationOf(QJsonObject post, std::function<void(bool, int)> show,
                                                                             std::function<void(std::exception_ptr)> refused) {
    const QString postId = posts::postId(post);
    QCoro::Task<std::optional<bool>> toggling = toggleParticipationIn(postId, post, std::move(show), std::move(refused));
    const std::optional<bool> now = co_await std::move(toggling);
    co_return now;
}

// Gives the new value only when this tap's own change was kept. An empty optional stands for an
// empty id, a detached feed, a full event, a joined tap or a failure.
QCoro::Task<std::optional<bool>> CommunityFeedNotifier::toggleParticipationIn(QString postId, std::optional<QJsonObject> known,
                                                                             std::function<void(bool, int)> show,
                                                                             std::function<void(std::exception_ptr)> refused) {
    QPointer<CommunityFeedNotifier> self(this);
    if (postId.isEmpty() || !attached()) co_return std::nullopt;
    const qsizetype at = indexOf(postId);
    // The feed's copy when it has the post, else the post given. The feed's
    // copy follows through the post's patch.
    const QJsonObject post = at >= 0 ? state().posts.at(at) : known.value_or(QJsonObject());
    // Noted before the callback is moved away below. A caller that passed one hears of the failure
    // there, so nothing is thrown as well. Without one, only the unverified email error is thrown,
    // and other failures end as an empty result.
    const bool says = bool(refused);
    QCoro::Task<std::optional<optimistic::TapOutcome>> tapping =
        tapEventParticipation(ref().container(), withValue(post, "id", postId), std::move(show), std::move(refused));
    const std::optional<optimistic::TapOutcome> outcome = co_await std::move(tapping);
    if (!outcome || outcome->joined) co_return std::nullopt;
    if (outcome->held) co_return outcome->on;
    if (!says && self && isEmailNotVerifiedError(outcome->error)) std::rethrow_exception(outcome->error);
    co_return std::nullopt;
}

// Removes the post here, clears the error and stores the shorter list. With mirror set, the other
// scope loses it too: in its live feed if there is one, else in its stored copy, or the post would
// come back when that feed next opens. The inner call passes false so that the two feeds do not
// call each other forever.
void CommunityFeedNotifier::removePost(const QString& postId, bool mirror) {
    if (!attached()) return;
    QList<QJsonObject> list;
    for (const QJsonObject& post : state().posts)
        if (posts::postId(post) != postId) list.append(post);
    CommunityFeedState::Changes changes;
    changes.posts = std::move(list);
    changes.error = std::optional<QString>();
    setState(state().copyWith(std::move(changes)));
    writeDiskCopy();
    if (!mirror) return;
    bool mirrored = false;
    try {
        if (CommunityFeedNotifier* other = otherNotifier()) {
            other->removePost(postId, false);
            mirrored = true;
        }
    } catch (...) {
    }
    if (!mirrored) purgeFromOtherDiskCopy(postId);
}

void CommunityFeedNotifier::purgeFromOtherDiskCopy(const QString& postId) {
    try {
        PersistentCache* cache = ref().read(persistentCacheProvider);
        // Not awaited: a QCoro task starts at once and runs on after its handle is dropped. The
        // key and the scope are worked out now, for the user signed in at this moment.
        purgeDiskCopy(cache, cache->scope(), diskKey(otherScope(m_scope), userId()), postId);
    } catch (...) {
    }
}

// Stores at most kDiskCopyPosts posts under the keys hydrateAndLoad reads. A missing cursor is
// written as null, which cursorOf turns back into none. A failure is logged and leaves the feed on
// screen as it is.
void CommunityFeedNotifier::writeDiskCopy() {
    if (!attached()) return;
    try {
        PersistentCache* cache = ref().read(persistentCacheProvider);
        QJsonArray first;
        const QList<QJsonObject>& list = state().posts;
        for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kDiskCopyPosts); ++i) first.append(list.at(i));
        QJsonObject copy{{"posts", first},
                         {"next_cursor", json::orNull(state().pageCursor)},
                         {"has_more", state().morePages}};
        cache->writeSoon(cache->scope(), diskKey(m_scope, userId()), copy);
    } catch (...) {
        core::logLine(QStringLiteral("[Community] disk copy not written: ") + apiErrorText(std::current_exception()));
    }
}

// A pinned post goes to the very top, any other right below the leading pinned ones: B added to
// [P1, P2, A] gives [P1, P2, B, A]. If the list is empty or holds only pinned posts, it goes to
// the end.
void CommunityFeedNotifier::prependPost(const QJsonObject& post) {
    if (!attached()) return;
    QList<QJsonObject> list = state().posts;
    if (posts::flag(post, L1("is_pinned"))) {
        list.prepend(post);
    } else {
        qsizetype at = list.size();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!posts::flag(list.at(i), L1("is_pinned"))) {
                at = i;
                break;
            }
        }
        list.insert(at, post);
    }
    replacePosts(std::move(list));
}

void CommunityFeedNotifier::incrementCommentCount(const QString& postId, int delta) {
    if (!attached()) return;
    QList<QJsonObject> list = state().posts;
    for (QJsonObject& post : list) {
        if (posts::postId(post) != postId) continue;
        // Added in 64 bits so that a large count plus delta cannot overflow before the clamp. A
        // delta of -1 on a count of 0 stays 0.
        const qint64 next = qint64(posts::count(post, L1("comment_count"))) + delta;
        post.insert(QStringLiteral("comment_count"), int(std::clamp<qint64>(next, 0, kCommentCountMost)));
    }
    replacePosts(std::move(list));
}

// Moves the post to its place by age, before the first unpinned post that is older: "05" among
// "08", "06" and "03" lands before "03". An equal time stays ahead of it, and with nothing older
// it goes last. The times are compared as text, so they have to share one format that sorts by
// time. A post that is absent or not pinned changes nothing.
void CommunityFeedNotifier::markPostUnpinned(const QString& postId) {
    if (!attached()) return;
    const qsizetype at = indexOf(postId);
    if (at < 0 || !posts::flag(state().posts.at(at), L1("is_pinned"))) return;
    QList<QJsonObject> list = state().posts;
    // Taken out before the search, so the position found counts the list without it and can be
    // used for the insert as it is.
    const QJsonObject post = withValue(list.takeAt(at), "is_pinned", false);
    const QString created = posts::text(post, L1("created_at"));
    qsizetype to = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject& other = list.at(i);
        if (posts::flag(other, L1("is_pinned"))) continue;
        if (posts::text(other, L1("created_at")) < created) {
            to = i;
            break;
        }
    }
    list.insert(to, post);
    replacePosts(std::move(list));
}

// --- providers --------------------------------------------------------------------

const core::NotifierProviderFamily<CommunityFeedNotifier, QString> communityFeedProvider(
    [](const QString& scope) { return std::make_shared<CommunityFeedNotifier>(scope); },
    {.autoDispose = true, .name = "communityFeedProvider"});

const core::FutureProvider<QList<QJsonObject>> upcomingEventsProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        // Held for 300 s from each build; disposal ends the timer with the build.
        const core::KeepAliveLink hold = ref.keepAlive();
        ref.clock().singleShot(300 * 1000, ref.context(), [hold] { hold.close(); });
        const std::shared_ptr<ClientService> service = ref.read(clientServiceProvider);
        co_return co_await ref.guard(service->getUpcomingEvents());
    },
    {.autoDispose = true, .name = "upcomingEventsProvider"});

// Holds just the latest patch, and each new one replaces it. Views follow by listening; the feeds
// skip the empty start value.
const core::StateProvider<std::optional<QJsonObject>> postStatsPatchProvider(std::optional<QJsonObject>(),
                                                                             {.name = "postStatsPatchProvider"});

const core::Provider<std::shared_ptr<PostViewTracker>> postViewTrackerProvider(
    [](core::Ref& ref) {
        auto tracker = std::make_shared<PostViewTracker>(ref.read(clientServiceProvider), &ref.clock());
        // The reset step holds the tracker weakly, so its registration neither keeps the tracker
        // alive nor calls one that is gone.
        const std::weak_ptr<PostViewTracker> weak = tracker;
        ref.read(accountResetProvider)
            ->registerStep(QStringLiteral("post_view_tracker"), AccountReset::SyncStep([weak](const AccountChange&) {
                               if (const auto t = weak.lock()) t->reset();
                           }));
        return tracker;
    },
    {.name = "postViewTrackerProvider"});

// Needs a container and no feed, so a toggle that finishes after its feed was closed can still
// tell the other views.
void publishPostStatsPatch(core::ProviderContainer& container, const QJsonObject& patch) {
    container.notifier(postStatsPatchProvider).set(patch);
}

// Joins or leaves an event from any view, with or without a feed. An empty result means that no
// tap was made, because the post has no id or the event is full; a failed request is reported in
// the outcome instead.
QCoro::Task<std::optional<optimistic::TapOutcome>> tapEventParticipation(core::ProviderContainer& container, QJsonObject post,
                                                                         std::function<void(bool, int)> show,
                                                                         std::function<void(std::exception_ptr)> refused) {
    const QString postId = posts::postId(post);
    if (postId.isEmpty()) co_return std::nullopt;
    const std::shared_ptr<optimistic::OptimisticToggles> participations =
        session_toggles::of(container, session_toggles::Kind::eventParticipation);
    // What the person sees: the value wanted while a change is on its way.
    const bool taking = participations->wanted(postId).value_or(posts::flag(post, L1("is_participating")));
    const int count = posts::count(post, L1("participant_count"));
    const QJsonValue maxValue = post.value(L1("max_participants"));
    // Only joining is stopped by a full event: at 20 of 20 a newcomer gets no tap, while a
    // participant can still leave. A limit that is missing or null means no limit.
    if (!taking && maxValue.isDouble() && count >= posts::count(post, L1("max_participants"))) co_return std::nullopt;
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    const QPointer<core::ProviderContainer> alive(&container);
    // Serves the toggle's hook and the correction at the end. It holds everything by value, since
    // it can run after the view that was tapped is gone, and it shows a count below zero as 0.
    const auto paint = [alive, postId, show](bool p, int c) {
        const int shown = std::max(0, c);
        if (show) show(p, shown);
        if (alive && !alive->isDisposed())
            publishPostStatsPatch(*alive, QJsonObject{{"id", postId}, {"is_participating", p}, {"participant_count", shown}});
    };
    // The backend's answer to the last request these hooks sent, with the
    // value it asked for (a newer tap's hooks may send the later ones).
    auto answered = std::make_shared<std::optional<std::pair<bool, QJsonObject>>>();
    optimistic::ToggleHooks hooks;
    hooks.show = paint;
    hooks.send = [service, postId, answered](bool p) -> QCoro::Task<void> {
        // Emptied before each request, so a failed one cannot leave an earlier answer behind to be
        // taken for its own.
        answered->reset();
        QCoro::Task<QJsonObject> sending = service->toggleEventParticipation(postId, p);
        const QJsonObject answer = co_await std::move(sending);
        *answered = std::make_pair(p, answer);
    };
    hooks.refused = std::move(refused);
    const optimistic::Shown shown{taking, count};
    QCoro::Task<optimistic::TapOutcome> tapping = participations->tap(postId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // The backend's own count, once the value it took is the one kept.
    if (!outcome.joined && outcome.held && *answered && (*answered)->first == outcome.on) {
        const QJsonValue server = (*answered)->second.value(L1("participant_count"));
        // Only a whole number replaces the count already shown: 12 is taken over, while 12.5, null
        // or a missing value leaves it alone.
        if (server.isDouble() && server.toDouble() == std::trunc(server.toDouble()))
            paint(outcome.on, json::clampToInt(server.toDouble(), 0, kCommentCountMost));
    }
    co_return outcome;
}

namespace {
// A new account starts from its own disk copies, showcase and events.
const bool communityResetRegistered = (AccountReset::registerDataFamily(communityFeedProvider),
                                       AccountReset::registerDataProvider(upcomingEventsProvider), true);
}  // namespace

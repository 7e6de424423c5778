// The community of the demo gyms on the fake backend: the state each gym's
// routes share, what the other demo routes read of it (follows, a person's
// posts, mentions), a post as the program reads it and the checks of a call.
// The routes themselves are in the parts: fake_community_feed (feeds and
// single posts), _posts (actions on a post, new posts), _comments,
// _gym_pages (a gym's page, edits, offers) and _people (discover, search,
// follows); the demo content in fake_community_seed.
#include "support/fake_community_data.h"
#include "support/fake_gym_world_cast.h"

#include "support/fake_community_demo.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <memory>

namespace fake {

namespace community_demo {

// Turns stored posts into JSON for a given viewer, answers who is calling and what they may do,
// and links each FakeGym to its community state. addCommunityDemoRoutes creates that state, enters
// it in a process-wide table under the gym's address and hands it to all the route groups. The
// free functions at the end find it again from the gym alone, so they see the same follows and
// posts as the routes. Before the routes are added, those lookups give empty results and
// setDemoFollow does nothing.
QJsonObject authorJson(const Author& a) {
    return {{"id", a.id},
            {"username", a.username},
            {"name", a.name},
            {"profile_picture", a.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(a.avatar))}};
}

// Posts are searched before reels, so a post wins if both had the same id. The pointer leads into
// the state's own list: edits through it last, and it must not be kept across a change of that
// list.
Post* findPost(CommunityState& s, const QString& id) {
    for (Post& p : s.posts)
        if (p.id == id) return &p;
    for (Post& p : s.reels)
        if (p.id == id) return &p;
    return nullptr;
}

// The base is the demo's starting number and the set holds accounts that liked since: a base of 12
// with 3 likes gives 15. A post nobody liked has no entry and adds 0.
int likeCountOf(const CommunityState& s, const Post& p) { return p.baseLikes + int(s.likes.value(p.id).size()); }
int participantsOf(const CommunityState& s, const Post& p) {
    return p.baseParticipants + int(s.participants.value(p.id).size());
}

QJsonObject postJson(const CommunityState& s, const Post& p, const QString& viewer) {
    QJsonArray images;
    // A name starting with "/" is already a path and goes out unchanged; other names are turned
    // into demo media paths.
    for (const QString& name : p.images) images.append(name.startsWith(QLatin1Char('/')) ? name : demoMediaPath(name));
    QJsonArray more;
    // Starts at 1 because the first picture goes into image_url. With three pictures, two land
    // here, while "images" lists all three.
    for (qsizetype i = 1; i < images.size(); ++i) more.append(QJsonObject{{"url", images.at(i)}, {"blurhash", QJsonValue()}});
    // The two maps run in opposite directions: likes are kept by post and hold viewers, saved
    // posts are kept by viewer and hold post ids.
    const bool liked = s.likes.value(p.id).contains(viewer);
    const bool saved = s.saved.value(viewer).contains(p.id);
    const QJsonValue avatar = p.author.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(p.author.avatar));
    const QString gymName = p.gymId == QLatin1String("g1")   ? kGym.name
                            : p.gymId == QLatin1String("g2") ? kTorino.name
                                                             : QString();
    QJsonObject o{{"id", p.id},
                  {"post_type", p.postType},
                  {"content", p.content},
                  {"author_id", p.author.id},
                  {"author_username", p.author.username},
                  {"author_name", p.author.name},
                  {"author_profile_picture", avatar},
                  {"author_role", p.author.role},
                  {"author_is_official", false},
                  {"real_author_id", p.realAuthorId.isEmpty() ? QJsonValue(p.author.id) : QJsonValue(p.realAuthorId)},
                  {"posted_as_gym", p.postedAsGym},
                  {"gym_id", p.gymId.isEmpty() ? QJsonValue() : QJsonValue(p.gymId)},
                  {"gym_name", gymName.isEmpty() ? QJsonValue() : QJsonValue(gymName)},
                  {"scope", p.scope},
                  {"created_at", p.createdAt.toString(Qt::ISODate)},
                  {"image_url", images.isEmpty() ? QJsonValue() : images.first()},
                  {"image_url_blurhash", QJsonValue()},
                  {"additional_image_urls", more},
                  {"like_count", likeCountOf(s, p)},
                  {"is_liked_by_me", liked},
                  {"is_saved_by_me", saved},
                  {"comment_count", int(s.comments.value(p.id).size())},
                  {"share_url", p.shareable ? QJsonValue(QStringLiteral("https://movara.app/p/") + p.id) : QJsonValue()},
                  {"is_pinned", p.pinned},
                  {"mentions", QJsonObject()},
                  // Older readers (the home panel, the chat's post cards).
                  {"author", authorJson(p.author)},
                  {"user_id", p.author.id},
                  {"username", p.author.username},
                  {"images", images},
                  {"hashtags", QJsonArray::fromStringList(p.hashtags)},
                  {"liked", liked},
                  {"saved", saved}};
    // The participation fields exist only on events; other posts lack the keys altogether. An
    // event without a limit sends null for max_participants.
    if (p.postType == QLatin1String("event")) {
        o.insert("is_participating", s.participants.value(p.id).contains(viewer));
        o.insert("participant_count", participantsOf(s, p));
        o.insert("max_participants", p.maxParticipants ? QJsonValue(*p.maxParticipants) : QJsonValue());
    }
    if (!p.videoName.isEmpty()) {
        o.insert("video_url", demoMediaPath(p.videoName + QStringLiteral(".mp4")));
        // With thumbLater set the key is left out, so a reader meets a video that has no thumbnail
        // yet.
        if (!p.thumbLater) o.insert("video_thumb_url", demoMediaPath(p.videoName + QStringLiteral(".jpg")));
    }
    // Must come last: insert replaces an existing key, so a post's extra fields override the
    // values built above. This is how real "mentions" take the place of the empty object.
    for (auto it = p.extra.begin(); it != p.extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// An empty string means that nobody is signed in, so code that compares ids has to rule it out
// first, as isAuthor does.
QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

// Missing, non-numeric, zero and negative values give the fallback, and larger ones are cut to the
// maximum. With a fallback of 20 and a maximum of 200, "500" gives 200 and "-3" gives 20. The
// fallback itself is not capped.
int queryInt(const GymCall& call, const char* key, int fallback, int most) {
    bool ok = false;
    const int v = call.request.queryValue(QString::fromLatin1(key)).value_or(QString()).toInt(&ok);
    return ok && v > 0 ? std::min(v, most) : fallback;
}

Reply notFound() { return Reply::detail(404, QStringLiteral("Post non trovato")); }

// A call without an account does not count as unverified.
bool unverified(const GymCall& call) { return call.account && !call.account->emailVerified; }
Reply emailNotVerified() { return Reply::detail(403, QStringLiteral("email_not_verified")); }

// The gym's managers: its owner (the gym in the owner's gyms) and its staff.
bool managesGymOf(const GymCall& call, const Post& p) {
    // A post outside any gym has no managers, whatever the caller's role.
    if (!call.account || p.gymId.isEmpty()) return false;
    const QString role = call.account->role;
    return (role == QLatin1String("owner") || role == QLatin1String("staff")) && call.account->gymIds.contains(p.gymId);
}

bool isAuthor(const GymCall& call, const Post& p) {
    const QString viewer = viewerOf(call);
    // The second comparison covers a post published under another author, such as the gym.
    // realAuthorId may be empty, so without the check on the viewer a signed-out caller would
    // match it.
    return !viewer.isEmpty() && (p.author.id == viewer || p.realAuthorId == viewer);
}

}  // namespace community_demo

namespace {

// The table holds weak pointers and so keeps no state alive; the shared pointers captured by the
// routes do that.
QHash<const FakeGym*, std::weak_ptr<community_demo::CommunityState>>& communityStates() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* states = new QHash<const FakeGym*, std::weak_ptr<community_demo::CommunityState>>;
    return *states;
}

// Gives null both for a gym that was never registered and for one whose state is gone, so callers
// test the result before using it.
community_demo::StatePtr communityStateOf(const FakeGym& gym) { return communityStates().value(&gym).lock(); }

}  // namespace

bool demoFollows(const FakeGym& gym, const QString& viewer, const QString& target) {
    const community_demo::StatePtr s = communityStateOf(gym);
    return s && s->follows.value(viewer).contains(target);
}

void setDemoFollow(const FakeGym& gym, const QString& viewer, const QString& target, bool follow) {
    const community_demo::StatePtr s = communityStateOf(gym);
    if (!s) return;
    if (follow) {
        // The subscript creates the viewer's entry on their first follow.
        s->follows[viewer].insert(target);
    } else {
        s->follows[viewer].remove(target);
    }
}

QList<QString> demoFollowersOf(const FakeGym& gym, const QString& target) {
    QList<QString> out;
    // Follows are stored by follower, so finding a target's followers means going through every
    // entry.
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (auto it = s->follows.cbegin(); it != s->follows.cend(); ++it)
            if (it.value().contains(target)) out.append(it.key());
    // Sorting gives a stable order that does not depend on how the container iterates.
    std::sort(out.begin(), out.end());
    return out;
}

QList<QString> demoFollowedBy(const FakeGym& gym, const QString& viewer) {
    const community_demo::StatePtr s = communityStateOf(gym);
    QList<QString> out = s ? s->follows.value(viewer).values() : QList<QString>();
    std::sort(out.begin(), out.end());
    return out;
}

QJsonArray demoPostsOf(const FakeGym& gym, const QString& authorId, const QString& viewer) {
    QJsonArray out;
    // Reels are not looked at, and posts made in the gym's name are left out even when the author
    // id matches.
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (const community_demo::Post& p : s->posts)
            if (p.author.id == authorId && !p.postedAsGym) out.append(community_demo::postJson(*s, p, viewer));
    return out;
}

QJsonArray demoPostsMentioning(const FakeGym& gym, const QString& userId, const QString& viewer) {
    QJsonArray out;
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (const community_demo::Post& p : s->posts) {
            // Mentions are read from the extra fields, where the values of the object are the user
            // ids.
            const QJsonObject mentions = p.extra.value(QLatin1String("mentions")).toObject();
            for (auto it = mentions.begin(); it != mentions.end(); ++it)
                if (it.value().toString() == userId) {
                    out.append(community_demo::postJson(*s, p, viewer));
                    // One match is enough; going on could list the same post twice.
                    break;
                }
        }
    return out;
}

void addCommunityDemoRoutes(FakeGym& gym) {
    using namespace community_demo;
    const StatePtr s = demoState();
    // Registered under the gym's address, replacing any earlier entry for it, so a new gym at a
    // reused address does not get the old state.
    communityStates().insert(&gym, s);

    // Every group receives the same state, which is why a comment added by one shows up in the
    // comment_count that postJson reports.
    addCommunityFeedRoutes(gym, s);
    addGymPageDemoRoutes(gym, s);
    addCommunityCommentRoutes(gym, s);
    addCommunityPostRoutes(gym, s);
    addCommunityPeopleRoutes(gym, s);
}

int demoGymMemberCount(const QString& gymId) { return world_cast::gymSize(gymId); }

}  // namespace fake

// The community's feeds and single posts on the fake backend: the gym's and
// the global feed (scope, hashtag, images only, ranking) in cursor pages,
// the video feed, saved posts, the viewer's mentions and own posts, the
// pinned showcase, upcoming events, suggested hashtags, view events, and a
// post by id (members-only posts of another gym refuse with 403).
#include "support/fake_community_demo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <utility>

namespace fake::community_demo {

// One cursor page of posts: the cursor is the offset of the page's first post ("o<n>").
QJsonObject postPage(const CommunityState& s, const QList<const Post*>& all, const GymCall& call, int defaultLimit) {
    const int limit = queryInt(call, "limit", defaultLimit, 100);
    const QString cursor = call.request.queryValue(QStringLiteral("cursor")).value_or(QString());
    // A cursor that is absent or does not start with "o" means the first page, and so does "o"
    // followed by something that is no number, since toInt then gives 0.
    int offset = cursor.startsWith(QLatin1Char('o')) ? cursor.mid(1).toInt() : 0;
    // Keeps at(i) inside the list: "o-5" reads from the first post, and an offset past the end
    // gives an empty page with "has_more" false.
    offset = std::clamp(offset, 0, int(all.size()));
    QJsonArray posts;
    for (int i = offset; i < std::min(int(all.size()), offset + limit); ++i)
        posts.append(postJson(s, *all.at(i), viewerOf(call)));
    // With 45 posts and a limit of 20 the answers carry "o20", then "o40", then null after the
    // last 5. The offset counts positions in a list built anew for each call, so a post added on
    // top between two calls makes the last post of one page come back first on the next.
    const bool more = offset + limit < all.size();
    return {{"posts", posts},
            {"next_cursor", more ? QJsonValue(QStringLiteral("o%1").arg(offset + limit)) : QJsonValue()},
            {"has_more", more}};
}

// A gym's own post outside Milano's feed is read by its members only.
bool membersOnly(const Post& p) { return p.scope == QLatin1String("local") && p.gymId == QLatin1String("g2"); }

// The result points into s.posts, so it must be used before anything adds, removes or reorders
// posts; the feed route turns it into JSON straight away.
QList<const Post*> feedOf(const CommunityState& s, const GymCall& call) {
    const QString scope = call.request.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("local"));
    const QString tag = call.request.queryValue(QStringLiteral("hashtag")).value_or(QString());
    // An absent value compares unequal to the text, so the filter is on for exactly "true" and off
    // for "1" or "True".
    const bool withImage = call.request.queryValue(QStringLiteral("with_image")) == QStringLiteral("true");
    const bool global = scope == QLatin1String("global") || scope == QLatin1String("discover");
    // A hashtag's feed: "all" is the gym's posts and the global ones together.
    const bool everywhere = scope == QLatin1String("all");
    const QString ranking = call.request.queryValue(QStringLiteral("ranking")).value_or(QString());
    // Compares whole tags without regard to case: "Yoga" finds "yoga" but not "yogaflow".
    const auto hasTag = [&tag](const Post& p) {
        for (const QString& t : p.hashtags)
            if (t.compare(tag, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QList<const Post*> out;
    for (const Post& p : s.posts) {
        // The global feed also carries the gym posts anyone may read; a gym's
        // members-only posts stay in that gym's feed.
        const bool local = (p.scope == QLatin1String("local") || p.scope == QLatin1String("both")) && p.gymId != QLatin1String("g2");
        // A pinned "local" post of g1 passes for local and all, not for global. A "both" post of
        // g2 passes for all and, while unpinned, for global, not for local. A scope value not
        // tested above is treated as local.
        const bool inScope = everywhere ? local || !membersOnly(p) : global ? !p.pinned && !membersOnly(p) : local;
        if (!inScope) continue;
        if (!tag.isEmpty() && !hasTag(p)) continue;
        if (withImage && p.images.isEmpty()) continue;
        out.append(&p);
    }
    // "time": newest first, pinned or not; "smart": the most liked first (then newest).
    if (ranking == QLatin1String("time")) {
        // The stable sort leaves posts of the same instant in their stored order. With no ranking,
        // or an unknown one, neither sort runs and the pinned posts stay on top.
        std::stable_sort(out.begin(), out.end(), [](const Post* a, const Post* b) { return a->createdAt > b->createdAt; });
    } else if (ranking == QLatin1String("smart")) {
        // The likes are the seeded base plus the users recorded since, as the two are stored
        // apart: 40 and 2 make 42 and go before a post with 41. Pinning has no weight here.
        std::stable_sort(out.begin(), out.end(), [&s](const Post* a, const Post* b) {
            const int la = a->baseLikes + int(s.likes.value(a->id).size());
            const int lb = b->baseLikes + int(s.likes.value(b->id).size());
            return la != lb ? la > lb : a->createdAt > b->createdAt;
        });
    }
    return out;
}

Reply forMembers() { return Reply::detail(403, QStringLiteral("Riservato ai membri della palestra")); }

// The handlers copy the shared pointer, so they read and change one community state, and it lives
// as long as a route holds it.
void addCommunityFeedRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/community/feed", [s](const GymCall& call) {
        return Reply::json(postPage(*s, feedOf(*s, call), call, 20));
    });
    gym.route("GET", "/api/community/videos-feed", [s](const GymCall& call) {
        QList<const Post*> videos;
        // Reels have their own list, so feedOf, which walks s.posts, does not return them.
        for (const Post& p : s->reels) videos.append(&p);
        return Reply::json(postPage(*s, videos, call, 10));
    });
    gym.route("GET", "/api/community/saved-posts", [s](const GymCall& call) {
        QList<const Post*> saved;
        // Feed posts come before reels, in stored order and not in the order of saving. An id
        // saved for a post found in neither list simply gives no entry.
        for (const QList<Post>* list : {&s->posts, &s->reels})
            for (const Post& p : *list)
                if (s->saved.value(viewerOf(call)).contains(p.id)) saved.append(&p);
        return Reply::json(postPage(*s, saved, call, 20));
    });
    // Where the signed-in user is named: the demo client in a post of Marco's
    // (it can go on her profile) and in a comment of Sara's under p-104.
    gym.route("GET", "/api/community/my-mentions", [s](const GymCall& call) {
        QJsonArray out;
        // The mentions below are written for one user; another viewer gets an empty "posts" array,
        // not an error.
        if (viewerOf(call) != kGiulia.id) return Reply::json(QJsonObject{{"posts", out}});
        const QSet<QString> shown = s->showcased.value(viewerOf(call));
        for (const Post& p : s->posts) {
            // The showcase route accepts this id alone, so "can_showcase" is set here and not on
            // the comment mention. A change of the id has to be made in both places.
            if (p.id == QLatin1String("p-114")) {
                QJsonObject post = postJson(*s, p, viewerOf(call));
                post.insert("mention_kind", "post");
                post.insert("can_showcase", true);
                post.insert("shown_on_profile", shown.contains(p.id));
                out.append(post);
            } else if (p.id == QLatin1String("p-104")) {
                QJsonObject post = postJson(*s, p, viewerOf(call));
                post.insert("mention_kind", "comment");
                post.insert("mention_author_username", kSara.username);
                // The excerpt is fixed text, not read from s->comments, so it does not follow
                // changes to the comments under the post.
                post.insert("mention_comment_excerpt", QStringLiteral("@demo.client ti tengo la bici in prima fila, non fare tardi!"));
                out.append(post);
            }
        }
        return Reply::json(QJsonObject{{"posts", out}});
    });
    gym.route("POST", "/api/community/mentions/:id/showcase", [s](const GymCall& call) {
        // A body without "show", or with a value that is no boolean, reads as false and hides the
        // mention.
        const bool show = call.request.jsonObject().value(QLatin1String("show")).toBool();
        if (call.param("id") != QLatin1String("p-114") || viewerOf(call) != kGiulia.id)
            return Reply::detail(404, QStringLiteral("Menzione non trovata"));
        if (show) s->showcased[viewerOf(call)].insert(call.param("id"));
        else s->showcased[viewerOf(call)].remove(call.param("id"));
        return Reply::json(QJsonObject{{"status", "ok"}, {"shown_on_profile", show}});
    });
    gym.route("GET", "/api/community/my-posts", [s](const GymCall& call) {
        QList<const Post*> mine;
        // Compares the author shown, not realAuthorId: an offer published as the gym has the gym's
        // account as its author and is listed under that id.
        for (const Post& p : s->posts)
            if (p.author.id == viewerOf(call)) mine.append(&p);
        return Reply::json(postPage(*s, mine, call, 50));
    });
    gym.route("GET", "/api/community/pinned", [&gym, s](const GymCall& call) {
        const QString gymId = call.request.queryValue(QStringLiteral("gym_id")).value_or(QStringLiteral("g1"));
        // Ten is both the default and the cap, so the query can only shorten the showcase.
        const int limit = queryInt(call, "limit", 10, 10);
        QJsonArray pinned;
        for (const Post& p : s->posts)
            if (p.pinned && p.gymId == gymId && pinned.size() < limit) pinned.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(QJsonObject{{"gym", showcaseGym(gym, gymId)}, {"posts", pinned}});
    });
    gym.route("GET", "/api/community/events/upcoming", [s](const GymCall& call) {
        QJsonArray events;
        // The answer is a bare array of at most six events, with no cursor to ask for more.
        for (const Post& p : s->posts)
            if (p.postType == QLatin1String("event") && events.size() < 6) events.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(events);
    });
    gym.route("GET", "/api/community/hashtags/suggested", [s](const GymCall&) {
        QHash<QString, int> counts;
        for (const Post& p : s->posts)
            for (const QString& tag : p.hashtags) ++counts[tag];
        QList<std::pair<int, QString>> ranked;
        // Counts are stored negative so that a plain ascending sort puts the most used tag first
        // and equal counts in string order: (-3, "forza"), (-3, "yoga"), (-1, "corsa"). This also
        // makes the answer independent of the hash's order.
        for (auto it = counts.begin(); it != counts.end(); ++it) ranked.append({-it.value(), it.key()});
        std::sort(ranked.begin(), ranked.end());
        QJsonArray tags;
        for (int i = 0; i < std::min<qsizetype>(8, ranked.size()); ++i)
            tags.append(QJsonObject{{"tag", ranked.at(i).second}, {"post_count", -ranked.at(i).first}});
        return Reply::json(tags);
    });
    gym.route("POST", "/api/community/posts/views", [s](const GymCall& call) {
        const QJsonArray events = call.request.jsonObject().value("events").toArray();
        // Events are kept as received, with no look at the post they name, so a test can read back
        // what the program sent. A missing "events" array records 0.
        for (const QJsonValue& e : events) s->views.append(e.toObject());
        return Reply::json(QJsonObject{{"recorded", int(events.size())}});
    });
    gym.route("GET", "/api/community/posts/:id", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        // Reads the post's gym, so it has to come after the null check. An account with that gym
        // among its gymIds passes.
        if (membersOnly(*p) && !call.account->gymIds.contains(p->gymId)) return forMembers();
        return Reply::json(postJson(*s, *p, viewerOf(call)));
    });
    gym.route(
        "GET", "/api/community/posts/:id/public",
        [s](const GymCall& call) {
            const Post* p = findPost(*s, call.param("id"));
            if (!p) return notFound();
            // No account is consulted on this open route, so a members-only post is refused here
            // even to a member; the others are rendered for an empty viewer id.
            if (membersOnly(*p)) return forMembers();
            return Reply::json(postJson(*s, *p, QString()));
        },
        GymAccess::open);
}

}  // namespace fake::community_demo

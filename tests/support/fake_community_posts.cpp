// What is done to a post on the fake backend: likers and the author's
// statistics, likes, saves, taking part in an event (a full one refuses
// with 409), shares, pins, the attached plan and its copy to the viewer's
// plans, a new post (photos, video, attached plan, banners, in the gym's
// name for its owner, staff or a trainer's banner) and deletion.
#include "support/fake_community_demo.h"

#include "core/wall_clock.h"
#include "support/fake_client_plans.h"
#include "support/fake_client_workouts.h"
#include "support/fake_demo_media.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace fake::community_demo {

// Who liked a post, most recent first: the accounts that liked it here, then
// the demo people behind its base count, as far as the limit and the total go.
QJsonObject likersReply(const CommunityState& s, FakeGym& gym, const Post& p, const GymCall& call) {
    // The viewer is needed three times below: to read their follows, to put their own like first,
    // and to keep them out of the filler people when they have not liked the post.
    const QString viewer = viewerOf(call);
    const int total = likeCountOf(s, p);
    // The total caps the limit, so the list never claims more likers than the count shows. With 2
    // likes and 3 requested, two entries come back, and with 0 likes `add` refuses from its first
    // call.
    const int limit = std::min(queryInt(call, "limit", 3, 100), total);
    const QSet<QString> followed = s.follows.value(viewer);
    // Friends of the demo: Giulia and Sara.
    const auto friends = [&viewer](const QString& other) {
        // The relation is symmetric and false for oneself. It is fixed here and does not come from
        // the follows, so following or unfollowing someone leaves `is_friend` as it is.
        const QSet<QString> pair{kGiulia.id, kSara.id};
        return viewer != other && pair.contains(viewer) && pair.contains(other);
    };
    QJsonArray likers;
    QSet<QString> listed;
    // Both passes below go through this one gate, so the order of the calls decides who gets in:
    // once the limit is reached later people are dropped, and an id already listed is skipped.
    const auto add = [&](const QString& id, const QString& username, const QString& name, const QString& avatar) {
        if (likers.size() >= limit || listed.contains(id)) return;
        listed.insert(id);
        // An empty avatar is sent as JSON null and not as a media path built from an empty name.
        likers.append(QJsonObject{{"user_id", id},
                                  {"username", username},
                                  {"name", name},
                                  {"profile_picture", avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(avatar))},
                                  {"is_me", id == viewer},
                                  {"is_friend", friends(id)},
                                  {"is_following", followed.contains(id)}});
    };
    // The set of likes has no order and holds no times, so the ids are sorted to keep the reply
    // repeatable. A viewer who liked the post is then moved to the front, which also keeps them
    // inside a small limit.
    QStringList live = s.likes.value(p.id).values();
    std::sort(live.begin(), live.end());
    if (live.removeOne(viewer)) live.prepend(viewer);
    for (const QString& userId : live) {
        // The picture comes from the demo authors while the names come from the gym's account. An
        // account that is not a demo author keeps an empty avatar, and a like whose id has no
        // account is left out.
        QString avatar;
        for (const Author& a : knownAuthors())
            if (a.id == userId) avatar = a.avatar;
        if (const GymAccount* a = gym.accountById(userId)) add(a->userId, a->username, a->fullName(), avatar);
    }
    // The fillers leave out gym profiles, the post's own author and the viewer, who may appear
    // only through a real like. Demo people who liked the post are already in `listed`, so they do
    // not show up twice.
    for (const Author& a : knownAuthors())
        if (a.role != QLatin1String("gym") && a.id != p.author.id && a.id != viewer) add(a.id, a.username, a.name, a.avatar);
    // The total is the full like count and not the length of the list, so a client can show "and
    // 38 others" beside three names.
    return {{"likers", likers}, {"total", total}};
}

// A post's statistics for its author: hourly buckets for a post of the last
// two days, else daily ones (at most 30), made up from the post's age and likes.
QJsonObject insightsOf(const CommunityState& s, const Post& p) {
    const QDateTime now = core::currentDateTimeUtc();
    // Whole hours, rounded down and at least 1, so a post published a moment ago still gets a
    // usable timeline. An age of 48 h 59 min counts as 48 and stays hourly.
    const qint64 ageHours = std::max<qint64>(1, p.createdAt.secsTo(now) / 3600);
    const bool hourly = ageHours <= 48;
    const int likes = likeCountOf(s, p);
    const int comments = int(s.comments.value(p.id).size());
    int shares = 0;
    // Shares are a flat log with one entry per share, so the same person sharing twice counts as
    // two.
    for (const QJsonObject& share : s.shares)
        if (share.value("post_id").toString() == p.id) ++shares;
    int saves = 0;
    // Saves are grouped by user, not by post, so the count has to look into the set of each user.
    for (auto it = s.saved.begin(); it != s.saved.end(); ++it)
        if (it.value().contains(p.id)) ++saves;
    QJsonArray points;
    // The current, unfinished bucket is counted too, which gives at least two buckets. A post 5
    // hours old gets 6 hourly ones, one of 40 hours gets 24 that cover its first day, and one of
    // 100 hours gets 100 / 24 + 1 = 5 daily ones.
    const int count = hourly ? int(std::min<qint64>(24, ageHours + 1)) : int(std::min<qint64>(30, ageHours / 24 + 1));
    QDateTime start = hourly ? p.createdAt : QDateTime(p.createdAt.date(), QTime(0, 0), QTimeZone::utc());
    // Buckets begin on the full hour: a post of 14:37 has its first one at 14:00. Daily buckets
    // begin at midnight UTC of the day of publication.
    start.setTime(QTime(start.time().hour(), 0));
    if (!hourly) start.setTime(QTime(0, 0));
    // The peak starts at -1 so that the first bucket is taken whatever its views are. The later
    // test is a strict "greater than", so the earliest of equal buckets stays the peak.
    int views = 0, peakAt = 0, peakViews = -1;
    int left[4] = {likes, comments, shares, saves};
    // Views depend only on the likes and the bucket's index, so the curve is the same on each call
    // while the likes stand still. With 10 likes the first bucket has 50 views and the second 50 ×
    // 0.705 × 1.297, rounded to 46.
    for (int i = 0; i < count; ++i) {
        // A burst at first, then a slow tail.
        const int v = int(std::lround((likes * 3 + 20) * std::exp(-0.35 * i) * (1.0 + 0.3 * std::sin(i * 1.7))));
        views += v;
        if (v > peakViews) {
            peakViews = v;
            peakAt = i;
        }
        QJsonObject point{{"t", (hourly ? start.addSecs(i * 3600) : start.addDays(i)).toString(Qt::ISODate)}, {"views", v}};
        const char* keys[4] = {"likes", "comments", "shares", "saves"};
        for (int k = 0; k < 4; ++k) {
            // Each bucket takes half of what is left, rounded up, and the last takes all the rest,
            // so the points add up to the totals. Seven likes over six buckets give 4, 2, 1, 0, 0,
            // 0; over two buckets they give 4 and 3.
            const int part = i == count - 1 ? left[k] : std::min(left[k], (left[k] + 1) / 2);
            left[k] -= part;
            point.insert(QLatin1String(keys[k]), part);
        }
        points.append(point);
    }
    // The views are the sum of the buckets, so total and chart agree; unique viewers are simply
    // two thirds of that, rounded down.
    QJsonObject totals{{"views", views},      {"unique_viewers", views * 2 / 3}, {"likes", likes},  {"comments", comments},
                       {"shares", shares},    {"saves", saves},                  {"mentions", int(p.extra.value("mentions").toObject().size())}};
    if (p.postType == QLatin1String("event")) totals.insert("participants", participantsOf(s, p));
    QJsonObject out{{"post", QJsonObject{{"content_preview", p.content.left(140)}, {"created_at", p.createdAt.toString(Qt::ISODate)}}},
                    {"totals", totals},
                    {"timeline", QJsonObject{{"bucket", hourly ? "hour" : "day"}, {"points", points}}}};
    if (count > 0) out.insert("peak", QJsonObject{{"t", points.at(peakAt).toObject().value("t")}});
    return out;
}

// The handlers keep their own copy of the state pointer, so these routes and the state's other
// holders work on the same data. The gym is captured by reference and has to outlive its routes.
void addCommunityPostRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/community/posts/:id/likers", [s, &gym](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        return Reply::json(likersReply(*s, gym, *p, call));
    });
    gym.route("GET", "/api/community/posts/:id/insights", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        // An unknown post is answered with 404 before the author is checked, so 403 means that the
        // post exists but belongs to someone else.
        if (!isAuthor(call, *p)) return Reply::detail(403, QStringLiteral("Solo l'autore può vedere le statistiche"));
        return Reply::json(insightsOf(*s, *p));
    });
    gym.route("POST", "/api/community/posts/:id/like", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (unverified(call)) return emailNotVerified();
        // The body states the wanted result and does not toggle, so repeating a request changes
        // nothing. A missing or non-boolean `liked` reads as false and removes the like.
        const bool liked = call.request.jsonObject().value("liked").toBool();
        if (liked) {
            s->likes[p->id].insert(viewerOf(call));
        } else {
            s->likes[p->id].remove(viewerOf(call));
        }
        // The count is taken after the set has changed, so the reply already includes this
        // viewer's action.
        return Reply::json(QJsonObject{{"liked", liked}, {"like_count", likeCountOf(*s, *p)}});
    });
    for (const char* method : {"POST", "DELETE"}) {
        // The two methods share one handler, and the flag is worked out once at registration and
        // captured by value, so each route keeps its own meaning after the loop has ended.
        const bool save = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/community/posts/:id/save", [s, save](const GymCall& call) {
            if (!findPost(*s, call.param("id"))) return notFound();
            if (save) {
                // Saves are keyed by viewer and then hold post ids, the reverse of the likes,
                // which are keyed by post and hold viewers.
                s->saved[viewerOf(call)].insert(call.param("id"));
            } else {
                s->saved[viewerOf(call)].remove(call.param("id"));
            }
            return Reply::json(QJsonObject{{"saved", save}});
        });
    }
    gym.route("POST", "/api/community/posts/:id/participate", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        // A post that is not an event gets the same 404 as one that does not exist.
        if (!p || p->postType != QLatin1String("event")) return notFound();
        if (unverified(call)) return emailNotVerified();
        const bool joining = call.request.jsonObject().value("participating").toBool();
        QSet<QString>& who = s->participants[p->id];
        // Someone already taking part skips the capacity test, so repeating the request on a full
        // event succeeds and does not give 409. Leaving is possible at any time, even for someone
        // who never joined.
        if (joining && !who.contains(viewerOf(call))) {
            // An event with no maximum set takes any number of people. The test comes before the
            // insert, so the viewer is not yet among those counted.
            if (p->maxParticipants && participantsOf(*s, *p) >= *p->maxParticipants)
                return Reply::detail(409, QStringLiteral("Evento al completo"));
            who.insert(viewerOf(call));
        } else if (!joining) {
            who.remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"participating", joining}, {"participant_count", participantsOf(*s, *p)}});
    });
    gym.route("POST", "/api/community/posts/:id/share", [s](const GymCall& call) {
        if (!findPost(*s, call.param("id"))) return notFound();
        s->shares.append(QJsonObject{{"post_id", call.param("id")}, {"channel", call.request.jsonObject().value("channel")}});
        return Reply::json(QJsonObject{{"shared", true}});
    });
    gym.route("POST", "/api/community/posts/:id/pin", [s](const GymCall& call) {
        Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (!managesGymOf(call, *p) && !isAuthor(call, *p))
            return Reply::detail(403, QStringLiteral("Solo la palestra può gestire i contenuti in evidenza"));
        // Pinning is a toggle and reads nothing from the body: sending the request twice puts the
        // post back as it was.
        p->pinned = !p->pinned;
        sortFeed(s->posts);
        // Sorting moves the posts within the list, so `p` may now point at a different one. The
        // post is looked up again by id before its flag is read.
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"is_pinned", findPost(*s, call.param("id"))->pinned}});
    });
    // The plan a post carries, as the import sheet shows it ("kind" and the plan's own fields).
    gym.route("GET", "/api/community/posts/:id/attachment-preview", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        const QString type = p->extra.value("source_type").toString();
        // Both the type and the plan itself are needed. The seeded diet post p-136 has a
        // `source_type` but no attached plan, so it is answered with 404 here, while saving it
        // below succeeds.
        if (type.isEmpty() || p->attachedPlan.isEmpty()) return Reply::detail(404, QStringLiteral("Il post non ha un piano allegato"));
        // `kind` goes into a copy, so the stored plan stays free of it and is not passed on when
        // someone saves the plan.
        QJsonObject preview = p->attachedPlan;
        preview.insert("kind", type);
        return Reply::json(preview);
    });
    gym.route("POST", "/api/community/posts/:id/save-to-my-plans", [s, &gym](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        const QString type = p->extra.value("source_type").toString();
        if (type.isEmpty()) return Reply::detail(400, QStringLiteral("Il post non ha un piano allegato"));
        ClientWorkoutStore* store = gym.clientWorkouts();
        // Workouts and splits are really copied, and only when the gym has a workout store. A
        // diet, or a gym without that store, falls through to the last reply, which confirms the
        // type and carries no copy.
        if ((type == QLatin1String("workout") || type == QLatin1String("split")) && store) {
            ClientPlans& plans = store->of(*call.account);
            QJsonObject copy = p->attachedPlan;
            // The copy gets an id of its own in place of any it carried, so the viewer's plan is
            // separate from the post's.
            copy.insert("id", store->newId(type == QLatin1String("workout") ? "cw" : "cs"));
            if (type == QLatin1String("workout")) {
                plans.workouts.append(copy);
            } else {
                // A saved split arrives inactive, whatever the original said.
                copy.insert("is_active", false);
                plans.splits.append(copy);
            }
            // The second key is the type itself, so a saved workout is answered as `{"type":
            // "workout", "workout": {…}}`.
            return Reply::json(QJsonObject{{"type", type}, {type, copy}}, 201);
        }
        return Reply::json(QJsonObject{{"type", type}}, 201);
    });
    gym.route("POST", "/api/community/posts", [s, &gym](const GymCall& call) {
        Post p;
        // The number is taken before the form is checked, so a post refused below uses one up as
        // well.
        p.id = QStringLiteral("p-%1").arg(s->nextPost++);
        p.createdAt = core::currentDateTimeUtc();
        const GymAccount& a = *call.account;
        p.author = Author{a.userId, a.username, a.fullName(), {}, a.role};
        // Parts may come in any order, so this loop only collects them and the checks that combine
        // fields wait until after it. Repeated image parts add up in the order sent.
        for (const FormPart& part : call.request.multipartParts()) {
            if (part.name == QLatin1String("content")) p.content = part.text();
            if (part.name == QLatin1String("post_type")) p.postType = part.text();
            if (part.name == QLatin1String("scope")) p.scope = part.text();
            if (part.name == QLatin1String("image_object_path") || part.name == QLatin1String("additional_image_object_paths"))
                p.images.append(QStringLiteral("/storage/") + part.text());
            if (part.name == QLatin1String("prefilled_image_url") ||
                part.name == QLatin1String("additional_prefilled_image_urls"))
                p.images.append(part.text());
            if (part.name == QLatin1String("posted_as_gym")) p.postedAsGym = part.text() == QLatin1String("true");
            if (part.name == QLatin1String("source_type")) p.extra.insert("source_type", part.text());
            if (part.name == QLatin1String("source_id")) p.extra.insert("source_id", part.text());
            if (part.name.startsWith(QLatin1String("banner_")) || part.name.startsWith(QLatin1String("event_")) ||
                part.name == QLatin1String("expires_at")) {
                const QString text = part.text();
                bool number = false;
                const double value = text.toDouble(&number);
                // Only the overlay opacity and the `banner_image_` fields become JSON numbers, and
                // only if they parse. A headline such as "2024" stays text, and so does an opacity
                // that is not a number.
                const bool numeric = part.name == QLatin1String("banner_overlay_opacity") || part.name.startsWith(QLatin1String("banner_image_"));
                p.extra.insert(part.name, numeric && number ? QJsonValue(value) : QJsonValue(text));
            }
            if (part.name == QLatin1String("video_object_path"))
                p.extra.insert("video_url", QString(QStringLiteral("/storage/v1/object/public/community/") + part.text()));
        }
        const QString sourceType = p.extra.value("source_type").toString();
        // Text made only of spaces counts as empty, but one image, a video or an attached plan is
        // enough for a post without text.
        if (p.content.trimmed().isEmpty() && p.images.isEmpty() && sourceType.isEmpty() && !p.extra.contains("video_url"))
            return Reply::detail(422, QStringLiteral("Il post è vuoto"));
        if (!sourceType.isEmpty()) {
            // The preview of the attached plan, with the title of the author's own copy.
            QString title = sourceType == QLatin1String("diet") ? QStringLiteral("I miei macros") : QStringLiteral("Workout");
            if (ClientWorkoutStore* store = gym.clientWorkouts(); store && sourceType != QLatin1String("diet")) {
                const ClientPlans& plans = store->of(a);
                for (const QJsonValue& v : sourceType == QLatin1String("split") ? plans.splits : plans.workouts) {
                    const QJsonObject w = v.toObject();
                    // The form sends the id as text while a stored plan may hold a number or a
                    // string. Going through a variant makes 12 and "12" match. With no match the
                    // default title stays.
                    if (w.value("id").toVariant().toString() == p.extra.value("source_id").toString())
                        title = w.value(sourceType == QLatin1String("split") ? "name" : "title").toString(title);
                }
                // Only the title is stored as the plan, and only for workouts and splits with a
                // store present. A new diet post therefore has a preview card but nothing for the
                // attachment preview route.
                p.attachedPlan = QJsonObject{{"title", title}};
            }
            const char* icon = sourceType == QLatin1String("diet") ? "restaurant"
                               : sourceType == QLatin1String("split") ? "calendar_view_week" : "fitness_center";
            p.extra.insert("source_preview", QJsonObject{{"type", sourceType}, {"title", title}, {"subtitle", a.fullName()},
                                                         {"icon", QString::fromLatin1(icon)}});
        }
        // The gym's banners (promotions, events, news) go to its showcase; its
        // trainers may publish them in the gym's name too.
        const bool banner = p.extra.contains("banner_headline") &&
                            QStringList{"promo", "event", "news", "quest"}.contains(p.postType);
        if (banner) p.pinned = true;
        if (p.postedAsGym) {
            // Owner and staff may publish anything in the gym's name, a trainer only a banner as
            // defined above, and everyone else gets 403.
            if (a.role != QLatin1String("owner") && a.role != QLatin1String("staff") && !(banner && a.role == QLatin1String("trainer")))
                return Reply::detail(403, QStringLiteral("Solo la palestra può pubblicare a suo nome"));
            // The gym's profile replaces the author shown, so the account that wrote the post is
            // kept here; otherwise nothing would tie the post to it.
            p.realAuthorId = a.userId;
            p.author = kGym;
        }
        if (p.scope.isEmpty()) p.scope = QStringLiteral("local");
        // A purely global post keeps an empty gym id. An account without gyms gets an empty one as
        // well, since `value(0)` does not fail on an empty list.
        if (p.scope == QLatin1String("local") || p.scope == QLatin1String("both")) p.gymId = a.gymIds.value(0);
        s->posts.prepend(p);
        sortFeed(s->posts);
        // The reply is built from the post in the feed, found again by id because sorting may have
        // moved it away from the front.
        return Reply::json(postJson(*s, *findPost(*s, p.id), viewerOf(call)), 201);
    });
    gym.route("DELETE", "/api/community/posts/:id", [s](const GymCall& call) {
        for (qsizetype i = 0; i < s->posts.size(); ++i) {
            const Post& p = s->posts.at(i);
            if (p.id != call.param("id")) continue;
            // Three people may delete: the author, the owner of the gym a post was published for,
            // and, for a pinned post only, whoever manages that gym.
            const bool gymsOwn = p.postedAsGym && call.account && call.account->role == QLatin1String("owner") &&
                                 call.account->gymIds.contains(p.gymId);
            const bool banner = p.pinned && managesGymOf(call, p);
            if (!isAuthor(call, p) && !gymsOwn && !banner)
                return Reply::detail(403, QStringLiteral("Non puoi eliminare questo post"));
            s->posts.removeAt(i);
            // The handler returns at once because `p` refers to the element just removed and the
            // indexes after it have shifted.
            return Reply::json(QJsonObject{{"deleted", true}});
        }
        return notFound();
    });
}

}  // namespace fake::community_demo

// A gym's public page on the fake backend (cover, address, hours, trainers,
// its own posts and the viewer's rights to edit it), a post's edit by its
// author or the gym's managers, an event's calendar file, and the owner's
// offers that, published, become pinned promotions of the gym.
#include "support/fake_community_demo.h"

#include "core/wall_clock.h"
#include "support/fake_community_data.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym_world.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fake::community_demo {

// The gym's trainers as its page lists them: the team of the demo world.
QJsonArray gymPageTrainers(const WorldGym& g) {
    QJsonArray trainers;
    for (const WorldStaff& t : g.team) {
        // Nutritionists are listed with the trainers, and other roles of the team are passed over.
        // showcaseGym counts the trainers alone: a team of two trainers and one nutritionist gives
        // three entries here and a "trainer_count" of 2.
        if (t.role != QLatin1String("trainer") && t.role != QLatin1String("nutritionist")) continue;
        // The picture is sent as the demo world holds it, without demoMediaPath, and a missing one
        // becomes null instead of an empty string.
        trainers.append(QJsonObject{{"id", t.id},
                                    {"username", t.username},
                                    {"name", t.name()},
                                    {"profile_picture", t.picture.isEmpty() ? QJsonValue() : QJsonValue(t.picture)},
                                    {"profile_picture_blurhash", QJsonValue()},
                                    {"specialties", t.specialties.join(QStringLiteral(", "))}});
    }
    return trainers;
}

// Serves both the pinned showcase and the public page, which adds its own keys to this record.
// Name, city, members and team come from the demo world; logo and bio are chosen here by "g2" or
// not.
QJsonObject showcaseGym(FakeGym& gym, const QString& gymId) {
    const WorldGym& g = gym.world().gym(gymId);
    int trainers = 0;
    // The comparison adds 1 for a trainer and 0 for another role.
    for (const WorldStaff& t : g.team) trainers += t.role == QLatin1String("trainer");
    const bool torino = gymId == QLatin1String("g2");
    // The gym's id doubles as its owner's id. The profile route looks up follows under "owner_id",
    // so the two have to stay the same id the follow route receives.
    return {{"id", gymId},
            {"name", g.gymName},
            {"logo", demoMediaPath(torino ? kTorino.avatar : kGym.avatar)},
            {"logo_blurhash", QJsonValue()},
            {"bio", torino ? "Pilates Reformer, sala pesi e corsi ogni giorno nel cuore di Torino."
                           : "Sala pesi, area functional e più di 40 corsi a settimana. Aperti dal lunedì al sabato."},
            {"city", g.city},
            {"member_count", g.regularMembers},
            {"trainers", gymPageTrainers(g)},
            {"trainer_count", trainers},
            {"owner_id", gymId},
            {"family_ids", QJsonArray{gymId}}};
}

// A gym's public page: the Milano gym for its id (also its community account
// and its owner's brand account); Torino for "g2".
QString gymOfPage(const QString& id) {
    // The ids that have a page. The empty string for another id becomes a 404 before the demo
    // world is asked for the gym.
    if (id == QLatin1String("g2")) return QStringLiteral("g2");
    if (id == QLatin1String("g1")) return QStringLiteral("g1");
    return QString();
}

void addGymPageDemoRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/gyms/:id/profile", [&gym, s](const GymCall& call) {
        const QString gymId = gymOfPage(call.param("id"));
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Palestra non trovata"));
        const QString viewer = viewerOf(call);
        QJsonObject profile = showcaseGym(gym, gymId);
        const WorldGym& g = gym.world().gym(gymId);
        const bool milano = gymId == QLatin1String("g1");
        profile.insert("cover_image", demoMediaPath(milano ? QStringLiteral("feed-functional-1.jpg") : QStringLiteral("feed-openday.jpg")));
        profile.insert("address", g.address);
        profile.insert("latitude", milano ? 45.4525 : 45.0678);
        profile.insert("longitude", milano ? 9.1640 : 7.6687);
        profile.insert("site_name", milano ? QStringLiteral("Tortona") : QStringLiteral("Crocetta"));
        const QString owner = profile.value("owner_id").toString();
        // Reads the same sets the follow route writes, so a follow shows on the next load: 2310
        // becomes 2311 for the viewer who follows. Follows by other users do not move the number.
        const bool following = s->follows.value(viewer).contains(owner);
        profile.insert("follower_count", (milano ? 2310 : 845) + (following ? 1 : 0));
        profile.insert("is_following", following);
        profile.insert("opening_hours", g.openingHours());
        QJsonArray posts;
        for (const Post& p : s->posts) {
            // A trainer's or client's post with the same gymId is not the gym's own and stays off
            // its page. The stored order is kept, so pinned posts come first.
            if (p.gymId != gymId || !p.postedAsGym) continue;
            // This is a copy, so moving a key below leaves the stored post alone. take() removes
            // "like_count" as it hands over the value, which leaves p-101 with the older key only.
            QJsonObject post = postJson(*s, p, viewer);
            // Older posts of the gym name their likes "likes_count" only.
            if (p.id == QLatin1String("p-101")) post.insert("likes_count", post.take("like_count"));
            posts.append(post);
        }
        profile.insert("posts", posts);
        // Rights: the owner edits brand and site, the gym's staff the site only.
        const GymAccount* a = call.account;
        // The role is not enough, the gym must be among the account's gyms too. Staff of g1 get
        // manager and site rights on the g1 page but no brand right, and none of the three on the
        // g2 page.
        const bool ownsIt = a && a->role == QLatin1String("owner") && a->gymIds.contains(gymId);
        const bool staffHere = a && a->role == QLatin1String("staff") && a->gymIds.contains(gymId);
        profile.insert("is_manager", ownsIt || staffHere);
        profile.insert("can_edit_site", ownsIt || staffHere);
        profile.insert("can_edit_brand", ownsIt);
        return Reply::json(profile);
    });
    gym.route("PUT", "/api/community/posts/:id", [s](const GymCall& call) {
        // The pointer leads into the shared state, so the changes below are seen by the next call
        // that reads the post.
        Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        // Rights are checked before the e-mail, so a stranger with an unverified address gets this
        // 403 and not the request to verify.
        if (!managesGymOf(call, *p) && !isAuthor(call, *p)) return Reply::detail(403, QStringLiteral("Non puoi modificare questo post"));
        if (unverified(call)) return emailNotVerified();
        const QJsonObject body = call.request.jsonObject();
        // A partial edit: keys not in the body keep their value. Apart from the two named here, a
        // key goes to extra, where for example the calendar route reads "event_date" and
        // "event_time".
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() == QLatin1String("content")) {
                p->content = it.value().toString();
            } else if (it.key() == QLatin1String("image_url")) {
                // Replaces the whole list, so a post with three pictures is left with one.
                p->images = QStringList{it.value().toString()};
            } else {
                p->extra.insert(it.key(), it.value());
            }
        }
        return Reply::json(postJson(*s, *p, viewerOf(call)));
    });
    // The event's calendar file: no session needed (the calendar program fetches it).
    gym.route(
        "GET", "/api/community/posts/:id/calendar.ics",
        [s](const GymCall& call) {
            const Post* p = findPost(*s, call.param("id"));
            if (!p || p->postType != QLatin1String("event")) return notFound();
            // iCalendar wants dates and times without separators, so the dashes go here and the
            // colons below: "18:30" becomes "1830".
            const QString day = p->extra.value("event_date").toString().remove(QLatin1Char('-'));
            const QString time = p->extra.value("event_time").toString().remove(QLatin1Char(':'));
            QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Movara//Eventi//IT\r\nBEGIN:VEVENT\r\nUID:") + p->id +
                          QStringLiteral("@movara\r\n");
            // Without a time the event takes the whole day, so the value is marked as a date. With
            // one, the seconds are added ("1830" gives "T183000"), and as no zone is named the
            // calendar takes it as local time.
            ics += time.isEmpty() ? QString(QStringLiteral("DTSTART;VALUE=DATE:") + day)
                                  : QString(QStringLiteral("DTSTART:") + day + QLatin1Char('T') + time + QStringLiteral("00"));
            // Without an "event_title" the first line of the post's text serves as the summary.
            ics += QStringLiteral("\r\nSUMMARY:") + p->extra.value("event_title").toString(p->content.section(QLatin1Char('\n'), 0, 0)) +
                   QStringLiteral("\r\nLOCATION:") + p->extra.value("event_location").toString() + QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
            return Reply::text(ics.toUtf8(), 200, "text/calendar");
        },
        GymAccess::open);
    // An owner's offer; published to the feed it becomes a pinned promotion of the gym.
    gym.route("POST", "/api/owner/offers", [s](const GymCall& call) {
        const GymAccount* a = call.account;
        if (!a || a->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Solo il titolare può creare offerte"));
        if (unverified(call)) return emailNotVerified();
        QJsonObject offer = call.request.jsonObject();
        // Checked before the counter moves, so a refused offer uses up no number. A title of
        // spaces counts as missing.
        if (offer.value("title").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
        // Offers and posts draw on one counter: with it at 500, a published offer is of-500 and
        // its post p-501, and the next offer is of-502.
        const QString id = QStringLiteral("of-%1").arg(s->nextPost++);
        offer.insert("id", id);
        // Without this flag the offer is only answered with its new id; nothing is added to the
        // community state.
        if (offer.value("publish_to_feed").toBool()) {
            Post p;
            p.id = QStringLiteral("p-%1").arg(s->nextPost++);
            p.createdAt = core::currentDateTimeUtc();
            p.author = kGym;
            p.realAuthorId = a->userId;
            p.postedAsGym = true;
            p.pinned = true;
            p.postType = QStringLiteral("promo");
            p.scope = QStringLiteral("local");
            // value(0) gives an empty id for an account without gyms, where at(0) would fail.
            p.gymId = a->gymIds.value(0);
            p.content = offer.value("title").toString();
            const QString image = offer.value("banner_image_url").toString();
            if (!image.isEmpty()) p.images.append(image);
            // The picture already went into images, so it is left out of the "banner_" keys copied
            // to extra.
            for (auto it = offer.begin(); it != offer.end(); ++it)
                if (it.key().startsWith(QLatin1String("banner_")) && it.key() != QLatin1String("banner_image_url")) p.extra.insert(it.key(), it.value());
            p.extra.insert("offer", QJsonObject{{"id", id}, {"offer_id", id}, {"title", offer.value("title")}, {"viewer_locked_reason", QJsonValue()},
                                                {"discount_type", offer.value("discount_type")}, {"discount_value", offer.value("discount_value")},
                                                {"coupon_code", offer.value("coupon_code")}, {"offer_target", offer.value("offer_target")},
                                                {"first_time_only", offer.value("first_time_only")}});
            // The list takes a copy, so p.id can still be read below. Sorting then moves posts
            // about, and a Post pointer taken earlier must not be used after it.
            s->posts.prepend(p);
            sortFeed(s->posts);
            offer.insert("post_id", p.id);
        }
        return Reply::json(offer, 201);
    });
}

}  // namespace fake::community_demo

// A gym's public page on the fake backend (cover, address, hours, trainers,
// its own posts and the viewer's rights to edit it), a post's edit by its
// author or the gym's managers, an event's calendar file, and the owner's
// offers that, published, become pinned promotions of the gym.
#include "support/fake_community_demo.h"

#include "core/wall_clock.h"
#include "support/fake_community_data.h"
#include "support/fake_demo_media.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fake::community_demo {

QJsonObject showcaseGym(const QString& gymId) {
    if (gymId == QLatin1String("g2"))
        return {{"id", "g2"},
                {"name", kTorino.name},
                {"logo", demoMediaPath(kTorino.avatar)},
                {"logo_blurhash", QJsonValue()},
                {"bio", "Pilates Reformer, sala pesi e corsi ogni giorno nel cuore di Torino."},
                {"city", "Torino"},
                {"member_count", demoGymMemberCount(QStringLiteral("g2"))},
                {"trainers", QJsonArray()},
                {"trainer_count", 4},
                {"owner_id", "g2"},
                {"family_ids", QJsonArray{"g2"}}};
    QJsonArray trainers;
    trainers.append(QJsonObject{{"id", kMarco.id},
                                {"username", kMarco.username},
                                {"name", kMarco.name},
                                {"profile_picture", demoMediaPath(kMarco.avatar)}});
    trainers.append(QJsonObject{{"id", kFrancesca.id},
                                {"username", kFrancesca.username},
                                {"name", kFrancesca.name},
                                {"profile_picture", QJsonValue()}});
    return {{"id", "g1"},
            {"name", kGym.name},
            {"logo", demoMediaPath(kGym.avatar)},
            {"logo_blurhash", QJsonValue()},
            {"bio", "Sala pesi, area functional e più di 40 corsi a settimana in zona Porta Romana. Aperti tutti i giorni."},
            {"city", "Milano"},
            {"member_count", demoGymMemberCount(QStringLiteral("g1"))},
            {"trainers", trainers},
            {"trainer_count", 6},
            {"owner_id", "g1"},
            {"family_ids", QJsonArray{"g1"}}};
}

// A gym's public page: the Milano gym for its id (also its community account
// and its owner's brand account); Torino for "g2".
QString gymOfPage(const QString& id) {
    if (id == QLatin1String("g2")) return QStringLiteral("g2");
    if (id == QLatin1String("g1")) return QStringLiteral("g1");
    return QString();
}

QJsonArray demoGymHours() {
    QJsonArray week;
    const char* open[] = {"06:30", "06:30", "06:30", "06:30", "06:30", "09:00"};
    const char* close[] = {"22:30", "22:30", "22:30", "22:30", "22:00", "19:00"};
    for (int day = 0; day < 6; ++day)
        week.append(QJsonObject{{"day", day}, {"closed", false}, {"open", open[day]}, {"close", close[day]}});
    week.append(QJsonObject{{"day", 6}, {"closed", true}, {"open", QJsonValue()}, {"close", QJsonValue()}});
    return week;
}

QJsonArray demoGymTrainers() {
    struct T {
        const char* id;
        const char* username;
        const char* avatar;
        const char* specialties;
    };
    static const T all[] = {
        {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "avatar-marco.jpg", "Forza e ipertrofia"},
        {"t-201", "chiara.coach", "", "Functional training e mobilità"},
        {"t-203", "andrea.box", "", "Boxe e condizionamento"},
        {"t-204", "valentina.yoga", "", "Yoga e pilates matwork"},
        {"t-205", "matteo.run", "", "Preparazione per runner"},
        {"t-206", "silvia.pt", "", ""},
    };
    QJsonArray trainers;
    for (const T& t : all)
        trainers.append(QJsonObject{{"id", t.id},
                                    {"username", t.username},
                                    {"profile_picture", *t.avatar ? QJsonValue(demoMediaPath(QString::fromLatin1(t.avatar))) : QJsonValue()},
                                    {"profile_picture_blurhash", QJsonValue()},
                                    {"specialties", QString::fromUtf8(t.specialties)}});
    return trainers;
}

void addGymPageDemoRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/gyms/:id/profile", [s](const GymCall& call) {
        const QString gymId = gymOfPage(call.param("id"));
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Palestra non trovata"));
        const QString viewer = viewerOf(call);
        QJsonObject profile = showcaseGym(gymId);
        const bool milano = gymId == QLatin1String("g1");
        profile.insert("cover_image", demoMediaPath(milano ? QStringLiteral("feed-functional-1.jpg") : QStringLiteral("feed-openday.jpg")));
        profile.insert("address", milano ? QStringLiteral("Corso di Porta Romana 61, Milano") : QStringLiteral("Via Po 18, Torino"));
        profile.insert("latitude", milano ? 45.4556 : 45.0692);
        profile.insert("longitude", milano ? 9.2020 : 7.6934);
        profile.insert("site_name", milano ? QStringLiteral("Porta Romana") : QStringLiteral("Centro"));
        const QString owner = profile.value("owner_id").toString();
        const bool following = s->follows.value(viewer).contains(owner);
        profile.insert("follower_count", (milano ? 2310 : 845) + (following ? 1 : 0));
        profile.insert("is_following", following);
        profile.insert("opening_hours", demoGymHours());
        profile.insert("trainers", milano ? demoGymTrainers() : QJsonArray());
        QJsonArray posts;
        for (const Post& p : s->posts) {
            if (p.gymId != gymId || !p.postedAsGym) continue;
            QJsonObject post = postJson(*s, p, viewer);
            // Older posts of the gym name their likes "likes_count" only.
            if (p.id == QLatin1String("p-101")) post.insert("likes_count", post.take("like_count"));
            posts.append(post);
        }
        profile.insert("posts", posts);
        // Rights: the owner edits brand and site, the gym's staff the site only.
        const GymAccount* a = call.account;
        const bool ownsIt = a && a->role == QLatin1String("owner") && a->gymIds.contains(gymId);
        const bool staffHere = a && a->role == QLatin1String("staff") && a->gymIds.contains(gymId);
        profile.insert("is_manager", ownsIt || staffHere);
        profile.insert("can_edit_site", ownsIt || staffHere);
        profile.insert("can_edit_brand", ownsIt);
        return Reply::json(profile);
    });
    gym.route("PUT", "/api/community/posts/:id", [s](const GymCall& call) {
        Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (!managesGymOf(call, *p) && !isAuthor(call, *p)) return Reply::detail(403, QStringLiteral("Non puoi modificare questo post"));
        if (unverified(call)) return emailNotVerified();
        const QJsonObject body = call.request.jsonObject();
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() == QLatin1String("content")) {
                p->content = it.value().toString();
            } else if (it.key() == QLatin1String("image_url")) {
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
            const QString day = p->extra.value("event_date").toString().remove(QLatin1Char('-'));
            const QString time = p->extra.value("event_time").toString().remove(QLatin1Char(':'));
            QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Movara//Eventi//IT\r\nBEGIN:VEVENT\r\nUID:") + p->id +
                          QStringLiteral("@movara\r\n");
            ics += time.isEmpty() ? QString(QStringLiteral("DTSTART;VALUE=DATE:") + day)
                                  : QString(QStringLiteral("DTSTART:") + day + QLatin1Char('T') + time + QStringLiteral("00"));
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
        if (offer.value("title").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
        const QString id = QStringLiteral("of-%1").arg(s->nextPost++);
        offer.insert("id", id);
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
            p.gymId = a->gymIds.value(0);
            p.content = offer.value("title").toString();
            const QString image = offer.value("banner_image_url").toString();
            if (!image.isEmpty()) p.images.append(image);
            for (auto it = offer.begin(); it != offer.end(); ++it)
                if (it.key().startsWith(QLatin1String("banner_")) && it.key() != QLatin1String("banner_image_url")) p.extra.insert(it.key(), it.value());
            p.extra.insert("offer", QJsonObject{{"id", id}, {"offer_id", id}, {"title", offer.value("title")}, {"viewer_locked_reason", QJsonValue()},
                                                {"discount_type", offer.value("discount_type")}, {"discount_value", offer.value("discount_value")},
                                                {"coupon_code", offer.value("coupon_code")}, {"offer_target", offer.value("offer_target")},
                                                {"first_time_only", offer.value("first_time_only")}});
            s->posts.prepend(p);
            sortFeed(s->posts);
            offer.insert("post_id", p.id);
        }
        return Reply::json(offer, 201);
    });
}

}  // namespace fake::community_demo

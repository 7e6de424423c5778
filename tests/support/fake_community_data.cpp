#include "support/fake_community_data.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <memory>

namespace fake {

namespace community_demo {

struct Author {
    QString id;
    QString username;
    QString name;
    QString avatar;  // demo picture name, or empty
};

const Author kGym{"g1", "movarafitness.milano", "Movara Fitness Milano", "avatar-gym-milano.jpg"};
const Author kGiulia{"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "demo.client", "Giulia Rossi", "avatar-giulia.jpg"};
const Author kMarco{"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "Marco Bianchi", "avatar-marco.jpg"};
const Author kFrancesca{"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "demo.nutri", "Francesca Ferrari", {}};
const Author kSara{"g1-m1", "sara.milano", "Sara Conti", "avatar-sara.jpg"};
const Author kLuca{"g1-m2", "luca.milano", "Luca Moretti", {}};
const Author kTorino{"g2", "movarafitness.torino", "Movara Fitness Torino", "avatar-gym-torino.jpg"};
const Author kElena{"g2-m1", "elena.torino", "Elena Greco", "avatar-elena.jpg"};

struct Comment {
    qint64 id = 0;
    QString authorId, username, name;
    QString content;
    QString createdAt;
    int likeCount = 0;
};

struct Post {
    QString id;
    Author author;
    QString scope;  // "local" (the gym's) or "global"
    QString postType = QStringLiteral("text");
    QString content;
    QStringList images;  // demo picture names
    QStringList hashtags;
    int baseLikes = 0;
    QDateTime createdAt;
    bool postedAsGym = false;
    bool pinned = false;
    QJsonObject extra;  // event or banner fields
};

struct CommunityState {
    QList<Post> posts;  // newest first
    QHash<QString, QList<Comment>> comments;
    QHash<QString, QSet<QString>> likes;   // post -> users who liked it (beyond the base count)
    QHash<QString, QSet<QString>> saved;   // user -> saved posts
    QHash<QString, QSet<QString>> follows;  // user -> users followed
    qint64 nextComment = 9100;
    int nextPost = 500;
};
using StatePtr = std::shared_ptr<CommunityState>;

QString stampMinutesAgo(qint64 minutes) {
    return core::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

QJsonObject authorJson(const Author& a) {
    return {{"id", a.id},
            {"username", a.username},
            {"name", a.name},
            {"profile_picture", a.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(a.avatar))}};
}

Post makePost(const char* id, const Author& author, const char* scope, const char* content, QStringList images,
              QStringList hashtags, int likes, qint64 minutesAgo) {
    Post p;
    p.id = QString::fromLatin1(id);
    p.author = author;
    p.scope = QString::fromLatin1(scope);
    p.content = QString::fromUtf8(content);
    p.images = std::move(images);
    p.hashtags = std::move(hashtags);
    p.baseLikes = likes;
    p.createdAt = core::currentDateTimeUtc().addSecs(-minutesAgo * 60);
    return p;
}

QList<Post> demoPosts() {
    QList<Post> posts;
    Post promo = makePost("p-101", kGym, "local",
                          "Da lunedì apre la nuova area functional: rig, kettlebell, slitte e corde. Passate a provarla, "
                          "lo staff vi aspetta per una prova guidata!",
                          {"feed-functional-1.jpg", "feed-functional-2.jpg"}, {"functional", "novità"}, 64, 95);
    promo.postedAsGym = true;
    promo.pinned = true;
    promo.postType = QStringLiteral("promo");
    promo.extra = {{"banner_headline", "Nuova area functional"},
                   {"banner_subhead", "Prova guidata gratuita"},
                   {"banner_cta_label", "Prenota"},
                   {"banner_cta_target", "/courses"}};
    posts.append(promo);
    posts.append(makePost("p-102", kGiulia, "local",
                          "Nuovo record di squat: 80 kg per 5 ripetizioni! 🏋️‍♀️ Sei mesi fa facevo fatica con 40. "
                          "Grazie @demo.trainer per la pazienza.",
                          {"feed-squat-pr.jpg"}, {"legday", "pr"}, 41, 180));
    posts.append(makePost("p-103", kMarco, "local",
                          "Consiglio della settimana: nello stacco rumeno tieni il bilanciere attaccato alle gambe e "
                          "spingi il bacino indietro, non piegare la schiena. Meglio 10 kg in meno e zero dolori.",
                          {"feed-stacco-1.jpg", "feed-stacco-2.jpg"}, {"tecnica", "stacco"}, 38, 320));
    posts.append(makePost("p-104", kSara, "local", "Spinning delle 7:00 domani: chi c'è? Porto la playlist anni '90 🎧",
                          {}, {"spinning"}, 12, 410));
    posts.append(makePost("p-105", kLuca, "local",
                          "Meal prep della domenica: pollo al limone, riso basmati e verdure grigliate per cinque "
                          "giorni. Un'ora di lavoro e la settimana è sistemata.",
                          {"feed-mealprep-1.jpg", "feed-mealprep-2.jpg", "feed-mealprep-3.jpg"},
                          {"mealprep", "alimentazione"}, 57, 1440));
    Post openDay = makePost("p-106", kGym, "local",
                            "Sabato 11 aprile open day: prove gratuite di tutti i corsi dalle 10 alle 18, porta un "
                            "amico e allenatevi insieme!",
                            {"feed-openday.jpg"}, {"openday"}, 88, 1600);
    openDay.postedAsGym = true;
    openDay.postType = QStringLiteral("event");
    openDay.extra = {{"event_title", "Open day"},
                     {"event_date", "2026-04-11"},
                     {"event_time", "10:00"},
                     {"event_location", "Movara Fitness Milano, sala corsi"},
                     {"participant_count", 23}};
    posts.append(openDay);
    posts.append(makePost("p-107", kFrancesca, "local",
                          "Promemoria: l'idratazione conta quanto le proteine. Almeno 30-35 ml d'acqua per kg di peso "
                          "al giorno, di più nei giorni di allenamento intenso.",
                          {}, {"alimentazione"}, 29, 2100));
    posts.append(makePost("p-108", kSara, "local", "Primo mese completato senza saltare un allenamento 💪",
                          {"feed-primo-mese.jpg"}, {"costanza"}, 73, 2900));
    posts.append(makePost("p-109", kMarco, "local",
                          "Giovedì alle 19:30 Cross Training con circuito a coppie: 6 stazioni, 45 secondi di lavoro. "
                          "Restano 3 posti!",
                          {"feed-crosstraining.jpg"}, {"crosstraining"}, 19, 3300));
    posts.append(makePost("p-110", kLuca, "local", "Qualcuno ha trovato una borraccia blu nello spogliatoio uomini?",
                          {}, {}, 3, 3900));
    posts.append(makePost("p-111", kGiulia, "local",
                          "Pilates del mercoledì con Chiara: la schiena ringrazia. Consigliatissimo a chi passa le "
                          "giornate alla scrivania.",
                          {"feed-pilates.jpg"}, {"pilates"}, 22, 4600));
    Post hours = makePost("p-112", kGym, "local",
                          "Orari di Pasqua: domenica chiusi, lunedì aperti dalle 9 alle 14. Buone feste a tutti!", {},
                          {"orari"}, 15, 5200);
    hours.postedAsGym = true;
    hours.postType = QStringLiteral("news");
    posts.append(hours);
    posts.append(makePost("p-113", kSara, "local", "Trazioni: da zero a tre in due mesi. Prossimo obiettivo cinque!",
                          {"feed-trazioni.jpg"}, {"pr", "trazioni"}, 47, 6100));
    posts.append(makePost("p-114", kMarco, "local",
                          "Riscaldamento prima della panca: 5 minuti di mobilità delle spalle e due serie leggere. "
                          "Non saltatelo.",
                          {"feed-panca.jpg"}, {"tecnica", "panca"}, 31, 7300));
    posts.append(makePost("p-115", kLuca, "local", "Settimana di scarico. Mi sembra di barare 😅", {}, {}, 9, 8200));
    posts.append(makePost("p-116", kGiulia, "local", "Colazione pre-allenamento: yogurt greco, avena e mirtilli.",
                          {"feed-colazione.jpg"}, {"alimentazione"}, 26, 9100));
    posts.append(makePost("p-117", kFrancesca, "local",
                          "Gli spuntini non sono il nemico: una mela con una manciata di mandorle tiene a bada la fame "
                          "fino a cena.",
                          {}, {"alimentazione"}, 18, 10400));
    posts.append(makePost("p-118", kSara, "local", "Zumba del venerdì sera = miglior antistress della settimana",
                          {"feed-zumba.jpg"}, {"zumba"}, 34, 11800));
    posts.append(makePost("p-119", kMarco, "local",
                          "Nuove schede di maggio pronte: chi ha l'abbonamento con personal le trova nell'app da lunedì.",
                          {}, {}, 14, 13000));
    posts.append(makePost("p-120", kLuca, "local", "Primo 100 kg di panca! Ci ho messo due anni ma ce l'ho fatta",
                          {"feed-panca-100.jpg"}, {"pr", "panca"}, 96, 14500));
    posts.append(makePost("p-121", kGiulia, "local", "Qualcuno per il corso di Yoga della domenica mattina?", {},
                          {"yoga"}, 8, 16000));
    posts.append(makePost("p-122", kSara, "local", "Corsa al parco dopo la palestra: 5 km in 27 minuti",
                          {"feed-corsa.jpg"}, {"cardio"}, 21, 17800));
    posts.append(makePost("p-123", kMarco, "local",
                          "Ricordate: il recupero fa parte dell'allenamento. Dormire 7-8 ore vale più di un integratore.",
                          {}, {"recupero"}, 40, 19900));
    // Beyond the gym: the global feed.
    posts.append(makePost("p-201", kElena, "global", "Prima gara di powerlifting: 110 kg di stacco. Emozione pazzesca!",
                          {"feed-gara.jpg"}, {"powerlifting", "pr"}, 132, 240));
    posts.append(makePost("p-202", kTorino, "global",
                          "Movara Fitness Torino: da maggio corsi di Pilates Reformer tutte le mattine.",
                          {"feed-reformer.jpg"}, {"pilates"}, 77, 2600));
    posts.append(makePost("p-203", kElena, "global", "Domenica di meal prep anche a Torino 🥦", {"feed-mealprep-4.jpg"},
                          {"mealprep"}, 45, 5900));
    return posts;
}

void addComment(CommunityState& s, const QString& postId, const Author& a, const char* text, qint64 minutesAgo,
                int likes) {
    Comment c;
    c.id = s.nextComment++;
    c.authorId = a.id;
    c.username = a.username;
    c.name = a.name;
    c.content = QString::fromUtf8(text);
    c.createdAt = stampMinutesAgo(minutesAgo);
    c.likeCount = likes;
    s.comments[postId].append(c);
}

StatePtr demoState() {
    auto s = std::make_shared<CommunityState>();
    s->posts = demoPosts();
    // Newest first, as the feeds list them; new posts go on top.
    std::stable_sort(s->posts.begin(), s->posts.end(),
                     [](const Post& a, const Post& b) { return a.createdAt > b.createdAt; });
    addComment(*s, "p-102", kMarco, "Grandissima Giulia! Prossimo obiettivo 90 🔥", 170, 6);
    addComment(*s, "p-102", kSara, "Che forza!!", 150, 2);
    addComment(*s, "p-102", kLuca, "Complimenti, tecnica pulitissima", 120, 1);
    addComment(*s, "p-103", kGiulia, "Da quando lo faccio così niente più mal di schiena, grazie", 300, 3);
    addComment(*s, "p-104", kGiulia, "Io ci sono! Playlist approvata", 400, 1);
    addComment(*s, "p-104", kLuca, "Presente anche io", 395, 0);
    addComment(*s, "p-105", kFrancesca, "Ottima divisione dei macro, aggiungerei un po' di grassi buoni", 1400, 8);
    addComment(*s, "p-106", kSara, "Porto mia sorella!", 1500, 2);
    addComment(*s, "p-120", kMarco, "Meritatissimo, due anni di lavoro costante", 14400, 11);
    addComment(*s, "p-120", kGiulia, "Mitico Luca 💪", 14300, 4);
    // The demo client likes and saves a few posts and follows her trainer.
    const QString giulia = kGiulia.id;
    for (const char* id : {"p-103", "p-106", "p-108", "p-120"}) s->likes[QString::fromLatin1(id)].insert(giulia);
    for (const char* id : {"p-103", "p-105"}) s->saved[giulia].insert(QString::fromLatin1(id));
    s->follows[giulia] = {kMarco.id, kSara.id};
    return s;
}

const Post* findPost(const CommunityState& s, const QString& id) {
    for (const Post& p : s.posts)
        if (p.id == id) return &p;
    return nullptr;
}

QJsonObject postJson(const CommunityState& s, const Post& p, const QString& viewer) {
    QJsonArray images;
    for (const QString& name : p.images) images.append(name.startsWith(QLatin1Char('/')) ? name : demoMediaPath(name));
    const QSet<QString> likers = s.likes.value(p.id);
    QJsonObject o{{"id", p.id},
                  {"author", authorJson(p.author)},
                  {"user_id", p.author.id},
                  {"username", p.author.username},
                  {"scope", p.scope},
                  {"post_type", p.postType},
                  {"content", p.content},
                  {"image_url", images.isEmpty() ? QJsonValue() : images.first()},
                  {"images", images},
                  {"hashtags", QJsonArray::fromStringList(p.hashtags)},
                  {"like_count", p.baseLikes + int(likers.size())},
                  {"liked", likers.contains(viewer)},
                  {"comment_count", int(s.comments.value(p.id).size())},
                  {"saved", s.saved.value(viewer).contains(p.id)},
                  {"posted_as_gym", p.postedAsGym},
                  {"is_pinned", p.pinned},
                  {"created_at", p.createdAt.toString(Qt::ISODate)}};
    for (auto it = p.extra.begin(); it != p.extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonObject commentJson(const Comment& c) {
    return {{"id", c.id},
            {"user_id", c.authorId},
            {"username", c.username},
            {"name", c.name},
            {"content", c.content},
            {"like_count", c.likeCount},
            {"created_at", c.createdAt}};
}

QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

int queryInt(const GymCall& call, const char* key, int fallback, int most) {
    bool ok = false;
    const int v = call.request.queryValue(QString::fromLatin1(key)).value_or(QString()).toInt(&ok);
    return ok && v > 0 ? std::min(v, most) : fallback;
}

// One cursor page of posts: the cursor is the offset of the page's first post ("o<n>").
QJsonObject postPage(const CommunityState& s, const QList<const Post*>& all, const GymCall& call, int defaultLimit) {
    const int limit = queryInt(call, "limit", defaultLimit, 100);
    const QString cursor = call.request.queryValue(QStringLiteral("cursor")).value_or(QString());
    int offset = cursor.startsWith(QLatin1Char('o')) ? cursor.mid(1).toInt() : 0;
    offset = std::clamp(offset, 0, int(all.size()));
    QJsonArray posts;
    for (int i = offset; i < std::min(int(all.size()), offset + limit); ++i)
        posts.append(postJson(s, *all.at(i), viewerOf(call)));
    const bool more = offset + limit < all.size();
    return {{"posts", posts},
            {"next_cursor", more ? QJsonValue(QStringLiteral("o%1").arg(offset + limit)) : QJsonValue()},
            {"has_more", more}};
}

QList<const Post*> feedOf(const CommunityState& s, const GymCall& call) {
    const QString scope = call.request.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("local"));
    const QString tag = call.request.queryValue(QStringLiteral("hashtag")).value_or(QString());
    const bool withImage = call.request.queryValue(QStringLiteral("with_image")) == QStringLiteral("true");
    QList<const Post*> out;
    for (const Post& p : s.posts) {
        const bool inScope = scope == QLatin1String("global") || scope == QLatin1String("discover") || p.scope == scope ||
                             (scope == QLatin1String("gym") && p.scope == QLatin1String("local"));
        if (!inScope) continue;
        if (!tag.isEmpty() && !p.hashtags.contains(tag)) continue;
        if (withImage && p.images.isEmpty()) continue;
        out.append(&p);
    }
    return out;
}

Reply notFound() { return Reply::detail(404, QStringLiteral("Post non trovato")); }

}  // namespace community_demo

void addCommunityDemoRoutes(FakeGym& gym) {
    using namespace community_demo;
    const StatePtr s = demoState();

    gym.route("GET", "/api/community/feed", [s](const GymCall& call) {
        return Reply::json(postPage(*s, feedOf(*s, call), call, 20));
    });
    gym.route("GET", "/api/community/videos-feed", [](const GymCall&) {
        return Reply::json(QJsonObject{{"posts", QJsonArray()}, {"next_cursor", QJsonValue()}, {"has_more", false}});
    });
    gym.route("GET", "/api/community/saved-posts", [s](const GymCall& call) {
        QList<const Post*> saved;
        for (const Post& p : s->posts)
            if (s->saved.value(viewerOf(call)).contains(p.id)) saved.append(&p);
        return Reply::json(postPage(*s, saved, call, 20));
    });
    gym.route("GET", "/api/community/my-posts", [s](const GymCall& call) {
        QList<const Post*> mine;
        for (const Post& p : s->posts)
            if (p.author.id == viewerOf(call)) mine.append(&p);
        return Reply::json(postPage(*s, mine, call, 50));
    });
    gym.route("GET", "/api/community/pinned", [s](const GymCall& call) {
        QJsonArray pinned;
        for (const Post& p : s->posts)
            if (p.pinned) pinned.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(QJsonObject{{"gym", authorJson(kGym)}, {"posts", pinned}});
    });
    gym.route("GET", "/api/community/events/upcoming", [s](const GymCall& call) {
        QJsonArray events;
        for (const Post& p : s->posts)
            if (p.postType == QLatin1String("event")) events.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(events);
    });
    gym.route("GET", "/api/community/hashtags/suggested", [s](const GymCall&) {
        QHash<QString, int> counts;
        for (const Post& p : s->posts)
            for (const QString& tag : p.hashtags) ++counts[tag];
        QList<std::pair<int, QString>> ranked;
        for (auto it = counts.begin(); it != counts.end(); ++it) ranked.append({-it.value(), it.key()});
        std::sort(ranked.begin(), ranked.end());
        QJsonArray tags;
        for (int i = 0; i < std::min<qsizetype>(8, ranked.size()); ++i)
            tags.append(QJsonObject{{"tag", ranked.at(i).second}, {"post_count", -ranked.at(i).first}});
        return Reply::json(tags);
    });
    gym.route("GET", "/api/community/posts/:id", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        return p ? Reply::json(postJson(*s, *p, viewerOf(call))) : notFound();
    });
    gym.route(
        "GET", "/api/community/posts/:id/public",
        [s](const GymCall& call) {
            const Post* p = findPost(*s, call.param("id"));
            return p ? Reply::json(postJson(*s, *p, QString())) : notFound();
        },
        GymAccess::open);
    gym.route("GET", "/api/community/posts/:id/comments", [s](const GymCall& call) {
        if (!findPost(*s, call.param("id"))) return notFound();
        QJsonArray comments;
        const QList<Comment> all = s->comments.value(call.param("id"));
        const int limit = queryInt(call, "limit", 20, 200);
        for (int i = 0; i < std::min<qsizetype>(limit, all.size()); ++i) comments.append(commentJson(all.at(i)));
        return Reply::json(QJsonObject{{"comments", comments}, {"total", int(all.size())}});
    });
    gym.route("POST", "/api/community/posts/:id/comments", [s](const GymCall& call) {
        const QString postId = call.param("id");
        if (!findPost(*s, postId)) return notFound();
        const QString content = call.request.jsonObject().value("content").toString().trimmed();
        if (content.isEmpty()) return Reply::detail(422, QStringLiteral("Il commento è vuoto"));
        Comment c;
        c.id = s->nextComment++;
        c.authorId = call.account->userId;
        c.username = call.account->username;
        c.name = call.account->fullName();
        c.content = content;
        c.createdAt = core::currentDateTimeUtc().toString(Qt::ISODate);
        s->comments[postId].append(c);
        return Reply::json(commentJson(c), 201);
    });
    gym.route("GET", "/api/community/posts/:id/likers", [s, &gym](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        QJsonArray likers;
        for (const QString& userId : s->likes.value(p->id)) {
            const GymAccount* a = gym.accountById(userId);
            if (a) likers.append(QJsonObject{{"id", a->userId}, {"username", a->username}, {"name", a->fullName()}});
        }
        return Reply::json(QJsonObject{{"likers", likers}, {"total", p->baseLikes + int(s->likes.value(p->id).size())}});
    });
    gym.route("POST", "/api/community/posts/:id/like", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        const bool liked = call.request.jsonObject().value("liked").toBool();
        if (liked) {
            s->likes[p->id].insert(viewerOf(call));
        } else {
            s->likes[p->id].remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"liked", liked}, {"like_count", p->baseLikes + int(s->likes.value(p->id).size())}});
    });
    for (const char* method : {"POST", "DELETE"}) {
        const bool save = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/community/posts/:id/save", [s, save](const GymCall& call) {
            if (!findPost(*s, call.param("id"))) return notFound();
            if (save) {
                s->saved[viewerOf(call)].insert(call.param("id"));
            } else {
                s->saved[viewerOf(call)].remove(call.param("id"));
            }
            return Reply::json(QJsonObject{{"saved", save}});
        });
    }
    gym.route("POST", "/api/community/posts", [s](const GymCall& call) {
        Post p;
        p.id = QStringLiteral("p-%1").arg(s->nextPost++);
        p.createdAt = core::currentDateTimeUtc();
        const GymAccount& a = *call.account;
        p.author = Author{a.userId, a.username, a.fullName(), {}};
        for (const FormPart& part : call.request.multipartParts()) {
            if (part.name == QLatin1String("content")) p.content = part.text();
            if (part.name == QLatin1String("post_type")) p.postType = part.text();
            if (part.name == QLatin1String("scope")) p.scope = part.text();
            if (part.name == QLatin1String("image_object_path") || part.name == QLatin1String("additional_image_object_paths"))
                p.images.append(QStringLiteral("/storage/") + part.text());
            if (part.name == QLatin1String("prefilled_image_url") ||
                part.name == QLatin1String("additional_prefilled_image_urls"))
                p.images.append(part.text());
        }
        if (p.content.trimmed().isEmpty() && p.images.isEmpty())
            return Reply::detail(422, QStringLiteral("Il post è vuoto"));
        if (p.scope.isEmpty()) p.scope = QStringLiteral("local");
        s->posts.prepend(p);
        return Reply::json(postJson(*s, s->posts.first(), viewerOf(call)), 201);
    });
    gym.route("DELETE", "/api/community/posts/:id", [s](const GymCall& call) {
        for (qsizetype i = 0; i < s->posts.size(); ++i) {
            if (s->posts.at(i).id != call.param("id")) continue;
            if (s->posts.at(i).author.id != viewerOf(call))
                return Reply::detail(403, QStringLiteral("Non puoi eliminare questo post"));
            s->posts.removeAt(i);
            return Reply::json(QJsonObject{{"deleted", true}});
        }
        return notFound();
    });
    for (const char* method : {"POST", "DELETE"}) {
        const bool follow = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/users/:id/follow", [s, follow, &gym](const GymCall& call) {
            const QString target = call.param("id");
            if (target == viewerOf(call)) return Reply::detail(400, QStringLiteral("Non puoi seguire te stesso"));
            const bool known = gym.accountById(target) || target.startsWith(QLatin1String("g1-")) ||
                               target.startsWith(QLatin1String("g2-"));
            if (!known) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            if (follow) {
                s->follows[viewerOf(call)].insert(target);
            } else {
                s->follows[viewerOf(call)].remove(target);
            }
            return Reply::json(QJsonObject{{"following", follow}});
        });
    }
}

}  // namespace fake

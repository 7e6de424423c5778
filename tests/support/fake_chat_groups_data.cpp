#include "support/fake_chat_groups_data.h"

#include "core/wall_clock.h"
#include "support/fake_chat.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <memory>

namespace fake {

namespace chat_groups_demo {

const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kSara = QStringLiteral("g1-m1");
const QString kLuca = QStringLiteral("g1-m2");

struct Member {
    QString id;
    QString username;
    QString name;
    bool admin = false;
};

struct Message {
    QString id;
    QString senderId;
    QString senderName;
    QString content;
    QString mediaType = QStringLiteral("text");
    QString mediaUrl;
    qint64 minutesAgo = 0;
};

struct Group {
    QString id;
    QString name;
    QString description;
    QString photo;  // demo picture name
    QList<Member> members;
    QList<Message> messages;  // oldest first
    int unreadForDemoClient = 0;
};

struct Sticker {
    QString id;
    QString url;
};

struct GroupsState {
    QList<Group> groups;
    QHash<QString, QList<Sticker>> stickers;  // user -> custom stickers
    QHash<QString, QList<QJsonObject>> favouriteGifs;  // user -> favourites
    int nextGroup = 3;
    int nextSticker = 20;
};
using StatePtr = std::shared_ptr<GroupsState>;

QString stamp(qint64 minutesAgo) { return core::currentDateTimeUtc().addSecs(-minutesAgo * 60).toString(Qt::ISODate); }

Message text(const char* id, const QString& sender, const char* name, const char* content, qint64 minutesAgo) {
    return {QString::fromLatin1(id), sender, QString::fromUtf8(name), QString::fromUtf8(content), QStringLiteral("text"),
            {}, minutesAgo};
}

Message sticker(const char* id, const QString& sender, const char* name, const char* picture, qint64 minutesAgo) {
    return {QString::fromLatin1(id), sender, QString::fromUtf8(name), {}, QStringLiteral("sticker"),
            demoMediaPath(QString::fromLatin1(picture)), minutesAgo};
}

StatePtr demoState() {
    auto s = std::make_shared<GroupsState>();
    Group early;
    early.id = QStringLiteral("grp-1");
    early.name = QStringLiteral("Sala pesi 6:30");
    early.description = QStringLiteral("Chi si allena prima del lavoro: orari, scambi di serie e motivazione.");
    early.photo = QStringLiteral("feed-group-salapesi.jpg");
    early.members = {{kGiulia, "demo.client", "Giulia Rossi", false},
                     {kSara, "sara.milano", "Sara Conti", true},
                     {kLuca, "luca.milano", "Luca Moretti", false},
                     {kMarco, "demo.trainer", "Marco Bianchi", true}};
    early.messages = {text("gm-101", kSara, "Sara Conti", "Domani alle 6:30 gambe, chi c'è?", 900),
                      text("gm-102", kLuca, "Luca Moretti", "Presente, ma mi serve il rack per lo squat", 880),
                      sticker("gm-103", kGiulia, "Giulia Rossi", "sticker-forza.png", 875),
                      text("gm-104", kMarco, "Marco Bianchi", "Ricordatevi il riscaldamento, vi controllo 👀", 860),
                      text("gm-105", kSara, "Sara Conti", "Fatto! Stacco a 70 kg per 5 💪", 35),
                      sticker("gm-106", kLuca, "Luca Moretti", "sticker-applausi.png", 30)};
    early.unreadForDemoClient = 2;
    Group cross;
    cross.id = QStringLiteral("grp-2");
    cross.name = QStringLiteral("Cross Training giovedì");
    cross.description = QStringLiteral("Il gruppo del corso delle 19:30 con Marco.");
    cross.photo = QStringLiteral("feed-group-cross.jpg");
    cross.members = {{kMarco, "demo.trainer", "Marco Bianchi", true},
                     {kGiulia, "demo.client", "Giulia Rossi", false},
                     {kLuca, "luca.milano", "Luca Moretti", false}};
    cross.messages = {text("gm-201", kMarco, "Marco Bianchi", "Giovedì circuito a coppie, portate l'asciugamano!", 3000),
                      sticker("gm-202", kGiulia, "Giulia Rossi", "sticker-pronta.png", 2990),
                      text("gm-203", kLuca, "Luca Moretti", "Io arrivo alle 19:40, tenetemi il posto", 2950),
                      sticker("gm-204", kMarco, "Marco Bianchi", "sticker-cronometro.png", 2940)};
    s->groups = {early, cross};
    s->stickers[kGiulia] = {{QStringLiteral("st-1"), demoMediaPath(QStringLiteral("sticker-forza.png"))},
                            {QStringLiteral("st-2"), demoMediaPath(QStringLiteral("sticker-pronta.png"))},
                            {QStringLiteral("st-3"), demoMediaPath(QStringLiteral("sticker-sudore.png"))}};
    return s;
}

Group* findGroup(GroupsState& s, const QString& id) {
    for (Group& g : s.groups)
        if (g.id == id) return &g;
    return nullptr;
}

bool isMember(const Group& g, const QString& userId) {
    for (const Member& m : g.members)
        if (m.id == userId) return true;
    return false;
}

bool isAdmin(const Group& g, const QString& userId) {
    for (const Member& m : g.members)
        if (m.id == userId) return m.admin;
    return false;
}

QJsonObject groupJson(const Group& g, const QString& viewer) {
    QJsonArray members;
    for (const Member& m : g.members)
        members.append(QJsonObject{{"id", m.id}, {"username", m.username}, {"name", m.name}, {"is_admin", m.admin}});
    return {{"id", g.id},
            {"name", g.name},
            {"description", g.description},
            {"photo_url", demoMediaPath(g.photo)},
            {"members", members},
            {"is_admin", isAdmin(g, viewer)},
            {"created_at", stamp(60 * 24 * 40)}};
}

QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

// Pictures of the GIF and sticker panel (stills drawn by the demo media route).
QJsonObject pictureItem(const QString& name, const char* title) {
    const QString url = demoMediaPath(name);
    return {{"id", name.section(QLatin1Char('.'), 0, 0)},
            {"url", url},
            {"preview", url},
            {"width", 256},
            {"height", 256},
            {"title", QString::fromUtf8(title)}};
}

QJsonArray pictureList(const char* prefix, const QString& query) {
    const QList<std::pair<const char*, const char*>> all{
        {"forza", "Forza!"},        {"applausi", "Applausi"},   {"sudore", "Che sudata"}, {"pronta", "Pronta"},
        {"cronometro", "Cronometro"}, {"riposo", "Riposo"},     {"squat", "Squat"},       {"bicipite", "Bicipite"},
        {"corsa", "Corsa"},         {"evviva", "Evviva"},       {"stanco", "Stanco"},     {"colazione", "Colazione"},
    };
    QJsonArray items;
    for (const auto& [name, title] : all) {
        if (!query.isEmpty() && !QString::fromUtf8(title).contains(query, Qt::CaseInsensitive) &&
            !QString::fromLatin1(name).contains(query, Qt::CaseInsensitive))
            continue;
        items.append(pictureItem(QString::fromLatin1(prefix) + QLatin1Char('-') + QString::fromLatin1(name) +
                                     QStringLiteral(".png"),
                                 title));
    }
    return items;
}

Reply groupNotFound() { return Reply::detail(404, QStringLiteral("Gruppo non trovato")); }

}  // namespace chat_groups_demo

namespace chat_groups_demo {
// The groups of each gym that has the demo routes.
QHash<const FakeGym*, StatePtr>& statesByGym() {
    static QHash<const FakeGym*, StatePtr> states;
    return states;
}
}  // namespace chat_groups_demo

void addChatGroupDemoRoutes(FakeGym& gym) {
    using namespace chat_groups_demo;
    const StatePtr s = demoState();
    statesByGym().insert(&gym, s);

    // The conversations and their messages live in the gym's chat.
    FakeChat& chat = gym.chat();
    for (const Group& g : s->groups) {
        QStringList ids;
        for (const Member& m : g.members) ids.append(m.id);
        chat.setGroup(g.id, g.name, demoMediaPath(g.photo), ids);
        for (const Message& m : g.messages) {
            QJsonObject fields{{"id", m.id}, {"content", m.content}};
            if (m.mediaType != QLatin1String("text")) fields.insert(QStringLiteral("media_type"), m.mediaType);
            if (!m.mediaUrl.isEmpty()) fields.insert(QStringLiteral("file_url"), m.mediaUrl);
            chat.post(g.id, m.senderId, fields, double(m.minutesAgo));
        }
        for (const Member& m : g.members) chat.setUnread(g.id, m.id, m.id == kGiulia ? g.unreadForDemoClient : 0);
    }
    gym.route("POST", "/api/messages/groups", [s, &chat](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString name = body.value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il gruppo ha bisogno di un nome"));
        Group g;
        g.id = QStringLiteral("grp-%1").arg(s->nextGroup++);
        g.name = name;
        g.description = body.value("description").toString();
        g.photo = QStringLiteral("feed-group-new.jpg");
        g.members.append({call.account->userId, call.account->username, call.account->fullName(), true});
        for (const QJsonValue& id : body.value("member_ids").toArray())
            g.members.append({id.toString(), id.toString(), id.toString(), false});
        s->groups.append(g);
        QStringList ids;
        for (const Member& m : g.members) ids.append(m.id);
        chat.setGroup(g.id, g.name, demoMediaPath(g.photo), ids);
        chat.post(g.id, call.account->userId, QJsonObject{{"content", "Gruppo creato"}, {"media_type", "system"}});
        return Reply::json(groupJson(s->groups.last(), viewerOf(call)), 201);
    });
    gym.route("GET", "/api/messages/groups/:id", [s](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        return Reply::json(groupJson(*g, viewerOf(call)));
    });
    gym.route("PATCH", "/api/messages/groups/:id", [s](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        if (!isAdmin(*g, viewerOf(call))) return Reply::detail(403, QStringLiteral("Solo gli amministratori possono modificare il gruppo"));
        const QJsonObject body = call.request.jsonObject();
        if (body.contains("name")) g->name = body.value("name").toString();
        if (body.contains("description")) g->description = body.value("description").toString();
        return Reply::json(groupJson(*g, viewerOf(call)));
    });
    const auto syncMembers = [&chat](const Group& g) {
        QStringList ids;
        for (const Member& m : g.members) ids.append(m.id);
        chat.setGroupMembers(g.id, ids);
    };
    gym.route("POST", "/api/messages/groups/:id/members", [s, syncMembers](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        for (const QJsonValue& id : call.request.jsonObject().value("user_ids").toArray())
            if (!isMember(*g, id.toString())) g->members.append({id.toString(), id.toString(), id.toString(), false});
        syncMembers(*g);
        return Reply::json(QJsonObject{{"member_count", int(g->members.size())}});
    });
    gym.route("DELETE", "/api/messages/groups/:id/members/:userId", [s, syncMembers](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        const QString who = call.param("userId");
        if (who != viewerOf(call) && !isAdmin(*g, viewerOf(call)))
            return Reply::detail(403, QStringLiteral("Solo gli amministratori possono rimuovere membri"));
        g->members.removeIf([&who](const Member& m) { return m.id == who; });
        syncMembers(*g);
        return Reply::empty(204);
    });
    gym.route("POST", "/api/messages/groups/:id/promote", [s](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        if (!isAdmin(*g, viewerOf(call))) return Reply::detail(403, QStringLiteral("Solo gli amministratori possono nominare amministratori"));
        const QString who = call.request.jsonObject().value("user_id").toString();
        for (Member& m : g->members)
            if (m.id == who) m.admin = true;
        return Reply::empty(204);
    });

    gym.route("GET", "/api/messages/stickers/custom", [s](const GymCall& call) {
        QJsonArray items;
        for (const Sticker& st : s->stickers.value(viewerOf(call)))
            items.append(QJsonObject{{"id", st.id}, {"url", st.url}, {"animated", false}});
        return Reply::json(QJsonObject{{"items", items}});
    });
    gym.route("POST", "/api/messages/stickers/custom", [s](const GymCall& call) {
        bool hasFile = false;
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file") && !part.bytes.isEmpty()) hasFile = true;
        if (!hasFile) return Reply::detail(422, QStringLiteral("Nessuna immagine ricevuta"));
        const Sticker st{QStringLiteral("st-%1").arg(s->nextSticker++),
                         demoMediaPath(QStringLiteral("sticker-nuovo-%1.png").arg(s->nextSticker))};
        s->stickers[viewerOf(call)].append(st);
        return Reply::json(QJsonObject{{"id", st.id}, {"url", st.url}, {"animated", false}}, 201);
    });
    gym.route("DELETE", "/api/messages/stickers/custom/:id", [s](const GymCall& call) {
        QList<Sticker>& mine = s->stickers[viewerOf(call)];
        const qsizetype before = mine.size();
        mine.removeIf([&call](const Sticker& st) { return st.id == call.param("id"); });
        return mine.size() < before ? Reply::empty(204) : Reply::detail(404, QStringLiteral("Sticker non trovato"));
    });
    gym.route("POST", "/api/messages/stickers/import-telegram", [s](const GymCall& call) {
        const QUrl link(call.request.jsonObject().value("link").toString());
        if (link.host() != QLatin1String("t.me") || !link.path().startsWith(QLatin1String("/addstickers/")))
            return Reply::detail(422, QStringLiteral("Link del pacchetto non valido"));
        QList<Sticker>& mine = s->stickers[viewerOf(call)];
        for (int i = 0; i < 4; ++i)
            mine.append({QStringLiteral("st-%1").arg(s->nextSticker++),
                         demoMediaPath(QStringLiteral("sticker-telegram-%1.png").arg(s->nextSticker))});
        return Reply::json(QJsonObject{{"added", 4}, {"animated_skipped", 2}, {"truncated", false}});
    });
    gym.route("GET", "/api/messages/gif/search", [](const GymCall& call) {
        return Reply::json(QJsonObject{{"items", pictureList("gif", call.request.queryValue("q").value_or(QString()))}});
    });
    gym.route("GET", "/api/messages/gif/trending",
              [](const GymCall&) { return Reply::json(QJsonObject{{"items", pictureList("gif", QString())}}); });
    gym.route("GET", "/api/messages/sticker/search", [](const GymCall& call) {
        return Reply::json(QJsonObject{{"items", pictureList("sticker", call.request.queryValue("q").value_or(QString()))}});
    });
    gym.route("GET", "/api/messages/sticker/trending",
              [](const GymCall&) { return Reply::json(QJsonObject{{"items", pictureList("sticker", QString())}}); });
    gym.route("GET", "/api/messages/gifs/favorites", [s](const GymCall& call) {
        QJsonArray items;
        for (const QJsonObject& g : s->favouriteGifs.value(viewerOf(call))) items.append(g);
        return Reply::json(QJsonObject{{"items", items}});
    });
    gym.route("POST", "/api/messages/gifs/favorites", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString url = body.value("url").toString();
        if (url.isEmpty()) return Reply::detail(422, QStringLiteral("url mancante"));
        QList<QJsonObject>& mine = s->favouriteGifs[viewerOf(call)];
        for (const QJsonObject& g : mine)
            if (g.value("url").toString() == url) return Reply::json(QJsonObject{{"already", true}});
        mine.append(body);
        return Reply::json(QJsonObject{{"already", false}});
    });
    gym.route("DELETE", "/api/messages/gifs/favorites", [s](const GymCall& call) {
        const QString url = call.request.jsonObject().value("url").toString();
        s->favouriteGifs[viewerOf(call)].removeIf([&url](const QJsonObject& g) { return g.value("url").toString() == url; });
        return Reply::empty(204);
    });
}

}  // namespace fake

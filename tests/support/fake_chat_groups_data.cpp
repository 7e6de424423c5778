/*
 * Builds the demo group chats and serves the endpoints that manage groups, custom stickers, GIF
 * and sticker search, and favourite GIFs. One shared GroupsState is made per gym: the route
 * handlers hold it, and a table keyed by the gym's address lets the setters below the demo data
 * reach the same object. Group records (description, roles, picture) live in that state, while
 * conversations, messages, mutes and unread counts live in the gym's FakeChat. A handler that
 * changes a group's name, picture or member list therefore edits the record first and then copies
 * it to the chat through syncGroup. Seeding follows a fixed order for each group: conversation,
 * messages, unread marks.
 */
#include "support/fake_chat_groups_data.h"

#include "core/wall_clock.h"
#include "support/fake_chat.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_telegram_bot_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <memory>

namespace fake {

namespace chat_groups_demo {

// These ids tie the demo data together: they appear as group members, message senders, poll voters
// and owners of sticker lists, and are looked up in the chat through person(). A value changed
// here has to match the id the chat knows.
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kSara = QStringLiteral("g1-m1");
const QString kLuca = QStringLiteral("g1-m2");

// Filled by position in the demo data and in memberOf, so the order of the fields matters. The
// names are a copy taken when the member is added; the picture is not kept here but read from the
// chat for each reply.
struct Member {
    QString id;
    QString username;
    QString name;
    bool admin = false;
};

// The helpers below fill it by position, up to minutesAgo, so a field put in the middle would
// shift their values. The age should stay above 0 for history: FakeChat::post pushes a message of
// age 0 to the members as a live one.
struct Message {
    QString id{};
    QString senderId{};
    QString senderName{};
    QString content{};
    QString mediaType = QStringLiteral("text");
    QString mediaUrl{};
    qint64 minutesAgo = 0;
    QJsonObject extra{};  // more fields of the message (a poll)
};

// The id is also the id of the group's conversation in the chat, which is why no separate one is
// stored. The messages here only seed the chat; what is posted later is not added to this list.
struct Group {
    QString id;
    QString name;
    QString description;
    QString photo;  // demo picture name
    QString photoPath;  // a stored upload (chat-media bucket) that replaced it
    QList<Member> members;
    QList<Message> messages;  // oldest first
    int unreadForDemoClient = 0;
};

struct Sticker {
    QString id;
    QString url;
};

// Everything the routes change for one gym. The maps are keyed by user id, except stickerFiles,
// whose keys are bare file names such as "st-20.webp".
struct GroupsState {
    QList<Group> groups;
    QHash<QString, QList<Sticker>> stickers;  // user -> custom stickers
    QHash<QString, QList<QJsonObject>> favouriteGifs;  // user -> favourites
    // The demo groups take grp-1 to grp-3, so the first created group becomes grp-4.
    int nextGroup = 4;
    bool gifConfigured = true;
    // One counter for uploads and imports of all users, which keeps sticker ids, and the file
    // names made from them, unique within a gym. It starts well above the demo ids st-1 to st-3.
    int nextSticker = 20;
    int stickerLimit = 60;                    // custom stickers a user may keep
    QHash<QString, QByteArray> stickerFiles;  // "/media/stickers/<name>" -> the imported file
    // Held by pointer so that telegramBotApi can hand out the very object the import route talks
    // to.
    std::shared_ptr<FakeTelegramBotApi> telegram = std::make_shared<FakeTelegramBotApi>();
};
using StatePtr = std::shared_ptr<GroupsState>;

// Counts back from the application's clock, not from a fixed date: 35 minutes become 2100 seconds
// before now. The result is UTC text ending in "Z".
QString stamp(qint64 minutesAgo) { return core::currentDateTimeUtc().addSecs(-minutesAgo * 60).toString(Qt::ISODate); }

Message text(const char* id, const QString& sender, const char* name, const char* content, qint64 minutesAgo) {
    return {QString::fromLatin1(id), sender, QString::fromUtf8(name), QString::fromUtf8(content), QStringLiteral("text"),
            {}, minutesAgo};
}

// The content stays empty: a sticker is carried by its media type and picture path alone.
Message sticker(const char* id, const QString& sender, const char* name, const char* picture, qint64 minutesAgo) {
    return {QString::fromLatin1(id), sender, QString::fromUtf8(name), {}, QStringLiteral("sticker"),
            demoMediaPath(QString::fromLatin1(picture)), minutesAgo};
}

Message photoMessage(const char* id, const QString& sender, const char* name, const char* caption, const char* picture,
                     qint64 minutesAgo) {
    return {QString::fromLatin1(id), sender, QString::fromUtf8(name), QString::fromUtf8(caption), QStringLiteral("image"),
            demoMediaPath(QString::fromLatin1(picture)), minutesAgo};
}

// A poll with its votes so far ("votes": user id -> option id, or ids when multiple).
Message pollMessage(const char* id, const QString& sender, const char* name, const char* question, const QStringList& options,
                    bool multiple, const QJsonObject& votes, qint64 minutesAgo) {
    // Option ids are the positions in the list, from 0, and the votes refer to them. In gm-205 the
    // vote [0, 2] means the first and the third option; in gm-305, a single-choice poll, the vote
    // is the plain number 1 for the second.
    QJsonArray list;
    for (qsizetype i = 0; i < options.size(); ++i) list.append(QJsonObject{{"id", int(i)}, {"text", options.at(i)}});
    Message m{QString::fromLatin1(id), sender, QString::fromUtf8(name), QString::fromUtf8(question), QStringLiteral("poll"), {},
              minutesAgo};
    // The poll travels in extra, which the seeding loop copies into the posted fields under the
    // same key. The question is also the message's content.
    m.extra.insert(QStringLiteral("poll"), QJsonObject{{"question", QString::fromUtf8(question)},
                                                       {"options", list},
                                                       {"multiple", multiple},
                                                       {"votes", votes}});
    return m;
}

// Each call builds a new state with its own bot, so what one gym's routes change does not show in
// another gym. It touches no chat; addChatGroupDemoRoutes copies the groups there.
StatePtr demoState() {
    auto s = std::make_shared<GroupsState>();
    s->telegram->loadDemoPacks();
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
                      photoMessage("gm-107", kLuca, "Luca Moretti", "Il rack nuovo è arrivato, finalmente! 🏋️",
                                   "feed-rack-nuovo.jpg", 870),
                      text("gm-104", kMarco, "Marco Bianchi", "Ricordatevi il riscaldamento, vi controllo 👀", 860),
                      text("gm-105", kSara, "Sara Conti", "Fatto! Stacco a 70 kg per 5 💪", 35),
                      sticker("gm-106", kLuca, "Luca Moretti", "sticker-applausi.png", 30)};
    // Leaves the last two messages, gm-105 and gm-106, unread for kGiulia. The other two groups
    // keep the default of 0.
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
                      sticker("gm-204", kMarco, "Marco Bianchi", "sticker-cronometro.png", 2940),
                      pollMessage("gm-205", kMarco, "Marco Bianchi", "Giovedì prossimo cosa facciamo?",
                                  {QStringLiteral("Circuito a coppie"), QStringLiteral("Tabata 20/10"),
                                   QStringLiteral("EMOM con kettlebell")},
                                  true, QJsonObject{{kLuca, QJsonArray{0, 2}}}, 1200)};
    Group run;
    run.id = QStringLiteral("grp-3");
    run.name = QStringLiteral("Corsa del sabato");
    run.description = QStringLiteral("Ritrovo alle 8 al parco, 8-10 km a ritmo chiacchiera. Poi cappuccino!");
    run.photo = QStringLiteral("feed-group-corsa.jpg");
    // kGiulia is the only administrator here, so her request to leave answers 409 until she
    // promotes someone. In grp-1, with two administrators, either can leave at once.
    run.members = {{kGiulia, "demo.client", "Giulia Rossi", true},
                   {kSara, "sara.milano", "Sara Conti", false},
                   {kLuca, "luca.milano", "Luca Moretti", false}};
    run.messages = {text("gm-301", kGiulia, "Giulia Rossi", "Sabato si parte alle 8 dal cancello nord 🏃‍♀️", 1500),
                    text("gm-302", kLuca, "Luca Moretti", "Ci sono! Faccio 10 km, poi allungo io", 1440),
                    text("gm-303", kSara, "Sara Conti", "Io 8, la gamba è ancora stanca dallo stacco 😅", 1400),
                    pollMessage("gm-305", kGiulia, "Giulia Rossi", "Dove facciamo colazione dopo la corsa?",
                                {QStringLiteral("Bar del parco"), QStringLiteral("Pasticceria Ferri"), QStringLiteral("Casa mia, porto io i cornetti")},
                                false, QJsonObject{{kSara, 1}, {kLuca, 1}}, 1395),
                    sticker("gm-304", kGiulia, "Giulia Rossi", "sticker-corsa.png", 1390)};
    s->groups = {early, cross, run};
    s->stickers[kGiulia] = {{QStringLiteral("st-1"), demoMediaPath(QStringLiteral("sticker-forza.png"))},
                            {QStringLiteral("st-2"), demoMediaPath(QStringLiteral("sticker-pronta.png"))},
                            {QStringLiteral("st-3"), demoMediaPath(QStringLiteral("sticker-sudore.png"))}};
    return s;
}

// The pointer leads into the groups list, so it holds only until a group is appended or removed.
// The handlers look it up anew for each request and do not keep it.
Group* findGroup(GroupsState& s, const QString& id) {
    for (Group& g : s.groups)
        if (g.id == id) return &g;
    return nullptr;
}

// An uploaded photo wins over the demo picture, and clearing photoPath brings the demo picture
// back. With neither, the result is empty, which groupJson turns into null.
QString photoUrlOf(const Group& g) {
    if (!g.photoPath.isEmpty()) return QStringLiteral("/storage/v1/object/public/chat-media/") + g.photoPath;
    return g.photo.isEmpty() ? QString() : demoMediaPath(g.photo);
}

bool isMember(const Group& g, const QString& userId) {
    for (const Member& m : g.members)
        if (m.id == userId) return true;
    return false;
}

// Someone outside the group gets false, just like an ordinary member. Handlers that must tell the
// two apart ask isMember first.
bool isAdmin(const Group& g, const QString& userId) {
    for (const Member& m : g.members)
        if (m.id == userId) return m.admin;
    return false;
}

// The group as its information sheet reads it, for one viewer.
QJsonObject groupJson(const Group& g, const QString& viewer, const FakeChat& chat) {
    // The picture comes from the chat at each call, so a change there shows at once, while the
    // username and name are those stored when the member joined.
    QJsonArray members;
    for (const Member& m : g.members) {
        const FakeChat::Person p = chat.person(m.id);
        members.append(QJsonObject{{"user_id", m.id},
                                   {"username", m.username},
                                   {"name", m.name},
                                   {"profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture)},
                                   {"role", m.admin ? "admin" : "member"}});
    }
    const QString photo = photoUrlOf(g);
    // The name and photo appear twice, under the group keys and under the other_user keys, always
    // with equal values. A viewer who is not an administrator is reported as "member", so callers
    // make sure of the membership beforehand. The creation time is computed as 57600 minutes, or
    // 40 days, before the current clock, for new groups too, and so moves along with it.
    return {{"id", g.id},
            {"conversation_id", g.id},
            {"is_group", true},
            {"group_name", g.name},
            {"other_user_name", g.name},
            {"group_description", g.description},
            {"group_photo", photo.isEmpty() ? QJsonValue() : QJsonValue(photo)},
            {"other_user_profile_picture", photo.isEmpty() ? QJsonValue() : QJsonValue(photo)},
            {"member_count", int(g.members.size())},
            {"members", members},
            {"my_role", isAdmin(g, viewer) ? "admin" : "member"},
            {"muted", chat.isMuted(g.id, viewer)},
            {"created_at", stamp(60 * 24 * 40)}};
}

// Gives an empty id when the call has no account. No demo member has an empty id, so such a viewer
// finds none of the demo groups.
QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

// Falls back to the username when the chat knows no full name. For an id the chat knows nothing
// else about, both can be empty, and the member is still added.
Member memberOf(const FakeChat& chat, const QString& id, bool admin) {
    const FakeChat::Person p = chat.person(id);
    return {id, p.username, p.name.isEmpty() ? p.username : p.name, admin};
}

// Pictures of the GIF and sticker panel, drawn by the demo media route:
// animated GIFs of several proportions, WebP stickers.
QJsonObject pictureItem(const QString& url, int w, int h, const char* title) {
    // The id is the last part of the path up to its first dot: a path ending in
    // "gif-forza-240x240.gif" gives "gif-forza-240x240". The preview is the full picture itself.
    return {{"id", url.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0)},
            {"url", url},
            {"preview", url},
            {"width", w},
            {"height", h},
            {"title", QString::fromUtf8(title)}};
}

// Sizes in the table apply to GIFs only, where they are also part of the file name; stickers are
// reported as 256 by 256. The order of the table is the order of the reply.
QJsonArray pictureList(bool stickers, const QString& query) {
    struct Entry {
        const char* name;
        const char* title;
        int w, h;
    };
    static const Entry all[] = {
        {"forza", "Forza!", 240, 240},         {"applausi", "Applausi", 320, 200}, {"sudore", "Che sudata", 200, 300},
        {"pronta", "Pronta", 260, 200},        {"cronometro", "Cronometro", 220, 220}, {"riposo", "Riposo", 300, 180},
        {"squat", "Squat", 200, 320},          {"bicipite", "Bicipite", 240, 200}, {"corsa", "Corsa", 320, 240},
        {"evviva", "Evviva", 200, 200},        {"stanco", "Stanco", 180, 300},     {"colazione", "Colazione", 280, 200},
    };
    QJsonArray items;
    for (const Entry& e : all) {
        // An empty query keeps all entries, which is how the trending routes get their list.
        // Otherwise the text may occur in the title or in the name, in any case: "sudore" finds
        // the entry titled "Che sudata" by its name.
        if (!query.isEmpty() && !QString::fromUtf8(e.title).contains(query, Qt::CaseInsensitive) &&
            !QString::fromLatin1(e.name).contains(query, Qt::CaseInsensitive))
            continue;
        const QString base = QString::fromLatin1(e.name);
        if (stickers)
            items.append(pictureItem(demoMediaPath(QStringLiteral("sticker-") + base + QStringLiteral(".webp")), 256, 256, e.title));
        else
            items.append(pictureItem(demoMediaPath(QStringLiteral("gif-%1-%2x%3.gif").arg(base).arg(e.w).arg(e.h)), e.w, e.h,
                                     e.title));
    }
    return items;
}

// A search or trending reply: no items and "configured" false without a provider.
QJsonObject pictureReply(const GroupsState& s, bool stickers, const QString& query) {
    // This covers the sticker search as well as the GIF search. It is a normal answer rather than
    // an error, so the client has to read "configured" to tell it from a search without matches.
    if (!s.gifConfigured) return {{"items", QJsonArray()}, {"configured", false}};
    return {{"items", pictureList(stickers, query)}, {"configured", true}};
}

// Used both for an unknown id and for a caller who is not a member, so an outsider cannot tell
// from the answer whether the group exists.
Reply groupNotFound() { return Reply::detail(404, QStringLiteral("Gruppo non trovato")); }

}  // namespace chat_groups_demo

namespace chat_groups_demo {
// The groups of each gym that has the demo routes.
// The pack name of a Telegram link: "t.me/addstickers/<name>" (with or
// without "https://", also on telegram.me).
std::optional<QString> telegramPackName(const QString& link) {
    static const QRegularExpression form(
        QStringLiteral("^(?:https?://)?(?:www\\.)?(?:t|telegram)\\.me/addstickers/([A-Za-z0-9_]{1,64})/?$"));
    const QRegularExpressionMatch m = form.match(link.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// Failures all end as an empty object: a body that is not JSON, an "ok" that is not exactly true,
// or a result that is not an object. Callers test for emptiness and need not look at the status.
QJsonObject telegramResult(const FakeTelegramBotApi::Answer& answer) {
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    return body.value(QLatin1String("ok")) == QJsonValue(true) ? body.value(QLatin1String("result")).toObject() : QJsonObject();
}

// Imports the static stickers of a pack as the backend does: the set, then
// each file's path and its bytes through the Bot API. Animated and video
// stickers are left out and counted; the user's limit ends the import.
Reply importTelegramPack(GroupsState& s, const QString& user, const QString& packName) {
    FakeTelegramBotApi& bot = *s.telegram;
    const QString api = QStringLiteral("/bot") + bot.token() + QLatin1Char('/');
    const QString setTarget = api + QStringLiteral("getStickerSet?name=") + QString::fromLatin1(QUrl::toPercentEncoding(packName));
    const QJsonObject set = telegramResult(bot.get(setTarget));
    // Checked before the user's list is touched, so a failed lookup changes nothing.
    if (set.isEmpty()) return Reply::detail(404, QStringLiteral("Pacchetto sticker non trovato su Telegram"));
    // The reference stays valid through the loop because nothing is inserted into s.stickers
    // there; the loop adds to this list and to stickerFiles only.
    QList<Sticker>& mine = s.stickers[user];
    int added = 0, animated = 0;
    bool truncated = false;
    for (const QJsonValue& v : set.value(QLatin1String("stickers")).toArray()) {
        const QJsonObject sticker = v.toObject();
        // This comes before the limit check, so animated and video stickers are counted even when
        // the list is already full, as long as no static one has stopped the loop. Those after the
        // stopping point are not counted.
        if (sticker.value(QLatin1String("is_animated")).toBool() || sticker.value(QLatin1String("is_video")).toBool()) {
            ++animated;
            continue;
        }
        // Reached only when a further static sticker is waiting, so a pack that fits exactly is
        // not reported as truncated. With the limit of 60 and the three demo stickers of kGiulia,
        // 57 can be added.
        if (mine.size() >= s.stickerLimit) {
            truncated = true;
            break;
        }
        const QString fileId = sticker.value(QLatin1String("file_id")).toString();
        const QJsonObject file =
            telegramResult(bot.get(api + QStringLiteral("getFile?file_id=") + QString::fromLatin1(QUrl::toPercentEncoding(fileId))));
        const QString path = file.value(QLatin1String("file_path")).toString();
        // A sticker whose path or bytes cannot be fetched is passed over and the import goes on.
        // It appears in none of the counts, so "added" may be lower than the number of static
        // stickers in the pack.
        if (path.isEmpty()) continue;
        const FakeTelegramBotApi::Answer bytes = bot.get(QStringLiteral("/file/bot") + bot.token() + QLatin1Char('/') + path);
        if (bytes.status != 200 || bytes.body.isEmpty()) continue;
        // The number is taken only after the download succeeded, so skipped stickers use up no
        // ids.
        const QString id = QStringLiteral("st-%1").arg(s.nextSticker++);
        // The extension follows the last dot of the remote path: a path ending in ".webp" gives
        // "st-20.webp" for the first import.
        const QString name = id + QLatin1Char('.') + path.section(QLatin1Char('.'), -1);
        // Stored under the bare name, because the media route looks files up by its :name
        // parameter, without the "/media/stickers/" prefix.
        s.stickerFiles.insert(name, bytes.body);
        mine.append({id, QStringLiteral("/media/stickers/") + name});
        ++added;
    }
    return Reply::json(QJsonObject{{"added", added}, {"animated_skipped", animated}, {"truncated", truncated}});
}

QHash<const FakeGym*, StatePtr>& statesByGym() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* states = new QHash<const FakeGym*, StatePtr>;
    return *states;
}
}  // namespace chat_groups_demo

// Does nothing for a gym whose demo routes were not added, since value() then gives a null
// pointer. The change applies from the next request on.
void setGifProviderConfigured(FakeGym& gym, bool configured) {
    if (const auto state = chat_groups_demo::statesByGym().value(&gym)) state->gifConfigured = configured;
}

// The caller does not own the result. It is null for a gym without the demo routes.
FakeTelegramBotApi* telegramBotApi(FakeGym& gym) {
    const auto state = chat_groups_demo::statesByGym().value(&gym);
    return state ? state->telegram.get() : nullptr;
}

// A lower limit removes no stickers already kept; it only stops uploads and imports until the user
// has fewer than the limit.
void setCustomStickerLimit(FakeGym& gym, int limit) {
    if (const auto state = chat_groups_demo::statesByGym().value(&gym)) state->stickerLimit = limit;
}

void addChatGroupDemoRoutes(FakeGym& gym) {
    using namespace chat_groups_demo;
    // The handlers capture this pointer by value and so share one state with each other and with
    // the table. The chat is captured by reference instead and must outlive the routes.
    const StatePtr s = demoState();
    // insert replaces an entry under the same address, so the setters reach the state of the
    // latest call for that gym.
    statesByGym().insert(&gym, s);

    // The conversations and their messages live in the gym's chat.
    FakeChat& chat = gym.chat();
    for (const Group& g : s->groups) {
        QStringList ids;
        for (const Member& m : g.members) ids.append(m.id);
        // The conversation has to exist with its members before messages are posted to it.
        chat.setGroup(g.id, g.name, photoUrlOf(g), ids);
        for (const Message& m : g.messages) {
            QJsonObject fields{{"id", m.id}, {"content", m.content}};
            if (m.mediaType != QLatin1String("text")) fields.insert(QStringLiteral("media_type"), m.mediaType);
            if (!m.mediaUrl.isEmpty()) fields.insert(QStringLiteral("file_url"), m.mediaUrl);
            for (auto it = m.extra.constBegin(); it != m.extra.constEnd(); ++it) fields.insert(it.key(), it.value());
            // A positive age stores the message as history without sending frames or row inserts
            // to anyone.
            chat.post(g.id, m.senderId, fields, double(m.minutesAgo));
        }
        // Done after the posts, because the count refers to the messages at the end of the
        // conversation. Everyone but kGiulia starts with nothing unread.
        for (const Member& m : g.members) chat.setUnread(g.id, m.id, m.id == kGiulia ? g.unreadForDemoClient : 0);
    }
    // The conversation of a group follows its name, picture and members.
    const auto syncGroup = [&chat](const Group& g) {
        // Passes on only what the chat keeps. Descriptions and roles stay in the group record, so
        // a change of those alone needs no call.
        QStringList ids;
        for (const Member& m : g.members) ids.append(m.id);
        chat.setGroup(g.id, g.name, photoUrlOf(g), ids);
    };
    gym.route("POST", "/api/messages/groups", [s, &chat, syncGroup](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString name = body.value("name").toString().trimmed();
        // The checks come before the group id is taken, so a refused request leaves no group and
        // uses up no number. The length limit applies to the trimmed name.
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il gruppo ha bisogno di un nome"));
        if (name.size() > 60) return Reply::detail(422, QStringLiteral("Nome del gruppo troppo lungo"));
        const QJsonArray ids = body.value("member_ids").toArray();
        if (ids.isEmpty()) return Reply::detail(422, QStringLiteral("Scegli almeno un membro"));
        Group g;
        g.id = QStringLiteral("grp-%1").arg(s->nextGroup++);
        g.name = name;
        g.description = body.value("description").toString();
        g.photoPath = body.value("photo_object_path").toString();
        // The creator goes in first, as administrator. The membership test below then drops their
        // own id and any repeated id from the list, so each person is in the group once.
        g.members.append({call.account->userId, call.account->username, call.account->fullName(), true});
        for (const QJsonValue& id : ids)
            if (!isMember(g, id.toString())) g.members.append(memberOf(chat, id.toString(), false));
        s->groups.append(g);
        // Must run before the post below, which needs the conversation and its members. That
        // message has no age, so it goes out live to all of them.
        syncGroup(g);
        chat.post(g.id, call.account->userId,
                  QJsonObject{{"content", QStringLiteral("%1 ha creato il gruppo").arg(call.account->fullName())},
                              {"media_type", "system"}});
        return Reply::json(groupJson(s->groups.last(), viewerOf(call), chat), 201);
    });
    gym.route("GET", "/api/messages/groups/:id", [s, &chat](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        return Reply::json(groupJson(*g, viewerOf(call), chat));
    });
    gym.route("PATCH", "/api/messages/groups/:id", [s, &chat, syncGroup](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        if (!isAdmin(*g, viewerOf(call))) return Reply::detail(403, QStringLiteral("Solo gli amministratori possono modificare il gruppo"));
        const QJsonObject body = call.request.jsonObject();
        // Only the keys present in the body are changed. The name is checked first, so a refused
        // name leaves the description and the photo as they were.
        if (body.contains("name")) {
            const QString name = body.value("name").toString().trimmed();
            if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il gruppo ha bisogno di un nome"));
            g->name = name;
        }
        if (body.contains("description")) g->description = body.value("description").toString();
        // An empty path removes the uploaded photo, and photoUrlOf then falls back to the demo
        // picture where the group has one.
        if (body.contains("photo_object_path")) g->photoPath = body.value("photo_object_path").toString();
        syncGroup(*g);
        return Reply::json(groupJson(*g, viewerOf(call), chat));
    });
    gym.route("POST", "/api/messages/groups/:id/members", [s, &chat, syncGroup](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        if (!isAdmin(*g, viewerOf(call)))
            return Reply::detail(403, QStringLiteral("Solo gli amministratori possono aggiungere membri"));
        // People already in the group are skipped without an error, so repeating the request
        // changes nothing. The reply gives the resulting size, not the number added.
        for (const QJsonValue& id : call.request.jsonObject().value("user_ids").toArray())
            if (!isMember(*g, id.toString())) g->members.append(memberOf(chat, id.toString(), false));
        syncGroup(*g);
        return Reply::json(QJsonObject{{"member_count", int(g->members.size())}});
    });
    gym.route("DELETE", "/api/messages/groups/:id/members/:userId", [s, syncGroup](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        const QString who = call.param("userId");
        // Members may remove themselves; removing someone else takes an administrator.
        if (who != viewerOf(call) && !isAdmin(*g, viewerOf(call)))
            return Reply::detail(403, QStringLiteral("Solo gli amministratori possono rimuovere membri"));
        if (!isMember(*g, who)) return Reply::detail(404, QStringLiteral("Non fa parte del gruppo"));
        // The last administrator hands the group on before leaving it.
        int admins = 0;
        for (const Member& m : g->members) admins += m.admin;
        // Applies only to the sole administrator leaving while others remain. An administrator who
        // removes someone else stays, so the group still has one. The last member may leave; the
        // record then remains without members, and its routes answer 404 to everyone.
        if (who == viewerOf(call) && isAdmin(*g, who) && admins == 1 && g->members.size() > 1)
            return Reply::detail(409, QStringLiteral("Nomina un altro amministratore prima di uscire"));
        g->members.removeIf([&who](const Member& m) { return m.id == who; });
        syncGroup(*g);
        return Reply::empty(204);
    });
    gym.route("POST", "/api/messages/groups/:id/promote", [s](const GymCall& call) {
        Group* g = findGroup(*s, call.param("id"));
        if (!g || !isMember(*g, viewerOf(call))) return groupNotFound();
        if (!isAdmin(*g, viewerOf(call))) return Reply::detail(403, QStringLiteral("Solo gli amministratori possono nominare amministratori"));
        const QString who = call.request.jsonObject().value("user_id").toString();
        if (!isMember(*g, who)) return Reply::detail(404, QStringLiteral("Non fa parte del gruppo"));
        // No syncGroup here, since the chat is not given roles. Promoting an administrator again
        // changes nothing and also answers 204.
        for (Member& m : g->members)
            if (m.id == who) m.admin = true;
        return Reply::empty(204);
    });

    gym.route("GET", "/api/messages/stickers/custom", [s](const GymCall& call) {
        QJsonArray items;
        for (const Sticker& st : s->stickers.value(viewerOf(call)))
            items.append(QJsonObject{{"id", st.id}, {"name", st.id}, {"url", st.url}, {"animated", false}});
        return Reply::json(QJsonObject{{"items", items}});
    });
    gym.route("POST", "/api/messages/stickers/custom", [s](const GymCall& call) {
        // Only the presence of a part named "file" with some bytes is checked. The bytes are not
        // stored; the new sticker points to a demo picture.
        bool hasFile = false;
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file") && !part.bytes.isEmpty()) hasFile = true;
        if (!hasFile) return Reply::detail(422, QStringLiteral("Nessuna immagine ricevuta"));
        if (s->stickers.value(viewerOf(call)).size() >= s->stickerLimit)
            return Reply::detail(409, QStringLiteral("Limite di %1 sticker raggiunto").arg(s->stickerLimit));
        // The braces are evaluated from left to right, so the picture uses the counter after its
        // increase: the first upload has the id st-20 and the picture "sticker-nuovo-21.png".
        const Sticker st{QStringLiteral("st-%1").arg(s->nextSticker++),
                         demoMediaPath(QStringLiteral("sticker-nuovo-%1.png").arg(s->nextSticker))};
        s->stickers[viewerOf(call)].append(st);
        return Reply::json(QJsonObject{{"id", st.id}, {"name", st.id}, {"url", st.url}, {"animated", false}}, 201);
    });
    gym.route("DELETE", "/api/messages/stickers/custom/:id", [s](const GymCall& call) {
        QList<Sticker>& mine = s->stickers[viewerOf(call)];
        // Comparing the sizes tells whether the id was in the caller's own list. A sticker of
        // another user is not found and gives 404. An imported sticker's bytes stay in
        // stickerFiles, so its address keeps working.
        const qsizetype before = mine.size();
        mine.removeIf([&call](const Sticker& st) { return st.id == call.param("id"); });
        return mine.size() < before ? Reply::empty(204) : Reply::detail(404, QStringLiteral("Sticker non trovato"));
    });
    gym.route("POST", "/api/messages/stickers/import-telegram", [s](const GymCall& call) {
        const std::optional<QString> pack = telegramPackName(call.request.jsonObject().value("link").toString());
        // A link of the wrong form is refused before the bot is asked; a well-formed link to an
        // unknown pack gets the 404 from the import.
        if (!pack) return Reply::detail(422, QStringLiteral("Link del pacchetto non valido"));
        return importTelegramPack(*s, viewerOf(call), *pack);
    });
    gym.route(
        "GET", "/media/stickers/:name",
        [s](const GymCall& call) {
            const QByteArray bytes = s->stickerFiles.value(call.param("name"));
            if (bytes.isEmpty()) return Reply::detail(404, QStringLiteral("Not Found"));
            // WebP files start with the bytes "RIFF", which decides the content type; anything
            // else is sent as PNG. Only imported stickers are served here, as uploaded ones have
            // demo media paths.
            return Reply::text(bytes, 200, bytes.startsWith("RIFF") ? "image/webp" : "image/png");
        },
        GymAccess::open);
    gym.route("GET", "/api/messages/gif/search", [s](const GymCall& call) {
        return Reply::json(pictureReply(*s, false, call.request.queryValue("q").value_or(QString())));
    });
    // The same list as a search with an empty query, so trending has no order of its own.
    gym.route("GET", "/api/messages/gif/trending", [s](const GymCall&) { return Reply::json(pictureReply(*s, false, {})); });
    gym.route("GET", "/api/messages/sticker/search", [s](const GymCall& call) {
        return Reply::json(pictureReply(*s, true, call.request.queryValue("q").value_or(QString())));
    });
    gym.route("GET", "/api/messages/sticker/trending", [s](const GymCall&) { return Reply::json(pictureReply(*s, true, {})); });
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
        // The address identifies a favourite. Sending it again keeps the first stored body, even
        // if the other fields differ, and only reports "already".
        for (const QJsonObject& g : mine)
            if (g.value("url").toString() == url) return Reply::json(QJsonObject{{"already", true}});
        // The whole body is kept and later returned as it came, so the list has the fields the
        // client sent.
        mine.append(body);
        return Reply::json(QJsonObject{{"already", false}});
    });
    gym.route("DELETE", "/api/messages/gifs/favorites", [s](const GymCall& call) {
        const QString url = call.request.jsonObject().value("url").toString();
        // Answers 204 whether or not the address was among the favourites, unlike the removal of a
        // custom sticker.
        s->favouriteGifs[viewerOf(call)].removeIf([&url](const QJsonObject& g) { return g.value("url").toString() == url; });
        return Reply::empty(204);
    });
}

}  // namespace fake

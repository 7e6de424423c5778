/*
 * Plays the chat, friends, blocking and profile routes of a backend from state held in memory, for
 * tests and for a demo. The constructor registers the handlers on a FakeGym; a handler finds its
 * conversation or person, checks what the caller may do, changes the shared Impl state and answers
 * with JSON. New messages, whether sent through the route, posted by a test or written by the
 * scripted answers, pass through Impl::store, which appends them and, if they are live, raises the
 * unread counts and publishes them. Conversations are kept in posting order and are not sorted
 * later, so history must be added oldest first, and unread counts set after the posts they refer
 * to. A message is stored with two private keys, and viewOf or withoutInternals takes them off
 * before it goes out.
 */
#include "support/fake_chat.h"

#include "core/clock.h"

#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "core/wall_clock.h"
#include "support/stable_hash.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QObject>
#include <algorithm>
#include <limits>

namespace fake {

namespace {

// Ids are compared whole and never parsed, so long and short forms can live side by side. They
// must not contain '|', because pairKey joins two ids with it and the friend lists split on it
// again.
const QString kWhoGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kWhoMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kWhoFrancesca = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
const QString kWhoLucaRomano = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
const QString kWhoAlessandro = QStringLiteral("g1");  // the owner's brand account, Milano's identity
const QString kWhoSara = QStringLiteral("g1-m1");
const QString kWhoLucaMoretti = QStringLiteral("g1-m2");
const QString kWhoElena = QStringLiteral("g2-m1");

// Answer to the person who opened a request and writes again while it is still pending.
const QString kRequestSent =
    QStringLiteral("Hai già inviato una richiesta di messaggio: potrai scrivere ancora quando la accetta.");
// Answer to the person whose request was declined. The one who declined can still write, and doing
// so clears the request.
const QString kRequestDeclined =
    QStringLiteral("Non puoi scrivere a questo utente: ha rifiutato la tua richiesta di messaggio.");

// UTC with milliseconds gives texts of equal length, so comparing two of them as text also
// compares the times; the conversation list sorts that way. 0 gives 1970-01-01T00:00:00.000Z.
QString isoOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// The keys a stored message keeps for itself (never sent).
const char* const kInternalKeys[] = {"_ms", "_read_by_other"};

// Works on a copy, so the stored message keeps its keys: the read marks still need them after a
// view of it has been sent.
QJsonObject withoutInternals(QJsonObject m) {
    for (const char* key : kInternalKeys) m.remove(QLatin1String(key));
    return m;
}

// Brings both id forms to text, so they can be compared with a route parameter: one-to-one
// messages have a number as id, group messages a text such as gm-900. Null, a missing value or a
// boolean gives the empty text, which callers take as no id.
QString idText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    // The step through qint64 keeps large ids whole: printed as a double with default settings,
    // 1234567 would come out as 1.23457e+06.
    if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    return QString();
}

// Picks the line for the conversation list by the first rule that fits: deletion, then the text,
// then a label for the media type.
QString previewOf(const QJsonObject& m) {
    // Must come first: a deleted message has an empty content and a null media_type, so the later
    // rules would give an empty line. A deleted_at of null counts as not deleted.
    if (m.contains(QLatin1String("deleted_at")) && !m.value(QLatin1String("deleted_at")).isNull())
        return QStringLiteral("Messaggio eliminato");
    const QString content = m.value(QLatin1String("content")).toString();
    const QString type = m.value(QLatin1String("media_type")).toString();
    // A caption wins over the label, so a photo with a text shows the text. A contact goes on to
    // its own rule, because its content is the shared name and still needs the icon in front.
    if (!content.isEmpty() && type != QLatin1String("contact")) return content;
    if (type == QLatin1String("image")) return QStringLiteral("📷 Foto");
    if (type == QLatin1String("video")) return QStringLiteral("🎥 Video");
    if (type == QLatin1String("voice")) return QStringLiteral("🎙️ Vocale");
    if (type == QLatin1String("document")) return QStringLiteral("📄 Documento");
    if (type == QLatin1String("gif")) return QStringLiteral("GIF");
    if (type == QLatin1String("sticker")) return QStringLiteral("Sticker");
    if (type == QLatin1String("contact")) return QStringLiteral("👤 ") + content;
    // Reached with an empty content and a type that has no label here, such as a workout without
    // text; the preview is then empty.
    return content;
}

// A small animation for an emoji: a disc in a colour of its code points that grows and settles.
QByteArray emojiAnimation(const QString& codePoints) {
    // The colour depends on the code points alone, so asking twice for one emoji in a run gives
    // the same picture.
    const size_t seed = testsupport::stableHash(codePoints);
    // Each channel lands between 55 and 254, that is 0.216 to 0.996 after the division, so a disc
    // is never black. The shifts by 0, 8 and 16 start each channel at other bits of the hash. A
    // remainder of 100 gives 155 / 255 = 0.608.
    const double r = double((seed >> 0) % 200 + 55) / 255.0;
    const double g = double((seed >> 8) % 200 + 55) / 255.0;
    const double b = double((seed >> 16) % 200 + 55) / 255.0;
    // QByteArray::number writes a decimal point whatever the locale, which the JSON needs; a
    // decimal comma would split one channel in two.
    const QByteArray color = QByteArray::number(r, 'f', 3) + ',' + QByteArray::number(g, 'f', 3) + ',' +
                             QByteArray::number(b, 'f', 3);
    // Lottie JSON for a canvas of 128 by 128: 30 frames at 30 per second, so one second. The disc
    // grows from 40% to 110% at frame 18 and comes back to 100% at frame 29. The text is cut
    // inside the fill colour, where the three channels go in before the closing alpha of 1.
    return QByteArrayLiteral(R"({"v":"5.7.4","fr":30,"ip":0,"op":30,"w":128,"h":128,"nm":"emoji","ddd":0,"assets":[],)"
                             R"("layers":[{"ddd":0,"ind":1,"ty":4,"nm":"disc","sr":1,"ks":{"o":{"a":0,"k":100},)"
                             R"("r":{"a":0,"k":0},"p":{"a":0,"k":[64,64,0]},"a":{"a":0,"k":[0,0,0]},)"
                             R"("s":{"a":1,"k":[{"t":0,"s":[40,40,100],"i":{"x":[0.4],"y":[1]},"o":{"x":[0.6],"y":[0]}},)"
                             R"({"t":18,"s":[110,110,100],"i":{"x":[0.4],"y":[1]},"o":{"x":[0.6],"y":[0]}},{"t":29,"s":[100,100,100]}]}},)"
                             R"("ao":0,"shapes":[{"ty":"gr","nm":"g","it":[{"ty":"el","nm":"e","d":1,"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}},)"
                             R"({"ty":"fl","nm":"f","c":{"a":0,"k":[)") +
           color +
           QByteArrayLiteral(R"(,1]},"o":{"a":0,"k":100},"r":1},{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},)"
                             R"("s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],"ip":0,"op":30,"st":0,"bm":0}]})");
}

// A one-page document with a title (a PDF written out by hand: the standard
// Helvetica font needs nothing installed, and the backend has no GUI).
QByteArray documentPdf(const QString& title) {
    // Brackets and backslashes are left out because they delimit or escape a PDF string, and one
    // of them would upset the drawing commands. Dropped characters are not replaced: "Però (1)"
    // becomes "Per 1".
    QByteArray safe;
    for (const QChar ch : title) {
        // A character outside Latin-1 gives 0 here, and an accented one falls outside the range
        // tested below whether char is signed or not, so both are dropped.
        const char c = ch.toLatin1();
        if (c >= 32 && c < 127 && c != '(' && c != ')' && c != '\\') safe += c;
    }
    // PDF measures from the bottom left corner, so 760 on a page 842 points high puts the title
    // near the top.
    const QByteArray stream = "BT /F1 20 Tf 56 760 Td (" + safe + ") Tj ET";
    // An object's number is its place in this list plus one: catalog 1, page tree 2, page 3,
    // content 4, font 5. References such as "4 0 R" are written by hand, so inserting or moving an
    // entry means changing them too.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    // Byte position of each object, taken just before the object is written. The table at the end
    // must hold exactly these, so nothing may be put in front of an object afterwards.
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // A reader starts at the end of the file, finds this position after startxref and gets from
    // the table to the objects.
    const qsizetype xref = pdf.size();
    // Object 0, the head of the free list, counts as well, so five objects give a size of 6.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes long, and the space before the line break is part of that.
    // The first object follows a header of 9 bytes and so gets 0000000009.
    for (const qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Lines one person answers with, and how many answers were given so far. The counter is not reset;
// scheduleAnswer takes it modulo the number of lines, so the lines come round again in order.
struct Answers {
    QStringList lines;
    int next = 0;
};

}  // namespace

// Held through a pointer by FakeChat, so its address stays the same; the route handlers and the
// timed steps keep that address.
struct FakeChat::Impl {
    // Serves one-to-one chats and groups, which track reading in different ways: a one-to-one
    // message carries its own flag, while a group keeps one time per member in readUpTo.
    struct Conversation {
        QString id;
        bool group = false;
        QString name;
        QString picture;
        QStringList members;
        // The end of the list is taken as the newest message without a look at the times: the list
        // row, the page limit and setUnread all count from there.
        QList<QJsonObject> messages;  // oldest first
        // The react route removes a user's old pair before it adds a new one, so through it a user
        // has one reaction per message.
        QHash<QString, QList<QPair<QString, QString>>> reactions;  // message id -> (user, emoji) in order
        // A count of its own, not worked out from the read marks: store raises it for live
        // messages, markRead sets it to 0 and setUnread writes it directly.
        QHash<QString, int> unread;        // user -> count
        QHash<QString, qint64> readUpTo;   // groups: user -> read up to (ms)
        // The person who asked. It has a meaning only while requestStatus is not empty, and it
        // must stay set after a refusal so that sendBody knows which side was declined.
        QString requestFrom;
        // Empty stands for chats that never had a request and for accepted ones alike: accepting
        // clears the field and leaves no status behind.
        QString requestStatus;  // "", "pending", "rejected"
        // True from the scheduling of an answer until its line is written, so several quick
        // messages get one answer.
        bool answerScheduled = false;
        QHash<QString, bool> mutedBy;  // user -> muted
    };

    explicit Impl(FakeGym& g) : gym(g) {}

    // Not owned. Accounts are looked up in it while requests are handled, so it must outlive this
    // object.
    FakeGym& gym;
    QHash<QString, Person> people;
    // One entry covers both directions of a friendship. Build the key with pairKey, since the
    // reversed pair would not be found.
    QSet<QString> friendships;  // "a|b" with a < b
    struct FriendRequest {
        qint64 id = 0;
        QString from;
        QString to;
        QString message;
    };
    QList<FriendRequest> friendRequests;
    qint64 nextFriendRequest = 41;
    // Holds one direction only, so whoever needs to know about either side has to look up both, as
    // sendBody does.
    QHash<QString, QSet<QString>> blocks;  // user -> the people they blocked
    // Each conversation sits behind its own pointer, so the raw pointers that find, between and
    // holding return stay valid when the list grows.
    QList<std::shared_ptr<Conversation>> conversations;
    // Shared by the one-to-one messages and the saved copies, so saving an attachment leaves a gap
    // in the message ids.
    qint64 nextNumericId = 5000;
    int nextGroupMessage = 900;
    int nextConversation = 100;
    // Empty until setLiveLink is called; frames are then dropped without an error. The number it
    // returns is ignored.
    std::function<int(const QString&, const QJsonObject&)> sendFrame;
    // While this is empty everybody counts as offline, and the script answers for them.
    std::function<bool(const QString&)> isOnline;
    // The weak pointer tells whether the listener's owner still exists without keeping it alive;
    // publish skips and removes the entries whose owner is gone.
    struct Listener {
        std::weak_ptr<void> alive;
        std::function<void(const QJsonObject&, const QStringList&)> fn;
    };
    QList<Listener> listeners;
    bool scripted = false;
    int stepMs = 900;
    QHash<QString, Answers> answers;  // person -> lines
    // Asked first by attachmentOf, so a preview set here replaces whatever the card's link would
    // lead to.
    QHash<QString, QJsonObject> fixedPreviews;     // message id -> its attachment preview
    QHash<QString, QList<QJsonObject>> savedCopies;  // user -> the shared plans and diets saved
    // Declared after the data members, so it is destroyed before the containers that the steps
    // work on.
    QObject timers;                   // the context of the scripted steps

    // Puts the smaller id first, so either order of the arguments gives one key: g1 and m-101 make
    // g1|m-101 both ways.
    static QString pairKey(const QString& a, const QString& b) { return a < b ? a + u'|' + b : b + u'|' + a; }

    // Looks among the added people first, then among the gym's accounts, so an added person hides
    // the account with the same id, role included. It does not fail: an unknown id comes back with
    // the id as username and no name.
    Person personOf(const QString& id) const {
        if (people.contains(id)) return people.value(id);
        if (const GymAccount* a = const_cast<FakeGym&>(gym).accountById(id))
            return {a->userId, a->username, a->fullName(), {}, {}, a->role};
        return {id, id, QString(), {}, {}, {}};
    }
    // Tells a real id from an unknown one, which personOf does not; the routes that must answer
    // 404 for a stranger ask this first.
    bool knows(const QString& id) const { return people.contains(id) || const_cast<FakeGym&>(gym).accountById(id); }

    Conversation* find(const QString& id) {
        for (const auto& c : conversations)
            if (c->id == id) return c.get();
        return nullptr;
    }
    // Groups are skipped, so two people who share a group still get a chat of their own. With a ==
    // b the first chat holding a would match, so the send and open routes turn that case away
    // beforehand.
    Conversation* between(const QString& a, const QString& b) {
        for (const auto& c : conversations)
            if (!c->group && c->members.contains(a) && c->members.contains(b)) return c.get();
        return nullptr;
    }
    // Searches all conversations, since the message routes are given a message id and no
    // conversation. The index is written only on a hit. Membership is not checked here; each
    // caller does it.
    Conversation* holding(const QString& messageId, qsizetype* index) {
        for (const auto& c : conversations)
            for (qsizetype i = 0; i < c->messages.size(); ++i)
                if (idText(c->messages.at(i).value(QLatin1String("id"))) == messageId) {
                    *index = i;
                    return c.get();
                }
        return nullptr;
    }
    // Does not look for an existing chat, so callers ask between first; a second chat for the same
    // pair would not be found by it. An empty id takes the next number, starting at c-100.
    Conversation& makeOneToOne(const QString& a, const QString& b, const QString& id) {
        auto c = std::make_shared<Conversation>();
        c->id = id.isEmpty() ? QStringLiteral("c-%1").arg(nextConversation++) : id;
        c->members = {a, b};
        conversations.append(c);
        return *c;
    }

    // Meant for one-to-one chats: in a group it would return just the first member who is not the
    // viewer. The result is empty if there is nobody else.
    static QString otherOf(const Conversation& c, const QString& viewer) {
        for (const QString& m : c.members)
            if (m != viewer) return m;
        return QString();
    }

    // The read watermark of a group for a sender: the time all the other members have read up to.
    qint64 watermarkFor(const Conversation& c, const QString& sender) const {
        // Starts at the highest value so that the first member always lowers it. Someone without
        // an entry counts as 0 and holds the mark there: marks of 5000 and 3000 give 3000, and one
        // member who never read makes it 0.
        qint64 mark = std::numeric_limits<qint64>::max();
        bool any = false;
        for (const QString& m : c.members) {
            if (m == sender) continue;
            any = true;
            mark = std::min(mark, c.readUpTo.value(m, 0));
        }
        // For a sender alone in the group the mark is still at the highest value, which would show
        // everything as read, so it becomes 0.
        return any ? mark : 0;
    }
    // Includes every member, the sender too, unlike watermarkFor. markRead compares it before and
    // after to see whether the slowest reader has moved.
    qint64 groupWatermark(const Conversation& c) const {
        qint64 mark = std::numeric_limits<qint64>::max();
        for (const QString& m : c.members) mark = std::min(mark, c.readUpTo.value(m, 0));
        return c.members.isEmpty() ? 0 : mark;
    }

    // Counts equal emojis in the order of their first use. A thumb, a heart and another heart give
    // heart 2, then thumb 1, and by_me is true on the viewer's own.
    QJsonArray reactionsFor(const Conversation& c, const QString& messageId, const QString& viewer) const {
        QList<QPair<QString, int>> counts;
        QString mine;
        for (const auto& [user, emoji] : c.reactions.value(messageId)) {
            if (user == viewer) mine = emoji;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == emoji; });
            if (it == counts.end())
                counts.append({emoji, 1});
            else
                ++it->second;
        }
        // A stable sort keeps emojis with equal counts in the order they were first used, so the
        // row does not jump between calls.
        std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QJsonArray out;
        // If the viewer has not reacted, mine is empty and matches nothing, since the react route
        // stores no empty emoji.
        for (const auto& [emoji, n] : counts)
            out.append(QJsonObject{{"emoji", emoji}, {"count", n}, {"by_me", emoji == mine}});
        return out;
    }

    // Reactions and the read flag are worked out at each call, so nothing that depends on the
    // viewer has to be stored.
    QJsonObject viewOf(const Conversation& c, const QJsonObject& m, const QString& viewer) const {
        QJsonObject out = withoutInternals(m);
        const QString id = idText(m.value(QLatin1String("id")));
        out.insert(QStringLiteral("reactions"), reactionsFor(c, id, viewer));
        if (c.group) {
            const QString sender = idText(m.value(QLatin1String("sender_id")));
            // In a group only the viewer's own messages can show as read, once all the others have
            // read up to their time. For one sent at 4000, marks of 5000 and 3000 give false.
            out.insert(QStringLiteral("is_read"), sender == viewer && m.value(QLatin1String("_ms")).toInteger() <=
                                                                          watermarkFor(c, sender));
        } else {
            // In a one-to-one chat the flag belongs to the message and looks the same from both
            // sides.
            out.insert(QStringLiteral("is_read"), m.value(QLatin1String("_read_by_other")).toBool());
        }
        return out;
    }

    // Gives no value for groups and for chats without a request or with an accepted one. A
    // declined request still has a state, and the direction depends on who is looking.
    std::optional<QJsonObject> requestStateFor(const Conversation& c, const QString& viewer) const {
        if (c.group || c.requestStatus.isEmpty()) return std::nullopt;
        return QJsonObject{{"status", c.requestStatus},
                           {"direction", viewer == c.requestFrom ? QStringLiteral("outgoing") : QStringLiteral("incoming")}};
    }

    // Needs a conversation with at least one message, because the last one is read without a
    // check. The list route skips empty chats, and the open route builds its own row for them.
    QJsonObject rowOf(const Conversation& c, const QString& viewer) const {
        const QJsonObject& last = c.messages.last();
        const QString at = last.value(QLatin1String("created_at")).toString();
        const QString preview = previewOf(last);
        QJsonObject row{{"id", c.id},
                        {"last_message", preview},
                        {"last_message_preview", preview},
                        {"last_message_at", at},
                        {"updated_at", at},
                        {"unread_count", c.unread.value(viewer)},
                        {"is_group", c.group},
                        {"muted", c.mutedBy.value(viewer)}};
        // The group's name and picture also go into the other_user_ keys, so a reader that knows
        // only those still gets a title and an image.
        if (c.group) {
            row.insert(QStringLiteral("name"), c.name);
            row.insert(QStringLiteral("other_user_name"), c.name);
            if (!c.picture.isEmpty()) {
                row.insert(QStringLiteral("photo_url"), c.picture);
                row.insert(QStringLiteral("other_user_profile_picture"), c.picture);
            }
            row.insert(QStringLiteral("member_count"), int(c.members.size()));
            row.insert(QStringLiteral("last_sender_name"), last.value(QLatin1String("sender_name")));
            return row;
        }
        const Person other = personOf(otherOf(c, viewer));
        row.insert(QStringLiteral("other_user_id"), other.id);
        row.insert(QStringLiteral("other_username"), other.username);
        row.insert(QStringLiteral("other_name"), other.name);
        row.insert(QStringLiteral("other_user_name"), other.name);
        if (!other.picture.isEmpty()) row.insert(QStringLiteral("other_user_profile_picture"), other.picture);
        if (const auto request = requestStateFor(c, viewer)) {
            // Sent to both sides for as long as there is a state, declined included, while the
            // flag after it is true only for the person asked and only while the answer is open.
            row.insert(QStringLiteral("chat_request"), *request);
            row.insert(QStringLiteral("is_request"),
                       viewer != c.requestFrom && c.requestStatus == QLatin1String("pending"));
        }
        return row;
    }

    void frameTo(const QString& user, const QJsonObject& frame) const {
        if (sendFrame) sendFrame(user, frame);
    }

    // A new message: stored, then pushed to every member and inserted for the realtime feed.
    QJsonObject store(Conversation& c, const QString& senderId, const QJsonObject& fields, qint64 ms, bool live) {
        const Person sender = personOf(senderId);
        QJsonObject m = fields;
        // An id given by the caller is kept. Otherwise a group message gets a text, gm-900 first,
        // and a one-to-one message a number, 5000 first.
        if (!m.contains(QLatin1String("id")))
            m.insert(QStringLiteral("id"), c.group ? QJsonValue(QStringLiteral("gm-%1").arg(nextGroupMessage++))
                                                   : QJsonValue(double(nextNumericId++)));
        // Written after the caller's fields were copied, so conversation, sender, name and time
        // always come from here and replace what those fields said.
        m.insert(QStringLiteral("conversation_id"), c.id);
        m.insert(QStringLiteral("sender_id"), senderId);
        m.insert(QStringLiteral("sender_name"), sender.name);
        if (!sender.picture.isEmpty()) m.insert(QStringLiteral("sender_profile_picture"), sender.picture);
        // Ensures that content exists, also for a voice message or a sticker sent without a text.
        if (!m.contains(QLatin1String("content"))) m.insert(QStringLiteral("content"), QString());
        m.insert(QStringLiteral("created_at"), isoOf(ms));
        // The same instant as created_at but as a number, so the group read marks can be compared
        // without parsing a date.
        m.insert(QStringLiteral("_ms"), double(ms));
        // Looks for the quoted message in this conversation only and copies the parts needed to
        // show it. An id that is not found here adds no reply_to, and the message is stored all
        // the same.
        const QString replyId = idText(fields.value(QLatin1String("reply_to_message_id")));
        if (!replyId.isEmpty()) {
            for (const QJsonObject& q : std::as_const(c.messages)) {
                if (idText(q.value(QLatin1String("id"))) != replyId) continue;
                m.insert(QStringLiteral("reply_to"), QJsonObject{{"id", q.value(QLatin1String("id"))},
                                                                 {"sender_id", q.value(QLatin1String("sender_id"))},
                                                                 {"content", q.value(QLatin1String("content"))},
                                                                 {"media_type", q.value(QLatin1String("media_type"))},
                                                                 {"file_url", q.value(QLatin1String("file_url"))}});
            }
        }
        c.messages.append(m);
        // Whoever writes in a group has read up to that point; without this the sender's old mark
        // would keep the other members' messages unread.
        if (c.group) c.readUpTo.insert(senderId, ms);
        // Messages dated in the past stop here: no unread count, no frame, no listener. For these,
        // setUnread gives the count.
        if (live) {
            // The counts go up before the message is published, so code that reacts to the frame
            // already reads the new number.
            for (const QString& member : std::as_const(c.members))
                if (member != senderId) c.unread[member] += 1;
            publish(c, m);
        }
        // Still carries the internal keys, so a caller that passes the message on has to strip
        // them.
        return m;
    }

    // The sender is among the members and gets the frame as well. Each member's view is built
    // separately, because own reactions and read flags differ.
    void publish(const Conversation& c, const QJsonObject& m) {
        const QString senderName = m.value(QLatin1String("sender_name")).toString();
        for (const QString& member : c.members)
            frameTo(member, QJsonObject{{"type", "new_message"},
                                        {"conversation_id", c.id},
                                        {"sender_name", senderName},
                                        {"message", viewOf(c, m, member)}});
        // The listeners share one plain row without reactions or read flag, as it has to serve all
        // members.
        const QJsonObject row = withoutInternals(m);
        // Loops over a copy, because a listener may add another one while it runs and would change
        // the list under the loop.
        const QList<Listener> now = listeners;
        for (const Listener& l : now)
            if (!l.alive.expired()) l.fn(row, c.members);
        // Expired entries are taken out only after the loop; until then the test above keeps them
        // from being called.
        listeners.removeIf([](const Listener& l) { return l.alive.expired(); });
    }

    // The unread count goes to 0 in any case. The result, like the frame, tells only whether
    // something changed for the others, so a repeated call is silent.
    bool markRead(Conversation& c, const QString& viewer) {
        c.unread.insert(viewer, 0);
        if (c.group) {
            // Only a move of the slowest reader matters to the others. With marks at 10, 20 and
            // 30, the member at 20 reading to 30 leaves it at 10 and sends nothing; the member at
            // 10 doing so moves it to 20.
            const qint64 before = groupWatermark(c);
            const qint64 last = c.messages.isEmpty() ? 0 : c.messages.last().value(QLatin1String("_ms")).toInteger();
            // The larger value is kept, so that reading never moves a member's mark backwards.
            c.readUpTo.insert(viewer, std::max(c.readUpTo.value(viewer), last));
            const qint64 after = groupWatermark(c);
            if (after == before) return false;
            for (const QString& member : std::as_const(c.members))
                frameTo(member, QJsonObject{{"type", "group_read_watermark"},
                                            {"conversation_id", c.id},
                                            {"read_watermark", isoOf(after)}});
            return true;
        }
        bool changed = false;
        for (QJsonObject& m : c.messages) {
            // The viewer's own messages are the other person's to read, and those already flagged
            // need no second change.
            if (idText(m.value(QLatin1String("sender_id"))) == viewer || m.value(QLatin1String("_read_by_other")).toBool())
                continue;
            m.insert(QStringLiteral("_read_by_other"), true);
            // Reading implies delivery: a message that was never reported as delivered gets its
            // time now, and an earlier time is kept.
            if (!m.contains(QLatin1String("delivered_at"))) m.insert(QStringLiteral("delivered_at"), isoOf(nowMs()));
            changed = true;
        }
        // One frame covers all the messages changed above and goes to the other person only, who
        // wrote them.
        if (changed)
            frameTo(otherOf(c, viewer),
                    QJsonObject{{"type", "messages_read"}, {"conversation_id", c.id}, {"reader_id", viewer}});
        return changed;
    }

    // Delivery is tracked for one-to-one chats only. A message that has a time is left alone, so
    // calling again changes nothing, sends nothing and returns false.
    bool markDelivered(Conversation& c, const QString& viewer) {
        if (c.group) return false;
        bool changed = false;
        for (QJsonObject& m : c.messages) {
            if (idText(m.value(QLatin1String("sender_id"))) == viewer || m.contains(QLatin1String("delivered_at"))) continue;
            m.insert(QStringLiteral("delivered_at"), isoOf(nowMs()));
            changed = true;
        }
        if (changed) frameTo(otherOf(c, viewer), QJsonObject{{"type", "messages_delivered"}, {"conversation_id", c.id}});
        return changed;
    }

    // The process clock: the system clock in the demo, the virtual one in tests.
    static qint64 nowMs() { return core::Clock::instance().nowMs(); }

    // The person behind `who` answers a message in a one-to-one chat: delivered, read, then a line.
    void scheduleAnswer(const QString& conversationId, const QString& who) {
        // Plans three steps at one, two and three times stepMs: at the default these are 900, 1800
        // and 2700 ms from now.
        Conversation* c = find(conversationId);
        // An answer already on its way covers this message too.
        if (!c || c->answerScheduled) return;
        c->answerScheduled = true;
        // The steps keep the conversation's id and look it up again when they run, so a
        // conversation that is not there is passed over.
        core::Clock::instance().singleShot(stepMs, &timers, [this, conversationId, who] {
            if (Conversation* c = find(conversationId)) markDelivered(*c, who);
        });
        core::Clock::instance().singleShot(2 * stepMs, &timers, [this, conversationId, who] {
            if (Conversation* c = find(conversationId)) markRead(*c, who);
        });
        core::Clock::instance().singleShot(3 * stepMs, &timers, [this, conversationId, who] {
            Conversation* c = find(conversationId);
            if (!c) return;
            // Cleared before the line is stored, so a message sent in reaction to it can start the
            // next answer.
            c->answerScheduled = false;
            // The lookup creates an entry for a person without lines, and since this is a
            // reference, the two default lines set below stay with that person.
            Answers& a = answers[who];
            if (a.lines.isEmpty()) a.lines = {QStringLiteral("Ricevuto 👍"), QStringLiteral("Perfetto, a dopo!")};
            // With two lines, the counts 0, 1 and 2 pick the first, the second and the first
            // again.
            const QString line = a.lines.at(a.next % a.lines.size());
            ++a.next;
            // Goes straight to store and not through sendBody, so this line does not make the
            // other side answer in turn.
            store(*c, who, QJsonObject{{"content", line}}, nowMs(), true);
        });
    }

    Reply send(const GymCall& call) { return sendBody(*call.account, call.request.jsonObject()); }

    // A GET of the backend's own route as a person (how the attachment of a card is looked up).
    std::optional<QJsonValue> readAs(const QString& userId, const QString& path) {
        // A missing account, an unanswered path, a status other than 200 and a body that is no
        // JSON all give the same empty result, so callers cannot tell them apart.
        const GymAccount* account = gym.accountById(userId);
        if (!account) return std::nullopt;
        RecordedRequest request;
        request.method = QStringLiteral("GET");
        request.path = path;
        request.target = path.toUtf8();
        // A token is issued for each call, so the route receives it as a normal signed-in request
        // of that user.
        request.headers.append({"authorization", "Bearer " + gym.issueToken(account->username).toUtf8()});
        const std::optional<Reply> reply = gym.handle(request);
        if (!reply || reply->status != 200) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->body);
        // Needed because a failed parse gives a null document whose array is empty, which would
        // pass for a real empty list.
        if (doc.isNull()) return std::nullopt;
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }

    // A request of another route made as a user (a body for the writes).
    std::optional<Reply> callAs(const QString& userId, const QString& method, const QString& path, const QJsonObject& body) {
        // Hands back the reply whatever its status, unlike readAs, so that the caller can pass a
        // refusal on. The result is empty only without an account or without a reply.
        const GymAccount* account = gym.accountById(userId);
        if (!account) return std::nullopt;
        RecordedRequest request;
        request.method = method;
        request.path = path;
        request.target = path.toUtf8();
        request.headers.append({"authorization", "Bearer " + gym.issueToken(account->username).toUtf8()});
        request.headers.append(qMakePair(QByteArray("content-type"), QByteArray("application/json")));
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return gym.handle(request);
    }

    // The workout, split or diet a card message carries, from the sender's own plans.
    std::optional<QJsonObject> attachmentOf(const QJsonObject& m) {
        if (const auto fixed = fixedPreviews.constFind(idText(m.value(QLatin1String("id")))); fixed != fixedPreviews.constEnd())
            return *fixed;
        const QString kind = m.value(QLatin1String("media_type")).toString();
        const QString link = m.value(QLatin1String("file_url")).toString();
        // The link must name the same kind as media_type: a message of type split with a link to a
        // workout is refused. What follows the prefix is the id to look for.
        const QString prefix = QStringLiteral("kalvo://") + kind + QLatin1Char('/');
        if (!link.startsWith(prefix)) return std::nullopt;
        const QString id = link.mid(prefix.size());
        const QString sender = idText(m.value(QLatin1String("sender_id")));
        // The lookup runs as the sender, so a person who was only added here and has no account in
        // the gym needs a preview set by hand.
        const GymAccount* account = gym.accountById(sender);
        if (!account) return std::nullopt;
        const bool trainer = account->role == QLatin1String("trainer");
        // Compares through idText, so an id kept as a number matches the text cut from the link.
        const auto find = [&id](const QJsonArray& list) -> std::optional<QJsonObject> {
            for (const QJsonValue& v : list)
                if (idText(v.toObject().value(QLatin1String("id"))) == id) return v.toObject();
            return std::nullopt;
        };
        // A diet is found by its sender alone; the id in the link plays no part. If either read
        // fails the card still comes back, with fewer fields or without meals.
        if (kind == QLatin1String("diet")) {
            const std::optional<QJsonValue> data = readAs(sender, QStringLiteral("/api/client/data"));
            const std::optional<QJsonValue> plan = readAs(sender, QStringLiteral("/api/client/weekly-meal-plan"));
            QJsonObject out{{"kind", "diet"},
                            {"name", QString(QStringLiteral("Dieta di ") + account->username)},
                            {"source_name", account->fullName()}};
            const QJsonObject progress =
                data ? data->toObject().value(QLatin1String("progress")).toObject().value(QLatin1String("macros")).toObject() : QJsonObject();
            for (const char* key : {"calories", "protein", "carbs", "fat"}) {
                const QJsonValue target = progress.value(QLatin1String(key)).toObject().value(QLatin1String("target"));
                // A target that is missing or not a number leaves its key out, so it does not show
                // as 0.
                if (target.isDouble()) out.insert(QLatin1String(key), target);
            }
            QJsonArray meals;
            const QJsonObject days = plan ? plan->toObject().value(QLatin1String("plan")).toObject() : QJsonObject();
            // The plan is keyed by day number. Its meals become one flat list, and a meal that
            // does not name its day takes it from the key: key "3" gives day 3.
            for (auto it = days.constBegin(); it != days.constEnd(); ++it)
                for (const QJsonValue& meal : it.value().toArray()) {
                    QJsonObject entry = meal.toObject();
                    if (!entry.contains(QLatin1String("day_of_week"))) entry.insert(QStringLiteral("day_of_week"), it.key().toInt());
                    meals.append(entry);
                }
            out.insert(QStringLiteral("meals"), meals);
            return out;
        }
        // Trainers have separate lists for workouts and splits, while a client gets both in one
        // reply.
        const QString listPath = trainer ? (kind == QLatin1String("split") ? QStringLiteral("/api/trainer/splits")
                                                                           : QStringLiteral("/api/trainer/workouts"))
                                         : QStringLiteral("/api/client/workouts");
        const std::optional<QJsonValue> reply = readAs(sender, listPath);
        if (!reply) return std::nullopt;
        QJsonArray workouts, splits;
        if (trainer) {
            (kind == QLatin1String("split") ? splits : workouts) = reply->isArray() ? reply->toArray() : reply->toObject().value(QLatin1String("items")).toArray();
            // A split names its workouts only by id, so the list of workouts is needed as well. If
            // that read fails, the seven days all come out as rest days.
            if (kind == QLatin1String("split")) {
                if (const std::optional<QJsonValue> w = readAs(sender, QStringLiteral("/api/trainer/workouts")))
                    workouts = w->isArray() ? w->toArray() : w->toObject().value(QLatin1String("items")).toArray();
            }
        } else {
            workouts = reply->toObject().value(QLatin1String("workouts")).toArray();
            splits = reply->toObject().value(QLatin1String("splits")).toArray();
        }
        if (kind == QLatin1String("workout")) return find(workouts);
        const std::optional<QJsonObject> split = find(splits);
        if (!split) return std::nullopt;
        static const QStringList dayNames{QStringLiteral("Lunedì"), QStringLiteral("Martedì"), QStringLiteral("Mercoledì"),
                                          QStringLiteral("Giovedì"), QStringLiteral("Venerdì"), QStringLiteral("Sabato"),
                                          QStringLiteral("Domenica")};
        const QJsonObject schedule = split->value(QLatin1String("schedule")).toObject();
        QJsonArray days;
        // The schedule is keyed "0" to "6" from Monday on. A day holds either an object with a
        // workout_id or the id itself as text; a missing day gives an empty id.
        for (int d = 0; d < 7; ++d) {
            const QJsonValue entry = schedule.value(QString::number(d));
            const QString workoutId = entry.isObject() ? idText(entry.toObject().value(QLatin1String("workout_id"))) : entry.toString();
            QJsonObject day{{"day_label", dayNames.at(d)}};
            bool found = false;
            for (const QJsonValue& w : workouts) {
                // With no id, or with the word rest, the search ends at once and the day stays a
                // rest day.
                if (workoutId.isEmpty() || workoutId == QLatin1String("rest")) break;
                if (idText(w.toObject().value(QLatin1String("id"))) != workoutId) continue;
                day.insert(QStringLiteral("workout_id"), workoutId);
                day.insert(QStringLiteral("workout_title"), w.toObject().value(QLatin1String("title")));
                day.insert(QStringLiteral("exercises"), w.toObject().value(QLatin1String("exercises")));
                found = true;
                break;
            }
            // A workout id that is not in the sender's list counts as rest too, so a training day
            // always has its exercises.
            day.insert(QStringLiteral("is_rest"), !found);
            days.append(day);
        }
        // Counted from the days built above and not taken from the split, so it agrees with the
        // list: two days with a known workout give 2.
        int training = 0;
        for (const QJsonValue& day : days)
            if (!day.toObject().value(QLatin1String("is_rest")).toBool()) ++training;
        return QJsonObject{{"kind", "split"}, {"name", split->value(QLatin1String("name"))}, {"days_per_week", training}, {"days", days}};
    }

    // A poll as the backend keeps it: options {"id": position, "text"} (texts or maps accepted), "multiple", "votes".
    static QJsonObject storedPoll(const QJsonObject& composed) {
        // An option gets its position as id, so ids sent along with the options are dropped and a
        // vote refers to a place in the list. The votes start empty whatever the sender put in.
        QJsonArray options;
        const QJsonArray given = composed.value(QLatin1String("options")).toArray();
        for (qsizetype i = 0; i < given.size(); ++i) {
            const QJsonValue o = given.at(i);
            const QString text = o.isObject() ? o.toObject().value(QLatin1String("text")).toString() : o.toString();
            options.append(QJsonObject{{"id", int(i)}, {"text", text}});
        }
        return QJsonObject{{"question", composed.value(QLatin1String("question")).toString()},
                           {"options", options},
                           {"multiple", composed.value(QLatin1String("multiple")).toBool(false)},
                           {"votes", QJsonObject()}};
    }

    // Refusals come in a fixed order: the sender, the content, the target, then blocks and the
    // state of the request. The message is stored only after all of them.
    Reply sendBody(const GymAccount& sender, QJsonObject body) {
        if (!sender.emailVerified) return Reply::detail(403, QStringLiteral("email_not_verified"));
        const QString content = body.value(QLatin1String("content")).toString();
        const QString fileUrl = body.value(QLatin1String("file_url")).toString();
        // A text of blanks counts as empty, but a file or a poll is enough without any text.
        if (content.trimmed().isEmpty() && fileUrl.isEmpty() && !body.value(QLatin1String("poll")).isObject())
            return Reply::detail(422, QStringLiteral("Il messaggio è vuoto"));
        Conversation* c = nullptr;
        const QString groupId = idText(body.value(QLatin1String("conversation_id")));
        if (!groupId.isEmpty()) {
            c = find(groupId);
            // Only a group can be addressed by its conversation id. A one-to-one chat has to go
            // through receiver_id, so that its rules on blocks and requests are applied.
            if (!c || !c->group) return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
            if (!c->members.contains(sender.userId))
                return Reply::detail(403, QStringLiteral("Non fai parte di questo gruppo"));
        } else {
            const QString receiver = idText(body.value(QLatin1String("receiver_id")));
            if (receiver.isEmpty() || !knows(receiver)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            if (receiver == sender.userId) return Reply::detail(422, QStringLiteral("Non puoi scrivere a te stesso"));
            // A block by either side stops the message, and the text is the same both ways, so it
            // does not tell who blocked whom.
            if (blocks.value(sender.userId).contains(receiver) || blocks.value(receiver).contains(sender.userId))
                return Reply::detail(403, QStringLiteral("Non puoi scrivere a questo utente"));
            c = between(sender.userId, receiver);
            if (!c) {
                c = &makeOneToOne(sender.userId, receiver, QString());
                // Checked only when the chat is created: a first message between people who are
                // not friends becomes a request, while friends who already have a chat keep it
                // open after the friendship ends.
                if (!friendships.contains(pairKey(sender.userId, receiver))) {
                    c->requestFrom = sender.userId;
                    c->requestStatus = QStringLiteral("pending");
                }
            } else if (c->requestFrom == sender.userId && c->requestStatus == QLatin1String("rejected")) {
                // The refusal holds for the one who asked, however many messages the chat has.
                return Reply::detail(403, kRequestDeclined);
            } else if (c->requestFrom == sender.userId && c->requestStatus == QLatin1String("pending") &&
                       !c->messages.isEmpty()) {
                // A pending request carries one message. The one who asked gets past this point
                // only while the chat is still empty.
                return Reply::detail(403, kRequestSent);
            } else if (!c->requestStatus.isEmpty() && c->requestFrom != sender.userId) {
                // Writing back accepts the request.
                c->requestStatus.clear();
                // Reached when the person asked writes, after a refusal as well as before an
                // answer, so a refusal can still be taken back by writing.
                c->requestFrom.clear();
            }
        }
        QJsonObject fields;
        // Only these keys are copied, so a request body cannot set an id, a deletion time or the
        // internal keys. A null is treated like a missing value.
        for (const char* key : {"content", "media_type", "file_url", "mime_type", "file_size", "duration",
                                "file_url_blurhash", "reply_to_message_id", "idempotency_key"}) {
            const QJsonValue v = body.value(QLatin1String(key));
            if (!v.isUndefined() && !v.isNull()) fields.insert(QLatin1String(key), v);
        }
        // The request says forwarded and the stored message is_forwarded; the key is written only
        // when true.
        if (body.value(QLatin1String("forwarded")).toBool()) fields.insert(QStringLiteral("is_forwarded"), true);
        if (body.value(QLatin1String("poll")).isObject()) {
            const QJsonObject poll = storedPoll(body.value(QLatin1String("poll")).toObject());
            if (poll.value(QLatin1String("options")).toArray().size() < 2)
                return Reply::detail(422, QStringLiteral("Un sondaggio ha almeno due opzioni"));
            fields.insert(QStringLiteral("poll"), poll);
        }
        const QJsonObject m = store(*c, sender.userId, fields, nowMs(), true);
        QJsonObject reply{{"message", viewOf(*c, m, sender.userId)}, {"conversation_id", c->id}};
        // Tells the sender of a first message that it went out as a request; the key is missing
        // when no request is open.
        if (const auto request = requestStateFor(*c, sender.userId)) reply.insert(QStringLiteral("chat_request"), *request);
        // The script stays out of groups and of chats whose request is pending or declined.
        if (scripted && !c->group && c->requestStatus.isEmpty()) {
            const QString other = otherOf(*c, sender.userId);
            // Someone with a live connection is not answered for, since the connected client and
            // the script could otherwise both reply.
            if (!isOnline || !isOnline(other)) scheduleAnswer(c->id, other);
        }
        return Reply::json(reply);
    }
};

FakeChat::FakeChat(FakeGym& gym) : d(std::make_unique<Impl>(gym)) {
    // The handlers capture this pointer and are kept by the gym, so they must not be called once
    // the FakeChat is destroyed.
    Impl* s = d.get();
    gym.route("GET", "/api/messages/conversations", [s](const GymCall& call) {
        // Groups are listed only for the exact value 1; any other value, or none, gives one-to-one
        // chats only.
        const bool groups = call.request.queryValue(QStringLiteral("include_groups")) == QStringLiteral("1");
        const QString viewer = call.account->userId;
        QList<std::pair<QString, QJsonObject>> rows;
        for (const auto& c : std::as_const(s->conversations)) {
            // A chat without messages must be left out, because rowOf reads the last one.
            if (c->messages.isEmpty() || !c->members.contains(viewer) || (c->group && !groups)) continue;
            const QJsonObject row = s->rowOf(*c, viewer);
            rows.append({row.value(QLatin1String("last_message_at")).toString(), row});
        }
        // The times are texts of equal length, so comparing them as text puts the newest first.
        // Chats with the same time stay in the order they were created.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QJsonArray out;
        for (const auto& [at, row] : rows) out.append(row);
        return Reply::json(out);
    });
    gym.route("GET", "/api/messages/conversation/:id", [s](const GymCall& call) {
        Impl::Conversation* c = s->find(call.param("id"));
        if (!c) return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
        if (!c->members.contains(call.account->userId))
            return Reply::detail(403, QStringLiteral("Non fai parte di questa conversazione"));
        // A missing limit means 50. A value that is no number reads as 0 and is raised to 1, and
        // 500 is cut to 200.
        const int limit = std::clamp(call.request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("50")).toInt(), 1, 200);
        QJsonArray messages;
        // The page is taken from the end. With 120 messages and a limit of 50 it starts at 70 and
        // has_more is true; with 30 messages it starts at 0 and holds them all.
        const qsizetype from = std::max<qsizetype>(0, c->messages.size() - limit);
        for (qsizetype i = from; i < c->messages.size(); ++i)
            messages.append(s->viewOf(*c, c->messages.at(i), call.account->userId));
        QJsonObject reply{{"messages", messages}, {"is_group", c->group}, {"has_more", from > 0}};
        // One-to-one: the request's state, null once there is none (accepted, or never one).
        if (!c->group) {
            const auto request = s->requestStateFor(*c, call.account->userId);
            reply.insert(QStringLiteral("chat_request"), request ? QJsonValue(*request) : QJsonValue());
        }
        return Reply::json(reply);
    });
    gym.route("POST", "/api/messages/send", [s](const GymCall& call) { return s->send(call); });
    // The one-to-one conversation with a person, made when there is none yet.
    gym.route("POST", "/api/messages/conversations/open", [s](const GymCall& call) {
        const QString other = idText(call.request.jsonObject().value(QLatin1String("user_id")));
        const QString viewer = call.account->userId;
        if (other.isEmpty() || !s->knows(other)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        if (other == viewer) return Reply::detail(422, QStringLiteral("Non puoi scrivere a te stesso"));
        Impl::Conversation* c = s->between(viewer, other);
        if (!c) c = &s->makeOneToOne(viewer, other, QString());
        // A new or empty chat cannot go through rowOf, so the row below is made by hand, without
        // the keys about the last message.
        if (!c->messages.isEmpty()) return Reply::json(s->rowOf(*c, viewer));
        const auto person = s->personOf(other);
        QJsonObject row{{"id", c->id}, {"is_group", false}, {"unread_count", 0}, {"other_user_id", person.id},
                        {"other_username", person.username}, {"other_name", person.name}, {"other_user_name", person.name}};
        if (!person.picture.isEmpty()) row.insert(QStringLiteral("other_user_profile_picture"), person.picture);
        return Reply::json(row);
    });
    gym.route("POST", "/api/messages/conversation/:id/read", [s](const GymCall& call) {
        Impl::Conversation* c = s->find(call.param("id"));
        if (!c) return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
        if (!c->members.contains(call.account->userId))
            return Reply::detail(403, QStringLiteral("Non fai parte di questa conversazione"));
        s->markRead(*c, call.account->userId);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("POST", "/api/messages/delivered", [s](const GymCall& call) {
        // Counts the chats in which something was newly marked, so a second call right after the
        // first gives 0. Groups do not add to it.
        int n = 0;
        for (const auto& c : std::as_const(s->conversations))
            if (c->members.contains(call.account->userId) && s->markDelivered(*c, call.account->userId)) ++n;
        return Reply::json(QJsonObject{{"ok", true}, {"conversations", n}});
    });
    gym.route("POST", "/api/messages/:id/react", [s](const GymCall& call) {
        qsizetype index = -1;
        const QString id = call.param("id");
        Impl::Conversation* c = s->holding(id, &index);
        const QString viewer = call.account->userId;
        // A message in someone else's conversation gets the same 404 as one that does not exist,
        // so the answer does not reveal it.
        if (!c || !c->members.contains(viewer)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        const QJsonValue emojiValue = call.request.jsonObject().value(QLatin1String("emoji"));
        if (!emojiValue.isString()) return Reply::detail(422, QStringLiteral("Emoji mancante"));
        // The user's reaction is replaced; the empty text withdraws it.
        const QString emoji = emojiValue.toString();
        auto& list = c->reactions[id];
        const auto mine = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == viewer; });
        // Taking the old pair out before adding the new one keeps one reaction per user, and it
        // moves that user to the end of the order.
        if (mine != list.end()) list.erase(mine);
        if (!emoji.isEmpty()) list.append({viewer, emoji});
        // A separate frame for each member, because by_me depends on who receives it.
        for (const QString& member : std::as_const(c->members))
            s->frameTo(member, QJsonObject{{"type", "message_reacted"},
                                           {"conversation_id", c->id},
                                           {"message_id", c->messages.at(index).value(QLatin1String("id"))},
                                           {"reactions", s->reactionsFor(*c, id, member)},
                                           {"actor_id", viewer}});
        return Reply::json(QJsonObject{{"message_id", c->messages.at(index).value(QLatin1String("id"))},
                                       {"reactions", s->reactionsFor(*c, id, viewer)}});
    });
    gym.route("POST", "/api/messages/:id/poll-vote", [s](const GymCall& call) {
        qsizetype index = -1;
        const QString id = call.param("id");
        Impl::Conversation* c = s->holding(id, &index);
        const QString viewer = call.account->userId;
        if (!c || !c->members.contains(viewer)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        // A reference into the stored list, so that the insert further down changes the message
        // itself and not a copy.
        QJsonObject& m = c->messages[index];
        if (!m.value(QLatin1String("poll")).isObject()) return Reply::detail(400, QStringLiteral("Non è un sondaggio"));
        const QJsonValue option = call.request.jsonObject().value(QLatin1String("option_id"));
        if (!option.isDouble()) return Reply::detail(422, QStringLiteral("option_id mancante"));
        const qint64 chosen = qint64(option.toDouble());
        // QJsonObject hands out copies: the votes are changed apart, put back into the poll, and
        // the poll back into the message. Leaving out one of these steps would lose the vote.
        QJsonObject poll = m.value(QLatin1String("poll")).toObject();
        bool known = false;
        for (const QJsonValue& o : poll.value(QLatin1String("options")).toArray())
            known = known || qint64(o.toObject().value(QLatin1String("id")).toDouble(-1)) == chosen;
        if (!known) return Reply::detail(422, QStringLiteral("Opzione non valida"));
        QJsonObject votes = poll.value(QLatin1String("votes")).toObject();
        // With several choices allowed a user's votes are a list, and choosing an option switches
        // it on or off: from [0,2], choosing 2 leaves [0], and choosing 1 then gives [0,1].
        if (poll.value(QLatin1String("multiple")).toBool()) {
            QJsonArray mine = votes.value(viewer).isArray() ? votes.value(viewer).toArray() : QJsonArray();
            // A vote stored as a single number is taken as a list of one, so it is not lost.
            if (votes.value(viewer).isDouble()) mine.append(votes.value(viewer));
            QJsonArray next;
            bool had = false;
            for (const QJsonValue& v : mine) {
                if (qint64(v.toDouble()) == chosen)
                    had = true;
                else
                    next.append(v);
            }
            if (!had) next.append(chosen);
            // A user without votes is taken out of the map, so its keys are exactly the people who
            // voted.
            if (next.isEmpty())
                votes.remove(viewer);
            else
                votes.insert(viewer, next);
        } else if (votes.value(viewer).isDouble() && qint64(votes.value(viewer).toDouble()) == chosen) {
            // With a single choice, picking the same option again withdraws the vote; picking
            // another one replaces it.
            votes.remove(viewer);
        } else {
            votes.insert(viewer, chosen);
        }
        poll.insert(QStringLiteral("votes"), votes);
        m.insert(QStringLiteral("poll"), poll);
        for (const QString& member : std::as_const(c->members))
            s->frameTo(member, QJsonObject{{"type", "message_poll_updated"},
                                           {"conversation_id", c->id},
                                           {"message_id", m.value(QLatin1String("id"))},
                                           {"poll", poll},
                                           {"actor_id", viewer}});
        return Reply::json(QJsonObject{{"message_id", m.value(QLatin1String("id"))}, {"poll", poll}});
    });
    gym.route("GET", "/api/messages/:id/attachment-preview", [s](const GymCall& call) {
        qsizetype index = -1;
        Impl::Conversation* c = s->holding(call.param("id"), &index);
        if (!c || !c->members.contains(call.account->userId)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        const QJsonObject& m = c->messages.at(index);
        const std::optional<QJsonObject> preview = s->attachmentOf(m);
        if (!preview) return Reply::detail(404, QStringLiteral("Allegato non disponibile"));
        return Reply::json(*preview);
    });
    gym.route("POST", "/api/messages/:id/save-attachment", [s](const GymCall& call) {
        qsizetype index = -1;
        Impl::Conversation* c = s->holding(call.param("id"), &index);
        if (!c || !c->members.contains(call.account->userId)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        const QJsonObject& m = c->messages.at(index);
        // A card can be saved only by someone who received it.
        if (idText(m.value(QLatin1String("sender_id"))) == call.account->userId)
            return Reply::detail(400, QStringLiteral("Non puoi salvare un tuo allegato"));
        const std::optional<QJsonObject> preview = s->attachmentOf(m);
        if (!preview) return Reply::detail(404, QStringLiteral("Allegato non disponibile"));
        const QJsonObject body = call.request.jsonObject();
        // A copy: renaming it or changing its picture leaves the preview that the other members
        // see as it was.
        QJsonObject saved = *preview;
        saved.insert(QStringLiteral("id"), QString(QStringLiteral("saved-") + QString::number(++s->nextNumericId)));
        saved.insert(QStringLiteral("source_message_id"), m.value(QLatin1String("id")));
        if (body.value(QLatin1String("name")).isString()) {
            const QString name = body.value(QLatin1String("name")).toString();
            saved.insert(QStringLiteral("name"), name);
            // A preview may go by a title instead of a name, as the workout cards of the demo do,
            // so a new name has to be written to both where a title exists.
            if (saved.contains(QLatin1String("title"))) saved.insert(QStringLiteral("title"), name);
        }
        // Replaces the preview's picture in every case; if the request has none, the saved copy
        // gets an empty one.
        saved.insert(QStringLiteral("image_url"), body.value(QLatin1String("image_url")).toString());
        s->savedCopies[call.account->userId].append(saved);
        return Reply::json(saved);
    });
    gym.route("POST", "/api/messages/:id/post-like", [s](const GymCall& call) {
        qsizetype index = -1;
        Impl::Conversation* c = s->holding(call.param("id"), &index);
        if (!c || !c->members.contains(call.account->userId)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        // A copy, because another route runs through the gym before the message is used again.
        const QJsonObject m = c->messages.at(index);
        const QString link = m.value(QLatin1String("file_url")).toString();
        if (m.value(QLatin1String("media_type")).toString() != QLatin1String("post") || !link.startsWith(QLatin1String("kalvo://post/")))
            return Reply::detail(400, QStringLiteral("Il messaggio non è un post"));
        const QJsonObject body{{"liked", call.request.jsonObject().value(QLatin1String("liked")).toBool()}};
        // 13 is the length of the link prefix checked above, so a link ending in post/p-103 leaves
        // p-103. The like itself is done by the community route in the caller's name.
        const std::optional<Reply> liked =
            s->callAs(call.account->userId, QStringLiteral("POST"), QStringLiteral("/api/community/posts/") + link.mid(13) + QStringLiteral("/like"), body);
        if (!liked) return Reply::detail(404, QStringLiteral("Post non trovato"));
        // A refusal goes back unchanged, and the members get no frame for it.
        if (liked->status != 200) return *liked;
        const QJsonObject answer = QJsonDocument::fromJson(liked->body).object();
        for (const QString& member : std::as_const(c->members))
            s->frameTo(member, QJsonObject{{"type", "message_post_liked"},
                                           {"conversation_id", c->id},
                                           {"message_id", m.value(QLatin1String("id"))},
                                           {"like_count", answer.value(QLatin1String("like_count"))},
                                           {"actor_id", call.account->userId}});
        return *liked;
    });
    gym.route("DELETE", "/api/messages/:id", [s](const GymCall& call) {
        qsizetype index = -1;
        Impl::Conversation* c = s->holding(call.param("id"), &index);
        if (!c || !c->members.contains(call.account->userId)) return Reply::detail(404, QStringLiteral("Messaggio non trovato"));
        QJsonObject& m = c->messages[index];
        if (idText(m.value(QLatin1String("sender_id"))) != call.account->userId)
            return Reply::detail(403, QStringLiteral("Puoi eliminare solo i tuoi messaggi"));
        const QString at = isoOf(Impl::nowMs());
        // The message stays in the list as an emptied entry, so its id still resolves and the
        // positions of the others do not move.
        m.insert(QStringLiteral("deleted_at"), at);
        m.insert(QStringLiteral("content"), QString());
        // A default QJsonValue is null and not undefined, so the keys remain in the message with
        // the value null.
        for (const char* key : {"media_type", "file_url", "file_url_blurhash", "reply_to"}) m.insert(QLatin1String(key), QJsonValue());
        for (const QString& member : std::as_const(c->members))
            s->frameTo(member, QJsonObject{{"type", "message_deleted"},
                                           {"conversation_id", c->id},
                                           {"message_id", m.value(QLatin1String("id"))},
                                           {"deleted_at", at}});
        return Reply::empty(204);
    });
    gym.route("POST", "/api/messages/requests/:userId/respond", [s](const GymCall& call) {
        // No chat, no request and a request already answered all end in the same 404.
        Impl::Conversation* c = s->between(call.account->userId, call.param("userId"));
        if (!c || c->requestFrom != call.param("userId") || c->requestStatus != QLatin1String("pending"))
            return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        // A missing accept reads as false and therefore declines.
        const bool accept = call.request.jsonObject().value(QLatin1String("accept")).toBool();
        if (accept) {
            // Accepting opens the chat and no more; it does not make the two people friends.
            c->requestStatus.clear();
            c->requestFrom.clear();
        } else {
            // requestFrom is left set, because sendBody needs it to refuse the one who asked and
            // to let the other one write.
            c->requestStatus = QStringLiteral("rejected");
        }
        return Reply::json(QJsonObject{{"ok", true}, {"accepted", accept}});
    });
    gym.route("GET", "/api/messages/unread-count", [s](const GymCall& call) {
        int n = 0;
        for (const auto& c : std::as_const(s->conversations))
            if (c->members.contains(call.account->userId) && !c->messages.isEmpty()) n += c->unread.value(call.account->userId);
        return Reply::json(QJsonObject{{"unread_count", n}});
    });
    gym.route("GET", "/api/friends", [s](const GymCall& call) {
        const QString viewer = call.account->userId;
        QList<Person> friends;
        for (const QString& key : std::as_const(s->friendships)) {
            const QStringList pair = key.split(u'|');
            if (pair.size() != 2 || !pair.contains(viewer)) continue;
            friends.append(s->personOf(pair.at(0) == viewer ? pair.at(1) : pair.at(0)));
        }
        // A QSet has no fixed order, so the friends are sorted by name to give the list one.
        std::sort(friends.begin(), friends.end(), [](const Person& a, const Person& b) { return a.name < b.name; });
        QJsonArray out;
        for (const Person& p : friends) {
            QJsonObject row{{"id", p.id},       {"user_id", p.id}, {"username", p.username}, {"name", p.name},
                            {"profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture)}};
            // Added only where a chat exists; listing friends does not create any.
            if (Impl::Conversation* c = s->between(viewer, p.id)) row.insert(QStringLiteral("conversation_id"), c->id);
            out.append(row);
        }
        return Reply::json(out);
    });
    // Uses no state: the picture is drawn from the code points in the path alone.
    gym.route(
        "GET", "/s/e/notoemoji/latest/:codePoints/lottie.json",
        [](const GymCall& call) { return Reply::text(emojiAnimation(call.param("codePoints")), 200, "application/json"); },
        GymAccess::open);
    gym.route(
        "GET", "/media/chat/:name",
        [](const GymCall& call) {
            // Whatever the name, a PDF is made on the spot if it ends in .pdf, with the rest as
            // its title: the four characters of the suffix are cut off.
            const QString name = call.param("name");
            if (!name.endsWith(QLatin1String(".pdf"))) return Reply::detail(404, QStringLiteral("Not Found"));
            return Reply::text(documentPdf(name.chopped(4)), 200, "application/pdf");
        },
        GymAccess::open);
    gym.route("POST", "/api/messages/conversations/:id/mute", [s](const GymCall& call) {
        Impl::Conversation* c = s->find(call.param("id"));
        if (!c || !c->members.contains(call.account->userId))
            return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
        const QJsonObject body = call.request.jsonObject();
        if (!body.value(QLatin1String("muted")).isBool()) return Reply::detail(422, QStringLiteral("muted mancante"));
        const bool muted = body.value(QLatin1String("muted")).toBool();
        const QJsonValue hours = body.value(QLatin1String("hours"));
        // The hours may be left out, but if present they must be a number above 0. A null is
        // refused too, because it is neither undefined nor a number.
        if (!hours.isUndefined() && (!hours.isDouble() || hours.toDouble() <= 0))
            return Reply::detail(422, QStringLiteral("Durata non valida"));
        c->mutedBy.insert(call.account->userId, muted);
        QJsonObject reply{{"ok", true}, {"muted", muted}};
        // 8 hours add 28,800,000 ms to the current time. Unmuting, or muting without hours, gives
        // no end time.
        if (muted && hours.isDouble())
            reply.insert(QStringLiteral("muted_until"), isoOf(Impl::nowMs() + qint64(hours.toDouble() * 3600000)));
        return Reply::json(reply);
    });
    // Friend requests: listed both ways, answered, withdrawn; friends removed.
    const auto requestJson = [s](const Impl::FriendRequest& r, bool incoming) {
        // Shows the other party: for an incoming request the person who asked, under from_ keys,
        // and for an outgoing one the person asked, under to_ keys.
        const Person p = s->personOf(incoming ? r.from : r.to);
        const QString side = incoming ? QStringLiteral("from_") : QStringLiteral("to_");
        QJsonObject row{{"id", r.id}};
        row.insert(side + "user_id", p.id);
        // Despite its key this holds the full name if there is one, and the username otherwise.
        row.insert(side + "username", p.name.isEmpty() ? p.username : p.name);
        row.insert(side + "profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture));
        if (!r.message.isEmpty()) row.insert("message", r.message);
        return row;
    };
    // One handler serves both lists. It captures the flag and the helper by value, because it runs
    // long after this loop has ended.
    for (const bool incoming : {true, false}) {
        gym.route("GET", incoming ? "/api/friends/requests/incoming" : "/api/friends/requests/outgoing",
                  [s, incoming, requestJson](const GymCall& call) {
                      QJsonArray out;
                      for (const Impl::FriendRequest& r : std::as_const(s->friendRequests))
                          if ((incoming ? r.to : r.from) == call.account->userId) out.append(requestJson(r, incoming));
                      return Reply::json(out);
                  });
    }
    gym.route("POST", "/api/friends/request", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString me = call.account->userId;
        const QString to = body.value("to_user_id").toString();
        // An id sent as a number reads as an empty text and is refused here as well.
        if (to.isEmpty() || to == me) return Reply::detail(400, QStringLiteral("Destinatario non valido"));
        if (!s->knows(to)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        if (s->friendships.contains(Impl::pairKey(me, to))) return Reply::detail(400, QStringLiteral("Siete già amici"));
        // Two people can have one open request between them, whoever asked; the second has to
        // answer the first one's request instead of sending another.
        for (const Impl::FriendRequest& r : std::as_const(s->friendRequests))
            if ((r.from == me && r.to == to) || (r.from == to && r.to == me))
                return Reply::detail(400, QStringLiteral("Richiesta già in attesa"));
        Impl::FriendRequest r{s->nextFriendRequest++, me, to, body.value("message").toString()};
        s->friendRequests.append(r);
        return Reply::json(QJsonObject{{"id", r.id}, {"status", "pending"}});
    });
    gym.route("POST", "/api/friends/request/respond", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue id = body.value("request_id");
        // Unlike the answer to a message request, accept must be a real boolean here; leaving it
        // out is an error and does not decline.
        if (!id.isDouble() || !body.value("accept").isBool()) return Reply::detail(422, QStringLiteral("request_id e accept richiesti"));
        for (qsizetype i = 0; i < s->friendRequests.size(); ++i) {
            // A copy, because the entry is removed from the list before its ids are used for the
            // friendship.
            const Impl::FriendRequest r = s->friendRequests.at(i);
            // Only the person asked can answer. Another user's request is passed over and ends in
            // the 404 below, like an unknown id.
            if (r.id != qint64(id.toDouble()) || r.to != call.account->userId) continue;
            s->friendRequests.removeAt(i);
            const bool accept = body.value("accept").toBool();
            if (accept) s->friendships.insert(Impl::pairKey(r.from, r.to));
            return Reply::json(QJsonObject{{"status", accept ? "accepted" : "declined"}});
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("DELETE", "/api/friends/request/:id", [s](const GymCall& call) {
        for (qsizetype i = 0; i < s->friendRequests.size(); ++i) {
            const Impl::FriendRequest r = s->friendRequests.at(i);
            // Only the person who asked can withdraw a request; the one asked gets the 404 and has
            // to answer it instead.
            if (QString::number(r.id) != call.param("id") || r.from != call.account->userId) continue;
            s->friendRequests.removeAt(i);
            return Reply::empty(204);
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    // A friend's progress: strength by body area, weekly health scores, weight.
    gym.route("GET", "/api/friends/:userId/progress", [s](const GymCall& call) {
        const QString who = call.param("userId");
        if (!s->friendships.contains(Impl::pairKey(call.account->userId, who)))
            return Reply::detail(403, QStringLiteral("Solo per gli amici"));
        // A number from 0 to 6 that varies the invented figures from person to person and gives
        // the same ones at each call.
        const uint seed = testsupport::stableHash(who) % 7;
        QJsonArray health;
        const int scores[] = {82, 76, 64, 88, 71, 58, 79};
        // Seven days ending today, as i - 6 runs from -6 to 0. The seed turns the list round: with
        // seed 5, day 3 takes index 8 % 7 = 1, a score of 76.
        for (int i = 0; i < 7; ++i)
            health.append(QJsonObject{{"score", scores[(i + seed) % 7]},
                                      {"date", core::currentDate().addDays(i - 6).toString(Qt::ISODate)}});
        QJsonArray weights;
        double w = 64.8 + seed;
        // Twelve weights a week apart, from 77 days ago to today. Each three steps add 0.4, -0.3
        // and -0.3: with seed 0 the series starts 64.8, 65.2, 64.9, 64.6.
        for (int i = 0; i < 12; ++i) {
            weights.append(QJsonObject{{"weight", w}, {"date", core::currentDate().addDays((i - 11) * 7).toString(Qt::ISODate)}});
            w += (i % 3 == 0) ? 0.4 : -0.3;
        }
        const QJsonObject categories{
            {"upper_body", QJsonObject{{"progress", 72}, {"trend", "up"}}},
            {"lower_body", QJsonObject{{"progress", 58}, {"trend", "stable"}}},
            {"cardio", QJsonObject{{"progress", 41}, {"trend", "down"}}}};
        // The current weight is read from the last entry of the history, so the two agree.
        return Reply::json(QJsonObject{
            {"strength_by_category", QJsonObject{{"categories", categories},
                                                 {"goals", QJsonObject{{"upper", 80}, {"lower", 70}, {"cardio", 60}}}}},
            {"weekly_health_scores", health},
            {"health_score", 76},
            {"weight_history", weights},
            {"current_weight", weights.last().toObject().value("weight")}});
    });
    gym.route("DELETE", "/api/friends/:userId", [s](const GymCall& call) {
        const QString key = Impl::pairKey(call.account->userId, call.param("userId"));
        // remove returns false if the pair was not in the set, which makes a second call a 404.
        // The chat between the two stays.
        if (!s->friendships.remove(key)) return Reply::detail(404, QStringLiteral("Non siete amici"));
        return Reply::empty(204);
    });
    gym.route("GET", "/api/users/me/blocks", [s](const GymCall& call) {
        QJsonArray out;
        for (const QString& id : s->blocks.value(call.account->userId)) {
            const Person p = s->personOf(id);
            out.append(QJsonObject{{"user_id", p.id}, {"username", p.username}, {"name", p.name}});
        }
        return Reply::json(QJsonObject{{"blocked", out}});
    });
    // Blocking and unblocking share one handler; the flag is captured by value and tells them
    // apart.
    for (const char* method : {"POST", "DELETE"}) {
        const bool block = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/users/:id/block", [s, block](const GymCall& call) {
            const QString me = call.account->userId;
            const QString who = call.param("id");
            // In these paths "me" is a word for the caller and not an id, so it is turned away
            // before any lookup.
            if (who == QLatin1String("me")) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            if (who == me) return Reply::detail(400, QStringLiteral("Non puoi bloccare te stesso"));
            if (!s->knows(who)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            if (block) {
                s->blocks[me].insert(who);
                // Blocking ends the friendship, and unblocking does not bring it back.
                s->friendships.remove(Impl::pairKey(me, who));
            } else {
                s->blocks[me].remove(who);
            }
            return Reply::json(QJsonObject{{"blocked", block}});
        });
    }
    gym.route("GET", "/api/users/:id/profile", [s](const GymCall& call) {
        const QString who = call.param("id");
        if (!s->knows(who)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        const Person p = s->personOf(who);
        // An empty picture, bio or role goes out as null, so a client can tell that it is not set.
        QJsonObject out{{"id", p.id}, {"username", p.username}, {"name", p.name},
                        {"profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture)},
                        {"bio", p.bio.isEmpty() ? QJsonValue() : QJsonValue(p.bio)},
                        {"role", p.role.isEmpty() ? QJsonValue() : QJsonValue(p.role)},
                        {"is_friend", s->friendships.contains(Impl::pairKey(call.account->userId, who))}};
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/shareable-contacts", [s](const GymCall& call) {
        const QString viewer = call.account->userId;
        QList<Person> people;
        // The contacts a user can share are that user's friends, read from the same keys as the
        // friends route.
        for (const QString& key : std::as_const(s->friendships)) {
            const QStringList pair = key.split(u'|');
            if (pair.size() == 2 && pair.contains(viewer)) people.append(s->personOf(pair.at(0) == viewer ? pair.at(1) : pair.at(0)));
        }
        std::sort(people.begin(), people.end(), [](const Person& a, const Person& b) { return a.name < b.name; });
        QJsonArray out;
        for (const Person& p : people)
            out.append(QJsonObject{{"id", p.id}, {"name", p.name}, {"username", p.username},
                                   {"profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture)}});
        return Reply::json(QJsonObject{{"contacts", out}});
    });
}

// Has to stand here, after Impl is complete: the unique_ptr needs the full type to delete it.
FakeChat::~FakeChat() = default;

// Runs all the rules of the send route, scripted answer included, whereas post skips them.
Reply FakeChat::sendAs(const GymAccount& sender, const QJsonObject& body) { return d->sendBody(sender, body); }

// Replaces the whole entry of the same id, so a bio or role set earlier is lost.
void FakeChat::addPerson(const Person& person) { d->people.insert(person.id, person); }

void FakeChat::addFriends(const QString& a, const QString& b) { d->friendships.insert(Impl::pairKey(a, b)); }

// The given id is used only if the chat is new; an existing one keeps its own, so callers should
// go on with the returned id. No request is opened, even between strangers.
QString FakeChat::conversationBetween(const QString& a, const QString& b, const QString& id) {
    if (Impl::Conversation* c = d->between(a, b)) return c->id;
    return d->makeOneToOne(a, b, id).id;
}

void FakeChat::setGroup(const QString& id, const QString& name, const QString& picture, const QStringList& memberIds) {
    // An existing conversation is changed in place and keeps its messages, unread counts and read
    // marks.
    Impl::Conversation* c = d->find(id);
    if (!c) {
        d->conversations.append(std::make_shared<Impl::Conversation>());
        c = d->conversations.last().get();
        c->id = id;
    }
    c->group = true;
    c->name = name;
    c->picture = picture;
    c->members = memberIds;
}

// An unknown id is ignored. A member new to the group has no read mark and counts as 0, so until
// they read or write, the others' messages no longer show as read by all.
void FakeChat::setGroupMembers(const QString& id, const QStringList& memberIds) {
    if (Impl::Conversation* c = d->find(id)) c->members = memberIds;
}

QStringList FakeChat::membersOf(const QString& conversationId) const {
    const Impl::Conversation* c = d->find(conversationId);
    return c ? c->members : QStringList();
}

bool FakeChat::hasConversation(const QString& conversationId) const { return d->find(conversationId) != nullptr; }

FakeChat::Person FakeChat::person(const QString& id) const { return d->personOf(id); }

bool FakeChat::isMuted(const QString& conversationId, const QString& userId) const {
    const Impl::Conversation* c = d->find(conversationId);
    return c && c->mutedBy.value(userId);
}

bool FakeChat::hasBlocked(const QString& userId, const QString& otherId) const {
    return d->blocks.value(userId).contains(otherId);
}

// Looks for a friendship first, then for an open request, whose direction is given as the viewer
// sees it. The request's id comes along because answering or withdrawing needs it.
QJsonObject FakeChat::friendshipFields(const QString& viewer, const QString& other) const {
    if (d->friendships.contains(Impl::pairKey(viewer, other))) return {{"friendship_status", "friends"}};
    for (const Impl::FriendRequest& r : std::as_const(d->friendRequests)) {
        if (r.from == viewer && r.to == other) return {{"friendship_status", "pending_outgoing"}, {"friendship_request_id", r.id}};
        if (r.from == other && r.to == viewer) return {{"friendship_status", "pending_incoming"}, {"friendship_request_id", r.id}};
    }
    return {{"friendship_status", "none"}};
}

bool FakeChat::areFriends(const QString& a, const QString& b) const { return d->friendships.contains(Impl::pairKey(a, b)); }

// Puts the chat into the pending state whatever it already holds. It works before or after the
// first post, since post does not look at requests.
void FakeChat::openRequest(const QString& conversationId, const QString& from) {
    if (Impl::Conversation* c = d->find(conversationId)) {
        c->requestFrom = from;
        c->requestStatus = QStringLiteral("pending");
    }
}

// Writes a message without the checks of the send route, so it can fill chats that the sender
// could not write to. An unknown conversation gives an empty object.
QJsonObject FakeChat::post(const QString& conversationId, const QString& senderId, const QJsonObject& fields,
                           double minutesAgo) {
    Impl::Conversation* c = d->find(conversationId);
    if (!c) return {};
    // 0 or less makes the message live, with unread counts and frames; anything above 0 is history
    // and is only stored.
    const bool live = minutesAgo <= 0;
    // Fractions work as well: 0.5 minutes are 30,000 ms.
    const qint64 ms = Impl::nowMs() - qint64(minutesAgo * 60000);
    return withoutInternals(d->store(*c, senderId, fields, ms, live));
}

// The key is the id as text, so a numeric id has to go through idText first: 5000 becomes "5000".
void FakeChat::setAttachmentPreview(const QString& messageId, const QJsonObject& preview) {
    d->fixedPreviews.insert(messageId, preview);
}

QList<QJsonObject> FakeChat::savedCopiesOf(const QString& userId) const { return d->savedCopies.value(userId); }

// Gives the messages as the viewer would get them from the route, but without a limit and without
// checking that the viewer is a member.
QList<QJsonObject> FakeChat::messages(const QString& conversationId, const QString& viewerId) const {
    QList<QJsonObject> out;
    if (const Impl::Conversation* c = d->find(conversationId))
        for (const QJsonObject& m : c->messages) out.append(d->viewOf(*c, m, viewerId));
    return out;
}

void FakeChat::setUnread(const QString& conversationId, const QString& userId, int count) {
    Impl::Conversation* c = d->find(conversationId);
    if (!c) return;
    c->unread.insert(userId, count);
    // In a one-to-one chat the messages carry their own flags, which are not changed here; only a
    // group has a read mark to bring in line with the count.
    if (!c->group) return;
    // Read up to the message before the last `count` ones of the others.
    qint64 upTo = 0;
    // Walks back from the newest message, skipping the user's own. With messages of others at 10,
    // 20 and 30 and a count of 1, the one at 30 uses up the count and the mark becomes 20. If the
    // count covers them all, it stays 0.
    int left = count;
    for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
        const QJsonObject& m = c->messages.at(i);
        if (idText(m.value(QLatin1String("sender_id"))) == userId) continue;
        if (left-- > 0) continue;
        upTo = m.value(QLatin1String("_ms")).toInteger();
        break;
    }
    // With nothing unread the mark goes to the very last message, even if the user wrote it, where
    // the loop would have stopped at the last one of the others.
    if (count == 0 && !c->messages.isEmpty()) upTo = c->messages.last().value(QLatin1String("_ms")).toInteger();
    // Unlike markRead this can move the mark back, and no frame is sent.
    c->readUpTo.insert(userId, upTo);
}

int FakeChat::unreadFor(const QString& viewerId) const {
    int n = 0;
    for (const auto& c : std::as_const(d->conversations))
        if (c->members.contains(viewerId)) n += c->unread.value(viewerId);
    return n;
}

// Either function may be empty: without the first no frames go out, without the second everybody
// counts as offline.
void FakeChat::setLiveLink(std::function<int(const QString&, const QJsonObject&)> sendFrame,
                           std::function<bool(const QString&)> isOnline) {
    d->sendFrame = std::move(sendFrame);
    d->isOnline = std::move(isOnline);
}

void FakeChat::addInsertListener(std::weak_ptr<void> alive,
                                 std::function<void(const QJsonObject&, const QStringList&)> listener) {
    d->listeners.append({std::move(alive), std::move(listener)});
}

// The step is at least 1 ms. A new value holds for answers scheduled from now on; the steps
// already planned keep their times.
void FakeChat::setScriptedAnswers(bool on, int stepMs) {
    d->scripted = on;
    d->stepMs = std::max(1, stepMs);
}

namespace {

QJsonObject demoExercise(const char* name, int sets, const char* reps, int rest) {
    return QJsonObject{{"name", QString::fromUtf8(name)}, {"sets", sets}, {"reps", QString::fromUtf8(reps)}, {"rest", rest}};
}

// The name also serves as the description. An alternative index above 0 marks a meal that can
// replace the main one of the same day and type.
QJsonObject demoMeal(int day, const char* type, const char* name, int kcal, int p, int c, int f, int alternative = 0) {
    return QJsonObject{{"day_of_week", day}, {"meal_type", type}, {"meal_name", QString::fromUtf8(name)},
                       {"calories", kcal}, {"protein", p}, {"carbs", c}, {"fat", f}, {"alternative_index", alternative},
                       {"description", QString::fromUtf8(name)}};
}

// What the trainer shares with the demo client: a workout, his weekly split,
// a diet and one of his community posts, each a card in the chat.
void demoSharedCards(FakeChat& chat, const QString& conversation) {
    // Five entries but six exercises, since the superset holds two, which fits the text of the
    // card below. The first of the pair has a rest of 0, so it leads straight into the second.
    const QJsonArray upper{demoExercise("Panca piana con bilanciere", 4, "6-8", 120),
                           QJsonObject{{"type", "superset"},
                                       {"items", QJsonArray{demoExercise("Rematore con manubrio", 3, "10", 0),
                                                            demoExercise("Alzate laterali", 3, "12-15", 60)}}},
                           demoExercise("Military press", 3, "8", 90), demoExercise("Trazioni assistite", 3, "8-10", 90),
                           demoExercise("Plank", 3, "45\"", 45)};
    const QJsonObject workoutPreview{{"kind", "workout"},   {"title", "Upper body forza"}, {"difficulty", "Intermedio"},
                                     {"duration", 55},      {"exercises", upper},
                                     {"image_url", demoMediaPath(QStringLiteral("chat-squat-giulia.jpg"))}};
    const QJsonObject w = chat.post(conversation, kWhoMarco,
                                    QJsonObject{{"content", "Upper body forza\n6 esercizi · 55 min"},
                                                {"media_type", "workout"},
                                                {"file_url", "kalvo://workout/tw-demo-upper"}},
                                    170);
    // The preview can be set only after the post, because the message gets its id when it is
    // stored.
    chat.setAttachmentPreview(idText(w.value(QLatin1String("id"))), workoutPreview);

    const QJsonArray lower{demoExercise("Squat con bilanciere", 4, "6", 150), demoExercise("Stacco rumeno", 3, "8-10", 120),
                           demoExercise("Affondi camminati", 3, "12", 90), demoExercise("Hip thrust", 4, "10", 90)};
    // Without a title the day is a rest day and has neither a workout nor exercises.
    const auto day = [](const char* label, const char* title, const QJsonArray& exercises) {
        QJsonObject d{{"day_label", QString::fromUtf8(label)}, {"day_name", QString::fromUtf8(label)}, {"is_rest", title == nullptr}};
        if (title) {
            d.insert(QStringLiteral("workout_title"), QString::fromUtf8(title));
            d.insert(QStringLiteral("exercises"), exercises);
        }
        return d;
    };
    // Monday, Wednesday, Friday and Saturday have a workout; the number of days per week written
    // below has to match these four.
    const QJsonArray days{day("Lunedì", "Upper body forza", upper), day("Martedì", nullptr, {}),
                          day("Mercoledì", "Lower body", lower),     day("Giovedì", nullptr, {}),
                          day("Venerdì", "Upper body forza", upper), day("Sabato", "Lower body", lower),
                          day("Domenica", nullptr, {})};
    const QJsonObject splitPreview{{"kind", "split"}, {"name", "Forza 4 giorni"}, {"days_per_week", 4}, {"days", days}};
    const QJsonObject sp = chat.post(conversation, kWhoMarco,
                                     QJsonObject{{"content", "Forza 4 giorni\n4 allenamenti a settimana"},
                                                 {"media_type", "split"},
                                                 {"file_url", "kalvo://split/ts-demo-forza"}},
                                     168);

    chat.setAttachmentPreview(idText(sp.value(QLatin1String("id"))), splitPreview);
    QJsonArray meals;
    // Six full days, 0 to 5; the seventh is added after the loop as a free day. The five meals of
    // a day add up to the totals of the preview: 420 + 190 + 620 + 210 + 560 = 2000 kcal.
    for (int d = 0; d < 6; ++d) {
        meals.append(demoMeal(d, "colazione", d % 2 ? "Yogurt greco, avena e frutti di bosco" : "Pane integrale, ricotta e miele", 420, 28, 52, 10));
        meals.append(demoMeal(d, "spuntino_mattina", "Mela e mandorle", 190, 5, 22, 9));
        // Lunch repeats every three days and breakfast and dinner every two: day 4 has 4 % 3 = 1,
        // the rice, and 4 % 2 = 0, the bread.
        meals.append(demoMeal(d, "pranzo", d % 3 == 0 ? "Pasta al pomodoro e tonno" : (d % 3 == 1 ? "Riso basmati con pollo e zucchine" : "Farro con ceci e verdure grigliate"),
                              620, 38, 78, 14));
        meals.append(demoMeal(d, "spuntino_pomeriggio", "Parmigiano e gallette di riso", 210, 14, 20, 8));
        meals.append(demoMeal(d, "cena", d % 2 ? "Salmone al forno con patate" : "Frittata di albumi e spinaci, pane di segale", 560, 42, 45, 20));
    }
    // A second choice for the dinner of day 2, with index 1; it is not part of the daily total.
    meals.append(demoMeal(2, "cena", "Merluzzo in umido con polenta", 540, 40, 55, 14, 1));
    meals.append(QJsonObject{{"day_of_week", 6}, {"meal_type", "free_day"}});
    // Protein, carbohydrates and fat are daily sums as well, for example 28 + 5 + 38 + 14 + 42 =
    // 127. A change to a meal above means changing them and the text of the message.
    const QJsonObject dietPreview{{"kind", "diet"},  {"name", "Ricomposizione 2000"}, {"source_name", "Marco Bianchi"},
                                  {"calories", 2000}, {"protein", 127},            {"carbs", 217},
                                  {"fat", 61},        {"meals", meals}};
    const QJsonObject dm = chat.post(conversation, kWhoMarco,
                                     QJsonObject{{"content", "Dieta di Marco Bianchi\n2000 kcal · P127 C217 G61"},
                                                 {"media_type", "diet"},
                                                 {"file_url", QString(QStringLiteral("kalvo://diet/") + kWhoMarco)}},
                                     165);
    chat.setAttachmentPreview(idText(dm.value(QLatin1String("id"))), dietPreview);
    chat.post(conversation, kWhoMarco,
              QJsonObject{{"content", "Questa settimana provali entrambi, poi mi dici come ti trovi"}}, 164);
    // No preview is set for this card; the like route takes the post's id, p-103, from its link.
    chat.post(conversation, kWhoMarco,
              QJsonObject{{"content", "Post di demo.trainer: Consiglio della settimana: nello stacco rumeno tieni il bilanciere attaccato…"},
                          {"media_type", "post"},
                          {"file_url", "kalvo://post/p-103"}},
              150);
}

}  // namespace

// The order matters. People come before the messages, because store copies the sender's name and
// picture into each one, and the unread counts come after the posts of their chat.
void FakeChat::loadDemoData() {
    const auto person = [this](const QString& id, const char* username, const char* name, const char* picture) {
        addPerson({id, QString::fromLatin1(username), QString::fromUtf8(name),
                   picture ? demoMediaPath(QString::fromLatin1(picture)) : QString(), QString(), QString()});
    };
    // The demo accounts wear their account's picture.
    const auto account = [this](const QString& id, const char* username, const char* name) {
        addPerson({id, QString::fromLatin1(username), QString::fromUtf8(name), demoAvatarOf(QString::fromLatin1(username)), QString(),
                   QString()});
    };
    account(kWhoGiulia, "demo.client", "Giulia Rossi");
    account(kWhoMarco, "demo.trainer", "Marco Bianchi");
    account(kWhoFrancesca, "demo.nutri", "Francesca Ferrari");
    account(kWhoLucaRomano, "demo.staff", "Luca Romano");
    account(kWhoAlessandro, "demo.owner", "Alessandro Ricci");
    person(kWhoSara, "sara.milano", "Sara Conti", "avatar-sara.jpg");
    person(kWhoLucaMoretti, "luca.milano", "Luca Moretti", "avatar-luca.jpg");
    person(kWhoElena, "elena.torino", "Elena Greco", "avatar-elena.jpg");
    // Must follow the calls above, since adding a person replaces the whole entry and would wipe
    // these fields.
    d->people[kWhoSara].bio = QStringLiteral("Sala pesi alle 6:30, poi ufficio. Obiettivo: 100 kg di stacco entro l'estate 🏋️‍♀️");
    d->people[kWhoSara].role = QStringLiteral("client");
    d->people[kWhoLucaMoretti].bio = QStringLiteral("Runner della domenica, mezza maratona a marzo.");
    d->people[kWhoLucaMoretti].role = QStringLiteral("client");
    d->people[kWhoElena].role = QStringLiteral("client");
    d->people[kWhoMarco].bio = QStringLiteral("Personal trainer, forza e ricomposizione corporea. Corsi di Cross Training il giovedì.");
    d->people[kWhoMarco].role = QStringLiteral("trainer");
    d->people[kWhoFrancesca].bio = QStringLiteral("Biologa nutrizionista. Piani alimentari per chi si allena.");
    d->people[kWhoFrancesca].role = QStringLiteral("nutritionist");
    addFriends(kWhoGiulia, kWhoSara);
    addFriends(kWhoGiulia, kWhoLucaMoretti);
    addFriends(kWhoGiulia, kWhoMarco);
    // One request each way: Chiara asks Giulia, Giulia asked Matteo.
    // The other regulars of the Milan gym (the leaderboard's people).
    const char* const regulars[][3] = {{"g1-m3", "chiara.milano", "Chiara Esposito"}, {"m-101", "matteo.colombo", "Matteo Colombo"},
                                       {"g1-m5", "francesca.ricci", "Francesca Ricci"}, {"g1-m6", "davide.sartori", "Davide Sartori"},
                                       {"g1-m7", "elena.villa", "Elena Villa"},         {"g1-m8", "alessio.bruno", "Alessio Bruno"},
                                       {"g1-m9", "martina.gallo", "Martina Gallo"},     {"g1-m10", "simone.costa", "Simone Costa"},
                                       {"g1-m11", "giorgia.fontana", "Giorgia Fontana"}};
    // The null picture becomes an empty text, which the routes send as null or leave out.
    for (const auto& r : regulars) person(QString::fromLatin1(r[0]), r[1], r[2], nullptr);
    d->friendRequests.append({d->nextFriendRequest++, QStringLiteral("g1-m3"), kWhoGiulia,
                              QStringLiteral("Ciao Giulia! Ci vediamo sempre a yoga il mercoledì 🙂")});
    d->friendRequests.append({d->nextFriendRequest++, kWhoGiulia, QStringLiteral("m-101"), QString()});
    // Used only once scripted answers are switched on. People without lines here get the two
    // default ones from scheduleAnswer.
    d->answers[kWhoMarco].lines = {QStringLiteral("Ricevuto! Domani allora aumentiamo un po' il carico sullo squat 💪"),
                                QStringLiteral("Perfetto, ne parliamo a fine allenamento."), QStringLiteral("👍")};
    d->answers[kWhoSara].lines = {QStringLiteral("Ahah sì! Ci vediamo in sala 😄"), QStringLiteral("Ok, a domani!")};
    d->answers[kWhoFrancesca].lines = {QStringLiteral("Grazie, lo guardo e ti rispondo entro stasera.")};

    using Fields = QJsonObject;
    const auto text = [](const char* s) { return Fields{{"content", QString::fromUtf8(s)}}; };
    // Changes only the messages posted before the call, so what is added to the chat afterwards
    // stays unread.
    const auto seen = [this](const QString& conversationId) {
        // Everything so far was delivered and read by both sides.
        if (Impl::Conversation* c = d->find(conversationId))
            for (QJsonObject& m : c->messages) {
                m.insert(QStringLiteral("_read_by_other"), true);
                // Delivery is set to the time of sending, so the times in the history stay in
                // order and none of them is the current time.
                m.insert(QStringLiteral("delivered_at"), m.value(QLatin1String("created_at")));
            }
    };
    const auto react = [this](const QString& conversationId, const QJsonObject& message, const QString& user,
                              const char* emoji) {
        // Appends directly, without the route's replacing of an earlier reaction and without
        // frames, so a user should react only once to a message here.
        if (Impl::Conversation* c = d->find(conversationId))
            c->reactions[idText(message.value(QLatin1String("id")))].append({user, QString::fromUtf8(emoji)});
    };

    // The client and her trainer: every kind of message over four days.
    const QString trainerChat = conversationBetween(kWhoGiulia, kWhoMarco, QStringLiteral("c-11"));
    // The last argument is in minutes: 4320 is three days ago. It has to fall from post to post
    // within a chat, because the list is not sorted.
    post(trainerChat, kWhoMarco, text("Ciao Giulia! Ti ho preparato la scheda nuova, la trovi qui sotto."), 4320);
    // The file's address leads to the PDF route above, which makes the document from its name, so
    // no file is needed.
    post(trainerChat, kWhoMarco,
         Fields{{"content", QStringLiteral("Scheda forza - settimane 1-4.pdf")},
                {"media_type", "document"},
                {"file_url", "/media/chat/scheda-forza-settimane-1-4.pdf"},
                {"mime_type", "application/pdf"},
                {"file_size", 182400}},
         4319);
    post(trainerChat, kWhoGiulia, text("Grazie mille! La guardo stasera 🙏"), 4300);
    // Kept because the reply that follows needs its id. The quoted message has to be in the chat
    // already, or the reply would carry no reply_to.
    const QJsonObject photo = post(trainerChat, kWhoGiulia,
                                   Fields{{"content", QStringLiteral("Com'è la posizione?")},
                                          {"media_type", "image"},
                                          {"file_url", demoMediaPath(QStringLiteral("chat-squat-giulia.jpg"))}},
                                   2890);
    const QJsonObject answer =
        post(trainerChat, kWhoMarco,
             Fields{{"content", QStringLiteral("Schiena perfetta, scendi ancora un paio di centimetri 👌")},
                    {"reply_to_message_id", photo.value(QLatin1String("id"))}},
             2880);
    react(trainerChat, answer, kWhoGiulia, "❤️");
    post(trainerChat, kWhoMarco,
         Fields{{"content", QStringLiteral("Gli affondi si fanno così, guarda il ginocchio")},
                {"media_type", "video"},
                {"file_url", demoMediaPath(QStringLiteral("chat-affondi.y4m"))},
                {"duration", 18}},
         2875);
    // Has no content of its own: store adds an empty one, and the preview then shows the label for
    // voice messages.
    post(trainerChat, kWhoGiulia,
         Fields{{"media_type", "voice"},
                {"file_url", demoMediaPath(QStringLiteral("vocale-giulia-124.wav"))},
                {"mime_type", "audio/wav"},
                {"duration", 12.4},
                {"file_size", 396844}},
         2860);
    post(trainerChat, kWhoMarco, text("Per la dieta scrivi a Francesca, ti passo il suo contatto"), 1502);
    // For a contact the content is the shared person's name, and the link carries the id.
    post(trainerChat, kWhoMarco,
         Fields{{"content", QStringLiteral("Francesca Ferrari")},
                {"media_type", "contact"},
                {"file_url", QString(QStringLiteral("kalvo://user/") + kWhoFrancesca)}},
         1500);
    post(trainerChat, kWhoGiulia,
         Fields{{"media_type", "gif"}, {"file_url", demoMediaPath(QStringLiteral("gif-evviva.png"))}}, 1490);
    post(trainerChat, kWhoGiulia, text("💪"), 1480);
    const QJsonObject workout =
        post(trainerChat, kWhoGiulia, text("Fatto l'allenamento di stamattina: squat 4x6 a 60 kg!"), 180);
    react(trainerChat, workout, kWhoMarco, "🔥");
    // The cards are dated 170 to 150 minutes ago, which puts them between the post before, at 180,
    // and the one after, at 20. They come before the call to seen, so they count as read.
    demoSharedCards(*this, trainerChat);
    seen(trainerChat);
    // This sticker and the text after it come after the call to seen, so they are the two unread
    // messages counted below.
    post(trainerChat, kWhoMarco,
         Fields{{"media_type", "sticker"}, {"file_url", demoMediaPath(QStringLiteral("sticker-applausi.png"))}}, 20);
    post(trainerChat, kWhoMarco, text("Ottimo lavoro oggi, domani scarico!"), 15);
    // Posts dated in the past do not raise the count, so it is set by hand and has to match the
    // posts left unread.
    setUnread(trainerChat, kWhoGiulia, 2);

    const QString nutritionChat = conversationBetween(kWhoGiulia, kWhoFrancesca, QStringLiteral("c-12"));
    post(nutritionChat, kWhoFrancesca, text("Ciao Giulia, ho visto il diario alimentare di questa settimana 👏"), 1570);
    post(nutritionChat, kWhoGiulia, text("Posso sostituire il salmone con il tonno?"), 1555);
    post(nutritionChat, kWhoFrancesca, text("Certo, stessa grammatura. Ti ho aggiornato il piano della settimana"), 1530);
    seen(nutritionChat);

    const QString friendChat = conversationBetween(kWhoGiulia, kWhoSara, QStringLiteral("c-13"));
    post(friendChat, kWhoSara, text("Domani alle 6:30 ci sei?"), 200);
    post(friendChat, kWhoGiulia, text("Certo! Porto io le fasce"), 190);
    post(friendChat, kWhoSara, text("😂👍"), 185);
    seen(friendChat);

    const QString request = conversationBetween(kWhoElena, kWhoGiulia, QStringLiteral("c-14"));
    // Stored although the two are not friends, since post skips the request rules; the request is
    // opened separately right after.
    post(request, kWhoElena, text("Ciao! Ti ho vista al corso di Cross Training, ti va di allenarci insieme qualche volta?"), 95);
    openRequest(request, kWhoElena);
    setUnread(request, kWhoGiulia, 1);

    // The trainer's other clients, the staff and the owner.
    const QString sara = conversationBetween(kWhoMarco, kWhoSara, QStringLiteral("c-21"));
    post(sara, kWhoMarco, text("Ciao Sara, venerdì alle 18 confermato?"), 1600);
    post(sara, kWhoSara, text("Posso spostare la sessione di venerdì?"), 240);
    // Stands for the one message at the end of this chat that the trainer has not read.
    setUnread(sara, kWhoMarco, 1);
    const QString luca = conversationBetween(kWhoMarco, kWhoLucaMoretti, QStringLiteral("c-22"));
    post(luca, kWhoLucaMoretti, text("Fatto il test sui 5 km: 24:10"), 1700);
    seen(luca);
    const QString desk = conversationBetween(kWhoLucaRomano, kWhoAlessandro, QStringLiteral("c-31"));
    post(desk, kWhoAlessandro, text("Ricordati di chiudere la cassa alle 21"), 100);
    post(desk, kWhoLucaRomano, text("Tornelli ok, il lettore 2 è ripartito"), 96);
    seen(desk);
    const QString courses = conversationBetween(kWhoAlessandro, kWhoMarco, QStringLiteral("c-32"));
    post(courses, kWhoMarco, text("Ciao Alessandro, ti aggiorno sui corsi"), 1460);
    post(courses, kWhoMarco, text("Il corso di functional del giovedì è pieno"), 1450);
    // Both messages of this chat are unread: there is no call to seen for it, and the count
    // matches the two posts.
    setUnread(courses, kWhoAlessandro, 2);
}

}  // namespace fake

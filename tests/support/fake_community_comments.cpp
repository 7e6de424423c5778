// A post's comments on the fake backend: the list, a new comment (text,
// image or sticker, a reply, an idempotency key that answers the first
// comment again, the known handles it mentions), likes, deletion by the
// author only, and reports.
#include "support/fake_community_demo.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace fake::community_demo {

// Serves a post's comments out of the CommunityState that the route handlers hold by shared
// pointer, so what one handler changes the next request sees. Reads and new comments go through
// the post's id, while likes, deletions and reports carry only a comment id and search the lists
// of every post for it. Comments leave in one JSON shape, where empty texts and a parent id of 0
// become null and the like count is a stored base plus the accounts in likedBy. New comments also
// resolve handles against the gym's accounts and the known authors.
QJsonObject commentJson(const Comment& c, const QString& viewer) {
    const QJsonValue avatar = c.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(c.avatar));
    return {{"id", c.id},
            {"author_id", c.authorId},
            {"author_username", c.username},
            {"author_role", c.role},
            {"author_gym_id", c.gymId.isEmpty() ? QJsonValue() : QJsonValue(c.gymId)},
            {"author_profile_picture", avatar},
            {"parent_comment_id", c.parentId > 0 ? QJsonValue(c.parentId) : QJsonValue()},
            {"is_liked_by_me", c.likedBy.contains(viewer)},
            {"media_type", c.mediaType.isEmpty() ? QJsonValue() : QJsonValue(c.mediaType)},
            {"file_url", c.fileUrl.isEmpty() ? QJsonValue() : QJsonValue(c.fileUrl)},
            {"user_id", c.authorId},
            {"username", c.username},
            {"name", c.name},
            {"content", c.content},
            {"like_count", c.likeCount + int(c.likedBy.size())},
            {"created_at", c.createdAt}};
}

// The comment with this id, and the post it belongs to.
Comment* findComment(CommunityState& s, qint64 id, QString* postId = nullptr) {
    // Walks the comments of every post, because callers have only the comment's id. The result
    // points into the stored list, so changes through it last, but it must not be used after that
    // list is altered.
    for (auto it = s.comments.begin(); it != s.comments.end(); ++it)
        for (Comment& c : it.value())
            if (c.id == id) {
                if (postId) *postId = it.key();
                return &c;
            }
    return nullptr;
}

// The known handles a text mentions ("@name", lower case, each once).
QJsonArray resolvedMentions(const QString& text, FakeGym& gym) {
    static const QRegularExpression handle(
        QStringLiteral("(?<![A-Za-z0-9_@])@([A-Za-z0-9_](?:[A-Za-z0-9_]|\\.(?=[A-Za-z0-9_])){1,29})"));
    QJsonArray out;
    QSet<QString> seen;
    for (auto it = handle.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        // Names are compared after lowering, so "@Anna @anna" is looked up once and listed at most
        // once.
        if (seen.contains(name)) continue;
        seen.insert(name);
        bool known = gym.account(name) != nullptr || name == QLatin1String("marco_pt");  // the trainer's handle in posts
        for (const Author& a : knownAuthors()) known = known || a.username == name;
        if (known) out.append(name);
    }
    return out;
}

// The base of the image addresses follows the Host header, so a client gets back the host and port
// it called. Without that header the address has no port.
QString commentOrigin(const RecordedRequest& request) {
    return QStringLiteral("http://") + QString::fromLatin1(request.header("host").value_or("127.0.0.1"));
}

void addCommunityCommentRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/community/posts/:id/comments", [s](const GymCall& call) {
        if (!findPost(*s, call.param("id"))) return notFound();
        QJsonArray comments;
        // value() gives an empty list for a post without comments and adds no entry to the state.
        const QList<Comment> all = s->comments.value(call.param("id"));
        const int limit = queryInt(call, "limit", 20, 200);
        for (int i = 0; i < std::min<qsizetype>(limit, all.size()); ++i)
            comments.append(commentJson(all.at(i), viewerOf(call)));
        // The total counts all comments, not just those sent: with 25 stored and no limit in the
        // query, 20 are listed and the total is 25.
        return Reply::json(QJsonObject{{"comments", comments}, {"total", int(all.size())}});
    });
    gym.route("POST", "/api/community/posts/:id/comments", [s, &gym](const GymCall& call) {
        const QString postId = call.param("id");
        if (!findPost(*s, postId)) return notFound();
        if (unverified(call)) return emailNotVerified();
        const QJsonObject body = call.request.jsonObject();
        const QString key = body.value("idempotency_key").toString();
        // A repeated key gets the stored answer with 200 instead of 201, and nothing is appended.
        // This comes before the content checks, so the body of the repeat is not examined. The
        // answer is as it was at creation, without later likes.
        if (!key.isEmpty() && s->commentsByKey.contains(key)) return Reply::json(s->commentsByKey.value(key), 200);
        const QString content = body.value("content").toString().trimmed();
        const QString mediaType = body.value("media_type").toString();
        QString fileUrl = body.value("file_url").toString();
        const QString objectPath = body.value("image_object_path").toString();
        // For an image, an uploaded object's path takes precedence over any file_url in the body.
        if (mediaType == QLatin1String("image") && !objectPath.isEmpty())
            fileUrl = commentOrigin(call.request) + QStringLiteral("/storage/v1/object/public/community/") + objectPath;
        // Media needs both a type and an address. With only one of them a comment with text is
        // still stored, without media, and one without text is refused.
        const bool hasMedia = !mediaType.isEmpty() && !fileUrl.isEmpty();
        if (content.isEmpty() && !hasMedia) return Reply::detail(400, QStringLiteral("Il commento è vuoto"));
        // The length is measured after trimming, in UTF-16 units: 1000 passes and 1001 is refused.
        // Refusals return before an id is taken or the key is stored, so a corrected retry with
        // the same key works.
        if (content.size() > 1000) return Reply::detail(400, QStringLiteral("Il commento è troppo lungo"));
        Comment c;
        c.id = s->nextComment++;
        c.authorId = call.account->userId;
        c.username = call.account->username;
        c.name = call.account->fullName();
        c.role = call.account->role;
        // Only known authors have a picture to copy; for other accounts the avatar stays unset.
        for (const Author& a : knownAuthors())
            if (a.id == c.authorId) c.avatar = a.avatar;
        c.content = content;
        c.createdAt = core::currentDateTimeUtc().toString(Qt::ISODate);
        // 0 stands for a comment that is not a reply, and commentJson turns it into null.
        c.parentId = body.value("parent_comment_id").toInteger(0);
        if (hasMedia) {
            c.mediaType = mediaType;
            c.fileUrl = fileUrl;
        }
        s->comments[postId].append(c);
        QJsonObject answer = commentJson(c, viewerOf(call));
        answer.insert("resolved_mentions", resolvedMentions(content, gym));
        // Stored after the mentions are added, so that a repeat gets them too.
        if (!key.isEmpty()) s->commentsByKey.insert(key, answer);
        return Reply::json(answer, 201);
    });
    gym.route("POST", "/api/community/comments/:id/like", [s](const GymCall& call) {
        Comment* c = findComment(*s, call.param("id").toLongLong());
        if (!c) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        if (unverified(call)) return emailNotVerified();
        // The body names the wanted state rather than toggling it, so sending the same request
        // twice changes nothing. A missing "liked" reads as false and takes the like away.
        if (call.request.jsonObject().value("liked").toBool()) {
            c->likedBy.insert(viewerOf(call));
        } else {
            c->likedBy.remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"liked", c->likedBy.contains(viewerOf(call))},
                                       {"like_count", c->likeCount + int(c->likedBy.size())}});
    });
    gym.route("DELETE", "/api/community/comments/:id", [s](const GymCall& call) {
        QString postId;
        const Comment* c = findComment(*s, call.param("id").toLongLong(), &postId);
        if (!c) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        if (c->authorId != viewerOf(call)) return Reply::detail(403, QStringLiteral("Puoi eliminare solo i tuoi commenti"));
        // The id is copied first because c points into the list that removeIf is about to change.
        const qint64 id = c->id;
        s->comments[postId].removeIf([id](const Comment& each) { return each.id == id; });
        return Reply::empty(204);
    });
    // A report only checks that the comment exists; nothing is written to the state.
    gym.route("POST", "/api/comments/:id/report", [s](const GymCall& call) {
        if (!findComment(*s, call.param("id").toLongLong())) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        return Reply::json(QJsonObject{{"reported", true}}, 201);
    });
}

}  // namespace fake::community_demo

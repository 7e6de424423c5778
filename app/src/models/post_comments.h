#pragma once
// The comments of a post as the comment views read them: integer ids, the
// one-level threading of replies, which comments are the viewer's and which
// are on the server at all, the placeholder shown while a comment is being
// sent, and the mentions of a sent text that the server did not deliver.
//
// Comments stay JSON maps (the backend's keys); a placeholder carries the
// negative id of its moment of sending and the author "me". The picture of
// a placeholder still uploading is kept by the views beside the map, never
// inside it.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QDateTime;

namespace comments {

// A whole number id: a JSON number without a fraction, or a text of digits
// (with an optional "-"). None for anything else.
std::optional<qint64> intId(const QJsonValue& value);
// The comment's "id" as a whole number.
std::optional<qint64> commentId(const QJsonObject& comment);
// "parent_comment_id" when it is a whole number above 0 (a reply); none for a top-level comment.
std::optional<qint64> parentId(const QJsonObject& comment);

// The author id of a comment that is still being sent from this device.
inline constexpr const char* kOwnPlaceholderAuthor = "me";

// The viewer wrote the comment: its "author_id" (as text) is the viewer's
// id, or it is the viewer's own placeholder ("me").
bool isMine(const QJsonObject& comment, const QString& viewerId);
// The comment exists on the server (an id above 0): only such a comment can
// be liked, deleted, reported, answered or its author blocked.
bool isPublished(const QJsonObject& comment);

// One row of the threaded list: the comment at `index` of the input list.
struct ThreadedEntry {
    int index = 0;
    bool isReply = false;
    int replyCount = 0;
    bool operator==(const ThreadedEntry&) const = default;
};
// Comments one level deep. Comments without a parent are top-level in list
// order; replies are grouped by parent id (groups in the order their parent
// ids first appear, replies in list order). A group whose parent is not a
// top-level comment (not loaded, deleted, itself a reply) is appended to the
// top-level comments as it is, so a reply to a reply shows as a top-level
// comment after the others. Each top-level comment carries the size of the
// group attached under it and, when its id is in `expanded`, is followed by
// that group's replies.
QList<ThreadedEntry> threadComments(const QList<QJsonObject>& comments, const QSet<qint64>& expanded);

// The toggle under a comment with replies: "Nascondi risposte" when
// expanded, "Mostra 1 risposta", "Mostra {n} risposte" (translated).
QString repliesToggleLabel(int replyCount, bool expanded);

// What a placeholder needs to say.
struct PlaceholderInput {
    QString content;
    std::optional<qint64> parent;  // only ids above 0 count
    QString authorName;            // "Tu" (the page translates it, the sheet does not)
    std::optional<QString> mediaType;
    std::optional<QString> fileUrl;
};
// The comment shown while it is sent: "id" = minus nowMs, "author_id" "me",
// "created_at" = the local time without a zone, no likes.
QJsonObject placeholder(const PlaceholderInput& input, qint64 nowMs, const QDateTime& nowLocal);

// The @handles of a text (mention rule of the post texts), lower case, each once, in order.
QStringList mentionedHandles(const QString& text);
// The handles of a sent text the reply's "resolved_mentions" does not name,
// leaving out the own username, sorted by character code. Empty without a
// reply, without a "resolved_mentions" list or when every handle was delivered.
QStringList undeliveredMentions(const QString& text, const std::optional<QJsonObject>& reply,
                                const std::optional<QString>& ownUsername);
// "Menzione non inviata a @a" / "Menzioni non inviate a @a, @b" (translated); empty for no handle.
QString undeliveredMentionsNotice(const QStringList& handles);

}  // namespace comments

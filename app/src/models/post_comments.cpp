#include "models/post_comments.h"

#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace comments {

namespace {

using L1 = QLatin1StringView;

bool commentsAllDigits(const QString& text) {
    const qsizetype from = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // At most 18 digits are accepted, so toLongLong in intId cannot overflow; an empty text or a
    // lone "-" fails the first test.
    if (text.size() <= from || text.size() - from > 18) return false;
    // isDigit also accepts digits of other scripts, so the second test limits the text to ASCII.
    for (qsizetype i = from; i < text.size(); ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7F) return false;
    return true;
}

}  // namespace

std::optional<qint64> intId(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The 9.0e15 limit lies just below 2^53, where a double still holds each whole number
        // exactly; beyond it two different ids could read as the same one.
        if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9.0e15) return std::nullopt;
        return qint64(d);
    }
    if (value.isString() && commentsAllDigits(value.toString())) return value.toString().toLongLong();
    return std::nullopt;
}

std::optional<qint64> commentId(const QJsonObject& comment) { return intId(comment.value(L1("id"))); }

std::optional<qint64> parentId(const QJsonObject& comment) {
    const std::optional<qint64> parent = intId(comment.value(L1("parent_comment_id")));
    if (parent && *parent > 0) return parent;
    return std::nullopt;
}

bool isMine(const QJsonObject& comment, const QString& viewerId) {
    const QString author = posts::idText(comment.value(L1("author_id")));
    // Tested before the viewer id, so a comment still being sent counts as the viewer's even when
    // viewerId is empty. Below, an empty author does not match an empty viewerId.
    if (author == QLatin1StringView(kOwnPlaceholderAuthor)) return true;
    return !author.isEmpty() && author == viewerId;
}

bool isPublished(const QJsonObject& comment) {
    const std::optional<qint64> id = commentId(comment);
    return id && *id > 0;
}

// Works in three passes: split the list into top-level comments and reply groups, attach each
// group or move its members to the top level, then write the rows. Ids 1, 2 (parent 1) and 3
// (parent 1) give one row with replyCount 2, or three rows when 1 is in `expanded`.
QList<ThreadedEntry> threadComments(const QList<QJsonObject>& comments, const QSet<qint64>& expanded) {
    const int n = int(comments.size());
    std::vector<std::optional<qint64>> ids(static_cast<size_t>(n));
    QList<int> top;
    top.reserve(n);
    struct Group {
        qint64 parent;
        QList<int> members;
    };
    // Groups live in a list because a QHash has no stable order; groupIndex only maps a parent id
    // to its position in that list.
    QList<Group> groups;
    QHash<qint64, int> groupIndex;
    for (int i = 0; i < n; ++i) {
        const QJsonObject& c = comments.at(i);
        ids[size_t(i)] = commentId(c);
        if (const std::optional<qint64> parent = parentId(c)) {
            auto it = groupIndex.constFind(*parent);
            if (it == groupIndex.constEnd()) {
                groupIndex.insert(*parent, int(groups.size()));
                groups.append(Group{*parent, {i}});
            } else {
                groups[*it].members.append(i);
            }
        } else {
            top.append(i);
        }
    }
    QSet<qint64> topIds;
    topIds.reserve(top.size());
    for (int i : std::as_const(top))
        if (ids[size_t(i)]) topIds.insert(*ids[size_t(i)]);
    // A group under a top-level comment stays with it; any other joins the top level.
    QHash<qint64, int> attached;
    for (int g = 0; g < groups.size(); ++g) {
        const Group& group = groups.at(g);
        if (topIds.contains(group.parent)) {
            attached.insert(group.parent, g);
            continue;
        }
        for (int i : group.members) {
            top.append(i);
            // Members moved to the top level can be parents for later groups. With 2 (parent 9)
            // and then 3 (parent 2), group 9 is handled first and puts 2 at the top, so group 2
            // attaches under it. Groups already handled are not looked at again.
            if (ids[size_t(i)]) topIds.insert(*ids[size_t(i)]);
        }
    }
    QList<ThreadedEntry> out;
    out.reserve(n);
    for (int i : std::as_const(top)) {
        const std::optional<qint64>& id = ids[size_t(i)];
        const int g = id ? attached.value(*id, -1) : -1;
        // The count is filled in for collapsed comments too, since the toggle label needs it while
        // the replies have no rows.
        out.append(ThreadedEntry{i, false, g >= 0 ? int(groups.at(g).members.size()) : 0});
        // The order of the tests matters: g >= 0 implies that the id exists, so *id is read only
        // when it is set.
        if (g < 0 || !expanded.contains(*id)) continue;
        for (int r : groups.at(g).members) out.append(ThreadedEntry{r, true, 0});
    }
    return out;
}

QString repliesToggleLabel(int replyCount, bool expanded) {
    if (expanded) return AppLang::t(QStringLiteral("Nascondi risposte"));
    if (replyCount == 1) return AppLang::t(QStringLiteral("Mostra 1 risposta"));
    return AppLang::tArgs(QStringLiteral("Mostra {n} risposte"), {{QStringLiteral("n"), replyCount}});
}

QJsonObject placeholder(const PlaceholderInput& input, qint64 nowMs, const QDateTime& nowLocal) {
    const std::optional<qint64> parent = input.parent && *input.parent > 0 ? input.parent : std::nullopt;
    // The local time with its offset, so that every reader of server times finds the same moment.
    const QDateTime at = nowLocal.toOffsetFromUtc(nowLocal.offsetFromUtc());
    // nowMs 1700000000000 gives id -1700000000000, within what intId accepts, so commentId reads
    // it back while isPublished is false. Two placeholders made in the same millisecond share an
    // id.
    QJsonObject c{{"id", double(-nowMs)},
                  {"parent_comment_id", parent ? QJsonValue(double(*parent)) : QJsonValue()},
                  {"content", input.content},
                  {"author_id", QString::fromLatin1(kOwnPlaceholderAuthor)},
                  {"author_username", input.authorName},
                  {"author_profile_picture", QJsonValue()},
                  {"created_at", at.toString(Qt::ISODate)},
                  {"like_count", 0},
                  {"is_liked_by_me", false}};
    // The media keys are left out altogether when unset, unlike the parent and the picture, which
    // are present as null.
    if (input.mediaType) c.insert(QStringLiteral("media_type"), *input.mediaType);
    if (input.fileUrl) c.insert(QStringLiteral("file_url"), *input.fileUrl);
    return c;
}

QStringList mentionedHandles(const QString& text) {
    QStringList out;
    QRegularExpressionMatchIterator it = community_rules::mentionRegex().globalMatch(text);
    while (it.hasNext()) {
        const QString handle = it.next().captured(1).toLower();
        if (!out.contains(handle)) out.append(handle);
    }
    return out;
}

QStringList undeliveredMentions(const QString& text, const std::optional<QJsonObject>& reply,
                                const std::optional<QString>& ownUsername) {
    if (!reply) return {};
    QStringList handles = mentionedHandles(text);
    // Handles are already lower case, so the own name must be lowered as well to match.
    if (ownUsername) handles.removeAll(ownUsername->toLower());
    const QJsonValue resolved = reply->value(L1("resolved_mentions"));
    // A "resolved_mentions" that is not a list says nothing about delivery, so no handle is
    // reported; an empty list reports every handle left. With "@Anna @bob" and ["anna"] the result
    // is "bob".
    if (handles.isEmpty() || !resolved.isArray()) return {};
    QSet<QString> delivered;
    for (const QJsonValue& v : resolved.toArray()) delivered.insert(v.toVariant().toString().toLower());
    QStringList out;
    for (const QString& h : std::as_const(handles))
        if (!delivered.contains(h)) out.append(h);
    std::sort(out.begin(), out.end());
    return out;
}

QString undeliveredMentionsNotice(const QStringList& handles) {
    if (handles.isEmpty()) return {};
    QStringList shown;
    for (const QString& h : handles) shown << QLatin1Char('@') + h;
    const QString italian = handles.size() == 1 ? QStringLiteral("Menzione non inviata a {h}")
                                                : QStringLiteral("Menzioni non inviate a {h}");
    return AppLang::tArgs(italian, {{QStringLiteral("h"), shown.join(QStringLiteral(", "))}});
}

}  // namespace comments

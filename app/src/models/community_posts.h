#pragma once
// Community posts and comments as the backend sends them: plain JSON maps
// with snake_case keys, read here with one set of rules so that every view
// agrees on them:
//  - ids (a post's "id", author ids, gym ids) may come as numbers or texts
//    and are compared as text everywhere;
//  - a flag is true only when the value is exactly the JSON true;
//  - a count is a whole number, 0 when missing or not numeric, and a count
//    changed here never goes below 0;
//  - a missing text is empty, a missing "post_type" is "text".
// Also the rules that decide who may manage a post, a post's images and the
// stand-in preview of an attached plan, and the two list operations the feed
// runs over whole pages (the stats patch merge and the re-applied flags).

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace posts {

// Any JSON id as text ("42" for the number 42); empty for null or missing.
QString idText(const QJsonValue& value);
// The post's (or comment's) "id" as text.
QString postId(const QJsonObject& post);
// True only for the JSON value true.
bool flag(const QJsonObject& item, QLatin1StringView key);
// A whole count: numbers and numeric texts; 0 otherwise. Never below 0.
int count(const QJsonObject& item, QLatin1StringView key);
// A text value; empty for anything that is not a text.
QString text(const QJsonObject& item, QLatin1StringView key);
// "post_type", "text" when missing or empty.
QString postType(const QJsonObject& post);

// The person who wrote the post is the user: "real_author_id" (or
// "author_id" when that is missing) as text equals the user id. False
// without a user.
bool isPostAuthor(const QJsonObject& post, const std::optional<QString>& userId);
// Whether the user may delete the post: its author; or, for a post published
// as a gym ("posted_as_gym", or "author_role" "gym"), a user whose id or brand
// gym ids (an owner's) hold the post's "gym_id".
bool canManagePost(const QJsonObject& post, const std::optional<QString>& userId, const QSet<QString>& brandGymIds);

// One picture of a post, in the order the post lists them.
struct PostImage {
    QString url;
    std::optional<QString> blurhash;
    bool operator==(const PostImage&) const = default;
};
// "image_url" (when a non-empty text) with "image_url_blurhash", then every
// entry of "additional_image_urls" that is a map with a non-empty "url".
QList<PostImage> imagesFromPost(const QJsonObject& post);

// The preview shown for a post that names a "source_type" without a
// "source_preview" map: {"type", "title", "subtitle", "icon"} (Italian texts;
// the card translates them).
QJsonObject fallbackPreview(const QString& sourceType);
// The post's attached plan: its "source_preview" map, else the fallback of
// a text "source_type", else none.
std::optional<QJsonObject> attachedPreview(const QJsonObject& post);
// The tag at the right of a post's author line: "PROMO", "EVENTO", "SFIDA";
// none for other types.
std::optional<QString> postTypeTag(const QString& postType);

// The post's (or comment's) "mentions" as lower-case username -> user id
// text; none when there is no usable entry.
std::optional<QHash<QString, QString>> mentionsOf(const QJsonObject& item);

// The ids of the posts whose mutation is in flight, by kind.
struct InFlightIds {
    QSet<QString> likes;
    QSet<QString> saves;
    QSet<QString> participations;
    bool empty() const { return likes.isEmpty() && saves.isEmpty() && participations.isEmpty(); }
};

// Puts every entry of the patch into each post whose id (as text) is the
// patch's "id" (as text), keeping the post's own "id". True when a post matched.
bool mergeStatsPatch(QList<QJsonObject>& posts, const QJsonObject& patch);
// A fresh first page with the local values of the posts whose mutation is in
// flight taken from their twins in the current list (likes: "is_liked_by_me"
// and "like_count"; saves: "is_saved_by_me"; participations:
// "is_participating" and "participant_count").
QList<QJsonObject> reapplyInFlight(const QList<QJsonObject>& fresh, const QList<QJsonObject>& current,
                                   const InFlightIds& inFlight);

}  // namespace posts

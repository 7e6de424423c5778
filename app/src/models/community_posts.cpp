/*
 * Reads post maps through one set of conversions and applies them to single posts and whole pages.
 * idText underlies the id comparisons, so 42 and "42" are the same post, author or gym; text and
 * flag feed the permission, image and preview rules. The readers leave their input untouched,
 * while mergeStatsPatch edits the caller's list in place and reapplyInFlight returns a new one. An
 * empty id means there is none, and the author, gym and patch checks refuse it as a match.
 */
#include "models/community_posts.h"

#include "core/json.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace posts {

QString idText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return json::textOf(value);
    if (value.isNull() || value.isUndefined()) return {};
    return json::textOf(value);
}

QString postId(const QJsonObject& post) { return idText(post.value(QLatin1StringView("id"))); }

bool flag(const QJsonObject& item, QLatin1StringView key) { return item.value(key) == QJsonValue(true); }

int count(const QJsonObject& item, QLatin1StringView key) {
    const QJsonValue v = item.value(key);
    double n = 0;
    if (v.isDouble()) {
        n = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        n = v.toString().trimmed().toDouble(&ok);
        if (!ok) n = 0;
    }
    if (!std::isfinite(n) || n <= 0) return 0;
    return json::clampToInt(n, 0, std::numeric_limits<int>::max());
}

QString text(const QJsonObject& item, QLatin1StringView key) {
    const QJsonValue v = item.value(key);
    return v.isString() ? v.toString() : QString();
}

QString postType(const QJsonObject& post) {
    const QString type = text(post, QLatin1StringView("post_type"));
    return type.isEmpty() ? QStringLiteral("text") : type;
}

bool isPostAuthor(const QJsonObject& post, const std::optional<QString>& userId) {
    if (!userId) return false;
    const QJsonValue real = post.value(QLatin1StringView("real_author_id"));
    // A null counts as missing here, but an empty text does not: it stays the chosen author and
    // the match fails. With real_author_id 7 and author_id 12, user "7" is the author and user
    // "12" is not.
    const QJsonValue author = (real.isUndefined() || real.isNull()) ? post.value(QLatin1StringView("author_id")) : real;
    const QString id = idText(author);
    return !id.isEmpty() && id == *userId;
}

bool canManagePost(const QJsonObject& post, const std::optional<QString>& userId, const QSet<QString>& brandGymIds) {
    if (isPostAuthor(post, userId)) return true;
    if (!userId) return false;
    const bool asGym = flag(post, QLatin1StringView("posted_as_gym")) ||
                       text(post, QLatin1StringView("author_role")) == QLatin1StringView("gym");
    if (!asGym) return false;
    const QString gym = idText(post.value(QLatin1StringView("gym_id")));
    // Needed before the comparison: an empty id would otherwise match an empty user id or an empty
    // entry in the brand's set.
    if (gym.isEmpty()) return false;
    return gym == *userId || brandGymIds.contains(gym);
}

// The main picture, when there is one, comes first. Repeated URLs are kept, and plain texts in the
// extra list are skipped because its elements must be maps.
QList<PostImage> imagesFromPost(const QJsonObject& post) {
    QList<PostImage> out;
    const QString first = text(post, QLatin1StringView("image_url"));
    if (!first.isEmpty()) {
        const QString hash = text(post, QLatin1StringView("image_url_blurhash"));
        out.append(PostImage{first, hash.isEmpty() ? std::nullopt : std::optional<QString>(hash)});
    }
    const QJsonValue more = post.value(QLatin1StringView("additional_image_urls"));
    if (!more.isArray()) return out;
    for (const QJsonValue& v : more.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject entry = v.toObject();
        const QString url = text(entry, QLatin1StringView("url"));
        if (url.isEmpty()) continue;
        const QString hash = text(entry, QLatin1StringView("blurhash"));
        out.append(PostImage{url, hash.isEmpty() ? std::nullopt : std::optional<QString>(hash)});
    }
    return out;
}

QJsonObject fallbackPreview(const QString& sourceType) {
    const QString forIt = QStringLiteral("Tocca per vederlo e salvarlo nei tuoi piani");
    if (sourceType == QLatin1StringView("split"))
        return {{"type", "split"}, {"title", "Split allegato"}, {"subtitle", forIt}, {"icon", "calendar_view_week"}};
    if (sourceType == QLatin1StringView("workout"))
        return {{"type", "workout"}, {"title", "Workout allegato"}, {"subtitle", forIt}, {"icon", "fitness_center"}};
    if (sourceType == QLatin1StringView("diet"))
        return {{"type", "diet"},
                {"title", "Dieta allegata"},
                {"subtitle", "Tocca per vederla e salvarla nei tuoi piani"},
                {"icon", "restaurant"}};
    // An unknown type is passed through under its own name, with an empty subtitle and no "icon"
    // key, so a reader of the preview has to cope without an icon.
    return {{"type", sourceType}, {"title", "Contenuto allegato"}, {"subtitle", ""}};
}

std::optional<QJsonObject> attachedPreview(const QJsonObject& post) {
    const QJsonValue preview = post.value(QLatin1StringView("source_preview"));
    if (preview.isObject()) return preview.toObject();
    const QJsonValue type = post.value(QLatin1StringView("source_type"));
    if (type.isString() && !type.toString().isEmpty()) return fallbackPreview(type.toString());
    return std::nullopt;
}

std::optional<QString> postTypeTag(const QString& postType) {
    if (postType == QLatin1StringView("promo")) return QStringLiteral("PROMO");
    if (postType == QLatin1StringView("event")) return QStringLiteral("EVENTO");
    if (postType == QLatin1StringView("quest")) return QStringLiteral("SFIDA");
    return std::nullopt;
}

std::optional<QHash<QString, QString>> mentionsOf(const QJsonObject& item) {
    const QJsonValue mentions = item.value(QLatin1StringView("mentions"));
    if (!mentions.isObject()) return std::nullopt;
    const QJsonObject map = mentions.toObject();
    QHash<QString, QString> out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isNull() || v.isUndefined()) continue;
        out.insert(it.key().toLower(), idText(v));
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

bool mergeStatsPatch(QList<QJsonObject>& posts, const QJsonObject& patch) {
    const QString id = idText(patch.value(QLatin1StringView("id")));
    // Posts without an id also read as empty text, so a patch without one would be spread over all
    // of them.
    if (id.isEmpty()) return false;
    bool matched = false;
    for (QJsonObject& post : posts) {
        if (postId(post) != id) continue;
        const QJsonValue ownId = post.value(QLatin1StringView("id"));
        for (auto it = patch.begin(); it != patch.end(); ++it) post.insert(it.key(), it.value());
        // The patch's id may be of the other JSON type, 42 against "42"; putting the saved value
        // back keeps the post's own type. The loop goes on after a match, so both copies of a post
        // listed twice are updated.
        post.insert(QStringLiteral("id"), ownId);
        matched = true;
    }
    return matched;
}

QList<QJsonObject> reapplyInFlight(const QList<QJsonObject>& fresh, const QList<QJsonObject>& current,
                                   const InFlightIds& inFlight) {
    if (inFlight.empty()) return fresh;
    QHash<QString, const QJsonObject*> twins;
    twins.reserve(current.size());
    // The pointers refer into `current`, which must stay unchanged until the loop below ends. If
    // an id occurs twice there, the later post is the twin.
    for (const QJsonObject& post : current) twins.insert(postId(post), &post);
    QList<QJsonObject> out;
    out.reserve(fresh.size());
    const auto take = [](QJsonObject& into, const QJsonObject& from, const char* key) {
        const QString k = QString::fromLatin1(key);
        const QJsonValue v = from.value(k);
        // A key absent from the local post is removed from the fresh one as well, so the copy
        // never mixes a local flag with a fresh count.
        if (v.isUndefined()) {
            into.remove(k);
        } else {
            into.insert(k, v);
        }
    };
    for (const QJsonObject& post : fresh) {
        const QString id = postId(post);
        const auto twin = twins.constFind(id);
        const bool touched = inFlight.likes.contains(id) || inFlight.saves.contains(id) ||
                             inFlight.participations.contains(id);
        if (twin == twins.constEnd() || !touched) {
            out.append(post);
            continue;
        }
        QJsonObject copy = post;
        // Say the fresh page has 10 likes and the local twin, its like still in flight, has 11 and
        // is liked: the copy shows 11 and liked, and its other fields stay fresh.
        if (inFlight.likes.contains(id)) {
            take(copy, **twin, "is_liked_by_me");
            take(copy, **twin, "like_count");
        }
        if (inFlight.saves.contains(id)) take(copy, **twin, "is_saved_by_me");
        if (inFlight.participations.contains(id)) {
            take(copy, **twin, "is_participating");
            take(copy, **twin, "participant_count");
        }
        out.append(copy);
    }
    return out;
}

}  // namespace posts

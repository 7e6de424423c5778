// The community: feeds, saved posts, single posts with likers, comments and
// insights, the pinned showcase, events, hashtags, and the small actions on
// posts and comments.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {

// Sends the community requests: feeds and lists first, then single posts, then actions. The
// helpers below build paths and the shared limit and cursor parameters; m_api sends the request
// and a cr helper converts the reply. Paged feeds keep no position here: the caller passes the
// cursor in on each call. Most actions send the state that is wanted, so the caller has to know
// the current one.
const QString kCommunityPostsPrefix = QStringLiteral("/api/community/posts/");

// Without an action this is the path of the post itself, otherwise the action follows as a last
// segment. The action is not escaped, so it must be a fixed word.
QString communityPostPath(const QString& postId, const char* action = nullptr) {
    QString path = kCommunityPostsPrefix + cr::seg(postId);
    if (action) path += QLatin1Char('/') + QLatin1String(action);
    return path;
}

// The id is an integer, so its digits need no escaping. Comment 7 with "like" gives
// /api/community/comments/7/like, and without an action /api/community/comments/7.
QString communityCommentPath(qint64 commentId, const char* action = nullptr) {
    QString path = QStringLiteral("/api/community/comments/") + QString::number(commentId);
    if (action) path += QLatin1Char('/') + QLatin1String(action);
    return path;
}

// The limit is not range-checked, so zero or a negative number is sent as given.
http::QueryParameters communityLimit(int limit) { return {{QStringLiteral("limit"), QString::number(limit)}}; }

// With no cursor the query stays unchanged and the request names no position.
void appendCommunityCursor(http::QueryParameters& query, const std::optional<QString>& cursor) {
    if (cursor) query.append({QStringLiteral("cursor"), *cursor});
}

}  // namespace

// ---- Feeds and lists ----

QCoro::Task<QJsonObject> ClientService::getCommunityFeed(const QString& scope, const std::optional<QString>& cursor,
                                                         const std::optional<QString>& hashtag,
                                                         const std::optional<QString>& ranking, bool withImage) {
    http::QueryParameters query = communityLimit(kCommunityFeedPageSize);
    query.append({QStringLiteral("scope"), scope});
    appendCommunityCursor(query, cursor);
    // An empty hashtag counts as no filter. Ranking has no such check, so a set but empty ranking
    // is still sent.
    if (hashtag && !hashtag->isEmpty()) query.append({QStringLiteral("hashtag"), *hashtag});
    if (ranking) query.append({QStringLiteral("ranking"), *ranking});
    // Sent only when true; false is expressed by leaving the parameter out.
    if (withImage) query.append({QStringLiteral("with_image"), QStringLiteral("true")});
    return cr::asObject(m_api.get(QStringLiteral("/api/community/feed"), query));
}

QCoro::Task<QJsonObject> ClientService::getVideoFeed(const std::optional<QString>& cursor) {
    http::QueryParameters query = communityLimit(10);
    appendCommunityCursor(query, cursor);
    return cr::asObject(m_api.get(QStringLiteral("/api/community/videos-feed"), query));
}

// The only one of the three cursor-based feeds whose page size the caller chooses.
QCoro::Task<QJsonObject> ClientService::getSavedPosts(int pageSize, const std::optional<QString>& cursor) {
    http::QueryParameters query = communityLimit(pageSize);
    appendCommunityCursor(query, cursor);
    return cr::asObject(m_api.get(QStringLiteral("/api/community/saved-posts"), query));
}

// Asks for 50 posts with no cursor, so the caller has no way to request the rest. getMyMentions
// works the same way.
QCoro::Task<QJsonObject> ClientService::getMyPosts() {
    return cr::asObject(m_api.get(QStringLiteral("/api/community/my-posts"), communityLimit(50)));
}

QCoro::Task<QJsonObject> ClientService::getMyMentions() {
    return cr::asObject(m_api.get(QStringLiteral("/api/community/my-mentions"), communityLimit(50)));
}

QCoro::Task<QJsonObject> ClientService::getPinnedShowcase(const std::optional<QString>& gymId) {
    http::QueryParameters query;
    // With no gym given, the request names none and the server decides which showcase applies.
    if (gymId) query.append({QStringLiteral("gym_id"), *gymId});
    query.append({QStringLiteral("limit"), QStringLiteral("10")});
    return cr::asObject(m_api.get(QStringLiteral("/api/community/pinned"), query));
}

QCoro::Task<QList<QJsonObject>> ClientService::getUpcomingEvents() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/community/events/upcoming"), communityLimit(6)));
}

QCoro::Task<QList<QJsonObject>> ClientService::getSuggestedHashtags(const QString& scope) {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/community/hashtags/suggested"),
                                      {{QStringLiteral("scope"), scope}, {QStringLiteral("limit"), QStringLiteral("8")}}));
}

// ---- One post ----

QCoro::Task<QJsonObject> ClientService::getPostById(const QString& postId) {
    return cr::asObject(m_api.get(communityPostPath(postId)));
}

// Reads the same post as getPostById but through its "public" sub-path, so the two replies need
// not hold the same fields.
QCoro::Task<QJsonObject> ClientService::getPublicPostById(const QString& postId) {
    return cr::asObject(m_api.get(communityPostPath(postId, "public")));
}

QCoro::Task<QJsonObject> ClientService::getPostInsights(const QString& postId) {
    return cr::asObject(m_api.get(ApiConfig::communityPostInsights(postId)));
}

QCoro::Task<QJsonObject> ClientService::getPostLikers(const QString& postId, int limit) {
    return cr::asObject(m_api.get(communityPostPath(postId, "likers"), communityLimit(limit)));
}

QCoro::Task<QJsonObject> ClientService::getPostComments(const QString& postId, int limit) {
    return cr::asObject(m_api.get(ApiConfig::communityPostComments(postId), communityLimit(limit)));
}

QCoro::Task<QJsonObject> ClientService::getCommunityAttachmentPreview(const QString& postId) {
    return cr::asObject(m_api.get(ApiConfig::communityPostAttachmentPreview(postId)));
}

QCoro::Task<QJsonObject> ClientService::getShowcasedMentions(const QString& userId) {
    return cr::asObject(m_api.get(QStringLiteral("/api/community/users/") + cr::seg(userId) +
                                      QStringLiteral("/showcased-mentions"),
                                  communityLimit(30)));
}

// ---- Actions on posts and comments ----

QCoro::Task<QJsonObject> ClientService::togglePostLike(const QString& postId, bool liked) {
    return cr::asObject(m_api.post(ApiConfig::communityPostLike(postId), QJsonObject{{"liked", liked}}));
}

QCoro::Task<bool> ClientService::toggleSavePost(const QString& postId, bool save) {
    const QString path = communityPostPath(postId, "save");
    // Saving is a POST and unsaving a DELETE on the same path; the conditional evaluates one
    // branch, so a single request goes out. The reply's content is ignored and the result is
    // simply the state asked for, not one read from the server. The lambda captures save by value
    // because it may run after this function has returned, when a reference would dangle.
    return cr::mapped<bool>(save ? m_api.post(path) : m_api.del(path), [save](const http::HttpResponse&) { return save; });
}

QCoro::Task<QJsonObject> ClientService::recordPostShare(const QString& postId, const QString& channel) {
    return cr::asObject(m_api.post(ApiConfig::communityPostShare(postId), QJsonObject{{"channel", channel}}));
}

// Sends many view events in one request. An empty array is still posted, so callers with nothing
// to report should skip the call.
QCoro::Task<QJsonObject> ClientService::recordPostViews(const QJsonArray& events) {
    return cr::asObject(m_api.post(QStringLiteral("/api/community/posts/views"), QJsonObject{{"events", events}}));
}

QCoro::Task<QJsonObject> ClientService::toggleEventParticipation(const QString& postId, bool participating) {
    return cr::asObject(
        m_api.post(ApiConfig::communityPostParticipate(postId), QJsonObject{{"participating", participating}}));
}

// Has no body and so no wanted state, unlike the like and participation calls.
QCoro::Task<QJsonObject> ClientService::pinCommunityPost(const QString& postId) {
    return cr::asObject(m_api.post(ApiConfig::communityPostPin(postId)));
}

QCoro::Task<QJsonObject> ClientService::deleteCommunityPost(const QString& postId) {
    return cr::asObject(m_api.del(ApiConfig::communityPostDelete(postId)));
}

QCoro::Task<QJsonObject> ClientService::setMentionShowcase(const QString& mentionId, bool show) {
    return cr::asObject(m_api.post(QStringLiteral("/api/community/mentions/") + cr::seg(mentionId) +
                                       QStringLiteral("/showcase"),
                                   QJsonObject{{"show", show}}));
}

QCoro::Task<QJsonObject> ClientService::toggleCommentLike(qint64 commentId, bool liked) {
    return cr::asObject(m_api.post(communityCommentPath(commentId, "like"), QJsonObject{{"liked", liked}}));
}

// A DELETE on the bare comment path, hence no action argument. Deleting a post returns the reply
// object, whereas this returns nothing.
QCoro::Task<void> ClientService::deleteComment(qint64 commentId) {
    return cr::asNothing(m_api.del(communityCommentPath(commentId)));
}

QCoro::Task<QJsonObject> ClientService::reportComment(qint64 commentId) {
    // The reason is fixed, so callers can't supply their own. The path starts with /api/comments
    // and not /api/community/comments, which is why communityCommentPath isn't used.
    return cr::asObject(m_api.post(QStringLiteral("/api/comments/") + QString::number(commentId) +
                                       QStringLiteral("/report"),
                                   QJsonObject{{"reason", "other"}}));
}

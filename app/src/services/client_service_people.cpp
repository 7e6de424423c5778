// Friends, people search and profiles, gym members, following, blocking and reporting.
#include "services/client_service.h"

#include "config/api_config.h"
#include "core/http_client.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/persistent_cache.h"
#include "services/response_cache_interceptor.h"

#include <QRegularExpression>
#include <algorithm>

namespace cr = client_replies;

namespace {
const QString kPeopleUsersPrefix = QStringLiteral("/api/users/");
// Gives paths of the form /api/users/ID/block. The id goes through cr::seg; the action is added as
// it stands and has to be a fixed literal.
QString peopleUserPath(const QString& id, const char* action) { return kPeopleUsersPrefix + cr::seg(id) + QLatin1Char('/') + QLatin1String(action); }

// Both follow lists share this page size of 50. The first page is asked for without a cursor; for
// a later page the caller supplies one, which is passed on unchanged.
http::QueryParameters followPageQuery(const std::optional<QString>& cursor) {
    http::QueryParameters query;
    if (cursor) query.append({QStringLiteral("cursor"), *cursor});
    query.append({QStringLiteral("limit"), QStringLiteral("50")});
    return query;
}

// Brings the spellings of a name to one form, so that "@Anna", "@@anna" and "ANNA" all end up as
// "anna". The pattern is anchored at the start, so an "@" further inside stays.
QString normalisedClientUsername(const QString& username) {
    // Being static, the expression is built on the first call and reused by later ones.
    static const QRegularExpression leadingAts(QStringLiteral("^@+"));
    QString name = username;
    name.remove(leadingAts);
    return name.toLower();
}
}  // namespace

QCoro::Task<QJsonArray> ClientService::getFriends() { return cr::asList(m_api.get(QStringLiteral("/api/friends"))); }

// An empty message is treated like none and leaves the key out, so the body then holds the
// recipient alone.
QCoro::Task<QJsonObject> ClientService::sendFriendRequest(const QString& userId, const std::optional<QString>& message) {
    QJsonObject body{{"to_user_id", userId}};
    if (message && !message->isEmpty()) body.insert(QStringLiteral("message"), *message);
    return cr::asObject(m_api.post(QStringLiteral("/api/friends/request"), body));
}

// Accepting and declining share one address; the boolean carries the decision.
QCoro::Task<QJsonObject> ClientService::respondToFriendRequest(qint64 requestId, bool accept) {
    return cr::asObject(m_api.post(QStringLiteral("/api/friends/request/respond"),
                               QJsonObject{{"request_id", requestId}, {"accept", accept}}));
}

QCoro::Task<void> ClientService::cancelFriendRequest(qint64 requestId) {
    return cr::asNothing(m_api.del(ApiConfig::friendRequestCancel(requestId)));
}

QCoro::Task<void> ClientService::removeFriend(const QString& userId) {
    return cr::asNothing(m_api.del(ApiConfig::friendRemove(userId)));
}

QCoro::Task<QJsonArray> ClientService::getIncomingFriendRequests() {
    return cr::asList(m_api.get(QStringLiteral("/api/friends/requests/incoming")));
}

QCoro::Task<QJsonArray> ClientService::getOutgoingFriendRequests() {
    return cr::asList(m_api.get(QStringLiteral("/api/friends/requests/outgoing")));
}

QCoro::Task<QJsonObject> ClientService::getFriendProgress(const QString& userId) {
    return cr::asObject(m_api.get(ApiConfig::friendProgress(userId)));
}

// The search text is sent even when it is empty, together with a fixed limit of 20 results.
// discoverWithFriends differs: it drops an empty query and sets no limit.
QCoro::Task<QList<QJsonObject>> ClientService::searchUsers(const QString& query) {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/client/search-users"), {{"q", query}, {"limit", "20"}}));
}

QCoro::Task<QJsonObject> ClientService::discoverWithFriends(const std::optional<QString>& query) {
    http::QueryParameters params;
    if (query && !query->isEmpty()) params.append({QStringLiteral("q"), *query});
    return cr::asObject(m_api.get(QStringLiteral("/api/client/discover"), params));
}

QCoro::Task<QJsonObject> ClientService::getPublicUserProfile(const QString& userId) {
    return cr::asObject(m_api.get(peopleUserPath(userId, "profile")));
}

// Looks a person up by name and returns nullopt when nobody is found. That covers two cases: a
// name with nothing left after normalising, and a 404 from the backend. Other HTTP errors are
// thrown on to the caller.
QCoro::Task<std::optional<QJsonObject>> ClientService::getUserByUsername(const QString& username) {
    const QString name = normalisedClientUsername(username);
    // Input such as "@" is empty once its sign is removed. Without this return the request would
    // go out with no name at the end of its path.
    if (name.isEmpty()) co_return std::nullopt;
    const QString path = QStringLiteral("/api/client/user-by-username/") + cr::seg(name);
    std::optional<QJsonObject> found;
    try {
        QCoro::Task<http::HttpResponse> request = m_api.get(path);
        const http::HttpResponse response = co_await std::move(request);
        found = cr::objectBody(response);
    } catch (const http::HttpError& e) {
        // Only 404 is taken as an answer; a 500, for example, is rethrown unchanged, so an outage
        // does not look like an unknown user.
        if (e.statusCode() != 404) throw;
    }
    co_return found;
}

QCoro::Task<QJsonObject> ClientService::getMemberProfile(const QString& userId) {
    return cr::asObject(m_api.get(ApiConfig::memberProfile(userId)));
}

// Without a gym id the backend is asked for the list with no parameter at all, and the reply is
// cached under the plain path. With an id the request is assembled by hand, because it needs both
// a query parameter and a cache scope.
QCoro::Task<QJsonArray> ClientService::getGymMembers(const std::optional<QString>& gymId) {
    const QString path = QStringLiteral("/api/client/gym-members");
    if (!gymId) return cr::asList(m_api.get(path));
    // The response cache keys a reply by its path and ignores the query: a
    // list of another gym is kept under that gym's scope, so it never takes
    // the place of the active gym's list.
    http::HttpClient& http = m_api.httpClient();
    http::RequestOptions o = http.makeRequest(QStringLiteral("GET"), path);
    o.queryParameters.append({QStringLiteral("gym_id"), *gymId});
    QVariantMap scope;
    // The user is part of the scope only if a cache exists and knows its user. The pointer is
    // tested first, since this class can run without a cache; the gym is added in either case.
    if (m_cache && m_cache->cacheUserId()) scope.insert(QStringLiteral("user"), *m_cache->cacheUserId());
    scope.insert(QStringLiteral("gym"), *gymId);
    // The scope travels in the request's extra data, where the cache interceptor finds it under
    // its own key. It is separate from the query parameters.
    o.extra.insert(ResponseCacheInterceptor::kScopeExtra, scope);
    return cr::asList(http.fetch(std::move(o)));
}

// Offset and limit are brought into range before sending: an offset of -5 becomes 0 and a limit of
// 0 becomes 1. There is no upper bound here, so a large limit goes out as given.
QCoro::Task<QJsonArray> ClientService::getGymMembersPage(const std::optional<QString>& gymId, int offset, int limit) {
    http::HttpClient& http = m_api.httpClient();
    http::RequestOptions o = http.makeRequest(QStringLiteral("GET"), QStringLiteral("/api/client/gym-members"));
    if (gymId) o.queryParameters.append({QStringLiteral("gym_id"), *gymId});
    o.queryParameters.append({QStringLiteral("offset"), QString::number(std::max(0, offset))});
    o.queryParameters.append({QStringLiteral("limit"), QString::number(std::max(1, limit))});
    return cr::asList(http.fetch(std::move(o)));
}

// Follow, block, mute and restrict, with their opposites, return the raw response and not a parsed
// object, so reading the body is left to the caller. Each pair shares one path: POST sets the
// state and DELETE lifts it.
QCoro::Task<http::HttpResponse> ClientService::followUser(const QString& userId) {
    return m_api.post(ApiConfig::userFollow(userId));
}
QCoro::Task<http::HttpResponse> ClientService::unfollowUser(const QString& userId) {
    return m_api.del(ApiConfig::userFollow(userId));
}

QCoro::Task<QJsonObject> ClientService::getFollowers(const QString& userId, const std::optional<QString>& cursor) {
    return cr::asObject(m_api.get(ApiConfig::userFollowers(userId), followPageQuery(cursor)));
}

QCoro::Task<QJsonObject> ClientService::getFollowing(const QString& userId, const std::optional<QString>& cursor) {
    return cr::asObject(m_api.get(ApiConfig::userFollowing(userId), followPageQuery(cursor)));
}

QCoro::Task<http::HttpResponse> ClientService::blockUser(const QString& userId) { return m_api.post(peopleUserPath(userId, "block")); }
QCoro::Task<http::HttpResponse> ClientService::unblockUser(const QString& userId) { return m_api.del(peopleUserPath(userId, "block")); }
QCoro::Task<http::HttpResponse> ClientService::muteUser(const QString& userId) { return m_api.post(peopleUserPath(userId, "mute")); }
QCoro::Task<http::HttpResponse> ClientService::unmuteUser(const QString& userId) { return m_api.del(peopleUserPath(userId, "mute")); }
QCoro::Task<http::HttpResponse> ClientService::restrictUser(const QString& userId) {
    return m_api.post(peopleUserPath(userId, "restrict"));
}
QCoro::Task<http::HttpResponse> ClientService::unrestrictUser(const QString& userId) {
    return m_api.del(peopleUserPath(userId, "restrict"));
}

// Unlike the block and mute calls beside it, this one reads the reply as an object. The reason is
// sent even if it is empty.
QCoro::Task<QJsonObject> ClientService::reportUser(const QString& userId, const QString& reason) {
    return cr::asObject(m_api.post(peopleUserPath(userId, "report"), QJsonObject{{"reason", reason}}));
}

// Reduces the list under "blocked" to the user ids alone, as a set: callers can test membership
// quickly, an id listed twice counts once, and the order of the reply is lost.
QCoro::Task<QSet<QString>> ClientService::getMyBlockedIds() {
    return cr::mapped<QSet<QString>>(m_api.get(QStringLiteral("/api/users/me/blocks")), [](const http::HttpResponse& r) {
        QSet<QString> ids;
        // An entry that is not an object does not stop the loop, because Qt's toObject gives an
        // empty object for it.
        for (const QJsonValue& entry : json::optArray(cr::objectBody(r), QLatin1StringView("blocked")))
            ids.insert(json::textOf(entry.toObject().value(QLatin1String("user_id"))));
        return ids;
    });
}

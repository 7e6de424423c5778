// Gym invites sent from the desk, transfers from other gyms, the desk worker's own shifts.
#include "services/staff_service.h"

#include "config/api_config.h"
#include "core/http_types.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace staff_invites_detail {

// The array under key of the reply object; a reply without it fails.
QCoro::Task<QList<QJsonObject>> requiredObjectsUnder(QCoro::Task<http::HttpResponse> request, QString key) {
    // This is a coroutine, so the request and the key are taken by value: they must outlive the
    // suspension here, when a caller's temporaries may already be gone. The move hands the task
    // over to the await.
    const http::HttpResponse response = co_await std::move(request);
    const QJsonObject body = cr::objectBody(response);
    const QJsonValue list = body.value(key);
    // A missing key reads as an undefined value, so it fails here just as null or a non-array
    // does. An empty array passes and gives an empty list, which lets callers tell "no results"
    // from a malformed reply.
    if (!list.isArray())
        throw json::JsonTypeError(QStringLiteral("\"%1\": expected array, got %2").arg(key, json::typeName(list)));
    // The quoted key, such as "results" with its quotes, goes along as a label in the same form as
    // in the message above.
    QList<QJsonObject> out = cr::objectsOf(list.toArray(), QLatin1Char('"') + key + QLatin1Char('"'));
    co_return out;
}

}  // namespace staff_invites_detail

// The text is joined into the URL by hand, so it must be encoded first: a raw "a&b" would end the
// q parameter after "a".
QCoro::Task<QList<QJsonObject>> StaffService::searchUsersToInvite(const QString& query) {
    return staff_invites_detail::requiredObjectsUnder(
        m_api.get(QStringLiteral("/api/staff/search-users-to-invite?q=") + http::encodeQueryComponent(query)),
        QStringLiteral("results"));
}

QCoro::Task<QJsonObject> StaffService::sendGymInvite(const QString& inviteeId, const std::optional<QString>& message,
                                                     const QString& planId) {
    QJsonObject body{{"invitee_id", inviteeId}, {"plan_id", planId}};
    // An absent message and an empty one are treated alike, and the key is then not sent. The plan
    // id has no such check and goes out as given.
    if (message && !message->isEmpty()) body.insert(QStringLiteral("message"), *message);
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/gym-invite"), body));
}

// The status filter is fixed in the path, so invites in other states are not asked for.
QCoro::Task<QList<QJsonObject>> StaffService::getOutgoingGymInvites() {
    return staff_invites_detail::requiredObjectsUnder(m_api.get(QStringLiteral("/api/staff/gym-invites?status=pending")),
                                                      QStringLiteral("invites"));
}

QCoro::Task<void> StaffService::cancelGymInvite(const QString& inviteId) {
    return cr::asNothing(m_api.post(ApiConfig::staffCancelGymInvite(inviteId)));
}

QCoro::Task<QJsonObject> StaffService::confirmGymInvitePaperwork(const QString& inviteId) {
    return cr::asObject(m_api.post(ApiConfig::staffConfirmGymInvitePaperwork(inviteId)));
}

QCoro::Task<QList<QJsonObject>> StaffService::getPendingTransfers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/pending-transfers")));
}

QCoro::Task<void> StaffService::approveTransfer(const QString& transferId) {
    return cr::asNothing(m_api.post(ApiConfig::staffApproveTransfer(transferId)));
}

QCoro::Task<void> StaffService::rejectTransfer(const QString& transferId) {
    return cr::asNothing(m_api.post(ApiConfig::staffRejectTransfer(transferId), QJsonObject{{"note", ""}}));
}

QCoro::Task<QJsonObject> StaffService::getMyShifts(const QString& from, const QString& to) {
    return cr::asObject(
        m_api.get(QStringLiteral("/api/staff/my-shifts"), {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}}));
}

QCoro::Task<QJsonObject> StaffService::requestShiftChange(const QString& shiftId, const QString& kind,
                                                          const QString& message,
                                                          const std::optional<QString>& targetUserId) {
    QJsonObject body{{"kind", kind}};
    // The two optional fields follow different rules. A target is sent whenever it is set, even if
    // empty, while a message is sent only if it has text. With no target and an empty message the
    // body holds "kind" alone.
    if (targetUserId) body.insert(QStringLiteral("target_user_id"), *targetUserId);
    if (!message.isEmpty()) body.insert(QStringLiteral("message"), message);
    return cr::asObject(m_api.post(ApiConfig::staffMyShiftRequest(shiftId), body));
}

// Takes the id of the change request, not the shift id that requestShiftChange is given.
QCoro::Task<void> StaffService::withdrawShiftRequest(const QString& requestId) {
    return cr::asNothing(m_api.del(ApiConfig::staffMyShiftRequestWithdraw(requestId)));
}

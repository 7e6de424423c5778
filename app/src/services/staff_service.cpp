// The desk's members and their records, the gym, its trainers and today's appointments.
#include "services/staff_service.h"

#include "config/api_config.h"
#include "core/http_types.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

// Keeps a reference, so the client must outlive this service.
StaffService::StaffService(ApiClient& api) : m_api(api) {}

// Like the other methods here, this is a plain function that passes on a task, not a coroutine. If
// one is rewritten with co_await, its reference parameters must be copied first, or they may
// dangle after a suspension.
QCoro::Task<QList<QJsonObject>> StaffService::getMembers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/members")));
}

QCoro::Task<QJsonObject> StaffService::getMember(const QString& memberId) {
    return cr::asObject(m_api.get(ApiConfig::staffMember(memberId)));
}

QCoro::Task<QList<QJsonObject>> StaffService::searchFormerMembers(const QString& query) {
    // Without the encoding, a typed "Rossi & C" would end the q parameter at the ampersand.
    return cr::asObjectList(
        m_api.get(QStringLiteral("/api/staff/search-former-members?q=") + http::encodeQueryComponent(query)));
}

// The id travels in the body here, whereas getMember puts it in the path.
QCoro::Task<QJsonObject> StaffService::reactivateMember(const QString& memberId) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/staff/reactivate-member"), QJsonObject{{"member_id", memberId}}));
}

QCoro::Task<QJsonObject> StaffService::kickClientFromGym(const QString& clientId, bool cancelSubscription) {
    http::QueryParameters query;
    if (cancelSubscription) query.append({QStringLiteral("cancel_subscription"), QStringLiteral("true")});
    // The empty second argument is the body, and the flag goes in the query. Without the flag the
    // parameter is left out, not sent as "false".
    return cr::asObject(m_api.post(ApiConfig::staffKickClient(clientId), {}, query));
}

QCoro::Task<QJsonObject> StaffService::changeMemberUsername(const QString& memberId, const QString& newUsername) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/change-member-username"),
                                   QJsonObject{{"member_id", memberId}, {"new_username", newUsername}}));
}

// No password is passed in and none is kept here. The caller has to take the new one from the
// reply, for instance to hand it to sendCredentials.
QCoro::Task<QJsonObject> StaffService::resetMemberPassword(const QString& memberId) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/staff/reset-member-password"), QJsonObject{{"member_id", memberId}}));
}

namespace staff_members_detail {
// A default QJsonValue is null, so the key stays in the body. A given but empty text is sent as
// "", which is distinct from null.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
}  // namespace staff_members_detail

// The last three parameters share one type, so swapping name, password and username compiles
// without a warning. Check their order at each call.
QCoro::Task<QJsonObject> StaffService::sendCredentials(const QString& clientId, const QString& method,
                                                       const std::optional<QString>& name,
                                                       const std::optional<QString>& temporaryPassword,
                                                       const std::optional<QString>& username) {
    using staff_members_detail::textOrNull;
    const QJsonObject body{{"client_id", clientId},
                           {"method", method},
                           {"username", textOrNull(username)},
                           {"temporary_password", textOrNull(temporaryPassword)},
                           {"name", textOrNull(name)}};
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/send-credentials"), body));
}

QCoro::Task<QJsonObject> StaffService::updateMemberPhone(const QString& memberId, const QString& phone) {
    return cr::asObject(m_api.put(ApiConfig::staffMemberPhone(memberId), QJsonObject{{"phone", phone}}));
}

QCoro::Task<QJsonObject> StaffService::updateClientAnagrafica(const QString& clientId, const QJsonObject& fields) {
    // An empty map is not filtered out: the request is sent all the same.
    return cr::asObject(m_api.patch(ApiConfig::staffClientAnagrafica(clientId), fields));
}

// The photo is not checked or resized here; that has to happen before the call, as
// registrationPhotoFromFile does.
QCoro::Task<QJsonObject> StaffService::updateRegistrationPhoto(const QString& memberId, const QString& photo) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/update-registration-photo"),
                                   QJsonObject{{"member_id", memberId}, {"photo_data", photo}}));
}

QCoro::Task<QJsonObject> StaffService::getGymInfo() { return cr::asObject(m_api.get(QStringLiteral("/api/staff/gym-info"))); }

QCoro::Task<QList<QJsonObject>> StaffService::getTrainers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/trainers")));
}

QCoro::Task<QJsonObject> StaffService::getTrainerSchedule(const QString& trainerId) {
    return cr::asObject(m_api.get(ApiConfig::staffTrainerSchedule(trainerId)));
}

// No date is sent, so the server decides which day counts as today.
QCoro::Task<QList<QJsonObject>> StaffService::getAppointmentsToday() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/appointments/today")));
}

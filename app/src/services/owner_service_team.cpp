// Trainers and staff of the owner's gyms, invitations and commissions.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_team_detail {

// Manages the trainers and staff of the owner's gyms: approval, invitations, commissions and the
// gyms a trainer belongs to. The lists come back through asObjectList, while approving, rejecting
// and setting a rate return nothing, so a caller that shows a list has to read it again to see the
// change. Small builders make the bodies for invitations and gym lists.
QJsonObject inviteBody(const std::optional<QString>& label, const QString& role) {
    QJsonObject body{{QStringLiteral("role"), role}};
    // An empty label counts as none, so the key is sent only with some text in it.
    if (label && !label->isEmpty()) body.insert(QStringLiteral("label"), *label);
    return body;
}

QJsonObject gymIdsBody(const QStringList& gymIds) {
    // The ids keep their order and any duplicates. An empty list is sent as an empty array, not
    // left out.
    return QJsonObject{{QStringLiteral("gym_ids"), QJsonArray::fromStringList(gymIds)}};
}

}  // namespace owner_team_detail

QCoro::Task<QList<QJsonObject>> OwnerService::getApprovedTrainers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/approved-trainers")));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getPendingTrainers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/pending-trainers")));
}

// The trainer's id in the path says everything, so the post has no body; rejectTrainer works the
// same way.
QCoro::Task<void> OwnerService::approveTrainer(const QString& trainerId) {
    return cr::asNothing(m_api.post(ApiConfig::ownerApproveTrainer(trainerId)));
}

QCoro::Task<void> OwnerService::rejectTrainer(const QString& trainerId) {
    return cr::asNothing(m_api.post(ApiConfig::ownerRejectTrainer(trainerId)));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getCommissions(const QString& period) {
    // The period becomes part of the path text, so it is encoded first.
    return cr::asObjectList(
        m_api.get(QStringLiteral("/api/owner/commissions?period=") + http::encodeQueryComponent(period)));
}

// The rate is sent as the number given, neither scaled nor checked for range.
QCoro::Task<void> OwnerService::setCommissionRate(const QString& trainerId, double rate) {
    return cr::asNothing(m_api.put(ApiConfig::ownerTrainerCommission(trainerId),
                                   QJsonObject{{QStringLiteral("commission_rate"), rate}}));
}

QCoro::Task<QJsonObject> OwnerService::createTrainerInvite(const std::optional<QString>& label, const QString& role) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/trainer-invites"), owner_team_detail::inviteBody(label, role)));
}

QCoro::Task<QJsonObject> OwnerService::inviteStaff(const QJsonObject& staff) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/invite-staff"), staff));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getFamilyTeam() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/team/family")));
}

QCoro::Task<QJsonObject> OwnerService::setTrainerGyms(const QString& trainerId, const QStringList& gymIds) {
    // The id stands between two fixed parts of the path, so it goes through cr::seg before it is
    // joined in.
    return cr::asObject(m_api.put(QStringLiteral("/api/owner/trainers/") + cr::seg(trainerId) + QStringLiteral("/gyms"),
                                  owner_team_detail::gymIdsBody(gymIds)));
}

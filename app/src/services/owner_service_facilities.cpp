// Facilities, their opening slots and presence, and activity types.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_facilities_detail {

// Turns calls about facilities and activity types into requests under /api/owner and hands the
// pending reply to a client_replies helper that shapes the result. Two reads use mappers of their
// own, which give an empty list for null data before the body is looked at as a list. No method
// here awaits anything or keeps state, so calls depend on each other only through the ids the
// caller passes.
QList<QJsonObject> flatFacilitiesOf(const http::HttpResponse& response) {
    if (response.data.isNull()) return {};
    return cr::objectsOf(cr::listBody(response), QStringLiteral("GET /api/owner/facilities"));
}

QList<QJsonObject> insideOf(const http::HttpResponse& response) {
    // Null data ends here as an empty list, so listBody is not asked to read it. Unlike
    // flatFacilitiesOf, no request name is passed along with the list.
    if (response.data.isNull()) return {};
    return cr::onlyObjects(cr::listBody(response));
}

}  // namespace owner_facilities_detail

QCoro::Task<QList<QJsonObject>> OwnerService::getFacilitiesFlat() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/owner/facilities")),
                                          owner_facilities_detail::flatFacilitiesOf);
}

// Reads the facilities of one activity type, where getFacilitiesFlat sends no type at all.
QCoro::Task<QList<QJsonObject>> OwnerService::getFacilities(const QString& activityTypeId) {
    return cr::asObjectList(m_api.get(ApiConfig::ownerFacilitiesForType(activityTypeId)));
}

QCoro::Task<QJsonObject> OwnerService::createFacility(const QJsonObject& facility) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/facilities"), facility));
}

// The same path names the facilities of a type when read and one facility when written.
QCoro::Task<void> OwnerService::updateFacility(const QString& facilityId, const QJsonObject& changes) {
    return cr::asNothing(m_api.put(ApiConfig::ownerFacilitiesForType(facilityId), changes));
}

// The facility's id goes through ownerFacilitiesForType here too, so a change to that path reaches
// the read by type, the update and this delete.
QCoro::Task<void> OwnerService::deleteFacility(const QString& facilityId) {
    return cr::asNothing(m_api.del(ApiConfig::ownerFacilitiesForType(facilityId)));
}

QCoro::Task<QJsonArray> OwnerService::getFacilityAvailability(const QString& facilityId) {
    return cr::asList(m_api.get(ApiConfig::ownerFacilityAvailability(facilityId)));
}

// Posts to the path getFacilityAvailability reads, but the shapes differ: the read gives an array,
// the write takes one object.
QCoro::Task<void> OwnerService::setFacilityAvailability(const QString& facilityId, const QJsonObject& availability) {
    return cr::asNothing(m_api.post(ApiConfig::ownerFacilityAvailability(facilityId), availability));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getFacilityInside(const QString& facilityId) {
    return cr::mapped<QList<QJsonObject>>(m_api.get(ApiConfig::ownerFacilityInside(facilityId)),
                                          owner_facilities_detail::insideOf);
}

QCoro::Task<QList<QJsonObject>> OwnerService::getActivityTypes() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/activity-types")));
}

QCoro::Task<QJsonObject> OwnerService::createActivityType(const QJsonObject& activityType) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/activity-types"), activityType));
}

QCoro::Task<void> OwnerService::deleteActivityType(const QString& activityTypeId) {
    return cr::asNothing(m_api.del(ApiConfig::ownerActivityType(activityTypeId)));
}

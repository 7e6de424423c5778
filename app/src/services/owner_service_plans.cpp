// Membership plans, offers and coupons.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_plans_detail {
// Reads and changes membership plans and offers, passing the caller's JSON objects on unchanged.
// Plans and offers follow the same pattern: create posts to the collection, while update and
// delete address one item by id. Both deletes share this helper, which returns a whole query with
// its question mark, or an empty string that leaves the path as it is.
QString everywhereQuery(bool everywhere) { return everywhere ? QStringLiteral("?everywhere=true") : QString(); }
}  // namespace owner_plans_detail

// The flag is written out in both cases, so false is sent as include_inactive=false and not left
// to a default of the backend.
QCoro::Task<QList<QJsonObject>> OwnerService::getSubscriptionPlans(bool includeInactive) {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/subscription-plans?include_inactive=") +
                                      (includeInactive ? QStringLiteral("true") : QStringLiteral("false"))));
}

QCoro::Task<QJsonObject> OwnerService::createPlan(const QJsonObject& plan) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/subscription-plans"), plan));
}

// The reply goes through asObjectOrEmpty, where createPlan uses asObject; updateOffer makes the
// same distinction.
QCoro::Task<QJsonObject> OwnerService::updatePlan(const QString& planId, const QJsonObject& changes) {
    return cr::asObjectOrEmpty(m_api.put(ApiConfig::ownerSubscriptionPlan(planId), changes));
}

// The suffix starts the query itself, so the path from ownerSubscriptionPlan must not already
// carry one.
QCoro::Task<void> OwnerService::deletePlan(const QString& planId, bool everywhere) {
    return cr::asNothing(
        m_api.del(ApiConfig::ownerSubscriptionPlan(planId) + owner_plans_detail::everywhereQuery(everywhere)));
}

// Posts without any body, so the caller has no say in which templates are made.
QCoro::Task<QJsonObject> OwnerService::createPlanTemplates() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/setup-plan-templates")));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getOffers() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/owner/offers")));
}

QCoro::Task<QJsonObject> OwnerService::createOffer(const QJsonObject& offer) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/offers"), offer));
}

QCoro::Task<QJsonObject> OwnerService::updateOffer(const QString& offerId, const QJsonObject& changes) {
    return cr::asObjectOrEmpty(m_api.put(ApiConfig::ownerOffer(offerId), changes));
}

QCoro::Task<void> OwnerService::deleteOffer(const QString& offerId, bool everywhere) {
    return cr::asNothing(m_api.del(ApiConfig::ownerOffer(offerId) + owner_plans_detail::everywhereQuery(everywhere)));
}

QCoro::Task<QJsonObject> OwnerService::getOfferRedemptions(const QString& offerId) {
    return cr::asObject(m_api.get(ApiConfig::ownerOfferRedemptions(offerId)));
}

// The client's gyms, membership, renewals, payments, receipts and gym invitations.
#include "services/client_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {
// A request addressed by its full URL on the backend.
QString gymBackendUrl(const QString& path) { return ApiConfig::baseUrl() + path; }
}  // namespace

QCoro::Task<QJsonObject> ClientService::getGymInfo() { return cr::asObject(m_api.get(QStringLiteral("/api/client/gym-info"))); }

// The gym id sits in the middle of the path, so it is passed through cr::seg before "/profile" is
// added.
QCoro::Task<QJsonObject> ClientService::getGymProfile(const QString& gymId) {
    return cr::asObject(m_api.get(QStringLiteral("/api/gyms/") + cr::seg(gymId) + QStringLiteral("/profile")));
}

// Each filter is added on its own, so a request may carry none, some or all of them. The
// coordinates are tested for presence and not for value, which keeps 0.0 a valid latitude or
// longitude. Empty search text is left out, just as if no query had been given.
QCoro::Task<QList<QJsonObject>> ClientService::discoverGyms(std::optional<double> latitude, std::optional<double> longitude,
                                                            const std::optional<QString>& query) {
    http::QueryParameters params;
    if (latitude) params.append({QStringLiteral("lat"), ApiConfig::PathValue(*latitude).text()});
    if (longitude) params.append({QStringLiteral("lng"), ApiConfig::PathValue(*longitude).text()});
    if (query && !query->isEmpty()) params.append({QStringLiteral("q"), *query});
    return cr::asObjectList(m_api.get(QStringLiteral("/api/public/gyms"), params));
}

QCoro::Task<QJsonObject> ClientService::joinGym(const QString& gymCode) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/join-gym"), QJsonObject{{"gym_code", gymCode}}));
}

QCoro::Task<QJsonObject> ClientService::leaveGym() { return cr::asObject(m_api.post(QStringLiteral("/api/client/leave-gym"))); }

QCoro::Task<QJsonObject> ClientService::generateAccessToken() {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/access-token")));
}

// Tells "no subscription" from a malformed answer: a reply with null data becomes nullopt, and
// anything else has to pass cr::objectBody. A caller must check the optional before reading
// fields. HTTP errors are not turned into nullopt here, in contrast to getClientOffer.
QCoro::Task<std::optional<QJsonObject>> ClientService::getMyGymSubscription(const QString& gymId) {
    return cr::mapped<std::optional<QJsonObject>>(
        m_api.get(QStringLiteral("/api/client/subscription/") + cr::seg(gymId)),
        [](const http::HttpResponse& r) -> std::optional<QJsonObject> {
            // This test has to come before objectBody, which is meant for replies that do hold an
            // object.
            if (r.data.isNull()) return std::nullopt;
            return cr::objectBody(r);
        });
}

QCoro::Task<QList<QJsonObject>> ClientService::getGymSubscriptionPlans(const QString& gymId) {
    return cr::asObjectListOrEmpty(m_api.get(gymBackendUrl(QStringLiteral("/api/client/subscription-plans/") + cr::seg(gymId))));
}

QCoro::Task<QJsonObject> ClientService::applyOfferToRenewal(const QString& offerId) {
    // The reply is not read: an empty answer (204) is an applied offer too.
    return cr::asObjectOrEmpty(
        m_api.post(gymBackendUrl(QStringLiteral("/api/client/offers/") + cr::seg(offerId) + QStringLiteral("/apply-to-renewal"))));
}

// A 404 means that there is no such offer and gives nullopt; other HTTP errors go on to the
// caller. This needs a coroutine of its own, because the status can be examined only where the
// request is awaited.
QCoro::Task<std::optional<QJsonObject>> ClientService::getClientOffer(const QString& offerId) {
    const QString path = QStringLiteral("/api/client/offer/") + cr::seg(offerId);
    std::optional<QJsonObject> offer;
    try {
        // The path and the task are locals of the coroutine frame, so both stay alive while the
        // request is suspended.
        QCoro::Task<http::HttpResponse> request = m_api.get(path);
        const http::HttpResponse response = co_await std::move(request);
        offer = cr::objectBody(response);
    } catch (const http::HttpError& e) {
        // A bare throw passes on the original exception object with its status. After a 404 the
        // optional is still unset, and control falls through to the common co_return.
        if (e.statusCode() != 404) throw;
    }
    co_return offer;
}

// The cancellation is never requested as immediate: the flag is fixed to false, and callers have
// no parameter to change it.
QCoro::Task<void> ClientService::cancelMyGymSubscription(const QString& subscriptionId) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/cancel-subscription"),
                                QJsonObject{{"subscription_id", subscriptionId}, {"cancel_immediately", false}}));
}

QCoro::Task<QList<QJsonObject>> ClientService::getMyGymPaymentHistory(const QString& gymId) {
    return cr::asObjectListOrEmpty(m_api.get(QStringLiteral("/api/client/payment-history/") + cr::seg(gymId)));
}

QCoro::Task<QList<QJsonObject>> ClientService::getMyReceipts() {
    return cr::asObjectListOrEmpty(m_api.get(QStringLiteral("/api/client/receipts")));
}

// The list is wrapped in an object under "invites". A missing key reads as an undefined value in
// Qt, which is no array, so it raises the same JsonTypeError as a value of the wrong type and does
// not pass for an empty list.
QCoro::Task<QList<QJsonObject>> ClientService::getIncomingGymInvites() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/client/gym-invites")), [](const http::HttpResponse& r) {
        const QJsonValue invites = cr::objectBody(r).value(QLatin1String("invites"));
        if (!invites.isArray()) throw json::JsonTypeError(QStringLiteral("\"invites\": expected array"));
        return cr::objectsOf(invites.toArray(), QStringLiteral("\"invites\""));
    });
}

QCoro::Task<QJsonObject> ClientService::getGymInvite(const QString& inviteId) {
    return cr::asObject(m_api.get(ApiConfig::clientGymInvite(inviteId)));
}

QCoro::Task<QJsonObject> ClientService::acceptGymInvite(const QString& inviteId) {
    return cr::asObject(m_api.post(ApiConfig::clientAcceptGymInvite(inviteId)));
}

// A reason is optional, and an empty one counts as none. The body is sent either way; without a
// reason it is an empty object.
QCoro::Task<void> ClientService::rejectGymInvite(const QString& inviteId, const std::optional<QString>& reason) {
    QJsonObject body;
    if (reason && !reason->isEmpty()) body.insert(QStringLiteral("reason"), *reason);
    return cr::asNothing(m_api.post(ApiConfig::clientRejectGymInvite(inviteId), body));
}

QCoro::Task<QJsonObject> ClientService::getGymInvitePaymentOptions(const QString& inviteId) {
    return cr::asObject(m_api.get(ApiConfig::clientGymInvitePaymentOptions(inviteId)));
}

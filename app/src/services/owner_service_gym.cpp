// The dashboard, facilities and settings bundles, owner data and the gym profile.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_gym_detail {

// Reads and changes the gym's own record: bundles for whole screens, settings, name, join code,
// creation and deletion. Replies are shaped by client_replies, except that the gym code is picked
// out of its object by a mapper which checks its type. Settings and renaming post to one endpoint
// and differ only in the body.
QString gymCodeOf(const http::HttpResponse& response) {
    const QJsonValue code = cr::objectBody(response).value(QLatin1String("gym_code"));
    // value() gives undefined for a missing key, so a missing code and an explicit null both come
    // back as an empty string.
    if (code.isUndefined() || code.isNull()) return {};
    // toString() on a number would quietly give an empty string, which looks like having no code.
    // With this check a reply such as {"gym_code": 123} raises an error instead.
    if (!code.isString())
        throw json::JsonTypeError(QStringLiteral("\"gym_code\": expected string, got ") + json::typeName(code));
    return code.toString();
}

QJsonObject renameBody(const QString& newName, const QString& password) {
    return QJsonObject{{QStringLiteral("gym_name"), newName}, {QStringLiteral("password"), password}};
}

}  // namespace owner_gym_detail

QCoro::Task<QJsonObject> OwnerService::getDashboardBundle() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/dashboard-bundle")));
}

QCoro::Task<QJsonObject> OwnerService::getFacilitiesBundle() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/facilities-bundle")));
}

// PersistentCache knows this path by its exact text, both as cacheable and as holding a device key
// that is left out on disk. If the path changes, both tables there have to change with it.
QCoro::Task<QJsonObject> OwnerService::getSettingsBundle() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/settings-bundle")));
}

QCoro::Task<QJsonObject> OwnerService::getOwnerData() { return cr::asObject(m_api.get(QStringLiteral("/api/owner/data"))); }

QCoro::Task<QString> OwnerService::getGymCode() {
    return cr::mapped<QString>(m_api.get(QStringLiteral("/api/owner/gym-code")), owner_gym_detail::gymCodeOf);
}

QCoro::Task<QJsonObject> OwnerService::getGymSettings() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/gym-settings")));
}

QCoro::Task<void> OwnerService::updateGymSettings(const QJsonObject& settings) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/owner/gym-settings"), settings));
}

QCoro::Task<void> OwnerService::deleteGymCoverImage() {
    return cr::asNothing(m_api.del(QStringLiteral("/api/owner/gym-cover-image")));
}

// Goes to the endpoint of updateGymSettings, with a body of just the new name and the password.
QCoro::Task<void> OwnerService::updateGymName(const QString& newName, const QString& password) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/owner/gym-settings"), owner_gym_detail::renameBody(newName, password)));
}

// The key is "name" here, while a rename sends "gym_name".
QCoro::Task<QJsonObject> OwnerService::createGym(const QString& name) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/gyms"), QJsonObject{{QStringLiteral("name"), name}}));
}

QCoro::Task<QJsonObject> OwnerService::getGymDeletePreview(const QString& gymId) {
    return cr::asObject(m_api.get(ApiConfig::ownerGym(gymId) + QStringLiteral("/delete-preview")));
}

QCoro::Task<QJsonObject> OwnerService::deleteGym(const QString& gymId) {
    return cr::asObjectOrEmpty(m_api.del(ApiConfig::ownerGym(gymId)));
}

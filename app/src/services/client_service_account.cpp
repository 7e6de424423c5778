// In-app notifications and their settings, the user's own account and the recovery requests.
#include "services/client_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {

// Each client call here becomes one HTTP request through the shared m_api, and the pending reply
// goes to a client_replies helper that shapes it into the type the caller awaits. The methods are
// plain functions returning that task, not coroutines themselves, so URLs and JSON bodies are
// built from the reference parameters before the method returns. Most requests pass a relative
// path, while the recovery requests at the end use accountBackendUrl to pass one already prefixed
// with ApiConfig::baseUrl().
QString accountBackendUrl(const QString& path) { return ApiConfig::baseUrl() + path; }

// Matches the two type strings exactly. A non-object entry or one without a type is not a
// challenge, so getNotifications keeps it.
bool isChallengeNotice(const QJsonValue& v) {
    if (!v.isObject()) return false;
    const QJsonValue type = v.toObject().value(QLatin1String("type"));
    return type == QJsonValue(QStringLiteral("gym_challenge")) || type == QJsonValue(QStringLiteral("gym_challenge_result"));
}

// The gym switch list of the notification settings.
QList<QJsonObject> notificationGymSwitches(const http::HttpResponse& r) {
    if (!r.data.isObject()) return {};
    return cr::objectsUnder(r.data.toObject(), QStringLiteral("gyms"));
}

}  // namespace

QCoro::Task<QJsonArray> ClientService::getNotifications() {
    return cr::mapped<QJsonArray>(m_api.get(QStringLiteral("/api/notifications")), [](const http::HttpResponse& r) {
        QJsonArray kept;
        // Filtering keeps the server's order: types gym_challenge, x, gym_challenge_result come
        // out as just x.
        for (const QJsonValue& v : cr::listBody(r))
            if (!isChallengeNotice(v)) kept.append(v);
        return kept;
    });
}

QCoro::Task<int> ClientService::getUnreadNotificationCount() {
    return cr::mapped<int>(m_api.get(QStringLiteral("/api/notifications/unread-count")), [](const http::HttpResponse& r) {
        return cr::countUnder(cr::objectBody(r), QStringLiteral("unread_count"));
    });
}

QCoro::Task<void> ClientService::markNotificationRead(const QString& notificationId) {
    return cr::asNothing(m_api.post(ApiConfig::notificationRead(notificationId)));
}

QCoro::Task<void> ClientService::markAllNotificationsRead() {
    return cr::asNothing(m_api.post(QStringLiteral("/api/notifications/read-all")));
}

QCoro::Task<QJsonObject> ClientService::getNotificationPrefs() {
    return cr::asObject(m_api.get(QStringLiteral("/api/notifications/preferences")));
}

// The key is fixed, so this switch mutes or unmutes gate_denied alone.
QCoro::Task<QJsonObject> ClientService::setNotificationPref(bool muted) {
    return cr::asObject(m_api.put(QStringLiteral("/api/notifications/preferences"),
                              QJsonObject{{"key", "gate_denied"}, {"muted", muted}}));
}

QCoro::Task<QList<QJsonObject>> ClientService::getNotificationGyms() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/notifications/gyms")), notificationGymSwitches);
}

// Returns the list from the PUT reply, so the caller can redraw the switches without a second
// request.
QCoro::Task<QList<QJsonObject>> ClientService::setNotificationGymMuted(const QString& gymId, bool muted) {
    return cr::mapped<QList<QJsonObject>>(m_api.put(ApiConfig::notificationGym(gymId), QJsonObject{{"muted", muted}}),
                                      notificationGymSwitches);
}

QCoro::Task<void> ClientService::updateProfile(const QJsonObject& body) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/client/profile"), body));
}

QCoro::Task<QString> ClientService::getPrivacyMode() {
    return cr::mapped<QString>(m_api.get(QStringLiteral("/api/client/privacy")), [](const http::HttpResponse& r) {
        const QJsonValue mode = cr::objectBody(r).value(QLatin1String("privacy_mode"));
        // A missing or null mode reads as "public"; any other value passes through textOf without
        // a check against known modes.
        if (mode.isUndefined() || mode.isNull()) return QStringLiteral("public");
        return json::textOf(mode);
    });
}

// The mode is sent as "mode" but read back as "privacy_mode", so the two keys can't be swapped for
// one constant.
QCoro::Task<void> ClientService::setPrivacyMode(const QString& mode) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/privacy"), QJsonObject{{"mode", mode}}));
}

QCoro::Task<QJsonObject> ClientService::getMyCertificate() {
    return cr::asObject(m_api.get(QStringLiteral("/api/medical/certificate")));
}

QCoro::Task<QJsonObject> ClientService::exportMyData() { return cr::asObject(m_api.get(QStringLiteral("/api/me/export-data"))); }

QCoro::Task<void> ClientService::eraseMyAccount(const std::optional<QString>& password) {
    QJsonObject body;
    // An absent and an empty password are treated alike: the key is left out and the body stays
    // {}.
    if (password && !password->isEmpty()) body.insert(QStringLiteral("password"), *password);
    return cr::asNothing(m_api.del(QStringLiteral("/api/me"), body));
}

QCoro::Task<bool> ClientService::sendFeedback(const QString& message, const std::optional<QString>& platform,
                                              const QString& type) {
    QJsonObject body{{"type", type}, {"message", message}};
    // Only an absent platform is left out; an empty string is still sent.
    if (platform) body.insert(QStringLiteral("platform"), *platform);
    return cr::mapped<bool>(m_api.post(QStringLiteral("/api/feedback"), body), [](const http::HttpResponse& r) {
        // True needs a JSON boolean: a priority of 1 or "true" yields false, as does a missing key
        // or a non-object body. False therefore doesn't mean the feedback was refused.
        return r.data.isObject() && r.data.toObject().value(QLatin1String("priority")) == QJsonValue(true);
    });
}

QCoro::Task<void> ClientService::requestPasswordReset(const QString& email) {
    return cr::asNothing(m_api.post(accountBackendUrl(QStringLiteral("/api/auth/forgot-password")), QJsonObject{{"email", email}}));
}

QCoro::Task<void> ClientService::requestUsernameReminder(const QString& email) {
    return cr::asNothing(m_api.post(accountBackendUrl(QStringLiteral("/api/auth/forgot-username")), QJsonObject{{"email", email}}));
}

// Identifies the account by username, where the two client requests above send an email.
QCoro::Task<void> ClientService::requestStaffPasswordReset(const QString& username) {
    return cr::asNothing(
        m_api.post(accountBackendUrl(QStringLiteral("/api/auth/staff-request-password-reset")), QJsonObject{{"username", username}}));
}

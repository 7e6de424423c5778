// The CRM's reads (its bundle, the pipelines, the renewals due), the
// WhatsApp link and the automated messages.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

QCoro::Task<QJsonObject> OwnerService::getCrmBundle() { return cr::asObject(m_api.get(QStringLiteral("/api/owner/crm/bundle"))); }

QCoro::Task<QList<QJsonObject>> OwnerService::getPipelineClients(const QString& status) {
    // The reply itself is the list here, so no key is named, unlike the challenge calls that
    // unwrap one.
    return cr::asObjectList(m_api.get(ApiConfig::ownerCrmPipelineClients(status)));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getSubscriptionPipelineClients(const QString& bucket) {
    return cr::asObjectList(m_api.get(ApiConfig::ownerCrmSubscriptionPipelineClients(bucket)));
}

// The horizon travels as decimal text in the query, so the default gives horizon_days=14. No range
// is enforced at this point: zero and negative values are passed on as given.
QCoro::Task<QJsonObject> OwnerService::getRenewalsDue(int horizonDays) {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/renewals-due"),
                              {{QStringLiteral("horizon_days"), QString::number(horizonDays)}}));
}

QCoro::Task<QJsonObject> OwnerService::generateWhatsappLink(const QString& phone, const QString& message) {
    // Phone and message go in the JSON body exactly as passed; nothing is trimmed or reformatted
    // here.
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/crm/whatsapp-link"),
                               QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("message"), message}}));
}

// QJsonObject keeps its keys sorted, so the order in which a caller inserted them is lost. Where
// that order matters, the overload taking bytes has to be used.
QCoro::Task<QJsonObject> OwnerService::createAutomatedMessage(const QJsonObject& message) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/automated-messages"), message));
}

QCoro::Task<void> OwnerService::updateAutomatedMessage(const QString& messageId, const QJsonObject& message) {
    return cr::asNothing(m_api.put(ApiConfig::ownerAutomatedMessage(messageId), message));
}

QCoro::Task<QJsonObject> OwnerService::createAutomatedMessage(const QByteArray& orderedJson) {
    // The bytes are neither parsed nor checked here, so the caller must pass complete, valid JSON.
    // The content type is named explicitly because a raw body does not show what it holds.
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/automated-messages"),
                                   http::Body::fromRaw(orderedJson, QByteArrayLiteral("application/json"))));
}

QCoro::Task<void> OwnerService::updateAutomatedMessage(const QString& messageId, const QByteArray& orderedJson) {
    return cr::asNothing(m_api.put(ApiConfig::ownerAutomatedMessage(messageId),
                                   http::Body::fromRaw(orderedJson, QByteArrayLiteral("application/json"))));
}

QCoro::Task<void> OwnerService::deleteAutomatedMessage(const QString& messageId) {
    return cr::asNothing(m_api.del(ApiConfig::ownerAutomatedMessage(messageId)));
}

QCoro::Task<void> OwnerService::setAutomatedMessageEnabled(const QString& messageId, bool enabled) {
    // The body carries the wanted state instead of asking for a flip, so the caller has to pass
    // the new value, not the current one.
    return cr::asNothing(m_api.post(ApiConfig::ownerAutomatedMessageToggle(messageId),
                                QJsonObject{{QStringLiteral("enabled"), enabled}}));
}

// Only a missing threshold gives the empty object. Zero is a real value and is kept:
// "upcoming_appointment" with 0 gives {"hours_before": 0}. The trigger is compared exactly, case
// included, so a differently written name falls to "days_threshold".
QJsonObject OwnerService::automationTriggerConfig(const QString& triggerType, std::optional<int> threshold) {
    if (!threshold) return {};
    const QString key = triggerType == QLatin1String("upcoming_appointment") ? QStringLiteral("hours_before")
                                                                              : QStringLiteral("days_threshold");
    return QJsonObject{{key, *threshold}};
}

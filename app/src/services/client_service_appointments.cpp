// Appointments with professionals, their slots and prices, the service fee, consents,
// trainer invitations and subscriptions to a professional's plans.
#include "services/client_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {
// Sends the client's requests about appointments, session rates, consents and trainer
// subscriptions. Each method builds a path with its query or body, gives it to m_api and passes
// the result to a cr helper, which turns the HTTP reply into the declared return type. None of
// them contains co_await, so each is an ordinary function that hands back the helper's task.
// Nothing is remembered between calls, so a caller that needs fresh state after a change has to
// read it again. The subscription methods share the path below.
const QString kClientTrainerSubscriptions = QStringLiteral("/api/client/trainer-subscriptions");
}

// Query values travel as text, hence the string "false" and not a JSON boolean.
// getNutritionAppointments sends no such filter, so there the choice of past entries is left to
// the server.
QCoro::Task<QJsonArray> ClientService::getAppointments() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/appointments"), {{"include_past", "false"}}));
}

// The body goes out exactly as the caller built it, here and in the three methods that follow.
// Field names and required values are therefore the caller's responsibility.
QCoro::Task<QJsonObject> ClientService::bookAppointment(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/appointments"), body));
}

QCoro::Task<QJsonObject> ClientService::bookNutritionAppointment(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/nutrition-appointments"), body));
}

QCoro::Task<QJsonObject> ClientService::createAppointmentCheckoutSession(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/appointment-checkout-session"), body));
}

QCoro::Task<QJsonObject> ClientService::createNutritionCheckoutSession(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/nutrition-checkout-session"), body));
}

QCoro::Task<QJsonObject> ClientService::cancelAppointment(const QString& appointmentId) {
    // The reason is sent as an explicit JSON null, so the key is present in the body even though
    // no reason is given.
    return cr::asObject(m_api.post(QStringLiteral("/api/appointments/") + cr::seg(appointmentId) + QStringLiteral("/cancel"),
                               QJsonObject{{"cancellation_reason", QJsonValue(QJsonValue::Null)}}));
}

QCoro::Task<QJsonArray> ClientService::getNutritionAppointments() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/nutrition-appointments")));
}

QCoro::Task<QJsonArray> ClientService::getGymTrainers() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/gym-trainers")));
}

QCoro::Task<QJsonArray> ClientService::getTrainerAvailableSlots(const QString& trainerId, const QString& date) {
    return cr::asList(m_api.get(ApiConfig::trainerAvailableSlots(trainerId), {{"date", date}}));
}

QCoro::Task<QJsonArray> ClientService::getNutritionistAvailableSlots(const QString& nutritionistId, const QString& date) {
    // The query is written straight into the path, so the date must be encoded here. A raw "&" or
    // "+" in it would change how the query is read. getTrainerAvailableSlots passes its date as a
    // parameter instead.
    const QString path = ApiConfig::clientNutritionistAvailableSlots(nutritionistId) + QStringLiteral("?date=") +
                         http::encodeQueryComponent(date);
    // Accepts two reply shapes, a bare array or an object holding the array under "slots".
    return cr::mapped<QJsonArray>(m_api.get(path), [](const http::HttpResponse& r) {
        if (r.data.isArray()) return r.data.toArray();
        // toObject() on a value that is no object gives an empty object, and a missing key gives
        // Undefined. A null reply thus ends as an empty list and not as an error, and callers
        // can't tell it from a day without slots.
        const QJsonValue slots = r.data.toObject().value(QLatin1String("slots"));
        return slots.isArray() ? slots.toArray() : QJsonArray();
    });
}

QCoro::Task<QJsonObject> ClientService::getTrainerSessionRate(const QString& trainerId) {
    return cr::asObject(m_api.get(ApiConfig::trainerSessionRate(trainerId)));
}

QCoro::Task<QJsonObject> ClientService::getNutritionistSessionRate(const QString& nutritionistId) {
    return cr::asObject(m_api.get(ApiConfig::clientNutritionistSessionRate(nutritionistId)));
}

QCoro::Task<ServiceFeeQuote> ClientService::serviceFeeQuote(qint64 amountCents, const std::optional<QString>& gymId,
                                                            const std::optional<QString>& kind,
                                                            const std::optional<QString>& professionalId) {
    // The amount is in whole cents, so 45.00 is passed as 4500 and sent as amount_cents=4500.
    http::QueryParameters query{{QStringLiteral("amount_cents"), QString::number(amountCents)}};
    // An unset optional leaves its parameter out altogether. One that is set but empty is still
    // sent, with an empty value.
    if (gymId) query.append({QStringLiteral("gym_id"), *gymId});
    if (professionalId) query.append({QStringLiteral("professional_id"), *professionalId});
    if (kind) query.append({QStringLiteral("kind"), *kind});
    return cr::mapped<ServiceFeeQuote>(m_api.get(QStringLiteral("/api/client/service-fee"), query),
                                   [](const http::HttpResponse& r) { return ServiceFeeQuote::fromJson(cr::objectBody(r)); });
}

QCoro::Task<QJsonObject> ClientService::checkConsent(const QString& professionalId) {
    return cr::asObject(m_api.get(ApiConfig::clientConsentCheck(professionalId)));
}

QCoro::Task<QJsonObject> ClientService::grantConsent(const QString& professionalId, const QStringList& scopes,
                                                     const std::optional<QString>& consentTextVersion) {
    // An empty scope list still goes out, as an empty array.
    QJsonObject body{{"professional_id", professionalId}, {"scopes", QJsonArray::fromStringList(scopes)}};
    if (consentTextVersion) body.insert(QStringLiteral("consent_text_version"), *consentTextVersion);
    return cr::asObject(m_api.post(QStringLiteral("/api/client/consent"), body));
}

QCoro::Task<QList<QJsonObject>> ClientService::getConsents() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/client/consents")), [](const http::HttpResponse& r) {
        const QJsonObject body = cr::objectBody(r);
        const QJsonValue consents = body.value(QLatin1String("consents"));
        // A missing key also lands here, because value() then returns Undefined. The error keeps a
        // malformed reply from being taken for "no consents given", unlike the lenient slot
        // reading above.
        if (!consents.isArray()) throw json::JsonTypeError(QStringLiteral("\"consents\": expected array"));
        return cr::objectsOf(consents.toArray(), QStringLiteral("\"consents\""));
    });
}

QCoro::Task<QJsonObject> ClientService::revokeConsent(qint64 consentId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/consent/revoke"), QJsonObject{{"consent_id", consentId}}));
}

// Here the code is part of the path and goes through cr::seg; acceptTrainerInvite sends it raw as
// a JSON field.
QCoro::Task<QJsonObject> ClientService::getTrainerInvitePublic(const QString& code) {
    return cr::asObject(m_api.get(QStringLiteral("/api/public/trainer-invite/") + cr::seg(code)));
}

QCoro::Task<QJsonObject> ClientService::acceptTrainerInvite(const QString& code, const QString& source) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/trainer-invite/accept"),
                               QJsonObject{{"code", code}, {"source", source}}));
}

QCoro::Task<QList<QJsonObject>> ClientService::getActiveTrainerSubscriptions() {
    return cr::asObjectListOrEmpty(m_api.get(kClientTrainerSubscriptions));
}

// Makes the same request as getActiveTrainerSubscriptions and differs only in the reply helper, so
// a change to the request belongs in both.
QCoro::Task<QList<QJsonObject>> ClientService::readActiveTrainerSubscriptions() {
    return cr::asObjectList(m_api.get(kClientTrainerSubscriptions));
}

QCoro::Task<void> ClientService::cancelTrainerSubscription(const QString& subscriptionId) {
    return cr::asNothing(m_api.del(kClientTrainerSubscriptions + QLatin1Char('/') + cr::seg(subscriptionId)));
}

// Posts without a body; the id in the path is the only input. Like the cancel call it returns no
// data, so the resulting state has to be read from the list.
QCoro::Task<void> ClientService::resumeTrainerSubscription(const QString& subscriptionId) {
    return cr::asNothing(m_api.post(kClientTrainerSubscriptions + QLatin1Char('/') + cr::seg(subscriptionId) + QStringLiteral("/resume")));
}

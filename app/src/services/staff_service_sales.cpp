// Enrolment at the desk, the gym's plans, subscription buckets and changes, card-reader payments.
#include "services/staff_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

// Sends enrolments, plan changes and card-reader payments as requests through m_api and returns
// the reply as a task. A plan change can be previewed and then made with the same client and plan,
// and a reader payment is started, followed by its payment intent id and possibly cancelled. No
// step is remembered here, so the caller carries the ids and keys from one call to the next.
QCoro::Task<QJsonObject> StaffService::onboardClient(const QJsonObject& enrolment) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/onboard-client"), enrolment));
}

QCoro::Task<QList<QJsonObject>> StaffService::getSubscriptionPlans() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/subscription-plans")));
}

// Asks the same endpoint as getSubscriptionPlans; the two differ only in the helper that reads the
// reply. A change to the path has to be made in both.
QCoro::Task<QList<QJsonObject>> StaffService::getGymSubscriptionPlans() {
    return cr::asObjectListOrEmpty(m_api.get(QStringLiteral("/api/staff/subscription-plans")));
}

QCoro::Task<QJsonObject> StaffService::getSubscriptionBuckets() {
    return cr::asObject(m_api.get(QStringLiteral("/api/staff/subscription-buckets")));
}

QCoro::Task<QJsonObject> StaffService::subscribeClient(const QString& clientId, const QString& planId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/subscribe-client"),
                                   QJsonObject{{"client_id", clientId}, {"plan_id", planId}}));
}

// Sends the same client and plan pair as changeSubscription but to its own path, with no payment
// method or idempotency key.
QCoro::Task<QJsonObject> StaffService::previewSubscriptionChange(const QString& clientId, const QString& planId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/change-subscription/preview"),
                                   QJsonObject{{"client_id", clientId}, {"plan_id", planId}}));
}

// The idempotency key comes from the caller and is not generated here. A retry of the same change
// should reuse its key, and a new change needs a fresh one, or the key cannot tell the two apart.
QCoro::Task<QJsonObject> StaffService::changeSubscription(const QString& clientId, const QString& planId,
                                                          const QString& paymentMethod, const QString& idempotencyKey) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/change-subscription"),
                                   QJsonObject{{"client_id", clientId},
                                               {"plan_id", planId},
                                               {"payment_method", paymentMethod},
                                               {"idempotency_key", idempotencyKey}}));
}

QCoro::Task<QJsonObject> StaffService::processTerminalPayment(const QString& description, const QJsonObject& metadata,
                                                              double amount, const QString& idempotencyKey) {
    // The amount is passed on as given, without rounding or conversion: 12.5 goes out as 12.5. The
    // currency is fixed, so callers cannot choose another.
    const QJsonObject body{{"amount", amount},
                           {"description", description},
                           {"currency", "eur"},
                           {"metadata", metadata},
                           {"idempotency_key", idempotencyKey}};
    return cr::asObject(m_api.post(QStringLiteral("/api/terminal/process-custom-payment"), body));
}

QCoro::Task<QJsonObject> StaffService::getTerminalPaymentStatus(const QString& paymentIntentId) {
    return cr::asObject(m_api.get(ApiConfig::terminalPaymentStatus(paymentIntentId)));
}

// The intent id travels in the body here, while the status request puts it in the path.
QCoro::Task<void> StaffService::cancelTerminalPayment(const QString& paymentIntentId) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/terminal/cancel-payment"),
                                    QJsonObject{{QStringLiteral("payment_intent_id"), paymentIntentId}}));
}

// Sends no payment id, so a caller cannot say which payment is meant.
QCoro::Task<void> StaffService::simulateTerminalPayment() {
    return cr::asNothing(m_api.post(QStringLiteral("/api/terminal/simulate-payment")));
}

// Card readers, card payments at the desk and the gym's payout account.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "utils/money.h"

namespace cr = client_replies;

namespace owner_terminal_detail {

// Handles card readers, card payments at the desk and the gym's Stripe account. A desk payment is
// started with processTerminalPayment, then followed or cancelled by its payment intent id, which
// the caller has to keep, as nothing is remembered here. The requests for readers and locations
// pass the caller's object on unchanged, while payments and onboarding have builders that settle
// which keys are sent. The backfill and branding calls post an empty object.
QJsonObject customPaymentBody(const QString& currency, const QString& description, const QJsonObject& metadata,
                              qint64 amountCents, const std::optional<QString>& idempotencyKey) {
    // Takes cents and sends what money::eurosFromCents makes of them, as a manual payment does.
    // The currency is sent beside the amount and plays no part in the conversion.
    QJsonObject body{{QStringLiteral("amount"), money::eurosFromCents(amountCents)},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("currency"), currency},
                     {QStringLiteral("metadata"), metadata}};
    // Left out when absent. A caller repeating one payment passes the same key again, because none
    // is made here.
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return body;
}

// None when neither a business type nor a non-blank e-mail is given: the POST then has no body.
http::Body onboardBody(const std::optional<QString>& businessType, const std::optional<QString>& email) {
    QJsonObject body;
    if (businessType) body.insert(QStringLiteral("business_type"), *businessType);
    // The e-mail is sent without the spaces around it, and one of spaces only counts as not given.
    // The business type has no such test: an empty one that is present is still sent.
    if (email && !email->trimmed().isEmpty()) body.insert(QStringLiteral("stripe_email"), email->trimmed());
    // Checked after both inserts, since either key alone is enough for a body. The default
    // http::Body stands for no body, which is not the same as sending an empty JSON object.
    if (body.isEmpty()) return {};
    return body;
}

}  // namespace owner_terminal_detail

QCoro::Task<QJsonObject> OwnerService::getTerminalStatus() {
    return cr::asObject(m_api.get(QStringLiteral("/api/terminal/readers")));
}

QCoro::Task<QJsonObject> OwnerService::getTerminalTestMode() {
    return cr::asObject(m_api.get(QStringLiteral("/api/terminal/test-mode")));
}

QCoro::Task<QJsonObject> OwnerService::importTerminalReader(const QJsonObject& request) {
    return cr::asObject(m_api.post(QStringLiteral("/api/terminal/import-reader"), request));
}

QCoro::Task<QJsonObject> OwnerService::registerTerminalReader(const QJsonObject& request) {
    return cr::asObject(m_api.post(QStringLiteral("/api/terminal/register-reader"), request));
}

QCoro::Task<QJsonObject> OwnerService::createTerminalLocation(const QJsonObject& request) {
    return cr::asObject(m_api.post(QStringLiteral("/api/terminal/create-location"), request));
}

QCoro::Task<QJsonObject> OwnerService::processTerminalPayment(const QString& currency, const QString& description,
                                                              const QJsonObject& metadata, qint64 amountCents,
                                                              const std::optional<QString>& idempotencyKey) {
    return cr::asObject(m_api.post(QStringLiteral("/api/terminal/process-custom-payment"),
                                   owner_terminal_detail::customPaymentBody(currency, description, metadata, amountCents,
                                                                            idempotencyKey)));
}

// Asks about one payment by its intent id and gives a single answer; repeating the question until
// the payment ends is up to the caller.
QCoro::Task<QJsonObject> OwnerService::getTerminalPaymentStatus(const QString& paymentIntentId) {
    return cr::asObject(m_api.get(ApiConfig::terminalPaymentStatus(paymentIntentId)));
}

// The intent id travels in the body here, while getTerminalPaymentStatus puts it in the path.
QCoro::Task<void> OwnerService::cancelTerminalPayment(const QString& paymentIntentId) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/terminal/cancel-payment"),
                                    QJsonObject{{QStringLiteral("payment_intent_id"), paymentIntentId}}));
}

// Names no payment: neither an id nor a body is sent.
QCoro::Task<void> OwnerService::simulateTerminalPayment() {
    return cr::asNothing(m_api.post(QStringLiteral("/api/terminal/simulate-payment")));
}

QCoro::Task<QJsonObject> OwnerService::startStripeOnboard(const std::optional<QString>& businessType,
                                                          const std::optional<QString>& email) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/stripe-connect/onboard"),
                                   owner_terminal_detail::onboardBody(businessType, email)));
}

QCoro::Task<QJsonObject> OwnerService::getStripeDashboard() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/stripe-connect/dashboard")));
}

// Uses DELETE on the account's path, yet returns the object from the reply, unlike the deletes
// that give nothing back.
QCoro::Task<QJsonObject> OwnerService::disconnectStripe() {
    return cr::asObject(m_api.del(QStringLiteral("/api/owner/stripe-connect")));
}

QCoro::Task<QJsonObject> OwnerService::backfillStripeRefunds() {
    // The number of days goes in the query as text, and the JSON body stays an empty object. The
    // span is a constant of the class, so callers cannot choose it.
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/backfill-stripe-refunds"), QJsonObject(),
                                   {{QStringLiteral("days"), QString::number(kStripeRefundBackfillDays)}}));
}

QCoro::Task<QJsonObject> OwnerService::backfillStripeCustomerEmails() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/backfill-stripe-customer-emails"), QJsonObject()));
}

QCoro::Task<QJsonObject> OwnerService::backfillStripeTaxRates() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/backfill-stripe-tax-rates"), QJsonObject()));
}

QCoro::Task<QJsonObject> OwnerService::syncStripeBranding() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/sync-stripe-branding"), QJsonObject()));
}

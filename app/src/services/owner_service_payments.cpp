// Renewals, payments, receipts, refunds and fiscal registration.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "core/ordered_json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "utils/money.h"

#include <stdexcept>

namespace cr = client_replies;

namespace owner_payments_detail {

// Builds and sends the requests for renewals, payments, receipts, refunds and fiscal registration.
// The body builders in the detail namespace decide how an absent optional travels: mostly the key
// is left out, but the fiscal provider body writes it as null. Amounts also travel in two forms,
// converted to euros for manual payments and as plain cents for refunds. Most methods just return
// the task of a client_replies helper; paymentFiscalStatus is a coroutine of its own, because it
// searches the reply.
QJsonObject renewalBody(const QString& clientId, const QString& planId, const QString& paymentMethod,
                        const std::optional<QString>& stripePaymentIntentId, const std::optional<QString>& offerId,
                        const std::optional<QString>& idempotencyKey) {
    QJsonObject body{{QStringLiteral("client_id"), clientId},
                     {QStringLiteral("plan_id"), planId},
                     {QStringLiteral("payment_method"), paymentMethod}};
    // Each optional is tested for presence, not content: an empty string that is present is still
    // sent, and only an absent one leaves its key out.
    if (stripePaymentIntentId) body.insert(QStringLiteral("stripe_payment_intent_id"), *stripePaymentIntentId);
    if (offerId) body.insert(QStringLiteral("offer_id"), *offerId);
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return body;
}

QJsonObject manualPaymentBody(const std::optional<QString>& clientId, const QString& description,
                              const QString& method, qint64 amountCents, const std::optional<QString>& idempotencyKey) {
    // The caller counts in cents, but "amount" carries what money::eurosFromCents makes of them.
    // Passing euros in would convert them a second time.
    QJsonObject body{{QStringLiteral("amount"), money::eurosFromCents(amountCents)},
                     {QStringLiteral("method"), method},
                     {QStringLiteral("description"), description}};
    // Without a client the key is missing altogether, so the payment is posted with no client
    // named.
    if (clientId) body.insert(QStringLiteral("client_id"), *clientId);
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return body;
}

QJsonObject refundBody(std::optional<qint64> amountCents, const QString& reason) {
    QJsonObject body{{QStringLiteral("reason"), reason}};
    // Tests whether an amount was given, not whether it is above zero. No amount leaves only the
    // reason in the body, while an amount of 0 is sent as "amount_cents": 0. A value of 1250 goes
    // out as 1250, with no conversion to euros.
    if (amountCents) body.insert(QStringLiteral("amount_cents"), *amountCents);
    return body;
}

// Keeps the key in the body with an explicit null, where the other builders drop it. The overload
// below does the same for objects.
QJsonValue orNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<QJsonObject>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// The three keys in this order (a QJsonObject would sort them).
http::Body fiscalProviderBody(const std::optional<QJsonObject>& providerConfig, const QString& provider,
                              const std::optional<QString>& rtSerialNumber) {
    // objectText takes values that are already JSON text, which is why each one goes through
    // json::compact first; a bare string would lack its quotes. With no serial number and no
    // configuration, the last two keys are still there, both null.
    const QByteArray text = json::objectText({{QStringLiteral("fiscal_provider"), json::compact(QJsonValue(provider))},
                                              {QStringLiteral("fiscal_rt_matricola"), json::compact(orNull(rtSerialNumber))},
                                              {QStringLiteral("fiscal_provider_config"), json::compact(orNull(providerConfig))}});
    // The text is sent as raw bytes so the order survives, and raw bytes need their content type
    // named here.
    return http::Body::fromRaw(text, QByteArrayLiteral("application/json"));
}

QJsonObject fiscalConfirmBody(const std::optional<QString>& emittedAt, const std::optional<QJsonObject>& rawResponse,
                              const QString& receiptNumber) {
    QJsonObject body{{QStringLiteral("receipt_number"), receiptNumber}};
    // The receipt number is always in the body. The time of issue and the raw response are added
    // only when the caller has them.
    if (emittedAt) body.insert(QStringLiteral("emitted_at"), *emittedAt);
    if (rawResponse) body.insert(QStringLiteral("raw_response"), *rawResponse);
    return body;
}

}  // namespace owner_payments_detail

namespace opd = owner_payments_detail;

// Passes the optional values on untouched, so renewalBody alone settles which keys are sent. A
// caller that repeats the same renewal should hand in the same idempotency key, since none is made
// here.
QCoro::Task<QJsonObject> OwnerService::renewSubscription(const QString& clientId, const QString& planId,
                                                         const QString& paymentMethod,
                                                         const std::optional<QString>& stripePaymentIntentId,
                                                         const std::optional<QString>& offerId,
                                                         const std::optional<QString>& idempotencyKey) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/subscription/renew"),
                                   opd::renewalBody(clientId, planId, paymentMethod, stripePaymentIntentId, offerId, idempotencyKey)));
}

QCoro::Task<QJsonObject> OwnerService::getApplicableOffers(const QString& planId, const std::optional<QString>& clientId) {
    http::QueryParameters query{{QStringLiteral("plan_id"), planId}};
    // Without a client the query holds the plan alone.
    if (clientId) query.append({QStringLiteral("client_id"), *clientId});
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/offers/applicable"), std::move(query)));
}

QCoro::Task<QJsonObject> OwnerService::recordManualPayment(const std::optional<QString>& clientId,
                                                           const QString& description, const QString& method,
                                                           qint64 amountCents,
                                                           const std::optional<QString>& idempotencyKey) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/payments/manual"),
                                   opd::manualPaymentBody(clientId, description, method, amountCents, idempotencyKey)));
}

// Starts a renewal by checkout from the client and the plan. Unlike renewSubscription, it sends no
// payment method and no offer.
QCoro::Task<QJsonObject> OwnerService::createRenewalCheckout(const QString& clientId, const QString& planId,
                                                             const std::optional<QString>& idempotencyKey) {
    QJsonObject body{{QStringLiteral("client_id"), clientId}, {QStringLiteral("plan_id"), planId}};
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/subscription/renewal-checkout"), body));
}

QCoro::Task<QJsonObject> OwnerService::getRenewalCheckoutStatus(const QString& sessionId) {
    // The id is put into the path text by hand, so it has to be encoded: a character such as &
    // would otherwise end the value early.
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/subscription/renewal-checkout-status?session_id=") +
                                  http::encodeQueryComponent(sessionId)));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getReceipts() {
    return cr::asObjectListOrEmpty(m_api.get(QStringLiteral("/api/owner/receipts")));
}

QCoro::Task<void> OwnerService::deleteReceipt(const QString& receiptId) {
    return cr::asNothing(m_api.del(ApiConfig::ownerReceiptDelete(receiptId)));
}

// Returns the bytes reply as the API client gives it, with no JSON helper in between. The argument
// is the payment's id, whereas deleteReceipt takes the receipt's.
QCoro::Task<http::BytesReply> OwnerService::getReceiptPdfBytes(const QString& paymentId) {
    return m_api.getBytes(ApiConfig::ownerReceiptPdf(paymentId));
}

// Gives callers the same body that refundPayment starts from, without the idempotency key that
// refundPayment adds afterwards.
QJsonObject OwnerService::refundBody(std::optional<qint64> amountCents, const QString& reason) {
    return opd::refundBody(amountCents, reason);
}

QCoro::Task<QJsonObject> OwnerService::refundPayment(const QString& paymentId, std::optional<qint64> amountCents,
                                                     const QString& reason, const QString& idempotencyKey) {
    QJsonObject body = opd::refundBody(amountCents, reason);
    // The key is a plain string here, not an optional, so it is in the body of every refund, even
    // when empty. The caller chooses it and keeps it the same when repeating one refund.
    body.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    return cr::asObject(m_api.post(ApiConfig::ownerRefundPayment(paymentId), body));
}

QCoro::Task<QJsonObject> OwnerService::getFiscalProviderConfig() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/fiscal-provider")));
}

// The parameters come in a different order from the keys on the wire; fiscalProviderBody does the
// reordering.
QCoro::Task<QJsonObject> OwnerService::saveFiscalProviderConfig(const std::optional<QJsonObject>& providerConfig,
                                                                const QString& provider,
                                                                const std::optional<QString>& rtSerialNumber) {
    return cr::asObject(m_api.put(QStringLiteral("/api/owner/fiscal-provider"),
                                  opd::fiscalProviderBody(providerConfig, provider, rtSerialNumber)));
}

QCoro::Task<QJsonObject> OwnerService::fiscalAdeSummary() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/fiscal-ade-summary")));
}

// Posts an empty JSON object rather than no body; the request carries no other data.
QCoro::Task<QJsonObject> OwnerService::fiscalAdePushDaily() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/fiscal-ade-push"), QJsonObject()));
}

QCoro::Task<QJsonObject> OwnerService::confirmLocalFiscalPrint(const QString& paymentId,
                                                               const std::optional<QString>& emittedAt,
                                                               const std::optional<QJsonObject>& rawResponse,
                                                               const QString& receiptNumber) {
    return cr::asObject(m_api.post(ApiConfig::ownerConfirmFiscalPrint(paymentId),
                                   opd::fiscalConfirmBody(emittedAt, rawResponse, receiptNumber)));
}

// Takes the id by value because this is a coroutine: the id is compared after the wait, when a
// reference to the caller's string might no longer hold.
QCoro::Task<QJsonObject> OwnerService::paymentFiscalStatus(QString paymentId) {
    // The payment's row of the gym's payment book, as the backend has it now
    // (the book is the one read that carries a payment's fiscal keys).
    QCoro::Task<QList<QJsonObject>> reading = cr::asObjectsUnder(m_api.get(QStringLiteral("/api/owner/payouts")), QStringLiteral("transfers"));
    const QList<QJsonObject> rows = co_await std::move(reading);
    // The first row whose id matches as text is the answer. An empty book or an unknown id falls
    // through to the throw, which the caller meets when awaiting the task.
    for (const QJsonObject& row : rows)
        if (json::textOf(row.value(QLatin1String("id"))) == paymentId) co_return row;
    throw std::runtime_error("il pagamento non è nel registro dei pagamenti");
}

QCoro::Task<QJsonObject> OwnerService::refiscalizePayment(const QString& paymentId) {
    return cr::asObject(m_api.post(ApiConfig::ownerRefiscalizePayment(paymentId), QJsonObject()));
}

// Both days are sent as yyyy-MM-dd. Their order is not checked, and an invalid QDate becomes an
// empty string.
QCoro::Task<http::BytesReply> OwnerService::fiscalExportXlsx(const QDate& from, const QDate& to) {
    return m_api.getBytes(QStringLiteral("/api/owner/fiscal-export"),
                          {{QStringLiteral("from"), from.toString(Qt::ISODate)}, {QStringLiteral("to"), to.toString(Qt::ISODate)}});
}

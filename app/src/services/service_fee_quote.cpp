/*
 * Turns the backend's JSON quote into whole cents; a missing required amount or one out of range
 * throws, so no partly filled quote reaches the caller.
 */
#include "services/service_fee_quote.h"

#include "core/json.h"

#include <cmath>

namespace {

// An amount in cents: rounded; one that no qint64 holds is refused, never wrapped.
qint64 feeCents(double value, const char* key) {
    const std::optional<qint64> cents = json::roundedInt64(value);
    if (!cents) throw json::JsonTypeError(QStringLiteral("\"%1\": amount out of range").arg(QLatin1String(key)));
    return *cents;
}

}  // namespace

ServiceFeeQuote ServiceFeeQuote::fromJson(const QJsonObject& json) {
    ServiceFeeQuote q;
    q.amountCents = feeCents(json::requireNumber(json, QLatin1StringView("amount_cents")), "amount_cents");
    q.clientFeeCents =
        feeCents(json::optNumber(json, QLatin1StringView("client_fee_cents")).value_or(0), "client_fee_cents");
    q.totalCents = feeCents(json::requireNumber(json, QLatin1StringView("total_cents")), "total_cents");
    // Anything but a JSON true, such as 1 or the text "true", leaves the quote not exempt.
    q.exempt = json.value(QLatin1StringView("exempt")) == QJsonValue(true);
    // A missing or non-text payer keeps the default "client", so gymPays() is then false.
    const QJsonValue payer = json.value(QLatin1StringView("payer"));
    if (payer.isString()) q.payer = payer.toString();
    return q;
}

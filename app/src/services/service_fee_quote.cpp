#include "services/service_fee_quote.h"

#include "core/json.h"

#include <cmath>

ServiceFeeQuote ServiceFeeQuote::fromJson(const QJsonObject& json) {
    ServiceFeeQuote q;
    q.amountCents = qint64(std::llround(json::requireNumber(json, QLatin1StringView("amount_cents"))));
    q.clientFeeCents = qint64(std::llround(json::optNumber(json, QLatin1StringView("client_fee_cents")).value_or(0)));
    q.totalCents = qint64(std::llround(json::requireNumber(json, QLatin1StringView("total_cents"))));
    q.exempt = json.value(QLatin1StringView("exempt")) == QJsonValue(true);
    const QJsonValue payer = json.value(QLatin1StringView("payer"));
    if (payer.isString()) q.payer = payer.toString();
    return q;
}

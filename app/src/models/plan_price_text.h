#pragma once
// The one price text of a membership plan, the same wherever a plan is
// listed: the total as billed and its period. A plan billed each month or
// each year says so ("55,00 €/mese", "480,00 €/anno"); a plan paid once for
// a term says the term ("150,00 € · 3 mesi", "90,00 € · 120 giorni").
// The period is read from "billing_interval" when the backend gives one
// ("month"/"monthly"/"mese", "year"/"yearly"/"anno", "quarter"/"trimester"
// for three months), else from "duration_months", else from "duration_days"
// (30 days a month, 365 a year); none of them: monthly.

#include <QJsonObject>
#include <QString>

namespace plan_price {

// The period after the amount: "/mese", "/anno", " · 3 mesi", " · 120 giorni".
QString periodText(const QJsonObject& plan);
// "price" (euros) as "150,00 €" followed by the period.
QString priceText(const QJsonObject& plan);

}  // namespace plan_price

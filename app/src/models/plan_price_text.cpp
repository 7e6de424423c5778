/*
 * Turns a plan's JSON into its billed amount and period. priceText formats "price" and appends
 * periodText, which tries the interval, then the months, then the days; the first usable source
 * wins. Months and days both go through planMonthsText, so equal terms read the same.
 */
#include "models/plan_price_text.h"

#include "core/json.h"
#include "utils/money.h"

#include <QJsonValue>

namespace plan_price {

namespace {

QString planMonthsText(int months) {
    if (months == 1) return QStringLiteral("/mese");
    if (months == 12) return QStringLiteral("/anno");
    return QStringLiteral(" · %1 mesi").arg(months);
}

// A value that is not a number becomes 0, which fails the >= 1 tests in periodText and lets the
// next source decide.
int planWholeOf(const QJsonValue& v) { return v.isDouble() ? json::clampToInt(v.toDouble()) : 0; }

}  // namespace

QString periodText(const QJsonObject& plan) {
    const QString interval = json::textOf(plan.value(QLatin1StringView("billing_interval"))).trimmed().toLower();
    if (interval == QLatin1String("month") || interval == QLatin1String("monthly") || interval == QLatin1String("mese"))
        return QStringLiteral("/mese");
    if (interval == QLatin1String("year") || interval == QLatin1String("yearly") || interval == QLatin1String("anno"))
        return QStringLiteral("/anno");
    if (interval == QLatin1String("quarter") || interval == QLatin1String("trimester")) return planMonthsText(3);
    if (const int months = planWholeOf(plan.value(QLatin1StringView("duration_months"))); months >= 1) return planMonthsText(months);
    if (const int days = planWholeOf(plan.value(QLatin1StringView("duration_days"))); days >= 1) {
        if (days >= 28 && days <= 31) return planMonthsText(1);
        if (days >= 365 && days <= 366) return planMonthsText(12);
        // 90 days gives " · 3 mesi" and 360 gives 12 months, so "/anno"; 45 stays in days.
        if (days % 30 == 0) return planMonthsText(days / 30);
        return QStringLiteral(" · %1 giorni").arg(days);
    }
    return QStringLiteral("/mese");
}

QString priceText(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1StringView("price"));
    // A missing, non-numeric or unconvertible price is shown as zero.
    const qint64 cents = price.isDouble() ? money::centsFromEuros(price.toDouble()).value_or(0) : 0;
    return money::formatCents(cents) + QStringLiteral(" €") + periodText(plan);
}

}  // namespace plan_price

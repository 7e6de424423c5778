/*
 * Parses the dashboard reply into typed fields and formats the revenue figures shown from it. Two
 * families of readers do the parsing: the strict ones throw on a wrong JSON type, and the dashItem
 * ones fall back to a default inside list items. OwnerDashboardBundle::fromJson fills a local
 * object and returns it only at the end, so a throw hands the caller nothing half filled. Money
 * stays in integer cents until the revenue_text functions turn it into text, percentages or bar
 * weights.
 */
#include "models/owner_dashboard_bundle.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "utils/money.h"
#include "utils/calendar_names.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

using json::JsonTypeError;

bool dashAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Never returns, which is what lets the readers use a value straight after their type check. The
// message names the key and both the expected and the actual type.
[[noreturn]] void dashWrongType(const QString& where, const QJsonValue& v, const char* expected) {
    throw JsonTypeError(QStringLiteral("dashboard bundle: \"%1\" should be %2, not %3")
                            .arg(where, QLatin1String(expected), json::typeName(v)));
}

// A number of euros at key, in cents.
qint64 dashCents(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (dashAbsent(v)) return 0;
    if (!v.isDouble()) dashWrongType(QLatin1String(key), v, "a number");
    // The conversion can fail even for a JSON number; that is reported as a wrong type instead of
    // being read as 0.
    const std::optional<qint64> cents = money::centsFromEuros(v.toDouble());
    if (!cents) dashWrongType(QLatin1String(key), v, "an amount");
    return *cents;
}

// A whole number at key, truncated toward zero.
int dashCount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (dashAbsent(v)) return 0;
    if (!v.isDouble()) dashWrongType(QLatin1String(key), v, "a number");
    return json::clampToInt(v.toDouble());
}

// The fallback covers only missing and null. An empty string in the reply is kept as empty.
QString dashText(const QJsonObject& o, const char* key, const QString& fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (dashAbsent(v)) return fallback;
    if (!v.isString()) dashWrongType(QLatin1String(key), v, "a text");
    return v.toString();
}

// A missing map comes back empty, so every read from it then yields its own default without
// further checks.
QJsonObject dashMap(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (dashAbsent(v)) return {};
    if (!v.isObject()) dashWrongType(QLatin1String(key), v, "a map");
    return v.toObject();
}

QList<QJsonObject> dashMaps(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (dashAbsent(v)) return {};
    if (!v.isArray()) dashWrongType(QLatin1String(key), v, "a list");
    QList<QJsonObject> out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    for (const QJsonValue& item : list) {
        // One item that is not a map fails the whole list; the error carries the list's key and
        // the item's type.
        if (!item.isObject()) dashWrongType(QLatin1String(key), item, "a list of maps");
        out.append(item.toObject());
    }
    return out;
}

// Inside list items: a number of euros or 0.
qint64 dashItemCents(const QJsonObject& o, const char* key) {
    // Never throws: a missing value, a wrong type and an amount that cannot be converted all give
    // 0, so one odd item does not fail the bundle.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return 0;
    return money::centsFromEuros(v.toDouble()).value_or(0);
}

QString dashItemText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

int dashItemCount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

// The month of a "YYYY-MM" key (characters 6 and 7), or 0.
int dashMonthOf(const QString& key) {
    if (key.size() < 7) return 0;
    bool ok = false;
    // "2025-03" gives 3, and so does "2025-03-15". The range is not checked here: "2025-13" gives
    // 13, so callers test for 1 to 12 themselves.
    const int m = key.mid(5, 2).toInt(&ok);
    return ok ? m : 0;
}

}  // namespace

RevenueMonth RevenueMonth::fromJson(const QJsonObject& o) {
    RevenueMonth m;
    const QString yearMonth = dashItemText(o, "year_month");
    const QString month = dashItemText(o, "month");
    // Each key stands in for the other: with only "month" set to "2025-03", both fields hold
    // "2025-03". If both are missing, both stay empty.
    m.yearMonth = !yearMonth.isEmpty() ? yearMonth : month;
    m.month = !month.isEmpty() ? month : yearMonth;
    m.label = dashItemText(o, "label");
    m.totalCents = dashItemCents(o, "total");
    m.subscriptionsOnlineCents = dashItemCents(o, "subscriptions_stripe");
    m.subscriptionsCashCents = dashItemCents(o, "subscriptions_cash_estimated");
    m.appointmentsCents = dashItemCents(o, "appointments");
    m.nutritionCents = dashItemCents(o, "nutrition");
    const QString source = dashItemText(o, "subscriptions_source");
    // An empty source leaves the struct's default "local" in place.
    if (!source.isEmpty()) m.subscriptionsSource = source;
    return m;
}

OwnerDashboardBundle OwnerDashboardBundle::fromJson(const QJsonObject& bundle) {
    OwnerDashboardBundle b;
    const QJsonObject owner = dashMap(bundle, "owner_data");
    const QJsonObject settings = dashMap(bundle, "settings");

    b.monthlyRevenueCents = dashCents(owner, "monthly_revenue");
    b.subscriptionRevenueCents = dashCents(owner, "subscription_revenue");
    b.subscriptionRevenueOnlineCents = dashCents(owner, "subscription_revenue_stripe");
    b.subscriptionRevenueCashCents = dashCents(owner, "subscription_revenue_cash_estimated");
    b.revenueSource = dashText(owner, "revenue_source", QStringLiteral("local"));
    b.appointmentOnlineCents = dashCents(owner, "appointment_revenue_online");
    b.appointmentCashCents = dashCents(owner, "appointment_revenue_cash");
    b.nutritionOnlineCents = dashCents(owner, "nutrition_appointment_revenue_online");
    b.nutritionCashCents = dashCents(owner, "nutrition_appointment_revenue_cash");
    b.otherCashCents = dashCents(owner, "other_revenue_cash");
    b.ptPackCashCents = dashCents(owner, "pt_pack_revenue_cash");
    b.appointmentCount = dashCount(owner, "appointment_count");
    b.nutritionAppointmentCount = dashCount(owner, "nutrition_appointment_count");
    b.activeMembers = dashCount(owner, "active_members");
    b.staffActive = dashCount(owner, "staff_active");
    for (const QJsonObject& p : dashMaps(owner, "revenue_by_plan"))
        b.revenueByPlan.append({dashItemText(p, "name"), dashItemCents(p, "revenue"), dashItemCount(p, "count")});

    // Normalised so that " Stripe " and "stripe" compare equal later.
    b.paymentMode = dashText(settings, "payment_mode", QStringLiteral("stripe")).trimmed().toLower();
    b.gymName = dashText(settings, "gym_name", QStringLiteral("La Mia Palestra"));
    const QJsonObject tax = dashMap(settings, "tax_regime_meta");
    const QJsonValue rate = tax.value(QStringLiteral("default_iva_rate"));
    // Left unset when missing, which keeps "no rate given" apart from a rate of 0.
    if (!dashAbsent(rate)) {
        if (!rate.isDouble()) dashWrongType(QStringLiteral("default_iva_rate"), rate, "a number");
        b.defaultIvaRate = json::clampToInt(rate.toDouble());
    }
    const QJsonValue include = settings.value(QStringLiteral("prices_include_iva"));
    if (!dashAbsent(include)) {
        if (!include.isBool()) dashWrongType(QStringLiteral("prices_include_iva"), include, "true or false");
        b.pricesIncludeIva = include.toBool();
    }

    for (const QJsonObject& m : dashMaps(bundle, "revenue_history")) b.revenueHistory.append(RevenueMonth::fromJson(m));
    b.plans = dashMaps(bundle, "plans");
    b.offers = dashMaps(bundle, "offers");
    b.templates = dashMaps(bundle, "templates");
    b.messageLog = dashMaps(bundle, "message_log");
    b.trainers = dashMaps(bundle, "trainers");
    b.pendingTrainers = dashMaps(bundle, "pending_trainers");
    b.activityFeed = dashMaps(bundle, "activity_feed");
    b.commissions = dashMaps(bundle, "commissions");

    const QJsonObject onboarding = dashMap(bundle, "onboarding");
    for (const QJsonObject& s : dashMaps(onboarding, "steps")) {
        OnboardingStep step;
        // Unlike the label, a key sent as a number becomes text instead of reading as empty.
        step.key = json::textOf(s.value(QStringLiteral("key")));
        step.label = dashItemText(s, "label");
        step.icon = dashItemText(s, "icon");
        // Compares with a JSON true, so 1 or "true" leaves the step not done.
        step.done = s.value(QStringLiteral("done")) == QJsonValue(true);
        b.steps.append(step);
    }
    b.completed = dashCount(onboarding, "completed");
    b.total = dashCount(onboarding, "total");

    // Needs b.plans filled above. The int counts are added in 64 bits so the sum cannot wrap, then
    // limited to 0 and the largest int; a negative total becomes 0.
    qint64 active = 0;
    for (const QJsonObject& p : b.plans) active += dashItemCount(p, "active_subscriptions");
    b.activeSubscriptions = int(std::clamp<qint64>(active, 0, std::numeric_limits<int>::max()));
    return b;
}

// Summed anew on each call, so it follows changes to commissions, and netRevenueCents with it.
qint64 OwnerDashboardBundle::commissionsDueCents() const {
    qint64 sum = 0;
    for (const QJsonObject& c : commissions) sum += dashItemCents(c, "commission_due");
    return sum;
}

namespace revenue_text {

QString twoDecimals(qint64 cents) {
    return number_text::price(cents);
}

QString centsWhenPresent(qint64 cents) {
    // The remainder is also nonzero for negative amounts with odd cents: -1250 leaves -50 and
    // prints with decimals, while 125000 leaves 0 and prints as whole euros.
    if (cents % 100 != 0) return twoDecimals(cents);
    return number_text::wholePrice(cents / 100);
}

QString wholeEuros(qint64 cents) {
    // Integer division cuts toward zero, so negative amounts are negated, rounded and negated
    // back. Halves move away from zero: 1250 cents give 13, -1250 give -13 and 1249 give 12.
    const qint64 rounded = cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100);
    return number_text::wholePrice(rounded);
}

std::optional<double> changePercent(qint64 totalCents, qint64 olderCents) {
    if (olderCents <= 0) return std::nullopt;
    // The cast to double comes before the division, which would otherwise drop the fraction. 15000
    // against 12000 gives 25.0.
    return double(totalCents - olderCents) / double(olderCents) * 100.0;
}

QString change(double percent) {
    const QString digits = QString::number(percent, 'f', 0);
    // A negative number already carries its minus sign, so only the plus has to be added.
    return (percent >= 0 ? QStringLiteral("+") : QString()) + digits + QLatin1Char('%');
}

int planSharePercent(qint64 planCents, qint64 subscriptionCents) {
    if (subscriptionCents <= 0) return 0;
    // Each share is rounded on its own, so shares need not add up to 100: three equal plans show
    // 33 each.
    return int(std::lround(double(planCents) / double(subscriptionCents) * 100.0));
}

QString monthListLabel(const QString& key) {
    if (key.size() <= 6) return key;
    const int m = dashMonthOf(key);
    if (m < 1 || m > 12) return key;
    // The false argument selects Italian names whatever the app language is. The year is the key's
    // first four characters.
    return calendar_names::month(m, false, calendar_names::Form::full, calendar_names::Case::capitalised) + QLatin1Char(' ') +
           key.left(4);
}

QString chartLabel(const RevenueMonth& month) {
    const int m = dashMonthOf(month.month);
    // Reads month, not yearMonth, and always uses Italian names. A key without a usable month
    // number falls through to the label.
    if (m >= 1 && m <= 12) return calendar_names::month(m, false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
    return month.label;
}

// Ten times the cents equals a thousand times the euros: 5000 cents weigh 50000. The cap is
// reached at 100000 cents, and negative amounts weigh 0.
int barWeight(qint64 cents) { return int(std::clamp<qint64>(cents * 10, 0, 1000000)); }

}  // namespace revenue_text

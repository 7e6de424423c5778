#pragma once
// The owner dashboard's bundle (GET "/api/owner/dashboard-bundle"): the
// month's revenue and operations, the gym's settings, the revenue history,
// the lists the dashboard's zones show and the set-up checklist.
//
// Amounts arrive as euros in JSON numbers and are kept in integer cents
// (rounded to the nearest cent). fromJson is strict about the values it
// reads at the top and in "owner_data", "settings" and "onboarding": a value
// of another JSON type than the one expected (a text where a number is due,
// a list item that is not a map) throws json::JsonTypeError and the caller
// keeps what it had; missing and null values take their defaults. Inside
// the lists' items (months, plans, steps) missing or odd values read as
// their defaults.
//
// Also here: the texts the revenue views print (amounts, changes, month
// names), as plain functions.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

struct RevenueMonth {
    QString yearMonth;  // "year_month", else "month" (the month list reads it)
    QString month;      // "month", else "year_month" (the chart reads it)
    QString label;      // "label": the chart's fallback
    qint64 totalCents = 0;
    qint64 subscriptionsOnlineCents = 0;  // "subscriptions_stripe"
    qint64 subscriptionsCashCents = 0;    // "subscriptions_cash_estimated"
    qint64 appointmentsCents = 0;
    qint64 nutritionCents = 0;
    QString subscriptionsSource = QStringLiteral("local");

    static RevenueMonth fromJson(const QJsonObject& o);
};

struct PlanRevenue {
    QString name;
    qint64 revenueCents = 0;
    int count = 0;
};

struct OnboardingStep {
    QString key;
    QString label;
    QString icon;
    bool done = false;  // only a JSON true counts
};

struct OwnerDashboardBundle {
    // "owner_data"
    qint64 monthlyRevenueCents = 0;
    qint64 subscriptionRevenueCents = 0;
    qint64 subscriptionRevenueOnlineCents = 0;
    qint64 subscriptionRevenueCashCents = 0;
    QString revenueSource = QStringLiteral("local");
    qint64 appointmentOnlineCents = 0;
    qint64 appointmentCashCents = 0;
    qint64 nutritionOnlineCents = 0;
    qint64 nutritionCashCents = 0;
    qint64 otherCashCents = 0;
    qint64 ptPackCashCents = 0;
    int appointmentCount = 0;
    int nutritionAppointmentCount = 0;
    int activeMembers = 0;
    int staffActive = 0;
    QList<PlanRevenue> revenueByPlan;

    // "settings"
    QString paymentMode = QStringLiteral("stripe");  // trimmed, lower case
    QString gymName = QStringLiteral("La Mia Palestra");
    std::optional<int> defaultIvaRate;
    bool pricesIncludeIva = true;

    QList<RevenueMonth> revenueHistory;  // oldest first
    QList<QJsonObject> plans;
    QList<QJsonObject> offers;
    QList<QJsonObject> templates;
    QList<QJsonObject> messageLog;
    QList<QJsonObject> trainers;
    QList<QJsonObject> pendingTrainers;
    QList<QJsonObject> activityFeed;
    QList<QJsonObject> commissions;

    // "onboarding"
    QList<OnboardingStep> steps;
    int completed = 0;
    int total = 0;

    // The sum of "active_subscriptions" over the plans (each truncated).
    int activeSubscriptions = 0;

    static OwnerDashboardBundle fromJson(const QJsonObject& bundle);

    // The sum of the commissions' "commission_due" in cents.
    qint64 commissionsDueCents() const;
    // The month's revenue less the commissions.
    qint64 netRevenueCents() const { return monthlyRevenueCents - commissionsDueCents(); }
    // The checklist is shown: steps listed and not all of them done.
    bool showsChecklist() const { return !steps.isEmpty() && completed < total; }
};

namespace revenue_text {

// "€1250.00": two decimals, a decimal point, no thousands separator.
QString twoDecimals(qint64 cents);
// "€1250" for whole euros, else "€1250.50".
QString centsWhenPresent(qint64 cents);
// "€1250": rounded to whole euros.
QString wholeEuros(qint64 cents);
// The change of total against older in percent; none when older is 0 or less.
std::optional<double> changePercent(qint64 totalCents, qint64 olderCents);
// "+12%", "+0%", "-25%": no decimals, "+" for zero and above.
QString change(double percent);
// The share of a plan's revenue in the subscription revenue, whole percent
// (0 when the subscription revenue is 0 or less).
int planSharePercent(qint64 planCents, qint64 subscriptionCents);
// The month list's name for a key: "2025-03" gives "Marzo 2025"; a key of
// six characters or fewer, or whose month is not 1..12, stays as it is.
QString monthListLabel(const QString& key);
// The chart's short label: "Gen" … "Dic" from the month key when it names a
// month, else the month's "label".
QString chartLabel(const RevenueMonth& month);
// A segment weight of the month list's bar: the amount × 1000 (in euros),
// cut to an integer, limited to 0..1,000,000.
int barWeight(qint64 cents);

}  // namespace revenue_text

/*
 * Answers the owner-side requests of the fake backend with JSON built from one in-memory demo gym.
 * A route first checks the caller's role, then picks the gym from the request header, then hands
 * the world's shared gym object to a builder in owner_demo that turns it into a reply. The bundles
 * call the same builders as the single routes, so both show the same rows and totals. State that
 * outlives a request sits in two places: the edited automations and skipped imports held by the
 * route handlers, and the gym world, to which the client import adds members. Amounts stay in
 * integer cents until they are written out as euros.
 */
#include "support/fake_owner_data.h"
#include "support/fake_spaces.h"

#include "core/wall_clock.h"
#include "support/fake_client_import.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_spreadsheet.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <variant>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace owner_demo {

// --- the gym a request acts on ------------------------------------------------------

struct DemoGyms {
    // Not owned. addOwnerDemoRoutes sets it before it registers a route, because of() dereferences
    // it without a test.
    FakeGym* gym = nullptr;

    // The gym of the demo world (kept for the run: what the roles change stays).
    std::shared_ptr<const OwnerDemoGym> of(const QString& gymId) { return gym->world().share(gymId); }
};
using DemoGymsPtr = std::shared_ptr<DemoGyms>;

// The gym named by "X-Gym-Id" when it is one of the account's, else the account's first gym.
QString gymIdOf(const GymCall& call) {
    // Needs call.account to be set, as it is dereferenced here without a test; callers check the
    // role first. A gym that is not the account's is passed over, not refused: with g1 and g2, a
    // header of "g2" gives g2 and one of "g9" gives g1. An account with no gyms gives an empty
    // string, which the routes turn into a 404.
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// A request without an account counts as not an owner, so a route that tests this first can go on
// to gymIdOf.
bool isOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// --- values on the wire ------------------------------------------------------------

double euros(qint64 cents) { return double(cents) / 100.0; }
// ISO form, "2025-03-09". An invalid date comes out as an empty string, not as an error.
QString day(const QDate& d) { return d.toString(Qt::ISODate); }
// The last second of the day, so a period that ends today still counts as running today. The text
// carries no zone, and d must be valid or the date half is missing.
QString endOfDay(const QDate& d) { return day(d) + QStringLiteral("T23:59:59"); }
// Qt::ISODate drops the milliseconds and adds a "Z" when t is in UTC but nothing when it is local
// time. Callers that want the zone on the wire convert with toUTC() first.
QString stamp(const QDateTime& t) { return t.toString(Qt::ISODate); }

// Indexed by month() - 1, since QDate counts months from 1: March is entry 2, "mar".
const QStringList kMonthsShort{"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"};

// Days count from 0 for Monday, the same numbering as dayOfWeek() - 1 in occupancyNow. Sunday, day
// 6, is closed and has no "open" or "close" key, so a reader has to look at "closed" first.
QJsonArray openingHours() {
    QJsonArray week;
    for (int d = 0; d < 7; ++d) {
        if (d == 6) week.append(QJsonObject{{"day", d}, {"closed", true}});
        else if (d == 5) week.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "09:00"}, {"close", "19:00"}});
        else week.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "06:30"}, {"close", "23:00"}});
    }
    return week;
}

QString firstOfMonth(const QDate& d) { return day(QDate(d.year(), d.month(), 1)); }
// Compares year and month and ignores the day, so callers may pass today or the 1st alike to name
// a month.
bool inMonth(const QDate& d, const QDate& month) { return d.year() == month.year() && d.month() == month.month(); }

// --- members: pipelines and subscriptions -------------------------------------------

QString pipelineStatus(const OwnerDemoGym& g, const OwnerDemoMember& m) { return g.pipelineStatus(m); }

// Puts a member in one bucket, or in none by returning an empty string. The date is tested before
// the plan's length, so an annual plan with 10 days left is "expiring", not "annual". A period
// that ends today has 0 days left and is still "expiring"; one that ended 60 days ago is
// "expired", and at 61 days the member drops out. A monthly plan with 20 days left is in no bucket
// either.
QString subscriptionBucket(const OwnerDemoGym& g, const OwnerDemoMember& m) {
    if (m.planIndex < 0) return {};
    const qint64 remaining = g.today.daysTo(m.periodEnd);
    if (remaining < 0) return remaining >= -60 ? QStringLiteral("expired") : QString();
    if (remaining <= 14) return QStringLiteral("expiring");
    // Reached with more than 14 days left. Plan lengths other than 12, 6 and 3 months have no
    // bucket of their own.
    switch (g.plans.at(m.planIndex).months) {
    case 12: return QStringLiteral("annual");
    case 6: return QStringLiteral("semester");
    case 3: return QStringLiteral("trimester");
    default: return {};
    }
}

// The index i does two jobs: it finds the member, and it seeds the invented details of guests and
// day visitors. The same i gives the same row on a later request, but reordering g.members would
// change those details. The blocks further down overwrite keys of the base row, so they have to
// stay after it.
QJsonObject clientRow(const OwnerDemoGym& g, int i) {
    const OwnerDemoMember& m = g.members.at(i);
    // health_score starts at 40, gains 4 per recent visit and 3 per step of the best streak, loses
    // a third of the days since the last visit, and is held within 5 and 98. With 6 visits, a
    // streak of 4 and 3 days away it is 40 + 24 + 12 - 1 = 75. Without a known last visit the
    // score counts 60 days away, while days_inactive says 999.
    QJsonObject row{{"id", m.id},
                    {"name", m.name()},
                    {"username", m.username},
                    {"email", m.email},
                    {"phone", m.phone},
                    {"profile_picture", QJsonValue::Null},
                    {"trainer_name", g.trainerIndexOf(m) >= 0 ? QJsonValue(g.team.at(g.trainerIndexOf(m)).name()) : QJsonValue::Null},
                    {"plan_name", m.planIndex >= 0 ? QJsonValue(g.plans.at(m.planIndex).name) : QJsonValue::Null},
                    {"pipeline_status", pipelineStatus(g, m)},
                    {"days_inactive", m.daysSinceLastVisit.value_or(999)},
                    {"streak", m.bestStreak},  // the CRM shows the record ("N max", "Record")
                    {"health_score", std::clamp(40 + m.visits30 * 4 + m.bestStreak * 3 - m.daysSinceLastVisit.value_or(60) / 3, 5, 98)},
                    {"visits", m.visits30},
                    {"total_spent", euros(m.spentCents)},
                    {"joined_at", day(m.joined)},
                    {"certificate_expiry", day(m.certificateExpiry)}};
    // Without a known last visit both keys stay out of the row, instead of carrying a null.
    if (m.daysSinceLastVisit) {
        row.insert("days_since_last_visit", *m.daysSinceLastVisit);
        // Written day first, unlike the ISO dates in the rest of the row, so the two kinds cannot
        // be parsed alike.
        row.insert("last_workout_date", g.today.addDays(-*m.daysSinceLastVisit).toString(QStringLiteral("dd/MM/yyyy")));
    }
    // Members without a plan have no such key; their periodEnd is not read.
    if (m.planIndex >= 0) row.insert("current_period_end", endOfDay(m.periodEnd));
    if (m.guest || m.dayVisitor) {
        // Entrances of the last weeks: the first some weeks ago, the last per the check-ins.
        const int since = m.daysSinceLastVisit.value_or(3 + i % 9);
        // Seeded from i where no visit is recorded: for i = 7, since is 3 + 7 = 10, so the last
        // visit was 10 days ago and the first 10 + 14 + 12 = 36. The fixed 14 keeps the first
        // visit at least two weeks before the last.
        row.insert("first_visit", stamp(QDateTime(g.today.addDays(-since - 14 - (i % 5) * 6), QTime(18, 10))));
        row.insert("last_visit", stamp(QDateTime(g.today.addDays(-since), QTime(19, 25))));
        // Fills the gap only; a value taken from a recorded visit stays as it was.
        if (!row.contains("days_since_last_visit")) row.insert("days_since_last_visit", since);
        // Someone with a first and a last visit cannot show zero visits, so a count of 1 to 4 is
        // put in.
        if (row.value("visits").toInt() == 0) row.insert("visits", 1 + i % 4);
    }
    if (m.guest) {
        // Guests come from the owner's other gym with their own plan.
        const bool fromTorino = g.gymId != QLatin1String("g2");
        // Tests for g2 alone: at g2 guests come from g1, and at a gym of another id they come from
        // g2. The name and the id below have to follow the same test.
        row.insert("guest_of", fromTorino ? QStringLiteral("Movara Fitness Torino") : QStringLiteral("Movara Fitness Milano"));
        row.insert("guest_gym_id", fromTorino ? QStringLiteral("g2") : QStringLiteral("g1"));
        // One guest index in four is lapsed. The status, valid_here and the period's end all hang
        // on this flag so that the row agrees with itself. For i = 7 the row is past_due, not
        // valid here and ended 6 days ago; for i = 45 it is trialing, valid and ends in 20 + 45 =
        // 65 days.
        const bool lapsed = i % 4 == 3;
        row.insert("subscription_status", lapsed ? QStringLiteral("past_due") : (i % 4 == 1 ? QStringLiteral("trialing") : QStringLiteral("active")));
        row.insert("valid_here", !lapsed);
        // Replaces the plan name set in the base row, because a guest trains on the plan of the
        // other gym.
        row.insert("plan_name", i % 2 ? QStringLiteral("Open Multisede") : QStringLiteral("Annuale Multisede"));
        row.insert("current_period_end", endOfDay(g.today.addDays(lapsed ? -6 : 20 + i % 90)));
    }
    if (m.dayVisitor) {
        // Built once and shared by later calls. Both lists have three entries and are read at i %
        // 3, so the index stays in range.
        static const QStringList kOptions{"Ingresso singolo", "Ingresso + corso", "Settimana di prova"};
        static const QStringList kDocuments{"carta_identita", "patente", "passaporto"};
        row.insert("first_name", m.firstName);
        row.insert("last_name", m.lastName);
        // The day works out as 1, 8, 15 or 22, so the date exists in whatever month comes up,
        // February included.
        row.insert("date_of_birth", day(QDate(1978 + i % 25, 1 + i % 12, 1 + (i * 7) % 28)));
        // Gives the code its 16 characters: 6 letters, 2 digits, "A", 2 digits and 5 fixed
        // characters. Short names are padded, so "Li" and "Bo" give "LIBOXX". The outer
        // QString(...) matters if QT_USE_QSTRINGBUILDER is on: the sum is then a builder object,
        // which does not turn into a QJsonValue by itself.
        row.insert("fiscal_code", QString((m.lastName.left(3) + m.firstName.left(3)).toUpper().leftJustified(6, QLatin1Char('X')) +
                                          QStringLiteral("%1A%2H501Z").arg(78 + i % 20).arg(10 + i % 18)));
        row.insert("id_document_type", kDocuments.at(i % 3));
        // The "U1" prefix belongs to entry 1 of kDocuments, so the two must change together. For i
        // = 4 the document is "patente" and the number "U1" followed by 40213 + 148, that is
        // "U140361".
        row.insert("id_document_number", QStringLiteral("%1%2").arg(i % 3 == 1 ? QStringLiteral("U1") : QStringLiteral("CA")).arg(40213 + i * 37));
        row.insert("last_option", kOptions.at(i % 3));
        // The key is removed, not emptied, so these rows show what a visitor without a login looks
        // like. They are the ones whose last option is the third.
        if (i % 3 == 2) row.remove("username");
        // A phone that is present yet blank: a test for a missing or empty string does not catch
        // it, a trim does.
        if (i % 5 == 4) row.insert("phone", QStringLiteral("   "));
    }
    return row;
}

// The member must have a plan, because g.plans.at() is called with planIndex unchecked.
// subscriptionsOfBucket sees to that: a member without a plan has an empty bucket and does not get
// here.
QJsonObject subscriptionRow(const OwnerDemoGym& g, int i) {
    const OwnerDemoMember& m = g.members.at(i);
    const qint64 remaining = g.today.daysTo(m.periodEnd);
    QJsonObject row{{"id", m.id},
                    {"name", m.name()},
                    {"email", m.email},
                    {"phone", m.phone},
                    {"profile_picture", QJsonValue::Null},
                    {"plan_id", g.plans.at(m.planIndex).id},
                    {"plan_name", g.plans.at(m.planIndex).name},
                    {"plan_price", euros(g.plans.at(m.planIndex).priceCents)},
                    {"bucket", subscriptionBucket(g, m)},
                    {"plan_duration_months", g.plans.at(m.planIndex).months},
                    {"start_date", day(m.periodStart)},
                    {"current_period_start", day(m.periodStart)},
                    {"current_period_end", endOfDay(m.periodEnd)}};
    // A row has one of the two keys and not both. A period that ended 5 days ago gives
    // days_since_cancellation 5; one that ends today gives days_remaining 0.
    if (remaining < 0) row.insert("days_since_cancellation", int(-remaining));
    else row.insert("days_remaining", int(remaining));
    return row;
}

// The columns crmBundle fills. A status that is not listed here gets no column, although
// clientsOfStatus would still find its members.
const QStringList kStatuses{"new", "active", "at_risk", "churning", "guest", "day"};
// The five non-empty results of subscriptionBucket; a new bucket there needs an entry here to show
// up in crmBundle.
const QStringList kBuckets{"annual", "semester", "trimester", "expiring", "expired"};

// Walks the members in their stored order and keeps those whose status matches. A status nobody
// has gives an empty array, not an error.
QJsonArray clientsOfStatus(const OwnerDemoGym& g, const QString& status) {
    QJsonArray out;
    for (int i = 0; i < g.members.size(); ++i) {
        const QString s = pipelineStatus(g, g.members.at(i));
        // "all" is every member: guests and day visitors have lists of their own.
        const bool member = s != QLatin1String("guest") && s != QLatin1String("day");
        if ((status == QLatin1String("all") && member) || s == status) out.append(clientRow(g, i));
    }
    return out;
}

// The test for an empty bucket comes first on purpose. Without it, "all" would take in members
// without a plan, and subscriptionRow would then index the plans with -1.
QJsonArray subscriptionsOfBucket(const OwnerDemoGym& g, const QString& bucket) {
    QJsonArray out;
    for (int i = 0; i < g.members.size(); ++i) {
        const QString b = subscriptionBucket(g, g.members.at(i));
        if (!b.isEmpty() && (bucket == QLatin1String("all") || b == bucket)) out.append(subscriptionRow(g, i));
    }
    return out;
}

// Builds the lists once and derives the counts from them, so a number on a column always equals
// the rows under it. Member rows appear again in at_risk, and the subscription rows of two buckets
// in subscription_attention.
QJsonObject crmBundle(const OwnerDemoGym& g) {
    QJsonObject pipeline, pipelineClients, subscriptionPipeline, subscriptionBuckets;
    for (const QString& s : kStatuses) {
        const QJsonArray rows = clientsOfStatus(g, s);
        pipeline.insert(s, rows.size());
        pipelineClients.insert(s, rows);
    }
    for (const QString& b : kBuckets) {
        const QJsonArray rows = subscriptionsOfBucket(g, b);
        subscriptionPipeline.insert(b, rows.size());
        subscriptionBuckets.insert(b, rows);
    }
    // At risk first, by days away; then the ones slipping away.
    QList<int> risky;
    // Collects indexes instead of rows, so the sort can compare the members themselves and
    // clientRow runs just for those that make the cut.
    for (int i = 0; i < g.members.size(); ++i) {
        const QString s = pipelineStatus(g, g.members.at(i));
        if (s == QLatin1String("at_risk") || s == QLatin1String("churning")) risky.append(i);
    }
    // Puts at_risk before churning and, within each, the longest absence first; a member never
    // seen counts as 999 days and leads. At_risk with 12 days, churning with 40 and at_risk with
    // 20 come out as 20, 12, 40. The sort is stable, so ties keep the member order and the reply
    // does not vary.
    std::stable_sort(risky.begin(), risky.end(), [&](int a, int b) {
        const bool ra = pipelineStatus(g, g.members.at(a)) == QLatin1String("at_risk");
        const bool rb = pipelineStatus(g, g.members.at(b)) == QLatin1String("at_risk");
        if (ra != rb) return ra;
        return g.members.at(a).daysSinceLastVisit.value_or(999) > g.members.at(b).daysSinceLastVisit.value_or(999);
    });
    QJsonArray atRisk;
    // Cuts the list to 40 rows. As the at_risk members are in front, the churning ones are the
    // first to be left out.
    for (int k = 0; k < std::min<qsizetype>(risky.size(), 40); ++k) atRisk.append(clientRow(g, risky.at(k)));
    // Reuses the rows already built, the expiring ones before the expired.
    QJsonArray attention;
    for (const QString& b : {QStringLiteral("expiring"), QStringLiteral("expired")})
        for (const QJsonValue& row : subscriptionBuckets.value(b).toArray()) attention.append(row);

    int subscribed = 0, cameThisWeek = 0;
    for (const OwnerDemoMember& m : g.members) {
        // Both counters look at members with a running subscription alone, so the rate cannot pass
        // 100.
        if (!m.hasActiveSubscription(g.today)) continue;
        ++subscribed;
        if (m.daysSinceLastVisit && *m.daysSinceLastVisit <= 7) ++cameThisWeek;
    }
    // Rounded to the nearest whole percent by adding half the divisor: 7 of 9 is (700 + 4) / 9 =
    // 78, where plain division would give 77. With no subscribers it is 0, which also avoids a
    // division by zero.
    const int engagement = subscribed ? (cameThisWeek * 100 + subscribed / 2) / subscribed : 0;
    // checkins_30d is the size of the gym's whole check-in list; no date filter is applied here.
    return QJsonObject{{"pipeline", pipeline},
                       {"analytics", QJsonObject{{"engagement_rate", engagement},
                                                 {"active_subscriptions", subscribed},
                                                 {"checkins_30d", g.checkins.size()}}},
                       {"at_risk", atRisk},
                       {"pipeline_clients", pipelineClients},
                       {"subscription_pipeline", subscriptionPipeline},
                       {"subscription_attention", attention},
                       {"subscription_buckets", subscriptionBuckets}};
}

// --- plans, offers, team -----------------------------------------------------------

// The billing period a plan's length reads as: a three-month plan is billed
// per quarter, not per year.
QString billingTypeFor(int months) {
    // Lengths that have no case of their own, 2 months for instance, also end up as "one_time".
    switch (months) {
    case 1: return QStringLiteral("monthly");
    case 3: return QStringLiteral("quarterly");
    case 6: return QStringLiteral("semiannual");
    case 12: return QStringLiteral("annual");
    default: return QStringLiteral("one_time");  // a carnet's months, paid once
    }
}

// The index is passed rather than the plan, because activeSubscriptions counts by position in
// g.plans.
QJsonObject planJson(const OwnerDemoGym& g, int i) {
    const OwnerDemoPlan& p = g.plans.at(i);
    // The VAT rate is chosen by the end of the plan's id and comes in three forms: 10, 0 and null.
    // Zero is a real rate and null means none is set, so a reader must not treat them alike.
    // Renaming a plan's id can change its rate.
    QJsonObject plan{{"id", p.id},
                     {"name", p.name},
                     {"description", p.description},
                     {"duration_months", p.months},
                     {"billing_type", billingTypeFor(p.months)},
                     {"price", euros(p.priceCents)},
                     {"trial_period_days", p.trialDays},
                     {"features", QJsonArray::fromStringList(p.features)},
                     {"iva_rate_percent", p.id.endsWith(QLatin1String("-corsi-1m"))      ? QJsonValue(10)
                                          : p.id.endsWith(QLatin1String("-estate-2025")) ? QJsonValue(0)
                                                                                          : QJsonValue(QJsonValue::Null)},
                     {"iva_category", QStringLiteral("abbonamenti")},
                     {"access_scope", p.accessScope},
                     {"access_windows", QJsonArray()},
                     {"is_active", p.active},
                     {"active_subscriptions", g.activeSubscriptions(i)},
                     {"gym_ids", QJsonArray{g.gymId}},
                     {"gym_names", QJsonArray{g.gymName}},
                     {"all_gyms", false}};
    // The amount in "price" is repeated under a key that depends on the length: a one-month plan
    // gets monthly_price, a twelve-month plan annual_price with its instalment count, and the
    // others term_price.
    if (p.months == 1) plan.insert("monthly_price", euros(p.priceCents));
    else if (p.months == 12) {
        plan.insert("annual_price", euros(p.priceCents));
        plan.insert("installment_count", 4);
    } else {
        plan.insert("term_price", euros(p.priceCents));
    }
    if (p.morningOnly) {
        // Replaces the empty access_windows set above. The label on the next line says the same in
        // words and is written by hand, so a change of days or hours has to be made in both.
        plan.insert("access_windows", QJsonArray{QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "06:30"}, {"end", "13:00"}}});
        plan.insert("access_hours_label", QStringLiteral("Lun–Ven 06:30–13:00"));
    }
    return plan;
}

// Inactive plans are skipped but the index is not renumbered, so planJson still looks up the right
// plan.
QJsonArray plansJson(const OwnerDemoGym& g, bool includeInactive) {
    QJsonArray out;
    for (int i = 0; i < g.plans.size(); ++i)
        if (includeInactive || g.plans.at(i).active) out.append(planJson(g, i));
    return out;
}

// The gym's offers: the world's, the same the desk applies and the automations attach.
QJsonArray offersJson(const OwnerDemoGym& g) {
    QJsonArray out;
    for (const QJsonObject& o : g.offers) out.append(o);
    return out;
}

// clients_count is worked out on each call by scanning the members for this trainer's id, so it
// follows changes to the member list. The picture is null when there is no demo avatar for the
// username.
QJsonObject teamJson(const OwnerDemoGym& g, const OwnerDemoTeamMember& t) {
    int clients = 0;
    for (const OwnerDemoMember& m : g.members)
        if (m.trainerId == t.id) ++clients;
    return QJsonObject{{"id", t.id},
                       {"username", t.username},
                       {"name", t.name()},
                       {"first_name", t.firstName},
                       {"last_name", t.lastName},
                       {"role", t.role},
                       {"sub_role", t.subRole},
                       {"email", QString(t.username + QStringLiteral("@movara-demo.it"))},
                       {"profile_picture", demoAvatarOf(t.username).isEmpty() ? QJsonValue() : QJsonValue(demoAvatarOf(t.username))},
                       {"commission_rate", t.commissionPercent},
                       {"specialties", QJsonArray::fromStringList(t.specialties)},
                       {"can_manage_shifts", t.canManageShifts},
                       {"is_active", true},
                       {"clients_count", clients},
                       {"gym_names", QJsonArray{g.gymName}}};
}

QJsonArray teamList(const OwnerDemoGym& g) {
    QJsonArray out;
    for (const OwnerDemoTeamMember& t : g.team) out.append(teamJson(g, t));
    return out;
}

// Uses the same row as an approved colleague, so the two lists share their keys, and adds when the
// request was made.
QJsonArray pendingList(const OwnerDemoGym& g) {
    QJsonArray out;
    for (const OwnerDemoTeamMember& t : g.pendingTeam) {
        QJsonObject row = teamJson(g, t);
        // Counted back from the gym's own day, so the request is two days old whatever day the
        // demo runs on.
        row.insert("requested_at", stamp(QDateTime(g.today.addDays(-2), QTime(18, 42))));
        out.append(row);
    }
    return out;
}

// --- money --------------------------------------------------------------------------

struct MonthTotals {
    // All amounts are in cents; the last two fields are counts. As filled by totalsOf, total
    // equals subscriptions plus the two appointment fields, the two nutrition fields, ptPacks and
    // other. revenueHistory's scaled months fill the amounts it prints and leave subscriptions and
    // the counts at zero.
    qint64 total = 0, subscriptions = 0, subscriptionsOnline = 0, subscriptionsDesk = 0;
    qint64 appointmentsOnline = 0, appointmentsDesk = 0, nutritionOnline = 0, nutritionDesk = 0;
    qint64 ptPacks = 0, other = 0;
    int appointments = 0, nutrition = 0;
};

// Adds up one calendar month in a single pass. "stripe" is online and any other method counts as
// the desk, so an appointment of 4500 cents paid in cash adds 4500 to total and appointmentsDesk
// and 1 to appointments. An unknown kind goes into other, which keeps the parts equal to the
// total. Packs and other are not split by method.
MonthTotals totalsOf(const OwnerDemoGym& g, const QDate& month) {
    MonthTotals t;
    for (const OwnerDemoPayment& p : g.payments) {
        if (!inMonth(p.paidAt.date(), month)) continue;
        const bool online = p.method == QLatin1String("stripe");
        t.total += p.amountCents;
        if (p.kind == QLatin1String("subscription")) {
            t.subscriptions += p.amountCents;
            (online ? t.subscriptionsOnline : t.subscriptionsDesk) += p.amountCents;
        } else if (p.kind == QLatin1String("appointment")) {
            (online ? t.appointmentsOnline : t.appointmentsDesk) += p.amountCents;
            ++t.appointments;
        } else if (p.kind == QLatin1String("nutrition")) {
            (online ? t.nutritionOnline : t.nutritionDesk) += p.amountCents;
            ++t.nutrition;
        } else if (p.kind == QLatin1String("pt_pack")) {
            t.ptPacks += p.amountCents;
        } else {
            t.other += p.amountCents;
        }
    }
    return t;
}

// Commission of a trainer on the appointments and packs of a month, rounded to the cent.
QJsonArray commissionsOf(const OwnerDemoGym& g, const QDate& month) {
    // Produces a row for each team member whose role is not "staff", with zeros if nothing came
    // in.
    QJsonArray out;
    for (int i = 0; i < g.team.size(); ++i) {
        const OwnerDemoTeamMember& t = g.team.at(i);
        if (t.role == QLatin1String("staff")) continue;
        qint64 revenue = 0;
        int sessions = 0;
        for (const OwnerDemoPayment& p : g.payments) {
            // Payments point at a trainer by position in g.team, so the order of the team must not
            // change once payments exist. The payment's kind is not tested here.
            if (p.trainerIndex != i || !inMonth(p.paidAt.date(), month)) continue;
            revenue += p.amountCents;
            // A pack brings in revenue without being a session held.
            sessions += p.kind == QLatin1String("pt_pack") ? 0 : 1;
        }
        // Adding 50 before the division rounds to the nearest cent: 3333 cents at 30 % is 99990,
        // plus 50 and divided by 100 gives 1000, where cutting would give 999.
        const qint64 due = (revenue * t.commissionPercent + 50) / 100;
        out.append(QJsonObject{{"trainer_id", t.id},
                               {"trainer_name", t.name()},
                               {"username", t.username},
                               {"role", t.role},
                               {"sessions", sessions},
                               {"revenue", euros(revenue)},
                               {"commission_rate", t.commissionPercent},
                               {"commission_due", euros(due)}});
    }
    return out;
}

// Figures for the current month, taken from the payments, plus the head counts of today.
// dashboardBundle embeds the same object that the data route returns.
QJsonObject ownerData(const OwnerDemoGym& g) {
    const MonthTotals t = totalsOf(g, g.today);
    QJsonArray byPlan;
    for (int i = 0; i < g.plans.size(); ++i) {
        qint64 revenue = 0;
        int count = 0;
        for (const OwnerDemoPayment& p : g.payments) {
            // Payments tied to no plan carry an index that matches none and so count in the
            // month's totals but in no plan's row.
            if (p.planIndex != i || !inMonth(p.paidAt.date(), g.today)) continue;
            revenue += p.amountCents;
            ++count;
        }
        // Plans that sold nothing this month are left out, so the list can be empty on the first
        // of a month.
        if (count) byPlan.append(QJsonObject{{"plan_id", g.plans.at(i).id}, {"name", g.plans.at(i).name}, {"revenue", euros(revenue)}, {"count", count}});
    }
    int active = 0;
    for (const OwnerDemoMember& m : g.members) active += m.hasActiveSubscription(g.today) ? 1 : 0;
    // Revenue labelled cash is all that was not paid through "stripe", as totalsOf splits it.
    // staff_active is the size of the approved team; people awaiting approval are not in it.
    return QJsonObject{{"gym_id", g.gymId},
                       {"gym_name", g.gymName},
                       {"monthly_revenue", euros(t.total)},
                       {"subscription_revenue", euros(t.subscriptions)},
                       {"subscription_revenue_stripe", euros(t.subscriptionsOnline)},
                       {"subscription_revenue_cash_estimated", euros(t.subscriptionsDesk)},
                       {"revenue_source", "local"},
                       {"appointment_revenue_online", euros(t.appointmentsOnline)},
                       {"appointment_revenue_cash", euros(t.appointmentsDesk)},
                       {"nutrition_appointment_revenue_online", euros(t.nutritionOnline)},
                       {"nutrition_appointment_revenue_cash", euros(t.nutritionDesk)},
                       {"other_revenue_cash", euros(t.other)},
                       {"pt_pack_revenue_cash", euros(t.ptPacks)},
                       {"appointment_count", t.appointments},
                       {"nutrition_appointment_count", t.nutrition},
                       {"active_members", active},
                       {"total_members", g.members.size()},
                       {"staff_active", g.team.size()},
                       {"checkins_today", int(std::count_if(g.checkins.begin(), g.checkins.end(),
                                                            [&](const OwnerDemoCheckin& c) { return c.at.date() == g.today; }))},
                       {"revenue_by_plan", byPlan}};
}

// Twelve months, the current one last. The two months the payments cover
// are exact (the current one may hold nothing yet: on the 1st before
// opening); earlier ones follow the season around last month's figures.
QJsonArray revenueHistory(const OwnerDemoGym& g) {
    // Moved to the 1st so that stepping back by months lands on the 1st each time.
    const QDate thisMonth(g.today.year(), g.today.month(), 1);
    // Worked out once, as the base of the ten scaled months.
    const MonthTotals last = totalsOf(g, thisMonth.addMonths(-1));
    QJsonArray out;
    // Counts down from 11 to 0, which yields twelve rows with the oldest first.
    for (int back = 11; back >= 0; --back) {
        const QDate month = thisMonth.addMonths(-back);
        MonthTotals t;
        if (back <= 1) {
            t = totalsOf(g, month);
        } else {
            // Depends on the month's number alone, so a given month keeps its figure between
            // requests. April gives 85 + 28 % 19 = 94, and 120000 cents from last month become
            // 112800.
            const int season = 85 + (month.month() * 7) % 19;  // 85..103 %
            // Multiplies before dividing, or the percentage would be lost to integer division;
            // fractions of a cent are cut.
            auto scaled = [season](qint64 cents) { return cents * season / 100; };
            t.subscriptionsOnline = scaled(last.subscriptionsOnline);
            t.subscriptionsDesk = scaled(last.subscriptionsDesk);
            t.appointmentsOnline = scaled(last.appointmentsOnline);
            t.appointmentsDesk = scaled(last.appointmentsDesk);
            t.nutritionOnline = scaled(last.nutritionOnline);
            t.nutritionDesk = scaled(last.nutritionDesk);
            t.ptPacks = scaled(last.ptPacks);
            t.other = scaled(last.other);
            // Added up from the scaled parts instead of scaling last month's total. Two parts of
            // 101 cents at 94 % are 94 each, 188 together, while scaling their sum of 202 would
            // give 189 and the columns would no longer add up.
            t.total = t.subscriptionsOnline + t.subscriptionsDesk + t.appointmentsOnline + t.appointmentsDesk +
                      t.nutritionOnline + t.nutritionDesk + t.ptPacks + t.other;
        }
        // "2025-04" sorts as text in date order and tells apart equal months of different years,
        // which the label alone does not.
        const QString key = month.toString(QStringLiteral("yyyy-MM"));
        out.append(QJsonObject{{"year_month", key},
                               {"month", key},
                               {"label", kMonthsShort.at(month.month() - 1)},
                               {"total", euros(t.total)},
                               {"subscriptions_stripe", euros(t.subscriptionsOnline)},
                               {"subscriptions_cash_estimated", euros(t.subscriptionsDesk)},
                               {"appointments", euros(t.appointmentsOnline + t.appointmentsDesk)},
                               {"nutrition", euros(t.nutritionOnline + t.nutritionDesk)},
                               {"subscriptions_source", "local"}});
    }
    return out;
}

// Five automations over the builder's triggers: channels "in_app", "email"
// and "whatsapp", "HH:MM" send hours, each trigger's own tokens; the
// medical-certificate one is attached to the Black Friday offer, which is no
// longer active.
QJsonArray automationTemplates(const OwnerDemoGym& g) {
    // The gym's id is part of each automation's id, as in "g1-auto-inattivi", so the same
    // automation in two gyms stays two records.
    const QString a = g.gymId + QStringLiteral("-auto-");
    // Gives the five records the same set of keys. The offer ids are put together from the gym's
    // id by the callers below and are not looked up in g.offers here, so renaming an offer means
    // changing them too.
    const auto record = [&](const char* id, const char* name, const char* trigger, const QString& message, bool enabled,
                            QJsonArray channels, QJsonValue offer, QJsonValue hour, QJsonObject config, int sent) {
        return QJsonObject{{"id", QString(a + QLatin1String(id))}, {"name", name}, {"trigger_type", trigger},
                           {"message_template", message}, {"is_enabled", enabled}, {"subject", QJsonValue::Null},
                           {"delivery_methods", channels}, {"linked_offer_id", offer}, {"send_hour", hour},
                           {"trigger_config", config}, {"sent_count", sent}};
    };
    // This is the starting list: once an owner edits it, automationsOf keeps a copy and the edits
    // go there. The disabled entry is also the one with nothing sent.
    return QJsonArray{
        record("inattivi", "Riattiva Inattivi", "days_inactive",
               QStringLiteral("Ciao {client_name}, ci manchi! Sono passati {days_inactive} giorni dal tuo ultimo allenamento. "
                              "Ti aspettiamo alla {gym_name}! 💪"),
               true, QJsonArray{"in_app", "whatsapp"}, QString(g.gymId + QStringLiteral("-offer-amico")), "18:30",
               QJsonObject{{"days_threshold", 10}}, 27),
        record("appuntamento", "Promemoria 24h Prima", "upcoming_appointment",
               QStringLiteral("Ciao {client_name}, domani hai un appuntamento con {trainer_name} alle {appointment_time}. "
                              "Non dimenticare! 📅"),
               true, QJsonArray{"in_app"}, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"hours_before", 24}}, 112),
        record("scadenza", "Abbonamento in scadenza", "subscription_expiring",
               QStringLiteral("Ciao {client_name}, il tuo abbonamento \"{plan_name}\" scade il {expiration_date}. Vuoi "
                              "rinnovarlo? Ti aspettiamo alla {gym_name}! 💪"),
               false, QJsonArray{"email", "in_app"}, QString(g.gymId + QStringLiteral("-offer-rinnovo")), "09:00",
               QJsonObject{{"days_threshold", 7}}, 0),
        record("certificato", "Certificato in scadenza", "medical_cert_expiring",
               QStringLiteral("Ciao {client_name}, il tuo certificato medico scade il {expiration_date}. Ricordati di "
                              "rinnovarlo per continuare ad allenarti! 🩺"),
               true, QJsonArray{"email"}, QString(g.gymId + QStringLiteral("-offer-blackfriday")), "10:00",
               QJsonObject{{"days_threshold", 30}}, 14),
        record("evento", "Iscrizione a evento", "event_joined",
               QStringLiteral("Ciao {client_name}, sei dei nostri per \"{event_title}\" il {event_date}! 🎉 Ci vediamo lì."),
               true, QJsonArray{"in_app"}, QJsonValue::Null, QJsonValue::Null, QJsonObject(), 9),
    };
}

// What the automations sent over the last ten days, newest first; one send failed.
QJsonArray messageLog(const OwnerDemoGym& g) {
    // Written from fixed names and triggers, not from the owner's edited list, so renaming or
    // deleting an automation leaves the log as it was. "Promemoria 24h Prima" stands twice in
    // kinds and therefore comes up more often.
    QJsonArray out;
    struct Sent {
        const char* name;
        const char* trigger;
    };
    const QList<Sent> kinds{{"Riattiva Inattivi", "days_inactive"},
                            {"Promemoria 24h Prima", "upcoming_appointment"},
                            {"Certificato in scadenza", "medical_cert_expiring"},
                            {"Iscrizione a evento", "event_joined"},
                            {"Promemoria 24h Prima", "upcoming_appointment"}};
    // Stops early for small gyms, and an empty member list does not reach the modulo below, which
    // would divide by zero.
    for (int k = 0; k < 16 && k < g.members.size(); ++k) {
        // Steps of 37 spread the entries over the list: with 100 members the first four are 11,
        // 48, 85 and 22.
        const OwnerDemoMember& m = g.members.at((k * 37 + 11) % g.members.size());
        const Sent& kind = kinds.at(k % kinds.size());
        // The first entry is 12 minutes old and each next one 880 minutes older, so the sixteenth
        // is 13212 minutes, a little over nine days, old. That keeps the order newest first
        // without a sort. The entry at k = 3 is the failed one.
        out.append(QJsonObject{{"id", QStringLiteral("%1-log-%2").arg(g.gymId).arg(k + 1)},
                               {"template_name", kind.name},
                               {"client_id", m.id},
                               {"client_name", m.name()},
                               {"trigger_type", kind.trigger},
                               {"status", k == 3 ? "failed" : "sent"},
                               {"triggered_at", stamp(g.now.toUTC().addSecs(-60LL * (12 + k * 880)))}});
    }
    return out;
}

// The gym's recent events, newest first: entrances, finished workouts, new
// subscriptions and appointments; the front desk's walk-in note carries its
// own "time" text.
QJsonArray activityFeed(const OwnerDemoGym& g) {
    // The moment is kept beside the JSON because the feed is sorted by it, and the front desk's
    // note has no timestamp in its JSON to sort on.
    struct Event {
        QDateTime at;
        QJsonObject json;
    };
    QList<Event> events;
    // Reads from the end and takes at most eight, which are the latest ones as long as the
    // check-ins are stored oldest first.
    for (qsizetype k = g.checkins.size() - 1; k >= 0 && events.size() < 8; --k) {
        const OwnerDemoCheckin& c = g.checkins.at(k);
        const OwnerDemoMember& m = g.members.at(c.memberIndex);
        events.append({c.at, QJsonObject{{"type", "check_in"}, {"title", QString(m.name() + QStringLiteral(" è entrato"))},
                                         {"description", QStringLiteral("Ingresso dal tornello")}, {"client_id", m.id},
                                         {"timestamp", stamp(c.at.toUTC())}}});
    }
    // Has one text for each of the four rounds below; raising the limit there needs more entries
    // here, or workouts.at(k) runs past the end.
    const QStringList workouts{"Full body A", "Gambe e glutei", "Push day", "Cardio 30'"};
    for (int k = 0; k < 4 && k < g.members.size(); ++k) {
        const OwnerDemoMember& m = g.members.at((k * 53 + 7) % g.members.size());
        // 2, 9, 16 and 23 hours ago, so the workouts mix with the entrances once sorted.
        const QDateTime at = g.now.addSecs(-3600LL * (2 + k * 7));
        events.append({at, QJsonObject{{"type", "workout"}, {"title", QString(m.name() + QStringLiteral(" ha finito un allenamento"))},
                                       {"description", workouts.at(k)}, {"timestamp", stamp(at.toUTC())}}});
    }
    // n counts the payments that were used, not those looked at, so the loop goes on past other
    // kinds until it has four or runs out. A payment without a member is skipped because there is
    // no name to show.
    for (qsizetype k = g.payments.size() - 1, n = 0; k >= 0 && n < 4; --k) {
        const OwnerDemoPayment& p = g.payments.at(k);
        if (p.kind != QLatin1String("subscription") || p.memberIndex < 0) continue;
        ++n;
        const QString who = g.members.at(p.memberIndex).name();
        events.append({p.paidAt, QJsonObject{{"type", "subscription"}, {"title", QString(who + QStringLiteral(" ha rinnovato"))},
                                             {"description", p.description}, {"timestamp", stamp(p.paidAt.toUTC())}}});
    }
    for (int k = 0; k < 3 && k < g.members.size(); ++k) {
        const OwnerDemoMember& m = g.members.at((k * 29 + 3) % g.members.size());
        // 5, 25 and 45 hours ago.
        const QDateTime at = g.now.addSecs(-3600LL * (5 + k * 20));
        events.append({at, QJsonObject{{"type", "appointment"}, {"title", QString(m.name() + QStringLiteral(" ha prenotato un PT"))},
                                       {"description", QStringLiteral("Sessione con il personal trainer")},
                                       {"timestamp", stamp(at.toUTC())}}});
    }
    // Its place in the feed comes from a moment half an hour ago, but the JSON carries the "time"
    // text and no "timestamp", so a reader has to cope with the missing key.
    events.append({g.now.addSecs(-1800), QJsonObject{{"type", "note"}, {"title", QStringLiteral("Chiusura anticipata sabato")},
                                                     {"description", QStringLiteral("Avviso della reception")},
                                                     {"time", QStringLiteral("stamattina")}}});
    // Needed because the groups above were appended one after the other, each with its own times.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at > b.at; });
    QJsonArray out;
    // The groups add up to at most 8 + 4 + 4 + 3 + 1 = 20 events, so the cap drops nothing until
    // one of them grows.
    for (int k = 0; k < std::min<qsizetype>(events.size(), 20); ++k) {
        QJsonObject e = events.at(k).json;
        // Numbered after the sort, so "-ev-1" is the newest event. The id is a place in this
        // reply: when a newer event arrives, the same event gets another number.
        e.insert("id", QStringLiteral("%1-ev-%2").arg(g.gymId).arg(k + 1));
        out.append(e);
    }
    return out;
}

// Why the backend refuses an automation (none when it takes it).
std::optional<QString> automationRefused(const QJsonObject& record) {
    // The trigger is checked before the message, so a record that lacks both is refused for the
    // trigger. A value that is not a string reads as empty and is refused too, and so is a message
    // of blanks. The routes call this before they touch the list, so a refusal changes nothing.
    if (record.value("trigger_type").toString().isEmpty()) return QStringLiteral("Trigger mancante");
    if (record.value("message_template").toString().trimmed().isEmpty()) return QStringLiteral("Il messaggio è vuoto");
    return std::nullopt;
}

// The set-up checklist: Milano is nearly set up, Torino halfway. A skipped
// client import counts as done.
QJsonObject onboarding(const OwnerDemoGym& g, bool importSkipped) {
    struct Step {
        const char* key;
        const char* label;
        const char* icon;
        bool done;
    };
    // Decides the three steps that differ between the gyms.
    const bool big = g.gymId == QLatin1String("g1");
    // Five steps are always done, three more at g1, and the import once it is skipped. That makes
    // 8 of 11 at g1 and 5 elsewhere, or 9 and 6 after a skip.
    const QList<Step> steps{{"gym_identity", "Nome, logo e indirizzo", "storefront", true},
                            {"welcome_msg", "Messaggio di benvenuto", "message", true},
                            {"fiscal", "Dati fiscali e ricevute", "receipt_long", true},
                            {"payment_mode", "Modalità di pagamento", "payment", true},
                            {"plans", "Crea i piani di abbonamento", "card_membership", true},
                            {"staff", "Aggiungi il tuo team", "group", big},
                            {"strutture", "Sale e strutture", "place", big},
                            {"crm_tour", "Scopri la gestione clienti", "dashboard", big},
                            {"import_clients", "Importa i clienti", "upload_file", importSkipped},
                            {"community_banner", "Pubblica un banner in community", "campaign", false},
                            {"automations", "Attiva i messaggi automatici", "bolt", false}};
    QJsonArray list;
    int done = 0;
    for (const Step& s : steps) {
        list.append(QJsonObject{{"key", s.key}, {"label", QString::fromUtf8(s.label)}, {"icon", s.icon}, {"done", s.done}});
        // Counted from the same list that is sent, so completed and total keep up when a step is
        // added.
        done += s.done ? 1 : 0;
    }
    return QJsonObject{{"steps", list}, {"completed", done}, {"total", steps.size()}};
}

// templates is empty when the owner has edited nothing, and the starting list is built then. A
// list that the owner has emptied is still a value and is sent as an empty array, so deleted
// automations do not come back.
QJsonObject dashboardBundle(const OwnerDemoGym& g, bool importSkipped, const std::optional<QJsonArray>& templates) {
    return QJsonObject{{"owner_data", ownerData(g)},
                       // The same mode as the gym's settings and its desk: Torino takes payments by hand.
                       {"settings", QJsonObject{{"payment_mode", g.gymId == QLatin1String("g2") ? "manual" : "stripe"},
                                                {"gym_name", g.gymName},
                                                {"tax_regime_meta", QJsonObject{{"default_iva_rate", 22}, {"label", "Ordinario"}}},
                                                {"prices_include_iva", true}}},
                       {"revenue_history", revenueHistory(g)},
                       {"plans", plansJson(g, true)},
                       {"offers", offersJson(g)},
                       {"templates", templates ? *templates : automationTemplates(g)},
                       {"message_log", messageLog(g)},
                       {"trainers", teamList(g)},
                       {"pending_trainers", pendingList(g)},
                       {"activity_feed", activityFeed(g)},
                       {"commissions", commissionsOf(g, g.today)},
                       {"onboarding", onboarding(g, importSkipped)}};
}

// --- facilities ----------------------------------------------------------------------

int minutesOf(const QString& hhmm) { return hhmm.left(2).toInt() * 60 + hhmm.mid(3, 2).toInt(); }
QString clockText(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60 % 24, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// People inside each facility now: the gym floor from the turnstile, rooms from the lesson running.
QList<int> occupancyNow(const OwnerDemoGym& g) {
    // Returns one number per facility, in the order of g.facilities. Three passes fill it: the
    // floor, the lessons, then the rooms that have neither.
    QList<int> inside(g.facilities.size(), 0);
    const int nowMinute = g.now.time().hour() * 60 + g.now.time().minute();
    // 0 for Monday, to match the day numbers stored with the courses.
    const int weekday = g.today.dayOfWeek() - 1;
    // There is no record of people leaving, so someone counts as inside for 75 minutes: an
    // entrance at 18:00 counts until 19:15. Facility 0 takes all of them and therefore has to be
    // the gym floor.
    for (const OwnerDemoCheckin& c : g.checkins)
        if (c.at.date() == g.today && c.at.secsTo(g.now) <= 75 * 60) ++inside[0];
    for (const OwnerDemoCourse& c : g.courses) {
        const int start = minutesOf(c.startTime);
        // The start belongs to the lesson and the end does not: 60 minutes from 18:00 run up to
        // 18:59, so back-to-back lessons in a room do not overlap. The number enrolled is
        // assigned, not added.
        if (c.days.contains(weekday) && nowMinute >= start && nowMinute < start + c.durationMinutes)
            inside[c.facilityIndex] = c.enrolled;
    }
    for (int i = 0; i < g.facilities.size(); ++i) {
        const OwnerDemoFacility& f = g.facilities.at(i);
        // Leaves the figures of the first two passes alone, and leaves the other rooms empty on
        // Sundays, before 7:00 and after 22:00.
        if (f.hostsCourses || i == 0 || weekday == 6 || nowMinute < 7 * 60 || nowMinute > 22 * 60) continue;
        // Derived from the clock so that it moves through the day yet repeats for the same moment.
        // Rooms for up to 4 are either full or empty: at 18:00, room 2 gives (12 + 2) % 3 = 2 and
        // holds 4, room 3 gives 0 and is empty. A room for 20 holds 6 + 18 % 5 = 9 at that hour.
        inside[i] = f.maxParticipants <= 4 ? ((nowMinute / 90 + i) % 3 ? 4 : 0) : f.maxParticipants / 3 + (nowMinute / 60) % 5;
    }
    return inside;
}

// The facility's typeIndex must point into g.activityTypes, as at() does not forgive a bad index.
// Rooms that host courses name the "corsi" calendar and the others have null there.
QJsonObject facilityJson(const OwnerDemoGym& g, int i) {
    const OwnerDemoFacility& f = g.facilities.at(i);
    const OwnerDemoActivityType& t = g.activityTypes.at(f.typeIndex);
    QJsonObject out{{"id", f.id},
                       {"name", f.name},
                       {"image_url", ""},
                       {"activity_type_id", t.id},
                       {"activity_type_name", t.name},
                       {"activity_type_emoji", t.emoji},
                       {"activity_type_image_url", ""},
                       {"activity_type_active", true},
                       {"availability_days", f.availabilityDays},
                       {"requires_booking", f.requiresBooking},
                       {"plan_restricted", false},
                       {"included_plan_ids", QJsonArray()},
                       {"linked_calendar", f.hostsCourses ? QJsonValue("corsi") : QJsonValue::Null},
                       {"slot_duration", f.slotMinutes},
                       {"price_per_slot", euros(f.priceCentsPerSlot)},
                       {"max_participants", f.maxParticipants}};
    // Works on the object built above, so it comes after the base keys and before the return.
    addSpaceRules(out, g.gymId);
    return out;
}

QJsonArray facilitiesJson(const OwnerDemoGym& g) {
    QJsonArray out;
    for (int i = 0; i < g.facilities.size(); ++i) out.append(facilityJson(g, i));
    return out;
}

QJsonArray activityTypesJson(const OwnerDemoGym& g) {
    QJsonArray out;
    for (const OwnerDemoActivityType& t : g.activityTypes)
        out.append(QJsonObject{{"id", t.id}, {"name", t.name}, {"emoji", t.emoji}, {"image_url", ""}});
    return out;
}

// Trainer and room are resolved from positions in g.team and g.facilities, so neither list may be
// reordered without the courses. Days go out as numbers, 0 for Monday, as in the opening hours.
QJsonArray coursesJson(const OwnerDemoGym& g) {
    QJsonArray out;
    for (const OwnerDemoCourse& c : g.courses) {
        QJsonArray days;
        for (int d : c.days) days.append(d);
        out.append(QJsonObject{{"id", c.id},
                               {"name", c.name},
                               {"trainer_id", g.team.at(c.trainerIndex).id},
                               {"trainer_name", g.team.at(c.trainerIndex).name()},
                               {"facility_id", g.facilities.at(c.facilityIndex).id},
                               {"facility_name", g.facilities.at(c.facilityIndex).name},
                               {"days", days},
                               {"start_time", c.startTime},
                               {"duration_minutes", c.durationMinutes},
                               {"capacity", c.capacity},
                               {"enrolled", c.enrolled},
                               {"color", c.color},
                               {"status", "approved"}});
    }
    return out;
}

QJsonObject facilitiesBundle(const OwnerDemoGym& g) {
    // Taken once and used for both the per-room map and the totals, so the headline figures match
    // the rooms below them.
    const QList<int> inside = occupancyNow(g);
    const int weekday = g.today.dayOfWeek() - 1;
    const int nowMinute = g.now.time().hour() * 60 + g.now.time().minute();
    QJsonObject occupancy;
    int current = 0, capacity = 0, activeNow = 0, bookingsToday = 0, nextHour = 0;
    for (int i = 0; i < g.facilities.size(); ++i) {
        const OwnerDemoFacility& f = g.facilities.at(i);
        occupancy.insert(f.id, QJsonObject{{"current", inside.at(i)}, {"capacity", f.maxParticipants}});
        current += inside.at(i);
        capacity += f.maxParticipants;
        activeNow += inside.at(i) > 0 ? 1 : 0;
        // Bookings of the rooms without lessons are made up: 9 for a room of up to 4 people, 14
        // for a larger one, none on Sunday. Rooms with lessons are left out because their
        // enrolments are added below.
        if (f.requiresBooking && !f.hostsCourses && weekday != 6) bookingsToday += f.maxParticipants <= 4 ? 9 : 14;
    }
    for (const OwnerDemoCourse& c : g.courses) {
        if (!c.days.contains(weekday)) continue;
        bookingsToday += c.enrolled;
        const int start = minutesOf(c.startTime);
        // Lessons that start after this minute and up to an hour from now: at 17:30 one at 18:30
        // counts, while one starting at 17:30 is already running and does not.
        if (start > nowMinute && start <= nowMinute + 60) nextHour += c.enrolled;
    }
    // The change and the cancellations are derived from the bookings so that they vary by day but
    // stay put between requests: 65 bookings give 65 % 7 - 3 = -1 and 2 + 65 % 3 = 4. The change
    // stays within -3 and 3. Occupancy is rounded, so 37 of 120 is (3700 + 60) / 120 = 31, and it
    // is 0 when there is no capacity.
    const QJsonObject stats{{"bookings_today", bookingsToday},
                            {"bookings_delta_today", bookingsToday % 7 - 3},
                            {"occupancy_percent", capacity ? (current * 100 + capacity / 2) / capacity : 0},
                            {"active_facilities_now", activeNow},
                            {"total_facilities", g.facilities.size()},
                            {"cancellations_24h", 2 + bookingsToday % 3},
                            {"upcoming_next_hour", nextHour}};
    return QJsonObject{{"overview", QJsonObject{{"stats", stats}, {"facility_occupancy", occupancy}}},
                       {"activity_types", activityTypesJson(g)},
                       {"facilities", facilitiesJson(g)},
                       {"courses", coursesJson(g)}};
}

// --- settings ------------------------------------------------------------------------

QJsonObject settingsBundle(const OwnerDemoGym& g) {
    // Picks the texts and switches of g1; another gym gets the second choice. payment_mode below
    // tests for g2 instead, so a third gym would have the smaller gym's texts together with
    // "stripe".
    const bool big = g.gymId == QLatin1String("g1");
    // The payment mode, the tax data and prices_include_iva are also written out in
    // dashboardBundle; a change here has to be repeated there.
    const QJsonObject settings{
        {"gym_name", g.gymName},
        {"gym_logo", QJsonValue::Null},
        {"gym_address", g.address},
        {"bio", big ? "Tre piani di allenamento in zona Tortona: sala pesi, corsi, piscina e due campi da padel."
                    : "La palestra di quartiere in centro a Torino: sala pesi, corsi e padel."},
        {"welcome_message_template", QString("Ciao {nome}, benvenuto in " + g.gymName + "! Passa in reception per la tua prima scheda.")},
        {"opening_hours", openingHours()},
        // The gym's turnstile device key: the demo's own, never a real one.
        {"device_api_key", QStringLiteral("dk_demo_%1_5c0f27e9a14b").arg(g.gymId)},
        {"gate_duration", 5},
        {"default_commission_rate", 30},
        {"accepts_pos_payment", true},
        {"accepts_online_payment", true},
        {"service_fee_payer", "client"},
        {"courses_public_booking", big},
        {"tax_regime", "ordinario"},
        {"tax_regime_meta", QJsonObject{{"default_iva_rate", 22}, {"label", "Ordinario"}}},
        {"prices_include_iva", true},
        {"legal_business_name", QString(g.gymName + QStringLiteral(" SSD a r.l."))},
        {"vat_number", big ? "IT10452870961" : "IT11873040015"},
        {"legal_address", g.address},
        {"receipt_series", big ? "MI" : "TO"},
        {"payment_mode", g.gymId == QLatin1String("g2") ? "manual" : "stripe"},
    };
    // Mail is set up at g1 alone: elsewhere host, user and sender are empty strings and
    // is_configured is false, though the port is still given. The team and the gym code match what
    // their own routes return.
    return QJsonObject{
        {"settings", settings},
        {"stripe", QJsonObject{{"account_id", QStringLiteral("acct_demo_%1").arg(g.gymId)},
                               {"charges_enabled", true},
                               {"details_submitted", true},
                               {"currently_due", QJsonArray()},
                               {"disabled_reason", QJsonValue::Null},
                               {"business_name", g.gymName},
                               {"onboarding_attempts", 1}}},
        {"shower", QJsonObject{{"timer_minutes", 8}, {"daily_limit", 3}}},
        {"terminal_test_mode", QJsonObject{{"is_test_mode", true}}},
        {"terminal_readers", QJsonArray{QJsonObject{{"id", QStringLiteral("tmr_demo_%1").arg(g.gymId)},
                                                    {"label", "Reception"},
                                                    {"status", "online"},
                                                    {"device_type", "bbpos_wisepos_e"}}}},
        {"terminal_has_location", true},
        {"smtp", QJsonObject{{"smtp_host", big ? "smtp.movara-demo.it" : ""},
                             {"smtp_port", 587},
                             {"smtp_user", big ? "reception@movara-demo.it" : ""},
                             {"smtp_from_email", big ? "reception@movara-demo.it" : ""},
                             {"smtp_from_name", g.gymName},
                             {"smtp_password_set", big},
                             {"is_configured", big},
                             {"oauth_provider", QJsonValue::Null},
                             {"oauth_connected", false}}},
        {"trainers", teamList(g)},
        {"gym_code", g.gymId.toUpper()},
    };
}

// --- renewals and receipts ----------------------------------------------------------

QJsonObject renewalsDue(const OwnerDemoGym& g, int horizonDays) {
    // Lists members in stored order, not by due date.
    QJsonArray rows;
    for (const OwnerDemoMember& m : g.members) {
        if (m.planIndex < 0) continue;
        const qint64 remaining = g.today.daysTo(m.periodEnd);
        // Keeps periods that ended up to 30 days ago or end within the horizon. With a horizon of
        // 14, 30 days late is in as "overdue", 31 is out, 0 is "today" and 14 is "upcoming". The
        // "expired" bucket of subscriptionBucket reaches back 60 days, so the two lists differ.
        if (remaining > horizonDays || remaining < -30) continue;
        const OwnerDemoPlan& p = g.plans.at(m.planIndex);
        rows.append(QJsonObject{{"client_id", m.id},
                                {"client_name", m.name()},
                                {"plan_id", p.id},
                                {"plan_name", p.name},
                                {"plan_price", euros(p.priceCents)},
                                {"bucket", remaining < 0 ? "overdue" : remaining == 0 ? "today" : "upcoming"},
                                {"current_period_end", endOfDay(m.periodEnd)},
                                {"days_remaining", int(remaining)}});
    }
    return QJsonObject{{"renewals", rows}, {"horizon_days", horizonDays}};
}

// The pointer leads into g.payments: it holds as long as g lives and the list is not changed. It
// is null when the id is unknown, which the caller has to test.
const OwnerDemoPayment* paymentById(const OwnerDemoGym& g, const QString& id) {
    for (const OwnerDemoPayment& p : g.payments)
        if (p.id == id) return &p;
    return nullptr;
}

// A negative memberIndex marks a payment by someone who is not a member; the general name stands
// in for it.
QString payerOf(const OwnerDemoGym& g, const OwnerDemoPayment& p) {
    return p.memberIndex >= 0 ? g.members.at(p.memberIndex).name() : QStringLiteral("Cliente al banco");
}

QJsonArray receipts(const OwnerDemoGym& g) {
    QJsonArray out;
    // Reads from the end and stops at 80 receipts, so the latest come first as long as payments
    // are stored oldest first.
    for (qsizetype k = g.payments.size() - 1; k >= 0 && out.size() < 80; --k) {
        const OwnerDemoPayment& p = g.payments.at(k);
        // The receipt's id is the payment's with "rc-" in front. The PDF route looks a payment up
        // by payment_id, so that is the one to put in its path. Receipts of the gym's current day
        // are still "pending" and older ones "sent".
        out.append(QJsonObject{{"id", QString(QStringLiteral("rc-") + p.id)},
                               {"payment_id", p.id},
                               {"receipt_number", p.receiptNumber},
                               {"client_id", p.memberIndex >= 0 ? QJsonValue(g.members.at(p.memberIndex).id) : QJsonValue::Null},
                               {"client_name", payerOf(g, p)},
                               {"description", p.description},
                               {"amount", euros(p.amountCents)},
                               {"method", p.method},
                               {"issued_at", stamp(p.paidAt)},
                               {"fiscal_status", p.paidAt.date() == g.today ? "pending" : "sent"}});
    }
    return out;
}

// A one-page PDF with the receipt's lines (Helvetica, no compression).
QByteArray receiptPdf(const OwnerDemoGym& g, const OwnerDemoPayment& p) {
    // Uses the same payer name and receipt number as the list in receipts(). The total is printed
    // with two decimals and a comma, so 4990 cents read "EUR 49,90", with no separator for
    // thousands.
    const QList<QString> lines{g.gymName, g.address, QStringLiteral("Ricevuta n. ") + p.receiptNumber,
                               QStringLiteral("Data: ") + p.paidAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                               QStringLiteral("Cliente: ") + payerOf(g, p), p.description,
                               QStringLiteral("Totale: EUR ") + QString::number(euros(p.amountCents), 'f', 2).replace('.', ','),
                               QStringLiteral("Pagamento: ") + p.method};
    return receiptPdfBytes(lines, 595, 842);
}

}  // namespace owner_demo

// Registers the handlers; nothing is computed until a request arrives. Some handlers hold a
// reference to gym, so gym has to outlive them. The shared pointers made here are kept alive by
// the handlers that copy them, which gives each call of this function its own edits and skips.
void addOwnerDemoRoutes(FakeGym& gym) {
    namespace od = owner_demo;
    auto gyms = std::make_shared<od::DemoGyms>();
    gyms->gym = &gym;
    // Every route answers for the gym the owner acts in; other roles are refused.
    auto ownerRoute = [&gym, gyms](const QString& method, const QString& pattern,
                                   std::function<Reply(const GymCall&, const OwnerDemoGym&)> answer) {
        // Takes gyms and answer by value, because the locals of addOwnerDemoRoutes are gone by the
        // time a request comes in.
        gym.route(method, pattern, [gyms, answer](const GymCall& call) {
            // Has to come before gymIdOf, which reads the account without checking that there is
            // one.
            if (!od::isOwner(call)) return Reply::detail(403, QStringLiteral("Owners only"));
            const QString gymId = od::gymIdOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
            // The shared pointer returned by of() lives until the end of this statement, which
            // keeps the gym alive while answer runs. A handler must not store the reference it is
            // given.
            return answer(call, *gyms->of(gymId));
        });
    };
    // Gyms whose owner skipped the client import in this run.
    auto importSkipped = std::make_shared<QSet<QString>>();
    // The automations each gym's owner edited in this run.
    auto automations = std::make_shared<QHash<QString, QJsonArray>>();
    // Copies the starting list on a gym's first edit and works on that copy from then on. The
    // reference points into the hash, so it is good for the current request but not to be kept: a
    // later insert may move the entry.
    const auto automationsOf = [automations](const OwnerDemoGym& g) -> QJsonArray& {
        if (!automations->contains(g.gymId)) automations->insert(g.gymId, od::automationTemplates(g));
        return (*automations)[g.gymId];
    };
    ownerRoute("GET", "/api/owner/dashboard-bundle", [importSkipped, automations](const GymCall&, const OwnerDemoGym& g) {
        // Looks without creating an entry, so reading the dashboard does not count as an edit.
        const std::optional<QJsonArray> edited =
            automations->contains(g.gymId) ? std::optional<QJsonArray>(automations->value(g.gymId)) : std::nullopt;
        return Reply::json(od::dashboardBundle(g, importSkipped->contains(g.gymId), edited));
    });
    // Gives the position in the list or -1, which the routes turn into a 404 before they index the
    // array.
    const auto automationAt = [](const QJsonArray& list, const QString& id) {
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).toObject().value("id").toString() == id) return i;
        return -1;
    };
    ownerRoute("POST", "/api/owner/automated-messages", [automationsOf](const GymCall& call, const OwnerDemoGym& g) {
        QJsonObject record = call.request.jsonObject();
        if (od::automationRefused(record)) return Reply::detail(400, *od::automationRefused(record));
        QJsonArray& list = automationsOf(g);
        record.insert("id", QStringLiteral("%1-auto-new-%2").arg(g.gymId).arg(list.size() + 1));
        // Set after the body was read in, like the id above, so values sent by the client under
        // these keys are overwritten.
        record.insert("sent_count", 0);
        list.append(record);
        return Reply::json(record, 201);
    });
    ownerRoute("PUT", "/api/owner/automated-messages/:id", [automationsOf, automationAt](const GymCall& call, const OwnerDemoGym& g) {
        QJsonObject record = call.request.jsonObject();
        if (od::automationRefused(record)) return Reply::detail(400, *od::automationRefused(record));
        QJsonArray& list = automationsOf(g);
        const int at = automationAt(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Automazione non trovata"));
        // The new body replaces the whole record, so a field left out of it is gone. Just the id,
        // taken from the path, and the number sent are carried over.
        const QJsonObject old = list.at(at).toObject();
        record.insert("id", call.param("id"));
        record.insert("sent_count", old.value("sent_count"));
        list[at] = record;
        return Reply::json(record);
    });
    ownerRoute("DELETE", "/api/owner/automated-messages/:id", [automationsOf, automationAt](const GymCall& call, const OwnerDemoGym& g) {
        QJsonArray& list = automationsOf(g);
        const int at = automationAt(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Automazione non trovata"));
        // Removing the last one leaves an empty list stored, which dashboardBundle shows as empty
        // instead of going back to the starting list.
        list.removeAt(at);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("POST", "/api/owner/automated-messages/:id/toggle", [automationsOf, automationAt](const GymCall& call, const OwnerDemoGym& g) {
        // Asks for a real JSON boolean: a missing key, 1 or "true" is a 422. Reading it with
        // toBool() alone would take all of these as false and switch the automation off.
        const QJsonValue enabled = call.request.jsonObject().value("enabled");
        if (!enabled.isBool()) return Reply::detail(422, QStringLiteral("\"enabled\" deve essere vero o falso"));
        QJsonArray& list = automationsOf(g);
        const int at = automationAt(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Automazione non trovata"));
        // toObject() gives a copy, so the change has to be written back into the list below to
        // last.
        QJsonObject record = list.at(at).toObject();
        record.insert("is_enabled", enabled);
        list[at] = record;
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"is_enabled", enabled}});
    });
    // The spreadsheet client import, for the owner and the front desk.
    auto deskOrOwner = [&gym, gyms](const QString& method, const QString& pattern,
                                    std::function<Reply(const GymCall&, const OwnerDemoGym&)> answer) {
        gym.route(method, pattern, [gyms, answer](const GymCall& call) {
            // The same steps as in ownerRoute, except that the front desk is let in as well.
            const bool desk = call.account && call.account->role == QLatin1String("staff");
            if (!od::isOwner(call) && !desk) return Reply::detail(403, QStringLiteral("Owners and staff only"));
            const QString gymId = od::gymIdOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
            return answer(call, *gyms->of(gymId));
        });
    };
    // Reads the members on each request, so people brought in by an earlier import are recognised
    // by the next one.
    const auto importMembers = [](const OwnerDemoGym& g) {
        QList<ImportMember> out;
        for (const OwnerDemoMember& m : g.members) out.append({m.name(), m.email, QString()});
        return out;
    };
    // Passes inactive plans too, with their flag, so the import code can tell them apart.
    const auto importPlans = [](const OwnerDemoGym& g) {
        QList<ImportPlan> out;
        for (const OwnerDemoPlan& p : g.plans) out.append({p.id, p.name, p.months, double(p.priceCents) / 100.0, p.active});
        return out;
    };
    // The uploaded table, or the reason it is refused.
    const auto importTable = [](const GymCall& call, QString* name) -> std::variant<QList<QStringList>, Reply> {
        // Uses the first part called "file" and ignores later ones. The result holds either the
        // table or the finished refusal, so the callers test for a Reply before they take the
        // table out.
        for (const FormPart& part : call.request.multipartParts()) {
            if (part.name != QLatin1String("file")) continue;
            *name = part.filename;
            // Checked by name before the file is read, so that the answer can say how to convert
            // it. "clients.xlsx" ends in "xlsx" and passes.
            if (part.filename.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
                return Reply::detail(400, QStringLiteral("Il formato .xls non è supportato: salva il file come .xlsx o .csv"));
            const std::optional<QList<QStringList>> sheet = readSpreadsheet(part.bytes, part.filename);
            if (!sheet) return Reply::detail(400, QStringLiteral("File non leggibile: usa un CSV o un XLSX"));
            return *sheet;
        }
        return Reply::detail(400, QStringLiteral("Nessun file"));
    };
    // Reports what an import would do and changes nothing. The import route runs the same
    // importPreview on the same kind of input, so its rows line up with what was shown.
    deskOrOwner("POST", "/api/owner/import-clients/preview", [importMembers, importPlans, importTable](const GymCall& call, const OwnerDemoGym& g) {
        QString name;
        const auto table = importTable(call, &name);
        if (const Reply* refused = std::get_if<Reply>(&table)) return *refused;
        const ImportFile file = readImportTable(std::get<QList<QStringList>>(table));
        // No people in the table is read as a sheet without a usable name column.
        if (file.people.isEmpty()) return Reply::detail(400, QStringLiteral("Nessuna colonna con nome o cognome"));
        return Reply::json(importPreview(file, importMembers(g), importPlans(g)));
    });
    deskOrOwner("POST", "/api/owner/import-clients", [&gym, gyms, importMembers, importPlans, importTable](const GymCall& call, const OwnerDemoGym& g) {
        QString name;
        const auto table = importTable(call, &name);
        if (const Reply* refused = std::get_if<Reply>(&table)) return *refused;
        // Nothing is kept from the preview request: the file is uploaded again and read afresh,
        // and the chosen row numbers refer to it.
        const ImportFile file = readImportTable(std::get<QList<QStringList>>(table));
        // Stays empty when no "selected_rows" part is sent, and then nobody is imported. "2,5,,9"
        // gives 2, 5 and 9, as empty pieces are dropped.
        QSet<int> chosen;
        QString planMapText;
        for (const FormPart& part : call.request.multipartParts()) {
            if (part.name == QLatin1String("selected_rows"))
                for (const QString& r : part.text().split(QLatin1Char(','), Qt::SkipEmptyParts)) chosen.insert(r.toInt());
            if (part.name == QLatin1String("plan_map")) planMapText = part.text();
        }
        // Updating is the default: a missing parameter or any text but exactly "false" turns it
        // on.
        const bool update = call.request.queryValue("update_existing") != QStringLiteral("false");
        // Missing or malformed JSON gives an empty object, so the import goes on without plans
        // instead of failing.
        const QJsonObject planMap = QJsonDocument::fromJson(planMapText.toUtf8()).object();
        // Made before the loop adds members, so "existing" tells who was in the gym when the
        // request came in.
        const QJsonObject preview = importPreview(file, importMembers(g), importPlans(g));
        int created = 0, updated = 0, linked = 0;
        QJsonArray skipped, errors, plansCreated;
        // Plans marked "create" are echoed in the reply from what the client sent; the gym's own
        // plan list is not changed.
        for (auto it = planMap.constBegin(); it != planMap.constEnd(); ++it) {
            const QJsonObject action = it.value().toObject();
            if (action.value("action").toString() == QLatin1String("create"))
                plansCreated.append(QJsonObject{{"key", it.key()}, {"name", action.value("name")}, {"price", action.value("price")},
                                                {"duration_months", action.value("duration_months")}});
        }
        // Holds one row per entry of file.people, in the same order; the loop below relies on that
        // when it reads rows.at(i).
        const QJsonArray rows = preview.value("rows_preview").toArray();
        for (int i = 0; i < file.people.size(); ++i) {
            const ImportPerson& p = file.people.at(i);
            bool picked = false;
            // One person may be spread over several rows of the sheet, and choosing one of them is
            // enough: rows 3 and 7 with 7 chosen is picked.
            for (int r : p.rows) picked = picked || chosen.contains(r);
            if (!picked) continue;
            const QJsonObject row = rows.at(i).toObject();
            // Existing people are just counted as updated or listed as skipped; the continue keeps
            // them from getting an account. This comes before the e-mail test, so an existing
            // person without an address is not an error.
            if (row.value("existing").toBool()) {
                if (update) ++updated;
                else skipped.append(QJsonObject{{"row", p.rows.first()}, {"reason", "già presente"}});
                continue;
            }
            // The address becomes the username, so no account can be made without it. The row is
            // reported and the rest of the import goes on.
            if (p.email.isEmpty()) {
                errors.append(QJsonObject{{"row", p.rows.first()}, {"detail", "E-mail mancante"}});
                continue;
            }
            GymAccount account;
            // Built from the gym and the person's first row, so people from one file get different
            // ids.
            account.userId = QStringLiteral("imp-%1-%2").arg(g.gymId).arg(p.rows.first());
            account.username = p.email;
            account.password = QStringLiteral("Temp-%1!").arg(p.rows.first() * 7919);
            account.role = QStringLiteral("client");
            account.email = p.email;
            account.firstName = p.firstName;
            account.lastName = p.lastName;
            account.gymIds = {g.gymId};
            account.mustChangePassword = true;
            // An account that already has this username is kept as it is, password included. The
            // membership below is then given to that account.
            if (!gym.account(account.username)) gym.addAccount(account);
            // The new client is a member of the gym for every role from now on.
            gym.world().gym(g.gymId).addAccountMember(*gym.account(account.username));
            ++created;
            // Counts new clients whose plan key has an entry in plan_map, whatever action the
            // entry names.
            if (planMap.contains(row.value("plan_key").toString())) ++linked;
        }
        // total_rows is the number of people found in the file, not the number chosen, so it can
        // exceed the other counts together.
        return Reply::json(QJsonObject{{"created", created}, {"updated", updated}, {"skipped", skipped}, {"errors", errors},
                                       {"plans_created", plansCreated}, {"plans_linked", linked}, {"total_rows", int(rows.size())}});
    });
    // A phrase that is missing or blank is refused with a 422. The gym's own day is handed on, so
    // the result does not depend on the real date.
    deskOrOwner("POST", "/api/owner/import-clients/ai-filter", [](const GymCall& call, const OwnerDemoGym& g) {
        const QString query = call.request.jsonObject().value("query").toString();
        if (query.trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Frase mancante"));
        return Reply::json(QJsonObject{{"filter", importAiFilter(query, g.today)}});
    });
    ownerRoute("POST", "/api/owner/onboarding/import-clients-skip", [importSkipped](const GymCall&, const OwnerDemoGym& g) {
        // A set, so skipping twice changes nothing. From now on onboarding() shows the import step
        // as done for this gym and not for the others.
        importSkipped->insert(g.gymId);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("GET", "/api/owner/crm/bundle", [](const GymCall&, const OwnerDemoGym& g) { return Reply::json(od::crmBundle(g)); });
    ownerRoute("GET", "/api/owner/facilities-bundle", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(od::facilitiesBundle(g));
    });
    ownerRoute("GET", "/api/owner/settings-bundle", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(od::settingsBundle(g));
    });
    // The same object as "owner_data" in the dashboard bundle, for a refresh of the figures alone.
    ownerRoute("GET", "/api/owner/data", [](const GymCall&, const OwnerDemoGym& g) { return Reply::json(od::ownerData(g)); });
    ownerRoute("GET", "/api/owner/gym-code", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(QJsonObject{{"gym_code", g.gymId.toUpper()}});
    });
    ownerRoute("GET", "/api/owner/approved-trainers", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(od::teamList(g));
    });
    ownerRoute("GET", "/api/owner/pending-trainers", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(od::pendingList(g));
    });
    // The desk's renewal sheet reads the gym's plans too (staff renew a member's subscription).
    gym.route("GET", "/api/owner/subscription-plans", [gyms](const GymCall& call) {
        // Registered directly, since ownerRoute would refuse the desk. It repeats the wrapper's
        // order: role first, because gymIdOf needs an account, then the gym.
        const bool desk = call.account && call.account->role == QLatin1String("staff");
        if (!od::isOwner(call) && !desk) return Reply::detail(403, QStringLiteral("Owners only"));
        const QString gymId = od::gymIdOf(call);
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
        // Inactive plans are included unless the parameter is exactly "false"; leaving it out
        // lists them too.
        return Reply::json(od::plansJson(*gyms->of(gymId), call.request.queryValue("include_inactive") != QStringLiteral("false")));
    });
    ownerRoute("GET", "/api/owner/offers", [](const GymCall&, const OwnerDemoGym& g) { return Reply::json(od::offersJson(g)); });
    ownerRoute("GET", "/api/owner/activity-types", [](const GymCall&, const OwnerDemoGym& g) {
        return Reply::json(od::activityTypesJson(g));
    });
    // The desk reads the gym's rooms too (its course form names one).
    gym.route("GET", "/api/owner/facilities", [gyms](const GymCall& call) {
        // Owners and staff get the same list, built by the function that also feeds the facilities
        // bundle.
        const bool desk = call.account && call.account->role == QLatin1String("staff");
        if (!od::isOwner(call) && !desk) return Reply::detail(403, QStringLiteral("Owners only"));
        const QString gymId = od::gymIdOf(call);
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
        return Reply::json(od::facilitiesJson(*gyms->of(gymId)));
    });
    ownerRoute("POST", "/api/owner/crm/whatsapp-link", [](const GymCall& call, const OwnerDemoGym&) {
        const QJsonObject body = call.request.jsonObject();
        QString digits;
        // Drops spaces, dashes, brackets and the plus sign, so differently written numbers end up
        // alike.
        for (const QChar c : body.value("phone").toString())
            if (c.isDigit()) digits.append(c);
        if (digits.size() < 6) return Reply::detail(422, QStringLiteral("Numero di telefono non valido"));
        // Ten digits starting with 3 are taken as an Italian mobile number without its country
        // code: "333 0000000" becomes "393330000000". With "+39" in front there are twelve digits
        // already and nothing is added.
        if (digits.size() == 10 && digits.startsWith(QLatin1Char('3'))) digits.prepend(QStringLiteral("39"));
        // Spaces, "&" and line breaks would otherwise cut the message short in the link: "a & b"
        // becomes "a%20%26%20b". The encoded text is plain ASCII, so fromLatin1 loses nothing.
        const QString text = QString::fromLatin1(QUrl::toPercentEncoding(body.value("message").toString()));
        return Reply::json(QJsonObject{{"whatsapp_link", QString(QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=") + text)}});
    });
    ownerRoute("POST", "/api/owner/onboarding/crm-tour-complete", [](const GymCall&, const OwnerDemoGym&) {
        // Acknowledged without being stored; the tour's step in onboarding() depends on the gym
        // alone.
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("GET", "/api/owner/crm/pipeline-clients", [](const GymCall& call, const OwnerDemoGym& g) {
        // Without a status the reply holds all members but no guests or day visitors, which have
        // to be asked for by name.
        return Reply::json(od::clientsOfStatus(g, call.request.queryValue("status").value_or(QStringLiteral("all"))));
    });
    ownerRoute("GET", "/api/owner/crm/subscription-pipeline-clients", [](const GymCall& call, const OwnerDemoGym& g) {
        return Reply::json(od::subscriptionsOfBucket(g, call.request.queryValue("bucket").value_or(QStringLiteral("all"))));
    });
    ownerRoute("GET", "/api/owner/renewals-due", [](const GymCall& call, const OwnerDemoGym& g) {
        bool ok = false;
        // ok turns false for a missing parameter as well as for text that is no number, and both
        // fall back to 14 days, the limit of the "expiring" bucket. Numbers are held within 0 and
        // 365: -5 becomes 0 and 1000 becomes 365.
        const int horizon = call.request.queryValue("horizon_days").value_or(QString()).toInt(&ok);
        return Reply::json(od::renewalsDue(g, ok ? std::clamp(horizon, 0, 365) : 14));
    });
    ownerRoute("GET", "/api/owner/receipts", [](const GymCall&, const OwnerDemoGym& g) { return Reply::json(od::receipts(g)); });
    ownerRoute("GET", "/api/owner/payments/:paymentId/ricevuta-pdf", [](const GymCall& call, const OwnerDemoGym& g) {
        // The pointer leads into g, which stays alive until this handler returns. The PDF is built
        // from it within that time.
        const OwnerDemoPayment* p = od::paymentById(g, call.param("paymentId"));
        if (!p) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        // "inline" asks a browser to show the receipt instead of saving it; the file name is used
        // if the user does save it.
        return Reply::text(od::receiptPdf(g, *p), 200, "application/pdf")
            .withHeader("Content-Disposition", "inline; filename=\"ricevuta-" + p->id.toLatin1() + ".pdf\"");
    });
    ownerRoute("GET", "/api/owner/commissions", [](const GymCall& call, const OwnerDemoGym& g) {
        // Any other period, or none, means the current month. addMonths keeps the date valid, so
        // 31 March goes back to the end of February and still falls in the right month.
        const bool last = call.request.queryValue("period") == QStringLiteral("last_month");
        return Reply::json(od::commissionsOf(g, last ? g.today.addMonths(-1) : g.today));
    });
}

}  // namespace fake

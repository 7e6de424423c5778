/*
 * Builds the client's weight, strength and lift answers for a requested period, working out the
 * dates from the current day on each call. Weights and goals have two homes: a member of a demo
 * gym uses the demo world, another account the shared ProgressStore, keyed by user id. The profile
 * functions read from the places the two POST routes write to, so both sides must choose the home
 * in the same way. Strength and lifts come from fixed curves and tables for one demo account;
 * others get empty lists.
 */
#include "support/fake_progress_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym_world.h"
#include "support/fake_gym.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace fake {

namespace progress_demo {

const QString kDemoClient = QStringLiteral("demo.client");
const QString kNewClient = QStringLiteral("demo.nuovo");

bool isDemo(const GymAccount& a) { return a.username == kDemoClient; }

// The body of the account's member in the demo world, or none.
const WorldBody* bodyOf(const ProgressStore& store, const GymAccount& account) {
    if (!store.gym) return nullptr;
    const WorldMember* m = worldMemberOf(*store.gym, account);
    // None covers three cases: no gym, no member for the account, or a member without a body.
    return m && m->body ? &*m->body : nullptr;
}

// ISO dates sort as text in date order; the map keys and the comparisons with dayAgo below rely on
// this.
QString dayAgo(int days) { return core::currentDate().addDays(-days).toString(Qt::ISODate); }

double round1(double v) { return std::round(v * 10) / 10; }

// The demo client weighs in every third morning for three months, once a
// week before that; a year ago 68.8 kg, now 63.4 kg, toward a goal of 60.
bool weighsInOn(int daysAgo) { return daysAgo < 90 ? daysAgo % 3 == 0 : daysAgo % 7 == 0; }



// A body composition reading every other week (the gym's scale), and on the
// weigh-ins closest to the client's progress photos (taken on check days).
bool measuresBodyOn(int daysAgo) {
    static const int photoCheckDays[] = {3, 30, 33, 63, 91, 98, 126, 175};
    // A reading needs a weigh-in on the same day, which thins out the two-week rule in the last 90
    // days: day 14 is not a multiple of 3 and is skipped, day 42 is one and stays.
    if (!weighsInOn(daysAgo)) return false;
    return daysAgo % 14 == 0 || std::find(std::begin(photoCheckDays), std::end(photoCheckDays), daysAgo) != std::end(photoCheckDays);
}
QJsonObject weightHistory(const ProgressStore& store, const GymAccount& account, const QString& period) {
    const int days = progressPeriodDays(period);
    // Rows are keyed by date, so a later source replaces the whole row of a day already filled:
    // first the regular weigh-ins, then the member's logged ones, then the store's. The map also
    // puts the output in date order, oldest first.
    QMap<QString, QJsonObject> byDay;
    // A member's weigh-ins: the gym's scale every third morning for three
    // months, once a week before; body composition on some of them.
    if (const WorldBody* b = bodyOf(store, account)) {
        // The range runs from days - 1 to 0, so today counts as one of the days. A week gives
        // weigh-ins 6, 3 and 0 days ago.
        for (int i = days - 1; i >= 0; --i) {
            if (!weighsInOn(i)) continue;
            QJsonObject row{{"date", dayAgo(i)}, {"weight", b->weightOn(i)}};
            if (measuresBodyOn(i) && b->bodyFatPct > 0) {
                row.insert("body_fat_pct", b->bodyFatOn(i));
                row.insert("lean_mass", b->leanMassOn(i));
            }
            byDay.insert(dayAgo(i), row);
        }
        for (auto it = b->weighIns.cbegin(); it != b->weighIns.cend(); ++it) {
            const QString key = it.key().toString(Qt::ISODate);
            // The strict comparison leaves out the day exactly that many days ago, in line with
            // the loop above.
            if (key > dayAgo(days)) byDay.insert(key, QJsonObject{{"date", key}, {"weight", it.value()}});
        }
    }
    const QMap<QString, double> logged = store.weights.value(account.userId);
    for (auto it = logged.cbegin(); it != logged.cend(); ++it)
        if (it.key() > dayAgo(days)) byDay.insert(it.key(), QJsonObject{{"date", it.key()}, {"weight", it.value()}});
    QJsonArray data;
    for (const QJsonObject& row : byDay) data.append(row);
    const std::optional<double> goal = profileGoalOf(store, account);
    return {{"data", data}, {"period", period}, {"weight_goal", goal ? QJsonValue(*goal) : QJsonValue(QJsonValue::Null)}};
}

// --- strength ------------------------------------------------------------------------------------

// Upper-body sessions every four days for a year, rising; lower-body ones
// rarer (one in the last month); no cardio.
double upperIndex(int daysAgo) { return 100 - 31.2 * (1 - std::exp(-daysAgo / 120.0)) + ((daysAgo * 5 + 1) % 7 - 3) * 0.1; }
// Exactly 100 today and lower the further back, levelling off toward 82; 150 days ago it is about
// 88.6.
double lowerIndex(int daysAgo) { return 100 - 18 * (1 - std::exp(-daysAgo / 150.0)); }
// Oldest first, because strengthCategory measures against the first entry it is given.
const int kLowerDays[] = {310, 255, 199, 150, 101, 66, 38, 3};

// A category's points relative to its first session of the period, in percent.
QJsonObject strengthCategory(const QList<int>& daysAgo, double (*index)(int)) {
    QJsonArray data;
    double last = 0;
    for (int d : daysAgo) {
        // The first session is the baseline and gives 0. For the lower body over a quarter, days
        // 66, 38 and 3 have indexes of about 93.6, 96.0 and 99.6, which become 0, 2.5 and 6.5
        // percent. An empty list does not enter the loop, so first() is not called on it.
        last = round1((index(d) / index(daysAgo.first()) - 1) * 100);
        data.append(QJsonObject{{"date", dayAgo(d)}, {"strength", last}});
    }
    const double progress = daysAgo.size() >= 2 ? last : 0;
    const QString trend = progress > 1 ? QStringLiteral("up") : (progress < -1 ? QStringLiteral("down") : QStringLiteral("stable"));
    return {{"data", data}, {"progress", progress}, {"trend", trend}};
}

QJsonObject strengthProgress(const GymAccount& account, const QString& period) {
    // The month's index line of the home panel (rising by about 7 %).
    QJsonArray legacy;
    if (!isDemo(account))
        return {{"data", legacy}, {"progress", 0}, {"period", period}, {"categories", QJsonObject()}, {"trend", "stable"}};
    const double points[] = {100, 101.2, 100.8, 102.9, 104.1, 103.6, 105.4, 106.9};
    for (int i = 0; i < 8; ++i) legacy.append(QJsonObject{{"date", dayAgo(28 - i * 4)}, {"strength", points[i]}});
    const int days = progressPeriodDays(period);
    QList<int> upper, lower;
    for (int d = days - 1; d >= 1; --d)
        if (d % 4 == 1) upper.append(d);
    for (int d : kLowerDays)
        if (d < days) lower.append(d);
    QJsonObject categories;
    const QJsonObject up = strengthCategory(upper, upperIndex);
    categories.insert("upper_body", up);
    if (!lower.isEmpty()) categories.insert("lower_body", strengthCategory(lower, lowerIndex));
    double sum = 0;
    int n = 0;
    for (const QJsonValue& c : categories) {
        // A category with one session has just its baseline of 0, which would drag the average
        // down. In a week or a month that is the lower body, with day 3 alone.
        if (c.toObject().value("data").toArray().size() < 2) continue;
        sum += c.toObject().value("progress").toDouble();
        ++n;
    }
    // The month uses a fixed 6.9, matching the index line that ends at 106.9; the other periods
    // average the counted categories, with 0 when none counts.
    const double overall = period == QLatin1String("month") ? 6.9 : (n ? round1(sum / n) : 0);
    return {{"data", legacy},
            {"progress", overall},
            {"trend", overall > 1 ? "up" : (overall < -1 ? "down" : "stable")},
            {"period", period},
            {"categories", categories}};
}

// --- best lifts ----------------------------------------------------------------------------------

struct DemoLift {
    const char* name;
    const char* category;
    double weight;
    int reps;
    int bestDaysAgo;
    double progressPct;
    double shape[4];  // the weekly sessions before the best, oldest first, as parts of the best
};
const DemoLift kDemoLifts[] = {
    {"Panca piana bilanciere", "upper_body", 62.5, 6, 1, 8.3, {0.92, 0.94, 0.96, 1.0}},
    {"Lento avanti manubri", "upper_body", 18, 10, 8, 4.6, {0.94, 0.97, 0.97, 1.0}},
    {"Trazioni alla sbarra", "upper_body", 0, 8, 6, 0, {0, 0, 0, 0}},
    {"Rematore bilanciere", "upper_body", 55, 8, 13, 0.3, {1.0, 0.99, 1.0, 1.0}},
    {"Dip alle parallele zavorrati", "upper_body", 10, 8, 15, 25.0, {0.5, 0.75, 0.75, 1.0}},
    {"Squat", "lower_body", 85, 5, 3, 12.4, {0.88, 0.91, 0.97, 1.0}},
    {"Stacco rumeno", "lower_body", 72.5, 8, 10, -2.1, {1.0, 1.0, 0.97, 0.98}},
    {"Affondi camminati", "lower_body", 16, 12, 17, 5.0, {0.94, 0.94, 0.97, 1.0}},
};

// Rounds to the nearest half: 85 * 0.88 = 74.8 doubles to 149.6, rounds to 150 and gives 75.
double roundHalf(double v) { return std::round(v * 2) / 2; }

QJsonObject exerciseDetails(const GymAccount& account, const QString& category, const QString& period) {
    QJsonArray exercises;
    const int days = progressPeriodDays(period);
    if (isDemo(account)) {
        for (const DemoLift& lift : kDemoLifts) {
            // A lift whose best falls outside the period is left out entirely; its other sessions
            // are older still, so its history would be empty.
            if (category != QLatin1String(lift.category) || lift.bestDaysAgo >= days) continue;
            QJsonArray history;
            for (int k = 0; k < 4; ++k) {
                // The last shape value falls on the day of the best, the others a week apart
                // before it: a best 1 day ago gives days 22, 15, 8 and 1. A week keeps just the
                // last of these.
                const int ago = lift.bestDaysAgo + (3 - k) * 7;
                if (ago >= days) continue;
                history.append(QJsonObject{{"date", dayAgo(ago)}, {"weight", roundHalf(lift.weight * lift.shape[k])}});
            }
            exercises.append(QJsonObject{
                {"name", QString::fromUtf8(lift.name)},
                {"progress_pct", lift.progressPct},
                {"best", QJsonObject{{"weight", lift.weight}, {"reps", lift.reps}, {"date", dayAgo(lift.bestDaysAgo)}}},
                {"history", history}});
        }
    }
    return {{"exercises", exercises}, {"category", category}, {"period", period}};
}

}  // namespace progress_demo

int progressPeriodDays(const QString& period) {
    if (period == QLatin1String("week")) return 7;
    if (period == QLatin1String("quarter")) return 90;
    if (period == QLatin1String("year")) return 365;
    return 30;
}

std::optional<double> profileWeightOf(const ProgressStore& store, const GymAccount& account) {
    if (store.gym && worldMemberOf(*store.gym, account)) {
        const WorldBody* b = progress_demo::bodyOf(store, account);
        if (!b) return std::nullopt;
        // The weigh-ins are sorted by date, so the last one is the newest. It wins unless it is
        // older than the body's own today, in which case weightKg is used. The empty test must
        // come first, since lastKey needs an entry.
        return b->weighIns.isEmpty() || b->weighIns.lastKey() < b->today ? b->weightKg : b->weighIns.last();
    }
    const QMap<QString, double> logged = store.weights.value(account.userId);
    if (!logged.isEmpty()) return logged.last();
    return std::nullopt;
}

std::optional<double> profileGoalOf(const ProgressStore& store, const GymAccount& account) {
    if (store.gym && worldMemberOf(*store.gym, account)) {
        // Unlike the weight, the goal of a member without a body falls through to the store, where
        // the weight-goal route puts it.
        if (const WorldBody* b = progress_demo::bodyOf(store, account)) return b->goalKg;
    }
    if (store.goals.contains(account.userId)) return store.goals.value(account.userId);
    return std::nullopt;
}

std::shared_ptr<ProgressStore> addProgressDemoRoutes(FakeGym& gym) {
    using namespace progress_demo;
    auto store = std::make_shared<ProgressStore>();
    // The POST handlers follow this pointer without a null test, so it is set before the routes
    // are registered. The store does not own the gym.
    store->gym = &gym;
    gym.route("GET", "/api/client/weight-history", [store](const GymCall& call) {
        const QString period = call.request.queryValue("period").value_or(QStringLiteral("month"));
        return Reply::json(weightHistory(*store, *call.account, period));
    });
    gym.route("POST", "/api/client/log-weight", [store](const GymCall& call) {
        bool ok = false;
        const double weight = call.request.queryValue("weight").value_or(QString()).toDouble(&ok);
        if (!ok || weight < 20 || weight > 400) return Reply::detail(422, QStringLiteral("Peso non valido"));
        const QString date = call.request.queryValue("weight_date").value_or(dayAgo(0));
        const QDate day = QDate::fromString(date, Qt::ISODate);
        if (!day.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        if (day > core::currentDate()) return Reply::detail(400, QStringLiteral("La data non può essere nel futuro"));
        // A member's weigh-in goes to the demo world; for others the date text is the key, so a
        // second weight under the same date replaces the first.
        if (WorldMember* m = worldMemberOf(*store->gym, *call.account)) worldGymOf(*store->gym, *call.account)->logWeighIn(*m, day, weight);
        else store->weights[call.account->userId].insert(date, weight);
        return Reply::json(QJsonObject{{"status", "logged"}, {"weight", weight}, {"date", date}});
    });
    gym.route("POST", "/api/client/weight-goal", [store](const GymCall& call) {
        bool ok = false;
        const double goal = call.request.queryValue("weight_goal").value_or(QString()).toDouble(&ok);
        if (!ok || goal < 20 || goal > 300) return Reply::detail(422, QStringLiteral("Obiettivo non valido"));
        WorldMember* m = worldMemberOf(*store->gym, *call.account);
        if (m && m->body) m->body->goalKg = goal;
        else store->goals.insert(call.account->userId, goal);
        return Reply::json(QJsonObject{{"status", "ok"}, {"weight_goal", goal}});
    });
    gym.route("GET", "/api/client/strength-progress", [](const GymCall& call) {
        return Reply::json(strengthProgress(*call.account, call.request.queryValue("period").value_or(QStringLiteral("month"))));
    });
    gym.route("GET", "/api/client/exercise-details", [](const GymCall& call) {
        return Reply::json(exerciseDetails(*call.account, call.request.queryValue("category").value_or(QString()),
                                           call.request.queryValue("period").value_or(QStringLiteral("month"))));
    });
    return store;
}

}  // namespace fake

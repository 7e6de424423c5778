// The demo nutritionist's practice on the fake backend: clients with their
// records, weekly diet plans, targets and weight; the consultation agenda,
// availability, rate, notes and clients' change requests.
#include "support/fake_nutritionist_data.h"

#include "core/wall_clock.h"
#include "support/fake_demo_client.h"
#include "support/fake_demo_media.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/fake_pro_busy.h"
#include "support/fake_trainer_settings.h"

#include <QDate>
#include <QTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace practice_demo {

// Username that opens the demo data. isDemo compares the caller with it and the agenda source does
// the same, so another nutritionist account gets empty lists from those routes, not an error.
const QString kDemoNutritionist = QStringLiteral("demo.nutri");

// ISO date counted from the wall clock's current day, so the seeded notes and requests stay recent
// whenever a test runs. With today at 2024-05-10, day(-6) gives "2024-05-04".
QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }
// Decodes a literal as UTF-8. Texts with accents or emoji need it; plain ASCII keys such as the
// meal types go through fromLatin1 instead.
QString u8(const char* text) { return QString::fromUtf8(text); }

// One of the practice's clients: the member's facts in the demo world.
struct ClientSeed {
    QString id;
    QString name;
    QString username;
    QString status;  // the practice's word: "Active", "At Risk", "paused", "new"
    // The body figures stay 0 when the member has no body record, and weightHistory then sends 0
    // as both goal and current weight.
    double weight = 0;
    double bodyFat = 0;
    double weightGoal = 0;
    QString goal;
    // Borrowed pointer into the demo world, set by seedOf. The other fields are copies taken at
    // that moment, so a seed kept across a change to the member shows the old weight and goal;
    // build a new one for each request.
    const WorldMember* member = nullptr;
};

// Professional id of the practice. Consultations are matched on it through proId and clients
// through nutritionistId, and the seeded notes are stored under the same id.
const QString kPracticeId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");

// Flattens a member into a seed. An empty practiceStatus becomes "Active", the status that bundle
// counts as active. The address of m is kept, so m has to be the member inside the world and not a
// temporary copy.
ClientSeed seedOf(const WorldMember& m) {
    ClientSeed c;
    c.id = m.id;
    c.name = m.name();
    c.username = m.username;
    c.status = m.practiceStatus.isEmpty() ? QStringLiteral("Active") : m.practiceStatus;
    if (m.body) {
        c.weight = m.body->weightKg;
        c.bodyFat = m.body->bodyFatPct;
        c.weightGoal = m.body->goalKg;
        c.goal = m.body->goal;
    }
    c.member = &m;
    return c;
}

// The demo nutritionist's clients: the members of her gym she follows.
QList<ClientSeed> clients(FakeGym& gym) {
    // The assigned nutritionist is compared again in the loop, so the result holds just members
    // whose nutritionistId is the practice's. The order is the one clientsOf gives, and
    // seedPractice relies on it when it picks the first three for change requests.
    QList<ClientSeed> out;
    for (const WorldMember* m : gym.world().gym(QStringLiteral("g1")).clientsOf(kPracticeId))
        if (m->nutritionistId == kPracticeId) out.append(seedOf(*m));
    return out;
}

// A client of the calling nutritionist (none: not one of hers, or the caller is no nutritionist).
std::optional<ClientSeed> clientById(FakeGym& gym, const GymCall& call, const QString& id) {
    // The role is tested before any gym is searched, so a trainer or an anonymous caller gets the
    // same empty result as a wrong id.
    if (!call.account || call.account->role != QLatin1String("nutritionist")) return std::nullopt;
    for (const QString& g : call.account->gymIds) {
        const WorldMember* m = gym.world().gym(g).member(id);
        // A member who has left, or who is followed by someone else, is passed over and the search
        // goes on in the caller's next gym. The comparison uses the caller's own userId, not
        // kPracticeId, so this lookup serves nutritionists besides the demo one.
        if (m && !m->left && m->nutritionistId == call.account->userId) return seedOf(*m);
    }
    return std::nullopt;
}

// Write access to a client. clientById decides whether the caller may touch the member; the loop
// then fetches the same id again as a mutable pointer. Callers must test for null and answer 404
// before they change anything.
WorldMember* clientToChange(FakeGym& gym, const GymCall& call, const QString& id) {
    if (!clientById(gym, call, id)) return nullptr;
    for (const QString& g : call.account->gymIds)
        if (WorldMember* m = gym.world().gym(g).member(id)) return m;
    return nullptr;
}

// The client's daily targets: the diet the member follows in the app when
// the member has an account, else the targets agreed here; none before the first visit.
std::optional<QJsonObject> targetsOf(FakeGym& gym, const WorldMember& m) {
    // An account takes precedence even when its plan is empty: with calories at 0 the result is
    // "no targets", and the figures in the body record are not consulted. The body record counts
    // for members without an account.
    if (GymAccount* a = gym.accountById(m.id)) {
        const DietWeekPlan& plan = gym.dietStore().of(*a).plan;
        if (plan.calories <= 0) return std::nullopt;
        return QJsonObject{{"calories", plan.calories}, {"protein", plan.protein}, {"carbs", plan.carbs}, {"fat", plan.fat}};
    }
    if (!m.body || m.body->calories <= 0) return std::nullopt;
    return QJsonObject{{"calories", m.body->calories}, {"protein", m.body->protein}, {"carbs", m.body->carbs}, {"fat", m.body->fat}};
}

// Counterpart of targetsOf. Both places are written because targetsOf reads the diet store for a
// member with an account and the body record for one without. A key missing from t is stored as 0,
// and calories of 0 make targetsOf report no targets at all.
void setTargets(FakeGym& gym, WorldMember& m, const QJsonObject& t) {
    if (m.body) {
        m.body->calories = t.value("calories").toInt();
        m.body->protein = t.value("protein").toInt();
        m.body->carbs = t.value("carbs").toInt();
        m.body->fat = t.value("fat").toInt();
    }
    if (GymAccount* a = gym.accountById(m.id)) {
        DietWeekPlan& plan = gym.dietStore().of(*a).plan;
        plan.calories = t.value("calories").toInt();
        plan.protein = t.value("protein").toInt();
        plan.carbs = t.value("carbs").toInt();
        plan.fat = t.value("fat").toInt();
    }
}

// One planner row. The figures come in the order kcal, protein, carbs, fat; since all four are
// plain ints, swapped arguments would still compile. The description is JSON null, and
// alternative_index 0 is the same for each row.
QJsonObject row(const char* type, const char* name, int kcal, int protein, int carbs, int fat) {
    return {{"meal_type", QString::fromLatin1(type)}, {"meal_name", u8(name)}, {"description", QJsonValue()},
            {"calories", kcal}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}, {"alternative_index", 0}};
}

// A week of the planner's rows: two menus that alternate over the days.
QJsonObject weekPlan() {
    // The first menu adds up to 1344 kcal (165 + 45 + 78 + 283 + 248 + 145 + 312 + 68), the second
    // to 1208. The second has no morning snack, so a reader of the plan meets days with differing
    // sets of meal types.
    const QJsonArray a{row("colazione", "🥣 Yogurt greco (170g)", 165, 17, 7, 8),
                       row("colazione", "🍓 Frutti di bosco (100g)", 45, 1, 10, 0),
                       row("spuntino_mattina", "🍎 Mela (150g)", 78, 0, 21, 0),
                       row("pranzo", "🍝 Pasta integrale (80g)", 283, 11, 54, 2),
                       row("pranzo", "🍗 Pollo (petto) (150g)", 248, 47, 0, 6),
                       row("spuntino_pomeriggio", "🥜 Mandorle (25g)", 145, 5, 5, 13),
                       row("cena", "🐟 Salmone (150g)", 312, 30, 0, 21),
                       row("cena", "🥦 Broccoli (200g)", 68, 6, 13, 1)};
    const QJsonArray b{row("colazione", "🍞 Pane integrale (60g)", 148, 6, 25, 2),
                       row("colazione", "🥚 Uova (×2 (~120g))", 172, 15, 1, 12),
                       row("pranzo", "🍚 Riso basmati (80g)", 280, 6, 62, 1),
                       row("pranzo", "🫘 Ceci (150g)", 246, 13, 41, 4),
                       row("spuntino_pomeriggio", "🍌 Banana (120g)", 107, 1, 27, 0),
                       row("cena", "🥩 Manzo magro (150g)", 225, 33, 0, 10),
                       row("cena", "🥗 Insalata mista (150g)", 30, 2, 5, 0)};
    QJsonObject plan;
    // Keys are the day numbers as text, "0" to "6". Even days take the first menu (0, 2, 4, 6) and
    // odd days the second (1, 3, 5). The weekly-meal-plan route replaces single days under these
    // same keys.
    for (int d = 0; d < 7; ++d) plan.insert(QString::number(d), d % 2 == 0 ? a : b);
    return plan;
}

// Mutable state of one fake practice, shared by the route handlers through PracticePtr, so what
// one route saves the next one reads. Clients' weights, goals and appointments are not kept here
// but in the gym's world, where other roles see them too.
struct Practice {
    // Not owned: the gym has to outlive each handler that uses this pointer.
    FakeGym* gym = nullptr;
    // Set by the first seedPractice call; later calls return at once, so they cannot overwrite
    // what tests have saved.
    bool seeded = false;
    QHash<QString, QJsonObject> plans;    // client id -> {"0": [...], …}
    // Laid over the member's facts in clientRecord, key by key. It is filled by the health-data
    // route and by approved change requests.
    QHash<QString, QJsonObject> health;   // client id -> the health profile saved here
    QJsonArray availability;
    // Kept as a JSON value because the session-rate route stores whatever was posted, null
    // included. Booking therefore checks that it is a number before using it as a price.
    QJsonValue sessionRate = 65;
    QHash<QString, QList<QJsonObject>> notes;  // account id -> notes
    QList<QJsonObject> changeRequests;
    QList<QJsonObject> payments;                 // one per consultation paid at the desk
    QHash<QString, QJsonObject> paymentReplies;  // idempotency key -> the answer given
    // One counter for booked appointments, body readings and notes. The numbers run on across the
    // prefixes: a booking may get "na-500", the next note "nn-501" and the next reading "bc-502".
    int nextId = 500;
};
using PracticePtr = std::shared_ptr<Practice>;

qsizetype practiceIndexOf(const QList<QJsonObject>& items, const QString& id) {
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).value("id").toString() == id) return i;
    return -1;
}

// Declared here because addNutritionistDemoRoutes calls it, while its definition stands in the
// second practice_demo block further down.
void addPracticeRequestRoutes(FakeGym& gym, const PracticePtr& p);

// The practice's consultations and the requests waiting for an answer: the
// nutritionist's appointments in the demo world.
QList<WorldAppointment*> consultations(Practice& p, bool requests) {
    // Returns pointers into the gym's own appointment list, so a status set through them is seen
    // by each later request. They must not be kept: booking appends to that list, which may move
    // its elements.
    QList<WorldAppointment*> out;
    WorldGym& g = p.gym->world().gym(QStringLiteral("g1"));
    // The equality picks one side of a split. With requests true it takes the pending
    // appointments; with false it takes the rest, whatever their status, so completed, declined
    // and canceled ones are included and callers filter further.
    for (WorldAppointment& a : g.appointments)
        if (a.proId == kPracticeId && (a.status == QLatin1String("pending")) == requests) out.append(&a);
    return out;
}

// Looks an appointment up by id and yields null when it belongs to another professional, so that a
// handler can pass the call on or answer 404.
WorldAppointment* consultation(Practice& p, const QString& id) {
    WorldAppointment* a = p.gym->world().gym(QStringLiteral("g1")).appointment(id);
    return a && a->proId == kPracticeId ? a : nullptr;
}

// The gym's offers that apply to a consultation: the active ones on plans and sessions alike.
QList<const QJsonObject*> consultationOffers(const WorldGym& world) {
    // The pointers refer to entries of world.offers, so the world must stay in place and its
    // offers unchanged while the result is in use.
    QList<const QJsonObject*> out;
    for (const QJsonObject& o : world.offers)
        if (o.value("offer_target").toString() == QLatin1String("mixed") && o.value("status").toString() == QLatin1String("active"))
            out.append(&o);
    return out;
}

// The JSON shape comes from the world's gym, so fields kept in an appointment's extra map, such as
// the amount paid, are left to that one writer.
QJsonObject consultationJson(Practice& p, const WorldAppointment& a) { return p.gym->world().gym(QStringLiteral("g1")).appointmentJson(a); }

// The practice's own records, on first use (after the gym's accounts are in place).
void seedPractice(Practice& practice) {
    // Handlers that touch the practice's own records call this first. Seeding replaces whole
    // values, for example the notes of the demo account, so a record saved before seeding would be
    // lost.
    if (practice.seeded) return;
    // Set before the client check below, so a practice that finds no clients also counts as seeded
    // and is not tried again later.
    practice.seeded = true;
    Practice* p = &practice;
    const QList<ClientSeed> c = clients(*p->gym);
    // Without clients nothing is filled in: no plans, availability, notes or requests. The return
    // also protects c.at(0) below, which needs at least one client.
    if (c.isEmpty()) return;
    // A weekly plan goes to clients who have targets and are not paused. The others have no entry
    // in plans, which makes "has_diet" false in their record and their weekly plan an empty
    // object.
    for (const ClientSeed& s : c)
        if (targetsOf(*p->gym, *s.member) && s.status != QLatin1String("paused")) p->plans.insert(s.id, weekPlan());
    p->availability = {QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "13:00"}},
                       QJsonObject{{"day_of_week", 1}, {"start_time", "15:00"}, {"end_time", "19:30"}},
                       QJsonObject{{"day_of_week", 3}, {"start_time", "09:00"}, {"end_time", "13:00"}},
                       QJsonObject{{"day_of_week", 4}, {"start_time", "15:00"}, {"end_time", "20:00"}}};
    // Stored under the nutritionist's account id, because the notes routes look lists up by the
    // caller's userId. A different key would leave her list empty.
    p->notes.insert(QString::fromLatin1("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"),
                    {QJsonObject{{"id", "nn-1"}, {"title", "Idee menu estivo"},
                                 {"content", u8("Più piatti freddi: insalate di cereali, legumi, pesce azzurro.")},
                                 {"updated_at", day(-6)}},
                     QJsonObject{{"id", "nn-2"}, {"title", "Sara — controllo"},
                                 {"content", u8("Ridurre gli spuntini serali, aumentare le proteine a colazione.")},
                                 {"updated_at", day(-3)}}});
    // The payload keys decide what approval does: "weight_goal" and "weight" change the member in
    // the world, other keys go into the saved health profile. The second and third requests use
    // value(), which gives an empty id and name when there are fewer clients, where at() would
    // assert.
    p->changeRequests = {
        QJsonObject{{"id", "cr-1"}, {"client_id", c.at(0).id}, {"client_name", c.at(0).name},
                    {"status", "pending"}, {"payload", QJsonObject{{"weight_goal", 61}}},
                    {"message", u8("Vorrei un obiettivo un po' meno aggressivo.")}, {"created_at", day(-1)}},
        QJsonObject{{"id", "cr-2"}, {"client_id", c.value(1).id}, {"client_name", c.value(1).name},
                    {"status", "pending"}, {"payload", QJsonObject{{"weight", 70.5}, {"activity_level", u8("Attiva (4-5 allenamenti a settimana)")}}},
                    {"message", u8("Mi sono pesata stamattina dopo la corsa.")}, {"created_at", day(-2)}},
        QJsonObject{{"id", "cr-3"}, {"client_id", c.value(2).id}, {"client_name", c.value(2).name},
                    {"status", "pending"}, {"payload", QJsonObject{{"allergies", "Lattosio, frutta a guscio"}, {"gender", "female"}}},
                    {"message", QString()}, {"created_at", day(-3)}}};
}

// Binds the state to its gym without seeding it. Seeding waits for the first request because it
// reads the clients and their targets from the world.
PracticePtr makePractice(FakeGym& gym) {
    auto p = std::make_shared<Practice>();
    p->gym = &gym;
    return p;
}

// The practices of the live fake gyms, for the tests' look at what was recorded.
QHash<const FakeGym*, std::weak_ptr<Practice>>& practices() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, std::weak_ptr<Practice>>;
    return *all;
}

// False for a call without an account, so handlers may use it as their first test and touch the
// account afterwards.
bool isDemo(const GymCall& call) { return call.account && call.account->username == kDemoNutritionist; }

// A client's picture: the member's own (a path on the backend or a full address).
QJsonValue clientPicture(const ClientSeed& c) {
    // JSON null stands for "no picture"; an empty string would look like a path.
    return c.member && !c.member->picture.isEmpty() ? QJsonValue(c.member->picture) : QJsonValue();
}

// The profile with its client list, built from the world on each call, so changed weights or
// targets show at once and no seeding is needed. It dereferences call.account and needs a
// signed-in caller. A caller other than the demo one gets an empty list, zero counts, an empty bio
// and a null picture.
QJsonObject bundle(const Practice& p, const GymCall& call) {
    QJsonArray list;
    int active = 0, atRisk = 0;
    if (isDemo(call))
        for (const ClientSeed& c : clients(*p.gym)) {
            const QString id = c.id;
            QJsonObject entry{{"id", id}, {"name", c.name}, {"username", c.username},
                              {"status", c.status}, {"goal", c.goal}, {"weight", c.weight},
                              {"profile_picture", clientPicture(c)}};
            // The key is left out, not set to null or 0, for a client without targets.
            if (const std::optional<QJsonObject> t = targetsOf(*p.gym, *c.member)) entry.insert("calories_target", t->value("calories"));
            // The comparisons add 0 or 1. Clients with another status, such as "paused" or "new",
            // raise neither counter yet count in "clients_count", so the two figures need not add
            // up to the total.
            active += c.status == QLatin1String("Active");
            atRisk += c.status == QLatin1String("At Risk");
            list.append(entry);
        }
    return {{"name", call.account->fullName()},
            {"username", call.account->username},
            {"bio", isDemo(call) ? u8("Biologa nutrizionista, mi occupo di alimentazione per chi si allena e di "
                                      "ricomposizione corporea.")
                                 : QString()},
            // Stored keys, and one the nutritionist wrote herself.
            {"specialties", isDemo(call) ? u8("Sports Nutrition, Meal Planning, Ricomposizione corporea") : QString()},
            {"profile_picture", isDemo(call) ? QJsonValue(demoMediaPath(QStringLiteral("avatar-francesca.jpg"))) : QJsonValue()},
            {"clients", list},
            {"clients_count", list.size()},
            {"active_clients", active},
            {"at_risk_clients", atRisk}};
}

// Builds the record in three layers: the member's facts with demo defaults, then the saved health
// profile on top, then the figures computed from the result. The order matters, since the computed
// weight figures have to follow a saved weight.
QJsonObject clientRecord(const Practice& p, const ClientSeed& c) {
    const QString id = c.id;
    const WorldMember& m = *c.member;
    QJsonObject diet;
    const std::optional<QJsonObject> targets = targetsOf(*p.gym, m);
    // Without targets "diet" stays an empty object while "targets" becomes null, so a reader has
    // to cope with both forms of "nothing agreed yet".
    if (targets) {
        const QJsonObject& t = *targets;
        diet = {{"calories_target", t.value("calories")}, {"protein_target", t.value("protein")},
                {"carbs_target", t.value("carbs")}, {"fat_target", t.value("fat")}};
    }
    // A member without a body record is given 168 cm, which keeps the division in the BMI below
    // away from zero.
    const double height = m.body ? m.body->heightCm : 168;
    const int age = m.ageOn(core::currentDate());
    // Body fat of 0 means "not measured". All three composition figures then go out as null, so no
    // client appears with 0 % fat and a lean mass equal to the full weight.
    const bool measured = m.body && m.body->bodyFatPct > 0;
    QJsonObject r{{"id", id},
                  {"name", c.name},
                  {"username", c.username},
                  {"profile_picture", clientPicture(c)},
                  {"status", c.status},
                  {"weight", c.weight},
                  {"body_fat_pct", measured ? QJsonValue(m.body->bodyFatPct) : QJsonValue()},
                  {"fat_mass", measured ? QJsonValue(m.body->fatMassKg()) : QJsonValue()},
                  {"lean_mass", measured ? QJsonValue(m.body->leanMassKg()) : QJsonValue()},
                  {"weight_goal", c.weightGoal},
                  {"goal", c.goal},
                  {"height_cm", height},
                  {"age", age},
                  {"gender", m.female ? "female" : "male"},
                  {"activity_level", "moderate"},
                  {"sleep_hours", 7.5},
                  {"date_of_birth", m.birthDate.toString(Qt::ISODate)},
                  {"supplements", id == QLatin1String("m-106") ? QStringLiteral("Vitamina D, omega 3") : QString()},
                  {"meal_frequency", "5_small"},
                  {"food_preferences", id == QLatin1String("m-110") ? "vegetarian" : "none"},
                  {"occupation_type", id == QLatin1String("m-113") ? "light_physical" : "sedentary"},
                  {"allergies", id == QLatin1String("m-106") ? QStringLiteral("Lattosio") : QString()},
                  {"intolerances", QString()},
                  {"medical_conditions", QString()},
                  {"medications", QString()},
                  {"dietary_preferences", id == QLatin1String("m-110") ? QStringLiteral("Vegetariana") : QString()},
                  {"diet", diet},
                  {"targets", targets ? QJsonValue(*targets) : QJsonValue()},
                  {"has_diet", p.plans.contains(id)}};
    // insert replaces a key that is already there, so a saved value wins over the member's fact
    // and new keys are added. An empty profile leaves the record as it was.
    const QJsonObject saved = p.health.value(id);
    for (auto it = saved.begin(); it != saved.end(); ++it) r.insert(it.key(), it.value());
    // One client has no computed figures.
    if (id != QLatin1String("m-113")) {
        // Read back from the record and not from the seed, so a weight in the saved profile is the
        // one used.
        const double w = r.value("weight").toDouble();
        // Weight over height in metres squared, rounded to one decimal by scaling with 10. For 65
        // kg and 168 cm: 65 / 2.8224 = 23.03, sent as 23.0.
        r.insert("bmi", std::round(w / (height / 100 * height / 100) * 10) / 10);
        // The Mifflin-St Jeor formula. A woman of 65 kg, 168 cm and 30 years gets 650 + 1050 - 150
        // - 161 = 1389; a man with the same figures gets 1555.
        const double bmr = 10 * w + 6.25 * height - 5 * age + (m.female ? -161 : 5);
        r.insert("bmr", int(std::lround(bmr)));
        // Multiplies the unrounded base rate, so the rounding of "bmr" does not carry over. For a
        // rate of 1389 the result is 2152.95, sent as 2153.
        r.insert("tdee", int(std::lround(bmr * 1.55)));
    }
    return r;
}

// Both charts read "data": weekly weights with body fat and lean mass, and
// daily scores.
QJsonObject weightHistory(const ClientSeed& c) {
    QJsonArray points;
    // Null when the member has no body record. The loop condition tests it, so "data" is then an
    // empty array and no point is made up.
    const WorldBody* b = c.member && c.member->body ? &*c.member->body : nullptr;
    // Counts down so that the points run from oldest to newest: week 8 is 56 days ago and week 0
    // is today, nine points in all. The date and the body figures use the same offset, 7 * week
    // days back.
    for (int week = 8; b && week >= 0; --week) {
        QJsonObject point{{"date", day(-7 * week)}, {"weight", b->weightOn(7 * week)}};
        // Without a body fat reading the two keys are absent and the point carries just its
        // weight.
        if (b->bodyFatPct > 0) {
            point.insert("body_fat_pct", b->bodyFatOn(7 * week));
            point.insert("lean_mass", b->leanMassOn(7 * week));
        }
        points.append(point);
    }
    return {{"data", points}, {"goal", c.weightGoal}, {"current", c.weight}};
}

QJsonObject dietConsistency(const QString& period) {
    QJsonArray days;
    // "month" gives 30 days; any other text, unknown ones included, gives 7 and is still echoed
    // back as the period.
    const int n = period == QLatin1String("month") ? 30 : 7;
    // Scores follow from the day's distance alone, so repeated calls agree. The remainder lies
    // between 0 and 40, which keeps scores within 60 to 100: today (i = 0) gets 60, yesterday 60 +
    // 37 = 97, the day before 60 + 74 % 41 = 93.
    for (int i = n - 1; i >= 0; --i) days.append(QJsonObject{{"date", day(-i)}, {"health_score", 60 + (i * 37) % 41}});
    return {{"period", period}, {"data", days}, {"average", 78}};
}

// One answer for an unknown id, a member who left and someone else's client, since clientById
// folds these cases into the same empty result.
Reply unknownClient() { return Reply::detail(404, QStringLiteral("Cliente non trovato")); }

}  // namespace practice_demo

// Registers the routes on the gym. Call it after the accounts exist, because the busy blocks are
// seeded right away for the demo account, and after the trainers' routes, because handlers already
// registered for shared paths are picked up here as fallbacks.
void addNutritionistDemoRoutes(FakeGym& gym) {
    using namespace practice_demo;
    // The handlers capture this pointer by value and so own the practice together; it lives as
    // long as one of them does.
    const PracticePtr p = makePractice(gym);
    FakeGym* g = &gym;
    // The map stores a weak reference and does not keep the practice alive. Once the handlers are
    // gone, a lookup finds an expired entry.
    practices().insert(&gym, p);
    // The own agenda: the consultations (not the cancelled ones), beside the
    // busy blocks of the agenda store: weekly ones and private ones.
    addProAgendaSource(gym, [p](const GymAccount& who, const QDate& from, const QDate& to) -> std::optional<QList<QJsonObject>> {
        // Another account gets nullopt and not an empty list, which keeps "not this practice's
        // agenda" apart from "nothing in these days".
        seedPractice(*p);
        if (who.username != kDemoNutritionist) return std::nullopt;
        QList<QJsonObject> out;
        for (const WorldAppointment* c : consultations(*p, false)) {
            const QJsonObject a = consultationJson(*p, *c);
            const QDate d = c->date;
            // Both ends of the range are inclusive. Requests still pending were already left out
            // by consultations(*p, false); an appointment without a valid date cannot be placed
            // and is skipped.
            if (!d.isValid() || d < from || d > to || c->status == QLatin1String("canceled")) continue;
            const QTime start = QTime::fromString(a.value("start_time").toString(), QStringLiteral("HH:mm"));
            // Minutes from midnight, cut off at the end of the day: 23:30 with 60 minutes would be
            // 1470, becomes 1440 and is written as "24:00". A missing duration counts as 60, and
            // an unreadable start gives an end of "00:00".
            const int end = start.isValid() ? std::min(start.hour() * 60 + start.minute() + a.value("duration").toInt(60), 1440) : 0;
            out.append(QJsonObject{{"id", a.value("id")}, {"rule_id", QJsonValue::Null}, {"date", a.value("date")},
                                   {"start_time", a.value("start_time")},
                                   {"end_time", QStringLiteral("%1:%2").arg(end / 60, 2, 10, QLatin1Char('0')).arg(end % 60, 2, 10, QLatin1Char('0'))},
                                   {"kind", "nutrition"}, {"title", a.value("client_name")}, {"subtitle", u8("Consulenza nutrizionale")},
                                   {"description", ""}, {"is_private", false}, {"is_recurring", false}});
        }
        return out;
    });
    // A gym set up without the demo nutritionist gets no busy blocks, while the routes are
    // registered all the same.
    if (const GymAccount* demo = gym.account(kDemoNutritionist)) {
        const QDate today = core::currentDate();
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a Wednesday the first step goes
        // back two days to Monday. Another 28 days back puts the start of the repeating blocks
        // four weeks in the past, so earlier weeks are filled too.
        const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-28);
        // The two repeating blocks fall on Wednesday (Monday + 2) and Friday (Monday + 4). The
        // private one is a single entry for tomorrow, so it moves with the current date.
        seedProBusy(gym, demo->userId,
                    {{QStringLiteral("nb-studio"), u8("Studio e aggiornamento"), u8("Lettura articoli e casi clinici"), false,
                      monday.addDays(2), QStringLiteral("14:00"), QStringLiteral("15:30"), true, std::nullopt},
                     {QStringLiteral("nb-ospedale"), u8("Ambulatorio ospedaliero"), QString(), false, monday.addDays(4),
                      QStringLiteral("08:00"), QStringLiteral("12:00"), true, std::nullopt},
                     {QStringLiteral("nb-famiglia"), u8("Impegno personale"), u8("Colloquio a scuola"), true, today.addDays(1),
                      QStringLiteral("12:30"), QStringLiteral("13:30"), false, std::nullopt}});
    }
    gym.route("GET", "/api/nutritionist/data", [p, &gym](const GymCall& call) {
        // The demo profile is built first and the saved edits applied over it; in the reverse
        // order the fixed bio and specialties would hide what the user saved.
        QJsonObject b = bundle(*p, call);
        // The bio, specialties and picture saved through the shared profile routes.
        if (const std::shared_ptr<const TrainerSettingsStore> edits = profileEditsOf(gym)) edits->applyTo(b, call.account->userId);
        return Reply::json(b);
    });
    // Lists everything but the pending requests, which have their own path under the trainer
    // routes. Other accounts get an empty array with a normal status.
    gym.route("GET", "/api/nutritionist/appointments", [p](const GymCall& call) {
        seedPractice(*p);
        QJsonArray out;
        if (isDemo(call))
            for (const WorldAppointment* a : consultations(*p, false)) out.append(consultationJson(*p, *a));
        return Reply::json(out);
    });
    gym.route("POST", "/api/nutritionist/book-appointment", [p, g](const GymCall& call) {
        seedPractice(*p);
        const QJsonObject body = call.request.jsonObject();
        // Only one of the nutritionist's own clients is booked.
        const std::optional<ClientSeed> c = clientById(*g, call, body.value("client_id").toString());
        if (!c) return unknownClient();
        WorldAppointment a;
        // The post-increment uses the current number and moves the shared counter on, so the id
        // cannot meet that of a later booking.
        a.id = QStringLiteral("na-%1").arg(p->nextId++);
        a.memberId = c->id;
        a.proId = call.account->userId;
        a.kind = QStringLiteral("nutrition");
        a.date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        // Accepts both names for the start: "start_time" wins and "time" is the fallback.
        a.startTime = body.value("start_time").toString(body.value("time").toString());
        a.minutes = body.value("duration").toInt(45);
        a.sessionType = body.value("session_type").toString(QStringLiteral("controllo"));
        a.status = QStringLiteral("scheduled");
        // A price in the body wins, even 0 for a free visit. Without one the session rate applies,
        // and if the stored rate is not a number the price is 0.
        a.price = body.contains("price") ? body.value("price").toDouble() : (p->sessionRate.isDouble() ? p->sessionRate.toDouble() : 0.0);
        a.paymentStatus = QStringLiteral("pending");
        // Fields that have no member of their own are carried along in extra, so nothing the page
        // sent is dropped. The list must name each key read above, or that key would be stored
        // twice.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (!QStringList{"client_id", "date", "start_time", "time", "duration", "session_type", "price"}.contains(it.key()))
                a.extra.insert(it.key(), it.value());
        // The appointment goes into the gym where the client was found. append stores a copy, so
        // the JSON has to be built from a finished a; changing a afterwards would not reach the
        // world.
        WorldGym& world = g->world().gym(c->member->gymId);
        world.appointments.append(a);
        return Reply::json(world.appointmentJson(a));
    });
    gym.route("POST", "/api/nutritionist/appointments/:id/complete", [p](const GymCall& call) {
        seedPractice(*p);
        WorldAppointment* a = isDemo(call) ? consultation(*p, call.param("id")) : nullptr;
        // A request still waiting for an answer is treated as not found: it has to be accepted,
        // and so become "scheduled", before it can be completed.
        if (!a || a->status == QLatin1String("pending")) return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
        // A second completion is refused with 409, which lets a page tell a repeated tap from a
        // wrong id.
        if (a->status == QLatin1String("completed")) return Reply::detail(409, QStringLiteral("Consulenza già completata"));
        a->status = QStringLiteral("completed");
        return Reply::json(consultationJson(*p, *a));
    });
    // A consultation paid at the desk: recorded once per idempotency key (a
    // repeated key gets the first answer again); a consultation already paid
    // under another key is refused. The backend works out what is charged: the
    // price, or the chosen offer's discounted price (an offer that does not
    // apply to consultations is refused); the consultation and the payment
    // then carry the amount charged ("amount_paid", euros) and the offer.
    gym.route("POST", "/api/nutritionist/appointments/:id/record-payment", [p, g](const GymCall& call) {
        seedPractice(*p);
        const QJsonObject body = call.request.jsonObject();
        const QString key = body.value("idempotency_key").toString();
        // Comes before the other checks on purpose of order: after the first success the
        // consultation is already paid, and a repeated send would otherwise end in the 409 below
        // and not in the first answer.
        if (!key.isEmpty() && p->paymentReplies.contains(key)) return Reply::json(p->paymentReplies.value(key));
        const QString method = body.value("method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos"))
            return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        if (WorldAppointment* a = consultation(*p, call.param("id")); a && a->status != QLatin1String("pending")) {
            if (a->paymentStatus == QLatin1String("paid")) return Reply::detail(409, QStringLiteral("Pagamento già registrato"));
            // Money is reckoned in whole cents. Rounding is needed because 19.99 * 100 is slightly
            // below 1999 in floating point, and plain truncation would lose a cent.
            qint64 charged = std::llround(a->price * 100);
            const QJsonValue offerId = body.value("offer_id");
            // A missing key means "no offer". An explicit null is not missing: it fails the string
            // test below and is refused with 422, as an unknown offer id is.
            if (!offerId.isUndefined()) {
                const QJsonObject* offer = nullptr;
                // The offer has to be in the list for the caller's first gym, the same list the
                // applicable-offers route below reads, so an offer shown there can also be
                // charged.
                if (offerId.isString() && call.account && !call.account->gymIds.isEmpty())
                    for (const QJsonObject* o : consultationOffers(g->world().gym(call.account->gymIds.first())))
                        if (o->value("id").toString() == offerId.toString()) offer = o;
                if (!offer) return Reply::detail(422, QStringLiteral("Offerta non valida per questa consulenza"));
                charged = offerDiscountedCents(*offer, charged);
            }
            // The first change to the consultation. The checks that can refuse the payment lie
            // above, so a refused call leaves the consultation unpaid and without a recorded
            // payment.
            a->paymentStatus = QStringLiteral("paid");
            a->paymentMethod = method;
            // Converted back from cents to euros: 5850 cents are stored as 58.5. The price itself
            // stays untouched, so the discount remains visible.
            a->extra.insert("amount_paid", double(charged) / 100.0);
            if (!offerId.isUndefined()) a->extra.insert("offer_id", offerId);
            QJsonObject payment{{"appointment_id", call.param("id")}, {"method", method}, {"idempotency_key", key},
                                {"amount_cents", charged}};
            if (!offerId.isUndefined()) payment.insert("offer_id", offerId);
            p->payments.append(payment);
            const QJsonObject reply = consultationJson(*p, *a);
            // Just successful answers are remembered. A refused attempt can be sent again with the
            // same key, for example after correcting the method.
            if (!key.isEmpty()) p->paymentReplies.insert(key, reply);
            return Reply::json(reply);
        }
        return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
    });
    // The gym's offers for a consultation (the owner's pages may answer this
    // path themselves): the owner's active offers on plans and sessions alike.
    if (!gym.hasRoute("GET", "/api/owner/offers/applicable"))
        gym.route("GET", "/api/owner/offers/applicable", [g](const GymCall& call) {
            QJsonArray offers;
            const QString appointmentId = call.request.queryValue("appointment_id").value_or(QString());
            const double amount = call.request.queryValue("amount").value_or(QString()).toDouble();
            // A missing appointment id, or an amount that is absent, unreadable (read as 0) or not
            // positive, gives an empty list with a normal status, not an error.
            if (call.account && !call.account->gymIds.isEmpty() && !appointmentId.isEmpty() && amount > 0)
                for (const QJsonObject* o : consultationOffers(g->world().gym(call.account->gymIds.first())))
                    offers.append(QJsonObject{{"offer_id", o->value("id")},
                                              {"title", o->value("title")},
                                              {"discount_type", o->value("discount_type")},
                                              {"discount_value", o->value("discount_value")},
                                              {"plan_price", amount},
                                              {"discounted_price", double(offerDiscountedCents(*o, std::llround(amount * 100))) / 100.0}});
            return Reply::json(QJsonObject{{"offers", offers}});
        });
    gym.route("GET", "/api/nutritionist/availability",
              [p](const GymCall& call) {
                  seedPractice(*p);
                  return Reply::json(isDemo(call) ? p->availability : QJsonArray());
              });
    gym.route("POST", "/api/nutritionist/availability", [p](const GymCall& call) {
        seedPractice(*p);
        // Replaces the whole week. A body without an "availability" array clears it, since toArray
        // then yields an empty array.
        p->availability = call.request.jsonObject().value("availability").toArray();
        return Reply::json(QJsonObject{{"availability", p->availability}});
    });
    gym.route("GET", "/api/nutritionist/session-rate", [p](const GymCall& call) {
        seedPractice(*p);
        // Accounts other than the demo one get a null rate, with the currency still present.
        return Reply::json(QJsonObject{{"session_rate", isDemo(call) ? p->sessionRate : QJsonValue()}, {"currency", "eur"}});
    });
    gym.route("POST", "/api/nutritionist/session-rate", [p](const GymCall& call) {
        seedPractice(*p);
        // Stored as sent, without a type check; the booking route handles a value that is not a
        // number.
        p->sessionRate = call.request.jsonObject().value("session_rate");
        return Reply::json(QJsonObject{{"session_rate", p->sessionRate}, {"currency", "eur"}});
    });
    gym.route("GET", "/api/nutritionist/client/:id", [p, g](const GymCall& call) {
        seedPractice(*p);
        const std::optional<ClientSeed> c = clientById(*g, call, call.param("id"));
        // A client with status "new" is known but has given no consent yet, so the answer is 403
        // and not the 404 for an unknown id.
        if (c && c->status == QLatin1String("new"))
            return Reply::detail(403, QStringLiteral("Il cliente non ha dato il consenso"));
        return c ? Reply::json(clientRecord(*p, *c)) : unknownClient();
    });
    gym.route("GET", "/api/nutritionist/client/:id/weekly-meal-plan", [p, g](const GymCall& call) {
        seedPractice(*p);
        if (!clientById(*g, call, call.param("id"))) return unknownClient();
        // A client without a plan gets an empty object under "plan". value() does not create an
        // entry, so reading leaves "has_diet" as it was.
        return Reply::json(QJsonObject{{"client_id", call.param("id")}, {"plan", p->plans.value(call.param("id"))}});
    });
    // A client with an account here sees the days sent in its own diet ("/api/client/weekly-meal-plan").
    const auto clientDiet = [g](const ClientSeed& c) -> DietStore::Client* {
        // Null for a client without an account, in which case the plan is saved in the practice
        // alone.
        GymAccount* account = g->accountById(c.id);
        return account ? &g->dietStore().of(*account) : nullptr;
    };
    gym.route("POST", "/api/nutritionist/client/:id/weekly-meal-plan", [p, g, clientDiet](const GymCall& call) {
        seedPractice(*p);
        const std::optional<ClientSeed> seed = clientById(*g, call, call.param("id"));
        if (!seed) return unknownClient();
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue dayValue = body.value("day_of_week");
        // The type is tested first because toInt turns a missing or textual day into 0, and the
        // meals would land on day 0 unnoticed.
        if (!dayValue.isDouble() || dayValue.toInt() < 0 || dayValue.toInt() > 6 || !body.value("meals").isArray())
            return Reply::detail(422, QStringLiteral("day_of_week 0-6 e meals richiesti"));
        const int dayOfWeek = dayValue.toInt();
        // operator[] creates an empty plan for a client who had none, so the first saved day also
        // turns "has_diet" true. The reference is used at once, before anything else is inserted
        // into the hash.
        QJsonObject& plan = p->plans[call.param("id")];
        plan.insert(QString::number(dayOfWeek), body.value("meals").toArray());
        if (DietStore::Client* diet = clientDiet(*seed)) {
            diet->plan.structure = QStringLiteral("per_day");
            // The day's old meals go before the new ones are added, so saving a day twice replaces
            // it and does not double it. An empty "meals" array thus clears the day; the other
            // days stay.
            diet->plan.meals.removeIf([&](const QJsonObject& m) { return m.value("day_of_week").toInt() == dayOfWeek; });
            for (const QJsonValue& v : body.value("meals").toArray()) {
                QJsonObject meal = v.toObject();
                // Each meal gets a fresh id from the diet store, and the day is set from the
                // request, overriding an id or day the meal brought along.
                meal.insert("id", g->dietStore().nextId());
                meal.insert("day_of_week", dayOfWeek);
                diet->plan.meals.append(meal);
            }
        }
        return Reply::json(QJsonObject{{"status", "saved"}, {"day_of_week", body.value("day_of_week")}});
    });
    gym.route("POST", "/api/nutritionist/assign_diet", [g](const GymCall& call) {
        QJsonObject body = call.request.jsonObject();
        // take removes the id from the body, so the "targets" sent back hold just the posted
        // figures.
        const QString id = body.take("client_id").toString();
        WorldMember* seed = clientToChange(*g, call, id);
        if (!seed) return unknownClient();
        // The member's targets in the app and here.
        setTargets(*g, *seed, body);
        return Reply::json(QJsonObject{{"status", "assigned"}, {"targets", body}});
    });
    gym.route("GET", "/api/nutritionist/client/:id/diet-consistency", [g](const GymCall& call) {
        if (!clientById(*g, call, call.param("id"))) return unknownClient();
        // The scores do not depend on the client; the id serves the access check. Without a
        // "period" in the query the week is used.
        return Reply::json(dietConsistency(call.request.queryValue("period").value_or(QStringLiteral("week"))));
    });
    gym.route("GET", "/api/nutritionist/client/:id/weight-history", [g](const GymCall& call) {
        const std::optional<ClientSeed> c = clientById(*g, call, call.param("id"));
        return c ? Reply::json(weightHistory(*c)) : unknownClient();
    });
    gym.route("POST", "/api/nutritionist/client/health-data", [p, g](const GymCall& call) {
        seedPractice(*p);
        QJsonObject body = call.request.jsonObject();
        // The id is taken out before saving, otherwise it would be laid over the client's record
        // as an additional field.
        const QString id = body.take("client_id").toString();
        if (!clientById(*g, call, id)) return unknownClient();
        // Replaces the saved profile as a whole. Keys saved earlier and not sent again fall back
        // to the member's own facts.
        p->health.insert(id, body);
        return Reply::json(QJsonObject{{"status", "saved"}, {"data", body}});
    });
    gym.route("POST", "/api/nutritionist/client/weight-goal", [g](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        WorldMember* m = clientToChange(*g, call, body.value("client_id").toString());
        // A goal that is not a number is answered like an unknown client, and the stored goal
        // stays as it is.
        if (!m || !body.value("weight_goal").isDouble()) return unknownClient();
        if (m->body) m->body->goalKg = body.value("weight_goal").toDouble();
        return Reply::json(QJsonObject{{"status", "saved"}, {"weight_goal", body.value("weight_goal")}});
    });
    gym.route("POST", "/api/nutritionist/client/body-composition", [p, g](const GymCall& call) {
        seedPractice(*p);
        QJsonObject entry = call.request.jsonObject();
        WorldMember* m = clientToChange(*g, call, entry.value("client_id").toString());
        if (!m) return unknownClient();
        // The reading is the member's weigh-in of today for every role.
        if (entry.value("weight").isDouble()) g->world().gym(m->gymId).logWeighIn(*m, core::currentDate(), entry.value("weight").toDouble());
        // Changes the current body fat, on which the composition figures and the history depend. A
        // reading with weight alone leaves it untouched.
        if (entry.value("body_fat_pct").isDouble() && m->body) m->body->bodyFatPct = entry.value("body_fat_pct").toDouble();
        // The id and today's date are added to the reply; the page's other fields are echoed back
        // unchanged.
        entry.insert("id", QStringLiteral("bc-%1").arg(p->nextId++));
        entry.insert("date", day(0));
        return Reply::json(entry);
    });
    gym.route("GET", "/api/nutritionist/data-change-requests", [p](const GymCall& call) {
        seedPractice(*p);
        QJsonArray out;
        if (isDemo(call))
            for (const QJsonObject& r : p->changeRequests) out.append(r);
        return Reply::json(out);
    });
    gym.route("POST", "/api/nutritionist/data-change-requests/:id/respond", [p, g](const GymCall& call) {
        seedPractice(*p);
        const QString decision = call.request.jsonObject().value("decision").toString();
        // What is approved becomes the client's record, as a backend applies it.
        for (const QJsonObject& r : std::as_const(p->changeRequests)) {
            // Just an approval applies the payload. With another decision the loop changes
            // nothing, and the request is merely removed below.
            if (r.value("id").toString() != call.param("id") || decision != QLatin1String("approved")) continue;
            const QString client = r.value("client_id").toString();
            const QJsonObject payload = r.value("payload").toObject();
            WorldMember* m = clientToChange(*g, call, client);
            // Example: approving "cr-2" logs 70.5 kg as today's weigh-in in the world and puts
            // "activity_level" into the saved profile, so both appear in the client's next record.
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                // The member's goal and weight change for every role.
                if (it.key() == QLatin1String("weight_goal") && m && m->body) m->body->goalKg = it.value().toDouble();
                else if (it.key() == QLatin1String("weight") && m) g->world().gym(m->gymId).logWeighIn(*m, core::currentDate(), it.value().toDouble());
                else p->health[client].insert(it.key(), it.value());
            }
        }
        // Runs after the loop, since removing an entry while iterating would invalidate the
        // iteration. An answered request disappears from the list whatever the decision.
        p->changeRequests.removeIf([&](const QJsonObject& r) { return r.value("id").toString() == call.param("id"); });
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"status", decision}});
    });
    // The professional notes (shared with trainers), one list per account.
    gym.route("GET", "/api/trainer/notes", [p](const GymCall& call) {
        seedPractice(*p);
        QJsonArray out;
        for (const QJsonObject& n : p->notes.value(call.account->userId)) out.append(n);
        return Reply::json(out);
    });
    gym.route("POST", "/api/trainer/notes", [p](const GymCall& call) {
        // Seeding has to come first: it sets the demo account's list as a whole and would wipe out
        // a note added before it.
        seedPractice(*p);
        QJsonObject note = call.request.jsonObject();
        note.insert("id", QStringLiteral("nn-%1").arg(p->nextId++));
        note.insert("updated_at", day(0));
        // New notes go to the front, so the list reads newest first. An edit changes a note in
        // place and does not move it.
        p->notes[call.account->userId].prepend(note);
        return Reply::json(note);
    });
    gym.route("PUT", "/api/trainer/notes/:id", [p](const GymCall& call) {
        seedPractice(*p);
        // Iterates by reference over the stored list, so the inserts below change the saved note
        // itself. Just the caller's own list is searched; another account's note id ends in 404.
        for (QJsonObject& n : p->notes[call.account->userId]) {
            if (n.value("id").toString() != call.param("id")) continue;
            const QJsonObject body = call.request.jsonObject();
            // Title and content are both taken from the body. A key missing there is Undefined,
            // which makes QJsonObject::insert remove it from the note.
            n.insert("title", body.value("title"));
            n.insert("content", body.value("content"));
            n.insert("updated_at", day(0));
            return Reply::json(n);
        }
        return Reply::detail(404, QStringLiteral("Nota non trovata"));
    });
    addPracticeRequestRoutes(gym, p);
    // A note of this list goes; any other id is left to the trainers' notes.
    const FakeGym::RouteHandler deleteBefore = gym.routeHandler("DELETE", "/api/trainer/notes/:id");
    // The earlier handler has to be fetched before this registration, as the line above does;
    // afterwards the lookup would find this handler, which would then call itself.
    gym.route("DELETE", "/api/trainer/notes/:id", [p, deleteBefore](const GymCall& call) {
        seedPractice(*p);
        // removeIf returns how many notes went. Zero means the id is not in this list, and the
        // call goes on to the earlier handler, or to 404 if there was none.
        const qsizetype removed = p->notes[call.account->userId].removeIf(
            [&](const QJsonObject& n) { return n.value("id").toString() == call.param("id"); });
        if (removed) return Reply::json(QJsonObject{{"status", "deleted"}});
        return deleteBefore ? deleteBefore(call) : Reply::detail(404, QStringLiteral("Nota non trovata"));
    });
}

namespace practice_demo {

// The requests panel reads the professionals' paths: demo.nutri's requests
// and consultations still to collect answer here, anyone else's go on to
// the trainers' handlers.
void addPracticeRequestRoutes(FakeGym& gym, const PracticePtr& p) {
    // Fetches the handler registered so far and wraps it, so it must be called before the new
    // route for the same path is set. The wrapper keeps its own copy and answers 404 when there
    // was no handler, so callers need no null test.
    const auto passOn = [&gym](const char* method, const char* path) {
        FakeGym::RouteHandler before = gym.routeHandler(QString::fromLatin1(method), QString::fromLatin1(path));
        return [before](const GymCall& call) { return before ? before(call) : Reply::detail(404, QStringLiteral("Not found")); };
    };
    const auto pending = passOn("GET", "/api/trainer/appointments/pending");
    gym.route("GET", "/api/trainer/appointments/pending", [p, pending](const GymCall& call) {
            seedPractice(*p);
        if (!isDemo(call)) return pending(call);
        QJsonArray out;
        for (const WorldAppointment* r : consultations(*p, true)) {
            QJsonObject row = consultationJson(*p, *r);
            // The requests panel gets the start under "time" as well as "start_time".
            row.insert("time", r->startTime);
            out.append(row);
        }
        return Reply::json(out);
    });
    const auto unpaid = passOn("GET", "/api/trainer/appointments/unpaid");
    gym.route("GET", "/api/trainer/appointments/unpaid", [p, unpaid](const GymCall& call) {
            seedPractice(*p);
        if (!isDemo(call)) return unpaid(call);
        QJsonArray out;
        const QDate today = core::currentDate();
        int n = 0;
        for (const WorldAppointment* c : consultations(*p, false)) {
            const QJsonObject a = consultationJson(*p, *c);
            const QDate d = c->date;
            // Still to collect means completed, not paid and not dated in the future; a
            // consultation of today is included.
            if (c->status != QLatin1String("completed") || c->paymentStatus == QLatin1String("paid") || d > today) continue;
            QJsonObject row = a;
            row.insert("time", a.value("start_time"));
            // Whole days since the consultation: one held three days ago gives 3, one held today
            // gives 0.
            row.insert("days_overdue", int(d.daysTo(today)));
            // The studio's desk confirms cash by hand on every other one.
            row.insert("payment_mode", n++ % 2 == 0 ? "manual" : "stripe");
            out.append(row);
        }
        return Reply::json(out);
    });
    for (const char* verb : {"accept", "decline"}) {
        const QString path = QStringLiteral("/api/trainer/appointments/:id/") + QLatin1String(verb);
        // The temporary byte array lives until the end of this statement, and passOn copies the
        // path into a QString before then, so no dangling pointer is kept.
        const auto before = passOn("POST", path.toLatin1().constData());
        // Turned into a bool that the handler captures by value, so one handler body serves both
        // verbs.
        const bool accept = QLatin1String(verb) == QLatin1String("accept");
        gym.route("POST", path, [p, before, accept](const GymCall& call) {
            seedPractice(*p);
            WorldAppointment* a = isDemo(call) ? consultation(*p, call.param("id")) : nullptr;
            // Other callers and ids that are not this practice's consultations go on to the
            // earlier handler, which gives the final answer for them.
            if (!a) return before(call);
            // A request is answered once.
            if (a->status != QLatin1String("pending")) return Reply::detail(409, QStringLiteral("La richiesta ha già una risposta"));
            // Either answer takes the appointment out of "pending", so it leaves the requests list
            // and a second answer meets the 409 above.
            a->status = accept ? QStringLiteral("scheduled") : QStringLiteral("declined");
            QJsonObject r = consultationJson(*p, *a);
            r.insert("time", a->startTime);
            // Sent for a declined request alone. It is true just when the request was already paid
            // by card; one unpaid or paid in another way gives false.
            if (!accept) r.insert("refunded", a->paymentMethod == QLatin1String("card") && a->paymentStatus == QLatin1String("paid"));
            return Reply::json(r);
        });
    }
    const auto record = passOn("POST", "/api/appointments/:id/record-payment");
    gym.route("POST", "/api/appointments/:id/record-payment", [p, record](const GymCall& call) {
            seedPractice(*p);
        WorldAppointment* a = isDemo(call) ? consultation(*p, call.param("id")) : nullptr;
        if (!a) return record(call);
        // Marks the consultation paid with the given method and nothing more: no entry is added to
        // the practice's payments, so nutritionistDeskPayments does not list it.
        a->paymentStatus = QStringLiteral("paid");
        a->paymentMethod = call.request.jsonObject().value("method").toString();
        return Reply::json(consultationJson(*p, *a));
    });
}

}  // namespace practice_demo

QList<QJsonObject> nutritionistDeskPayments(const FakeGym& gym) {
    // Null when no practice was registered for this gym or its handlers are gone; the result is
    // then an empty list. While p is held, the practice cannot be destroyed.
    const std::shared_ptr<practice_demo::Practice> p = practice_demo::practices().value(&gym).lock();
    if (p) practice_demo::seedPractice(*p);
    return p ? p->payments : QList<QJsonObject>();
}

// A week of appointments with extreme times and durations, plus one ordinary entry, for checking
// that a calendar survives the former and still shows the latter.
QJsonArray hostileWeekAppointments(QDate monday) {
    const auto appointment = [&](const char* id, int day, const char* start, QJsonValue duration) {
        QJsonObject a{{"id", id}, {"date", monday.addDays(day).toString(Qt::ISODate)}, {"start_time", start},
                      {"status", "scheduled"}, {"client_name", QStringLiteral("Giulia Neri")}};
        // Undefined means the key is left out altogether, which a reader has to treat differently
        // from a null or zero duration.
        if (!duration.isUndefined()) a.insert("duration", duration);
        return a;
    };
    // 35791395 hours are 2147483700 minutes, just above the 2147483647 a signed 32-bit integer
    // holds, and 1e300 fits no integer type. The negative hour tests the other end. The entry
    // "sound" is ordinary: 11:30 plus 45 minutes ends at 12:15.
    return QJsonArray{appointment("h-early", 0, "-100000:00", QJsonValue::Undefined),
                      appointment("h-late", 1, "35791395:00", QJsonValue::Undefined),
                      appointment("h-long", 2, "09:00", 1e300), appointment("sound", 3, "11:30", 45)};
}

}  // namespace fake

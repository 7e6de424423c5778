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

const QString kDemoNutritionist = QStringLiteral("demo.nutri");

QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }
QString u8(const char* text) { return QString::fromUtf8(text); }

struct ClientSeed {
    const char* id;
    const char* name;
    const char* username;
    const char* status;
    double weight;
    double bodyFat;
    double weightGoal;
    int calories, protein, carbs, fat;
    const char* goal;
};

const QList<ClientSeed>& clients() {
    // Statuses as the backend decides them: "Active", "At Risk" and others
    // (neutral); "new" has not consented to share data yet (403).
    static const QList<ClientSeed> seeds{
        {"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "Giulia Rossi", "demo.client", "Active", demo_client::kWeightKg, 24.5, 59, 1850, 120, 210, 60,
         "Ricomposizione corporea"},
        {"m-102", "Sara Esposito", "sara.esposito", "At Risk", 71.8, 29.1, 65, 1700, 115, 180, 58, "Dimagrimento"},
        {"m-106", "Elena Marino", "elena.marino", "Active", 55.2, 21.0, 57, 2100, 125, 260, 65, "Aumento massa magra"},
        {"m-110", "Alice Caruso", "alice.caruso", "Active", 66.0, 26.3, 63, 1800, 110, 200, 60, "Alimentazione sportiva"},
        {"m-113", "Tommaso Lombardi", "tommaso.lombardi", "paused", 88.5, 22.4, 82, 2400, 170, 260, 75, "Dimagrimento"},
        {"m-118", "Camilla Vitale", "camilla.vitale", "new", 59.7, 0, 58, 0, 0, 0, 0, "Prima visita"},
    };
    return seeds;
}

const ClientSeed* clientById(const QString& id) {
    for (const ClientSeed& c : clients())
        if (QLatin1String(c.id) == id) return &c;
    return nullptr;
}

QJsonObject row(const char* type, const char* name, int kcal, int protein, int carbs, int fat) {
    return {{"meal_type", QString::fromLatin1(type)}, {"meal_name", u8(name)}, {"description", QJsonValue()},
            {"calories", kcal}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}, {"alternative_index", 0}};
}

// A week of the planner's rows: two menus that alternate over the days.
QJsonObject weekPlan() {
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
    for (int d = 0; d < 7; ++d) plan.insert(QString::number(d), d % 2 == 0 ? a : b);
    return plan;
}

struct Practice {
    QHash<QString, QJsonObject> plans;    // client id -> {"0": [...], …}
    QHash<QString, QJsonObject> targets;  // client id -> targets
    QHash<QString, double> weights;       // client id -> the last weight recorded here
    QHash<QString, double> goals;         // client id -> the weight goal set here
    QHash<QString, QJsonObject> health;   // client id -> the health profile saved here
    QList<QJsonObject> appointments;
    QJsonArray availability;
    QJsonValue sessionRate = 65;
    QHash<QString, QList<QJsonObject>> notes;  // account id -> notes
    QList<QJsonObject> changeRequests;
    QList<QJsonObject> requests;  // booking requests waiting for an answer
    QList<QJsonObject> payments;                 // one per consultation paid at the desk
    QHash<QString, QJsonObject> paymentReplies;  // idempotency key -> the answer given
    int nextId = 500;
};
using PracticePtr = std::shared_ptr<Practice>;

qsizetype practiceIndexOf(const QList<QJsonObject>& items, const QString& id) {
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).value("id").toString() == id) return i;
    return -1;
}

void addPracticeRequestRoutes(FakeGym& gym, const PracticePtr& p);

QJsonObject appointment(const QString& id, const ClientSeed& c, int dayOffset, const QString& time, int minutes, const char* type,
                        const char* status, double price, const char* payment) {
    return {{"id", id},
            {"client_id", QString::fromLatin1(c.id)},
            {"client_name", u8(c.name)},
            {"date", day(dayOffset)},
            {"start_time", time},
            {"duration", minutes},
            {"session_type", QString::fromLatin1(type)},
            {"status", QString::fromLatin1(status)},
            {"price", price},
            {"payment_status", QString::fromLatin1(payment)},
            {"payment_mode", "in_app"}};
}

// A month of consultations around today: past ones completed (most paid,
// some still to be paid), a missed one and a cancelled one, the coming ones
// booked; an early 07:30 check and a late online call ending at 21:10.
QList<QJsonObject> demoAppointments(const QList<ClientSeed>& c) {
    struct Slot {
        int dayOffset;
        const char* time;
        int minutes;
        const char* type;
        double price;
    };
    const Slot slots[] = {{-20, "10:00", 45, "controllo", 50},  {-18, "17:30", 60, "prima_visita", 65}, {-17, "07:30", 45, "controllo", 50},
                          {-15, "12:00", 45, "controllo", 50},  {-13, "18:00", 30, "online", 35},       {-11, "09:30", 60, "prima_visita", 65},
                          {-10, "15:00", 45, "controllo", 50},  {-8, "11:00", 45, "controllo", 50},     {-6, "20:40", 30, "online", 27.5},
                          {-4, "16:00", 45, "controllo", 50},   {-3, "10:00", 45, "controllo", 50},     {-1, "07:30", 45, "controllo", 50},
                          {-1, "18:15", 60, "prima_visita", 65}, {0, "09:00", 45, "controllo", 50},     {0, "17:00", 45, "controllo", 50},
                          {1, "09:30", 60, "prima_visita", 65}, {1, "20:40", 30, "online", 27.5},      {2, "12:00", 45, "controllo", 50},
                          {3, "07:30", 45, "controllo", 50},    {4, "18:15", 30, "online", 35},         {6, "10:30", 45, "controllo", 50},
                          {8, "15:00", 60, "prima_visita", 65}, {9, "17:30", 45, "controllo", 50},      {11, "09:00", 45, "controllo", 50},
                          {13, "20:40", 30, "online", 27.5},    {15, "11:30", 45, "controllo", 50},     {17, "16:30", 60, "prima_visita", 65}};
    QList<QJsonObject> out;
    int n = 0;
    for (const Slot& s : slots) {
        ++n;
        const ClientSeed& who = c.at((n * 7) % c.size());
        const char* status = "scheduled";
        const char* payment = "pending";
        if (s.dayOffset < 0) {
            status = "completed";
            payment = n % 4 == 0 ? "pending" : "paid";
            if (n == 5) status = "no_show";
            if (n == 8) status = "canceled";
        } else if (n % 6 == 0) {
            payment = "paid";  // paid ahead in the app
        }
        out.append(appointment(QStringLiteral("na-%1").arg(n), who, s.dayOffset, QString::fromLatin1(s.time), s.minutes, s.type, status,
                               s.price, payment));
    }
    return out;
}

PracticePtr makePractice() {
    auto p = std::make_shared<Practice>();
    const QList<ClientSeed>& c = clients();
    for (const ClientSeed& s : c) {
        if (s.calories == 0) continue;
        p->targets.insert(QString::fromLatin1(s.id), QJsonObject{{"calories", s.calories}, {"protein", s.protein},
                                                                 {"carbs", s.carbs}, {"fat", s.fat}});
        if (QLatin1String(s.status) != QLatin1String("paused")) p->plans.insert(QString::fromLatin1(s.id), weekPlan());
    }
    p->appointments = demoAppointments(c);
    // Requests from the app: one paid by card, one to pay in cash at the
    // visit, one by bank transfer with the gym's offer applied.
    const auto request = [&](const char* id, int clientIndex, int dayOffset, const char* time, int minutes, const char* type,
                             double price, const char* paid, const char* method, const char* note) {
        QJsonObject r = appointment(QString::fromLatin1(id), c.at(clientIndex), dayOffset, QString::fromLatin1(time), minutes, type,
                                    "pending", price, paid);
        r.insert("time", QString::fromLatin1(time));
        r.insert("payment_method", QString::fromLatin1(method));
        r.insert("notes", u8(note));
        return r;
    };
    p->requests = {request("nr-1", 1, 2, "10:30", 45, "controllo", 50, "paid", "card", "Vorrei rivedere gli spuntini del pomeriggio"),
                   request("nr-2", 3, 3, "18:00", 60, "prima_visita", 65, "pending", "cash", ""),
                   request("nr-3", 2, 5, "09:00", 30, "online", 35, "pending", "bank_transfer", "Videochiamata, porto il diario alimentare")};
    p->requests[2].insert("redeemed_offer",
                          QJsonObject{{"title", u8("Consulenza di primavera -10%")}, {"discount_type", "percent"}, {"discount_value", 10}});
    p->availability = {QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "13:00"}},
                       QJsonObject{{"day_of_week", 1}, {"start_time", "15:00"}, {"end_time", "19:30"}},
                       QJsonObject{{"day_of_week", 3}, {"start_time", "09:00"}, {"end_time", "13:00"}},
                       QJsonObject{{"day_of_week", 4}, {"start_time", "15:00"}, {"end_time", "20:00"}}};
    p->notes.insert(QString::fromLatin1("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"),
                    {QJsonObject{{"id", "nn-1"}, {"title", "Idee menu estivo"},
                                 {"content", u8("Più piatti freddi: insalate di cereali, legumi, pesce azzurro.")},
                                 {"updated_at", day(-6)}},
                     QJsonObject{{"id", "nn-2"}, {"title", "Sara — controllo"},
                                 {"content", u8("Ridurre gli spuntini serali, aumentare le proteine a colazione.")},
                                 {"updated_at", day(-3)}}});
    p->changeRequests = {
        QJsonObject{{"id", "cr-1"}, {"client_id", QString::fromLatin1(c.at(0).id)}, {"client_name", u8(c.at(0).name)},
                    {"status", "pending"}, {"payload", QJsonObject{{"weight_goal", 60}}},
                    {"message", u8("Vorrei un obiettivo un po' meno aggressivo.")}, {"created_at", day(-1)}},
        QJsonObject{{"id", "cr-2"}, {"client_id", QString::fromLatin1(c.at(1).id)}, {"client_name", u8(c.at(1).name)},
                    {"status", "pending"}, {"payload", QJsonObject{{"weight", 70.5}, {"activity_level", u8("Attiva (4-5 allenamenti a settimana)")}}},
                    {"message", u8("Mi sono pesata stamattina dopo la corsa.")}, {"created_at", day(-2)}},
        QJsonObject{{"id", "cr-3"}, {"client_id", QString::fromLatin1(c.at(2).id)}, {"client_name", u8(c.at(2).name)},
                    {"status", "pending"}, {"payload", QJsonObject{{"allergies", "Lattosio, frutta a guscio"}, {"gender", "female"}}},
                    {"message", QString()}, {"created_at", day(-3)}}};
    return p;
}

// The practices of the live fake gyms, for the tests' look at what was recorded.
QHash<const FakeGym*, std::weak_ptr<Practice>>& practices() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, std::weak_ptr<Practice>>;
    return *all;
}

bool isDemo(const GymCall& call) { return call.account && call.account->username == kDemoNutritionist; }

// The pictures of two demo clients: a path on the backend and a full address.
QJsonValue clientPicture(const ClientSeed& c) {
    if (QLatin1String(c.id) == QLatin1String("m-102")) return demoMediaPath(QStringLiteral("avatar-sara.jpg"));
    if (QLatin1String(c.id) == QLatin1String("m-106")) return QStringLiteral("https://images.example.org/avatars/elena-marino.jpg");
    return QJsonValue();
}

QJsonObject bundle(const Practice& p, const GymCall& call) {
    QJsonArray list;
    int active = 0, atRisk = 0;
    if (isDemo(call))
        for (const ClientSeed& c : clients()) {
            const QString id = QString::fromLatin1(c.id);
            QJsonObject entry{{"id", id}, {"name", u8(c.name)}, {"username", QString::fromLatin1(c.username)},
                              {"status", QString::fromLatin1(c.status)}, {"goal", u8(c.goal)}, {"weight", c.weight},
                              {"profile_picture", clientPicture(c)}};
            if (p.targets.contains(id)) entry.insert("calories_target", p.targets.value(id).value("calories"));
            active += QLatin1String(c.status) == QLatin1String("Active");
            atRisk += QLatin1String(c.status) == QLatin1String("At Risk");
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

QJsonObject clientRecord(const Practice& p, const ClientSeed& c) {
    const QString id = QString::fromLatin1(c.id);
    QJsonObject diet;
    if (p.targets.contains(id)) {
        const QJsonObject t = p.targets.value(id);
        diet = {{"calories_target", t.value("calories")}, {"protein_target", t.value("protein")},
                {"carbs_target", t.value("carbs")}, {"fat_target", t.value("fat")}};
    }
    const double height = id == QLatin1String("m-113") ? 182 : 168;
    QJsonObject r{{"id", id},
                  {"name", u8(c.name)},
                  {"username", QString::fromLatin1(c.username)},
                  {"profile_picture", clientPicture(c)},
                  {"status", QString::fromLatin1(c.status)},
                  {"weight", p.weights.value(id, c.weight)},
                  {"body_fat_pct", c.bodyFat > 0 ? QJsonValue(c.bodyFat) : QJsonValue()},
                  {"fat_mass", c.bodyFat > 0 ? QJsonValue(std::round(c.weight * c.bodyFat) / 100) : QJsonValue()},
                  {"lean_mass", c.bodyFat > 0 ? QJsonValue(std::round(c.weight * (100 - c.bodyFat)) / 100) : QJsonValue()},
                  {"weight_goal", p.goals.value(id, c.weightGoal)},
                  {"goal", u8(c.goal)},
                  {"height_cm", height},
                  {"age", 34},
                  {"gender", id == QLatin1String("m-113") ? "male" : "female"},
                  {"activity_level", "moderate"},
                  {"sleep_hours", 7.5},
                  {"date_of_birth", id == QLatin1String("m-113") ? "1984-09-02" : "1991-04-12"},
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
                  {"targets", p.targets.contains(id) ? QJsonValue(p.targets.value(id)) : QJsonValue()},
                  {"has_diet", p.plans.contains(id)}};
    const QJsonObject saved = p.health.value(id);
    for (auto it = saved.begin(); it != saved.end(); ++it) r.insert(it.key(), it.value());
    // One client has no computed figures.
    if (id != QLatin1String("m-113")) {
        const double w = r.value("weight").toDouble();
        r.insert("bmi", std::round(w / (height / 100 * height / 100) * 10) / 10);
        r.insert("bmr", int(std::lround(10 * w + 6.25 * height - 5 * 34 - 161)));
        r.insert("tdee", int(std::lround((10 * w + 6.25 * height - 5 * 34 - 161) * 1.55)));
    }
    return r;
}

// Both charts read "data": weekly weights with body fat and lean mass, and
// daily scores.
QJsonObject weightHistory(const ClientSeed& c) {
    QJsonArray points;
    for (int week = 8; week >= 0; --week) {
        const double w = c.weight + (c.weight > c.weightGoal ? 0.35 : -0.2) * week + ((week % 3) - 1) * 0.15;
        QJsonObject point{{"date", day(-7 * week)}, {"weight", std::round(w * 10) / 10}};
        if (c.bodyFat > 0) {
            point.insert("body_fat_pct", std::round((c.bodyFat + 0.2 * week) * 10) / 10);
            point.insert("lean_mass", std::round(w * (100 - c.bodyFat - 0.2 * week)) / 100);
        }
        points.append(point);
    }
    return {{"data", points}, {"goal", c.weightGoal}, {"current", c.weight}};
}

QJsonObject dietConsistency(const QString& period) {
    QJsonArray days;
    const int n = period == QLatin1String("month") ? 30 : 7;
    for (int i = n - 1; i >= 0; --i) days.append(QJsonObject{{"date", day(-i)}, {"health_score", 60 + (i * 37) % 41}});
    return {{"period", period}, {"data", days}, {"average", 78}};
}

Reply unknownClient() { return Reply::detail(404, QStringLiteral("Cliente non trovato")); }

}  // namespace practice_demo

void addNutritionistDemoRoutes(FakeGym& gym) {
    using namespace practice_demo;
    const PracticePtr p = makePractice();
    practices().insert(&gym, p);
    // The own agenda: the consultations (not the cancelled ones), beside the
    // busy blocks of the agenda store: weekly ones and private ones.
    addProAgendaSource(gym, [p](const GymAccount& who, const QDate& from, const QDate& to) -> std::optional<QList<QJsonObject>> {
        if (who.username != kDemoNutritionist) return std::nullopt;
        QList<QJsonObject> out;
        for (const QJsonObject& a : p->appointments) {
            const QDate d = QDate::fromString(a.value("date").toString(), Qt::ISODate);
            if (!d.isValid() || d < from || d > to || a.value("status").toString() == QLatin1String("canceled")) continue;
            const QTime start = QTime::fromString(a.value("start_time").toString(), QStringLiteral("HH:mm"));
            const int end = start.isValid() ? std::min(start.hour() * 60 + start.minute() + a.value("duration").toInt(60), 1440) : 0;
            out.append(QJsonObject{{"id", a.value("id")}, {"rule_id", QJsonValue::Null}, {"date", a.value("date")},
                                   {"start_time", a.value("start_time")},
                                   {"end_time", QStringLiteral("%1:%2").arg(end / 60, 2, 10, QLatin1Char('0')).arg(end % 60, 2, 10, QLatin1Char('0'))},
                                   {"kind", "nutrition"}, {"title", a.value("client_name")}, {"subtitle", u8("Consulenza nutrizionale")},
                                   {"description", ""}, {"is_private", false}, {"is_recurring", false}});
        }
        return out;
    });
    if (const GymAccount* demo = gym.account(kDemoNutritionist)) {
        const QDate today = core::currentDate();
        const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-28);
        seedProBusy(gym, demo->userId,
                    {{QStringLiteral("nb-studio"), u8("Studio e aggiornamento"), u8("Lettura articoli e casi clinici"), false,
                      monday.addDays(2), QStringLiteral("14:00"), QStringLiteral("15:30"), true, std::nullopt},
                     {QStringLiteral("nb-ospedale"), u8("Ambulatorio ospedaliero"), QString(), false, monday.addDays(4),
                      QStringLiteral("08:00"), QStringLiteral("12:00"), true, std::nullopt},
                     {QStringLiteral("nb-famiglia"), u8("Impegno personale"), u8("Colloquio a scuola"), true, today.addDays(1),
                      QStringLiteral("12:30"), QStringLiteral("13:30"), false, std::nullopt}});
    }
    gym.route("GET", "/api/nutritionist/data", [p, &gym](const GymCall& call) {
        QJsonObject b = bundle(*p, call);
        // The bio, specialties and picture saved through the shared profile routes.
        if (const std::shared_ptr<const TrainerSettingsStore> edits = profileEditsOf(gym)) edits->applyTo(b, call.account->userId);
        return Reply::json(b);
    });
    gym.route("GET", "/api/nutritionist/appointments", [p](const GymCall& call) {
        QJsonArray out;
        if (isDemo(call))
            for (const QJsonObject& a : p->appointments) out.append(a);
        return Reply::json(out);
    });
    gym.route("POST", "/api/nutritionist/book-appointment", [p](const GymCall& call) {
        QJsonObject a = call.request.jsonObject();
        const ClientSeed* c = clientById(a.value("client_id").toString());
        a.insert("id", QStringLiteral("na-%1").arg(p->nextId++));
        a.insert("client_name", c ? u8(c->name) : QStringLiteral("Cliente"));
        a.insert("status", "scheduled");
        if (!a.contains("price")) a.insert("price", p->sessionRate.isDouble() ? p->sessionRate.toDouble() : 0.0);
        a.insert("payment_status", "pending");
        p->appointments.append(a);
        return Reply::json(a);
    });
    gym.route("POST", "/api/nutritionist/appointments/:id/complete", [p](const GymCall& call) {
        for (QJsonObject& a : p->appointments) {
            if (a.value("id").toString() != call.param("id")) continue;
            a.insert("status", "completed");
            return Reply::json(a);
        }
        return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
    });
    // A consultation paid at the desk: recorded once per idempotency key (a
    // repeated key gets the first answer again); a consultation already paid
    // under another key is refused.
    gym.route("POST", "/api/nutritionist/appointments/:id/record-payment", [p](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString key = body.value("idempotency_key").toString();
        if (!key.isEmpty() && p->paymentReplies.contains(key)) return Reply::json(p->paymentReplies.value(key));
        const QString method = body.value("method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos"))
            return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        for (QJsonObject& a : p->appointments) {
            if (a.value("id").toString() != call.param("id")) continue;
            if (a.value("payment_status").toString() == QLatin1String("paid"))
                return Reply::detail(409, QStringLiteral("Pagamento già registrato"));
            a.insert("payment_status", "paid");
            a.insert("payment_method", method);
            QJsonObject payment{{"appointment_id", call.param("id")}, {"method", method}, {"idempotency_key", key}};
            if (body.contains("offer_id")) payment.insert("offer_id", body.value("offer_id"));
            p->payments.append(payment);
            if (!key.isEmpty()) p->paymentReplies.insert(key, a);
            return Reply::json(a);
        }
        return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
    });
    // The gym's offers for a consultation (the owner's pages may answer this
    // path themselves): a spring offer for the demo practice's clients.
    if (!gym.hasRoute("GET", "/api/owner/offers/applicable"))
        gym.route("GET", "/api/owner/offers/applicable", [](const GymCall& call) {
            QJsonArray offers;
            const QString appointmentId = call.request.queryValue("appointment_id").value_or(QString());
            const double amount = call.request.queryValue("amount").value_or(QString()).toDouble();
            if (call.account && call.account->username.startsWith(QLatin1String("demo.")) && !appointmentId.isEmpty() && amount > 0)
                offers.append(QJsonObject{{"offer_id", "of-primavera"},
                                          {"title", "Primavera in forma"},
                                          {"discount_type", "percent"},
                                          {"discount_value", 10},
                                          {"plan_price", amount},
                                          {"discounted_price", std::round(amount * 90) / 100}});
            return Reply::json(QJsonObject{{"offers", offers}});
        });
    gym.route("GET", "/api/nutritionist/availability",
              [p](const GymCall& call) { return Reply::json(isDemo(call) ? p->availability : QJsonArray()); });
    gym.route("POST", "/api/nutritionist/availability", [p](const GymCall& call) {
        p->availability = call.request.jsonObject().value("availability").toArray();
        return Reply::json(QJsonObject{{"availability", p->availability}});
    });
    gym.route("GET", "/api/nutritionist/session-rate", [p](const GymCall& call) {
        return Reply::json(QJsonObject{{"session_rate", isDemo(call) ? p->sessionRate : QJsonValue()}, {"currency", "eur"}});
    });
    gym.route("POST", "/api/nutritionist/session-rate", [p](const GymCall& call) {
        p->sessionRate = call.request.jsonObject().value("session_rate");
        return Reply::json(QJsonObject{{"session_rate", p->sessionRate}, {"currency", "eur"}});
    });
    gym.route("GET", "/api/nutritionist/client/:id", [p](const GymCall& call) {
        const ClientSeed* c = clientById(call.param("id"));
        if (c && QLatin1String(c->status) == QLatin1String("new"))
            return Reply::detail(403, QStringLiteral("Il cliente non ha dato il consenso"));
        return c ? Reply::json(clientRecord(*p, *c)) : unknownClient();
    });
    gym.route("GET", "/api/nutritionist/client/:id/weekly-meal-plan", [p](const GymCall& call) {
        if (!clientById(call.param("id"))) return unknownClient();
        return Reply::json(QJsonObject{{"client_id", call.param("id")}, {"plan", p->plans.value(call.param("id"))}});
    });
    FakeGym* g = &gym;
    // A client with an account here sees the days sent in its own diet ("/api/client/weekly-meal-plan").
    const auto clientDiet = [g](const ClientSeed& c) -> DietStore::Client* {
        GymAccount* account = g->account(QString::fromLatin1(c.username));
        return account ? &g->dietStore().of(*account) : nullptr;
    };
    gym.route("POST", "/api/nutritionist/client/:id/weekly-meal-plan", [p, g, clientDiet](const GymCall& call) {
        const ClientSeed* seed = clientById(call.param("id"));
        if (!seed) return unknownClient();
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue dayValue = body.value("day_of_week");
        if (!dayValue.isDouble() || dayValue.toInt() < 0 || dayValue.toInt() > 6 || !body.value("meals").isArray())
            return Reply::detail(422, QStringLiteral("day_of_week 0-6 e meals richiesti"));
        const int dayOfWeek = dayValue.toInt();
        QJsonObject& plan = p->plans[call.param("id")];
        plan.insert(QString::number(dayOfWeek), body.value("meals").toArray());
        if (DietStore::Client* diet = clientDiet(*seed)) {
            diet->plan.structure = QStringLiteral("per_day");
            diet->plan.meals.removeIf([&](const QJsonObject& m) { return m.value("day_of_week").toInt() == dayOfWeek; });
            for (const QJsonValue& v : body.value("meals").toArray()) {
                QJsonObject meal = v.toObject();
                meal.insert("id", g->dietStore().nextId());
                meal.insert("day_of_week", dayOfWeek);
                diet->plan.meals.append(meal);
            }
        }
        return Reply::json(QJsonObject{{"status", "saved"}, {"day_of_week", body.value("day_of_week")}});
    });
    gym.route("POST", "/api/nutritionist/assign_diet", [p, clientDiet](const GymCall& call) {
        QJsonObject body = call.request.jsonObject();
        const QString id = body.take("client_id").toString();
        const ClientSeed* seed = clientById(id);
        if (!seed) return unknownClient();
        p->targets.insert(id, body);
        if (DietStore::Client* diet = clientDiet(*seed)) {
            diet->plan.calories = body.value("calories").toInt();
            diet->plan.protein = body.value("protein").toInt();
            diet->plan.carbs = body.value("carbs").toInt();
            diet->plan.fat = body.value("fat").toInt();
        }
        return Reply::json(QJsonObject{{"status", "assigned"}, {"targets", body}});
    });
    gym.route("GET", "/api/nutritionist/client/:id/diet-consistency", [](const GymCall& call) {
        if (!clientById(call.param("id"))) return unknownClient();
        return Reply::json(dietConsistency(call.request.queryValue("period").value_or(QStringLiteral("week"))));
    });
    gym.route("GET", "/api/nutritionist/client/:id/weight-history", [](const GymCall& call) {
        const ClientSeed* c = clientById(call.param("id"));
        return c ? Reply::json(weightHistory(*c)) : unknownClient();
    });
    gym.route("POST", "/api/nutritionist/client/health-data", [p](const GymCall& call) {
        QJsonObject body = call.request.jsonObject();
        const QString id = body.take("client_id").toString();
        if (!clientById(id)) return unknownClient();
        p->health.insert(id, body);
        return Reply::json(QJsonObject{{"status", "saved"}, {"data", body}});
    });
    gym.route("POST", "/api/nutritionist/client/weight-goal", [p](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        if (!clientById(body.value("client_id").toString())) return unknownClient();
        p->goals.insert(body.value("client_id").toString(), body.value("weight_goal").toDouble());
        return Reply::json(QJsonObject{{"status", "saved"}, {"weight_goal", body.value("weight_goal")}});
    });
    gym.route("POST", "/api/nutritionist/client/body-composition", [p](const GymCall& call) {
        QJsonObject entry = call.request.jsonObject();
        if (!clientById(entry.value("client_id").toString())) return unknownClient();
        p->weights.insert(entry.value("client_id").toString(), entry.value("weight").toDouble());
        entry.insert("id", QStringLiteral("bc-%1").arg(p->nextId++));
        entry.insert("date", day(0));
        return Reply::json(entry);
    });
    gym.route("GET", "/api/nutritionist/data-change-requests", [p](const GymCall& call) {
        QJsonArray out;
        if (isDemo(call))
            for (const QJsonObject& r : p->changeRequests) out.append(r);
        return Reply::json(out);
    });
    gym.route("POST", "/api/nutritionist/data-change-requests/:id/respond", [p](const GymCall& call) {
        const QString decision = call.request.jsonObject().value("decision").toString();
        // What is approved becomes the client's record, as a backend applies it.
        for (const QJsonObject& r : std::as_const(p->changeRequests)) {
            if (r.value("id").toString() != call.param("id") || decision != QLatin1String("approved")) continue;
            const QString client = r.value("client_id").toString();
            const QJsonObject payload = r.value("payload").toObject();
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                if (it.key() == QLatin1String("weight_goal")) p->goals.insert(client, it.value().toDouble());
                else if (it.key() == QLatin1String("weight")) p->weights.insert(client, it.value().toDouble());
                else p->health[client].insert(it.key(), it.value());
            }
        }
        p->changeRequests.removeIf([&](const QJsonObject& r) { return r.value("id").toString() == call.param("id"); });
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"status", decision}});
    });
    // The professional notes (shared with trainers), one list per account.
    gym.route("GET", "/api/trainer/notes", [p](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& n : p->notes.value(call.account->userId)) out.append(n);
        return Reply::json(out);
    });
    gym.route("POST", "/api/trainer/notes", [p](const GymCall& call) {
        QJsonObject note = call.request.jsonObject();
        note.insert("id", QStringLiteral("nn-%1").arg(p->nextId++));
        note.insert("updated_at", day(0));
        p->notes[call.account->userId].prepend(note);
        return Reply::json(note);
    });
    gym.route("PUT", "/api/trainer/notes/:id", [p](const GymCall& call) {
        for (QJsonObject& n : p->notes[call.account->userId]) {
            if (n.value("id").toString() != call.param("id")) continue;
            const QJsonObject body = call.request.jsonObject();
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
    gym.route("DELETE", "/api/trainer/notes/:id", [p, deleteBefore](const GymCall& call) {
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
    const auto passOn = [&gym](const char* method, const char* path) {
        FakeGym::RouteHandler before = gym.routeHandler(QString::fromLatin1(method), QString::fromLatin1(path));
        return [before](const GymCall& call) { return before ? before(call) : Reply::detail(404, QStringLiteral("Not found")); };
    };
    const auto pending = passOn("GET", "/api/trainer/appointments/pending");
    gym.route("GET", "/api/trainer/appointments/pending", [p, pending](const GymCall& call) {
        if (!isDemo(call)) return pending(call);
        QJsonArray out;
        for (const QJsonObject& r : p->requests) out.append(r);
        return Reply::json(out);
    });
    const auto unpaid = passOn("GET", "/api/trainer/appointments/unpaid");
    gym.route("GET", "/api/trainer/appointments/unpaid", [p, unpaid](const GymCall& call) {
        if (!isDemo(call)) return unpaid(call);
        QJsonArray out;
        const QDate today = core::currentDate();
        int n = 0;
        for (const QJsonObject& a : p->appointments) {
            const QDate d = QDate::fromString(a.value("date").toString(), Qt::ISODate);
            if (a.value("status") != QLatin1String("completed") || a.value("payment_status") == QLatin1String("paid") || d > today) continue;
            QJsonObject row = a;
            row.insert("time", a.value("start_time"));
            row.insert("days_overdue", int(d.daysTo(today)));
            // The studio's desk confirms cash by hand on every other one.
            row.insert("payment_mode", n++ % 2 == 0 ? "manual" : "stripe");
            out.append(row);
        }
        return Reply::json(out);
    });
    for (const char* verb : {"accept", "decline"}) {
        const QString path = QStringLiteral("/api/trainer/appointments/:id/") + QLatin1String(verb);
        const auto before = passOn("POST", path.toLatin1().constData());
        const bool accept = QLatin1String(verb) == QLatin1String("accept");
        gym.route("POST", path, [p, before, accept](const GymCall& call) {
            const qsizetype at = practiceIndexOf(p->requests, call.param("id"));
            if (!isDemo(call) || at < 0) return before(call);
            QJsonObject r = p->requests.takeAt(at);
            r.insert("status", accept ? "scheduled" : "declined");
            if (accept) p->appointments.append(r);
            else r.insert("refunded", r.value("payment_method") == QLatin1String("card") && r.value("payment_status") == QLatin1String("paid"));
            return Reply::json(r);
        });
    }
    const auto record = passOn("POST", "/api/appointments/:id/record-payment");
    gym.route("POST", "/api/appointments/:id/record-payment", [p, record](const GymCall& call) {
        const qsizetype at = practiceIndexOf(p->appointments, call.param("id"));
        if (!isDemo(call) || at < 0) return record(call);
        p->appointments[at].insert("payment_status", "paid");
        p->appointments[at].insert("payment_method", call.request.jsonObject().value("method"));
        return Reply::json(p->appointments.at(at));
    });
}

}  // namespace practice_demo

QList<QJsonObject> nutritionistDeskPayments(const FakeGym& gym) {
    const std::shared_ptr<practice_demo::Practice> p = practice_demo::practices().value(&gym).lock();
    return p ? p->payments : QList<QJsonObject>();
}

QJsonArray hostileWeekAppointments(QDate monday) {
    const auto appointment = [&](const char* id, int day, const char* start, QJsonValue duration) {
        QJsonObject a{{"id", id}, {"date", monday.addDays(day).toString(Qt::ISODate)}, {"start_time", start},
                      {"status", "scheduled"}, {"client_name", QStringLiteral("Giulia Neri")}};
        if (!duration.isUndefined()) a.insert("duration", duration);
        return a;
    };
    return QJsonArray{appointment("h-early", 0, "-100000:00", QJsonValue::Undefined),
                      appointment("h-late", 1, "35791395:00", QJsonValue::Undefined),
                      appointment("h-long", 2, "09:00", 1e300), appointment("sound", 3, "11:30", 45)};
}

}  // namespace fake

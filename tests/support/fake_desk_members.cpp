// The desk's members register on the fake backend: the members list and a
// member's card, former members and their return, removal, username,
// password and credentials, phone, personal data and registration photo,
// the gym's info for the desk, the trainers with their week, and today's
// appointments.
#include "support/fake_desk_demo.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/stable_hash.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>
#include <QUrl>

namespace fake::desk_demo {

QJsonObject memberCard(const Desk& desk, const MemberSeed& m) {
    QJsonObject card = memberRecord(desk, m);
    int index = 1;
    for (const MemberSeed& s : desk.seeds) {
        if (&s == &m) break;
        ++index;
    }
    const QString id = QString::fromLatin1(m.id);
    card.insert("phone", QStringLiteral("+39 3%1 %2").arg(20 + index).arg(4455000 + index * 137));
    const QString plan = desk.planOf.value(id, u8(m.plan));
    const bool subscribed = m.subscription || desk.planOf.contains(id);
    const QString status = desk.planOf.contains(id) ? QStringLiteral("active") : QString::fromLatin1(m.subscription ? m.subscription : "");
    const QString ends = desk.planOf.contains(id) ? day(30) : day(m.planEndsInDays);
    card.insert("subscription", subscribed ? QJsonValue(QJsonObject{{"status", status}, {"plan_name", plan}, {"plan", plan},
                                                                    {"end_date", ends}, {"expires", ends}})
                                           : QJsonValue());
    QJsonValue certificate = certificateOf(desk, m, index);
    if (certificate.isObject() && certState(desk, m) == QLatin1String("pending")) {
        QJsonObject c = certificate.toObject();
        c.insert("status", "pending");
        certificate = c;
    }
    card.insert("medical_certificate", certificate);
    card.insert("status", m.subscription && QLatin1String(m.subscription) != QLatin1String("canceled") ? "active" : "inactive");
    card.insert("member_since", day(-40 - index * 23));
    card.insert("trainer_name", index % 3 == 0 ? QJsonValue() : QJsonValue(index % 2 ? u8("Marco Bianchi") : u8("Paolo Santoro")));
    card.insert("total_checkins", 12 + index * 7);
    card.insert("registration_photo", desk.registrationPhotos.contains(id)
                                          ? QJsonValue(QStringLiteral("/api/staff/registration-photo/") + id)
                                          : QJsonValue());
    QDateTime last = core::currentDateTime().addDays(-2);
    for (const QJsonObject& c : desk.checkins)
        if (c.value("member_id").toString() == id) {
            last = QDateTime(core::currentDate(), QTime::fromString(c.value("time").toString(), QStringLiteral("HH:mm")));
            break;
        }
    card.insert("last_checkin", last.toUTC().toString(Qt::ISODate));
    return card;
}

QJsonArray trainers() {
    return {QJsonObject{{"id", QString::fromLatin1(kTrainerUserId)},
                        {"name", "Marco Bianchi"},
                        {"username", "demo.trainer"},
                        {"profile_picture", demoAvatarOf(QStringLiteral("demo.trainer"))},
                        {"sub_role", "trainer"},
                        {"specialties", "Forza, Powerlifting"}},
            QJsonObject{{"id", "t-202"},
                        {"name", "Paolo Santoro"},
                        {"username", "paolo.santoro"},
                        {"profile_picture", QJsonValue()},
                        {"sub_role", "trainer"},
                        {"specialties", "Functional, Mobilità"}},
            QJsonObject{{"id", "t-203"},
                        {"name", "Silvia Marchetti"},
                        {"username", "silvia.marchetti"},
                        {"profile_picture", QJsonValue()},
                        {"sub_role", "instructor"},
                        {"specialties", "Pilates, Yoga"}},
            QJsonObject{{"id", QString::fromLatin1(kNutritionistUserId)},
                        {"name", "Francesca Ferrari"},
                        {"username", "demo.nutri"},
                        {"profile_picture", demoAvatarOf(QStringLiteral("demo.nutri"))},
                        {"sub_role", "nutritionist"}}};
}

// The professional's week from Monday: sessions seeded from the id, the days
// before today completed, today's from the desk's appointments of the day.
QJsonObject trainerWeek(const QString& trainerId) {
    const QDate today = core::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const bool nutri = trainerId == QLatin1String(kNutritionistUserId);
    const bool pilates = trainerId == QLatin1String("t-203");
    static const char* const clients[] = {"Giulia Rossi",  "Matteo Colombo", "Sara Esposito", "Elena Marino",  "Alice Caruso",
                                          "Chiara Gallo",  "Davide Russo",   "Simone Greco",  "Martina Bruno", "Federico Conti",
                                          "Tommaso Lombardi", "Anna Cattaneo"};
    static const char* const times[] = {"07:30", "09:00", "10:30", "12:15", "15:00", "17:00", "18:30", "19:45"};
    const char* const types[] = {nutri ? "Consulenza nutrizionale" : pilates ? "Pilates individuale" : "Personal training",
                                 nutri ? "Controllo mensile" : pilates ? "Mobilità" : "Valutazione iniziale",
                                 nutri ? "Piano alimentare" : pilates ? "Postura" : "Forza"};
    uint seed = testsupport::stableHash(trainerId);
    const auto next = [&seed](uint n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    QJsonArray sessions;
    for (int d = 0; d < 7; ++d) {
        const QDate date = monday.addDays(d);
        const int count = d == 6 ? 0 : int(next(d == 5 ? 2 : 4));
        uint slot = next(3);
        for (int i = 0; i < count && slot < 8; ++i, slot += 1 + next(2)) {
            const QTime start = QTime::fromString(QString::fromLatin1(times[slot]), QStringLiteral("HH:mm"));
            QJsonObject s{{"date", date.toString(Qt::ISODate)},
                          {"time", start.toString(QStringLiteral("HH:mm"))},
                          {"end_time", start.addSecs(nutri ? 45 * 60 : 60 * 60).toString(QStringLiteral("HH:mm"))},
                          {"client_name", u8(clients[next(12)])},
                          {"session_type", u8(types[next(3)])},
                          {"status", date < today ? "completed" : "scheduled"}};
            sessions.append(s);
        }
    }
    return {{"trainer_id", trainerId},
            {"week_start", monday.toString(Qt::ISODate)},
            {"week_end", monday.addDays(6).toString(Qt::ISODate)},
            {"sub_role", nutri ? "nutritionist" : "trainer"},
            {"week_appointments", sessions}};
}

QJsonObject appointment(const char* id, const char* time, const char* client, const char* trainer, const char* status) {
    return {{"id", QString::fromLatin1(id)}, {"time", QString::fromLatin1(time)},     {"client_name", u8(client)},
            {"trainer_name", u8(trainer)},  {"status", QString::fromLatin1(status)}, {"date", day(0)},
            {"duration", 60}};
}

QJsonArray appointmentsToday(const Desk& desk) {
    if (desk.gymId == QLatin1String("g2"))
        return {appointment("ap-21", "18:00", "Anna Cattaneo", "Paolo Santoro", "scheduled")};
    return {appointment("ap-11", "07:30", "Matteo Colombo", "Marco Bianchi", "completed"),
            appointment("ap-12", "09:30", "Giulia Rossi", "Marco Bianchi", "completed"),
            appointment("ap-13", "12:15", "Elena Marino", "Silvia Marchetti", "confirmed"),
            appointment("ap-14", "17:00", "Sara Esposito", "Francesca Ferrari", "pending_trainer"),
            appointment("ap-15", "18:30", "Alice Caruso", "Paolo Santoro", "scheduled"),
            appointment("ap-16", "19:45", "Tommaso Lombardi", "Marco Bianchi", "canceled")};
}

QJsonObject gymInfo(const Desk& desk) {
    const bool torino = desk.gymId == QLatin1String("g2");
    return {{"id", desk.gymId},
            {"name", desk.gymName},
            {"gym_name", desk.gymName},
            {"gym_code", desk.gymId.toUpper()},
            {"address", torino ? u8("Corso Vittorio Emanuele II 88, Torino") : u8("Via Tortona 27, Milano")},
            {"phone", torino ? "+39 011 812 4470" : "+39 02 4851 2290"},
            {"email", torino ? "reception@movara-torino.it" : "reception@movara-milano.it"},
            {"logo", QJsonValue()},
            {"tax_regime", torino ? "asd" : "ordinario"},
            {"payment_mode", torino ? "manual" : "stripe"},
            {"members_count", desk.seeds.size()}};
}

QJsonArray formerMembers(const QString& query) {
    const QJsonArray all{
        QJsonObject{{"id", "fm-1"}, {"name", "Roberta Fiore"}, {"username", "roberta.fiore"}, {"left_at", day(-120)}},
        QJsonObject{{"id", "fm-2"}, {"name", "Daniele Orlando"}, {"username", "daniele.orlando"}, {"left_at", day(-45)}},
        QJsonObject{{"id", "fm-3"}, {"name", "Paola Ruggiero"}, {"username", "paola.ruggiero"}, {"left_at", day(-300)}}};
    QJsonArray out;
    for (const QJsonValue& v : all)
        if (v.toObject().value("name").toString().contains(query, Qt::CaseInsensitive)) out.append(v);
    return out;
}

void addMemberRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/members", [desks](const GymCall& call) { return Reply::json(members(desks->of(call))); });
    gym.route("GET", "/api/staff/member/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const MemberSeed* m = desk.seed(call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        return Reply::json(memberCard(desk, *m));
    });
    gym.route("GET", "/api/staff/search-former-members", [](const GymCall& call) {
        return Reply::json(formerMembers(call.request.queryValue("q").value_or(QString())));
    });
    gym.route("POST", "/api/staff/reactivate-member", [](const GymCall& call) {
        return ok({{"member_id", call.request.jsonObject().value("member_id")}, {"status", "reactivated"}});
    });
    gym.route("POST", "/api/staff/kick-client/:id", [desks](const GymCall& call) {
        desks->of(call).removedMembers.insert(call.param("id"));
        return ok({{"subscription_canceled", call.request.queryValue("cancel_subscription").has_value()}});
    });
    gym.route("POST", "/api/staff/change-member-username", [](const GymCall& call) {
        return ok({{"username", call.request.jsonObject().value("new_username")}});
    });
    gym.route("POST", "/api/staff/reset-member-password",
              [](const GymCall&) { return ok({{"temporary_password", "Movara-4821"}}); });
    gym.route("POST", "/api/staff/send-credentials", [](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString method = body.value("method").toString();
        if (method == QLatin1String("email")) return ok({{"message", "Credenziali inviate via e-mail"}});
        const QString text = QStringLiteral("Benvenuto in palestra! Utente: %1 Password: %2")
                                 .arg(body.value("username").toString(), body.value("temporary_password").toString());
        return ok({{"link", QString(QStringLiteral("https://wa.me/?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)))}});
    });
    gym.route("PUT", "/api/staff/member/:id/phone",
              [](const GymCall& call) { return ok({{"phone", call.request.jsonObject().value("phone")}}); });
    gym.route("PATCH", "/api/staff/clients/:id/anagrafica",
              [](const GymCall& call) { return ok({{"anagrafica", call.request.jsonObject()}}); });
    gym.route("POST", "/api/staff/update-registration-photo", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("member_id").toString();
        if (!desk.seed(id)) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QString data = body.value("photo_data").toString();
        const qsizetype comma = data.indexOf(QLatin1Char(','));
        const QByteArray bytes = comma > 0 && data.startsWith(QLatin1String("data:image/"))
                                     ? QByteArray::fromBase64(data.mid(comma + 1).toLatin1())
                                     : QByteArray();
        if (bytes.isEmpty()) return Reply::detail(422, QStringLiteral("Foto non valida"));
        desk.registrationPhotos.insert(id, bytes);
        return ok({{"registration_photo", QString(QStringLiteral("/api/staff/registration-photo/") + id)}});
    });
    gym.route("GET", "/api/staff/registration-photo/:id", [desks](const GymCall& call) {
        const QByteArray bytes = desks->of(call).registrationPhotos.value(call.param("id"));
        if (bytes.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna foto"));
        return Reply::text(bytes, 200, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    }, GymAccess::open);
    gym.route("GET", "/api/staff/gym-info", [desks](const GymCall& call) {
        QJsonObject info = gymInfo(desks->of(call));
        info.insert(QStringLiteral("gym_id"), desks->of(call).gymId);
        if (desk_demo::isDemoReception(call.account->username) && call.account->username != kDemoStaff)
            info.insert(QStringLiteral("staff_name"), call.account->fullName());
        if (call.account->username == kDemoStaff) {
            info.insert(QStringLiteral("staff_name"), QStringLiteral("Luca Romano"));
            info.insert(QStringLiteral("member_since"), QStringLiteral("2024-09-02"));
            // The desk's own gym runs as an amateur sports company: its cards are followed at the desk.
            info.insert(QStringLiteral("tax_regime"), QStringLiteral("ssd"));
        }
        return Reply::json(info);
    });
    gym.route("GET", "/api/staff/trainers", [](const GymCall&) { return Reply::json(trainers()); });
    gym.route("GET", "/api/staff/trainer/:id/schedule", [](const GymCall& call) { return Reply::json(trainerWeek(call.param("id"))); });
    gym.route("GET", "/api/staff/appointments/today",
              [desks](const GymCall& call) { return Reply::json(appointmentsToday(desks->of(call))); });
}

}  // namespace fake::desk_demo

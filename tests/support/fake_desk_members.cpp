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

// Starts from the object memberRecord gives and adds the fuller fields of a single member's card.
// QJsonObject::insert replaces a key that is already there, so wherever memberRecord set the same
// key, the value written here is the one that goes out.
QJsonObject memberCard(const Desk& desk, const WorldMember& m) {
    QJsonObject card = memberRecord(desk, m);
    const int index = desk.placeOf(m);
    const WorldGym& g = *desk.world;
    card.insert("phone", m.phone);
    const QString plan = m.planName(g.plans);
    const bool subscribed = !m.subscription.isEmpty();
    const QString ends = m.periodEnd.toString(Qt::ISODate);
    // The plan name and the end date each go out under two keys with the same value. Without a
    // subscription the whole field is JSON null, not an object with empty strings, so a reader can
    // test the field itself.
    card.insert("subscription", subscribed ? QJsonValue(QJsonObject{{"status", m.subscription}, {"plan_name", plan}, {"plan", plan},
                                                                    {"end_date", ends}, {"expires", ends}})
                                           : QJsonValue());
    // certificateOf may give something other than an object, and then it goes out as it is. For a
    // pending certificate only the status is replaced; toObject returns a copy, so the changed
    // copy has to be assigned back.
    QJsonValue certificate = certificateOf(desk, m, index);
    if (certificate.isObject() && certState(desk, m) == QLatin1String("pending")) {
        QJsonObject c = certificate.toObject();
        c.insert("status", "pending");
        certificate = c;
    }
    card.insert("medical_certificate", certificate);
    // Any subscription other than a canceled one counts as active, whatever its state: "past_due"
    // gives "active", while "canceled" and no subscription at all both give "inactive".
    card.insert("status", subscribed && m.subscription != QLatin1String("canceled") ? "active" : "inactive");
    card.insert("member_since", m.joined.toString(Qt::ISODate));
    const WorldStaff* trainer = g.staff(m.trainerId);
    card.insert("trainer_name", trainer ? QJsonValue(trainer->name()) : QJsonValue());
    card.insert("total_checkins", m.visitsThisYear);
    // The path is given only once a photo has been stored for this member by the
    // update-registration-photo route, so a null here means there is nothing to fetch from that
    // path.
    card.insert("registration_photo", desk.registrationPhotos.contains(m.id)
                                          ? QJsonValue(QStringLiteral("/uploads/registration-photos/") + m.id)
                                          : QJsonValue());
    // The last check-in is taken from the visits of the past 365 days and is null when there are
    // none. Using last() relies on visitsBetween answering oldest first. The total above comes
    // from the member's own counter, not from this list.
    const QList<QDateTime> visits = g.visitsBetween(m, g.today.addDays(-365), g.today);
    card.insert("last_checkin", visits.isEmpty() ? QJsonValue() : QJsonValue(visits.last().toUTC().toString(Qt::ISODate)));
    return card;
}

// The gym's professionals who take appointments, as the desk lists them.
QJsonArray trainers(const Desk& desk) {
    QJsonArray out;
    for (const WorldStaff& t : desk.world->team) {
        // Staff of other roles are skipped, so sub_role below needs to tell only two cases apart.
        if (t.role != QLatin1String("trainer") && t.role != QLatin1String("nutritionist")) continue;
        QJsonObject row{{"id", t.id},
                        {"name", t.name()},
                        {"username", t.username},
                        {"profile_picture", t.picture.isEmpty() ? QJsonValue() : QJsonValue(t.picture)},
                        {"sub_role", t.role == QLatin1String("nutritionist") ? QStringLiteral("nutritionist") : QStringLiteral("trainer")}};
        // The key is left out altogether when there are no specialties, while a missing picture is
        // sent as null.
        if (!t.specialties.isEmpty()) row.insert("specialties", t.specialties.join(QStringLiteral(", ")));
        out.append(row);
    }
    return out;
}

// The professional's week from Monday: the appointments in the demo world.
QJsonObject trainerWeek(const Desk& desk, const QString& trainerId) {
    const WorldGym& g = *desk.world;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days,
    // a Monday stays where it is, and a Sunday goes back 6 days to the Monday before it.
    const QDate monday = g.today.addDays(1 - g.today.dayOfWeek());
    // An id that matches no staff gives a null pointer, which is read as a plain trainer. The
    // schedule route answers 404 for such an id before calling this.
    const WorldStaff* pro = g.staff(trainerId);
    const bool nutri = pro && pro->role == QLatin1String("nutritionist");
    QJsonArray sessions;
    for (const WorldAppointment* a : g.appointmentsOf(trainerId)) {
        // Both ends of the week are included: Monday itself and the Sunday six days later.
        if (a->proId != trainerId || a->date < monday || a->date > monday.addDays(6)) continue;
        // Appointments not yet confirmed or called off are left out, so the week shows only the
        // ones that stand.
        if (a->status == QLatin1String("canceled") || a->status == QLatin1String("declined") || a->status == QLatin1String("pending")) continue;
        const WorldMember* m = g.member(a->memberId);
        // The status is worked out from the date alone, not from the appointment's own status:
        // yesterday's is completed, and today's stays scheduled even after its hour has passed. A
        // member that cannot be found leaves an empty client name.
        sessions.append(QJsonObject{{"date", a->date.toString(Qt::ISODate)},
                                    {"time", a->startTime},
                                    {"end_time", a->endTime()},
                                    {"client_name", m ? m->name() : QString()},
                                    {"session_type", a->sessionType},
                                    {"status", a->date < g.today ? "completed" : "scheduled"}});
    }
    return {{"trainer_id", trainerId},
            {"week_start", monday.toString(Qt::ISODate)},
            {"week_end", monday.addDays(6).toString(Qt::ISODate)},
            {"sub_role", nutri ? "nutritionist" : "trainer"},
            {"week_appointments", sessions}};
}

// Today's appointments of the gym's professionals.
QJsonArray appointmentsToday(const Desk& desk) {
    const WorldGym& g = *desk.world;
    // Holds pointers into the world's own list, which spares copying the appointments; they are
    // used only within this call.
    QList<const WorldAppointment*> today;
    // Only declined appointments are dropped. Canceled and pending ones stay and carry their own
    // status, unlike in the trainer's week.
    for (const WorldAppointment& a : g.appointments)
        if (a.date == g.today && a.status != QLatin1String("declined")) today.append(&a);
    // A stable sort keeps appointments with the same start time in the order the world lists them,
    // so repeated calls answer the rows in the same order.
    std::stable_sort(today.begin(), today.end(), [](const WorldAppointment* x, const WorldAppointment* y) { return x->startTime < y->startTime; });
    QJsonArray out;
    for (const WorldAppointment* a : today) {
        const WorldMember* m = g.member(a->memberId);
        const WorldStaff* pro = g.staff(a->proId);
        out.append(QJsonObject{{"id", a->id}, {"time", a->startTime}, {"client_name", m ? m->name() : QString()},
                               {"trainer_name", pro ? pro->name() : QString()}, {"status", a->status},
                               {"date", a->date.toString(Qt::ISODate)}, {"duration", a->minutes}});
    }
    return out;
}

// Knows two sets of details: "g2" gets the Torino ones and every other gym id the Milano ones. The
// name, the code and the member count come from the desk itself. The gym-info route adds to this
// object and, for one account, replaces part of it.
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
            {"members_count", desk.listed().size()}};
}

// Filters a fixed list, so reactivating a member does not shorten it. The dates are given as
// offsets in days rather than as calendar dates.
QJsonArray formerMembers(const QString& query) {
    const QJsonArray all{
        QJsonObject{{"id", "fm-1"}, {"name", "Roberta Fiore"}, {"username", "roberta.fiore"}, {"left_at", day(-120)}},
        QJsonObject{{"id", "fm-2"}, {"name", "Daniele Orlando"}, {"username", "daniele.orlando"}, {"left_at", day(-45)}},
        QJsonObject{{"id", "fm-3"}, {"name", "Paola Ruggiero"}, {"username", "paola.ruggiero"}, {"left_at", day(-300)}}};
    QJsonArray out;
    // The match is a case-insensitive part of the name, so "orl" finds only fm-2. An empty query
    // is contained in every name and therefore answers all three rows.
    for (const QJsonValue& v : all)
        if (v.toObject().value("name").toString().contains(query, Qt::CaseInsensitive)) out.append(v);
    return out;
}

// Registers the handlers, each of which looks up the desk from the call at the moment it runs.
// They capture the pointer to the desks by value, because they outlive this function. Some routes
// change the desk's data; others only echo the request and keep nothing, as noted on them.
void addMemberRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/members", [desks](const GymCall& call) { return Reply::json(members(desks->of(call))); });
    gym.route("GET", "/api/staff/member/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        // Reading goes through seed, which gives a const member here; the routes that alter a
        // member use memberToChange instead.
        const WorldMember* m = desk.seed(call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        return Reply::json(memberCard(desk, *m));
    });
    gym.route("GET", "/api/staff/search-former-members", [](const GymCall& call) {
        // A request without "q" is treated as an empty query and so lists everyone.
        return Reply::json(formerMembers(call.request.queryValue("q").value_or(QString())));
    });
    // Answers with the id it was sent and changes nothing on the desk.
    gym.route("POST", "/api/staff/reactivate-member", [](const GymCall& call) {
        return ok({{"member_id", call.request.jsonObject().value("member_id")}, {"status", "reactivated"}});
    });
    gym.route("POST", "/api/staff/kick-client/:id", [desks](const GymCall& call) {
        // Only a member of the desk's own gym can be sent away.
        WorldMember* m = desks->of(call).memberToChange(call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        m->left = true;
        // The presence of the parameter decides; its value is not read.
        const bool cancel = call.request.queryValue("cancel_subscription").has_value();
        // A member without a subscription keeps the empty value, because writing "canceled" there
        // would make the card show a subscription that never existed.
        if (cancel && !m->subscription.isEmpty()) m->subscription = QStringLiteral("canceled");
        return ok({{"subscription_canceled", cancel}});
    });
    // Echoes the requested name without storing it, so the member's record keeps the old one.
    gym.route("POST", "/api/staff/change-member-username", [](const GymCall& call) {
        return ok({{"username", call.request.jsonObject().value("new_username")}});
    });
    // Every reset answers the same fixed password, and no state changes.
    gym.route("POST", "/api/staff/reset-member-password",
              [](const GymCall&) { return ok({{"temporary_password", "Movara-4821"}}); });
    gym.route("POST", "/api/staff/send-credentials", [](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString method = body.value("method").toString();
        // Only "email" is answered with a plain message. Any other method, including a missing
        // one, gets a link that carries the text for the client to open.
        if (method == QLatin1String("email")) return ok({{"message", "Credenziali inviate via e-mail"}});
        const QString text = QStringLiteral("Benvenuto in palestra! Utente: %1 Password: %2")
                                 .arg(body.value("username").toString(), body.value("temporary_password").toString());
        // The text has spaces and colons, so it must be percent-encoded to survive as one query
        // value. The encoded bytes are plain ASCII, which is why reading them as Latin-1 loses
        // nothing.
        return ok({{"link", QString(QStringLiteral("https://wa.me/?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)))}});
    });
    gym.route("PUT", "/api/staff/member/:id/phone", [desks](const GymCall& call) {
        WorldMember* m = desks->of(call).memberToChange(call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QJsonValue phone = call.request.jsonObject().value("phone");
        // Only a string replaces the stored number; null or a number leaves it as it was. An empty
        // string is still a string and clears it.
        if (phone.isString()) m->phone = phone.toString();
        return ok({{"phone", phone}});
    });
    // Sends the posted fields back and stores none of them.
    gym.route("PATCH", "/api/staff/clients/:id/anagrafica",
              [](const GymCall& call) { return ok({{"anagrafica", call.request.jsonObject()}}); });
    gym.route("POST", "/api/staff/update-registration-photo", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("member_id").toString();
        // The member is checked before the photo, so an unknown id gets 404 even when the photo is
        // also invalid.
        if (!desk.seed(id)) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QString data = body.value("photo_data").toString();
        // The photo is expected as a data URL such as "data:image/png;base64,....". Everything
        // after the first comma is the Base64 part. Without a comma indexOf gives -1, and the
        // bytes stay empty.
        const qsizetype comma = data.indexOf(QLatin1Char(','));
        const QByteArray bytes = comma > 0 && data.startsWith(QLatin1String("data:image/"))
                                     ? QByteArray::fromBase64(data.mid(comma + 1).toLatin1())
                                     : QByteArray();
        // One test covers a missing photo, a wrong prefix and data that decodes to nothing, so an
        // empty photo is never stored.
        if (bytes.isEmpty()) return Reply::detail(422, QStringLiteral("Foto non valida"));
        // Replaces any earlier photo of the member. From here on the member's card gives the path,
        // and the GET route below serves the bytes.
        desk.registrationPhotos.insert(id, bytes);
        return ok({{"registration_photo", QString(QStringLiteral("/uploads/registration-photos/") + id)}});
    });
    gym.route("GET", "/uploads/registration-photos/:id", [desks](const GymCall& call) {
        // value() gives an empty array for an unknown id, and since empty photos are not stored,
        // empty here means that there is none.
        const QByteArray bytes = desks->of(call).registrationPhotos.value(call.param("id"));
        if (bytes.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna foto"));
        // The type is told from the first bytes, as the data URL's own type was not kept; whatever
        // does not begin like a PNG is served as JPEG. The hex escape ends at the P, which is not
        // a hex digit.
        return Reply::text(bytes, 200, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    }, GymAccess::open);
    gym.route("GET", "/api/staff/gym-info", [desks](const GymCall& call) {
        QJsonObject info = gymInfo(desks->of(call));
        info.insert(QStringLiteral("gym_id"), desks->of(call).gymId);
        // Other demo reception accounts get their own name here; kDemoStaff is kept out because
        // the block below gives it fixed values.
        if (desk_demo::isDemoReception(call.account->username) && call.account->username != kDemoStaff)
            info.insert(QStringLiteral("staff_name"), call.account->fullName());
        // Runs after gymInfo so that its inserts win: the tax regime set below replaces the one
        // chosen by gym id.
        if (call.account->username == kDemoStaff) {
            info.insert(QStringLiteral("staff_name"), QStringLiteral("Luca Romano"));
            info.insert(QStringLiteral("member_since"), QStringLiteral("2024-09-02"));
            // The desk's own gym runs as an amateur sports company: its cards are followed at the desk.
            info.insert(QStringLiteral("tax_regime"), QStringLiteral("ssd"));
        }
        return Reply::json(info);
    });
    gym.route("GET", "/api/staff/trainers", [desks](const GymCall& call) { return Reply::json(trainers(desks->of(call))); });
    gym.route("GET", "/api/staff/trainer/:id/schedule", [desks](const GymCall& call) {
        const Desk& desk = desks->of(call);
        // Turns away unknown ids, which trainerWeek itself would answer with an empty week.
        if (!desk.world->staff(call.param("id"))) return Reply::detail(404, QStringLiteral("Professionista non trovato"));
        return Reply::json(trainerWeek(desk, call.param("id")));
    });
    gym.route("GET", "/api/staff/appointments/today",
              [desks](const GymCall& call) { return Reply::json(appointmentsToday(desks->of(call))); });
}

}  // namespace fake::desk_demo

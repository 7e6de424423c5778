// The team calendar of the demo gyms: the gym's professionals in the demo
// world with their appointments, lessons of their courses, busy blocks and
// meetings; a meeting booked here is an appointment of the world, so the
// professional's own agenda and the client's calendar show it too.
#include "support/fake_team_calendar.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"

#include <QDate>
#include <QJsonArray>
#include <memory>

namespace fake {

namespace {

QString tcU8(const char* s) { return QString::fromUtf8(s); }

// Turns minutes since midnight into a two-digit time: 545 gives "09:05". The end of the day, 1440,
// gives "24:00" and does not wrap to "00:00", so an end time stays later than its start.
QString tcHhmm(int minute) { return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')); }

// The reverse of tcHhmm: "09:30" gives 570. Anything after a second colon is ignored, and a
// missing or unreadable part counts as 0.
int tcMinutes(const QString& hhmm) { return hhmm.section(QLatin1Char(':'), 0, 0).toInt() * 60 + hhmm.section(QLatin1Char(':'), 1, 1).toInt(); }

// The gym the caller works in: the one named by "X-Gym-Id" when it is the caller's, else the first.
QString tcGymOf(const GymCall& call) {
    // A gym id that the caller does not belong to is not an error; it is passed over and the
    // choices below apply.
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    // An owner's gym identity carries the gym's id as its user id.
    if (call.account->role == QLatin1String("owner") && call.account->gymIds.contains(call.account->userId)) return call.account->userId;
    // An account with no gyms at all falls back to "g1".
    return call.account->gymIds.value(0, QStringLiteral("g1"));
}

// The professionals of the team calendar: the gym's trainers and nutritionists.
QList<const WorldStaff*> tcPros(const WorldGym& g) {
    // The pointers lead into g.team and hold only as long as that list is unchanged. The order is
    // the team's, and a position in this list is the index that tcEventsOf uses to vary the demo
    // events.
    QList<const WorldStaff*> out;
    for (const WorldStaff& t : g.team)
        if (t.role == QLatin1String("trainer") || t.role == QLatin1String("nutritionist")) out.append(&t);
    return out;
}

// What a professional offers to book: sessions (trainers with a rate), consultations (nutritionists).
QStringList tcOffers(const WorldStaff& p) {
    // A trainer with no rate whose sub-role is not "both" gets an empty list. Such a person still
    // appears in the calendar but can't be booked and has no hours.
    if (p.role == QLatin1String("nutritionist")) return {QStringLiteral("nutrition")};
    QStringList out;
    if (p.sessionRate > 0) out << QStringLiteral("pt");
    if (p.subRole == QLatin1String("both")) out << QStringLiteral("nutrition");
    return out;
}

// Whether the professional keeps working hours here.
bool tcSetsHours(const WorldStaff& p) { return p.keepsHours && !tcOffers(p).isEmpty(); }

// Gives every kind of event the same set of fields. start and end are minutes since midnight.
QJsonObject tcEvent(const QString& id, const QDate& d, int start, int end, const WorldStaff& p, const char* kind, const QString& title,
                    const QString& subtitle, const QJsonObject& extra = {}) {
    QJsonObject e{{"id", id},
                  {"date", d.toString(Qt::ISODate)},
                  {"start_time", tcHhmm(start)},
                  {"end_time", tcHhmm(end)},
                  {"user_id", p.id},
                  {"user_name", p.name()},
                  {"kind", QString::fromLatin1(kind)},
                  {"title", title},
                  {"subtitle", subtitle},
                  {"is_private", false}};
    // The extra fields go in last and replace a base field of the same name; this is how an event
    // becomes private although the base says false.
    for (auto it = extra.begin(); it != extra.end(); ++it) e.insert(it.key(), it.value());
    return e;
}

// One professional's day: the appointments and lessons of the world, and
// the busy blocks and staff meetings of the demo (none on Sunday).
QList<QJsonObject> tcEventsOf(const WorldGym& g, const WorldStaff& p, int index, const QDate& d) {
    QList<QJsonObject> out;
    if (d.dayOfWeek() == 7) return out;
    for (const WorldAppointment* a : g.appointmentsOf(p.id)) {
        // Keeps the appointments where this person is the professional, on this day.
        if (a->proId != p.id || a->date != d) continue;
        // Requests not yet accepted and those refused or canceled take up no time. Since tcTaken
        // works on this list, their hours stay open for booking.
        if (a->status == QLatin1String("canceled") || a->status == QLatin1String("declined") || a->status == QLatin1String("pending") ||
            a->status == QLatin1String("pending_trainer"))
            continue;
        const WorldMember* m = g.member(a->memberId);
        const QString client = m ? m->name() : QString();
        const bool nutrition = a->kind == QLatin1String("nutrition");
        const int start = tcMinutes(a->startTime);
        QJsonObject extra{{"client_name", client}};
        if (!a->notes.isEmpty()) extra.insert("description", a->notes);
        // The end is cut at midnight: 60 minutes from 23:30 would reach 1470 and is shown as 1440,
        // "24:00".
        out.append(tcEvent(a->id, d, start, std::min(start + a->minutes, 1440), p, nutrition ? "nutrition" : "pt",
                           nutrition ? QStringLiteral("Consulenza nutrizionale") : QStringLiteral("Allenamento 1-on-1"), client, extra));
    }
    // Qt counts Monday as 1, while the courses' days are compared here as numbers from 0, so
    // Monday becomes 0.
    const int weekday = d.dayOfWeek() - 1;
    for (const OwnerDemoCourse& c : g.courses) {
        // The index range is tested before the trainer is read from the team, so a course without
        // a valid trainer is skipped. The order of these conditions matters.
        if (c.trainerIndex < 0 || c.trainerIndex >= g.team.size() || g.team.at(c.trainerIndex).id != p.id || !c.days.contains(weekday)) continue;
        const int start = tcMinutes(c.startTime);
        const QString room = c.facilityIndex >= 0 && c.facilityIndex < g.facilities.size() ? g.facilities.at(c.facilityIndex).name : QString();
        // The date is part of the id, so the same weekly course gives a different event id on each
        // day.
        out.append(tcEvent(QStringLiteral("%1-%2").arg(c.id, d.toString(QStringLiteral("yyyyMMdd"))), d, start, start + c.durationMinutes, p,
                           "lesson", c.name, room, QJsonObject{{"course_type", c.name.section(QLatin1Char(' '), 0, 0).toLower()}}));
    }
    // The demo events depend only on the day of the month and the professional's index, so each
    // request builds the same ones again. Day 14 with index 1 gives 17, which meets all three
    // conditions: 17 % 4 is 1, 17 % 5 is 2 and 17 % 7 is 3.
    const int seed = d.day() + index * 3;
    const QString base = p.id + QLatin1Char('-') + d.toString(QStringLiteral("yyyyMMdd"));
    if (seed % 4 == 1)
        out.append(tcEvent(base + QStringLiteral("-b"), d, 13 * 60, 14 * 60 + 30, p, "busy", QStringLiteral("Pausa pranzo"), QString(),
                           QJsonObject{{"rule_id", QString(base + QStringLiteral("-r"))}, {"is_recurring", true}}));
    if (seed % 5 == 2)
        out.append(tcEvent(base + QStringLiteral("-x"), d, 15 * 60, 16 * 60, p, "busy", QStringLiteral("Non disponibile"), QString(),
                           QJsonObject{{"is_private", true}}));
    if (seed % 7 == 3)
        out.append(tcEvent(base + QStringLiteral("-m"), d, 12 * 60, 12 * 60 + 30, p, "meeting", QStringLiteral("Riunione staff"),
                           QStringLiteral("Sala riunioni")));
    return out;
}

// Whether `length` minutes from `start` overlap any event of the professional that day.
bool tcTaken(const QList<QJsonObject>& events, int start, int length) {
    for (const QJsonObject& e : events) {
        const int a = tcMinutes(e.value("start_time").toString());
        const int b = tcMinutes(e.value("end_time").toString());
        // Events that only touch do not overlap. Against a break from 13:00 to 14:30, an hour from
        // 12:00 ends at 780, just as the break begins, and is free; an hour from 14:00 is taken.
        if (start < b && a < start + length) return true;
    }
    return false;
}

// Returns -1 for somebody who is not a trainer or nutritionist of the gym. The routes use this to
// refuse other staff, and pass the index on so that slots and bookings are tested against the
// events the calendar shows.
int tcIndexOf(const WorldGym& g, const QString& id) {
    const QList<const WorldStaff*> pros = tcPros(g);
    for (int i = 0; i < pros.size(); ++i)
        if (pros.at(i)->id == id) return i;
    return -1;
}

}  // namespace

void addTeamCalendarRoutes(FakeGym& gym) {
    // The booking counter is shared by pointer because it must outlive this function and keep
    // counting between requests. The gym is captured by reference, so it has to exist as long as
    // its routes are called.
    auto next = std::make_shared<int>(1);
    gym.route("GET", "/api/team/calendar", [&gym](const GymCall& call) {
        const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        // A missing date is invalid too and gets the same 422. Both ends belong to the range, so a
        // difference of 62 days allows 63 dates.
        if (!from.isValid() || !to.isValid() || from > to || from.daysTo(to) > 62)
            return Reply::detail(422, QStringLiteral("Intervallo di date non valido"));
        const WorldGym& g = gym.world().gym(tcGymOf(call));
        const QList<const WorldStaff*> pros = tcPros(g);
        QJsonArray members;
        for (const WorldStaff* p : pros)
            members.append(QJsonObject{{"id", p->id}, {"name", p->name()}, {"offers", QJsonArray::fromStringList(tcOffers(*p))},
                                       {"role", p->role}, {"sub_role", p->subRole == QLatin1String("both") ? p->subRole : p->role}});
        QJsonArray events;
        for (QDate d = from; d <= to; d = d.addDays(1))
            for (int i = 0; i < pros.size(); ++i)
                for (const QJsonObject& e : tcEventsOf(g, *pros.at(i), i, d)) events.append(e);
        return Reply::json(QJsonObject{{"members", members}, {"events", events}});
    });
    gym.route("GET", "/api/team/calendar/slots", [&gym](const GymCall& call) {
        const WorldGym& g = gym.world().gym(tcGymOf(call));
        const WorldStaff* p = g.staff(call.request.queryValue("member_id").value_or(QString()));
        const QDate d = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        const QString kind = call.request.queryValue("kind").value_or(QString());
        // The null test comes first because the next condition reads p->id.
        if (!p || tcIndexOf(g, p->id) < 0 || !d.isValid()) return Reply::detail(404, QStringLiteral("Professionista non trovato"));
        if (!tcOffers(*p).contains(kind)) return Reply::detail(400, QStringLiteral("Tipo di incontro non offerto"));
        // has_availability tells whether the professional works that day at all, not whether an
        // hour is free: a fully booked weekday still answers true, with every slot unavailable.
        if (!tcSetsHours(*p) || d.dayOfWeek() == 7) return Reply::json(QJsonObject{{"slots", QJsonArray()}, {"has_availability", false}});
        const QList<QJsonObject> events = tcEventsOf(g, *p, tcIndexOf(g, p->id), d);
        QJsonArray slots;
        // The length decides how far a slot reaches. With an event at 10:45, the 10:00 slot is
        // free for a 45-minute consultation but taken for a 60-minute session. Starts run hourly
        // from 08:00 to 19:00.
        const int length = kind == QLatin1String("nutrition") ? 45 : 60;
        for (int h = 8; h <= 19; ++h)
            slots.append(QJsonObject{{"start_time", tcHhmm(h * 60)}, {"available", !tcTaken(events, h * 60, length)}});
        return Reply::json(QJsonObject{{"slots", slots}, {"has_availability", true}});
    });
    // The gym's members, by name or username (the first ten without a query).
    gym.route("GET", "/api/team/calendar/clients", [&gym](const GymCall& call) {
        const WorldGym& g = gym.world().gym(tcGymOf(call));
        const std::optional<QString> q = call.request.queryValue("q");
        QJsonArray out;
        // Only the first regularMembers entries are searched, so that number must not exceed the
        // size of the list. Members who left or do not match don't count towards the limit of 50,
        // or 10 without a query.
        for (int i = 0; i < g.regularMembers && out.size() < (q ? 50 : 10); ++i) {
            const WorldMember& m = g.members.at(i);
            if (m.left) continue;
            if (q && !m.name().contains(*q, Qt::CaseInsensitive) && !m.username.contains(*q, Qt::CaseInsensitive)) continue;
            out.append(QJsonObject{{"id", m.id}, {"name", m.name()}, {"username", m.username}});
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/team/calendar/book", [&gym, next](const GymCall& call) {
        WorldGym& g = gym.world().gym(tcGymOf(call));
        const QJsonObject body = call.request.jsonObject();
        const WorldStaff* p = g.staff(body.value("member_id").toString());
        const QDate d = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString start = body.value("start_time").toString();
        // A missing duration, or one that is not a whole number, becomes 60 minutes.
        const int duration = body.value("duration").toInt(60);
        const WorldMember* client = g.member(body.value("client_id").toString());
        // An absent client id is an incomplete request and gets 400, while an id that is given but
        // unknown, or belongs to someone who left, gets the 404 below.
        if (!p || tcIndexOf(g, p->id) < 0 || !d.isValid() || start.isEmpty() || body.value("client_id").toString().isEmpty())
            return Reply::detail(400, QStringLiteral("Dati della prenotazione incompleti"));
        if (!client || client->left) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        if (!tcOffers(*p).contains(body.value("kind").toString())) return Reply::detail(400, QStringLiteral("Tipo di incontro non offerto"));
        const int from = tcMinutes(start);
        // The day's events are built afresh from the world, earlier bookings included, so booking
        // the same hour twice gets a 409 the second time.
        if (tcTaken(tcEventsOf(g, *p, tcIndexOf(g, p->id), d), from, duration))
            return Reply::detail(409, QStringLiteral("This time slot is not available"));
        const bool nutrition = body.value("kind").toString() == QLatin1String("nutrition");
        WorldAppointment a;
        // The counter moves only after every check has passed, so refused requests leave no gaps:
        // the first booking is bk-1, the next bk-2.
        a.id = QStringLiteral("bk-%1").arg((*next)++);
        a.memberId = client->id;
        a.proId = p->id;
        a.kind = nutrition ? QStringLiteral("nutrition") : QStringLiteral("pt");
        a.date = d;
        // Written from the parsed minutes, so "9:00" is stored as "09:00".
        a.startTime = tcHhmm(from);
        // Stops at midnight, as in tcEventsOf: 60 minutes from 23:30, minute 1410, are stored as
        // 30.
        a.minutes = std::min(duration, 1440 - from);
        a.sessionType = nutrition ? QStringLiteral("controllo") : tcU8("Personal training");
        // Neither status is among those tcEventsOf leaves out, so the booking shows in the
        // calendar and blocks its time from the next request on.
        a.status = nutrition ? QStringLiteral("scheduled") : QStringLiteral("confirmed");
        a.price = p->sessionRate;
        a.paymentStatus = QStringLiteral("pending");
        a.notes = body.value("notes").toString();
        g.appointments.append(a);
        return Reply::json(QJsonObject{{"ok", true}, {"appointment_id", a.id}});
    });
}

}  // namespace fake

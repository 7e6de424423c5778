#include "support/fake_team_calendar.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QDate>
#include <QJsonArray>
#include <memory>

namespace fake {

namespace {

QString tcU8(const char* s) { return QString::fromUtf8(s); }

struct TeamPro {
    const char* id;
    const char* name;
    const char* role;
    const char* subRole;
    QStringList offers;
    bool setHours;
};

const QList<TeamPro>& teamPros() {
    static const QList<TeamPro> pros = {
        {"tm-1", "Giulia Ferri", "trainer", "trainer", {QStringLiteral("pt")}, true},
        {"tm-2", "Marco Bellini", "trainer", "trainer", {QStringLiteral("pt")}, true},
        {"tm-3", "Sara Conti", "nutritionist", "nutritionist", {QStringLiteral("nutrition")}, true},
        {"tm-4", "Davide Moretti", "trainer", "both", {QStringLiteral("pt"), QStringLiteral("nutrition")}, true},
        {"tm-5", "Chiara Esposito", "trainer", "trainer", {QStringLiteral("pt")}, false},
        {"tm-6", "Roberto Marchetti", "trainer", "trainer", {}, true},
    };
    return pros;
}

const char* const kTeamClients[] = {"Anna Colombo",   "Luca Galli",      "Francesca Rinaldi", "Matteo Greco", "Elena Bruno",
                                    "Paolo Fontana",  "Silvia Caruso",   "Giorgio Mancini",   "Laura Lombardi", "Andrea Costa"};

struct TeamBook {
    QList<QJsonObject> booked;  // meetings booked in this run, as events
    int next = 1;
};

QString tcHhmm(int minute) { return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')); }

QJsonObject tcEvent(const QString& id, const QDate& d, int start, int end, const TeamPro& p, const char* kind, const QString& title,
                    const QString& subtitle, const QJsonObject& extra = {}) {
    QJsonObject e{{"id", id},
                  {"date", d.toString(Qt::ISODate)},
                  {"start_time", tcHhmm(start)},
                  {"end_time", tcHhmm(end)},
                  {"user_id", QString::fromLatin1(p.id)},
                  {"user_name", tcU8(p.name)},
                  {"kind", QString::fromLatin1(kind)},
                  {"title", title},
                  {"subtitle", subtitle},
                  {"is_private", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it) e.insert(it.key(), it.value());
    return e;
}

// The fixed agenda of one professional on one day (none on Sunday).
QList<QJsonObject> tcDayEvents(const TeamPro& p, const QDate& d, int index) {
    QList<QJsonObject> out;
    if (d.dayOfWeek() == 7) return out;
    const int seed = d.day() + index * 3;
    const QString base = QString::fromLatin1(p.id) + QLatin1Char('-') + d.toString(QStringLiteral("yyyyMMdd"));
    const QString client = tcU8(kTeamClients[(seed + d.month()) % 10]);
    const QString id = QString::fromLatin1(p.id);
    if (id == QLatin1String("tm-6")) {
        const char* types[] = {"hiit", "yoga", "pilates", "spin"};
        const char* names[] = {"HIIT Express", "Yoga Flow", "Pilates Matwork", "Spinning"};
        const int t = seed % 4;
        out.append(tcEvent(base + QStringLiteral("-l1"), d, 18 * 60, 19 * 60, p, "lesson", tcU8(names[t]), QStringLiteral("Sala corsi"),
                           QJsonObject{{"course_type", QString::fromLatin1(types[t])}}));
        if (d.dayOfWeek() % 2 == 1)
            out.append(tcEvent(base + QStringLiteral("-l2"), d, 9 * 60 + 30, 10 * 60 + 30, p, "lesson", QStringLiteral("Total Body"),
                               QStringLiteral("Sala corsi"), QJsonObject{{"course_type", "strength"}}));
        return out;
    }
    if (id == QLatin1String("tm-3") || (id == QLatin1String("tm-4") && seed % 2 == 0)) {
        const int start = (10 + seed % 5) * 60;
        out.append(tcEvent(base + QStringLiteral("-n"), d, start, start + 45, p, "nutrition", QStringLiteral("Consulenza nutrizionale"),
                           client, QJsonObject{{"client_name", client}, {"description", tcU8("Controllo piano alimentare e misure.")}}));
    }
    if (id != QLatin1String("tm-3")) {
        const int start = (7 + seed % 4) * 60;
        out.append(tcEvent(base + QStringLiteral("-p"), d, start, start + 60, p, "pt", QStringLiteral("Allenamento 1-on-1"), client,
                           QJsonObject{{"client_name", client}}));
        if (seed % 3 == 0) {
            const QString other = tcU8(kTeamClients[(seed + 4) % 10]);
            out.append(tcEvent(base + QStringLiteral("-p2"), d, 17 * 60, 18 * 60, p, "pt", QStringLiteral("Allenamento 1-on-1"), other,
                               QJsonObject{{"client_name", other}}));
        }
    }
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

const TeamPro* tcPro(const QString& id) {
    for (const TeamPro& p : teamPros())
        if (id == QLatin1String(p.id)) return &p;
    return nullptr;
}

int tcIndex(const TeamPro* p) {
    for (int i = 0; i < teamPros().size(); ++i)
        if (&teamPros().at(i) == p) return i;
    return 0;
}

int tcMinutes(const QString& hhmm) { return hhmm.section(QLatin1Char(':'), 0, 0).toInt() * 60 + hhmm.section(QLatin1Char(':'), 1, 1).toInt(); }

// Whether an hour from `start` overlaps any event of the professional that day.
bool tcTaken(const QList<QJsonObject>& events, int start, int length) {
    for (const QJsonObject& e : events) {
        const int a = tcMinutes(e.value("start_time").toString());
        const int b = tcMinutes(e.value("end_time").toString());
        if (start < b && a < start + length) return true;
    }
    return false;
}

QList<QJsonObject> tcEventsOf(const TeamBook& book, const TeamPro& p, const QDate& d) {
    QList<QJsonObject> out = tcDayEvents(p, d, tcIndex(&p));
    for (const QJsonObject& b : book.booked)
        if (b.value("user_id").toString() == QLatin1String(p.id) && b.value("date").toString() == d.toString(Qt::ISODate)) out.append(b);
    return out;
}

}  // namespace

void addTeamCalendarRoutes(FakeGym& gym) {
    auto book = std::make_shared<TeamBook>();
    gym.route("GET", "/api/team/calendar", [book](const GymCall& call) {
        const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        if (!from.isValid() || !to.isValid() || from > to || from.daysTo(to) > 62)
            return Reply::detail(422, QStringLiteral("Intervallo di date non valido"));
        QJsonArray members;
        for (const TeamPro& p : teamPros()) {
            QJsonArray offers;
            for (const QString& o : p.offers) offers.append(o);
            members.append(QJsonObject{{"id", QString::fromLatin1(p.id)}, {"name", tcU8(p.name)}, {"offers", offers},
                                       {"role", QString::fromLatin1(p.role)}, {"sub_role", QString::fromLatin1(p.subRole)}});
        }
        QJsonArray events;
        for (QDate d = from; d <= to; d = d.addDays(1))
            for (const TeamPro& p : teamPros())
                for (const QJsonObject& e : tcEventsOf(*book, p, d)) events.append(e);
        return Reply::json(QJsonObject{{"members", members}, {"events", events}});
    });
    gym.route("GET", "/api/team/calendar/slots", [book](const GymCall& call) {
        const TeamPro* p = tcPro(call.request.queryValue("member_id").value_or(QString()));
        const QDate d = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        const QString kind = call.request.queryValue("kind").value_or(QString());
        if (!p || !d.isValid()) return Reply::detail(404, QStringLiteral("Professionista non trovato"));
        if (!p->offers.contains(kind)) return Reply::detail(400, QStringLiteral("Tipo di incontro non offerto"));
        if (!p->setHours || d.dayOfWeek() == 7) return Reply::json(QJsonObject{{"slots", QJsonArray()}, {"has_availability", false}});
        const QList<QJsonObject> events = tcEventsOf(*book, *p, d);
        QJsonArray slots;
        const int length = kind == QLatin1String("nutrition") ? 45 : 60;
        for (int h = 8; h <= 19; ++h)
            slots.append(QJsonObject{{"start_time", tcHhmm(h * 60)}, {"available", !tcTaken(events, h * 60, length)}});
        return Reply::json(QJsonObject{{"slots", slots}, {"has_availability", true}});
    });
    gym.route("GET", "/api/team/calendar/clients", [](const GymCall& call) {
        const std::optional<QString> q = call.request.queryValue("q");
        QJsonArray out;
        int i = 0;
        for (const char* name : kTeamClients) {
            const QString n = tcU8(name);
            const QString username = n.toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
            ++i;
            if (q && !n.contains(*q, Qt::CaseInsensitive) && !username.contains(*q, Qt::CaseInsensitive)) continue;
            out.append(QJsonObject{{"id", QStringLiteral("cl-%1").arg(i)}, {"name", n}, {"username", username}});
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/team/calendar/book", [book](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const TeamPro* p = tcPro(body.value("member_id").toString());
        const QDate d = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString start = body.value("start_time").toString();
        const int duration = body.value("duration").toInt(60);
        if (!p || !d.isValid() || start.isEmpty() || body.value("client_id").toString().isEmpty())
            return Reply::detail(400, QStringLiteral("Dati della prenotazione incompleti"));
        if (!p->offers.contains(body.value("kind").toString())) return Reply::detail(400, QStringLiteral("Tipo di incontro non offerto"));
        const int from = tcMinutes(start);
        if (tcTaken(tcEventsOf(*book, *p, d), from, duration)) return Reply::detail(409, QStringLiteral("This time slot is not available"));
        const bool nutrition = body.value("kind").toString() == QLatin1String("nutrition");
        QString client;
        int i = 0;
        for (const char* name : kTeamClients)
            if (QStringLiteral("cl-%1").arg(++i) == body.value("client_id").toString()) client = tcU8(name);
        const QJsonObject event = tcEvent(QStringLiteral("bk-%1").arg(book->next++), d, from, std::min(from + duration, 1440), *p,
                                          nutrition ? "nutrition" : "pt",
                                          nutrition ? QStringLiteral("Consulenza nutrizionale") : QStringLiteral("Allenamento 1-on-1"), client,
                                          QJsonObject{{"client_name", client}, {"description", body.value("notes").toString()}});
        book->booked.append(event);
        return Reply::json(QJsonObject{{"ok", true}, {"appointment_id", event.value("id")}});
    });
}

}  // namespace fake

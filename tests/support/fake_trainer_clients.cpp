// The demo trainer's clients: the gym's members the trainer follows in the
// demo world, with their splits, the date each plan ends, the next workout,
// body data and how recently they trained (their last visit).
#include "support/fake_trainer_demo.h"

#include "support/fake_gym_world.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace fake::trainer_demo {

// Prints a moment as, for example, "5 mar 2024, 18:30". The explicit Italian locale keeps the
// month name Italian whatever the machine's settings, and the time is written in the zone the
// value already carries.
QString lastSeenText(const QDateTime& seen) {
    return QLocale(QLocale::Italian, QLocale::Italy).toString(seen, QStringLiteral("d MMM yyyy, HH:mm"));
}

namespace clients_detail {

QString dayText(const QDate& d) { return d.toString(Qt::ISODate); }

}  // namespace clients_detail

QList<DemoClientPerson> demoClientPeople(const WorldGym& g, const QString& trainerId) {
    QList<DemoClientPerson> out;
    // The member's own trainerId is tested again, so whatever else clientsOf may list, only people
    // assigned to this trainer are returned.
    for (const WorldMember* m : g.clientsOf(trainerId))
        if (m->trainerId == trainerId) out.append({m->id, m->firstName, m->lastName, m->female ? 'f' : 'm'});
    return out;
}

// Folds the gym's pipeline status into the three values a client row uses. "churning" becomes
// "inactive", and any status other than the two tested counts as "active".
QString clientStatusOf(const WorldGym& g, const WorldMember& m) {
    const QString pipeline = g.pipelineStatus(m);
    if (pipeline == QLatin1String("at_risk")) return QStringLiteral("at_risk");
    if (pipeline == QLatin1String("churning")) return QStringLiteral("inactive");
    return QStringLiteral("active");
}

QJsonObject demoClientRow(const WorldGym& g, const WorldMember& m, const DemoLibrary& library, const QDate& today) {
    namespace d = clients_detail;
    // via_link spreads a flag over the ranks by remainder: ranks 4, 10 and 16 get true, rank 5
    // gets false, and a negative rank is excluded first.
    QJsonObject c{{"id", m.id},
                  {"name", m.name()},
                  {"status", clientStatusOf(g, m)},
                  {"is_private", m.privateProfile},
                  {"profile_picture", m.picture.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m.picture)},
                  {"trainer_id", m.trainerId},
                  {"via_link", m.trainerRank >= 0 && m.trainerRank % 6 == 4}};
    // The last session: the last visit to the gym.
    const QList<QDateTime> visits = g.visitsBetween(m, today.addDays(-365), today);
    // The last element is taken as the latest visit. Its date and time are rebuilt as UTC so the
    // clock time is printed unshifted. With no visit in the past 365 days the key stays absent.
    if (!visits.isEmpty()) c.insert("last_seen", lastSeenText(QDateTime(visits.last().date(), visits.last().time(), Qt::UTC)));
    if (m.body) {
        c.insert("weight", m.body->weightKg);
        c.insert("height_cm", m.body->heightCm);
    }
    // An index outside the library means no split, and then the row has no plan, date or next
    // workout keys.
    if (m.splitIndex >= 0 && m.splitIndex < library.splits.size()) {
        const QJsonObject split = library.splits.at(m.splitIndex);
        c.insert("plan", split.value("name"));
        c.insert("assigned_split", split.value("name"));
        c.insert("assigned_split_id", split.value("id"));
        c.insert("plan_start", d::dayText(m.programStart));
        c.insert("plan_expiry", d::dayText(m.programEnd));
        // The next training day of the split from tomorrow on.
        const QJsonObject schedule = split.value("schedule").toObject();
        // Schedule keys are weekday numbers, "1" for Monday to "7" for Sunday. On a Wednesday the
        // search starts at "4" and ends at "3", a week from today.
        for (int ahead = 1; ahead <= 7; ++ahead) {
            const QDate day = today.addDays(ahead);
            const QJsonValue entry = schedule.value(QString::number(day.dayOfWeek()));
            if (!entry.isObject()) continue;
            const QString workoutId = entry.toObject().value("workout_id").toString();
            for (const QJsonObject& w : library.workouts) {
                if (w.value("id").toString() != workoutId) continue;
                c.insert("next_workout_title", w.value("title"));
                c.insert("next_workout_date", d::dayText(day));
            }
            // The search ends at the first training day, even if its workout id matched nothing in
            // the library.
            break;
        }
    }
    return c;
}

QList<QJsonObject> demoClients(const WorldGym& g, const QString& trainerId, const DemoLibrary& library, const QDate& today) {
    QList<QJsonObject> out;
    for (const WorldMember* m : g.clientsOf(trainerId))
        if (m->trainerId == trainerId) out.append(demoClientRow(g, *m, library, today));
    return out;
}

// Copies a client row's assignment into the world member; an id unknown to the world is ignored.
// Split ids count from 1 and indexes from 0, so "ts-3" becomes 2. A missing or malformed date
// leaves the member's old one in place.
void writeBackClient(WorldGym& g, const QJsonObject& client) {
    WorldMember* m = g.member(client.value("id").toString());
    if (!m) return;
    const QString split = client.value("assigned_split_id").toString();
    if (split.startsWith(QLatin1String("ts-"))) m->splitIndex = split.mid(3).toInt() - 1;
    const QDate start = QDate::fromString(client.value("plan_start").toString(), Qt::ISODate);
    const QDate end = QDate::fromString(client.value("plan_expiry").toString(), Qt::ISODate);
    if (start.isValid()) m->programStart = start;
    if (end.isValid()) m->programEnd = end;
}

}  // namespace fake::trainer_demo

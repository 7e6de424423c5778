// The demo trainer's clients: 25 gym members with their splits, the date
// each plan ends, the next workout, body data and how recently they trained.
#include "support/fake_trainer_demo.h"

#include "support/fake_demo_client.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace fake::trainer_demo {

QString lastSeenText(const QDateTime& seen) {
    return QLocale(QLocale::Italian, QLocale::Italy).toString(seen, QStringLiteral("d MMM yyyy, HH:mm"));
}

namespace clients_detail {

struct Person {
    const char* id;
    const char* first;
    const char* last;
    char sex;  // 'f' or 'm'
};

// clang-format off
const QList<Person>& people() {
    static const QList<Person> table{
        {"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "Giulia", "Rossi", 'f'},  // demo.client
        {"g1-m1", "Sara", "Conti", 'f'}, {"g1-m2", "Luca", "Moretti", 'm'},
        {"tc-04", "Chiara", "Galli", 'f'}, {"tc-05", "Matteo", "Esposito", 'm'}, {"tc-06", "Federica", "Colombo", 'f'},
        {"tc-07", "Andrea", "Marino", 'm'}, {"tc-08", "Martina", "Greco", 'f'}, {"tc-09", "Davide", "Bruno", 'm'},
        {"tc-10", "Elena", "Gallo", 'f'}, {"tc-11", "Simone", "Costa", 'm'}, {"tc-12", "Valentina", "Fontana", 'f'},
        {"tc-13", "Lorenzo", "Caruso", 'm'}, {"tc-14", "Alessia", "Mancini", 'f'}, {"tc-15", "Riccardo", "Lombardi", 'm'},
        {"tc-16", "Beatrice", "Barbieri", 'f'}, {"tc-17", "Francesco", "Rinaldi", 'm'}, {"tc-18", "Ilaria", "Leone", 'f'},
        {"tc-19", "Tommaso", "Longo", 'm'}, {"tc-20", "Noemi", "Gentile", 'f'}, {"tc-21", "Gabriele", "Martinelli", 'm'},
        {"tc-22", "Camilla", "Vitale", 'f'}, {"tc-23", "Stefano", "Serra", 'm'}, {"tc-24", "Aurora", "Ferri", 'f'},
        {"tc-25", "Nicola", "De Luca", 'm'},
    };
    return table;
}
// clang-format on

QString dayText(const QDate& d) { return d.toString(Qt::ISODate); }

}  // namespace clients_detail

QList<DemoClientPerson> demoClientPeople() {
    QList<DemoClientPerson> out;
    for (const clients_detail::Person& p : clients_detail::people())
        out.append({QString::fromLatin1(p.id), QString::fromUtf8(p.first), QString::fromUtf8(p.last), p.sex});
    return out;
}

QList<QJsonObject> demoClients(const DemoLibrary& library, const QDate& today) {
    namespace d = clients_detail;
    DemoRng rng(1702);
    QList<QJsonObject> out;
    const QList<d::Person>& people = d::people();
    for (int i = 0; i < people.size(); ++i) {
        const d::Person& p = people[i];
        const QString name = QString::fromUtf8(p.first) + QLatin1Char(' ') + QString::fromUtf8(p.last);
        const bool female = p.sex == 'f';
        // How long ago the client last trained: most this week, a few drifting away.
        const int idleDays = i % 9 == 7 ? rng.between(12, 30) : (i % 11 == 10 ? rng.between(40, 75) : rng.between(0, 5));
        const QString status = idleDays > 35 ? QStringLiteral("inactive")
                               : idleDays > 10 ? QStringLiteral("at_risk")
                                               : QStringLiteral("active");
        const QDateTime seen(today.addDays(-idleDays), QTime(7 + rng.below(14), rng.below(4) * 15), Qt::UTC);

        QJsonObject c{{"id", QString::fromLatin1(p.id)},
                      {"name", name},
                      {"status", status},
                      {"last_seen", lastSeenText(seen)},
                      {"is_private", i % 8 == 5},
                      {"profile_picture", QJsonValue::Null},
                      {"weight", female ? 52 + rng.between(0, 22) + rng.below(10) / 10.0 : 68 + rng.between(0, 27) + rng.below(10) / 10.0},
                      {"height_cm", female ? rng.between(156, 176) : rng.between(168, 192)},
                      {"trainer_id", kTrainerId},
                      {"via_link", i % 6 == 4}};
        // The demo member's own record: what her home shows.
        if (c.value("id").toString() == demo_client::kId) {
            c.insert("weight", demo_client::kWeightKg);
            c.insert("height_cm", demo_client::kHeightCm);
        }
        // Three clients wait for a plan.
        if (i % 10 != 9 && i != 22) {
            const QJsonObject split = library.splits.at((i * 7) % library.splits.size());
            const int weeks = 6 + (i % 3) * 3;
            const QDate start = today.addDays(-(i * 5 % 70));
            const QDate expiry = start.addDays(7 * weeks);
            c.insert("plan", split.value("name"));
            c.insert("assigned_split", split.value("name"));
            c.insert("assigned_split_id", split.value("id"));
            c.insert("plan_start", d::dayText(start));
            c.insert("plan_expiry", d::dayText(expiry));
            // The next training day of the split from tomorrow on.
            const QJsonObject schedule = split.value("schedule").toObject();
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
                break;
            }
        }
        out.append(c);
    }
    return out;
}

}  // namespace fake::trainer_demo

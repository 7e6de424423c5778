/*
 * Answers the requests of a trainer's client panel on a fake gym: workout log, plan, progress,
 * notes, assessments and shares with colleagues. Most routes go through one wrapper, which finds
 * the trainer's data, resolves the client, fills in that client's starting notes and assessments
 * on first contact and then calls the route's handler. Progress data is computed anew on each
 * request from the gym world and from random numbers seeded with the client id, so it repeats for
 * the same client and day. Changes are kept in one PanelState shared by the routes, and routes
 * that address a note or assessment by its own id search that state directly.
 */
#include "support/fake_trainer_client_panel.h"

#include "core/wall_clock.h"
#include "support/fake_gym_world.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <memory>

namespace fake {

namespace trainer_demo {

// Lists the trainers of the gym except the given one, in team order. That order has an effect:
// seed shares some clients with the last entry of this list.
QList<QJsonObject> demoColleagues(const WorldGym& g, const QString& trainerId) {
    QList<QJsonObject> out;
    for (const WorldStaff& t : g.team) {
        if (t.role != QLatin1String("trainer") || t.id == trainerId) continue;
        // A missing picture is sent as an explicit null and not as an empty string, so the key is
        // present in either case.
        out.append(QJsonObject{{"id", t.id}, {"username", t.name()},
                               {"profile_picture", t.picture.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t.picture)}});
    }
    return out;
}

// Walks the same colleagues as demoColleagues and collects their clients, grouped by trainer in
// team order. The trainer's own clients are left out, because the own id is skipped in the outer
// loop.
QList<QJsonObject> colleagueClients(const WorldGym& g, const QString& trainerId, const DemoLibrary& library, const QDate& today) {
    QList<QJsonObject> out;
    for (const WorldStaff& t : g.team) {
        if (t.role != QLatin1String("trainer") || t.id == trainerId) continue;
        for (const WorldMember* m : g.clientsOf(t.id)) {
            // Keeps a member just under the trainer named in trainerId, so that nobody is listed
            // twice if clientsOf answers more widely than that.
            if (m->trainerId != t.id) continue;
            QJsonObject c = demoClientRow(g, *m, library, today);
            c.insert("gym_name", g.gymName);
            out.append(c);
        }
    }
    return out;
}

// Three fixed rows whose shapes differ on purpose of use: the full name sits under name,
// client_name or member_name, and one offering title is null. The keys client_id and
// client_username are in all three, and clientOf relies on these two.
QList<QJsonObject> directHireRows() {
    return {QJsonObject{{"client_id", "tc-07"}, {"client_username", "andrea.marino"}, {"name", "Andrea Marino"},
                        {"offering_title", "Coaching online 12 settimane"}},
            QJsonObject{{"client_id", "dh-01"}, {"client_username", "pietro.sanna"}, {"client_name", "Pietro Sanna"},
                        {"offering_title", "Pacchetto 10 sedute"}},
            QJsonObject{{"client_id", "dh-02"}, {"client_username", "laura.pellegrini"}, {"member_name", "Laura Pellegrini"},
                        {"offering_title", QJsonValue::Null}}};
}

}  // namespace trainer_demo

namespace client_panel_routes {

using namespace trainer_demo;

// What a trainer changes for the run: notes, assessments, shares.
struct PanelState {
    QHash<QString, QList<QJsonObject>> notes;        // client id → newest first
    QHash<QString, QList<QJsonObject>> assessments;  // client id → newest first
    // A set, so sharing a client twice with the same colleague leaves one entry; its order is not
    // defined.
    QHash<QString, QSet<QString>> shares;            // client id → colleague ids
    // Clients whose starting data has been made. An empty notes list could not stand in for this,
    // because a client may start without notes or have them all deleted, and would then be filled
    // again.
    QSet<QString> seeded;
    // One counter for notes and assessments of all clients. Two notes and one assessment become
    // cn-1, cn-2 and as-3, so a number is not reused and a bare id is enough to find an item.
    int nextId = 1;
};
using PanelPtr = std::shared_ptr<PanelState>;

// An FNV-1a hash over the UTF-16 units of the text, with unsigned overflow wrapping as the
// algorithm needs. It gives the same number in every run, whereas qHash may be seeded per process
// and would make the demo data vary. An empty text gives the starting constant.
quint32 seedOf(const QString& id) {
    quint32 h = 2166136261u;
    for (const QChar ch : id) h = (h ^ ch.unicode()) * 16777619u;
    return h;
}

// A client the trainer may open: one of the own clients, a colleague's
// (seen with the whole gym) or one who hired the trainer directly.
std::optional<QJsonObject> clientOf(const TrainerPlans& p, const QString& id) {
    // Sources are tried in a fixed order, and the first hit wins: own clients, then gym members,
    // then direct hires. A client found among the own ones therefore gets that row even if listed
    // as a direct hire too. A member counts if a trainer is assigned, that trainer is on the staff
    // and the member has not left.
    for (const QJsonObject& c : *p.clients)
        if (c.value("id").toString() == id) return c;
    // A colleague's client (seen with the whole gym).
    if (const WorldMember* m = p.gym->member(id))
        if (!m->trainerId.isEmpty() && p.gym->staff(m->trainerId) && !m->left)
            return demoClientRow(*p.gym, *m, *p.library, core::currentDate());
    // A direct hire gets a small row made here, with the username as name. It has no
    // assigned_split_id, so assignedSplit answers null and upcoming an empty list; weight and
    // height are present because the assessments made by seed read them.
    for (const QJsonObject& r : directHireRows())
        if (r.value("client_id").toString() == id)
            return QJsonObject{{"id", id}, {"name", r.value("client_username")}, {"weight", 72}, {"height_cm", 174}};
    return std::nullopt;
}

// Returns a pointer into the list, or null if no id matches. The pointer holds as long as the list
// lives and is not changed, so a temporary list must not be passed in. With equal ids the first
// object wins.
const QJsonObject* findIn(const QList<QJsonObject>& list, const QString& id) {
    for (const QJsonObject& o : list)
        if (o.value("id").toString() == id) return &o;
    return nullptr;
}

// The planned exercises of a workout: its exercises and the items of its supersets and circuits.
QJsonArray plannedExercises(const QJsonObject& workout) {
    QJsonArray out;
    for (const QJsonValue& b : workout.value("exercises").toArray()) {
        const QJsonObject block = b.toObject();
        // A block with items is a superset or circuit and is replaced by its items; a block
        // without them counts as an exercise itself. Both cases end up in parts, so the code below
        // need not tell them apart.
        const QJsonArray items = block.value("items").toArray();
        QList<QJsonValue> parts;
        if (items.isEmpty()) parts.append(b);
        for (const QJsonValue& item : items) parts.append(item);
        for (const QJsonValue& part : parts) {
            const QJsonObject e = part.toObject();
            if (e.value("name").toString().isEmpty()) continue;
            // An item's own number of sets wins, else the block's is used: a circuit with 3 sets
            // whose items name none gives 3 for each item. For a plain exercise the block and the
            // part are the same object, so the fallback changes nothing.
            QJsonObject row{{"name", e.value("name")}, {"sets", e.value("sets").isDouble() ? e.value("sets") : block.value("sets")},
                            {"reps", e.value("reps")}};
            // The key is left out when no number is given, so a missing rest is not confused with
            // a rest of 0.
            if (e.value("rest").isDouble()) row.insert("rest", e.value("rest"));
            out.append(row);
        }
    }
    return out;
}

// Null means either no assigned split or an id the library does not know, and callers treat both
// as no plan. The test for an empty id keeps findIn from matching an object that has no id.
const QJsonObject* splitOf(const TrainerPlans& p, const QJsonObject& client) {
    const QString id = client.value("assigned_split_id").toString();
    return id.isEmpty() ? nullptr : findIn(p.library->splits, id);
}

// Turns the split's schedule into a full week of seven entries, Monday first, so the reader need
// not fill gaps. A schedule with just key "1" gives one training day and six rest days.
QJsonValue assignedSplit(const TrainerPlans& p, const QJsonObject& client) {
    const QJsonObject* split = splitOf(p, client);
    if (!split) return QJsonValue::Null;
    static const char* const labels[] = {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"};
    static const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const QJsonObject schedule = split->value("schedule").toObject();
    QJsonArray days;
    // Schedule keys are the texts "1" to "7" with Monday as 1, the numbering of QDate::dayOfWeek,
    // while the name arrays start at 0; hence d - 1.
    for (int d = 1; d <= 7; ++d) {
        const QJsonValue entry = schedule.value(QString::number(d));
        QJsonObject day{{"day_name", names[d - 1]}, {"day_label", labels[d - 1]}};
        const QJsonObject* workout = entry.isObject() ? findIn(p.library->workouts, entry.toObject().value("workout_id").toString()) : nullptr;
        // A day without an entry and a day whose workout is not in the library both become rest
        // days, so an outdated workout id does not break the week.
        if (!workout) {
            day.insert("is_rest", true);
        } else {
            day.insert("is_rest", false);
            day.insert("workout_title", workout->value("title"));
            day.insert("exercises", plannedExercises(*workout));
        }
        days.append(day);
    }
    // The expiry comes from the client, not from the split, because the same split can be assigned
    // to several clients with different end dates.
    return QJsonObject{{"id", split->value("id")}, {"name", split->value("name")},
                       {"expiry_date", client.value("plan_expiry")}, {"days", days}};
}

// The last 30 logged workouts, newest first: the split's training days as
// they came round, loads rising a little week by week, plus the cardio and
// core work every client adds.
QJsonArray workoutLog(const TrainerPlans& p, const QJsonObject& client) {
    const QDate today = core::currentDate();
    // Seeded from the client id, so a client gets the same repetitions on each request. The values
    // depend on the order of the draws: one more draw inside the loop would change the numbers
    // that follow it.
    DemoRng rng(seedOf(client.value("id").toString()));
    const QJsonObject* split = splitOf(p, client);
    // Filled in the key order of the schedule, which QJsonObject keeps sorted, so Monday's workout
    // comes first. Entries that are no object or name an unknown workout are passed over.
    QList<const QJsonObject*> workouts;
    if (split)
        for (const QJsonValue& entry : split->value("schedule").toObject())
            if (entry.isObject())
                if (const QJsonObject* w = findIn(p.library->workouts, entry.toObject().value("workout_id").toString())) workouts.append(w);
    const WorldMember* member = p.gym->member(client.value("id").toString());
    const bool female = member ? member->female : client.value("weight").toDouble() < 68;
    // The sessions are the member's visits to the gym, the newest first.
    QList<QDateTime> visits = member ? p.gym->visitsBetween(*member, today.addDays(-365), today) : QList<QDateTime>();
    // The loop below takes index 0 as the latest visit, both for the cut at 30 and for the
    // rotation, so the visits are turned round. A client who is no gym member has no visits and
    // gets an empty log.
    std::reverse(visits.begin(), visits.end());
    QJsonArray out;
    for (int n = 0; n < 30 && n < visits.size(); ++n) {
        const QDate day = visits.at(n).date();
        QJsonArray exercises;
        const int age = int(day.daysTo(today));
        // Loads shrink with the age of the session: factor 1.0 today and 0.9 forty days ago.
        // Visits go back 365 days at most, so dividing by 400 keeps the factor above zero.
        const double progress = 1.0 - age / 400.0;
        if (!workouts.isEmpty()) {
            // Workouts rotate by visit and not by weekday: with three of them, visits 0, 1 and 2
            // take one each and visit 3 starts again with the first.
            const QJsonObject& w = *workouts.at(n % workouts.size());
            int k = 0;
            for (const QJsonValue& pe : plannedExercises(w)) {
                if (k++ >= 5) break;
                const QJsonObject planned = pe.toObject();
                // The base load hangs on the exercise name, so the same exercise has the same base
                // in each session and its progress can be compared. The hash adds 0 to 39, giving
                // 18 to 57 or 32 to 71 kg.
                const double base = (female ? 18 : 32) + (seedOf(planned.value("name").toString()) % 40);
                const int sets = planned.value("sets").isDouble() ? planned.value("sets").toInt() : 3;
                QJsonArray rows;
                for (int s = 1; s <= std::clamp(sets, 1, 5); ++s) {
                    // From the third set on 2.5 kg are added, and the result is rounded to half
                    // kilos by doubling, rounding and halving. A base of 47 twenty days ago gives
                    // 44.65, which becomes 44.5; set 3 gives 47.15 and becomes 47.
                    const double kg = std::round((base * progress + (s > 2 ? 2.5 : 0)) * 2) / 2;
                    rows.append(QJsonObject{{"set_number", s}, {"weight", kg}, {"reps", 6 + rng.below(7)}});
                }
                exercises.append(QJsonObject{{"exercise_name", planned.value("name")}, {"metric_type", "weight_reps"}, {"sets", rows}});
            }
        }
        // Adds one more exercise to each session, in turn with a different metric_type, so the log
        // contains metrics beyond weight and repetitions. It also means that a member without a
        // split still gets sessions that are not empty.
        switch (n % 4) {
            case 0:
                exercises.append(QJsonObject{{"exercise_name", "Tapis roulant"}, {"metric_type", "duration_distance"},
                                             {"sets", QJsonArray{QJsonObject{{"set_number", 1}, {"duration", 20 + rng.below(11)},
                                                                             {"distance", 2.5 + rng.below(20) / 10.0}}}}});
                break;
            case 1:
                exercises.append(QJsonObject{{"exercise_name", "Plank"}, {"metric_type", "duration"},
                                             {"sets", QJsonArray{QJsonObject{{"set_number", 1}, {"duration", 2}},
                                                                 QJsonObject{{"set_number", 2}, {"duration", 1.5}}}}});
                break;
            case 2:
                exercises.append(QJsonObject{{"exercise_name", "Vogatore"}, {"metric_type", "distance"},
                                             {"sets", QJsonArray{QJsonObject{{"set_number", 1}, {"distance", 2.0}}}}});
                break;
            default:
                exercises.append(QJsonObject{{"exercise_name", "Farmer walk"}, {"metric_type", "weight"},
                                             {"sets", QJsonArray{QJsonObject{{"set_number", 1}, {"weight", female ? 16 : 28}},
                                                                 QJsonObject{{"set_number", 2}, {"weight", female ? 16 : 28}}}}});
        }
        // The visit's date and clock time are kept as they are and marked as UTC, which makes the
        // ISO text end in Z.
        out.append(QJsonObject{{"date", QDateTime(day, visits.at(n).time(), Qt::UTC).toString(Qt::ISODate)}, {"exercises", exercises}});
    }
    return out;
}

// Lists the training days of the coming period, with today as the first of the days counted. Rest
// days and entries with an unknown workout are left out, so the list is usually shorter than days.
QJsonArray upcoming(const TrainerPlans& p, const QJsonObject& client, int days) {
    QJsonArray out;
    const QJsonObject* split = splitOf(p, client);
    if (!split) return out;
    const QDate today = core::currentDate();
    const QDate expiry = QDate::fromString(client.value("plan_expiry").toString(), Qt::ISODate);
    const QJsonObject schedule = split->value("schedule").toObject();
    for (int i = 0; i < days; ++i) {
        const QDate d = today.addDays(i);
        // Dates rise, so the first one past the expiry ends the loop; the expiry day itself still
        // counts. With a missing or unreadable expiry the plan runs on for the full period.
        if (expiry.isValid() && d > expiry) break;
        const QJsonValue entry = schedule.value(QString::number(d.dayOfWeek()));
        if (!entry.isObject()) continue;
        const QJsonObject* w = findIn(p.library->workouts, entry.toObject().value("workout_id").toString());
        if (!w) continue;
        // Today alone can be completed, decided by whether the client's hash is even, so the
        // answer does not flip between requests.
        out.append(QJsonObject{{"date", d.toString(Qt::ISODate)}, {"title", w->value("title")}, {"completed", i == 0 && seedOf(client.value("id").toString()) % 2 == 0}});
    }
    return out;
}

// The member's weigh-ins of the last four weeks and goal, as the member's own progress reads them.
QJsonObject weightHistory(const TrainerPlans& p, const QJsonObject& client) {
    const QDate today = core::currentDate();
    const WorldMember* m = p.gym->member(client.value("id").toString());
    // Clients outside the gym and members without body data get the same two keys with an empty
    // list and a null goal.
    if (!m || !m->body) return {{"data", QJsonArray()}, {"goal_weight", QJsonValue::Null}};
    QJsonArray data;
    for (int i = 0; i < 10; ++i) {
        // Counts down from 27 days ago in steps of three and reaches 0 at the tenth point, so the
        // list runs from oldest to newest and ends today.
        const int ago = 27 - i * 3;
        data.append(QJsonObject{{"date", today.addDays(-ago).toString(Qt::ISODate)}, {"weight", m->body->weightOn(ago)}});
    }
    return {{"data", data}, {"goal_weight", m->body->goalKg}};
}

QJsonObject strengthProgress(const QJsonObject& client) {
    const QDate today = core::currentDate();
    // The extra constant gives this method another random sequence than workoutLog, which uses the
    // plain hash. One generator serves the three categories in turn, so their order affects the
    // values.
    DemoRng rng(seedOf(client.value("id").toString()) ^ 0xf0);
    QJsonObject categories;
    for (const char* key : {"upper_body", "lower_body", "cardio"}) {
        QJsonArray data;
        double v = 40 + rng.below(30);
        for (int i = 0; i < 8; ++i) {
            v += rng.below(7) - 1;
            // Eight weekly points from 49 days ago to today. The cardio series, recognised by its
            // first letter, has a null at the fourth point, 28 days ago, which gives the reader a
            // gap to handle; v still moves on in that week.
            data.append(QJsonObject{{"date", today.addDays(-49 + i * 7).toString(Qt::ISODate)},
                                    {"strength", i == 3 && key[0] == 'c' ? QJsonValue(QJsonValue::Null) : QJsonValue(v)}});
        }
        // The progress figure is drawn separately and is not worked out from the points in data.
        categories.insert(key, QJsonObject{{"progress", rng.below(25) - 4}, {"data", data}});
    }
    return {{"categories", categories}, {"goals", QJsonObject{{"upper", "Panca 80 kg"}, {"lower", "Squat 100 kg"}}}};
}

QJsonObject dietConsistency(const QJsonObject& client) {
    const QDate today = core::currentDate();
    DemoRng rng(seedOf(client.value("id").toString()) ^ 0xd1e7);
    QJsonArray data;
    int total = 0, sum = 0, streak = 0;
    for (int i = 0; i < 30; ++i) {
        const bool tracked = rng.chance(80);
        // Drawn before looking at tracked, so each day uses the same draws and an untracked day
        // does not shift the scores of later days.
        const int score = 45 + rng.below(56);
        data.append(QJsonObject{{"date", today.addDays(-29 + i).toString(Qt::ISODate)},
                                {"score", tracked ? QJsonValue(score) : QJsonValue(QJsonValue::Null)}});
        if (tracked) {
            ++total;
            sum += score;
            // Counts the tracked days with at least 60 that run up to today. A lower score or an
            // untracked day sets it back to 0: 70, untracked, 65, 80 ends as 2.
            streak = score >= 60 ? streak + 1 : 0;
        } else {
            streak = 0;
        }
    }
    // Untracked days count neither in the average nor in total_days. The average is an integer
    // division that drops the fraction, and the test of total avoids dividing by zero.
    return {{"data", data}, {"current_streak", streak}, {"average_score", total ? sum / total : 0}, {"total_days", total}};
}

QJsonObject weekStreak(const TrainerPlans& p, const QJsonObject& client) {
    const QDate today = core::currentDate();
    // Monday is day 1, so it stays put, while a Wednesday, day 3, goes back two days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QJsonObject* split = splitOf(p, client);
    const QJsonObject schedule = split ? split->value("schedule").toObject() : QJsonObject();
    static const char* const letters[] = {"L", "M", "M", "G", "V", "S", "D"};
    DemoRng rng(seedOf(client.value("id").toString()) ^ 0x57);
    QJsonArray days;
    int streak = 0;
    for (int i = 0; i < 7; ++i) {
        const QDate d = monday.addDays(i);
        const int total = schedule.value(QString::number(i + 1)).isObject() ? 1 : 0;
        const bool done = total > 0 && d <= today && rng.chance(75);
        if (done) ++streak;
        days.append(QJsonObject{{"day_name", letters[i]}, {"completed", done}, {"is_today", d == today}, {"total", total}});
    }
    // This week's days from the member's visits; the streak is the member's own.
    const WorldMember* m = p.gym->member(client.value("id").toString());
    Q_UNUSED(streak);
    if (m) {
        for (int i = 0; i < 7; ++i) {
            QJsonObject day = days.at(i).toObject();
            // For gym members real visits replace the drawn value, so a visit on a rest day shows
            // as completed with total 0. QJsonArray::at returns a copy, so the changed day has to
            // be put back with replace.
            day.insert("completed", p.gym->visitedOn(*m, monday.addDays(i)));
            days.replace(i, day);
        }
    }
    return {{"current_streak", m ? m->streak : 0}, {"days", days}};
}

QString stampAgo(qint64 minutes) {
    return core::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

// The notes and assessments a client starts the run with.
void seed(PanelState& s, const QJsonObject& client, const QList<QJsonObject>& colleagues) {
    const QString id = client.value("id").toString();
    if (s.seeded.contains(id)) return;
    // Marked at once, so later requests return early and do not add the starting data a second
    // time or undo what was changed since.
    s.seeded.insert(id);
    DemoRng rng(seedOf(id) ^ 0xa55e);
    static const char* const texts[] = {
        "Lamenta un leggero fastidio alla spalla destra sulle spinte sopra la testa: ridotto il carico.",
        "Ottima settimana, ha chiesto di aggiungere lavoro per i glutei.",
        "In vacanza dal 12 al 20: niente allenamenti in programma.",
        "Da ricontrollare la tecnica dello stacco, tende ad arrotondare la schiena.",
        "Vuole prepararsi per la mezza maratona di aprile.",
        "Dorme poco per lavoro: tenere i volumi moderati.",
    };
    const int notes = rng.below(5);
    // Texts are taken in a row from a start given by the hash, wrapping at the end of the array: a
    // start of 4 gives texts 4, 5, 0. The time step of 26 hours per note is larger than the random
    // 300 minutes, which keeps the list newest first.
    for (int i = 0; i < notes; ++i)
        s.notes[id].append(QJsonObject{{"id", QStringLiteral("cn-%1").arg(s.nextId++)}, {"title", "Nota"},
                                       {"content", QString::fromUtf8(texts[(seedOf(id) + i) % std::size(texts)])},
                                       {"updated_at", stampAgo(90 + i * (60 * 26) + rng.below(300))}});
    const int assessments = rng.below(3);
    const QDate today = core::currentDate();
    for (int i = 0; i < assessments; ++i) {
        // A later index is an older assessment, so the client weighed 1.5 kg more then; 70 becomes
        // 71.5. The default of 70 serves rows without a numeric weight.
        const double weight = client.value("weight").toDouble(70) + i * 1.5;
        QJsonObject data{
            {"dati_base", QJsonObject{{"altezza_cm", client.value("height_cm")}, {"peso_kg", std::round(weight * 10) / 10},
                                      {"frequenza_settimanale", i == 0 ? "3" : "2"}, {"tempo_disponibile_min", 60}}},
            {"tipologia_corporea", i == 0 ? "mesomorfo" : "endomorfo"},
            {"analisi_posturale", QJsonObject{{"flags", QJsonArray{"spalle_anteposte"}}, {"altro", ""}}},
            {"patologie", QJsonObject{{"flags", QJsonArray{}}, {"altro", ""}}},
            {"obiettivi", QJsonObject{{"flags", QJsonArray{"tonificazione", "forza"}}, {"altro", ""}}},
            {"anamnesi", QJsonObject{{"infortuni", "Distorsione caviglia sinistra nel 2021"}, {"interventi", ""}, {"sport", "Nuoto da ragazzo"}}},
            {"stile_di_vita", QJsonObject{{"sonno", "6_7"}, {"stress", "medio"}, {"lavoro", "sedentario"}, {"fumatore", false}}}};
        // The dates lie 20 and then 80 days back, so appending keeps the newest first.
        s.assessments[id].append(QJsonObject{{"id", QStringLiteral("as-%1").arg(s.nextId++)},
                                             {"date", today.addDays(-20 - 60 * i).toString(Qt::ISODate)}, {"data", data}});
    }
    // Some clients are already shared with the gym's last colleague in the list.
    if (rng.chance(30) && !colleagues.isEmpty()) s.shares[id].insert(colleagues.last().value("id").toString());
}

QJsonArray arrayOfList(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

// The route's client of the demo trainer, or the answer to give instead.
using Handler = std::function<Reply(const GymCall&, TrainerPlans&, const QJsonObject&)>;

}  // namespace client_panel_routes

void addTrainerClientPanelRoutes(FakeGym& gym, TrainerPlansOf plansOf) {
    using namespace client_panel_routes;
    // The handlers hold copies of this pointer, so the state lives as long as a route uses it.
    // Each call makes a new one, which keeps two gyms apart.
    const PanelPtr state = std::make_shared<PanelState>();
    // A per-client route: 404 for a client the demo trainer does not follow,
    // an empty answer of the route's shape for any other trainer.
    const auto perClient = [&gym, plansOf, state](const char* method, const QString& path, const QJsonValue& empty, Handler handler) {
        // The inner handler captures copies, because it runs long after perClient has returned.
        // The order inside matters: the client is resolved before seed needs its row, and seeding
        // precedes the handler, so even a first POST finds the starting notes in place.
        gym.route(method, path, [plansOf, state, empty, handler](const GymCall& call) {
            std::optional<TrainerPlans> p = plansOf(call);
            if (!p) return Reply::json(empty);
            const std::optional<QJsonObject> client = clientOf(*p, call.param("id"));
            if (!client) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
            seed(*state, *client, demoColleagues(*p->gym, call.account->userId));
            return handler(call, *p, *client);
        });
    };
    perClient("GET", "/api/trainer/client/:id/workout-log", QJsonArray(), [](const GymCall& call, TrainerPlans& p, const QJsonObject& c) {
        QJsonArray log = workoutLog(p, c);
        // The log is cut from its end, which drops the oldest sessions. A limit of 0, a negative
        // one or text that is no number leaves the log whole, at most 30 sessions.
        const int limit = call.request.queryValue("limit").value_or(QStringLiteral("30")).toInt();
        while (limit > 0 && log.size() > limit) log.removeLast();
        return Reply::json(log);
    });
    perClient("GET", "/api/trainer/client/:id/upcoming-workouts", QJsonArray(), [](const GymCall& call, TrainerPlans& p, const QJsonObject& c) {
        // Text that is no number counts as 0 and is raised to 1; large values stop at 90.
        const int days = std::clamp(call.request.queryValue("days").value_or(QStringLiteral("28")).toInt(), 1, 90);
        return Reply::json(upcoming(p, c, days));
    });
    perClient("GET", "/api/trainer/clients/:id/assigned-split", QJsonValue::Null,
              [](const GymCall&, TrainerPlans& p, const QJsonObject& c) { return Reply::json(assignedSplit(p, c)); });
    perClient("GET", "/api/trainer/client/:id/weight-history", QJsonObject{{"data", QJsonArray()}},
              [](const GymCall&, TrainerPlans& p, const QJsonObject& c) { return Reply::json(weightHistory(p, c)); });
    perClient("GET", "/api/trainer/client/:id/strength-progress", QJsonObject{{"categories", QJsonObject()}},
              [](const GymCall&, TrainerPlans&, const QJsonObject& c) { return Reply::json(strengthProgress(c)); });
    perClient("GET", "/api/trainer/client/:id/diet-consistency", QJsonObject{{"data", QJsonArray()}},
              [](const GymCall&, TrainerPlans&, const QJsonObject& c) { return Reply::json(dietConsistency(c)); });
    perClient("GET", "/api/trainer/client/:id/week-streak", QJsonObject{{"current_streak", 0}, {"days", QJsonArray()}},
              [](const GymCall&, TrainerPlans& p, const QJsonObject& c) { return Reply::json(weekStreak(p, c)); });

    // Notes.
    perClient("GET", "/api/trainer/client/:id/notes", QJsonArray(), [state](const GymCall&, TrainerPlans&, const QJsonObject& c) {
        return Reply::json(arrayOfList(state->notes.value(c.value("id").toString())));
    });
    perClient("POST", "/api/trainer/client/:id/notes", QJsonObject(), [state](const GymCall& call, TrainerPlans&, const QJsonObject& c) {
        const QJsonObject body = call.request.jsonObject();
        const QString content = body.value("content").toString().trimmed();
        // Text of blanks alone is refused too, because it was trimmed first. Refusal comes before
        // nextId is touched, so no number is used up.
        if (content.isEmpty()) return Reply::detail(422, QStringLiteral("Il testo della nota è obbligatorio"));
        const QJsonObject note{{"id", QStringLiteral("cn-%1").arg(state->nextId++)}, {"title", body.value("title")},
                               {"content", content}, {"updated_at", core::currentDateTimeUtc().toString(Qt::ISODate)}};
        // Put in front to keep the newest first order that seed sets up.
        state->notes[c.value("id").toString()].prepend(note);
        return Reply::json(note, 201);
    });
    gym.route("DELETE", "/api/trainer/notes/:id", [state](const GymCall& call) {
        // The path names no client, so the lists of all clients are searched. The loop holds
        // references, since removing from a copy would leave the state unchanged, and it returns
        // right after the removal, before the index is used again.
        for (QList<QJsonObject>& list : state->notes) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).value("id").toString() != call.param("id")) continue;
                list.removeAt(i);
                return Reply::json(QJsonObject{{"status", "deleted"}});
            }
        }
        return Reply::detail(404, QStringLiteral("Nota non trovata"));
    });

    // Assessments.
    perClient("GET", "/api/trainer/client/:id/assessments", QJsonArray(), [state](const GymCall&, TrainerPlans&, const QJsonObject& c) {
        return Reply::json(arrayOfList(state->assessments.value(c.value("id").toString())));
    });
    perClient("POST", "/api/trainer/client/:id/assessments", QJsonObject(), [state](const GymCall& call, TrainerPlans&, const QJsonObject& c) {
        const QJsonObject body = call.request.jsonObject();
        // The date must read as an ISO date, but it is stored as the text that was sent.
        if (!QDate::fromString(body.value("date").toString(), Qt::ISODate).isValid())
            return Reply::detail(422, QStringLiteral("Data non valida"));
        const QJsonObject a{{"id", QStringLiteral("as-%1").arg(state->nextId++)}, {"date", body.value("date")},
                            {"data", body.value("data").toObject()}};
        state->assessments[c.value("id").toString()].prepend(a);
        return Reply::json(a, 201);
    });
    gym.route("PUT", "/api/trainer/assessments/:id", [state](const GymCall& call) {
        for (QList<QJsonObject>& list : state->assessments) {
            for (QJsonObject& a : list) {
                if (a.value("id").toString() != call.param("id")) continue;
                // Replaces the whole data object and merges nothing; id and date stay. A body
                // without data leaves an empty object.
                a.insert("data", call.request.jsonObject().value("data").toObject());
                return Reply::json(a);
            }
        }
        return Reply::detail(404, QStringLiteral("Valutazione non trovata"));
    });
    gym.route("DELETE", "/api/trainer/assessments/:id", [state](const GymCall& call) {
        for (QList<QJsonObject>& list : state->assessments) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).value("id").toString() != call.param("id")) continue;
                list.removeAt(i);
                return Reply::empty();
            }
        }
        return Reply::detail(404, QStringLiteral("Valutazione non trovata"));
    });

    // Colleagues and shares.
    gym.route("GET", "/api/trainer/gym/colleagues", [plansOf](const GymCall& call) {
        const std::optional<TrainerPlans> p = plansOf(call);
        return Reply::json(p ? arrayOfList(demoColleagues(*p->gym, call.account->userId)) : QJsonArray());
    });
    perClient("GET", "/api/trainer/clients/:id/shares", QJsonArray(), [state](const GymCall&, TrainerPlans&, const QJsonObject& c) {
        QJsonArray out;
        for (const QString& t : state->shares.value(c.value("id").toString()))
            out.append(QJsonObject{{"trainer_id", t}, {"client_id", c.value("id")}});
        return Reply::json(out);
    });
    perClient("POST", "/api/trainer/clients/:id/shares", QJsonObject(), [state](const GymCall& call, TrainerPlans& p, const QJsonObject& c) {
        const QString trainer = call.request.jsonObject().value("trainer_id").toString();
        bool known = false;
        // Colleagues are the other trainers of the same gym, so the trainer's own id is answered
        // with 404 like an unknown one.
        for (const QJsonObject& col : demoColleagues(*p.gym, call.account->userId)) known = known || col.value("id").toString() == trainer;
        if (!known) return Reply::detail(404, QStringLiteral("Collega non trovato"));
        state->shares[c.value("id").toString()].insert(trainer);
        return Reply::json(QJsonObject{{"trainer_id", trainer}, {"client_id", c.value("id")}}, 201);
    });
    gym.route("DELETE", "/api/trainer/clients/:id/shares/:trainer", [state](const GymCall& call) {
        // Removing a share that does not exist changes nothing visible and gets the same empty
        // answer, so the call can be repeated.
        state->shares[call.param("id")].remove(call.param("trainer"));
        return Reply::empty();
    });

    gym.route("GET", "/api/trainer/direct-hire-clients", [plansOf](const GymCall& call) {
        // The plans are consulted just for whether they exist; the rows are the same for each
        // trainer who has them.
        return Reply::json(plansOf(call) ? arrayOfList(directHireRows()) : QJsonArray());
    });
}

}  // namespace fake

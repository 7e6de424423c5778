/*
 * Answers the fake gym's trainer requests for assigning workouts and splits, the overview,
 * importing an Evolution export and scanning a screenshot. A route first asks plansOf for the
 * caller's TrainerPlans, then passes it to a handler that reads and edits clients, library and
 * activity through its pointers. Handlers finish their checks before the first write, so a
 * rejected assignment or import leaves the data as it was. Assignments add to the activity list,
 * from which the overview later derives its weekly count and recent entries. Import and scan share
 * the name matching against the catalogue, and scans are counted separately in a map owned by the
 * routes.
 */
#include "support/fake_trainer_plans.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_wire.h"
#include "utils/evolution_xml.h"
#include "support/stable_hash.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace fake {

namespace plan_routes {

using namespace trainer_demo;

// Returns the position instead of the object, so callers can edit the entry in place; -1 means not
// found. An empty id would match an entry that has no text id, which is why callers rule out empty
// ids first.
qsizetype findById(const QList<QJsonObject>& list, const QString& id) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).value("id").toString() == id) return i;
    return -1;
}

// Accepts ids sent as numbers or as text: 12 and "12" both become "12". A missing, null or
// otherwise typed value becomes an empty string, which the handlers treat as not given.
QString idText(const QJsonValue& v) {
    if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    return v.toString();
}

QString today() { return core::currentDate().toString(Qt::ISODate); }

// Puts new entries in front, an order overview() relies on when it takes the first ones as the
// most recent. kind is an internal mark for counting and is taken out again before the entry is
// shown.
void logActivity(TrainerPlans& p, const QString& client, const QString& verb, const QString& plan, const char* kind) {
    if (!p.activity) return;
    p.activity->prepend(QJsonObject{{"client_name", client}, {"verb", verb}, {"workout_name", plan},
                                    {"at", core::currentDateTimeUtc().toString(Qt::ISODate)}, {"kind", kind}});
}

// The first training day of a split schedule from `from` on (days keyed 1 = Monday).
void setNextWorkout(QJsonObject& client, const QJsonObject& split, const QList<QJsonObject>& workouts, const QDate& from) {
    // The search covers seven days including `from`, so each weekday comes up once. For a split
    // with sessions on Monday, Tuesday, Thursday and Friday, a start on Wednesday finds key "3" at
    // rest and settles on Thursday, key "4".
    const QJsonObject schedule = split.value("schedule").toObject();
    for (int ahead = 0; ahead < 7; ++ahead) {
        const QDate day = from.addDays(ahead);
        const QJsonValue entry = schedule.value(QString::number(day.dayOfWeek()));
        // A day may hold an object with a workout_id or a bare string, which is either an id or
        // "rest". Both forms are reduced to one string here.
        const QString workoutId = entry.isObject() ? entry.toObject().value("workout_id").toString() : entry.toString();
        if (workoutId.isEmpty() || workoutId == QLatin1String("rest")) continue;
        const qsizetype w = findById(workouts, workoutId);
        // A day whose workout is no longer in the library is passed over in favour of a later one.
        // If no day qualifies, the client is left unchanged, so the caller has to clear old values
        // itself.
        if (w < 0) continue;
        client.insert("next_workout_title", workouts.at(w).value("title"));
        client.insert("next_workout_date", day.toString(Qt::ISODate));
        return;
    }
}

// Records a single workout for a client. No schedule is stored: the effect is a possible new next
// workout plus an activity entry.
Reply assignWorkout(const GymCall& call, TrainerPlans& p) {
    const QJsonObject body = call.request.jsonObject();
    const QString clientId = idText(body.value("client_id"));
    const QString workoutId = idText(body.value("workout_id"));
    if (clientId.isEmpty() || workoutId.isEmpty()) return Reply::detail(422, QStringLiteral("Cliente e workout sono obbligatori"));
    // Leaving the date out means today, but a date that is present and can't be parsed is refused.
    // An explicit null counts as present and is therefore refused as well.
    const QDate date = body.contains("date") ? QDate::fromString(body.value("date").toString(), Qt::ISODate) : core::currentDate();
    if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
    const qsizetype c = findById(*p.clients, clientId);
    const qsizetype w = findById(p.library->workouts, workoutId);
    if (c < 0) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
    if (w < 0) return Reply::detail(404, QStringLiteral("Workout non trovato"));
    QJsonObject& client = (*p.clients)[c];
    const QString title = p.library->workouts.at(w).value("title").toString();
    const QDate next = QDate::fromString(client.value("next_workout_date").toString(), Qt::ISODate);
    // A past date is still logged and confirmed but doesn't touch the next workout. Say today is
    // the 5th and the next workout is on the 10th: one assigned for the 8th or the 10th replaces
    // it, one for the 12th doesn't.
    if (date >= core::currentDate() && (!next.isValid() || date <= next)) {
        client.insert("next_workout_title", title);
        client.insert("next_workout_date", date.toString(Qt::ISODate));
    }
    logActivity(p, client.value("name").toString(), QStringLiteral("ha ricevuto"), title, "assigned");
    // Comes last so that a listener finds both the client and the activity list already updated.
    // The callback is optional.
    if (p.changed) p.changed();
    return Reply::json(QJsonObject{{"status", "assigned"}, {"date", date.toString(Qt::ISODate)}});
}

// Replaces the client's plan as a whole: name, id, period and next workout are overwritten
// together, so nothing of an earlier split remains in these fields.
Reply assignSplit(const GymCall& call, TrainerPlans& p) {
    const QJsonObject body = call.request.jsonObject();
    const QString clientId = idText(body.value("client_id"));
    const QString splitId = idText(body.value("split_id"));
    if (clientId.isEmpty() || splitId.isEmpty()) return Reply::detail(422, QStringLiteral("Cliente e split sono obbligatori"));
    const QJsonValue weeksValue = body.value("duration_weeks");
    // A missing or non-numeric duration falls back to four weeks. Fractions are cut off before the
    // range check, so 2.9 counts as 2 while 0.5 becomes 0 and is refused.
    const int weeks = weeksValue.isDouble() ? int(weeksValue.toDouble()) : 4;
    if (weeks < 1 || weeks > 52) return Reply::detail(422, QStringLiteral("La durata va da 1 a 52 settimane"));
    const QDate start = body.contains("start_date") ? QDate::fromString(body.value("start_date").toString(), Qt::ISODate)
                                                    : core::currentDate();
    if (!start.isValid()) return Reply::detail(422, QStringLiteral("Data di inizio non valida"));
    const qsizetype c = findById(*p.clients, clientId);
    const qsizetype s = findById(p.library->splits, splitId);
    if (c < 0) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
    if (s < 0) return Reply::detail(404, QStringLiteral("Split non trovata"));
    const QJsonObject split = p.library->splits.at(s);
    QJsonObject& client = (*p.clients)[c];
    // The end is the last day of the plan, not the day after it, hence the - 1. Four weeks from
    // Monday 2 March 2026 add 27 days and end on Sunday 29 March.
    const QDate end = start.addDays(7 * weeks - 1);
    client.insert("plan", split.value("name"));
    client.insert("assigned_split", split.value("name"));
    client.insert("assigned_split_id", split.value("id"));
    client.insert("plan_start", start.toString(Qt::ISODate));
    client.insert("plan_expiry", end.toString(Qt::ISODate));
    // Cleared first because setNextWorkout() writes nothing when it finds no training day, and the
    // previous plan's workout would otherwise stay on show.
    client.remove("next_workout_title");
    client.remove("next_workout_date");
    // With a start in the past the search begins today, so the next workout can't lie behind the
    // current date. With a future start it begins on that day.
    setNextWorkout(client, split, p.library->workouts, std::max(start, core::currentDate()));
    logActivity(p, client.value("name").toString(), QStringLiteral("ha iniziato"), split.value("name").toString(), "assigned");
    if (p.changed) p.changed();
    return Reply::json(QJsonObject{{"status", "assigned"}, {"start_date", start.toString(Qt::ISODate)},
                                   {"end_date", end.toString(Qt::ISODate)}, {"duration_weeks", weeks}});
}

// Accepts a null p for a caller without plans and then returns the same fields filled with zeros
// and an empty list, so the reply keeps its shape.
QJsonObject overview(const TrainerPlans* p) {
    QJsonObject out = p ? p->libraryCounts : QJsonObject{{"total_workouts", 0}, {"total_splits", 0}, {"assigned_workouts", 0}};
    int active = 0;
    int assignedThisRun = 0;
    QJsonArray recent;
    if (p) {
        for (const QJsonObject& c : *p->clients)
            if (c.value("status") == QLatin1String("active")) ++active;
        // Runs through the whole list even after twelve entries have been collected, because the
        // assignment count must include the older ones too.
        for (const QJsonObject& a : *p->activity) {
            if (a.value("kind") == QLatin1String("assigned")) ++assignedThisRun;
            if (recent.size() < 12) {
                QJsonObject shown = a;
                shown.remove("kind");
                recent.append(shown);
            }
        }
    }
    out.insert("active_clients", active);
    out.insert("active_clients_total", p ? int(p->clients->size()) : 0);
    // Starts from a fixed 14 and grows with the assignments in the activity list: after two of
    // them the reply says 16. Entries from demoClientActivity() carry no kind and so don't count.
    out.insert("workouts_assigned_this_week", p ? 14 + assignedThisRun : 0);
    out.insert("hours_total_this_week", p ? 38.5 : 0);
    out.insert("completion_pct_avg", p ? 84.6 : 0);
    out.insert("recent_activity", recent);
    return out;
}

// ---- Evolution Fit import ----

QString folded(const QString& name) {
    QString out;
    for (const QChar ch : name.toLower())
        if (ch.isLetterOrNumber()) out.append(ch);
    return out;
}

// Drops words of one or two letters, so "Croci ai cavi" gives "croci" and "cavi". Otherwise small
// words such as "ai" or "di" would count as common ground between unrelated exercises.
QStringList words(const QString& name) {
    static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList out;
    for (const QString& w : name.toLower().split(split, Qt::SkipEmptyParts))
        if (w.size() > 2) out.append(w);
    return out;
}

// The catalogue exercise for an imported name: the same name; with AI also
// one that shares at least two words with it.
std::optional<QJsonObject> matchExercise(const QList<QJsonObject>& catalogue, const QString& name, bool useAi) {
    const QString key = folded(name);
    // Goes through the entire catalogue before the looser comparison starts, so an equal name wins
    // even when a merely similar one is listed earlier.
    for (const QJsonObject& e : catalogue)
        if (folded(e.value("name").toString()) == key) return e;
    if (!useAi) return std::nullopt;
    const QStringList mine = words(name);
    // Takes the first entry that reaches two words, not the one that shares the most, so catalogue
    // order decides between candidates. "Panca piana bilanciere" would match "Panca piana manubri"
    // through "panca" and "piana" if no equal name exists.
    for (const QJsonObject& e : catalogue) {
        int shared = 0;
        for (const QString& w : words(e.value("name").toString()))
            if (mine.contains(w)) ++shared;
        if (shared >= 2) return e;
    }
    return std::nullopt;
}

// Compares beginnings, so singular and plural forms such as "Principiante" and "Principianti" both
// work. An empty or unknown level counts as intermediate.
QString levelOf(const QString& level) {
    const QString l = level.toLower();
    if (l.startsWith(QLatin1String("princip"))) return QStringLiteral("beginner");
    if (l.startsWith(QLatin1String("avanz"))) return QStringLiteral("advanced");
    return QStringLiteral("intermediate");
}

// An empty result means that the workout goes into no folder, which is also what happens with an
// absent or unknown group_by. Missing goals and levels get a collective folder name instead, so
// those workouts stay grouped.
QString folderNameFor(const QString& groupBy, const EvolutionCard& card, const EvolutionSession& session) {
    if (groupBy == QLatin1String("scheda")) return card.name;
    if (groupBy == QLatin1String("obiettivo")) return card.goal.isEmpty() ? QStringLiteral("Senza obiettivo") : card.goal;
    if (groupBy == QLatin1String("livello")) return card.level.isEmpty() ? QStringLiteral("Senza livello") : card.level;
    if (groupBy == QLatin1String("prefix")) {
        // Prefers the part before " - ", so "Massa - Giorno A" goes to "Massa". Without that
        // separator the first word is used, and "Push A" goes to "Push".
        const qsizetype dash = session.name.indexOf(QStringLiteral(" - "));
        if (dash > 0) return session.name.left(dash).trimmed();
        return session.name.section(QLatin1Char(' '), 0, 0);
    }
    return {};
}

// Turns each session of the uploaded cards into a workout of its own, with the card supplying
// description, level and, where needed, the title.
Reply importEvolution(const GymCall& call, TrainerPlans& p) {
    QByteArray file;
    // If several parts are called "file", the last one is used.
    for (const FormPart& part : call.request.multipartParts())
        if (part.name == QLatin1String("file")) file = part.bytes;
    if (file.isEmpty()) return Reply::detail(422, QStringLiteral("Nessun file ricevuto"));
    // Checked before parsing, so an oversized upload is turned away without being read as XML.
    if (file.size() > kEvolutionXmlMaxBytes) return Reply::detail(413, QStringLiteral("File troppo grande"));
    const EvolutionExport read = readEvolutionExport(file);
    if (!read.ok()) return Reply::detail(422, read.errorText());
    // The query as a form: "+" is a blank.
    QHash<QString, QString> query;
    for (const auto& [key, value] : wire::parseQuery(wire::rawQuery(call.request.target), true)) query.insert(key, value);
    const QString prefix = query.value(QStringLiteral("only_prefix"));
    const QString groupBy = query.value(QStringLiteral("group_by"));
    // The two switches have opposite defaults: matching by shared words is on unless the query
    // says "false", whereas skipping existing titles needs an explicit "true".
    const bool useAi = query.value(QStringLiteral("use_ai")) != QLatin1String("false");
    const bool skipExisting = query.value(QStringLiteral("skip_existing")) == QLatin1String("true");
    int created = 0, skipped = 0, foldersCreated = 0, matched = 0, total = 0;
    QSet<QString> existing;
    for (const QJsonObject& w : p.library->workouts) existing.insert(w.value("title").toString().trimmed().toLower());
    for (const EvolutionCard& card : read.cards) {
        for (const EvolutionSession& session : card.sessions) {
            // The filter looks at the session's own name, so with a prefix set an unnamed session
            // drops out even if its card's name would fit. Filtered sessions don't count as
            // skipped.
            if (!prefix.isEmpty() && !session.name.startsWith(prefix, Qt::CaseInsensitive)) continue;
            const QString title = session.name.isEmpty() ? card.name : session.name;
            // Decided before the folder step, so a skipped session can't leave an empty new folder
            // behind.
            if (skipExisting && existing.contains(title.trimmed().toLower())) {
                ++skipped;
                continue;
            }
            QJsonArray folderIds;
            const QString folderName = folderNameFor(groupBy, card, session);
            if (!folderName.isEmpty()) {
                qsizetype at = -1;
                for (qsizetype i = 0; i < p.library->workoutFolders.size(); ++i) {
                    const QJsonObject& f = p.library->workoutFolders.at(i);
                    // Only top-level folders are candidates, and the name must match exactly.
                    // Grouping by goal, "Forza" joins the existing goal folder; grouping by level,
                    // "Principianti" gets a new one, as the demo's workout folders of that name
                    // are all subfolders.
                    if (f.value("parent_id").isNull() && f.value("name").toString() == folderName) at = i;
                }
                if (at < 0) {
                    p.library->workoutFolders.append(QJsonObject{{"id", p.newId("wf")}, {"name", folderName},
                                                                 {"parent_id", QJsonValue::Null}, {"workout_ids", QJsonArray()}});
                    at = p.library->workoutFolders.size() - 1;
                    ++foldersCreated;
                }
                folderIds.append(p.library->workoutFolders.at(at).value("id"));
            }
            const QString workoutId = p.newId("tw");
            QJsonArray exercises;
            int k = 0;
            for (const EvolutionExercise& e : session.exercises) {
                ++total;
                // Values absent from the export get defaults: 3 sets, 10 repetitions, 60 seconds
                // of rest. Block ids append a counter from 0 to the workout's id, for example
                // "-e0" and "-e1".
                QJsonObject block{{"kind", "exercise"}, {"id", QStringLiteral("%1-e%2").arg(workoutId).arg(k++)},
                                  {"name", e.name}, {"sets", e.sets.value_or(3)},
                                  {"reps", e.reps.isEmpty() ? QStringLiteral("10") : e.reps}, {"rest", e.restSeconds.value_or(60)}};
                // An exercise without a match is still imported under its own name; it just lacks
                // the link to the catalogue and the muscle group.
                if (const auto match = matchExercise(*p.catalogue, e.name, useAi)) {
                    ++matched;
                    block.insert("exercise_id", match->value("id"));
                    block.insert("muscle", match->value("muscle_group"));
                }
                if (!e.notes.isEmpty()) block.insert("notes", e.notes);
                exercises.append(block);
            }
            const QJsonObject workout{{"id", workoutId},
                                      {"title", title},
                                      {"description", card.name},
                                      {"duration", session.durationMinutes.value_or(60)},
                                      {"difficulty", levelOf(card.level)},
                                      {"exercises", exercises},
                                      {"folder_ids", folderIds},
                                      {"image_url", QJsonValue::Null},
                                      {"source", "evolution"},
                                      {"created_at", core::currentDateTimeUtc().toString(Qt::ISODate)},
                                      {"assigned_to", QJsonArray()},
                                      {"assigned_count", 0}};
            p.library->workouts.prepend(workout);
            // Membership is stored on both sides, folder_ids in the workout and workout_ids in the
            // folder, so the two must be updated together.
            for (QJsonObject& folder : p.library->workoutFolders) {
                if (!folderIds.contains(folder.value("id"))) continue;
                QJsonArray members = folder.value("workout_ids").toArray();
                members.append(workoutId);
                folder.insert("workout_ids", members);
            }
            // Lets skip_existing also catch a title that occurs twice within the same file: the
            // first session is created and the second skipped.
            existing.insert(title.trimmed().toLower());
            ++created;
        }
    }
    QJsonObject reply{{"created", created}, {"skipped", skipped}, {"folders_created", foldersCreated},
                      {"exercises_matched", matched}, {"exercises_total", total}};
    // Distinguishes filters that let nothing through from an import in which the sessions were
    // there already; the latter has a skipped count above zero.
    if (created == 0 && skipped == 0) reply.insert("message", QStringLiteral("Nessuna scheda corrisponde ai filtri scelti"));
    return Reply::json(reply);
}

// ---- Screenshot scan ----

struct ScanReading {
    const char* title;
    const char* difficulty;
    int minutes;
    QList<std::tuple<const char*, const char*, const char*, int>> exercises;  // name, sets, reps, rest
};

const QList<ScanReading>& scanReadings() {
    static const QList<ScanReading> table{
        {"Petto e Tricipiti", "Intermedio", 55,
         {{"Panca piana bilanciere", "4", "8", 120}, {"Spinte manubri inclinata", "3", "10", 90},
          {"Croci ai cavi", "3", "12-15", 60}, {"French press", "3", "10", 75}, {"Push down corda", "3", "12", 60}}},
        {"Gambe – Forza", "Avanzato", 70,
         {{"Squat bilanciere", "5", "5", 180}, {"Stacco rumeno", "4", "8", 120}, {"Affondi camminati", "3", "12", 90},
          {"Leg curl", "3", "12", 60}, {"Calf in piedi", "4", "15", 45}}},
        {"Total body principianti", "Principiante", 40,
         {{"Goblet squat", "3", "12", 60}, {"Lat machine avanti", "3", "12", 60}, {"Chest press", "3", "12", 60},
          {"Plank", "3", "30''", 45}, {"Cyclette", "1", "10 min", 0}}},
    };
    return table;
}

// Imitates image recognition without looking at the picture: the file name decides whether it
// shows a workout, and the bytes decide which reading comes back.
Reply scanScreenshot(const GymCall& call, const QList<QJsonObject>& catalogue, QHash<QString, int>& scansToday) {
    QString fileName;
    QByteArray bytes;
    for (const FormPart& part : call.request.multipartParts()) {
        if (part.name != QLatin1String("file")) continue;
        fileName = part.filename;
        bytes = part.bytes;
    }
    if (bytes.isEmpty()) return Reply::detail(422, QStringLiteral("Nessuna immagine ricevuta"));
    // The date in the key starts a new count every day without a reset step, and the user id keeps
    // one account's scans from using up another's.
    const QString key = call.account->userId + QLatin1Char('|') + today();
    if (scansToday.value(key) >= kDemoDailyScans)
        return Reply::detail(429, QStringLiteral("Hai raggiunto il limite giornaliero di scansioni")).withDelay(kDemoScanDelayMs);
    // Counted before the picture is judged, so a photo that shows no workout uses up a scan too.
    // An upload without bytes was refused earlier and costs nothing.
    scansToday[key] += 1;
    const QString lower = fileName.toLower();
    for (const char* word : {"selfie", "vacanza", "panorama", "gatto"})
        if (lower.contains(QLatin1String(word)))
            return Reply::json(QJsonObject{{"notes", "not_a_workout"}, {"exercises", QJsonArray()}}).withDelay(kDemoScanDelayMs);
    // The same image yields the same reading each time, which lets a test rely on the result. With
    // three readings, a hash of 7 leaves 1 and selects "Gambe – Forza".
    const ScanReading& reading = scanReadings().at(int(testsupport::stableHash(bytes) % scanReadings().size()));
    QJsonArray exercises;
    for (const auto& [name, sets, reps, rest] : reading.exercises) {
        QJsonObject e{{"name", QString::fromUtf8(name)}, {"sets", QString::fromLatin1(sets)}, {"reps", QString::fromUtf8(reps)},
                      {"rest_seconds", rest}};
        // The id is added just when the catalogue has a match, so a reader must allow for
        // exercises without one.
        if (const auto match = matchExercise(catalogue, QString::fromUtf8(name), true)) e.insert("matched_exercise_id", match->value("id"));
        exercises.append(e);
    }
    return Reply::json(QJsonObject{{"title", QString::fromUtf8(reading.title)}, {"duration_minutes", reading.minutes},
                                   {"difficulty", QString::fromLatin1(reading.difficulty)}, {"exercises", exercises}})
        .withDelay(kDemoScanDelayMs);
}

}  // namespace plan_routes

// Supplies a starting history, listed from newest to oldest like the entries that logActivity()
// later puts in front. Times are relative to the current time, so 1500 minutes places an event 25
// hours ago.
QList<QJsonObject> demoClientActivity(const QList<QJsonObject>& clients, const QList<QJsonObject>& workouts) {
    // Minutes ago, client, verb, workout.
    static const QList<std::tuple<int, int, const char*, int>> events{
        {4, 0, "ha completato", 3},     {38, 4, "ha completato", 11},  {95, 7, "ha iniziato", 20},
        {260, 2, "ha completato", 5},   {1500, 9, "ha saltato", 31},   {2950, 12, "ha completato", 44},
        {4400, 5, "ha aggiornato", 52}, {7300, 15, "ha completato", 60}, {12100, 1, "ha completato", 71},
    };
    QList<QJsonObject> out;
    // Besides having nothing to show, an empty list would make the modulo below divide by zero.
    if (clients.isEmpty() || workouts.isEmpty()) return out;
    const QDateTime now = core::currentDateTimeUtc();
    // The modulo fits the fixed numbers to lists of whatever length: with ten clients, number 12
    // refers to index 2.
    for (const auto& [minutes, client, verb, workout] : events)
        out.append(QJsonObject{{"client_name", clients.at(client % clients.size()).value("name")},
                               {"verb", QString::fromUtf8(verb)},
                               {"workout_name", workouts.at(workout % workouts.size()).value("title")},
                               {"at", now.addSecs(-60 * minutes).toString(Qt::ISODate)}});
    return out;
}

// Registers the five routes. The handlers outlive this call, so they capture plansOf by value and
// look up the plans afresh for each request.
void addTrainerPlanRoutes(FakeGym& gym, TrainerPlansOf plansOf) {
    using namespace plan_routes;
    // Held by the scan handler through a shared pointer, so the counts last from one request to
    // the next. A second gym gets its own map and starts from zero.
    auto scans = std::make_shared<QHash<QString, int>>();
    gym.route("POST", "/api/trainer/assign_workout", [plansOf](const GymCall& call) {
        std::optional<TrainerPlans> p = plansOf(call);
        if (!p) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        return assignWorkout(call, *p);
    });
    gym.route("POST", "/api/trainer/assign_split", [plansOf](const GymCall& call) {
        std::optional<TrainerPlans> p = plansOf(call);
        if (!p) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        return assignSplit(call, *p);
    });
    gym.route("GET", "/api/trainer/workouts-overview", [plansOf](const GymCall& call) {
        // A caller without plans gets a zeroed overview here rather than the 404 of the assignment
        // routes.
        const std::optional<TrainerPlans> p = plansOf(call);
        return Reply::json(overview(p ? &*p : nullptr));
    });
    gym.route("POST", "/api/trainer/workouts/import-evolution", [plansOf](const GymCall& call) {
        std::optional<TrainerPlans> p = plansOf(call);
        // Without plans there is no library to import into, so the upload isn't examined and the
        // reply reports zero workouts created.
        if (!p) return Reply::json(QJsonObject{{"created", 0}, {"skipped", 0}, {"folders_created", 0}});
        return importEvolution(call, *p);
    });
    gym.route("POST", "/api/trainer/workouts/scan-screenshot", [plansOf, scans](const GymCall& call) {
        const std::optional<TrainerPlans> p = plansOf(call);
        // Stands in for the catalogue when there are no plans. The scan then works as usual, daily
        // limit included, but its exercises carry no matched ids.
        static const QList<QJsonObject> none;
        return scanScreenshot(call, p ? *p->catalogue : none, *scans);
    });
}

}  // namespace fake

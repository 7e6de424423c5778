/*
 * Builds the workouts as plain JSON from small helpers and serves the routes that record finished
 * sessions and share exercises. The three completion routes check the body first and then go
 * through saveOnce, which keeps the body in its road's list and remembers the answer per key. The
 * record is shared between those routes and the caller of addWorkoutSessionRoutes, while the
 * shared exercises live in a State that only the routes hold.
 */
#include "support/fake_workout_session_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <memory>

namespace fake {

namespace session_demo {

// reps is text so that ranges and times fit as well ("12-15", "20 min"). Without a videoId the
// "video_id" key is left out, not set to null.
QJsonObject item(const char* name, const char* muscle, int sets, const char* reps, int rest, const char* videoId = nullptr) {
    QJsonObject o{{"name", QString::fromUtf8(name)},
                  {"muscle_group", QString::fromUtf8(muscle)},
                  {"sets", sets},
                  {"reps", QString::fromLatin1(reps)},
                  {"rest", rest}};
    if (videoId) o.insert("video_id", QString::fromLatin1(videoId));
    return o;
}

// Works on its own copy of the exercise. An empty list still writes the key, as an empty array.
QJsonObject withAlternatives(QJsonObject e, const QJsonArray& alternatives) {
    e.insert("alternatives", alternatives);
    return e;
}

QJsonObject alternative(const char* name, const char* muscle) {
    return {{"name", QString::fromUtf8(name)}, {"muscle", QString::fromUtf8(muscle)}, {"type", "weight_reps"},
            {"video_id", ""}, {"video_url", ""}};
}

// The shared exercises, filled by the first GET and changed by saves.
struct State {
    QList<QJsonObject> shared;
    bool sharedBuilt = false;
};

// Saves body in list unless its key was saved before; the answer, the same for every repeat.
Reply saveOnce(WorkoutCompletions& saved, const char* road, QList<QJsonObject>& list, const QJsonObject& body) {
    const QString key = body.value("idempotency_key").toString();
    // The road is part of the slot, so the same key "k1" on two roads ("solo|k1" and "coop|k1")
    // counts as two separate sessions.
    const QString slot = QString::fromLatin1(road) + QLatin1Char('|') + key;
    // A body without a key can't be recognised as a repeat: it is saved every time it arrives.
    if (!key.isEmpty()) {
        // Returns before the append, with the first "logged_at" and "date", even if the repeated
        // body differs.
        if (const auto first = saved.answers.constFind(slot); first != saved.answers.constEnd())
            return Reply::json(*first);
    }
    // "date" is echoed from the body; when the body has none, the key is missing from the answer
    // too.
    const QJsonObject answer{{"status", "ok"},
                             {"logged_at", core::currentDateTimeUtc().toString(Qt::ISODate)},
                             {"date", body.value("date")}};
    list.append(body);
    // Stored together with the append, so a remembered key always has its body in the list.
    if (!key.isEmpty()) saved.answers.insert(slot, answer);
    return Reply::json(answer);
}

}  // namespace session_demo

QJsonObject demoSessionWorkout() {
    using namespace session_demo;
    // The 4 sets here match the 4 entries the loop below puts in "performance".
    QJsonObject bench = item("Panca piana bilanciere", "petto", 4, "8", 120);
    QJsonArray benchPerf;
    for (int i = 0; i < 4; ++i) {
        QJsonObject set{{"reps", ""}, {"weight", ""}, {"duration", ""}, {"distance", ""}, {"completed", false}};
        // Only the last set is a dropset. Two of its stages are filled in (8 x 60, 6 x 45) and the
        // third is blank, so both states can be seen in one set.
        if (i == 3) {
            set.insert("is_dropset", true);
            set.insert("stages", QJsonArray{QJsonObject{{"reps", "8"}, {"weight", "60"}},
                                            QJsonObject{{"reps", "6"}, {"weight", "45"}},
                                            QJsonObject{{"reps", ""}, {"weight", ""}}});
        }
        benchPerf.append(set);
    }
    bench.insert("performance", benchPerf);
    bench.insert("note", QStringLiteral("Scapole addotte, piedi a terra"));
    bench = withAlternatives(bench, {alternative("Panca piana manubri", "petto"), alternative("Chest press", "petto")});
    // The items repeat the block's 4 sets; change both together to keep them consistent.
    const QJsonObject superset{{"kind", "superset"},
                               {"id", "ss-spalle"},
                               {"label", "Superset"},
                               {"sets", 4},
                               {"items", QJsonArray{item("Lento avanti manubri", "spalle", 4, "10", 90),
                                                    item("Alzate laterali", "spalle", 4, "12", 90),
                                                    item("Face pull ai cavi", "spalle", 4, "15", 90)}}};
    // Here the block counts "rounds", and each item's sets carry the same 3.
    const QJsonObject circuit{{"kind", "circuit"},
                              {"id", "cc-core"},
                              {"label", "Circuito"},
                              {"rounds", 3},
                              {"items", QJsonArray{item("Plank", "addominali", 3, "45", 60),
                                                   item("Crunch inverso", "addominali", 3, "15", 60)}}};
    // The length is given twice, as the text "20 min" in reps and as the number 20 in
    // "duration_min".
    QJsonObject cardio = item("Tapis roulant", "cardio", 1, "20 min", 0);
    cardio.insert("is_cardio", true);
    cardio.insert("duration_min", 20);
    // The second exercise has an empty list of alternatives, while the blocks after it have no
    // such key at all.
    const QJsonArray blocks{bench, withAlternatives(item("Spinte manubri inclinata", "petto", 3, "10", 90), {}),
                            superset,
                            item("Push down ai cavi", "tricipiti", 3, "12-15", 60), circuit, cardio};
    // "exercise_count" counts blocks: the superset and the circuit are one each, which makes 6
    // although they hold five exercises between them. Adding a block means raising it by hand.
    return {{"id", "w-push"},
            {"title", QStringLiteral("Spinta - Petto e spalle")},
            {"difficulty", "intermediate"},
            {"duration", "60 min"},
            {"image_url", QJsonValue::Null},
            {"exercises", blocks},
            {"exercise_count", 6}};
}

QJsonObject generatedSessionWorkout(int count) {
    static const char* const names[] = {"Panca piana", "Squat", "Rematore", "Lento avanti", "Curl manubri",
                                        "Affondi", "Lat machine", "Croci ai cavi", "Stacco rumeno", "Leg press"};
    QJsonArray blocks;
    for (int i = 0; i < count; ++i) {
        // The ten names repeat, and the number keeps them distinct: i = 10 gives "Panca piana 11".
        // The modulus must match the length of the array.
        const QString name = QString::fromLatin1(names[i % 10]) + QStringLiteral(" %1").arg(i + 1);
        blocks.append(QJsonObject{{"name", name}, {"muscle_group", "Petto"}, {"sets", 4}, {"reps", "10"}, {"rest", 90}});
    }
    // The id depends on the count alone, so two workouts of the same size share it. A count of
    // zero gives an empty exercise list.
    return {{"id", QStringLiteral("w-gen-%1").arg(count)}, {"title", QStringLiteral("Scheda lunga")}, {"exercises", blocks}};
}

std::shared_ptr<WorkoutCompletions> addWorkoutSessionRoutes(FakeGym& gym) {
    using namespace session_demo;
    auto state = std::make_shared<State>();
    auto saved = std::make_shared<WorkoutCompletions>();
    gym.route("POST", "/api/client/schedule/complete", [saved](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Refused before saveOnce, so the key stays unused and a corrected body with the same key
        // is still saved.
        if (!body.value("exercises").isArray()) return Reply::detail(422, QStringLiteral("exercises mancanti"));
        return saveOnce(*saved, "solo", saved->solo, body);
    });
    gym.route("POST", "/api/client/schedule/complete-coop", [saved](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // This road requires a partner and does not check "exercises".
        if (body.value("partner_id").toString().isEmpty()) return Reply::detail(422, QStringLiteral("partner_id mancante"));
        return saveOnce(*saved, "coop", saved->coop, body);
    });
    gym.route("POST", "/api/trainer/schedule/complete", [saved](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        if (!body.value("exercises").isArray()) return Reply::detail(422, QStringLiteral("exercises mancanti"));
        return saveOnce(*saved, "trainer", saved->trainer, body);
    });
    gym.route("POST", "/api/trainer/exercise-execution-report", [state](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // A description of blanks alone counts as missing. An accepted report is only acknowledged
        // with 201; its text is not kept.
        if (body.value("description").toString().trimmed().isEmpty())
            return Reply::detail(422, QStringLiteral("La descrizione è obbligatoria"));
        return Reply::json(QJsonObject{{"status", "received"}}, 201);
    });
    gym.route("GET", "/api/client/shared-exercises", [state](const GymCall&) {
        // Built once, on the first GET; later calls must not append again, and they show the marks
        // that saves have left.
        if (!state->sharedBuilt) {
            state->sharedBuilt = true;
            state->shared.append(QJsonObject{{"exercise_id", "sh-1"}, {"name", "Spinte manubri inclinata"},
                                             {"trainer_name", "Marco Bianchi"}});
        }
        QJsonArray out;
        for (const QJsonObject& g : state->shared) out.append(g);
        return Reply::json(out);
    });
    gym.route("POST", "/api/client/shared-exercises/:id/save", [state](const GymCall& call) {
        // Iterates by reference: the mark has to land in the stored object for the next GET to
        // show it.
        for (QJsonObject& g : state->shared) {
            if (g.value("exercise_id").toString() != call.param("id")) continue;
            // The new id is derived from the old one, "sh-1" giving "own-sh-1", so saving twice
            // writes the same value again.
            g.insert("saved_exercise_id", QString(QStringLiteral("own-") + call.param("id")));
            return Reply::json(g);
        }
        return Reply::detail(404, QStringLiteral("Esercizio non condiviso"));
    });
    // The routes hold the same record, so the caller sees sessions saved after this returns.
    return saved;
}

}  // namespace fake

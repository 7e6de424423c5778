/*
 * Serves the client's training library on the fake backend: the demo workouts and weekly splits,
 * the editing of splits, posts that share a plan with the community, and plans opened or imported
 * through a token. The client's lists live in the ClientWorkoutStore handed to
 * addClientPlanRoutes, and handlers fetch them with store->of for the calling account. Qt's JSON
 * types are values, so a change is made on a copy that must then be put back into its list. A
 * shared plan is built from the owner's current workout on each request, and importing it appends
 * an independent copy to the caller's workouts.
 */
#include "support/fake_client_plans.h"

#include "support/fake_client_workouts.h"
#include "support/fake_gym.h"
#include "support/fake_workout_session_data.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>

namespace fake {

namespace client_plans_demo {

// The user name for which todaysClientWorkout answers with the session data's push day instead of
// the library's copy.
const QString kDemoClientName = QStringLiteral("demo.client");

// "reps" is text because it is not always a plain number: the lists below also hold "6-8" and "8
// min". It is read as Latin-1, while name and muscle may hold any UTF-8.
QJsonObject entry(const char* name, const char* muscle, int sets, const char* reps, int rest) {
    return {{"name", QString::fromUtf8(name)},
            {"muscle", QString::fromUtf8(muscle)},
            {"sets", sets},
            {"reps", QString::fromLatin1(reps)},
            {"rest", rest}};
}

// The exercises are plain entries without groups. "last_duration_seconds" is left out here, so a
// workout has it only if the caller inserts it.
QJsonObject plan(const char* id, const char* title, const char* difficulty, int minutes, const QJsonArray& exercises) {
    return {{"id", QString::fromLatin1(id)},
            {"title", QString::fromUtf8(title)},
            {"difficulty", QString::fromUtf8(difficulty)},
            {"duration", minutes},
            {"image_url", QJsonValue::Null},
            {"exercises", exercises}};
}

// Today's session workout as the library lists it: the prescription without
// the sets of a session in progress.
QJsonObject libraryPushDay() {
    // The id is not set here: the splits and the bundle call this workout "w-push", so
    // demoSessionWorkout must go on giving it that id.
    QJsonObject w = demoSessionWorkout();
    QJsonArray blocks;
    for (const QJsonValue& v : w.value("exercises").toArray()) {
        QJsonObject b = v.toObject();
        // Taken off a copy of the block, which is why a new array is filled and then inserted over
        // the old one.
        b.remove("performance");
        blocks.append(b);
    }
    w.insert("exercises", blocks);
    w.insert("difficulty", QStringLiteral("Intermedio"));
    w.insert("last_duration_seconds", 3780);
    return w;
}

// Only the push day and the leg day carry a last duration, so the library has workouts with and
// without one. The leg day's 4260 seconds are 71 minutes against the 70 planned.
QList<QJsonObject> demoWorkouts() {
    QJsonObject legs = plan("w-legs", "Gambe complete", "Avanzato", 70,
                            {entry("Squat", "gambe", 5, "5", 150), entry("Stacco rumeno", "femorali", 4, "8", 120),
                             entry("Affondi camminati", "glutei", 3, "12", 90), entry("Leg extension", "gambe", 3, "15", 60),
                             entry("Calf raise in piedi", "polpacci", 4, "15", 60)});
    legs.insert("last_duration_seconds", 4260);
    return {libraryPushDay(),
            plan("w-pull", "Tirata - Dorso e bicipiti", "Intermedio", 55,
                 {entry("Trazioni alla sbarra", "schiena", 4, "6-8", 120), entry("Rematore bilanciere", "schiena", 4, "8", 120),
                  entry("Lat machine presa stretta", "schiena", 3, "10", 90), entry("Curl manubri", "bicipiti", 3, "12", 60)}),
            legs,
            plan("w-full", "Full body express", "Principiante", 40,
                 {entry("Goblet squat", "gambe", 3, "12", 75), entry("Panca manubri", "petto", 3, "10", 75),
                  entry("Rematore manubrio", "schiena", 3, "10", 75), entry("Plank", "addominali", 3, "40", 45)}),
            plan("w-core", "Core e addominali", "Intermedio", 25,
                 {entry("Crunch inverso", "addominali", 3, "15", 45), entry("Russian twist", "addominali", 3, "20", 45),
                  entry("Dead bug", "addominali", 3, "12", 45), entry("Hollow hold", "addominali", 3, "30", 60)}),
            plan("w-hiit", "Cardio HIIT 25'", "Avanzato", 25,
                 {entry("Burpees", "cardio", 4, "12", 30), entry("Mountain climber", "cardio", 4, "30", 30),
                  entry("Jumping jack", "cardio", 4, "40", 30), entry("Vogatore", "cardio", 1, "8 min", 0)})};
}

// The schedules show the different forms a day can take: a workout id, "rest", null, an object
// with "workout_id", or no key at all. Code that reads a schedule has to cope with each of them.
// The ids must exist in demoWorkouts, and one split is active.
QList<QJsonObject> demoSplits() {
    return {QJsonObject{{"id", "s-ppl"},
                        {"name", "Push Pull Legs"},
                        {"image_url", QJsonValue::Null},
                        {"is_active", true},
                        {"days_per_week", 3},
                        {"schedule", QJsonObject{{"0", "w-push"}, {"1", "rest"}, {"2", "w-pull"}, {"3", "rest"},
                                                 {"4", "w-legs"}, {"5", QJsonValue::Null}}}},
            QJsonObject{{"id", "s-full"},
                        {"name", "Full Body 3 giorni"},
                        {"image_url", QJsonValue::Null},
                        {"is_active", false},
                        {"days_per_week", 3},
                        {"schedule", QJsonObject{{"1", "w-full"}, {"3", QJsonObject{{"workout_id", "w-core"}}}, {"5", "w-hiit"}}}}};
}

// Gives the first match, or -1 when there is none; callers must test for that before using the
// index. An entry without a text id reads as "", so it can only match an empty id.
qsizetype indexById(const QJsonArray& list, const QString& id) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value("id").toString() == id) return i;
    return -1;
}

QJsonArray arrayOf(const QList<QJsonObject>& list) {
    QJsonArray out;
    for (const QJsonObject& o : list) out.append(o);
    return out;
}

// The exercises of a workout as a shared plan's payload lists them (groups expanded).
QJsonArray flatExercises(const QJsonObject& workout) {
    QJsonArray out;
    for (const QJsonValue& v : workout.value("exercises").toArray()) {
        const QJsonObject b = v.toObject();
        const QJsonArray items = b.value("items").toArray();
        // A block with "items" is a group and is replaced by its items, so a group of two gives
        // two entries in its place; a block without them is an exercise itself. Only name, sets,
        // reps and rest go over, and a key the source lacks is left out, since QJsonObject drops
        // undefined values.
        if (items.isEmpty()) {
            out.append(QJsonObject{{"name", b.value("name")}, {"sets", b.value("sets")}, {"reps", b.value("reps")},
                                   {"rest", b.value("rest")}});
        } else {
            for (const QJsonValue& i : items) {
                const QJsonObject e = i.toObject();
                out.append(QJsonObject{{"name", e.value("name")}, {"sets", e.value("sets")}, {"reps", e.value("reps")},
                                       {"rest", e.value("rest")}});
            }
        }
    }
    return out;
}

// The import route reads title, difficulty, duration and exercises back from this shape, so a key
// renamed here must be renamed there too.
QJsonObject sharedWorkout(const QJsonObject& workout, const QString& creator) {
    return {{"kind", "workout"},
            {"title", workout.value("title")},
            {"creator_name", creator},
            {"payload", QJsonObject{{"difficulty", workout.value("difficulty")},
                                    {"duration", workout.value("duration")},
                                    {"exercises", flatExercises(workout)}}}};
}

QJsonObject sharedDiet() {
    const char* names[3][4] = {{"Porridge proteico con frutti rossi", "Riso basmati con pollo e verdure", "Skyr con noci", "Orata al forno con patate"},
                               {"Uova strapazzate e pane integrale", "Pasta integrale al tonno", "Mela e mandorle", "Tacchino ai ferri con insalata"},
                               {"Yogurt greco con avena", "Farro con ceci e zucchine", "Barretta proteica", "Salmone con broccoli"}};
    const char* types[4] = {"colazione", "pranzo", "spuntino", "cena"};
    // The four meals add up to 420 + 640 + 210 + 580 = 1850, the figure in the title and in the
    // payload; change them together.
    const int kcal[4] = {420, 640, 210, 580};
    QJsonArray meals;
    for (int day = 0; day < 7; ++day)
        for (int m = 0; m < 4; ++m)
            meals.append(QJsonObject{{"day_of_week", day},
                                     {"meal_type", QString::fromLatin1(types[m])},
                                     {"meal_name", QString::fromUtf8(names[day % 3][m])},
                                     {"calories", kcal[m]},
                                     {"alternative_index", 0}});
    // A second option of Monday's lunch and a free day: the page shows neither.
    meals.append(QJsonObject{{"day_of_week", 0}, {"meal_type", "pranzo"}, {"meal_name", "Insalata di quinoa"},
                             {"calories", 600}, {"alternative_index", 1}});
    // Day 6 keeps its four ordinary meals next to this entry.
    meals.append(QJsonObject{{"day_of_week", 6}, {"meal_type", "free_day"}, {"meal_name", "Pasto libero"}, {"calories", 0}});
    return {{"kind", "diet"},
            {"title", "Dieta definizione 1850 kcal"},
            {"creator_name", "Francesca Ferrari"},
            {"payload", QJsonObject{{"calories", 1850}, {"protein", 140}, {"carbs", 190}, {"fat", 60}, {"meals", meals}}}};
}

// A shared plan by token: the two demo links, then the links the share-link
// route hands out (its token is the first 16 hex digits of SHA-1 over user
// id, kind and workout id).
std::optional<QJsonObject> sharedPlan(FakeGym& gym, const ClientWorkoutStore& store, const QString& token) {
    if (token == QLatin1String("demo-push-day")) return sharedWorkout(libraryPushDay(), QStringLiteral("Sara Conti"));
    if (token == QLatin1String("demo-dieta-definizione")) return sharedDiet();
    // No list of tokens is kept: the token of each stored workout is worked out again and
    // compared. A link therefore shows the workout as it is now and stops working once the workout
    // is gone. Only workouts are searched, not splits.
    for (auto it = store.all().begin(); it != store.all().end(); ++it) {
        const GymAccount* owner = gym.accountById(it.key());
        for (const QJsonValue& v : it->workouts) {
            const QJsonObject w = v.toObject();
            // The three parts are joined without a separator, as "u1" + "workout" + "cw1" gives
            // "u1workoutcw1". The route that hands out the links must hash exactly the same bytes,
            // or its links will not be found here.
            const QByteArray seed = (it.key() + QStringLiteral("workout") + w.value("id").toString()).toUtf8();
            const QString t = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
            // If the owner's account no longer exists, the plan is still shown, with an empty
            // creator name.
            if (t == token) return sharedWorkout(w, owner ? owner->fullName() : QString());
        }
    }
    return std::nullopt;
}

Reply notFound(const char* what) { return Reply::detail(404, QString::fromUtf8(what)); }

}  // namespace client_plans_demo

// Builds new objects on each call, so changing one result does not affect the next. Today's
// workout is named by id only, and the push day is the one meant.
QJsonObject demoLibraryBundle() {
    using namespace client_plans_demo;
    return {{"workouts", arrayOf(demoWorkouts())}, {"splits", arrayOf(demoSplits())}, {"today_workout_id", "w-push"}};
}

// Gives nothing when no workout is set for today, or when the one set is not in the client's list
// any more.
std::optional<QJsonObject> todaysClientWorkout(ClientWorkoutStore& store, const GymAccount& account) {
    using namespace client_plans_demo;
    ClientPlans& p = store.of(account);
    if (p.todayWorkoutId.isNull()) return std::nullopt;
    // The demo's push day is the session data's own (a dropset ready in a set).
    if (p.todayWorkoutId == QJsonValue(QStringLiteral("w-push")) && account.username == kDemoClientName)
        return demoSessionWorkout();
    const qsizetype at = indexById(p.workouts, p.todayWorkoutId.toString());
    if (at < 0) return std::nullopt;
    return p.workouts.at(at).toObject();
}

void addClientPlanRoutes(FakeGym& gym, const std::shared_ptr<ClientWorkoutStore>& store) {
    using namespace client_plans_demo;
    gym.route("POST", "/api/client/split", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        QJsonObject body = call.request.jsonObject();
        if (body.value("name").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        if (!body.value("schedule").isObject()) return Reply::detail(422, QStringLiteral("schedule mancante"));
        // Set after the body was read, so an id, an active flag or a day count sent by the client
        // is overwritten. A new split starts inactive and becomes the current one only through the
        // activate route. Other fields of the body are stored as sent.
        body.insert("id", store->newId("cs"));
        body.insert("is_active", false);
        body.insert("days_per_week", body.value("schedule").toObject().size());
        p.splits.append(body);
        return Reply::json(body, 201);
    });
    gym.route("PUT", "/api/client/split/:id", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const qsizetype at = indexById(p.splits, call.param("id"));
        if (at < 0) return notFound("Split not found");
        QJsonObject split = p.splits.at(at).toObject();
        const QJsonObject body = call.request.jsonObject();
        // Only these three fields can be changed, and one that is not sent keeps its value. A
        // field sent as null counts as sent, so "image_url": null removes the picture. The id and
        // the active flag cannot be changed here.
        for (const char* key : {"name", "schedule", "image_url"})
            if (body.contains(QLatin1String(key))) split.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // Counted again from the resulting schedule, so it follows a new schedule and is not taken
        // from the body: three keys give 3.
        split.insert("days_per_week", split.value("schedule").toObject().size());
        p.splits.replace(at, split);
        return Reply::json(split);
    });
    gym.route("DELETE", "/api/client/split/:id", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const qsizetype at = indexById(p.splits, call.param("id"));
        if (at < 0) return notFound("Split not found");
        // If this was the active split, no other takes its place; the client has none active until
        // the next activation.
        p.splits.removeAt(at);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    gym.route("PUT", "/api/client/split/:id/activate", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const qsizetype at = indexById(p.splits, call.param("id"));
        if (at < 0) return notFound("Split not found");
        // Goes through the whole list so that exactly one split ends up active. The id was checked
        // first: an unknown one leaves the current split as it is.
        for (qsizetype i = 0; i < p.splits.size(); ++i) {
            QJsonObject s = p.splits.at(i).toObject();
            s.insert("is_active", i == at);
            p.splits.replace(i, s);
        }
        return Reply::json(QJsonObject{{"status", "activated"}});
    });
    // Makes the handler for both routes: "split" picks the list to search, the type and the key
    // under which the item is sent. idKey is kept as a bare pointer, so it must be a string
    // literal or something else that lives as long as the routes.
    auto share = [store](const char* idKey, bool split) {
        return [store, idKey, split](const GymCall& call) {
            ClientPlans& p = store->of(*call.account);
            const QJsonObject body = call.request.jsonObject();
            const QString id = body.value(QLatin1String(idKey)).toString();
            const QJsonArray& list = split ? p.splits : p.workouts;
            const qsizetype at = indexById(list, id);
            // The item is checked before the scope, so an unknown id gives 404 even when the scope
            // is wrong as well.
            if (at < 0) return split ? notFound("Split not found") : notFound("Workout not found");
            const QString scope = body.value("scope").toString();
            if (scope != QLatin1String("local") && scope != QLatin1String("global"))
                return Reply::detail(422, QStringLiteral("Ambito non valido"));
            // The post carries a copy of the workout or split as it is now; later edits do not
            // reach it. It is only sent back, not put into the client's plans.
            QJsonObject post{{"id", store->newId("post")},
                             {"scope", scope},
                             {"author_id", call.account->userId},
                             {"type", split ? "split" : "workout"},
                             {"content", body.value("content")},
                             {split ? "split" : "workout", list.at(at)}};
            return Reply::json(post, 201);
        };
    };
    gym.route("POST", "/api/community/share-workout", share("workout_id", false));
    gym.route("POST", "/api/community/share-split", share("split_id", true));
    // Takes no id and looks nothing up: the store is used only for the new post's id. "content" is
    // added only if the body has it.
    gym.route("POST", "/api/community/share-diet", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString scope = body.value("scope").toString();
        if (scope != QLatin1String("local") && scope != QLatin1String("global"))
            return Reply::detail(422, QStringLiteral("Ambito non valido"));
        QJsonObject post{{"id", store->newId("post")},
                         {"scope", scope},
                         {"author_id", call.account->userId},
                         {"type", "diet"},
                         {"source_type", "diet"}};
        if (body.contains("content")) post.insert("content", body.value("content"));
        return Reply::json(post, 201);
    });
    // Open because a link may be followed without an account; the handler does not touch
    // call.account. The gym is captured by reference, for looking up the owner's name.
    gym.route(
        "GET", "/api/plans/shared/:token",
        [&gym, store](const GymCall& call) {
            const auto plan = sharedPlan(gym, *store, call.param("token"));
            if (!plan) return notFound("Piano non trovato o scaduto");
            return Reply::json(*plan);
        },
        GymAccess::open);
    // Not open like the route above, since it writes into the caller's own plans.
    gym.route("POST", "/api/plans/shared/:token/import", [&gym, store](const GymCall& call) {
        const auto plan = sharedPlan(gym, *store, call.param("token"));
        if (!plan) return notFound("Piano non trovato o scaduto");
        const QString title = plan->value("title").toString();
        // A diet is only acknowledged: nothing is stored, and the answer has no "workout_id".
        if (plan->value("kind") != QLatin1String("workout")) return Reply::json(QJsonObject{{"kind", "diet"}, {"title", title}});
        ClientPlans& p = store->of(*call.account);
        const QJsonObject payload = plan->value("payload").toObject();
        // The copy gets its own id, so it does not depend on the owner's workout from here on. Its
        // exercises are the flat list of the payload, without the groups of the original.
        // Importing the same link twice gives two workouts.
        QJsonObject w{{"id", store->newId("cw")},
                      {"title", title},
                      {"difficulty", payload.value("difficulty")},
                      {"duration", payload.value("duration")},
                      {"image_url", QJsonValue::Null},
                      {"exercises", payload.value("exercises")}};
        p.workouts.append(w);
        return Reply::json(QJsonObject{{"kind", "workout"}, {"title", title}, {"workout_id", w.value("id")}});
    });
}

}  // namespace fake

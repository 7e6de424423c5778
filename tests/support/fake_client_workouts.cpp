/*
 * Serves a client's workouts from memory. Each handler fetches the calling account's plans by
 * reference and reads or edits them in place, so the next GET shows the change. The store is held
 * by shared_ptr: the handlers, the plan routes and the caller work on the same data. On an update
 * the checks run in a fixed order, first existence, then the lock, then the body, and the list is
 * written last.
 */
#include "support/fake_client_workouts.h"

#include "support/fake_backend.h"
#include "support/fake_client_data.h"
#include "support/fake_client_plans.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <memory>

namespace fake {

namespace {

// Returns the first match, or -1 when there is none; callers turn -1 into a 404. An entry without
// a string id reads as an empty id.
int indexOf(const QJsonArray& list, const QString& id) {
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toObject().value("id").toString() == id) return i;
    return -1;
}

int exerciseCount(const QJsonArray& exercises) {
    int n = 0;
    for (const QJsonValue& v : exercises) {
        const QJsonObject o = v.toObject();
        const QString kind = o.value("kind").toString();
        // A group counts as its inner exercises: one plain exercise plus a superset of three gives
        // 4, and a circuit without "items" adds 0.
        n += (kind == QLatin1String("superset") || kind == QLatin1String("circuit")) ? o.value("items").toArray().size() : 1;
    }
    return n;
}

// The workout fields a client may write; anything else in the body is ignored.
std::optional<QString> applyBody(QJsonObject& w, const QJsonObject& body) {
    // Both checks run before the first insert, so a rejected body leaves w as it was.
    if (!body.value("title").isString()) return QStringLiteral("title mancante");
    if (!body.value("exercises").isArray()) return QStringLiteral("exercises deve essere una lista");
    // Keys absent from the body keep their old value on an update, while an explicit null
    // overwrites it.
    for (const char* key : {"title", "duration", "difficulty", "exercises", "image_url"})
        if (body.contains(QLatin1String(key))) w.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // Counted here from the list itself, so a count sent by the client has no effect.
    w.insert("exercise_count", exerciseCount(body.value("exercises").toArray()));
    return std::nullopt;
}

}  // namespace

// The reference points into m_byUser. Use it within one call and don't keep it, since an insert
// for another account may move the entries.
ClientPlans& ClientWorkoutStore::of(const GymAccount& account) {
    auto it = m_byUser.find(account.userId);
    if (it != m_byUser.end()) return *it;
    const QJsonObject seed = clientWorkoutsSeed(account.username == QLatin1String("demo.client"));
    ClientPlans plans;
    for (const QJsonValue& v : seed.value("workouts").toArray()) {
        QJsonObject w = v.toObject();
        // The update and delete routes look only at "locked", so the mark has to be set here,
        // before the workout enters the plans.
        if (w.value("id").toString() == QLatin1String(kTrainerLockedWorkoutId)) {
            w.insert("assigned_by_trainer", true);
            w.insert("locked", true);
        }
        plans.workouts.append(w);
    }
    plans.splits = seed.value("splits").toArray();
    // A missing id would be an undefined value, which QJsonObject drops; the explicit null keeps
    // "today_workout_id" in the list answer.
    plans.todayWorkoutId = seed.value("today_workout_id").isString() ? seed.value("today_workout_id") : QJsonValue(QJsonValue::Null);
    return *m_byUser.insert(account.userId, plans);
}

// One counter serves all prefixes: after "cw-1" the next id ends in 2 whatever its prefix.
QString ClientWorkoutStore::newId(const char* prefix) {
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(m_nextId++);
}

std::shared_ptr<ClientWorkoutStore> addClientWorkoutRoutes(FakeGym& gym) {
    const auto store = std::make_shared<ClientWorkoutStore>();
    gym.route("GET", "/api/client/workouts", [store](const GymCall& call) {
        const ClientPlans& p = store->of(*call.account);
        return Reply::json(QJsonObject{{"workouts", p.workouts}, {"splits", p.splits}, {"today_workout_id", p.todayWorkoutId}});
    });
    gym.route("GET", "/api/client/workouts/:id", [store](const GymCall& call) {
        const ClientPlans& p = store->of(*call.account);
        const int at = indexOf(p.workouts, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Workout not found"));
        return Reply::json(p.workouts.at(at));
    });
    gym.route("POST", "/api/client/workout/create", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        QJsonObject w{{"id", store->newId("cw")}, {"owner_id", call.account->userId}};
        // w joins the list only after this check and the title check, so a refused create stores
        // nothing, though it has used up an id.
        if (const auto error = applyBody(w, call.request.jsonObject())) return Reply::detail(422, *error);
        if (w.value("title").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("title mancante"));
        p.workouts.append(w);
        return Reply::json(QJsonObject{{"status", "created"}, {"id", w.value("id")}, {"workout", w}}, 201);
    });
    gym.route("PUT", "/api/client/workout/:id", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const int at = indexOf(p.workouts, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Workout not found"));
        QJsonObject w = p.workouts.at(at).toObject();
        // Tested before the body, so a locked workout answers 403 even when the body is invalid.
        if (w.value("locked").toBool()) return Reply::detail(403, QStringLiteral("trainer_locked"));
        if (const auto error = applyBody(w, call.request.jsonObject())) return Reply::detail(422, *error);
        p.workouts.replace(at, w);
        return Reply::json(QJsonObject{{"status", "updated"}, {"workout", w}});
    });
    gym.route("DELETE", "/api/client/workout/:id", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const int at = indexOf(p.workouts, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Workout not found"));
        if (p.workouts.at(at).toObject().value("locked").toBool()) return Reply::detail(403, QStringLiteral("trainer_locked"));
        p.workouts.removeAt(at);
        // Clears today's choice when its workout goes, so the list answer doesn't name an id that
        // is no longer there.
        if (p.todayWorkoutId == QJsonValue(call.param("id"))) p.todayWorkoutId = QJsonValue::Null;
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    gym.route("POST", "/api/client/workout/activate", [store](const GymCall& call) {
        ClientPlans& p = store->of(*call.account);
        const QString id = call.request.jsonObject().value("workout_id").toString();
        // An unknown id answers 404 and leaves the current choice in place.
        if (indexOf(p.workouts, id) < 0) return Reply::detail(404, QStringLiteral("Workout not found"));
        p.todayWorkoutId = id;
        return Reply::json(QJsonObject{{"status", "activated"}, {"today_workout_id", id}});
    });
    addClientPlanRoutes(gym, store);
    return store;
}

}  // namespace fake

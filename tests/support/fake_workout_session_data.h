#pragma once
// The workout sessions on the fake backend: the demo client's training day
// (a superset of three, a circuit, a dropset ready in a set, cardio at the
// end), the completion endpoints of the three roads (solo, co-op, trainer)
// that keep what they saved, and the exercises trainers shared with the
// client.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <memory>

namespace fake {

class FakeGym;

// The sessions the completion routes saved, per road, in the order they
// arrived. A body is saved once per idempotency key: a repeat of a key
// saves nothing and gets the first answer again (a refusal saves nothing).
struct WorkoutCompletions {
    QList<QJsonObject> solo;     // POST "/api/client/schedule/complete"
    QList<QJsonObject> coop;     // POST "/api/client/schedule/complete-coop"
    QList<QJsonObject> trainer;  // POST "/api/trainer/schedule/complete"
    QHash<QString, QJsonObject> answers;  // road + key → the first answer's body
};

// The demo client's workout of today.
QJsonObject demoSessionWorkout();
// A workout of n plain exercises (benchmarks, large sessions).
QJsonObject generatedSessionWorkout(int exercises);

// The routes; what they save is kept in the returned record.
std::shared_ptr<WorkoutCompletions> addWorkoutSessionRoutes(FakeGym& gym);

}  // namespace fake

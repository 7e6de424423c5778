#pragma once
// The workout sessions on the fake backend: the demo client's training day
// (a superset of three, a circuit, a dropset ready in a set, cardio at the
// end), the completion endpoints of the three roads (solo, co-op, trainer)
// that keep what they received, and the exercises trainers shared with the
// client.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

// The demo client's workout of today.
QJsonObject demoSessionWorkout();
// A workout of n plain exercises (benchmarks, large sessions).
QJsonObject generatedSessionWorkout(int exercises);

void addWorkoutSessionRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The client's own workouts on the fake backend, kept per account for the
// life of the gym: the list ("/api/client/workouts", with "today_workout_id"),
// create, update, delete and "set for today". The demo client starts with
// the demo workouts and split; "Gambe complete" was assigned by the trainer
// and is locked: an update or delete answers 403 "trainer_locked".

#include <QJsonObject>
#include <QString>

namespace fake {

class FakeGym;

// The id of the demo workout the trainer locked.
inline constexpr const char* kTrainerLockedWorkoutId = "w-legs";

void addClientWorkoutRoutes(FakeGym& gym);

}  // namespace fake

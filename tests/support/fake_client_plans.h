#pragma once
// The clients' weekly splits, sharing and shared plan links on the fake
// backend, over the store of the clients' own workouts
// (support/fake_client_workouts.h): creating, editing, deleting and
// activating splits, publishing a workout or a split to the community, and
// the plans shared by link ("/api/plans/shared/:token", open without a
// session) with their import into the signed-in user's plans.
//
// The demo client starts with six Italian workouts (today's is the push day
// of the session data), a "Push Pull Legs" split that is active and a
// "Full Body 3 giorni" split. Two links always resolve: "demo-push-day" (a
// workout) and "demo-dieta-definizione" (a diet).

#include <QJsonObject>
#include <memory>
#include <optional>

namespace fake {

class FakeGym;
class ClientWorkoutStore;
struct GymAccount;

void addClientPlanRoutes(FakeGym& gym, const std::shared_ptr<ClientWorkoutStore>& store);

// The demo client's library: {"workouts", "splits", "today_workout_id"}.
QJsonObject demoLibraryBundle();

// The account's workout of today as the home bundle carries it (none when
// no workout is set for today).
std::optional<QJsonObject> todaysClientWorkout(ClientWorkoutStore& store, const GymAccount& account);

}  // namespace fake

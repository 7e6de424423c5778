#pragma once
// The client's own workouts on the fake backend, kept per account for the
// life of the gym: the list ("/api/client/workouts", with "today_workout_id"),
// create, update, delete and "set for today". The demo client starts with
// the demo workouts and split; "Gambe complete" was assigned by the trainer
// and is locked: an update or delete answers 403 "trainer_locked".

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace fake {

class FakeGym;
struct GymAccount;

// One client's plans.
struct ClientPlans {
    QJsonArray workouts;
    QJsonArray splits;
    QJsonValue todayWorkoutId = QJsonValue::Null;
};

// Every client's plans, made from the seed on first use.
class ClientWorkoutStore {
public:
    ClientPlans& of(const GymAccount& account);
    // "<prefix>-<n>", n counting up for the whole gym.
    QString newId(const char* prefix);
    // Each client's plans so far (the shared-link lookups go through them).
    const QHash<QString, ClientPlans>& all() const { return m_byUser; }

private:
    QHash<QString, ClientPlans> m_byUser;
    int m_nextId = 1;
};

// The id of the demo workout the trainer locked.
inline constexpr const char* kTrainerLockedWorkoutId = "w-legs";

// Registers the workout routes and, through addClientPlanRoutes, the split,
// sharing and shared-link routes over the same store.
std::shared_ptr<ClientWorkoutStore> addClientWorkoutRoutes(FakeGym& gym);

}  // namespace fake

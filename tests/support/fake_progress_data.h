#pragma once
// The client's progress on the fake backend: the weigh-ins (the demo
// client's year of them, some with body fat and lean mass, drifting toward
// the goal), the weights logged and the goals set in the run, the strength
// progress by body area and the best lifts with their history, for the
// periods "week", "month", "quarter" and "year". Other accounts start with
// nothing.

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace fake {

class FakeGym;
struct GymAccount;

// What clients outside the demo gyms logged and set in this run, by user id;
// a member of a demo gym logs into the demo world (fake_gym_world.h).
struct ProgressStore {
    FakeGym* gym = nullptr;
    QHash<QString, QMap<QString, double>> weights;  // "YYYY-MM-DD" -> kg
    QHash<QString, double> goals;
};

// The days a period covers ("week" 7, "month" 30, "quarter" 90, "year" 365; anything else 30).
int progressPeriodDays(const QString& period);

// The profile's weight and goal for an account: the member's weigh-in and
// goal in the demo world (none for a member never measured), else what the
// account logged and set in the run.
std::optional<double> profileWeightOf(const ProgressStore& store, const GymAccount& account);
std::optional<double> profileGoalOf(const ProgressStore& store, const GymAccount& account);

// Registers the progress routes on gym and returns their store.
std::shared_ptr<ProgressStore> addProgressDemoRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The backend side of the trainer's plan assignments and library imports:
//  - POST "/api/trainer/assign_workout" and "/api/trainer/assign_split"
//    (422 without a client or a plan, 404 for an unknown one; a split
//    without "start_date" starts today) change the client's current plan,
//    expiry and next workout, and log the assignment in the week's figures;
//  - GET "/api/trainer/workouts-overview": the library counts and the
//    week's figures with the latest client activity;
//  - POST "/api/trainer/workouts/import-evolution": an Evolution Fit XML
//    export (multipart "file"), read with the program's own safe reader —
//    413 above its size limit, 422 with the reason for anything it refuses —
//    becomes workouts, filed in new folders by the "group_by" choice;
//  - POST "/api/trainer/workouts/scan-screenshot": a picture becomes a
//    workout reading after a short wait; pictures whose name says they are
//    no workout sheet read as "not_a_workout"; past the daily allowance
//    (kDemoDailyScans per trainer and day) the answer is 429.

#include "support/fake_trainer_demo.h"

#include <functional>
#include <optional>

namespace fake {

class FakeGym;
struct GymCall;

inline constexpr int kDemoDailyScans = 10;
inline constexpr int kDemoScanDelayMs = 250;

struct TrainerPlans {
    // The gym of the demo world the trainer's clients are members of.
    WorldGym* gym = nullptr;
    trainer_demo::DemoLibrary* library = nullptr;
    QList<QJsonObject>* clients = nullptr;
    const QList<QJsonObject>* catalogue = nullptr;
    // Newest first; the overview shows them as "recent_activity".
    QList<QJsonObject>* activity = nullptr;
    // A new id with a prefix ("tw", "wf").
    std::function<QString(const char*)> newId;
    // Recomputes who follows which plan after a change.
    std::function<void()> changed;
    // The library counts of the overview ("total_workouts", …).
    QJsonObject libraryCounts;
};
// The demo trainer's data, or none for any other account (which gets empty answers).
using TrainerPlansOf = std::function<std::optional<TrainerPlans>(const GymCall&)>;

void addTrainerPlanRoutes(FakeGym& gym, TrainerPlansOf plansOf);

// The client activity of the demo week (who trained what, and when).
QList<QJsonObject> demoClientActivity(const QList<QJsonObject>& clients, const QList<QJsonObject>& workouts);

}  // namespace fake

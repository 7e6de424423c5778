#pragma once
// The backend side of the trainer's client panel for the demo trainer's
// clients: the workout log (the last 30 logged workouts, sets of every
// metric type, loads that follow the assigned split), the next 28 days of
// workouts, the assigned split day by day, weight history, strength and diet
// progress, the week streak, notes and assessments (kept for the run), the
// gym's colleagues and each client's shares (kept for the run) and the
// clients who hired the trainer directly. Other trainers get empty answers;
// a client the trainer does not follow is a 404.

#include "support/fake_trainer_plans.h"

namespace fake {

class FakeGym;

void addTrainerClientPanelRoutes(FakeGym& gym, TrainerPlansOf plansOf);

namespace trainer_demo {

// The other trainers of the demo gym ("id", "username", "profile_picture").
QList<QJsonObject> demoColleagues(const WorldGym& g, const QString& trainerId);
// The clients of the colleagues, listed when the trainer sees the whole gym.
QList<QJsonObject> colleagueClients(const WorldGym& g, const QString& trainerId, const DemoLibrary& library, const QDate& today);
// The rows of the clients who hired the demo trainer directly.
QList<QJsonObject> directHireRows();

}  // namespace trainer_demo

}  // namespace fake

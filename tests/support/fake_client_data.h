#pragma once
// The demo client's own data on the fake backend: the home bundle, workouts,
// diet, notifications, conversations, appointments, the leaderboard, gym
// members and the unread counters, so that "demo.client" opens on a
// real-looking home. Other accounts get the same shapes with less in them.

#include <QJsonArray>
#include <QJsonObject>

namespace fake {

class FakeGym;

// The seed of a client's own plans: {"workouts", "splits", "today_workout_id"} (the demo
// client's six workouts and two splits, empty lists for anyone else).
QJsonObject clientWorkoutsSeed(bool demoClient);

struct RecordedRequest;

// The part of a list a request asks for with "offset" and "limit" (as the
// gym members are paged); the whole list when it names no "limit".
QJsonArray pageOfList(const QJsonArray& all, const RecordedRequest& request);

// Registers the client read routes on gym (they read the signed-in account).
void addClientDemoRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The demo client's own data on the fake backend: the home bundle, workouts,
// diet, notifications, conversations, appointments, the leaderboard, gym
// members and the unread counters, so that "demo.client" opens on a
// real-looking home. Other accounts get the same shapes with less in them.

namespace fake {

class FakeGym;

// Registers the client read routes on gym (they read the signed-in account).
void addClientDemoRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The demo trainer's data on the fake backend: "demo.trainer" (Marco
// Bianchi) follows about 25 clients with their plans and expiries, keeps a
// library of 120 workouts and 20 splits filed in nested folders, picks from a
// catalogue of about 400 exercises (muscle groups, some with videos) and has
// a week of course lessons and appointments in the agenda. Everything is
// generated deterministically. Other trainers get the same shapes, empty.

namespace fake {

class FakeGym;

// Registers the trainer and professional-calendar routes on gym.
void addTrainerDemoRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The demo nutritionist's practice on the fake backend (clients, diet plans,
// agenda, availability, rate, notes, change requests).

namespace fake {

class FakeGym;

// Registers the "/api/nutritionist/…" routes and the professional notes on gym.
void addNutritionistDemoRoutes(FakeGym& gym);

}  // namespace fake

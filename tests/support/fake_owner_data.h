#pragma once
// The demo owner's data on the fake backend: the dashboard, CRM, facilities
// and settings bundles of each gym of "demo.owner" (the gym named by
// "X-Gym-Id", else the account's first gym), built from the generated gym of
// fake_owner_model, and the owner reads the console's lists and sheets use
// (plans, offers, activity types, facilities, trainers, shifts, pipelines,
// renewals due, receipts and their PDF, commissions). Other roles get 403.

namespace fake {

class FakeGym;

void addOwnerDemoRoutes(FakeGym& gym);

}  // namespace fake

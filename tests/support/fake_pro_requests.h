#pragma once
// What the demo trainer answers beside the bookings: the clients' plan
// change requests ("/api/trainer/plan-change-requests", and their answers),
// the invite link for new clients with its rotation and the clients who
// joined through it ("/api/trainer/invite-link"), and the commissions owed
// to the gym per period ("/api/trainer/my-commissions").

namespace fake {

class FakeGym;
void addProRequestsDemoRoutes(FakeGym& gym);

}  // namespace fake

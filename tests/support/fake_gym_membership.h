#pragma once
// Gym membership in the fake gym: the public list of gyms for discovery
// (GET "/api/public/gyms", optional "lat"/"lng" for distances, nearest
// first, and "q" over name and city) and joining one by its code (POST
// "/api/client/join-gym" {"gym_code"}, case-insensitive; 400 with a
// "detail" for an unknown code or a gym the member already belongs to).
// The demo adds two more Movara gyms and "demo.libero", a client of no gym.

namespace fake {

class FakeGym;

void addGymMembershipRoutes(FakeGym& gym);

}  // namespace fake

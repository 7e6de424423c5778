#pragma once
// The owner's team on the fake backend, over the demo gyms' generated team:
// the dashboard bundle's members gain their gyms of work ("team_scope",
// "gym_ids", "current_gym_id", "here", "current_gym_name") and the
// one-to-one "session_rate"; the commissions carry their revenue split; and
// the owner's team changes (approvals and rejections, invitations of staff
// and invite codes, commission and session rates, gyms of work, usernames,
// the right to plan shifts) are kept for the run and seen in the next bundle.
// demo.owner's Milan trainer Sara Colombo also works in Turin.

namespace fake {

class FakeGym;

// After the owner, desk, client-record and shift-planner routes it wraps.
void addOwnerTeamRoutes(FakeGym& gym);

}  // namespace fake

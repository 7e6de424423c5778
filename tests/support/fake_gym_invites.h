#pragma once
// Invitations of an existing app user into a gym, both sides of one life
// cycle held in one store:
//
//   staff   GET  /api/staff/search-users-to-invite?q=   full username or e-mail (no partial matches)
//           POST /api/staff/gym-invite                  {"invitee_id", "plan_id", "message"?} -> {"invite_id", …}
//           GET  /api/staff/gym-invites?status=pending  the gym's invitations still in progress
//           POST /api/staff/gym-invite/:id/cancel       while pending or accepted
//           POST /api/staff/gym-invite/:id/confirm-paperwork   once accepted: "paperwork_signed_at", stage "awaiting_payment"
//   client  GET  /api/client/gym-invites                the person's invitations in progress
//           GET  /api/client/gym-invite/:id             the record; 410 once cancelled, rejected or gone
//           POST /api/client/gym-invite/:id/accept      no body -> {"status": "accepted", "stage": "awaiting_paperwork"}
//           POST /api/client/gym-invite/:id/reject      {} or {"reason"}
//           GET  /api/client/gym-invite/:id/payment-options   per gym: "online_card", "pos" (one gym's is off, with a reason)
//           POST /api/client/gym-invite/:id/start-online-checkout   {"checkout_url"} of a loopback page
//   page    GET  /demo/gym-invite-checkout/:id, POST …/pay    the card page; paying completes the invitation
//           and the person's client data then names the gym.
//
// Every change sends "gym_invite.status_changed" ({"invite_id", "status",
// "paperwork_signed_at", "reason"}) to the invitee and to the gym's staff and
// owner; a new invitation sends "gym_invite.received" to the invitee. The
// invitee's notification list gets "gym_invite_received" and
// "gym_invite_paperwork_done" entries (the list routes are wrapped).
//
// Demo: Milano's desk has one invitation waiting (Stefano Longo); its search
// finds the app's accounts and a member ("sara.marini"), an invited person
// ("stefano.longo") and a member of another gym ("davide.neri"); demo.client
// has one invitation from a gym of the city.

namespace fake {

class FakeGym;

void addGymInviteRoutes(FakeGym& gym);

}  // namespace fake

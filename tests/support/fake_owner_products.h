#pragma once
// What the demo owner sells, on the fake backend: the membership plans and
// offers of each gym (seeded from the demo bundle, changed by the owner's
// plan and offer calls and seen in the next bundle), the default plans, and
// the personal-training packs of the owner (the packs the clients'
// catalogue lists). A plan with active subscribers cannot be deleted (400
// "detail"); a coupon used by another offer of the gym answers 409; an offer
// asked for gyms where its plan is not sold reports them in "gyms_failed";
// deleting a pack that was sold only takes it off sale ("deactivated").

namespace fake {

class FakeGym;

// After the owner, community and booking routes it wraps.
void addOwnerProductRoutes(FakeGym& gym);

}  // namespace fake

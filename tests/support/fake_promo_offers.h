#pragma once
// The offers of the gym's promotions on the fake backend:
//   POST /api/client/offers/:offerId/apply-to-renewal   a client applies an offer to the next renewal:
//        the first time it is taken (204), later 409 {"detail": {"message": …}}: one discount per renewal
//   GET  /api/owner/offers/:offerId/redemptions          who redeemed one offer (the owner only): the
//        counts, the limit, and one row per redemption (a person without name or username among them)
// Routes added by addPromoOfferRoutes.

namespace fake {

class FakeGym;

void addPromoOfferRoutes(FakeGym& gym);

}  // namespace fake

#pragma once
// The gym challenges and the gym points of the demo owner's gyms, on the
// fake backend (owner only; changes kept for the run):
//   GET    /api/gym-challenges/admin                {"challenges"}: Milano ("g1") has four
//          (confirmed by hand with two confirmers and 3 of 10 winners, the
//          automatic "10 allenamenti", one without a limit, one closed)
//   GET    /api/gym-challenges/admin/pending        {"requests"}: three completions with member names
//   POST   /api/gym-challenges/completions/:id/confirm {"approve"}: approved ones count as winners
//   PUT    /api/gym-challenges/:id                  the keys sent; the points the prizes need
//          are set aside from the balance (409 "detail" when it is short; 400
//          "detail" for an empty title or fewer winners than won already)
//   POST   /api/gym-challenges/:id/deactivate, DELETE /api/gym-challenges/:id
//          (the points still set aside go back to the balance)
//   GET    /api/gym-points/balance {"balance"} (Milano 1200), /api/gym-points/packs {"packs"}
//   POST   /api/gym-points/checkout {"pack"} → {"checkout_url"} of a page on this
//          backend's loopback address whose "Paga" adds the pack's points.

#include <QString>

namespace fake {

class FakeGym;

void addGymChallengeRoutes(FakeGym& gym);

// For tests: the points balance of a gym now (0 for a gym without points).
qint64 gymPointsBalance(FakeGym& gym, const QString& gymId);

}  // namespace fake

#pragma once
// The account pages of the fake gym: trainer invite links for clients, the
// client's data-sharing consents, feedback, the verification e-mail and the
// account's erasure. The demo client has an active, a pending and a revoked
// consent; the demo trainer's invite link has the code kDemoTrainerInviteCode.

#include <QString>

namespace fake {

class FakeGym;

inline constexpr const char* kDemoTrainerInviteCode = "marco-bianchi";

void addAccountDemoRoutes(FakeGym& gym);

}  // namespace fake

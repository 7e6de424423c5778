#pragma once
// The program's route table and its redirect rules: the sign-in pages, the
// deep-link pages that work without a session, the client frame and one
// navigation shell per role.

#include "core/router.h"
#include "providers/auth_state.h"

#include <QString>
#include <optional>
#include <vector>

namespace core {
class ProviderContainer;
}

namespace approuter {

// "trainer" → "/trainer", "owner" → "/owner", "staff" → "/staff",
// "nutritionist" → "/nutritionist", anything else (also none) → "/home".
QString homeForRole(const std::optional<QString>& role);

// Where the router starts for a session (the first build after the
// session left its initial state).
QString initialLocation(const AuthState& auth);

// The redirect rules, on the location's path (no query). None: stay.
std::optional<QString> redirect(const AuthState& auth, const QString& path);

// The route table, in order (earlier entries win). `auth` answers the
// session at the moment a route needs it ("/" → the role's home).
std::vector<core::RouteNode> routes(core::ProviderContainer& container, std::function<AuthState()> auth);

// Whether the trainer-shell swipe-out may switch branch: only on windows at
// most 1024 logical pixels wide.
bool trainerSwipeOutAllowed(int logicalWindowWidth);

}  // namespace approuter

#pragma once
// The session provider. `authProvider` holds the `AuthNotifier` (see
// providers/auth_notifier.h); most readers only need the signed-in user,
// which `currentUserProvider` gives without pulling in the notifier.

#include "core/provider.h"
#include "models/user.h"

#include <optional>

class AuthNotifier;

extern const core::NotifierProvider<AuthNotifier> authProvider;

// The user of the current session state (also while locked); none when signed out.
extern const core::Provider<std::optional<User>> currentUserProvider;

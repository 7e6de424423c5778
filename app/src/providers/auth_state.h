#pragma once
// The session as every screen reads it.

#include "models/user.h"
#include "services/auth_service.h"

#include <QString>
#include <optional>

enum class AuthStatus { initial, loading, authenticated, unauthenticated, locked };

// "AuthStatus." followed by the value's name.
QString authStatusText(AuthStatus status);

struct AuthState {
    AuthStatus status = AuthStatus::initial;
    std::optional<User> user;
    std::optional<QString> error;  // already translated
    std::optional<SocialSignupRequired> pendingSocialSignup;

    struct Changes {
        std::optional<AuthStatus> status;
        std::optional<User> user;
        std::optional<QString> error;  // every copy clears the error unless it sets one
        bool clearPendingSocialSignup = false;
    };
    AuthState copyWith(const Changes& changes) const;

    // A fresh signed-out state, optionally with an error.
    static AuthState signedOut(std::optional<QString> error = std::nullopt);

    bool operator==(const AuthState& other) const;
};

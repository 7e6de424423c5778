/*
 * Builds, copies and compares the session state values that AuthNotifier publishes, and names
 * their statuses as text.
 */
#include "providers/auth_state.h"

QString authStatusText(AuthStatus status) {
    switch (status) {
    case AuthStatus::initial: return QStringLiteral("AuthStatus.initial");
    case AuthStatus::loading: return QStringLiteral("AuthStatus.loading");
    case AuthStatus::authenticated: return QStringLiteral("AuthStatus.authenticated");
    case AuthStatus::unauthenticated: return QStringLiteral("AuthStatus.unauthenticated");
    case AuthStatus::locked: return QStringLiteral("AuthStatus.locked");
    }
    return QStringLiteral("AuthStatus.initial");
}

// User and status carry over unless changed, but the error does not: leaving changes.error unset
// clears it. A state with an error copied with only status = loading therefore comes out without
// the text. A user can be replaced here but not removed; signedOut starts fresh for that.
AuthState AuthState::copyWith(const Changes& changes) const {
    AuthState next;
    next.status = changes.status.value_or(status);
    next.user = changes.user ? changes.user : user;
    next.error = changes.error;
    next.pendingSocialSignup = changes.clearPendingSocialSignup ? std::nullopt : pendingSocialSignup;
    return next;
}

AuthState AuthState::signedOut(std::optional<QString> error) {
    AuthState s;
    s.status = AuthStatus::unauthenticated;
    s.error = std::move(error);
    return s;
}

bool AuthState::operator==(const AuthState& other) const {
    return status == other.status && user == other.user && error == other.error &&
           pendingSocialSignup == other.pendingSocialSignup;
}

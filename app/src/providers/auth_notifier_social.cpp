// The social sign-in and biometric-lock operations of AuthNotifier.

#include "core/http_types.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "platform/biometrics.h"
#include "providers/auth_notifier.h"
#include "services/auth_service.h"
#include "services/storage_service.h"

#include <QJsonObject>
#include <QPointer>

namespace {

// Checked after each co_await before members are touched again. While a coroutine is suspended the
// notifier may be destroyed, which nulls the QPointer, or detached from its provider; in both
// cases the operation ends without publishing a state.
bool socialNotifierAlive(const QPointer<AuthNotifier>& self) { return self && self->attached(); }

// The "code" of a 409 whose body is {"detail": {"code": …}}; empty otherwise.
QString socialConflictCode(std::exception_ptr error) {
    // Rethrowing is the only way to look inside an exception_ptr. Example: a 409 with {"detail":
    // {"code": "username_taken"}} gives "username_taken", while a 409 whose detail is plain text
    // gives an empty string.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.statusCode() != 409 || !e.response() || !e.response()->data.isObject()) return {};
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        if (!detail.isObject()) return {};
        // A missing or non-string code also becomes an empty string, so callers compare against
        // one literal and need no further checks.
        return detail.toObject().value(QLatin1String("code")).toString();
    } catch (...) {
        return {};
    }
}

// Starts from a fresh state rather than copyWith, so an earlier error text or pending sign-up does
// not survive the sign-in.
AuthState socialSignedIn(const User& user) {
    AuthState s;
    s.status = AuthStatus::authenticated;
    s.user = user;
    return s;
}

}  // namespace

// ---- social sign-in ----

QCoro::Task<void> AuthNotifier::loginWithApple(QString identityToken, std::optional<QString> name, QString rawNonce) {
    QPointer<AuthNotifier> self(this);
    // The local shared_ptr keeps the service alive across the awaits even if the notifier goes
    // away meanwhile.
    const std::shared_ptr<AuthService> auth = m_auth;
    {
        AuthState::Changes loading;
        loading.status = AuthStatus::loading;
        _setState(state().copyWith(loading));
    }
    try {
        // Read before the clearing and the exchange, so that the comparison below uses the name
        // stored before this sign-in.
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        // No user id can be given yet: the account is known only once the backend has answered. A
        // failure here lands in the catch below, and the token is then never sent.
        co_await _clearDiskCaches(std::nullopt, QStringLiteral("loginWithApple"));
        if (!socialNotifierAlive(self)) co_return;
        const SocialSignInResult result =
            co_await auth->loginWithApple(std::move(identityToken), std::move(name), std::move(rawNonce));
        if (!socialNotifierAlive(self)) co_return;
        if (const auto* success = std::get_if<SocialLoginSuccess>(&result)) {
            _resetBiometricIfAccountChanged(lastUsername, success->user);
            // Published before the providers are invalidated: _setState moves the cache scope to
            // the new user first, so what they reload is keyed to that account.
            _setState(socialSignedIn(success->user));
            _invalidateAllProviders();
            co_await _initPush();
        } else {
            // Built from scratch, so no earlier user or error stays beside the pending sign-up
            // that completeSocialSignup later reads.
            AuthState pending;
            pending.status = AuthStatus::unauthenticated;
            pending.pendingSocialSignup = std::get<SocialSignupRequired>(result);
            _setState(std::move(pending));
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The exception may arrive after the notifier is gone, so this path needs the same check
        // as the normal one.
        if (!socialNotifierAlive(self)) co_return;
        core::logLine(QStringLiteral("[AUTH] Apple login error: ") % http::errorTextForLog(error));
        _setState(AuthState::signedOut(_parseSocialError(error)));
    }
}

QCoro::Task<void> AuthNotifier::completeSocialSignup(std::optional<QString> gymCode, QString role, QString username) {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    // Without a pending sign-up there is no identity token to register with, so the user gets an
    // error text and the backend is not called.
    if (!state().pendingSocialSignup) {
        AuthState::Changes expired;
        expired.status = AuthStatus::unauthenticated;
        expired.error = AppLang::t(QStringLiteral("Sessione di registrazione scaduta. Riprova."));
        _setState(state().copyWith(expired));
        co_return;
    }
    // A copy, not a reference: the _setState below replaces the state while these values are still
    // needed after it.
    const SocialSignupRequired pending = *state().pendingSocialSignup;
    {
        AuthState::Changes loading;
        loading.status = AuthStatus::loading;
        // copyWith carries the pending sign-up through the loading state, which is what lets a
        // failed attempt be retried.
        _setState(state().copyWith(loading));
    }
    try {
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        User user;
        // Any provider other than "google" takes the Apple path, where an absent nonce is sent as
        // an empty string.
        if (pending.provider == QLatin1String("google")) {
            user = co_await auth->registerWithGoogle(gymCode, pending.identityToken, role, username);
        } else {
            user = co_await auth->registerWithApple(gymCode, pending.identityToken, pending.nonce.value_or(QString()),
                                                    role, username);
        }
        if (!socialNotifierAlive(self)) co_return;
        _resetBiometricIfAccountChanged(lastUsername, user);
        _setState(socialSignedIn(user));
        _invalidateAllProviders();
        co_await _initPush();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!socialNotifierAlive(self)) co_return;
        core::logLine(QStringLiteral("[AUTH] Social signup error: ") % http::errorTextForLog(error));
        AuthState::Changes failed;
        failed.status = AuthStatus::unauthenticated;
        failed.error = _parseSocialSignupError(error);
        // Unlike loginWithApple, which ends in a fresh signed-out state, this copies the current
        // one. After "username_taken", for example, the user can pick another name and submit
        // again with the same identity token.
        _setState(state().copyWith(failed));
    }
}

void AuthNotifier::cancelSocialSignup() {
    AuthState::Changes cancelled;
    cancelled.status = AuthStatus::unauthenticated;
    cancelled.clearPendingSocialSignup = true;
    _setState(state().copyWith(cancelled));
}

// Handles the one conflict specific to registration and leaves the rest to _parseSocialError,
// which in turn falls back to _parseError in login mode.
QString AuthNotifier::_parseSocialSignupError(std::exception_ptr error) {
    if (socialConflictCode(error) == QLatin1String("username_taken"))
        return AppLang::t(QStringLiteral("Username già in uso, sceglierne un altro."));
    return _parseSocialError(error);
}

QString AuthNotifier::_parseSocialError(std::exception_ptr error) {
    if (socialConflictCode(error) == QLatin1String("email_registered_with_password"))
        return QStringLiteral(
            "Questa email è già registrata. Accedi con la password, poi collega Google/Apple dalle impostazioni.");
    return _parseError(error, false);
}

// ---- biometric lock ----

QCoro::Task<bool> AuthNotifier::hasBiometricUnlockAvailable() {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<StorageService> storage = m_storage;
    // The cheapest test comes first: with the flag off, neither the token store nor the biometric
    // service is consulted.
    if (!storage->isBiometricEnabled()) co_return false;
    try {
        const std::optional<QString> token = co_await storage->getToken();
        // The liveness check must precede the use of m_container, which is a member of the
        // notifier.
        if (!token || !socialNotifierAlive(self)) co_return false;
        const std::shared_ptr<BiometricService> biometrics = m_container->read(biometricServiceProvider);
        co_return co_await biometrics->canUseBiometrics();
    } catch (...) {
        // A failed probe counts as unavailable, so the caller sees false instead of an exception.
        core::logLine(QStringLiteral("[AUTH] Biometric probe failed: ") % http::errorTextForLog(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<void> AuthNotifier::triggerBiometricUnlockFromLogin() {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<StorageService> storage = m_storage;
    const bool available = co_await hasBiometricUnlockAvailable();
    if (!available || !socialNotifierAlive(self)) co_return;
    const std::optional<User> stored = co_await storage->getUser();
    // The locked state shows the stored user, so without one the current state is left alone.
    if (!stored || !socialNotifierAlive(self)) co_return;
    AuthState locked;
    locked.status = AuthStatus::locked;
    locked.user = *stored;
    _setState(std::move(locked));
}

QCoro::Task<void> AuthNotifier::completeBiometricUnlock() {
    QPointer<AuthNotifier> self(this);
    // Also stops a second call: the first one moves the state from locked to loading before its
    // first await.
    if (state().status != AuthStatus::locked) co_return;
    const std::shared_ptr<AuthService> auth = m_auth;
    const std::shared_ptr<StorageService> storage = m_storage;
    {
        AuthState::Changes loading;
        loading.status = AuthStatus::loading;
        _setState(state().copyWith(loading));
    }
    try {
        const std::optional<User> user = co_await auth->restoreSession();
        if (!socialNotifierAlive(self)) co_return;
        if (!user) {
            // Nothing could be restored, so the lock is switched off as well. The catch below
            // leaves the flag on, since an error does not show that the session is gone.
            storage->setBiometricEnabled(false);
            _setState(AuthState::signedOut());
            co_return;
        }
        _setState(socialSignedIn(*user));
        co_await _initPush();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!socialNotifierAlive(self)) co_return;
        core::logLine(QStringLiteral("[AUTH] Biometric unlock error: ") % http::errorTextForLog(error));
        _setState(AuthState::signedOut());
    }
}

QCoro::Task<void> AuthNotifier::abandonBiometricUnlock() {
    _setState(AuthState::signedOut());
    // Makes the function a coroutine, as its Task return type requires; there is nothing to await.
    co_return;
}

void AuthNotifier::enableBiometricUnlock() { m_storage->setBiometricEnabled(true); }

void AuthNotifier::disableBiometricUnlock() { m_storage->setBiometricEnabled(false); }
